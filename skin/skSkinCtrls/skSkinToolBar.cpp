// The tool bar and the status bar of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinToolBar.h"

#include <algorithm>

#include "platform/classlib/Forms.h"
#include "skin/skSkinCtrls/skSkinLabel.h"
#include "skin/skSkinCtrls/skSkinSpeedButton.h"
#include "skin/skUtils.h"

namespace {

// The non-client scroll buttons: hit codes and width.
constexpr int HTSCROLLLEFT = 119;
// Like HTSCROLLLEFT, a private hit code: WM_NCHITTEST returns it, and Windows hands it back in
// WParam of the non-client mouse messages, which is how those handlers tell the two buttons apart.
constexpr int HTSCROLLRIGHT = 120;
constexpr int32_t kScrollButtonWidth = 12;
constexpr UINT_PTR kScrollTimer = 1;

constexpr TColor kPressedFill = 0xB59385;  // RGB(133, 147, 181)
constexpr TColor kHotFill = 0xD2BDB6;      // RGB(182, 189, 210)

}  // namespace

// =============================================================================================
// TskSkinToolBar

TskSkinToolBar::TskSkinToolBar(TComponent* owner) : TskSkinPanel(owner) {
  SetSeparateEdgePainting(false);
  SetSkinDataName("toolpanel");
  SetBorderStyle(TskSkinBorderStyle::bvNone);
  SetHeight(25);
}

TskSkinToolBar::~TskSkinToolBar() {
  StopScrollTimer();
  SetImages(nullptr);
  SetHotImages(nullptr);
  SetDisabledImages(nullptr);
}

// The three fields are tested separately, without an else, because one image list may serve in
// several roles and every pointer to it must be cleared.
void TskSkinToolBar::Notification(TComponent* component, TOperation operation) {
  TskSkinPanel::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) FImages = nullptr;
  if (component == FHotImages) FHotImages = nullptr;
  if (component == FDisabledImages) FDisabledImages = nullptr;
}

// ---- properties

void TskSkinToolBar::SetScrollOffset(int32_t value) {
  // A negative value is ignored and the old one stays. 0 is valid: ScrollStep then moves by a
  // whole client width.
  if (value >= 0) FScrollOffset = value;
}

void TskSkinToolBar::SetScrollTimerInterval(int32_t value) {
  // Values below 1 are ignored. A timer that is already running keeps its old interval until
  // RestartScrollTimer is called again.
  if (value >= 1) FScrollTimerInterval = value;
}

void TskSkinToolBar::SetSkinData(TskSkinData* value) {
  TskSkinPanel::SetSkinData(value);
  for (int32_t i = 0; i < ControlCount(); ++i) {
    if (auto* button = dynamic_cast<TskSkinSpeedButton*>(Controls(i))) button->SetSkinData(value);
    if (auto* bevel = dynamic_cast<TskSkinBevel*>(Controls(i))) bevel->SetSkinData(value);
  }
}

// Only in the designer does a new name for the bar rename its buttons; at run time they keep the
// names they have. With "bigtoolpanel", for instance, a menu button in track mode becomes
// "bigtoolmenutrackbutton", while for "panel" and "resizetoolpanel" the kind of button makes no
// difference.
void TskSkinToolBar::SetSkinDataName(const std::string& value) {
  TskSkinPanel::SetSkinDataName(value);
  if (!Designing()) return;
  for (int32_t i = 0; i < ControlCount(); ++i) {
    auto* button = dynamic_cast<TskSkinSpeedButton*>(Controls(i));
    if (!button) continue;
    auto* menuButton = dynamic_cast<TskSkinMenuSpeedButton*>(button);
    const bool track = menuButton && menuButton->TrackButtonMode();
    if (value == "resizetoolpanel")
      button->SkinDataName = "resizetoolbutton";
    else if (value == "panel")
      button->SkinDataName = "resizebutton";
    else if (value == "bigtoolpanel")
      button->SkinDataName = !menuButton ? "bigtoolbutton" : track ? "bigtoolmenutrackbutton" : "bigtoolmenubutton";
    else
      button->SkinDataName = !menuButton ? "toolbutton" : track ? "toolmenutrackbutton" : "toolmenubutton";
  }
}

