// The skinned tree and list views of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinViews.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/user/CommCtrl.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls/skSkinScrollBar.h"
#include "skin/skUtils.h"

namespace {

// Result that Dispatch gives to SKM_ISSKINNED, so the sender can tell a skinned view from a
// control that ignores the message.
constexpr LRESULT kSkinnedAnswer = 0x3233;
constexpr int32_t kHeaderExtraWidth = 25;
// Window property under which the header window carries a pointer to its list view. HeaderProc is
// static and is handed only the window, so it finds the object this way.
constexpr const char* kHeaderProp = "skSkinListView";
// The pressed section of the plain header (0xBBGGRR).
constexpr TColor kPressedFrame = 0x800000, kPressedFill = 0xB59385;

// Reads range and position from the window's own scroll data, which the skinned bars mirror. The
// ends start at 0, so a window without a range reports 0 to 0 and the callers hide their bar.
void ScrollState(HWND h, int bar, int32_t& min, int32_t& max, int32_t& position) {
  int lo = 0, hi = 0;
  GetScrollRange(h, bar, &lo, &hi);
  min = lo;
  max = hi;
  position = GetScrollPos(h, bar);
}

// The skin's font and colours on a view: the font from the description (or the default font),
// its colour and the background, the character set of the skin's strings.
template <typename View>
void ApplyViewLook(View& view, TskSkinData* data, int32_t index, bool useSkinFont, TFont& defaultFont,
                   TColor defaultColor) {
  // Index -1 means no skin entry and brings back the default colour and font. An entry that is no
  // TskDataSkinInnerArea changes neither; only the character set is touched then.
  if (index == -1) {
    view.SetColor(defaultColor);
    view.Font()->Assign(&defaultFont);
  } else if (auto* d = dynamic_cast<TskDataSkinInnerArea*>(data->SkinControls[static_cast<size_t>(index)].get())) {
    if (useSkinFont) {
      view.Font()->SetName(d->FontName);
      view.Font()->SetStyle(d->FontStyle);
      view.Font()->SetHeight(d->FontHeight);
    } else {
      view.Font()->Assign(&defaultFont);
    }
    // The colour comes from the skin even when the default font is used. It has to follow Assign,
    // which would overwrite it with the default font's colour.
    view.Font()->SetColor(d->FontColor);
    view.SetColor(d->BgColor);
  }
  // Set last, for every branch, because both calls of Assign above copy a character set too.
  view.Font()->SetCharset(SkinCharset(data, defaultFont));
}

// Returns -1 without skin data or with an empty skin, which callers take as "draw plain".
int32_t LookUp(TskSkinData* data, const std::string& name) {
  if (!data || data->SkinEmpty) return -1;
  return data->IndexOfControl(name);
}

}  // namespace

// =============================================================================================
// TskSkinView

template <class View>
TskSkinView<View>::TskSkinView(TComponent* owner, std::string skinDataName)
    : View(owner), SkinDataName(std::move(skinDataName)) {
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
}

// The styles are cleared after the inherited call has filled them in, so the window is created
// without bars of its own and the skinned ones can stand in for them.
template <class View>
void TskSkinView<View>::CreateParams(TCreateParams& params) {
  View::CreateParams(params);
  params.Style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
}

// Clears whichever pointer names the component being removed. The rest of the class tests these
// pointers for null before use, so a stale one would be followed.
template <class View>
void TskSkinView<View>::Notification(TComponent* component, TOperation operation) {
  View::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FVScrollBar) FVScrollBar = nullptr;
  if (component == FHScrollBar) FHScrollBar = nullptr;
}

// Stores the index before applying it, as the stored value later decides whether a new default
// font is shown at once.
template <class View>
void TskSkinView<View>::ApplyLook() {
  FSkinIndex = LookUp(FSkinData, SkinDataName);
  ApplyViewLook(*this, FSkinData, FSkinIndex, UseSkinFont, FDefaultFont, DefaultColor);
}

