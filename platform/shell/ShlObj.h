// Shell folders and the question whether the user may administer the machine.
#pragma once

#include <cstdint>

#include "platform/runtime/WinTypes.h"
#include "platform/user/UserTypes.h"

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr int CSIDL_APPDATA = 0x001A;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr int MAX_PATH = 260;

// Writes the folder into path (at least MAX_PATH bytes) without a trailing separator: the
// application-data folder is $XDG_DATA_HOME, else ~/.local/share. E_FAIL, with path empty, for
// another folder, or when neither is set or the name does not fit.
HRESULT SHGetFolderPath(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

// True for root and for members of the groups that administer the machine (sudo, wheel, admin).
BOOL IsUserAnAdmin();
