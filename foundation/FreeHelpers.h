// Free helpers the whole program shares: number and string conversion, file existence, the
// program's own path and folder, the Windows version as a code, opening with the shell and
// emptying a folder. They keep no state and report failure by their result.
#pragma once

#include "core/Afx.h"

CString IntToString(int value);
long StringToLong(const CString& text);
BOOL FileExists(const CString& path);
CString GetModulePath();
CString GetModuleFolder();
BOOL GetWindowsVersion(int& code, CString& name);

// Not called by the program.
int RandomInRange(int first, int last);
BOOL IsTickCountBefore(DWORD tick);
CString GetModuleFileNameOnly();
BOOL IsAllDigits(const CString& text);
