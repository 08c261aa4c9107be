// The progress bar: a sunken groove filled from its start in proportion to the position.
#include <algorithm>

#include "platform/user/CommCtrl.h"
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

// The bar's whole state sits in these per-window slots, reached through Get and Put. kSlots is the
// slot count given at registration, so a new slot must go before it.
enum Slot { kMin, kMax, kPos, kStep, kSlots };
constexpr int kBlock = 8;

LONG_PTR Get(HWND hwnd, Slot s) { return ExtraValue(hwnd, s); }
void Put(HWND hwnd, Slot s, LONG_PTR v) { SetExtraValue(hwnd, s, v); }

// Sets the position within the range; the answer is the previous one.
LRESULT SetPos(HWND hwnd, LONG_PTR pos) {
  LONG_PTR old = Get(hwnd, kPos);
  // std::clamp needs its low bound not above its high one, so an inverted range is treated as just
  // its minimum: 50 to 10 pins the position at 50.
  Put(hwnd, kPos, std::clamp(pos, Get(hwnd, kMin), std::max(Get(hwnd, kMin), Get(hwnd, kMax))));
  // No background erase is requested, because Paint fills the whole client area itself.
  if (Get(hwnd, kPos) != old) InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

LRESULT SetRange(HWND hwnd, LONG_PTR min, LONG_PTR max) {
  // The old limits are packed as 16-bit halves, minimum in the low word, so wider limits are cut
  // in this answer.
  LRESULT old = MAKELPARAM(static_cast<int>(Get(hwnd, kMin)), static_cast<int>(Get(hwnd, kMax)));
  Put(hwnd, kMin, min);
  Put(hwnd, kMax, max);
  SetPos(hwnd, Get(hwnd, kPos));
  // SetPos repaints only when the position moves, but a new range changes the filled share even if
  // it stays.
  InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

void Paint(HWND hwnd, HDC target) {
  TControlPaint paint(hwnd, target, WM_CTLCOLORSTATIC);
  HDC dc = paint.DC();
  RECT r = paint.Client();
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&r, -1, -1);
  LONG_PTR min = Get(hwnd, kMin), span = Get(hwnd, kMax) - min;
  // An empty or inverted range leaves the bare groove and keeps the division below from seeing
  // zero.
  if (span <= 0 || r.right <= r.left || r.bottom <= r.top) return;
  auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  bool vertical = style & PBS_VERTICAL;
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  // Multiplying first keeps the fraction: position 25 in 0 to 100 over 200 pixels gives 50.
  int filled = static_cast<int>((Get(hwnd, kPos) - min) * length / span);
  RECT bar = r;
  if (vertical)
    bar.top = r.bottom - filled;
  else
    bar.right = r.left + filled;
  if (style & PBS_SMOOTH) {
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    return;
  }
  // Blocks with a gap of two pixels; a block is shown only when it is full.
  for (int at = 0; at + kBlock <= filled; at += kBlock + 2) {
    // Vertical blocks stack up from the bottom. With 47 pixels filled, blocks start at 0, 10, 20
    // and 30; one at 40 would need 48.
    RECT block = vertical ? RECT{r.left, r.bottom - at - kBlock, r.right, r.bottom - at}
                          : RECT{r.left + at, r.top, r.left + at + kBlock, r.bottom};
    FillRect(dc, &block, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
}

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      Put(hwnd, kMax, 100);
      Put(hwnd, kStep, 10);
      return 0;
    case PBM_SETRANGE:
      // The casts keep the sign, so 0xFFF6 arrives as -10.
      return SetRange(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    case PBM_SETRANGE32:
      return SetRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      return wParam ? Get(hwnd, kMin) : Get(hwnd, kMax);
    case PBM_SETPOS:
      return SetPos(hwnd, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      // Unlike PBM_STEPIT, a move past either end stops there.
      return SetPos(hwnd, Get(hwnd, kPos) + static_cast<int>(wParam));
    case PBM_GETPOS:
      return Get(hwnd, kPos);
    case PBM_SETSTEP: {
      LONG_PTR old = Get(hwnd, kStep);
      Put(hwnd, kStep, static_cast<int>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      // Past the end it starts again from the beginning.
      LONG_PTR next = Get(hwnd, kPos) + Get(hwnd, kStep);
      // The overshoot carries over: in 0 to 100, 95 plus 10 becomes 5. Landing exactly on the
      // maximum stays there, so a full bar is shown before the wrap.
      if (next > Get(hwnd, kMax)) next = Get(hwnd, kMin) + (next - Get(hwnd, kMax));
      return SetPos(hwnd, next);
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct TProgressClass {
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &ProgressProc;
  static constexpr bool KeepsFont = false;
};

}  // namespace

namespace user_internal {
void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASS, ControlProc<TProgressClass>, kSlots); }
}  // namespace user_internal
