// The skinned track bar.
#pragma once

#include <cstdint>

#include "skin/skSkinCtrls/skSkinControl.h"

enum TskSliderOrientation { soHorizontal, soVertical };
enum TskSliderOption { soShowFocus, soShowPoints, soSmooth, soRulerOpaque, soThumbOpaque };
using TskSliderOptions = uint32_t;  // bit i = TskSliderOption i

// A track bar: a ruler, a thumb sliding along it over MinValue .. MaxValue and tick marks below
// it, drawn from the skin's "slider" (ruler widened with its fixed edges, the thumb's two states
// side by side) or from built-in pictures. Without soSmooth the user's moves snap to multiples
// of Increment from MinValue; Increment is also the step of the keys, of paging (a press on the
// ruler beside the thumb, repeated every 400 ms) and of the ticks. OnChanged ends a user action.
class TskSkinSlider : public TskSkinControl {
 public:
  CLASS_INFO(TskSkinSlider, TskSkinControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSlider(TComponent* owner);
  ~TskSkinSlider() override;

  int32_t Value() const { return FValue; }
  void SetValue(int32_t value);
  int32_t MinValue() const { return FMinValue; }
  void SetMinValue(int32_t value) {
    if (value != FMinValue) SetRange(value, FMaxValue);
  }
  int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int32_t value) {
    if (value != FMaxValue) SetRange(FMinValue, value);
  }
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t value);
  TskSliderOptions Options() const { return FOptions; }
  void SetOptions(TskSliderOptions value);
  TskSliderOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TskSliderOrientation value);
  bool UseSkinThumb = true;
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // The plain look's pictures: 0 horizontal thumb, 1 horizontal ruler, 2 vertical thumb,
  // 3 vertical ruler. A bitmap given replaces the built-in picture; nullptr brings it back.
  TBitmap* Image(int32_t index) { return &FImages[static_cast<size_t>(index)]; }
  void SetImage(int32_t index, TBitmap* value);
  // Bit i: picture i was given by the user.
  uint8_t UserImages() const { return FUserImages; }
  // The states side by side in a plain thumb picture, 1 or 2.
  int32_t NumThumbStates() const { return FNumThumbStates; }
  void SetNumThumbStates(int32_t value);
  // The fixed end pieces of a plain ruler picture; kept below half the picture's length.
  int32_t EdgeSize() const { return FEdgeSize; }
  void SetEdgeSize(int32_t value);
  TNotifyEvent OnChange, OnChanged;
  // When set, draws the tick marks on the slider's Canvas in place of its own (with soShowPoints).
  TNotifyEvent OnDrawPoints;

  // The geometry as laid out for the current size.
  TPoint RulerPoint() const { return FRulerPoint; }
  SIZE RulerSize() const { return {FRuler.Width(), FRuler.Height()}; }
  TRect ThumbRect() const { return FThumbRect; }
  TRect TickArea() const { return FTickArea; }
  int32_t TrackLength() const;
  int32_t ValueToPos(int32_t value) const;
  int32_t PosToValue(int32_t position) const;
  // The tick values and lengths DrawTicks draws for a step: (value, length) pairs.
  std::vector<std::pair<int32_t, int32_t>> Ticks(int32_t step, int32_t middle, int32_t end) const;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

 protected:
  void Dispatch(TMessage& message) override;
  void Paint() override;
  // The pictures read from form data are laid out once everything is read.
  void Loaded() override;
  // Form data keeps UserImages, the set of pictures given by the user (one byte); the pictures
  // themselves are published and stored only while they are the user's.
  void DefineProperties(TFiler* filer) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  virtual void Change();
  void Changed() override;
  // Whether the mouse and the keys may change the value.
  virtual bool AllowUserChange() { return true; }
  // The area the geometry is laid out in. It is the window's own client rectangle, which already
  // has the new size when WM_SIZE comes (the control's bounds follow only afterwards).
  virtual TRect GetSliderRect() const { return ClientRect(); }
  // The value a copy of the slider shows (painted as a transparent neighbour's background).
  virtual int32_t GetValue() const { return FValue; }
  // Ruler, thumb and tick area for the current size, orientation and pictures; the thumb then
  // stands at the value.
  virtual void UpdateGeometry();
  // Run after MinValue or MaxValue changed.
  virtual void RangeChanged() {}
  // A press, move and release that grabbed the thumb.
  virtual void ThumbMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void ThumbMouseMove(TShiftState shift, int x, int y);
  virtual void ThumbMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The tick marks, on the control's canvas, every `step` (or a multiple of it that leaves four
  // pixels between them); `end` long at both ends, `middle` between.
  virtual void DrawTicks(int32_t step, int32_t middle, int32_t end);
  // 1 MinValue, 2 MaxValue, 3 up, 4 down.
  void StepValue(int32_t kind);

 private:
  void SetRange(int32_t min, int32_t max);
  bool Horizontal() const { return FOrientation == soHorizontal; }
  bool SkinThumb() const { return SkinIndex() != -1 && UseSkinThumb; }
  SIZE ThumbSize() const;
  void BuildRuler();
  int32_t Snap(int32_t position) const;
  void MoveThumb(int32_t position);
  void PlaceThumb();
  void PagingStep();
  void EndPaging();
  void DrawThumb(TCanvas* canvas, TPoint at, bool second);

  int32_t FValue = 0, FMinValue = 0, FMaxValue = 100, FIncrement = 10;
  TskSliderOptions FOptions = (1u << soShowFocus) | (1u << soShowPoints) | (1u << soSmooth);
  TskSliderOrientation FOrientation = soHorizontal;
  bool FTransparent = false;
  int32_t FEdgeSize = 2, FNumThumbStates = 2;
  TBitmap FImages[4];  // horizontal thumb, horizontal ruler, vertical thumb, vertical ruler
  uint8_t FUserImages = 0;
  TBitmap FRuler;
  TPoint FRulerPoint{};
  TRect FThumbRect{}, FTickArea{};
  bool FThumbPressed = false, FDragging = false, FPaging = false, FTimerOn = false;
  int32_t FDragOffset = 0, FPagingDirection = 0;
  TPoint FLastPoint{};
  // The skin's copies.
  TRect FHRulerRect{}, FHThumbRect{}, FVRulerRect{}, FVThumbRect{};
  int32_t FSkinEdgeSize = 0;
  TColor FBgColor = 0, FPointsColor = 0;
  TBitmap* FPicture = nullptr;
};