// The bar's own width changes only if both widths are set, and that happens after the buttons have
// taken their new state and perhaps new widths.
void TskSkinToolBar::SetShowCaptions(bool value) {
  if (value == FShowCaptions) return;
  FShowCaptions = value;
  if (AutoShowHideCaptions)
    for (int32_t i = 0; i < ControlCount(); ++i)
      if (auto* button = dynamic_cast<TskSkinSpeedButton*>(Controls(i))) button->SetShowCaption(value);
  if (WidthWithCaptions != 0 && WidthWithoutCaptions != 0) SetWidth(value ? WidthWithCaptions : WidthWithoutCaptions);
}

// There is no test for an unchanged value, so setting the same value again also brings buttons
// added since then into line.
void TskSkinToolBar::SetFlat(bool value) {
  FFlat = value;
  for (int32_t i = 0; i < ControlCount(); ++i)
    if (auto* button = dynamic_cast<TskSkinSpeedButton*>(Controls(i))) button->SetFlat(value);
}

void TskSkinToolBar::SetImages(TCustomImageList* value) {
  SetReference(FImages, value);
  for (int32_t i = 0; i < ControlCount(); ++i)
    if (auto* button = dynamic_cast<TskSkinSpeedButton*>(Controls(i))) button->Repaint();
}

// ---- look-up, geometry, centring

void TskSkinToolBar::LookUpSkinIndex() {
  TskSkinPanel::LookUpSkinIndex();
  // The record points into the skin data and is not owned. It is cleared first so that no pointer
  // into a former skin survives when there is no skin or no "resizebutton" description;
  // DrawScrollButton then draws the plain look.
  FResizeButtonRecord = nullptr;
  if (SkinIndex() == -1) return;
  const int32_t index = SkinData()->IndexOfControl("resizebutton");
  // Only a button description has the pictures the scroll buttons are cut from.
  if (index >= 0)
    FResizeButtonRecord =
        dynamic_cast<TskDataSkinButtonControl*>(SkinData()->SkinControls[static_cast<size_t>(index)].get());
}

bool TskSkinToolBar::ControlsCentringArea(TRect& area) {
  if (!AdjustControls) return false;
  area = AdjustedClientArea();
  return true;
}

// Centres the unaligned children that are not skinned controls. Both halves are rounded down
// separately: in an area 25 high from top 0, a child 21 high gets top 0 + 12 - 10 = 2.
void TskSkinToolBar::CenterChildren() {
  const TRect area = AdjustedClientArea();
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (dynamic_cast<TskSkinControl*>(child) || dynamic_cast<TskGraphicSkinControl*>(child)) continue;
    if (child->Align() != alNone) continue;
    child->SetTop(area.top + HeightOfRect(area) / 2 - child->Height() / 2);
  }
}

void TskSkinToolBar::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const int32_t oldWidth = Width();
  TskSkinPanel::SetBounds(left, top, width, height);
  // Each child is given its own bounds again, so that a child that places itself within the bar in
  // its SetBounds can do so against the new size.
  if (AdjustControls)
    for (int32_t i = 0; i < ControlCount(); ++i) {
      TControl* child = Controls(i);
      child->SetBounds(child->Left(), child->Top(), child->Width(), child->Height());
    }
  if (!CanScroll) return;
  // The growth of this one call, which UpdateScrolling uses up to pull scrolled content back: 200
  // to 230 gives 30. The first sizing from width 0 and any shrinking give 0.
  FGrowDelta = oldWidth != 0 && Width() > oldWidth ? Width() - oldWidth : 0;
  // A bar with alNone is updated from WM_WINDOWPOSCHANGING in Dispatch instead.
  if (Align() != alNone) UpdateScrolling();
  CenterChildren();
}

