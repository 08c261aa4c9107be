// The check and radio box of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinCheckRadioBox.h"

#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

constexpr UINT_PTR kFadeTimer = 1;
constexpr uint32_t kFadeInterval = 20;
// Five ticks at 20 ms make a full fade last about 100 ms. FadeLevel in the header divides by a
// literal 5.0, so the two have to change together.
constexpr int32_t kFadeSteps = 5;

int32_t H(const TRect& r) { return HeightOfRect(r); }
int32_t W(const TRect& r) { return WidthOfRect(r); }

// Takes only the size of `piece`; its position in the skin picture does not count. Each half is
// rounded down on its own: an area 0..20 and a piece 13 wide give left = 0 + 10 - 6 = 4 and right
// = 17. A piece larger than the area sticks out on both sides.
TRect CentredPiece(const TRect& area, const TRect& piece) {
  const int32_t left = area.left + W(area) / 2 - W(piece) / 2, top = area.top + H(area) / 2 - H(piece) / 2;
  return {left, top, left + W(piece), top + H(piece)};
}

}  // namespace

TskSkinCheckRadioBox::TskSkinCheckRadioBox(TComponent* owner) : TskSkinCustomControl(owner) {
  // OnClick is the box's own, fired by its value changes.
  ControlStyle &= ~csClickEvents;
  SetSkinDataName("checkbox");
  SetBounds(Left(), Top(), 150, 25);
  // The box takes the focus (CanFocused), so Tab stops at it.
  SetTabStop(FCanFocused);
}

TskSkinCheckRadioBox::~TskSkinCheckRadioBox() {
  // The timer belongs to the window, so it is killed while the handle still exists.
  if (FFading && HandleAllocated()) KillTimer(Handle(), kFadeTimer);
  SetReference(FImages, static_cast<TCustomImageList*>(nullptr));
}

void TskSkinCheckRadioBox::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomControl::Notification(component, operation);
  // The image list is not owned; forgetting it here keeps DrawFlat from using a list that has been
  // freed.
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

// ---- value

void TskSkinCheckRadioBox::SetChecked(bool value) {
  // There is no early exit for an equal value, so assigning the same value again still repaints
  // and can fire OnClick. Here as in SetState and MouseUp, FChecked is true exactly when FState is
  // cbChecked.
  FChecked = value;
  // Clearing Checked leaves a grayed state alone.
  if (value || FState == cbChecked) FState = value ? cbChecked : cbUnchecked;
  Repaint();
  // The group is cleared before OnClick, so a handler already finds the siblings unchecked. The
  // test is on GroupIndex alone: check boxes that share a non-zero index exclude each other too.
  if (FChecked && FGroupIndex != 0) UncheckGroup();
  if ((!FRadio || FChecked) && OnClick) OnClick(this);
}

void TskSkinCheckRadioBox::SetState(TCheckBoxState value) {
  // A radio button checked through its state is checked as through Checked: its group follows,
  // where storing the state alone would leave two checked.
  if (FRadio && value == cbChecked) {
    SetChecked(true);
    return;
  }
  // Both fields are stored before OnClick fires, so a handler reads a matching pair.
  FState = value;
  FChecked = value == cbChecked;
  Repaint();
  if (OnClick) OnClick(this);
}

void TskSkinCheckRadioBox::UncheckGroup() {
  if (!Parent()) return;
  for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TskSkinCheckRadioBox*>(Parent()->Controls(i));
    // Only checked siblings are touched, and SetChecked(false) does not call UncheckGroup again,
    // so the clearing cannot recurse. A sibling that is a check box fires its own OnClick here; a
    // radio button stays silent.
    if (sibling && sibling != this && sibling->FGroupIndex == FGroupIndex && sibling->FChecked)
      sibling->SetChecked(false);
  }
}

// Stricter than UncheckGroup: both boxes must be radio buttons, share a non-zero index and accept
// the focus. Whether they have the same parent is not tested here.
bool TskSkinCheckRadioBox::InRadioGroupWith(const TWinControl& other) const {
  const auto* box = dynamic_cast<const TskSkinCheckRadioBox*>(&other);
  return FRadio && FGroupIndex != 0 && FCanFocused && box && box->FRadio && box->FGroupIndex == FGroupIndex &&
         box->FCanFocused;
}