// Settles visibility and ranges first, then hands each bar its present alignment again.
template <class View>
void TskSkinView<View>::ShowBarsAnew() {
  SyncScrollBars();
  for (TskSkinScrollBar* bar : {FVScrollBar, FHScrollBar})
    if (bar) bar->SetAlign(bar->Align());
}

// Showing or hiding a bar can resize the view and lead back here, so nothing is done while a
// synchronisation is running.
template <class View>
void TskSkinView<View>::Resized() {
  if (!FSyncing) SyncScrollBars();
}

// The control handles the message first, so the bars read the scroll range and position that
// result from it, not the ones before. WM_PAINT catches content changes that come with none of the
// other messages.
template <class View>
void TskSkinView<View>::WndProc(TMessage& message) {
  View::WndProc(message);
  switch (message.Msg) {
    case WM_SIZE:
      Resized();
      break;
    case WM_PAINT:
      if (!FSyncing) SyncScrollBars();
      break;
    case WM_KEYDOWN:
    case WM_LBUTTONUP:
      SyncScrollBars();
      break;
    default:
      break;
  }
}

template <class View>
void TskSkinView<View>::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // Without the inherited handling the proposed window rectangle stays as it is, so the client
    // area fills the whole window.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      // No non-client area: neither a border nor the view's own bars.
      return;
    case SKM_ISSKINNED:
      message.Result = kSkinnedAnswer;
      return;
    // The bars are controls of their own, so they would stay on the screen when the view is
    // hidden.
    case CM_VISIBLECHANGED:
      View::Dispatch(message);
      for (TskSkinScrollBar* bar : {FVScrollBar, FHScrollBar})
        if (bar) bar->SetVisible(this->Visible());
      return;
    default:
      View::Dispatch(message);
  }
}

// The member templates are defined in this source file, so other units can link only against the
// bases instantiated here. A view on another base class needs its own line.
template class TskSkinView<TCustomTreeView>;
template class TskSkinView<TCustomListView>;

// =============================================================================================
// TskSkinCustomTreeView

TskSkinCustomTreeView::TskSkinCustomTreeView(TComponent* owner) : TskSkinView(owner, "treeview") {}

TskSkinCustomTreeView::~TskSkinCustomTreeView() = default;

// The inherited call comes first: ApplySkinChange returns at once while csLoading is set.
void TskSkinCustomTreeView::Loaded() {
  TCustomTreeView::Loaded();
  ApplySkinChange();
}

void TskSkinCustomTreeView::ApplySkinChange() {
  if (ComponentState().Contains(csLoading)) return;
  ApplyLook();
  // The image lists fill the transparent parts of their pictures with BkColor. ApplyLook must have
  // run before, since it sets the colour copied here.
  if (Images()) Images()->BkColor = Color();
  if (StateImages()) StateImages()->BkColor = Color();
  ShowBarsAnew();
}

// The vertical bar counts items, the horizontal one pixels. Nothing happens before the window
// exists, because asking for Handle would create it, or while a synchronisation is already
// running.
void TskSkinCustomTreeView::SyncScrollBars() {
  if (SyncingBars() || !HandleAllocated()) return;
  HWND h = Handle();
  int32_t min = 0, max = 0, position = 0;
  if (TskSkinScrollBar* bar = VScrollBar()) {
    ScrollState(h, SB_VERT, min, max, position);
    const auto visible = static_cast<int32_t>(SendMessage(h, TVM_GETVISIBLECOUNT, 0, 0));
    const auto count = static_cast<int32_t>(SendMessage(h, TVM_GETCOUNT, 0, 0));
    // With 100 items, a range of 0 to 99 and room for 20, 20 <= 99 and 100 > 99 hold and the bar
    // is shown. With a range of 0 to 9 and the same room, 20 <= 9 fails and it is hidden.
    const bool shown = max > 0 && visible <= max && count > max;
    // A bar is never shown beside a hidden view. The guard keeps the resize that this may cause
    // from starting another synchronisation.
    WhileSyncingBars([&] { bar->SetVisible(shown && Visible()); });
    if (shown) bar->SetRange(min, max, position, visible);
  }
  if (TskSkinScrollBar* bar = HScrollBar()) {
    ScrollState(h, SB_HORZ, min, max, position);
    const bool shown = max > Width();
    WhileSyncingBars([&] { bar->SetVisible(shown && Visible()); });
    if (shown) bar->SetRange(min, max, position, Width());
  }
}

