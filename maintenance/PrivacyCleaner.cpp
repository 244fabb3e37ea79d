/*
 * Locates the folders and registry lists in which Windows and the browser record a user's
 * activity, then lists, measures, empties or overwrites them. The folder getters supply paths to
 * the listing and removal methods, whose walks read each entry's attributes again and handle a
 * link as an entry of its own. The registry methods pick a key by system name, search for its path
 * and open it in the shared m_registryKey, so one object carries out one registry operation at a
 * time. Operations that would need the Windows shell's own stores return fixed failure results.
 */
#include "maintenance/PrivacyCleaner.h"

#include <vector>

#include "foundation/FreeHelpers.h"
#include "system/File.h"
#include "system/FileFind.h"
#include "system/Files.h"
#include "system/Module.h"
#include "system/Paths.h"
#include "system/Shell.h"
#include "system/SpecialFolders.h"
#include "system/WindowsFolder.h"

#ifndef CSIDL_PROFILE
#define CSIDL_PROFILE 0x0028
#endif
#ifndef CSIDL_BITBUCKET
#define CSIDL_BITBUCKET 0x000a
#endif

namespace {

// The MRU lists by system name: the key or keys and the path they are searched below.
struct MruKeys {
  // Has to equal the name GetWindowsVersion fills in, since MruFor finds a row by comparing the
  // two.
  const char* system;
  const char* start;
  // The second key is null where the system has a single list. ClearSearchMRU goes through both
  // and skips the null; the other users take keys[0] without a test, so the first must be filled
  // in.
  const char* keys[2];
};
const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kExplorerBars[] = "Software\\Microsoft\\Internet Explorer\\Explorer Bars";
const char kSearchAssistant[] = "Software\\Microsoft\\Search Assistant";
const MruKeys kSearchMru[] = {
    {"Win95", kCurrentVersion, {"Doc Find Spec MRU", nullptr}},
    {"Win98", kCurrentVersion, {"Doc Find Spec MRU", nullptr}},
    {"WinME", kCurrentVersion, {"Doc Find Spec MRU", nullptr}},
    {"Win2000", kExplorerBars, {"FilesNamedMRU", "ContainingTextMRU"}},
    {"WinXP", kSearchAssistant, {"5603", "5604"}},
};
const MruKeys kComputerMru[] = {
    {"Win95", kCurrentVersion, {"FindComputerMRU", nullptr}},
    {"Win98", kCurrentVersion, {"FindComputerMRU", nullptr}},
    {"WinME", kCurrentVersion, {"FindComputerMRU", nullptr}},
    {"Win2000", kExplorerBars, {"ComputerNameMRU", nullptr}},
    {"WinXP", kSearchAssistant, {"5647", nullptr}},
};

// The result points into the static table, so it stays valid and is not to be freed. It is null
// for a system without a row, which the callers turn into FALSE. N is deduced from the array, so a
// new row needs no change here.
template <size_t N>
const MruKeys* MruFor(const MruKeys (&table)[N]) {
  int code = 0;
  CString name;
  GetWindowsVersion(code, name);
  for (const MruKeys& entry : table)
    if (name == entry.system) return &entry;
  return nullptr;
}

// Strips separators of both kinds but leaves at least one character: "C:\Temp\\" becomes
// "C:\Temp", while a lone "/" stays as it is instead of turning into an empty path.
CString WithoutTrailingSeparator(CString folder) {
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

// A folder the system gives, without the separator it ends with; empty when it has none.
CString SystemFolder(int nCsidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, nCsidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return WithoutTrailingSeparator(path);
}

// This older shell call reports success as a BOOL, not as the HRESULT that SystemFolder tests, so
// the two checks are not interchangeable. The last argument FALSE asks the shell not to create a
// folder that is absent.
CString SpecialFolder(int nCsidl) {
  char path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, path, nCsidl, FALSE)) return "";
  return WithoutTrailingSeparator(path);
}

