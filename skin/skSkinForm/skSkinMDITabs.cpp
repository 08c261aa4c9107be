// The MDI tabs bar: TskSkinMDITabsBar and its tabs (declared in skSkinMDITabs.h).
#include "skin/skSkinForm/skSkinMDITabs.h"

#include <algorithm>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skUtils.h"

namespace {

// Draws a row of tabs, one for each MDI child added, and turns mouse input on them into showing,
// closing, reordering and menus. Both draw paths end in DrawTabs, which has CalcTabs place the
// tabs and then lets each visible one paint itself through a bitmap of its own. The mouse handlers
// hit-test against the rectangles left by that layout and drawing, so these must be current before
// a click is judged. The order of FTabs is the order on screen; the hover and drag indexes point
// into it and must be mended whenever it changes.
constexpr int32_t kListButtonWidth = 15;
constexpr TColor kHoveredFill = 0xD2BDB6;
constexpr TColor kActiveFill = 0xB59385;
// FillTabsMenu appends one of these to the child's name to name a menu item, and TabsMenuItemClick
// cuts it off again to find the child; both must use the same text.
const char* const kAllSuffix = "_SKFCHILDITEMBAR";
const char* const kHiddenSuffix = "_SKFCHILDITEMBARHIDE";

// All four edges count as inside, so neighbouring tabs share a column: with tabs at 15..115 and
// 115..215, x = 115 lies in both and TabIndexAt gives the first.
bool Contains(const TRect& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

// ---- one tab -----------------------------------------------------------------------------------

void TskMDITab::DrawText(TCanvas* canvas, TRect area, TColor color) {
  TskSkinMDITabsBar* bar = TabsBar;
  TskDataSkinTabControl* d = bar->TabDescription();
  TFont* font = canvas->Font();
  if (d && bar->UseSkinFont) {
    font->SetName(d->FontName);
    font->SetStyle(d->FontStyle);
    font->SetHeight(d->FontHeight);
  } else {
    font->Assign(bar->DefaultFont());
  }
  font->SetColor(color);
  // A clear brush keeps the text from painting a box over the tab's picture.
  canvas->Brush()->SetStyle(bsClear);
  const std::string caption = ChildForm ? ChildForm->Caption() : std::string();
  DrawMenuText(canvas, caption, area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void TskMDITab::DrawCloseButton(TCanvas* canvas, const TRect& area) {
  TskSkinMDITabsBar* bar = TabsBar;
  TskDataSkinTabControl* d = bar->TabDescription();
  const int32_t size = bar->CloseButtonSize();
  const int32_t y = area.top + (HeightOfRect(area) - size) / 2;
  // In the tab's own coordinates, because the canvas is the tab's bitmap; the mouse handlers shift
  // it by ObjectRect before testing. An area 21 high with a button of 14 gives y = (21 - 14) / 2 =
  // 3, so the button spans 3 to 17.
  CloseButtonBounds = {area.left, y, area.left + size, y + size};
  if (d && bar->TabPicture() && !RectIsEmpty(d->CloseButtonRect)) {
    TRect piece = d->CloseButtonRect;
    // The pressed look needs the mouse still over the button. A look the skin doesn't have falls
    // back: pressed to hot, hot to normal.
    if (ButtonHot && ButtonDown && !RectIsEmpty(d->CloseButtonDownRect))
      piece = d->CloseButtonDownRect;
    else if (ButtonHot && !RectIsEmpty(d->CloseButtonActiveRect))
      piece = d->CloseButtonActiveRect;
    const int32_t h = HeightOfRect(piece);
    const int32_t top = area.top + (HeightOfRect(area) - h) / 2;
    // The chosen piece may differ in size from CloseButtonSize, so the bounds are set again to
    // what is really drawn and the clickable area matches the picture.
    CloseButtonBounds = {area.left, top, area.left + WidthOfRect(piece), top + h};
    const TRect dest{area.left, top, area.left + WidthOfRect(piece), top + h};
    if (d->ButtonTransparent) {
      TBitmap b;
      b.SetSize(WidthOfRect(piece), h);
      b.Canvas()->CopyRect({0, 0, b.Width(), h}, bar->TabPicture()->Canvas(), piece);
      // Fixed mode makes the skin's colour the transparent one, instead of one picked from the
      // bitmap's own pixels.
      b.SetTransparentMode(tmFixed);
      b.SetTransparentColor(d->ButtonTransparentColor);
      b.SetTransparent(true);
      canvas->Draw(dest.left, dest.top, &b);
    } else {
      canvas->CopyRect(dest, bar->TabPicture()->Canvas(), piece);
    }
    return;
  }
  DrawCloseGlyph(canvas, CloseButtonBounds.left + 2, CloseButtonBounds.top + 2, ButtonHot ? clWhite : clBlack);
}

void TskMDITab::Draw(TCanvas* canvas) {
  const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
  // CalcTabs gives a hidden tab an empty rectangle, and a very crowded bar can leave a width of 0;
  // neither has anything to draw.
  if (w < 1 || h < 1) return;
  TskSkinMDITabsBar* bar = TabsBar;
  TskDataSkinTabControl* d = bar->TabDescription();
  const int32_t closeSize = bar->CloseButtonSize();
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  TCanvas* c = b.Canvas();
  TRect text;
  TColor color;
  if (d && bar->TabPicture()) {
    TRect piece = d->TabRect;
    color = d->FontColor;
    if (Active) {
      // Active wins over hovered. Without a picture of its own the active tab uses the normal one
      // but still gets the focus font colour.
      piece = RectIsEmpty(d->ActiveTabRect) ? d->TabRect : d->ActiveTabRect;
      color = d->FocusFontColor;
    } else if (Hovered && !RectIsEmpty(d->MouseInTabRect)) {
      piece = d->MouseInTabRect;
      color = d->MouseInFontColor;
    }
    CreateHSkinImage(d->TabLeftOffset, d->TabRightOffset, b, *bar->TabPicture(), piece, w, h, d->TabStretchEffect);
    // The close button starts where the text ends. For w = 150 and a button of 14, the text runs
    // from 2 to 131 and the button from 131 to 145, leaving 5 pixels at the right.
    text = bar->ShowCloseButtons ? TRect{2, 0, w - closeSize - 5, h}
                                 : TRect{d->TabLeftOffset, 0, w - d->TabRightOffset, h};
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Active ? kActiveFill : Hovered ? kHoveredFill : clBtnFace);
    c->FillRect({0, 0, w, h});
    color = clBtnText;
    text = bar->ShowCloseButtons ? TRect{2, 0, w - closeSize - 5, h} : TRect{2, 0, w - 2, h};
    // Raised only for a tab without a skin, after the fill and before the close button and
    // caption, which go on top of whatever the handler paints.
    if (bar->OnTabGetDrawParamsEvent) bar->OnTabGetDrawParamsEvent(this, c);
  }
  if (bar->ShowCloseButtons) DrawCloseButton(c, {text.right, 0, w, h});
  DrawText(c, text, color);
  canvas->Draw(ObjectRect.left, ObjectRect.top, &b);
}

// ---- the bar -----------------------------------------------------------------------------------

TskSkinMDITabsBar::TskSkinMDITabsBar(TComponent* owner) : TskSkinControl(owner) {
  SetBounds(Left(), Top(), 150, 21);
  SetSkinDataName("tab");
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
  // Both menus get the bar as their owner and are freed with it, so the destructor doesn't delete
  // them.
  FAllTabsMenu = new TskSkinPopupMenu(this);
  FHiddenTabsMenu = new TskSkinPopupMenu(this);
}

TskSkinMDITabsBar::~TskSkinMDITabsBar() {
  FTabs.clear();
  SetSkinForm(nullptr);
}

void TskSkinMDITabsBar::SetSkinForm(TskSkinForm* value) { SetReference(FSkinForm, value); }

void TskSkinMDITabsBar::Notification(TComponent* component, TOperation operation) {
  TskSkinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // These pointers are cleared as the components go, so later code can test them for null rather
  // than reach a freed object.
  if (component == FSkinForm) FSkinForm = nullptr;
  if (component == FAllTabsButton) FAllTabsButton = nullptr;
  if (component == FHiddenTabsButton) FHiddenTabsButton = nullptr;
  // A child freed while it still has a tab takes the tab with it.
  for (auto& tab : FTabs)
    if (tab->ChildForm == component) {
      // RemoveTab erases from FTabs, which ends the validity of this loop's iterator: the break
      // must follow at once.
      RemoveTab(tab->ChildForm);
      break;
    }
}

void TskSkinMDITabsBar::LookUpSkinIndex() {
  TskSkinControl::LookUpSkinIndex();
  FTab = dynamic_cast<TskDataSkinTabControl*>(Description());
  FPicture = FTab ? SkinMenuPicture(SkinData(), FTab->PictureIndex) : nullptr;
  // FTab and FPicture are set together or both null, so the rest of the code tests FTab alone
  // before using the picture.
  if (!FPicture) FTab = nullptr;
  // Height of the band drawn below the tabs when TabKind is sktkTab; 0 without a skin.
  FBottomBand = FTab ? FTab->ClientRect.top : 0;
}

void TskSkinMDITabsBar::ApplySkinChange() {
  TskSkinControl::ApplySkinChange();
  FCloseButtonSize = FTab && !RectIsEmpty(FTab->CloseButtonRect) ? WidthOfRect(FTab->CloseButtonRect) : 14;
  int32_t h = Height();
  // A tab piece reaching outside its picture is no look of the skin: the bar keeps its height.
  const bool pieceFits = FTab && FTab->TabRect.top >= 0 && FTab->TabRect.bottom <= FPicture->Height() &&
                         FBottomBand >= 0 && FBottomBand <= FPicture->Height();
  // A tab piece 21 high with a band of 4 makes the bar 25 high for sktkTab and 21 otherwise. If
  // the skin's size isn't used, DefaultHeight applies when it is above 0; failing that, the height
  // stays.
  if (FTab && UseSkinSize && pieceFits)
    h = HeightOfRect(FTab->TabRect) + (TabKind == sktkTab ? FBottomBand : 0);
  else if (DefaultHeight > 0)
    h = DefaultHeight;
  if (h != Height()) SetBounds(Left(), Top(), Width(), h);
  if (FAllTabsButton) FAllTabsButton->SetSkinData(SkinData());
  Invalidate();
}

TskSkinMenuSpeedButton* TskSkinMDITabsBar::MakeListButton(TAlign align, int32_t direction, TskSkinPopupMenu* menu) {
  auto* button = new TskSkinMenuSpeedButton(this);
  button->SkinDataName = "resizetoolbutton";
  button->ArrowMode = true;
  button->ArrowDirection = direction;
  button->SetSkinData(SkinData());
  // The width is the 15 pixels CalcTabs keeps free for each list button; the height leaves out the
  // band below the tabs.
  button->SetBounds(0, 0, kListButtonWidth, Height() - (TabKind == sktkTab ? FBottomBand : 0));
  button->SetAlign(align);
  button->SetParent(this);
  button->SetSkinPopupMenu(menu);
  const bool hiddenOnly = menu == FHiddenTabsMenu;
  // The menu is filled when this event comes, not when tabs change, so it shows the captions and
  // the active tab of that moment.
  button->OnShowTrackMenu = [this, hiddenOnly](TObject*) { FillTabsMenu(hiddenOnly); };
  return button;
}

void TskSkinMDITabsBar::AddTab(TCustomForm* child) {
  FTabs.push_back(std::make_unique<TskMDITab>(this, child));
  // Has the child tell the bar when it is freed; Notification then removes the tab, so ChildForm
  // doesn't dangle. Add a child only once: there is no check for duplicates, and RemoveTab takes
  // away just the first match.
  child->FreeNotification(this);
  if (!FAllTabsButton) FAllTabsButton = MakeListButton(alLeft, 4, FAllTabsMenu);
  Invalidate();
}

void TskSkinMDITabsBar::RemoveTab(TCustomForm* child) {
  for (size_t i = 0; i < FTabs.size(); ++i) {
    if (FTabs[i]->ChildForm != child) continue;
    if (FHoverIndex == static_cast<int32_t>(i)) {
      // Raised before the erase, while the handler can still use the tab.
      if (OnTabMouseLeave) OnTabMouseLeave(FTabs[i].get());
      FHoverIndex = FOldHoverIndex = -1;
    } else if (FHoverIndex > static_cast<int32_t>(i)) {
      // The tabs behind the removed one move down by one: with tab 3 hovered and tab 1 removed,
      // the hovered tab is now 2.
      --FHoverIndex;
      FOldHoverIndex = FHoverIndex;
    }
    FTabs.erase(FTabs.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  // Any drag or press is dropped, because its index might now mean another tab.
  FDragIndex = -1;
  FDragging = FPressing = false;
  if (FTabs.empty() && FAllTabsButton) {
    delete FAllTabsButton;
    FAllTabsButton = nullptr;
  }
  Invalidate();
}

void TskSkinMDITabsBar::MarkActiveTab() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  TCustomForm* active = main ? main->ActiveMDIChild() : nullptr;
  // With no active child the marks stay as they were.
  if (!active) return;
  for (auto& tab : FTabs) tab->Active = tab->ChildForm == active;
  Invalidate();
}

void TskSkinMDITabsBar::CalcTabs() {
  FHiddenTabCount = 0;
  if (FTabs.empty()) return;
  const int32_t n = static_cast<int32_t>(FTabs.size());
  const int32_t tabHeight = TabKind == sktkButton ? Height() : Height() - FBottomBand;
  // Tabs share the width right of the first list button, up to DefaultTabWidth: a bar of 615 with
  // 5 tabs gives (615 - 15) / 5 = 120 each. The early return above keeps n from being 0.
  const int32_t W = std::min((Width() - 15) / n, DefaultTabWidth);
  // A MinTabWidth of 0 lets tabs shrink without limit, and none is hidden.
  if (MinTabWidth != 0 && W < MinTabWidth) {
    // Here both list buttons take their 15 pixels. A bar of 330 with 8 tabs and a minimum of 60
    // has W = 39, too narrow; fit = 300 / 60 = 5, so three tabs are hidden.
    const int32_t fit = (Width() - 30) / MinTabWidth;
    int32_t x = 15;
    for (int32_t i = 0; i < n; ++i) {
      TskMDITab* tab = FTabs[static_cast<size_t>(i)].get();
      if (i < fit) {
        tab->ObjectRect = {x, 0, x + MinTabWidth, tabHeight};
        tab->Visible = true;
        x += MinTabWidth;
      } else {
        tab->ObjectRect = {};
        tab->Visible = false;
        ++FHiddenTabCount;
      }
    }
    FDragLimit = Width() - 15;
  } else {
    for (int32_t i = 0; i < n; ++i) {
      TskMDITab* tab = FTabs[static_cast<size_t>(i)].get();
      tab->ObjectRect = {15 + i * W, 0, 15 + (i + 1) * W, tabHeight};
      tab->Visible = true;
    }
    // The last tab takes up what the division left over: 4 tabs on a bar of 330 get 78 each and
    // would end at 327, so the last is widened to 330.
    if (W < DefaultTabWidth) FTabs.back()->ObjectRect.right = Width();
    FDragLimit = Width();
  }
  // The drag offset is added to the freshly laid out place, so repeated calls don't pile it up.
  // The tab is held between 0 and FDragLimit, which leaves out the right list button when there is
  // one.
  if (FDragging && FDragIndex >= 0 && FDragIndex < n) {
    TRect& r = FTabs[static_cast<size_t>(FDragIndex)]->ObjectRect;
    const int32_t w = WidthOfRect(r);
    int32_t left = r.left + FDragOffset;
    left = std::max(0, std::min(left, FDragLimit - w));
    r = {left, r.top, left + w, r.bottom};
  }
}

int32_t TskSkinMDITabsBar::TabIndexAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < FTabs.size(); ++i)
    if (FTabs[i]->Visible && Contains(FTabs[i]->ObjectRect, x, y)) return static_cast<int32_t>(i);
  return -1;
}

void TskSkinMDITabsBar::Paint() {
  TskSkinControl::Paint();
  // Made with the first hidden tab; afterwards only shown and hidden, since a paint must not
  // free a child it is painting over.
  if (FHiddenTabCount > 0 && !FHiddenTabsButton) FHiddenTabsButton = MakeListButton(alRight, 2, FHiddenTabsMenu);
  // Compared first, so that an unchanged state doesn't call SetVisible from every paint.
  if (FHiddenTabsButton && FHiddenTabsButton->Visible() != (FHiddenTabCount > 0))
    FHiddenTabsButton->SetVisible(FHiddenTabCount > 0);
}

void TskSkinMDITabsBar::DrawPlainImage(TBitmap& bitmap) {
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect({0, 0, bitmap.Width(), bitmap.Height()});
  DrawTabs(c);
}

void TskSkinMDITabsBar::DrawSkinImage(TBitmap& bitmap) {
  // Looked up again for each drawing, so the picture used belongs to the skin in force now.
  LookUpSkinIndex();
  TCanvas* c = bitmap.Canvas();
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (!FTab) {
    DrawPlainImage(bitmap);
    return;
  }
  const int32_t strip = TabKind == sktkTab ? h - FBottomBand : h;
  const TRect& bg = FTab->TabsBgRect;
  if (!RectIsEmpty(bg) && strip > 0) {
    TBitmap cell;
    cell.SetPixelFormat(pf24bit);
    cell.SetSize(WidthOfRect(bg), strip);
    // Stretches the background piece to the strip's height once; the loop then repeats the cell
    // across. A piece 40 wide on a bar of 150 is drawn at 0, 40, 80 and 120, the last one cut off
    // by the edge.
    cell.Canvas()->CopyRect({0, 0, WidthOfRect(bg), strip}, FPicture->Canvas(), bg);
    for (int32_t x = 0; x < w; x += WidthOfRect(bg)) c->Draw(x, 0, &cell);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect({0, 0, w, h});
  }
  if (TabKind == sktkTab && !RectIsEmpty(FTab->SkinRect) && FBottomBand > 0) {
    const TRect& s = FTab->SkinRect;
    const TRect piece{s.left + FTab->LeftTopPoint.x, s.top, s.left + FTab->RightTopPoint.x, s.top + FBottomBand};
    TBitmap band;
    band.SetPixelFormat(pf24bit);
    CreateHSkinImage(FTab->LeftTopPoint.x, WidthOfRect(s) - FTab->RightTopPoint.x, band, *FPicture, piece, w,
                     FBottomBand, FTab->TopStretch);
    c->Draw(0, h - FBottomBand, &band);
  }
  DrawTabs(c);
}

void TskSkinMDITabsBar::DrawTabs(TCanvas* canvas) {
  CalcTabs();
  for (size_t i = 0; i < FTabs.size(); ++i) {
    if (!FTabs[i]->Visible) continue;
    // The pressed tab is left for last so that it lies over its neighbours while dragged.
    if (FPressing && static_cast<int32_t>(i) == FDragIndex) continue;
    FTabs[i]->Draw(canvas);
  }
  if (FDragIndex < 0 || FDragIndex >= TabCount() || !FPressing) return;
  FTabs[static_cast<size_t>(FDragIndex)]->Draw(canvas);
  const int32_t drop = DropIndex();
  if (!FDragging || drop < 0) return;
  const TRect& target = FTabs[static_cast<size_t>(drop)]->ObjectRect;
  // The mark shows where the tab will land: before the target when dragged left, after it when
  // dragged right.
  const int32_t x = FDragOffset < 1 ? target.left : target.right;
  const int32_t mid = Height() / 2;
  // Inverting the pixels keeps the mark visible on any skin; the pen is put back to copy mode
  // below, as the canvas may be drawn on further.
  canvas->Pen()->SetMode(pmNot);
  canvas->Brush()->SetStyle(bsClear);
  for (int32_t dx = -1; dx <= 1; ++dx) {
    canvas->MoveTo(x + dx, 0);
    canvas->LineTo(x + dx, Height());
  }
  for (int32_t side : {-1, 1}) {
    // An arrowhead on each side, pointing at the line. For x = 100 and mid = 10 the right one has
    // its tip at (102, 10) and its base from (105, 7) to (105, 13).
    const TPoint tri[3] = {{x + side * 2, mid}, {x + side * 5, mid - 3}, {x + side * 5, mid + 3}};
    canvas->Polygon(tri);
  }
  canvas->Pen()->SetMode(pmCopy);
}

// Finds the farthest tab whose middle the dragged tab's leading edge has passed, or -1. With tabs
// 100 wide at 15, 115 and 215, dragging the first by 60 puts its right edge at 175: past the
// middle of the second (165) but not of the third (265), so the result is 1. It relies on CalcTabs
// having moved the dragged rectangle.
int32_t TskSkinMDITabsBar::DropIndex() const {
  if (FTabs.empty() || FDragOffset == 0 || FDragIndex < 0 || FDragIndex >= TabCount()) return -1;
  const TRect& dragged = FTabs[static_cast<size_t>(FDragIndex)]->ObjectRect;
  int32_t found = -1;
  if (FDragOffset > 0) {
    for (int32_t i = FDragIndex + 1; i < TabCount(); ++i) {
      const TskMDITab* t = FTabs[static_cast<size_t>(i)].get();
      if (t->Visible && t->ObjectRect.left + WidthOfRect(t->ObjectRect) / 2 < dragged.right) found = i;
    }
  } else {
    for (int32_t i = 0; i < FDragIndex; ++i) {
      const TskMDITab* t = FTabs[static_cast<size_t>(i)].get();
      if (t->Visible && t->ObjectRect.left + WidthOfRect(t->ObjectRect) / 2 > dragged.left) {
        // Going left, the first match is already the farthest; going right, the loop above runs on
        // and keeps the last.
        found = i;
        break;
      }
    }
  }
  return found;
}

void TskSkinMDITabsBar::RedrawTab(TskMDITab* tab) {
  if (!HandleAllocated() || !Visible()) return;
  Invalidate();
  (void)tab;
}

void TskSkinMDITabsBar::TrackTabs(int32_t x, int32_t y) {
  const int32_t hovered = TabIndexAt(x, y);
  if (hovered != FOldHoverIndex) {
    // The range is checked because tabs may have been removed since the last move.
    if (FOldHoverIndex >= 0 && FOldHoverIndex < TabCount()) {
      TskMDITab* old = FTabs[static_cast<size_t>(FOldHoverIndex)].get();
      if (old->Visible) {
        old->Hovered = false;
        RedrawTab(old);
        if (OnTabMouseLeave) OnTabMouseLeave(old);
      }
    }
    if (hovered >= 0) {
      TskMDITab* tab = FTabs[static_cast<size_t>(hovered)].get();
      tab->Hovered = true;
      RedrawTab(tab);
      if (OnTabMouseEnter) OnTabMouseEnter(tab);
    }
    bool any = false;
    for (size_t i = 0; i < FTabs.size(); ++i)
      if (static_cast<int32_t>(i) != hovered && FTabs[i]->ButtonHot) {
        // When the mouse jumps from one tab to another, the close button left behind loses its hot
        // and pressed look.
        FTabs[i]->ButtonHot = FTabs[i]->ButtonDown = false;
        any = true;
      }
    if (any) Invalidate();
  }
  FHoverIndex = FOldHoverIndex = hovered;
  if (ShowCloseButtons && hovered >= 0) {
    TskMDITab* tab = FTabs[static_cast<size_t>(hovered)].get();
    TRect b = tab->CloseButtonBounds;
    // From tab to bar coordinates: a button at 131..145 in a tab that starts at 165 is tested at
    // 296..310.
    OffsetRect(&b, tab->ObjectRect.left, tab->ObjectRect.top);
    // An empty rectangle is ruled out first, since Contains counts the edges and would find a hit
    // at its corner.
    const bool in = !RectIsEmpty(b) && Contains(b, x, y);
    if (in != tab->ButtonHot) {
      tab->ButtonHot = in;
      // Moving off the button calls off the press, so a later release there doesn't close the
      // child.
      if (!in) tab->ButtonDown = false;
      RedrawTab(tab);
    }
  }
}

void TskSkinMDITabsBar::ShowChild(TCustomForm* child) {
  if (!child) return;
  // A minimized skinned child is brought back to normal first, so that showing it doesn't leave it
  // minimized.
  if (TskSkinForm* f = FindSkinForm(child); f && f->SkinWindowState() == swsMinimized) f->SetWindowState(swsNormal);
  child->Show();
}

// The child's system menu, opened by the bar form's engine (the child's own menus go there too).
void TskSkinMDITabsBar::PopupChildMenu(TskMDITab* tab, int32_t x, int32_t y) {
  TskSkinForm* child = FindSkinForm(tab->ChildForm);
  if (!child || !FSkinForm) return;
  TMenuItem* items = child->GetSystemMenuItems();
  FSkinForm->BeginSkinMenu();
  // The skin meant for menus comes first, the form's own skin if there is none.
  TskSkinData* data = FSkinForm->MenusSkinData() ? FSkinForm->MenusSkinData() : FSkinForm->SkinData();
  const TPoint p = ClientToScreen({x, y});
  // The menu is placed by a rectangle in screen coordinates; here it has no size and is just the
  // mouse point.
  FSkinForm->MenuEngine()->Popup(Parent(), data, false, items, {p.x, p.y, p.x, p.y}, 0);
}

void TskSkinMDITabsBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinControl::MouseDown(button, shift, x, y);
  const int32_t index = TabIndexAt(x, y);
  if (index < 0) return;
  TskMDITab* tab = FTabs[static_cast<size_t>(index)].get();
  if (button == mbLeft) {
    ShowChild(tab->ChildForm);
    FPressing = true;
    // Without MoveTabs the index stays -1, and MouseMove then never starts a drag.
    if (MoveTabs) FDragIndex = index;
    FDragStartX = x;
    FDragOffset = 0;
    if (OnTabMouseDown) OnTabMouseDown(button, shift, tab);
    if (ShowCloseButtons) {
      TRect b = tab->CloseButtonBounds;
      OffsetRect(&b, tab->ObjectRect.left, tab->ObjectRect.top);
      if (!RectIsEmpty(b) && Contains(b, x, y)) {
        // A press on the close button is no start of a drag; otherwise a slight move before the
        // release would pull the tab along.
        FPressing = false;
        FDragIndex = -1;
        tab->ButtonHot = tab->ButtonDown = true;
      } else {
        tab->ButtonHot = tab->ButtonDown = false;
      }
      RedrawTab(tab);
    }
  } else if (button == mbRight) {
    if (SupportChildMenus) PopupChildMenu(tab, x, y);
    if (OnTabMouseDown) OnTabMouseDown(button, shift, tab);
  }
}

void TskSkinMDITabsBar::MouseMove(TShiftState shift, int x, int y) {
  TskSkinControl::MouseMove(shift, x, y);
  // Any sideways move turns the press into a drag; a purely vertical one doesn't.
  if (FPressing && FDragIndex >= 0 && !FDragging && x != FDragStartX) FDragging = true;
  if (FDragging) {
    // The whole distance since the press, not the step since the last move, as CalcTabs adds it to
    // the tab's resting place.
    FDragOffset = x - FDragStartX;
    Invalidate();
  } else {
    TrackTabs(x, y);
  }
}

void TskSkinMDITabsBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinControl::MouseUp(button, shift, x, y);
  FPressing = false;
  if (FDragging) {
    // Must run while FDragging is still true: only then does CalcTabs shift the dragged rectangle
    // that DropIndex measures.
    CalcTabs();
    const int32_t drop = DropIndex();
    FDragging = false;
    if (drop >= 0 && drop != FDragIndex) {
      auto moved = std::move(FTabs[static_cast<size_t>(FDragIndex)]);
      FTabs.erase(FTabs.begin() + FDragIndex);
      // One index serves both directions. In A B C D, moving 0 to 2 gives B C A D, after the
      // target; moving 3 to 1 gives A D B C, before it. Both agree with the mark drawn.
      FTabs.insert(FTabs.begin() + drop, std::move(moved));
    }
    FDragIndex = -1;
    FDragStartX = FDragOffset = 0;
    Invalidate();
    // A finished drag isn't a click: no OnTabMouseUp and no closing.
    return;
  }
  FDragIndex = -1;
  const int32_t index = TabIndexAt(x, y);
  if (index < 0) return;
  TskMDITab* tab = FTabs[static_cast<size_t>(index)].get();
  if (OnTabMouseUp) OnTabMouseUp(button, shift, tab);
  if (!ShowCloseButtons) return;
  TRect b = tab->CloseButtonBounds;
  OffsetRect(&b, tab->ObjectRect.left, tab->ObjectRect.top);
  // Only a press and a release on the same close button close the child.
  if (button == mbLeft && tab->ButtonDown && !RectIsEmpty(b) && Contains(b, x, y)) {
    tab->ButtonHot = true;
    tab->ButtonDown = false;
    RedrawTab(tab);
    // Comes last because closing may free the child, and Notification then destroys this tab;
    // don't use tab after it.
    tab->ChildForm->Close();
    return;
  }
  tab->ButtonHot = tab->ButtonDown = false;
  RedrawTab(tab);
}

