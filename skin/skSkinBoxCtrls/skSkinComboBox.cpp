// The skinned combo box and its drop-down list of skSkinBoxCtrls.h.
#include "skin/skSkinBoxCtrls/skSkinComboBox.h"

#include <algorithm>
#include <utility>

#include "platform/classlib/Forms.h"
#include "platform/runtime/SysTime.h"
#include "skin/skUtils.h"

namespace {

// The two timers run on different windows: the scroll timer on the combo box, the fade timer on
// the popup list.
constexpr UINT_PTR kAutoScrollTimer = 1, kFadeTimer = 2;
// Milliseconds. SetTimer raises an interval below USER_TIMER_MINIMUM (10) to that value, so the
// fade ticks more slowly than its 6 suggests.
constexpr uint32_t kAutoScrollInterval = 25, kFadeInterval = 6;
constexpr int32_t kArrowDown = 4;
// Pressed and hot looks of the plain button (0xBBGGRR).
constexpr TColor kPressedFill = 0xB59385, kHotFill = 0xD2BDB6;
// Character sets whose input methods type whole words (the edit's selection is replaced first).
constexpr uint8_t kShiftJis = 128, kGb2312 = 134, kChineseBig5 = 136;

// The right and bottom edges lie outside, so two areas that share an edge do not both claim a
// point on it.
bool Contains(const TRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// LB_FINDSTRING ignores case, starts behind the item `after` and wraps round to the top; -1
// searches from the first item. It answers LB_ERR (-1) when no item begins with the text, so
// callers test for a result of at least 0.
int32_t FindPrefix(TskListBox* list, int32_t after, const std::string& text) {
  return static_cast<int32_t>(
      SendMessage(list->Handle(), LB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(text.c_str())));
}

// The fill comes first, as the frame is drawn over its outer pixels. The brush is left in the
// frame colour, so a caller that goes on filling must set its own colour again.
void FillFramed(TCanvas* c, const TRect& r, TColor frame, TColor fill) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fill);
  c->FillRect(r);
  c->Brush()->SetColor(frame);
  c->FrameRect(r);
}

// A piece of the frame image under `area`.
void CopyFrom(TBitmap& dest, TBitmap& frame, const TRect& area) {
  dest.SetSize(WidthOfRect(area), HeightOfRect(area));
  dest.Canvas()->CopyRect({0, 0, WidthOfRect(area), HeightOfRect(area)}, frame.Canvas(), area);
}

// The piece is copied into a bitmap of its own, because the transparent colour belongs to a whole
// bitmap. With tmFixed the colour given here counts, not one picked from the picture's pixels.
void DrawTransparentPiece(TCanvas* canvas, TBitmap& picture, const TRect& piece, TColor transparent, int32_t x,
                          int32_t y) {
  TBitmap marker;
  marker.SetSize(WidthOfRect(piece), HeightOfRect(piece));
  marker.Canvas()->CopyRect({0, 0, marker.Width(), marker.Height()}, picture.Canvas(), piece);
  marker.SetTransparentMode(tmFixed);
  marker.SetTransparentColor(transparent);
  marker.SetTransparent(true);
  canvas->Draw(x, y, &marker);
}

}  // namespace

// =============================================================================================
// TskPopupListBox

TskPopupListBox::TskPopupListBox(TComponent* owner) : TskSkinListBox(owner) {
  ControlStyle = ControlStyle | csAcceptsControls | csReplicatable;
  SetVisible(false);
}

TskPopupListBox::~TskPopupListBox() { StopFade(); }

// Null when the owner is not a combo box; ShowAt then shows the list without alpha blending.
TskSkinCustomComboBox* TskPopupListBox::Combo() const { return dynamic_cast<TskSkinCustomComboBox*>(Owner()); }

// The style is replaced, not extended: as a popup window the list can reach beyond the combo box
// and its form, which a child window could not. The tool window style keeps it off the taskbar.
void TskPopupListBox::CreateParams(TCreateParams& params) {
  TskSkinListBox::CreateParams(params);
  params.Style = WS_POPUP | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_TOOLWINDOW;
  params.ClassStyle |= CS_SAVEBITS;
  if (IsWindowsXPOrLater()) params.ClassStyle |= CS_DROPSHADOW;
}

void TskPopupListBox::CreateWnd() {
  TskSkinListBox::CreateWnd();
  // A new window is not layered whatever the old one was.
  Layered = false;
}

// Shows the list at a screen position without activating it. The layered style and the starting
// alpha are set while the window is still hidden, then it is shown, and then the fade begins if
// the combo box asks for one.
void TskPopupListBox::ShowAt(TPoint p) {
  TskSkinCustomComboBox* combo = Combo();
  HWND h = Handle();
  const bool layering = LayeredWindowsAvailable() && combo;
  if (layering) {
    const LONG ex = GetWindowLong(h, GWL_EXSTYLE);
    bool fresh = false;
    if (combo->AlphaBlend && !Layered) {
      SetWindowLong(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
      fresh = true;  // a window made layered again shows nothing until its alpha is applied
    } else if (!combo->AlphaBlend && Layered) {
      SetWindowLong(h, GWL_EXSTYLE, ex & ~static_cast<LONG>(WS_EX_LAYERED));
    }
    Layered = combo->AlphaBlend;
    // After an animated opening AppliedAlpha stays 0, which differs from a nonzero
    // AlphaBlendValue, so the next opening starts from 0 again. Without animation an unchanged
    // value is not applied a second time.
    if (combo->AlphaBlend && (fresh || AppliedAlpha != combo->AlphaBlendValue)) {
      AppliedAlpha = combo->AlphaBlendAnimation ? 0 : combo->AlphaBlendValue;
      SetWindowAlpha(h, AppliedAlpha);
    }
  }
  // SWP_NOACTIVATE leaves the focus with the combo box or its edit; losing it would close the list
  // through their WM_KILLFOCUS handling.
  SetWindowPos(h, HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
  if (layering && combo->AlphaBlend && combo->AlphaBlendAnimation) {
    // Faded by this window's timer: a list freed or hidden meanwhile simply stops.
    FFadeTarget = combo->AlphaBlendValue;
    // A target of 200 gives steps of 13 and is reached on the 16th step, cut from 208 to 200. A
    // target below 15 would give a step of 0 and a fade without end, hence the minimum of 1.
    FFadeStep = std::max(FFadeTarget / 15, 1);
    FFadeAlpha = 0;
    FFading = true;
    FadeStep();
    // The first step may already have reached a very small target and ended the fade, and then no
    // timer is needed.
    if (FFading) SetTimer(h, kFadeTimer, kFadeInterval, nullptr);
  }
}

// The sum is cut to the target, so the last step lands on it exactly and also stops the timer.
void TskPopupListBox::FadeStep() {
  FFadeAlpha = std::min(FFadeAlpha + FFadeStep, FFadeTarget);
  SetWindowAlpha(Handle(), static_cast<BYTE>(FFadeAlpha));
  if (FFadeAlpha >= FFadeTarget) StopFade();
}

void TskPopupListBox::StopFade() {
  if (!FFading) return;
  FFading = false;
  // The handle is used only if the window exists, so that stopping a fade does not depend on a
  // window being there.
  if (HandleAllocated()) KillTimer(Handle(), kFadeTimer);
}

void TskPopupListBox::Hide() {
  StopFade();
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  SetVisible(false);
}

void TskPopupListBox::Dispatch(TMessage& message) {
  // A click in the list must not activate its window, or the form would lose the activation and
  // the combo box its focus.
  if (message.Msg == WM_MOUSEACTIVATE) {
    message.Result = MA_NOACTIVATE;
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kFadeTimer) {
    // A WM_TIMER already in the queue can still arrive after KillTimer, so the flag decides
    // whether the step is taken.
    if (FFading) FadeStep();
    return;
  }
  TskSkinListBox::Dispatch(message);
}

// =============================================================================================
// TskSkinCustomComboBox

TskSkinCustomComboBox::TskSkinCustomComboBox(TComponent* owner) : TskSkinCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks | csReplicatable;
  SetTabStop(true);
  FFont.SetName("Arial");
  FFont.SetHeight(14);
  FFont.SetColor(clWindowText);
  SetBounds(Left(), Top(), 120, 20);
  // The combo box owns the list, and Notification clears FList if the list is removed first. The
  // list gets its parent only outside the designer.
  FList = new TskPopupListBox(this);
  if (!Designing()) FList->SetParent(this);
  FList->ListBox()->SetTabStop(false);
  FList->OnListBoxMouseMove = TMouseMoveEvent::Bind<&TskSkinCustomComboBox::ListMouseMove>(this);
  // The list box's own window procedure is saved before it is replaced, since ListWndProc passes
  // on to it the messages it does not handle itself.
  FListWindowProc = FList->ListBox()->WindowProc;
  FList->ListBox()->WindowProc = TControl::TWndMethod::Bind<&TskSkinCustomComboBox::ListWndProc>(this);
  FList->OnCheckButtonClick = TNotifyEvent::Bind<&TskSkinCustomComboBox::ListCheckButtonClick>(this);
  LayoutParts();
  SetSkinDataName("combobox");
}

// The edit is freed while FList still exists, because EditWndProc looks at the list and may close
// it when the edit loses the focus.
TskSkinCustomComboBox::~TskSkinCustomComboBox() {
  StopAutoScroll();
  FreeEdit();
  delete FList;
  FList = nullptr;
}

void TskSkinCustomComboBox::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  // FList is cleared before its images are asked for below, so a list that is being removed is not
  // touched.
  if (component == FList) FList = nullptr;
  if (component == FEdit) FEdit = nullptr;
  if (FList && component == FList->Images()) SetImages(nullptr);
}

