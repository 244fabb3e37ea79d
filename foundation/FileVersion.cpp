/*
 * Reads the version resource of a module or file into members that the getters hand out. A module
 * is first turned into its path, and the path overload does the reading: the fixed block, then the
 * translation table, then the strings of the one translation chosen from it. A new read clears the
 * old result first, so a failed one leaves zeros and empty strings.
 */
#include "foundation/FileVersion.h"

#include <cstring>
#include <vector>

#include "system/Files.h"
#include "system/Locale.h"
#include "system/Module.h"

namespace {

WORD Part(DWORD ms, DWORD ls, int nIndex) {
  switch (nIndex) {
    case 3: return HIWORD(ms);
    case 2: return LOWORD(ms);
    case 1: return HIWORD(ls);
    case 0: return LOWORD(ls);
    default: return 0;
  }
}

}  // namespace

CFileVersion::CFileVersion() { Reset(); }

CFileVersion::~CFileVersion() = default;

void CFileVersion::Reset() {
  std::memset(&m_FileInfo, 0, sizeof m_FileInfo);
  for (CString* s : {&m_strCompanyName, &m_strFileDescription, &m_strFileVersion, &m_strInternalName,
                     &m_strLegalCopyright, &m_strOriginalFileName, &m_strProductName, &m_strProductVersion,
                     &m_strComments, &m_strLegalTrademarks, &m_strPrivateBuild, &m_strSpecialBuild})
    s->Empty();
}

BOOL CFileVersion::Create(HMODULE hModule) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(hModule, path, sizeof path);
  // A result that fills the buffer means the path was cut, so it must not be used.
  if (n == 0 || n >= sizeof path) {
    // A program folder deeper than the buffer: ask again with the room it needs.
    std::vector<char> big(4096);
    n = GetModuleFileNameA(hModule, big.data(), (DWORD)big.size());
    if (n == 0 || n >= big.size()) {
      Reset();
      return FALSE;
    }
    return Create(big.data());
  }
  return Create(path);
}

DWORD CFileVersion::ChooseTranslation(const DWORD* pTranslations, UINT nCount, LANGID wUserLanguage) {
  // The low word is the language and the high word the code page; 1200 is 0x04B0, so Create then
  // looks under 040904B0.
  if (!pTranslations || nCount == 0) return MAKELONG(0x0409, 1200);
  auto lang = [&](UINT i) { return LOWORD(pTranslations[i]); };
  for (UINT i = 0; i < nCount; ++i)
    if (lang(i) == wUserLanguage) return pTranslations[i];
  // For user language 0x0C07 and entries 0x0409 and 0x0407, the first loop finds nothing and this
  // one takes 0x0407, whose low byte is also 07.
  for (UINT i = 0; i < nCount; ++i)
    if (LOBYTE(lang(i)) == LOBYTE(wUserLanguage)) return pTranslations[i];
  for (UINT i = 0; i < nCount; ++i)
    if (lang(i) == 0 || LOBYTE(lang(i)) == 0) return pTranslations[i];
  for (UINT i = 0; i < nCount; ++i)
    if (lang(i) == 9 || LOBYTE(lang(i)) == 9) return pTranslations[i];
  return pTranslations[0];
}

BOOL CFileVersion::Create(LPCSTR lpszFileName) {
  Reset();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(lpszFileName, &handle);
  if (size == 0) return FALSE;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoA(lpszFileName, handle, size, block.data())) return FALSE;

  LPVOID value = nullptr;
  UINT len = 0;
  if (VerQueryValueA(block.data(), "\\", &value, &len) && len == sizeof(VS_FIXEDFILEINFO))
    std::memcpy(&m_FileInfo, value, sizeof m_FileInfo);

  std::vector<DWORD> translations;
  // The value points into block, so it is copied out. A missing or too short table leaves
  // translations empty, and the default pair is used.
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len) && len >= sizeof(DWORD)) {
    translations.resize(len / sizeof(DWORD));
    std::memcpy(translations.data(), value, translations.size() * sizeof(DWORD));
  }
  DWORD chosen = ChooseTranslation(translations.data(), (UINT)translations.size(), GetUserDefaultLangID());
  CString prefix;
  prefix.Format("\\StringFileInfo\\%04X%04X\\", LOWORD(chosen), HIWORD(chosen));

  struct Field {
    const char* name;
    CString* target;
  } fields[] = {
      {"CompanyName", &m_strCompanyName},       {"FileDescription", &m_strFileDescription},
      {"FileVersion", &m_strFileVersion},       {"InternalName", &m_strInternalName},
      {"LegalCopyright", &m_strLegalCopyright}, {"OriginalFileName", &m_strOriginalFileName},
      {"ProductName", &m_strProductName},       {"ProductVersion", &m_strProductVersion},
      {"Comments", &m_strComments},             {"LegalTrademarks", &m_strLegalTrademarks},
      {"PrivateBuild", &m_strPrivateBuild},     {"SpecialBuild", &m_strSpecialBuild},
  };
  for (const Field& f : fields) {
    // A string absent from the resource leaves its member empty and Create still succeeds. The
    // length caps the copy in case the value has no terminator.
    if (VerQueryValueA(block.data(), prefix + f.name, &value, &len) && len > 0)
      *f.target = CString(static_cast<LPCSTR>(value), (int)strnlen(static_cast<LPCSTR>(value), len));
  }
  return TRUE;
}

WORD CFileVersion::GetFileVersionPart(int nIndex) const {
  return Part(m_FileInfo.dwFileVersionMS, m_FileInfo.dwFileVersionLS, nIndex);
}

WORD CFileVersion::GetProductVersionPart(int nIndex) const {
  return Part(m_FileInfo.dwProductVersionMS, m_FileInfo.dwProductVersionLS, nIndex);
}

CTime CFileVersion::GetFileDate() const {
  if (m_FileInfo.dwFileDateMS == 0 && m_FileInfo.dwFileDateLS == 0) return CTime(0);
  // FILETIME takes the low half first.
  FILETIME ft = {m_FileInfo.dwFileDateLS, m_FileInfo.dwFileDateMS};
  return CTime(AfxFileTimeToTime(ft));
}
