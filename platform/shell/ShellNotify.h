// The notification-area icon as the shell's Shell_NotifyIcon serves the code: an icon keyed by
// (window, identifier) is added, changed and deleted; mouse activity on it comes back to the
// window as its callback message, WPARAM the identifier and LPARAM the mouse message
// (WM_LBUTTONDOWN...). On Linux it lies over the backend's tray icon, which lives in the
// desktop's status-notifier host or system tray; where the desktop offers none, every call
// answers FALSE. The backend puts its icons back itself when the desktop's panel restarts, so
// the "TaskbarCreated" message is registered by callers but never sent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/user/UserTypes.h"

enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4 };
// The balloon's click, as a callback's LPARAM.
constexpr LPARAM NIN_BALLOONUSERCLICK = 0x405;

struct NOTIFYICONDATA {
  DWORD cbSize = sizeof(NOTIFYICONDATA);
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[128] = {};
  // Balloon fields: kept zero, never shown.
  DWORD dwState = 0, dwStateMask = 0;
  char szInfo[256] = {};
  UINT uTimeout = 0;
  char szInfoTitle[64] = {};
  DWORD dwInfoFlags = 0;
};

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data);

// The mouse messages an activation of the backend's icon stands for (reason 1 click, 2 double
// click, 3 right click, 4 middle click), in the order they are posted.
std::vector<LPARAM> TrayActivationMessages(int reason);