// ---- properties

void TskSkinCustomComboBox::SetStyle(TskSkinCustomComboBoxStyle value) {
  // At run time setting the same style again is not skipped: the parts are laid out and the window
  // is recreated. An edit that exists is kept, with its text.
  if (value == FStyle && Designing()) return;
  FStyle = value;
  if (value == skcbEditStyle) {
    // A second edit style keeps the one edit there is.
    if (!FEdit) {
      CreateEdit();
      if (!Designing()) {
        // The edit takes over the tab stop and the combo box gives up its own, so Tab does not
        // halt twice at one control.
        FEdit->SetTabStop(TabStop());
        SetTabStop(false);
      }
      FEdit->SetText(Text());
      if (Focused() && FEdit->CanFocus()) FEdit->SetFocus();
    }
  } else {
    FreeEdit();
  }
  LayoutParts();
  RecreateWnd();
  Repaint();
}

// FEdit is cleared before the edit is hidden and deleted, so code of the combo box that runs
// during either step finds no edit and leaves it alone.
void TskSkinCustomComboBox::FreeEdit() {
  if (!FEdit) return;
  TskCustomEdit* edit = FEdit;
  FEdit = nullptr;
  edit->SetVisible(false);
  delete edit;
}

// Makes the inner edit and ties it to the combo box: its messages pass through EditWndProc first,
// and its key events are handed to the combo box's own handlers. The font is applied before the
// layout, because the edit's height is computed from it.
void TskSkinCustomComboBox::CreateEdit() {
  FEdit = new TskCustomEdit(this);
  FEdit->SetParent(this);
  FEdit->SetColor(FDefaultColor);
  FEdit->SetHideSelection(HideSelection);
  FEdit->SetVisible(true);
  FEdit->OnChange = TNotifyEvent::Bind<&TskSkinCustomComboBox::EditChange>(this);
  // Saved before the replacement below; EditWndProc ends in this procedure for whatever it does
  // not keep to itself.
  FEditWindowProc = FEdit->WindowProc;
  FEdit->WindowProc = TControl::TWndMethod::Bind<&TskSkinCustomComboBox::EditWndProc>(this);
  FEdit->OnKeyDown = TKeyEvent::Bind<&TskSkinCustomComboBox::EditKeyDown>(this);
  FEdit->OnKeyPress = TKeyPressEvent::Bind<&TskSkinCustomComboBox::EditKeyPress>(this);
  FEdit->OnKeyUp = TKeyEvent::Bind<&TskSkinCustomComboBox::EditKeyUp>(this);
  FEdit->OnCancelMode = TNotifyEvent::Bind<&TskSkinCustomComboBox::EditCancelMode>(this);
  FEdit->OnPaintGround = decltype(FEdit->OnPaintGround)::Bind<&TskSkinCustomComboBox::PaintEditGround>(this);
  FEdit->SetCharCase(FCharCase);
  ApplyEditFont();
  LayoutParts();
}

void TskSkinCustomComboBox::SetCharCase(TEditCharCase value) {
  FCharCase = value;
  if (FEdit) FEdit->SetCharCase(value);
}

void TskSkinCustomComboBox::SetDefaultColor(TColor value) {
  FDefaultColor = value;
  // With a skin the colour is just stored, and it shows once the control is drawn plain.
  if (SkinIndex() != -1) return;
  Invalidate();
  if (FEdit) FEdit->SetColor(value);
}

void TskSkinCustomComboBox::SetToolButtonStyle(bool value) {
  if (value == FToolButtonStyle) return;
  FToolButtonStyle = value;
  // A tool button has no edit and a free height, so both settings are forced here. Turning the
  // style off again leaves them as they are.
  if (value) {
    SetStyle(skcbFixedStyle);
    UseSkinSize = false;
  }
  Repaint();
}

void TskSkinCustomComboBox::SetImages(TCustomImageList* value) {
  FList->SetImages(value);
  Repaint();
}

void TskSkinCustomComboBox::SetImageIndex(int32_t value) {
  FList->SetImageIndex(value);
  Repaint();
}

void TskSkinCustomComboBox::SetOnListBoxDrawItem(const TskDrawSkinItemEvent& value) {
  FOnListBoxDrawItem = value;
  FList->OnDrawItem = value;
}

// Selects an item as a finished choice: the text follows, and Click and Change run unless the form
// is being designed or loaded. To move only the highlight in the open list, the code calls
// FList->SetItemIndex instead.
void TskSkinCustomComboBox::SetItemIndex(int32_t value) {
  FList->SetItemIndex(value);
  // The index is read back from the list, so the text and FSavedIndex follow what the list took,
  // not what was asked for.
  const int32_t index = FList->ItemIndex();
  if (Items()->Count() > 0 && index != -1) SetText(Items()->Strings(index));
  // FSavedIndex is the item a cancelled list returns to, so a choice made here survives a later
  // Escape.
  FSavedIndex = index;
  if (!FEdit) Repaint();
  if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  Click();
  Change();
}

void TskSkinCustomComboBox::DefaultFontChanged() { FFont.Assign(DefaultFont()); }

void TskSkinCustomComboBox::Invalidate() {
  TskSkinCustomControl::Invalidate();
  // A skinned edit is transparent and shows the face of the combo box behind it, so it has to be
  // repainted along with that face.
  if (FEdit && SkinIndex() != -1) FEdit->Invalidate();
}

// ---- geometry

void TskSkinCustomComboBox::FitSkinGeometry(int32_t& W, int32_t& H) {
  if (UseSkinSize) {
    TskSkinCustomControl::FitSkinGeometry(W, H);
    return;
  }
  // Only the width follows the skin's frame; the height is free.
  if (SkinIndex() != -1) FitWidthOnly(W);
}

void TskSkinCustomComboBox::UpdateSkinRegion() {
  if (UseSkinSize) TskSkinCustomControl::UpdateSkinRegion();
}

