/*
 * Wraps Win32 and MFC-style calls in small functions for paths, files, resources, text conversion,
 * system checks and starting programs. They can be called in any order, and the one thing kept
 * between calls is the seeding of the random generator. Several build on others: the program's
 * folder and file name are cut from its full path, and two system checks pick what to read by the
 * code from GetWindowsVersion. Failure mostly shows in the result, but ClearFileAttributes throws,
 * and PurgeFolder catches that to carry on with the next entry.
 */
#include "foundation/FreeHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "foundation/RegistryKey.h"
#include "system/File.h"
#include "system/FileFind.h"
#include "system/Files.h"
#include "system/FormatMessage.h"
#include "system/Locale.h"
#include "system/MessageBox.h"
#include "system/Module.h"
#include "system/OsVersion.h"
#include "system/Paths.h"
#include "system/Process.h"
#include "system/Resources.h"
#include "system/Shell.h"
#include "system/SpecialFolders.h"
#include "system/Tick.h"
#include "system/WindowsFolder.h"
#include "ui/InputIdle.h"

CString IntToString(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

// Reads the leading number and stops at the first other character: "12abc" gives 12, and text
// without a number gives 0.
long StringToLong(const CString& text) {
  // atol, without its undefined behaviour on overflow (strtol clamps).
  return std::strtol(text, nullptr, 10);
}

// Mode 0 asks only whether the path exists, so a folder counts too and nothing is said about read
// or write rights.
BOOL FileExists(const CString& path) { return _access(path, 0) == 0; }

CString GetModulePath() {
  // The program folder may lie deeper than 260 bytes here; grow the buffer instead of cutting.
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(AfxGetInstanceHandle(), buf.data(), (DWORD)buf.size());
    if (n == 0) return CString();
    // A length below the buffer size proves the path was not cut; otherwise the buffer doubles,
    // 260 to 520 to 1040, and the call is repeated.
    if (n < buf.size()) return CString(buf.data(), (int)n);
    buf.resize(buf.size() * 2);
  }
}

CString GetModuleFolder() {
  // The cut is after the last separator, so the folder keeps it at its end ("/" here).
  CString path = GetModulePath();
  // Either separator may come last, so the later one counts; both searches give -1 when there is
  // none.
  int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return cut < 0 ? CString() : path.Left(cut + 1);
}

// Sets code to a number for the Windows family and appends its name to name, which is not cleared
// first, so callers pass an empty string. FALSE means the version could not be read.
BOOL GetWindowsVersion(int& code, CString& name) {
  OSVERSIONINFOEXA info = {};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info))) {
    // A system that does not know the extended structure refuses its size, so the call is repeated
    // with the basic size; the fields used below are in both.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info))) return FALSE;
  }
  DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      code = 7;
      name += "Win32";
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (major > 4 || (major == 4 && minor >= 90)) {
        code = 3;
        name += "WinME";
      } else if (major == 4 && minor >= 1) {
        code = 2;
        name += "Win98";
      } else {
        code = 1;
        name += "Win95";
      }
      break;
    case VER_PLATFORM_WIN32_NT:
      if (major <= 4) {
        code = 4;
        name += "WinNT";
      } else if (major == 5 && minor == 0) {
        code = 5;
        name += "Win2000";
      } else if (major == 5 && minor == 1) {
        code = 6;
        name += "WinXP";
      } else if (major == 6 && minor == 0) {
        code = 8;
        name += "WinVista";
      } else if (major == 6) {
        code = 9;
        name += "Win7";
      }
      break;
    default:
      // The code keeps the caller's value here, which is why callers in this program set it to 0
      // beforehand.
      name += "Unknown OS";
      break;
  }
  return TRUE;
}

int RandomInRange(int first, int last) {
  static std::once_flag seeded;
  std::call_once(seeded, [] { std::srand((unsigned)std::time(nullptr)); });
  // An empty or reversed range gives first (a modulo by zero or by a negative number else).
  long long span = (long long)last - first + 1;
  // For 3 to 7 the span is 5, the remainder 0 to 4, and the result 3 to 7. The span is a long long
  // because last - first + 1 can exceed an int.
  if (span <= 0) return first;
  return (int)(first + std::rand() % span);
}

BOOL IsTickCountBefore(DWORD tick) { return GetTickCount() < tick; }

CString GetModuleFileNameOnly() {
  CString path = GetModulePath();
  int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  // Without a separator cut is -1, and Mid(0) gives the whole path.
  return path.Mid(cut + 1);
}

// Accepts the characters 0 to 9 only, so a sign, a space or a decimal point gives FALSE. The
// length is not limited, so a TRUE text may still be too large for a long.
BOOL IsAllDigits(const CString& text) {
  if (text.IsEmpty()) return FALSE;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return FALSE;
  return TRUE;
}

