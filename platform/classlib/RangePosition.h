// A position between a least and a greatest value, as the track bar, the progress bar and the
// scroll bar keep it: read alike by each, while each control sets it its own way (clamping,
// loading from form data, telling its window).
#pragma once

#include <cstdint>

class TRangePosition {
 public:
  int32_t Min() const { return FMin; }
  int32_t Max() const { return FMax; }
  int32_t Position() const { return FPosition; }

 protected:
  constexpr TRangePosition(int32_t min, int32_t max) : FMin(min), FMax(max) {}

  int32_t FMin, FMax, FPosition = 0;
};
