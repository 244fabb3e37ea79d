// CAppSettings: the link targets of the Banner table, the help page, the start with the desktop
// session (the Run value and its autostart entry), the first-run flag, the sibling radio
// player's path and the cross-promotion target.
#include <cstring>

#include "database/ClientDBManager.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/RegistryKey.h"
#include "system/Autostart.h"
#include "system/Shell.h"

#include "resource.h"

namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kFirstRunValue[] = "IsFirstRun";
constexpr char kCommonKey[] = "SOFTWARE\\Tessmark\\Common\\";
constexpr char kRadioPlayerValue[] = "Sonavelle Executable Path";
constexpr char kSiblingProductKey[] = "Software\\Tessmark\\Fennmoor";
constexpr char kLocalPageFolder[] = "HelpFiles/";

constexpr int kFirstRunUnknown = 0;
constexpr int kFirstRunNo = 1;
constexpr int kFirstRunYes = 2;

void Open(const CString& target) { ShellExecuteA(nullptr, "open", target, "", nullptr, SW_SHOWNORMAL); }

// A local page from the server stays inside the program's HelpFiles folder: a relative path
// below it, without "." or ".." steps (a query or fragment may follow).
bool IsLocalPageInsideHelpFiles(const CString& page) {
  CString path = page;
  path.Replace('\\', '/');
  int end = path.FindOneOf("?#");
  if (end >= 0) path = path.Left(end);
  if (path.GetLength() <= (int)sizeof kLocalPageFolder - 1 || path.Left(sizeof kLocalPageFolder - 1) != kLocalPageFolder)
    return false;
  for (int i = 0; i < page.GetLength(); ++i)
    if ((unsigned char)page[i] < 0x20 || page[i] == 0x7F) return false;
  int start = 0;
  while (start <= path.GetLength()) {
    int slash = path.Find('/', start);
    CString step = path.Mid(start, (slash < 0 ? path.GetLength() : slash) - start);
    if (step == "." || step == ".." || (step.IsEmpty() && slash >= 0)) return false;
    if (slash < 0) break;
    start = slash + 1;
  }
  return true;
}

// The folder as the path of a "file:" address: every byte outside the characters an address may
// hold as they are is written as %XX.
CString FileAddressPath(const CString& folder) {
  static const char kKeep[] = "-._~/!$&'()*+,;=:@";
  CString out;
  for (int i = 0; i < folder.GetLength(); ++i) {
    unsigned char c = (unsigned char)folder[i];
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                (c != 0 && strchr(kKeep, c) != nullptr);
    if (keep) out += (char)c;
    else out.AppendFormat("%%%02X", c);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Link targets

CAppSettings::BannerSource CAppSettings::BannersOf(CClientDBManager* pManager) {
  return [pManager](CStringArray& keys, CStringArray& urls) -> BOOL {
    BannerArray* banners = pManager ? pManager->GetBanners() : nullptr;
    if (!banners) return FALSE;
    for (int i = 0; i < banners->count; ++i) {
      keys.Add(banners->BannerTargetSN[i]);
      urls.Add(banners->BannerURL[i]);
    }
    return TRUE;
  };
}

BOOL CAppSettings::LoadUrlTable() {
  CStringArray keys, urls;
  if (m_bannerSource && m_bannerSource(keys, urls)) {
    struct Target {
      const char* key;
      CString* member;
      bool localPage;  // a value that is not a web address is a page under the program folder
    };
    const Target targets[] = {
        {LINK_BT000, &m_strBT000, false}, {LINK_BT001, &m_strBT001, false}, {LINK_BT002, &m_strBT002, false},
        {LINK_BT018, &m_strBT018, true},  {LINK_BT004, &m_strBT004, false}, {LINK_BT005, &m_strBT005, false},
        {LINK_BT006, &m_strBT006, false}, {LINK_BT007, &m_strBT007, false}, {LINK_BT008, &m_strBT008, false},
        {LINK_BT013, &m_strBT013, true},  {LINK_BT011, &m_strBT011, false}, {LINK_BT016, &m_strBT016, false},
        {LINK_BT017, &m_strBT017, false}, {LINK_BT019, &m_strBT019, false},
    };
    const INT_PTR rows = keys.GetSize() < urls.GetSize() ? keys.GetSize() : urls.GetSize();
    for (INT_PTR row = 0; row < rows; ++row) {
      for (const Target& t : targets) {
        if (keys[row].CompareNoCase(t.key) != 0) continue;
        const CString& value = urls[row];
        if (!t.localPage || (value.GetLength() >= 4 && value.Left(4).CompareNoCase("http") == 0)) {
          *t.member = value;
        } else if (IsLocalPageInsideHelpFiles(value)) {
          CString address = CString("file://") + FileAddressPath(m_strAppFolder) + value;
          address.Replace('\\', '/');
          *t.member = address;
        } else {
          // Anything else would lead the page host out of the HelpFiles folder.
          t.member->Empty();
        }
        break;
      }
    }
  }
  m_bUrlTableDirty = FALSE;
  return TRUE;
}

#define QV_URL_GETTER(Key)                         \
  CString CAppSettings::Get##Key##Url() {          \
    if (m_bUrlTableDirty) LoadUrlTable();          \
    return m_str##Key;                             \
  }
QV_URL_GETTER(BT000)
QV_URL_GETTER(BT001)
QV_URL_GETTER(BT002)
QV_URL_GETTER(BT004)
QV_URL_GETTER(BT005)
QV_URL_GETTER(BT006)
QV_URL_GETTER(BT007)
QV_URL_GETTER(BT008)
QV_URL_GETTER(BT011)
QV_URL_GETTER(BT013)
QV_URL_GETTER(BT016)
QV_URL_GETTER(BT017)
QV_URL_GETTER(BT018)
QV_URL_GETTER(BT019)
#undef QV_URL_GETTER

void CAppSettings::OpenHelpFile() { Open(m_strHelpFilePath); }
void CAppSettings::OpenBT000Url() { Open(GetBT000Url()); }
void CAppSettings::OpenBT008Url() { Open(GetBT008Url()); }
void CAppSettings::OpenBT004Url() { Open(GetBT004Url()); }

// ---------------------------------------------------------------------------------------------
// Start with the desktop session

BOOL CAppSettings::AddRunEntry() {
  CString program = GetModulePath();
  BOOL written = WriteString(HKEY_LOCAL_MACHINE, kRunKey, PRODUCT_NAME, program);
  // The desktop session starts what its autostart entry names (quoted there); the Run value is
  // the record the program reads back, so its write alone decides the result.
  if (written) AfxWriteAutostartEntry(PRODUCT_NAME, program);
  return written;
}

BOOL CAppSettings::RemoveRunEntry() {
  AfxDeleteAutostartEntry(PRODUCT_NAME);
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_ALL_ACCESS)) return FALSE;
  BOOL deleted = key.DeleteValue(PRODUCT_NAME);
  key.Close();
  return deleted;
}

