/*
 * Opens stdio streams whose new files get a private mode, and gives CFile reading and writing by
 * text line. The stream function goes through open() because fopen has no way to pass a mode.
 */
#include "system/StdioFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "system/DataRoot.h"

std::FILE* AfxOpenStdioStream(LPCSTR lpszPath, LPCSTR lpszMode) {
  if (!lpszPath || !lpszMode) {
    errno = EINVAL;
    return nullptr;
  }
  const bool plus = std::strchr(lpszMode, '+') != nullptr;
  int flags = O_CLOEXEC;
  switch (lpszMode[0]) {
    case 'r': return std::fopen(lpszPath, lpszMode);  // creates nothing
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  if (std::strchr(lpszMode, 'x')) flags |= O_EXCL;
  const int fd = ::open(lpszPath, flags, AFX_PRIVATE_FILE_MODE);
  if (fd < 0) return nullptr;
  // Only the letter and the "+" are passed on; O_EXCL and O_TRUNC have already done their work in
  // open().
  std::FILE* f = ::fdopen(fd, lpszMode[0] == 'w' ? (plus ? "w+" : "w") : (plus ? "a+" : "a"));
  if (!f) {
    // close() may overwrite errno, and the caller needs the reason fdopen failed.
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz) return;
  Write(lpsz, (UINT)std::strlen(lpsz));
}

BOOL CStdioFile::ReadString(CString& rString, int nMaxLine) {
  std::string line;
  char ch = 0;
  bool any = false;
  // The length is tested before the read, so no byte is lost at the limit: with nMaxLine 4,
  // "abcdef" comes as "abcd" and "ef".
  while ((int)line.size() < nMaxLine && Read(&ch, 1) == 1) {
    // Set by the line end too, so an empty line returns TRUE.
    any = true;
    if (ch == '\n') break;
    line += ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(std::move(line));
  return any ? TRUE : FALSE;
}
