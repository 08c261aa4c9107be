// The BUTTON class: push buttons, check boxes, radio buttons and group boxes in the classic
// look. The check state, the pushed look and the focus live in the window's extra bytes.
#include <algorithm>

#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

// The state word holds the check in bits 0 and 1 (0, 1 or 2) and the pushed look in BST_PUSHED, so
// a checked button held down has 1 | 4 = 5. The focus is not stored: BM_GETSTATE and Paint ask
// GetFocus.
constexpr int kStateSlot = 0;
constexpr int kBoxSize = 13;

DWORD Kind(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK; }
UINT State(HWND hwnd) { return static_cast<UINT>(ExtraValue(hwnd, kStateSlot)); }

// An unchanged state returns early, so key repeats and mouse moves during a press cause no
// repaints. What the state word does not show, such as focus or style, needs its own
// InvalidateRect.
void SetState(HWND hwnd, UINT state) {
  if (state == State(hwnd)) return;
  SetExtraValue(hwnd, kStateSlot, static_cast<LONG_PTR>(state));
  InvalidateRect(hwnd, nullptr, FALSE);
}

bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

void SetCheck(HWND hwnd, UINT check) {
  DWORD kind = Kind(hwnd);
  if (!IsRadio(kind) && !IsCheck(kind)) return;
  // Kinds without a third state show an indeterminate check as checked.
  if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
  // Only the two check bits are replaced, so a button held down stays pushed. The limit of 2 keeps
  // a larger value out of the pushed bit.
  SetState(hwnd, (State(hwnd) & ~3u) | std::min(check, 2u));
}

// Siblings in the order they were made: each new window goes on top of the earlier ones.
HWND Earlier(HWND w) { return GetWindow(w, GW_HWNDNEXT); }
HWND Later(HWND w) { return GetWindow(w, GW_HWNDPREV); }

// The automatic kinds change their own check; an automatic radio button clears the other
// automatic radio buttons of its group (from a WS_GROUP sibling up to the next one).
void AutoCheck(HWND hwnd) {
  DWORD kind = Kind(hwnd);
  UINT check = State(hwnd) & 3u;
  if (kind == BS_AUTOCHECKBOX) SetCheck(hwnd, check ? BST_UNCHECKED : BST_CHECKED);
  // Goes round unchecked, checked, indeterminate: 0, 1, 2 and back to 0.
  if (kind == BS_AUTO3STATE) SetCheck(hwnd, (check + 1) % 3);
  if (kind != BS_AUTORADIOBUTTON) return;
  // Walks back to the sibling that opens the group, or to the oldest one when none has WS_GROUP.
  // With A (WS_GROUP), B and C (WS_GROUP), a click on B starts at A, clears it and stops at C.
  HWND first = hwnd;
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP) && Earlier(first)) first = Earlier(first);
  for (HWND w = first; w; w = Later(w)) {
    if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
    if (w != hwnd && Kind(w) == BS_AUTORADIOBUTTON && GetClassName(w) == GetClassName(hwnd)) SetCheck(w, BST_UNCHECKED);
  }
  SetCheck(hwnd, BST_CHECKED);
}

// The check changes before the parent hears of the click, so a BM_GETCHECK from its handler gets
// the new value.
void Clicked(HWND hwnd) {
  AutoCheck(hwnd);
  NotifyParent(hwnd, BN_CLICKED);
}

// Lets the button go; a click when it was still pushed. The pushed look goes first, as releasing
// the capture tells the button again.
void Release(HWND hwnd, bool click) {
  // The old pushed look must be read before it is cleared. ReleaseCapture may bring
  // WM_CAPTURECHANGED, which calls this method again without a click; by then the state is clear,
  // so the click is reported once, from here.
  bool wasPushed = State(hwnd) & BST_PUSHED;
  SetState(hwnd, State(hwnd) & ~BST_PUSHED);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (click && wasPushed) Clicked(hwnd);
}

// The radio buttons among the siblings, in order: arrow keys move between them.
void MoveToRadio(HWND hwnd, bool forward) {
  std::vector<HWND> radios;
  // The bottom of the z-order is the oldest sibling, so going up from there lists the buttons in
  // creation order. The button itself is listed whatever its condition, so the search below finds
  // it.
  for (HWND w = GetWindow(hwnd, GW_HWNDLAST); w; w = Later(w))
    if (w == hwnd ||
        (IsRadio(Kind(w)) && IsWindowVisible(w) && IsWindowEnabled(w) && GetClassName(w) == GetClassName(hwnd)))
      radios.push_back(w);
  if (radios.size() < 2) return;
  auto n = static_cast<ptrdiff_t>(radios.size());
  ptrdiff_t i = std::find(radios.begin(), radios.end(), hwnd) - radios.begin();
  // Wraps at both ends. Adding n keeps the remainder from being negative: with three buttons,
  // going back from index 0 gives (-1 + 3) % 3 = 2.
  HWND next = radios[static_cast<size_t>(((forward ? i + 1 : i - 1) % n + n) % n)];
  SetFocus(next);
  // The click checks the new button, clears the others of its group if it is automatic, and
  // notifies the parent.
  SendMessage(next, BM_CLICK, 0, 0);
}

