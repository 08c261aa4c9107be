// The progress bar: how far a task has come between Min and Max.
#pragma once

#include <cstdint>

#include "platform/classlib/Controls.h"
#include "platform/classlib/RangePosition.h"

// Declares a progress bar whose range and position come from TRangePosition and whose step,
// smoothness and direction are its own, mirrored to a system window once that exists.
enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl, public TRangePosition {
 public:
  CLASS_INFO(TProgressBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TProgressBar(TComponent* owner);
  void SetMin(int32_t v);
  void SetMax(int32_t v);
  void SetPosition(int32_t v);
  int32_t Step() const { return FStep; }
  void SetStep(int32_t v);
  // Creates the window if need be, since the window does the stepping.
  void StepIt();
  void StepBy(int32_t delta);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool v);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

 private:
  // Refreshes FPosition from the window; without one the field stands.
  void ReadPosition();

  int32_t FStep = 10;
  bool FSmooth = false;
  TProgressBarOrientation FOrientation = pbHorizontal;
};
