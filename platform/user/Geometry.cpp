// Positions, sizes, z-order and show states of windows, and the coordinate mappings.
#include <algorithm>

#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

// Flags that tell DefWindowProc's WM_WINDOWPOSCHANGED whether the client area moved or changed size.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// A handle that Find no longer knows counts as not topmost, so callers need no check of their own.
bool IsTopmost(HWND h) {
  auto w = Find(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Places `hwnd` among its siblings; topmost top-level windows stay above the others, and the
// windows a top-level window owns stay above it.
void Restack(Window& w, HWND insertAfter) {
  auto& siblings = SiblingsOf(w);
  // Child windows have no topmost band. HWND_BOTTOM is split off before Find because it is a
  // marker, not a window. An insertAfter that is unknown, has another parent or is the window
  // itself puts the child on top.
  if (w.parent) {
    auto after = insertAfter == HWND_BOTTOM ? nullptr : Find(insertAfter);
    if (insertAfter == HWND_BOTTOM)
      siblings.MoveBottom(w.place);
    else if (after && after->parent == w.parent && after.get() != &w)
      siblings.MoveBelow(w.place, after->place);
    else
      siblings.MoveTop(w.place);
    return;
  }
  // The top-level windows are few: their order is worked out on a list and laid down again.
  std::vector<HWND> order = siblings.Snapshot();
  // The window is taken out first so that neither the insertion point nor the topmost boundary
  // below counts its old place.
  order.erase(std::remove(order.begin(), order.end(), w.handle), order.end());
  // Only these two markers change the topmost style. It must be settled before the band check
  // further down reads it.
  if (insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  auto pos = order.begin();
  if (insertAfter == HWND_BOTTOM) {
    pos = order.end();
  } else if (insertAfter && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST && insertAfter != HWND_TOP) {
    // An insertAfter that is not in the list falls back to the front, the same as HWND_TOP.
    auto it = std::find(order.begin(), order.end(), insertAfter);
    pos = it == order.end() ? order.begin() : it + 1;
  }
  bool topmost = w.exStyle & WS_EX_TOPMOST;
  // The list is kept as all topmost windows followed by all plain ones, so the first plain entry
  // marks the border. With topmost A, B and plain C, D the border is 2: a plain window asked to
  // the front (index 0) lands at 2, giving A, B, w, C, D, and a topmost one asked to the bottom
  // (index 4) is pulled back to 2 as well.
  auto firstPlain = std::find_if(order.begin(), order.end(), [](HWND h) { return !IsTopmost(h); });
  auto index = pos - order.begin(), plain = firstPlain - order.begin();
  if (!topmost && index < plain) pos = firstPlain;
  if (topmost && index > plain) pos = firstPlain;
  order.insert(pos, w.handle);
  // Owned windows follow their owner up, in their current order.
  std::vector<HWND> owned;
  // Collected into a separate list because the loop after it reorders the one being read. Only
  // windows owned directly by this one are gathered.
  for (HWND s : order)
    if (auto o = Find(s); o && o->owner == w.handle) owned.push_back(s);
  for (HWND o : owned) {
    auto self = std::find(order.begin(), order.end(), w.handle);
    auto it = std::find(order.begin(), order.end(), o);
    // A later position means lower on screen, so only owned windows below their owner move. Each
    // goes directly in front of the owner: w, o1, o2 becomes o1, w, o2 and then o1, o2, w. The
    // owner is searched for again after the erase because erasing shifts the entries and
    // invalidates iterators.
    if (it > self) {
      order.erase(it);
      order.insert(std::find(order.begin(), order.end(), w.handle), o);
    }
  }
  // Walking from the back and moving each window to the top leaves the first entry moved last, so
  // the siblings end up in exactly the order of the list.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (auto t = Find(*it)) siblings.MoveTop(t->place);
}

void ApplyPosition(HWND hwnd, WINDOWPOS& wp, RECT& oldRect, bool& wasVisible) {
  auto lock = Locked();
  auto w = Find(hwnd);
  // The old screen rectangle and visibility are captured before anything changes; SetWindowPos
  // needs them afterwards for repainting.
  oldRect = ScreenRect(*w);
  wasVisible = IsVisibleOnScreen(*w);
  RECT r = w->Rect();
  // Right and bottom are computed from the width and height before left and top are overwritten;
  // the other way round the size would be lost.
  if (!(wp.flags & SWP_NOMOVE)) {
    r.right = wp.x + Width(r);
    r.bottom = wp.y + Height(r);
    r.left = wp.x;
    r.top = wp.y;
  }
  if (!(wp.flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, wp.cx);
    r.bottom = r.top + std::max(0, wp.cy);
  }
  // The client rectangle is passed through as it was. SetWindowPos works out a new one through
  // WM_NCCALCSIZE when the size or frame changed.
  w->Place(r, w->Client());
  // The normal rectangle follows the window only while it is neither minimized nor maximized, so
  // it still holds the place to restore to in those states.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = r;
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (!(wp.flags & SWP_NOZORDER)) Restack(*w, wp.hwndInsertAfter);
}

HWND NextToActivate(HWND leaving) {
  auto lock = Locked();
  auto w = Find(leaving);
  // A visible, enabled owner takes precedence over the list order, so closing a dialog returns to
  // the window it belongs to.
  if (w && w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) return w->owner;
  for (HWND t : ManagerState().topLevel) {
    auto c = Find(t);
    // Tool windows and windows marked as not activating are passed over even when they are in
    // front. If none qualifies the result is null and the caller clears the active window.
    if (t != leaving && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !(c->exStyle & WS_EX_NOACTIVATE) &&
        !(c->exStyle & WS_EX_TOOLWINDOW))
      return t;
  }
  return nullptr;
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool visible = w->style & WS_VISIBLE;
  // Showing a shown window or hiding a hidden one is no change. Dropping the flag here keeps it
  // from triggering messages, repainting or activation below.
  if (visible) flags &= ~SWP_SHOWWINDOW;
  if (!visible) flags &= ~SWP_HIDEWINDOW;
  RECT current = w->Rect();
  // A request for the current place or size is turned into the matching "no change" flag, so the
  // later steps can judge from the flags alone.
  if (!(flags & SWP_NOMOVE) && x == current.left && y == current.top) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOSIZE) && cx == Width(current) && cy == Height(current)) flags |= SWP_NOSIZE;
  bool topLevel = !w->parent;
  w.reset();

  WINDOWPOS wp{hwnd, insertAfter, x, y, std::max(0, cx), std::max(0, cy), flags};
  // Callers pass arbitrary values, often zeros, along with SWP_NOMOVE or SWP_NOSIZE. The real ones
  // are filled in so that message handlers see the true position and size.
  if (flags & SWP_NOMOVE) wp.x = current.left, wp.y = current.top;
  if (flags & SWP_NOSIZE) wp.cx = Width(current), wp.cy = Height(current);
  // The mask leaves exactly the three "no" bits when nothing would move, resize, restack, show,
  // hide or change frame; in that case the window is not asked.
  if (!(flags & SWP_NOSENDCHANGING) &&
      (flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) !=
          (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)) {
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // The handler runs arbitrary window code and may destroy the window.
    if (!IsWindow(hwnd)) return FALSE;
    // The handler may have edited the structure, so the comparison is repeated. It only adds
    // flags: new coordinates written while SWP_NOMOVE is still set are not applied.
    if (wp.x == current.left && wp.y == current.top) wp.flags |= SWP_NOMOVE;
    if (wp.cx == Width(current) && wp.cy == Height(current)) wp.flags |= SWP_NOSIZE;
  }
  // Clamped a second time because the handler may have written negative sizes.
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);

  RECT oldScreen;
  bool wasVisible = false;
  // Kept from before the change, to be compared with the new client area once WM_NCCALCSIZE has
  // been handled.
  RECT oldClient = Find(hwnd)->Client();
  ApplyPosition(hwnd, wp, oldScreen, wasVisible);
  if (!wasVisible && (wp.flags & SWP_SHOWWINDOW)) ShownOnScreen(hwnd);
  bool sized = !(wp.flags & SWP_NOSIZE);
  // SWP_FRAMECHANGED forces the calculation even at an unchanged size, since a different frame
  // changes the client area inside the same rectangle.
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    auto cw = Find(hwnd);
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = cw->Rect();
    params.rgrc[1] = {oldScreen.left, oldScreen.top, oldScreen.right, oldScreen.bottom};
    params.lppos = &wp;
    // The reference is released before the message goes out, and the window is looked up again
    // afterwards in case it was destroyed.
    cw.reset();
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (auto nw = Find(hwnd)) {
      auto lock = Locked();
      PlaceClient(*nw, params.rgrc[0]);
    }
  }
  auto nw = Find(hwnd);
  if (!nw) return FALSE;
  // These bits are decided only now because the client area is final only after WM_NCCALCSIZE.
  if (Width(nw->Client()) == Width(oldClient) && Height(nw->Client()) == Height(oldClient)) wp.flags |= kNoClientSize;
  if ((wp.flags & SWP_NOMOVE) && nw->Client().left == oldClient.left && nw->Client().top == oldClient.top)
    wp.flags |= kNoClientMove;
  nw.reset();

  RepaintAfterPosChange(hwnd, oldScreen, wasVisible, wp.flags);
  if (topLevel) NativeWindowChanged(hwnd);
  if (wp.flags & SWP_HIDEWINDOW) WindowHidden(hwnd);

  // The same test as before WM_WINDOWPOSCHANGING, but on the final flags. The two client bits
  // added above lie outside the mask and cannot cause a message by themselves.
  if ((wp.flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) !=
      (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER))
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));

  // Only restacking or showing activates a window; a pure move or resize with SWP_NOZORDER does
  // not. Handlers have run since the last lookup, so existence and visibility are checked again.
  if (topLevel && IsWindow(hwnd) && !(wp.flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsWindowVisible(hwnd) &&
      !(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) &&
      (!(wp.flags & SWP_NOZORDER) || (wp.flags & SWP_SHOWWINDOW)))
    SetActiveWindow(hwnd);
  // Activation is passed on only if the hidden window was the active one.
  if ((wp.flags & SWP_HIDEWINDOW) && topLevel && GetActiveWindow() == hwnd) {
    HWND next = NextToActivate(hwnd);
    if (next)
      SetActiveWindow(next);
    else
      SetActiveWindow(nullptr);
  }
  return TRUE;
}

