// Free helpers the whole program shares: number and string conversion, file existence, the
// program's own path and folder, the Windows version as a code, opening with the shell and
// emptying a folder. They keep no state and report failure by their result.
#pragma once

#include "core/Afx.h"
#include "dao/OleVariant.h"

CString IntToString(int value);
long StringToLong(const CString& text);
BOOL FileExists(const CString& path);
CString GetModulePath();
CString GetModuleFolder();
BOOL GetWindowsVersion(int& code, CString& name);
// Opens a document or an address with the shell; shows " Unable to load<target>." when that
// fails.
BOOL ShellOpen(const CString& target);
// Empties a folder tree, keeping every "index.dat" and the folder itself; best effort. A
// symbolic link inside is removed itself, never followed.
void PurgeFolder(const CString& folder);
// Sets a file's attributes to normal; throws CFileException when it cannot.
void ClearFileAttributes(const CString& path);
// The string resource nID of the current resource module; "" when it has none.
CString LoadText(UINT nID);

// Not called by the program.
int RandomInRange(int first, int last);
BOOL IsTickCountBefore(DWORD tick);
CString GetModuleFileNameOnly();
BOOL IsAllDigits(const CString& text);
BOOL IsUserIdleFor(int seconds);
int GetFileModifiedTime(const CString& path);
void ListSubfolders(const CString& folder, CStringList* list);
CString GetSystemErrorText(DWORD error);
BOOL IsFlashInstalled();
int GetSystemTimestampSpan();
BOOL CheckIdeTimingMode(int expected, int channel, BOOL& matches);
CString LoadTextResource(UINT id, LPCSTR type);
CString LoadStringResource(UINT id);
BOOL Is64BitWindows();
// A variant holding a copy of the text (the layer's variant is COleVariant).
COleVariant StringToVariant(const CString& text);
// The value as text, converted the way a variant changes its type to text; "" when it cannot be.
CString VariantToString(const COleVariant& value);
// Starts the program file itself, without arguments and without a shell; the caller has checked
// that it is the file meant. FALSE when it could not be started.
BOOL StartProgramFile(const CString& strPath);
