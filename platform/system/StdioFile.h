// The class library's CStdioFile: a CFile with text lines. Text mode writes the line ends as they
// stand ("\n"); reading accepts "\n" and "\r\n".
#pragma once

#include <cstdio>

#include "system/File.h"

// std::fopen, but a file it creates is this user's alone (mode 0600) whatever the umask.
std::FILE* AfxOpenStdioStream(LPCSTR lpszPath, LPCSTR lpszMode);

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile(lpszFileName, nOpenFlags) {}

  // Writes the text up to its NUL; throws CFileException on failure.
  virtual void WriteString(LPCSTR lpsz);
  // The next line without its line end; FALSE at the end of the file. A line longer than
  // nMaxLine bytes is returned in pieces of that length.
  virtual BOOL ReadString(CString& rString, int nMaxLine = 64 * 1024);
};
