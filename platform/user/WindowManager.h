// The window manager's own state: the window table, classes, per-thread queues and the global
// input state. Only the files of platform/user include this header.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/user/User.h"
#include "platform/user/UserInput.h"
#include "platform/user/Window.h"

namespace user_internal {

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  int wndExtra = 0;
  std::vector<LONG_PTR> extra;
};

struct ThreadQueue;

// Looks names up by what they read, without making a string of them first.
struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;  // on the tick count (GetTickCount64), which tests may run by hand
  uint64_t order = 0;
};

// Input as the window system gave it, before it is routed to a window.
struct RawInput {
  bool mouse = false;
  POINT pt;
  DWORD time = 0;
  TMouseInput action = TMouseInput::Move;
  int button = 0;
  int delta = 0;
  WPARAM keyFlags = 0;
  int virtualKey = 0;
  // What a key-down types; TranslateMessage gets it when the key's message is taken, so that
  // keys typed ahead of a busy window keep their own characters (Shift+D and d share a key).
  uint32_t character = 0;
  bool down = false, wasDown = false, alt = false;
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<RawInput> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  int sendDepth = 0;
  int inSent = 0;
  MSG last;
  bool native = false;  // the thread that runs the native window system
};

// The live windows by handle, a place in a table each. A handle is the window's place and its
// number among all windows the process made, so that a lookup is an index and a handle kept past
// its window's end names no window, even once its place holds another; and handles grow in the
// order the windows were made.
class TWindowTable {
 public:
  // A new window in a free place; null once the process has made more windows than handles can
  // number, or has no place left.
  std::shared_ptr<Window> Add();
  // The window of a handle; empty for a stale or foreign one.
  const std::shared_ptr<Window>& Get(HWND hwnd) const {
    const auto value = reinterpret_cast<uintptr_t>(hwnd);
    const size_t at = (value >> kPlaceShift) & kPlaceMask;
    if (at >= FPlaces.size()) return None();
    const std::shared_ptr<Window>& w = FPlaces[at];
    return w && w->handle == hwnd ? w : None();
  }
  bool Contains(HWND hwnd) const { return Get(hwnd) != nullptr; }
  // Its place is free for another window from now on.
  void Remove(HWND hwnd);
  // Greater than the handle of every window made so far, at most those of the windows to come.
  uintptr_t NextHandle() const { return static_cast<uintptr_t>(FMade) << kNumberShift; }
  uint64_t Made() const { return FMade; }
  template <class F>
  bool Any(F&& f) const {
    for (const auto& w : FPlaces)
      if (w && f(*w)) return true;
    return false;
  }

 private:
  static constexpr unsigned kPlaceShift = 4;  // handles stay multiples of 16
  static constexpr unsigned kPlaceBits = 24;
  static constexpr uintptr_t kPlaceMask = (uintptr_t{1} << kPlaceBits) - 1;
  static constexpr unsigned kNumberShift = kPlaceShift + kPlaceBits;
  // Numbers stop short of the sign bit: a handle read back as a LONG_PTR stays positive.
  static constexpr uint64_t kMaxNumber = uint64_t{1} << (63 - kNumberShift);
  static const std::shared_ptr<Window>& None() {
    static const std::shared_ptr<Window> none;
    return none;
  }

  std::vector<std::shared_ptr<Window>> FPlaces = std::vector<std::shared_ptr<Window>>(1);  // 0: never a handle
  std::vector<uint32_t> FFree;
  uint64_t FMade = 0;
};

