// The up-down control: two arrow buttons that step a position between a minimum and a maximum.
// Before each step the parent may refuse it (UDN_DELTAPOS); after it the parent hears a scroll
// message and a buddy window shows the number. The arrow keys step it in the buddy too.
#include <algorithm>
#include <string>

#include "platform/user/CommCtrl.h"
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

// Indexes into the window's extra values, where each control keeps its whole state. kSlots must
// stay last, since it is the count passed on at registration.
enum Slot { kMin, kMax, kPos, kBuddy, kIncrement, kPressed, kSlots };
enum Pressed { kNone, kUp, kDown };
constexpr const char* kBuddyProp = "TarvolinUpDownOfBuddy";
constexpr const char* kBuddyProcProp = "TarvolinUpDownBuddyProc";
constexpr UINT_PTR kRepeatTimer = 1;

LONG_PTR Get(HWND hwnd, Slot s) { return ExtraValue(hwnd, s); }
void Put(HWND hwnd, Slot s, LONG_PTR v) { SetExtraValue(hwnd, s, v); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
HWND Buddy(HWND hwnd) { return reinterpret_cast<HWND>(Get(hwnd, kBuddy)); }

// A comma goes in wherever the digits still to come are a multiple of three. 1234567 has seven
// digits, so commas fall before indexes 1 and 4, giving 1,234,567. The test i > 0 keeps 123456
// from starting with a comma.
std::string WithThousands(LONG_PTR value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

void ShowInBuddy(HWND hwnd) {
  HWND buddy = Buddy(hwnd);
  if (!buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return;
  LONG_PTR pos = Get(hwnd, kPos);
  std::string text = (Style(hwnd) & UDS_NOTHOUSANDS) ? std::to_string(pos) : WithThousands(pos);
  SetWindowText(buddy, text.c_str());
}

// The number the buddy shows now, which the user may have typed.
void ReadBuddy(HWND hwnd) {
  HWND buddy = Buddy(hwnd);
  if (!buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return;
  std::string text = GetWindowText(buddy);
  // Undoes the grouping of WithThousands; otherwise stoll would stop at the first comma and 1,234
  // would be rejected below.
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  try {
    size_t used = 0;
    long long v = std::stoll(text, &used);
    // The whole text must be a number: for "12a" used is 2 of 3 characters, so the stored position
    // stays. Empty or overflowing text throws and ends the same way. The number is stored as
    // typed, and Step applies the range.
    if (used == text.size()) Put(hwnd, kPos, static_cast<LONG_PTR>(v));
  } catch (const std::exception&) {
    // Not a number: the control keeps its own position.
  }
}

void Step(HWND hwnd, bool up) {
  ReadBuddy(hwnd);
  LONG_PTR min = Get(hwnd, kMin), max = Get(hwnd, kMax), pos = Get(hwnd, kPos);
  // A range given upside down steps the other way.
  LONG_PTR low = std::min(min, max), high = std::max(min, max);
  // Up moves towards max even when max is the smaller end. With min 100 and max 0, up gives -1
  // times the increment, so 50 becomes 49.
  int delta = static_cast<int>(Get(hwnd, kIncrement)) * ((up == (max >= min)) ? 1 : -1);
  LONG_PTR next = pos + delta;
  // With range 0 to 100, position 98 and increment 5, up gives 103. That is cut to 100, or with
  // UDS_WRAP goes to 0. iDelta below reports the real move, 2 or -98, not the increment.
  if (next > high || next < low) {
    if (!(Style(hwnd) & UDS_WRAP))
      next = std::clamp(next, low, high);
    else
      next = next > high ? low : high;
  }
  NMUPDOWN nm;
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), UDN_DELTAPOS};
  nm.iPos = static_cast<int>(pos);
  nm.iDelta = static_cast<int>(next - pos);
  // A non-zero answer from the parent refuses the step. The message is sent before anything is
  // stored or shown, so the parent still finds the old position while it decides.
  if (SendMessage(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return;
  Put(hwnd, kPos, next);
  // The buddy must be updated before the parent is told: a handler that asks for UDM_GETPOS32 goes
  // through ReadBuddy, which would put the old number back from a stale text.
  ShowInBuddy(hwnd);
  SendMessage(GetParent(hwnd), (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
              MAKEWPARAM(UD_SCROLLPOSITION, static_cast<int>(next)), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT BuddyProc(HWND buddy, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto upDown = static_cast<HWND>(GetProp(buddy, kBuddyProp));
  auto previous = reinterpret_cast<WNDPROC>(GetProp(buddy, kBuddyProcProp));
  // Only up and down are taken from the buddy, so left and right still reach its own procedure.
  if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(upDown)) {
    Step(upDown, wParam == VK_UP);
    return 0;
  }
  // The last message the buddy gets: its own procedure and properties are put back here. The local
  // copy of previous is still needed for the call below.
  if (msg == WM_NCDESTROY) {
    RemoveProp(buddy, kBuddyProp);
    RemoveProp(buddy, kBuddyProcProp);
    SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProc(previous, buddy, msg, wParam, lParam);
}

void ReleaseBuddy(HWND hwnd) {
  HWND buddy = Buddy(hwnd);
  // The property names the control that hooked the buddy. One attached without UDS_ARROWKEYS, or
  // hooked since by another up-down, is left alone.
  if (!buddy || !IsWindow(buddy) || GetProp(buddy, kBuddyProp) != hwnd) return;
  SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetProp(buddy, kBuddyProcProp)));
  RemoveProp(buddy, kBuddyProp);
  RemoveProp(buddy, kBuddyProcProp);
}

// Stands beside the buddy, which gives up the room; the arrow keys are caught in it.
void AttachBuddy(HWND hwnd, HWND buddy) {
  ReleaseBuddy(hwnd);
  Put(hwnd, kBuddy, reinterpret_cast<LONG_PTR>(buddy));
  if (!buddy) return;
  DWORD style = Style(hwnd);
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    RECT b, self;
    GetWindowRect(buddy, &b);
    GetWindowRect(hwnd, &self);
    // Only the buddy's rectangle is converted to parent coordinates, as MoveWindow expects; of the
    // control's own only the width is used. For a buddy from 10 to 110 and a width of 16, right
    // alignment leaves the buddy 10 to 94 and puts the control at 94 to 110.
    MapWindowPoints(nullptr, GetParent(buddy), reinterpret_cast<POINT*>(&b), 2);
    int width = self.right - self.left, height = b.bottom - b.top;
    bool right = style & UDS_ALIGNRIGHT;
    MoveWindow(buddy, right ? b.left : b.left + width, b.top, b.right - b.left - width, height, TRUE);
    MoveWindow(hwnd, right ? b.right - width : b.left, b.top, width, height, TRUE);
  }
  if (style & UDS_ARROWKEYS) {
    // Both properties must be in place before the procedure is swapped, because BuddyProc looks up
    // the previous procedure on every message.
    SetProp(buddy, kBuddyProp, hwnd);
    SetProp(buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtr(buddy, GWLP_WNDPROC)));
    SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
  }
  ShowInBuddy(hwnd);
}

// The up (or right) arrow takes the first half of the control.
void HalfRects(HWND hwnd, RECT& up, RECT& down) {
  RECT r;
  GetClientRect(hwnd, &r);
  up = down = r;
  // Horizontally, up is the right half and down the left. An odd size gives the extra pixel to the
  // second half: a height of 21 splits into 10 and 11.
  if (Style(hwnd) & UDS_HORZ) {
    down.right = up.left = r.right / 2;
  } else {
    up.bottom = down.top = r.bottom / 2;
  }
}

void PaintArrow(HDC dc, RECT r, bool up, bool horizontal, bool enabled) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A quarter of the shorter side, but at least 1 so that a tiny button still gets an arrow. A
  // half 16 wide and 10 high gives 2: the up arrow has its tip at (8, 3) and its base from (6, 5)
  // to (10, 5).
  int size = std::max(1, static_cast<int>(std::min(r.right - r.left, r.bottom - r.top)) / 4);
  POINT p[3];
  if (horizontal) {
    int tip = up ? cx + size / 2 + 1 : cx - size / 2 - 1, base = up ? tip - size : tip + size;
    p[0] = {tip, cy};
    p[1] = {base, cy - size};
    p[2] = {base, cy + size};
  } else {
    int tip = up ? cy - size / 2 - 1 : cy + size / 2 + 1, base = up ? tip + size : tip - size;
    p[0] = {cx, tip};
    p[1] = {cx - size, base};
    p[2] = {cx + size, base};
  }
  // System colour brushes belong to the system, so this one is deselected but not deleted.
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HGDIOBJ oldBrush = SelectObject(dc, ink);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, p, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void Paint(HWND hwnd, HDC target) {
  TControlPaint paint(hwnd, target, WM_CTLCOLORBTN);
  HDC dc = paint.DC();
  RECT halves[2];
  HalfRects(hwnd, halves[0], halves[1]);
  bool horizontal = Style(hwnd) & UDS_HORZ;
  for (int i = 0; i < 2; ++i) {
    RECT r = halves[i];
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    bool pressed = Get(hwnd, kPressed) == (i == 0 ? kUp : kDown);
    RECT edge = r;
    DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    PaintArrow(dc, r, i == 0, horizontal, IsWindowEnabled(hwnd));
  }
}

void Press(HWND hwnd, LPARAM lParam) {
  RECT up, down;
  HalfRects(hwnd, up, down);
  bool isUp = PtInRect(&up, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Anything outside the up half counts as down. The pressed slot also tells the timer which way
  // to repeat.
  Put(hwnd, kPressed, isUp ? kUp : kDown);
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  Step(hwnd, isUp);
  // Held down, it steps on, first after a pause.
  SetTimer(hwnd, kRepeatTimer, 400, nullptr);
}

void Unpress(HWND hwnd) {
  KillTimer(hwnd, kRepeatTimer);
  if (Get(hwnd, kPressed) == kNone) return;
  // Cleared before the capture is released, since ReleaseCapture sends WM_CAPTURECHANGED, which
  // comes back into this function and must stop at the check above.
  Put(hwnd, kPressed, kNone);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      Put(hwnd, kMax, 100);
      Put(hwnd, kIncrement, 1);
      return 0;
    case UDM_SETRANGE32:
      // The ends are kept in the order given, even upside down; the position is not touched.
      Put(hwnd, kMin, static_cast<int>(wParam));
      Put(hwnd, kMax, static_cast<int>(lParam));
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = static_cast<int>(Get(hwnd, kMin));
      if (lParam) *reinterpret_cast<int*>(lParam) = static_cast<int>(Get(hwnd, kMax));
      return 0;
    case UDM_SETPOS32: {
      LONG_PTR old = Get(hwnd, kPos);
      // The ends are sorted first because std::clamp needs low not above high. The parent is not
      // notified of a position set this way.
      LONG_PTR low = std::min(Get(hwnd, kMin), Get(hwnd, kMax)), high = std::max(Get(hwnd, kMin), Get(hwnd, kMax));
      Put(hwnd, kPos, std::clamp(static_cast<LONG_PTR>(static_cast<int>(lParam)), low, high));
      ShowInBuddy(hwnd);
      return old;
    }
    case UDM_GETPOS32:
      // Takes in what the user typed since the last step, so the answer matches the buddy.
      ReadBuddy(hwnd);
      return Get(hwnd, kPos);
    case UDM_SETBUDDY: {
      HWND old = Buddy(hwnd);
      AttachBuddy(hwnd, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return Get(hwnd, kBuddy);
    case UDM_SETACCEL:
      // Only the increment of the first entry is used, raised to at least 1 because 0 would make
      // the arrows do nothing.
      if (wParam > 0 && lParam) Put(hwnd, kIncrement, std::max(1u, reinterpret_cast<const UDACCEL*>(lParam)->nInc));
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT)
        Step(hwnd, wParam == VK_UP || wParam == VK_RIGHT);
      return 0;
    case WM_LBUTTONDOWN:
    // A quick second click can arrive as a double click and has to step as well.
    case WM_LBUTTONDBLCLK:
      Press(hwnd, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer && Get(hwnd, kPressed) != kNone) {
        // Setting the same timer id replaces the 400 ms pause with a 100 ms rhythm, so holding a
        // button steps at 0, 400, 500, 600 ms and so on.
        SetTimer(hwnd, kRepeatTimer, 100, nullptr);
        Step(hwnd, Get(hwnd, kPressed) == kUp);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      Unpress(hwnd);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kRepeatTimer);
      // Gives the buddy its own procedure back, as it may outlive this control.
      ReleaseBuddy(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct TUpDownClass {
  // The leading :: picks the function outside; inside the struct the plain name would mean this
  // member.
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &UpDownProc;
  static constexpr bool KeepsFont = false;
};

}  // namespace

namespace user_internal {
void RegisterUpDownClass() { RegisterControlClass(UPDOWN_CLASS, ControlProc<TUpDownClass>, kSlots); }
}  // namespace user_internal