// Computes the button and text areas from the current size and places the edit in the text area.
// It runs again on each size or skin change and before each drawing, so the areas are not to be
// changed elsewhere.
void TskSkinCustomComboBox::LayoutParts() {
  const int32_t W = Width(), H = Height();
  if (SkinIndex() == -1 || FToolButtonStyle || ResizeMode() == -1) {
    // At 120 by 20 the button is {101, 2, 118, 18} and the text area {2, 2, 100, 18}, one pixel
    // apart.
    FButtonArea = {W - 19, 2, W - 2, H - 2};
    FTextArea = {2, 2, FButtonArea.left - 1, H - 2};
  } else {
    const TskSkinFrame& f = Frame();
    // How much wider the control is than the skin's picture. With a picture 100 wide and a control
    // of 150 the text area's right edge moves by 50, and so does a button lying on the right.
    const int32_t dw = W - WidthOfRect(f.SkinRect);
    FButtonArea = FSkinButtonRect;
    if (FButtonArea.left >= WidthOfRect(f.SkinRect) - f.RightTopPoint.x) OffsetRect(&FButtonArea, dw, 0);
    FTextArea = f.ClientRect;
    FTextArea.right += dw;
    // With a free height both areas also grow downwards by what the control is higher than the
    // skin's picture.
    if (!UseSkinSize) {
      const int32_t dh = H - HeightOfRect(f.SkinRect);
      FButtonArea.bottom += dh;
      FTextArea.bottom += dh;
    }
  }
  if (!FEdit) return;
  // The edit is one text line high and centred. In a text area from 2 to 18 a text height of 14
  // puts its top at 2 + 8 - 7 = 3.
  const int32_t textHeight = std::max(0, FontTextHeight(FEdit->Font()));
  FEdit->SetBounds(FTextArea.left, FTextArea.top + HeightOfRect(FTextArea) / 2 - textHeight / 2,
                   std::max(0, WidthOfRect(FTextArea)), textHeight);
}

// ---- skin

void TskSkinCustomComboBox::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  if (SkinIndex() == -1) return;
  auto* d = dynamic_cast<TskDataSkinComboBox*>(Description());
  if (!d) return;
  FActiveSkinRect = d->ActiveSkinRect;
  FActiveFontColor = d->ActiveFontColor;
  FItemRect = d->ItemRect;
  // A skin without a focused item look uses the normal item look for it.
  FFocusItemRect = RectIsEmpty(d->FocusItemRect) ? d->ItemRect : d->FocusItemRect;
  FActiveItemRect = d->ActiveItemRect;
  FItemLeftOffset = d->ItemLeftOffset;
  FItemRightOffset = d->ItemRightOffset;
  FItemTextRect = d->ItemTextRect;
  FFontName = d->FontName;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FFontColor = d->FontColor;
  FFocusFontColor = d->FocusFontColor;
  FSkinButtonRect = d->ButtonRect;
  FActiveButtonRect = d->ActiveButtonRect;
  FDownButtonRect = d->DownButtonRect;
  FUnenabledButtonRect = d->UnenabledButtonRect;
  FListBoxName = d->ListBoxName;
  FItemStretchEffect = d->ItemStretchEffect;
  FFocusItemStretchEffect = d->FocusItemStretchEffect;
  FShowFocus = d->ShowFocus;
}

uint8_t TskSkinCustomComboBox::TextCharset() { return SkinCharset(SkinData(), *DefaultFont()); }

// The colour is borrowed from the skin's "edit" description; without a skin, or without such a
// description, the system's grey text colour is used.
TColor TskSkinCustomComboBox::DisabledFontColor() {
  if (SkinIndex() != -1 && SkinData()) {
    const int32_t index = SkinData()->IndexOfControl("edit");
    if (index >= 0 && index < static_cast<int32_t>(SkinData()->SkinControls.size()))
      if (auto* d = dynamic_cast<TskDataSkinEditControl*>(SkinData()->SkinControls[static_cast<size_t>(index)].get()))
        return d->DisabledFontColor;
  }
  return clGrayText;
}

// The active look needs a picture for it in the skin, and the pointer over the control or the
// focus in the combo box or its edit.
bool TskSkinCustomComboBox::ActiveLook() {
  return SkinIndex() != -1 && !RectIsEmpty(FActiveSkinRect) &&
         (FMouseInside || (FEdit && FEdit->Focused()) || Focused());
}

void TskSkinCustomComboBox::SetEditFontColor(TColor colour) {
  if (FEdit) FEdit->Font()->SetColor(colour);
}

// The order decides the colour: the normal one first, then the active one over it, and the
// disabled one last, so a disabled edit shows as disabled even under the pointer.
void TskSkinCustomComboBox::ApplyEditFont() {
  if (!FEdit) return;
  TFont* font = FEdit->Font();
  const bool skinned = SkinIndex() != -1;
  if (skinned && UseSkinFont) {
    font->SetName(FFontName);
    font->SetStyle(FFontStyle);
    font->SetHeight(FFontHeight);
    font->SetColor(FFontColor);
  } else {
    font->Assign(skinned ? DefaultFont() : &FFont);
    if (skinned) font->SetColor(FFontColor);
  }
  if (skinned && !RectIsEmpty(FActiveSkinRect) && (FEdit->Focused() || FMouseInside)) font->SetColor(FActiveFontColor);
  font->SetCharset(TextCharset());
  if (!Enabled()) font->SetColor(DisabledFontColor());
  // Skinned, the text lies on the skin's field, in the skin's font colour made for that field:
  // an edit of its own colour would hide the one or make the other unreadable (light on white).
  if (FEdit->TransparentMode() != skinned) FEdit->SetTransparentMode(skinned);
}

void TskSkinCustomComboBox::PaintEditGround(TObject*, HDC dc) { PaintSkinFaceUnder(*FEdit, dc); }

void TskSkinCustomComboBox::ApplySkinChange() {
  TskSkinCustomControl::ApplySkinChange();
  // The edit's height follows the new skin's font: laid out with the old one, the transparent edit
  // would be moved again inside the paint below and lose its text.
  ApplyEditFont();
  LayoutParts();
  Repaint();
  FList->SetSkinDataName(SkinIndex() == -1 ? "" : FListBoxName);
  FList->SetSkinData(SkinData());
  FList->UpdateScrollBars();
  LayoutParts();
  if (FEdit && SkinIndex() != -1) {
    // The new skin may ask for another size; the bounds are set only if the fitted size differs
    // from the present one.
    int32_t W = Width(), H = Height();
    FitSkinGeometry(W, H);
    if (W != Width() || H != Height()) SetBounds(Left(), Top(), W, H);
  }
}

// ---- opening and closing

void TskSkinCustomComboBox::DropDown() {
  // The count is tested before OnDropDown runs, so a handler there cannot make an empty list open
  // by filling it.
  if (Items()->Count() == 0) return;
  FListEntered = false;
  StopAutoScroll();
  if (OnDropDown) OnDropDown(this);
  FList->SetWidth(ListBoxWidth > 0 ? ListBoxWidth : Width());
  // Three items with a drop-down count of 8 give three rows. This must come before the position is
  // worked out, which uses the list's height.
  FList->SetRowCount(std::min(Items()->Count(), FDropDownCount));
  POINT p{0, Height()};
  ::ClientToScreen(Handle(), &p);
  TRect work;
  GetMonitorArea(Handle(), true, work);
  // p.y is the lower edge of the combo box. With that edge at 920, a combo box 20 high, a list of
  // 160 and a work area ending at 1040, 1080 is too low, so the list moves to 740 and ends at the
  // combo box's top, 900.
  if (p.y + FList->Height() > work.bottom) p.y -= Height() + FList->Height();
  // Kept inside the work area both ways, also when it is too short above.
  p.y = std::max<LONG>(p.y, work.top);
  // The left limit is applied last, so a list wider than the work area starts at its left edge.
  p.x = std::max<LONG>(std::min<LONG>(p.x, work.right - FList->Width()), work.left);
  if (FEdit && FEdit->CanFocus()) FEdit->SetFocus();
  // Remembered for CloseUp, which returns to it on a cancel, and for ShownIndex, which shows it
  // while the list is open.
  FSavedIndex = FList->ItemIndex();
  if (FSavedIndex == 0 && Items()->Count() >= 2) {
    FList->SetItemIndex(1);
    FList->SetItemIndex(0);
  }
  FDroppedDown = true;
  if (FToolButtonStyle) Repaint();
  // The selected item becomes the first visible row; without a selection the list starts at its
  // top.
  FList->SetTopIndex(std::max(FList->ItemIndex(), 0));
  FList->SetSkinData(SkinData());
  FList->ShowAt({p.x, p.y});
}

