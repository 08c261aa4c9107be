// The speed button and the menu speed button of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinSpeedButton.h"

#include <algorithm>

#include "platform/classlib/Forms.h"
#include "skin/skSkinCtrls/skSkinToolBar.h"
#include "skin/skSkinMenus/skSkinImagesMenu.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

// Milliseconds. The repeat timer waits this long once after a press, then RepeatTick switches it
// to RepeatInterval. The morph timer below keeps its 20 ms for the whole fade.
constexpr uint32_t kRepeatDelay = 500;
constexpr uint32_t kMorphInterval = 20;
// The menu part of a menu speed button.
constexpr int32_t kTrackWidth = 15;

constexpr TColor kPlainDownFill = 0xB59385;
constexpr TColor kPlainHotFill = 0xD2BDB6;

void Fill(TCanvas* canvas, const TRect& r, TColor fill) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fill);
  canvas->FillRect(r);
}

// Fills first and frames second, because the one-pixel frame lies inside r and the fill would
// paint over it. Fill also leaves the brush solid, so only its colour has to change for the frame.
void FrameAndFill(TCanvas* canvas, const TRect& r, TColor frame, TColor fill) {
  Fill(canvas, r, fill);
  canvas->Brush()->SetColor(frame);
  canvas->FrameRect(r);
}

// Sets the solid style itself, since no Fill runs before it and callers may have left the brush
// clear. The inside of r keeps whatever was drawn there.
void FrameOnly(TCanvas* canvas, const TRect& r, TColor frame) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(frame);
  canvas->FrameRect(r);
}

// Compares text with text through std::string, so the match is exact and case-sensitive. An empty
// list gives false.
bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
}

}  // namespace

// =============================================================================================
// TskSkinSpeedButton

TskSkinSpeedButton::TskSkinSpeedButton(TComponent* owner) : TskButtonControl(owner) {
  // Clicks come from ButtonClick and the release handling, so the control's own click on mouse up
  // is switched off; left on, it could raise OnClick a second time.
  ControlStyle &= ~csClickEvents;
  ControlStyle |= csOpaque;
  SkinDataName = "toolbutton";
  SetImageIndexValue(0);
  SetBounds(Left(), Top(), 25, 25);
}

// The images menu can outlive the button and holds a handler bound to it. Going through the setter
// takes that handler back before the button is gone.
TskSkinSpeedButton::~TskSkinSpeedButton() { SetSkinImagesMenu(nullptr); }

// Builds a stopped timer that calls the given method. The button owns it as its component, so
// nothing here deletes it, and the captured `this` lives as long as the timer does. Callers create
// each timer at first use, then set the interval and enable it themselves.
TTimer* TskSkinSpeedButton::MakeTimer(void (TskSkinSpeedButton::*tick)(TObject*)) {
  auto* timer = new TTimer(this);
  timer->SetEnabled(false);
  timer->OnTimer = [this, tick](TObject* sender) { (this->*tick)(sender); };
  return timer;
}

void TskSkinSpeedButton::Notification(TComponent* component, TOperation operation) {
  TskButtonControl::Notification(component, operation);
  // Clears the pointer directly and not through SetSkinImagesMenu, which would write to the menu
  // while it is being destroyed.
  if (operation == opRemove && component == FSkinImagesMenu) FSkinImagesMenu = nullptr;
}

// ---- properties

void TskSkinSpeedButton::SetShowCaption(bool value) {
  if (value == FShowCaption) return;
  FShowCaption = value;
  // The width switches only when both widths are set. With WidthWithCaption 80 and
  // WidthWithoutCaption 25, hiding the caption makes the button 25 wide; with either one at 0 the
  // size stays and the button is just redrawn.
  if (WidthWithCaption > 0 && WidthWithoutCaption > 0)
    SetWidth(value ? WidthWithCaption : WidthWithoutCaption);
  else
    Repaint();
}

void TskSkinSpeedButton::SetImageIndex(int32_t value) {
  SetImageIndexValue(value);
  if (dynamic_cast<TskSkinToolBar*>(Parent())) Repaint();
}

// Besides storing the state, this settles the morph and keeps a group exclusive: a grouped button
// going down raises its down siblings in the same parent. The recursion ends after one level,
// because the siblings are called with false and return before the loop. With AllowAllUp set, the
// siblings are left as they are.
void TskSkinSpeedButton::SetDown(bool value) {
  SetDownValue(value);
  if (MorphingOn()) {
    if (value) {
      // Going down jumps to the last step without a fade, and the timer is stopped so that a fade
      // still running can't move the step away again.
      SetMorphStep(kMorphSteps);
      if (FMorphTimer) FMorphTimer->SetEnabled(false);
    } else {
      // Coming up starts from the step reached. MorphTick then counts down to 0 if the mouse is
      // elsewhere, or stops at its first tick if the button is hot and already at the last step.
      if (!FMorphTimer) FMorphTimer = MakeTimer(&TskSkinSpeedButton::MorphTick);
      FMorphTimer->SetInterval(kMorphInterval);
      FMorphTimer->SetEnabled(true);
    }
  }
  Repaint();
  if (GroupIndex == 0 || !value || AllowAllUp || !Parent()) return;
  for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TskSkinSpeedButton*>(Parent()->Controls(i));
    if (sibling && sibling != this && sibling->GroupIndex == GroupIndex && sibling->Down()) sibling->SetDown(false);
  }
}

void TskSkinSpeedButton::SetFlat(bool value) {
  // Flat carries transparency with it in both directions, while SetTransparent leaves FFlat alone.
  // A flat but opaque button therefore needs SetTransparent(false) after SetFlat(true).
  FFlat = value;
  SetTransparent(value);
  Repaint();
}

void TskSkinSpeedButton::SetTransparent(bool value) {
  // csOpaque promises the parent that the button covers its whole area. A transparent idle button
  // draws only picture and caption, so the flag has to go or the parent would not paint the
  // background underneath.
  FTransparent = value;
  if (value)
    ControlStyle &= ~csOpaque;
  else
    ControlStyle |= csOpaque;
  Repaint();
}

