// The skinned check box and radio button, one class for both.
#pragma once

#include <cstdint>
#include <string>

#include "skin/skSkinCtrls/skButtonFace.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skUtils.h"

// ---- check and radio boxes ---------------------------------------------------------------------

// One class for check boxes and radio buttons: a three-state value, radio groups among siblings,
// a flat look over the parent's background (the default) or the framed look of the skin with a
// fade between its normal and hot picture.
class TskSkinCheckRadioBox : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinCheckRadioBox, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinCheckRadioBox(TComponent* owner);
  ~TskSkinCheckRadioBox() override;

  bool Radio() const { return FRadio; }
  void SetRadio(bool value);
  bool Checked() const { return FChecked; }
  // OnClick fires for a check box at every assignment, for a radio button when it becomes checked.
  virtual void SetChecked(bool value);
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value);
  int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int32_t value) { FGroupIndex = value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  bool UseSkinFontColor = true;
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  // The fade between the normal and the hot look, 0 .. 1 in steps of 0.2.
  double FadeLevel() const { return FFadeStep / 5.0; }
  bool MouseIn() const { return FMouseIn; }

  virtual void Toggle();
  // A radio button with a GroupIndex groups with its siblings of that index, for the keyboard too.
  bool InRadioGroupWith(const TWinControl& other) const override;
  bool RadioChecked() const override { return FChecked; }
  void CheckRadio() override { Toggle(); }
  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void ParentBackgroundChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  bool Hot() const;
  bool MorphingActive() const;
  void UncheckGroup();
  void StartFade();
  void FadeTick();
  void DrawState(TBitmap& bitmap, const TRect& skinRect, bool hot);
  void DrawFlat(TBitmap& image, bool skinned);
  void DrawMark(TCanvas* canvas, const TRect& box);
  // The check picture for the state (skinned looks) and whether it is the grayed one.
  TRect CheckPiece(bool& grayed) const;
  void DrawCheckPiece(TCanvas* canvas, int32_t x, int32_t y);
  void DrawFocusFrame(TCanvas* canvas, const TRect& text, const TRect& wrapped, const TRect& picture, bool wrap);
  void SetCaptionFont(TCanvas* canvas, bool skinned) {
    FFont.Apply(canvas->Font(), skinned, UseSkinFont, DefaultFont(), SkinData());
  }

  bool FRadio = false, FChecked = false;
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  int32_t FGroupIndex = 0;
  bool FFlat = true, FWordWrap = false;
  TCustomImageList* FImages = nullptr;
  int32_t FImageIndex = 0;
  bool FCanFocused = true;
  bool FMouseIn = false, FTakingFocus = false;
  int32_t FFadeStep = 0;
  bool FFading = false;
  TRect FCheckImagePlace{}, FTextPlace{};
  // The description's copies.
  TskFaceFont FFont;
  TColor FFontColor = 0, FActiveFontColor = 0, FUnenabledFontColor = 0, FFrameFontColor = 0;
  TRect FActiveSkinRect{}, FCheckImageArea{}, FTextArea{};
  TRect FCheckImageRect{}, FUncheckImageRect{}, FActiveCheckImageRect{}, FActiveUncheckImageRect{};
  TRect FUnenabledCheckImageRect{}, FUnenabledUncheckImageRect{}, FGrayedCheckImageRect{},
      FActiveGrayedCheckImageRect{};
  bool FMorphing = false;
  TskSkinMorphKind FMorphKind = mkDefault;
};
