// The skinned button of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinButton.h"

#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

// StartRepeat arms the repeat timer with this delay and RepeatTick then swaps in RepeatInterval
// without clicking. With the default interval of 100 the first repeated click comes 600 ms after
// the press, the next at 700 ms.
constexpr uint32_t kRepeatDelay = 500;
// A full morph takes kMorphSteps ticks, 5 x 20 = 100 ms; one more tick finds the step at its limit
// and stops the timer.
constexpr uint32_t kMorphInterval = 20;

// The plain look's fills: pressed and highlighted.
constexpr TColor kPlainDownFill = 0xB59385;
constexpr TColor kPlainHotFill = 0xD2BDB6;

// FrameRect draws with the brush, not the pen, so one brush serves both jobs. The fill goes first
// or it would cover the frame. The brush is left solid in the frame's colour, so callers clear its
// style before drawing text.
void FrameAndFill(TCanvas* canvas, const TRect& r, TColor frame, TColor fill) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fill);
  canvas->FillRect(r);
  canvas->Brush()->SetColor(frame);
  canvas->FrameRect(r);
}

}  // namespace

TskSkinButton::TskSkinButton(TComponent* owner) : TskButtonControl(owner) {
  // The button fires its own OnClick from ButtonClick, not the class library's click.
  ControlStyle &= ~csClickEvents;
  SetSkinDataName("button");
  SetBounds(Left(), Top(), 75, 25);
  // Agrees with FCanFocused, which starts true; SetCanFocused keeps the two equal from then on.
  SetTabStop(true);
  FGlow = new TskLayerManager(this);
}

TskSkinButton::~TskSkinButton() {
  for (UINT_PTR id : {kRepeatTimer, kMorphTimer, kAnimationTimer}) StopTimer(id);
}

// ---- properties

void TskSkinButton::SetImageIndex(int32_t value) {
  if (value == ImageIndex()) return;
  SetImageIndexValue(value);
  Repaint();
}

// The new state is stored before the siblings are touched. A sibling is called with false and
// returns before its own loop, so the calls go no deeper than one level. With AllowAllUp set the
// siblings keep their state.
void TskSkinButton::SetDown(bool value) {
  SetDownValue(value);
  if (MorphingOn()) {
    // A press jumps to the last morph step, because Paint draws steps 1 to 4 as a blend before it
    // looks at the down state. Going up starts the timer instead: MorphTick walks back to 0, or
    // stops at once while the button is still hot or focused.
    if (value) {
      SetMorphStep(kMorphSteps);
      StopTimer(kMorphTimer);
    } else {
      StartTimer(kMorphTimer, kMorphInterval);
    }
  }
  Repaint();
  if (FGroupIndex == 0 || !value || AllowAllUp || !Parent()) return;
  for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TskSkinButton*>(Parent()->Controls(i));
    if (sibling && sibling != this && sibling->FGroupIndex == FGroupIndex && sibling->Down()) sibling->SetDown(false);
  }
}

// Going back to group 0 does not make the button focusable again; the caller has to set
// CanFocused.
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
  // Before the window exists the value is only stored, and CreateWnd takes it over into
  // FDefaultActive.
  if (!HandleAllocated() || !FCanFocused) return;
  // Every button of the form works out again whether Enter is its.
  if (TCustomForm* form = GetParentForm())
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(form->ActiveControl()));
}

// ---- state

bool TskSkinButton::FocusedHere() const { return FCanFocused && Focused(); }

// An ungrouped button held while the mouse is dragged off it is Down but not hot, and MousePressed
// is true, so it is drawn up. Held down with the space bar and the mouse elsewhere, it is focused
// with no mouse press, so it is drawn down.
bool TskSkinButton::DrawnDown() const {
  return Down() && (FGroupIndex != 0 || Hot() || (FocusedHere() && !MousePressed()));
}

// Tells whether the mouse coming or going alters the face. A grouped button that is down keeps its
// down face, and a focused one is lit already, unless it is down and switches between pressed and
// raised.
bool TskSkinButton::ChangesVisibly() const {
  return (FGroupIndex != 0 && !Down()) || (FGroupIndex == 0 && (!FocusedHere() || Down()));
}

