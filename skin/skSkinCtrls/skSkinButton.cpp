// The skinned button of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinButton.h"

#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

constexpr uint32_t kRepeatDelay = 500;
constexpr uint32_t kMorphInterval = 20;
constexpr int32_t kMorphSteps = 5;

// The plain look's fills: pressed and highlighted.
constexpr TColor kPlainDownFill = 0xB59385;
constexpr TColor kPlainHotFill = 0xD2BDB6;

void FrameAndFill(TCanvas* canvas, const TRect& r, TColor frame, TColor fill) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fill);
  canvas->FillRect(r);
  canvas->Brush()->SetColor(frame);
  canvas->FrameRect(r);
}

}  // namespace

TskSkinButton::TskSkinButton(TComponent* owner) : TskSkinCustomControl(owner) {
  // The button fires its own OnClick from ButtonClick, not the class library's click.
  ControlStyle &= ~csClickEvents;
  SetSkinDataName("button");
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
  FGlow = new TskLayerManager(this);
}

TskSkinButton::~TskSkinButton() {
  SetReference(FImageList, static_cast<TCustomImageList*>(nullptr));
  for (UINT_PTR id : {kRepeatTimer, kMorphTimer, kAnimationTimer}) StopTimer(id);
}

void TskSkinButton::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomControl::Notification(component, operation);
  if (operation == opRemove && component == FImageList) FImageList = nullptr;
}

// ---- properties

void TskSkinButton::SetGlyph(TBitmap* value) {
  FGlyph.Assign(value);
  Repaint();
}

void TskSkinButton::SetNumGlyphs(TskNumGlyphs value) {
  FNumGlyphs = std::clamp(value, 1, 4);
  Repaint();
}

void TskSkinButton::SetImageIndex(int32_t value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  Repaint();
}

void TskSkinButton::SetLayout(TskButtonLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Repaint();
}

void TskSkinButton::SetMargin(int32_t value) {
  if (value == FMargin || value < -1) return;
  FMargin = value;
  Repaint();
}

void TskSkinButton::SetSpacing(int32_t value) {
  if (value == FSpacing) return;
  FSpacing = value;
  Repaint();
}

void TskSkinButton::SetDown(bool value) {
  FDown = value;
  if (MorphingOn()) {
    if (value) {
      FMorphStep = kMorphSteps;
      StopTimer(kMorphTimer);
    } else {
      StartTimer(kMorphTimer, kMorphInterval);
    }
  }
  Repaint();
  if (FGroupIndex == 0 || !value || AllowAllUp || !Parent()) return;
  for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TskSkinButton*>(Parent()->Controls(i));
    if (sibling && sibling != this && sibling->FGroupIndex == FGroupIndex && sibling->FDown) sibling->SetDown(false);
  }
}

void TskSkinButton::SetGroupIndex(int32_t value) {
  FGroupIndex = value;
  if (value != 0) SetCanFocused(false);
}

void TskSkinButton::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

void TskSkinButton::SetDefault(bool value) {
  FDefault = value;
  if (!HandleAllocated() || !FCanFocused) return;
  // Every button of the form works out again whether Enter is its.
  if (TCustomForm* form = GetParentForm())
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(form->ActiveControl()));
}

// ---- state

bool TskSkinButton::SkinEffectsOn() const {
  return SkinData() && !SkinData()->SkinEmpty && SkinData()->EnableSkinEffects;
}

bool TskSkinButton::MorphingOn() const { return FMorphing && SkinEffectsOn(); }

bool TskSkinButton::FocusedHere() const { return FCanFocused && Focused(); }

bool TskSkinButton::DrawnDown() const {
  return FDown && (FGroupIndex != 0 || FHot || (FocusedHere() && !FMousePressed));
}

bool TskSkinButton::ChangesVisibly() const {
  return (FGroupIndex != 0 && !FDown) || (FGroupIndex == 0 && (!FocusedHere() || FDown));
}

void TskSkinButton::StartTimer(UINT_PTR id, uint32_t milliseconds) {
  if (!HandleAllocated() && !Parent()) return;
  SetTimer(Handle(), id, milliseconds, nullptr);
  FTimers |= 1u << id;
}