// A new selection can scroll the tree without a key or mouse message, so the bars are brought up
// to date here as well.
void TskSkinCustomTreeView::Change(TTreeNode* node) {
  TCustomTreeView::Change(node);
  SyncScrollBars();
}

// =============================================================================================
// TskSkinCustomListView

TskSkinCustomListView::TskSkinCustomListView(TComponent* owner) : TskSkinView(owner, "listview") {
  Font()->Assign(DefaultFont());
}

// The header's property points to this object, so the header must get its old procedure back
// before the object is gone.
TskSkinCustomListView::~TskSkinCustomListView() { Unsubclass(); }

// Synchronisation is held back during the inherited call; ApplySkinChange then does it once with
// the final look.
void TskSkinCustomListView::Loaded() {
  WhileSyncingBars([this] { TCustomListView::Loaded(); });
  ApplySkinChange();
}

// The reference is stored in any case, but the look is applied only for a filled skin and outside
// the designer.
void TskSkinCustomListView::SetSkinData(TskSkinData* value) {
  SetSkinDataReference(value);
  if (value && !value->SkinEmpty && !ComponentState().Contains(csDesigning)) ApplySkinChange();
}

// While a skin entry is in use the view's font stays as it is, and the new default waits for the
// next ApplyLook.
void TskSkinCustomListView::SetDefaultFont(TFont* value) {
  DefaultFont()->Assign(value);
  if (SkinIndex() == -1) Font()->Assign(value);
}

// The bar starts hidden, and SyncScrollBars decides whether it is needed. Before the window exists
// that call does nothing, so the bar stays hidden until a later one. Null detaches the bar.
void TskSkinCustomListView::SetVScrollBar(TskSkinScrollBar* value) {
  SetVScrollBarReference(value);
  if (value) {
    value->SetEnabled(true);
    value->SetVisible(false);
    value->OnChange = TNotifyEvent::Bind<&TskSkinCustomListView::VScrollChange>(this);
  }
  SyncScrollBars();
}

void TskSkinCustomListView::SetHScrollBar(TskSkinScrollBar* value) {
  SetHScrollBarReference(value);
  if (value) {
    value->SetEnabled(true);
    value->SetVisible(false);
    value->OnChange = TNotifyEvent::Bind<&TskSkinCustomListView::HScrollChange>(this);
  }
  SyncScrollBars();
}

// Index and picture belong to the skin that is about to change. Until ApplySkinChange looks them
// up again, PaintHeader and PaintSection find no skin and draw the plain header.
void TskSkinCustomListView::PrepareSkinChange() {
  ForgetSkinIndex();
  FHeaderSkinIndex = -1;
  FHeaderPicture = nullptr;
}

// The header is a window of its own and draws its captions in the view's font, so it has to be
// invalidated separately.
void TskSkinCustomListView::ApplySkinChange() {
  ApplyLook();
  LookUpHeader();
  ShowBarsAnew();
  if (ViewStyle() == vsReport && FHeader) InvalidateRect(FHeader, nullptr, TRUE);
}

