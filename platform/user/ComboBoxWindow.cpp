// The COMBOBOX class: a selection field with a drop-down LISTBOX and, for the drop-down style,
// an EDIT to type into (see StdControls.h for what it promises). The combo box keeps its items
// and its choice itself; the list window is made when the list first opens (most never do, and a
// page may hold thousands) and shows the combo box's own items.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/ListItems.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

constexpr int32_t kDefaultVisible = 8;
constexpr int32_t kEdge = 2;  // the sunken edge round the field

struct TComboState {
  TListItems Items;
  HWND Edit = nullptr, List = nullptr;  // no list until it first opens
  WNDPROC EditProc = nullptr;           // the edit's own procedure, under ours
  HFONT Font = nullptr;
  int32_t MinVisible = kDefaultVisible;
  int32_t ItemHeight = 0;  // of the list's items; 0: a line of the font
  int32_t Chosen = -1;     // the item the field shows, as last reported
  TTypeSearch Search;      // typing into a closed drop-down list
  bool Dropped = false, Focused = false, ButtonHeld = false;
  bool Filling = false;  // the combo box itself is setting the edit's text: the user did not edit
};

TComboState* State(HWND hwnd) { return ControlWindowState<TComboState>(hwnd); }
bool IsDropList(HWND hwnd) { return (WindowStyle(hwnd) & 3) == CBS_DROPDOWNLIST; }
void Notify(HWND hwnd, UINT code) { NotifyCommand(hwnd, GetParent(hwnd), code); }

LRESULT ToList(const TComboState& s, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessage(s.List, msg, wParam, lParam);
}
// The highlighted item: the open list's, else the chosen one.
int32_t Current(const TComboState& s) { return s.Dropped ? static_cast<int32_t>(ToList(s, LB_GETCURSEL)) : s.Chosen; }
int32_t Count(const TComboState& s) { return ItemCount(s.Items); }
// An item's index, or -1 for none, as a list answers a selection out of range.
int32_t ItemOrNone(const TComboState& s, int32_t index) {
  return ValidItem(s.Items, static_cast<WPARAM>(index)) ? index : -1;
}

std::string ItemText(const TComboState& s, int32_t index) {
  return ValidItem(s.Items, static_cast<WPARAM>(index)) ? s.Items[static_cast<size_t>(index)].Text : std::string();
}

int32_t ItemHeight(const TComboState& s) { return s.ItemHeight > 0 ? s.ItemHeight : FontLineHeight(s.Font); }

// The list window, made the first time it is needed; it shows the items the combo box keeps.
void MakeList(HWND hwnd, TComboState& s) {
  if (s.List) return;
  DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT;
  if (WindowStyle(hwnd) & CBS_SORT) listStyle |= LBS_SORT;
  s.List = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "LISTBOX", "", listStyle, 0, 0, 100, 100,
                          hwnd, nullptr, nullptr, &s.Items);
  // Owned by the combo box itself, not by its top-level window, so that the list reports to it.
  SetWindowLongPtr(s.List, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hwnd));
  if (s.Font) ToList(s, WM_SETFONT, reinterpret_cast<WPARAM>(s.Font), FALSE);
  if (s.ItemHeight > 0) ToList(s, LB_SETITEMHEIGHT, 0, s.ItemHeight);
}

RECT ButtonRect(HWND hwnd) {
  RECT c = ClientRectOf(hwnd);
  return {std::max<LONG>(kEdge, c.right - kEdge - GetSystemMetrics(SM_CXVSCROLL)), kEdge, c.right - kEdge,
          c.bottom - kEdge};
}

// The field shows the chosen item: in the edit, selected, or drawn by the combo box itself.
void ShowChosen(HWND hwnd, TComboState& s) {
  if (s.Edit) {
    std::string text = s.Chosen >= 0 ? ItemText(s, s.Chosen) : std::string();
    s.Filling = true;
    SetWindowText(s.Edit, text.c_str());
    s.Filling = false;
    SendMessage(s.Edit, EM_SETSEL, 0, -1);
  }
  InvalidateControl(hwnd);
}

// Makes `index` the chosen item, reporting a change as CBN_SELCHANGE.
void Choose(HWND hwnd, TComboState& s, int32_t index) {
  index = ItemOrNone(s, index);
  if (s.Dropped) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(index));
  if (index == s.Chosen) return;
  s.Chosen = index;
  ShowChosen(hwnd, s);
  Notify(hwnd, CBN_SELCHANGE);
}

