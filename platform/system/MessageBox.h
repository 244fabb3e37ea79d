// The class library's standard message box; the window system defines it (a real dialog)
// and routes the core message-box hook to it.
#pragma once

#include "core/Exceptions.h"

int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text of a string-table entry of the current resource module.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
