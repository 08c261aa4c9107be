// Scroll bars: the numbers of a window's own bars and of the "SCROLLBAR" control, their plain
// drawing (two arrow buttons, the track and the thumb), and the modal loop of a click on them
// that sends WM_VSCROLL / WM_HSCROLL.
#include <strings.h>

#include <algorithm>
#include <optional>

#include "platform/gdi/Gdi.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/DCGuards.h"
#include "platform/user/NonClient.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

constexpr int kMinThumb = 8;
constexpr UINT_PTR kRepeatTimer = 0xFFFF0002;
constexpr UINT kFirstRepeatMs = 200, kRepeatMs = 50;

// The parts of a bar along its axis, in the order they lie.
enum Part : int { kNoPart = 0, kArrowBack, kPageBack, kThumb, kPageForward, kArrowForward };

// Set by the control's procedure on the windows it made: a class that subclasses SCROLLBAR
// (the class library's scroll bar) is a scroll-bar control too.
constexpr const char* kControlMark = "TarvolinScrollBarControl";

bool IsControl(const Window& w) {
  auto lock = Locked();
  return strcasecmp(w.cls->name.c_str(), "SCROLLBAR") == 0 || w.Prop(PropertyName(kControlMark, false));
}

bool ValidBar(int which) { return which == SB_HORZ || which == SB_VERT || which == SB_CTL; }

// The last position the thumb can reach: a page shows `page` positions from its top.
int64_t MaxPos(const ScrollState& s) { return int64_t{s.max} - std::max<int64_t>(int64_t{s.page} - 1, 0); }

// With a range of 0 to 99 and a page of 10 the last position is 99 - 9 = 90, so there is something
// to scroll; a page that covers the range leaves nothing. Page 0 counts like 1.
bool Scrollable(const ScrollState& s) { return MaxPos(s) > s.min; }

// Brings page and position into the range, the page first because the last position depends on it.
// With 0 to 9 and a page of 50, the page becomes 10 and the position 0. The sums are in 64 bits,
// as max - min + 1 can exceed an int.
void Clamp(ScrollState& s) {
  int64_t count = int64_t{s.max} - s.min + 1;
  if (int64_t{s.page} > count) s.page = static_cast<UINT>(count);
  s.pos = static_cast<int>(std::clamp<int64_t>(s.pos, s.min, std::max<int64_t>(MaxPos(s), s.min)));
}

// Positions along the bar's axis, from its start; no thumb leaves thumbStart == thumbEnd.
struct BarGeometry {
  int length = 0, arrow = 0, thumbStart = 0, thumbEnd = 0;
  int Track() const { return length - 2 * arrow; }
  bool HasThumb() const { return thumbEnd > thumbStart; }
};

// Lays out the buttons and the thumb. For length 200, thickness 16, range 0 to 99 and page 25, the
// buttons take 16 each, the track is 168 and the thumb 168 * 25 / 100 = 42. At the last position,
// 75, the thumb runs from 16 + 126 = 142 to 184, where the forward button begins.
BarGeometry Measure(int length, int thickness, const ScrollState& s, bool enabled) {
  BarGeometry g;
  g.length = std::max(length, 0);
  // On a bar shorter than two buttons they share its length: 20 pixels at thickness 16 give two of
  // 10 and no track.
  g.arrow = std::min(thickness, g.length / 2);
  int track = g.Track();
  // Past this point the bar can scroll, so span is above zero, as the division in MulDiv below
  // needs.
  if (!enabled || !Scrollable(s) || track < kMinThumb) return g;
  int64_t count = int64_t{s.max} - s.min + 1;
  int thumb = s.page ? static_cast<int>(std::max<int64_t>(kMinThumb, track * int64_t{s.page} / count))
                     : std::min(thickness, track);
  thumb = std::min(thumb, track);
  int span = static_cast<int>(MaxPos(s) - s.min);
  // During a drag the thumb follows the mouse, even if the window sets another position, or none,
  // in answer to SB_THUMBTRACK.
  int pos = s.tracking ? s.trackPos : s.pos;
  g.thumbStart = g.arrow + MulDiv(pos - s.min, track - thumb, span);
  g.thumbEnd = g.thumbStart + thumb;
  return g;
}

// The position a thumb starting `offset` pixels into the track stands for.
int PosAt(const BarGeometry& g, const ScrollState& s, int offset) {
  // The reverse of Measure: with 126 pixels of room and a span of 75, offset 42 gives position 25.
  // A thumb that fills the track has no room, and the answer is then min instead of a division by
  // zero.
  int room = g.Track() - (g.thumbEnd - g.thumbStart);
  int span = static_cast<int>(MaxPos(s) - s.min);
  if (room <= 0) return s.min;
  return s.min + MulDiv(std::clamp(offset, 0, room), span, room);
}

