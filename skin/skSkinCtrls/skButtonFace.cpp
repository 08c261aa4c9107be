// What the skinned buttons and the check box share, and the button base over both framed bases.
#include "skin/skSkinCtrls/skButtonFace.h"

#include <algorithm>

#include "platform/classlib/Controls.h"
#include "skin/skeffects.h"

// Copies the font fields, so Apply works without the description at hand.
void TskFaceFont::Load(const TskSkinFontGroup& group) {
  Name = group.FontName;
  Style = group.FontStyle;
  Height = group.FontHeight;
}

// The fallback is needed even when the skin's font is used, as the character set is worked out
// from it too. The character set comes last because Assign would overwrite it.
void TskFaceFont::Apply(TFont* font, bool skinned, bool useSkinFont, TFont* fallback, const TskSkinData* data) const {
  if (skinned && useSkinFont) {
    font->SetName(Name);
    font->SetHeight(Height);
    font->SetStyle(Style);
  } else {
    font->Assign(fallback);
  }
  font->SetCharset(SkinCharset(data, *fallback));
}

void TskButtonLook::Load(const TskDataSkinButtonControl& d) {
  Font.Load(d);
  FontColor = d.FontColor;
  ActiveFontColor = d.ActiveFontColor;
  DownFontColor = d.DownFontColor;
  // A description that gives the disabled caption the normal colour gets grey instead, so that a
  // disabled button can be told apart.
  DisabledFontColor = d.DisabledFontColor == d.FontColor ? clGray : d.DisabledFontColor;
  NormalRect = d.SkinRect;
  ActiveRect = RectIsEmpty(d.ActiveSkinRect) ? d.SkinRect : d.ActiveSkinRect;
  // Must follow the line for ActiveRect: a missing pressed picture falls back to the active one,
  // which may itself already be the normal one. DisabledRect has no such fallback and may stay
  // empty.
  DownRect = RectIsEmpty(d.DownSkinRect) ? ActiveRect : d.DownSkinRect;
  DisabledRect = d.DisabledSkinRect;
  Morphing = d.Morphing;
  MorphKind = d.MorphKind;
  AnimateRect = d.AnimateSkinRect;
  FrameCount = d.FrameCount;
  AnimateInterval = d.AnimateInterval;
}

// The tests run from strongest to weakest: disabled wins over everything, then the plain colour if
// the skin's is not wanted. A button held with the mouse off it takes the normal colour, not the
// pressed one.
TColor TskButtonLook::CaptionColour(bool enabled, bool useSkinFontColor, TColor plainColour, bool down,
                                    bool mouseIn) const {
  if (!enabled) return DisabledFontColor;
  if (!useSkinFontColor) return plainColour;
  if (down && mouseIn) return DownFontColor;
  return mouseIn ? ActiveFontColor : FontColor;
}

// Cells count from 1: normal, disabled, pressed, hot. A state whose cell the strip lacks falls
// through to the next test, so with two glyphs a pressed, enabled button shows cell 1.
int32_t GlyphCell(int32_t numGlyphs, bool down, bool mouseIn, bool enabled) {
  if (down && mouseIn && numGlyphs > 2) return 3;
  if (mouseIn && numGlyphs > 3) return 4;
  if (!enabled && numGlyphs > 1) return 2;
  return 1;
}

// SetFocus sends its messages before it returns, so takingFocus lets the control's handlers
// recognise a focus change made by this click. The result is false when the focus did not arrive,
// for instance because another control's handler moved it on.
bool TakeFocusForClick(TWinControl& control, bool& takingFocus) {
  if (control.Focused()) return true;
  takingFocus = true;
  ::SetFocus(control.Handle());
  takingFocus = false;
  return control.Focused();
}

// ---- the button base

template <class Base>
TskButtonControl<Base>::~TskButtonControl() {
  // The base is a template parameter, so its members are found only through this->.
  this->SetReference(FImageList, static_cast<TCustomImageList*>(nullptr));
}

template <class Base>
void TskButtonControl<Base>::Notification(TComponent* component, TOperation operation) {
  Base::Notification(component, operation);
  // The image list can be destroyed while the button lives on; without this the pointer would
  // dangle.
  if (operation == opRemove && component == FImageList) FImageList = nullptr;
}

template <class Base>
void TskButtonControl<Base>::SetGlyph(TBitmap* value) {
  FGlyph.Assign(value);
  this->Repaint();
}

template <class Base>
void TskButtonControl<Base>::SetNumGlyphs(TskNumGlyphs value) {
  // GlyphCell knows four cells, so 0 becomes 1 and 9 becomes 4.
  FNumGlyphs = std::clamp(value, 1, 4);
  this->Repaint();
}

template <class Base>
void TskButtonControl<Base>::SetLayout(TskButtonLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  this->Repaint();
}

template <class Base>
void TskButtonControl<Base>::SetMargin(int32_t value) {
  // -1 is the lowest margin taken; anything below is ignored, not clamped.
  if (value == FMargin || value < -1) return;
  FMargin = value;
  this->Repaint();
}

template <class Base>
void TskButtonControl<Base>::SetSpacing(int32_t value) {
  if (value == FSpacing) return;
  FSpacing = value;
  this->Repaint();
}

template <class Base>
bool TskButtonControl<Base>::SkinEffectsOn() const {
  const TskSkinData* data = this->SkinData();
  return data && !data->SkinEmpty && data->EnableSkinEffects;
}