// While the scroll buttons show, aligned children are laid out over the whole content, not just
// the visible part. With FScrollPos 40, FContentRight 299 and a client width of 176 the area runs
// from -40 to 259, so a realignment keeps the scrolled position.
void TskSkinToolBar::AdjustClientRect(TRect& rect) {
  TskSkinPanel::AdjustClientRect(rect);
  if (!FShowScrollButtons) return;
  const TRect panel = rect;
  rect = {-FScrollPos, 0, -FScrollPos + std::max(FContentRight, ClientWidth()), ClientHeight()};
  // Only the top and bottom depend on the look: one pixel is kept free without a skin, the panel's
  // own limits apply with most skins, and a borderless bar in resize mode 1 uses its full height.
  if (SkinIndex() == -1) {
    rect.top = 1;
    rect.bottom = ClientHeight() - 1;
  } else if (!(BorderStyle() == TskSkinBorderStyle::bvNone && ResizeMode() == 1)) {
    rect.top = panel.top;
    rect.bottom = panel.bottom;
  }
}

// ---- scrolling

void TskSkinToolBar::UpdateScrolling() {
  if (!CanScroll || Width() == 0) return;
  int32_t CR = 0;
  for (int32_t i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Visible()) CR = std::max(CR, Controls(i)->Left() + Controls(i)->Width());
  if (CR == 0) {
    SetScrollButtons(false);
    return;
  }
  int32_t CW = ClientWidth();
  // The client width is already 24 smaller while the buttons show. Content of 190 in a bar of 200
  // therefore brings up no buttons, but keeps buttons that are already there, since 176 < 190.
  if (CW < FScrollPos + CR) {
    SetScrollButtons(true);
    // The buttons take their 24 pixels from the client area at once: the visible width is what
    // is left, so that the last step brings the content's right edge to the client's.
    CW = ClientWidth();
    // The bar grew while scrolled and left a gap at the right, so the content follows by the
    // growth, but never past its start. With FScrollPos 124, CR 176 and a client grown from 176 to
    // 206, the position drops by 30 to 94 and CR becomes 206. FContentRight must be worked out
    // before FScrollPos changes, because CR was measured at the old position.
    if (FScrollPos > 0 && CW > CR && FGrowDelta > 0) {
      FGrowDelta = std::min(FGrowDelta, FScrollPos);
      FContentRight = FScrollPos + CR - 1;
      FScrollPos -= FGrowDelta;
      FVisibleWidth = CW;
      ScrollContent(-FGrowDelta);
    } else if (FGrowDelta == 0 && FScrollPos + CR - 1 < FContentRight && FScrollPos > 0 && CW > CR) {
      // The content became shorter without the bar growing. If 300 pixels shrink to 280 at
      // position 124 with a client of 176, CR is 156, so the content moves right by 20 and the
      // position becomes 104. It cannot fall below 0, because the outer test guarantees that CW -
      // CR is less than FScrollPos.
      FContentRight = FScrollPos + CR - 1;
      FScrollPos -= CW - CR;
      FVisibleWidth = CW;
      ScrollContent(-(CW - CR));
    } else {
      // FContentRight is the index of the last content pixel, hence the - 1: 300 pixels of content
      // give 299. ScrollStep adds the 1 back.
      FContentRight = FScrollPos + CR - 1;
      FVisibleWidth = CW;
    }
    // The growth is used up here; otherwise the next call would scroll by it again.
    FGrowDelta = 0;
    FAppliedScrollPos = FScrollPos;
    return;
  }
  // Everything fits: the children go back to their unscrolled places before the position is
  // forgotten.
  if (FScrollPos > 0) ScrollContent(-FScrollPos);
  FGrowDelta = FContentRight = FScrollPos = FVisibleWidth = FAppliedScrollPos = 0;
  SetScrollButtons(false);
}

// Moves all children, hidden ones too, by D pixels: positive to the left, negative to the right.
// Alignment is held off during the loop so that a child already moved is not laid out again before
// the others have followed.
void TskSkinToolBar::ScrollContent(int32_t D) {
  DisableAlign();
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    child->SetBounds(child->Left() - D, child->Top(), child->Width(), child->Height());
  }
  EnableAlign();
  Repaint();
}