namespace user_internal {

MINMAXINFO WindowMinMaxInfo(HWND hwnd) {
  auto w = Find(hwnd);
  MINMAXINFO mmi;
  if (!w) return mmi;
  RECT area;
  // A child is maximized within its parent's client area, whose origin is 0,0; a top-level window
  // uses the work area of its nearest monitor.
  if (w->parent) {
    GetClientRect(w->parent, &area);
  } else {
    MONITORINFO info;
    GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    area = info.rcWork;
  }
  RECT frame = area;
  AdjustWindowRectEx(&frame, w->style & ~(WS_MAXIMIZE | WS_MINIMIZE), w->menu != nullptr, w->exStyle);
  // Borders fall outside the area, the caption stays inside.
  int border = area.left - frame.left;
  // With a work area of 1920 by 1040 at 0,0 and a border of 8, the frame's left is -8, the size
  // becomes 1936 by 1056 and the position -8,-8.
  mmi.ptMaxSize = {Width(area) + 2 * border, Height(area) + 2 * border};
  mmi.ptMaxPosition = {area.left - border, area.top - border};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXVIRTUALSCREEN) + 2 * border,
                        GetSystemMetrics(SM_CYVIRTUALSCREEN) + 2 * border};
  w.reset();
  // The values so far are defaults; the window may replace them in its handler, and the caller
  // gets whatever it leaves there.
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

}  // namespace user_internal

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT{SWP_NOREDRAW}));
}

