// The bridge to the native window system: top-level windows of the main thread get a native
// window that follows their position, visibility, shape and opacity, and the window system's
// events come back as input. Windows of other threads have no native window of their own.
#include <atomic>
#include <exception>
#include <set>
#include <utility>

#include "platform/gdi/DeviceContext.h"
#include "platform/qt/QtWindows.h"
#include "platform/runtime/Threads.h"
#include "platform/user/UserInput.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

uintptr_t Key(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }
HWND FromKey(uintptr_t key) { return reinterpret_cast<HWND>(key); }

int VirtualButton(int button) { return button == 2 ? VK_RBUTTON : button == 3 ? VK_MBUTTON : VK_LBUTTON; }

// What a window procedure raised while the window system delivered an event: it is raised again
// once the window system has returned, so that no exception crosses its code.
std::exception_ptr& PendingNativeException() {
  static std::exception_ptr pending;
  return pending;
}

// Set while another program has the focus: coming back is the only native activation that
// matters, as activation inside the program follows our own rules.
bool gAway = false;

void DeliverNativeEvent(const qtwin::Event& e) {
  bool& away = gAway;
  HWND hwnd = FromKey(e.window);
  switch (e.kind) {
    case qtwin::EventKind::MouseMove:
      DeliverMouseInput(e.global, TMouseInput::Move);
      break;
    case qtwin::EventKind::MouseDown:
      DeliverMouseInput(e.global, TMouseInput::Down, VirtualButton(e.button));
      break;
    case qtwin::EventKind::MouseUp:
      DeliverMouseInput(e.global, TMouseInput::Up, VirtualButton(e.button));
      break;
    case qtwin::EventKind::Wheel:
      DeliverMouseInput(e.global, TMouseInput::Wheel, 0, e.delta);
      break;
    case qtwin::EventKind::KeyDown:
      DeliverKeyInput(e.virtualKey, true, e.character);
      break;
    case qtwin::EventKind::KeyUp:
      DeliverKeyInput(e.virtualKey, false);
      break;
    case qtwin::EventKind::Activated:
      if (away) DeliverActivation(hwnd, true);
      away = false;
      break;
    case qtwin::EventKind::Deactivated:
      away = true;
      DeliverActivation(hwnd, false);
      break;
    case qtwin::EventKind::Close:
      PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case qtwin::EventKind::Moved:
      SetWindowPos(hwnd, nullptr, e.global.x, e.global.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case qtwin::EventKind::ScreensChanged:
      NativeScreensChanged();
      break;
  }
}

void OnNativeEvent(const qtwin::Event& e) {
  try {
    DeliverNativeEvent(e);
  } catch (...) {
    if (!PendingNativeException()) PendingNativeException() = std::current_exception();
  }
}

// Whether the window's own pixels carry its alpha (UpdateLayeredWindow with source alpha).
bool HasPerPixelAlpha(const Window& w) { return (w.exStyle & WS_EX_LAYERED) && w.layered.perPixel; }

// The native window shows the top-level window's surface as it is when the window system paints.
bool SurfaceOfWindow(uintptr_t key, qtwin::SurfacePixels& out) {
  auto w = Find(FromKey(key));
  if (!w || w->parent || !w->surface) return false;
  auto bitmap = gdi::Find<gdi::TBitmapObject>(w->surface);
  if (!bitmap || !bitmap->Bits()) return false;
  out.pixels = bitmap->Bits();
  out.width = bitmap->Width;
  out.height = bitmap->Height;
  out.stride = bitmap->Stride();
  out.alpha = HasPerPixelAlpha(*w);
  out.shareId = bitmap->ShareId();
  return true;
}

// The window system runs on the main thread only; the first use there starts it.
bool NativeHere() {
  ThreadQueue& q = CurrentQueue();
  if (q.native) return true;
  if (!qtwin::Available()) return false;
  q.native = true;
  qtwin::SetEventSink(OnNativeEvent);
  qtwin::SetSurfaceSource(SurfaceOfWindow);
  return true;
}

qtwin::WindowFlags FlagsOf(const Window& w) {
  qtwin::WindowFlags f;
  f.topmost = w.exStyle & WS_EX_TOPMOST;
  f.tool = (w.exStyle & WS_EX_TOOLWINDOW) || w.owner;
  f.noActivate = w.exStyle & WS_EX_NOACTIVATE;
  // Clicks go through a transparent layered window on the desktop just as WindowFromPoint skips it.
  f.inputTransparent = (w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT);
  f.popup = (w.exStyle & WS_EX_NOACTIVATE) ||
            ((w.style & WS_POPUP) && (w.exStyle & WS_EX_TOOLWINDOW) && (w.exStyle & WS_EX_TOPMOST));
  // Layered from the start, as glow, shadow and fading windows are: their pixels may carry alpha
  // later, and a native window's format is fixed when it is made.
  f.alpha = w.exStyle & WS_EX_LAYERED;
  return f;
}

std::vector<HBITMAP>& RetiredSurfaces() {
  static auto* retired = new std::vector<HBITMAP>;
  return *retired;
}

std::set<HWND>& PendingNative() {
  static auto* pending = new std::set<HWND>;
  return *pending;
}

double OpacityOf(const Window& w) {
  if (!(w.exStyle & WS_EX_LAYERED) || !(w.layered.flags & LWA_ALPHA) || w.layered.perPixel) return 1.0;
  return w.layered.alpha / 255.0;
}

// Without a window manager nothing keeps stay-on-top windows above a window just raised: they are
// raised again, the lowest first, so that they keep their own order.
void RaiseTopmostNativeWindows() {
  std::vector<HWND> topmost;
  EnumWindows(
      [](HWND top, LPARAM list) -> BOOL {
        if ((GetWindowLong(top, GWL_EXSTYLE) & WS_EX_TOPMOST) && qtwin::HasNativeWindow(Key(top)))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(top);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&topmost));
  for (auto t = topmost.rbegin(); t != topmost.rend(); ++t) qtwin::RaiseNativeWindow(Key(*t));
}

// Brings the native window in line with the window: made, placed, shaped, shown or hidden, or
// destroyed with it.
void ApplyToNative(HWND hwnd) {
  uintptr_t key = Key(hwnd);
  auto w = Find(hwnd);
  if (!w || w->parent) {
    qtwin::DestroyNativeWindow(key);
    return;
  }
  // A minimized window stays on the screen as its caption strip.
  bool shown = IsVisibleOnScreen(*w) && !w->destroying;
  if (!shown) {
    if (qtwin::HasNativeWindow(key)) qtwin::SetNativeVisible(key, false, false);
    return;
  }
  if (!qtwin::HasNativeWindow(key)) qtwin::CreateNativeWindow(key, w->text, FlagsOf(*w));
  qtwin::SetNativeFlags(key, FlagsOf(*w));
  qtwin::SetNativeTitle(key, w->text);
  qtwin::SetNativeGeometry(key, w->Rect());
  std::vector<RECT> shape;
  bool shaped = WindowShape(*w, shape);
  qtwin::SetNativeShape(key, shaped, shape);
  qtwin::SetNativeOpacity(key, OpacityOf(*w));
  bool active = GetActiveWindow() == hwnd;
  bool topmost = w->exStyle & WS_EX_TOPMOST;
  w.reset();
  PresentSurface(hwnd);
  qtwin::SetNativeVisible(key, true, active);
  if (!active) return;
  qtwin::RaiseNativeWindow(key);
  if (!topmost) RaiseTopmostNativeWindows();
}

}  // namespace

