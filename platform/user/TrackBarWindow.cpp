// The track bar: a thumb sliding along a channel between a minimum and a maximum position,
// with tick marks. Keys and the mouse move it and tell the parent through WM_HSCROLL (or
// WM_VSCROLL for a vertical one) with TB_ codes, as the user's action ends with TB_ENDTRACK.
#include <algorithm>

#include "platform/user/CommCtrl.h"
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

// Indexes of the window's extra values, where all of the bar's state lives. kSlots must stay last:
// it is the number of values the class is registered with.
enum Slot { kMin, kMax, kPos, kLine, kPage, kFreq, kTracking, kSlots };
// What the held mouse button is doing. kNone is 0, the value WM_CREATE relies on for the slots it
// doesn't set.
enum Tracking { kNone, kThumb, kPaging };
constexpr int kThumbLength = 11, kThumbBreadth = 20, kChannelMargin = 8;

LONG_PTR Get(HWND hwnd, Slot s) { return ExtraValue(hwnd, s); }
void Put(HWND hwnd, Slot s, LONG_PTR v) { SetExtraValue(hwnd, s, v); }
bool Vertical(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE) & TBS_VERT; }

// Where the channel runs along the bar: from its first to its last thumb centre.
void ChannelEnds(HWND hwnd, int& first, int& last) {
  RECT r;
  GetClientRect(hwnd, &r);
  int length = Vertical(hwnd) ? r.bottom : r.right;
  // For a length of 200 the centres run from 13 to 186, so the 11 pixel thumb covers 8..18 at one
  // end and 181..191 at the other, 8 pixels clear of both. On a very short bar last falls back to
  // first.
  first = kChannelMargin + kThumbLength / 2;
  last = std::max(first, length - kChannelMargin - kThumbLength / 2 - 1);
}

// Multiplies before dividing to keep precision: with 0..100 and centres 13..186, position 50 gives
// 13 + 8650 / 100 = 99. An empty range puts the thumb at the start and avoids dividing by zero.
int PixelOf(HWND hwnd, LONG_PTR pos) {
  int first, last;
  ChannelEnds(hwnd, first, last);
  LONG_PTR min = Get(hwnd, kMin), max = Get(hwnd, kMax);
  if (max <= min) return first;
  return first + static_cast<int>((pos - min) * (last - first) / (max - min));
}

// The inverse of PixelOf, for dragging. A pointer beyond either end counts as being at that end.
LONG_PTR PositionAt(HWND hwnd, int pixel) {
  int first, last;
  ChannelEnds(hwnd, first, last);
  LONG_PTR min = Get(hwnd, kMin), max = Get(hwnd, kMax);
  if (last <= first) return min;
  // The nearest position to the pixel.
  LONG_PTR span = max - min;
  // Doubling and adding one channel length rounds instead of truncating: pixel 99 on 13..186 with
  // a span of 100 gives (17200 + 173) / 346 = 50, where plain division would give 49 and not
  // return to PixelOf's position.
  LONG_PTR offset = (static_cast<LONG_PTR>(std::clamp(pixel, first, last) - first) * span * 2 + (last - first)) /
                    (2 * (last - first));
  return min + offset;
}

RECT ThumbRect(HWND hwnd) {
  int at = PixelOf(hwnd, Get(hwnd, kPos));
  RECT r;
  GetClientRect(hwnd, &r);
  // At most kThumbBreadth, less on a thin bar so that 2 pixels stay free on both sides.
  int breadth = std::min(kThumbBreadth, static_cast<int>(Vertical(hwnd) ? r.right : r.bottom) - 4);
  if (Vertical(hwnd)) return RECT{2, at - kThumbLength / 2, 2 + breadth, at - kThumbLength / 2 + kThumbLength};
  return RECT{at - kThumbLength / 2, 2, at - kThumbLength / 2 + kThumbLength, 2 + breadth};
}