void TskSkinToolBar::SetScrollButtons(bool on) {
  // Without this return every call of UpdateScrolling on an overfull bar would make the window
  // anew.
  if (on == FShowScrollButtons) return;
  FShowScrollButtons = on;
  FButtons[0] = {};
  FButtons[1] = {};
  if (on) {
    // These rectangles are in window coordinates, not client ones, to match the window DC that
    // PaintNonClient draws on.
    FButtons[0].R = {0, 0, kScrollButtonWidth, Height()};
    FButtons[1].R = {Width() - kScrollButtonWidth, 0, Width(), Height()};
  }
  // The non-client area is worked out when the window is made.
  if (HandleAllocated()) RecreateWnd();
}

// Takes one step and clamps it to the content. With FScrollOffset 50, FContentRight 299 and
// FVisibleWidth 176 the limit is 299 - 176 + 1 = 124, so the positions are 50, 100 and 124; the
// next step changes nothing and stops the timer.
void TskSkinToolBar::ScrollStep(int32_t direction) {
  const int32_t S = FScrollOffset == 0 ? ClientWidth() : FScrollOffset;
  if (direction < 0)
    FScrollPos = std::max(FScrollPos - S, 0);
  else
    FScrollPos = std::min(FScrollPos + S, FContentRight - FVisibleWidth + 1);
  if (FScrollPos == FAppliedScrollPos) {
    StopScrollTimer();
    return;
  }
  // FAppliedScrollPos is where the children really stand, so the difference is exactly the
  // distance still to be moved.
  ScrollContent(FScrollPos - FAppliedScrollPos);
  FAppliedScrollPos = FScrollPos;
}

// The caller sets FScrollTimerMode (1 left, 2 right) first; WM_TIMER reads the direction from it.
void TskSkinToolBar::RestartScrollTimer() {
  if (!HandleAllocated()) return;
  KillTimer(Handle(), kScrollTimer);
  SetTimer(Handle(), kScrollTimer, static_cast<UINT>(FScrollTimerInterval), nullptr);
  FTimerOn = true;
}

void TskSkinToolBar::StopScrollTimer() {
  if (FTimerOn && HandleAllocated()) KillTimer(Handle(), kScrollTimer);
  FTimerOn = false;
  // A WM_TIMER message already in the queue survives KillTimer; with mode 0 it scrolls nothing.
  FScrollTimerMode = 0;
}

// ---- the non-client scroll buttons

void TskSkinToolBar::DrawScrollButton(TCanvas* canvas, int32_t index) {
  const TScrollButton& b = FButtons[index];
  const int32_t W = WidthOfRect(b.R), H = HeightOfRect(b.R);
  if (W <= 0 || H <= 0) return;
  TBitmap image;
  image.SetSize(W, H);
  TCanvas* c = image.Canvas();
  // With HotScroll, hovering alone scrolls, so a hovered button already looks pressed.
  const bool pressed = (b.Down && b.MouseIn) || (b.MouseIn && HotScroll);
  TColor arrow = clBtnText;
  TskDataSkinButtonControl* d = SkinIndex() != -1 ? FResizeButtonRecord : nullptr;
  TBitmap* picture = nullptr;
  if (d && d->PictureIndex >= 0 && d->PictureIndex < static_cast<int32_t>(SkinData()->ActivePictures.size()))
    picture = SkinData()->ActivePictures[static_cast<size_t>(d->PictureIndex)].get();
  if (d && picture && !picture->Empty()) {
    // The hover picture is the starting choice. A pressed button takes the down picture if there
    // is one and otherwise keeps the hover picture; without the mouse, or without a hover picture,
    // the normal one is used. The arrow colour goes with the chosen picture.
    TRect source = d->ActiveSkinRect;
    arrow = d->ActiveFontColor;
    if (pressed && !RectIsEmpty(d->DownSkinRect)) {
      source = d->DownSkinRect;
      arrow = d->DownFontColor;
    } else if (!b.MouseIn || RectIsEmpty(d->ActiveSkinRect)) {
      source = d->SkinRect;
      arrow = d->FontColor;
    }
    // The button's size less the picture's moves the right and bottom points, so the corners keep
    // their size and only the parts between them adapt. A button 12 wide from a picture 20 wide
    // gives DW = -8, and the right corners move 8 to the left.
    const int32_t DW = W - WidthOfRect(d->SkinRect), DH = H - HeightOfRect(d->SkinRect);
    const TRect client{d->ClientRect.left, d->ClientRect.top, d->ClientRect.right + DW, d->ClientRect.bottom + DH};
    CreateSkinImage(
        d->LeftTopPoint, d->RightTopPoint, d->LeftBottomPoint, d->RightBottomPoint, d->ClientRect, d->LeftTopPoint,
        {d->RightTopPoint.x + DW, d->RightTopPoint.y}, {d->LeftBottomPoint.x, d->LeftBottomPoint.y + DH},
        {d->RightBottomPoint.x + DW, d->RightBottomPoint.y + DH}, client, image, *picture, source, W, H, true,
        d->LeftStretch, d->TopStretch, d->RightStretch, d->BottomStretch, d->StretchEffect, d->StretchType);
  } else {
    const TRect r{0, 0, W, H};
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(pressed ? kPressedFill : b.MouseIn ? kHotFill : clBtnFace);
    c->FillRect(r);
    c->Brush()->SetColor(pressed || b.MouseIn ? clNavy : clBtnShadow);
    c->FrameRect(r);
  }
  // Directions 1 and 2 are left and right, so index 0 is the left button.
  DrawArrowGlyph(c, {0, 0, W, H}, arrow, index == 0 ? 1 : 2);
  canvas->Draw(b.R.left, b.R.top, &image);
}

