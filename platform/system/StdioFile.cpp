#include "system/StdioFile.h"

#include <cstring>
#include <string>

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz) return;
  Write(lpsz, (UINT)std::strlen(lpsz));
}

BOOL CStdioFile::ReadString(CString& rString, int nMaxLine) {
  std::string line;
  char ch = 0;
  bool any = false;
  while ((int)line.size() < nMaxLine && Read(&ch, 1) == 1) {
    any = true;
    if (ch == '\n') break;
    line += ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(std::move(line));
  return any ? TRUE : FALSE;
}
