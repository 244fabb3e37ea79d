// CAppSettings: whether the players behind the media controls are installed in a usable version,
// answered from the registry alone (the controls register themselves there).
#include <cstdlib>

#include "foundation/AppSettings.h"
#include "foundation/FreeHelpers.h"
#include "foundation/RegistryKey.h"

namespace {

constexpr char kWmpClassKey[] = "SOFTWARE\\Classes\\CLSID\\{6BF52A52-394A-11D3-B153-00C04F79FAA6}\\";
constexpr char kWmpSetupKey[] =
    "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}";
constexpr char kRealClassKey[] = "SOFTWARE\\Classes\\CLSID\\{CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA}";
constexpr char kRealKey[] = "SOFTWARE\\RealNetworks\\RealPlayer";
constexpr char kRealWowKey[] = "SOFTWARE\\Wow6432Node\\RealNetworks\\RealPlayer";
constexpr char kQuickTimeClassKey[] = "SOFTWARE\\Classes\\CLSID\\{02BF25D5-8C17-4B23-BC80-D3488ABDDC6B}";

constexpr int kWmpMinimumMajor = 9;
constexpr int kRealCurrentMajor = 12;
constexpr int kRealOldMajor = 6;
constexpr int kRealOldMinimumMinor = 12;

CString Dotted(const CString& version) {
  CString v = version;
  v.Replace(",", ".");
  return v;
}

// The number formed by the leading digits, as atoi reads it.
int LeadingNumber(const CString& text) { return std::atoi(text); }

// When the first look at a class key fails, a second plain open decides: a key that exists
// counts as present, also when it cannot be read.
BOOL ClassKeyPresent(LPCSTR lpszKey) {
  HKEY hKey = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, lpszKey, 0, KEY_READ, &hKey);
  if (rc == ERROR_SUCCESS) RegCloseKey(hKey);
  return rc == ERROR_SUCCESS || rc == ERROR_ACCESS_DENIED;
}

}  // namespace

int CAppSettings::GetVersionMajor(const CString& strVersion) {
  CString v = Dotted(strVersion);
  int dot = v.Find('.');
  return LeadingNumber(dot < 0 ? v : v.Left(dot));
}

BOOL CAppSettings::IsUsableWmpVersion(const CString& strVersion) {
  CString v = Dotted(strVersion);
  return !v.IsEmpty() && v.Find('.') > 0 && GetVersionMajor(v) >= kWmpMinimumMajor;
}

BOOL CAppSettings::IsUsableRealPlayerVersion(const CString& strVersion) {
  CString v = Dotted(strVersion);
  int major = v.Find('.') < 0 ? 0 : GetVersionMajor(v);
  if (major == kRealCurrentMajor) return TRUE;
  CString tail = v.GetLength() > 4 ? v.Mid(4) : CString();
  int dot = tail.Find('.');
  if (dot <= 0) return FALSE;
  int minor = LeadingNumber(tail.Left(dot));
  return major == kRealOldMajor && minor >= kRealOldMinimumMinor;
}

BOOL CAppSettings::IsWmpInstalled() {
  // A positive answer holds for the object's lifetime.
  if (m_bWmpUsable) return TRUE;
  BOOL classPresent;
  {
    CRegistryKey key;
    classPresent = key.Open(HKEY_LOCAL_MACHINE, kWmpClassKey, KEY_QUERY_VALUE) || ClassKeyPresent(kWmpClassKey);
  }
  CRegistryKey setup;
  if (setup.Open(HKEY_LOCAL_MACHINE, kWmpSetupKey, KEY_QUERY_VALUE)) {
    DWORD installed = 0;
    CString version;
    if (setup.QueryDWORDValue(installed, "IsInstalled") && installed == 1 &&
        setup.QueryStringValue(version, "Version") && IsUsableWmpVersion(version))
      m_bWmpUsable = TRUE;
    setup.Close();
  }
  m_bWmpUsable = classPresent && m_bWmpUsable;
  return m_bWmpUsable;
}

BOOL CAppSettings::IsRealPlayerInstalled() {
  m_bRealUsable = FALSE;
  BOOL classPresent = FALSE;
  {
    CRegistryKey key;
    CString name;
    classPresent = (key.Open(HKEY_LOCAL_MACHINE, kRealClassKey, KEY_QUERY_VALUE) && key.QueryStringValue(name, "")) ||
                   ClassKeyPresent(kRealClassKey);
  }
  CRegistryKey install;
  if (install.Open(HKEY_LOCAL_MACHINE, kRealKey, KEY_QUERY_VALUE) ||
      install.Open(HKEY_LOCAL_MACHINE, kRealWowKey, KEY_QUERY_VALUE)) {
    CString state, version;
    if (install.QueryStringValue(state, "install") && state.CompareNoCase("success") == 0 &&
        install.QueryStringValue(version, "version") && IsUsableRealPlayerVersion(version))
      m_bRealUsable = TRUE;
    install.Close();
  }
  m_bRealUsable = classPresent && m_bRealUsable;
  return m_bRealUsable;
}

long CAppSettings::GetQuickTimeVersion() {
  CString version;
  if (!ReadString(HKEY_LOCAL_MACHINE, kQuickTimeClassKey, "Version", version)) return 0;
  // The major number: "7.6.9" is 7 and "10.1" is 10.
  return GetVersionMajor(version);
}
