// Mouse and keyboard input turned into messages, key states, capture, focus, activation,
// enabling, mouse tracking, the caret and cursors.
#include <algorithm>
#include <cstdlib>

#include "platform/runtime/SysTime.h"
#include "platform/user/UserInput.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

constexpr UINT kDoubleClickMs = 500;
constexpr UINT kCaretBlinkMs = 530;

bool Down(int vk) { return (ManagerState().keys[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (Down(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (Down(VK_SHIFT)) flags |= MK_SHIFT;
  if (Down(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

void SetKey(int vk, bool down) {
  auto lock = Locked();
  BYTE& k = ManagerState().keys[vk & 0xFF];
  if (down && !(k & 0x80)) ManagerState().toggles[vk & 0xFF] ^= 1;
  k = down ? 0x80 : 0;
}

// Client messages of a button, in the order down, up, double click.
UINT ClientMessage(int button, int action) {
  UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  return base + static_cast<UINT>(action);
}

UINT NonClientOf(UINT clientMsg) { return clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE; }

bool EnabledChain(HWND hwnd) {
  auto lock = Locked();
  for (auto w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return true;
}

constexpr UINT_PTR kHoverTimer = 0xFFFF0003;

// The mouse rested long enough within its small rectangle: one hover message, then no more
// until tracking is asked for again.
void HoverTimeUp(HWND hwnd, UINT, UINT_PTR, DWORD) {
  KillTimer(hwnd, kHoverTimer);
  DWORD flags;
  POINT at;
  {
    auto lock = Locked();
    auto w = Find(hwnd);
    if (!w || ManagerState().hover != hwnd || !(w->trackFlags & TME_HOVER)) return;
    w->trackFlags &= ~TME_HOVER;
    flags = w->trackFlags;
    at = ManagerState().cursor;
  }
  if (flags & TME_NONCLIENT) {
    LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    PostMessage(hwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(hit), MAKELPARAM(at.x, at.y));
    return;
  }
  ScreenToClient(hwnd, &at);
  PostMessage(hwnd, WM_MOUSEHOVER, MouseKeyFlags(), MAKELPARAM(at.x, at.y));
}

// Hover time counts from where the mouse last came to rest.
void StartHover(HWND hwnd, POINT screen) {
  UINT time = 0;
  {
    auto lock = Locked();
    auto w = Find(hwnd);
    if (!w) return;
    w->hoverStart = screen;
    time = w->hoverTime;
  }
  SetTimer(hwnd, kHoverTimer, time, HoverTimeUp);
}

void MovedOver(HWND hwnd, POINT screen) {
  UINT width = 4, height = 4;
  SystemParametersInfo(SPI_GETMOUSEHOVERWIDTH, 0, &width, 0);
  SystemParametersInfo(SPI_GETMOUSEHOVERHEIGHT, 0, &height, 0);
  bool restart;
  {
    auto lock = Locked();
    auto w = Find(hwnd);
    restart = w && (w->trackFlags & TME_HOVER) &&
              (std::abs(screen.x - w->hoverStart.x) > static_cast<int>(width) / 2 ||
               std::abs(screen.y - w->hoverStart.y) > static_cast<int>(height) / 2);
  }
  if (restart) StartHover(hwnd, screen);
}

void LeaveHover(HWND newHover) {
  HWND old = nullptr;
  DWORD flags = 0;
  {
    auto lock = Locked();
    if (ManagerState().hover == newHover) return;
    old = ManagerState().hover;
    ManagerState().hover = newHover;
    if (auto w = Find(old)) {
      flags = w->trackFlags;
      w->trackFlags = 0;
    }
  }
  if (flags & TME_HOVER) KillTimer(old, kHoverTimer);
  if (old && (flags & TME_LEAVE))
    PostMessage(old, (flags & TME_NONCLIENT) ? UINT{WM_NCMOUSELEAVE} : UINT{WM_MOUSELEAVE}, 0, 0);
}

// Activates the top-level window of a click unless it answers that it does not want it;
// returns false when the click is to be eaten.
bool MouseActivate(HWND target, int hit, UINT msg) {
  HWND top = TopLevelOf(target);
  if (!top) return true;
  // Within the active window a click still activates the MDI child it falls in.
  bool active = top == GetActiveWindow();
  if (active) ReclaimNativeFocus(top);
  if (active && !InInactiveMdiChild(target)) return true;
  if (GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return true;
  LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
  if (active) return answer != MA_NOACTIVATEANDEAT && answer != MA_ACTIVATEANDEAT;
  if (answer == MA_NOACTIVATEANDEAT) return false;
  if (answer == MA_NOACTIVATE) return true;
  auto w = Find(top);
  if (w && IsWindowVisible(top) && EnabledChain(top)) {
    {
      auto lock = Locked();
      ManagerState().foreground = top;
    }
    ActivateWith(top, WA_CLICKACTIVE);
  }
  return answer != MA_ACTIVATEANDEAT;
}

bool IsDoubleClick(HWND hwnd, UINT msg, POINT screen, bool classAllows) {
  auto lock = Locked();
  auto& s = ManagerState();
  // The tick count, so that a test's clock decides as it does for timers and message times.
  const uint64_t now = GetTickCount64();
  bool dbl = classAllows && s.lastClickWindow == hwnd && s.lastClickMessage == msg &&
             std::abs(screen.x - s.lastClickPoint.x) <= 2 && std::abs(screen.y - s.lastClickPoint.y) <= 2 &&
             now - s.lastClickTime <= kDoubleClickMs;
  if (dbl) {
    s.lastClickWindow = nullptr;  // a third click starts again
  } else {
    s.lastClickWindow = hwnd;
    s.lastClickMessage = msg;
    s.lastClickPoint = screen;
    s.lastClickTime = now;
  }
  return dbl;
}

struct CaretState {
  HWND owner = nullptr;
  int width = 0, height = 0;
  POINT pos;
  int hideCount = 1;
  bool on = false;  // currently drawn
};
CaretState& Caret() {
  static auto* caret = new CaretState;
  return *caret;
}

constexpr UINT_PTR kCaretTimer = 0xFFFF0001;

void DrawCaret(bool on) {
  CaretState& c = Caret();
  if (c.on == on || !IsWindow(c.owner)) return;
  c.on = on;
  InvertCaret(c.owner, {c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height});
}

void CaretBlink(HWND, UINT, UINT_PTR, DWORD) {
  CaretState& c = Caret();
  if (c.hideCount == 0) DrawCaret(!c.on);
}

std::map<int, uint32_t>& PendingChars() {
  static auto* chars = new std::map<int, uint32_t>;
  return *chars;
}

}  // namespace

namespace user_internal {

uint32_t PendingCharFor(int virtualKey) {
  auto lock = Locked();
  auto it = PendingChars().find(virtualKey);
  return it == PendingChars().end() ? 0 : it->second;
}

void ForgetWindowInInput(HWND hwnd) {
  HWND capture = nullptr;
  {
    auto lock = Locked();
    auto& s = ManagerState();
    if (s.capture == hwnd) capture = hwnd;
    if (s.focus == hwnd || IsChild(hwnd, s.focus)) s.focus = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    if (s.foreground == hwnd) s.foreground = nullptr;
    if (s.hover == hwnd) s.hover = nullptr;
    if (s.lastClickWindow == hwnd) s.lastClickWindow = nullptr;
    if (Caret().owner == hwnd) Caret() = CaretState{};
  }
  if (capture) ReleaseCapture();
}

void WindowHidden(HWND hwnd) {
  MdiChildLeaving(hwnd);
  HWND focus = GetFocus();
  if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
    auto w = Find(hwnd);
    SetFocus(w && w->parent ? w->parent : nullptr);
  }
  if (GetCapture() == hwnd || IsChild(hwnd, GetCapture())) ReleaseCapture();
}

}  // namespace user_internal

namespace user_internal {
// The activation sequence: the old window hears it is inactive, the new one comes to the top
// and hears it is active; DefWindowProc then gives it the focus. A window the program activates
// is its foreground window as well, as the active window of the thread in front is on a desktop:
// a box shown above another window is what GetForegroundWindow names while it is up.
void ActivateWith(HWND hwnd, UINT how) {
  HWND old = nullptr;
  {
    auto lock = Locked();
    old = ManagerState().active;
    if (old == hwnd) return;
    ManagerState().active = hwnd;
    if (hwnd) ManagerState().foreground = hwnd;
  }
  if (IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
  }
  if (!old || !IsWindow(old)) {
    if (hwnd) SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  } else if (!hwnd) {
    SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
  }
  if (!IsWindow(hwnd)) {
    HWND focus = GetFocus();
    if (focus && old && (focus == old || IsChild(old, focus))) SetFocus(nullptr);
    return;
  }
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(static_cast<int>(how), IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
  HWND focus = GetFocus();
  if (focus && focus != hwnd && !IsChild(hwnd, focus)) SetFocus(nullptr);
  NativeWindowChanged(hwnd);
}
}  // namespace user_internal

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (hwnd) {
    hwnd = TopLevelOf(hwnd);
    if (!hwnd) return nullptr;
  }
  ActivateWith(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  auto lock = Locked();
  return IsWindow(ManagerState().active) ? ManagerState().active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  {
    auto lock = Locked();
    ManagerState().foreground = TopLevelOf(hwnd);
  }
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND GetForegroundWindow() {
  auto lock = Locked();
  return IsWindow(ManagerState().foreground) ? ManagerState().foreground : GetActiveWindow();
}

HWND SetFocus(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  HWND old = GetFocus();
  if (hwnd == old) return old;
  if (hwnd) {
    HWND top = TopLevelOf(hwnd);
    if (top != GetActiveWindow()) ActivateWith(top, WA_ACTIVE);
    if (!IsWindow(hwnd)) return nullptr;
    if (GetFocus() == hwnd) return old;
  }
  {
    auto lock = Locked();
    ManagerState().focus = hwnd;
  }
  if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (IsWindow(hwnd) && GetFocus() == hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() {
  auto lock = Locked();
  return IsWindow(ManagerState().focus) ? ManagerState().focus : nullptr;
}

HWND SetCapture(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  HWND old = nullptr;
  {
    auto lock = Locked();
    old = ManagerState().capture;
    ManagerState().capture = hwnd;
  }
  if (old && old != hwnd && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return IsWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  HWND old = nullptr;
  {
    auto lock = Locked();
    old = ManagerState().capture;
    ManagerState().capture = nullptr;
  }
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  auto lock = Locked();
  return IsWindow(ManagerState().capture) ? ManagerState().capture : nullptr;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track) return FALSE;
  auto lock = Locked();
  if (track->dwFlags & TME_QUERY) {
    auto w = Find(ManagerState().hover);
    track->hwndTrack = w ? ManagerState().hover : nullptr;
    track->dwFlags = w ? w->trackFlags : 0;
    return TRUE;
  }
  auto w = Find(track->hwndTrack);
  if (!w) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    w->trackFlags &= ~(track->dwFlags & ~TME_CANCEL);
    if (track->dwFlags & TME_HOVER) KillTimer(track->hwndTrack, kHoverTimer);
    return TRUE;
  }
  // The mouse has already left: the leave message comes at once, as callers rely on.
  if (ManagerState().hover != track->hwndTrack) {
    lock.unlock();
    if (track->dwFlags & TME_LEAVE) PostMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  w->trackFlags |= track->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT);
  if (track->dwFlags & TME_HOVER) {
    w->hoverTime = track->dwHoverTime;
    if (w->hoverTime == HOVER_DEFAULT) SystemParametersInfo(SPI_GETMOUSEHOVERTIME, 0, &w->hoverTime, 0);
    POINT at = ManagerState().cursor;
    lock.unlock();
    StartHover(track->hwndTrack, at);
  }
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  auto lock = Locked();
  *point = ManagerState().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  {
    auto lock = Locked();
    ManagerState().cursor = {x, y};
  }
  NativeCursorMoved({x, y});
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = w->style & WS_DISABLED;
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (!enable) {
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    HWND focus = GetFocus();
    if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(nullptr);
    if (GetCapture() == hwnd || IsChild(hwnd, GetCapture())) ReleaseCapture();
  }
  {
    auto lock = Locked();
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

short GetKeyState(int virtualKey) {
  auto lock = Locked();
  int vk = virtualKey & 0xFF;
  return static_cast<short>(((ManagerState().keys[vk] & 0x80) ? 0x8000 : 0) | (ManagerState().toggles[vk] & 1));
}

short GetAsyncKeyState(int virtualKey) {
  auto lock = Locked();
  return static_cast<short>((ManagerState().keys[virtualKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* keyState) {
  if (!keyState) return FALSE;
  auto lock = Locked();
  for (int i = 0; i < 256; ++i)
    keyState[i] = static_cast<BYTE>(ManagerState().keys[i] | (ManagerState().toggles[i] & 1));
  return TRUE;
}

// Input waits in the queue of the thread that received it and is routed only when a loop
// takes it, as on Windows: a capture or focus set by an earlier message applies to it.
void DeliverMouseInput(POINT screen, TMouseInput action, int button, int wheelDelta) {
  if (action == TMouseInput::Down) SetKey(button, true);
  if (action == TMouseInput::Up) SetKey(button, false);
  RawInput raw;
  raw.mouse = true;
  raw.pt = screen;
  raw.action = action;
  raw.button = button;
  raw.delta = wheelDelta;
  raw.keyFlags = MouseKeyFlags();
  {
    auto lock = Locked();
    ManagerState().cursor = screen;
  }
  QueueInput(raw);
}

// Keys go to the focus window; with no focus, the active window gets them as system keys.
void DeliverKeyInput(int virtualKey, bool down, uint32_t character) {
  RawInput raw;
  raw.virtualKey = virtualKey;
  raw.wasDown = Down(virtualKey);
  raw.down = down;
  raw.character = character;
  SetKey(virtualKey, down);
  if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT) SetKey(VK_SHIFT, down);
  if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL) SetKey(VK_CONTROL, down);
  if (virtualKey == VK_LMENU || virtualKey == VK_RMENU) SetKey(VK_MENU, down);
  raw.alt = Down(VK_MENU) && !Down(VK_CONTROL);
  {
    auto lock = Locked();
    raw.pt = ManagerState().cursor;
  }
  QueueInput(raw);
}

namespace {

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return m;
}

// A button going down over a child window tells its parents first, nearest first, with the point
// in each parent's client coordinates; a child made with WS_EX_NOPARENTNOTIFY ends the chain.
void NotifyParentsOfButtonDown(HWND target, UINT msg, POINT screen) {
  for (HWND child = target; child;) {
    HWND parent = nullptr;
    {
      auto w = Find(child);
      if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent) return;
      parent = w->parent;
    }
    POINT p = screen;
    ScreenToClient(parent, &p);
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(msg, 0), MAKELPARAM(p.x, p.y));
    if (!IsWindow(child)) return;
    child = parent;
  }
}

int ButtonIndex(int button) { return button == VK_RBUTTON ? 1 : button == VK_MBUTTON ? 2 : 0; }

// A window that closes on a click (a dialog on a double click, a message box on a release)
// leaves the rest of that click to the window that comes out beneath it, which never saw the
// press: the release of a press whose top-level window has closed or hidden since, and a second
// press that would have made a double click there, reach no window. The second press goes on
// to a window made after the first press (the next dialog in its place), and the mouse goes on
// to a window holding the capture, which asked for it.
bool SwallowedButton(const RawInput& in, HWND target, bool captured) {
  if (in.action != TMouseInput::Down && in.action != TMouseInput::Up) return false;
  auto lock = Locked();
  auto& press = ManagerState().presses[ButtonIndex(in.button)];
  if (in.action == TMouseInput::Up) {
    const bool swallow = !captured && press.held && (press.swallowed || (press.top && !IsWindowVisible(press.top)));
    press.held = false;
    return swallow;
  }
  const HWND top = target ? TopLevelOf(target) : nullptr;
  const bool beneath = top && reinterpret_cast<uintptr_t>(top) < press.nextHandle;
  const bool second = press.top && !IsWindowVisible(press.top) && beneath &&
                      GetTickCount64() - press.time <= kDoubleClickMs && std::abs(in.pt.x - press.point.x) <= 2 &&
                      std::abs(in.pt.y - press.point.y) <= 2;
  if (captured || !second) return false;
  // A third press starts again.
  press = {};
  press.held = press.swallowed = true;
  return true;
}

// The press went to `target`: its release and a second press are judged by its top-level window.
void NotePress(const RawInput& in, HWND target) {
  if (in.action != TMouseInput::Down) return;
  HWND top = TopLevelOf(target);
  auto lock = Locked();
  auto& s = ManagerState();
  s.presses[ButtonIndex(in.button)] = {top, in.pt, GetTickCount64(), s.windows.NextHandle(), true, false};
}

bool RouteMouse(const RawInput& in, MSG& out) {
  POINT screen = in.pt;
  if (in.action == TMouseInput::Down) {
    auto lock = Locked();
    ManagerState().menuKeyWindow = nullptr;  // a click between a menu key's press and release
  }
  if (in.action == TMouseInput::Wheel) {
    HWND target = GetFocus();
    if (!target) target = WindowFromPoint(screen);
    if (!target) return false;
    out = MakeMsg(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(in.keyFlags), in.delta),
                  MAKELPARAM(screen.x, screen.y));
    return true;
  }
  HWND target = GetCapture();
  const bool captured = target != nullptr;
  int hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(screen);
    while (target) {
      hit = static_cast<int>(SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
      if (hit != HTTRANSPARENT) break;
      target = GetAncestor(target, GA_PARENT);
    }
  }
  LeaveHover(target);
  if (SwallowedButton(in, target, captured)) return false;
  if (!target) return false;
  if (in.action == TMouseInput::Move) MovedOver(target, screen);
  if (!EnabledChain(target)) {
    if (in.action == TMouseInput::Down) MessageBeep(MB_OK);
    return false;
  }
  UINT msg =
      in.action == TMouseInput::Move ? WM_MOUSEMOVE : ClientMessage(in.button, in.action == TMouseInput::Down ? 0 : 1);
  if (in.action == TMouseInput::Down && !MouseActivate(target, hit, msg)) return false;
  if (!IsWindow(target)) return false;
  if (in.action == TMouseInput::Down) NotifyParentsOfButtonDown(target, msg, screen);
  if (!IsWindow(target)) return false;
  if (!GetCapture()) SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
  if (!IsWindow(target)) return false;
  bool client = hit == HTCLIENT;
  if (in.action == TMouseInput::Down) {
    auto w = Find(target);
    bool classDbl = w && (w->cls->style & CS_DBLCLKS);
    if (IsDoubleClick(target, msg, screen, client ? classDbl : true)) msg += 2;
    NotePress(in, target);
  }
  if (client) {
    POINT p = screen;
    ScreenToClient(target, &p);
    out = MakeMsg(target, msg, in.keyFlags, MAKELPARAM(p.x, p.y));
  } else {
    out = MakeMsg(target, NonClientOf(msg), static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  }
  return true;
}

bool RouteKey(const RawInput& in, MSG& out) {
  HWND target = GetFocus();
  bool system = in.alt || in.virtualKey == VK_F10 || in.virtualKey == VK_MENU;
  if (!target) {
    target = GetActiveWindow();
    system = true;
  }
  if (!target) return false;
  UINT msg = in.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  if (in.down) {
    auto lock = Locked();
    PendingChars()[in.virtualKey] = in.character;
  }
  if (in.down && !in.wasDown) {
    const bool menuKey =
        in.virtualKey == VK_MENU || in.virtualKey == VK_LMENU || in.virtualKey == VK_RMENU || in.virtualKey == VK_F10;
    auto lock = Locked();
    ManagerState().menuKeyWindow = menuKey ? GetAncestor(target, GA_ROOT) : nullptr;
  }
  LPARAM lParam = 1 | (in.alt ? (1 << 29) : 0) | (in.wasDown ? (1 << 30) : 0) | (in.down ? 0 : (1u << 31));
  out = MakeMsg(target, msg, static_cast<WPARAM>(in.virtualKey), lParam);
  return true;
}

}  // namespace

namespace user_internal {

bool RouteInput(const RawInput& in, MSG& out) {
  bool routed = in.mouse ? RouteMouse(in, out) : RouteKey(in, out);
  if (!routed) return false;
  out.time = in.time;
  out.pt = in.pt;
  return true;
}

}  // namespace user_internal

void DeliverActivation(HWND topLevel, bool active) {
  if (active) {
    if (IsWindow(topLevel) && !GetActiveWindow()) {
      {
        auto lock = Locked();
        ManagerState().foreground = topLevel;
      }
      ActivateWith(topLevel, WA_ACTIVE);
    }
  } else if (GetActiveWindow() == topLevel) {
    ActivateWith(nullptr, WA_INACTIVE);
  }
}

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  DestroyCaret();
  CaretState& c = Caret();
  c.owner = hwnd;
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.hideCount = 1;
  c.on = false;
  return TRUE;
}

BOOL DestroyCaret() {
  CaretState& c = Caret();
  if (!c.owner) return FALSE;
  DrawCaret(false);
  // The blink timer belongs to the owner: a timer left behind would tick for ever.
  KillTimer(c.owner, kCaretTimer);
  c = CaretState{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  CaretState& c = Caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hideCount > 0 && --c.hideCount == 0) {
    DrawCaret(true);
    SetTimer(c.owner, kCaretTimer, kCaretBlinkMs, CaretBlink);
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  CaretState& c = Caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hideCount++ == 0) {
    DrawCaret(false);
    KillTimer(c.owner, kCaretTimer);
  }
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  CaretState& c = Caret();
  if (!c.owner) return FALSE;
  bool wasOn = c.on;
  DrawCaret(false);
  c.pos = {x, y};
  if (wasOn) DrawCaret(true);
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  CaretState& c = Caret();
  if (!point || !c.owner) return FALSE;
  *point = c.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return kCaretBlinkMs; }
UINT GetDoubleClickTime() { return kDoubleClickMs; }