void TskSkinButton::StopTimer(UINT_PTR id) {
  if (!(FTimers & (1u << id))) return;
  FTimers &= ~(1u << id);
  if (HandleAllocated()) KillTimer(Handle(), id);
}

// ---- look-up and size

void TskSkinButton::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  if (SkinIndex() == -1) {
    ClearRect(FAnimateRect);
    return;
  }
  if (auto* d = dynamic_cast<TskDataSkinButtonControl*>(Description())) {
    // A freely sized button has no window region.
    if (!UseSkinSize) DropMaskPicture();
    FFontName = d->FontName;
    FFontStyle = d->FontStyle;
    FFontHeight = d->FontHeight;
    FFontColor = d->FontColor;
    FActiveFontColor = d->ActiveFontColor;
    FDownFontColor = d->DownFontColor;
    FDisabledFontColor = d->DisabledFontColor == d->FontColor ? clGray : d->DisabledFontColor;
    FNormalRect = d->SkinRect;
    FActiveRect = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
    FDownRect = RectIsEmpty(d->DownSkinRect) ? FActiveRect : d->DownSkinRect;
    FDisabledRect = d->DisabledSkinRect;
    FFocusedRect = d->FocusedSkinRect;
    FMorphing = d->Morphing;
    FMorphKind = d->MorphKind;
    FAnimateRect = d->AnimateSkinRect;
    FFrameCount = d->FrameCount;
    FAnimateInterval = d->AnimateInterval;
    FShowFocus = d->ShowFocus;
    FGlowPicture = d->GlowLayerPictureIndex;
    FGlowMask = d->GlowLayerMaskPictureIndex;
    FGlowLeft = d->GlowLayerOffsetLeft;
    FGlowRight = d->GlowLayerOffsetRight;
    FGlowTop = d->GlowLayerOffsetTop;
    FGlowBottom = d->GlowLayerOffsetBottom;
    FGlowShowX = d->GlowLayerShowOffsetX;
    FGlowShowY = d->GlowLayerShowOffsetY;
    FGlowAlpha = d->GlowLayerAlphaBlendValue;
  }
  // A running hover animation shows its frame in place of the look it moves toward.
  if (SkinEffectsOn() && (FTimers & (1u << kAnimationTimer)) && FFrame > 0 && FFrame <= FFrameCount) {
    if (FAnimationForward)
      FActiveRect = FrameRect(FFrame);
    else
      FNormalRect = FrameRect(FFrame);
  }
}

TRect TskSkinButton::FrameRect(int32_t frame) const {
  return AnimationFrameRect(FAnimateRect, WidthOfRect(Frame().SkinRect), FFrameCount, frame);
}

void TskSkinButton::FitSkinGeometry(int32_t& W, int32_t& H) {
  if (UseSkinSize || ResizeMode() == 1) {
    TskSkinCustomControl::FitSkinGeometry(W, H);
    return;
  }
  if (SkinIndex() == -1) return;
  FittedFrame().ClientRect = StretchedClientRect(Frame(), W, H);
}

// ---- painting

void TskSkinButton::Paint() {
  LookUpSkinIndex();
  if (SkinIndex() == -1) {
    TskSkinCustomControl::Paint();
    return;
  }
  if (Width() <= 0 || Height() <= 0) return;
  int32_t w = Width(), h = Height();
  FitSkinGeometry(w, h);
  TBitmap face;
  face.SetSize(Width(), Height());
  if (MorphingOn() && FMorphStep > 0 && FMorphStep < kMorphSteps && Enabled()) {
    TBitmap active;
    active.SetSize(Width(), Height());
    DrawButtonFace(face, FNormalRect, false, false);
    DrawButtonFace(active, FActiveRect, false, true);
    TskEffectBmp from(face.Handle()), to(active.Handle());
    ApplyMorph(from, to, MorphFactor(), FMorphKind);
    from.Draw(Canvas()->Handle(), 0, 0);
    return;
  }
  const bool focused = FocusedHere();
  if (!Enabled() && !RectIsEmpty(FDisabledRect))
    DrawButtonFace(face, FDisabledRect, false, false);
  else if (FDown && (FGroupIndex != 0 || FHot || (focused && !FMousePressed)))
    DrawButtonFace(face, FDownRect, true, true);
  else if (focused && !RectIsEmpty(FFocusedRect) && !(FTimers & (1u << kAnimationTimer)))
    DrawButtonFace(face, FFocusedRect, false, true);
  else if (focused || FHot || (MorphingOn() && FMorphStep == kMorphSteps))
    DrawButtonFace(face, FActiveRect, false, true);
  else
    DrawButtonFace(face, FNormalRect, false, false);
  Canvas()->Draw(0, 0, &face);
}

