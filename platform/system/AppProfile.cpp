/*
 * Stores one registry path under HKEY_CURRENT_USER and reads and writes integers and strings
 * beneath it. Calls copy that path under a mutex, add the section, then open, use and close a key
 * of their own, so no handle is kept between calls. Reads open existing keys only and fall back to
 * the caller's default, while writes go through the creating path. Until a path is set it is
 * empty, which makes every open fail.
 */
#include "system/AppProfile.h"

#include <mutex>
#include <vector>

#include "system/DataRoot.h"
#include "system/Registry.h"

namespace {

// Guards the stored path alone; registry calls run outside it. It is not recursive, so code
// holding it must not call AfxGetProfileRegistryKey or KeyPath.
std::mutex g_mutex;

// A function-local static is constructed on first use, so it is ready even for a caller running
// during static initialization.
CString& ProfileKey() {
  static CString key;
  return key;
}

// With the path "Software\A\B", section "S" gives "Software\A\B\S"; a null or empty section gives
// the path itself. An unset path stays empty rather than becoming "\S", and both openers test for
// that.
CString KeyPath(LPCSTR lpszSection) {
  CString path = AfxGetProfileRegistryKey();
  if (path.IsEmpty()) return path;
  if (lpszSection && *lpszSection) path += CString("\\") + lpszSection;
  return path;
}

HKEY OpenForRead(LPCSTR lpszSection) {
  CString path = KeyPath(lpszSection);
  HKEY hKey = nullptr;
  if (path.IsEmpty() || RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return nullptr;
  return hKey;
}

HKEY CreateKey(const CString& path) {
  HKEY hKey = nullptr;
  if (path.IsEmpty()) return nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return hKey;
}

void ResetProfile() {
  std::lock_guard<std::mutex> lock(g_mutex);
  ProfileKey().Empty();
}

// The initializer does the work: it registers the reset during static initialization.
[[maybe_unused]] const bool g_resetRegistered = AfxRegisterDataRootReset(ResetProfile);

}  // namespace

void AfxSetProfileRegistryKey(LPCSTR lpszCompany, LPCSTR lpszAppName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!lpszCompany || !*lpszCompany || !lpszAppName || !*lpszAppName) {
    ProfileKey().Empty();
    return;
  }
  ProfileKey() = CString("Software\\") + lpszCompany + "\\" + lpszAppName;
}

CString AfxGetProfileRegistryKey() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return ProfileKey();
}

HKEY AfxGetAppRegistryKey() { return CreateKey(KeyPath(nullptr)); }

HKEY AfxGetSectionKey(LPCSTR lpszSection) { return CreateKey(KeyPath(lpszSection)); }

UINT AfxGetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  HKEY hKey = OpenForRead(lpszSection);
  if (!hKey) return (UINT)nDefault;
  DWORD type = 0, value = 0, size = sizeof value;
  LONG rc = RegQueryValueExA(hKey, lpszEntry, nullptr, &type, (LPBYTE)&value, &size);
  RegCloseKey(hKey);
  if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) return (UINT)value;
  return (UINT)nDefault;
}

BOOL AfxWriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  HKEY hKey = AfxGetSectionKey(lpszSection);
  if (!hKey) return FALSE;
  DWORD value = (DWORD)nValue;
  LONG rc = RegSetValueExA(hKey, lpszEntry, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

CString AfxGetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  CString fallback(lpszDefault);
  HKEY hKey = OpenForRead(lpszSection);
  if (!hKey) return fallback;
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExA(hKey, lpszEntry, nullptr, &type, nullptr, &size);
  CString result = fallback;
  if (rc == ERROR_SUCCESS && type == REG_SZ) {
    // The extra zero byte terminates the text even if the value was stored without a NUL. A value
    // that grows between the two queries fails the second one, leaving the default.
    std::vector<BYTE> buf(size + 1, 0);
    rc = RegQueryValueExA(hKey, lpszEntry, nullptr, &type, buf.data(), &size);
    if (rc == ERROR_SUCCESS) result = CString((LPCSTR)buf.data());
  }
  RegCloseKey(hKey);
  return result;
}

BOOL AfxWriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (!lpszEntry) {
    // Removing a whole section; the section "" is the application's key, which stays.
    if (!lpszSection || !*lpszSection) return FALSE;
    HKEY hApp = AfxGetAppRegistryKey();
    if (!hApp) return FALSE;
    LONG rc = RegDeleteKeyA(hApp, lpszSection);
    RegCloseKey(hApp);
    return rc == ERROR_SUCCESS;
  }
  HKEY hKey = AfxGetSectionKey(lpszSection);
  if (!hKey) return FALSE;
  LONG rc;
  if (!lpszValue) {
    rc = RegDeleteValueA(hKey, lpszEntry);
  } else {
    CString value(lpszValue);
    // REG_SZ data counts its terminating NUL, so "abc" is stored as 4 bytes.
    rc = RegSetValueExA(hKey, lpszEntry, 0, REG_SZ, (const BYTE*)value.GetString(), (DWORD)value.GetLength() + 1);
  }
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
