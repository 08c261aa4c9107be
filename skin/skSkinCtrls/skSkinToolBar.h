// The skinned tool bar and status bar: panels that line up and size what they hold.
#pragma once

#include <cstdint>

#include "platform/classlib/ImgList.h"
#include "skin/skSkinCtrls/skSkinPanel.h"

// A panel holding speed buttons and other controls in a row, centred vertically; with CanScroll
// two 12-pixel buttons in the non-client area scroll the content when it is wider than the bar.
class TskSkinToolBar : public TskSkinPanel {
 public:
  CLASS_INFO(TskSkinToolBar, TskSkinPanel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinToolBar(TComponent* owner);
  ~TskSkinToolBar() override;

  bool AdjustControls = true;
  bool CanScroll = false;
  bool HotScroll = false;
  int32_t ScrollOffset() const { return FScrollOffset; }
  // Negative values are ignored.
  void SetScrollOffset(int32_t value);
  int32_t ScrollTimerInterval() const { return FScrollTimerInterval; }
  // Values below 1 are ignored.
  void SetScrollTimerInterval(int32_t value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool value);
  bool AutoShowHideCaptions = false;
  int32_t WidthWithCaptions = 0, WidthWithoutCaptions = 0;
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* value) { SetReference(FHotImages, value); }
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* value) { SetReference(FDisabledImages, value); }

  void SetSkinData(TskSkinData* value) override;
  void SetSkinDataName(const std::string& value) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  bool ControlsCentringArea(TRect& area) override;
  void LookUpSkinIndex() override;

  // Re-centres the children that are no skinned controls.
  void CenterChildren();
  void UpdateScrolling();
  bool ScrollButtonsShown() const { return FShowScrollButtons; }
  int32_t ScrollPos() const { return FScrollPos; }
  int32_t ContentRight() const { return FContentRight; }
  int32_t VisibleWidth() const { return FVisibleWidth; }
  int32_t GrowDelta() const { return FGrowDelta; }
  int32_t ScrollTimerMode() const { return FScrollTimerMode; }
  // One step left (-1) or right (1).
  void ScrollStep(int32_t direction);

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void AdjustClientRect(TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void DrawSkinImage(TBitmap& bitmap) override;

 private:
  struct TScrollButton {
    TRect R{};
    bool MouseIn = false, Down = false;
  };
  void SetScrollButtons(bool on);
  void ScrollContent(int32_t D);
  void RestartScrollTimer();
  void StopScrollTimer();
  void DrawScrollButton(TCanvas* canvas, int32_t index);
  void PaintNonClient();
  void LeaveScrollButtons();

  bool FShowCaptions = false, FFlat = false;
  int32_t FScrollOffset = 0, FScrollTimerInterval = 50;
  TCustomImageList *FImages = nullptr, *FHotImages = nullptr, *FDisabledImages = nullptr;
  int32_t FScrollPos = 0, FAppliedScrollPos = 0, FContentRight = 0, FVisibleWidth = 0, FGrowDelta = 0;
  int32_t FScrollTimerMode = 0;
  bool FShowScrollButtons = false, FTimerOn = false;
  TScrollButton FButtons[2];
  TskDataSkinButtonControl* FResizeButtonRecord = nullptr;
};

// A bottom-aligned panel with an optional size grip at its right end that answers the bottom-right
// sizing corner, so the window can be resized from it.
class TskSkinStatusBar : public TskSkinPanel {
 public:
  CLASS_INFO(TskSkinStatusBar, TskSkinPanel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinStatusBar(TComponent* owner);

  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool value);
  bool SizeGripVisible() const { return FSizeGripVisible; }
  // The skinned form hides the grip while maximized.
  void SetSizeGripVisible(bool value);
  // Window coordinates of the grip.
  TRect GripRect();
  bool GripCounts() const { return FSizeGrip && FSizeGripVisible; }

  void SetSkinData(TskSkinData* value) override;
  void LookUpSkinIndex() override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;

 private:
  void DrawGripLines(TCanvas* canvas, const TRect& R, TColor dark, TColor light);
  bool FSizeGrip = false, FSizeGripVisible = true;
  TRect FGripperRect{};
  bool FGripperTransparent = false;
  TColor FGripperTransparentColor = 0;
};
