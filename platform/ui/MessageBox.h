// The standard message box, a real dialog of the window system.
#pragma once

#include "system/MessageBox.h"
#include "ui/Messages.h"

// Shows the box modally over hWnd (or the active window) and returns the button chosen.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
inline int MessageBox(HWND h, LPCSTR t, LPCSTR c, UINT u) { return MessageBoxA(h, t, c, u); }
// AfxMessageBox (declared with the system layer) is the box captioned with the application's
// name, over its main window.
#include "system/MessageBox.h"
// The same box as the core message-box hook (AfxSetMessageBoxHandler), so that
// CException::ReportError shows it once the window system runs. Without an icon in nType, an
// OK or OK-Cancel box gets the exclamation mark and a Yes-No one the question mark.
int AfxWindowMessageBox(LPCSTR lpszText, UINT nType);