// Closes the list and either takes the highlighted item or goes back to the saved one. A call
// while the list is hidden does no more than stop the scrolling, so the many paths that lead here
// may overlap. OnCloseUp runs only for an accepted choice.
void TskSkinCustomComboBox::CloseUp(bool accept) {
  StopAutoScroll();
  if (!FList || !FList->Visible()) return;
  // The list is hidden before the text is set and the events run, so a nested call from one of
  // them returns at the check above.
  FList->Hide();
  const int32_t index = FList->ItemIndex();
  if (index < 0) {
    FList->SetItemIndex(FSavedIndex);
  } else if (index < Items()->Count() && accept) {
    const std::string text = Items()->Strings(index);
    if (FEdit) {
      // Change runs once below, not also from the edit's own change.
      FQuietEditChange = true;
      // The edit's change runs EditChange, which passes the text on to the combo box;
      // CM_TEXTCHANGED then calls OnChange but, with the quiet flag set, not Change.
      FEdit->SetText(text);
      FQuietEditChange = false;
      FEdit->SelectAll();
    } else {
      SetText(text);
      Repaint();
    }
    // Updated before Click and Change, so their handlers already find the new item as the saved
    // one.
    FSavedIndex = index;
    Click();
    Change();
  } else {
    FList->SetItemIndex(FSavedIndex);
  }
  FDroppedDown = false;
  Repaint();
  if (accept && OnCloseUp) OnCloseUp(this);
}

void TskSkinCustomComboBox::ListCheckButtonClick(TObject*) { CloseUp(true); }

void TskSkinCustomComboBox::StopAutoScroll() {
  if (FScrollDirection == 0) return;
  FScrollDirection = 0;
  if (HandleAllocated()) KillTimer(Handle(), kAutoScrollTimer);
}

// ---- the list's filter and the mouse

void TskSkinCustomComboBox::ListWndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEACTIVATE:
      FListWindowProc(message);
      message.Result = MA_NOACTIVATE;
      return;
    case WM_LBUTTONDOWN:
      FDragging = true;
      // A press inside the list counts as having entered it, so the release will close the list
      // and not leave it open.
      FListEntered = true;
      SetCapture(Handle());
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return;
    default:
      FListWindowProc(message);
  }
}

// The item under the pointer is highlighted without a click. The text and the events wait until
// CloseUp accepts the item.
void TskSkinCustomComboBox::ListMouseMove(TObject*, TShiftState, int x, int y) {
  const int32_t index = FList->ItemAtPos({x, y}, true);
  if (index >= 0 && index < Items()->Count()) FList->SetItemIndex(index);
}

// Follows a dragged pointer while the combo box holds the capture. Inside the list's height the
// row under the pointer is highlighted; above or below it the scroll timer starts, with direction
// 1 for up and 2 for down.
void TskSkinCustomComboBox::TrackListMouse() {
  TskListBox* inner = FList->ListBox();
  if (!inner->HandleAllocated()) return;
  POINT p;
  // The cursor position is asked from the system and converted to the list box, since the mouse
  // messages give it relative to the combo box.
  GetCursorPos(&p);
  ::ScreenToClient(inner->Handle(), &p);
  const bool bar = FList->VScrollBar() != nullptr;
  int32_t direction = 0;
  // Scrolling waits until the pointer has been in the list once. A press on the button starts
  // outside the list, and without this test it would scroll at once.
  if (p.y < 0 && bar && FListEntered) {
    direction = 1;
  } else if (p.y > inner->Height() && bar && FListEntered) {
    direction = 2;
  } else if (p.y >= 0 && p.y <= inner->Height()) {
    StopAutoScroll();
    // The x is fixed at 1, so the row follows the pointer's height even when it has drifted out
    // sideways. The message ends in ListMouseMove.
    SendMessage(inner->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(1, p.y));
    FListEntered = true;
    return;
  } else {
    return;
  }
  // The timer already runs for this direction. For the other direction SetTimer with the same id
  // replaces the running timer.
  if (direction == FScrollDirection) return;
  FScrollDirection = direction;
  SetTimer(Handle(), kAutoScrollTimer, kAutoScrollInterval, nullptr);
}

void TskSkinCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Without an edit the combo box takes the focus itself; with one, the edit is the part that
  // holds it.
  if (!FEdit && !Focused() && CanFocus()) SetFocus();
  TskSkinCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  FButtonHot = Contains(FButtonArea, x, y);
  // The button opens the list in each style. The text area does so only without an edit, where a
  // click is not needed for the caret, and a tool button opens wherever it is pressed.
  if (FButtonHot || (!FEdit && Contains(FTextArea, x, y)) || FToolButtonStyle) {
    FButtonDown = true;
    Repaint();
    if (!FList->Visible()) {
      // Not yet entered: a plain click, released before the pointer reaches the list, leaves the
      // list open.
      FListEntered = false;
      FDragging = true;
      DropDown();
      // The pointer is followed over the list until the release, wherever it goes.
      if (FList->Visible()) SetCapture(Handle());
    } else {
      CloseUp(false);
    }
  } else if (FList->Visible()) {
    CloseUp(false);
  }
}

void TskSkinCustomComboBox::MouseMove(TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseMove(shift, x, y);
  // During a drag the button's hot state is left as it was at the press, and the movement goes to
  // the list.
  if (FDragging) {
    if (FList->Visible()) TrackListMouse();
    return;
  }
  const bool hot = Contains(FButtonArea, x, y);
  if (hot == FButtonHot) return;
  FButtonHot = hot;
  Repaint();
}

void TskSkinCustomComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseUp(button, shift, x, y);
  if (FButtonDown) {
    FButtonDown = false;
    Repaint();
  }
  FinishDrag();
}

// Ends a press that started on the button or in the list. MouseUp and the WM_LBUTTONUP branch of
// Dispatch both call it; the second call finds FDragging cleared and changes nothing.
void TskSkinCustomComboBox::FinishDrag() {
  if (FDragging && FListEntered) {
    // The capture and the flag are given up before CloseUp, whose events may run code that uses
    // the mouse.
    if (GetCapture() == Handle()) ReleaseCapture();
    FDragging = false;
    POINT p;
    GetCursorPos(&p);
    TskListBox* inner = FList->ListBox();
    // The item is accepted only if the button is released over the list box itself. A release over
    // the scroll bar or outside cancels.
    CloseUp(inner->HandleAllocated() && WindowFromPoint(p) == inner->Handle());
    return;
  }
  // The list stays open and hears the pointer itself.
  if (FDragging && GetCapture() == Handle()) ReleaseCapture();
  FDragging = false;
}

// ---- keys

void TskSkinCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  TskSkinCustomControl::KeyDown(key, shift);
  const bool open = FList->Visible(), alt = (shift & ssAlt) != 0;
  const int32_t index = ItemIndex(), count = Items()->Count();
  switch (key) {
    case VK_RETURN:
      if (open) CloseUp(true);
      break;
    case VK_ESCAPE:
      if (open) CloseUp(false);
      break;
    case VK_PRIOR:
      // Cut at the first item, and Page Down below at the last, so a jump past either end stops
      // there.
      SetItemIndex(std::max(0, index - FDropDownCount - 1));
      break;
    case VK_NEXT:
      SetItemIndex(std::min(count - 1, index + FDropDownCount - 1));
      break;
    case VK_UP:
    case VK_LEFT:
      // Alt with Up or Left closes an open list without accepting, and Alt with Down or Right
      // opens a closed one; neither moves the selection.
      if (alt) {
        if (open) CloseUp(false);
      } else if (index > 0) {
        SetItemIndex(index - 1);
      }
      break;
    case VK_DOWN:
    case VK_RIGHT:
      if (alt) {
        if (!open) DropDown();
      } else if (index < count - 1) {
        SetItemIndex(index + 1);
      }
      break;
    default:
      break;
  }
}

void TskSkinCustomComboBox::KeyPress(char& key) {
  TskSkinCustomControl::KeyPress(key);
  // The base class runs first, and a key that is 0 afterwards has been used up and starts no
  // search.
  if (key != 0) FindTypedItem(key);
}