// A radio button can only be switched on this way; it goes off when another of its group is
// checked or by assignment. A grayed check box has FChecked false, so it becomes checked.
void TskSkinCheckRadioBox::Toggle() {
  if (!FRadio)
    SetChecked(!FChecked);
  else if (!FChecked)
    SetChecked(true);
}

void TskSkinCheckRadioBox::SetRadio(bool value) {
  FRadio = value;
  Repaint();
}

void TskSkinCheckRadioBox::SetAllowGrayed(bool value) {
  FAllowGrayed = value;
  Repaint();
}

// Nothing is recomputed here: the next Paint runs LookUpSkinIndex, which sets FMorphing to suit
// the new look.
void TskSkinCheckRadioBox::SetFlat(bool value) {
  FFlat = value;
  Repaint();
}

void TskSkinCheckRadioBox::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  // Only DrawFlat wraps the caption; the framed and plain looks draw one line, so they need no
  // repaint.
  if (FFlat) Repaint();
}

void TskSkinCheckRadioBox::SetImages(TCustomImageList* value) {
  SetReference(FImages, value);
  Repaint();
}

void TskSkinCheckRadioBox::SetImageIndex(int32_t value) {
  // Any value is accepted; DrawFlat checks it against the list's count and draws no picture when
  // it is out of range.
  FImageIndex = value;
  Repaint();
}

void TskSkinCheckRadioBox::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

// ---- look-up and size

bool TskSkinCheckRadioBox::Hot() const { return FMouseIn || (FCanFocused && Focused()); }

// The order of the tests matters: SkinData() may be null and is checked before it is read.
bool TskSkinCheckRadioBox::MorphingActive() const {
  return FMorphing && SkinData() && !SkinData()->SkinEmpty && SkinData()->EnableSkinEffects;
}

// Runs at every Paint and every SetBounds, so the copies below follow the current skin without a
// separate notice.
void TskSkinCheckRadioBox::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  auto* d = dynamic_cast<TskDataSkinCheckRadioControl*>(Description());
  // With no skin, or a description of another kind, the copies from the last look-up stay as they
  // were.
  if (!d) return;
  FFont.Load(*d);
  FFontColor = d->FontColor;
  FActiveFontColor = d->ActiveFontColor;
  FUnenabledFontColor = d->UnenabledFontColor;
  FFrameFontColor = d->FrameFontColor;
  // Active and disabled pictures the skin leaves out fall back to the normal ones here, so the
  // painting code can use these rectangles without testing them for empty.
  FActiveSkinRect = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  FCheckImageArea = d->CheckImageArea;
  FTextArea = d->TextArea;
  FCheckImageRect = d->CheckImageRect;
  FUncheckImageRect = d->UncheckImageRect;
  FActiveCheckImageRect = RectIsEmpty(d->ActiveCheckImageRect) ? d->CheckImageRect : d->ActiveCheckImageRect;
  FActiveUncheckImageRect = RectIsEmpty(d->ActiveUncheckImageRect) ? d->UncheckImageRect : d->ActiveUncheckImageRect;
  FUnenabledCheckImageRect = RectIsEmpty(d->UnenabledCheckImageRect) ? d->CheckImageRect : d->UnenabledCheckImageRect;
  FUnenabledUncheckImageRect =
      RectIsEmpty(d->UnenabledUncheckImageRect) ? d->UncheckImageRect : d->UnenabledUncheckImageRect;
  // No fallback for the grayed pictures: DrawCheckPiece tests them for empty and then makes a
  // lightened picture itself.
  FGrayedCheckImageRect = d->GrayedCheckImageRect;
  FActiveGrayedCheckImageRect = d->ActiveGrayedCheckImageRect;
  // A flat box never fades, whatever the skin says.
  FMorphing = d->Morphing && !FFlat;
  FMorphKind = d->MorphKind;
  // This has to follow the base look-up, which loads the frame state anew each time.
  if (FFlat) DropMaskPicture();
}

