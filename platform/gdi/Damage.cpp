#include "platform/gdi/Damage.h"

#include <algorithm>
#include <cstdint>

namespace gdi {

namespace {

int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }
RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
bool Contains(const RECT& outer, const RECT& r) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

}  // namespace

void TDamage::Track(bool on, const RECT& whole) {
  std::lock_guard lock(FMutex);
  FTracking = on;
  FRects.clear();
  if (on && whole.left < whole.right && whole.top < whole.bottom) FRects.push_back(whole);
}

bool TDamage::Empty() const {
  std::lock_guard lock(FMutex);
  return FRects.empty();
}

void TDamage::AddTracked(const RECT& r) {
  std::lock_guard lock(FMutex);
  for (auto it = FRects.rbegin(); it != FRects.rend(); ++it)
    if (Contains(*it, r)) return;
  // Drawing goes row by row: a row next to the last rectangle grows it, as long as the growth
  // covers little that was not drawn.
  if (!FRects.empty()) {
    RECT& last = FRects.back();
    const RECT u = Union(last, r);
    if (Area(u) <= (Area(last) + Area(r)) * 5 / 4 + 64) {
      last = u;
      return;
    }
  }
  if (FRects.size() < kMaxRects) {
    FRects.push_back(r);
    return;
  }
  // Full: the rectangle joins the one it grows least.
  auto best = FRects.begin();
  int64_t growth = INT64_MAX;
  for (auto it = FRects.begin(); it != FRects.end(); ++it) {
    const int64_t g = Area(Union(*it, r)) - Area(*it);
    if (g < growth) {
      growth = g;
      best = it;
    }
  }
  *best = Union(*best, r);
}

std::vector<RECT> TDamage::Take() {
  std::lock_guard lock(FMutex);
  std::vector<RECT> taken;
  taken.swap(FRects);
  return taken;
}

}  // namespace gdi