// Copies what painting needs out of the skin entry. If the entry is of another kind, the index
// stays valid but the picture is null, which is why the painting methods test both.
void TskSkinCustomListView::LookUpHeader() {
  FHeaderSkinIndex = LookUp(SkinData(), HeaderSkinDataName);
  if (FHeaderSkinIndex == -1) return;
  auto* d =
      dynamic_cast<TskDataSkinButtonControl*>(SkinData()->SkinControls[static_cast<size_t>(FHeaderSkinIndex)].get());
  if (!d) {
    FHeaderPicture = nullptr;
    return;
  }
  FHeaderFrame = SkinFrameOf(*d);
  FHeaderFontColor = d->FontColor;
  FHeaderDownFontColor = d->DownFontColor;
  // Missing rectangles fall back step by step: pressed to active, active to normal. With only
  // SkinRect given, a pressed section is drawn from SkinRect as well.
  FHeaderActiveSkinRect = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  FHeaderDownSkinRect = RectIsEmpty(d->DownSkinRect) ? FHeaderActiveSkinRect : d->DownSkinRect;
  FHeaderPicture = SkinPictureOf(SkinData(), d);
}

// ---- the bars

bool TskSkinCustomListView::ShowBar(TskSkinScrollBar* bar, bool shown) {
  // Returns whether the visibility really changed, so SyncScrollBars can realign the parent once
  // for both bars, and not at all when nothing moved.
  const bool visible = shown && Visible();
  if (bar->Visible() == visible) return false;
  WhileSyncingBars([&] { bar->SetVisible(visible); });
  return true;
}

// The first item stands for all of them. An empty list gives 0 for both sizes, so callers must not
// divide by them unchecked.
void TskSkinCustomListView::FirstItemSize(int32_t& width, int32_t& height) {
  width = height = 0;
  if (Items()->Count() == 0) return;
  // LVM_GETITEMRECT takes the wanted part of the item in the left field and overwrites it with the
  // result.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessage(Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  width = r.right - r.left;
  height = r.bottom - r.top;
}

// Mirrors the list's scroll data into the bars, in units that depend on the view style: lines or
// columns in some views, pixels in others. It stays out while a bar is being moved by the user,
// since setting the range then would disturb the movement in progress.
void TskSkinCustomListView::SyncScrollBars() {
  if (!HandleAllocated() || FBarScrolling || Width() <= 5 || Height() <= 5 || SyncingBars()) return;
  HWND h = Handle();
  bool changed = false;
  int32_t itemWidth = 0, itemHeight = 0;
  FirstItemSize(itemWidth, itemHeight);
  const int32_t halfItem = itemHeight / 2 > 0 ? itemHeight / 2 : 1;
  int32_t min = 0, max = 0, position = 0;
  if (TskSkinScrollBar* bar = VScrollBar()) {
    ScrollState(h, SB_VERT, min, max, position);
    if (ViewStyle() == vsReport) {
      const auto perPage = static_cast<int32_t>(SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0));
      // For 100 lines the range is 0 to 99. With 20 lines per page, 20 < 100 shows the bar; with
      // 20 lines in all, 20 < 20 is false and it is hidden.
      const bool shown = perPage < max + 1;
      changed = ShowBar(bar, shown) || changed;
      if (shown) {
        bar->SetRange(min, max, position, perPage);
        bar->SmallChange = 1;
        bar->LargeChange = perPage > 0 ? perPage : 1;
        // The next VScrollChange measures its distance from here, so this has to follow each
        // SetRange.
        FLastVPosition = bar->Position();
      }
    } else if (ViewStyle() == vsList) {
      // In this style items flow into further columns, so there is nothing to scroll vertically.
      changed = ShowBar(bar, false) || changed;
    } else {
      const bool shown = max > Height();
      changed = ShowBar(bar, shown) || changed;
      if (shown) {
        bar->SetRange(min, max, position, Height());
        // Pixels here, so one step is half an item: 37 for an item 75 high, and 1 for an empty
        // list.
        bar->SmallChange = bar->LargeChange = halfItem;
        FLastVPosition = bar->Position();
      }
    }
  }
  if (TskSkinScrollBar* bar = HScrollBar()) {
    ScrollState(h, SB_HORZ, min, max, position);
    if (ViewStyle() == vsList) {
      const auto perPage = static_cast<int32_t>(SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0));
      const auto count = static_cast<int32_t>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0));
      const bool shown = perPage < count;
      changed = ShowBar(bar, shown) || changed;
      if (shown) {
        // Counts columns: a view 600 wide with items 150 wide has a page of 4. The test avoids a
        // division by zero for an empty list.
        bar->SetRange(min, max, position, itemWidth > 0 ? Width() / itemWidth : 1);
        bar->SmallChange = bar->LargeChange = 1;
        FLastHPosition = bar->Position();
      }
    } else {
      const bool shown = max > Width();
      changed = ShowBar(bar, shown) || changed;
      if (shown) {
        bar->SetRange(min, max, position, Width());
        // The step comes from the item height here too. In report view the bar keeps the steps it
        // was given elsewhere.
        if (ViewStyle() != vsReport) bar->SmallChange = bar->LargeChange = halfItem;
        FLastHPosition = bar->Position();
      }
    }
  }
  // The horizontal bar leaves the corner to the vertical one.
  if (VScrollBar() && HScrollBar()) HScrollBar()->SetBoth(VScrollBar()->Visible());
  // A bar that appeared or vanished changes the room left for an aligned view. The guard stops the
  // resulting WM_SIZE from coming back into this method.
  if (changed && Align() != alNone && Parent()) WhileSyncingBars([this] { Parent()->Realign(); });
}

