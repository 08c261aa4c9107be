// The list view: items with a picture and a caption in one of four views. The icon view puts
// large pictures in a grid of cells with the caption below, the small-icon view small pictures in
// rows, the list view small pictures in columns that scroll sideways, and the report view one row
// per item with its details in columns under a "SysHeader32" header child. An owner-data list
// keeps only the item count and the states; it asks its parent for captions, pictures and details
// (LVN_GETDISPINFO) as it draws. Selection and focus follow the mouse and the keys and are told as
// LVN_ITEMCHANGED; a header click is told as LVN_COLUMNCLICK.
//
// With LVS_EDITLABELS, F2 or a second click on the focused item (slower than a double click)
// edits its caption in an edit child: Enter or leaving the edit ends it with the new text, Esc
// without (LVN_BEGINLABELEDIT before, LVN_ENDLABELEDIT after). Typed letters move the focus to
// the next item whose caption begins with them (an owner-data list asks its parent through
// LVN_ODFINDITEM); a pause of a second starts a new word.
//
// Scrolling: the report view scrolls by rows down and by pixels across, the list view by columns
// across, the icon views by pixels down. The bars' numbers are kept in those units; they show in
// the frame only when the window was made with WS_VSCROLL or WS_HSCROLL.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/ReportControls.h"
#include "platform/user/StdControls.h"

using namespace user_internal;

