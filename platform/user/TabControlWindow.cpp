// The tab control: one row of tabs along its top, the selected one raised and joined to the
// framed display area below. A click selects a tab and tells the parent; TCM_ADJUSTRECT turns
// the window's rectangle into the display area that an owner gives its page.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/ReportControls.h"

using namespace user_internal;

namespace {

// A tab's text sits kPadX from either side; the selected tab stands kRaise above the others.
constexpr int kPadX = 6, kRaise = 2, kMargin = 2;

struct TTab {
  std::string Text;
  LPARAM Param = 0;
};

// Selected is -1 exactly while there are no tabs: the first insert makes it 0, and clearing the
// tabs resets it. The font is used as given and not deleted here.
struct TTabState {
  std::vector<TTab> Tabs;
  int Selected = -1;
  HFONT Font = nullptr;
};

// Three pixels above and below a line of text: a 13 pixel font gives a row of 19.
int TabRowHeight(const TTabState& s) { return FontLineHeight(s.Font) + 6; }

// The tabs' rectangles in client coordinates, unselected height (the selected one grows).
std::vector<RECT> TabRects(const TTabState& s) {
  // Measured afresh on each call, so painting, clicks and TCM_GETITEMRECT agree without a cache to
  // refresh. Text 30 wide makes a tab of 42, from x 2 to 44, and the next one starts at 44.
  std::vector<RECT> rects;
  TMeasureDC measure(s.Font);
  int x = kMargin;
  const int h = TabRowHeight(s);
  for (const TTab& tab : s.Tabs) {
    SIZE size{};
    GetTextExtentPoint32(measure.DC(), tab.Text.c_str(), static_cast<int>(tab.Text.size()), &size);
    const int w = size.cx + 2 * kPadX;
    rects.push_back({x, kRaise, x + w, kRaise + h});
    x += w;
  }
  return rects;
}

// The display area's top: under the row of tabs.
int AreaTop(const TTabState& s) { return s.Tabs.empty() ? 0 : kRaise + TabRowHeight(s); }

// WM_NOTIFY to the parent with the tab control's id.
LRESULT SendTabNotify(HWND hwnd, UINT code) {
  // SendMessage returns after the parent has handled the notification, so the header can live on
  // the stack.
  NMHDR hdr{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  return SendMessage(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void Paint(HWND hwnd, TTabState& s, HDC target) {
  TControlPaint paint(hwnd, target, WM_CTLCOLORDLG);
  HDC dc = paint.DC();
  RECT client = paint.Client();
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // The frame is drawn before the tabs so that the selected tab can paint over its top line.
  RECT area{0, AreaTop(s), client.right, client.bottom};
  DrawEdge(dc, &area, EDGE_RAISED, BF_RECT);
  TFontDC font(dc, s.Font);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const std::vector<RECT> rects = TabRects(s);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    const bool selected = static_cast<int>(i) == s.Selected;
    // Growing by kMargin and kRaise uses up the space TabRects leaves: {2, 2, 44, 21} becomes {0,
    // 0, 46, 22}. The extra pixel at the bottom covers the frame's top line, which joins the tab
    // to the area below.
    if (selected) InflateRect(&r, kMargin, 0), r.top -= kRaise, r.bottom += 1;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    RECT text = r;
    text.top += 2;
    DrawText(dc, s.Tabs[i].Text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// Out-of-range and unchanged indexes are dropped here, so callers may pass one step past either
// end. With notify set, a nonzero answer to TCN_SELCHANGING stops the change; TCN_SELCHANGE goes
// out after Selected is updated, so the parent can already read the new tab.
void Select(HWND hwnd, TTabState& s, int index, bool notify) {
  if (index == s.Selected || index < 0 || index >= static_cast<int>(s.Tabs.size())) return;
  if (notify && SendTabNotify(hwnd, TCN_SELCHANGING)) return;
  s.Selected = index;
  InvalidateControl(hwnd);
  if (notify) SendTabNotify(hwnd, TCN_SELCHANGE);
}

// Hits are tested against the unselected rectangles. NM_CLICK follows the selection and is sent
// even when the tab was already selected; a click beside the tabs tells the parent nothing.
void MouseDown(HWND hwnd, TTabState& s, LPARAM lParam, bool) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const std::vector<RECT> rects = TabRects(s);
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], p)) {
      Select(hwnd, s, static_cast<int>(i), true);
      SendTabNotify(hwnd, NM_CLICK);
      return;
    }
}

LRESULT Handle(HWND hwnd, TTabState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(s.Tabs.size());
    case TCM_INSERTITEM: {
      const auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (!item) return -1;
      // A position past the end appends, and a negative one inserts at the front.
      const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s.Tabs.size()));
      TTab tab;
      if ((item->mask & TCIF_TEXT) && item->pszText) tab.Text = item->pszText;
      if (item->mask & TCIF_PARAM) tab.Param = item->lParam;
      s.Tabs.insert(s.Tabs.begin() + at, tab);
      // The first tab becomes the selected one without telling the parent. Later, an insert at or
      // before the selection moves the index along, so the same tab stays selected: with 1
      // selected, inserting at 0 makes it 2.
      if (s.Selected < 0)
        s.Selected = 0;
      else if (at <= s.Selected && s.Tabs.size() > 1)
        ++s.Selected;
      InvalidateControl(hwnd);
      return at;
    }
    case TCM_DELETEALLITEMS:
      s.Tabs.clear();
      s.Selected = -1;
      InvalidateControl(hwnd);
      return TRUE;
    case TCM_GETCURSEL:
      return s.Selected;
    // Returns the index selected before. The parent isn't notified, as the change is the program's
    // own.
    case TCM_SETCURSEL: {
      const int old = s.Selected;
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= static_cast<int>(s.Tabs.size())) return -1;
      Select(hwnd, s, index, false);
      return old;
    }
    case TCM_GETITEMRECT: {
      const std::vector<RECT> rects = TabRects(s);
      auto* out = reinterpret_cast<RECT*>(lParam);
      const auto i = static_cast<size_t>(wParam);
      if (!out || i >= rects.size()) return FALSE;
      *out = rects[i];
      return TRUE;
    }
    case TCM_ADJUSTRECT: {
      // FALSE: the window's rectangle becomes the display area; TRUE: the other way round.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // The further 2 pixels clear the raised edge. With a row of 19, top is 2 + 19 + 2 = 23, so
      // {0, 0, 200, 100} becomes {2, 23, 198, 98}, and TRUE undoes exactly that.
      const int top = AreaTop(s) + 2;
      if (wParam) {
        r->left -= 2, r->top -= top, r->right += 2, r->bottom += 2;
      } else {
        r->left += 2, r->top += top, r->right -= 2, r->bottom -= 2;
      }
      return 0;
    }
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus, so that they arrive as
      // WM_KEYDOWN.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (wParam == VK_LEFT || wParam == VK_RIGHT) Select(hwnd, s, s.Selected + (wParam == VK_LEFT ? -1 : 1), true);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

TTabState* NewState(HWND, const CREATESTRUCT&) { return new TTabState; }

void FontChanged(HWND hwnd, TTabState& s, HFONT font, LPARAM) {
  // The tabs' height follows the font, so the display area moves too; an owner has to ask
  // TCM_ADJUSTRECT again to place its page.
  s.Font = font;
  InvalidateControl(hwnd);
}

// The hooks ControlProc is instantiated with. The :: reaches the functions above; a bare Paint
// would name the member being declared.
struct TTabControlClass {
  using State = TTabState;
  static constexpr auto Create = &NewState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &::Handle;
  static constexpr auto MouseDown = &::MouseDown;
  static constexpr auto FontChanged = &::FontChanged;
};

}  // namespace

namespace user_internal {
void RegisterTabControlClass() { RegisterControlClass(WC_TABCONTROL, &ControlProc<TTabControlClass>, 1); }
}  // namespace user_internal