void TskSkinToolBar::PaintNonClient() {
  if (!HandleAllocated() || !FShowScrollButtons) return;
  HDC dc = GetWindowDC(Handle());
  TCanvas canvas;
  canvas.SetHandle(dc);
  DrawScrollButton(&canvas, 0);
  DrawScrollButton(&canvas, 1);
  // The canvas must let go of the DC before it is released, or it would still hold a handle that
  // is no longer valid.
  canvas.SetHandle(nullptr);
  ReleaseDC(Handle(), dc);
}

void TskSkinToolBar::LeaveScrollButtons() {
  // WM_MOUSEMOVE calls this for every move over the client area, so the old state is kept to
  // repaint only when a button really was hot.
  const bool hot = FButtons[0].MouseIn || FButtons[1].MouseIn;
  FButtons[0].MouseIn = FButtons[1].MouseIn = false;
  if (FTimerOn) StopScrollTimer();
  if (hot) PaintNonClient();
}

void TskSkinToolBar::DrawSkinImage(TBitmap& bitmap) {
  if (FShowScrollButtons && ResizeMode() == 2 && SkinPicture()) {
    // No end pieces beside the scroll buttons: the middle of the picture over the whole bar.
    const TskSkinFrame& f = Frame();
    // The first two arguments are the widths of the end pieces to leave out: in a picture 100 wide
    // with points at 10 and 90, both are 10.
    CreateHSkinImageMiddle(f.LeftTopPoint.x, WidthOfRect(f.SkinRect) - f.RightTopPoint.x, bitmap, *SkinPicture(),
                           f.SkinRect, Width(), Height(), f.StretchEffect);
    return;
  }
  TskSkinPanel::DrawSkinImage(bitmap);
}