CString WindowsFolder() {
  char path[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryA(path, MAX_PATH);
  // On success the count is the length without the NUL; for a buffer that is too small it is the
  // size needed. A count of MAX_PATH or more therefore means the path was not delivered.
  return (n > 0 && n < MAX_PATH) ? CString(path) : CString();
}

// The special folder, or the named folder under the Windows folder where the shell has none.
CString SpecialFolderOr(int nCsidl, const char* pszUnderWindows) {
  CString folder = SpecialFolder(nCsidl);
  return folder.IsEmpty() ? WindowsFolder() + "\\" + pszUnderWindows : folder;
}

// Adds a backslash only when the folder ends with neither separator, so paths from
// GetUserTempFolder, which are not trimmed, do not get a doubled one.
CString Join(const CString& folder, const CString& name) {
  CString last = folder.Right(1);
  return (last == "\\" || last == "/") ? folder + name : folder + "\\" + name;
}

// An entry as the walks see it: its attributes read again just before it is acted on, so that
// an entry swapped for a link after the listing is not followed either.
DWORD CurrentAttributes(const CString& path) { return GetFileAttributesA(path); }

bool IsLink(DWORD attributes) {
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first test an entry that could
  // not be read would pass for a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A link is removed itself, never what it points at.
void RemoveLink(const CString& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // A link to a folder normally goes with the directory call; the file call is the second try
    // where the link itself counts as a file.
    if (!RemoveDirectoryA(path)) DeleteFileA(path);
  } else {
    DeleteFileA(path);
  }
}

// Encodes one code point in one to four bytes: 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC. The
// buffer starts zeroed and has a fifth byte, so it is terminated even after four. Zero and values
// from 0x110000 up add nothing.
void AppendUtf8(CString& out, unsigned code) {
  char buf[5] = {};
  if (code < 0x80) {
    buf[0] = char(code);
  } else if (code < 0x800) {
    buf[0] = char(0xC0 | (code >> 6));
    buf[1] = char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    buf[0] = char(0xE0 | (code >> 12));
    buf[1] = char(0x80 | ((code >> 6) & 0x3F));
    buf[2] = char(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    buf[0] = char(0xF0 | (code >> 18));
    buf[1] = char(0x80 | ((code >> 12) & 0x3F));
    buf[2] = char(0x80 | ((code >> 6) & 0x3F));
    buf[3] = char(0x80 | (code & 0x3F));
  }
  out += buf;
}

}  // namespace

CPrivacyCleaner::CPrivacyCleaner() {}

// The registry methods leave the last key open when they return; it is closed here at the latest.
CPrivacyCleaner::~CPrivacyCleaner() { m_registryKey.Close(); }

// Folders.

CString CPrivacyCleaner::GetLocalAppDataFolder() { return SystemFolder(CSIDL_LOCAL_APPDATA); }

CString CPrivacyCleaner::GetProgramFilesFolder() { return SystemFolder(CSIDL_PROGRAM_FILES); }

CString CPrivacyCleaner::GetProfileFolder() { return SystemFolder(CSIDL_PROFILE); }

CString CPrivacyCleaner::GetRecentFolder() { return SpecialFolderOr(CSIDL_RECENT, "Recent"); }

CString CPrivacyCleaner::GetHistoryFolder() { return SpecialFolderOr(CSIDL_HISTORY, "History"); }

CString CPrivacyCleaner::GetInternetCacheFolder() { return SpecialFolderOr(CSIDL_INTERNET_CACHE, "Temporary Internet Files"); }

CString CPrivacyCleaner::GetCookiesFolder() { return SpecialFolderOr(CSIDL_COOKIES, "Cookies"); }

CString CPrivacyCleaner::GetWindowsTempFolder() {
  CString folder = WindowsFolder();
  if (folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  return folder + "Temp";
}

// The path is returned as the system gives it, possibly with a trailing separator, unlike the
// shell folders above. Join and DeleteFolderTree allow for that.
CString CPrivacyCleaner::GetUserTempFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetTempPathA(MAX_PATH, path);
  return (n > 0 && n < MAX_PATH) ? CString(path) : CString();
}

CString CPrivacyCleaner::GetRecycleBinFolder() {
  CString folder = SpecialFolder(CSIDL_BITBUCKET);
  if (!folder.IsEmpty()) return folder;
  CString windows = WindowsFolder();
  // Falls back to the drive of the Windows folder: "C:\Windows" gives "C:\Recycled".
  return windows.Left(1) + ":\\Recycled";
}

// The system's URL cache, cookies, shell folders, recycle bin and recent documents: none of them
// exists here, so these give the results of a missing shell function.

int CPrivacyCleaner::PurgeUrlCache(BOOL) { return 0; }

BOOL CPrivacyCleaner::SetCookie(LPCSTR, LPCSTR, LPCSTR) { return FALSE; }

BOOL CPrivacyCleaner::GetCookie(LPCSTR, LPCSTR, LPSTR lpszData, DWORD* pdwSize) {
  // Leaves the caller an empty string instead of an unset buffer, but only when there is room for
  // the NUL. The size is not changed.
  if (lpszData && pdwSize && *pdwSize > 0) lpszData[0] = '\0';
  return FALSE;
}

// The outputs are cleared although the call fails, so a caller that loops over the count or
// deletes the array does no harm.
HRESULT CPrivacyCleaner::ListShellFolderItems(CString*& pItems, int& nCount, int) {
  pItems = nullptr;
  nCount = 0;
  return E_NOTIMPL;
}

HRESULT CPrivacyCleaner::ListRecycleBinItems(CString*& pItems, int& nCount) {
  return ListShellFolderItems(pItems, nCount, CSIDL_BITBUCKET);
}

HRESULT CPrivacyCleaner::EmptyRecycleBin(CWnd*, LPCSTR, DWORD) { return E_NOTIMPL; }

HRESULT CPrivacyCleaner::QueryRecycleBin(LPCSTR) { return E_NOTIMPL; }

BOOL CPrivacyCleaner::ClearRecentDocuments() { return FALSE; }

CString CPrivacyCleaner::BrowseForFolder(CWnd*, LPCSTR) { return ""; }

// Listings.

BOOL CPrivacyCleaner::ListFolderEntries(CString strFolder, CString strPattern, CString*& pEntries, int& nCount) {
  // Set before anything can fail, so a FALSE return leaves a null array and a zero count.
  pEntries = nullptr;
  nCount = 0;
  CFileFind finder;
  if (!finder.FindFile(Join(strFolder, strPattern))) return FALSE;
  // One pass into a growing list: a folder that gains entries while it is listed cannot
  // overrun the array.
  std::vector<CString> names;
  BOOL more = TRUE;
  while (more) {
    // FindNextFile returns FALSE when it has fetched the last entry, and that entry is still to be
    // handled. The loop therefore tests the result only on the next round; leaving at once would
    // lose the last name.
    more = finder.FindNextFile();
    CString name = finder.GetFileName();
    if (name == "." || name == ".." || name == "Desktop.ini") continue;
    names.push_back(name);
  }
  nCount = (int)names.size();
  // The array belongs to the caller, to be released with delete[]. A folder without entries still
  // gives an array of one empty string with a count of 0, so a null pointer means that the search
  // failed.
  pEntries = new CString[names.empty() ? 1 : names.size()];
  for (size_t i = 0; i < names.size(); ++i) pEntries[i] = names[i];
  return TRUE;
}

BOOL CPrivacyCleaner::ListCookies(CString*& pEntries, int& nCount) {
  return ListFolderEntries(GetCookiesFolder(), "*.*", pEntries, nCount);
}

BOOL CPrivacyCleaner::ListRecentDocuments(CString*& pEntries, int& nCount) {
  return ListFolderEntries(GetRecentFolder(), "*.*", pEntries, nCount);
}

BOOL CPrivacyCleaner::ListWindowsTemp(CString*& pEntries, int& nCount) {
  return ListFolderEntries(GetWindowsTempFolder(), "*.*", pEntries, nCount);
}

BOOL CPrivacyCleaner::ListUserTemp(CString*& pEntries, int& nCount) {
  return ListFolderEntries(GetUserTempFolder(), "*.*", pEntries, nCount);
}

// Removal.

BOOL CPrivacyCleaner::ClearWindowsTemp() {
  CString folder = GetWindowsTempFolder();
  // Passing the folder as its own root empties it but keeps it in place.
  return DeleteFolderTree(folder, folder);
}

BOOL CPrivacyCleaner::ClearUserTemp() {
  CString folder = GetUserTempFolder();
  return DeleteFolderTree(folder, folder);
}

// Works depth first: each subfolder is emptied by a nested call that removes it at its end.
// strRoot goes down unchanged so that the outermost folder can be recognised and kept. The result
// is TRUE whatever could be deleted, so it is no proof that the folder is empty.
BOOL CPrivacyCleaner::DeleteFolderTree(CString strFolder, CString strRoot) {
  CFileFind finder;
  BOOL more = finder.FindFile(Join(strFolder, "*"));
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    CString name = finder.GetFileName();
    CString path = finder.GetFilePath();
    DWORD attributes = CurrentAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    if (IsLink(attributes)) {
      RemoveLink(path, attributes);
      continue;
    }
    // An exact comparison, not a bit test: only a folder with no other attribute and no leading
    // dot is walked.
    if (attributes == FILE_ATTRIBUTE_DIRECTORY && name.Left(1) != ".") {
      DeleteFolderTree(path, strRoot);
      continue;
    }
    // Anything else goes as a file; what cannot be removed (a folder with further attributes)
    // stays, and the walk goes on.
    DeleteFileA(path);
  }
  // The search handle is released first, because an open one can keep the folder from being
  // removed.
  finder.Close();
  // Both sides are trimmed, so a root given with a trailing separator still matches.
  if (WithoutTrailingSeparator(strFolder) != WithoutTrailingSeparator(strRoot)) RemoveDirectoryA(strFolder);
  return TRUE;
}