// Turns the distance the bar moved into pixels for Scroll. In report view the bar counts lines:
// from 10 to 13 with items 17 high gives 3 * 17 = 51 pixels. FBarScrolling keeps SyncScrollBars
// out meanwhile.
void TskSkinCustomListView::VScrollChange(TObject*) {
  FBarScrolling = true;
  const int32_t d = VScrollBar()->Position() - FLastVPosition;
  if (ViewStyle() == vsReport || ViewStyle() == vsList) {
    int32_t itemWidth = 0, itemHeight = 0;
    FirstItemSize(itemWidth, itemHeight);
    Scroll(0, d * itemHeight);
  } else {
    Scroll(0, d);
  }
  FLastVPosition = VScrollBar()->Position();
  FBarScrolling = false;
}

void TskSkinCustomListView::HScrollChange(TObject*) {
  FBarScrolling = true;
  const int32_t d = HScrollBar()->Position() - FLastHPosition;
  if (ViewStyle() == vsList) {
    // The bar counts columns, so each one is sent as a single line step: from 5 to 2 gives d = -3
    // and three steps to the left.
    for (int32_t i = 0; i < std::abs(d); ++i) SendMessage(Handle(), WM_HSCROLL, d < 0 ? SB_LINELEFT : SB_LINERIGHT, 0);
  } else {
    Scroll(d, 0);
  }
  FLastHPosition = HScrollBar()->Position();
  FBarScrolling = false;
}

void TskSkinCustomListView::Change(TListItem* item, TItemChange change) {
  TCustomListView::Change(item, change);
  if (!SyncingBars()) SyncScrollBars();
}

// ---- messages

void TskSkinCustomListView::WndProc(TMessage& message) {
  // The list creates its header as a child window and reports it through this message. The class
  // name is checked because it can have other children, such as the edit field for labels. A
  // header created anew replaces the previous one, hence Unsubclass first.
  if (message.Msg == WM_PARENTNOTIFY && LOWORD(message.WParam) == WM_CREATE && ShowColumnHeaders()) {
    auto child = reinterpret_cast<HWND>(message.LParam);
    char name[80] = {};
    GetClassName(child, name, sizeof name);
    if (std::string(name) == "SysHeader32") {
      Unsubclass();
      Subclass(child);
    }
  }
  TskSkinView::WndProc(message);
}

// The area right of the last section depends on the width, so the header is repainted on every
// resize in report view.
void TskSkinCustomListView::Resized() {
  if (ViewStyle() == vsReport && FHeader) InvalidateRect(FHeader, nullptr, FALSE);
  if (!SyncingBars() && Items()->Count() > 0) SyncScrollBars();
}

