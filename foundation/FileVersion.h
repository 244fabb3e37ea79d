// CFileVersion: the fixed file information and the twelve standard version strings of a module
// or file, in the translation that best fits the user's language.
#pragma once

#include "core/Afx.h"
#include "system/VersionInfo.h"

class CFileVersion {
 public:
  CFileVersion();
  virtual ~CFileVersion();
  virtual void Reset();

  // NULL is the program file.
  BOOL Create(HMODULE hModule = nullptr);
  BOOL Create(LPCSTR lpszFileName);

  CString GetCompanyName() const { return m_strCompanyName; }
  CString GetFileDescription() const { return m_strFileDescription; }
  CString GetFileVersionString() const { return m_strFileVersion; }
  CString GetInternalName() const { return m_strInternalName; }
  CString GetLegalCopyright() const { return m_strLegalCopyright; }
  CString GetOriginalFileName() const { return m_strOriginalFileName; }
  CString GetProductName() const { return m_strProductName; }
  CString GetProductVersionString() const { return m_strProductVersion; }
  CString GetComments() const { return m_strComments; }
  CString GetLegalTrademarks() const { return m_strLegalTrademarks; }
  CString GetPrivateBuild() const { return m_strPrivateBuild; }
  CString GetSpecialBuild() const { return m_strSpecialBuild; }

  // Index 3 is the major part, 0 the last; 0 for another index.
  WORD GetFileVersionPart(int nIndex) const;
  WORD GetProductVersionPart(int nIndex) const;
  DWORD GetFileFlagsMask() const { return m_FileInfo.dwFileFlagsMask; }
  DWORD GetFileFlags() const { return m_FileInfo.dwFileFlags; }
  DWORD GetFileOS() const { return m_FileInfo.dwFileOS; }
  DWORD GetFileType() const { return m_FileInfo.dwFileType; }
  DWORD GetFileSubtype() const { return m_FileInfo.dwFileSubtype; }
  CTime GetFileDate() const;

  // The (language, code page) pair, as one DWORD with the language in the low word, chosen from
  // a translation table for a user language: the same language, then the same low byte, then a
  // neutral language, then English, else the first entry. An empty table gives US English with
  // the Unicode code page.
  static DWORD ChooseTranslation(const DWORD* pTranslations, UINT nCount, LANGID wUserLanguage);

 protected:
  VS_FIXEDFILEINFO m_FileInfo;
  CString m_strCompanyName;
  CString m_strFileDescription;
  CString m_strFileVersion;
  CString m_strInternalName;
  CString m_strLegalCopyright;
  CString m_strOriginalFileName;
  CString m_strProductName;
  CString m_strProductVersion;
  CString m_strComments;
  CString m_strLegalTrademarks;
  CString m_strPrivateBuild;
  CString m_strSpecialBuild;
};