void TskSkinCheckRadioBox::FitSkinGeometry(int32_t& W_, int32_t& H_) {
  if (FFlat) return;
  // The base call may change W_, so the extra width is taken after it. The underscores keep the
  // parameters from hiding the helpers W and H used below.
  TskSkinCustomControl::FitSkinGeometry(W_, H_);
  const int32_t dw = W_ - W(Frame().SkinRect);
  FTextPlace = FTextArea;
  // Only the right edge of the text follows the width. With a skin 100 wide and a control 150
  // wide, dw is 50 and a text area 20..95 becomes 20..145.
  FTextPlace.right += dw;
  TRect area = FCheckImageArea;
  // A check picture to the right of the text moves along with the right edge; one on the left
  // stays where the skin has it.
  if (FTextArea.right < FCheckImageArea.right) OffsetRect(&area, dw, 0);
  FCheckImagePlace = CentredPiece(area, FCheckImageRect);
}

void TskSkinCheckRadioBox::ApplySkinChange() {
  // The base version may resize the control to the skin or to its default width and height.
  if (!FFlat) {
    TskSkinCustomControl::ApplySkinChange();
    return;
  }
  // A flat box keeps its size.
  LookUpSkinIndex();
  Repaint();
}

// ---- painting

TRect TskSkinCheckRadioBox::CheckPiece(bool& grayed) const {
  // Grayed counts as on below, so a caller that has no grayed picture gets the checked one to
  // lighten.
  grayed = FState == cbGrayed;
  const bool on = FState != cbUnchecked;
  // Disabled wins over the mouse. The active picture goes by FMouseIn and not by Hot, so keyboard
  // focus alone does not choose it.
  if (!Enabled()) return on ? FUnenabledCheckImageRect : FUnenabledUncheckImageRect;
  if (FMouseIn) return on ? FActiveCheckImageRect : FActiveUncheckImageRect;
  return on ? FCheckImageRect : FUncheckImageRect;
}

void TskSkinCheckRadioBox::DrawCheckPiece(TCanvas* canvas, int32_t x, int32_t y) {
  bool grayed = false;
  const TRect piece = CheckPiece(grayed);
  if (!grayed) {
    DrawPiece(canvas, x, y, SkinPicture(), piece, true);
    return;
  }
  if (!RectIsEmpty(FGrayedCheckImageRect)) {
    // The active grayed picture is optional; without it the plain grayed one also serves under the
    // mouse.
    const bool active = FMouseIn && !RectIsEmpty(FActiveGrayedCheckImageRect);
    DrawPiece(canvas, x, y, SkinPicture(), active ? FActiveGrayedCheckImageRect : FGrayedCheckImageRect, true);
    return;
  }
  // No grayed picture: the chosen one lightened by half.
  if (!SkinPicture() || RectIsEmpty(piece)) return;
  TBitmap light;
  light.SetSize(W(piece), H(piece));
  // The piece is copied to a bitmap of its own, so the lightening leaves the shared skin picture
  // unchanged.
  light.Canvas()->CopyRect({0, 0, W(piece), H(piece)}, SkinPicture()->Canvas(), piece);
  TskEffectBmp effect(light.Handle());
  effect.ChangeBrightness(0.5);
  effect.Draw(light.Canvas()->Handle(), 0, 0);
  light.SetTransparent(true);
  canvas->Draw(x, y, &light);
}

void TskSkinCheckRadioBox::DrawMark(TCanvas* canvas, const TRect& box) {
  (void)box;
  // The marks are placed from the control's height, in line with the box the callers draw at mid -
  // 7 to mid + 7. At height 25, mid is 12, the box spans 5..19 and the check glyph starts at 8.
  const int32_t mid = Height() / 2;
  const TColor colour = Enabled() ? clBlack : clBtnShadow;
  // A grayed radio button gets no mark: it fails this test, and its FChecked is false, so the
  // branches below pass it by as well.
  if (FState == cbGrayed && !FRadio)
    DrawCheckGlyph(canvas, 7, mid - 4, clGrayText);
  else if (FChecked && FRadio)
    DrawSquareMark(canvas, 7, mid - 3, colour);
  else if (FChecked)
    DrawCheckGlyph(canvas, 7, mid - 4, colour);
}

void TskSkinCheckRadioBox::DrawFocusFrame(TCanvas* canvas, const TRect& text, const TRect& wrapped,
                                          const TRect& picture, bool wrap) {
  if (!(Focused() && FCanFocused)) return;
  TRect r;
  if (Caption().empty()) {
    // With neither caption nor picture there is nothing to put a frame around, so the focus does
    // not show.
    if (RectIsEmpty(picture)) return;
    r = picture;
    InflateRect(&r, 1, 1);
  } else {
    r = wrap ? wrapped : text;
    InflateRect(&r, 2, 1);
    if (!wrap) r.right += 1;
  }
  DrawDottedFrame(canvas, r);
}