void TskSkinToolBar::Dispatch(TMessage& message) {
  // A bar that cannot scroll has no non-client part of its own; only the centring of its children
  // is added to the panel's behaviour.
  if (!CanScroll) {
    if (message.Msg == WM_WINDOWPOSCHANGING && HandleAllocated() && AdjustControls) {
      TskSkinPanel::Dispatch(message);
      CenterChildren();
      return;
    }
    TskSkinPanel::Dispatch(message);
    return;
  }
  switch (message.Msg) {
    case WM_NCCALCSIZE: {
      // The inherited handler is not called, so the client area is the whole window less 12 pixels
      // at each side for the buttons. LParam points either to a RECT or to a structure that begins
      // with one, so the cast holds for both forms of the message.
      LookUpSkinIndex();
      auto* r = reinterpret_cast<RECT*>(message.LParam);
      if (r && FShowScrollButtons) {
        r->left += kScrollButtonWidth;
        r->right -= kScrollButtonWidth;
      }
      message.Result = 0;
      return;
    }
    case WM_SIZE:
      TskSkinPanel::Dispatch(message);
      if (FShowScrollButtons) {
        FButtons[0].R = {0, 0, kScrollButtonWidth, Height()};
        FButtons[1].R = {Width() - kScrollButtonWidth, 0, Width(), Height()};
        // The right button has moved with the edge, and the frame has to be drawn again at its new
        // place.
        SendMessage(Handle(), WM_NCPAINT, 0, 0);
      }
      return;
    case WM_WINDOWPOSCHANGING:
      TskSkinPanel::Dispatch(message);
      if (Align() == alNone && HandleAllocated()) UpdateScrolling();
      if (HandleAllocated() && AdjustControls) CenterChildren();
      return;
    case WM_NCHITTEST: {
      // In the designer the buttons give no hit codes of their own.
      if (Designing()) break;
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      ::ScreenToClient(Handle(), &p);
      // The buttons lie outside the client area: the left one is at negative x, the right one
      // begins at ClientWidth().
      if (FShowScrollButtons && p.x < 0) {
        message.Result = HTSCROLLLEFT;
        return;
      }
      if (FShowScrollButtons && p.x >= ClientWidth()) {
        message.Result = HTSCROLLRIGHT;
        return;
      }
      break;
    }
    case WM_SETCURSOR:
      if (LOWORD(message.LParam) == HTSCROLLLEFT || LOWORD(message.LParam) == HTSCROLLRIGHT) {
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        message.Result = 1;
        return;
      }
      break;
    case WM_NCPAINT:
      PaintNonClient();
      message.Result = 0;
      return;
    case WM_NCMOUSEMOVE: {
      const int32_t i = message.WParam == HTSCROLLLEFT ? 0 : message.WParam == HTSCROLLRIGHT ? 1 : -1;
      // Acts only on entering a button. Restarting the timer on every move would keep putting off
      // its next tick, and HotScroll would stall while the mouse moves.
      if (i >= 0 && !FButtons[i].MouseIn) {
        FButtons[i].MouseIn = true;
        FButtons[1 - i].MouseIn = false;
        PaintNonClient();
        if (HotScroll) {
          FScrollTimerMode = i + 1;
          RestartScrollTimer();
        }
      }
      message.Result = 0;
      return;
    }
    case WM_NCLBUTTONDOWN:
    // Windows sends a double-click message in place of the second press, so both are handled alike
    // and quick clicks all count.
    case WM_NCLBUTTONDBLCLK: {
      const int32_t i = message.WParam == HTSCROLLLEFT ? 0 : message.WParam == HTSCROLLRIGHT ? 1 : -1;
      if (i < 0) break;
      FButtons[i].Down = true;
      FButtons[i].MouseIn = true;
      PaintNonClient();
      FScrollTimerMode = i + 1;
      RestartScrollTimer();
      message.Result = 0;
      return;
    }
    case WM_NCLBUTTONUP: {
      const int32_t i = message.WParam == HTSCROLLLEFT ? 0 : message.WParam == HTSCROLLRIGHT ? 1 : -1;
      if (i < 0) break;
      FButtons[i].Down = false;
      PaintNonClient();
      // The timer is stopped first, then one step is taken at once, so a click shorter than the
      // timer interval still scrolls.
      StopScrollTimer();
      ScrollStep(i == 0 ? -1 : 1);
      message.Result = 0;
      return;
    }
    case WM_TIMER:
      // The panel sees every timer message first; only this bar's own timer goes on to scroll.
      TskSkinPanel::Dispatch(message);
      if (message.WParam != kScrollTimer) return;
      if (FScrollTimerMode == 1) ScrollStep(-1);
      if (FScrollTimerMode == 2) ScrollStep(1);
      return;
    case WM_MOUSEMOVE:
      LeaveScrollButtons();
      break;
    case CM_MOUSELEAVE: {
      TskSkinPanel::Dispatch(message);
      POINT p;
      GetCursorPos(&p);
      // The mouse also leaves the client area when it moves onto a scroll button, which belongs to
      // the same window. In that case the hover state and the scrolling must go on.
      if (WindowFromPoint(p) != Handle()) LeaveScrollButtons();
      return;
    }
    default:
      break;
  }
  TskSkinPanel::Dispatch(message);
}

