/*
 * Keeps a list of pages, shows one at a time and draws the tabs or buttons that choose between
 * them. A page joins or leaves through its parent: SetPageControl calls SetParent, and the
 * CM_CONTROLCHANGE that reaches the page control leads to InsertPage or RemovePage, which keep
 * FPages and the page's FPageControl in step. Clicks and arrow keys go through ChangeActivePage,
 * which asks OnChanging and reports OnChange; SetActivePage called from code raises neither. Tab
 * positions are not stored: TabRect measures them anew for painting and hit testing.
 */
#include "platform/classlib/ComCtrls/PageControl.h"

#include <algorithm>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/Text.h"

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetParentColor(true);
  // A new page stays hidden until SetActivePage shows it.
  FVisible = false;
}

// Leaves while the object is still a TTabSheet: once the base destructors run, the dynamic_cast in
// TPageControl::Dispatch would no longer recognise it as a page.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == FPageControl) return;
  SetParent(control);
}

int32_t TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int32_t>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int32_t index) {
  if (FPageControl) FPageControl->MovePage(this, index);
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == FTabVisible) return;
  FTabVisible = v;
  if (FPageControl) FPageControl->TabsChanged();
}

void TTabSheet::Dispatch(TMessage& message) {
  TWinControl::Dispatch(message);
  if (message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->TabsChanged();
}

// ---- TPageControl

namespace {
constexpr int32_t kTabPadding = 12, kPageFrame = 4;
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
  SetColor(clBtnFace);
}

TPageControl::~TPageControl() {
  FComponentState.Include(csDestroying);
  // With the link cleared, a page destroyed later returns early from SetPageControl(nullptr) and
  // doesn't call back into a control that is half gone.
  for (TTabSheet* page : FPages) page->FPageControl = nullptr;
}

void TPageControl::Dispatch(TMessage& message) {
  if (message.Msg == CM_CONTROLCHANGE) {
    auto* control = reinterpret_cast<TControl*>(message.WParam);
    if (auto* page = dynamic_cast<TTabSheet*>(control)) {
      if (message.LParam)
        InsertPage(page);
      else
        RemovePage(page);
    }
    return;
  }
  if (message.Msg == CM_FONTCHANGED) TabsChanged();
  TCustomControl::Dispatch(message);
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  page->FPageControl = this;
  page->FreeNotification(this);
  // The first page becomes active. FPageControl must be set by now, since SetActivePage ignores a
  // page that belongs elsewhere.
  if (!FActivePage) SetActivePage(page);
  TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  // CM_CONTROLCHANGE and Notification can both report the same page; the second call ends here.
  if (it == FPages.end()) return;
  size_t index = static_cast<size_t>(it - FPages.begin());
  FPages.erase(it);
  page->FPageControl = nullptr;
  if (page == FActivePage) {
    // Cleared first so that SetActivePage doesn't touch the leaving page. The next page has moved
    // into the freed index: removing B from A, B, C picks C at 1, while removing C gives min(2, 1)
    // = 1, which is B.
    FActivePage = nullptr;
    if (!FPages.empty() && !ComponentState().Contains(csDestroying))
      SetActivePage(FPages[std::min(index, FPages.size() - 1)]);
  }
  TabsChanged();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  for (TTabSheet* page : FPages)
    if (page == component) {
      // The erase invalidates the loop's iterators, so the loop must not go on after it.
      RemovePage(page);
      return;
    }
}

void TPageControl::MovePage(TTabSheet* page, int32_t index) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  if (it == FPages.end()) return;
  FPages.erase(it);
  // Clamped after the erase, so the index counts the other pages: with three pages, 5 becomes 2,
  // the last place.
  index = std::clamp(index, 0, static_cast<int32_t>(FPages.size()));
  FPages.insert(FPages.begin() + index, page);
  TabsChanged();
}

// Null hides the current page and leaves none active; a page of another control is ignored. The
// new page gets its bounds before it is shown, and the old one is hidden after that.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->FPageControl != this) return;
  if (page == FActivePage) return;
  TTabSheet* old = FActivePage;
  FActivePage = page;
  if (page) {
    page->SetBoundsRect([this] {
      TRect r = ClientRect();
      AdjustClientRect(r);
      return r;
    }());
    page->SetVisible(true);
    page->BringToFront();
  }
  if (old) old->SetVisible(false);
  // The focus may not stay on a page that is no longer shown.
  if (TCustomForm* form = GetParentForm(); form && old && old->ContainsControl(form->ActiveControl()))
    if (CanFocus()) SetFocus();
  Invalidate();
}