// The flat looks, over the parent's background already in the image.
void TskSkinCheckRadioBox::DrawFlat(TBitmap& image, bool skinned) {
  TCanvas* c = image.Canvas();
  const int32_t w = Width(), h = Height();
  const TRect box{3, h / 2 - 7, 17, h / 2 + 7};
  if (skinned) DrawCheckPiece(c, 3, h / 2 - H(FCheckImageRect) / 2);
  // The font must be set before the measuring below, because DT_CALCRECT measures with the font
  // selected in the canvas.
  SetCaptionFont(c, skinned);
  c->Brush()->SetStyle(bsClear);
  // The check picture starts at x = 3, so the skinned text begins 4 pixels after it; the plain box
  // ends at 17 and its text begins 5 pixels after it.
  const int32_t offset = skinned ? W(FCheckImageRect) + 7 : 22;
  const bool picture = FImages && FImageIndex >= 0 && FImageIndex < FImages->Count();
  TRect text{0, 0, 0, 0}, wrapped{0, 0, 0, 0};
  if (!FWordWrap) {
    DrawText(c->Handle(), Caption().c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
    OffsetRect(&text, offset, h / 2 - H(text) / 2 - text.top);
  } else {
    wrapped = {offset + (picture ? FImages->Width() : 0), 0, w, h};
    DrawText(c->Handle(), Caption().c_str(), -1, &wrapped, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
    // Text taller than the control starts at the top instead of above it: height 25 and text 40
    // high give 12 - 20 = -8, raised to 0.
    OffsetRect(&wrapped, 0, std::max(0, h / 2 - H(wrapped) / 2) - wrapped.top);
    // When wrapping, this rectangle only gives the picture its left edge; the caption is drawn in
    // `wrapped`.
    text = {offset, 0, w + offset, h};
  }
  text.right = std::min<int32_t>(text.right, w - 2);
  TRect pictureRect{};
  if (picture) {
    pictureRect = {text.left, h / 2 - FImages->Height() / 2, text.left + FImages->Width(),
                   h / 2 - FImages->Height() / 2 + FImages->Height()};
    FImages->Draw(c, pictureRect.left, pictureRect.top, FImageIndex, Enabled());
    text.left += FImages->Width() + (skinned ? 8 : 5);
  }
  TColor colour;
  if (skinned)
    colour = !UseSkinFontColor ? DefaultFont()->Color() : Enabled() ? FFrameFontColor : FUnenabledFontColor;
  else
    colour = Enabled() ? c->Font()->Color() : clBtnShadow;
  c->Font()->SetColor(colour);
  if (FWordWrap)
    DrawText(c->Handle(), Caption().c_str(), -1, &wrapped, DT_EXPANDTABS | DT_WORDBREAK);
  else
    DrawTextLine(c, Caption(), text);
  if (!skinned) {
    TRect frame = box;
    const TColor edge = FMouseIn ? TColor{0x800000} : clBtnShadow;
    Frame3D(c, frame, edge, edge, 1);
    DrawMark(c, box);
  }
  // Drawn last, so the dotted frame lies over the caption and the picture.
  DrawFocusFrame(c, text, wrapped, pictureRect, FWordWrap);
}

void TskSkinCheckRadioBox::DrawPlainImage(TBitmap& bitmap) {
  TskSkinCustomControl::DrawPlainImage(bitmap);
  TCanvas* c = bitmap.Canvas();
  const int32_t w = Width(), h = Height();
  // Focus or mouse brings the outer frame, while the edge colour of the small box further down
  // changes for the mouse alone.
  if (Hot()) {
    TRect r{0, 0, w, h};
    Frame3D(c, r, clBtnShadow, clBtnShadow, 1);
  }
  SetCaptionFont(c, false);
  if (!Enabled()) c->Font()->SetColor(clBtnShadow);
  c->Brush()->SetStyle(bsClear);
  const TRect box{3, h / 2 - 7, 17, h / 2 + 7};
  DrawTextLine(c, Caption(), {19, 0, w, h});
  TRect frame = box;
  const TColor edge = FMouseIn ? TColor{0x800000} : clBtnShadow;
  Frame3D(c, frame, edge, edge, 1);
  DrawMark(c, box);
}

void TskSkinCheckRadioBox::DrawState(TBitmap& bitmap, const TRect& skinRect, bool hot) {
  DrawSkinPicture(bitmap, SkinPicture(), skinRect);
  TCanvas* c = bitmap.Canvas();
  // DrawCheckPiece goes by FMouseIn and not by `hot`, so both faces of a fade carry the same check
  // picture; just the background and the caption colour blend.
  DrawCheckPiece(c, FCheckImagePlace.left, FCheckImagePlace.top);
  SetCaptionFont(c, true);
  c->Font()->SetColor(!Enabled() ? FUnenabledFontColor : hot ? FActiveFontColor : FFontColor);
  c->Brush()->SetStyle(bsClear);
  DrawTextLine(c, Caption(), FTextPlace);
}

void TskSkinCheckRadioBox::Paint() {
  if (Width() <= 0 || Height() <= 0) return;
  // Must come first: the skin index, the rectangles and the morph settings read below are all set
  // by it.
  LookUpSkinIndex();
  const bool skinned = SkinIndex() != -1;
  if (FFlat) {
    TBitmap image;
    image.SetSize(Width(), Height());
    DrawParentBackground(this, image.Canvas());
    DrawFlat(image, skinned);
    Canvas()->Draw(0, 0, &image);
    return;
  }
  if (!skinned) {
    TskSkinCustomControl::Paint();
    return;
  }
  int32_t w = Width(), h = Height();
  // Called for its side effect: it renews FTextPlace and FCheckImagePlace, which DrawState reads.
  // The fitted w and h are not used afterwards.
  FitSkinGeometry(w, h);
  TBitmap face;
  face.SetSize(Width(), Height());
  // Only steps 1 to 4 need two faces. Step 2 blends at level 0.4; at 0 and 5 the single face below
  // is enough.
  if (MorphingActive() && FFadeStep > 0 && FFadeStep < kFadeSteps) {
    TBitmap hotFace;
    hotFace.SetSize(Width(), Height());
    DrawState(face, Frame().SkinRect, false);
    DrawState(hotFace, FActiveSkinRect, true);
    TskEffectBmp from(face.Handle()), to(hotFace.Handle());
    ApplyMorph(from, to, FadeLevel(), FMorphKind);
    from.Draw(Canvas()->Handle(), 0, 0);
    return;
  }
  if (Hot())
    DrawState(face, FActiveSkinRect, true);
  else
    DrawState(face, Frame().SkinRect, false);
  Canvas()->Draw(0, 0, &face);
}

// ---- fade

void TskSkinCheckRadioBox::StartFade() {
  if (MorphingActive() && SkinIndex() != -1) {
    // A running timer is left alone: FadeTick asks Hot at every tick, so a fade turns round
    // halfway when the mouse leaves. The first change shows one interval later, as nothing is
    // repainted here.
    if (!FFading && HandleAllocated()) {
      SetTimer(Handle(), kFadeTimer, kFadeInterval, nullptr);
      FFading = true;
    }
    return;
  }
  Repaint();
}

void TskSkinCheckRadioBox::FadeTick() {
  const bool hot = Hot();
  auto stop = [this] {
    FFading = false;
    KillTimer(Handle(), kFadeTimer);
  };
  // The skin or its effects can go away during a fade; the level then jumps to its end.
  if (SkinIndex() == -1 || !MorphingActive()) {
    FFadeStep = hot ? kFadeSteps : 0;
    stop();
    return;
  }
  if (hot && FFadeStep < kFadeSteps) {
    ++FFadeStep;
  } else if (!hot && FFadeStep > 0) {
    --FFadeStep;
  } else {
    // Reached one tick after the end: from 0 to hot, five ticks raise the step to 5 and the sixth
    // stops the timer.
    FFadeStep = hot ? kFadeSteps : 0;
    stop();
  }
  Repaint();
}

// ---- mouse, keys, messages

void TskSkinCheckRadioBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A press can arrive without a mouse enter message before it; MouseUp ignores a release while
  // FMouseIn is false.
  if (!FMouseIn) {
    FMouseIn = true;
    StartFade();
  }
  TskSkinCustomControl::MouseDown(button, shift, x, y);
}

void TskSkinCheckRadioBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseUp(button, shift, x, y);
  // Leaving the control clears FMouseIn, so dragging off before the release cancels the click.
  if (button != mbLeft || !FMouseIn) return;
  // With AllowGrayed a click goes from unchecked to grayed, then through Toggle to checked and
  // back to unchecked. The space key calls Toggle directly and so skips grayed.
  if (!FRadio && FAllowGrayed && FState == cbUnchecked) {
    FState = cbGrayed;
    FChecked = false;
    Repaint();
    if (OnClick) OnClick(this);
    return;
  }
  Toggle();
}