void DropDown(HWND hwnd, TComboState& s) {
  if (s.Dropped) return;
  Notify(hwnd, CBN_DROPDOWN);
  MakeList(hwnd, s);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  auto itemHeight = static_cast<int32_t>(ToList(s, LB_GETITEMHEIGHT));
  int32_t rows = std::clamp(Count(s), 1, std::max(1, s.MinVisible));
  int32_t height = rows * itemHeight + 2;
  int32_t top = wr.bottom + height > GetSystemMetrics(SM_CYSCREEN) ? wr.top - height : wr.bottom;
  ToList(s, LB_SETCURSEL, static_cast<WPARAM>(s.Chosen));
  SetWindowPos(s.List, HWND_TOPMOST, wr.left, top, wr.right - wr.left, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ToList(s, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, s.Chosen - rows + 1)));
  s.Dropped = true;
  SetCapture(hwnd);
  InvalidateControl(hwnd);
}

// Closes the list; accepted, its highlighted item becomes the chosen one, else the choice stays.
void CloseUp(HWND hwnd, TComboState& s, bool accept) {
  if (!s.Dropped) return;
  int32_t highlighted = Current(s);
  s.Dropped = s.ButtonHeld = false;
  ShowWindow(s.List, SW_HIDE);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (accept) Choose(hwnd, s, highlighted);
  Notify(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(hwnd, CBN_CLOSEUP);
  InvalidateControl(hwnd);
}

// Where a point of the combo box lies in the list's client area, and whether it is inside it.
bool InList(HWND hwnd, const TComboState& s, POINT& p) {
  if (!s.Dropped) return false;
  MapWindowPoints(hwnd, s.List, &p, 1);
  RECT r = ClientRectOf(s.List);
  return p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom;
}

// A double click is a click: the field drops its list or closes it alike.
void MouseDown(HWND hwnd, TComboState& s, LPARAM lParam, bool) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT client = ClientRectOf(hwnd);
  bool onCombo = PtInRect(&client, p);
  if (s.Dropped) {
    if (!InList(hwnd, s, p)) CloseUp(hwnd, s, onCombo);
    return;
  }
  SetFocus(s.Edit ? s.Edit : hwnd);
  RECT button = ButtonRect(hwnd);
  if (IsDropList(hwnd) || PtInRect(&button, p)) {
    DropDown(hwnd, s);
    s.ButtonHeld = true;
  }
}

void MouseMove(HWND hwnd, TComboState& s, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (!InList(hwnd, s, p)) return;
  LRESULT at = ToList(s, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  if (HIWORD(at) == 0 && LOWORD(at) != Current(s)) ToList(s, LB_SETCURSEL, LOWORD(at));
}

void MouseUp(HWND hwnd, TComboState& s, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (InList(hwnd, s, p)) {
    MouseMove(hwnd, s, lParam);
    CloseUp(hwnd, s, true);
  }
  s.ButtonHeld = false;  // released over the field: the list stays open for a click
}

// Keys of the combo box, or of its edit passed on; true when the key was used.
bool KeyDown(HWND hwnd, TComboState& s, WPARAM key, bool alt) {
  bool toggle = key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP));
  if (toggle) {
    if (s.Dropped)
      CloseUp(hwnd, s, true);
    else
      DropDown(hwnd, s);
    return true;
  }
  if (s.Dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
    CloseUp(hwnd, s, key == VK_RETURN);
    return true;
  }
  int32_t from = Current(s), page = std::max(1, s.MinVisible - 1), last = Count(s) - 1;
  int32_t to = from;
  if (key == VK_DOWN || (key == VK_RIGHT && IsDropList(hwnd))) to = from + 1;
  if (key == VK_UP || (key == VK_LEFT && IsDropList(hwnd))) to = std::max(0, from - 1);
  if (key == VK_NEXT) to = from + page;
  if (key == VK_PRIOR) to = std::max(0, from - page);
  if (IsDropList(hwnd) && key == VK_HOME) to = 0;
  if (IsDropList(hwnd) && key == VK_END) to = last;
  if (to == from || last < 0) return key == VK_DOWN || key == VK_UP || key == VK_NEXT || key == VK_PRIOR;
  Choose(hwnd, s, std::min(to, last));
  return true;
}

// The edit of a drop-down combo box hands the keys that move through the list to the combo box.
LRESULT EditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(edit);
  TComboState* s = State(combo);
  bool listKey = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_F4 ||
                 wParam == VK_RETURN || wParam == VK_ESCAPE;
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && listKey && KeyDown(combo, *s, wParam, msg == WM_SYSKEYDOWN))
    return 0;
  if (msg == WM_CHAR && (wParam == '\r' || wParam == 0x1B)) return 0;
  return CallWindowProc(s->EditProc, edit, msg, wParam, lParam);
}