// =============================================================================================
// TskSkinStatusBar

TskSkinStatusBar::TskSkinStatusBar(TComponent* owner) : TskSkinPanel(owner) {
  SetSeparateEdgePainting(false);
  SetSkinDataName("statusbar");
  SetAlign(alBottom);
  SetHeight(21);
  SetBorderStyle(TskSkinBorderStyle::bvNone);
}

void TskSkinStatusBar::SetSizeGrip(bool value) {
  FSizeGrip = value;
  Repaint();
  // The grip takes width from the client area in AdjustClientRect, so aligned children have to be
  // laid out again.
  Realign();
}

void TskSkinStatusBar::SetSizeGripVisible(bool value) {
  FSizeGripVisible = value;
  Repaint();
  Realign();
}

void TskSkinStatusBar::SetSkinData(TskSkinData* value) {
  TskSkinPanel::SetSkinData(value);
  for (int32_t i = 0; i < ControlCount(); ++i)
    if (auto* child = dynamic_cast<TskSkinControl*>(Controls(i))) child->SetSkinData(value);
}

void TskSkinStatusBar::LookUpSkinIndex() {
  TskSkinPanel::LookUpSkinIndex();
  // The copies change only if the description is a panel's. Without a skin they may hold old
  // values, which is why the grip's geometry tests SkinIndex() before using them.
  if (auto* d = dynamic_cast<TskDataSkinPanelControl*>(Description())) {
    FGripperRect = d->GripperRect;
    FGripperTransparent = d->GripperTransparent;
    FGripperTransparentColor = d->GripperTransparentColor;
  }
}

void TskSkinStatusBar::AdjustClientRect(TRect& rect) {
  TskSkinPanel::AdjustClientRect(rect);
  if (!GripCounts()) return;
  // The strip kept free is as wide as the skin's gripper, or square by the bar's inner height if
  // there is none. GripRect must use the same choice, or the grip and the children would overlap.
  if (SkinIndex() != -1 && !RectIsEmpty(FGripperRect))
    rect.right -= WidthOfRect(FGripperRect);
  else
    rect.right -= HeightOfRect(rect);
}

// The grip lies to the right of the adjusted area, in the strip set aside for it. The plain grip
// is inset by 2 at the left and bottom, which keeps it square: a height of 19 gives 17 by 17.
TRect TskSkinStatusBar::GripRect() {
  const TRect A = AdjustedClientArea();
  if (SkinIndex() != -1 && !RectIsEmpty(FGripperRect))
    return {A.right, A.bottom - HeightOfRect(FGripperRect), A.right + WidthOfRect(FGripperRect), A.bottom};
  return {A.right + 2, A.top, A.right + HeightOfRect(A), A.bottom - 2};
}

void TskSkinStatusBar::DrawGripLines(TCanvas* canvas, const TRect& R, TColor dark, TColor light) {
  // Draws pairs of diagonals from the bottom edge to the right edge, 3 pixels apart, the light
  // line one pixel right of the dark one. For a width of 17 the count is 6, but the pair at 18
  // would pass the right edge, so the loop ends after the five at 3 to 15.
  const int32_t count = WidthOfRect(R) / 3 + 1;
  for (int32_t n = 1; n <= count; ++n) {
    const int32_t b = 3 * n;
    if (R.left + b + 2 > R.right) break;
    canvas->Pen()->SetColor(dark);
    canvas->MoveTo(R.left + b, R.bottom);
    canvas->LineTo(R.right, R.top + b);
    canvas->Pen()->SetColor(light);
    canvas->MoveTo(R.left + b + 1, R.bottom);
    canvas->LineTo(R.right, R.top + b + 1);
  }
}

void TskSkinStatusBar::DrawPlainImage(TBitmap& bitmap) {
  TskSkinPanel::DrawPlainImage(bitmap);
  if (GripCounts()) DrawGripLines(bitmap.Canvas(), GripRect(), clBtnShadow, clBtnHighlight);
}