void TskSkinCheckRadioBox::ParentBackgroundChanged() {
  // The flat look contains a copy of the parent's background, which is now out of date.
  if (FFlat) Repaint();
}

void TskSkinCheckRadioBox::WndProc(TMessage& message) {
  if (FCanFocused && !Designing()) {
    switch (message.Msg) {
      case WM_KEYUP:
        if (message.WParam == VK_SPACE && Focused()) Toggle();
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // On a false result the message is dropped before the base sees it, so no MouseDown
        // follows.
        if (!TakeFocusForClick(*this, FTakingFocus)) return;
        break;
      default:
        break;
    }
  }
  TskSkinCustomControl::WndProc(message);
}

void TskSkinCheckRadioBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      // A timer message may still be in the queue after KillTimer; the FFading test discards it.
      if (message.WParam == kFadeTimer && FFading) FadeTick();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TskSkinCustomControl::Dispatch(message);
      // Focus is part of Hot, so the framed look fades; the flat look only has its dotted frame to
      // draw or remove.
      if (FFlat)
        Invalidate();
      else
        StartFade();
      return;
    case WM_MOVE:
      TskSkinCustomControl::Dispatch(message);
      // At a new position another part of the parent's background lies under a flat box.
      if (FFlat) Invalidate();
      return;
    case WM_ERASEBKGND:
      // Outside WM_PAINT an erase request with a device context gets the whole control painted
      // into it. During WM_PAINT this is skipped, as the painting follows anyway.
      if (!FFlat && !InPaint() && message.WParam) PaintWindow(reinterpret_cast<HDC>(message.WParam));
      message.Result = 1;
      return;
    case CM_DIALOGCHAR:
      if (FCanFocused && IsAccel(static_cast<char>(message.WParam)) && CanFocus()) {
        // The focus moves first, so an OnClick handler run by Toggle finds the box focused.
        SetFocus();
        Toggle();
        message.Result = 1;
        return;
      }
      TskSkinCustomControl::Dispatch(message);
      return;
    case CM_ENABLEDCHANGED:
      TskSkinCustomControl::Dispatch(message);
      if (MorphingActive()) {
        // The fade is cut off at the normal look, and the box counts as not under the mouse until
        // the next enter message.
        if (FFading && HandleAllocated()) KillTimer(Handle(), kFadeTimer);
        FFading = false;
        FFadeStep = 0;
      }
      FMouseIn = false;
      Repaint();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TskSkinCustomControl::Dispatch(message);
      // Set after the base call, which fires OnMouseEnter or OnMouseLeave; those handlers still
      // see the old MouseIn.
      FMouseIn = message.Msg == CM_MOUSEENTER;
      StartFade();
      return;
    case CM_TEXTCHANGED:
      TskSkinCustomControl::Dispatch(message);
      Repaint();
      return;
    default:
      TskSkinCustomControl::Dispatch(message);
  }
}

const TPropertyTable& TskSkinCheckRadioBox::StaticProperties() {
  using C = TskSkinCheckRadioBox;
  // Built once, at the first call, on top of the base class's table. UseSkinFontColor is a plain
  // field, so the same member serves for reading and writing, and setting it does not repaint.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Boolean<C>("Radio", &C::Radio, &C::SetRadio)
          .Boolean<C>("Checked", &C::Checked, &C::SetChecked)
          .Enum<C>("State", &C::State, [](C& c, int v) { c.SetState(static_cast<TCheckBoxState>(v)); },
                   {"cbUnchecked", "cbChecked", "cbGrayed"})
          .Boolean<C>("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed)
          .Integer<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex)
          .Boolean<C>("Flat", &C::Flat, &C::SetFlat)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap)
          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages)
          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex)
          .Boolean<C>("UseSkinFontColor", &C::UseSkinFontColor, &C::UseSkinFontColor)
          .Boolean<C>("CanFocused", &C::CanFocused, &C::SetCanFocused);
  return table;
}