struct BarView {
  RECT rect{};  // on the screen, or in whatever units the caller gave
  bool vertical = false;
  bool enabled = false;
  ScrollState state;
  BarGeometry geometry;
};

// Copies the scroll state and computes the layout from the copy, so the two still agree after the
// lock is released. The callers hold the lock.
BarView ViewOf(const Window& w, int which, RECT rect) {
  BarView v;
  v.rect = rect;
  v.vertical = which == SB_VERT || (which == SB_CTL && (w.style & SBS_VERT));
  v.state = w.scroll[which];
  v.enabled = v.state.disabledArrows != ESB_DISABLE_BOTH && !(which == SB_CTL && (w.style & WS_DISABLED));
  int length = v.vertical ? Height(rect) : Width(rect);
  int thickness = v.vertical ? Width(rect) : Height(rect);
  v.geometry = Measure(length, thickness, v.state, v.enabled);
  return v;
}

// The bar as it lies on the screen now; an empty rectangle when the window shows none.
BarView ScreenView(HWND hwnd, int which) {
  auto w = Find(hwnd);
  if (!w || !ValidBar(which)) return {};
  RECT r{};
  if (which == SB_CTL) {
    POINT o = ClientOriginOnScreen(*w);
    r = {o.x, o.y, o.x + Width(w->Client()), o.y + Height(w->Client())};
  } else {
    FrameLayout f = LayoutFrameOf(hwnd);
    RECT inWindow = which == SB_VERT ? f.vscroll : f.hscroll;
    POINT o = WindowOriginOnScreen(*w);
    r = {o.x + inWindow.left, o.y + inWindow.top, o.x + inWindow.right, o.y + inWindow.bottom};
  }
  auto lock = Locked();
  return ViewOf(*w, which, r);
}

// Names the part under a screen point. The buttons are tested first, so they are found even
// without a thumb, when the track itself answers kNoPart. With a thumb from 142 to 184, 100 is
// kPageBack and 150 is kThumb.
int PartAt(const BarView& v, POINT screen) {
  if (!PtInRect(&v.rect, screen)) return kNoPart;
  const BarGeometry& g = v.geometry;
  int along = v.vertical ? screen.y - v.rect.top : screen.x - v.rect.left;
  if (along < g.arrow) return kArrowBack;
  if (along >= g.length - g.arrow) return kArrowForward;
  if (!g.HasThumb()) return kNoPart;
  if (along < g.thumbStart) return kPageBack;
  return along < g.thumbEnd ? kThumb : kPageForward;
}

bool PartEnabled(const BarView& v, int part) {
  if (!v.enabled || part == kNoPart) return false;
  if (part == kArrowBack) return !(v.state.disabledArrows & ESB_DISABLE_LTUP);
  if (part == kArrowForward) return !(v.state.disabledArrows & ESB_DISABLE_RTDN);
  return true;
}

// The up and down codes serve horizontal bars too, as the left and right codes have the same
// values. The tracking loop does not ask here for the thumb.
UINT CodeOf(int part) {
  switch (part) {
    case kArrowBack:
      return SB_LINEUP;
    case kPageBack:
      return SB_PAGEUP;
    case kPageForward:
      return SB_PAGEDOWN;
    default:
      return SB_LINEDOWN;
  }
}

void Redraw(HWND hwnd, int which) {
  if (which == SB_CTL)
    InvalidateRect(hwnd, nullptr, TRUE);
  else
    InvalidateFrame(hwnd);
}

// GDI takes a system colour's index plus one in place of a brush handle, so there is no brush to
// delete.
HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1)); }

// A small triangle pointing `back` (up or left) or forward, centred in the button.
void DrawArrowGlyph(HDC dc, RECT r, bool vertical, bool back, bool enabled) {
  int size = std::min(Width(r), Height(r));
  int rows = std::max(1, (size - 4) / 3);
  int cx = (r.left + r.right - 1) / 2, cy = (r.top + r.bottom - 1) / 2;
  HBRUSH brush = SysBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (int i = 0; i < rows; ++i) {
    // A button of 16 pixels gets 4 rows with half widths 0, 1, 2, 3, so 1, 3, 5 and 7 pixels
    // across; the forward arrow takes them in reverse.
    int step = back ? i : rows - 1 - i;  // the row's half width
    int at = (vertical ? cy : cx) - rows / 2 + i;
    RECT line = vertical ? RECT{cx - step, at, cx + step + 1, at + 1} : RECT{at, cy - step, at + 1, cy + step + 1};
    FillRect(dc, &line, brush);
  }
}

