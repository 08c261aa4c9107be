#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

template <typename F>
bool Resolve(void* library, F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

const TCurlLibrary* Load() {
  void* so = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!so) return nullptr;
  static TCurlLibrary lib;
  const bool all =
      Resolve(so, lib.global_init, "curl_global_init") && Resolve(so, lib.easy_init, "curl_easy_init") &&
      Resolve(so, lib.easy_cleanup, "curl_easy_cleanup") && Resolve(so, lib.easy_setopt, "curl_easy_setopt") &&
      Resolve(so, lib.easy_getinfo, "curl_easy_getinfo") && Resolve(so, lib.easy_pause, "curl_easy_pause") &&
      Resolve(so, lib.easy_escape, "curl_easy_escape") && Resolve(so, lib.free, "curl_free") &&
      Resolve(so, lib.multi_init, "curl_multi_init") && Resolve(so, lib.multi_add_handle, "curl_multi_add_handle") &&
      Resolve(so, lib.multi_remove_handle, "curl_multi_remove_handle") &&
      Resolve(so, lib.multi_cleanup, "curl_multi_cleanup") && Resolve(so, lib.multi_info_read, "curl_multi_info_read") &&
      Resolve(so, lib.multi_perform, "curl_multi_perform") && Resolve(so, lib.multi_poll, "curl_multi_poll") &&
      Resolve(so, lib.slist_append, "curl_slist_append") && Resolve(so, lib.slist_free_all, "curl_slist_free_all");
  // The library stays loaded to the end of the process: handles made with it may live as long.
  if (!all || lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &lib;
}

}  // namespace

const TCurlLibrary* CurlLibrary() {
  static const TCurlLibrary* library = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { library = Load(); });
  return library;
}