void TskSkinStatusBar::DrawSkinImage(TBitmap& bitmap) {
  TskSkinPanel::DrawSkinImage(bitmap);
  if (!GripCounts()) return;
  const TRect grip = GripRect();
  // A skin without a gripper picture gets the drawn lines, in the skin's own colours.
  if (RectIsEmpty(FGripperRect)) {
    DrawGripLines(bitmap.Canvas(), grip, SkinData()->SkinColors.BtnShadow, SkinData()->SkinColors.BtnHighlight);
    return;
  }
  TBitmap* picture = SkinPicture();
  if (!picture || picture->Empty()) return;
  TBitmap piece;
  piece.SetSize(WidthOfRect(FGripperRect), HeightOfRect(FGripperRect));
  // The gripper is cut out into a bitmap of its own because the transparent colour applies to a
  // whole bitmap when it is drawn.
  piece.Canvas()->CopyRect({0, 0, piece.Width(), piece.Height()}, picture->Canvas(), FGripperRect);
  if (FGripperTransparent) {
    piece.SetTransparentMode(tmFixed);
    piece.SetTransparentColor(FGripperTransparentColor);
    piece.SetTransparent(true);
  }
  bitmap.Canvas()->Draw(grip.left, grip.top, &piece);
}

void TskSkinStatusBar::Dispatch(TMessage& message) {
  if (message.Msg == WM_NCHITTEST && GripCounts() && !Designing()) {
    POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
    ::ScreenToClient(Handle(), &p);
    const TRect g = GripRect();
    // Edges included on every side.
    const bool inGrip = p.x >= g.left && p.x <= g.right && p.y >= g.top && p.y <= g.bottom;
    // HTBOTTOMRIGHT makes Windows treat the grip as a sizing corner. Every other point counts as
    // client area, without asking the panel.
    message.Result = inGrip ? HTBOTTOMRIGHT : HTCLIENT;
    return;
  }
  TskSkinPanel::Dispatch(message);
}

// =============================================================================================
// Property tables

const TPropertyTable& TskSkinToolBar::StaticProperties() {
  using C = TskSkinToolBar;
  // Built once, on first use, on top of the panel's table. Entries that name a field twice are
  // read and written directly; those with a setter keep its checks, so a ScrollTimerInterval of 0
  // is ignored here too.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinPanel::StaticProperties())
          .Boolean<C>("AdjustControls", &C::AdjustControls, &C::AdjustControls, true)
          .Boolean<C>("CanScroll", &C::CanScroll, &C::CanScroll, false)
          .Boolean<C>("HotScroll", &C::HotScroll, &C::HotScroll, false)
          .Integer<C>("ScrollOffset", &C::ScrollOffset, &C::SetScrollOffset, 0)
          .Integer<C>("ScrollTimerInterval", &C::ScrollTimerInterval, &C::SetScrollTimerInterval, 50)
          .Boolean<C>("ShowCaptions", &C::ShowCaptions, &C::SetShowCaptions, false)
          .Boolean<C>("AutoShowHideCaptions", &C::AutoShowHideCaptions, &C::AutoShowHideCaptions, false)
          .Integer<C>("WidthWithCaptions", &C::WidthWithCaptions, &C::WidthWithCaptions, 0)
          .Integer<C>("WidthWithoutCaptions", &C::WidthWithoutCaptions, &C::WidthWithoutCaptions, 0)
          .Boolean<C>("Flat", &C::Flat, &C::SetFlat, false)
          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages)
          .Reference<C, TCustomImageList>("HotImages", &C::HotImages, &C::SetHotImages)
          .Reference<C, TCustomImageList>("DisabledImages", &C::DisabledImages, &C::SetDisabledImages);
  return table;
}

const TPropertyTable& TskSkinStatusBar::StaticProperties() {
  using C = TskSkinStatusBar;
  // SizeGripVisible is not listed here; only SizeGrip is added to the panel's properties.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinPanel::StaticProperties()).Boolean<C>("SizeGrip", &C::SizeGrip, &C::SetSizeGrip, false);
  return table;
}