void DrawButton(HDC dc, RECT r, bool pressed) {
  if (Width(r) <= 0 || Height(r) <= 0) return;
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

RECT Along(const BarView& v, const RECT& bar, int from, int to) {
  return v.vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                    : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
}

}  // namespace

namespace user_internal {

// Draws either kind of bar into the caller's rectangle. The state is copied under the lock in a
// block of its own, so that lock is released before drawing starts.
void DrawScrollBarOf(HWND hwnd, int which, HDC dc, const RECT& bar) {
  if (Width(bar) <= 0 || Height(bar) <= 0) return;
  BarView v;
  {
    auto w = Find(hwnd);
    if (!w || !ValidBar(which)) return;
    auto lock = Locked();
    v = ViewOf(*w, which, bar);
  }
  const BarGeometry& g = v.geometry;
  FillRect(dc, &bar, SysBrush(COLOR_SCROLLBAR));
  for (bool back : {true, false}) {
    int part = back ? kArrowBack : kArrowForward;
    RECT button = back ? Along(v, bar, 0, g.arrow) : Along(v, bar, g.length - g.arrow, g.length);
    bool pressed = v.state.pressed == part;
    DrawButton(dc, button, pressed);
    if (pressed) OffsetRect(&button, 1, 1);
    DrawArrowGlyph(dc, button, v.vertical, back, PartEnabled(v, part));
  }
  if (g.HasThumb()) DrawButton(dc, Along(v, bar, g.thumbStart, g.thumbEnd), false);
}

// Runs a mouse press on the bar to its end in a message loop of its own, until the button is
// released, the capture is lost, the window is gone or WM_QUIT comes. It sends requests but does
// not change pos: the receiver has to set the new position, or the thumb falls back when tracking
// ends.
void TrackScrollBar(HWND hwnd, int which, POINT screen) {
  BarView v = ScreenView(hwnd, which);
  int part = PartAt(v, screen);
  if (!PartEnabled(v, part)) return;
  HWND notify = which == SB_CTL ? GetParent(hwnd) : hwnd;
  UINT message = v.vertical ? WM_VSCROLL : WM_HSCROLL;
  LPARAM from = which == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0;
  auto send = [&](UINT code, int pos) {
    // The message carries 16 bits of the position; a receiver with a longer range can read the
    // whole of it through GetScrollInfo with SIF_TRACKPOS.
    if (IsWindow(notify)) SendMessage(notify, message, MAKEWPARAM(static_cast<int>(code), pos), from);
  };
  auto setState = [&](auto change) {
    if (auto w = Find(hwnd)) {
      auto lock = Locked();
      change(w->scroll[which]);
    }
    Redraw(hwnd, which);
  };
  // Where the thumb was gripped, counted from its start; subtracting it later keeps the thumb from
  // jumping to the pointer. A press at 150 on a thumb starting at 142 gives 8, and a move to 140
  // then puts the thumb 140 - 8 - 16 = 116 pixels into the track.
  int grip = (v.vertical ? screen.y - v.rect.top : screen.x - v.rect.left) - v.geometry.thumbStart;
  SetCapture(hwnd);
  if (part == kThumb) {
    setState([](ScrollState& s) { s.tracking = true, s.trackPos = s.pos; });
  } else {
    setState([part](ScrollState& s) { s.pressed = part; });
    send(CodeOf(part), 0);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
  }
  int trackPos = v.state.pos;
  MSG msg{};
  for (;;) {
    // Handlers of the sent messages can destroy the window or take the capture, so both are
    // checked before waiting again.
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // This loop has taken WM_QUIT out of the queue, so it is posted again for the loop outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    bool repeat = msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kRepeatTimer;
    bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
    if (!repeat && !mouse) {
      DispatchMessage(&msg);
      continue;
    }
    // Read afresh for each event, since a handler may have moved the window or changed the range.
    BarView now = ScreenView(hwnd, which);
    if (repeat) {
      SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
      // The repeat pauses while the pointer is off the pressed part, which also stops paging once
      // the thumb has reached the pointer.
      if (PartAt(now, msg.pt) == part) send(CodeOf(part), 0);
      continue;
    }
    if (part == kThumb && msg.message == WM_MOUSEMOVE) {
      int along = now.vertical ? msg.pt.y - now.rect.top : msg.pt.x - now.rect.left;
      int pos = PosAt(now.geometry, now.state, along - grip - now.geometry.arrow);
      if (pos != trackPos) {
        trackPos = pos;
        setState([pos](ScrollState& s) { s.trackPos = pos; });
        send(SB_THUMBTRACK, pos);
      }
    } else if (part != kThumb) {
      // The button springs up while the pointer is off it and goes down again when it returns.
      int shown = PartAt(now, msg.pt) == part ? part : kNoPart;
      if (shown != now.state.pressed) setState([shown](ScrollState& s) { s.pressed = shown; });
    }
    if (msg.message == WM_LBUTTONUP) break;
  }
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!IsWindow(hwnd)) return;
  // Sent while tracking is still on, so that GetScrollInfo gives the handler the dragged position;
  // clearing the flag first would give it pos instead.
  if (part == kThumb) send(SB_THUMBPOSITION, trackPos);
  send(SB_ENDSCROLL, 0);
  setState([](ScrollState& s) { s.tracking = false, s.pressed = kNoPart; });
}

}  // namespace user_internal