BOOL CAppSettings::HasRunEntry() {
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_ALL_ACCESS)) return FALSE;
  CString value;
  return key.QueryStringValue(value, PRODUCT_NAME) && !value.IsEmpty();
}

void CAppSettings::ReadStartWithWindows() {
  LoadValue(SETTING_VALUE_FOUR, valueFour);
  if (valueFour != (HasRunEntry() ? 1 : 0)) {
    if (valueFour != 0) AddRunEntry();
    else RemoveRunEntry();
  }
}

BOOL CAppSettings::SetStartWithWindows(int on) {
  if (!StoreValue(SETTING_VALUE_FOUR, on)) return FALSE;
  valueFour = on;
  if (on != 0) AddRunEntry();
  else RemoveRunEntry();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// First run

BOOL CAppSettings::IsFirstRun() {
  if (m_nFirstRun == kFirstRunNo) return FALSE;
  if (m_nFirstRun == kFirstRunYes) return TRUE;
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, PRODUCT_KEY, KEY_ALL_ACCESS)) {
    m_nFirstRun = kFirstRunNo;
    return FALSE;
  }
  DWORD value = 1;
  m_nFirstRun = key.QueryDWORDValue(value, kFirstRunValue) && value == 0 ? kFirstRunNo : kFirstRunYes;
  key.Close();
  return m_nFirstRun == kFirstRunYes;
}

void CAppSettings::SetFirstRun(BOOL bFirst) {
  DWORD value = bFirst ? 1 : 0;
  WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, kFirstRunValue, &value);
}

// ---------------------------------------------------------------------------------------------
// Sibling products

void CAppSettings::ReadRadioPlayerPath() {
  CString path;
  if (ReadString(HKEY_LOCAL_MACHINE, kCommonKey, kRadioPlayerValue, path)) m_strRadioPlayerPath = path;
  else m_strRadioPlayerPath.Empty();
}

void CAppSettings::SetRadioPlayerPath(CString strPath) {
  m_strRadioPlayerPath = strPath;
  WriteString(HKEY_LOCAL_MACHINE, kCommonKey, kRadioPlayerValue, strPath);
}

BOOL CAppSettings::OpenPromotion(BOOL bOpen) {
  // Reading is enough to see the product; a user without write access has it all the same.
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSiblingProductKey, KEY_READ)) {
    key.Close();
    if (bOpen) OpenHelpFile();
    return FALSE;
  }
  CString page;
  page.LoadString(IDS_PROMOTION_URL);
  if (bOpen) Open(page);
  return TRUE;
}
