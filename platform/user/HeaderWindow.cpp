// The header: a row of column captions shown in their display order, each a raised button with
// an optional picture. Dragging a divider sizes the column on its left; with HDS_BUTTONS a click
// tells the parent (HDN_ITEMCLICK), with HDS_DRAGDROP a caption dragged along the row moves its
// column (HDN_ENDDRAG). Width changes are told as HDN_ITEMCHANGED.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/GdiGuards.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

// A divider answers a few pixels either side of the line, so that it can be caught.
constexpr int kDividerReach = 4;
// A caption moves once the mouse has gone this far with the button down.
constexpr int kDragDistance = 5;
// Kept on both sides of the caption and again between the picture and the text.
constexpr int kTextInset = 5;

struct THeaderItem {
  std::string Text;
  int Width = 0;
  int Format = HDF_LEFT;
  int Image = 0;
  LPARAM Param = 0;
};

// Order always holds each index of Items exactly once; Insert, Delete, MoveInOrder and
// HDM_SETORDERARRAY keep it so, and ItemRect and the paint and hit loops index Items through it
// without a check. Pressed and Tracking are item indices, not display positions, with -1 for none.
struct THeaderState {
  std::vector<THeaderItem> Items;
  std::vector<int> Order;  // display position -> item
  // Nothing here frees the list: HDM_SETIMAGELIST hands the previous one back to the sender.
  HIMAGELIST Images = nullptr;
  HFONT Font = nullptr;
  int Pressed = -1;   // the caption under a held button
  int Tracking = -1;  // the item whose divider is dragged
  // Mouse x and column width at the press. Each move computes the width from these two, so
  // distance cut off at width 0 is not lost: from x 100 and width 30, x 50 gives 0 and going back
  // to x 90 gives 20.
  int TrackStart = 0, TrackWidth = 0;
  bool Moving = false;  // the pressed caption follows the mouse
  int PressX = 0;
};

int Count(const THeaderState& s) { return static_cast<int>(s.Items.size()); }

int Height(HWND hwnd) { return ClientRectOf(hwnd).bottom; }

// The rectangle of an item where its display position puts it.
RECT ItemRect(HWND hwnd, const THeaderState& s, int index) {
  // Adds up the widths of the columns shown before it. With Order {2, 0, 1} and widths 50, 60, 70
  // for items 0, 1, 2, item 0 spans 70 to 120.
  int left = 0;
  for (int item : s.Order) {
    if (item == index) return {left, 0, left + s.Items[static_cast<size_t>(item)].Width, Height(hwnd)};
    left += s.Items[static_cast<size_t>(item)].Width;
  }
  // An index that is not in Order gets an empty rectangle.
  return {0, 0, 0, 0};
}

// Outside flags may combine, such as above and to the left, and end the test before any item is
// looked at. Inside, exactly one flag is set, which is why callers compare with == instead of
// testing bits.
HDHITTESTINFO HitTest(HWND hwnd, const THeaderState& s, POINT p) {
  HDHITTESTINFO hit;
  hit.pt = p;
  RECT client = ClientRectOf(hwnd);
  if (p.y < 0) hit.flags |= HHT_ABOVE;
  if (p.y >= client.bottom) hit.flags |= HHT_BELOW;
  if (p.x < 0) hit.flags |= HHT_TOLEFT;
  if (p.x >= client.right) hit.flags |= HHT_TORIGHT;
  if (hit.flags) return hit;
  // The last divider within reach wins, so that a column of width 0 can still be pulled open.
  int right = 0;
  // No early exit here: a later match overwrites an earlier one. With a reach of 4, a divider at
  // 100 answers for x 96 to 103. Dividers are tried before captions because their reach overlaps
  // them.
  for (int item : s.Order) {
    right += s.Items[static_cast<size_t>(item)].Width;
    if (p.x >= right - kDividerReach && p.x < right + kDividerReach) {
      hit.flags = HHT_ONDIVIDER;
      hit.iItem = item;
    }
  }
  if (hit.flags) return hit;
  for (int item : s.Order) {
    RECT r = ItemRect(hwnd, s, item);
    // The right edge is exclusive, so two neighbours never both match and a column of width 0
    // never does.
    if (p.x >= r.left && p.x < r.right) {
      hit.flags = HHT_ONHEADER;
      hit.iItem = item;
      return hit;
    }
  }
  hit.flags = HHT_NOWHERE;
  return hit;
}

