// The track bar: a thumb moved along a scale between Min and Max.
#pragma once

#include <cstdint>

#include "platform/classlib/Controls.h"
#include "platform/classlib/RangePosition.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// OnChange runs whenever the user moves the thumb (keys or mouse) and when Position is set
// to another value.
class TTrackBar : public TWinControl, public TRangePosition {
 public:
  CLASS_INFO(TTrackBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TTrackBar(TComponent* owner);

  void SetMin(int32_t v);
  void SetMax(int32_t v);
  void SetPosition(int32_t v);
  int32_t Frequency() const { return FFrequency; }
  void SetFrequency(int32_t v);
  int32_t LineSize() const { return FLineSize; }
  void SetLineSize(int32_t v);
  int32_t PageSize() const { return FPageSize; }
  void SetPageSize(int32_t v);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark v);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle v);
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Changed() override;

 private:
  void SetRange(int32_t min, int32_t max);

  int32_t FFrequency = 1, FLineSize = 1, FPageSize = 2;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
};