void TskSkinMenuSpeedButton::SetSkinPopupMenu(TskSkinPopupMenu* value) { SetReference(FSkinPopupMenu, value); }

void TskSkinSpeedButton::SetSkinImagesMenu(TskSkinImagesMenu* value) {
  // The old menu is unhooked first, while FSkinImagesMenu still points to it.
  // SelectionChangedNotify holds one handler, so a menu reports its selection to the button that
  // was bound to it last.
  if (FSkinImagesMenu && FSkinImagesMenu != value) FSkinImagesMenu->SelectionChangedNotify = TNotifyEvent();
  SetReference(FSkinImagesMenu, value);
  if (value) value->SelectionChangedNotify = TNotifyEvent::Bind<&TskSkinSpeedButton::SelectionChanged>(this);
  Repaint();
}

// ---- look-up

void TskSkinSpeedButton::LookUpSkinIndex() {
  TskGraphicSkinCustomControl::LookUpSkinIndex();
  if (SkinIndex() == -1) return;
  auto* d = dynamic_cast<TskDataSkinButtonControl*>(Description());
  if (!d) return;
  Look().Load(*d);
  // Has to follow Load, which brings the skin's own morph setting; a transparent button does
  // without the fade.
  if (FTransparent) Look().Morphing = false;
  FMarkerRect = d->MenuMarkerRect;
  // Missing marker pictures fall back step by step: active to normal, down to active, flat to
  // normal. The order of the lines matters, since the down marker uses the active one already
  // resolved. A skin with only the normal marker thus shows it in all four states.
  FMarkerActiveRect = RectIsEmpty(d->MenuMarkerActiveRect) ? FMarkerRect : d->MenuMarkerActiveRect;
  FMarkerDownRect = RectIsEmpty(d->MenuMarkerDownRect) ? FMarkerActiveRect : d->MenuMarkerDownRect;
  FMarkerFlatRect = RectIsEmpty(d->MenuMarkerFlatRect) ? FMarkerRect : d->MenuMarkerFlatRect;
  FMarkerTransparentColor = d->MenuMarkerTransparentColor;
  const bool animating = FAnimationTimer && FAnimationTimer->Enabled();
  // A running animation needs no paint branch of its own: the current frame takes the place of the
  // picture that Paint will choose anyway, the active one while the mouse enters and the normal
  // one after it left. At FFrame 3 going forward, ActiveRect becomes FrameRect(3) for this paint.
  if (SkinEffectsOn() && animating && FFrame > 0 && FFrame <= Look().FrameCount)
    (FAnimationForward ? Look().ActiveRect : Look().NormalRect) = FrameRect(FFrame);
}

// ---- painting

std::string TskSkinSpeedButton::ShownCaption() const { return FShowCaption ? Caption() : std::string(); }

// The first picture source that holds the picture: the images menu's selection, the tool bar's
// lists, the own image list, the glyph strip. An invalid index passes on to the next source.
void TskSkinSpeedButton::DrawPictureAndCaption(TCanvas* canvas, const TRect& R, bool down, bool mouseIn, bool pressed) {
  std::string caption = ShownCaption();
  // Guards every list access below: a null list, an index of -1 or one at or past Count all count
  // as having no picture.
  auto valid = [](TCustomImageList* list, int32_t index) { return list && index >= 0 && index < list->Count(); };
  if (FSkinImagesMenu && UseImagesMenuImage) {
    if (const TskImagesMenuItem* item = FSkinImagesMenu->GetSelectedItem()) {
      // The item's caption is taken even if its picture index turns out invalid; the later sources
      // then draw their picture with this caption.
      if (UseImagesMenuCaption) caption = item->Caption;
      if (valid(FSkinImagesMenu->Images(), item->ImageIndex)) {
        DrawImageAndText(canvas, R, Margin(), Spacing(), Layout(), caption, item->ImageIndex, FSkinImagesMenu->Images(),
                         pressed, Enabled());
        return;
      }
    }
  }
  // A glyph beats the tool bar's lists and the own list. Only the images menu comes before it.
  if (Glyph()->Empty()) {
    if (auto* bar = dynamic_cast<TskSkinToolBar*>(Parent())) {
      TCustomImageList* list = bar->Images();
      bool enabled = Enabled();
      if (!Enabled() && bar->DisabledImages()) {
        list = bar->DisabledImages();
        enabled = true;  // the disabled picture at full strength
      } else if ((down || mouseIn) && bar->HotImages()) {
        list = bar->HotImages();
      }
      // The index is checked against the list finally chosen. If the hot list is shorter than the
      // normal one, the search goes on to the button's own list and does not return to the bar's
      // normal list.
      if (valid(list, ImageIndex())) {
        DrawImageAndText(canvas, R, Margin(), Spacing(), Layout(), caption, ImageIndex(), list, pressed, enabled);
        return;
      }
    }
    if (valid(ImageList(), ImageIndex())) {
      DrawImageAndText(canvas, R, Margin(), Spacing(), Layout(), caption, ImageIndex(), ImageList(), pressed,
                       Enabled());
      return;
    }
  }
  DrawGlyphAndCaption(canvas, R, caption, down, mouseIn, pressed);
}

// Draws the face into the bitmap, then picture and caption into the client area that
// DrawFacePicture returned. Font and a clear brush are set before OnPaint, so a handler starts
// with the same settings as the default drawing. The handler clears drawDefault to replace picture
// and caption; the face is already there.
void TskSkinSpeedButton::DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) {
  const TRect client = DrawFacePicture(bitmap, stateRect);
  TCanvas* canvas = bitmap.Canvas();
  SetFaceFont(canvas, true);
  canvas->Font()->SetColor(CaptionColour(down, mouseIn));
  canvas->Brush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint) OnPaint(this, canvas, client, down, mouseIn, drawDefault);
  if (drawDefault) DrawPictureAndCaption(canvas, client, down, mouseIn, down && mouseIn);
}