namespace user_internal {

namespace {

std::vector<NativeScreen>*& ScreenList() {
  static std::vector<NativeScreen>* screens = nullptr;
  return screens;
}

std::vector<NativeScreen> ReadNativeScreens() {
  std::vector<NativeScreen> found;
  if (CurrentQueue().threadId == MainThreadID() && NativeHere())
    for (auto& s : qtwin::Screens()) found.push_back({s.bounds, s.work, s.depth});
  if (found.empty()) found.push_back({{0, 0, 1024, 768}, {0, 0, 1024, 768}, 32});
  return found;
}

// Drawing on the screen reports the primary screen's size and depth.
void NoteScreenCaps(const NativeScreen& primary) {
  gdi::TDeviceCaps& caps = gdi::ScreenCaps();
  caps.HorzRes = primary.bounds.right - primary.bounds.left;
  caps.VertRes = primary.bounds.bottom - primary.bounds.top;
  caps.BitsPixel = primary.depth;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The screens as the window system reports them now; answers whether any screen's size, place
// or depth changed (a new work area alone is kept without that answer).
bool RefreshNativeScreens() {
  std::vector<NativeScreen> fresh = ReadNativeScreens();
  std::vector<NativeScreen>& kept = *ScreenList();
  bool resized = fresh.size() != kept.size();
  for (size_t i = 0; !resized && i < fresh.size(); ++i)
    resized = !SameRect(fresh[i].bounds, kept[i].bounds) || fresh[i].depth != kept[i].depth;
  kept = std::move(fresh);
  NoteScreenCaps(kept.front());
  return resized;
}

// Every top-level window hears of the new resolution: its own thread's windows at once, as a
// send, those of other threads through their queues, so no thread waits on another.
void BroadcastDisplayChange() {
  const NativeScreen& primary = NativeScreens().front();
  const WPARAM depth = static_cast<WPARAM>(primary.depth);
  const LPARAM size =
      MAKELPARAM(primary.bounds.right - primary.bounds.left, primary.bounds.bottom - primary.bounds.top);
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND hwnd : windows) {
    if (!IsWindow(hwnd)) continue;
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
      SendMessage(hwnd, WM_DISPLAYCHANGE, depth, size);
    else
      PostMessage(hwnd, WM_DISPLAYCHANGE, depth, size);
  }
}

}  // namespace

const std::vector<NativeScreen>& NativeScreens() {
  if (ScreenList()) return *ScreenList();
  ScreenList() = new std::vector<NativeScreen>(ReadNativeScreens());
  NoteScreenCaps(ScreenList()->front());
  return *ScreenList();
}

void NativeScreensChanged() {
  if (!ScreenList()) return;
  if (RefreshNativeScreens()) BroadcastDisplayChange();
}

bool NativeScreenReadable() { return qtwin::ScreenReadable(); }

bool ReadNativeScreen(const RECT& area, uint32_t* pixels) { return qtwin::ReadScreen(area, pixels); }

void NativeBeep() {
  if (NativeHere()) qtwin::NativeBeep();
}

void ReclaimNativeFocus(HWND top) {
  uintptr_t key = Key(top);
  if (NativeHere() && qtwin::HasNativeWindow(key) && IsWindowVisible(top)) qtwin::SetNativeVisible(key, true, true);
}

void NativeWindowChanged(HWND hwnd) {
  {
    auto lock = Locked();
    ++ManagerState().screenChanges;
  }
  if (NativeHere()) {
    ApplyToNative(hwnd);
    return;
  }
  // Another thread's window: the thread of the window system does it.
  ThreadQueue* native = nullptr;
  {
    auto lock = Locked();
    PendingNative().insert(hwnd);
    for (auto& [id, q] : ManagerState().queues)
      if (q->native) native = q;
  }
  if (native) WakeQueue(*native);
}

void NativeWindowDestroyed(HWND hwnd) { NativeWindowChanged(hwnd); }

void RetireSurface(HBITMAP surface) {
  if (CurrentQueue().native) {
    DeleteObject(surface);
    return;
  }
  bool nativeThread = false;
  {
    auto lock = Locked();
    for (auto& [id, q] : ManagerState().queues) nativeThread = nativeThread || q->native;
    if (nativeThread) RetiredSurfaces().push_back(surface);
  }
  if (!nativeThread) DeleteObject(surface);
}

bool WaitNative(ThreadQueue& q, int timeoutMs) {
  if (!NativeHere()) return false;
  std::set<HWND> pending;
  std::vector<HBITMAP> retired;
  {
    auto lock = Locked();
    pending.swap(PendingNative());
    retired.swap(RetiredSurfaces());
  }
  for (HWND hwnd : pending) ApplyToNative(hwnd);
  for (HBITMAP surface : retired) DeleteObject(surface);
  PresentDirtySurfaces();
  {
    std::lock_guard guard(q.mutex);
    if (timeoutMs != 0 && (!q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit)) timeoutMs = 0;
  }
  qtwin::ProcessNativeEvents(timeoutMs);
  if (PendingNativeException()) std::rethrow_exception(std::exchange(PendingNativeException(), nullptr));
  return true;
}

void WakeQueue(ThreadQueue& q) {
  { std::lock_guard guard(q.mutex); }
  q.wake.notify_all();
  if (q.native) qtwin::WakeNativeEvents();
}

void NativeCursorMoved(POINT screen) {
  if (NativeHere()) qtwin::SetNativeCursorPos(screen);
}

// The standard cursors take the window system's own shapes; others show their own picture.
void NativeCursorChanged(HCURSOR cursor) {
  if (!NativeHere()) return;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  POINT hotspot;
  if (!IsStandardCursor(cursor) && CursorPicture(cursor, pixels, width, height, hotspot)) {
    qtwin::SetNativeCursorPicture(pixels.data(), width, height, hotspot);
    return;
  }
  qtwin::SetNativeCursor(IsStandardCursor(cursor) ? reinterpret_cast<uintptr_t>(cursor) : 32512);
}

void NativeCursorPrepared(HCURSOR cursor) {
  if (NativeHere() && IsStandardCursor(cursor)) qtwin::PrepareNativeCursor(reinterpret_cast<uintptr_t>(cursor));
}

void PresentNative(HWND hwnd, const std::vector<RECT>& rects) {
  if (CurrentQueue().native) qtwin::PresentNativeWindow(Key(hwnd), rects);
}

}  // namespace user_internal

namespace {
std::atomic<int> gCompositionForTesting{-1};
// The main thread's last answer, for the windows of other threads, which cannot ask.
std::atomic<bool> gCompositionSeen{false};
}  // namespace

BOOL DwmIsCompositionEnabled() {
  if (const int forced = gCompositionForTesting.load(); forced >= 0) return forced ? TRUE : FALSE;
  if (user_internal::CurrentQueue().threadId == MainThreadID() && NativeHere())
    gCompositionSeen = qtwin::CompositorRunning();
  return gCompositionSeen ? TRUE : FALSE;
}

void SetCompositionForTesting(int state) { gCompositionForTesting = state < 0 ? -1 : state ? 1 : 0; }

void ResizeScreenForTesting(const RECT& bounds, const RECT& work) {
  if (user_internal::CurrentQueue().threadId == MainThreadID() && NativeHere())
    qtwin::ResizeScreenForTesting(bounds, work);
}
