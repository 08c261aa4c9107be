// The parts of a bitmap drawn on since they were last taken: a few rectangles that together
// cover every pixel written through a device context. Window surfaces keep one, so that showing
// a window costs what was drawn on it, not the whole window. Other bitmaps do not track.
//
// Safe from several threads: a window's own thread draws while the window system's thread takes.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

class TDamage {
 public:
  // Starts (or stops) tracking; a bitmap that starts counts as drawn on all over.
  void Track(bool on, const RECT& whole);
  bool Tracking() const { return FTracking.load(std::memory_order_relaxed); }
  // A rectangle (right and bottom exclusive) drawn on.
  void Add(int left, int top, int right, int bottom) {
    if (Tracking() && left < right && top < bottom) AddTracked(RECT{left, top, right, bottom});
  }
  bool Empty() const;
  // The rectangles drawn on since the last call, at most kMaxRects of them; none afterwards.
  std::vector<RECT> Take();

  static constexpr size_t kMaxRects = 16;

 private:
  void AddTracked(const RECT& r);
  std::atomic<bool> FTracking{false};
  mutable std::mutex FMutex;
  std::vector<RECT> FRects;
};

}  // namespace gdi