void TskSkinCustomComboBox::FindTypedItem(char key) {
  if (!FList) return;
  std::string search(1, key);
  if (AutoComplete) {
    const uint32_t now = GetTickCount();
    // Keys less than half a second apart add up to one search text. The unsigned difference stays
    // right when GetTickCount wraps round to 0.
    if (now - FLastKeyTime > 499) FTypedText.clear();
    FLastKeyTime = now;
    FTypedText += key;
    search = FTypedText;
  }
  // One letter searches behind the current item, so pressing it again after a pause steps through
  // the items that begin with it. A longer text, such as "bl" typed quickly, searches from the
  // top.
  const int32_t found = FindPrefix(FList->ListBox(), search.size() == 1 ? ItemIndex() : -1, search);
  if (found >= 0) SetItemIndex(found);
}

// ---- the edit style

void TskSkinCustomComboBox::EditChange(TObject*) {
  // Tells CM_TEXTCHANGED that the text comes from the edit, so it is not written back into the
  // edit while the user types there.
  FTextFromEdit = true;
  const std::string text = FEdit->Text();
  if (!text.empty()) {
    TskListBox* inner = FList->ListBox();
    const int32_t found = FindPrefix(inner, -1, text);
    // With AutoComplete the matching item is selected, otherwise the list is just scrolled to it.
    // The message goes straight to the list box, so Click does not run for it.
    if (found >= 0) SendMessage(inner->Handle(), AutoComplete ? LB_SETCURSEL : LB_SETTOPINDEX, found, 0);
  }
  SetText(text);
  FTextFromEdit = false;
}

