#include "system/DataRoot.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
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

std::atomic<AFX_DATA_ROOT_REFUSAL_HANDLER> g_refusalHandler{nullptr};

// Nothing of this user may go into a folder that is not this user's: end before it does.
[[noreturn]] void Refuse(const std::string& root, const std::string& why) {
  const std::string reason = "the data folder \"" + root + "\" cannot be used: " + why;
  std::fprintf(stderr, "quovantero: %s\n", reason.c_str());
  std::fflush(stderr);
  // Taken once: a handler that needs the data root itself ends up here again and ends at once.
  if (AFX_DATA_ROOT_REFUSAL_HANDLER handler = g_refusalHandler.exchange(nullptr)) handler(reason.c_str());
  _exit(AFX_DATA_ROOT_REFUSED_EXIT_CODE);
}

// A folder of this user that others may enter is closed to them, said once on stderr; what it
// holds may have been made readable before, so the folder is what keeps it private.
void ClosePublicFolder(const std::string& folder, const struct stat& st) {
  if ((st.st_mode & 077) == 0) return;
  const bool closed = chmod(folder.c_str(), AFX_PRIVATE_FOLDER_MODE) == 0;
  const int err = errno;
  {
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!told.insert(folder).second) return;
  }
  if (closed)
    std::fprintf(stderr, "quovantero: the data folder \"%s\" was open to other users (mode %04o); it is now %04o\n",
                 folder.c_str(), (unsigned)(st.st_mode & 07777), (unsigned)AFX_PRIVATE_FOLDER_MODE);
  else
    std::fprintf(stderr, "quovantero: the data folder \"%s\" is open to other users (mode %04o) and cannot be closed: %s\n",
                 folder.c_str(), (unsigned)(st.st_mode & 07777), std::strerror(err));
  std::fflush(stderr);
}

// Whether this user may keep private data in the folder (why not in *pWhy): a folder of this
// user that this user can write into; others are shut out of it. A missing one is made.
bool UsableFolder(const std::string& folder, std::string* pWhy) {
  MakeDirs(folder, AFX_PRIVATE_FOLDER_MODE);
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    *pWhy = std::string("it is missing and cannot be made (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *pWhy = "it is not a folder";
    return false;
  }
  if (st.st_uid != geteuid()) {
    *pWhy = "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return false;
  }
  // A folder that takes nothing would lose every setting and channel without a word.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *pWhy = std::string("nothing can be written into it (") + std::strerror(errno) + ")";
    return false;
  }
  ClosePublicFolder(folder, st);
  return true;
}

}  // namespace

CString AfxGetHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return CString(home);
  return CString(PasswordHome());
}

namespace {

// The data root, made if missing; why it cannot be used in *pWhy (root then holds the folder
// refused) when it cannot.
bool ResolveDataRoot(std::string& root, std::string* pWhy) {
  if (const char* r = std::getenv("QUOVANTERO_ROOT"); r && *r) {
    root = r;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    root = std::string(x) + "/quovantero";
  } else {
    std::string home = AfxGetHomeFolder().str();
    if (home.empty()) {
      root = "~/.local/share/quovantero";
      *pWhy = "this user has no home folder (set HOME)";
      return false;
    }
    root = home + "/.local/share/quovantero";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return UsableFolder(root, pWhy);
}

// The folders the layer keeps in the data root.
const char* const kDataFolders[] = {"registry", "common", "local", "appdata", "windows", "temp", "run"};

// The data root and every data folder already in it, as a start sees them; the folder refused
// and why in *pFolder and *pWhy. A data folder not there yet is made when first used, as the
// root takes new folders.
bool FindRefusal(std::string* pFolder, std::string* pWhy) {
  std::string root;
  if (!ResolveDataRoot(root, pWhy)) {
    *pFolder = root;
    return true;
  }
  for (const char* name : kDataFolders) {
    const std::string folder = root + "/" + name;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 && errno == ENOENT) continue;
    if (!UsableFolder(folder, pWhy)) {
      *pFolder = folder;
      return true;
    }
  }
  return false;
}

}  // namespace

CString AfxGetDataRoot() {
  std::string root, why;
  if (!ResolveDataRoot(root, &why)) Refuse(root, why);
  return CString(root);
}

BOOL AfxIsDataRootUsable() {
  std::string folder, why;
  return FindRefusal(&folder, &why) ? FALSE : TRUE;
}

void AfxCheckDataRoot() {
  std::string folder, why;
  if (FindRefusal(&folder, &why)) Refuse(folder, why);
}

CString AfxGetDataFolder(LPCSTR name) {
  std::string folder = std::string(AfxGetDataRoot().GetString()) + "/" + (name ? name : "");
  std::string why;
  if (!UsableFolder(folder, &why)) Refuse(folder, why);
  return CString(folder + "/");
}

void AfxSetDataRootRefusalHandler(AFX_DATA_ROOT_REFUSAL_HANDLER fn) { g_refusalHandler = fn; }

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
