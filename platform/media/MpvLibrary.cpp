// libmpv is opened when the first player is made, not when the process starts: with FFmpeg and
// everything it links it is most of the program's libraries, and loading them at start-up costs
// more than a fifth of a second before the first window. The functions the layer calls are
// defined here and forward to the library's own, found once with dlopen and dlsym. Without the
// library mpv_create gives NULL, as libmpv itself does when it cannot make a player.
#include <mpv/client.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "media/MediaPreload.h"
#include "system/LibrarySymbols.h"

namespace {

struct CMpvFunctions {
  decltype(&::mpv_create) create = nullptr;
  decltype(&::mpv_initialize) initialize = nullptr;
  decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
  decltype(&::mpv_set_option) set_option = nullptr;
  decltype(&::mpv_set_option_string) set_option_string = nullptr;
  decltype(&::mpv_command) command = nullptr;
  decltype(&::mpv_set_property) set_property = nullptr;
  decltype(&::mpv_set_property_string) set_property_string = nullptr;
  decltype(&::mpv_get_property) get_property = nullptr;
  decltype(&::mpv_get_property_async) get_property_async = nullptr;
  decltype(&::mpv_observe_property) observe_property = nullptr;
  decltype(&::mpv_wait_event) wait_event = nullptr;
  decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
  decltype(&::mpv_error_string) error_string = nullptr;
  bool complete = false;
};

using qvsys::FindSymbol;

// The library of the client interface this layer was built against: its major version is the
// library's.
const CMpvFunctions& Functions() {
  static CMpvFunctions fns;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string name = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
    void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    CMpvFunctions f;
    f.complete = FindSymbol(lib, "mpv_create", &f.create) && FindSymbol(lib, "mpv_initialize", &f.initialize) &&
                 FindSymbol(lib, "mpv_terminate_destroy", &f.terminate_destroy) &&
                 FindSymbol(lib, "mpv_set_option", &f.set_option) &&
                 FindSymbol(lib, "mpv_set_option_string", &f.set_option_string) && FindSymbol(lib, "mpv_command", &f.command) &&
                 FindSymbol(lib, "mpv_set_property", &f.set_property) &&
                 FindSymbol(lib, "mpv_set_property_string", &f.set_property_string) &&
                 FindSymbol(lib, "mpv_get_property", &f.get_property) &&
                 FindSymbol(lib, "mpv_get_property_async", &f.get_property_async) &&
                 FindSymbol(lib, "mpv_observe_property", &f.observe_property) &&
                 FindSymbol(lib, "mpv_wait_event", &f.wait_event) &&
                 FindSymbol(lib, "mpv_set_wakeup_callback", &f.set_wakeup_callback) &&
                 FindSymbol(lib, "mpv_error_string", &f.error_string);
    // The library stays loaded for the life of the process: its threads may outlive any player.
    if (f.complete) fns = f;
  });
  return fns;
}

}  // namespace

void AfxPreloadMediaLibrary() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  // Nothing of it outlives the opening: the process may end while it runs.
  std::thread([] { Functions(); }).detach();
}

extern "C" {

// Every other call needs a handle, and only a complete set of functions gives one.
mpv_handle* mpv_create(void) { return Functions().complete ? Functions().create() : nullptr; }
int mpv_initialize(mpv_handle* ctx) { return Functions().initialize(ctx); }
void mpv_terminate_destroy(mpv_handle* ctx) { Functions().terminate_destroy(ctx); }
int mpv_set_option(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
  return Functions().set_option(ctx, name, format, data);
}
int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data) {
  return Functions().set_option_string(ctx, name, data);
}
int mpv_command(mpv_handle* ctx, const char** args) { return Functions().command(ctx, args); }
int mpv_set_property(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
  return Functions().set_property(ctx, name, format, data);
}
int mpv_set_property_string(mpv_handle* ctx, const char* name, const char* data) {
  return Functions().set_property_string(ctx, name, data);
}
int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
  return Functions().get_property(ctx, name, format, data);
}
int mpv_get_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format) {
  return Functions().get_property_async(ctx, reply_userdata, name, format);
}
int mpv_observe_property(mpv_handle* mpv, uint64_t reply_userdata, const char* name, mpv_format format) {
  return Functions().observe_property(mpv, reply_userdata, name, format);
}
mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout) { return Functions().wait_event(ctx, timeout); }
void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d) {
  Functions().set_wakeup_callback(ctx, cb, d);
}
const char* mpv_error_string(int error) {
  return Functions().complete ? Functions().error_string(error) : "the media library could not be loaded";
}

}  // extern "C"
