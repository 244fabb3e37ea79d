// The running module: its file, its handle, and libraries looked up by name.
#pragma once

#include "core/String.h"

typedef void (*FARPROC)();

// The full path of a module's file; NULL means the program. Like the system call, a path that
// does not fit is cut to nSize - 1 bytes, the result is nSize and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 for an unknown module.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// NULL gives the program's own module; a name gives the loaded module of that file name.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// The program's own module (its instance handle).
HINSTANCE AfxGetInstanceHandle();

// The folder of the program file, ending with "/".
CString AfxGetModuleFolder();

// Libraries: the system libraries the program probes for optional functions do not exist here,
// so they report missing (NULL, ERROR_MOD_NOT_FOUND). A library that is a resource file
// (system/ResourceFile.h: a satellite language file) loads as a resource module, as data.
typedef HMODULE (*AFX_LIBRARY_LOADER)(LPCSTR lpLibFileName);
void AfxSetLibraryLoader(AFX_LIBRARY_LOADER loader);
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
