#include "system/DataRoot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_mutex;

std::vector<AFX_DATA_ROOT_RESET>& Resets() {
  static std::vector<AFX_DATA_ROOT_RESET> resets;
  return resets;
}

void MakeDirs(const std::string& path, mode_t mode) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), mode);
    }
    if (i < path.size()) partial += path[i];
  }
}

}  // namespace

CString AfxGetDataRoot() {
  std::string root;
  if (const char* r = std::getenv("QUOVANTERO_ROOT"); r && *r) {
    root = r;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    root = std::string(x) + "/quovantero";
  } else {
    const char* home = std::getenv("HOME");
    root = std::string(home && *home ? home : "/tmp") + "/.local/share/quovantero";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  MakeDirs(root, 0700);
  return CString(root);
}

CString AfxGetDataFolder(LPCSTR name) {
  std::string folder = std::string(AfxGetDataRoot().GetString()) + "/" + (name ? name : "");
  MakeDirs(folder, 0700);
  return CString(folder + "/");
}

bool AfxRegisterDataRootReset(AFX_DATA_ROOT_RESET fn) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Resets().push_back(fn);
  return true;
}

void AfxResetDataRootState() {
  std::vector<AFX_DATA_ROOT_RESET> copy;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    copy = Resets();
  }
  for (AFX_DATA_ROOT_RESET fn : copy) fn();
}
