// What the skinned push button, the speed button and the check box share: the description's font,
// the face copies both buttons read at every look-up, their picture settings, and the press,
// release and hover steps of the buttons' one state model. The push button is a window and the
// speed button is not, so the shared part is a base over either framed base; each keeps its own
// timers (a window's or a timer component) behind the hooks below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Graphics.h"
#include "platform/classlib/ImgList.h"
#include "platform/runtime/Events.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinData.h"
#include "skin/skUtils.h"

// (Sender, the canvas, the caption's rectangle, drawn down, mouse in, draw the default picture
// and caption).
using TskButtonPaintEvent =
    TEvent<void(TObject* Sender, TCanvas* Cnvs, TRect R, bool ADown, bool AMouseIn, bool& DrawDefault)>;

// The description's text font, copied at every look-up.
struct TskFaceFont {
  std::string Name = "Arial";
  TFontStyles Style;
  int32_t Height = 14;

  void Load(const TskSkinFontGroup& group);
  // The description's font (skinned and `useSkinFont`) or a copy of `fallback`, in the skin's
  // character set.
  void Apply(TFont* font, bool skinned, bool useSkinFont, TFont* fallback, const TskSkinData* data) const;
};

// A button description's faces as both buttons read them: missing active and down pictures fall
// back to the normal and the active one, a disabled colour equal to the normal one to grey.
struct TskButtonLook {
  TskFaceFont Font;
  TColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 0;
  TRect NormalRect{}, ActiveRect{}, DownRect{}, DisabledRect{}, AnimateRect{};
  int32_t FrameCount = 0, AnimateInterval = 25;
  bool Morphing = false;
  TskSkinMorphKind MorphKind = mkDefault;

  void Load(const TskDataSkinButtonControl& d);
  // The caption's colour on a face drawn `down` with the mouse in or not; `plainColour` is
  // DefaultFont's, taken while the skin's colours are not wanted.
  TColor CaptionColour(bool enabled, bool useSkinFontColor, TColor plainColour, bool down, bool mouseIn) const;
};

// The cell of a glyph strip of `numGlyphs` pictures (1 normal, 2 disabled, 3 down, 4 mouse over)
// for a face drawn `down` with the mouse in or not.
int32_t GlyphCell(int32_t numGlyphs, bool down, bool mouseIn, bool enabled);

// A click on a focusable skinned control first brings the focus to it; false when the focus could
// not come (the click is then not the control's). `takingFocus` is set while the focus moves.
bool TakeFocusForClick(TWinControl& control, bool& takingFocus);

// The base of both skinned buttons over a framed base (TskSkinCustomControl or
// TskGraphicSkinCustomControl): picture and caption settings, Down, the hot flag and the morph
// step, the face copies, and the drawing and mouse steps that do not depend on the kind of timer.
template <class Base>
class TskButtonControl : public Base {
 public:
  explicit TskButtonControl(TComponent* owner) : Base(owner) {}
  ~TskButtonControl() override;

