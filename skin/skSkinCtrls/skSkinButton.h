// The skinned push button.
#pragma once

#include <cstdint>
#include <string>

#include "skin/skSkinCtrls/skButtonFace.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skUtils.h"

class TskLayerManager;

// The skinned push button: down state, radio groups (GroupIndex, AllowAllUp), repeat while held,
// default and cancel button of a dialog, the modal result given at every click, a glyph strip or
// image-list picture beside the caption, hover frames or a morph between the normal and the active
// look, and a glow frame where layered windows exist.
class TskSkinButton : public TskButtonControl<TskSkinCustomControl> {
 public:
  CLASS_INFO(TskSkinButton, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinButton(TComponent* owner);
  ~TskSkinButton() override;

  void SetImageIndex(int32_t value);
  void SetDown(bool value) override;
  int32_t GroupIndex() const { return FGroupIndex; }
  // A grouped button cannot take the focus.
  void SetGroupIndex(int32_t value);
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  bool CanFocused() const { return FCanFocused; }
  // TabStop follows.
  void SetCanFocused(bool value);
  bool AlwaysShowLayeredFrame = false;

  // The click: the modal result to the parent form (focusable buttons), then OnClick or the action.
  void ButtonClick() override;
  // The hover frame being shown, 0 when none.
  int32_t AnimationFrame() const { return FFrame; }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void PrepareSkinChange() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void CreateWnd() override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  enum : UINT_PTR { kRepeatTimer = 1, kMorphTimer = 2, kAnimationTimer = 3 };
  bool FocusedHere() const;
  // Down, and pressed for the eye: grouped, or hot, or focused while the mouse is up.
  bool DrawnDown() const;
  bool ChangesVisibly() const;
  void DrawCaption(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool pressed);
  void DrawPicture(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool imagePressed, bool glyphPressed);
  void UpdateHighlight() override;
  void MorphTick();
  void StartAnimation(bool forward) override;
  void StopAnimation() override;
  void AnimationTick();
  void StartRepeat() override;
  void StopRepeat() override;
  void RepeatTick();
  void MouseEntered();
  void MouseLeft();
  void ShowGlowFrame();
  void HideGlowFrame();
  bool GlowPictures(TBitmap& picture, TBitmap& mask);
  void StartTimer(UINT_PTR id, uint32_t milliseconds);
  void StopTimer(UINT_PTR id);

  int32_t FGroupIndex = 0;
  bool FDefault = false;
  bool FCanFocused = true;
  TskLayerManager* FGlow = nullptr;
  // Timers: bit i set while timer i runs.
  uint32_t FTimers = 0;
  bool FRepeatFirstTick = false;
  int32_t FFrame = 0;
  bool FAnimationForward = true;
  bool FDefaultActive = false, FTakingFocus = false, FMouseInside = false;
  // The description's copies the speed button has not.
  TRect FFocusedRect{};
  bool FShowFocus = false;
  int32_t FGlowPicture = -1, FGlowMask = -1, FGlowLeft = 0, FGlowRight = 0, FGlowTop = 0, FGlowBottom = 0,
          FGlowShowX = 0, FGlowShowY = 0, FGlowAlpha = 255;
};
