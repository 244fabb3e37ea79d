/*
 * Answers version queries from one mutex-guarded record, which AfxSetReportedOsVersion replaces.
 * Both query functions work on a copy taken by Reported, so a concurrent replacement cannot mix
 * two versions in one answer.
 */
#include "system/OsVersion.h"

#include <cstring>
#include <mutex>

namespace {

const AFX_OS_VERSION kDefault = {VER_PLATFORM_WIN32_NT, 6, 1, 7601, FALSE};

std::mutex g_mutex;
AFX_OS_VERSION g_version = kDefault;

AFX_OS_VERSION Reported() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_version;
}

}  // namespace

void AfxSetReportedOsVersion(const AFX_OS_VERSION* pVersion) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_version = pVersion ? *pVersion : kDefault;
}

BOOL GetVersionExA(LPOSVERSIONINFOA p) {
  // The size field tells which structure the caller passed, so it must be set before the call.
  if (!p || (p->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
             p->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  AFX_OS_VERSION v = Reported();
  if (v.bFail) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  p->dwMajorVersion = v.dwMajorVersion;
  p->dwMinorVersion = v.dwMinorVersion;
  p->dwBuildNumber = v.dwBuildNumber;
  p->dwPlatformId = v.dwPlatformId;
  std::memset(p->szCSDVersion, 0, sizeof p->szCSDVersion);
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 6 && v.dwMinorVersion == 1)
    std::strcpy(p->szCSDVersion, "Service Pack 1");
  if (p->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(p);
    // Follows the text set above: 1 for version 6.1 on the NT platform, otherwise 0.
    ex->wServicePackMajor = p->szCSDVersion[0] ? 1 : 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // single user
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

DWORD GetVersion() {
  AFX_OS_VERSION v = Reported();
  // The default 6.1 build 7601 (0x1DB1) gives 0x1DB10106. The 0x7FFF mask keeps a large build
  // number out of the platform bit.
  DWORD value = (v.dwMajorVersion & 0xFF) | ((v.dwMinorVersion & 0xFF) << 8);
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT)
    value |= (v.dwBuildNumber & 0x7FFF) << 16;
  else
    value |= 0x80000000u;
  return value;
}