void TPageControl::SetActivePageIndex(int32_t index) {
  SetActivePage(index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetStyle(TTabStyle v) {
  FStyle = v;
  TabsChanged();
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> tabs;
  for (TTabSheet* page : FPages)
    if (page->FTabVisible) tabs.push_back(page);
  return tabs;
}

// Gives 0 when no page shows a tab, so that AdjustClientRect and Paint reserve no row.
int32_t TPageControl::TabHeight() {
  if (VisibleTabs().empty()) return 0;
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  return measure.Canvas()->TextHeight("0") + 6;
}

// tabIndex counts the visible tabs, not the pages; outside them the result is empty. With caption
// widths 30 and 40 the first tab spans 2 to 44, and the second starts at 44, or at 47 in the
// button styles.
TRect TPageControl::TabRect(int32_t tabIndex) {
  std::vector<TTabSheet*> tabs = VisibleTabs();
  if (tabIndex < 0 || tabIndex >= static_cast<int32_t>(tabs.size())) return Rect(0, 0, 0, 0);
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  int32_t left = 2, height = TabHeight();
  for (int32_t i = 0;; ++i) {
    int32_t width = measure.Canvas()->TextWidth(StripHotkey(tabs[static_cast<size_t>(i)]->Caption())) + kTabPadding;
    if (i == tabIndex) return Rect(left, 2, left + width, 2 + height);
    left += width + (FStyle == tsTabs ? 0 : 3);
  }
}

// The tab row may have appeared, gone or changed height, which moves the page area too, so a
// repaint alone would not do.
void TPageControl::TabsChanged() {
  Realign();
  Invalidate();
}

// With a tab height of 19, tsTabs takes 19 + 2 + 4 = 25 pixels at the top and 4 on the other
// sides; the button styles take 24 at the top and no frame.
void TPageControl::AdjustClientRect(TRect& rect) {
  int32_t tabs = TabHeight();
  if (FStyle == tsTabs) {
    rect.top += tabs ? tabs + 2 : 0;
    InflateRect(&rect, -kPageFrame, -kPageFrame);
  } else if (tabs) {
    rect.top += tabs + 5;
  }
}

void TPageControl::AlignControls(TControl* control, TRect& rect) {
  for (TTabSheet* page : FPages) page->SetBoundsRect(rect);
  TCustomControl::AlignControls(control, rect);
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (!page || page == FActivePage) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(page);
  if (OnChange) OnChange(this);
}

bool TPageControl::SelectNextPage(bool goForward) {
  std::vector<TTabSheet*> tabs = VisibleTabs();
  if (tabs.empty()) return false;
  auto n = static_cast<int32_t>(tabs.size());
  auto at = static_cast<int32_t>(std::find(tabs.begin(), tabs.end(), FActivePage) - tabs.begin());
  // An active page without a tab is not found (at == n), and the first tab comes next. Adding n
  // keeps the remainder from going negative: back from tab 0 of 3 gives (-1 % 3 + 3) % 3 = 2.
  int32_t next = at == n ? 0 : ((goForward ? at + 1 : at - 1) % n + n) % n;
  ChangeActivePage(tabs[static_cast<size_t>(next)]);
  // True even when OnChanging refused, so KeyDown still uses up the arrow key.
  return true;
}

void TPageControl::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if ((key == VK_LEFT || key == VK_RIGHT) && SelectNextPage(key == VK_RIGHT)) key = 0;
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  std::vector<TTabSheet*> tabs = VisibleTabs();
  for (int32_t i = 0; i < static_cast<int32_t>(tabs.size()); ++i) {
    TRect r = TabRect(i);
    // Right and bottom are excluded, so the x where two tabs meet belongs to the second alone.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      ChangeActivePage(tabs[static_cast<size_t>(i)]);
      return;
    }
  }
}

void TPageControl::PaintTab(TCanvas* c, TRect r, const std::string& caption, bool active) {
  HDC dc = c->Handle();
  if (FStyle == tsTabs) {
    if (active) InflateRect(&r, 2, 2);
    RECT edge = Rect(r.left, r.top, r.right, r.bottom + 1);
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
  } else if (FStyle == tsButtons || active) {
    RECT edge = r;
    DrawEdge(dc, &edge, active ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  // DrawText takes & as the hotkey mark and doesn't draw it, which is why TabRect measures the
  // caption without it.
  DrawText(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TPageControl::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  if (FStyle == tsTabs) {
    RECT frame = ClientRect();
    int32_t tabs = TabHeight();
    // The same offset as in AdjustClientRect, so the frame surrounds the page area.
    frame.top += tabs ? tabs + 2 : 0;
    DrawEdge(c->Handle(), &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  std::vector<TTabSheet*> tabs = VisibleTabs();
  for (int32_t i = 0; i < static_cast<int32_t>(tabs.size()); ++i)
    PaintTab(c, TabRect(i), tabs[static_cast<size_t>(i)]->Caption(), tabs[static_cast<size_t>(i)] == FActivePage);
  // A page whose FTabVisible is false is not in tabs, and the search below would run to the end.
  if (Focused() && FActivePage && FActivePage->FTabVisible) {
    auto at = std::find(tabs.begin(), tabs.end(), FActivePage) - tabs.begin();
    RECT focus = TabRect(static_cast<int32_t>(at));
    InflateRect(&focus, -3, -3);
    DrawFocusRect(c->Handle(), &focus);
  }
}

const TPropertyTable& TTabSheet::StaticProperties() {
  using C = TTabSheet;
  static const TPropertyTable table = TPropertyTable(&TWinControl::StaticProperties())
                                          .Integer<C>("PageIndex", &C::PageIndex, &C::SetPageIndex)
                                          .Boolean<C>("TabVisible", &C::TabVisible, &C::SetTabVisible, true);
  return table;
}

const TPropertyTable& TPageControl::StaticProperties() {
  using C = TPageControl;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Reference<C, TTabSheet>("ActivePage", &C::ActivePage, &C::SetActivePage)
          .Enum<C>(
              "Style", &C::Style, [](C& c, int v) { c.SetStyle(static_cast<TTabStyle>(v)); },
              {"tsTabs", "tsButtons", "tsFlatButtons"}, tsTabs)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnChanging", &C::OnChanging);
  return table;
}