  TBitmap* Glyph() { return &FGlyph; }
  void SetGlyph(TBitmap* value);
  TskNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TskNumGlyphs value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value) { this->SetReference(FImageList, value); }
  int32_t ImageIndex() const { return FImageIndex; }
  TskButtonLayout Layout() const { return FLayout; }
  void SetLayout(TskButtonLayout value);
  int32_t Margin() const { return FMargin; }
  // Values below -1 are refused; -1 centres picture and caption.
  void SetMargin(int32_t value);
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value);
  bool Down() const { return FDown; }
  // Down raises the other buttons of its group; each button knows its siblings and its timers.
  virtual void SetDown(bool value) = 0;
  bool AllowAllUp = false;
  bool RepeatMode = false;
  int32_t RepeatInterval = 100;
  bool UseSkinSize = true;
  bool UseSkinFontColor = true;
  TskButtonPaintEvent OnPaint;

  // The picture, caption and Down properties as both buttons publish them, after those of `table`.
  template <class C>
  static TPropertyTable PublishPicture(TPropertyTable table, int32_t imageIndexDefault) {
    table.Object<C>("Glyph", [](C& c) { return c.Glyph(); })
        .template Integer<C>("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs, 1)
        .template Reference<C, TCustomImageList>("ImageList", &C::ImageList, &C::SetImageList)
        .template Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, imageIndexDefault)
        .template Enum<C>(
            "Layout", &C::Layout, [](C& c, int v) { c.SetLayout(static_cast<TskButtonLayout>(v)); },
            {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, blGlyphLeft)
        .template Integer<C>("Margin", &C::Margin, &C::SetMargin, -1)
        // Always stored: a new button starts with 1, so a stored 1 must come back as 1.
        .template Integer<C>("Spacing", &C::Spacing, &C::SetSpacing)
        .template Boolean<C>("Down", &C::Down, &C::SetDown, false);
    return table;
  }

  // The click: OnClick or the action.
  virtual void ButtonClick() = 0;
  bool Hot() const { return FHot; }
  // The morph between the normal and the active look, 0 .. 1 in steps of 0.2.
  double MorphFactor() const { return FMorphStep / static_cast<double>(kMorphSteps); }

 protected:
  static constexpr int32_t kMorphSteps = 5;

  void Notification(TComponent* component, TOperation operation) override;
  void DrawSkinImage(TBitmap& bitmap) override { (void)bitmap; }
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  // The skinned face of one state.
  virtual void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) = 0;
  // The hooks onto each button's timers.
  virtual void StartRepeat() = 0;
  virtual void StopRepeat() = 0;
  virtual void StartAnimation(bool forward) = 0;
  virtual void StopAnimation() = 0;
  virtual void UpdateHighlight() = 0;

  bool SkinEffectsOn() const;
  virtual bool MorphingOn() const { return FLook.Morphing && SkinEffectsOn(); }
  // The rectangle of hover frame `frame` (from 1) of the animation picture.
  TRect FrameRect(int32_t frame) const;
  const TskButtonLook& Look() const { return FLook; }
  TskButtonLook& Look() { return FLook; }
  void SetFaceFont(TCanvas* canvas, bool skinned);
  TColor CaptionColour(bool down, bool mouseIn);
  // The picture of a face from the state's rectangle; answers the caption's rectangle. A face of
  // free size (UseSkinSize off, resize mode not 1) copies or stretches the state's picture onto
  // the whole bitmap, and its caption's rectangle grows with it.
  TRect DrawFacePicture(TBitmap& bitmap, const TRect& stateRect);
  // The face partway between the normal and the active look, drawn onto `target`.
  void PaintMorph(TCanvas* target, int32_t width, int32_t height);
  // The glyph strip's cell for the state, with the caption, in R.
  void DrawGlyphAndCaption(TCanvas* canvas, const TRect& R, const std::string& caption, bool down, bool mouseIn,
                           bool pressed);
  void SetImageIndexValue(int32_t value) { FImageIndex = value; }
  void SetDownValue(bool value) { FDown = value; }
  void SetHot(bool value) { FHot = value; }
  int32_t MorphStep() const { return FMorphStep; }
  void SetMorphStep(int32_t value) { FMorphStep = value; }
  bool MousePressed() const { return FMousePressed; }
  void SetMousePressed(bool value) { FMousePressed = value; }

  // The left button went down on the button: it goes down (a grouped one clicks at once, an
  // ungrouped one starts repeating) or, when grouped and down already, remembers the press for
  // AllowAllUp.
  void PressDown(bool grouped);
  // The left button comes up, `over` the button or not: an ungrouped button goes up (clicking
  // when it was down and the mouse is over it); a grouped one only with AllowAllUp.
  void Release(bool grouped, bool over);
  // The mouse comes in while the button is to show it: down at once, or the hover steps.
  void ShowHover();

 private:
  TBitmap FGlyph;
  TskNumGlyphs FNumGlyphs = 1;
  TCustomImageList* FImageList = nullptr;
  int32_t FImageIndex = -1;
  TskButtonLayout FLayout = blGlyphLeft;
  int32_t FMargin = -1, FSpacing = 1;
  bool FDown = false, FHot = false, FMousePressed = false, FPressedWhileDown = false;
  int32_t FMorphStep = 0;
  TskButtonLook FLook;
};

extern template class TskButtonControl<TskSkinCustomControl>;
extern template class TskButtonControl<TskGraphicSkinCustomControl>;