void TskSkinSpeedButton::Paint() {
  if (Width() <= 0 || Height() <= 0) return;
  LookUpSkinIndex();
  TCanvas* canvas = Canvas();
  if (SkinIndex() == -1) {
    // An ungrouped button looks pressed only while the mouse is over it, so dragging off shows it
    // raised again before the release. A grouped one stays down wherever the mouse is.
    const bool drawnDown = Down() && (GroupIndex != 0 || Hot());
    if (drawnDown || Hot() || !FTransparent) {
      TskGraphicSkinCustomControl::Paint();
      return;
    }
    // What remains here is the idle transparent button without a skin. It is drawn straight on the
    // canvas, so the parent shows through around picture and caption.
    canvas->Font()->Assign(DefaultFont());
    if (!Enabled()) canvas->Font()->SetColor(clBtnShadow);
    canvas->Brush()->SetStyle(bsClear);
    const TRect r = ClientRect();
    bool drawDefault = true;
    if (OnPaint) OnPaint(this, canvas, r, Down(), Hot(), drawDefault);
    if (drawDefault) DrawPictureAndCaption(canvas, r, Down(), Hot(), false);
    return;
  }
  int32_t w = Width(), h = Height();
  FitSkinGeometry(w, h);
  // Only the steps strictly between the ends are mixed. Step 0 and the last step equal the normal
  // and the active face and take the ordinary path below.
  if (MorphingOn() && MorphStep() > 0 && MorphStep() < kMorphSteps) {
    PaintMorph(canvas, Width(), Height());
    return;
  }
  // The face is put together off screen and copied in one go at the end, which avoids flicker. The
  // transparent branch leaves the bitmap unused, because drawing it would cover the parent.
  TBitmap face;
  face.SetSize(Width(), Height());
  const TskButtonLook& look = Look();
  if (Down() && (GroupIndex != 0 || Hot())) {
    DrawButtonFace(face, look.DownRect, true, true);
  } else if (Hot() || (MorphingOn() && MorphStep() == kMorphSteps)) {
    // The second condition covers the moment after the mouse has left or the button came up: it is
    // no longer hot, but the morph still stands at its last step until the first tick. Without it
    // the button would flash to the normal face before fading.
    DrawButtonFace(face, look.ActiveRect, false, true);
  } else if (FTransparent) {
    // Only the caption and picture over the parent.
    SetFaceFont(canvas, true);
    TColor colour = UseSkinFontColor ? SkinData()->SkinColors.BtnText : DefaultFont()->Color();
    if (!Enabled()) colour = SkinData()->SkinColors.BtnShadow;
    canvas->Font()->SetColor(colour);
    canvas->Brush()->SetStyle(bsClear);
    bool drawDefault = true;
    if (OnPaint) OnPaint(this, canvas, Fitted().ClientRect, Down(), Hot(), drawDefault);
    if (drawDefault) DrawPictureAndCaption(canvas, Fitted().ClientRect, false, false, false);
    return;
  } else if (!Enabled() && !RectIsEmpty(look.DisabledRect)) {
    // Reached only when the skin has a disabled picture. Otherwise a disabled button gets the
    // normal face.
    DrawButtonFace(face, look.DisabledRect, false, false);
  } else {
    DrawButtonFace(face, look.NormalRect, false, false);
  }
  canvas->Draw(0, 0, &face);
}

void TskSkinSpeedButton::DrawPlainImage(TBitmap& bitmap) {
  TCanvas* canvas = bitmap.Canvas();
  const TRect r{0, 0, bitmap.Width(), bitmap.Height()};
  const bool drawnDown = Down() && (GroupIndex != 0 || Hot());
  // Pressed wins over hot, and hot over idle. An idle flat button drawn here gets a frame only at
  // design time; otherwise it is just filled, and not even that when transparent.
  if (drawnDown)
    FrameAndFill(canvas, r, clNavy, kPlainDownFill);
  else if (Hot())
    FrameAndFill(canvas, r, clNavy, kPlainHotFill);
  else if (ComponentState().Contains(csDesigning) || !FFlat)
    FrameAndFill(canvas, r, clBtnShadow, clBtnFace);
  else if (!FTransparent)
    Fill(canvas, r, clBtnFace);
  canvas->Font()->Assign(DefaultFont());
  if (!Enabled()) canvas->Font()->SetColor(clBtnShadow);
  canvas->Brush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint) OnPaint(this, canvas, r, Down(), Hot(), drawDefault);
  if (drawDefault) DrawPictureAndCaption(canvas, r, Down(), Hot(), drawnDown);
}

void TskSkinSpeedButton::DrawMenuMarker(TCanvas* canvas, const TRect& R, bool active, bool down, bool flat) {
  TBitmap* picture = SkinPicture();
  if (!picture || picture->Empty()) return;
  // Down comes before active, and active before flat, so the flat marker shows only on an idle
  // button. If the chosen rectangle is empty, nothing is drawn.
  const TRect source = down ? FMarkerDownRect : active ? FMarkerActiveRect : flat ? FMarkerFlatRect : FMarkerRect;
  if (RectIsEmpty(source)) return;
  TBitmap marker;
  marker.SetSize(WidthOfRect(source), HeightOfRect(source));
  marker.Canvas()->CopyRect({0, 0, marker.Width(), marker.Height()}, picture->Canvas(), source);
  // The fixed mode makes the skin's colour the transparent one; the automatic mode would take it
  // from a corner pixel of the marker.
  marker.SetTransparentMode(tmFixed);
  marker.SetTransparentColor(FMarkerTransparentColor);
  marker.SetTransparent(true);
  // Centres the marker with whole-number halves. In R from 45 to 60, an 8-pixel marker starts at
  // 45 + 7 - 4 = 48.
  canvas->Draw(R.left + WidthOfRect(R) / 2 - marker.Width() / 2, R.top + HeightOfRect(R) / 2 - marker.Height() / 2,
               &marker);
}

// ---- hover: frames and morph

void TskSkinSpeedButton::UpdateHighlight() {
  // With morphing on, nothing is repainted here; the first tick does it 20 ms later. The direction
  // is not passed on, since MorphTick reads Hot() itself.
  if (MorphingOn() && SkinIndex() != -1) {
    if (!FMorphTimer) FMorphTimer = MakeTimer(&TskSkinSpeedButton::MorphTick);
    FMorphTimer->SetInterval(kMorphInterval);
    FMorphTimer->SetEnabled(true);
  } else {
    Repaint();
  }
}