// The parent runs its handler before SendMessage returns and may send messages back that change
// the state, so callers notify as their last step. nm.pitem points at the caller's local and is
// good only during the call.
LRESULT Notify(HWND hwnd, UINT code, int item, HDITEM* changed = nullptr) {
  NMHEADER nm;
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  nm.iItem = item;
  nm.pitem = changed;
  return SendMessage(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void SetWidth(HWND hwnd, THeaderState& s, int item, int width) {
  width = std::max(0, width);
  // Moves that leave the width as it is, such as dragging on past 0, neither repaint nor notify.
  if (s.Items[static_cast<size_t>(item)].Width == width) return;
  s.Items[static_cast<size_t>(item)].Width = width;
  InvalidateControl(hwnd);
  HDITEM changed;
  changed.mask = HDI_WIDTH;
  changed.cxy = width;
  Notify(hwnd, HDN_ITEMCHANGED, item, &changed);
}

void PaintItem(HDC dc, const THeaderState& s, int item, RECT r, bool pressed) {
  const THeaderItem& it = s.Items[static_cast<size_t>(item)];
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = r;
  DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
  RECT text{r.left + kTextInset, r.top, r.right - kTextInset, r.bottom};
  if (pressed) OffsetRect(&text, 1, 1);
  // Image comes from the caller's HDITEM unchecked, so it is held against the list here. With a
  // picture 16 wide, the text starts at r.left + 26: inset 5, picture 16, inset 5.
  if ((it.Format & HDF_IMAGE) && s.Images && it.Image >= 0 && it.Image < s.Images->ImageCount()) {
    int y = text.top + (text.bottom - text.top - s.Images->ImageHeight()) / 2;
    s.Images->DrawImage(dc, it.Image, text.left, y);
    text.left += s.Images->ImageWidth() + kTextInset;
  }
  UINT align = (it.Format & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
               : (it.Format & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                             : DT_LEFT;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawText(dc, it.Text.c_str(), -1, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void Paint(HWND hwnd, THeaderState& s, HDC dc) {
  TSavedDC saved(dc);
  TFontDC font(dc, s.Font);
  RECT client = ClientRectOf(hwnd);
  int right = 0;
  for (int item : s.Order) {
    RECT r = ItemRect(hwnd, s, item);
    // A caption being moved is drawn raised again, so only a possible click looks pressed. Columns
    // of width 0 are not drawn at all.
    if (r.right > r.left) PaintItem(dc, s, item, r, item == s.Pressed && !s.Moving);
    right = std::max(right, static_cast<int>(r.right));
  }
  // The space right of the last column is drawn as one blank raised button.
  RECT rest{right, 0, client.right, client.bottom};
  if (rest.right > rest.left) {
    FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
  }
}

// Where a caption dropped at x goes in the display order.
int DropPosition(HWND hwnd, const THeaderState& s, int x) {
  // The middle of each column decides. With three columns of 100, x 120 gives 1, x 160 gives 2 and
  // x 260 gives 3, the end. The dragged column still counts at its old place; MouseUp corrects for
  // that.
  for (size_t pos = 0; pos < s.Order.size(); ++pos) {
    RECT r = ItemRect(hwnd, s, s.Order[pos]);
    if (x < (r.left + r.right) / 2) return static_cast<int>(pos);
  }
  return Count(s);
}

// Starts either a divider drag, which needs no style, or a press, which needs HDS_BUTTONS or
// HDS_DRAGDROP. The mouse is captured in both cases so that moves and the release outside the
// header still arrive.
void MouseDown(HWND hwnd, THeaderState& s, POINT p) {
  HDHITTESTINFO hit = HitTest(hwnd, s, p);
  if (hit.flags == HHT_ONDIVIDER) {
    s.Tracking = hit.iItem;
    s.TrackStart = p.x;
    s.TrackWidth = s.Items[static_cast<size_t>(hit.iItem)].Width;
    SetCapture(hwnd);
    return;
  }
  if (hit.flags != HHT_ONHEADER) return;
  DWORD style = WindowStyle(hwnd);
  if (!(style & (HDS_BUTTONS | HDS_DRAGDROP))) return;
  s.Pressed = hit.iItem;
  s.Moving = false;
  s.PressX = p.x;
  SetCapture(hwnd);
  InvalidateControl(hwnd);
}

void MouseMove(HWND hwnd, THeaderState& s, POINT p) {
  if (s.Tracking >= 0) {
    SetWidth(hwnd, s, s.Tracking, s.TrackWidth + p.x - s.TrackStart);
    return;
  }
  // Moving stays set until the release even if the mouse comes back, so a caption once dragged can
  // no longer turn into a click.
  if (s.Pressed >= 0 && !s.Moving && (WindowStyle(hwnd) & HDS_DRAGDROP) && std::abs(p.x - s.PressX) >= kDragDistance) {
    s.Moving = true;
    InvalidateControl(hwnd);
  }
}

void MouseUp(HWND hwnd, THeaderState& s, POINT p) {
  if (s.Tracking >= 0) {
    int item = s.Tracking;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into Handle; that case
    // treats state still set as a cancelled drag. The press below follows the same order.
    s.Tracking = -1;
    ReleaseCapture();
    Notify(hwnd, HDN_ENDTRACK, item);
    return;
  }
  if (s.Pressed < 0) return;
  int item = s.Pressed;
  bool moved = s.Moving;
  s.Pressed = -1;
  s.Moving = false;
  ReleaseCapture();
  InvalidateControl(hwnd);
  if (moved) {
    int from = static_cast<int>(std::find(s.Order.begin(), s.Order.end(), item) - s.Order.begin());
    int to = DropPosition(hwnd, s, p.x);
    // Taking the column out shifts the later ones down by one. Columns A, B, C of 100 each with A
    // dropped at x 160: DropPosition gives 2, less one is 1, and the row becomes B, A, C. A drop
    // on either half of its own place ends up equal to from and changes nothing.
    if (to > from) --to;
    if (to == from) return;
    s.Order.erase(s.Order.begin() + from);
    s.Order.insert(s.Order.begin() + to, item);
    Notify(hwnd, HDN_ENDDRAG, item);
    return;
  }
  HDHITTESTINFO hit = HitTest(hwnd, s, p);
  // The release must hit the pressed caption itself; within reach of a divider HitTest reports the
  // divider and no click is sent.
  if (hit.flags == HHT_ONHEADER && hit.iItem == item && (WindowStyle(hwnd) & HDS_BUTTONS))
    Notify(hwnd, HDN_ITEMCLICK, item);
}

// Writes just the fields named in out.mask and leaves the others as the caller had them. Text
// needs a buffer and a positive cchTextMax as well.
void Fill(HDITEM& out, const THeaderState& s, int index) {
  const THeaderItem& it = s.Items[static_cast<size_t>(index)];
  if (out.mask & HDI_WIDTH) out.cxy = it.Width;
  if (out.mask & HDI_FORMAT) out.fmt = it.Format;
  if (out.mask & HDI_IMAGE) out.iImage = it.Image;
  if (out.mask & HDI_LPARAM) out.lParam = it.Param;
  if (out.mask & HDI_ORDER)
    out.iOrder = static_cast<int>(std::find(s.Order.begin(), s.Order.end(), index) - s.Order.begin());
  if ((out.mask & HDI_TEXT) && out.pszText && out.cchTextMax > 0)
    CopyWindowText(it.Text, static_cast<WPARAM>(out.cchTextMax), reinterpret_cast<LPARAM>(out.pszText));
}

// HDI_ORDER is not handled here because the order belongs to the state; Insert and HDM_SETITEM
// pass it to MoveInOrder.
void Apply(THeaderItem& it, const HDITEM& in) {
  if (in.mask & HDI_WIDTH) it.Width = std::max(0, in.cxy);
  if (in.mask & HDI_FORMAT) it.Format = in.fmt;
  if (in.mask & HDI_IMAGE) it.Image = in.iImage;
  if (in.mask & HDI_LPARAM) it.Param = in.lParam;
  if ((in.mask & HDI_TEXT) && in.pszText) it.Text = in.pszText;
}

// Position is counted with the item already taken out: {0, 1, 2} with item 0 moved to 2 becomes
// {1, 2, 0}. Positions out of range go to the nearest end, and an item not yet in Order is simply
// added.
void MoveInOrder(THeaderState& s, int index, int position) {
  auto at = std::find(s.Order.begin(), s.Order.end(), index);
  if (at != s.Order.end()) s.Order.erase(at);
  position = std::clamp(position, 0, static_cast<int>(s.Order.size()));
  s.Order.insert(s.Order.begin() + position, index);
}

LRESULT Insert(HWND hwnd, THeaderState& s, WPARAM wParam, const HDITEM* in) {
  if (!in) return -1;
  int index = std::clamp(static_cast<int>(wParam), 0, Count(s));
  THeaderItem it;
  Apply(it, *in);
  s.Items.insert(s.Items.begin() + index, it);
  // Renumbers the items pushed up before the new one enters Order; otherwise MoveInOrder would
  // find the old item with this number and remove it. Inserting at 0 into {1, 0} gives {2, 1},
  // then {0, 2, 1}.
  for (int& o : s.Order)
    if (o >= index) ++o;
  MoveInOrder(s, index, (in->mask & HDI_ORDER) ? in->iOrder : index);
  InvalidateControl(hwnd);
  return index;
}

bool Delete(HWND hwnd, THeaderState& s, WPARAM wParam) {
  int index = static_cast<int>(wParam);
  if (index < 0 || index >= Count(s)) return false;
  s.Items.erase(s.Items.begin() + index);
  // The entry is looked up by its old number, so this comes before the renumbering: deleting item
  // 0 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
  s.Order.erase(std::find(s.Order.begin(), s.Order.end(), index));
  for (int& o : s.Order)
    if (o > index) --o;
  if (s.Pressed == index || s.Tracking == index) {
    s.Pressed = s.Tracking = -1;
    ReleaseCapture();
  }
  InvalidateControl(hwnd);
  return true;
}

int LayoutHeight(const THeaderState& s) { return FontLineHeight(s.Font) + 6; }

LRESULT Handle(HWND hwnd, THeaderState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < Count(s); };
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case HDM_GETITEMCOUNT:
      return Count(s);
    case HDM_INSERTITEM:
      return Insert(hwnd, s, wParam, reinterpret_cast<const HDITEM*>(lParam));
    case HDM_DELETEITEM:
      return Delete(hwnd, s, wParam);
    case HDM_GETITEM:
      if (!valid(wParam) || !lParam) return FALSE;
      Fill(*reinterpret_cast<HDITEM*>(lParam), s, static_cast<int>(wParam));
      return TRUE;
    case HDM_SETITEM: {
      if (!valid(wParam) || !lParam) return FALSE;
      const auto& in = *reinterpret_cast<const HDITEM*>(lParam);
      Apply(s.Items[wParam], in);
      if (in.mask & HDI_ORDER) MoveInOrder(s, static_cast<int>(wParam), in.iOrder);
      InvalidateControl(hwnd);
      return TRUE;
    }
    // Only computes: the header's place goes to *pwpos, and its height is taken off the top of the
    // caller's rectangle. A hidden header takes no height.
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      RECT& r = *layout->prc;
      int h = (WindowStyle(hwnd) & WS_VISIBLE) ? LayoutHeight(s) : 0;
      *layout->pwpos = WINDOWPOS{hwnd, nullptr, r.left, r.top, r.right - r.left, h, SWP_NOZORDER | SWP_NOACTIVATE};
      r.top += h;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* hit = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!hit) return -1;
      *hit = HitTest(hwnd, s, hit->pt);
      return hit->iItem;
    }
    case HDM_GETITEMRECT:
      if (!valid(wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, static_cast<int>(wParam));
      return TRUE;
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s.Images;
      s.Images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateControl(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s.Images);
    case HDM_ORDERTOINDEX:
      // A position out of range is returned unchanged.
      return static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < Count(s) ? s.Order[wParam]
                                                                                  : static_cast<LRESULT>(wParam);
    case HDM_GETORDERARRAY:
      if (static_cast<int>(wParam) != Count(s) || !lParam) return FALSE;
      std::copy(s.Order.begin(), s.Order.end(), reinterpret_cast<int*>(lParam));
      return TRUE;
    case HDM_SETORDERARRAY: {
      if (static_cast<int>(wParam) != Count(s) || !lParam) return FALSE;
      std::vector<int> order(reinterpret_cast<const int*>(lParam), reinterpret_cast<const int*>(lParam) + wParam);
      // Sorted, a valid order must read 0, 1, 2 and so on: {2, 0, 1} passes, {0, 0, 1} and {1, 2,
      // 3} fail. On failure the present order stays.
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < Count(s); ++i)
        if (sorted[static_cast<size_t>(i)] != i) return FALSE;  // not a reordering of the items
      s.Order = order;
      InvalidateControl(hwnd);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; handling it as a press lets fast
    // clicking count each time.
    case WM_LBUTTONDBLCLK:
      MouseDown(hwnd, s, p);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, s, p);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(hwnd, s, p);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window cancels the press or the drag without telling the parent.
      // A width already dragged stays.
      if (reinterpret_cast<HWND>(lParam) != hwnd && (s.Pressed >= 0 || s.Tracking >= 0)) {
        s.Pressed = s.Tracking = -1;
        s.Moving = false;
        InvalidateControl(hwnd);
      }
      return 0;
    case WM_SETCURSOR: {
      // The message carries no mouse position, so it is asked for and converted to client
      // coordinates for HitTest.
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(hwnd, &at);
      if (HitTest(hwnd, s, at).flags == HHT_ONDIVIDER) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void FontChanged(HWND, THeaderState& s, HFONT font, LPARAM) { s.Font = font; }

struct THeaderClass {
  using State = THeaderState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &::Handle;
  static constexpr auto FontChanged = &::FontChanged;
};

}  // namespace

namespace user_internal {
void RegisterHeaderClass() { RegisterControlClass(WC_HEADER, &ControlProc<THeaderClass>, 1); }
}  // namespace user_internal