BOOL ShellOpen(const CString& target) {
  // The owner window has no part in opening here, so none is passed.
  HINSTANCE result = ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOW);
  // ShellExecute reports success by a value above 32; lower values are error codes, not handles.
  if ((INT_PTR)result > 32) return TRUE;
  AfxMessageBox(" Unable to load" + target + ".", MB_OK);
  return FALSE;
}

void ClearFileAttributes(const CString& path) {
  CFileStatus status;
  if (!CFile::GetStatus(path, status)) AfxThrowFileException(CFileException::fileNotFound, -1, path);
  // Only the attribute is changed in the status just read, so SetStatus gets the other fields as
  // they were.
  status.m_attribute = CFile::normal;
  CFile::SetStatus(path, status);
}

CString LoadText(UINT nID) {
  CString text;
  text.LoadString(nID);
  return text;
}

void PurgeFolder(const CString& folder) {
  CString last = folder.Right(1);
  // Adds a separator only when the folder does not already end with one.
  CString pattern = (last == "\\" || last == "/") ? folder + "*.*" : folder + "\\*.*";
  CFileFind finder;
  BOOL more = finder.FindFile(pattern);
  while (more) {
    // FindNextFile loads the entry that the getters below describe and tells whether another
    // follows, so it must run before they do, and the last entry is still handled after it returns
    // FALSE.
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    // Kept at every depth, because the recursive calls pass through here too.
    if (finder.GetFileName().CompareNoCase("index.dat") == 0) continue;
    CString path = finder.GetFilePath();
    // Anyone who can write into the folder could plant a link to elsewhere: remove the link,
    // never what it points at. The attributes are read again just before descending, so an
    // entry swapped for a link after the listing is not followed either.
    DWORD now = GetFileAttributesA(path);
    // The entry has gone since it was listed, or cannot be read.
    if (now == INVALID_FILE_ATTRIBUTES) continue;
    if (finder.IsReparsePoint() || (now & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // A link to a folder has to be removed as a folder, a link to a file as a file.
      if (now & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryA(path);
      else
        DeleteFileA(path);
      continue;
    }
    if (finder.IsDirectory()) {
      PurgeFolder(path);
      RemoveDirectoryA(path);  // fails, and leaves it, when something was kept inside
      continue;
    }
    try {
      // DeleteFile refuses a read-only file, so the attributes are reset first.
      if (finder.IsHidden()) ClearFileAttributes(path);
      if (finder.IsReadOnly()) ClearFileAttributes(path);
    } catch (CFileException* e) {
      // A file whose attributes cannot be reset stays; the purge goes on.
      e->Delete();
      continue;
    }
    DeleteFileA(path);
  }
}

BOOL IsUserIdleFor(int seconds) {
  // The window system's time of the last keyboard or mouse input; none off X11.
  LASTINPUTINFO info = {sizeof info, 0};
  if (!GetLastInputInfo(&info)) return FALSE;
  // The unsigned subtraction stays right when the tick count wraps: input at 0xFFFFF000 and a
  // count of 5000 now give 9096 ms, or 9 whole seconds. That is idle for 8 seconds but not for 9,
  // as the comparison is strict.
  return (GetTickCount() - info.dwTime) / 1000 > (DWORD)seconds;
}

// Gives the modification time in seconds, or -1 when the path is empty or the file cannot be
// opened for reading.
int GetFileModifiedTime(const CString& path) {
  if (path.IsEmpty()) return -1;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return -1;
    CFileStatus status;
    if (!file.GetStatus(status)) return -1;
    return (int)status.m_mtime.GetTime();
  } catch (CFileException* e) {
    e->Delete();
    return -1;
  }
}

// Appends bare names, not paths, of the direct subfolders; what the list already holds stays.
void ListSubfolders(const CString& folder, CStringList* list) {
  if (!list) return;
  CFileFind finder;
  BOOL more = finder.FindFile(folder + "\\*.*");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDirectory() && !finder.IsDots()) list->AddTail(finder.GetFileName());
  }
}

CString GetSystemErrorText(DWORD error) {
  // Bits 16 to 28 of an HRESULT name its facility. For facility 8 only the low word is looked up,
  // so 0x80080005 becomes 5.
  if (((error >> 16) & 0x1FFF) == 8) error &= 0xFFFF;
  char buffer[1024];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                           LANG_USER_DEFAULT, buffer, sizeof buffer, nullptr);
  CString text;
  if (n == 0)
    text.Format("[Could not find a description for error # %#x.]\n", (unsigned)error);
  else
    text = CString(buffer, (int)n);
  return text;
}

