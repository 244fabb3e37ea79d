// Opening a document or an address with the desktop's opener (xdg-open). Only http and https
// addresses and existing files under the program's folder are opened; anything else is refused
// without running anything.
#pragma once

#include "core/String.h"

#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#endif

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Above 32 when the opener was started; else one of the SE_ERR_* codes. The verb must be
// "open" (or NULL) and there may be no parameters.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);

// What ShellExecuteA hands an allowed target to (an address, or an absolute file path); TRUE
// when it was started. The test seam replaces the desktop's opener with a recorder.
typedef BOOL (*AFX_SHELL_OPENER)(LPCSTR lpszTarget);
void AfxSetShellOpener(AFX_SHELL_OPENER opener);  // NULL restores xdg-open
