// The skinned push button.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ImgList.h"
#include "skin/skSkinCtrls/skButtonFace.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skUtils.h"

class TskLayerManager;

// The skinned push button: down state, radio groups (GroupIndex, AllowAllUp), repeat while held,
// default and cancel button of a dialog, the modal result given at every click, a glyph strip or
// image-list picture beside the caption, hover frames or a morph between the normal and the active
// look, and a glow frame where layered windows exist.
class TskSkinButton : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinButton, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinButton(TComponent* owner);
  ~TskSkinButton() override;

  TBitmap* Glyph() { return &FGlyph; }
  void SetGlyph(TBitmap* value);
  TskNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TskNumGlyphs value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value) { SetReference(FImageList, value); }
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  TskButtonLayout Layout() const { return FLayout; }
  void SetLayout(TskButtonLayout value);
  int32_t Margin() const { return FMargin; }
  // Values below -1 are refused; -1 centres picture and caption.
  void SetMargin(int32_t value);
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value);
  bool Down() const { return FDown; }
  void SetDown(bool value);
  int32_t GroupIndex() const { return FGroupIndex; }
  // A grouped button cannot take the focus.
  void SetGroupIndex(int32_t value);
  bool AllowAllUp = false;
  bool RepeatMode = false;
  int32_t RepeatInterval = 100;
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  bool CanFocused() const { return FCanFocused; }
  // TabStop follows.
  void SetCanFocused(bool value);
  bool UseSkinSize = true;
  bool UseSkinFontColor = true;
  bool AlwaysShowLayeredFrame = false;
  TskButtonPaintEvent OnPaint;

  // The click: the modal result to the parent form (focusable buttons), then OnClick or the action.
  virtual void ButtonClick();
  bool Hot() const { return FHot; }
  // The morph between the normal and the active look, 0 .. 1 in steps of 0.2.
  double MorphFactor() const { return FMorphStep / 5.0; }
  // The hover frame being shown, 0 when none.
  int32_t AnimationFrame() const { return FFrame; }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void PrepareSkinChange() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override { (void)bitmap; }
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  virtual void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  enum : UINT_PTR { kRepeatTimer = 1, kMorphTimer = 2, kAnimationTimer = 3 };
  bool MorphingOn() const;
  bool SkinEffectsOn() const;
  bool FocusedHere() const;
  // Down, and pressed for the eye: grouped, or hot, or focused while the mouse is up.
  bool DrawnDown() const;
  bool ChangesVisibly() const;
  TRect FrameRect(int32_t frame) const;
  void DrawFreeSizeFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn);
  void DrawCaption(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool pressed);
  void SetFaceFont(TCanvas* canvas, bool skinned);
  void UpdateHighlight();
  void MorphTick();
  void StartAnimation(bool forward);
  void StopAnimation();
  void AnimationTick();
  void StartRepeat();
  void StopRepeat();
  void RepeatTick();
  void MouseEntered();
  void MouseLeft();
  void ShowGlowFrame();
  void HideGlowFrame();
  bool GlowPictures(TBitmap& picture, TBitmap& mask);
  void StartTimer(UINT_PTR id, uint32_t milliseconds);
  void StopTimer(UINT_PTR id);

  TBitmap FGlyph;
  TskNumGlyphs FNumGlyphs = 1;
  TCustomImageList* FImageList = nullptr;
  int32_t FImageIndex = -1;
  TskButtonLayout FLayout = blGlyphLeft;
  int32_t FMargin = -1, FSpacing = 1;
  bool FDown = false;
  int32_t FGroupIndex = 0;
  bool FDefault = false;
  bool FCanFocused = true;
  TskLayerManager* FGlow = nullptr;
  // Timers: bit i set while timer i runs.
  uint32_t FTimers = 0;
  bool FRepeatFirstTick = false;
  int32_t FFrame = 0;
  bool FAnimationForward = true;
  int32_t FMorphStep = 0;
  bool FHot = false, FDefaultActive = false, FPressedWhileDown = false, FTakingFocus = false, FMousePressed = false,
       FMouseInside = false;
  // The description's copies.
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FActiveFontColor = 0, FDownFontColor = 0, FDisabledFontColor = 0;
  TRect FNormalRect{}, FActiveRect{}, FDownRect{}, FDisabledRect{}, FFocusedRect{}, FAnimateRect{};
  int32_t FFrameCount = 0, FAnimateInterval = 25;
  bool FMorphing = false;
  TskSkinMorphKind FMorphKind = mkDefault;
  bool FShowFocus = false;
  int32_t FGlowPicture = -1, FGlowMask = -1, FGlowLeft = 0, FGlowRight = 0, FGlowTop = 0, FGlowBottom = 0,
          FGlowShowX = 0, FGlowShowY = 0, FGlowAlpha = 255;
};
