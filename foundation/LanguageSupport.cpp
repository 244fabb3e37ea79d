#include "foundation/LanguageSupport.h"

#include <cstdlib>
#include <vector>

#include "foundation/Constants.h"
#include "system/AppProfile.h"
#include "system/FileFind.h"
#include "system/FormatMessage.h"
#include "system/Locale.h"
#include "system/MessageBox.h"
#include "system/Module.h"
#include "system/Resources.h"
#include "system/VersionInfo.h"
#include "ui/CmdTarget.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

#include "resource.h"

namespace {

constexpr char kProfileLanguageId[] = "LanguageId";
constexpr DWORD kModulePathSize = 260;
constexpr int kNativeNameSize = 200;

CString ProgramPath() {
  char path[kModulePathSize] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, kModulePathSize);
  if (length == 0 || length >= kModulePathSize) return CString();
  return CString(path);
}

// The program's path without the extension of its file name (a program without one keeps its
// whole name).
CString ProgramPathWithoutExtension() {
  CString path = ProgramPath();
  int slash = path.ReverseFind('/');
  int dot = path.ReverseFind('.');
  return dot > slash ? path.Left(dot) : path;
}

// The application's name, the insert %1 of the restart text (the product name until the
// application object exists).
CString ApplicationName() {
  LPCSTR name = AfxGetAppName();
  return CString(name && *name ? name : PRODUCT_NAME);
}

bool IsValidUtf8(const CString& text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetString());
  int n = text.GetLength();
  for (int i = 0; i < n;) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= n) return false;
    for (int k = 1; k <= extra; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// The restart text with the application's name for %1. Only %1, %% and %n are taken as inserts,
// so a translated text can never ask for arguments that are not there.
CString FormatRestartText(const CString& format, const CString& appName) {
  CString out;
  int n = format.GetLength();
  for (int i = 0; i < n; ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= n) {
      out += c;
      continue;
    }
    char next = format[i + 1];
    if (next == '1' && (i + 2 >= n || format[i + 2] < '0' || format[i + 2] > '9')) {
      out += appName;
      ++i;
    } else if (next == '%') {
      out += '%';
      ++i;
    } else if (next == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

CLanguageSupport::CLanguageSupport() : m_ownLanguage(0), m_chosenLanguage(0), m_hSatellite(nullptr) {
  m_ownLanguage = ReadOwnLanguage();
}

CLanguageSupport::~CLanguageSupport() {
  UnloadLanguage();
  m_languages.RemoveAll();
}

LANGID CLanguageSupport::ReadOwnLanguage() {
  m_ownLanguage = GetModuleLanguage(ProgramPath());
  return m_ownLanguage;
}

// The application object, and so this one, is made while static objects are made, possibly
// before the program's resource tables have registered: a language read as 0 then is read again.
LANGID CLanguageSupport::OwnLanguage() { return m_ownLanguage != 0 ? m_ownLanguage : ReadOwnLanguage(); }

LANGID CLanguageSupport::GetModuleLanguage(LPCSTR lpszPath) {
  if (!lpszPath || !*lpszPath) return 0;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(lpszPath, &handle);
  if (size == 0) return 0;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoA(lpszPath, handle, size, block.data())) return 0;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || !value ||
      length < sizeof(WORD))
    return 0;
  return *static_cast<const WORD*>(value);
}

CString CLanguageSupport::GetSatellitePath(LPCSTR lpszAbbreviation) {
  CString base = ProgramPathWithoutExtension();
  if (base.IsEmpty()) return CString();
  return base + lpszAbbreviation + ".dll";
}

BOOL CLanguageSupport::LoadLanguage() {
  if (m_chosenLanguage == OwnLanguage()) {
    UnloadLanguage();
    return TRUE;
  }
  char abbreviation[4] = {};
  if (!GetLocaleInfoA(MAKELCID(m_chosenLanguage, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbreviation,
                      sizeof abbreviation))
    return FALSE;
  CString path = GetSatellitePath(abbreviation);
  if (path.IsEmpty()) return FALSE;
  HINSTANCE module = LoadLibraryA(path);
  if (!module) return FALSE;
  UnloadLanguage();
  m_hSatellite = module;
  AfxSetResourceHandle(module);
  return TRUE;
}

void CLanguageSupport::UnloadLanguage() {
  if (!m_hSatellite) return;
  AfxSetResourceHandle(AfxGetInstanceHandle());
  FreeLibrary(m_hSatellite);
  m_hSatellite = nullptr;
}

BOOL CLanguageSupport::TryLanguage() {
  if (m_chosenLanguage == 0) return FALSE;
  const LANGID first = m_chosenLanguage;
  if (LoadLanguage()) return TRUE;
  if (first > 0x3FF) {
    m_chosenLanguage = PRIMARYLANGID(first);
    if (LoadLanguage()) return TRUE;
  }
  if (SUBLANGID(first) != SUBLANG_DEFAULT) {
    m_chosenLanguage = MAKELANGID(PRIMARYLANGID(first), SUBLANG_DEFAULT);
    if (LoadLanguage()) return TRUE;
  }
  return FALSE;
}

BOOL CLanguageSupport::LoadBestLanguage() {
  const LANGID candidates[] = {
      (LANGID)AfxGetProfileInt("", kProfileLanguageId, 0),
      GetUserUILanguage(),
      GetSystemUILanguage(),
      GetUserDefaultLangID(),
      GetSystemDefaultLangID(),
      OwnLanguage(),
  };
  for (LANGID candidate : candidates) {
    m_chosenLanguage = candidate;
    if (TryLanguage()) return TRUE;
  }
  return FALSE;
}

void CLanguageSupport::EnumLanguages() {
  m_languages.RemoveAll();
  if (OwnLanguage() != 0) m_languages.Add(m_ownLanguage);
  CString base = ProgramPathWithoutExtension();
  if (base.IsEmpty()) return;
  CFileFind finder;
  BOOL more = finder.FindFile(base + "???.dll");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDirectory()) continue;
    LANGID language = GetModuleLanguage(finder.GetFilePath());
    if (language != 0) m_languages.Add(language);
  }
}

