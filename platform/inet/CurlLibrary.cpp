// libcurl is opened at the first transfer, not when the process starts: with the TLS, Kerberos and
// LDAP libraries it brings, loading it costs every start some 7 ms before the first window, and
// the first transfer of a start runs on a worker. The functions the layer calls are defined here
// and forward to the library's own, found once with dlopen and dlsym. Without the library no
// handle is made and every call fails as libcurl's own calls fail without one.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <mutex>

#include "system/LibrarySymbols.h"

namespace {

struct CCurlFunctions {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_pause) easy_pause = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  bool complete = false;
};

using qvsys::FindSymbol;

const CCurlFunctions& Functions() {
  static CCurlFunctions fns;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    CCurlFunctions f;
    f.complete = FindSymbol(lib, "curl_global_init", &f.global_init) && FindSymbol(lib, "curl_easy_init", &f.easy_init) &&
                 FindSymbol(lib, "curl_easy_setopt", &f.easy_setopt) && FindSymbol(lib, "curl_easy_getinfo", &f.easy_getinfo) &&
                 FindSymbol(lib, "curl_easy_pause", &f.easy_pause) && FindSymbol(lib, "curl_easy_strerror", &f.easy_strerror) &&
                 FindSymbol(lib, "curl_easy_cleanup", &f.easy_cleanup) && FindSymbol(lib, "curl_slist_append", &f.slist_append) &&
                 FindSymbol(lib, "curl_slist_free_all", &f.slist_free_all) && FindSymbol(lib, "curl_multi_init", &f.multi_init) &&
                 FindSymbol(lib, "curl_multi_add_handle", &f.multi_add_handle) &&
                 FindSymbol(lib, "curl_multi_remove_handle", &f.multi_remove_handle) &&
                 FindSymbol(lib, "curl_multi_perform", &f.multi_perform) && FindSymbol(lib, "curl_multi_poll", &f.multi_poll) &&
                 FindSymbol(lib, "curl_multi_info_read", &f.multi_info_read) &&
                 FindSymbol(lib, "curl_multi_cleanup", &f.multi_cleanup);
    // The library stays loaded for the life of the process, as a linked one would.
    if (f.complete) fns = f;
  });
  return fns;
}

bool Loaded() { return Functions().complete; }

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return Loaded() ? Functions().global_init(flags) : CURLE_FAILED_INIT; }

// Every other call needs a handle or a list, and only the complete library gives one.
CURL* curl_easy_init(void) { return Loaded() ? Functions().easy_init() : nullptr; }

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  if (!Loaded() || !curl) return CURLE_BAD_FUNCTION_ARGUMENT;
  // The option's number says the type of its one argument.
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = Functions().easy_setopt(curl, option, va_arg(args, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = Functions().easy_setopt(curl, option, va_arg(args, curl_off_t));
  } else {
    // Data, function and blob pointers alike.
    result = Functions().easy_setopt(curl, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  if (!Loaded() || !curl) return CURLE_BAD_FUNCTION_ARGUMENT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return Functions().easy_getinfo(curl, info, out);
}

CURLcode curl_easy_pause(CURL* handle, int bitmask) { return Functions().easy_pause(handle, bitmask); }

const char* curl_easy_strerror(CURLcode code) {
  return Loaded() ? Functions().easy_strerror(code) : "the network library could not be loaded";
}

void curl_easy_cleanup(CURL* curl) {
  if (curl) Functions().easy_cleanup(curl);
}

curl_slist* curl_slist_append(curl_slist* list, const char* data) {
  return Loaded() ? Functions().slist_append(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list) Functions().slist_free_all(list);
}

CURLM* curl_multi_init(void) { return Loaded() ? Functions().multi_init() : nullptr; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return multi ? Functions().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return multi ? Functions().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return multi ? Functions().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms,
                          int* ret) {
  return multi ? Functions().multi_poll(multi, extra_fds, extra_nfds, timeout_ms, ret) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* msgs_in_queue) {
  return multi ? Functions().multi_info_read(multi, msgs_in_queue) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) { return multi ? Functions().multi_cleanup(multi) : CURLM_BAD_HANDLE; }

}  // extern "C"