// The ids 1 to 3 double as bit numbers in FTimers, so kMorphTimer is bit value 4. Starting a timer
// that already runs replaces it with the new interval, which lets callers start one without
// stopping it first.
void TskSkinButton::StartTimer(UINT_PTR id, uint32_t milliseconds) {
  if (!HandleAllocated() && !Parent()) return;
  SetTimer(Handle(), id, milliseconds, nullptr);
  FTimers |= 1u << id;
}

// KillTimer does not remove a WM_TIMER already in the queue. The cleared bit makes Dispatch ignore
// such a late tick.
void TskSkinButton::StopTimer(UINT_PTR id) {
  if (!(FTimers & (1u << id))) return;
  FTimers &= ~(1u << id);
  if (HandleAllocated()) KillTimer(Handle(), id);
}

// ---- look-up and size

void TskSkinButton::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  if (SkinIndex() == -1) {
    ClearRect(Look().AnimateRect);
    return;
  }
  if (auto* d = dynamic_cast<TskDataSkinButtonControl*>(Description())) {
    // A freely sized button has no window region.
    if (!UseSkinSize) DropMaskPicture();
    // The faces are copied afresh at every look-up. The frame rectangle put over one of them below
    // therefore lasts for this look-up only and never has to be undone.
    Look().Load(*d);
    FFocusedRect = d->FocusedSkinRect;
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
  if (SkinEffectsOn() && (FTimers & (1u << kAnimationTimer)) && FFrame > 0 && FFrame <= Look().FrameCount)
    (FAnimationForward ? Look().ActiveRect : Look().NormalRect) = FrameRect(FFrame);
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
  // Only the steps between the ends need blending: 1 to 4 of 5. At 0 and 5 the plain normal and
  // active faces below are used, and a disabled button does not morph.
  if (MorphingOn() && MorphStep() > 0 && MorphStep() < kMorphSteps && Enabled()) {
    PaintMorph(Canvas(), Width(), Height());
    return;
  }
  TBitmap face;
  face.SetSize(Width(), Height());
  const TskButtonLook& look = Look();
  const bool focused = FocusedHere();
  // The first match wins: disabled, down, focused, lit, normal. A disabled button without a
  // picture of its own falls through to the others. The focused picture gives way while a hover
  // animation runs, because the frame stands in ActiveRect or NormalRect and would otherwise stay
  // hidden.
  if (!Enabled() && !RectIsEmpty(look.DisabledRect))
    DrawButtonFace(face, look.DisabledRect, false, false);
  else if (DrawnDown())
    DrawButtonFace(face, look.DownRect, true, true);
  else if (focused && !RectIsEmpty(FFocusedRect) && !(FTimers & (1u << kAnimationTimer)))
    DrawButtonFace(face, FFocusedRect, false, true);
  else if (focused || Hot() || (MorphingOn() && MorphStep() == kMorphSteps))
    DrawButtonFace(face, look.ActiveRect, false, true);
  else
    DrawButtonFace(face, look.NormalRect, false, false);
  Canvas()->Draw(0, 0, &face);
}

// DrawFacePicture answers the area left for the caption, and the font is set before DrawCaption
// gives it the colour of the state.
void TskSkinButton::DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) {
  const TRect client = DrawFacePicture(bitmap, stateRect);
  TCanvas* canvas = bitmap.Canvas();
  SetFaceFont(canvas, true);
  DrawCaption(canvas, client, down, mouseIn, down && mouseIn);
}

// Colour, focus frame, the paint event, then the picture and caption.
void TskSkinButton::DrawCaption(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool pressed) {
  canvas->Font()->SetColor(CaptionColour(down, mouseIn));
  if (FShowFocus && FocusedHere()) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(SkinData() ? SkinData()->SkinColors.BtnFace : clBtnFace);
    DrawDottedFrame(canvas, r);
  }
  // A clear brush lets the text leave the face behind it intact. The handler gets the canvas with
  // font colour and focus frame done, and can clear drawDefault to draw picture and caption
  // itself.
  canvas->Brush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint) OnPaint(this, canvas, r, down, mouseIn, drawDefault);
  if (!drawDefault) return;
  DrawPicture(canvas, r, down, mouseIn, pressed, pressed);
}

// The image-list picture when its index is valid, else the glyph strip, with the caption.
void TskSkinButton::DrawPicture(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool imagePressed,
                                bool glyphPressed) {
  // The index is checked against the list's present count at each drawing: with 4 pictures, 0 to 3
  // are taken, and anything else falls back to the glyph strip.
  TCustomImageList* list = ImageList();
  if (list && ImageIndex() >= 0 && ImageIndex() < list->Count())
    DrawImageAndText(canvas, r, Margin(), Spacing(), Layout(), Caption(), ImageIndex(), list, imagePressed, Enabled());
  else
    DrawGlyphAndCaption(canvas, r, Caption(), down, mouseIn, glyphPressed);
}