struct State {
  std::recursive_mutex mutex;
  TWindowTable windows;
  uint64_t lookups = 0;                                         // of windows by handle, for WindowLookups()
  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
  // Property names, each once: a window keeps pointers to them. Names are few (the program's
  // own), so they are kept for the process's life.
  std::unordered_set<std::string, TNameHash, std::equal_to<>> propertyNames;
  TSiblings topLevel;
  // The windows with an update region, an internal paint or a frame to paint: the search for
  // the next paint message looks at these alone, not at every window.
  std::unordered_set<HWND> paintPending;
  // The windows with a surface, the only ones with anything to show: a program's many hidden
  // popups that never showed cost showing nothing.
  std::unordered_set<HWND> surfaced;
  std::map<DWORD, ThreadQueue*> queues;
  std::map<std::string, UINT> registeredMessages;
  uint64_t timerOrder = 0;
  uint64_t screenChanges = 0;  // counts drawing on surfaces and changes of top-level windows
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND foreground = nullptr;
  HWND hover = nullptr;  // the window the mouse was last over, for WM_MOUSELEAVE
  POINT cursor;
  HCURSOR currentCursor = nullptr;
  BYTE keys[256] = {};
  BYTE toggles[256] = {};
  // The top-level window whose menu key (Alt or F10) went down with no other key or button
  // since: only its release there opens the menu bar (not an Alt that closed a dialog with F4).
  HWND menuKeyWindow = nullptr;
  // Double clicks.
  HWND lastClickWindow = nullptr;
  UINT lastClickMessage = 0;
  POINT lastClickPoint;
  uint64_t lastClickTime = 0;  // tick count of the last click
  // The last press of each mouse button (left, right, middle): the top-level window it went to,
  // where and when, the first handle of the windows made after it, whether the button is still
  // held from it and whether it reached no window.
  struct ButtonPress {
    HWND top = nullptr;
    POINT point{};
    uint64_t time = 0;
    uintptr_t nextHandle = 0;
    bool held = false;
    bool swallowed = false;
  };
  ButtonPress presses[3];
};

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

// The header of a 32-bit top-down picture: surfaces and clipboard pictures.
BITMAPINFO TopDown32(int width, int height);

// The one window manager state of the process; hold Locked() while reading or changing it.
State& ManagerState();
using Lock = std::unique_lock<std::recursive_mutex>;
inline Lock Locked() { return Lock(ManagerState().mutex); }

// The window behind a handle, or null for a stale or foreign handle.
std::shared_ptr<Window> Find(HWND hwnd);
// The same for a caller that holds the lock and sends no message while it reads the window: no
// reference is taken and the lock is not taken again, as a window's every message asks several.
Window* FindLocked(HWND hwnd);
// The process's one copy of a property name; with `add` false null for a name no window was
// ever given.
TPropertyName PropertyName(const char* name, bool add);
ThreadQueue& CurrentQueue();