// Moves one step per tick towards the end that Hot() asks for, so a mouse coming back halfway
// simply reverses the fade from the step reached. The timer stops at the tick that finds nothing
// left to do.
void TskSkinSpeedButton::MorphTick(TObject*) {
  if (SkinIndex() == -1 || !MorphingOn()) {
    // The skin or its morphing went away during a fade. The step jumps to its end value, so no
    // half-mixed state is left for a later paint.
    SetMorphStep(Hot() ? kMorphSteps : 0);
    FMorphTimer->SetEnabled(false);
    return;
  }
  if (Hot() && MorphStep() < kMorphSteps) {
    SetMorphStep(MorphStep() + 1);
  } else if (!Hot() && MorphStep() > 0) {
    SetMorphStep(MorphStep() - 1);
  } else {
    FMorphTimer->SetEnabled(false);
  }
  Repaint();
}

// Plays the skin's frames forward when the mouse enters and backward when it leaves. Frames count
// from 1 to FrameCount, and FFrame 0 means that no animation runs. It does not repaint, so callers
// follow it with a repaint or a morph. The interval is held at 1 or more, because a timer with
// interval 0 would never tick.
void TskSkinSpeedButton::StartAnimation(bool forward) {
  if (FFlat || SkinIndex() == -1 || !SkinEffectsOn() || RectIsEmpty(Look().AnimateRect)) return;
  StopAnimation();
  FAnimationForward = forward;
  FFrame = forward ? 1 : Look().FrameCount;
  if (!FAnimationTimer) FAnimationTimer = MakeTimer(&TskSkinSpeedButton::AnimationTick);
  FAnimationTimer->SetInterval(static_cast<uint32_t>(std::max(Look().AnimateInterval, 1)));
  FAnimationTimer->SetEnabled(true);
}

void TskSkinSpeedButton::StopAnimation() {
  FFrame = 0;
  if (FAnimationTimer) FAnimationTimer->SetEnabled(false);
}

void TskSkinSpeedButton::AnimationTick(TObject*) {
  FFrame += FAnimationForward ? 1 : -1;
  // With four frames going forward, the ticks give 2, 3, 4 and then 5, which ends the run;
  // backward they give 3, 2, 1 and then 0. StopAnimation sets FFrame to 0, so the repaint after it
  // shows the regular picture again.
  if (FAnimationForward ? FFrame > Look().FrameCount : FFrame <= 0) StopAnimation();
  Repaint();
}

// ---- repeat and click

void TskSkinSpeedButton::StartRepeat() {
  if (!FRepeatTimer) FRepeatTimer = MakeTimer(&TskSkinSpeedButton::RepeatTick);
  FRepeatFirstTick = true;
  FRepeatTimer->SetInterval(kRepeatDelay);
  FRepeatTimer->SetEnabled(true);
}

void TskSkinSpeedButton::StopRepeat() {
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TskSkinSpeedButton::RepeatTick(TObject*) {
  if (FRepeatFirstTick) {
    // The first delay only switches to the repeat interval; clicks come from the next tick on.
    FRepeatFirstTick = false;
    FRepeatTimer->SetInterval(static_cast<uint32_t>(std::max(RepeatInterval, 1)));
    return;
  }
  ButtonClick();
}

void TskSkinSpeedButton::ButtonClick() {
  // At design time a button without an OnClick handler does nothing, not even its action.
  if (ComponentState().Contains(csDesigning) && !OnClick) return;
  ClickThroughAction(Action(), OnClick, this);
}

// ---- mouse

void TskSkinSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskGraphicSkinCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // A hover animation still running is dropped, so it can't go on repainting the pressed button.
  StopAnimation();
  // Remembered until the release, so that MouseEntered can tell a mouse coming back with the
  // button held from a plain hover.
  SetMousePressed(true);
  PressDown(GroupIndex != 0);
}

void TskSkinSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TskGraphicSkinCustomControl::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  SetMousePressed(false);
  const TRect client = ClientRect();
  // The release counts as a click only inside the button. PtInRect leaves out the right and bottom
  // edges: on a button 25 wide, x = 24 is inside and x = 25 is not.
  Release(GroupIndex != 0, Hot() && PtInRect(&client, {x, y}));
}

void TskSkinSpeedButton::MouseEntered() {
  SetHot(true);
  // A grouped button that is down gets no hover effect; it keeps its pressed look.
  if ((GroupIndex != 0 && !Down()) || GroupIndex == 0) ShowHover();
  // Dragging back onto a button still held resumes the repeat, starting again with the long first
  // delay.
  if (Down() && RepeatMode && GroupIndex == 0 && MousePressed()) StartRepeat();
}

void TskSkinSpeedButton::MouseLeft() {
  SetHot(false);
  if ((GroupIndex != 0 && !Down()) || GroupIndex == 0) {
    StartAnimation(false);
    UpdateHighlight();
  }
  // Leaving pauses the repeat while the press itself goes on, so no clicks are made while the
  // mouse is outside.
  if (Down() && RepeatMode && GroupIndex == 0) StopRepeat();
}

void TskSkinSpeedButton::ApplySkinChange() {
  // Frame number and morph step belong to the old skin's pictures, so both timers stop before the
  // new skin is taken over. Afterwards the step is set straight to the end that fits Hot(),
  // without a fade.
  StopAnimation();
  if (FMorphTimer) FMorphTimer->SetEnabled(false);
  TskGraphicSkinCustomControl::ApplySkinChange();
  SetMorphStep(MorphingOn() && SkinIndex() != -1 && Hot() ? kMorphSteps : 0);
}

void TskSkinSpeedButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      TskGraphicSkinCustomControl::Dispatch(message);
      // A disabled button ignores both entering and leaving, and so does one at design time.
      if (!Enabled() || ComponentState().Contains(csDesigning)) return;
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      TskGraphicSkinCustomControl::Dispatch(message);
      if (!Enabled() || ComponentState().Contains(csDesigning)) return;
      MouseLeft();
      return;
    case CM_ENABLEDCHANGED:
      TskGraphicSkinCustomControl::Dispatch(message);
      if (MorphingOn()) {
        if (FMorphTimer) FMorphTimer->SetEnabled(false);
        SetMorphStep(0);
      }
      // Leave messages are ignored while the button is disabled, so the hot state has to be
      // dropped here; otherwise it could still be set when the button is enabled again.
      SetHot(false);
      Repaint();
      return;
    case CM_TEXTCHANGED:
      TskGraphicSkinCustomControl::Dispatch(message);
      Repaint();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(message.WParam)) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
        ButtonClick();
        // A result of 1 reports the key as handled, so the form stops offering it to other
        // controls. A character that is not this button's accelerator goes on to the inherited
        // handling.
        message.Result = 1;
        return;
      }
      TskGraphicSkinCustomControl::Dispatch(message);
      return;
    default:
      TskGraphicSkinCustomControl::Dispatch(message);
  }
}

// =============================================================================================
// TskSkinMenuSpeedButton

TskSkinMenuSpeedButton::TskSkinMenuSpeedButton(TComponent* owner) : TskSkinSpeedButton(owner) {
  SkinDataName = "toolmenubutton";
}

TskSkinMenuSpeedButton::~TskSkinMenuSpeedButton() {
  // CloseNotify is bound each time the menu opens, so another button sharing the menu may hold it
  // by now; only the own binding is taken back. This has to happen here, as the base destructor
  // lets go of the images menu afterwards.
  if (SkinImagesMenu() && SkinImagesMenu()->CloseNotify.Data() == this) SkinImagesMenu()->CloseNotify = TNotifyEvent();
  SetSkinPopupMenu(nullptr);
}

void TskSkinMenuSpeedButton::Notification(TComponent* component, TOperation operation) {
  TskSkinSpeedButton::Notification(component, operation);
  if (operation == opRemove && component == FSkinPopupMenu) FSkinPopupMenu = nullptr;
}

void TskSkinMenuSpeedButton::SetTrackButtonMode(bool value) {
  FTrackButtonMode = value;
  if (SkinIndex() == -1) Repaint();
}

void TskSkinMenuSpeedButton::SetTrackPosition(TskTrackPosition value) {
  FTrackPosition = value;
  Repaint();
}

void TskSkinMenuSpeedButton::SetNewStyle(bool value) {
  FNewStyle = value;
  // DrawNewStyleFace is used only while NewStyle is on and this name is set. Turning NewStyle off
  // leaves the name as it is.
  if (value) SkinDataName = "resizetoolbutton";
}

void TskSkinMenuSpeedButton::LookUpSkinIndex() {
  TskSkinSpeedButton::LookUpSkinIndex();
  if (auto* d = dynamic_cast<TskDataSkinMenuButtonControl*>(Description())) FTrackButtonRect = d->TrackButtonRect;
}

bool TskSkinMenuSpeedButton::ToolNamed() const {
  return IsOneOf(SkinDataName, {"resizebutton", "resizetoolbutton", "toolbutton", "bigtoolbutton"});
}

// The skin gives the menu part for its original picture size, so on a stretched button it has to
// move with the far edge. In mode 2, a skin 40 wide on a button 100 wide moves a part at 25..40 by
// 60, to 85..100. Mode 3 does the same downwards. Frame() must be current, hence the look-up
// before this call.
TRect TskSkinMenuSpeedButton::TrackRect() {
  TRect r = FTrackButtonRect;
  if (ResizeMode() == 2) OffsetRect(&r, Width() - WidthOfRect(Frame().SkinRect), 0);
  if (ResizeMode() == 3) OffsetRect(&r, 0, Height() - HeightOfRect(Frame().SkinRect));
  return r;
}

bool TskSkinMenuSpeedButton::IsInMenuPart(int32_t X, int32_t Y) {
  // Without a menu, each press is an ordinary button press. Without track mode, each press opens
  // the menu.
  if (!FSkinPopupMenu && !SkinImagesMenu()) return false;
  if (!FTrackButtonMode) return true;
  TRect r;
  LookUpSkinIndex();
  // The tool names carry no menu part of their own from the skin; they share the 15-pixel strip
  // with the plain look. On a button 60 wide it starts at x = 45.
  if (SkinIndex() != -1 && !ToolNamed())
    r = TrackRect();
  else if (FNewStyle && FTrackPosition == sktpBottom)
    r = {0, Height() - kTrackWidth, Width(), Height()};
  else
    r = {Width() - kTrackWidth, 0, Width(), Height()};
  return X >= r.left && X <= r.right && Y >= r.top && Y <= r.bottom;
}

bool TskSkinMenuSpeedButton::ShowTrackMenu() {
  const TPoint origin = ClientToScreen({0, 0});
  const TRect R{origin.x, origin.y, origin.x + Width(), origin.y + Height()};
  bool opened = false;
  if (FSkinPopupMenu) {
    if (OnShowTrackMenu) OnShowTrackMenu(this);
    // The call stands left of `||`, so it runs whatever `opened` holds. The images menu below
    // follows the same pattern.
    opened = FSkinPopupMenu->PopupForControl(this, R, false) || opened;
  }
  if (TskSkinImagesMenu* menu = SkinImagesMenu()) {
    if (OnShowTrackMenu) OnShowTrackMenu(this);
    menu->CloseNotify = TNotifyEvent::Bind<&TskSkinMenuSpeedButton::ImagesMenuClosed>(this);
    // Opening it closes the popup shown before: the button stays down for the images menu.
    FOpeningImagesMenu = true;
    const bool imagesOpened = menu->PopupAtRect(R);
    FOpeningImagesMenu = false;
    opened = imagesOpened || opened;
  }
  return opened;
}

void TskSkinMenuSpeedButton::ReleaseTrackMenu() {
  // Cleared first: SetDown repaints at once, and with the flag still set that paint would show the
  // menu as open.
  FMenuOpen = false;
  SetDown(false);
  if (OnHideTrackMenu) OnHideTrackMenu(this);
  SetHot(false);
  Repaint();
}

void TskSkinMenuSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != mbLeft) {
    TskSkinSpeedButton::MouseDown(button, shift, x, y);
    return;
  }
  // Set before SetHot and SetDown, so the repaints they cause already show the open-menu look. In
  // the menu part the inherited MouseDown is skipped, so neither a press nor a repeat begins.
  FMenuOpen = IsInMenuPart(x, y);
  SetHot(true);
  if (!FMenuOpen) {
    TskSkinSpeedButton::MouseDown(button, shift, x, y);
    return;
  }
  if (!Down()) SetDown(true);
  // A menu that did not open sends no close: the button would stay down and deaf to the mouse.
  if (!ShowTrackMenu() && FMenuOpen) ReleaseTrackMenu();
}

void TskSkinMenuSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The mouse button is let go while the menu is still open. The button stays down until the menu
  // closes.
  if (FMenuOpen) return;
  TskSkinSpeedButton::MouseUp(button, shift, x, y);
}

void TskSkinMenuSpeedButton::MouseEntered() {
  // With the menu open only the hot flag follows the mouse, so it is right once the menu closes;
  // animation, morph and repeat stay out.
  if (FMenuOpen) {
    SetHot(true);
    return;
  }
  TskSkinSpeedButton::MouseEntered();
}

void TskSkinMenuSpeedButton::MouseLeft() {
  if (FMenuOpen) {
    SetHot(false);
    return;
  }
  TskSkinSpeedButton::MouseLeft();
}

void TskSkinMenuSpeedButton::Dispatch(TMessage& message) {
  if (message.Msg == SKM_MENUCLOSED) {
    // This close belongs to the popup menu that gave way to the images menu now opening. Handling
    // it would raise the button under a menu still on screen.
    if (FOpeningImagesMenu) return;
    FMenuOpen = false;
    SetDown(false);
    SetHot(false);
    if (OnHideTrackMenu) OnHideTrackMenu(this);
    Repaint();
    return;
  }
  TskSkinSpeedButton::Dispatch(message);
}

// ---- painting

void TskSkinMenuSpeedButton::DrawMarker(TCanvas* canvas, TRect R, bool pressed, bool mouseIn, TColor colour) {
  // ArrowMode comes first, then the skin's marker, and a small drawn arrow stands in when the skin
  // has none. With the menu open the arrow takes the pressed font colour.
  if (ArrowMode) {
    DrawArrowGlyph(canvas, R, colour, ArrowDirection);
  } else if (RectIsEmpty(MarkerRect())) {
    DrawSmallArrow(canvas, R, FMenuOpen ? Look().DownFontColor : colour);
  } else {
    DrawMenuMarker(canvas, R, mouseIn, pressed || FMenuOpen, false);
  }
}

void TskSkinMenuSpeedButton::Paint() {
  // Only the idle transparent look is drawn here, because it needs the picture and caption kept
  // clear of the marker. The other states go through the inherited Paint.
  if (Hot() || Down() || FMenuOpen || !Transparent()) {
    TskSkinSpeedButton::Paint();
    return;
  }
  if (Width() <= 0 || Height() <= 0) return;
  LookUpSkinIndex();
  const bool skinned = SkinIndex() != -1;
  TCanvas* canvas = Canvas();
  const bool bottom = FNewStyle && FTrackPosition == sktpBottom;
  TRect captionRect = ClientRect(), markerRect;
  if (skinned && !ToolNamed()) {
    int32_t w = Width(), h = Height();
    FitSkinGeometry(w, h);
    captionRect = Fitted().ClientRect;
    // With a skin's own menu button, the marker sits between the fitted client area and the right
    // edge, not in the fixed strip.
    markerRect = {captionRect.right, 0, Width(), Height()};
  } else if (bottom) {
    captionRect.bottom -= kTrackWidth;
    markerRect = {0, Height() - kTrackWidth, Width(), Height()};
  } else {
    captionRect.right -= kTrackWidth;
    markerRect = {Width() - kTrackWidth, 0, Width(), Height()};
  }
  SetFaceFont(canvas, skinned);
  TColor colour = clBtnShadow;
  if (skinned)
    colour = !Enabled()         ? SkinData()->SkinColors.BtnShadow
             : UseSkinFontColor ? SkinData()->SkinColors.BtnText
                                : DefaultFont()->Color();
  else if (Enabled())
    colour = DefaultFont()->Color();
  canvas->Font()->SetColor(colour);
  canvas->Brush()->SetStyle(bsClear);
  DrawPictureAndCaption(canvas, captionRect, false, false, false);
  if (skinned && !RectIsEmpty(MarkerFlatRect())) {
    // Widening the area by two on the left moves the centred marker one pixel left: 45..60 centres
    // at 45 + 7 = 52, and 43..60 at 43 + 8 = 51.
    if (ResizeMode() != 1) markerRect.left -= 2;
    DrawMenuMarker(canvas, markerRect, false, false, true);
  } else if (!skinned) {
    DrawSmallArrow(canvas, markerRect, clBtnText);
  } else {
    if (ResizeMode() != 1) markerRect.left -= 2;
    DrawSmallArrow(canvas, markerRect, SkinData()->SkinColors.BtnText);
  }
}