void TskSkinCustomComboBox::EditKeyDown(TObject*, WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TskSkinCustomComboBox::EditKeyPress(TObject*, char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TskSkinCustomComboBox::EditKeyUp(TObject*, WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

// Moves the highlight by one step and stops at both ends without wrapping. Without updateText the
// text stays, which the wheel uses to browse an open list.
void TskSkinCustomComboBox::EditSelectStep(int32_t step, bool updateText) {
  const int32_t index = ItemIndex() + step;
  if (index < 0 || index >= Items()->Count()) return;
  FList->SetItemIndex(index);
  if (!updateText) return;
  SetText(Items()->Strings(index));
  FEdit->SelectAll();
  Click();
}

void TskSkinCustomComboBox::AutoCompleteEdit() {
  if (!FList) return;
  const uint32_t now = GetTickCount();
  // At most one completion in 200 milliseconds, so keys released in quick succession do not each
  // start a search.
  if (now - FLastKeyTime <= 200) return;
  FLastKeyTime = now;
  const std::string text = Text();
  if (text.empty()) return;
  const int32_t found = FindPrefix(FList->ListBox(), text.size() == 1 ? ItemIndex() : -1, text);
  if (found < 0) return;
  const auto typed = static_cast<int32_t>(text.size());
  SetItemIndex(found);
  // Typing "Bl" with an item "Blue" sets the text to "Blue" and selects from 2 for a length of 2,
  // so the next letter typed replaces the suggested "ue".
  FEdit->SetSelStart(typed);
  FEdit->SetSelLength(static_cast<int32_t>(Text().size()) - typed);
}

bool TskSkinCustomComboBox::CancelModeCloses(intptr_t sender) const {
  // No sender means that the list closes. The combo box, its list and the list's scroll bars count
  // as inside; the edit does not, so a click there closes the list. The pointer is only compared,
  // not followed.
  if (sender == 0) return true;
  auto* control = reinterpret_cast<TControl*>(sender);
  return control != this && control != FList && control != FList->ListBox() && control != FList->VScrollBar() &&
         control != FList->HScrollBar();
}

// Sees each message of the edit before the edit does. A return keeps the message from the edit,
// while a break lets it reach the edit's own procedure at the end.
void TskSkinCustomComboBox::EditWndProc(TMessage& message) {
  // Taken once on entry, so the cases below judge by the state before they close the list
  // themselves.
  const bool open = FList && FList->Visible();
  const bool skinnedActive = SkinIndex() != -1 && !RectIsEmpty(FActiveSkinRect);
  switch (message.Msg) {
    case WM_SETFOCUS:
      FEditWindowProc(message);
      if (skinnedActive) {
        SetEditFontColor(FActiveFontColor);
        Invalidate();
      }
      return;
    case WM_KILLFOCUS:
      // The list does not take the focus when it opens, so losing it here means that the user went
      // elsewhere, and the highlighted item is not accepted.
      if (open) CloseUp(false);
      FEditWindowProc(message);
      if (skinnedActive) {
        SetEditFontColor(FFontColor);
        Invalidate();
      }
      return;
    case CM_WANTSPECIALKEY:
      // An open list takes Enter and Escape: the dialog's buttons must not hear them.
      if (open && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
        message.Result = 1;
        return;
      }
      break;
    case WM_CHAR:
      // The character of the key that closed the list would reach the form as a dialog key.
      if (std::exchange(FEatDialogChar, false) && (message.WParam == '\r' || message.WParam == 27)) return;
      break;
    case WM_KEYDOWN:
      // Cleared at each key press, so a flag left over from an earlier key cannot swallow a later
      // Enter or Escape.
      FEatDialogChar = false;
      switch (message.WParam) {
        case VK_RETURN:
          if (open) {
            CloseUp(true);
            FEatDialogChar = true;
          }
          break;
        case VK_ESCAPE:
          if (open) {
            CloseUp(false);
            FEatDialogChar = true;
          }
          break;
        case VK_PRIOR:
          // In an open list the page keys move the highlight alone; the text follows when the item
          // is accepted.
          if (open) FList->SetItemIndex(std::max(0, ItemIndex() - FDropDownCount - 1));
          break;
        case VK_NEXT:
          if (open) FList->SetItemIndex(std::min(Items()->Count() - 1, ItemIndex() + FDropDownCount - 1));
          break;
        case VK_UP:
          // Up and Down return here, since the edit would otherwise move its caret and undo the
          // selection of the new text.
          EditSelectStep(-1, true);
          return;
        case VK_DOWN:
          EditSelectStep(1, true);
          return;
        default:
          break;
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const uint8_t charset = TextCharset();
      const bool wholeWords = charset == kShiftJis || charset == kGb2312 || charset == kChineseBig5;
      // Releases of keys held with Alt matter only for the character sets with whole-word input;
      // for the others the edit handles them alone.
      if (message.Msg == WM_SYSKEYUP && !wholeWords) break;
      const WPARAM key = message.WParam;
      if (wholeWords) {
        if (key == VK_DELETE || key == VK_BACK) break;
        FEdit->ClearSelection();
      } else if (key <= 0x2F) {
        // Virtual keys up to 0x2F hold Backspace (0x08), the arrows and Delete (0x2E) but no
        // letters or digits. Completing after Backspace or Delete would bring back the text just
        // removed.
        break;
      }
      // The edit handles the key release first, and the completion then works on the resulting
      // text.
      FEditWindowProc(message);
      if (AutoComplete) AutoCompleteEdit();
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (open) CloseUp(false);
      break;
    case WM_MOUSEWHEEL: {
      // The wheel movement is the signed upper half of the 32-bit value, so that half alone sets
      // the sign. A turn of -120 gives 0xFF88 there, a negative number, and steps to the next
      // item; the key flags in the lower half do not matter.
      const auto delta = static_cast<int32_t>(static_cast<uint32_t>(message.WParam));
      EditSelectStep(delta > 0 ? -1 : 1, !open);
      return;
    }
    default:
      break;
  }
  FEditWindowProc(message);
}

void TskSkinCustomComboBox::EditCancelMode(TObject* Sender) {
  // A sender that is not a control becomes null and so 0, which closes the list.
  if (CancelModeCloses(reinterpret_cast<intptr_t>(dynamic_cast<TControl*>(Sender)))) CloseUp(false);
}

// ---- messages

void TskSkinCustomComboBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      TskSkinCustomControl::Dispatch(message);
      // The base class handles the message first, so that the layout uses the new size.
      LayoutParts();
      return;
    case WM_LBUTTONUP:
      // A press in the list gave this control the pointer without a press of its own.
      TskSkinCustomControl::Dispatch(message);
      FinishDrag();
      return;
    case WM_TIMER:
      if (message.WParam != kAutoScrollTimer) break;
      // Each tick moves the highlight by one item and stops at either end; the timer itself runs
      // until StopAutoScroll.
      if (FScrollDirection == 1 && ItemIndex() > 0) FList->SetItemIndex(ItemIndex() - 1);
      if (FScrollDirection == 2 && ItemIndex() < Items()->Count() - 1) FList->SetItemIndex(ItemIndex() + 1);
      return;
    case WM_SETFOCUS:
      if (FEdit) {
        // In the edit style the combo box does not keep the focus but hands it to the edit.
        if (FEdit->CanFocus()) FEdit->SetFocus();
        if (SkinIndex() != -1 && !RectIsEmpty(FActiveSkinRect)) {
          SetEditFontColor(FActiveFontColor);
          Invalidate();
        }
        return;
      }
      TskSkinCustomControl::Dispatch(message);
      Repaint();
      return;
    case WM_KILLFOCUS:
      TskSkinCustomControl::Dispatch(message);
      // Only without an edit. With one, the focus leaves the combo box for its own edit, and
      // EditWndProc closes the list when the edit loses it.
      if (!FEdit && FList && FList->Visible()) CloseUp(false);
      Repaint();
      if (FEdit && SkinIndex() != -1 && !RectIsEmpty(FActiveSkinRect)) {
        SetEditFontColor(FFontColor);
        Invalidate();
      }
      return;
    case WM_MOUSEWHEEL: {
      if (FEdit) break;
      const auto delta = static_cast<int32_t>(static_cast<uint32_t>(message.WParam));
      const int32_t index = ItemIndex() + (delta > 0 ? -1 : 1);
      if (index < 0 || index >= Items()->Count()) return;
      // In an open list the wheel moves the highlight alone, while a closed one changes the text
      // and runs the events.
      if (FList->Visible())
        FList->SetItemIndex(index);
      else
        SetItemIndex(index);
      return;
    }
    case WM_ERASEBKGND:
      if (InPaint()) {
        // Answering 1 without filling avoids flicker, as the painting under way covers the whole
        // area.
        message.Result = 1;
        return;
      }
      if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
        // A foreign device context gets the whole picture, the edit's text included.
        PaintWindow(dc);
        if (FEdit && FEdit->HandleAllocated()) {
          // The origin is moved to the edit's corner, and the clip that follows is therefore given
          // from 0, 0. Both changes are undone by RestoreDC, so the caller's device context comes
          // back as it was.
          const int saved = SaveDC(dc);
          SetViewportOrgEx(dc, FEdit->Left(), FEdit->Top(), nullptr);
          IntersectClipRect(dc, 0, 0, FEdit->Width(), FEdit->Height());
          SendMessage(FEdit->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
          RestoreDC(dc, saved);
        }
      }
      message.Result = 1;
      return;
    case CM_TEXTCHANGED:
      TskSkinCustomControl::Dispatch(message);
      // Text set from outside is copied into the edit; text that came from the edit is not, which
      // breaks the circle between the two.
      if (FEdit && !FTextFromEdit) FEdit->SetText(Text());
      if (OnChange) OnChange(this);
      // Change runs here for typed text. SetItemIndex and CloseUp call it themselves.
      if (FTextFromEdit && !FQuietEditChange) Change();
      return;
    case CM_ENABLEDCHANGED:
      TskSkinCustomControl::Dispatch(message);
      if (FEdit)
        SetEditFontColor(!Enabled() ? DisabledFontColor() : SkinIndex() == -1 ? DefaultFont()->Color() : FFontColor);
      Repaint();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TskSkinCustomControl::Dispatch(message);
      FMouseInside = message.Msg == CM_MOUSEENTER;
      // No more mouse moves arrive once the pointer has left, so the button's hot state has to be
      // cleared here.
      if (!FMouseInside && FButtonHot) {
        FButtonHot = false;
        Repaint();
      }
      if (SkinIndex() != -1 && !RectIsEmpty(FActiveSkinRect)) {
        // An edit with the focus keeps the active colour whether or not the pointer is over it.
        if (FEdit && !FEdit->Focused()) SetEditFontColor(FMouseInside ? FActiveFontColor : FFontColor);
        Invalidate();
      } else if (FToolButtonStyle) {
        Invalidate();
      }
      return;
    case CM_CANCELMODE:
      if (CancelModeCloses(message.LParam)) CloseUp(false);
      return;
    case CM_WANTSPECIALKEY:
      // An open list takes Enter and Escape too, not the dialog's buttons.
      if (message.WParam == VK_UP || message.WParam == VK_DOWN || message.WParam == VK_LEFT ||
          message.WParam == VK_RIGHT ||
          (FList && FList->Visible() && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE))) {
        // Claiming the arrows keeps the dialog from using them to move the focus to another
        // control.
        message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TskSkinCustomControl::Dispatch(message);
}

// ---- drawing

int32_t TskSkinCustomComboBox::ShownIndex() { return FList->Visible() ? FSavedIndex : FList->ItemIndex(); }

void TskSkinCustomComboBox::DrawItemContent(TCanvas* canvas, int32_t W, int32_t H, TRect T, bool skinnedLook) {
  const int32_t index = ShownIndex();
  FItemDrawState = Focused() ? static_cast<TOwnerDrawState>(odFocused) : 0;
  // A handler draws the item alone, without the steps below. It is also called with index -1 when
  // nothing is selected, so it must allow for that.
  if (OnComboBoxDrawItem) {
    OnComboBoxDrawItem(canvas, index, W, H, T, FItemDrawState);
    return;
  }
  if (index < 0 || index >= Items()->Count()) return;
  if (skinnedLook && Focused() && FShowFocus) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(SkinData() ? SkinData()->SkinColors.BtnFace : clBtnFace);
    DrawDottedFrame(canvas, {0, 0, W, H});
    // The dotted frame needed a solid brush; the text after it must not fill its background.
    canvas->Brush()->SetStyle(bsClear);
  }
  if (TCustomImageList* images = FList->Images()) {
    // An ImageIndex of 0 or more gives the same picture for each item; otherwise the item's own
    // index picks it.
    const int32_t image = FList->ImageIndex() >= 0 ? FList->ImageIndex() : index;
    if (image < images->Count())
      images->Draw(canvas, T.left, T.top + HeightOfRect(T) / 2 - images->Height() / 2, image, true);
    // The text moves over by the list's picture width even if this item has no picture, so the
    // texts stay in line.
    T.left += images->Width() + 2;
  }
  const std::string& text = Items()->Strings(index);
  if (FList->TabWidths()->Count() > 0) {
    const std::vector<int> stops = TskListBox::TabStops(FList->TabWidths());
    const int32_t y = T.top + HeightOfRect(T) / 2 - canvas->TextHeight(text) / 2;
    // The last argument measures the tab stops from the canvas's left edge and not from where the
    // text starts.
    TabbedTextOut(canvas->Handle(), T.left + 2, y, text.c_str(), static_cast<int>(text.size()),
                  static_cast<int>(stops.size()), stops.data(), 0);
    return;
  }
  DrawTextLeft(canvas, text, T);
}

void TskSkinCustomComboBox::DrawPlainImage(TBitmap& bitmap) {
  LayoutParts();
  if (FToolButtonStyle) {
    DrawPlainToolButton(bitmap);
    return;
  }
  TCanvas* c = bitmap.Canvas();
  const int32_t W = Width(), H = Height();
  FillFramed(c, {0, 0, W, H}, clBtnShadow, clBtnFace);
  // FillFramed left the brush in the frame colour, so the field colour is set before the inside is
  // filled.
  c->Brush()->SetColor(FDefaultColor);
  c->FillRect({1, 1, W - 1, H - 1});
  const bool pressed = FButtonDown && FButtonHot;
  if (pressed)
    FillFramed(c, FButtonArea, clNavy, kPressedFill);
  else if (FButtonHot)
    FillFramed(c, FButtonArea, clNavy, kHotFill);
  else
    FillFramed(c, FButtonArea, clBtnShadow, clBtnFace);
  DrawArrowGlyph(c, FButtonArea, Enabled() ? clBlack : clBtnShadow, kArrowDown);
  // An edit draws its own text over the field.
  if (FEdit) return;
  const int32_t w = WidthOfRect(FTextArea), h = HeightOfRect(FTextArea);
  if (w <= 0 || h <= 0) return;
  // The text is drawn in a bitmap the size of the text area, so a long item is cut there and does
  // not run into the button.
  TBitmap image;
  image.SetSize(w, h);
  TCanvas* ic = image.Canvas();
  ic->Font()->SetName(FFont.Name());
  ic->Font()->SetStyle(FFont.Style());
  ic->Font()->SetHeight(FFont.Height());
  ic->Font()->SetCharset(TextCharset());
  const bool focused = Focused();
  ic->Brush()->SetStyle(bsSolid);
  ic->Brush()->SetColor(focused ? clHighlight : FDefaultColor);
  ic->Font()->SetColor(focused ? clHighlightText : DefaultFont()->Color());
  ic->FillRect({0, 0, w, h});
  DrawItemContent(ic, w, h, {2, 0, w - 2, h}, false);
  if (focused) DrawDottedFrame(ic, {0, 0, w, h});
  c->Draw(FTextArea.left, FTextArea.top, &image);
}

void TskSkinCustomComboBox::DrawPlainToolButton(TBitmap& bitmap) {
  TCanvas* c = bitmap.Canvas();
  const int32_t W = Width(), H = Height();
  if (FDroppedDown)
    FillFramed(c, {0, 0, W, H}, clNavy, kPressedFill);
  else if (FMouseInside || Focused())
    FillFramed(c, {0, 0, W, H}, clNavy, kHotFill);
  else
    FillFramed(c, {0, 0, W, H}, clBtnShadow, clBtnFace);
  // An open tool button draws its content 2 pixels further right and down, as if pressed in.
  const int32_t shift = FDroppedDown ? 2 : 0;
  c->Font()->Assign(DefaultFont());
  c->Brush()->SetStyle(bsClear);
  // At a width of 120 the text ends at 103 and the arrow's area begins at 105, or at 107 while the
  // list is open.
  DrawItemContent(c, W, H, {2 + shift, 2 + shift, W - 17, H - 2}, false);
  DrawSmallArrow(c, {W - 15 + shift, shift, W, H}, c->Font()->Color());
}

void TskSkinCustomComboBox::DrawSkinImage(TBitmap& bitmap) {
  LayoutParts();
  if (FToolButtonStyle) {
    DrawSkinToolButton(bitmap);
    return;
  }
  TBitmap* picture = SkinPicture();
  const TskSkinFrame& f = Frame();
  const bool active = ActiveLook();
  if (!picture) {
    TskSkinCustomControl::DrawSkinImage(bitmap);
  } else if (UseSkinSize) {
    if (active)
      CreateHSkinImage(f.LeftTopPoint.x, WidthOfRect(FActiveSkinRect) - f.RightTopPoint.x, bitmap, *picture,
                       FActiveSkinRect, Width(), HeightOfRect(FActiveSkinRect), f.StretchEffect);
    else
      TskSkinCustomControl::DrawSkinImage(bitmap);
  } else {
    bitmap.SetSize(Width(), Height());
    CreateStretchImage(bitmap, *picture, active ? FActiveSkinRect : f.SkinRect, f.ClientRect, true);
  }
  TCanvas* c = bitmap.Canvas();
  if (UseSkinSize) {
    // Null means the normal button, which is already part of the frame picture. A disabled look
    // comes before the pressed one, and that before the hot one.
    const TRect* source = nullptr;
    if (!Enabled() && !RectIsEmpty(FUnenabledButtonRect))
      source = &FUnenabledButtonRect;
    else if (FButtonDown && FButtonHot)
      source = &FDownButtonRect;
    else if (FButtonHot)
      source = &FActiveButtonRect;
    if (picture && source && !RectIsEmpty(*source)) c->CopyRect(FButtonArea, picture->Canvas(), *source);
  } else {
    // With a free height the button is not copied from the frame's picture but built from a button
    // description of the skin.
    DrawDescriptionButton(c);
  }
  if (FEdit || !picture) return;
  if (UseSkinSize)
    DrawStripText(c, bitmap);
  else
    DrawStretchedText(c, bitmap);
}

void TskSkinCustomComboBox::DrawMarker(TCanvas* canvas, const TskDataSkinButtonControl& d, const TRect& piece,
                                       const TRect& area, int32_t dy) {
  TBitmap* picture = SkinPictureOf(SkinData(), &d);
  // An empty piece means that the skin has no marker for this state, and nothing is drawn.
  if (!picture || RectIsEmpty(piece)) return;
  // Centred in whole pixels: a piece 7 wide in an area 17 wide starts at 8 - 3 = 5. dy then lowers
  // the marker of a pressed button.
  DrawTransparentPiece(canvas, *picture, piece, d.MenuMarkerTransparentColor,
                       area.left + WidthOfRect(area) / 2 - WidthOfRect(piece) / 2,
                       area.top + HeightOfRect(area) / 2 - HeightOfRect(piece) / 2 + dy);
}

void TskSkinCustomComboBox::DrawDescriptionButton(TCanvas* canvas) {
  TskDataSkinButtonControl* d = nullptr;
  // The first of the three descriptions that the skin has is used, from the most specific to the
  // most general.
  for (const char* name : {"combobutton", "editbutton", "resizebutton"})
    if (!d) d = SkinButtonDescription(SkinData(), name);
  TBitmap* picture = SkinPictureOf(SkinData(), d);
  const int32_t w = WidthOfRect(FButtonArea), h = HeightOfRect(FButtonArea);
  if (!d || !picture || w <= 0 || h <= 0) return;
  const bool pressed = FButtonDown && FButtonHot, hot = FButtonHot;
  // Looks missing from the skin fall back step by step: pressed to active, active to normal.
  const TRect active = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  const TRect look = pressed ? (RectIsEmpty(d->DownSkinRect) ? active : d->DownSkinRect) : hot ? active : d->SkinRect;
  TBitmap face;
  BuildButtonFace(*d, *picture, look, w, h, face);
  const TColor colour = pressed ? d->DownFontColor : hot ? d->ActiveFontColor : d->FontColor;
  if (RectIsEmpty(d->MenuMarkerRect)) {
    // Without a marker picture an arrow is drawn, but not on a disabled control. When pressed, its
    // rectangle starts 2 pixels lower, which moves the arrow down.
    if (Enabled()) DrawArrowGlyph(face.Canvas(), pressed ? TRect{0, 2, w, h} : TRect{0, 0, w, h}, colour, kArrowDown);
  } else {
    const TRect piece = pressed && !RectIsEmpty(d->MenuMarkerDownRect) ? d->MenuMarkerDownRect
                        : hot && !RectIsEmpty(d->MenuMarkerActiveRect) ? d->MenuMarkerActiveRect
                                                                       : d->MenuMarkerRect;
    DrawMarker(face.Canvas(), *d, piece, {0, 0, w, h}, pressed ? 1 : 0);
  }
  canvas->Draw(FButtonArea.left, FButtonArea.top, &face);
}

// The font of the shown item in the skinned looks.
void TskSkinCustomComboBox::SetSkinTextFont(TCanvas* canvas, bool disabledColour) {
  TFont* font = canvas->Font();
  if (UseSkinFont) {
    font->SetName(FFontName);
    font->SetStyle(FFontStyle);
    font->SetHeight(FFontHeight);
  } else {
    font->Assign(DefaultFont());
  }
  // Set after the font is copied, because Assign would put the default font's character set back.
  font->SetCharset(TextCharset());
  TColor colour = FFontColor;
  // The focus colour comes before the pointer's active colour, and the disabled colour, when asked
  // for, replaces either.
  if (Focused())
    colour = FFocusFontColor;
  else if (FMouseInside && !RectIsEmpty(FActiveSkinRect))
    colour = FActiveFontColor;
  if (disabledColour && !Enabled()) colour = DisabledFontColor();
  font->SetColor(colour);
  canvas->Brush()->SetStyle(bsClear);
}

void TskSkinCustomComboBox::DrawStripText(TCanvas* canvas, TBitmap& frame) {
  TBitmap* picture = SkinPicture();
  const int32_t W = WidthOfRect(FTextArea);
  // Without item pictures the strip is as high as the text area.
  int32_t H = HeightOfRect(FItemRect);
  if (H == 0) H = HeightOfRect(FFocusItemRect);
  if (H == 0) H = HeightOfRect(FTextArea);
  if (W <= 0 || H <= 0) return;
  TBitmap image;
  // Builds the text's background in a bitmap: the item look stretched to the width, or a copy of
  // the frame already drawn when the skin has no picture for the state.
  auto strip = [&](const TRect& look, bool stretch) {
    if (RectIsEmpty(look)) {
      CopyFrom(image, frame, {FTextArea.left, FTextArea.top, FTextArea.left + W, FTextArea.top + H});
      return;
    }
    CreateHSkinImage(FItemLeftOffset, FItemRightOffset, image, *picture, look, W, H, stretch);
  };
  if (Focused())
    strip(FFocusItemRect, FFocusItemStretchEffect);
  else if (!RectIsEmpty(FActiveItemRect) && !RectIsEmpty(FActiveSkinRect) && FMouseInside)
    strip(FActiveItemRect, FItemStretchEffect);
  else
    strip(FItemRect, FItemStretchEffect);
  TRect T = FItemTextRect;
  // The text rectangle belongs to an item picture of a certain width. With a picture 80 wide, a
  // right edge at 76 and a text area of 130, the right edge becomes 126.
  T.right += W - (RectIsEmpty(FItemRect) ? WidthOfRect(Frame().ClientRect) : WidthOfRect(FItemRect));
  SetSkinTextFont(image.Canvas(), true);
  DrawItemContent(image.Canvas(), image.Width(), image.Height(), T, true);
  canvas->Draw(FTextArea.left, FTextArea.top, &image);
}

void TskSkinCustomComboBox::DrawStretchedText(TCanvas* canvas, TBitmap& frame) {
  TBitmap* picture = SkinPicture();
  const int32_t W = WidthOfRect(FTextArea), H = HeightOfRect(FTextArea);
  if (W <= 0 || H <= 0) return;
  TBitmap image;
  // The inner rectangle of a state look of another size than the item look.
  auto inner = [this](const TRect& look, int32_t shrink) {
    TRect r = FItemTextRect;
    InflateRect(&r, -shrink, -shrink);
    if (WidthOfRect(look) < WidthOfRect(FItemRect)) r.right += WidthOfRect(look) - WidthOfRect(FItemRect);
    if (HeightOfRect(look) < HeightOfRect(FItemRect)) r.top += HeightOfRect(look) - HeightOfRect(FItemRect);
    return r;
  };
  // Works like the strip but stretches in both directions, keeping the part outside the inner
  // rectangle as a border. CopyFrom sets the bitmap's size itself; the other branch has to do so
  // first.
  auto stretch = [&](const TRect& look, const TRect& innerRect) {
    if (RectIsEmpty(look)) {
      CopyFrom(image, frame, FTextArea);
      return;
    }
    image.SetSize(W, H);
    CreateStretchImage(image, *picture, look, innerRect, true);
  };
  if (Focused())
    stretch(FFocusItemRect, inner(FFocusItemRect, 1));
  else if (!RectIsEmpty(FActiveItemRect) && !RectIsEmpty(FActiveSkinRect) && FMouseInside)
    stretch(FActiveItemRect, inner(FActiveItemRect, 0));
  else
    stretch(FItemRect, FItemTextRect);
  TRect T = FItemTextRect;
  T.right += W - (RectIsEmpty(FItemRect) ? WidthOfRect(Frame().ClientRect) : WidthOfRect(FItemRect));
  // With a skin 20 high and a control of 30 the text rectangle's lower edge moves down by 10.
  T.bottom += Height() - HeightOfRect(Frame().SkinRect);
  SetSkinTextFont(image.Canvas(), false);
  DrawItemContent(image.Canvas(), W, H, T, true);
  canvas->Draw(FTextArea.left, FTextArea.top, &image);
}

void TskSkinCustomComboBox::DrawSkinToolButton(TBitmap& bitmap) {
  // The tool button's own description is preferred, and the general one serves when the skin lacks
  // it.
  TskDataSkinButtonControl* d = SkinButtonDescription(SkinData(), "resizetoolbutton");
  if (!d) d = SkinButtonDescription(SkinData(), "resizebutton");
  TBitmap* picture = SkinPictureOf(SkinData(), d);
  const int32_t W = Width(), H = Height();
  if (!d || !picture || W <= 0 || H <= 0) return;
  const bool hot = FMouseInside || Focused();
  TRect look = FDroppedDown ? d->DownSkinRect : hot ? d->ActiveSkinRect : d->SkinRect;
  // A state without a picture of its own is drawn with the normal look.
  if (RectIsEmpty(look)) look = d->SkinRect;
  BuildButtonFace(*d, *picture, look, W, H, bitmap);
  TCanvas* c = bitmap.Canvas();
  const int32_t shift = FDroppedDown ? 2 : 0;
  TFont* font = c->Font();
  if (UseSkinFont) {
    font->SetName(d->FontName);
    font->SetStyle(d->FontStyle);
    font->SetHeight(d->FontHeight);
  } else {
    font->Assign(DefaultFont());
  }
  font->SetCharset(TextCharset());
  font->SetColor(FDroppedDown ? d->DownFontColor
                 : hot        ? d->ActiveFontColor
                 : Enabled()  ? d->FontColor
                              : d->DisabledFontColor);
  c->Brush()->SetStyle(bsClear);
  // The same places as in DrawPlainToolButton, so the text does not jump when a skin is set or
  // removed.
  DrawItemContent(c, W, H, {2 + shift, 2 + shift, W - 17, H - 2}, false);
  const TRect arrow{W - 15 + shift, shift, W, H};
  if (RectIsEmpty(d->MenuMarkerRect)) {
    DrawSmallArrow(c, arrow, FDroppedDown ? d->DownFontColor : font->Color());
    return;
  }
  TRect piece = d->MenuMarkerRect;
  if (FDroppedDown) {
    // For an open list the pressed marker is preferred, then the active one, then the normal one.
    piece = !RectIsEmpty(d->MenuMarkerDownRect)     ? d->MenuMarkerDownRect
            : !RectIsEmpty(d->MenuMarkerActiveRect) ? d->MenuMarkerActiveRect
                                                    : d->MenuMarkerRect;
  } else if (FMouseInside && !RectIsEmpty(d->MenuMarkerActiveRect)) {
    piece = d->MenuMarkerActiveRect;
  }
  DrawMarker(c, *d, piece, arrow, 0);
}

// =============================================================================================
// Property tables

const TPropertyTable& TskSkinCustomComboBox::StaticProperties() {
  using C = TskSkinCustomComboBox;
  // Built once, on the first call, on top of the base class's table. Style, ItemIndex,
  // DropDownCount and ToolButtonStyle go through their setters, so setting Style through the table
  // also creates or frees the edit; fields such as AlphaBlend are written directly.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Enum<C>(
              "Style", &C::Style, [](C& c, int v) { c.SetStyle(static_cast<TskSkinCustomComboBoxStyle>(v)); },
              {"skcbEditStyle", "skcbFixedStyle"}, skcbFixedStyle)
          .Integer<C>("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1)
          .Integer<C>("DropDownCount", &C::DropDownCount, &C::SetDropDownCount, 8)
          .Integer<C>("ListBoxWidth", &C::ListBoxWidth, &C::ListBoxWidth, 0)
          .Boolean<C>("AutoComplete", &C::AutoComplete, &C::AutoComplete, true)
          .Boolean<C>("HideSelection", &C::HideSelection, &C::HideSelection, true)
          .Boolean<C>("UseSkinSize", &C::UseSkinSize, &C::UseSkinSize, true)
          .Boolean<C>("ToolButtonStyle", &C::ToolButtonStyle, &C::SetToolButtonStyle, false)
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::AlphaBlend, false)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false)
          .Object<C>("Font", [](C& c) { return c.Font(); })
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnDropDown", &C::OnDropDown)
          .Event<C>("OnCloseUp", &C::OnCloseUp);
  return table;
}