// Geometry helpers shared by the files of this folder.
POINT ClientOriginOnScreen(const Window& w);
POINT WindowOriginOnScreen(const Window& w);
RECT ScreenRect(const Window& w);
HWND TopLevelOf(HWND hwnd);
bool IsVisibleOnScreen(const Window& w);  // this window and all its ancestors are visible
TSiblings& SiblingsOf(const Window& w);
// Gives the window another owner (null for none), the owners' lists of what they own kept right.
void SetOwner(Window& w, HWND owner);
// The client area that WM_NCCALCSIZE gave, in the coordinates of the window's rectangle, kept
// relative to the window's corner; a negative width or height counts as none.
void PlaceClient(Window& w, RECT client);
// The shown children of a window whose rectangles share a pixel with `r` (its client
// coordinates), in no particular order.
void ShownNear(const Window& w, const RECT& r, std::vector<Window*>& out);
// A window's sizes and places as WM_GETMINMAXINFO leaves them: the maximized rectangle (the work
// area, or the parent's client area, with the borders outside it) and the tracking sizes (at
// least the minimum tracking metrics, at most the virtual screen with the borders); the window
// may change any of them.
MINMAXINFO WindowMinMaxInfo(HWND hwnd);
// Whether a top-level window of this style is held to its tracking sizes: one with a sizing
// frame or a caption, not a popup with a thin border only (hints, menus).
inline bool KeepsTrackingSizes(DWORD style) { return (style & WS_THICKFRAME) || (style & WS_CAPTION) == WS_CAPTION; }
// A width or height kept within the tracking sizes; where a window's minimum exceeds its
// maximum, the minimum wins.
inline int TrackWidth(const MINMAXINFO& mmi, int cx) {
  return std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
}
inline int TrackHeight(const MINMAXINFO& mmi, int cy) {
  return std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Cross-file steps.
void RemoveTimersOf(HWND hwnd);
// Answers 0 to whoever still waits for a message sent to `hwnd`, once it is gone: its thread may
// never look at its queue again (it went on to wait for something else), and the message could
// only ever reach a window that no longer exists.
void AbandonSentTo(HWND hwnd);
void ForgetWindowInInput(HWND hwnd);
bool NextPaintMessage(ThreadQueue& q, HWND filter, MSG* msg);
void DestroyPaintState(Window& w);
// A window that came into sight, itself or with a parent: it and the shown windows in it wait for
// the paint they kept while hidden.
void ShownOnScreen(HWND hwnd);
void NativeWindowChanged(HWND hwnd);  // position, size, visibility, region or layering of a top-level window
// A click on the active top-level window takes the window system's keyboard back to it: another
// program's window may have taken it and gone while the window stayed active here.
void ReclaimNativeFocus(HWND top);
void NativeWindowDestroyed(HWND hwnd);
// Deletes a top-level window's old surface; another thread's waits for the window system's
// thread, which may be showing it at this moment.
void RetireSurface(HBITMAP surface);
bool WaitNative(ThreadQueue& q, int timeoutMs);  // false when the thread has no native event source
void WakeQueue(ThreadQueue& q);
struct NativeScreen {
  RECT bounds, work;
  int depth = 32;
};
// The screens, the primary one first.
const std::vector<NativeScreen>& NativeScreens();
// The window system told of a change of the screens: they are read again, and when a screen's
// size, place or depth changed every top-level window gets WM_DISPLAYCHANGE (the primary
// screen's bits per pixel, its width and height).
void NativeScreensChanged();
// The screen as the window system shows it, from any thread; false where it cannot be read.
bool NativeScreenReadable();
bool ReadNativeScreen(const RECT& area, uint32_t* pixels);
void NativeBeep();
// The window region as rectangles in window coordinates; false when the window has no region.
bool WindowShape(const Window& w, std::vector<RECT>& rects);
// Shows a top-level window's surface on its native window now, or all that changed since.
void PresentSurface(HWND topLevel);
void PresentDirtySurfaces();
// The rectangles (window coordinates) of a top-level window's surface to show again.
void PresentNative(HWND hwnd, const std::vector<RECT>& rects);

// Repaints what a position, size or visibility change uncovered or changed.
void RepaintAfterPosChange(HWND hwnd, const RECT& oldScreen, bool wasVisible, UINT flags);
// Whether a child window lies wholly beyond the client area of its parent or of an ancestor: it
// shows nowhere until a move or a resize brings it in, and that invalidates it then.
bool BeyondParentEdges(HWND hwnd);
// The MDI client class; the active MDI child hands activation on when it is hidden or goes.
void RegisterMdiClientClass();
void RegisterScrollBarClass();
// Draws a scroll bar (SB_HORZ, SB_VERT or SB_CTL) of the window into `bar`, in the DC's units.
void DrawScrollBarOf(HWND hwnd, int which, HDC dc, const RECT& bar);
// The modal loop of a click on a scroll bar at a screen point.
void TrackScrollBar(HWND hwnd, int which, POINT screen);
void MdiChildCreated(HWND child);
void MdiChildLeaving(HWND child);
// A child that goes gives its id to the child with the highest one.
void MdiChildDestroying(HWND child);
// Whether the window is, or lies in, an MDI child that is not its client's active child.
bool InInactiveMdiChild(HWND hwnd);
// The update region of a window that waits for WM_PAINT, none otherwise.
std::optional<gdi::TRegionShape> UpdateShape(HWND hwnd);
// The frame alone is to be painted again.
void InvalidateFrame(HWND hwnd);
// Focus, capture and activation leave a window that was hidden.
void WindowHidden(HWND hwnd);
// True when a point in window coordinates lies inside the window's region (or there is none).
bool PointInWindowRegion(const Window& w, POINT windowPoint);
// DefWindowProc's answers for the non-client messages and the default frame.
LRESULT DefNonClient(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
LRESULT DefPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
RECT DefaultClientRect(DWORD style, DWORD exStyle, bool menu, RECT window);
void ActivateWith(HWND topLevel, UINT how);
// Queues input on this thread; RouteInput turns it into the message for the window it reaches
// now, or false when it reaches none.
void QueueInput(RawInput& raw);
bool RouteInput(const RawInput& raw, MSG& out);
// The caret's rectangle in client coordinates is inverted on the window's surface.
void InvertCaret(HWND hwnd, const RECT& rect);
void NativeCursorMoved(POINT screen);
void NativeCursorChanged(HCURSOR cursor);
void NativeCursorPrepared(HCURSOR cursor);
// A cursor's picture as premultiplied blue-green-red-alpha rows; false for unknown handles.
bool CursorPicture(HCURSOR cursor, std::vector<uint32_t>& pixels, int& width, int& height, POINT& hotspot);
bool IsStandardCursor(HCURSOR cursor);
// The character the last key-down of this key typed, 0 for none; TranslateMessage posts it.
uint32_t PendingCharFor(int virtualKey);
LRESULT DefaultTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace user_internal