template <class Base>
TRect TskButtonControl<Base>::FrameRect(int32_t frame) const {
  return AnimationFrameRect(FLook.AnimateRect, WidthOfRect(this->Frame().SkinRect), FLook.FrameCount, frame);
}

template <class Base>
void TskButtonControl<Base>::FitSkinGeometry(int32_t& W, int32_t& H) {
  // With the skin's size, or in resize mode 1, the base may change W and H. Otherwise the button
  // keeps the size it was given and only the client rectangle is stretched to it.
  if (UseSkinSize || this->ResizeMode() == 1) {
    Base::FitSkinGeometry(W, H);
    return;
  }
  if (this->SkinIndex() == -1) return;
  this->FittedFrame().ClientRect = StretchedClientRect(this->Frame(), W, H);
}

template <class Base>
void TskButtonControl<Base>::SetFaceFont(TCanvas* canvas, bool skinned) {
  FLook.Font.Apply(canvas->Font(), skinned, this->UseSkinFont, this->DefaultFont(), this->SkinData());
}

template <class Base>
TColor TskButtonControl<Base>::CaptionColour(bool down, bool mouseIn) {
  return FLook.CaptionColour(this->Enabled(), UseSkinFontColor, this->DefaultFont()->Color(), down, mouseIn);
}

// Draws the picture for one state and returns the rectangle left for glyph and caption, also when
// there is no picture to draw.
template <class Base>
TRect TskButtonControl<Base>::DrawFacePicture(TBitmap& bitmap, const TRect& stateRect) {
  TBitmap* picture = this->SkinPicture();
  if (UseSkinSize || this->ResizeMode() == 1) {
    this->DrawSkinPicture(bitmap, picture, stateRect);
    return this->Fitted().ClientRect;
  }
  const TRect& client = this->Frame().ClientRect;
  if (picture && !picture->Empty()) {
    if (this->ResizeMode() == 0)
      bitmap.Canvas()->CopyRect({0, 0, bitmap.Width(), bitmap.Height()}, picture->Canvas(), stateRect);
    else if (this->ResizeMode() == 2 || this->ResizeMode() == 3)
      CreateStretchImage(bitmap, *picture, stateRect, client, true);
  }
  // Right and bottom move by as much as the button outgrows the picture, which keeps the margins:
  // a picture 60 wide with the client ending at 55, on a button 100 wide, gives 95.
  return {client.left, client.top, client.right + bitmap.Width() - WidthOfRect(stateRect),
          client.bottom + bitmap.Height() - HeightOfRect(stateRect)};
}

// Both faces are drawn in full, glyph and caption included if the face has them, and blended by
// the current morph factor. The blend ends up in the first bitmap, which is why that one is drawn.
template <class Base>
void TskButtonControl<Base>::PaintMorph(TCanvas* target, int32_t width, int32_t height) {
  TBitmap normal, active;
  normal.SetSize(width, height);
  active.SetSize(width, height);
  DrawButtonFace(normal, FLook.NormalRect, false, false);
  DrawButtonFace(active, FLook.ActiveRect, false, true);
  TskEffectBmp from(normal.Handle()), to(active.Handle());
  ApplyMorph(from, to, MorphFactor(), FLook.MorphKind);
  from.Draw(target->Handle(), 0, 0);
}

template <class Base>
void TskButtonControl<Base>::DrawGlyphAndCaption(TCanvas* canvas, const TRect& R, const std::string& caption, bool down,
                                                 bool mouseIn, bool pressed) {
  const int32_t cell = GlyphCell(FNumGlyphs, down, mouseIn, this->Enabled());
  DrawStripGlyphAndText(canvas, R, FMargin, FSpacing, FLayout, caption, &FGlyph, FNumGlyphs, cell, pressed);
}

// An ungrouped button clicks at the release, a grouped one already at the press. A press on a
// grouped button that is already down is only noted in FPressedWhileDown, for Release to act on.
template <class Base>
void TskButtonControl<Base>::PressDown(bool grouped) {
  if (!FDown) {
    FHot = true;
    SetDown(true);
    if (RepeatMode && !grouped) StartRepeat();
    if (grouped) ButtonClick();
    FPressedWhileDown = false;
  } else if (grouped) {
    FPressedWhileDown = true;
  }
}

// A grouped button pops up only on a second press: the first press and release leave it down, the
// next release over it raises it and clicks, provided AllowAllUp is set.
template <class Base>
void TskButtonControl<Base>::Release(bool grouped, bool over) {
  // Read first, because SetDown clears FDown; a release without a press before it must not click.
  const bool wasDown = FDown;
  if (!grouped) {
    StopRepeat();
    if (over) {
      // Raised before the click, so a click handler finds the button up.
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

template <class Base>
void TskButtonControl<Base>::ShowHover() {
  if (FDown) {
    // A held button has no fade to play, so the morph jumps to its last step.
    if (MorphingOn()) FMorphStep = kMorphSteps;
    this->Repaint();
  } else {
    StartAnimation(true);
    UpdateHighlight();
  }
}

// The member templates are defined in this source file, so each base in use must be instantiated
// here; a button over another base would not link without its own line.
template class TskButtonControl<TskSkinCustomControl>;
template class TskButtonControl<TskGraphicSkinCustomControl>;