void TskSkinButton::SetFaceFont(TCanvas* canvas, bool skinned) {
  TFont* font = canvas->Font();
  if (skinned && UseSkinFont) {
    font->SetName(FFontName);
    font->SetHeight(FFontHeight);
    font->SetStyle(FFontStyle);
  } else {
    font->Assign(DefaultFont());
  }
  font->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
}

void TskSkinButton::DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) {
  if (!UseSkinSize && ResizeMode() != 1) {
    DrawFreeSizeFace(bitmap, stateRect, down, mouseIn);
    return;
  }
  DrawSkinPicture(bitmap, SkinPicture(), stateRect);
  TCanvas* canvas = bitmap.Canvas();
  SetFaceFont(canvas, true);
  DrawCaption(canvas, Fitted().ClientRect, down, mouseIn, down && mouseIn);
}

void TskSkinButton::DrawFreeSizeFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) {
  TBitmap* picture = SkinPicture();
  const TskSkinFrame& f = Frame();
  if (picture && !picture->Empty()) {
    if (ResizeMode() == 0)
      bitmap.Canvas()->CopyRect({0, 0, bitmap.Width(), bitmap.Height()}, picture->Canvas(), stateRect);
    else if (ResizeMode() == 2 || ResizeMode() == 3)
      CreateStretchImage(bitmap, *picture, stateRect, f.ClientRect, true);
  }
  const TRect r{f.ClientRect.left, f.ClientRect.top, f.ClientRect.right + bitmap.Width() - WidthOfRect(stateRect),
                f.ClientRect.bottom + bitmap.Height() - HeightOfRect(stateRect)};
  TCanvas* canvas = bitmap.Canvas();
  SetFaceFont(canvas, true);
  DrawCaption(canvas, r, down, mouseIn, down && mouseIn);
}

// Colour, focus frame, the paint event, then the picture and caption.
void TskSkinButton::DrawCaption(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool pressed) {
  TColor colour;
  if (Enabled() && !UseSkinFontColor)
    colour = DefaultFont()->Color();
  else if (!Enabled())
    colour = FDisabledFontColor;
  else if (down && mouseIn)
    colour = FDownFontColor;
  else if (mouseIn)
    colour = FActiveFontColor;
  else
    colour = FFontColor;
  canvas->Font()->SetColor(colour);
  if (FShowFocus && FocusedHere()) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(SkinData() ? SkinData()->SkinColors.BtnFace : clBtnFace);
    DrawDottedFrame(canvas, r);
  }
  canvas->Brush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint) OnPaint(this, canvas, r, down, mouseIn, drawDefault);
  if (!drawDefault) return;
  if (FImageList && FImageIndex >= 0 && FImageIndex < FImageList->Count()) {
    DrawImageAndText(canvas, r, FMargin, FSpacing, FLayout, Caption(), FImageIndex, FImageList, pressed, Enabled());
    return;
  }
  int32_t cell = 1;
  if (down && mouseIn && FNumGlyphs > 2)
    cell = 3;
  else if (mouseIn && FNumGlyphs > 3)
    cell = 4;
  else if (!Enabled() && FNumGlyphs > 1)
    cell = 2;
  DrawStripGlyphAndText(canvas, r, FMargin, FSpacing, FLayout, Caption(), &FGlyph, FNumGlyphs, cell, pressed);
}

