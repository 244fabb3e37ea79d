#include "foundation/FreeHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "system/Files.h"
#include "system/Module.h"
#include "system/OsVersion.h"
#include "system/Tick.h"

CString IntToString(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

long StringToLong(const CString& text) {
  // atol, without its undefined behaviour on overflow (strtol clamps).
  return std::strtol(text, nullptr, 10);
}

BOOL FileExists(const CString& path) { return _access(path, 0) == 0; }

CString GetModulePath() {
  // The program folder may lie deeper than 260 bytes here; grow the buffer instead of cutting.
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(AfxGetInstanceHandle(), buf.data(), (DWORD)buf.size());
    if (n == 0) return CString();
    if (n < buf.size()) return CString(buf.data(), (int)n);
    buf.resize(buf.size() * 2);
  }
}

CString GetModuleFolder() {
  // The cut is after the last separator, so the folder keeps it at its end ("/" here).
  CString path = GetModulePath();
  int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return cut < 0 ? CString() : path.Left(cut + 1);
}

BOOL GetWindowsVersion(int& code, CString& name) {
  OSVERSIONINFOEXA info = {};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info))) {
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
  if (span <= 0) return first;
  return (int)(first + std::rand() % span);
}

BOOL IsTickCountBefore(DWORD tick) { return GetTickCount() < tick; }

CString GetModuleFileNameOnly() {
  CString path = GetModulePath();
  int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return path.Mid(cut + 1);
}

BOOL IsAllDigits(const CString& text) {
  if (text.IsEmpty()) return FALSE;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return FALSE;
  return TRUE;
}
