/*
 * Binds libcurl's functions at run time into one table that the whole process shares. CurlLibrary
 * has Load fill it on the first call, from whichever thread that comes; calls made meanwhile wait,
 * and later ones get the stored pointer. Load hands out the table only when each entry was found
 * and the global set-up succeeded, so a caller that gets a pointer can use all of its members.
 */
#include "platform/net/CurlLibrary.h"

#include <mutex>

#include "platform/runtime/Modules.h"

namespace {

const TCurlLibrary* Load() {
  void* so = LoadLibraryForGood("libcurl.so.4");
  if (!so) return nullptr;
  static TCurlLibrary lib;
  const bool all = BindLibraryEntry(so, lib.global_init, "curl_global_init") &&
                   BindLibraryEntry(so, lib.easy_init, "curl_easy_init") &&
                   BindLibraryEntry(so, lib.easy_cleanup, "curl_easy_cleanup") &&
                   BindLibraryEntry(so, lib.easy_setopt, "curl_easy_setopt") &&
                   BindLibraryEntry(so, lib.easy_getinfo, "curl_easy_getinfo") &&
                   BindLibraryEntry(so, lib.easy_pause, "curl_easy_pause") &&
                   BindLibraryEntry(so, lib.easy_escape, "curl_easy_escape") &&
                   BindLibraryEntry(so, lib.free, "curl_free") &&
                   BindLibraryEntry(so, lib.multi_init, "curl_multi_init") &&
                   BindLibraryEntry(so, lib.multi_add_handle, "curl_multi_add_handle") &&
                   BindLibraryEntry(so, lib.multi_remove_handle, "curl_multi_remove_handle") &&
                   BindLibraryEntry(so, lib.multi_cleanup, "curl_multi_cleanup") &&
                   BindLibraryEntry(so, lib.multi_info_read, "curl_multi_info_read") &&
                   BindLibraryEntry(so, lib.multi_perform, "curl_multi_perform") &&
                   BindLibraryEntry(so, lib.multi_poll, "curl_multi_poll") &&
                   BindLibraryEntry(so, lib.slist_append, "curl_slist_append") &&
                   BindLibraryEntry(so, lib.slist_free_all, "curl_slist_free_all");
  // The library stays loaded to the end of the process: handles made with it may live as long.
  if (!all || lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &lib;
}

}  // namespace

const TCurlLibrary* CurlLibrary() {
  static const TCurlLibrary* library = nullptr;
  static std::once_flag once;
  // A failure is stored as well: null stays the answer for the rest of the process, without
  // another try.
  std::call_once(once, [] { library = Load(); });
  return library;
}