void TskSkinButton::DrawPlainImage(TBitmap& bitmap) {
  TCanvas* canvas = bitmap.Canvas();
  const TRect r{0, 0, bitmap.Width(), bitmap.Height()};
  const bool drawnDown = DrawnDown();
  if (drawnDown)
    FrameAndFill(canvas, r, clNavy, kPlainDownFill);
  else if (FHot || FocusedHere())
    FrameAndFill(canvas, r, clNavy, kPlainHotFill);
  else
    FrameAndFill(canvas, r, clBtnShadow, clBtnFace);
  SetFaceFont(canvas, false);
  if (!Enabled()) canvas->Font()->SetColor(clBtnShadow);
  canvas->Brush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint) OnPaint(this, canvas, r, FDown, FHot, drawDefault);
  if (!drawDefault) return;
  if (FImageList && FImageIndex >= 0 && FImageIndex < FImageList->Count()) {
    DrawImageAndText(canvas, r, FMargin, FSpacing, FLayout, Caption(), FImageIndex, FImageList, FDown && FHot,
                     Enabled());
    return;
  }
  int32_t cell = 1;
  if (FDown && FHot && FNumGlyphs > 2)
    cell = 3;
  else if (FHot && FNumGlyphs > 3)
    cell = 4;
  else if (!Enabled() && FNumGlyphs > 1)
    cell = 2;
  DrawStripGlyphAndText(canvas, r, FMargin, FSpacing, FLayout, Caption(), &FGlyph, FNumGlyphs, cell, drawnDown);
}

// ---- hover: frames, morph, glow

void TskSkinButton::UpdateHighlight() {
  if (MorphingOn() && SkinIndex() != -1)
    StartTimer(kMorphTimer, kMorphInterval);
  else
    Repaint();
}

void TskSkinButton::MorphTick() {
  const bool lit = FHot || Focused();
  if (SkinIndex() == -1 || !MorphingOn()) {
    FMorphStep = lit ? kMorphSteps : 0;
    StopTimer(kMorphTimer);
    return;
  }
  if (lit && FMorphStep < kMorphSteps) {
    ++FMorphStep;
  } else if (!lit && FMorphStep > 0) {
    --FMorphStep;
  } else {
    FMorphStep = lit ? kMorphSteps : 0;
    StopTimer(kMorphTimer);
  }
  Repaint();
}

void TskSkinButton::StartAnimation(bool forward) {
  if (SkinIndex() == -1 || !SkinEffectsOn() || RectIsEmpty(FAnimateRect)) return;
  StopAnimation();
  FAnimationForward = forward;
  FFrame = forward ? 1 : FFrameCount;
  StartTimer(kAnimationTimer, static_cast<uint32_t>(std::max(FAnimateInterval, 1)));
}

void TskSkinButton::StopAnimation() {
  FFrame = 0;
  StopTimer(kAnimationTimer);
}

void TskSkinButton::AnimationTick() {
  FFrame += FAnimationForward ? 1 : -1;
  if (FAnimationForward ? FFrame > FFrameCount : FFrame <= 0) StopAnimation();
  Repaint();
}

bool TskSkinButton::GlowPictures(TBitmap& picture, TBitmap& mask) {
  if (!SkinData() || SkinData()->SkinEmpty || !LayeredWindowsAvailable()) return false;
  if (!(SkinData()->ShowButtonGlowFrames || AlwaysShowLayeredFrame) || FGlowPicture == -1) return false;
  const auto& pictures = SkinData()->ActivePictures;
  auto at = [&pictures](int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(pictures.size()) ? pictures[static_cast<size_t>(i)].get() : nullptr;
  };
  TBitmap *g = at(FGlowPicture), *m = at(FGlowMask);
  if (!g || !m) return false;
  const TskSkinFrame& f = Frame();
  const int32_t w = g->Width() - WidthOfRect(f.SkinRect) + Width();
  const int32_t h = g->Height() - HeightOfRect(f.SkinRect) + Height();
  switch (ResizeMode()) {
    case 0:
      picture.Assign(g);
      mask.Assign(m);
      return true;
    case 2:
      if (!UseSkinSize) return false;
      CreateHSkinImage(FGlowLeft, FGlowRight, picture, *g, {0, 0, g->Width(), g->Height()}, w, g->Height(), true);
      CreateHSkinImage(FGlowLeft, FGlowRight, mask, *m, {0, 0, m->Width(), m->Height()}, w, m->Height(), true);
      return true;
    case 1: {
      const TRect inner{FGlowLeft, FGlowTop, g->Width() - FGlowRight, g->Height() - FGlowBottom};
      picture.SetSize(w, h);
      mask.SetSize(w, h);
      CreateStretchImage(picture, *g, {0, 0, g->Width(), g->Height()}, inner, true);
      CreateStretchImage(mask, *m, {0, 0, m->Width(), m->Height()}, inner, true);
      return true;
    }
    default:
      return false;
  }
}