// Empties the folder but leaves the folder itself, which the recursive caller then removes. FALSE
// means the search could not start; entries that resist deletion and the results of nested calls
// are not reported.
BOOL CPrivacyCleaner::DeleteFolderContents(CString strFolder, BOOL bIncludeDesktopIni, BOOL bWipeIndex) {
  CFileFind finder;
  if (!finder.FindFile(Join(strFolder, "*.*"))) return FALSE;
  BOOL more = TRUE;
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    CString name = finder.GetFileName();
    // A kept desktop.ini also keeps its subfolder, since RemoveDirectoryA refuses a folder that is
    // not empty.
    if (!bIncludeDesktopIni && name.CompareNoCase("desktop.ini") == 0) continue;
    CString path = finder.GetFilePath();
    DWORD attributes = CurrentAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // Has to come before the folder branch: a link to a folder has the directory bit too, and the
    // recursion would empty the folder it points at.
    if (IsLink(attributes)) {
      RemoveLink(path, attributes);
      continue;
    }
    // DeleteFileA refuses a read-only file, so the bit is cleared first. The local copy keeps its
    // old value, which does not affect the directory test below.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteFolderContents(path, bIncludeDesktopIni, bWipeIndex);
      RemoveDirectoryA(path);
      continue;
    }
    // The overwriting must precede the deletion, as WipeFile opens the file by name.
    if (bWipeIndex && name.CompareNoCase("index.dat") == 0) WipeFile(strFolder, name);
    DeleteFileA(path);
  }
  return TRUE;
}