namespace {

// A minimized window is a caption strip. A top-level one stands in a row from the work area's
// bottom-left at the first place no other minimized window takes, then in the row above: the
// program keeps its own window states, whatever the desktop's window manager would do.
RECT MinimizedRect(const Window& w) {
  int cx = GetSystemMetrics(SM_CXMINTRACK), cy = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  if (w.parent) {
    RECT area;
    GetClientRect(w.parent, &area);
    return {0, area.bottom - cy, cx, area.bottom};
  }
  RECT area{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  std::vector<POINT> taken;
  auto lock = Locked();
  for (HWND t : ManagerState().topLevel) {
    auto o = Find(t);
    // The window itself is skipped so that its own present corner does not count as taken.
    if (o && &*o != &w && (o->style & WS_VISIBLE) && (o->style & WS_MINIMIZE))
      taken.push_back({o->Rect().left, o->Rect().top});
  }
  POINT p{area.left, area.bottom - cy};
  // One more place than there are strips is always free, unless the rows run out.
  for (size_t i = 0; i <= taken.size(); ++i) {
    // Only exact corners are compared, so a strip that was moved off the grid blocks no place. In
    // an area 1000 wide and 700 high with strips of 160 by 30, the places start at 0,670 and run
    // to 800,670; the next would end at 1120, so it wraps to 0,640.
    if (std::none_of(taken.begin(), taken.end(), [&](POINT q) { return q.x == p.x && q.y == p.y; })) break;
    p.x += cx;
    if (p.x + cx > area.right) {
      p.x = area.left;
      p.y -= cy;
    }
    // When the rows reach the top of the area, the strip goes to the first place and may cover
    // another one.
    if (p.y < area.top) {
      p = {area.left, area.bottom - cy};
      break;
    }
  }
  return {p.x, p.y, p.x + cx, p.y + cy};
}

// Moves between normal, minimized and maximized; returns the rectangle to take.
RECT ChangeState(HWND hwnd, DWORD newState) {
  auto w = Find(hwnd);
  if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == newState) return w->Rect();
  // Saved before the style changes, as this is the last moment the current rectangle is still the
  // normal one.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->Rect();
  if (w->style & WS_MINIMIZE) w->minPosition = {w->Rect().left, w->Rect().top};
  // Remembers whether the window was maximized, so that SW_RESTORE can bring it back to that
  // state.
  if (newState == WS_MINIMIZE) w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
  RECT target;
  if (newState == WS_MAXIMIZE) {
    w.reset();
    MINMAXINFO mmi = WindowMinMaxInfo(hwnd);
    w = Find(hwnd);
    target = {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
              mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
    w->maxPosition = mmi.ptMaxPosition;
  } else if (newState == WS_MINIMIZE) {
    target = MinimizedRect(*w);
  } else {
    target = w->normalRect;
  }
  // The style is changed before the caller moves the window. ApplyPosition then sees the new state
  // and does not store a minimized or maximized rectangle as the normal one.
  DWORD style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | newState;
  w->style = style;
  return target;
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool wasVisible = w->style & WS_VISIBLE;
  DWORD state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  w.reset();
  // Starts as "change nothing"; the cases below and the state change remove or add flags as
  // needed.
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  DWORD newState = state;
  bool show = true;
  switch (cmdShow) {
    case SW_HIDE:
      show = false;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      // Only SW_RESTORE on a minimized window can lead back to maximized; the other two commands
      // go to the normal state.
      newState =
          (cmdShow == SW_RESTORE && state == WS_MINIMIZE && Find(hwnd)->restoreToMaximized) ? DWORD{WS_MAXIMIZE} : 0u;
      break;
    case SW_SHOWMAXIMIZED:
      newState = WS_MAXIMIZE;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
      newState = WS_MINIMIZE;
      if (cmdShow != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE;
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      flags |= SWP_NOACTIVATE;
      break;
    case SW_SHOW:
    default:
      break;
  }
  if (!show) {
    // The result tells whether the window was visible before, not whether the call worked, so
    // hiding a hidden window returns FALSE without any message.
    if (!wasVisible) return FALSE;
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!IsWindow(hwnd)) return FALSE;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return TRUE;
  }
  if (!wasVisible) {
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hwnd)) return FALSE;
    flags |= SWP_SHOWWINDOW;
  }
  if (newState != state) {
    RECT r = ChangeState(hwnd, newState);
    // The new state brings a new rectangle, so move and size must take effect, and the frame is
    // recalculated even if the rectangle happens to be equal.
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_FRAMECHANGED;
    SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), flags);
    // The call above kept SWP_NOZORDER, so raising is a separate step, done only for top-level
    // windows that may be activated.
    if (auto nw = Find(hwnd); nw && (flags & SWP_NOACTIVATE) == 0 && nw->parent == nullptr) BringWindowToTop(hwnd);
  } else if (flags & SWP_SHOWWINDOW) {
    // Showing without a state change raises the window in the same call, unless activation is
    // unwanted; then it appears at its existing depth.
    if (!(flags & SWP_NOACTIVATE)) flags &= ~SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto w = Find(hwnd);
  return w && IsVisibleOnScreen(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Without SWP_NOACTIVATE, SetWindowPos also activates a visible top-level window, not just raises
// it.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenRect(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, Width(w->Client()), Height(w->Client())};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  auto lock = Locked();
  // A null handle stands for the screen and keeps the origin 0,0.
  POINT a{}, b{};
  if (from) {
    const Window* w = FindLocked(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(*w);
  }
  if (to) {
    const Window* w = FindLocked(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(*w);
  }
  // With client origins 100,50 and 30,20 the shift is 70,30: point 5,5 becomes 75,35.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The shift is packed as two 16-bit halves. Zero is returned for an unknown window, but also
  // when both origins coincide.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  auto w = Find(hwnd);
  if (!w || !placement) return FALSE;
  auto lock = Locked();
  placement->flags = w->restoreToMaximized ? UINT{WPF_RESTORETOMAXIMIZED} : 0u;
  // Minimized is tested before maximized, so it wins if both bits are set.
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  placement->ptMinPosition = w->minPosition;
  placement->ptMaxPosition = w->maxPosition;
  placement->rcNormalPosition = w->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  auto w = Find(hwnd);
  if (!w || !placement) return FALSE;
  RECT normal = placement->rcNormalPosition;
  bool normalNow = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
  {
    auto lock = Locked();
    // For a minimized or maximized window the new rectangle is only stored here; it is used when
    // the window returns to normal.
    w->normalRect = normal;
    w->restoreToMaximized = placement->flags & WPF_RESTORETOMAXIMIZED;
    if (placement->flags & WPF_SETMINPOSITION) w->minPosition = placement->ptMinPosition;
  }
  w.reset();
  if (normalNow)
    SetWindowPos(hwnd, nullptr, normal.left, normal.top, Width(normal), Height(normal), SWP_NOZORDER | SWP_NOACTIVATE);
  if (placement->showCmd != SW_HIDE || IsWindowVisible(hwnd)) ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

namespace {

bool InWindowRegion(const Window& w, POINT screen) {
  RECT r = ScreenRect(w);
  // Right and bottom edges are exclusive, so a point on the edge shared by two adjacent windows
  // belongs to just one. The region test then takes coordinates relative to the window's corner.
  if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) return false;
  return PointInWindowRegion(w, {screen.x - r.left, screen.y - r.top});
}

HWND DeepestChildAt(HWND parent, POINT screen) {
  // Taken again at each level of the recursion and already held by WindowFromPoint, so the lock
  // must be re-entrant on one thread.
  auto lock = Locked();
  auto p = Find(parent);
  // The topmost shown child there, of those the parent's index finds at the point.
  const POINT origin = ClientOriginOnScreen(*p);
  // A rectangle of one pixel around the point in the parent's client coordinates, which is what
  // the index is asked for.
  const RECT at{screen.x - origin.x, screen.y - origin.y, screen.x - origin.x + 1, screen.y - origin.y + 1};
  std::vector<Window*> near;
  ShownNear(*p, at, near);
  const Window* top = nullptr;
  for (const Window* c : near)
    if ((!top || TSiblings::IsAbove(c->place, top->place)) && InWindowRegion(*c, screen)) top = c;
  if (!top) return parent;
  // A disabled child still covers what lies below it: the parent gets the point, not a sibling
  // underneath.
  if (top->style & WS_DISABLED) return parent;
  return DeepestChildAt(top->handle, screen);
}

}  // namespace

HWND WindowFromPoint(POINT point) {
  auto lock = Locked();
  for (HWND t : ManagerState().topLevel) {
    auto w = Find(t);
    if (!(w->style & WS_VISIBLE)) continue;
    // Both styles are needed for a window to let the point through to the windows behind it.
    if ((w->exStyle & WS_EX_LAYERED) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    if (!InWindowRegion(*w, point)) continue;
    return DeepestChildAt(t, point);
  }
  return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  auto lock = Locked();
  auto p = Find(parent);
  if (!p) return nullptr;
  RECT client{0, 0, Width(p->Client()), Height(p->Client())};
  if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
    return nullptr;
  // Looks at direct children only and by rectangle alone: hidden and disabled children count too,
  // unlike in WindowFromPoint. The point is in the parent's client coordinates, as the children's
  // rectangles are.
  for (HWND c : p->children) {
    auto cw = Find(c);
    const RECT& r = cw->Rect();
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return c;
  }
  return parent;
}