void TskSkinButton::ShowGlowFrame() {
  TBitmap picture, mask;
  if (!GlowPictures(picture, mask)) return;
  TCustomForm* form = GetParentForm();
  FGlow->TopMost = form && form->FormStyle() == fsStayOnTop;
  const TPoint origin = ClientToScreen({0, 0});
  FGlow->ShowLayer(origin.x - FGlowShowX, origin.y - FGlowShowY, &picture, &mask, FGlowAlpha);
}

void TskSkinButton::HideGlowFrame() {
  TBitmap picture, mask;
  if (GlowPictures(picture, mask)) FGlow->HideLayer();
}

// ---- repeat

void TskSkinButton::StartRepeat() {
  FRepeatFirstTick = true;
  StartTimer(kRepeatTimer, kRepeatDelay);
}

void TskSkinButton::StopRepeat() { StopTimer(kRepeatTimer); }

void TskSkinButton::RepeatTick() {
  if (FRepeatFirstTick) {
    // The first delay only switches to the repeat interval.
    FRepeatFirstTick = false;
    StartTimer(kRepeatTimer, static_cast<uint32_t>(std::max(RepeatInterval, 1)));
    return;
  }
  ButtonClick();
}

// ---- the click

void TskSkinButton::ButtonClick() {
  if (FCanFocused) {
    // Also a result of 0, and a button on no form at all gives its result to nobody.
    if (TCustomForm* form = GetParentForm()) form->SetModalResult(ModalResult);
  }
  if (Designing() && !OnClick) return;
  ClickThroughAction(Action(), OnClick, this);
}

// ---- mouse

void TskSkinButton::MouseEntered() {
  if (FMouseInside) return;
  FMouseInside = true;
  FHot = true;
  if (ChangesVisibly()) {
    if (FDown) {
      if (MorphingOn()) FMorphStep = kMorphSteps;
      Repaint();
    } else {
      StartAnimation(true);
      UpdateHighlight();
    }
  }
  if (FDown && RepeatMode && FGroupIndex == 0 && FMousePressed) StartRepeat();
  if (HandleAllocated()) PostMessage(Handle(), SKM_SHOWGLOWFRAME, 0, 0);
}

void TskSkinButton::MouseLeft() {
  if (!FMouseInside) return;
  FMouseInside = false;
  // The default button stays lit while the focus rests on a control that is not a button.
  if (!(FDefaultActive && FDefault && FCanFocused && !Focused())) FHot = false;
  if (ChangesVisibly()) {
    StartAnimation(false);
    UpdateHighlight();
  }
  if (FDown && RepeatMode && FGroupIndex == 0) StopRepeat();
  if (HandleAllocated()) PostMessage(Handle(), SKM_HIDEGLOWFRAME, 0, 0);
}

void TskSkinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  StopAnimation();
  FMousePressed = true;
  // Moves and the release come here until the release, wherever the mouse goes.
  if (HandleAllocated()) SetCapture(Handle());
  if (!FDown) {
    FHot = true;
    SetDown(true);
    if (RepeatMode && FGroupIndex == 0) StartRepeat();
    if (FGroupIndex != 0) ButtonClick();
    FPressedWhileDown = false;
  } else if (FGroupIndex != 0) {
    FPressedWhileDown = true;
  }
}