// Adds to dwTotal without resetting it, which lets the nested calls share one sum; the outer
// caller has to start it at 0.
void CPrivacyCleaner::GetFolderSize(CString strFolder, DWORD& dwTotal) {
  CFileFind finder;
  BOOL more = finder.FindFile(Join(strFolder, "*"));
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    CString path = finder.GetFilePath();
    DWORD attributes = CurrentAttributes(path);
    // A link is counted neither as what it points at nor walked into.
    if (attributes == INVALID_FILE_ATTRIBUTES || IsLink(attributes)) continue;
    // The same condition as in DeleteFolderTree, so folders that walk does not enter are not
    // measured either.
    if (attributes == FILE_ATTRIBUTE_DIRECTORY && finder.GetFileName().Left(1) != ".") {
      GetFolderSize(path, dwTotal);
      continue;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) dwTotal += (DWORD)finder.GetLength();
  }
}

// Overwrites everything after the first 64 bytes with zeros and keeps the length. A file of 64
// bytes or fewer is left alone and gives TRUE. A CFileException while writing is swallowed and
// also gives TRUE, so the result tells only that the file could be opened.
BOOL CPrivacyCleaner::WipeFile(CString strFolder, CString strName) {
  constexpr ULONGLONG kKept = 64;
  constexpr UINT kBlock = 10000;
  CString path = Join(strFolder, strName);
  // Writing through a link would overwrite a file outside the folder.
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || IsLink(attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FALSE;
  CFile file;
  if (!file.Open(path, CFile::modeWrite | CFile::modeNoTruncate | CFile::shareDenyNone)) return FALSE;
  try {
    ULONGLONG length = file.GetLength();
    if (length <= kKept) return TRUE;
    file.Seek((LONGLONG)kKept, CFile::begin);
    std::vector<BYTE> zeros(kBlock, 0);
    // With 25,064 bytes, 25,000 are left and go out as 10,000, 10,000 and 5,000. Since n is never
    // more than left, the unsigned counter reaches exactly 0.
    for (ULONGLONG left = length - kKept; left > 0;) {
      UINT n = (UINT)(left < kBlock ? left : kBlock);
      file.Write(zeros.data(), n);
      left -= n;
    }
    file.Flush();
  } catch (CFileException* e) {
    e->Delete();
  }
  return TRUE;
}

// Returns the low 32 bits of the size, so a file of 5 GiB reads as 1 GiB. A result of 0 may also
// mean that the status could not be read.
DWORD CPrivacyCleaner::GetFileSizeByName(CString strPath) {
  CFileStatus status;
  if (!CFile::GetStatus(strPath, status)) return 0;
  return (DWORD)(status.m_size & 0xFFFFFFFFu);
}

// The registry.

BOOL CPrivacyCleaner::ClearKeyValues(HKEY hRoot, CString strKeyName, CString strStartPath) {
  CString path;
  // An empty start path is handed on as null. The path that comes back is that of the parent,
  // which is why the key name is joined to it before opening.
  if (!m_registryKey.SearchKeyPath(hRoot, strStartPath.IsEmpty() ? nullptr : (LPCSTR)strStartPath, strKeyName, path))
    return FALSE;
  // The member may still hold the key of an earlier call, so it is closed before it is used again.
  m_registryKey.Close();
  if (!m_registryKey.Open(hRoot, Join(path, strKeyName), KEY_ALL_ACCESS)) return FALSE;
  return m_registryKey.DeleteTree("", FALSE);
}

BOOL CPrivacyCleaner::ReadKeyStrings(HKEY hRoot, CString strKeyName, CString strStartPath, CString*& pValues,
                                     DWORD& nCount) {
  pValues = nullptr;
  nCount = 0;
  CString path;
  if (!m_registryKey.SearchKeyPath(hRoot, strStartPath.IsEmpty() ? nullptr : (LPCSTR)strStartPath, strKeyName, path))
    return FALSE;
  m_registryKey.Close();
  if (!m_registryKey.Open(hRoot, Join(path, strKeyName), KEY_ALL_ACCESS)) return FALSE;
  // Allocation and count come from GetStringValues; on the earlier returns the caller has the null
  // and 0 set at the top.
  return m_registryKey.GetStringValues(pValues, nCount);
}

BOOL CPrivacyCleaner::ClearSearchMRU() {
  const MruKeys* keys = MruFor(kSearchMru);
  if (!keys) return FALSE;
  BOOL bResult = TRUE;
  for (const char* key : keys->keys)
    if (key) bResult = ClearKeyValues(HKEY_CURRENT_USER, key, keys->start) && bResult;
  return bResult;
}

// Reads the first key only, while ClearSearchMRU clears both: on Win2000 the values of
// FilesNamedMRU are returned and those of ContainingTextMRU are not.
BOOL CPrivacyCleaner::ReadSearchMRU(CString*& pValues, DWORD& nCount) {
  pValues = nullptr;
  nCount = 0;
  const MruKeys* keys = MruFor(kSearchMru);
  return keys && ReadKeyStrings(HKEY_CURRENT_USER, keys->keys[0], keys->start, pValues, nCount);
}

BOOL CPrivacyCleaner::ClearComputerMRU() {
  const MruKeys* keys = MruFor(kComputerMru);
  return keys && ClearKeyValues(HKEY_CURRENT_USER, keys->keys[0], keys->start);
}

BOOL CPrivacyCleaner::ReadComputerMRU(CString*& pValues, DWORD& nCount) {
  pValues = nullptr;
  nCount = 0;
  const MruKeys* keys = MruFor(kComputerMru);
  return keys && ReadKeyStrings(HKEY_CURRENT_USER, keys->keys[0], keys->start, pValues, nCount);
}

BOOL CPrivacyCleaner::ClearRunMRU() { return ClearKeyValues(HKEY_CURRENT_USER, "RunMRU", kCurrentVersion); }

BOOL CPrivacyCleaner::ReadRunMRU(CString*& pValues, DWORD& nCount) {
  return ReadKeyStrings(HKEY_CURRENT_USER, "RunMRU", kCurrentVersion, pValues, nCount);
}

// Turns the dotted version into one number for comparing. "6.0.2900.2180" gives "60", padded to
// "600", then "29002180" is appended, which makes 60029002180. A missing key or value gives the
// default.
ULONGLONG CPrivacyCleaner::GetIEVersionNumber() {
  constexpr ULONGLONG kDefault = 44030800;
  CRegistryKey key;
  CString version;
  if (!key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", KEY_READ) ||
      !key.QueryStringValue(version, "Version"))
    return kDefault;
  CString parts[4];
  int n = 0;
  // Takes at most four parts. A shorter version leaves the remaining parts empty, and the padding
  // below fills their place with zeros: "7" ends as 70000000000.
  for (int start = 0; n < 4;) {
    int dot = version.Find('.', start);
    parts[n++] = dot < 0 ? version.Mid(start) : version.Mid(start, dot - start);
    if (dot < 0) break;
    start = dot + 1;
  }
  CString digits = parts[0] + parts[1];
  while (digits.GetLength() < 3) digits += "0";
  digits += parts[2] + parts[3];
  while (digits.GetLength() < 11) digits += "0";
  ULONGLONG number = 0;
  for (int i = 0; i < digits.GetLength(); ++i) {
    char c = digits[i];
    // A part that is not a number ends the reading, as a decimal conversion does.
    if (c < '0' || c > '9' || number > (~0ull - 9) / 10) break;
    number = number * 10 + (ULONGLONG)(c - '0');
  }
  return number;
}

// The batch that deletes the program file once it has ended. The shell here opens only web
// addresses and files of the program folder, so the batch is written but never run.
BOOL CPrivacyCleaner::SelfDelete() {
  char program[MAX_PATH] = {};
  if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0) return FALSE;
  CString folder = CString(program).Left(CString(program).ReverseFind('/'));
  CString batch = Join(GetUserTempFolder(), "_uninsep.bat");
  CString text;
  // A running program's file can resist deletion, so the batch text repeats the del until the file
  // no longer exists.
  text.Format(":Repeat\r\ndel \"%s\"\r\nif exist \"%s\" goto Repeat\r\ndel \"%s\"", program, program, (LPCSTR)folder);
  DeleteFileA(batch);
  CFile file;
  if (!file.Open(batch, CFile::modeCreate | CFile::modeWrite)) return FALSE;
  file.Write((LPCSTR)text, (UINT)text.GetLength());
  // Closed before the launch so that the complete text is on disk and the file is not held open.
  file.Close();
  // ShellExecuteA reports success by a value above 32; lower ones are error codes.
  return (INT_PTR)ShellExecuteA(nullptr, "open", batch, nullptr, nullptr, SW_HIDE) > 32;
}

// uType tells which union member is valid. Only the offset form needs pItemId, because its text
// lies inside the item identifier, uOffset bytes from the start. A null pointer or an unknown type
// gives an empty string.
CString CPrivacyCleaner::StrRetToText(const STRRET& strRet, const BYTE* pItemId) {
  CString text;
  switch (strRet.uType) {
    case STRRET_WSTR:
      // The wide text stays its owner's to free.
      for (const wchar_t* p = strRet.pOleStr; p && *p; ++p) AppendUtf8(text, (unsigned)*p);
      break;
    case STRRET_OFFSET:
      if (pItemId) text = reinterpret_cast<const char*>(pItemId + strRet.uOffset);
      break;
    case STRRET_CSTR:
      // The length is bounded by the array, so a text that fills cStr without a NUL is not read
      // past its end.
      text = CString(strRet.cStr, (int)strnlen(strRet.cStr, sizeof strRet.cStr));
      break;
    default:
      break;
  }
  return text;
}