CString CLanguageSupport::GetLanguageName(LANGID wLanguage) {
  const LCID locale = MAKELCID(wLanguage, SORT_DEFAULT);
  char number[16] = {};
  UINT codePage = 0;
  if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, number, sizeof number))
    codePage = (UINT)std::strtoul(number, nullptr, 10);
  char native[kNativeNameSize] = {};
  if (GetLocaleInfoA(locale, LOCALE_SNATIVELANGNAME, native, kNativeNameSize)) {
    // The program's code page is UTF-8, which shows every name that is valid text.
    CString name(native);
    if (codePage != 0 && IsValidUtf8(name)) return name;
  }
  char english[kNativeNameSize] = {};
  if (GetLocaleInfoA(locale, LOCALE_SLANGUAGE, english, kNativeNameSize)) return CString(english);
  CString unknown;
  unknown.Format("%u - ???", (unsigned)wLanguage);
  return unknown;
}

void CLanguageSupport::CreateLanguageMenu(CCmdUI* pCmdUI, UINT nFirstID) {
  EnumLanguages();
  // The commands always start at LANGUAGE_MENU_FIRST_ID, which is what OnLanguageCommand expects.
  (void)nFirstID;
  CMenu popup;
  if (!popup.CreatePopupMenu()) return;
  const UINT count = (UINT)m_languages.GetSize();
  UINT checked = 0;
  for (UINT i = 0; i < count; ++i) {
    popup.AppendMenu(MF_STRING, LANGUAGE_MENU_FIRST_ID + i, GetLanguageName(m_languages[(INT_PTR)i]));
    if (m_chosenLanguage != 0 && m_languages[(INT_PTR)i] == m_chosenLanguage) checked = LANGUAGE_MENU_FIRST_ID + i;
  }
  if (checked) popup.CheckMenuRadioItem(LANGUAGE_MENU_FIRST_ID, LANGUAGE_MENU_FIRST_ID + count - 1, checked, MF_BYCOMMAND);

  // The pop-up belongs to the item once it is attached.
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_SUBMENU;
  info.hSubMenu = popup.Detach();
  if (!pCmdUI || !pCmdUI->m_pMenu || !SetMenuItemInfoA(pCmdUI->m_pMenu->m_hMenu, pCmdUI->m_nID, FALSE, &info))
    DestroyMenu(info.hSubMenu);
}

void CLanguageSupport::OnLanguageCommand(UINT nID, BOOL bReload) {
  const INT_PTR index = (INT_PTR)nID - (INT_PTR)LANGUAGE_MENU_FIRST_ID;
  if (index < 0 || index >= m_languages.GetSize()) return;
  const LANGID language = m_languages[index];
  AfxWriteProfileInt("", kProfileLanguageId, language);
  if (bReload) {
    LoadBestLanguage();
    return;
  }

  // The restart text in the new language: its module is the resource module for this moment
  // only, then the resources in use before come back.
  const LANGID previous = m_chosenLanguage;
  m_chosenLanguage = language;
  TryLanguage();
  CString format;
  format.LoadString(IDS_RESTART_PROGRAM);
  m_chosenLanguage = previous;
  // Without a language in use before (or when its module is gone) the program's own resources
  // are the ones to return to.
  if (previous == 0 || !TryLanguage()) UnloadLanguage();

  AfxMessageBox(FormatRestartText(format, ApplicationName()), MB_ICONINFORMATION);
}

LANGID CLanguageSupport::GetSystemUILanguage() { return ::GetSystemDefaultUILanguage(); }

LANGID CLanguageSupport::GetUserUILanguage() { return ::GetUserDefaultUILanguage(); }

DWORD CLanguageSupport::FormatSystemMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                            LPSTR lpBuffer, DWORD nSize, va_list* pArguments) {
  return ::FormatMessageA(dwFlags, lpSource, dwMessageId, dwLanguageId, lpBuffer, nSize, pArguments);
}
