// Opens the web module (WebModule.h) at the first page or Flash control. Opening it loads and
// relocates the web engine's libraries, which takes tens of milliseconds on a slow machine: the
// start-up holds its page views until the frame is on the screen (AfxWebHoldPageViews). Opened on
// a thread beside the frame's making, it would hold that up: one library loads at a time, and
// the engine's libraries' page faults slow the frame's own.
#include "web/WebModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace qvweb {

namespace {

constexpr char kModuleName[] = "libqv_web.so";

// The folder of the running executable, with its final "/".
std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string s(path, (size_t)n);
  return s.substr(0, s.rfind('/') + 1);
}

// The module's table, or nullptr; *pError says why not.
const CWebModuleFunctions* Open(std::string* pError) {
  // A test binary links the module; the program finds it beside itself (a tool one folder down
  // finds it in the folder above).
  void* lib = dlopen(kModuleName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  const std::string folder = ExecutableFolder();
  for (const std::string& path : {folder + kModuleName, folder + "../" + kModuleName}) {
    if (lib || access(path.c_str(), F_OK) != 0) continue;
    lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      *pError = why ? why : path;
      return nullptr;
    }
  }
  if (!lib) {
    *pError = std::string(kModuleName) + " is not beside the program";
    return nullptr;
  }
  auto entry = reinterpret_cast<const CWebModuleFunctions* (*)()>(dlsym(lib, kWebModuleEntry));
  const CWebModuleFunctions* fns = entry ? entry() : nullptr;
  if (!fns || fns->nVersion != kWebModuleVersion) {
    *pError = std::string(kModuleName) + " is not of this program";
    return nullptr;
  }
  // The module stays loaded for the life of the process, as a linked library would.
  return fns;
}

}  // namespace

const CWebModuleFunctions* WebModule() {
  static const CWebModuleFunctions* prepared = nullptr;
  static bool failed = false;
  if (prepared || failed) return prepared;
  std::string why;
  const CWebModuleFunctions* fns = Open(&why);
  if (!fns) {
    failed = true;
    std::fprintf(stderr, "web pages cannot be shown: %s\n", why.c_str());
    return nullptr;
  }
  fns->Prepare();
  prepared = fns;
  return prepared;
}

}  // namespace qvweb