void LayoutEdit(HWND hwnd, const TComboState& s) {
  if (!s.Edit) return;
  RECT c = ClientRectOf(hwnd), b = ButtonRect(hwnd);
  MoveWindow(s.Edit, kEdge + 1, kEdge + 1, std::max<LONG>(0, b.left - kEdge - 2),
             std::max<LONG>(0, c.bottom - 2 * kEdge - 2), TRUE);
}

// The field is as high as a line of the font and the room round it.
void FitHeight(HWND hwnd, const TComboState& s) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, FontLineHeight(s.Font) + 2 * kEdge + 4,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawButton(HWND hwnd, const TComboState& s, HDC dc) {
  RECT b = ButtonRect(hwnd);
  FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &b, s.Dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // A down-pointing triangle of four rows, 7 pixels wide at the top.
  HBRUSH arrow = GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  int32_t x = (b.left + b.right) / 2 - 3, y = (b.top + b.bottom) / 2 - 2;
  for (int32_t row = 0; row < 4; ++row) {
    RECT line{x + row, y + row, x + 7 - row, y + row + 1};
    FillRect(dc, &line, arrow);
  }
}

void DrawChosenText(HWND hwnd, const TComboState& s, HDC dc) {
  RECT c = ClientRectOf(hwnd), b = ButtonRect(hwnd);
  RECT field{kEdge + 1, kEdge + 1, b.left - 1, c.bottom - kEdge - 1};
  bool highlight = s.Focused && !s.Dropped;
  if (highlight) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  std::string text = s.Chosen >= 0 ? ItemText(s, s.Chosen) : std::string();
  RECT r{field.left + 2, field.top, field.right, field.bottom};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (highlight) DrawFocusRect(dc, &field);
}

void Paint(HWND hwnd, const TComboState& s, HDC dc) {
  int saved = SaveDC(dc);
  TFontDC font(dc, s.Font);
  HBRUSH brush = AskControlColor(hwnd, GetParent(hwnd), IsDropList(hwnd) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT, dc);
  RECT c = ClientRectOf(hwnd);
  FillRect(dc, &c, brush);
  DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
  if (IsDropList(hwnd)) DrawChosenText(hwnd, s, dc);
  DrawButton(hwnd, s, dc);
  RestoreDC(dc, saved);
}

// WS_VSCROLL asks for a scroll bar in the drop-down list, which has one anyway; the box itself
// shows none beside its button. Taken away before its frame is first worked out, the box is not
// made with a bar and then framed anew without it.
TComboState* NewState(HWND hwnd, const CREATESTRUCT&) {
  if (auto w = Find(hwnd)) {
    auto lock = Locked();
    w->style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
  }
  return new TComboState;
}

void Create(HWND hwnd, TComboState& s) {
  DWORD style = WindowStyle(hwnd);
  if (!IsDropList(hwnd)) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
    s.Edit = CreateWindowEx(0, "EDIT", "", editStyle, 0, 0, 10, 10, hwnd,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboEditId)), nullptr, nullptr);
    s.EditProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(s.Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
  }
  FitHeight(hwnd, s);
  LayoutEdit(hwnd, s);
}

// What the edit and the list tell the combo box becomes what the combo box tells its parent.
void ChildCommand(HWND hwnd, TComboState& s, WPARAM wParam, LPARAM lParam) {
  auto from = reinterpret_cast<HWND>(lParam);
  UINT code = HIWORD(wParam);
  if (from == s.List && code == LBN_SELCHANGE && !s.Dropped)
    Choose(hwnd, s, static_cast<int32_t>(ToList(s, LB_GETCURSEL)));
  if (from != s.Edit) return;
  if (code == EN_CHANGE && !s.Filling) Notify(hwnd, CBN_EDITCHANGE);
  if (code == EN_UPDATE && !s.Filling) Notify(hwnd, CBN_EDITUPDATE);
  if (code == EN_SETFOCUS) Notify(hwnd, CBN_SETFOCUS);
  if (code == EN_KILLFOCUS) {
    CloseUp(hwnd, s, false);
    Notify(hwnd, CBN_KILLFOCUS);
  }
}

// A colour question of a child goes to the parent as the combo box's own.
LRESULT ChildColor(HWND hwnd, UINT msg, WPARAM dc) {
  return reinterpret_cast<LRESULT>(AskControlColor(hwnd, GetParent(hwnd), msg, reinterpret_cast<HDC>(dc)));
}