void TskSkinButton::DrawPlainImage(TBitmap& bitmap) {
  TCanvas* canvas = bitmap.Canvas();
  const TRect r{0, 0, bitmap.Width(), bitmap.Height()};
  const bool drawnDown = DrawnDown();
  if (drawnDown)
    FrameAndFill(canvas, r, clNavy, kPlainDownFill);
  else if (Hot() || FocusedHere())
    FrameAndFill(canvas, r, clNavy, kPlainHotFill);
  else
    FrameAndFill(canvas, r, clBtnShadow, clBtnFace);
  SetFaceFont(canvas, false);
  if (!Enabled()) canvas->Font()->SetColor(clBtnShadow);
  canvas->Brush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint) OnPaint(this, canvas, r, Down(), Hot(), drawDefault);
  // The two pressed flags can differ here. For a grouped button that is down with the mouse away,
  // the image-list picture is drawn unpressed (Hot is false) and the glyph pressed (drawnDown is
  // true).
  if (drawDefault) DrawPicture(canvas, r, Down(), Hot(), Down() && Hot(), drawnDown);
}

// ---- hover: frames, morph, glow

void TskSkinButton::UpdateHighlight() {
  // With a morph the timer's ticks do the repainting, the first one 20 ms later; otherwise the new
  // look is painted at once.
  if (MorphingOn() && SkinIndex() != -1)
    StartTimer(kMorphTimer, kMorphInterval);
  else
    Repaint();
}

// Moves one step toward the state the button is in now, so a change of direction needs no restart:
// if the mouse leaves at step 3, the next ticks give 2, 1 and 0, and the one after stops the
// timer.
void TskSkinButton::MorphTick() {
  const bool lit = Hot() || Focused();
  // Morphing can be switched off or the skin can go while the timer runs; the step then jumps to
  // its end value.
  if (SkinIndex() == -1 || !MorphingOn()) {
    SetMorphStep(lit ? kMorphSteps : 0);
    StopTimer(kMorphTimer);
    return;
  }
  if (lit && MorphStep() < kMorphSteps) {
    SetMorphStep(MorphStep() + 1);
  } else if (!lit && MorphStep() > 0) {
    SetMorphStep(MorphStep() - 1);
  } else {
    SetMorphStep(lit ? kMorphSteps : 0);
    StopTimer(kMorphTimer);
  }
  Repaint();
}

// With 4 frames the forward run shows 1 to 4 and the backward run 4 to 1. Nothing is painted here,
// so callers follow with UpdateHighlight. StopAnimation clears FFrame, so it must come before the
// new start frame is set.
void TskSkinButton::StartAnimation(bool forward) {
  if (SkinIndex() == -1 || !SkinEffectsOn() || RectIsEmpty(Look().AnimateRect)) return;
  StopAnimation();
  FAnimationForward = forward;
  FFrame = forward ? 1 : Look().FrameCount;
  StartTimer(kAnimationTimer, static_cast<uint32_t>(std::max(Look().AnimateInterval, 1)));
}

void TskSkinButton::StopAnimation() {
  FFrame = 0;
  StopTimer(kAnimationTimer);
}

// The step past the last frame ends the run: with 4 frames, FFrame reaches 5 going forward or 0
// going back. The repaint then shows the still face, as the look-up no longer puts a frame in its
// place.
void TskSkinButton::AnimationTick() {
  FFrame += FAnimationForward ? 1 : -1;
  if (FAnimationForward ? FFrame > Look().FrameCount : FFrame <= 0) StopAnimation();
  Repaint();
}