void PaintPush(HDC dc, RECT r, UINT state, DWORD kind, bool focused) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // The dark outline marks the default or focused button; the rectangle shrinks by one pixel so
  // that the edge is drawn inside it.
  if (kind == BS_DEFPUSHBUTTON || focused) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (state & BST_PUSHED) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  }
}

void PaintMark(HDC dc, RECT box, DWORD kind, UINT check, bool enabled) {
  if (IsRadio(kind)) {
    SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (check) {
      SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 3, box.bottom - 3);
    }
    return;
  }
  // BF_ADJUST shrinks the copy to the inside of the sunken edge, so the fill leaves the edge
  // intact.
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &edge, GetSysColorBrush(enabled && check != BST_INDETERMINATE ? COLOR_WINDOW : COLOR_BTNFACE));
  if (!check) return;
  // A tick of three rows, from the left third down and up to the right.
  TSelectOwned pen(
      dc,
      CreatePen(PS_SOLID, 1, GetSysColor(check == BST_INDETERMINATE || !enabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
  for (int row = 0; row < 3; ++row) {
    // For a box at (0, 0) the first row runs from (3, 5) down to (5, 7) and up towards (10, 2).
    // LineTo leaves out its end point, so the last pixel is (9, 3). The next two rows repeat this
    // one pixel lower each.
    MoveToEx(dc, box.left + 3, box.top + 5 + row, nullptr);
    LineTo(dc, box.left + 5, box.top + 7 + row);
    LineTo(dc, box.left + 10, box.top + 2 + row);
  }
}

// Where the text sits across its room: BS_LEFT, BS_RIGHT or BS_CENTER; without one, push
// buttons centre it and the others start it beside the box.
UINT TextAcross(DWORD style, DWORD kind) {
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask as well as a value.
  switch (style & BS_CENTER) {
    case BS_LEFT:
      return DT_LEFT;
    case BS_RIGHT:
      return DT_RIGHT;
    case BS_CENTER:
      return DT_CENTER;
    default:
      return IsPush(kind) ? DT_CENTER : DT_LEFT;
  }
}

// The rectangle the text takes inside its room, for the focus frame around it.
RECT TextBounds(HDC dc, const std::string& text, RECT room, UINT format) {
  RECT bounds = room;
  // The alignment flags are removed so that the text is measured from the room's top left corner;
  // the lines below then place it. A 40 pixel text centred in a room 100 wide starts 30 pixels in.
  DrawText(dc, text.c_str(), -1, &bounds, (format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER)) | DT_CALCRECT);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (format & DT_RIGHT) bounds.left = room.right - width;
  if (format & DT_CENTER) bounds.left = room.left + (room.right - room.left - width) / 2;
  // Vertical centring applies to single lines only, so wrapped text keeps the top of the room.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) bounds.top = room.top + (room.bottom - room.top - height) / 2;
  bounds.right = bounds.left + width;
  bounds.bottom = bounds.top + height;
  return bounds;
}

void PaintGroupBox(HDC dc, RECT r, const std::string& text, bool enabled) {
  SIZE size{0, 0};
  GetTextExtentPoint32(dc, "0", 1, &size);
  // The frame starts half a text line down, so its top edge runs through the middle of the
  // caption: with 16 pixel text, at 8.
  RECT frame{r.left, r.top + size.cy / 2, r.right, r.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  RECT label{r.left + 8, r.top, r.right - 8, r.top + size.cy};
  RECT measure = label;
  DrawText(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  // The frame is blanked behind the caption, with a pixel to spare on each side but no further
  // than the label's room. The fill uses the background colour that Paint has set.
  RECT gap{label.left - 1, label.top, std::min(label.right, measure.right + 1), label.bottom};
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &gap, "", 0, nullptr);
  DrawControlText(dc, text, label, DT_SINGLELINE | DT_LEFT, enabled);
}

void Paint(HWND hwnd, HDC target) {
  TControlPaint paint(hwnd, target, WM_CTLCOLORBTN);
  HDC dc = paint.DC();
  RECT r = paint.Client();
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD kind = style & BS_TYPEMASK;
  UINT state = State(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  bool focused = GetFocus() == hwnd;
  std::string text = GetWindowText(hwnd);
  if (kind == BS_GROUPBOX) {
    FillRect(dc, &r, paint.Brush());
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    PaintGroupBox(dc, r, text, enabled);
    return;
  }
  RECT textRect = r;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (IsPush(kind)) {
    PaintPush(dc, r, state, kind, focused);
    InflateRect(&textRect, -4, -4);
    // Text moves one pixel right and down with the press, while the focus frame stays put.
    if (state & BST_PUSHED) OffsetRect(&textRect, 1, 1);
  } else {
    FillRect(dc, &r, paint.Brush());
    bool leftText = style & BS_LEFTTEXT;
    int top = (r.bottom - kBoxSize) / 2;
    int left = leftText ? r.right - kBoxSize : 0;
    // The box is centred in height: in a client area 21 high it starts at (21 - 13) / 2 = 4. The
    // text gives up 17 pixels on the box's side, the last 4 as a gap.
    PaintMark(dc, RECT{left, top, left + kBoxSize, top + kBoxSize}, kind, state & 3u, enabled);
    if (leftText)
      textRect.right -= kBoxSize + 4;
    else
      textRect.left += kBoxSize + 4;
    if (style & BS_MULTILINE) format = DT_WORDBREAK | DT_VCENTER;
  }
  format |= TextAcross(style, kind);
  DrawControlText(dc, text, textRect, format, enabled);
  if (!focused) return;
  RECT focus = r;
  if (IsPush(kind)) {
    InflateRect(&focus, -4, -4);
  } else {
    // Boxes and radio buttons get the focus frame around their text, so it must be measured with
    // the format used for drawing.
    focus = TextBounds(dc, text, textRect, format);
    InflateRect(&focus, 1, 1);
  }
  DrawFocusRect(dc, &focus);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD kind = Kind(hwnd);
  switch (msg) {
    case WM_GETDLGCODE:
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      return IsPush(kind) ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON : DLGC_BUTTON;
    case BM_GETCHECK:
      return State(hwnd) & 3u;
    case BM_SETCHECK:
      SetCheck(hwnd, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE:
      return State(hwnd) | (GetFocus() == hwnd ? BST_FOCUS : 0u);
    case BM_SETSTATE:
      SetState(hwnd, wParam ? State(hwnd) | BST_PUSHED : State(hwnd) & ~BST_PUSHED);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits are exchanged; the other style bits, such as WS_GROUP, stay as they
      // are.
      SetWindowLong(hwnd, GWL_STYLE,
                    static_cast<LONG>((GetWindowLong(hwnd, GWL_STYLE) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      // A click by message skips the pushed look but changes the check and notifies the parent as
      // a mouse click does.
      if (IsWindowEnabled(hwnd) && kind != BS_GROUPBOX) Clicked(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as a further press, so the second of two quick clicks is not lost.
    case WM_LBUTTONDBLCLK:
      if (kind == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      SetCapture(hwnd);
      SetState(hwnd, State(hwnd) | BST_PUSHED);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        // During capture the pointer may be left of or above the window, so the coordinates are
        // read as signed. Leaving the button lifts the pushed look, and letting go outside then
        // makes no click.
        bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SetState(hwnd, inside ? State(hwnd) | BST_PUSHED : State(hwnd) & ~BST_PUSHED);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) Release(hwnd, true);
      return 0;
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
      // Losing capture or focus cancels the press without a click. The repaint is asked for
      // separately because the focus frame is no part of the state.
      Release(hwnd, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && kind != BS_GROUPBOX) SetState(hwnd, State(hwnd) | BST_PUSHED);
      if (IsRadio(kind) && (wParam == VK_DOWN || wParam == VK_RIGHT)) MoveToRadio(hwnd, true);
      if (IsRadio(kind) && (wParam == VK_UP || wParam == VK_LEFT)) MoveToRadio(hwnd, false);
      return 0;
    case WM_KEYUP:
      // The click comes when the space bar is let go, and only if the press was not cancelled in
      // between.
      if (wParam == VK_SPACE) Release(hwnd, true);
      return 0;
    case WM_SETTEXT:
      return DefWindowProcAndRedraw(hwnd, msg, wParam, lParam, FALSE);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct TButtonClass {
  // The leading colons pick the paint function outside the struct; the plain name would mean the
  // member being defined.
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &ButtonProc;
};

}  // namespace

namespace user_internal {
void RegisterButtonClass() { RegisterControlClass("BUTTON", ControlProc<TButtonClass>, 1); }
}  // namespace user_internal