LRESULT TextMessage(HWND hwnd, TComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (s.Edit) {
    s.Filling = msg == WM_SETTEXT;
    LRESULT result = SendMessage(s.Edit, msg, wParam, lParam);
    s.Filling = false;
    return result;
  }
  if (msg == WM_SETTEXT) {
    int32_t found = FindListItem(s.Items, -1, reinterpret_cast<const char*>(lParam), true);
    if (s.Dropped) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(found));
    s.Chosen = found;
    InvalidateControl(hwnd);
    return found < 0 ? CB_ERR : TRUE;
  }
  std::string text = s.Chosen >= 0 ? ItemText(s, s.Chosen) : std::string();
  if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
  return CopyWindowText(text, wParam, lParam);
}

LRESULT SelectionMessage(HWND hwnd, TComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_SETCURSEL:
      s.Chosen = ItemOrNone(s, static_cast<int32_t>(wParam));
      if (s.Dropped) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(s.Chosen));
      ShowChosen(hwnd, s);
      return s.Chosen < 0 ? CB_ERR : s.Chosen;
    case CB_GETCURSEL:
      return Current(s);
    case CB_SELECTSTRING: {
      int32_t found = FindListItem(s.Items, static_cast<int32_t>(wParam), reinterpret_cast<const char*>(lParam), false);
      if (found < 0) return CB_ERR;
      SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam)
        DropDown(hwnd, s);
      else
        CloseUp(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s.Dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      MakeList(hwnd, s);
      GetWindowRect(s.List, r);
      return TRUE;
    }
    case CB_SETMINVISIBLE:
      if (static_cast<int32_t>(wParam) < 1) return FALSE;
      s.MinVisible = static_cast<int32_t>(wParam);
      return TRUE;
    case CB_GETMINVISIBLE:
      return s.MinVisible;
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
    case CB_LIMITTEXT:
      if (!s.Edit) return CB_ERR;
      if (msg == CB_SETEDITSEL)
        return SendMessage(s.Edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lParam))),
                           static_cast<int16_t>(HIWORD(lParam)));
      return SendMessage(s.Edit, msg == CB_GETEDITSEL ? EM_GETSEL : EM_LIMITTEXT, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The messages that change the items go to the list while it is open, so that it keeps its
// highlight and view in step; a closed list is set anew when it opens.
LRESULT Insert(HWND hwnd, TComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto index = static_cast<int32_t>(msg == CB_ADDSTRING ? -1 : static_cast<int32_t>(wParam));
  if (index > Count(s)) return CB_ERR;
  int32_t at;
  if (s.Dropped)
    at = static_cast<int32_t>(ToList(s, msg == CB_ADDSTRING ? LB_ADDSTRING : LB_INSERTSTRING, wParam, lParam));
  else
    at = InsertListItem(s.Items, index, reinterpret_cast<const char*>(lParam),
                        msg == CB_ADDSTRING && (WindowStyle(hwnd) & CBS_SORT));
  if (at <= s.Chosen) ++s.Chosen;  // the choice stays with its item
  return at;
}

LRESULT Delete(HWND hwnd, TComboState& s, WPARAM wParam) {
  if (!ValidItem(s.Items, wParam)) return CB_ERR;
  auto index = static_cast<int32_t>(wParam);
  if (s.Dropped)
    ToList(s, LB_DELETESTRING, wParam);
  else
    s.Items.erase(s.Items.begin() + index);
  if (index <= s.Chosen) {
    s.Chosen = index == s.Chosen ? -1 : s.Chosen - 1;
    InvalidateControl(hwnd);
  }
  return Count(s);
}

LRESULT ItemMessage(HWND hwnd, TComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
      return Insert(hwnd, s, msg, wParam, lParam);
    case CB_DELETESTRING:
      return Delete(hwnd, s, wParam);
    case CB_GETCOUNT:
      return Count(s);
    case CB_GETLBTEXT:
      return CopyListItemText(s.Items, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return ValidItem(s.Items, wParam) ? static_cast<LRESULT>(s.Items[wParam].Text.size()) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      int32_t found = FindListItem(s.Items, static_cast<int32_t>(wParam), reinterpret_cast<const char*>(lParam),
                                   msg == CB_FINDSTRINGEXACT);
      return found < 0 ? CB_ERR : found;
    }
    case CB_GETITEMDATA:
      return ValidItem(s.Items, wParam) ? static_cast<LRESULT>(s.Items[wParam].Data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!ValidItem(s.Items, wParam)) return CB_ERR;
      s.Items[wParam].Data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_RESETCONTENT:
      if (s.Dropped)
        ToList(s, LB_RESETCONTENT);
      else
        s.Items.clear();
      s.Chosen = -1;
      ShowChosen(hwnd, s);
      return CB_OKAY;
    case CB_SETITEMHEIGHT:
      if (static_cast<int32_t>(wParam) == -1) return CB_ERR;  // the field follows the font
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
      s.ItemHeight = LOWORD(lParam);
      if (s.List) ToList(s, LB_SETITEMHEIGHT, 0, lParam);
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      return static_cast<int32_t>(wParam) == -1 ? ClientRectOf(hwnd).bottom : ItemHeight(s);
    default:
      return SelectionMessage(hwnd, s, msg, wParam, lParam);
  }
}

