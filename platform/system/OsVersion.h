// The version of Windows the layer reports: Windows NT 6.1, build 7601, so that the program's
// version-dependent choices take their most recent branch.
#pragma once

#include "core/Types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOEXA* LPOSVERSIONINFOEXA;

#define VER_NT_WORKSTATION 1

// Fills the structure; dwOSVersionInfoSize must be the size of one of the two structures
// (else FALSE with ERROR_INVALID_PARAMETER).
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
// Major version in the low byte, minor in the next, the build in the high word (high bit clear
// on the NT family).
DWORD GetVersion();

// What GetVersionExA reports. The default is NT 6.1; the test seam replaces it, since no other
// system can be observed on a build machine. bFail makes both calls fail.
struct AFX_OS_VERSION {
  DWORD dwPlatformId;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  BOOL bFail;
};
void AfxSetReportedOsVersion(const AFX_OS_VERSION* pVersion);  // NULL restores the default