void TskSkinMDITabsBar::Dispatch(TMessage& message) {
  if (message.Msg == CM_MOUSELEAVE) {
    TskSkinControl::Dispatch(message);
    // The point (-1, -1) lies in no tab, so the hovered tab and its button lose their look. A drag
    // goes on when the mouse leaves the bar.
    if (!FDragging) TrackTabs(-1, -1);
    return;
  }
  TskSkinControl::Dispatch(message);
}

void TskSkinMDITabsBar::FillTabsMenu(bool hiddenOnly) {
  TskSkinPopupMenu* menu = hiddenOnly ? FHiddenTabsMenu : FAllTabsMenu;
  menu->Items()->Clear();
  // Lays the tabs out again so that Visible fits the present width and tab count before the hidden
  // ones are picked.
  if (hiddenOnly) CalcTabs();
  for (auto& tab : FTabs) {
    if (hiddenOnly && tab->Visible) continue;
    auto* item = new TMenuItem(menu);
    item->SetName(tab->ChildForm->Name() + (hiddenOnly ? kHiddenSuffix : kAllSuffix));
    item->SetCaption(tab->ChildForm->Caption());
    item->RadioItem = true;
    item->GroupIndex = 0;
    item->SetChecked(tab->Active);
    item->OnClick = TNotifyEvent::Bind<&TskSkinMDITabsBar::TabsMenuItemClick>(this);
    menu->Items()->Add(item);
  }
}

void TskSkinMDITabsBar::TabsMenuItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !FSkinForm) return;
  std::string name = item->Name();
  // Neither suffix ends with the other, so their order doesn't matter, and just one is cut:
  // "Child1_SKFCHILDITEMBAR" becomes "Child1".
  for (const std::string& suffix : {std::string(kHiddenSuffix), std::string(kAllSuffix)})
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      name.erase(name.size() - suffix.size());
      break;
    }
  auto* form = dynamic_cast<TCustomForm*>(FSkinForm->Owner());
  if (!form) return;
  // The child is looked up by name among the main form's present children, so one that has gone
  // since the menu was filled is simply not found. If two share a name, the first is shown.
  for (int32_t i = 0; i < form->MDIChildCount(); ++i)
    if (form->MDIChildren(i)->Name() == name) {
      ShowChild(form->MDIChildren(i));
      return;
    }
}