void TskSkinMenuSpeedButton::DrawPlainImage(TBitmap& bitmap) {
  TCanvas* canvas = bitmap.Canvas();
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  const bool bottom = FNewStyle && FTrackPosition == sktpBottom;
  const TRect whole{0, 0, W, H};
  const TRect main = bottom ? TRect{0, 0, W, H - kTrackWidth} : TRect{0, 0, W - kTrackWidth, H};
  const TRect track = bottom ? TRect{0, H - kTrackWidth, W, H} : TRect{W - kTrackWidth, 0, W, H};
  const bool downHot = Down() && Hot();
  // The resting look of either part: a flat button is filled without a frame.
  auto idle = [&](const TRect& r) {
    if (Flat())
      Fill(canvas, r, clBtnFace);
    else
      FrameAndFill(canvas, r, clBtnShadow, clBtnFace);
  };
  if (FTrackButtonMode) {
    if (FMenuOpen) {
      // While the menu is open only the menu part looks pressed; the main part looks hot.
      FrameAndFill(canvas, main, clNavy, kPlainHotFill);
      FrameAndFill(canvas, track, clNavy, kPlainDownFill);
    } else if (downHot) {
      FrameAndFill(canvas, main, clNavy, kPlainDownFill);
      FrameAndFill(canvas, track, clNavy, kPlainDownFill);
    } else if (Hot()) {
      FrameAndFill(canvas, main, clNavy, kPlainHotFill);
      FrameOnly(canvas, track, clNavy);
    } else {
      idle(main);
      idle(track);
    }
  } else if (downHot) {
    FrameAndFill(canvas, whole, clNavy, kPlainDownFill);
  } else if (Hot()) {
    FrameAndFill(canvas, whole, clNavy, kPlainHotFill);
  } else {
    idle(whole);
  }
  canvas->Font()->Assign(DefaultFont());
  if (!Enabled()) canvas->Font()->SetColor(clBtnShadow);
  canvas->Brush()->SetStyle(bsClear);
  TRect captionRect = main;
  // The pressed shift is made by moving the rectangle, so DrawPictureAndCaption gets false for
  // `pressed` below; passing true as well could shift it twice.
  if (downHot) OffsetRect(&captionRect, 1, 1);
  DrawPictureAndCaption(canvas, captionRect, Down(), Hot(), false);
  TRect marker = track;
  if (downHot) marker = bottom ? TRect{0, H - kTrackWidth + 2, W, H} : TRect{W - 13, 2, W, H};
  DrawSmallArrow(canvas, marker, clBtnText);
}

// The tool and resize painters: a main part and a 15-pixel track part in track mode, else one.
void TskSkinMenuSpeedButton::DrawToolFace(TBitmap& bitmap, bool down, bool mouseIn, bool resize) {
  TBitmap* picture = SkinPicture();
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  const bool pressed = down && mouseIn;
  const TskButtonLook& look = Look();
  auto stateRect = [&](int32_t state) {
    return state == 2 ? look.DownRect : state == 1 ? look.ActiveRect : look.NormalRect;
  };
  // Draws one piece of the face in the given state. The width test drops the main part on a button
  // no wider than the 15-pixel track, where W - kTrackWidth is 0 or less.
  auto part = [&](int32_t state, int32_t x, int32_t w) {
    if (!picture || picture->Empty() || w <= 0) return;
    TBitmap piece;
    if (resize) {
      BuildSkinPart(piece, stateRect(state), w, H);
    } else {
      piece.SetSize(w, H);
      CreateStretchImage(piece, *picture, stateRect(state), Frame().ClientRect, true);
    }
    bitmap.Canvas()->Draw(x, 0, &piece);
  };
  const int32_t state = pressed ? 2 : mouseIn ? 1 : 0;
  // A flat button at rest gets no face at all, only picture, caption and marker. An open menu
  // lifts this, so both parts are drawn.
  const bool flatIdle = Flat() && state == 0 && !FMenuOpen;
  if (FTrackButtonMode) {
    if (FMenuOpen) {
      part(1, 0, W - kTrackWidth);
      part(2, W - kTrackWidth, kTrackWidth);
    } else if (!flatIdle) {
      part(state, 0, W - kTrackWidth);
      part(state, W - kTrackWidth, kTrackWidth);
    }
  } else if (!flatIdle) {
    if (resize)
      DrawSkinPicture(bitmap, picture, stateRect(state));
    else
      part(state, 0, W);
  }
  TCanvas* canvas = bitmap.Canvas();
  SetFaceFont(canvas, true);
  const TColor colour = CaptionColour(pressed, mouseIn);
  canvas->Font()->SetColor(colour);
  canvas->Brush()->SetStyle(bsClear);
  DrawPictureAndCaption(canvas, {0, 0, W - kTrackWidth, H}, down, mouseIn, pressed);
  TRect marker{W - kTrackWidth, 0, W, H};
  // Shifts the marker one pixel right and down. At W 60 and H 25, the 45..60 by 0..25 area centres
  // at 52, 12, and 47..60 by 2..25 at 47 + 6 = 53 and 2 + 11 = 13.
  if (pressed || FMenuOpen) marker = {W - 13, 2, W, H};
  DrawMarker(canvas, marker, pressed, mouseIn, colour);
}

void TskSkinMenuSpeedButton::DrawNewStyleFace(TBitmap& bitmap, bool down, bool mouseIn) {
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  const bool bottom = FTrackPosition == sktpBottom;
  const TRect M = bottom ? TRect{0, H - kTrackWidth, W, H} : TRect{W - kTrackWidth, 0, W, H};
  const TRect rest = bottom ? TRect{0, 0, W, H - kTrackWidth} : TRect{0, 0, W - kTrackWidth, H};
  // Fetches other entries of the skin by name, since this look is put together from separate main
  // and track controls. An entry that is absent or of another type gives nullptr, and `draw` skips
  // it.
  auto find = [this](const char* name) {
    const int32_t index = SkinData()->IndexOfControl(name);
    return index < 0
               ? nullptr
               : dynamic_cast<TskDataSkinButtonControl*>(SkinData()->SkinControls[static_cast<size_t>(index)].get());
  };
  TskDataSkinButtonControl* main = find("resizetoolbutton");
  if (!main) main = find("resizebutton");
  TskDataSkinButtonControl* trackDescription = find(bottom ? "htracktoolbutton" : "vtracktoolbutton");
  // 2 pressed, 1 active, 0 idle.
  auto draw = [&](TskDataSkinButtonControl* d, const TRect& r, int32_t state) {
    if (!d || WidthOfRect(r) <= 0 || HeightOfRect(r) <= 0) return;
    TRect source = d->SkinRect;
    const TRect active = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
    // A missing down picture falls back to the active one, and that to the normal one.
    if (state == 2) source = RectIsEmpty(d->DownSkinRect) ? active : d->DownSkinRect;
    if (state == 1) source = active;
    TskFrameState st;
    st.Load(*SkinData(), d);
    // FitSkinFrame gets its own copies of the size; the piece keeps the exact size of r whatever
    // happens to them.
    int32_t w = WidthOfRect(r), h = HeightOfRect(r);
    FitSkinFrame(st.Frame, st.Mode, w, h, st.Fitted);
    TBitmap piece;
    piece.SetSize(WidthOfRect(r), HeightOfRect(r));
    st.Build(piece, st.Picture, source, WidthOfRect(r), HeightOfRect(r), false);
    bitmap.Canvas()->Draw(r.left, r.top, &piece);
  };
  const bool pressed = down && mouseIn;
  // With a track entry in the skin, the main face covers the whole button and the track is laid
  // over its end. Without one, the main picture is drawn twice side by side under the mouse, so
  // the first has to stop where the second begins.
  const TRect mainRect = FTrackButtonMode && mouseIn && !trackDescription ? rest : TRect{0, 0, W, H};
  // When the menu part was pressed, the main part stays merely active.
  const bool mainPressed = pressed && !(FTrackButtonMode && FMenuOpen);
  draw(main, mainRect, mainPressed ? 2 : mouseIn ? 1 : 0);
  if (FTrackButtonMode && mouseIn) draw(trackDescription ? trackDescription : main, M, FMenuOpen ? 2 : 1);
  TCanvas* canvas = bitmap.Canvas();
  SetFaceFont(canvas, true);
  const TColor colour = CaptionColour(mainPressed, mouseIn);
  canvas->Font()->SetColor(colour);
  canvas->Brush()->SetStyle(bsClear);
  DrawPictureAndCaption(canvas, rest, down, mouseIn, mainPressed);
  TRect marker = M;
  // In track mode the arrow moves only with the menu open; pressing the main part leaves it in
  // place.
  if (pressed && (!FTrackButtonMode || FMenuOpen)) OffsetRect(&marker, 1, 1);
  DrawMarker(canvas, marker, pressed, mouseIn, colour);
}

