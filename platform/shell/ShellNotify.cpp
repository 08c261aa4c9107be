/*
 * Keeps the program's tray icons in two maps: Keys turns a (window, identifier) pair into a
 * number, and Entries holds the icon's data under that number. Shell_NotifyIcon updates both and
 * has Show push the whole entry to the backend, which knows the icon by the number alone. Clicks
 * come back through Activated, which looks the number up and posts messages to the window.
 */
#include "platform/shell/ShellNotify.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/qt/QtWindows.h"
#include "platform/user/User.h"

namespace {

struct TIconEntry {
  HWND window = nullptr;
  UINT id = 0;
  UINT callback = 0;
  HICON icon = nullptr;
  std::string tip;
};

std::map<uintptr_t, TIconEntry>& Entries() {
  static auto* entries = new std::map<uintptr_t, TIconEntry>;
  return *entries;
}

std::map<std::pair<HWND, UINT>, uintptr_t>& Keys() {
  static auto* keys = new std::map<std::pair<HWND, UINT>, uintptr_t>;
  return *keys;
}

// An activation can arrive after the icon or its window has gone, so the number is looked up
// afresh and the window tested. An entry without a callback message stays silent.
void Activated(uintptr_t key, int reason) {
  auto it = Entries().find(key);
  if (it == Entries().end() || !it->second.callback || !IsWindow(it->second.window)) return;
  for (LPARAM m : TrayActivationMessages(reason))
    PostMessage(it->second.window, it->second.callback, static_cast<WPARAM>(it->second.id), m);
}

bool Show(uintptr_t key, const TIconEntry& e) {
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  if (e.icon) IconPixels(e.icon, argb, w, h);
  return qtwin::SetTrayIcon(key, argb.empty() ? nullptr : argb.data(), w, h, e.tip);
}

}  // namespace

std::vector<LPARAM> TrayActivationMessages(int reason) {
  switch (reason) {
    case 1:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case 2:
      return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case 3:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case 4:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    default:
      return {};
  }
}

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data) {
  if (!data || !data->hWnd || !qtwin::TrayAvailable()) return FALSE;
  qtwin::SetTraySink(&Activated);
  const auto k = std::make_pair(data->hWnd, data->uID);
  auto found = Keys().find(k);
  if (message == NIM_DELETE) {
    if (found == Keys().end()) return FALSE;
    qtwin::RemoveTrayIcon(found->second);
    Entries().erase(found->second);
    Keys().erase(found);
    return TRUE;
  }
  if (message == NIM_ADD && found != Keys().end()) return FALSE;
  if (message == NIM_MODIFY && found == Keys().end()) return FALSE;
  if (message != NIM_ADD && message != NIM_MODIFY) return FALSE;
  static uintptr_t next = 1;
  // A number is never handed out twice, so a late activation of a deleted icon cannot reach a
  // newer one.
  const uintptr_t key = found != Keys().end() ? found->second : next++;
  TIconEntry& e = Entries()[key];
  e.window = data->hWnd;
  e.id = data->uID;
  // Fields whose flag is not set keep the value of an earlier call, which lets NIM_MODIFY change
  // the tip alone.
  if (data->uFlags & NIF_MESSAGE) e.callback = data->uCallbackMessage;
  if (data->uFlags & NIF_ICON) e.icon = data->hIcon;
  if (data->uFlags & NIF_TIP) e.tip.assign(data->szTip, strnlen(data->szTip, sizeof(data->szTip)));
  // A failed NIM_MODIFY also drops the icon altogether, and the caller has to add it again.
  if (!Show(key, e)) {
    qtwin::RemoveTrayIcon(key);
    Entries().erase(key);
    Keys().erase(k);
    return FALSE;
  }
  Keys()[k] = key;
  return TRUE;
}