// A device context in WParam receives the whole header. With 0 the header is painted through
// BeginPaint, which also clears its pending update region.
void TskSkinCustomListView::Dispatch(TMessage& message) {
  if (message.Msg != SKM_REPAINTHEADERSECTION) {
    TskSkinView::Dispatch(message);
    return;
  }
  if (!FHeader) return;
  if (message.WParam != 0) {
    PaintHeader(reinterpret_cast<HDC>(message.WParam));
  } else {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FHeader, &ps);
    PaintHeader(dc);
    EndPaint(FHeader, &ps);
  }
}

// ---- the header

void TskSkinCustomListView::Subclass(HWND header) {
  FHeader = header;
  // The property is set before the procedure is swapped; HeaderProc would find no view otherwise
  // and pass messages to DefWindowProc.
  SetProp(header, kHeaderProp, reinterpret_cast<HANDLE>(this));
  FOldHeaderProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(header, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TskSkinCustomListView::HeaderProc)));
}

// May be called repeatedly. The header can already have been destroyed along with the list's
// window, in which case only the fields are reset.
void TskSkinCustomListView::Unsubclass() {
  if (!FHeader) return;
  if (IsWindow(FHeader)) {
    SetWindowLongPtr(FHeader, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FOldHeaderProc));
    SetProp(FHeader, kHeaderProp, nullptr);
  }
  FHeader = nullptr;
  FOldHeaderProc = nullptr;
}

LRESULT TskSkinCustomListView::HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<TskSkinCustomListView*>(GetProp(hwnd, kHeaderProp));
  if (!view || view->FHeader != hwnd) return DefWindowProc(hwnd, msg, wParam, lParam);
  return view->HeaderMessage(hwnd, msg, wParam, lParam);
}

// The first switch answers messages in place of the header's own procedure. All others go to that
// procedure first, and the second switch then updates the pressed and dragging state.
LRESULT TskSkinCustomListView::HeaderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_WINDOWPOSCHANGING:
      // A header meant to be 400 wide becomes 425.
      reinterpret_cast<WINDOWPOS*>(lParam)->cx += kHeaderExtraWidth;
      return 0;
    case WM_PAINT: {
      if (wParam != 0) {
        PaintHeader(reinterpret_cast<HDC>(wParam));
      } else {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintHeader(dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    // Reports the background as erased. PaintHeader covers the sections and the rest itself, so
    // erasing would only add flicker.
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  WNDPROC old = FOldHeaderProc;
  const LRESULT result = CallWindowProc(old, hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_MOUSEMOVE:
      // Section widths change while a divider is dragged, which moves everything to its right.
      if (FDividerDrag) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE);
      break;
    case WM_LBUTTONDOWN: {
      const auto x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      FPressedSection = -1;
      const auto count = static_cast<int32_t>(SendMessage(hwnd, HDM_GETITEMCOUNT, 0, 0));
      std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
      // Starts with the plain index order, so the list is usable even if the header does not fill
      // it in.
      for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
      if (count > 0)
        SendMessage(hwnd, HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order.data()));
      for (int index : order) {
        RECT r{};
        SendMessage(hwnd, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        // Left and top edges belong to the section, right and bottom do not: x = 100 hits the
        // section from 100 to 180, not the one from 0 to 100.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
          FPressedSection = index;
          break;
        }
      }
      HDHITTESTINFO hit{};
      hit.pt = {x, y};
      SendMessage(hwnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      // Pressing a divider resizes a column, so FSectionPressed stays false and the section found
      // above is not drawn as pressed.
      FDividerDrag = hit.flags == HHT_ONDIVIDER;
      FSectionPressed = !FDividerDrag;
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE);
      break;
    }
    case WM_LBUTTONUP:
      FDividerDrag = FSectionPressed = false;
      FPressedSection = -1;
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE);
      break;
    default:
      break;
  }
  return result;
}

