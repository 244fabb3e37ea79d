// CPrivacyCleaner: finds and clears the traces a user leaves on the machine (caches, cookies,
// history, temporary folders, recent documents, search and Run lists) and the special folders
// where they live. The program itself uses only the local application data folder. Folder walks
// never follow a symbolic link and never leave the folder they are given.
#pragma once

#include "core/Afx.h"
#include "foundation/RegistryKey.h"

class CWnd;

// A shell string record: wide text, an offset into an item id, or inline text.
struct STRRET {
  UINT uType;
  union {
    wchar_t* pOleStr;
    UINT uOffset;
    char cStr[260];
  };
};
#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002

class CPrivacyCleaner {
 public:
  CPrivacyCleaner();
  virtual ~CPrivacyCleaner();

  CString GetLocalAppDataFolder();
  CString GetProgramFilesFolder();
  CString GetProfileFolder();
  CString GetRecentFolder();
  CString GetHistoryFolder();
  CString GetInternetCacheFolder();
  CString GetCookiesFolder();
  CString GetWindowsTempFolder();
  CString GetUserTempFolder();
  CString GetRecycleBinFolder();

  int PurgeUrlCache(BOOL bIncludeCookies);
  BOOL SetCookie(LPCSTR lpszUrl, LPCSTR lpszName, LPCSTR lpszData);
  BOOL GetCookie(LPCSTR lpszUrl, LPCSTR lpszName, LPSTR lpszData, DWORD* pdwSize);

  BOOL ListCookies(CString*& pEntries, int& nCount);
  BOOL ListRecentDocuments(CString*& pEntries, int& nCount);
  BOOL ListWindowsTemp(CString*& pEntries, int& nCount);
  BOOL ListUserTemp(CString*& pEntries, int& nCount);
  // The names in the folder matching the pattern, except ".", ".." and "Desktop.ini"; the array
  // is allocated here (delete[] it). FALSE when the folder cannot be listed.
  BOOL ListFolderEntries(CString strFolder, CString strPattern, CString*& pEntries, int& nCount);
  HRESULT ListShellFolderItems(CString*& pItems, int& nCount, int nCsidl);
  HRESULT ListRecycleBinItems(CString*& pItems, int& nCount);

  BOOL ClearWindowsTemp();
  BOOL ClearUserTemp();
  BOOL DeleteFolderTree(CString strFolder, CString strRoot);
  BOOL DeleteFolderContents(CString strFolder, BOOL bIncludeDesktopIni, BOOL bWipeIndex);
  void GetFolderSize(CString strFolder, DWORD& dwTotal);
  BOOL WipeFile(CString strFolder, CString strName);
  DWORD GetFileSizeByName(CString strPath);

  BOOL ClearKeyValues(HKEY hRoot, CString strKeyName, CString strStartPath);
  BOOL ReadKeyStrings(HKEY hRoot, CString strKeyName, CString strStartPath, CString*& pValues, DWORD& nCount);
  BOOL ClearSearchMRU();
  BOOL ReadSearchMRU(CString*& pValues, DWORD& nCount);
  BOOL ClearComputerMRU();
  BOOL ReadComputerMRU(CString*& pValues, DWORD& nCount);
  BOOL ClearRunMRU();
  BOOL ReadRunMRU(CString*& pValues, DWORD& nCount);

  HRESULT EmptyRecycleBin(CWnd* pOwner, LPCSTR lpszRootPath, DWORD dwFlags);
  HRESULT QueryRecycleBin(LPCSTR lpszRootPath);
  BOOL ClearRecentDocuments();
  ULONGLONG GetIEVersionNumber();
  CString BrowseForFolder(CWnd* pOwner, LPCSTR lpszTitle);
  BOOL SelfDelete();
  CString StrRetToText(const STRRET& strRet, const BYTE* pItemId);

 protected:
  CRegistryKey m_registryKey;
};
