/*
 * Turns CSIDL numbers into folder paths and offers them through the Win32 calls.
 * AfxGetSpecialFolder holds the mapping; the shell and system directory calls go through it, while
 * GetTempPathA asks for its data folder directly. InHome and Sub create their folder on the way,
 * and CopyOut does the copying into caller buffers, with one return value that tells success from
 * a short buffer.
 */
#include "system/SpecialFolders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "system/DataRoot.h"
#include "system/Module.h"

namespace {

// Never a shared folder: without a home of this user the data root stands in for it.
std::string Home() {
  CString home = AfxGetHomeFolder();
  return home.IsEmpty() ? AfxGetDataRoot().str() : home.str();
}

// A folder of the home is made as the desktop makes it; one in the data root is private.
std::string InHome(const char* name) {
  const bool inHome = !AfxGetHomeFolder().IsEmpty();
  std::string p = Home() + "/" + name;
  // The mode counts only when the folder is new: mkdir leaves an existing one as it is.
  mkdir(p.c_str(), inHome ? 0755 : AFX_PRIVATE_FOLDER_MODE);
  return p + "/";
}

// Puts no "/" between the two parts, so it needs the one AfxGetDataFolder ends with: "local" and
// "cache" give ".../local/cache/".
std::string Sub(LPCSTR data, const char* sub) {
  std::string p = std::string(AfxGetDataFolder(data).GetString()) + sub;
  mkdir(p.c_str(), AFX_PRIVATE_FOLDER_MODE);
  return p + "/";
}

// Returns the length when it copied and length + 1 when it did not, so a result above the length
// means the buffer is untouched. A path of 10 characters needs size 11; with size 10 the result is
// 11.
DWORD CopyOut(const CString& s, LPSTR buf, DWORD size) {
  DWORD len = (DWORD)s.GetLength();
  if (!buf || len + 1 > size) return len + 1;
  std::memcpy(buf, s.GetString(), len + 1);
  return len;
}

}  // namespace

CString AfxGetSpecialFolder(int csidl) {
  // Flag bits in the high byte are dropped first: 0x801a (create flag and CSIDL_APPDATA) is looked
  // up as 0x001a.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_COMMON_APPDATA: return AfxGetDataFolder("common");
    case CSIDL_LOCAL_APPDATA: return AfxGetDataFolder("local");
    case CSIDL_APPDATA: return AfxGetDataFolder("appdata");
    case CSIDL_INTERNET_CACHE: return CString(Sub("local", "cache"));
    case CSIDL_COOKIES: return CString(Sub("appdata", "cookies"));
    case CSIDL_HISTORY: return CString(Sub("local", "history"));
    case CSIDL_STARTUP: return CString(Sub("appdata", "startup"));
    case CSIDL_WINDOWS: return AfxGetDataFolder("windows");
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86: return CString(Sub("windows", "system32"));
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86: {
      // The folder that holds the program's own folder.
      std::string folder = AfxGetModuleFolder().str();
      // Without its last "/" the path's next slash from the right is the parent's: "/opt/app/"
      // becomes "/opt/app" and then "/opt/". A bare "/" is kept and gives "/" again.
      if (folder.size() > 1) folder.pop_back();
      size_t slash = folder.rfind('/');
      return CString(slash == std::string::npos ? std::string("/") : folder.substr(0, slash + 1));
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return CString(InHome("Desktop"));
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS: return CString(InHome("Documents"));
    default: return CString();
  }
}

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  // A failing call leaves an empty string, since CopyOut writes nothing when the path does not
  // fit.
  pszPath[0] = 0;
  CString folder = AfxGetSpecialFolder(csidl);
  if (folder.IsEmpty()) return E_INVALIDARG;
  if (CopyOut(folder, pszPath, MAX_PATH) > (DWORD)folder.GetLength()) return E_FAIL;
  return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL) {
  return SUCCEEDED(SHGetFolderPathA(hwnd, csidl, nullptr, SHGFP_TYPE_CURRENT, pszPath));
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return CopyOut(AfxGetDataFolder("temp"), lpBuffer, nBufferLength);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return CopyOut(AfxGetSpecialFolder(CSIDL_SYSTEM), lpBuffer, uSize);
}
