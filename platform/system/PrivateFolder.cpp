#include "system/PrivateFolder.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "system/Paths.h"

namespace {

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  // FTW_PHYS: a link is an entry of its own (FTW_SL) and goes like a file.
  const int r = (type == FTW_DP) ? rmdir(path) : unlink(path);
  return r == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

CString AfxCreatePrivateFolder(LPCSTR pszParent, LPCSTR pszPrefix) {
  const CString parent = AfxFolderPath(AfxNativePath(pszParent));
  if (parent.IsEmpty()) return CString();
  std::string pattern = (parent + (pszPrefix ? pszPrefix : "") + "XXXXXX").str();
  // mkdtemp makes the folder with mode 0700 under a name nobody else chose.
  if (!mkdtemp(pattern.data())) return CString();
  return AfxFolderPath(pattern.c_str());
}

BOOL AfxRemoveFolderTree(LPCSTR pszFolder) {
  std::string folder = AfxNativePath(pszFolder).str();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder == "/") return FALSE;
  if (access(folder.c_str(), F_OK) != 0 && errno == ENOENT) return TRUE;
  return nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}
