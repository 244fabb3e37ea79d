// Opening a document or an address with the desktop's opener (xdg-open). Only http and https
// addresses and existing files under the program's folder are opened; anything else is refused
// without running anything.
#pragma once

#include "core/String.h"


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

// The desktop's opener could not open a target: it could not be started, or it ended with a
// failure within moments (no browser or viewer for it). As the desktop's shell says so itself,
// the failure is reported to the user: the window layer shows it in a message box; without one
// it goes to stderr. Called on any thread, also well after ShellExecuteA returned.
typedef void (*AFX_SHELL_FAILURE_REPORTER)(LPCSTR lpszTarget, LPCSTR lpszWhy);
void AfxSetShellFailureReporter(AFX_SHELL_FAILURE_REPORTER reporter);
void AfxReportShellFailure(LPCSTR lpszTarget, LPCSTR lpszWhy);
// The text the user is shown for such a failure.
CString AfxShellFailureText(LPCSTR lpszTarget, LPCSTR lpszWhy);