// Builds the glow and its mask at the button's present size. False means there is no glow to show,
// and the bitmaps are then left unfilled.
bool TskSkinButton::GlowPictures(TBitmap& picture, TBitmap& mask) {
  if (!SkinData() || SkinData()->SkinEmpty || !LayeredWindowsAvailable()) return false;
  if (!(SkinData()->ShowButtonGlowFrames || AlwaysShowLayeredFrame) || FGlowPicture == -1) return false;
  const auto& pictures = SkinData()->ActivePictures;
  // An index outside the skin's picture list gives null, and the glow needs both picture and mask.
  auto at = [&pictures](int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(pictures.size()) ? pictures[static_cast<size_t>(i)].get() : nullptr;
  };
  TBitmap *g = at(FGlowPicture), *m = at(FGlowMask);
  if (!g || !m) return false;
  const TskSkinFrame& f = Frame();
  // The glow keeps the overhang it has around the skin's face. A glow 95 wide for a face 75 wide,
  // on a button 120 wide, becomes 95 - 75 + 120 = 140.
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
      // The part that stretches, in the source picture's coordinates; the four offsets mark
      // borders that keep their size.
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
  // The layer is placed in screen coordinates, and the offsets move it up and left so that it
  // surrounds the button: a button at 200, 100 with offsets of 10 gets its layer at 190, 90.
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
    // Setting the same timer id again replaces the 500 ms delay. The interval is kept to at least
    // 1 ms.
    StartTimer(kRepeatTimer, static_cast<uint32_t>(std::max(RepeatInterval, 1)));
    return;
  }
  ButtonClick();
}

// ---- the click

void TskSkinButton::ButtonClick() {
  // The form gets the result before the handler or action runs, so a handler can still change it.
  if (FCanFocused) {
    // Also a result of 0, and a button on no form at all gives its result to nobody.
    if (TCustomForm* form = GetParentForm()) form->SetModalResult(ModalResult);
  }
  if (Designing() && !OnClick) return;
  ClickThroughAction(Action(), OnClick, this);
}

// ---- mouse

void TskSkinButton::MouseEntered() {
  // Captured moves call this again and again while the mouse stays inside; the flag lets only the
  // first one through. MouseLeft does the same the other way round.
  if (FMouseInside) return;
  FMouseInside = true;
  SetHot(true);
  if (ChangesVisibly()) ShowHover();
  // Coming back with the button still held resumes the repeating that MouseLeft stopped, again
  // after the full first delay.
  if (Down() && RepeatMode && FGroupIndex == 0 && MousePressed()) StartRepeat();
  // Posting puts the glow off until the current message is done and keeps show and hide requests
  // in the order they were made.
  if (HandleAllocated()) PostMessage(Handle(), SKM_SHOWGLOWFRAME, 0, 0);
}

void TskSkinButton::MouseLeft() {
  if (!FMouseInside) return;
  FMouseInside = false;
  // The default button stays lit while the focus rests on a control that is not a button.
  if (!(FDefaultActive && FDefault && FCanFocused && !Focused())) SetHot(false);
  if (ChangesVisibly()) {
    StartAnimation(false);
    UpdateHighlight();
  }
  if (Down() && RepeatMode && FGroupIndex == 0) StopRepeat();
  if (HandleAllocated()) PostMessage(Handle(), SKM_HIDEGLOWFRAME, 0, 0);
}

void TskSkinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  StopAnimation();
  // Set before PressDown, because the repaint that follows asks DrawnDown, which reads this flag.
  SetMousePressed(true);
  // Moves and the release come here until the release, wherever the mouse goes.
  if (HandleAllocated()) SetCapture(Handle());
  PressDown(FGroupIndex != 0);
}

void TskSkinButton::MouseMove(TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseMove(shift, x, y);
  // While the button is held the mouse is captured: leaving and re-entering are seen here.
  if (!MousePressed()) return;
  const TRect client = ClientRect();
  if (PtInRect(&client, {x, y}))
    MouseEntered();
  else
    MouseLeft();
}

void TskSkinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // The pressed flag and the capture are given up before Release, which may click: a handler
    // that opens a dialog must not run while this button still holds the mouse.
    SetMousePressed(false);
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    const TRect client = ClientRect();
    Release(FGroupIndex != 0, Hot() && PtInRect(&client, {x, y}));
  }
  // The click may have hidden the button or taken its window away, so both are checked again
  // before the base goes on.
  if (HandleAllocated() && Visible()) TskSkinCustomControl::MouseUp(button, shift, x, y);
}

// ---- skin change

void TskSkinButton::ApplySkinChange() {
  StopTimer(kMorphTimer);
  StopAnimation();
  SetMorphStep(0);
  TskSkinCustomControl::ApplySkinChange();
  // A lit button starts at the end of the morph instead of fading in again, and the next leave
  // fades back from there.
  if (MorphingOn() && SkinIndex() != -1 && (Focused() || Hot())) SetMorphStep(kMorphSteps);
  if (Hot() && HandleAllocated()) PostMessage(Handle(), SKM_SHOWGLOWFRAME, 0, 0);
}