namespace user_internal {

// For a bar in the creation style this is SetScrollInfo, which may hide or show it. Otherwise the
// numbers are stored directly, because SetScrollInfo could give the window a bar it was not
// created with; the set flag lets GetScrollInfo answer for it all the same.
void SetViewScrollInfo(HWND hwnd, DWORD createdBars, int which, const SCROLLINFO& info) {
  if (createdBars & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) {
    SetScrollInfo(hwnd, which, &info, TRUE);
    return;
  }
  auto w = Find(hwnd);
  if (!w || (which != SB_VERT && which != SB_HORZ)) return;
  auto lock = Locked();
  ScrollState& s = w->scroll[which];
  s.set = true;
  if (info.fMask & SIF_PAGE) s.page = info.nPage;
  if (info.fMask & SIF_RANGE) s.min = info.nMin, s.max = std::max(info.nMin, info.nMax);
  if (info.fMask & SIF_POS) s.pos = info.nPos;
  Clamp(s);
}

}  // namespace user_internal

// Stores the fields the mask names, clamps them and returns the resulting position: asking for 95
// in a range of 0 to 99 with page 10 gives 90. For a window's own bar, a new range or page can
// also show or hide it.
int SetScrollInfo(HWND hwnd, int which, const SCROLLINFO* info, BOOL redraw) {
  auto w = Find(hwnd);
  if (!w || !info || !ValidBar(which) || (which == SB_CTL && !IsControl(*w))) return 0;
  std::optional<bool> show;
  int pos;
  bool changed;
  {
    auto lock = Locked();
    ScrollState& s = w->scroll[which];
    ScrollState before = s;
    s.set = true;
    if (info->fMask & SIF_PAGE) s.page = info->nPage;
    if (info->fMask & SIF_RANGE) {
      // A reversed range, or one too wide to count, leaves nothing to scroll.
      bool valid = info->nMin <= info->nMax && int64_t{info->nMax} - info->nMin < 0x80000000LL;
      // The width limit keeps the int spans in Measure and PosAt from overflowing.
      s.min = valid ? info->nMin : 0;
      s.max = valid ? info->nMax : 0;
    }
    if (info->fMask & SIF_POS) s.pos = info->nPos;
    Clamp(s);
    if (info->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
      // With nothing to scroll, SIF_DISABLENOSCROLL disables the bar; without that flag a window's
      // own bar is hidden.
      if (!Scrollable(s)) {
        if (info->fMask & SIF_DISABLENOSCROLL)
          s.disabledArrows = ESB_DISABLE_BOTH;
        else if (which != SB_CTL)
          show = false;
      } else {
        if (info->fMask & SIF_RANGE) s.disabledArrows = ESB_ENABLE_BOTH;
        if (which != SB_CTL) show = true;
      }
    }
    pos = s.pos;
    changed = s.min != before.min || s.max != before.max || s.page != before.page || s.pos != before.pos ||
              s.disabledArrows != before.disabledArrows;
  }
  bool shownBefore = which == SB_CTL || (w->style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL));
  // Let go before the calls below, which can send messages. Showing or hiding recomputes the frame
  // by itself, so Redraw is for the case where the visibility stays.
  w.reset();
  if (show && *show != shownBefore)
    ShowScrollBar(hwnd, which, *show);
  else if (redraw && changed)
    Redraw(hwnd, which);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int which, SCROLLINFO* info) {
  auto w = Find(hwnd);
  if (!w || !info || !ValidBar(which) || (which == SB_CTL && !IsControl(*w))) return FALSE;
  auto lock = Locked();
  const ScrollState& s = w->scroll[which];
  DWORD style = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // A window's bar with no style bit and no numbers stored yet counts as absent, and the caller's
  // fields stay untouched.
  if (which != SB_CTL && !s.set && !(w->style & style)) return FALSE;
  if (info->fMask & SIF_RANGE) info->nMin = s.min, info->nMax = s.max;
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.trackPos : s.pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  int old = GetScrollPos(hwnd, which);
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(hwnd, which, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int which) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(hwnd, which, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL redraw) {
  if (!IsWindow(hwnd) || !ValidBar(which)) return FALSE;
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = minPos;
  info.nMax = maxPos;
  SetScrollInfo(hwnd, which, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int which, int* minPos, int* maxPos) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  bool known = GetScrollInfo(hwnd, which, &info);
  if (minPos) *minPos = known ? info.nMin : 0;
  if (maxPos) *maxPos = known ? info.nMax : 0;
  return known ? TRUE : FALSE;
}

BOOL ShowScrollBar(HWND hwnd, int which, BOOL show) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  if (which == SB_CTL) {
    w.reset();
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = which == SB_VERT   ? WS_VSCROLL
               : which == SB_HORZ ? WS_HSCROLL
               : which == SB_BOTH ? WS_VSCROLL | WS_HSCROLL
                                  : 0;
  if (!bits) return FALSE;
  DWORD before;
  {
    auto lock = Locked();
    before = w->style;
    w->style = show ? (before | bits) : (before & ~bits);
    if (w->style == before) return TRUE;
  }
  w.reset();
  // SWP_FRAMECHANGED makes the window compute its client area anew, as the bar's strip is taken
  // from it or given back.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT which, UINT arrows) {
  auto w = Find(hwnd);
  if (!w || which > SB_BOTH || (which == SB_CTL && !IsControl(*w))) return FALSE;
  bool changed = false;
  {
    auto lock = Locked();
    for (int bar : {SB_HORZ, SB_VERT, SB_CTL}) {
      bool chosen = static_cast<int>(which) == bar || (which == SB_BOTH && bar != SB_CTL);
      if (!chosen) continue;
      changed |= w->scroll[bar].disabledArrows != (arrows & ESB_DISABLE_BOTH);
      w->scroll[bar].disabledArrows = arrows & ESB_DISABLE_BOTH;
    }
  }
  w.reset();
  // Redrawing the frame covers both of a window's own bars, so SB_VERT stands for either.
  if (changed) Redraw(hwnd, static_cast<int>(which) == SB_CTL ? SB_CTL : SB_VERT);
  return changed ? TRUE : FALSE;
}

namespace {

// With the focus, the arrow and paging keys scroll as the parts of the bar do; the key's
// release ends the scrolling.
void KeyOnControl(HWND hwnd, bool down, int key) {
  static const std::pair<int, UINT> codes[] = {{VK_UP, SB_LINEUP},      {VK_LEFT, SB_LINEUP},  {VK_DOWN, SB_LINEDOWN},
                                               {VK_RIGHT, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                                               {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM}};
  // The table holds the arrow keys of both directions, so they work whichever way the bar lies;
  // the style decides just the message.
  auto code = std::find_if(std::begin(codes), std::end(codes), [key](const auto& c) { return c.first == key; });
  HWND parent = GetParent(hwnd);
  if (code == std::end(codes) || !parent || !IsWindowEnabled(hwnd)) return;
  UINT message = (GetWindowLongPtr(hwnd, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(parent, message, down ? code->second : UINT{SB_ENDSCROLL}, reinterpret_cast<LPARAM>(hwnd));
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetProp(hwnd, kControlMark, reinterpret_cast<HANDLE>(1));
      if (auto w = Find(hwnd)) {
        auto lock = Locked();
        w->scroll[SB_CTL].max = 0;  // a new control has nothing to scroll
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      TPaintDC dc(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      DrawScrollBarOf(hwnd, SB_CTL, dc, r);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // CS_DBLCLKS turns a quick second press into this message; without the case, fast clicking on
    // an arrow would lose presses.
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      TrackScrollBar(hwnd, SB_CTL, p);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      KeyOnControl(hwnd, msg == WM_KEYDOWN, static_cast<int>(wParam));
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

namespace user_internal {

void RegisterScrollBarClass() {
  WNDCLASS wc;
  // A new size moves the buttons and the thumb, so both redraw styles ask for a full repaint.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ScrollBarProc;
  wc.lpszClassName = "SCROLLBAR";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClass(wc);
}

}  // namespace user_internal