// Draws each section, then the strip to the right of the last one, in the plain style or from the
// skin picture.
void TskSkinCustomListView::PaintHeader(HDC dc) {
  HWND h = FHeader;
  const auto count = static_cast<int32_t>(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
  std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  if (FullDrag() && count > 0)
    SendMessage(h, HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order.data()));
  int32_t right = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int index = order[static_cast<size_t>(i)];
    RECT r{};
    SendMessage(h, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    PaintSection(dc, index, r, index == FPressedSection && FSectionPressed);
    // The greatest right edge, not the last one seen, because index order need not be the order on
    // the screen.
    right = std::max<int32_t>(right, r.right);
  }
  RECT client{};
  GetClientRect(h, &client);
  const TRect rest{right, 0, client.right + 1, client.bottom};
  const int32_t w = WidthOfRect(rest), hh = HeightOfRect(rest);
  if (w <= 0 || hh <= 0) return;
  TBitmap image;
  image.SetSize(w, hh);
  const TskSkinFrame& f = FHeaderFrame;
  if (FHeaderSkinIndex == -1 || !FHeaderPicture) {
    image.Canvas()->Brush()->SetColor(clBtnFace);
    image.Canvas()->FillRect({0, 0, w, hh});
    image.Canvas()->Brush()->SetColor(clBtnShadow);
    image.Canvas()->FrameRect({0, 0, w, hh});
  } else if (!PointIsEmpty(f.LeftBottomPoint)) {
    // How much larger the target is than the skin piece: a piece 60 wide on a strip 226 wide gives
    // dw = 166. Points on the right and bottom move by these amounts while the top left corner
    // stays, so corners keep their size.
    const int32_t dw = w - WidthOfRect(f.SkinRect), dh = hh - HeightOfRect(f.SkinRect);
    CreateSkinImageOpenRight(f.LeftTopPoint, f.RightTopPoint, f.LeftBottomPoint, f.RightBottomPoint, f.ClientRect,
                             f.LeftTopPoint, {f.RightTopPoint.x + dw, f.RightTopPoint.y},
                             {f.LeftBottomPoint.x, f.LeftBottomPoint.y + dh},
                             {f.RightBottomPoint.x + dw, f.RightBottomPoint.y + dh},
                             {f.ClientRect.left, f.ClientRect.top, f.ClientRect.right + dw, f.ClientRect.bottom + dh},
                             image, *FHeaderPicture, f.SkinRect, w, hh, true, f.LeftStretch, f.TopStretch,
                             f.RightStretch, f.BottomStretch, f.StretchEffect, f.StretchType);
  } else {
    // An empty LeftBottomPoint means that the piece grows only in width. The strip is built at the
    // skin's height and then stretched to the header's height.
    TBitmap strip;
    CreateHSkinImageLeft(f.LeftTopPoint.x, WidthOfRect(f.SkinRect) - f.RightTopPoint.x, strip, *FHeaderPicture,
                         f.SkinRect, w, HeightOfRect(f.SkinRect), f.StretchEffect);
    image.Canvas()->StretchDraw({0, 0, w, hh}, &strip);
  }
  BitBlt(dc, rest.left, rest.top, w, hh, image.Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Composes one section off screen and copies it in a single step, so no half-drawn state is
// visible. Sections without width or height are skipped.
void TskSkinCustomListView::PaintSection(HDC dc, int32_t index, const TRect& r, bool pressed) {
  const int32_t w = WidthOfRect(r), h = HeightOfRect(r);
  if (w <= 0 || h <= 0) return;
  TBitmap face;
  face.SetSize(w, h);
  TCanvas* c = face.Canvas();
  c->Font()->Assign(Font());
  const TskSkinFrame& f = FHeaderFrame;
  if (FHeaderSkinIndex == -1 || !FHeaderPicture) {
    c->Brush()->SetColor(pressed ? kPressedFill : clBtnFace);
    c->FillRect({0, 0, w, h});
    c->Brush()->SetColor(pressed ? kPressedFrame : clBtnShadow);
    c->FrameRect({0, 0, w, h});
    c->Font()->SetColor(clBtnText);
  } else {
    const TRect look = pressed ? FHeaderDownSkinRect : f.SkinRect;
    c->Font()->SetColor(pressed ? FHeaderDownFontColor : FHeaderFontColor);
    if (!PointIsEmpty(f.LeftBottomPoint)) {
      const int32_t dw = w - WidthOfRect(f.SkinRect), dh = h - HeightOfRect(f.SkinRect);
      CreateSkinImage(f.LeftTopPoint, f.RightTopPoint, f.LeftBottomPoint, f.RightBottomPoint, f.ClientRect,
                      f.LeftTopPoint, {f.RightTopPoint.x + dw, f.RightTopPoint.y},
                      {f.LeftBottomPoint.x, f.LeftBottomPoint.y + dh},
                      {f.RightBottomPoint.x + dw, f.RightBottomPoint.y + dh},
                      {f.ClientRect.left, f.ClientRect.top, f.ClientRect.right + dw, f.ClientRect.bottom + dh}, face,
                      *FHeaderPicture, look, w, h, true, f.LeftStretch, f.TopStretch, f.RightStretch, f.BottomStretch,
                      f.StretchEffect, f.StretchType);
    } else {
      TBitmap strip;
      // The second argument is the width of the right end: a piece 60 wide with its point at 52
      // keeps 8 pixels there.
      CreateHSkinImage(f.LeftTopPoint.x, WidthOfRect(look) - f.RightTopPoint.x, strip, *FHeaderPicture, look, w,
                       HeightOfRect(look), f.StretchEffect);
      c->StretchDraw({0, 0, w, h}, &strip);
    }
  }
  c->Brush()->SetStyle(bsClear);
  const TRect T{5, 0, w - 5, h};
  // A section without a matching column is still drawn, with no caption and no image.
  TListColumn* column = index < Columns()->Count() ? Columns()->Items(index) : nullptr;
  std::string text = column ? column->Caption() : std::string();
  const TAlignment alignment = column ? column->Alignment() : taLeftJustify;
  TCustomImageList* images = SmallImages();
  const int32_t image = column ? column->ImageIndex() : -1;
  // A fixed sample is measured so that all captions share one line, whatever letters they contain.
  // With h = 24 and a text height of 14, y is 12 - 7 = 5.
  const int32_t textHeight = c->TextHeight("Wg");
  const int32_t y = h / 2 - textHeight / 2;
  HRGN clip = CreateRectRgn(T.left, T.top, T.right, T.bottom);
  SelectClipRgn(c->Handle(), clip);
  if (images && image >= 0 && image < images->Count()) {
    // Kept to see whether the caption was shortened. Alignment applies only to a caption that
    // fits; a shortened one starts at the left.
    const std::string full = text;
    FitTextToWidth(c, text, WidthOfRect(T) - images->Width() - 10);
    // Image, gap of 10 and text are aligned as one block. For w = 120 the area runs from 5 to 115;
    // an image 16 wide and a text of 40 make 66, so x is 49 when right-aligned and 27 when
    // centred.
    const int32_t block = images->Width() + 10 + c->TextWidth(text);
    int32_t x = T.left;
    if (text == full && alignment == taRightJustify) x = T.right - block;
    if (text == full && alignment == taCenter) x = T.left + WidthOfRect(T) / 2 - block / 2;
    images->Draw(c, x, h / 2 - images->Height() / 2, image, true);
    c->TextOut(x + images->Width() + 10, y, text);
  } else {
    // Shortens the text in place, so the width has to be measured afterwards.
    FitTextToWidth(c, text, WidthOfRect(T));
    const int32_t tw = c->TextWidth(text);
    const int32_t x = alignment == taRightJustify ? T.right - tw
                      : alignment == taCenter     ? T.left + WidthOfRect(T) / 2 - tw / 2
                                                  : T.left;
    c->TextOut(x, y, text);
  }
  // Selecting a region only copies it, so the clipping is lifted with null and the region itself
  // still has to be deleted.
  SelectClipRgn(c->Handle(), nullptr);
  DeleteObject(clip);
  BitBlt(dc, r.left, r.top, w, h, c->Handle(), 0, 0, SRCCOPY);
}
