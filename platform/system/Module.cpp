/*
 * Maps the module calls onto resource modules: a handle stands for a resource file, and a null one
 * mostly for the program's own. Loading goes through a replaceable function, AfxLoadResourceFile
 * until another is set.
 */
#include "system/Module.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "system/Paths.h"
#include "system/ResourceFile.h"
#include "system/Resources.h"

namespace {

// Libraries are resource files read as data (satellite language files); nothing is ever run.
std::atomic<AFX_LIBRARY_LOADER> g_loader{AfxLoadResourceFile};

}  // namespace

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  CString path = AfxGetResourceModulePath(hModule ? hModule : AfxGetInstanceHandle());
  if (path.IsEmpty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  DWORD len = (DWORD)path.GetLength();
  // The NUL needs a place, so a path of 10 characters with nSize 10 is cut to 9 and returns 10.
  if (len >= nSize) {
    std::memcpy(lpFilename, path.GetString(), nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path.GetString(), len + 1);
  SetLastError(ERROR_SUCCESS);
  return len;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return AfxGetInstanceHandle();
  HMODULE h = AfxFindResourceModule(lpModuleName);
  if (!h) SetLastError(ERROR_MOD_NOT_FOUND);
  return h;
}

HINSTANCE AfxGetInstanceHandle() { return AfxGetProgramResourceModule(); }

// Keeps the trailing slash, so a file name can be appended directly; empty when the path has no
// slash.
CString AfxGetModuleFolder() {
  CString path = AfxGetResourceModulePath(AfxGetInstanceHandle());
  int slash = path.ReverseFind('/');
  return slash < 0 ? CString() : path.Left(slash + 1);
}

void AfxSetLibraryLoader(AFX_LIBRARY_LOADER loader) { g_loader.store(loader); }

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Loaded once, so the null check and the call use the same function even if another thread
  // replaces it in between.
  if (AFX_LIBRARY_LOADER loader = g_loader.load()) {
    if (HMODULE h = loader(lpLibFileName)) return h;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // No module of ours exports functions by name.
  SetLastError(hModule ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
  return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The program's own module is never released; the call just reports success.
  if (hLibModule == AfxGetInstanceHandle()) return TRUE;
  return AfxFreeResourceModule(hLibModule);
}