void Focus(HWND hwnd, TComboState& s, bool focused) {
  if (focused && s.Edit) {
    SetFocus(s.Edit);  // the edit reports the focus
    return;
  }
  if (s.Edit) return;
  s.Focused = focused;
  if (!focused) CloseUp(hwnd, s, false);
  InvalidateControl(hwnd);
  Notify(hwnd, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

void FontChanged(HWND hwnd, TComboState& s, HFONT font, LPARAM redraw) {
  s.Font = font;
  s.ItemHeight = 0;  // the items follow the new font, as the list's own do
  auto wParam = reinterpret_cast<WPARAM>(font);
  if (s.Edit) SendMessage(s.Edit, WM_SETFONT, wParam, redraw);
  if (s.List) SendMessage(s.List, WM_SETFONT, wParam, redraw);
  FitHeight(hwnd, s);
}

void Enabled(HWND, TComboState& s, bool enabled) {
  if (s.Edit) EnableWindow(s.Edit, enabled ? TRUE : FALSE);
}

// Typing finds an item: in the open list, else it is chosen at once.
void TypeToFind(HWND hwnd, TComboState& s, WPARAM c, LPARAM lParam) {
  if (s.Dropped) {
    ToList(s, WM_CHAR, c, lParam);
    return;
  }
  int32_t found = s.Search.Type(s.Items, static_cast<char32_t>(c), s.Chosen, s.Chosen < 0);
  if (found >= 0) Choose(hwnd, s, found);
}

LRESULT HandleMessage(HWND hwnd, TComboState& state, UINT msg, WPARAM wParam, LPARAM lParam) {
  TComboState* s = &state;
  switch (msg) {
    case WM_CREATE:
      Create(hwnd, *s);
      return 0;
    case WM_DESTROY:
      if (s->List) DestroyWindow(s->List);  // a popup, not a child: it goes with us only when we take it
      return 0;
    case WM_SIZE:
      LayoutEdit(hwnd, *s);
      InvalidateControl(hwnd);
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return TextMessage(hwnd, *s, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!KeyDown(hwnd, *s, wParam, msg == WM_SYSKEYDOWN)) return DefWindowProc(hwnd, msg, wParam, lParam);
      return 0;
    case WM_CHAR:
      if (!s->Edit && wParam > ' ') TypeToFind(hwnd, *s, wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      if (s->Dropped && reinterpret_cast<HWND>(lParam) != hwnd) CloseUp(hwnd, *s, false);
      return 0;
    case WM_COMMAND:
      ChildCommand(hwnd, *s, wParam, lParam);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ChildColor(hwnd, msg, wParam);
    case CB_SETMINVISIBLE:
    case CB_GETMINVISIBLE:
      return ItemMessage(hwnd, *s, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct TComboBoxClass {
  using State = TComboState;
  static constexpr auto Create = &NewState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &HandleMessage;
  static constexpr auto Focus = &::Focus;
  static constexpr auto Enabled = &::Enabled;
  static constexpr auto FontChanged = &::FontChanged;
  static constexpr auto MouseDown = &::MouseDown;
  static constexpr auto MouseMove = &::MouseMove;
  static constexpr auto MouseUp = &::MouseUp;
  static constexpr UINT FirstClassMessage = CB_GETEDITSEL, LastClassMessage = CB_FINDSTRINGEXACT;
  static constexpr auto ClassMessage = &ItemMessage;
};

}  // namespace

namespace user_internal {
void RegisterComboBoxClass() { RegisterControlClass("COMBOBOX", &ControlProc<TComboBoxClass>, 1); }
}  // namespace user_internal