void TskSkinMenuSpeedButton::DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) {
  const std::string& name = SkinDataName;
  if (FNewStyle && name == "resizetoolbutton") {
    DrawNewStyleFace(bitmap, down, mouseIn);
  } else if (name == "toolbutton" || name == "bigtoolbutton") {
    DrawToolFace(bitmap, down, mouseIn, false);
  } else if (name == "resizebutton" || name == "resizetoolbutton") {
    DrawToolFace(bitmap, down, mouseIn, true);
  } else if (FMenuOpen && FTrackButtonMode && !RectIsEmpty(FTrackButtonRect) && !RectIsEmpty(Look().DownRect)) {
    // Other skins give no separate picture for an open menu. The whole button is drawn active,
    // then the menu part is copied over it from the down picture.
    TskSkinSpeedButton::DrawButtonFace(bitmap, Look().ActiveRect, false, true);
    TRect source = FTrackButtonRect;
    // The track rectangle counts from the corner of a state picture. With DownRect starting at (0,
    // 50), a part at 25..40 by 0..25 is read from 25..40 by 50..75.
    OffsetRect(&source, Look().DownRect.left, Look().DownRect.top);
    if (TBitmap* picture = SkinPicture()) bitmap.Canvas()->CopyRect(TrackRect(), picture->Canvas(), source);
  } else {
    TskSkinSpeedButton::DrawButtonFace(bitmap, stateRect, down, mouseIn);
  }
}

// =============================================================================================
// Property tables

const TPropertyTable& TskSkinSpeedButton::StaticProperties() {
  using C = TskSkinSpeedButton;
  // Built once, at the first call, on top of the base class's table. Transparent stands after Flat
  // for a reason to keep: SetFlat overwrites the transparency, so applying Flat last would lose a
  // differing value.
  static const TPropertyTable table =
      PublishPicture<C>(TPropertyTable(&TskGraphicSkinCustomControl::StaticProperties())
                            .Boolean<C>("ShowCaption", &C::ShowCaption, &C::SetShowCaption, true)
                            .Integer<C>("WidthWithCaption", &C::WidthWithCaption, &C::WidthWithCaption, 0)
                            .Integer<C>("WidthWithoutCaption", &C::WidthWithoutCaption, &C::WidthWithoutCaption, 0),
                        0)
          .Integer<C>("GroupIndex", &C::GroupIndex, &C::GroupIndex, 0)
          .Boolean<C>("AllowAllUp", &C::AllowAllUp, &C::AllowAllUp, false)
          .Boolean<C>("RepeatMode", &C::RepeatMode, &C::RepeatMode, false)
          .Integer<C>("RepeatInterval", &C::RepeatInterval, &C::RepeatInterval, 100)
          .Boolean<C>("Flat", &C::Flat, &C::SetFlat, false)
          .Boolean<C>("Transparent", &C::Transparent, &C::SetTransparent, false)
          .Boolean<C>("UseSkinSize", &C::UseSkinSize, &C::UseSkinSize, true)
          .Boolean<C>("UseSkinFontColor", &C::UseSkinFontColor, &C::UseSkinFontColor, true)
          .Event<C>("OnPaint", &C::OnPaint);
  return table;
}

const TPropertyTable& TskSkinMenuSpeedButton::StaticProperties() {
  using C = TskSkinMenuSpeedButton;
  static const TPropertyTable table =
      TPropertyTable(&TskSkinSpeedButton::StaticProperties())
          .Reference<C, TskSkinPopupMenu>("SkinPopupMenu", &C::SkinPopupMenu, &C::SetSkinPopupMenu)
          .Reference<C, TskSkinImagesMenu>("SkinImagesMenu", &C::SkinImagesMenu, &C::SetSkinImagesMenu)
          .Boolean<C>("UseImagesMenuImage", &C::UseImagesMenuImage, &C::UseImagesMenuImage, false)
          .Boolean<C>("UseImagesMenuCaption", &C::UseImagesMenuCaption, &C::UseImagesMenuCaption, false)
          .Boolean<C>("TrackButtonMode", &C::TrackButtonMode, &C::SetTrackButtonMode, false)
          .Enum<C>(
              "TrackPosition", &C::TrackPosition,
              [](C& c, int v) { c.SetTrackPosition(static_cast<TskTrackPosition>(v)); }, {"sktpRight", "sktpBottom"},
              sktpRight)
          .Boolean<C>("NewStyle", &C::NewStyle, &C::SetNewStyle, false)
          .Event<C>("OnShowTrackMenu", &C::OnShowTrackMenu)
          .Event<C>("OnHideTrackMenu", &C::OnHideTrackMenu);
  return table;
}
