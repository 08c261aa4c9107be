// The skinned scroll bar.
#pragma once

#include <cstdint>

#include "skin/skSkinCtrls/skSkinControl.h"

// ---- the scroll bar ---------------------------------------------------------------------------

// A scroll bar drawn by the skin engine: two arrow buttons and a thumb in a track, its own Min,
// Max, Position and PageSize, buttons, paging, dragging, keys and wheel, held steps repeated
// (the second after 550 ms, then every 50 ms). Lists and views drive it in place of a native bar.
class TskSkinScrollBar : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinScrollBar, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinScrollBar(TComponent* owner);
  ~TskSkinScrollBar() override;

  // The three parts: the thumb, the up button (right or bottom), the down button (left or top).
  enum : int32_t { kThumb = 0, kUpButton = 1, kDownButton = 2 };

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind value);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t value);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t value);
  int32_t Position() const { return FPosition; }
  // Clamped to Min .. the highest position; OnChange fires when it moved.
  void SetPosition(int32_t value);
  int32_t PageSize() const { return FPageSize; }
  // Refused when the page does not fit beside the position.
  void SetPageSize(int32_t value);
  int32_t SmallChange = 1, LargeChange = 1;
  bool Both() const { return FBoth; }
  void SetBoth(bool value);
  int32_t BothMarkerWidth() const { return FBothMarkerWidth; }
  void SetBothMarkerWidth(int32_t value);
  std::string BothSkinDataName = "bothhscrollbar";
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  TNotifyEvent OnChange, OnLastChange, OnUpButtonClick, OnDownButtonClick, OnPageUp, OnPageDown;

  // Stores all four without OnChange.
  void SetRange(int32_t min, int32_t max, int32_t position, int32_t pageSize);
  // The highest position: Max, or Max - PageSize + 1 with a page.
  int32_t HighestPosition() const { return FPageSize == 0 ? FMax : FMax - FPageSize + 1; }
  // Geometry as last worked out (control coordinates).
  TRect PartRect(int32_t part) const { return FParts[part].R; }
  TRect TrackRect() const { return FTrackRect; }
  int32_t ThumbMin() const { return FThumbMin; }
  int32_t ThumbMax() const { return FThumbMax; }
  int32_t TimerMode() const { return FTimerMode; }
  // Works the parts out from the current values.
  void CalcRects();

  void LookUpSkinIndex() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;

 private:
  struct TPart {
    TRect R{};
    bool MouseIn = false, Down = false;
  };
  bool Vertical() const { return FKind == sbVertical; }
  int32_t PartAt(int32_t x, int32_t y) const;
  void ButtonDown(int32_t part, int32_t x, int32_t y);
  void ButtonUp(int32_t part);
  void TestActive(int32_t x, int32_t y);
  void PartMouseEnter(int32_t part);
  void PartMouseLeave(int32_t part);
  int32_t PositionFromOffset(int32_t offset);
  void StartTimer(uint32_t milliseconds);
  void StopTimer();
  void TimerTick();
  void StepUp();
  void StepDown();
  void DrawPart(TCanvas* canvas, int32_t part);
  void ThumbGeometry(int32_t trackLength, int32_t minLength, int32_t fixedLength, bool pageOneWhenFull);

  TScrollBarKind FKind = sbHorizontal;
  int32_t FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
  bool FBoth = false;
  int32_t FBothMarkerWidth = 19;
  bool FCanFocused = false;
  TPart FParts[3];
  int32_t FActivePart = -1, FOldActivePart = -1, FDownPart = -1, FTimerMode = 0;
  bool FFirstTick = false, FMousePressed = false, FDragging = false, FTimerOn = false;
  int32_t FDragStart = 0, FDragOffset = 0, FThumbMin = 0, FThumbMax = 0, FThumbOffset = 0;
  TRect FTrackRect{};
  TPoint FLastMouse{};
  std::string FSavedSkinDataName;
  // The description's copies.
  TRect FTrackArea{}, FUpButtonRect{}, FActiveUpButtonRect{}, FDownUpButtonRect{}, FDownButtonRect{},
      FActiveDownButtonRect{}, FDownDownButtonRect{}, FThumbRect{}, FActiveThumbRect{}, FDownThumbRect{};
  int32_t FThumbOffset1 = 0, FThumbOffset2 = 0;
  bool FThumbTransparent = false;
  TColor FThumbTransparentColor = 0;
  bool FThumbStretchEffect = false;
  int32_t FThumbMinSize = 0, FThumbMinPageSize = 0;
  TRect FGlyphRect{}, FActiveGlyphRect{}, FDownGlyphRect{};
  bool FGlyphTransparent = false;
  TColor FGlyphTransparentColor = 0;
};