BOOL IsFlashInstalled() {
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}",
                KEY_QUERY_VALUE))
    return FALSE;
  CString value;
  return key.QueryStringValue(value, nullptr) && value == "Shockwave Flash Object";
}

// Gives the distance between two system timestamps, whichever is later: 100 and 130 give 30. The
// pair depends on the Windows code, registry key write times for 5 and file times for 1 to 3 and
// 6; other codes give -1.
int GetSystemTimestampSpan() {
  int code = 0;
  CString name;
  if (!GetWindowsVersion(code, name)) return -1;
  int a = 0, b = 0;
  if (code == 5) {
    CRegistryKey first, second;
    if (!first.Open(HKEY_LOCAL_MACHINE, "HARDWARE", KEY_QUERY_VALUE) ||
        !second.Open(HKEY_LOCAL_MACHINE, "System\\Select", KEY_QUERY_VALUE) || !first.GetLastWriteTimeLow(a) ||
        !second.GetLastWriteTimeLow(b))
      return -1;
  } else if ((code >= 1 && code <= 3) || code == 6) {
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    if (n == 0 || n >= sizeof windows) return -1;
    // The folder ends with its separator; the names begin with one too, which the path allows.
    a = GetFileModifiedTime(CString(windows) + (code == 6 ? "\\bootstat.dat" : "\\system.ini"));
    b = GetFileModifiedTime(CString(windows) + (code == 6 ? "\\0.log" : "\\system.dat"));
  } else {
    return -1;
  }
  // Equal times count as failure, which also covers two files that both gave -1.
  if (a == b) return -1;
  long long span = (long long)a - b;
  return (int)(span < 0 ? -span : span);
}

// Compares the larger of the two device timing modes with the expected code. FALSE can mean a
// mismatch or that nothing could be read; in the second case matches is not written, so the caller
// should set it beforehand.
BOOL CheckIdeTimingMode(int expected, int channel, BOOL& matches) {
  int code = 0;
  CString name;
  if (!GetWindowsVersion(code, name) || (code != 5 && code != 6)) return FALSE;
  CString path = "System\\CurrentControlSet\\Control\\Class\\{4D36E96A-E325-11CE-BFC1-08002BE10318}\\";
  path += channel == 12 ? "0001" : "0002";
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE)) return FALSE;
  DWORD master = 0, slave = 0;
  if (!key.QueryDWORDValue(master, "MasterDeviceTimingMode")) master = 0;
  if (!key.QueryDWORDValue(slave, "SlaveDeviceTimingMode")) slave = 0;
  DWORD mode = master > slave ? master : slave;
  // With master 8208 and slave 1040 the larger is 8208, giving code 8; a mode not listed gives 10.
  int modeCode = mode == 1040 ? 7 : mode == 8208 ? 8 : mode == 32784 ? 9 : mode == 73744 ? 11 : 10;
  matches = modeCode == expected;
  return matches;
}

CString LoadTextResource(UINT id, LPCSTR type) {
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), type);
  if (!found) return CString();
  HGLOBAL loaded = LoadResource(module, found);
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!data) return CString();
  DWORD size = SizeofResource(module, found);
  // Resource data need not end in a zero byte, so the copy stops at the first one or at the
  // resource's size.
  return CString(data, (int)strnlen(data, size));
}

CString LoadStringResource(UINT id) {
  // The current resource module first, then the program's own.
  LPCSTR text = AfxFindStringResource(AfxGetResourceHandle(), id);
  if (!text) text = AfxFindStringResource(AfxGetInstanceHandle(), id);
  return CString(text);
}

BOOL Is64BitWindows() {
  char folder[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_SYSTEMX86, nullptr, 0, folder))) return FALSE;
  CString path(folder);
  // In "C:\WINDOWS\SysWOW64" the name is found at 11; without it Find gives -1.
  return path.Find("SysWOW64", 1) >= 1;
}

COleVariant StringToVariant(const CString& text) { return COleVariant(text); }

CString VariantToString(const COleVariant& value) {
  // The conversion works on a copy, so the caller's value keeps its type.
  COleVariant copy(value);
  try {
    copy.ChangeType(VT_BSTR);
  } catch (CException* e) {
    e->Delete();
    return CString();
  }
  return copy.bstrVal;
}

BOOL StartProgramFile(const CString& strPath) {
  CString file = AfxNativePath(strPath);
  // A bare name would be looked up on the search path; the file just checked is meant.
  if (file.Find('/') < 0) file = "./" + file;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  // The path goes in as the application name, not as a command line, so spaces in it do not split
  // it.
  if (!CreateProcessA(file, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return FALSE;
  // Closing the handles does not end the new program; it runs on, and nothing here waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return TRUE;
}
