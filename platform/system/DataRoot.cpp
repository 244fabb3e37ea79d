#include "system/DataRoot.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string PasswordHome() {
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? (size_t)hint : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc;
  while ((rc = getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found)) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (rc != 0 || !found || !entry.pw_dir || entry.pw_dir[0] != '/') return {};
  return entry.pw_dir;
}

// Nothing of this user may go into a folder that is not this user's: end before it does.
[[noreturn]] void Refuse(const std::string& root, const std::string& why) {
  std::fprintf(stderr, "quovantero: the data folder \"%s\" cannot be used: %s\n", root.c_str(), why.c_str());
  std::fflush(stderr);
  _exit(AFX_DATA_ROOT_REFUSED_EXIT_CODE);
}

}  // namespace

CString AfxGetHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return CString(home);
  return CString(PasswordHome());
}

CString AfxGetDataRoot() {
  std::string root;
  if (const char* r = std::getenv("QUOVANTERO_ROOT"); r && *r) {
    root = r;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    root = std::string(x) + "/quovantero";
  } else {
    std::string home = AfxGetHomeFolder().str();
    if (home.empty()) Refuse("~/.local/share/quovantero", "this user has no home folder (set HOME)");
    root = home + "/.local/share/quovantero";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  MakeDirs(root, 0700);
  struct stat st {};
  if (stat(root.c_str(), &st) != 0) Refuse(root, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) Refuse(root, "it is not a folder");
  if (st.st_uid != geteuid()) Refuse(root, "it belongs to another user (uid " + std::to_string(st.st_uid) + ")");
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
