// The LISTBOX class: a list of strings with selection, owner drawing, search by typing and
// scrolling (see StdControls.h for what it promises).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/ListItems.h"

using namespace user_internal;

namespace {

// Runs a list box window: it keeps the items and selection, turns keys, mouse and messages into
// changes of them, and paints the visible part. TListBoxClass names the handlers for ControlProc,
// and they share one TListState per window. Class messages enter at ListMessage, and those it does
// not handle pass to ItemMessage, then SelectionMessage, then DefWindowProc. User input ends in
// MoveTo, Click or MouseDrag, which notify the parent; messages that set the selection change it
// silently. Scrolling goes through SetTop, which keeps the top index in range, and SyncScrollBar
// derives the scroll bar from the resulting state.
constexpr int32_t kDefaultColumnWidth = 100;

struct TListState {
  // A combo box's drop-down list shows the items its combo box keeps; another list keeps its own.
  explicit TListState(TListItems* lent) : Items(lent ? *lent : Own) {}
  // Items may refer to this object's own Own, so a copy would go on using the list of the object
  // it came from.
  TListState(const TListState&) = delete;
  TListState& operator=(const TListState&) = delete;
  TListItems Own;
  TListItems& Items;
  int32_t Top = 0;
  // Stays -1 while nothing is selected. Multi-selection lists ignore it and use the Selected flag
  // of each item instead.
  int32_t Current = -1;  // the selected item of a single-selection list
  // Is 0 in an empty list too, so check that the item exists before using it as an index.
  int32_t Caret = 0;     // the item with the focus rectangle
  int32_t Anchor = 0;    // where a Shift range starts
  // PerColumn and ItemFromPoint divide by this, so it must never become zero.
  int32_t ItemHeight = 13;
  int32_t ColumnWidth = kDefaultColumnWidth;
  int32_t HorizontalExtent = 0;
  std::vector<int> TabStops;  // in pixels
  HFONT Font = nullptr;
  bool Focused = false, Tracking = false;
  DWORD Bars = 0;  // WS_VSCROLL and WS_HSCROLL as created: the bars come and go as the items need them
  SCROLLINFO Bar;  // what the scroll bar was last told
  TTypeSearch Search;
};

// Both multi-selection styles count here, since both keep their selection in the items' Selected
// flags.
bool IsMulti(HWND hwnd) { return WindowStyle(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool IsOwnerDraw(HWND hwnd) { return WindowStyle(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
int32_t Count(const TListState& s) { return ItemCount(s.Items); }
bool Valid(const TListState& s, WPARAM index) { return ValidItem(s.Items, index); }

// A child tells its parent; a drop-down list (a popup) tells the window that owns it.
HWND NotifyTarget(HWND hwnd) { return (WindowStyle(hwnd) & WS_CHILD) ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER); }

// Only these notification codes depend on LBS_NOTIFY; requests to draw, measure or colour go to
// NotifyTarget whatever the style.
void Notify(HWND hwnd, UINT code) {
  if (WindowStyle(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, NotifyTarget(hwnd), code);
}

// Items per column of a multi-column list; every item of a one-column list is in its one column.
int32_t PerColumn(HWND hwnd, const TListState& s) {
  // A partly visible row is not counted: a height of 100 with 13-pixel items gives 7. The minimum
  // of 1 matters because callers divide by the result, even when the window is tiny.
  return std::max<int32_t>(1, ClientRectOf(hwnd).bottom / s.ItemHeight);
}

// How many items the client area shows whole (at least one).
int32_t PageSize(HWND hwnd, const TListState& s) {
  int32_t rows = PerColumn(hwnd, s);
  if (!(WindowStyle(hwnd) & LBS_MULTICOLUMN)) return rows;
  // With 7 rows, a client width of 250 and columns of 100, two whole columns fit and the page is
  // 14 items.
  return rows * std::max<int32_t>(1, ClientRectOf(hwnd).right / std::max(1, s.ColumnWidth));
}

RECT ItemRect(HWND hwnd, const TListState& s, int32_t index) {
  RECT client = ClientRectOf(hwnd);
  if (WindowStyle(hwnd) & LBS_MULTICOLUMN) {
    int32_t rows = PerColumn(hwnd, s), offset = index - s.Top;
    // Division truncates toward zero, so items before Top need their own rounding to land in
    // columns to the left. With 7 rows, offset -1 gives column -1 and then row 6, the bottom of
    // the column just left of the view.
    int32_t column = offset >= 0 ? offset / rows : -((-offset + rows - 1) / rows);
    int32_t row = offset - column * rows;
    int32_t x = column * s.ColumnWidth, y = row * s.ItemHeight;
    return {x, y, x + s.ColumnWidth, y + s.ItemHeight};
  }
  // An item above Top gets a negative y; the rectangle is not cut to the client area.
  int32_t y = (index - s.Top) * s.ItemHeight;
  return {0, y, client.right, y + s.ItemHeight};
}

// The item nearest to a client point, and whether the point lies outside the client area.
int32_t ItemFromPoint(HWND hwnd, const TListState& s, POINT p, bool& outside) {
  RECT client = ClientRectOf(hwnd);
  outside = p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom;
  // An empty list gives 0 although no such item exists, and `outside` may still be false, so
  // callers must test for an empty list themselves.
  if (s.Items.empty()) return 0;
  int32_t y = std::clamp<int32_t>(p.y, 0, std::max<int32_t>(0, client.bottom - 1));
  int32_t index = s.Top + y / s.ItemHeight;
  if (WindowStyle(hwnd) & LBS_MULTICOLUMN) {
    int32_t rows = PerColumn(hwnd, s);
    // With Top 0, 7 rows, 100-pixel columns and 13-pixel items, the point (250, 30) is column 2,
    // row 2, so item 16. The cap at rows - 1 keeps a point in the strip below the last whole row
    // from counting as the next column's first item.
    index =
        s.Top + std::max<int32_t>(0, p.x) / std::max(1, s.ColumnWidth) * rows + std::min(y / s.ItemHeight, rows - 1);
  }
  // The blank space after the last item maps to the last item but counts as outside, so a drag can
  // use the index while a click is ignored.
  if (index >= Count(s)) {
    index = Count(s) - 1;
    outside = true;
  }
  return index;
}

// The top index as a multi-column list keeps it: the first item of a column.
int32_t ColumnStart(HWND hwnd, const TListState& s, int32_t index) {
  if (!(WindowStyle(hwnd) & LBS_MULTICOLUMN)) return index;
  int32_t rows = PerColumn(hwnd, s);
  // With 7 rows, item 16 belongs to the column that starts at item 14.
  return index / rows * rows;
}

void SetTop(HWND hwnd, TListState& s, int32_t top) {
  // The furthest top still fills the page: 20 items and a page of 7 stop at 13. A multi-column
  // list may instead scroll until its last column is the leftmost.
  int32_t last = std::max(0, Count(s) - PageSize(hwnd, s));
  if (WindowStyle(hwnd) & LBS_MULTICOLUMN) last = ColumnStart(hwnd, s, std::max(0, Count(s) - 1));
  top = ColumnStart(hwnd, s, std::clamp(top, 0, std::max(0, last)));
  // Nothing is repainted when the top stays put, so a caller that changed something else must
  // invalidate the window itself.
  if (top == s.Top) return;
  s.Top = top;
  InvalidateControl(hwnd);
}

void ShowItem(HWND hwnd, TListState& s, int32_t index) {
  if (index < 0) return;
  // Scrolls no further than needed. With a page of 7 and Top 0, item 9 gives Top 3 and becomes the
  // last row. With 7 rows and two visible columns, item 16 gives 14 - 14 + 7 = 7, which puts its
  // column on the right.
  int32_t page = PageSize(hwnd, s);
  if (index < s.Top)
    SetTop(hwnd, s, index);
  else if (index >= s.Top + page)
    SetTop(hwnd, s,
           (WindowStyle(hwnd) & LBS_MULTICOLUMN) ? ColumnStart(hwnd, s, index) - page + PerColumn(hwnd, s)
                                                 : index - page + 1);
}

bool IsSelected(HWND hwnd, const TListState& s, int32_t index) {
  // This test must come first: Current is -1 without a selection, and would otherwise match an
  // index of -1.
  if (!Valid(s, static_cast<WPARAM>(index))) return false;
  return IsMulti(hwnd) ? s.Items[static_cast<size_t>(index)].Selected : index == s.Current;
}

void SetCaret(HWND hwnd, TListState& s, int32_t index) {
  // The inner maximum keeps the upper bound from dropping below the lower one in an empty list,
  // where the caret becomes 0.
  s.Caret = std::clamp(index, 0, std::max(0, Count(s) - 1));
  ShowItem(hwnd, s, s.Caret);
  InvalidateControl(hwnd);
}

// Selection of a single-selection list, or the one-item selection of an extended one.
void SelectOnly(HWND hwnd, TListState& s, int32_t index) {
  // Sends no notification, which is left to callers that act for the user. The repaint comes from
  // SetCaret at the end.
  if (IsMulti(hwnd))
    for (size_t i = 0; i < s.Items.size(); ++i) s.Items[i].Selected = static_cast<int32_t>(i) == index;
  else
    s.Current = index;
  // The next Shift range then starts from this item.
  s.Anchor = index;
  SetCaret(hwnd, s, index);
}

void SelectRange(HWND hwnd, TListState& s, int32_t from, int32_t to) {
  auto [lo, hi] = std::minmax(from, to);
  // Every item is visited, so flags outside the range are cleared and a Shift range can shrink
  // again. The ends may come in either order: an anchor at 5 and a target of 2 select items 2 to
  // 5.
  for (size_t i = 0; i < s.Items.size(); ++i)
    s.Items[i].Selected = static_cast<int32_t>(i) >= lo && static_cast<int32_t>(i) <= hi;
  InvalidateControl(hwnd);
}

// A move of the keyboard focus to `index`, selecting as the list's kind and the modifiers say.
void MoveTo(HWND hwnd, TListState& s, int32_t index) {
  // Without this return the clamp below would get an upper bound of -1, which is below its lower
  // bound.
  if (s.Items.empty()) return;
  index = std::clamp(index, 0, Count(s) - 1);
  DWORD style = WindowStyle(hwnd);
  // In this kind of list a move changes only the caret; the space key or a click toggles the item.
  if (style & LBS_MULTIPLESEL) {
    SetCaret(hwnd, s, index);
    return;
  }
  if (style & LBS_EXTENDEDSEL) {
    // The anchor is left alone here, so repeated Shift moves stretch or shrink the range around
    // the same item.
    if (GetKeyState(VK_SHIFT) < 0) {
      SetCaret(hwnd, s, index);
      SelectRange(hwnd, s, s.Anchor, index);
    } else if (GetKeyState(VK_CONTROL) < 0) {
      // Ctrl moves the caret without touching the selection, hence no notification.
      SetCaret(hwnd, s, index);
      return;
    } else {
      SelectOnly(hwnd, s, index);
    }
    Notify(hwnd, LBN_SELCHANGE);
    return;
  }
  // Must be worked out before SelectOnly, which overwrites Current.
  bool changed = index != s.Current;
  SelectOnly(hwnd, s, index);
  if (changed) Notify(hwnd, LBN_SELCHANGE);
}

int32_t Find(const TListState& s, int32_t start, const std::string& text, bool exact) {
  return FindListItem(s.Items, start, text, exact);
}

// Typing searches for an item that begins with what was typed lately.
void TypeSearch(HWND hwnd, TListState& s, char32_t c) {
  int32_t found = s.Search.Type(s.Items, c, s.Caret, !IsMulti(hwnd) && s.Current < 0);
  // A match is treated like a move by arrow key, so it selects and notifies by the same rules. A
  // negative result leaves the list as it is.
  if (found >= 0) MoveTo(hwnd, s, found);
}

void KeyDown(HWND hwnd, TListState& s, WPARAM key) {
  // The range test covers the page, Home, End and arrow keys, whose codes are consecutive.
  if ((key >= VK_PRIOR && key <= VK_DOWN) || key == VK_SPACE) s.Search.Clear();  // a move by key starts a new search
  // Paging by one item less than the page keeps one item in view as an overlap; the minimum of 1
  // makes a one-row list move at all.
  int32_t page = std::max<int32_t>(1, PageSize(hwnd, s) - 1);
  // Left and Right go one whole column sideways in a multi-column list, and one item otherwise.
  int32_t rows = (WindowStyle(hwnd) & LBS_MULTICOLUMN) ? PerColumn(hwnd, s) : 1;
  // A single-selection list moves from its selected item and falls back to the caret when nothing
  // is selected. MoveTo clamps the result, so the cases below need no range checks.
  int32_t from = IsMulti(hwnd) || s.Current < 0 ? s.Caret : s.Current;
  switch (key) {
    case VK_UP:
      MoveTo(hwnd, s, from - 1);
      break;
    case VK_DOWN:
      // With nothing selected, Down picks the first item; counting from a caret of 0 would skip to
      // the second.
      MoveTo(hwnd, s, s.Current < 0 && !IsMulti(hwnd) ? 0 : from + 1);
      break;
    case VK_LEFT:
      MoveTo(hwnd, s, from - rows);
      break;
    case VK_RIGHT:
      MoveTo(hwnd, s, from + rows);
      break;
    case VK_PRIOR:
      MoveTo(hwnd, s, from - page);
      break;
    case VK_NEXT:
      MoveTo(hwnd, s, from + page);
      break;
    case VK_HOME:
      MoveTo(hwnd, s, 0);
      break;
    case VK_END:
      MoveTo(hwnd, s, Count(s) - 1);
      break;
    case VK_SPACE:
      // The caret is 0 even in an empty list, so the index has to be checked before the item is
      // used.
      if (IsMulti(hwnd) && Valid(s, static_cast<WPARAM>(s.Caret))) {
        TListItem& item = s.Items[static_cast<size_t>(s.Caret)];
        // Space toggles in an LBS_MULTIPLESEL list but only ever selects in an extended one.
        item.Selected = (WindowStyle(hwnd) & LBS_MULTIPLESEL) ? !item.Selected : true;
        s.Anchor = s.Caret;
        InvalidateControl(hwnd);
        Notify(hwnd, LBN_SELCHANGE);
      }
      break;
    default:
      break;
  }
}

// The index must name an existing item, as it is used unchecked; MouseDown returns early for an
// empty list or a point outside the items.
void Click(HWND hwnd, TListState& s, int32_t index) {
  DWORD style = WindowStyle(hwnd);
  if (style & LBS_MULTIPLESEL) {
    s.Items[static_cast<size_t>(index)].Selected = !s.Items[static_cast<size_t>(index)].Selected;
    SetCaret(hwnd, s, index);
  } else if ((style & LBS_EXTENDEDSEL) && GetKeyState(VK_CONTROL) < 0) {
    s.Items[static_cast<size_t>(index)].Selected = !s.Items[static_cast<size_t>(index)].Selected;
    // A later Shift click then extends from the item that was just toggled.
    s.Anchor = index;
    SetCaret(hwnd, s, index);
  } else if ((style & LBS_EXTENDEDSEL) && GetKeyState(VK_SHIFT) < 0) {
    SetCaret(hwnd, s, index);
    SelectRange(hwnd, s, s.Anchor, index);
  } else {
    // Clicking the item already selected in a single-selection list sends no notification; a
    // multi-selection list notifies on every click.
    bool changed = IsMulti(hwnd) || index != s.Current;
    SelectOnly(hwnd, s, index);
    if (!changed) return;
  }
  Notify(hwnd, LBN_SELCHANGE);
}

void MouseDown(HWND hwnd, TListState& s, LPARAM lParam, bool dbl) {
  // Done before the point is tested, so a click on the blank space below the items still takes the
  // focus.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  bool outside = false;
  int32_t index = ItemFromPoint(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, outside);
  if (s.Items.empty() || outside) return;
  // A double click only notifies and leaves the selection alone, the first press having already
  // gone through Click.
  if (dbl) {
    Notify(hwnd, LBN_DBLCLK);
    return;
  }
  Click(hwnd, s, index);
  // Toggled items are not dragged: MouseDrag would replace them with a one-item selection. For
  // other lists the capture keeps mouse moves coming when the pointer leaves the window.
  s.Tracking = !(WindowStyle(hwnd) & LBS_MULTIPLESEL);
  if (s.Tracking) SetCapture(hwnd);
}

// Dragging with the button held moves a single selection (or extends an extended one).
void MouseDrag(HWND hwnd, TListState& s, LPARAM lParam) {
  // Another window may have taken the capture, or a message may have emptied the list, since the
  // button went down.
  if (!s.Tracking || GetCapture() != hwnd || s.Items.empty()) return;
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int32_t index;
  // Above or below a one-column list, the target is the item just beyond the visible page, so each
  // move scrolls by one. With Top 5 and a page of 7, dragging below gives item 12, and ShowItem
  // then sets Top to 6.
  if (p.y < 0 && !(WindowStyle(hwnd) & LBS_MULTICOLUMN))
    index = std::max(0, s.Top - 1);
  else if (p.y >= ClientRectOf(hwnd).bottom && !(WindowStyle(hwnd) & LBS_MULTICOLUMN))
    index = std::min(Count(s) - 1, s.Top + PageSize(hwnd, s));
  else {
    bool outside = false;
    index = ItemFromPoint(hwnd, s, p, outside);
  }
  // An extended list notifies on each move; a single-selection list only when the pointer reaches
  // another item.
  if (WindowStyle(hwnd) & LBS_EXTENDEDSEL) {
    SetCaret(hwnd, s, index);
    SelectRange(hwnd, s, s.Anchor, index);
    Notify(hwnd, LBN_SELCHANGE);
  } else if (index != s.Current) {
    SelectOnly(hwnd, s, index);
    Notify(hwnd, LBN_SELCHANGE);
  }
}

HBRUSH ListBoxColor(HWND hwnd, HDC dc) { return AskControlColor(hwnd, NotifyTarget(hwnd), WM_CTLCOLORLISTBOX, dc); }

UINT ItemState(HWND hwnd, const TListState& s, int32_t index) {
  UINT state = 0;
  if (IsSelected(hwnd, s, index)) state |= ODS_SELECTED;
  // The caret is remembered without the focus but is marked only while the list has it.
  if (s.Focused && index == s.Caret) state |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
  return state;
}

void DrawOwnerItem(HWND hwnd, const TListState& s, HDC dc, int32_t index, const RECT& r) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemID = static_cast<UINT>(index);
  // Owner-drawn items are always requested whole, never as a mere change of selection or focus.
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = ItemState(hwnd, s, index);
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  dis.rcItem = r;
  dis.itemData = s.Items[static_cast<size_t>(index)].Data;
  // SendMessage returns only after the target has handled the request, so passing the address of a
  // local structure is fine.
  if (HWND target = NotifyTarget(hwnd)) SendMessage(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DrawPlainItem(HWND hwnd, const TListState& s, HDC dc, int32_t index, const RECT& r) {
  UINT state = ItemState(hwnd, s, index);
  // Colours, background mode and clipping set below must not carry over to the next item, so they
  // are undone before returning.
  int saved = SaveDC(dc);
  // Selection takes precedence over the disabled look. Unselected items are not filled, because
  // Paint has already laid down the background.
  if (state & ODS_SELECTED) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (state & ODS_DISABLED) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  const std::string& text = s.Items[static_cast<size_t>(index)].Text;
  // Without the clip, long text would run into the next column of a multi-column list.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  // Stops set by message expand tabs even without the style. They are measured from the text's
  // left edge, so each column lines up in the same way.
  if ((WindowStyle(hwnd) & LBS_USETABSTOPS) || !s.TabStops.empty())
    TabbedTextOut(dc, r.left + 2, r.top, text.c_str(), static_cast<int>(text.size()),
                  static_cast<int>(s.TabStops.size()), s.TabStops.data(), r.left + 2);
  else
    TextOut(dc, r.left + 2, r.top, text.c_str(), static_cast<int>(text.size()));
  RestoreDC(dc, saved);
  if (state & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void Paint(HWND hwnd, const TListState& s, HDC dc) {
  int saved = SaveDC(dc);
  TFontDC font(dc, s.Font);
  // Asked for before any item is drawn, because the parent may set text colours on the DC while
  // supplying the brush.
  HBRUSH brush = ListBoxColor(hwnd, dc);
  RECT client = ClientRectOf(hwnd);
  FillRect(dc, &client, brush);
  // One more row, or one more column, than the whole-item page is included so that partly visible
  // items are painted. A page of 7 rows draws up to 8 items; the loop skips any that lie fully
  // outside.
  int32_t last =
      std::min(Count(s), s.Top + PageSize(hwnd, s) + (WindowStyle(hwnd) & LBS_MULTICOLUMN ? PerColumn(hwnd, s) : 1));
  for (int32_t i = s.Top; i < last; ++i) {
    RECT r = ItemRect(hwnd, s, i);
    if (r.left >= client.right || r.top >= client.bottom) continue;
    if (IsOwnerDraw(hwnd))
      DrawOwnerItem(hwnd, s, dc, i, r);
    else
      DrawPlainItem(hwnd, s, dc, i, r);
  }
  RestoreDC(dc, saved);
}

void MeasureItems(HWND hwnd, TListState& s) {
  s.ItemHeight = FontLineHeight(s.Font);
  if (!IsOwnerDraw(hwnd)) return;
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  // Filled in beforehand, so a target that does not answer leaves the font's line height in force.
  mis.itemHeight = static_cast<UINT>(s.ItemHeight);
  mis.itemWidth = static_cast<UINT>(ClientRectOf(hwnd).right);
  if (HWND target = NotifyTarget(hwnd)) SendMessage(target, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // One height serves the whole list, and it is kept at 1 or more because it is used as a divisor.
  s.ItemHeight = std::max<int32_t>(1, static_cast<int32_t>(mis.itemHeight));
}

LRESULT Insert(HWND hwnd, TListState& s, int32_t index, const char* text) {
  // The index returned is where the item really went, which may differ from the one asked for, so
  // the adjustments below use it.
  index = InsertListItem(s.Items, index, text, WindowStyle(hwnd) & LBS_SORT);
  // Current, caret and anchor shift to stay on the same items: a selection at 3 becomes 4 after an
  // insertion at 1. The count tests keep caret and anchor at 0 when the first item enters an empty
  // list.
  if (s.Current >= index) ++s.Current;
  if (s.Caret >= index && Count(s) > 1) ++s.Caret;
  if (s.Anchor >= index && Count(s) > 1) ++s.Anchor;
  InvalidateControl(hwnd);
  return index;
}

LRESULT Delete(HWND hwnd, TListState& s, WPARAM wParam) {
  if (!Valid(s, wParam)) return LB_ERR;
  auto index = static_cast<int32_t>(wParam);
  s.Items.erase(s.Items.begin() + index);
  // Deleting the selected item leaves nothing selected, and no notification is sent.
  if (s.Current == index) s.Current = -1;
  if (s.Current > index) --s.Current;
  // Count is already the reduced one. Deleting the last of 5 items with the caret at 4 moves it to
  // 3; a caret on a deleted item further up stays and now marks the item that followed.
  if (s.Caret > index || s.Caret >= Count(s)) s.Caret = std::max(0, s.Caret - 1);
  if (s.Anchor > index || s.Anchor >= Count(s)) s.Anchor = std::max(0, s.Anchor - 1);
  // With fewer items the old top may be past the furthest one allowed, so it is clamped again.
  SetTop(hwnd, s, s.Top);
  InvalidateControl(hwnd);
  return Count(s);
}

void Reset(HWND hwnd, TListState& s) {
  // When the items are lent by a combo box, this empties the combo box's own list.
  s.Items.clear();
  s.Top = s.Caret = s.Anchor = 0;
  s.Current = -1;
  InvalidateControl(hwnd);
}

LRESULT SetCurSel(HWND hwnd, TListState& s, WPARAM wParam) {
  if (IsMulti(hwnd)) return LB_ERR;
  // An index that names no item clears the selection, and the answer is LB_ERR even though the
  // clearing worked.
  if (!Valid(s, wParam)) {
    s.Current = -1;
    InvalidateControl(hwnd);
    return LB_ERR;
  }
  SelectOnly(hwnd, s, static_cast<int32_t>(wParam));
  return static_cast<LRESULT>(wParam);
}

LRESULT SetSel(HWND hwnd, TListState& s, WPARAM select, LPARAM index) {
  if (!IsMulti(hwnd)) return LB_ERR;
  // An index of -1 sets or clears every item and leaves caret and anchor where they are.
  if (index == -1) {
    for (TListItem& item : s.Items) item.Selected = select != 0;
  } else if (Valid(s, static_cast<WPARAM>(index))) {
    s.Items[static_cast<size_t>(index)].Selected = select != 0;
    // Set directly rather than through SetCaret, so the list does not scroll to the item.
    s.Caret = s.Anchor = static_cast<int32_t>(index);
  } else {
    return LB_ERR;
  }
  InvalidateControl(hwnd);
  return LB_OKAY;
}

LRESULT SelectionMessage(HWND hwnd, TListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_SETCURSEL:
      return SetCurSel(hwnd, s, wParam);
    case LB_GETCURSEL:
      // A multi-selection list has no single selected item, so it answers with the caret.
      if (IsMulti(hwnd)) return s.Items.empty() ? LB_ERR : s.Caret;
      return s.Current < 0 ? LB_ERR : s.Current;
    case LB_SETSEL:
      return SetSel(hwnd, s, wParam, lParam);
    case LB_GETSEL:
      return Valid(s, wParam) ? IsSelected(hwnd, s, static_cast<int32_t>(wParam)) : LB_ERR;
    case LB_GETSELCOUNT:
      if (!IsMulti(hwnd)) return LB_ERR;
      return std::count_if(s.Items.begin(), s.Items.end(), [](const TListItem& i) { return i.Selected; });
    case LB_GETSELITEMS: {
      if (!IsMulti(hwnd)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      LRESULT n = 0;
      // Stops at the capacity given in wParam so as not to write past the caller's array; the
      // indexes come out in ascending order.
      for (size_t i = 0; i < s.Items.size() && n < static_cast<LRESULT>(wParam); ++i)
        if (s.Items[i].Selected) out[n++] = static_cast<int>(i);
      return n;
    }
    case LB_SELECTSTRING: {
      int32_t found = Find(s, static_cast<int32_t>(wParam), reinterpret_cast<const char*>(lParam), false);
      if (found < 0 || IsMulti(hwnd)) return LB_ERR;
      SelectOnly(hwnd, s, found);
      return found;
    }
    case LB_SETCARETINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      // Besides moving the focus rectangle, this scrolls the item into view.
      SetCaret(hwnd, s, static_cast<int32_t>(wParam));
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return s.Caret;
    case LB_SETANCHORINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s.Anchor = static_cast<int32_t>(wParam);
      return LB_OKAY;
    case LB_GETANCHORINDEX:
      return s.Anchor;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT ItemMessage(HWND hwnd, TListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_ADDSTRING:
      return Insert(hwnd, s, -1, reinterpret_cast<const char*>(lParam));
    case LB_INSERTSTRING: {
      auto index = static_cast<int32_t>(wParam);
      // An index equal to the count is allowed and appends.
      if (index > Count(s)) return LB_ERR;
      DWORD style = WindowStyle(hwnd);
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~LBS_SORT));  // inserting keeps the place given
      LRESULT at = Insert(hwnd, s, index, reinterpret_cast<const char*>(lParam));
      // Insert reads LBS_SORT from the window itself, so the style is lifted only for that call
      // and must be put back for later LB_ADDSTRING messages.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
      return at;
    }
    case LB_DELETESTRING:
      return Delete(hwnd, s, wParam);
    case LB_RESETCONTENT:
      Reset(hwnd, s);
      return 0;
    case LB_GETCOUNT:
      return Count(s);
    case LB_GETTEXT:
      return CopyListItemText(s.Items, wParam, lParam);
    case LB_GETTEXTLEN:
      return Valid(s, wParam) ? static_cast<LRESULT>(s.Items[wParam].Text.size()) : LB_ERR;
    case LB_GETITEMDATA:
      // Stored data of -1 looks the same to the caller as LB_ERR.
      return Valid(s, wParam) ? static_cast<LRESULT>(s.Items[wParam].Data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      s.Items[wParam].Data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      int32_t found =
          Find(s, static_cast<int32_t>(wParam), reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
      return found < 0 ? LB_ERR : found;
    }
    default:
      return SelectionMessage(hwnd, s, msg, wParam, lParam);
  }
}

LRESULT ListMessage(HWND hwnd, TListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_GETTOPINDEX:
      return s.Top;
    case LB_SETTOPINDEX:
      // Zero is accepted even in an empty list, where it names no item.
      if (!Valid(s, wParam) && wParam != 0) return LB_ERR;
      SetTop(hwnd, s, static_cast<int32_t>(wParam));
      return LB_OKAY;
    case LB_GETITEMRECT:
      // An empty list still answers for index 0, with the place its first item would take.
      if (!Valid(s, wParam) && !(s.Items.empty() && wParam == 0)) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, static_cast<int32_t>(wParam));
      return 1;
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      int32_t index = ItemFromPoint(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, outside);
      return MAKELPARAM(index, outside ? 1 : 0);
    }
    case LB_SETITEMHEIGHT:
      // Zero must be refused because the height is a divisor.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s.ItemHeight = LOWORD(lParam);
      // Another height changes how many items fit, so the top is clamped again.
      SetTop(hwnd, s, s.Top);
      InvalidateControl(hwnd);
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      return s.ItemHeight;
    case LB_SETCOLUMNWIDTH:
      s.ColumnWidth = std::max<int32_t>(1, static_cast<int32_t>(wParam));
      InvalidateControl(hwnd);
      return 0;
    case LB_SETTABSTOPS: {
      // Dialog units: a quarter of the font's average character width each.
      s.TabStops.assign(reinterpret_cast<const int*>(lParam), reinterpret_cast<const int*>(lParam) + wParam);
      TMeasureDC m(s.Font);
      TEXTMETRIC tm;
      GetTextMetrics(m.DC(), &tm);
      // Converted once, with the font in use now: a stop of 32 with an average width of 6 becomes
      // 48 pixels.
      for (int& stop : s.TabStops) stop = stop * tm.tmAveCharWidth / 4;
      InvalidateControl(hwnd);
      return TRUE;
    }
    case LB_GETHORIZONTALEXTENT:
      return s.HorizontalExtent;
    case LB_SETHORIZONTALEXTENT:
      s.HorizontalExtent = static_cast<int32_t>(wParam);
      return 0;
    default:
      return ItemMessage(hwnd, s, msg, wParam, lParam);
  }
}

// The scroll bar follows the list: items and page down a column, columns across several.
void SyncScrollBar(HWND hwnd, TListState& s) {
  DWORD style = WindowStyle(hwnd);
  bool columns = style & LBS_MULTICOLUMN;
  // The creation style is consulted because the window's current style loses the bar's bit while
  // the bar is hidden.
  if (!(s.Bars & (columns ? WS_HSCROLL : WS_VSCROLL))) return;
  SCROLLINFO bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u);
  int32_t step = columns ? PerColumn(hwnd, s) : 1;
  // In a multi-column list the units are columns: 20 items in 7 rows give a maximum of 19 / 7 = 2,
  // that is columns 0 to 2, and a 14-item page gives 2.
  bar.nMax = std::max(0, Count(s) - 1) / step;
  bar.nPage = static_cast<UINT>(PageSize(hwnd, s) / step);
  bar.nPos = s.Top / step;
  if (bar.fMask == s.Bar.fMask && bar.nMax == s.Bar.nMax && bar.nPage == s.Bar.nPage && bar.nPos == s.Bar.nPos) return;
  // Stored before the call, since SetScrollInfo may show or hide the bar and so resize the client
  // area; a nested call then compares against the new values.
  s.Bar = bar;
  SetScrollInfo(hwnd, columns ? SB_HORZ : SB_VERT, &bar, TRUE);
}

void Scroll(HWND hwnd, TListState& s, int code, int position) {
  int32_t step = (WindowStyle(hwnd) & LBS_MULTICOLUMN) ? PerColumn(hwnd, s) : 1;
  int32_t top;
  // The bar counts columns in a multi-column list, so its position is multiplied back into items:
  // 2 with 7 rows is item 14. `top` holds a value to use only when the call returns true.
  if (ScrollRequestTarget(static_cast<UINT>(code), s.Top, {step, PageSize(hwnd, s), position * step, 0, Count(s)}, top))
    SetTop(hwnd, s, top);
}

void Focus(HWND hwnd, TListState& s, bool focused) {
  s.Focused = focused;
  // A drag cannot go on without the focus, so the mouse is given back.
  if (!focused && s.Tracking) ReleaseCapture();
  InvalidateControl(hwnd);
  Notify(hwnd, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

void FontChanged(HWND hwnd, TListState& s, HFONT font, LPARAM) {
  s.Font = font;
  // An owner-drawn list keeps the height its owner chose.
  if (!IsOwnerDraw(hwnd)) s.ItemHeight = FontLineHeight(font);
}

LRESULT WindowMessage(HWND hwnd, TListState& state, UINT msg, WPARAM wParam, LPARAM lParam) {
  TListState* s = &state;
  switch (msg) {
    case WM_CREATE:
      MeasureItems(hwnd, *s);
      return 0;
    case WM_SIZE:
      // A larger window may show more items than remain below the top, so it is clamped again.
      // SetTop skips the repaint when nothing moves, hence the explicit one after it.
      SetTop(hwnd, *s, s->Top);
      InvalidateControl(hwnd);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, *s, wParam);
      return 0;
    case WM_CHAR:
      // Leaves out control characters and the space, which KeyDown treats as a selection key.
      if (wParam > ' ') TypeSearch(hwnd, *s, static_cast<char32_t>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      SetTop(hwnd, *s, s->Top + WheelScrollLines(wParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(hwnd, *s, LOWORD(wParam), HIWORD(wParam));
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

TListState* NewState(HWND, const CREATESTRUCT& cs) {
  // The creation parameter is taken as an item list only under LBS_COMBOBOX; with any other list
  // it may be anything. The lent list must outlive this window, which keeps a reference to it.
  bool lent = (cs.style & LBS_COMBOBOX) && cs.lpCreateParams;
  auto* s = new TListState(lent ? static_cast<TListItems*>(cs.lpCreateParams) : nullptr);
  // A provisional height until WM_CREATE measures the items.
  s->ItemHeight = FontLineHeight(nullptr);
  s->Bars = static_cast<DWORD>(cs.style) & (WS_VSCROLL | WS_HSCROLL);
  return s;
}

struct TListBoxClass {
  using State = TListState;
  static constexpr auto Create = &NewState;
  // The leading :: reaches the function outside, because the plain name inside this struct means
  // the member being declared.
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &WindowMessage;
  static constexpr auto Background = &ListBoxColor;
  static constexpr auto Focus = &::Focus;
  static constexpr auto FontChanged = &::FontChanged;
  static constexpr auto Sync = &SyncScrollBar;
  static constexpr auto MouseDown = &::MouseDown;
  static constexpr auto MouseMove = &MouseDrag;
  static constexpr auto Dragging = &TListState::Tracking;
  static constexpr UINT FirstClassMessage = LB_ADDSTRING, LastClassMessage = LB_ITEMFROMPOINT;
  static constexpr auto ClassMessage = &ListMessage;
};

}  // namespace

namespace user_internal {
void RegisterListBoxClass() { RegisterControlClass("LISTBOX", &ControlProc<TListBoxClass>, 1); }
}  // namespace user_internal
