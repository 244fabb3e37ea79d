/*
 * Rewrites path strings without looking at the disk; a NULL path counts as empty.
 */
#include "system/Paths.h"

CString AfxNativePath(LPCSTR lpszPath) {
  std::string s(lpszPath ? lpszPath : "");
  for (char& c : s)
    if (c == '\\') c = '/';
  return CString(std::move(s));
}

CString AfxFolderPath(LPCSTR lpszFolder) {
  std::string s = AfxNativePath(lpszFolder).str();
  if (s.empty()) return CString();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  // Only a root still ends in "/" here: "///" becomes "/", and "a//" becomes "a/".
  if (s.back() != '/') s += '/';
  return CString(std::move(s));
}

CString AfxPathFileName(LPCSTR lpszPath) {
  std::string s(lpszPath ? lpszPath : "");
  size_t pos = s.find_last_of("/\\");
  return CString(pos == std::string::npos ? s : s.substr(pos + 1));
}