// The inner max keeps the bounds in order for clamp even when the maximum lies below the minimum;
// the position is then the minimum. An unchanged position causes no repaint, so callers that
// change the range must invalidate themselves.
void SetPos(HWND hwnd, LONG_PTR pos) {
  pos = std::clamp(pos, Get(hwnd, kMin), std::max(Get(hwnd, kMin), Get(hwnd, kMax)));
  if (pos == Get(hwnd, kPos)) return;
  Put(hwnd, kPos, pos);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The two thumb codes carry the position in the high word, which has 16 bits; the other codes
// travel alone. For a wider range the parent has to ask TBM_GETPOS.
void Notify(HWND hwnd, UINT code) {
  WPARAM w =
      code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? MAKEWPARAM(code, static_cast<int>(Get(hwnd, kPos))) : code;
  SendMessage(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, w, reinterpret_cast<LPARAM>(hwnd));
}

// Moves the thumb the way a key or a click in the channel asks and tells the parent.
void Step(HWND hwnd, UINT code) {
  LONG_PTR pos = Get(hwnd, kPos), line = Get(hwnd, kLine), page = Get(hwnd, kPage);
  switch (code) {
    case TB_LINEUP:
      pos -= line;
      break;
    case TB_LINEDOWN:
      pos += line;
      break;
    case TB_PAGEUP:
      pos -= page;
      break;
    case TB_PAGEDOWN:
      pos += page;
      break;
    case TB_TOP:
      pos = Get(hwnd, kMin);
      break;
    case TB_BOTTOM:
      pos = Get(hwnd, kMax);
      break;
    default:
      break;
  }
  // SetPos limits the sum: 95 plus a page of 20 ends at 100. The parent is told even if the thumb
  // was already at its end.
  SetPos(hwnd, pos);
  Notify(hwnd, code);
}

// Leaves code unset when it returns false, so callers must test the result first.
bool KeyCode(WPARAM key, UINT& code) {
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      code = TB_LINEUP;
      return true;
    case VK_RIGHT:
    case VK_DOWN:
      code = TB_LINEDOWN;
      return true;
    case VK_PRIOR:
      code = TB_PAGEUP;
      return true;
    case VK_NEXT:
      code = TB_PAGEDOWN;
      return true;
    case VK_HOME:
      code = TB_TOP;
      return true;
    case VK_END:
      code = TB_BOTTOM;
      return true;
    default:
      return false;
  }
}

int Along(HWND hwnd, LPARAM lParam) { return Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

void MouseDown(HWND hwnd, LPARAM lParam) {
  SetFocus(hwnd);
  // With the capture, the release reaches MouseUp even when the pointer has left the bar.
  SetCapture(hwnd);
  RECT thumb = ThumbRect(hwnd);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PtInRect(&thumb, p)) {
    // Pressing the thumb doesn't move it yet; MouseMove does, bringing the thumb's centre to the
    // pointer.
    Put(hwnd, kTracking, kThumb);
    return;
  }
  // Marked as paging so that MouseUp still sends TB_ENDTRACK. The page step is made once, on the
  // press, towards the pointer.
  Put(hwnd, kTracking, kPaging);
  Step(hwnd, Along(hwnd, lParam) < PixelOf(hwnd, Get(hwnd, kPos)) ? TB_PAGEUP : TB_PAGEDOWN);
}

void MouseMove(HWND hwnd, LPARAM lParam) {
  if (Get(hwnd, kTracking) != kThumb) return;
  LONG_PTR pos = PositionAt(hwnd, Along(hwnd, lParam));
  // Several pixels may map to one position; the parent hears of a drag only when the position
  // really changes.
  if (pos == Get(hwnd, kPos)) return;
  SetPos(hwnd, pos);
  Notify(hwnd, TB_THUMBTRACK);
}

void MouseUp(HWND hwnd) {
  auto tracking = Get(hwnd, kTracking);
  if (tracking == kNone) return;
  // Cleared before the capture is released and the parent is called, so a nested call during
  // either finds kNone and doesn't end the action twice.
  Put(hwnd, kTracking, kNone);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (tracking == kThumb) Notify(hwnd, TB_THUMBPOSITION);
  Notify(hwnd, TB_ENDTRACK);
}

void PaintTicks(HWND hwnd, HDC dc, const RECT& thumb) {
  auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  LONG_PTR freq = Get(hwnd, kFreq);
  // A frequency of 0 would keep the loop below from advancing, so it draws no ticks at all.
  if ((style & TBS_NOTICKS) || freq <= 0) return;
  bool vertical = style & TBS_VERT;
  // Before means above or left of the thumb, after means below or right. Without TBS_TOP or
  // TBS_BOTH the ticks go after.
  bool before = (style & TBS_TOP) || (style & TBS_BOTH), after = !(style & TBS_TOP) || (style & TBS_BOTH);
  LONG_PTR min = Get(hwnd, kMin), max = Get(hwnd, kMax);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  auto tick = [&](LONG_PTR pos, int from, int to) {
    int at = PixelOf(hwnd, pos);
    MoveToEx(dc, vertical ? from : at, vertical ? at : from, nullptr);
    LineTo(dc, vertical ? to : at, vertical ? at : to);
  };
  int low = vertical ? thumb.left : thumb.top, high = vertical ? thumb.right : thumb.bottom;
  // Stepping past the end is pulled back to max, so the last tick always marks the maximum: 0..100
  // by 30 gives 0, 30, 60, 90, 100.
  for (LONG_PTR pos = min;; pos += freq) {
    if (pos > max) pos = max;
    if (after) tick(pos, high + 2, high + 5);
    if (before) tick(pos, low - 5, low - 2);
    if (pos == max) break;
  }
  SelectObject(dc, old);
}

