// The skinned panel and the panel that hands its client area to the program's painting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ExtCtrls.h"
#include "skin/skSkinCtrls/skCaptionGlyph.h"
#include "skin/skSkinCtrls/skSkinControl.h"

// ---- the skinned panel -------------------------------------------------------------------------

// Scoped: the class library's panel bevels use some of the same names.
enum class TskSkinBorderStyle { bvFrame, bvRaised, bvLowered, bvNone };
enum TskImagePosition { skipDefault, skipLeft };
using TskPaintPanelEvent = TEvent<void(TCanvas* Cnvs, TRect R)>;

// The skinned container: a plain caption band or skin caption with a picture, a check mark that
// enables its children, a roll-up arrow that collapses it to its caption, transparent looks over
// the parent's background (with a thin border, or as a group box), a background picture.
class TskSkinPanel : public TskSkinCustomControl, public TskCaptionGlyph {
 public:
  CLASS_INFO(TskSkinPanel, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinPanel(TComponent* owner);

  TskSkinBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TskSkinBorderStyle value);
  bool CaptionMode() const { return FCaptionMode; }
  virtual void SetCaptionMode(bool value);
  int32_t DefaultCaptionHeight() const { return FDefaultCaptionHeight; }
  virtual void SetDefaultCaptionHeight(int32_t value);
  TAlignment DefaultAlignment() const { return FDefaultAlignment; }
  void SetDefaultAlignment(TAlignment value);
  bool RibbonStyle() const { return FRibbonStyle; }
  void SetRibbonStyle(bool value);
  bool CheckedMode() const { return FCheckedMode; }
  void SetCheckedMode(bool value);
  bool Checked() const { return FChecked; }
  // In CheckedMode with AutoEnabledControls the children follow; OnChecked fires every time.
  void SetChecked(bool value);
  bool AutoEnabledControls = true;
  bool RollUpMode() const { return FRollUpMode; }
  // Off while collapsed expands the panel first.
  void SetRollUpMode(bool value);
  bool RollUpState() const { return FRollUpState; }
  // In RollUpMode collapses the panel to its caption or expands it again.
  void SetRollUpState(bool value);
  // The full height while collapsed; -1 otherwise.
  int32_t RealHeight = -1;
  TCustomImageList* CaptionImageList() const { return FCaptionImageList; }
  void SetCaptionImageList(TCustomImageList* value) { SetReference(FCaptionImageList, value); }
  int32_t CaptionImageIndex() const { return FCaptionImageIndex; }
  void SetCaptionImageIndex(int32_t value);
  TskImagePosition ImagePosition() const { return FImagePosition; }
  void SetImagePosition(TskImagePosition value);
  bool TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(bool value);
  TNotifyEvent OnChecked, OnChangeRollUpState;

  // The whole control through AdjustClientRect: where the children lie.
  TRect AdjustedClientArea();
  // Where this panel centres its controls vertically, when it does (a tool bar with
  // AdjustControls on); a plain panel does not.
  virtual bool ControlsCentringArea(TRect& area) {
    (void)area;
    return false;
  }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void AdjustClientRect(TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void ParentBackgroundChanged() override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Refused while rolling up or down: the caption height or the saved height rules then.
  bool CanAutoSize(int32_t& newWidth, int32_t& newHeight) override;
  // After the panel's image is drawn (and in the transparent looks): a hook for the paint panel.
  virtual void DoPanelPaint(TCanvas* canvas) { (void)canvas; }
  // Where a caption click counts: the skinned caption area, or the plain band.
  TRect CaptionHitArea() const;
  int32_t CaptionWidth(TCanvas* canvas) const;

 private:
  void CaptionGlyphChanged() override { Repaint(); }
  // The caption's font on the canvas: the description's with UseSkinFont, else DefaultFont.
  void SelectCaptionFont(TCanvas* canvas);
  struct TPicture {
    int32_t Width = 0, Height = 0;
  };
  TPicture CaptionPicture() const;
  void DrawCaptionPicture(TCanvas* canvas, int32_t x, int32_t y);
  void DrawCaption(TBitmap& image);
  void DrawTransparent(bool groupBox);
  void FillFromPicture(TBitmap* picture, const TRect& piece, bool clientPiece);
  void ApplyRollUp(bool collapse);
  void HideChildren();
  void ShowChildren();
  void SaveConstraints();
  void RestoreConstraints();

  TskSkinBorderStyle FBorderStyle = TskSkinBorderStyle::bvFrame;
  bool FCaptionMode = false;
  int32_t FDefaultCaptionHeight = 22;
  TAlignment FDefaultAlignment = taLeftJustify;
  bool FRibbonStyle = false, FCheckedMode = false, FChecked = false, FRollUpMode = false, FRollUpState = false;
  TCustomImageList* FCaptionImageList = nullptr;
  int32_t FCaptionImageIndex = -1;
  TskImagePosition FImagePosition = skipDefault;
  bool FTransparentMode = false;
  bool FInRollUp = false;
  int32_t FSavedMaxWidth = 0, FSavedMinWidth = 0, FSavedMaxHeight = 0, FSavedMinHeight = 0;
  TRect FCaptionArea{};
  // The panel description's copies.
  TRect FCaptionRect{};
  TAlignment FAlignment = taLeftJustify;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0;
  int32_t FBgPictureIndex = -1;
  TRect FCheckImageRect{}, FUncheckImageRect{}, FMarkFrameRect{}, FFrameRect{}, FFrameTextRect{};
  int32_t FFrameLeftOffset = 0, FFrameRightOffset = 0;
};

// A panel that hands its client area to OnPanelPaint after each paint of its image.
class TskSkinPaintPanel : public TskSkinPanel {
 public:
  CLASS_INFO(TskSkinPaintPanel, TskSkinPanel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinPaintPanel(TComponent* owner);
  TskPaintPanelEvent OnPanelPaint;

 protected:
  void DoPanelPaint(TCanvas* canvas) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void Dispatch(TMessage& message) override;
};