namespace {

// Runs a list view window from one TListViewState per window. Handle takes the window messages and
// passes the rest to ItemMessage, which passes what it does not know to ViewMessage and so to the
// default procedure. No item's position is stored: LayoutOf works out a TLayout from the style,
// client size, font and contents, and drawing, hit testing and scrolling read it. Edits to items
// end in ItemsChanged, scrolling in ScrollTo, and selection and focus changes in SetState. The
// parent is told through SendMessage, so its code runs, and may change the list, before the call
// returns.
constexpr int kIconCellWidth = 76;
constexpr int kDefaultIconSize = 32;
constexpr int kGap = 2;        // between a picture and its caption, and at a cell's edges
constexpr int kCellInset = 4;  // text inset of a report cell
constexpr int kHeaderId = 0;   // the header child's id
constexpr int kTextBuffer = 260;
constexpr UINT_PTR kEditTimer = 1;       // the slow second click
constexpr uint32_t kTypingPause = 1000;  // ms after which typed letters start a new word

struct TItem {
  std::string Text;
  // Entry k - 1 holds sub-item k. It grows only as far as the highest sub-item set, so it can be
  // shorter than the number of columns; ItemText shows nothing for the rest.
  std::vector<std::string> Details;  // sub-items 1, 2, ...
  int Image = 0;
  UINT State = 0;
  LPARAM Param = 0;
};

struct TColumn {
  std::string Text;
  int Width = 50;
  int Format = LVCFMT_LEFT;
  int Image = 0;
  // Which text of an item the column shows. It starts as the index the column was inserted at and
  // stays the same when other columns are inserted, deleted or dragged.
  int SubItem = 0;
};

struct TListViewState {
  std::vector<TItem> Items;       // a list of its own
  int OwnerCount = 0;             // an owner-data list
  // SetOwnerCount gives it exactly OwnerCount entries; StateOf indexes it without a check and
  // relies on that.
  std::vector<UINT> OwnerStates;  // the states of an owner-data list's items
  std::vector<TColumn> Columns;
  // Holds each column index exactly once. PaintReportRow uses the entries to index Columns without
  // a check, so whatever adds, removes or reorders columns must keep it so.
  std::vector<int> Order;  // display position -> column
  HWND Header = nullptr;
  HIMAGELIST Normal = nullptr, Small = nullptr, StateImages = nullptr;
  HFONT Font = nullptr;
  COLORREF Back = 0, Text = 0;
  DWORD ExStyle = 0;
  DWORD Bars = 0;   // WS_VSCROLL and WS_HSCROLL as made
  int TopRow = 0;   // report view: the first row shown
  int ScrollX = 0;  // report view: pixels; list view: the first column shown
  int ScrollY = 0;  // icon views: pixels
  // Focus repeats what the LVIS_FOCUSED bit says, so that the focused item is found without a
  // search. Anchor is the end of a Shift selection that stays put while the other end moves. Both
  // are -1 for none.
  int Focus = -1, Anchor = -1;
  bool HasFocus = false;
  int ColumnWidth = 0;  // list view and small-icon cells; 0: as wide as the widest item
  int Measured = -1;    // the widest item's cell, -1 when it must be measured again
  bool SettingHeader = false;
  bool Frozen = false;  // WM_SETREDRAW FALSE: items change without layout or painting
  HWND Edit = nullptr;  // the caption being edited
  int EditItem = -1;
  std::string Typed;  // the letters typed so far
  uint32_t TypedAt = 0;
};

// Read from the live window style each time, so a change of view takes effect with the next
// layout.
DWORD View(HWND hwnd) { return WindowStyle(hwnd) & LVS_TYPEMASK; }
bool OwnerData(HWND hwnd) { return WindowStyle(hwnd) & LVS_OWNERDATA; }
int Count(HWND hwnd, const TListViewState& s) {
  return OwnerData(hwnd) ? s.OwnerCount : static_cast<int>(s.Items.size());
}
bool ValidItem(HWND hwnd, const TListViewState& s, int i) { return i >= 0 && i < Count(hwnd, s); }
// The index must be valid. The reference points into a vector, so it must not be used after items
// are inserted or removed or the count is set.
UINT& StateOf(HWND hwnd, TListViewState& s, int i) {
  return OwnerData(hwnd) ? s.OwnerStates[static_cast<size_t>(i)] : s.Items[static_cast<size_t>(i)].State;
}
UINT StateOf(HWND hwnd, const TListViewState& s, int i) {
  return OwnerData(hwnd) ? s.OwnerStates[static_cast<size_t>(i)] : s.Items[static_cast<size_t>(i)].State;
}

// The parent gets the address of the header and casts it back to the larger structure that begins
// with it. So `hdr` must be the first member of the full structure its code calls for, and the
// parent's answers are read from that structure afterwards.
LRESULT NotifyParent(HWND hwnd, NMHDR& hdr) {
  hdr.hwndFrom = hwnd;
  hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  return SendMessage(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// What an item shows: its caption (or a detail) and its picture, from the list or its parent.
std::string ItemText(HWND hwnd, const TListViewState& s, int i, int subItem) {
  if (!OwnerData(hwnd)) {
    const TItem& it = s.Items[static_cast<size_t>(i)];
    if (subItem == 0) return it.Text;
    // With two details, sub-item 2 reads Details[1] and sub-item 3 gives an empty text.
    return static_cast<size_t>(subItem) <= it.Details.size() ? it.Details[static_cast<size_t>(subItem - 1)] : "";
  }
  // Zeroed first, so a parent that does not answer gives an empty caption instead of leftover
  // bytes.
  char buffer[kTextBuffer] = {};
  NMLVDISPINFO info;
  info.hdr.code = LVN_GETDISPINFO;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = i;
  info.item.iSubItem = subItem;
  info.item.pszText = buffer;
  info.item.cchTextMax = kTextBuffer;
  NotifyParent(hwnd, info.hdr);
  // Ends the text when the parent filled all 260 bytes without a terminating zero.
  buffer[kTextBuffer - 1] = '\0';
  // The parent may point pszText at a string of its own instead of filling the buffer, so the text
  // is read through the pointer and copied at once.
  return info.item.pszText ? std::string(info.item.pszText) : std::string();
}

int ItemImage(HWND hwnd, const TListViewState& s, int i) {
  if (!OwnerData(hwnd)) return s.Items[static_cast<size_t>(i)].Image;
  NMLVDISPINFO info;
  info.hdr.code = LVN_GETDISPINFO;
  info.item.mask = LVIF_IMAGE;
  info.item.iItem = i;
  // Stays -1 when the parent does not answer, and DrawImage draws nothing for a negative picture.
  info.item.iImage = -1;
  NotifyParent(hwnd, info.hdr);
  return info.item.iImage;
}

// ---- geometry ----------------------------------------------------------------------------------

// Where everything lies for the current size, view and contents; every placement reads it.
struct TLayout {
  DWORD View = LVS_ICON;
  int Width = 0, Height = 0;  // the client area
  int HeaderHeight = 0;       // report view
  int RowHeight = 1;          // report, list and small-icon rows
  int CellWidth = 1, CellHeight = 1;
  int PerColumn = 1;  // list view: items in a column
  int PerRow = 1;     // icon views: items in a row
  int Count = 0;
  // Counts whole rows only: a height of 195 with a header of 20 and rows of 18 gives 175 / 18 = 9.
  // It is 0 when the header fills the window, so callers that need a page to move by raise it to
  // 1.
  int RowsPerPage() const { return std::max(0, (Height - HeaderHeight) / RowHeight); }
  int VisibleColumns() const { return std::max(1, Width / CellWidth); }
  // Rounds up, so a last column that is partly filled counts: 10 items with 4 in a column give (10
  // + 3) / 4 = 3.
  int Columns() const { return (Count + PerColumn - 1) / PerColumn; }
  int ContentHeight() const { return ((Count + PerRow - 1) / PerRow) * CellHeight; }
};

int ImageWidth(HIMAGELIST list) { return list ? list->ImageWidth() : 0; }
int ImageHeight(HIMAGELIST list) { return list ? list->ImageHeight() : 0; }

int TotalColumnWidth(const TListViewState& s) {
  int w = 0;
  for (const TColumn& c : s.Columns) w += c.Width;
  return w;
}

// The header's own visibility: the list itself may not be shown yet.
int HeaderHeightOf(const TListViewState& s) {
  if (!s.Header || !(WindowStyle(s.Header) & WS_VISIBLE)) return 0;
  RECT r;
  GetWindowRect(s.Header, &r);
  return r.bottom - r.top;
}

// The widest cell of the list and small-icon views: picture, gaps and caption.
int MeasureCells(HWND hwnd, TListViewState& s) {
  // A width set by the program wins over a measured one. Measuring goes through every caption, and
  // in an owner-data list asks the parent for each of them, so the result is kept until Measured
  // is set back to -1.
  if (s.ColumnWidth > 0) return s.ColumnWidth;
  if (s.Measured >= 0) return s.Measured;
  TMeasureDC m(s.Font);
  int widest = 0;
  for (int i = 0, n = Count(hwnd, s); i < n; ++i) {
    std::string text = ItemText(hwnd, s, i, 0);
    SIZE size{};
    GetTextExtentPoint32(m.DC(), text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  s.Measured = widest + ImageWidth(s.Small) + 4 * kGap;
  return s.Measured;
}

// The cell and row sizes and the counts per row and column are all at least 1 here, because the
// code that reads the layout divides by them. In the list and small-icon views this may measure
// all captions, and so call the parent.
TLayout LayoutOf(HWND hwnd, TListViewState& s) {
  TLayout l;
  l.View = View(hwnd);
  RECT client = ClientRectOf(hwnd);
  l.Width = client.right;
  l.Height = client.bottom;
  l.Count = Count(hwnd, s);
  const int line = FontLineHeight(s.Font);
  // The taller of text and picture decides: a 16 pixel line with 16 pixel pictures gives rows of
  // 18.
  l.RowHeight = std::max(line, ImageHeight(s.Small)) + kGap;
  switch (l.View) {
    case LVS_REPORT:
      l.HeaderHeight = HeaderHeightOf(s);
      break;
    case LVS_LIST:
      l.CellWidth = std::max(1, MeasureCells(hwnd, s));
      l.CellHeight = l.RowHeight;
      l.PerColumn = std::max(1, l.Height / l.RowHeight);
      break;
    case LVS_SMALLICON:
      l.CellWidth = std::max(1, MeasureCells(hwnd, s));
      l.CellHeight = l.RowHeight;
      l.PerRow = std::max(1, l.Width / l.CellWidth);
      break;
    default: {
      int image = s.Normal ? ImageHeight(s.Normal) : kDefaultIconSize;
      l.CellWidth = kIconCellWidth;
      l.CellHeight = image + line + 5 * kGap;
      l.PerRow = std::max(1, l.Width / l.CellWidth);
      break;
    }
  }
  return l;
}

// An item's whole rectangle in client coordinates, scrolled.
RECT ItemBounds(const TListViewState& s, const TLayout& l, int i) {
  switch (l.View) {
    case LVS_REPORT: {
      // TopRow counts rows, not pixels: with a header of 20, rows of 18 and TopRow 5, item 7
      // starts at 20 + 2 * 18 = 56. Items above TopRow get a position above the first visible row.
      int top = l.HeaderHeight + (i - s.TopRow) * l.RowHeight;
      return {-s.ScrollX, top, -s.ScrollX + TotalColumnWidth(s), top + l.RowHeight};
    }
    case LVS_LIST: {
      // ScrollX counts columns here. With 10 items in a column, cells 80 wide and ScrollX 1, item
      // 23 lies in column 2, row 3, so its left edge is at (2 - 1) * 80 = 80.
      int left = (i / l.PerColumn - s.ScrollX) * l.CellWidth, top = (i % l.PerColumn) * l.RowHeight;
      return {left, top, left + l.CellWidth, top + l.RowHeight};
    }
    default: {
      // Serves both icon views; only these take ScrollY off, in pixels. With 4 items in a row,
      // item 9 is the second cell of the third row.
      int left = (i % l.PerRow) * l.CellWidth, top = (i / l.PerRow) * l.CellHeight - s.ScrollY;
      return {left, top, left + l.CellWidth, top + l.CellHeight};
    }
  }
}

// The items that may show in the client area: first and one past the last.
void VisibleRange(const TListViewState& s, const TLayout& l, int& first, int& last) {
  switch (l.View) {
    case LVS_REPORT:
      first = s.TopRow;
      // Rounds up, unlike RowsPerPage, so that a row cut off at the bottom is drawn too: 175
      // pixels with rows of 18 give (175 + 17) / 18 = 10 rows where only 9 fit whole.
      last = s.TopRow + (l.Height - l.HeaderHeight + l.RowHeight - 1) / l.RowHeight;
      break;
    case LVS_LIST:
      first = s.ScrollX * l.PerColumn;
      // The extra column is the one cut off at the right edge: a width of 200 with cells of 80
      // gives 2 + 1 = 3 columns.
      last = first + (l.Width / l.CellWidth + 1) * l.PerColumn;
      break;
    default:
      first = s.ScrollY / l.CellHeight * l.PerRow;
      // Rounds up to include the last row that is partly in view. With ScrollY 70, a height of 200
      // and cells of 58, the rows run from 70 / 58 = 1 up to but not including 327 / 58 = 5.
      last = (s.ScrollY + l.Height + l.CellHeight - 1) / l.CellHeight * l.PerRow;
      break;
  }
  first = std::clamp(first, 0, l.Count);
  // Clamping against `first` keeps the range from running backwards, as it would when the header
  // is taller than the client area and the row count comes out negative.
  last = std::clamp(last, first, l.Count);
}

// A report row reaches only as far as its columns do, so a point to the right of the last column
// hits no item.
int HitItem(const TListViewState& s, const TLayout& l, POINT p) {
  int first, last;
  VisibleRange(s, l, first, last);
  for (int i = first; i < last; ++i) {
    RECT r = ItemBounds(s, l, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// ---- scrolling -----------------------------------------------------------------------------------

void ClampScroll(TListViewState& s, const TLayout& l) {
  // Keeps the last page full: 25 items with 10 rows to a page allow TopRow 0 to 15. When not even
  // one row fits, the last item may still become the top one.
  s.TopRow = std::clamp(s.TopRow, 0, std::max(0, l.Count - std::max(1, l.RowsPerPage())));
  if (l.View == LVS_REPORT)
    s.ScrollX = std::clamp(s.ScrollX, 0, std::max(0, TotalColumnWidth(s) - l.Width));
  else if (l.View == LVS_LIST)
    s.ScrollX = std::clamp(s.ScrollX, 0, std::max(0, l.Columns() - l.VisibleColumns()));
  else
    s.ScrollX = 0;
  // Set to 0 in the views that do not scroll by pixels down, so that nothing is left over when the
  // view changes.
  s.ScrollY = l.View == LVS_ICON || l.View == LVS_SMALLICON
                  ? std::clamp(s.ScrollY, 0, std::max(0, l.ContentHeight() - l.Height))
                  : 0;
}

void PlaceHeader(HWND hwnd, TListViewState& s) {
  if (!s.Header) return;
  bool shown = View(hwnd) == LVS_REPORT && !(WindowStyle(hwnd) & LVS_NOCOLUMNHEADER);
  if (!shown) {
    ShowWindow(s.Header, SW_HIDE);
    return;
  }
  RECT area = ClientRectOf(hwnd);
  // The header is laid out from the same offset as the rows, so that its captions stay above their
  // columns when the report view is scrolled across.
  area.left = -s.ScrollX;
  WINDOWPOS pos{};
  HDLAYOUT layout{&area, &pos};
  // HeaderHeightOf counts the header's height only while this bit is set, and the rows begin below
  // that height.
  SetWindowLongPtr(s.Header, GWL_STYLE, GetWindowLongPtr(s.Header, GWL_STYLE) | WS_VISIBLE);
  SendMessage(s.Header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  SetWindowPos(s.Header, nullptr, pos.x, pos.y, pos.cx, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void SyncBars(HWND hwnd, TListViewState& s) {
  TLayout l = LayoutOf(hwnd, s);
  // Clamped before the bars are filled: after items are removed or the window grows, the old
  // position may lie past the end of the contents.
  ClampScroll(s, l);
  SCROLLINFO v, h;
  v.fMask = h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.nMin = h.nMin = 0;
  switch (l.View) {
    case LVS_REPORT:
      // nMax is the last position, not the count: 25 items with a page of 10 let the thumb reach
      // 24 - 10 + 1 = 15, the same limit that ClampScroll keeps.
      v.nMax = std::max(0, l.Count - 1), v.nPage = static_cast<UINT>(l.RowsPerPage()), v.nPos = s.TopRow;
      h.nMax = std::max(0, TotalColumnWidth(s) - 1), h.nPage = static_cast<UINT>(l.Width), h.nPos = s.ScrollX;
      break;
    case LVS_LIST:
      // The list view does not scroll down and the icon views do not scroll across; an empty range
      // says so.
      v.nMax = 0, v.nPage = 0, v.nPos = 0;
      h.nMax = std::max(0, l.Columns() - 1), h.nPage = static_cast<UINT>(l.Width / l.CellWidth), h.nPos = s.ScrollX;
      break;
    default:
      v.nMax = std::max(0, l.ContentHeight() - 1), v.nPage = static_cast<UINT>(l.Height), v.nPos = s.ScrollY;
      h.nMax = 0, h.nPage = 0, h.nPos = 0;
      break;
  }
  SetViewScrollInfo(hwnd, s.Bars, SB_VERT, v);
  SetViewScrollInfo(hwnd, s.Bars, SB_HORZ, h);
}

// Moves the view, keeps it inside its contents and shows the change.
void ScrollTo(HWND hwnd, TListViewState& s, int topRow, int scrollX, int scrollY) {
  TLayout l = LayoutOf(hwnd, s);
  int oldX = s.ScrollX;
  // Callers may ask for a position out of range, such as a negative one from the left arrow; the
  // clamp that follows settles it.
  s.TopRow = topRow, s.ScrollX = scrollX, s.ScrollY = scrollY;
  ClampScroll(s, l);
  // Compared after the clamp, so a request that moves nothing leaves the header alone.
  if (oldX != s.ScrollX) PlaceHeader(hwnd, s);
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

void EnsureVisible(HWND hwnd, TListViewState& s, int i) {
  if (!ValidItem(hwnd, s, i)) return;
  TLayout l = LayoutOf(hwnd, s);
  switch (l.View) {
    case LVS_REPORT: {
      int rows = std::max(1, l.RowsPerPage());
      // With TopRow 5 and 10 rows shown, item 3 makes row 3 the top, item 18 makes it 18 - 10 + 1
      // = 9, and item 8 leaves it at 5: the view moves no further than it must.
      int top = i < s.TopRow ? i : i >= s.TopRow + rows ? i - rows + 1 : s.TopRow;
      ScrollTo(hwnd, s, top, s.ScrollX, s.ScrollY);
      break;
    }
    case LVS_LIST: {
      // Counts whole columns only, so an item in a column cut off at the right edge is still
      // scrolled into full view.
      int column = i / l.PerColumn, shown = std::max(1, l.Width / l.CellWidth);
      int first = column < s.ScrollX ? column : column >= s.ScrollX + shown ? column - shown + 1 : s.ScrollX;
      ScrollTo(hwnd, s, s.TopRow, first, s.ScrollY);
      break;
    }
    default: {
      RECT r = ItemBounds(s, l, i);
      int y = s.ScrollY;
      // The rectangle is already scrolled, so the part that sticks out is the distance to move: a
      // bottom edge at 232 in a height of 200 adds 32 to ScrollY.
      if (r.top < 0) y += r.top;
      if (r.bottom > l.Height) y += r.bottom - l.Height;
      ScrollTo(hwnd, s, s.TopRow, s.ScrollX, y);
      break;
    }
  }
}

// LVM_SCROLL: pixels, rounded to whole rows and columns where the view scrolls by them.
void ScrollBy(HWND hwnd, TListViewState& s, int dx, int dy) {
  TLayout l = LayoutOf(hwnd, s);
  auto whole = [](int pixels, int step) {
    // Rounds away from zero, so that even a small distance moves one step: with a step of 18, 5
    // pixels give 1, -20 give -2 and 0 gives 0.
    return pixels >= 0 ? (pixels + step - 1) / step : -((-pixels + step - 1) / step);
  };
  switch (l.View) {
    case LVS_REPORT:
      ScrollTo(hwnd, s, s.TopRow + whole(dy, l.RowHeight), s.ScrollX + dx, 0);
      break;
    case LVS_LIST:
      ScrollTo(hwnd, s, 0, s.ScrollX + whole(dx, l.CellWidth), 0);
      break;
    default:
      ScrollTo(hwnd, s, 0, 0, s.ScrollY + dy);
      break;
  }
}

void ScrollRequest(HWND hwnd, TListViewState& s, bool vertical, UINT code) {
  TLayout l = LayoutOf(hwnd, s);
  int bar = vertical ? SB_VERT : SB_HORZ;
  SCROLLINFO info;
  // The current position is not asked for: it is taken from the state below, and the bar supplies
  // only its range, its page and where the thumb is being dragged.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_TRACKPOS;
  GetScrollInfo(hwnd, bar, &info);
  int current, line;
  if (l.View == LVS_REPORT)
    current = vertical ? s.TopRow : s.ScrollX, line = vertical ? 1 : l.RowHeight;
  else if (l.View == LVS_LIST)
    current = vertical ? 0 : s.ScrollX, line = 1;
  else
    current = vertical ? s.ScrollY : 0, line = l.RowHeight;
  // A page of 0, as in an empty bar, would make a click beside the thumb move nothing.
  int page = std::max(1, static_cast<int>(info.nPage));
  int target;
  if (!ScrollRequestTarget(code, current, {line, page, info.nTrackPos, info.nMin, info.nMax}, target)) return;
  // The direction that was not asked for gets its present value, or 0 where the view does not
  // scroll that way.
  if (l.View == LVS_REPORT)
    ScrollTo(hwnd, s, vertical ? target : s.TopRow, vertical ? s.ScrollX : target, 0);
  else if (l.View == LVS_LIST)
    ScrollTo(hwnd, s, 0, vertical ? s.ScrollX : target, 0);
  else
    ScrollTo(hwnd, s, 0, 0, vertical ? target : s.ScrollY);
}

void Wheel(HWND hwnd, TListViewState& s, WPARAM wParam) {
  // A positive count moves towards the end. The list view turns it into a single column whatever
  // its size, and the icon views into that many row heights in pixels.
  int lines = WheelScrollLines(wParam);
  TLayout l = LayoutOf(hwnd, s);
  if (l.View == LVS_REPORT)
    ScrollTo(hwnd, s, s.TopRow + lines, s.ScrollX, 0);
  else if (l.View == LVS_LIST)
    ScrollTo(hwnd, s, 0, s.ScrollX + (lines > 0 ? 1 : lines < 0 ? -1 : 0), 0);
  else
    ScrollTo(hwnd, s, 0, 0, s.ScrollY + lines * l.RowHeight);
}

// ---- states --------------------------------------------------------------------------------------

void SetState(HWND hwnd, TListViewState& s, int i, UINT state, UINT mask) {
  UINT& current = StateOf(hwnd, s, i);
  // Bits outside the mask keep their value: a selected item given LVIS_FOCUSED with only that bit
  // in the mask ends up both selected and focused.
  UINT next = (current & ~mask) | (state & mask);
  // Leaving early keeps the parent from hearing of changes that did not happen; SelectRange and
  // SetItemState call this for items that may already be as wanted.
  if (next == current) return;
  UINT old = current;
  current = next;
  if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    // One item at most holds the focus, so the old one loses it first, and the parent hears of
    // that loss before it hears of this item. The inner call sets s.Focus to -1, which is why the
    // new index is stored only after it.
    if (s.Focus >= 0 && s.Focus != i && ValidItem(hwnd, s, s.Focus)) SetState(hwnd, s, s.Focus, 0, LVIS_FOCUSED);
    s.Focus = i;
  } else if (!(next & LVIS_FOCUSED) && s.Focus == i) {
    s.Focus = -1;
  }
  InvalidateControl(hwnd);
  NMLISTVIEW nm;
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = i;
  // Both fields carry the complete states; the parent compares them to learn which bits changed.
  nm.uNewState = next;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  if (!OwnerData(hwnd)) nm.lParam = s.Items[static_cast<size_t>(i)].Param;
  NotifyParent(hwnd, nm.hdr);
}

// A `keep` of -1 clears the selection and leaves the focus where it is. Otherwise the other items
// are deselected first, so the parent hears of the losses before the gain.
void SelectOnly(HWND hwnd, TListViewState& s, int keep) {
  for (int i = 0, n = Count(hwnd, s); i < n; ++i)
    if (i != keep && (StateOf(hwnd, s, i) & LVIS_SELECTED)) SetState(hwnd, s, i, 0, LVIS_SELECTED);
  if (keep >= 0) SetState(hwnd, s, keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void SelectRange(HWND hwnd, TListViewState& s, int from, int to) {
  int low = std::min(from, to), high = std::max(from, to);
  // Items outside the range lose their selection. The ends may come in either order: from 5 to 2
  // selects 2, 3, 4 and 5. The anchor is left alone, so the next Shift step measures from the same
  // end.
  for (int i = 0, n = Count(hwnd, s); i < n; ++i)
    SetState(hwnd, s, i, i >= low && i <= high ? static_cast<UINT>(LVIS_SELECTED) : 0u, LVIS_SELECTED);
  SetState(hwnd, s, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Moves the focus to an item as the user does: the selection follows unless Ctrl is held.
void MoveFocus(HWND hwnd, TListViewState& s, int i, bool shift, bool ctrl) {
  if (Count(hwnd, s) == 0) return;
  // KeyDown counts on this: Up from item 0 asks for -1 and stays at 0, and a page past the end
  // stops at the last item.
  i = std::clamp(i, 0, Count(hwnd, s) - 1);
  bool multi = !(WindowStyle(hwnd) & LVS_SINGLESEL);
  if (shift && multi) {
    // Without an anchor the range is the one item.
    SelectRange(hwnd, s, s.Anchor >= 0 ? s.Anchor : i, i);
  } else if (ctrl && multi) {
    // Ctrl moves the focus and leaves the selection as it was. A single-selection list never comes
    // here, so there the selection moves with the focus.
    SetState(hwnd, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
    s.Anchor = i;
  } else {
    SelectOnly(hwnd, s, i);
    s.Anchor = i;
  }
  EnsureVisible(hwnd, s, i);
}

HWND EditLabel(HWND hwnd, TListViewState& s, int i);
void EndLabelEdit(HWND hwnd, TListViewState& s, bool keep);

void KeyDown(HWND hwnd, TListViewState& s, WPARAM key) {
  if (key == VK_F2) {
    if ((WindowStyle(hwnd) & LVS_EDITLABELS) && s.Focus >= 0) EditLabel(hwnd, s, s.Focus);
    return;
  }
  TLayout l = LayoutOf(hwnd, s);
  // With no focused item `at` is -1. Down, Right and Page Down then go to item 0 by their own
  // test, while Up, Left and Page Up come out negative and are clamped to 0 by MoveFocus.
  int at = s.Focus, n = l.Count;
  if (n == 0) return;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // The list view fills its columns from the top, so a step sideways skips a column: with 10 in a
  // column, Right from item 3 goes to 13. The icon views fill rows, so there a step down skips a
  // row.
  int across = l.View == LVS_LIST ? l.PerColumn : 1, down = l.View == LVS_LIST     ? 1
                                                            : l.View == LVS_REPORT ? 1
                                                                                   : l.PerRow;
  // A page in the report view is one row less than what fits, so one row of the old page stays in
  // view.
  int page = l.View == LVS_REPORT ? std::max(1, l.RowsPerPage() - 1) : l.View == LVS_LIST ? l.PerColumn : l.PerRow;
  int target;
  switch (key) {
    case VK_UP:
      target = at - down;
      break;
    case VK_DOWN:
      target = at < 0 ? 0 : at + down;
      break;
    case VK_LEFT:
      // A report row takes the full width, so the left and right arrows scroll the columns and
      // leave the focus alone.
      if (l.View == LVS_REPORT) {
        ScrollTo(hwnd, s, s.TopRow, s.ScrollX - l.RowHeight, 0);
        return;
      }
      target = at - across;
      break;
    case VK_RIGHT:
      if (l.View == LVS_REPORT) {
        ScrollTo(hwnd, s, s.TopRow, s.ScrollX + l.RowHeight, 0);
        return;
      }
      target = at < 0 ? 0 : at + across;
      break;
    case VK_PRIOR:
      target = at - page;
      break;
    case VK_NEXT:
      target = at < 0 ? 0 : at + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = n - 1;
      break;
    default:
      return;
  }
  MoveFocus(hwnd, s, target, shift, ctrl);
}

void MouseDown(HWND hwnd, TListViewState& s, UINT msg, LPARAM lParam, WPARAM keys) {
  // Read before SetFocus gives the list the focus, so that the click that only brings the focus
  // here does not count as a second click.
  const bool hadFocus = s.HasFocus;
  SetFocus(hwnd);
  TLayout l = LayoutOf(hwnd, s);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int i = HitItem(s, l, p);
  bool multi = !(WindowStyle(hwnd) & LVS_SINGLESEL);
  // A plain click on the item that already has the focus and the selection edits its caption,
  // unless a second click makes it a double click first.
  KillTimer(hwnd, kEditTimer);
  // Tested before the selection code below, which makes a plainly clicked item both focused and
  // selected and would let a first click pass for a second one. The timer waits the double-click
  // time, and the next press cancels it above.
  if (msg == WM_LBUTTONDOWN && hadFocus && i >= 0 && i == s.Focus && (StateOf(hwnd, s, i) & LVIS_SELECTED) &&
      !(keys & (MK_CONTROL | MK_SHIFT)) && (WindowStyle(hwnd) & LVS_EDITLABELS))
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
  if (i < 0) {
    // A click on empty space clears the selection, but not with the right button or with Ctrl or
    // Shift held.
    if (msg != WM_RBUTTONDOWN && !(keys & (MK_CONTROL | MK_SHIFT))) SelectOnly(hwnd, s, -1);
  } else if ((keys & MK_CONTROL) && multi && msg == WM_LBUTTONDOWN) {
    // The mask covers both bits while the state leaves out LVIS_SELECTED for an item that has it,
    // so Ctrl turns the selection over and in both cases moves the focus.
    SetState(hwnd, s, i, (StateOf(hwnd, s, i) & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
             LVIS_SELECTED | LVIS_FOCUSED);
    s.Anchor = i;
  } else if ((keys & MK_SHIFT) && multi) {
    SelectRange(hwnd, s, s.Anchor >= 0 ? s.Anchor : i, i);
  } else if (!(msg == WM_RBUTTONDOWN && (StateOf(hwnd, s, i) & LVIS_SELECTED))) {
    // A right click on an item that is already selected does not come here, so a selection of
    // several items survives for what the parent does on NM_RCLICK.
    SelectOnly(hwnd, s, i);
    s.Anchor = i;
  }
  NMHDR hdr;
  // Told after the selection has changed, so a parent that asks for the selected items now gets
  // the new ones.
  hdr.code = msg == WM_RBUTTONDOWN ? NM_RCLICK : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK;
  NotifyParent(hwnd, hdr);
  // The parent may destroy the list while it handles the double click. The index is -1 when the
  // double click fell on empty space.
  if (msg == WM_LBUTTONDBLCLK && IsWindow(hwnd)) {
    NMLISTVIEW activate;
    activate.hdr.code = LVN_ITEMACTIVATE;
    activate.iItem = i;
    activate.ptAction = p;
    NotifyParent(hwnd, activate.hdr);
  }
}

// ---- painting ------------------------------------------------------------------------------------

struct TPaintColours {
  COLORREF Text, Back, SelText, SelBack;
  bool ShowSelection;
};

void DrawLabel(HDC dc, const std::string& text, RECT r, UINT align, bool selected, const TPaintColours& c) {
  // ShowSelection is false when the list has no focus and lacks LVS_SHOWSELALWAYS; a selected item
  // then looks like the others.
  if (selected && c.ShowSelection) {
    TOwnedObject<HBRUSH> brush(CreateSolidBrush(c.SelBack));
    FillRect(dc, &r, brush);
  }
  SetTextColor(dc, selected && c.ShowSelection ? c.SelText : c.Text);
  RECT t{r.left + kGap, r.top, r.right - kGap, r.bottom};
  DrawText(dc, text.c_str(), -1, &t, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void DrawImage(HDC dc, HIMAGELIST list, int image, int x, int y) {
  // A picture of -1 or an index past the end of the list draws nothing.
  if (list && image >= 0 && image < list->ImageCount()) list->DrawImage(dc, image, x, y);
}

UINT AlignOf(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return DT_RIGHT;
    case LVCFMT_CENTER:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

// An owner-drawn report list leaves each row to its parent, as WM_DRAWITEM.
void DrawRowByOwner(HWND hwnd, HDC dc, const TListViewState& s, const TLayout& l, int i) {
  DRAWITEMSTRUCT d;
  d.CtlType = ODT_LISTVIEW;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  d.itemID = static_cast<UINT>(i);
  d.itemAction = ODA_DRAWENTIRE;
  const UINT state = StateOf(hwnd, s, i);
  // Taken from the state alone: the parent is told ODS_FOCUS for the focused item even while the
  // list does not have the keyboard focus.
  d.itemState = ((state & LVIS_SELECTED) ? ODS_SELECTED : 0u) | (s.Focus == i ? ODS_FOCUS : 0u);
  d.hwndItem = hwnd;
  d.hDC = dc;
  d.rcItem = ItemBounds(s, l, i);
  d.itemData = OwnerData(hwnd) ? 0 : static_cast<ULONG_PTR>(s.Items[static_cast<size_t>(i)].Param);
  // The parent may select its own fonts, colours and clipping into the DC; they are undone before
  // the next row is drawn.
  TSavedDC saved(dc);
  SendMessage(GetParent(hwnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

void PaintReportRow(HWND hwnd, HDC dc, const TListViewState& s, const TLayout& l, int i, const TPaintColours& c) {
  if (WindowStyle(hwnd) & LVS_OWNERDRAWFIXED) {
    DrawRowByOwner(hwnd, dc, s, l, i);
    return;
  }
  RECT row = ItemBounds(s, l, i);
  bool selected = StateOf(hwnd, s, i) & LVIS_SELECTED;
  bool fullRow = s.ExStyle & LVS_EX_FULLROWSELECT;
  int x = row.left;
  // Goes by display position. An item's texts follow the column's SubItem, so a dragged column
  // takes its texts with it.
  for (int column : s.Order) {
    const TColumn& col = s.Columns[static_cast<size_t>(column)];
    RECT cell{x, row.top, x + col.Width, row.bottom};
    x += col.Width;
    // Comes after x has moved on, so that a skipped column still pushes the next ones to their
    // place. It also spares an owner-data list from asking its parent for texts that would not
    // show.
    if (cell.right <= 0 || cell.left >= l.Width || cell.right <= cell.left) continue;
    TSavedDC saved(dc);
    IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    // DrawLabel takes kGap off each side again, so the text itself starts and ends kCellInset from
    // the cell's edges: 4 - 2 + 2 = 4.
    RECT label{cell.left + kCellInset - kGap, cell.top, cell.right - kCellInset + kGap, cell.bottom};
    if (col.SubItem == 0 && s.Small) {
      DrawImage(dc, s.Small, ItemImage(hwnd, s, i), cell.left + kGap,
                cell.top + (l.RowHeight - ImageHeight(s.Small)) / 2);
      // With a 16 pixel picture drawn from 2 to 18, the label starts at 20 and its text at 22.
      label.left = cell.left + ImageWidth(s.Small) + 2 * kGap;
    }
    DrawLabel(dc, ItemText(hwnd, s, i, col.SubItem), label, AlignOf(col.Format),
              selected && (fullRow || col.SubItem == 0), c);
  }
  if (s.HasFocus && s.Focus == i) {
    // At least one pixel wide, so a list without columns still gets a rectangle to draw.
    RECT focus{row.left, row.top, std::max(row.right, static_cast<LONG>(row.left + 1)), row.bottom};
    DrawFocusRect(dc, &focus);
  }
}

void PaintCell(HWND hwnd, HDC dc, const TListViewState& s, const TLayout& l, int i, const TPaintColours& c) {
  RECT cell = ItemBounds(s, l, i);
  bool selected = StateOf(hwnd, s, i) & LVIS_SELECTED;
  std::string text = ItemText(hwnd, s, i, 0);
  int image = ItemImage(hwnd, s, i);
  RECT label;
  if (l.View == LVS_ICON) {
    // The default size stands in when there is no image list. LayoutOf and PartRect make the same
    // choice; if they differed, the caption would be drawn outside the place kept for it.
    int size = s.Normal ? ImageHeight(s.Normal) : kDefaultIconSize;
    // Centred across the cell: a 32 pixel picture in 76 pixels starts at (76 - 32) / 2 = 22.
    DrawImage(dc, s.Normal, image, cell.left + (l.CellWidth - ImageWidth(s.Normal)) / 2, cell.top + kGap);
    label = {cell.left, cell.top + size + 2 * kGap, cell.right, cell.bottom - kGap};
    DrawLabel(dc, text, label, DT_CENTER, selected, c);
  } else {
    DrawImage(dc, s.Small, image, cell.left + kGap, cell.top + (l.RowHeight - ImageHeight(s.Small)) / 2);
    label = {cell.left + ImageWidth(s.Small) + kGap, cell.top, cell.right, cell.bottom};
    DrawLabel(dc, text, label, DT_LEFT, selected, c);
  }
  if (s.HasFocus && s.Focus == i) DrawFocusRect(dc, &label);
}

void Paint(HWND hwnd, TListViewState& s, HDC dc) {
  TSavedDC saved(dc);
  TFontDC font(dc, s.Font);
  TLayout l = LayoutOf(hwnd, s);
  FillViewBackground(dc, {0, 0, l.Width, l.Height}, s.Back);
  TPaintColours c{s.Text, s.Back, GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT),
                  s.HasFocus || (WindowStyle(hwnd) & LVS_SHOWSELALWAYS)};
  // Without the focus a selection that still shows, through LVS_SHOWSELALWAYS, is drawn in the
  // button face colour, which sets it apart from one the keys act on.
  if (!s.HasFocus) c.SelBack = GetSysColor(COLOR_BTNFACE), c.SelText = s.Text;
  // Set after the background is filled; from here on no row can draw into the header's strip.
  IntersectClipRect(dc, 0, l.HeaderHeight, l.Width, l.Height);
  int first, last;
  VisibleRange(s, l, first, last);
  for (int i = first; i < last; ++i) {
    if (l.View == LVS_REPORT)
      PaintReportRow(hwnd, dc, s, l, i, c);
    else
      PaintCell(hwnd, dc, s, l, i, c);
  }
}

// ---- items and columns -------------------------------------------------------------------------

void ItemsChanged(HWND hwnd, TListViewState& s) {
  // Forgotten even while frozen, so that the layout made when drawing resumes measures the new
  // captions.
  s.Measured = -1;
  if (s.Frozen) return;
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

void ApplyItem(TItem& it, const LVITEM& in) {
  // A sub-item has a text only; its picture, parameter and other fields are ignored.
  if (in.iSubItem > 0) {
    if ((in.mask & LVIF_TEXT) && in.pszText) {
      // Filled up with empty texts: setting sub-item 3 of an item with no details makes three
      // entries, the first two empty.
      if (it.Details.size() < static_cast<size_t>(in.iSubItem)) it.Details.resize(static_cast<size_t>(in.iSubItem));
      it.Details[static_cast<size_t>(in.iSubItem - 1)] = in.pszText;
    }
    return;
  }
  if ((in.mask & LVIF_TEXT) && in.pszText) it.Text = in.pszText;
  if (in.mask & LVIF_IMAGE) it.Image = in.iImage;
  if (in.mask & LVIF_PARAM) it.Param = in.lParam;
}

LRESULT InsertItem(HWND hwnd, TListViewState& s, const LVITEM* in) {
  if (!in || OwnerData(hwnd) || in->iSubItem != 0) return -1;
  // An index past the end appends.
  int at = std::clamp(in->iItem, 0, static_cast<int>(s.Items.size()));
  TItem it;
  ApplyItem(it, *in);
  s.Items.insert(s.Items.begin() + at, it);
  // The focus and the anchor stay with their items, not with their numbers: with the focus on 4,
  // an insertion at 2 moves it to 5.
  if (s.Focus >= at) ++s.Focus;
  if (s.Anchor >= at) ++s.Anchor;
  // Comes after the insertion and the shift of the focus: SetState indexes the item, compares
  // s.Focus with it and tells the parent, which may ask for the item at once.
  if (in->mask & LVIF_STATE) SetState(hwnd, s, at, in->state, in->stateMask);
  ItemsChanged(hwnd, s);
  return at;
}

bool DeleteItem(HWND hwnd, TListViewState& s, int i) {
  if (OwnerData(hwnd) || !ValidItem(hwnd, s, i)) return false;
  // The edit knows its item by index, which is about to mean another item, so it ends first and
  // its text is dropped.
  if (s.Edit) EndLabelEdit(hwnd, s, false);
  s.Items.erase(s.Items.begin() + i);
  if (s.Focus == i) s.Focus = -1;
  if (s.Focus > i) --s.Focus;
  // An anchor on the deleted item moves to the one before: anchor 5 becomes 4 when item 5 goes,
  // and anchor 0 becomes -1 when item 0 goes.
  if (s.Anchor >= i) s.Anchor = std::max(-1, s.Anchor - 1);
  ItemsChanged(hwnd, s);
  return true;
}

void SetOwnerCount(HWND hwnd, TListViewState& s, int count) {
  // The item being edited may be another one now.
  if (s.Edit) EndLabelEdit(hwnd, s, false);
  s.OwnerCount = std::max(0, count);
  // A new count clears every state, even when the count is the same, and the parent gets no
  // LVN_ITEMCHANGED for it.
  s.OwnerStates.assign(static_cast<size_t>(s.OwnerCount), 0);
  s.Focus = s.Anchor = -1;
  ItemsChanged(hwnd, s);
}

bool GetItem(HWND hwnd, const TListViewState& s, LVITEM* out) {
  if (!out || !ValidItem(hwnd, s, out->iItem)) return false;
  // Only the fields named in the mask are written. The text goes to the caller's buffer and needs
  // a size above 0.
  if ((out->mask & LVIF_TEXT) && out->pszText && out->cchTextMax > 0)
    CopyWindowText(ItemText(hwnd, s, out->iItem, out->iSubItem), static_cast<WPARAM>(out->cchTextMax),
                   reinterpret_cast<LPARAM>(out->pszText));
  // The picture, state and parameter belong to the item as a whole, so a sub-item has none to
  // give.
  if (out->iSubItem != 0) return true;
  if (out->mask & LVIF_IMAGE) out->iImage = ItemImage(hwnd, s, out->iItem);
  if (out->mask & LVIF_STATE) out->state = StateOf(hwnd, s, out->iItem) & out->stateMask;
  if ((out->mask & LVIF_PARAM) && !OwnerData(hwnd)) out->lParam = s.Items[static_cast<size_t>(out->iItem)].Param;
  return true;
}

bool SetItem(HWND hwnd, TListViewState& s, const LVITEM* in) {
  if (!in || !ValidItem(hwnd, s, in->iItem)) return false;
  // An owner-data list has nowhere to keep captions, so only the state is taken and the rest is
  // passed over.
  if (!OwnerData(hwnd)) ApplyItem(s.Items[static_cast<size_t>(in->iItem)], *in);
  if ((in->mask & LVIF_STATE) && in->iSubItem == 0) SetState(hwnd, s, in->iItem, in->state, in->stateMask);
  ItemsChanged(hwnd, s);
  return true;
}

// `text` is the storage that pszText points into: the caller must keep it alive until the header
// has handled the message.
HDITEM HeaderItemOf(const TColumn& c, std::string& text) {
  HDITEM h;
  text = c.Text;
  h.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  h.cxy = c.Width;
  h.pszText = text.data();
  // The header's alignment bits have the same values as the list view's, so they are passed on
  // unchanged.
  h.fmt = (c.Format & LVCFMT_JUSTIFYMASK) | ((c.Format & LVCFMT_IMAGE) ? HDF_IMAGE : 0) | HDF_STRING;
  h.iImage = c.Image;
  return h;
}

void SyncHeaderItem(TListViewState& s, int column) {
  if (!s.Header) return;
  std::string text;
  HDITEM h = HeaderItemOf(s.Columns[static_cast<size_t>(column)], text);
  // The header tells of this change with HDN_ITEMCHANGED as it would of a dragged width; the flag
  // makes HeaderNotify ignore what comes back.
  s.SettingHeader = true;
  SendMessage(s.Header, HDM_SETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&h));
  s.SettingHeader = false;
}

void ApplyColumn(TColumn& c, const LVCOLUMN& in) {
  if (in.mask & LVCF_FMT) c.Format = in.fmt;
  if (in.mask & LVCF_WIDTH) c.Width = std::max(0, in.cx);
  if ((in.mask & LVCF_TEXT) && in.pszText) c.Text = in.pszText;
  if (in.mask & LVCF_SUBITEM) c.SubItem = in.iSubItem;
  if (in.mask & LVCF_IMAGE) c.Image = in.iImage;
}

// The position counts after the column has been taken out: moving column 0 to position 2 in 0, 1,
// 2, 3 gives 1, 2, 0, 3. InsertColumn also calls this for a column that is not in the order yet,
// and then it is only put in.
void MoveColumn(TListViewState& s, int column, int position) {
  auto at = std::find(s.Order.begin(), s.Order.end(), column);
  if (at != s.Order.end()) s.Order.erase(at);
  position = std::clamp(position, 0, static_cast<int>(s.Order.size()));
  s.Order.insert(s.Order.begin() + position, column);
}

void SendOrderToHeader(TListViewState& s) {
  if (s.Header) SendMessage(s.Header, HDM_SETORDERARRAY, s.Order.size(), reinterpret_cast<LPARAM>(s.Order.data()));
}

LRESULT InsertColumn(HWND hwnd, TListViewState& s, WPARAM wParam, const LVCOLUMN* in) {
  if (!in) return -1;
  int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s.Columns.size()));
  TColumn c;
  // Set before the caller's fields are applied, so a sub-item given with LVCF_SUBITEM replaces it.
  c.SubItem = at;
  ApplyColumn(c, *in);
  s.Columns.insert(s.Columns.begin() + at, c);
  // Columns from `at` on have moved up by one. For the order 1, 0, 2 and a new column 1, this
  // gives 2, 0, 3; MoveColumn then adds the 1.
  for (int& o : s.Order)
    if (o >= at) ++o;
  MoveColumn(s, at, (in->mask & LVCF_ORDER) ? in->iOrder : at);
  if (s.Header) {
    std::string text;
    HDITEM h = HeaderItemOf(c, text);
    SendMessage(s.Header, HDM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&h));
    // Sent whole after the insertion, because the header must have as many items as the order
    // names.
    SendOrderToHeader(s);
  }
  ItemsChanged(hwnd, s);
  return at;
}

bool DeleteColumn(HWND hwnd, TListViewState& s, int column) {
  if (column < 0 || column >= static_cast<int>(s.Columns.size())) return false;
  // The items keep their details and the other columns their SubItem, so the remaining columns
  // show the same texts as before.
  s.Columns.erase(s.Columns.begin() + column);
  // The entry is erased before the others are renumbered: deleting column 1 from 2, 0, 1 leaves 2,
  // 0 and then 1, 0. The other way round two entries could be equal.
  s.Order.erase(std::find(s.Order.begin(), s.Order.end(), column));
  for (int& o : s.Order)
    if (o > column) --o;
  if (s.Header) SendMessage(s.Header, HDM_DELETEITEM, static_cast<WPARAM>(column), 0);
  ItemsChanged(hwnd, s);
  return true;
}

void CreateHeader(HWND hwnd, TListViewState& s) {
  // Called both at creation and on each style change; it acts only in the report view and while
  // there is no header. Columns inserted before then are already in the state and are handed over
  // below.
  if (s.Header || View(hwnd) != LVS_REPORT) return;
  DWORD style = WS_CHILD | ((WindowStyle(hwnd) & LVS_NOSORTHEADER) ? 0u : HDS_BUTTONS) |
                ((s.ExStyle & LVS_EX_HEADERDRAGDROP) ? HDS_DRAGDROP : 0u);
  s.Header =
      CreateWindowEx(0, WC_HEADER, "", style, 0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(kHeaderId), nullptr, nullptr);
  if (!s.Header) return;
  SendMessage(s.Header, WM_SETFONT, reinterpret_cast<WPARAM>(s.Font), 0);
  for (size_t i = 0; i < s.Columns.size(); ++i) {
    std::string text;
    HDITEM h = HeaderItemOf(s.Columns[i], text);
    SendMessage(s.Header, HDM_INSERTITEM, i, reinterpret_cast<LPARAM>(&h));
  }
  SendOrderToHeader(s);
  PlaceHeader(hwnd, s);
}

// What the header tells: a width dragged, a caption clicked or moved.
LRESULT HeaderNotify(HWND hwnd, TListViewState& s, const NMHEADER& nm) {
  switch (nm.hdr.code) {
    case HDN_ITEMCHANGED:
      // Takes over a width the user dragged, since the rows are drawn from the widths in Columns.
      if (!s.SettingHeader && nm.pitem && (nm.pitem->mask & HDI_WIDTH) && nm.iItem >= 0 &&
          nm.iItem < static_cast<int>(s.Columns.size())) {
        s.Columns[static_cast<size_t>(nm.iItem)].Width = nm.pitem->cxy;
        ItemsChanged(hwnd, s);
      }
      return 0;
    case HDN_ENDDRAG: {
      std::vector<int> order(s.Columns.size());
      // When the header answers 0, the old order is kept.
      if (SendMessage(s.Header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data())))
        s.Order = order;
      InvalidateControl(hwnd);
      return 0;
    }
    case HDN_ITEMCLICK: {
      NMLISTVIEW click;
      click.hdr.code = LVN_COLUMNCLICK;
      // There is no item in a column click; iSubItem carries the column's index, not its position
      // on the screen.
      click.iItem = -1;
      click.iSubItem = nm.iItem;
      NotifyParent(hwnd, click.hdr);
      return 0;
    }
    default:
      return 0;
  }
}

void StyleChanged(HWND hwnd, TListViewState& s) {
  CreateHeader(hwnd, s);
  if (s.Header) {
    // HDS_BUTTONS is cleared first and set again only without LVS_NOSORTHEADER, so the header
    // follows a change either way.
    DWORD header = static_cast<DWORD>(GetWindowLongPtr(s.Header, GWL_STYLE)) & ~static_cast<DWORD>(HDS_BUTTONS);
    if (!(WindowStyle(hwnd) & LVS_NOSORTHEADER)) header |= HDS_BUTTONS;
    SetWindowLongPtr(s.Header, GWL_STYLE, header);
  }
  s.Measured = -1;
  // The scroll positions count pixels, rows or columns depending on the view, so they mean nothing
  // in a new one.
  s.TopRow = s.ScrollX = s.ScrollY = 0;
  PlaceHeader(hwnd, s);
  ItemsChanged(hwnd, s);
}

int NextItem(HWND hwnd, const TListViewState& s, int start, UINT flags) {
  // The search starts after `start`, so -1 begins with the first item. With both flags given an
  // item must meet both; with neither, the next item is taken.
  for (int i = std::max(0, start + 1), n = Count(hwnd, s); i < n; ++i) {
    UINT st = StateOf(hwnd, s, i);
    if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

RECT PartRect(HWND hwnd, TListViewState& s, int i, int part) {
  TLayout l = LayoutOf(hwnd, s);
  RECT r = ItemBounds(s, l, i);
  if (part == LVIR_BOUNDS) return r;
  if (l.View == LVS_ICON) {
    int size = s.Normal ? ImageHeight(s.Normal) : kDefaultIconSize;
    if (part == LVIR_ICON) return {r.left, r.top, r.right, r.top + size + 2 * kGap};
    return {r.left, r.top + size + 2 * kGap, r.right, r.bottom};
  }
  // Matches where PaintReportRow starts the caption: a 16 pixel picture puts it 20 pixels in.
  int imageRight = r.left + (s.Small ? ImageWidth(s.Small) + 2 * kGap : 0);
  // Narrows the row to its first column, so that a caption's edit does not cover the details.
  // LVIR_BOUNDS has already returned the full row above.
  if (l.View == LVS_REPORT && !s.Columns.empty()) r.right = r.left + s.Columns[0].Width;
  if (part == LVIR_ICON) return {r.left, r.top, imageRight, r.bottom};
  return {imageRight, r.top, r.right, r.bottom};
}

// ---- caption editing and finding ---------------------------------------------------------------

// Ends an edit; the edit is gone before the parent hears of it, so whatever the parent shows
// then (a message box) cannot end it twice.
void EndLabelEdit(HWND hwnd, TListViewState& s, bool keep) {
  if (!s.Edit) return;
  const int i = std::exchange(s.EditItem, -1);
  // s.Edit is null before the child is closed, so a second request to end that arrives meanwhile
  // returns at the top.
  std::string text = CloseLabelEdit(hwnd, std::exchange(s.Edit, nullptr));
  if (!ValidItem(hwnd, s, i)) return;
  NMLVDISPINFO info;
  info.hdr.code = LVN_ENDLABELEDIT;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = i;
  // A null text tells the parent that the edit was given up.
  info.item.pszText = keep ? text.data() : nullptr;
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  if (!OwnerData(hwnd)) info.item.lParam = s.Items[static_cast<size_t>(i)].Param;
  const LRESULT take = NotifyParent(hwnd, info.hdr);
  // A kept text is stored only when the parent answers nonzero. The window and the index are
  // tested again because the parent may have destroyed the list or deleted items while answering.
  // An owner-data list's parent stores the text itself.
  if (keep && take && IsWindow(hwnd) && !OwnerData(hwnd) && ValidItem(hwnd, s, i)) {
    s.Items[static_cast<size_t>(i)].Text = text;
    ItemsChanged(hwnd, s);
  }
  if (IsWindow(hwnd)) InvalidateControl(hwnd);
}

HWND EditLabel(HWND hwnd, TListViewState& s, int i) {
  KillTimer(hwnd, kEditTimer);
  // An edit still open is ended with its text kept. That too runs the parent's code, so the item
  // and the window are tested only after it.
  EndLabelEdit(hwnd, s, true);
  if (!ValidItem(hwnd, s, i) || !IsWindow(hwnd)) return nullptr;
  // Scrolled before the rectangle is taken below, so that the edit opens inside the window.
  EnsureVisible(hwnd, s, i);
  std::string text = ItemText(hwnd, s, i, 0);
  NMLVDISPINFO info;
  info.hdr.code = LVN_BEGINLABELEDIT;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = i;
  info.item.pszText = text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  if (!OwnerData(hwnd)) info.item.lParam = s.Items[static_cast<size_t>(i)].Param;
  // A nonzero answer from the parent forbids the edit.
  if (NotifyParent(hwnd, info.hdr) || !IsWindow(hwnd) || !ValidItem(hwnd, s, i)) return nullptr;
  HWND edit = OpenLabelEdit(hwnd, PartRect(hwnd, s, i, LVIR_LABEL), text, s.Font);
  if (!edit) return nullptr;
  s.Edit = edit;
  s.EditItem = i;
  return edit;
}

// The first item from `start` on (going round to the first with LVFI_WRAP) whose caption is the
// text, or begins with it with LVFI_PARTIAL, letter case ignored; -1 when none.
int FindItem(HWND hwnd, const TListViewState& s, int start, const LVFINDINFO& find) {
  const int n = Count(hwnd, s);
  if (!(find.flags & LVFI_STRING) || !find.psz || n == 0) return -1;
  // A start equal to n is allowed: it finds nothing without LVFI_WRAP and begins again at item 0
  // with it.
  start = std::clamp(start, 0, n);
  if (OwnerData(hwnd)) {
    NMLVFINDITEM ask;
    ask.hdr.code = LVN_ODFINDITEM;
    ask.iStart = start < n ? start : (find.flags & LVFI_WRAP) ? 0 : n;
    ask.lvfi = find;
    if (ask.iStart >= n) return -1;
    const auto found = static_cast<int>(NotifyParent(hwnd, ask.hdr));
    // An answer outside the list counts as not found, so callers can use the result as an index.
    return ValidItem(hwnd, s, found) ? found : -1;
  }
  const std::string wanted = UpperCase(find.psz);
  // With 5 items and start 3 this looks at 3 and 4, and with LVFI_WRAP at 3, 4, 0, 1 and 2.
  const int steps = (find.flags & LVFI_WRAP) ? n : n - start;
  for (int k = 0; k < steps; ++k) {
    const int i = (start + k) % n;
    const std::string caption = UpperCase(s.Items[static_cast<size_t>(i)].Text);
    if ((find.flags & LVFI_PARTIAL) ? caption.rfind(wanted, 0) == 0 : caption == wanted) return i;
  }
  return -1;
}

// A typed letter: the same letter again steps to the next item that begins with it; more letters
// look from the focused item on for a longer beginning.
void TypeToFind(HWND hwnd, TListViewState& s, char c) {
  // Enter, Esc and Backspace also arrive as characters, below 0x20, and start no search. Without
  // the cast, bytes from 0x80 up could be negative and be dropped as well.
  if (static_cast<unsigned char>(c) < 0x20 || Count(hwnd, s) == 0) return;
  const uint32_t now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps round to 0.
  if (s.Typed.empty() || now - s.TypedAt > kTypingPause) s.Typed.clear();
  s.TypedAt = now;
  // Holds only while a single letter has been typed: "b", "b" stays "b" and steps on, but "b",
  // "a", "a" searches for "baa".
  const bool repeated = s.Typed.size() == 1 && s.Typed[0] == c;
  if (!repeated) s.Typed += c;
  LVFINDINFO find;
  find.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
  find.psz = s.Typed.c_str();
  // One letter looks past the focused item, so that repeating it moves on. With more letters the
  // focused item is tried first: after "b" has found "Bar", adding "a" stays there.
  const int start = s.Focus < 0 ? 0 : s.Typed.size() == 1 ? s.Focus + 1 : s.Focus;
  const int found = FindItem(hwnd, s, start >= Count(hwnd, s) ? 0 : start, find);
  if (found >= 0) MoveFocus(hwnd, s, found, false, false);
}

// The second click on the focused item, slower than a double click, edits its caption.
void SlowSecondClick(HWND hwnd, TListViewState& s, WPARAM timer) {
  if (timer != kEditTimer) return;
  // A window timer repeats until it is killed, and one click is to open one edit.
  KillTimer(hwnd, kEditTimer);
  // Tested again, since keys or the program may have moved the focus or the selection while the
  // timer ran.
  if (s.Focus >= 0 && (StateOf(hwnd, s, s.Focus) & LVIS_SELECTED)) EditLabel(hwnd, s, s.Focus);
}

// A negative item ends the edit under way without keeping its text.
LRESULT EditLabelRequest(HWND hwnd, TListViewState& s, int i) {
  if (i < 0) {
    EndLabelEdit(hwnd, s, false);
    return 0;
  }
  return reinterpret_cast<LRESULT>(EditLabel(hwnd, s, i));
}

void SetRedraw(HWND hwnd, TListViewState& s, bool redraw) {
  // Many items added while frozen are laid out once, when drawing resumes.
  s.Frozen = !redraw;
  if (!s.Frozen) ItemsChanged(hwnd, s);
}

void Resized(HWND hwnd, TListViewState& s) {
  // The header comes first: SyncBars takes its height off to find how many rows fit in a page.
  PlaceHeader(hwnd, s);
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

LRESULT ChildNotify(HWND hwnd, TListViewState& s, LPARAM lParam) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // The header is the only child whose notifications are handled. The test for a null header keeps
  // a message with a null sender from matching when there is none.
  if (hdr && hdr->hwndFrom == s.Header && s.Header) return HeaderNotify(hwnd, s, *reinterpret_cast<NMHEADER*>(lParam));
  return 0;
}

LRESULT SetColour(HWND hwnd, COLORREF& colour, LPARAM lParam) {
  colour = static_cast<COLORREF>(lParam);
  InvalidateControl(hwnd);
  return TRUE;
}

HIMAGELIST& ImageListSlot(TListViewState& s, WPARAM which) {
  // An index other than LVSIL_NORMAL and LVSIL_SMALL means the state pictures.
  return which == LVSIL_NORMAL ? s.Normal : which == LVSIL_SMALL ? s.Small : s.StateImages;
}

LRESULT SetImageList(HWND hwnd, TListViewState& s, WPARAM which, LPARAM lParam) {
  HIMAGELIST& slot = ImageListSlot(s, which);
  // The old list is handed back to the caller, not destroyed here.
  HIMAGELIST old = slot;
  slot = reinterpret_cast<HIMAGELIST>(lParam);
  if (which == LVSIL_SMALL && s.Header) SendMessage(s.Header, HDM_SETIMAGELIST, 0, lParam);
  // New pictures can change the height of the rows and the width of the cells, so the layout is
  // done again.
  ItemsChanged(hwnd, s);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT SetItemCount(HWND hwnd, TListViewState& s, int count) {
  // For a list that keeps its own items the count is only a hint; it changes nothing and still
  // succeeds.
  if (OwnerData(hwnd)) SetOwnerCount(hwnd, s, count);
  return TRUE;
}

LRESULT DeleteAllItems(HWND hwnd, TListViewState& s) {
  if (OwnerData(hwnd))
    SetOwnerCount(hwnd, s, 0);
  else
    s.Items.clear(), s.Focus = s.Anchor = -1, ItemsChanged(hwnd, s);
  return TRUE;
}

LRESULT GetItemText(HWND hwnd, const TListViewState& s, int i, LVITEM* item) {
  if (!item || !ValidItem(hwnd, s, i) || !item->pszText || item->cchTextMax <= 0) return 0;
  return CopyWindowText(ItemText(hwnd, s, i, item->iSubItem), static_cast<WPARAM>(item->cchTextMax),
                        reinterpret_cast<LPARAM>(item->pszText));
}

LRESULT SetItemText(HWND hwnd, TListViewState& s, int i, const LVITEM* item) {
  if (!item) return FALSE;
  // Works on a copy, so the caller's structure stays as it was, and the mask lets through nothing
  // but the text.
  LVITEM text = *item;
  text.iItem = i;
  text.mask = LVIF_TEXT;
  return SetItem(hwnd, s, &text);
}

LRESULT GetItemRect(HWND hwnd, TListViewState& s, int i, RECT* r) {
  // On entry the rectangle's left field holds the part wanted, an LVIR_ value; the result then
  // overwrites it.
  if (!r || !ValidItem(hwnd, s, i)) return FALSE;
  *r = PartRect(hwnd, s, i, r->left);
  return TRUE;
}

LRESULT HitTest(HWND hwnd, TListViewState& s, LVHITTESTINFO* hit) {
  if (!hit) return -1;
  TLayout l = LayoutOf(hwnd, s);
  hit->iItem = HitItem(s, l, hit->pt);
  hit->flags = hit->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
  return hit->iItem;
}

LRESULT TopIndex(HWND hwnd, TListViewState& s) {
  TLayout l = LayoutOf(hwnd, s);
  int first, last;
  // In the icon views this is the first item of the topmost row in view, even when that row is cut
  // off.
  VisibleRange(s, l, first, last);
  return first;
}

LRESULT CountPerPage(HWND hwnd, TListViewState& s) {
  TLayout l = LayoutOf(hwnd, s);
  if (l.View == LVS_REPORT) return l.RowsPerPage();
  if (l.View == LVS_LIST) return l.PerColumn * std::max(1, l.Width / l.CellWidth);
  // The icon views report all items, not those that fit.
  return l.Count;
}

// Item -1 sets the state of every item.
LRESULT SetItemState(HWND hwnd, TListViewState& s, int i, const LVITEM* in) {
  if (!in) return FALSE;
  if (i == -1) {
    for (int k = 0, n = Count(hwnd, s); k < n; ++k) SetState(hwnd, s, k, in->state, in->stateMask);
    return TRUE;
  }
  if (!ValidItem(hwnd, s, i)) return FALSE;
  SetState(hwnd, s, i, in->state, in->stateMask);
  // An item focused by the program also becomes the start of the next Shift selection.
  if (in->state & in->stateMask & LVIS_FOCUSED) s.Anchor = i;
  return TRUE;
}

LRESULT SelectedCount(HWND hwnd, const TListViewState& s) {
  int n = 0;
  // Counted afresh on each call, so the cost grows with the number of items.
  for (int i = 0, c = Count(hwnd, s); i < c; ++i) n += (StateOf(hwnd, s, i) & LVIS_SELECTED) ? 1 : 0;
  return n;
}

LRESULT GetColumn(const TListViewState& s, WPARAM column, LVCOLUMN* out) {
  if (!out || column >= s.Columns.size()) return FALSE;
  const TColumn& c = s.Columns[column];
  if (out->mask & LVCF_FMT) out->fmt = c.Format;
  if (out->mask & LVCF_WIDTH) out->cx = c.Width;
  if (out->mask & LVCF_SUBITEM) out->iSubItem = c.SubItem;
  if (out->mask & LVCF_IMAGE) out->iImage = c.Image;
  // iOrder is the display position, found by looking the column up in Order; the message itself
  // names the column by its index.
  if (out->mask & LVCF_ORDER)
    out->iOrder =
        static_cast<int>(std::find(s.Order.begin(), s.Order.end(), static_cast<int>(column)) - s.Order.begin());
  if ((out->mask & LVCF_TEXT) && out->pszText && out->cchTextMax > 0)
    CopyWindowText(c.Text, static_cast<WPARAM>(out->cchTextMax), reinterpret_cast<LPARAM>(out->pszText));
  return TRUE;
}

LRESULT SetColumn(HWND hwnd, TListViewState& s, WPARAM column, const LVCOLUMN* in) {
  if (!in || column >= s.Columns.size()) return FALSE;
  ApplyColumn(s.Columns[column], *in);
  if (in->mask & LVCF_ORDER) MoveColumn(s, static_cast<int>(column), in->iOrder), SendOrderToHeader(s);
  SyncHeaderItem(s, static_cast<int>(column));
  ItemsChanged(hwnd, s);
  return TRUE;
}

// The list view has one width for all its columns; the other views a width per column.
LRESULT ColumnWidth(HWND hwnd, TListViewState& s, WPARAM column) {
  // Gives the width in use, which is measured from the captions when none has been set.
  if (View(hwnd) == LVS_LIST) return LayoutOf(hwnd, s).CellWidth;
  return column < s.Columns.size() ? s.Columns[column].Width : 0;
}

LRESULT SetColumnWidth(HWND hwnd, TListViewState& s, WPARAM column, LPARAM width) {
  if (View(hwnd) == LVS_LIST) {
    // Zero or less goes back to the width of the widest item.
    s.ColumnWidth = std::max(0, static_cast<int>(width));
  } else {
    if (column >= s.Columns.size()) return FALSE;
    s.Columns[column].Width = std::max(0, static_cast<int>(width));
    SyncHeaderItem(s, static_cast<int>(column));
  }
  ItemsChanged(hwnd, s);
  return TRUE;
}

// The header lets its items be dragged only while LVS_EX_HEADERDRAGDROP is set.
LRESULT SetExtendedStyle(HWND hwnd, TListViewState& s, WPARAM mask, LPARAM style) {
  // A mask of 0 replaces the whole style. Otherwise only the bits in the mask change:
  // LVS_EX_FULLROWSELECT as the mask with a style of 0 clears that bit and leaves the rest.
  DWORD old = s.ExStyle, changing = mask ? static_cast<DWORD>(mask) : ~0u;
  s.ExStyle = (old & ~changing) | (static_cast<DWORD>(style) & changing);
  if (s.Header) {
    auto header = static_cast<DWORD>(GetWindowLongPtr(s.Header, GWL_STYLE));
    header = (s.ExStyle & LVS_EX_HEADERDRAGDROP) ? header | HDS_DRAGDROP : header & ~static_cast<DWORD>(HDS_DRAGDROP);
    SetWindowLongPtr(s.Header, GWL_STYLE, header);
  }
  InvalidateControl(hwnd);
  return old;
}

// The order must name every column once.
LRESULT SetColumnOrder(HWND hwnd, TListViewState& s, WPARAM count, const int* in) {
  if (count != s.Columns.size() || !in) return FALSE;
  std::vector<int> order(in, in + count);
  std::vector<int> sorted = order;
  // Once sorted, a valid order reads 0, 1, 2 and so on: 2, 0, 1 passes, while 0, 0, 2 fails at
  // index 1. PaintReportRow depends on this test.
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != static_cast<int>(i)) return FALSE;
  s.Order = order;
  SendOrderToHeader(s);
  InvalidateControl(hwnd);
  return TRUE;
}

LRESULT GetColumnOrder(const TListViewState& s, WPARAM count, int* out) {
  // The count must match exactly, because the whole order is copied into the caller's array.
  if (count != s.Columns.size() || !out) return FALSE;
  std::copy(s.Order.begin(), s.Order.end(), out);
  return TRUE;
}

// The messages about columns, colours, pictures and styles; the rest goes to the default.
LRESULT ViewMessage(HWND hwnd, TListViewState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LVM_SETBKCOLOR:
      return SetColour(hwnd, s.Back, lParam);
    case LVM_SETTEXTCOLOR:
      return SetColour(hwnd, s.Text, lParam);
    case LVM_SETTEXTBKCOLOR:
      return TRUE;
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(ImageListSlot(s, wParam));
    case LVM_SETIMAGELIST:
      return SetImageList(hwnd, s, wParam, lParam);
    case LVM_GETCOLUMN:
      return GetColumn(s, wParam, reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN:
      return SetColumn(hwnd, s, wParam, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_INSERTCOLUMN:
      return InsertColumn(hwnd, s, wParam, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
      return DeleteColumn(hwnd, s, static_cast<int>(wParam));
    case LVM_GETCOLUMNWIDTH:
      return ColumnWidth(hwnd, s, wParam);
    case LVM_SETCOLUMNWIDTH:
      return SetColumnWidth(hwnd, s, wParam, lParam);
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(s.Header);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return SetExtendedStyle(hwnd, s, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return s.ExStyle;
    case LVM_SETCOLUMNORDERARRAY:
      return SetColumnOrder(hwnd, s, wParam, reinterpret_cast<const int*>(lParam));
    case LVM_GETCOLUMNORDERARRAY:
      return GetColumnOrder(s, wParam, reinterpret_cast<int*>(lParam));
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The messages about items and where they show; the rest goes to ViewMessage.
LRESULT ItemMessage(HWND hwnd, TListViewState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Most of these messages carry an item index here, and the cast turns an all-ones value into the
  // -1 that several of them use. For LVM_SETITEMCOUNT it is the count and for LVM_SCROLL the
  // distance across.
  const int i = static_cast<int>(wParam);
  switch (msg) {
    case LVM_EDITLABEL:
      return EditLabelRequest(hwnd, s, i);
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(s.Edit);
    case LVM_FINDITEM:
      // The message names the item to search after, while FindItem begins with its start; so -1
      // searches from item 0.
      return lParam ? FindItem(hwnd, s, i + 1, *reinterpret_cast<const LVFINDINFO*>(lParam)) : -1;
    case LVM_GETITEMCOUNT:
      return Count(hwnd, s);
    case LVM_SETITEMCOUNT:
      return SetItemCount(hwnd, s, i);
    case LVM_GETITEM:
      return GetItem(hwnd, s, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM:
      return SetItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_INSERTITEM:
      return InsertItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM:
      return DeleteItem(hwnd, s, i);
    case LVM_DELETEALLITEMS:
      return DeleteAllItems(hwnd, s);
    case LVM_GETITEMTEXT:
      return GetItemText(hwnd, s, i, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMTEXT:
      return SetItemText(hwnd, s, i, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETNEXTITEM:
      return NextItem(hwnd, s, i, static_cast<UINT>(lParam));
    case LVM_GETITEMRECT:
      return GetItemRect(hwnd, s, i, reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
      return HitTest(hwnd, s, reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_ENSUREVISIBLE:
      EnsureVisible(hwnd, s, i);
      return TRUE;
    case LVM_SCROLL:
      ScrollBy(hwnd, s, i, static_cast<int>(lParam));
      return TRUE;
    case LVM_REDRAWITEMS:
      InvalidateControl(hwnd);
      return TRUE;
    case LVM_GETTOPINDEX:
      return TopIndex(hwnd, s);
    case LVM_GETCOUNTPERPAGE:
      return CountPerPage(hwnd, s);
    case LVM_SETITEMSTATE:
      return SetItemState(hwnd, s, i, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMSTATE:
      return ValidItem(hwnd, s, i) ? StateOf(hwnd, s, i) & lParam : 0;
    case LVM_GETSELECTEDCOUNT:
      return SelectedCount(hwnd, s);
    default:
      return ViewMessage(hwnd, s, msg, wParam, lParam);
  }
}

// The window messages; the list view's own go to ItemMessage.
LRESULT Handle(HWND hwnd, TListViewState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // The header must stand before the bars are set, since it takes room from the rows.
      CreateHeader(hwnd, s);
      SyncBars(hwnd, s);
      return 0;
    case WM_CHAR:
      TypeToFind(hwnd, s, static_cast<char>(wParam));
      return 0;
    case kEndLabelEdit:
      EndLabelEdit(hwnd, s, wParam != 0);
      return 0;
    case WM_TIMER:
      SlowSecondClick(hwnd, s, wParam);
      return 0;
    case WM_SETREDRAW:
      SetRedraw(hwnd, s, wParam != FALSE);
      return 0;
    case WM_SIZE:
      Resized(hwnd, s);
      return 0;
    case WM_STYLECHANGED:
      // A change of the window's extended style alters nothing in the layout and is passed over.
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) StyleChanged(hwnd, s);
      return 0;
    case WM_NOTIFY:
      return ChildNotify(hwnd, s, lParam);
    case WM_KEYDOWN:
      KeyDown(hwnd, s, wParam);
      return 0;
    case WM_GETDLGCODE:
      // Asks a dialog to leave the arrows and typed letters to the list instead of using them to
      // move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      MouseDown(hwnd, s, msg, lParam, wParam);
      return 0;
    case WM_MOUSEWHEEL:
      Wheel(hwnd, s, wParam);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Only the request code is passed on: ScrollRequest reads the thumb's place with
      // GetScrollInfo, which is not cut to 16 bits.
      ScrollRequest(hwnd, s, msg == WM_VSCROLL, LOWORD(wParam));
      return 0;
    default:
      return ItemMessage(hwnd, s, msg, wParam, lParam);
  }
}

TListViewState* NewState(HWND, const CREATESTRUCT& cs) {
  auto* s = new TListViewState;
  // Taken once from the creation style. SyncBars hands it to SetViewScrollInfo with each update,
  // so bars added to the style later are not counted.
  s->Bars = static_cast<DWORD>(cs.style) & (WS_VSCROLL | WS_HSCROLL);
  s->Back = GetSysColor(COLOR_WINDOW);
  s->Text = GetSysColor(COLOR_WINDOWTEXT);
  return s;
}

void FontChanged(HWND hwnd, TListViewState& s, HFONT font, LPARAM) {
  s.Font = font;
  s.Measured = -1;
  if (s.Header) SendMessage(s.Header, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  // Placed after the header has the new font, as its height may change with it; the bars follow
  // because the rows' height and the room for them change too.
  PlaceHeader(hwnd, s);
  SyncBars(hwnd, s);
}

// Tells the shared ControlProc, at compile time, which state a window has and which functions
// create, paint and handle it.
struct TListViewClass {
  using State = TListViewState;
  static constexpr auto Create = &NewState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &::Handle;
  // A pointer to the member itself: the functions here only read HasFocus, and this gives
  // ControlProc its way to it.
  static constexpr auto Focused = &TListViewState::HasFocus;
  static constexpr auto FontChanged = &::FontChanged;
};

}  // namespace

namespace user_internal {
void RegisterListViewClass() { RegisterControlClass(WC_LISTVIEW, &ControlProc<TListViewClass>, 1); }
}  // namespace user_internal