void TskSkinButton::MouseMove(TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseMove(shift, x, y);
  // While the button is held the mouse is captured: leaving and re-entering are seen here.
  if (!FMousePressed) return;
  const TRect client = ClientRect();
  if (PtInRect(&client, {x, y}))
    MouseEntered();
  else
    MouseLeft();
}

void TskSkinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    FMousePressed = false;
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    const TRect client = ClientRect();
    const bool over = FHot && PtInRect(&client, {x, y});
    const bool wasDown = FDown;
    if (FGroupIndex == 0) {
      StopRepeat();
      if (over) {
        SetDown(false);
        if (wasDown) ButtonClick();
      } else {
        FDown = false;
      }
    } else if (wasDown && AllowAllUp && FPressedWhileDown && over) {
      SetDown(false);
      ButtonClick();
    }
    FPressedWhileDown = false;
  }
  if (HandleAllocated() && Visible()) TskSkinCustomControl::MouseUp(button, shift, x, y);
}

// ---- skin change

void TskSkinButton::ApplySkinChange() {
  StopTimer(kMorphTimer);
  StopAnimation();
  FMorphStep = 0;
  TskSkinCustomControl::ApplySkinChange();
  if (MorphingOn() && SkinIndex() != -1 && (Focused() || FHot)) FMorphStep = kMorphSteps;
  if (FHot && HandleAllocated()) PostMessage(Handle(), SKM_SHOWGLOWFRAME, 0, 0);
}

void TskSkinButton::PrepareSkinChange() {
  if (FGlow->LayerVisible) FGlow->HideLayer();
  TskSkinCustomControl::PrepareSkinChange();
}

// ---- messages

void TskSkinButton::CreateWnd() {
  TskSkinCustomControl::CreateWnd();
  FDefaultActive = FDefault;
}

void TskSkinButton::WndProc(TMessage& message) {
  if (FCanFocused && !Designing()) {
    switch (message.Msg) {
      case WM_KEYDOWN:
        if (message.WParam == VK_SPACE) {
          StopAnimation();
          SetDown(true);
          if (RepeatMode) ButtonClick();
        } else if (message.WParam == VK_RETURN) {
          ButtonClick();
        }
        break;
      case WM_KEYUP:
        if (message.WParam == VK_SPACE) {
          SetDown(false);
          ButtonClick();
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (!Focused()) {
          FTakingFocus = true;
          ::SetFocus(Handle());
          FTakingFocus = false;
          // A click that could not bring the focus here is not a click on the button.
          if (!Focused()) return;
        }
        break;
      case CN_COMMAND:
        if (FTakingFocus) return;
        break;
      default:
        break;
    }
  }
  TskSkinCustomControl::WndProc(message);
}

void TskSkinButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      if (message.WParam == kRepeatTimer && (FTimers & (1u << kRepeatTimer))) RepeatTick();
      if (message.WParam == kMorphTimer && (FTimers & (1u << kMorphTimer))) MorphTick();
      if (message.WParam == kAnimationTimer && (FTimers & (1u << kAnimationTimer))) AnimationTick();
      return;
    case WM_SETFOCUS:
      TskSkinCustomControl::Dispatch(message);
      if (FCanFocused) {
        StartAnimation(true);
        UpdateHighlight();
      }
      return;
    case WM_KILLFOCUS:
      StopRepeat();
      if (FGroupIndex == 0 && FDown) FDown = false;
      TskSkinCustomControl::Dispatch(message);
      if (FCanFocused) {
        StartAnimation(false);
        if (MorphingOn() && SkinIndex() != -1)
          StartTimer(kMorphTimer, kMorphInterval);
        else
          Invalidate();
      }
      return;
    case WM_ERASEBKGND:
      // Outside its own paint the button paints its whole face into the given context.
      if (!InPaint() && message.WParam) PaintWindow(reinterpret_cast<HDC>(message.WParam));
      message.Result = 1;
      return;
    case CM_DIALOGKEY: {
      const TShiftState modifiers = static_cast<TShiftState>(message.LParam) & (ssShift | ssCtrl | ssAlt);
      if (message.WParam == VK_RETURN && FDefaultActive && Enabled()) {
        ButtonClick();
        message.Result = 1;
        return;
      }
      if (message.WParam == VK_ESCAPE && Cancel && FCanFocused && modifiers == 0 && CanFocus()) {
        ButtonClick();
        message.Result = 1;
        return;
      }
      TskSkinCustomControl::Dispatch(message);
      return;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(message.WParam)) && CanFocus() && FCanFocused) {
        SetFocus();
        ButtonClick();
        message.Result = 1;
        return;
      }
      TskSkinCustomControl::Dispatch(message);
      return;
    case CM_FOCUSCHANGED: {
      auto* sender = reinterpret_cast<TControl*>(message.LParam);
      auto* button = dynamic_cast<TskSkinButton*>(sender);
      FDefaultActive = button ? button == this : FDefault;
      if (FDefault && FCanFocused) {
        if (button && button != this && FHot) {
          FHot = false;
          UpdateHighlight();
        } else if (!button && !FHot) {
          if (MorphingOn()) FMorphStep = kMorphSteps;
          FHot = true;
          UpdateHighlight();
        }
      }
      TskSkinCustomControl::Dispatch(message);
      return;
    }
    case CM_ENABLEDCHANGED:
      TskSkinCustomControl::Dispatch(message);
      if (MorphingOn()) {
        StopTimer(kMorphTimer);
        FMorphStep = 0;
      }
      FHot = false;
      Repaint();
      return;
    case CM_TEXTCHANGED:
      TskSkinCustomControl::Dispatch(message);
      Repaint();
      return;
    case CM_MOUSEENTER:
      TskSkinCustomControl::Dispatch(message);
      if (!Designing()) MouseEntered();
      return;
    case CM_MOUSELEAVE:
      TskSkinCustomControl::Dispatch(message);
      // A held button sees the mouse leave through its captured moves.
      if (!Designing() && !FMousePressed) MouseLeft();
      return;
    case SKM_SHOWGLOWFRAME:
      ShowGlowFrame();
      return;
    case SKM_HIDEGLOWFRAME:
      HideGlowFrame();
      return;
    default:
      TskSkinCustomControl::Dispatch(message);
  }
}

