// Files and folders by path. Paths may use "\" or "/". Linux has no attribute bits, so the
// attributes are derived: read-only is a file without its owner's write permission, hidden a
// name beginning with ".", and a symbolic link is a reparse point (with the folder attribute
// too when it points at a folder).
#pragma once

#include "core/String.h"
#include "core/Types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define ERROR_NO_MORE_FILES 18L

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Fails (ERROR_ACCESS_DENIED) on a read-only file, as the program expects; removes a symbolic
// link itself, never what it points at.
BOOL DeleteFileA(LPCSTR lpFileName);
// Removes an empty folder (or a symbolic link to a folder).
BOOL RemoveDirectoryA(LPCSTR lpPathName);
// Creates one folder (mode 0700: this user's alone); ERROR_ALREADY_EXISTS when it is there.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Only the read-only attribute has an effect (the owner's write permission).
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
// With MOVEFILE_REPLACE_EXISTING an existing target is replaced in one step (rename: a reader
// sees the old file or the new one, never neither); MOVEFILE_WRITE_THROUGH returns only once the
// move is on disk. Both names must be on one file system.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// A copy it creates is this user's alone (mode 0600).
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);

// The C runtime's access check: mode 0 existence, 2 write, 4 read, 6 both; 0 on success,
// -1 with errno otherwise.
int _access(const char* path, int mode);

// Folder listing with the patterns "*" and "?" (letter case ignored, "*.*" matches every
// name); "." and ".." come first, as the program expects.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// Whether a name matches a pattern of "*" and "?" (letter case ignored).
BOOL AfxMatchFileName(LPCSTR lpszName, LPCSTR lpszPattern);
// Seconds since 1970 to a FILETIME (100 ns since 1601) and back.
FILETIME AfxTimeToFileTime(time_t t, long nsec = 0);
time_t AfxFileTimeToTime(const FILETIME& ft);