// The old skin's glow is taken down before the base runs; ApplySkinChange asks for a new one if
// the button is still hot.
void TskSkinButton::PrepareSkinChange() {
  if (FGlow->LayerVisible) FGlow->HideLayer();
  TskSkinCustomControl::PrepareSkinChange();
}

// ---- messages

void TskSkinButton::CreateWnd() {
  TskSkinCustomControl::CreateWnd();
  // Until the first CM_FOCUSCHANGED arrives, the Default property alone decides whether Enter
  // belongs to this button.
  FDefaultActive = FDefault;
}

void TskSkinButton::WndProc(TMessage& message) {
  if (FCanFocused && !Designing()) {
    switch (message.Msg) {
      case WM_KEYDOWN:
        // Space only presses, and the click comes when the key is let go. With RepeatMode each
        // WM_KEYDOWN of the keyboard's own repeat clicks as well.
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
          // The button goes up before the click, so the handler finds it raised.
          SetDown(false);
          ButtonClick();
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // The second press of a double click arrives as WM_LBUTTONDBLCLK and is treated like the
        // first. When the focus cannot come, the message is dropped and no press begins.
        if (!TakeFocusForClick(*this, FTakingFocus)) return;
        break;
      case CN_COMMAND:
        // A command that arrives while TakeFocusForClick moves the focus is not passed on as a
        // click.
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
      // The key-up of a held space bar goes to the newly focused window, so without this the
      // button would stay down. SetDownValue skips SetDown's own repaint and morph start; a
      // focusable button gets both below.
      if (FGroupIndex == 0 && Down()) SetDownValue(false);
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
      // A result of 1 tells Windows that the background is done, so it is not erased in between,
      // which would flicker.
      message.Result = 1;
      return;
    case CM_DIALOGKEY: {
      const TShiftState modifiers = static_cast<TShiftState>(message.LParam) & (ssShift | ssCtrl | ssAlt);
      // FDefaultActive goes with the focus among skinned buttons, so a focused one takes Enter
      // ahead of the form's default button.
      if (message.WParam == VK_RETURN && FDefaultActive && Enabled()) {
        ButtonClick();
        message.Result = 1;
        return;
      }
      // Escape counts only without Shift, Ctrl or Alt, and only while the button could take the
      // focus itself.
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
        // The focus moves first, so the control that loses it can finish its input before the
        // click runs.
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
      // When another skinned button gets the focus this becomes false here and true there; when an
      // edit field gets it, Default decides again.
      FDefaultActive = button ? button == this : FDefault;
      if (FDefault && FCanFocused) {
        if (button && button != this && Hot()) {
          SetHot(false);
          UpdateHighlight();
        } else if (!button && !Hot()) {
          // The step jumps to the end so that the default button is lit at once instead of fading
          // in.
          if (MorphingOn()) SetMorphStep(kMorphSteps);
          SetHot(true);
          UpdateHighlight();
        }
      }
      TskSkinCustomControl::Dispatch(message);
      return;
    }
    case CM_ENABLEDCHANGED:
      TskSkinCustomControl::Dispatch(message);
      // A button that is disabled or enabled again starts from the normal look, with no
      // half-finished morph left over.
      if (MorphingOn()) {
        StopTimer(kMorphTimer);
        SetMorphStep(0);
      }
      SetHot(false);
      Repaint();
      return;
    case CM_TEXTCHANGED:
      TskSkinCustomControl::Dispatch(message);
      // The caption is part of the painted face, so new text shows only after a repaint.
      Repaint();
      return;
    case CM_MOUSEENTER:
      TskSkinCustomControl::Dispatch(message);
      if (!Designing()) MouseEntered();
      return;
    case CM_MOUSELEAVE:
      TskSkinCustomControl::Dispatch(message);
      // A held button sees the mouse leave through its captured moves.
      if (!Designing() && !MousePressed()) MouseLeft();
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
  // Built at the first call and shared by all buttons. The last argument of an entry is its
  // default and has to equal the member's initial value, such as 100 for RepeatInterval, or a new
  // button would start with another value than the table states.
  static const TPropertyTable table =
      PublishPicture<C>(TPropertyTable(&TskSkinCustomControl::StaticProperties()), -1)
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