const TPropertyTable& TskSkinButton::StaticProperties() {
  using C = TskSkinButton;
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Object<C>("Glyph", [](C& c) { return c.Glyph(); })
          .Integer<C>("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs, 1)
          .Reference<C, TCustomImageList>("ImageList", &C::ImageList, &C::SetImageList)
          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
          .Enum<C>(
              "Layout", &C::Layout, [](C& c, int v) { c.SetLayout(static_cast<TskButtonLayout>(v)); },
              {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, blGlyphLeft)
          .Integer<C>("Margin", &C::Margin, &C::SetMargin, -1)
          // Always stored: a new button starts with 1, so a stored 1 must come back as 1.
          .Integer<C>("Spacing", &C::Spacing, &C::SetSpacing)
          .Boolean<C>("Down", &C::Down, &C::SetDown, false)
          .Integer<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, 0)
          .Boolean<C>("AllowAllUp", &C::AllowAllUp, &C::AllowAllUp, false)
          .Boolean<C>("RepeatMode", &C::RepeatMode, &C::RepeatMode, false)
          .Integer<C>("RepeatInterval", &C::RepeatInterval, &C::RepeatInterval, 100)
          .Boolean<C>("Default", &C::Default, &C::SetDefault, false)
          .Boolean<C>("Cancel", &C::Cancel, &C::Cancel, false)
          .Integer<C>("ModalResult", &C::ModalResult, &C::ModalResult, 0)
          .Boolean<C>("CanFocused", &C::CanFocused, &C::SetCanFocused, true)
          .Boolean<C>("UseSkinSize", &C::UseSkinSize, &C::UseSkinSize, true)
          .Boolean<C>("UseSkinFontColor", &C::UseSkinFontColor, &C::UseSkinFontColor, true)
          .Boolean<C>("AlwaysShowLayeredFrame", &C::AlwaysShowLayeredFrame, &C::AlwaysShowLayeredFrame, false)
          .Event<C>("OnPaint", &C::OnPaint);
  return table;
}
