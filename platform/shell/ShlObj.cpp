/*
 * Finds the application-data folder from the environment, and tells from the effective user and
 * the group database whether the user may administer the machine.
 */
#include "platform/shell/ShlObj.h"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

HRESULT SHGetFolderPath(HWND, int folder, HANDLE, DWORD, char* path) {
  path[0] = '\0';
  if (folder != CSIDL_APPDATA) return E_FAIL;
  std::string result;
  // A relative XDG_DATA_HOME is ignored and HOME is used instead.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    result = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    result = std::string(home) + "/.local/share";
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  // At most 259 characters fit, as the terminator takes the last of the 260 bytes.
  if (result.empty() || result.size() >= static_cast<size_t>(MAX_PATH)) return E_FAIL;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return S_OK;
}

BOOL IsUserAnAdmin() {
  if (geteuid() == 0) return TRUE;
  // With size 0, getgroups only reports how many supplementary groups there are.
  const int count = getgroups(0, nullptr);
  if (count <= 0) return FALSE;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (getgroups(count, groups.data()) < 0) return FALSE;
  for (const char* name : {"sudo", "wheel", "admin"})
    if (const group* g = getgrnam(name))
      for (gid_t id : groups)
        if (id == g->gr_gid) return TRUE;
  return FALSE;
}
