// The class library's standard message box, shown through the layer's message-box handler
// (core/Exceptions.h), which the window system replaces with its own box.
#pragma once

#include "core/Exceptions.h"

int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text of a string-table entry of the current resource module.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