void Paint(HWND hwnd, HDC target) {
  TControlPaint paint(hwnd, target, WM_CTLCOLORSTATIC);
  HDC dc = paint.DC();
  RECT r = paint.Client();
  FillRect(dc, &r, paint.Brush());
  RECT thumb = ThumbRect(hwnd);
  int first, last;
  ChannelEnds(hwnd, first, last);
  bool vertical = Vertical(hwnd);
  // The channel is centred on the thumb, whose breadth varies with the bar, so the two stay in
  // line.
  int middle = vertical ? (thumb.left + thumb.right) / 2 : (thumb.top + thumb.bottom) / 2;
  RECT channel =
      vertical ? RECT{middle - 2, first - 2, middle + 2, last + 3} : RECT{first - 2, middle - 2, last + 3, middle + 2};
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
  PaintTicks(hwnd, dc, thumb);
  // The thumb comes after the channel and the ticks because it covers the channel.
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = thumb;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  if (GetFocus() == hwnd) {
    RECT focus = r;
    DrawFocusRect(dc, &focus);
  }
}

LRESULT TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // The minimum, position and tracking slots aren't set here; they are expected to start at 0.
      Put(hwnd, kMax, 100);
      Put(hwnd, kLine, 1);
      Put(hwnd, kPage, 20);
      Put(hwnd, kFreq, 1);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TBM_GETPOS:
      return Get(hwnd, kPos);
    case TBM_GETRANGEMIN:
      return Get(hwnd, kMin);
    case TBM_GETRANGEMAX:
      return Get(hwnd, kMax);
    case TBM_SETPOS:
      SetPos(hwnd, lParam);
      return 0;
    case TBM_SETRANGE:
      // Each word is read as signed 16 bits, so 0xFFF6 means -10. The position is then fitted to
      // the new range, and the repaint is asked for separately because SetPos skips it when the
      // position stays.
      Put(hwnd, kMin, static_cast<int16_t>(LOWORD(lParam)));
      Put(hwnd, kMax, static_cast<int16_t>(HIWORD(lParam)));
      SetPos(hwnd, Get(hwnd, kPos));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      Put(hwnd, msg == TBM_SETRANGEMIN ? kMin : kMax, lParam);
      Put(hwnd, kPos, std::clamp(Get(hwnd, kPos), Get(hwnd, kMin), std::max(Get(hwnd, kMin), Get(hwnd, kMax))));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_SETTICFREQ:
      Put(hwnd, kFreq, static_cast<LONG_PTR>(wParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_SETPAGESIZE:
    case TBM_SETLINESIZE: {
      Slot s = msg == TBM_SETPAGESIZE ? kPage : kLine;
      LONG_PTR old = Get(hwnd, s);
      Put(hwnd, s, lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return Get(hwnd, kPage);
    case TBM_GETLINESIZE:
      return Get(hwnd, kLine);
    case TBM_GETTHUMBRECT:
      *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd);
      return 0;
    case WM_KEYDOWN: {
      UINT code;
      if (KeyCode(wParam, code)) Step(hwnd, code);
      return 0;
    }
    case WM_KEYUP: {
      UINT code;
      // A held key repeats its step through WM_KEYDOWN; the release ends the whole run with one
      // TB_ENDTRACK.
      if (KeyCode(wParam, code)) Notify(hwnd, TB_ENDTRACK);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must page or grab like the
    // first.
    case WM_LBUTTONDBLCLK:
      MouseDown(hwnd, lParam);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(hwnd);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
    case WM_STYLECHANGED:
      InvalidateRect(hwnd, nullptr, FALSE);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct TTrackBarClass {
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &TrackBarProc;
};

}  // namespace

namespace user_internal {
// One extra value per Slot; Get and Put rely on that room.
void RegisterTrackBarClass() { RegisterControlClass(TRACKBAR_CLASS, ControlProc<TTrackBarClass>, kSlots); }
}  // namespace user_internal
