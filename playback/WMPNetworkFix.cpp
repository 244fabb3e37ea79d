/*
 * Clears the current user's offline switch in the registry and purges the Windows Media cache
 * folders. Both registry helpers open and close their own key, so no handle outlives a call and
 * the methods share no state.
 */
#include "playback/WMPNetworkFix.h"

#include <cstring>

#include "foundation/FreeHelpers.h"
#include "maintenance/PrivacyCleaner.h"

IMPLEMENT_DYNAMIC(CWMPNetworkFix, CWnd)

namespace {
constexpr char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kOfflineValue[] = "GlobalUserOffline";
}  // namespace

int CWMPNetworkFix::CheckOfflineMode() {
  DWORD value = 0;
  // A failed read is treated like a 1, because the switch is then unknown. A stored 0 or 2 skips
  // this branch and is returned as it is.
  if (!ReadRegistryDword(HKEY_CURRENT_USER, kInternetSettings, kOfflineValue, value) || value == 1) {
    SetOnlineMode();
    return 1;
  }
  return (int)value;
}

void CWMPNetworkFix::Initialize() {}

void CWMPNetworkFix::SetOnlineMode() { WriteRegistryDword(HKEY_CURRENT_USER, kInternetSettings, kOfflineValue, 0); }

void CWMPNetworkFix::ClearWMPCache() {
  CPrivacyCleaner cleaner;
  CString folder = cleaner.GetLocalAppDataFolder();
  // Without this check the paths would begin with a backslash and name folders at the root of the
  // current drive.
  if (folder.IsEmpty()) return;
  PurgeFolder(folder + "\\Microsoft\\Windows Media\\10.0");
  PurgeFolder(folder + "\\Microsoft\\Windows Media\\9.0");
}

void CWMPNetworkFix::ClearCacheAndSetOnline() {
  ClearWMPCache();
  SetOnlineMode();
}

BOOL CWMPNetworkFix::WriteRegistryDword(HKEY hRoot, LPCSTR lpszKey, LPCSTR lpszName, DWORD dwValue) {
  HKEY hKey = nullptr;
  // The key is created only when opening it fails; FALSE means that both attempts failed.
  if (RegOpenKeyExA(hRoot, lpszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
      RegCreateKeyExA(hRoot, lpszKey, 0, (LPSTR) "", 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG rc = RegSetValueExA(hKey, lpszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(DWORD));
  RegFlushKey(hKey);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

BOOL CWMPNetworkFix::ReadRegistryDword(HKEY hRoot, LPCSTR lpszKey, LPCSTR lpszName, DWORD& dwValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, lpszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  BYTE buffer[sizeof(DWORD)] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  // A value longer than 4 bytes fails here with ERROR_MORE_DATA. A shorter one leaves the
  // remaining bytes zero, so the single byte 01 reads as 1. On failure dwValue keeps what the
  // caller put in it.
  LONG rc = RegQueryValueExA(hKey, lpszName, nullptr, &type, buffer, &size);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return FALSE;
  std::memcpy(&dwValue, buffer, sizeof dwValue);
  return TRUE;
}
