#include "platform/gdi/Scan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace gdi {

std::vector<TFPoint> ToFPoints(const POINT* points, int count) {
  std::vector<TFPoint> out;
  for (int i = 0; i < count; ++i)
    out.push_back(TFPoint{static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
  return out;
}

RECT NormalRect(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

namespace {

struct TCrossing {
  double X;
  int Direction;
};

// Adds [x0, x1) of row y, cut to the limit's columns.
void AddSpan(std::vector<TSpan>& spans, int y, int x0, int x1, const RECT& limit) {
  x0 = std::max<int>(x0, limit.left);
  x1 = std::min<int>(x1, limit.right);
  if (x0 < x1) spans.push_back(TSpan{y, x0, x1});
}

// First pixel whose centre lies at or right of x.
int FirstCentreAtOrAfter(double x) { return static_cast<int>(std::ceil(x - 0.5 - 1e-9)); }

}  // namespace

std::vector<TSpan> PolygonSpans(const std::vector<std::vector<TFPoint>>& outlines, int fillMode, const RECT& limit) {
  double minY = 1e18, maxY = -1e18;
  for (const auto& outline : outlines)
    for (const TFPoint& p : outline) {
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
  std::vector<TSpan> spans;
  if (minY > maxY) return spans;
  const int y0 = static_cast<int>(std::max<double>(std::floor(minY - 0.5), limit.top));
  const int y1 = static_cast<int>(std::min<double>(std::ceil(maxY), limit.bottom - 1));
  std::vector<TCrossing> crossings;
  for (int y = y0; y <= y1; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (const auto& outline : outlines) {
      for (size_t i = 0; i < outline.size(); ++i) {
        const TFPoint& a = outline[i];
        const TFPoint& b = outline[(i + 1) % outline.size()];
        if (a.Y == b.Y) continue;
        const bool down = a.Y < b.Y;
        const double top = down ? a.Y : b.Y, bottom = down ? b.Y : a.Y;
        if (yc < top || yc >= bottom) continue;
        crossings.push_back(TCrossing{a.X + (yc - a.Y) * (b.X - a.X) / (b.Y - a.Y), down ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end(), [](const TCrossing& p, const TCrossing& q) { return p.X < q.X; });
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += fillMode == WINDING ? crossings[i].Direction : 1;
      const bool inside = fillMode == WINDING ? winding != 0 : (winding % 2) != 0;
      if (!inside) continue;
      AddSpan(spans, y, FirstCentreAtOrAfter(std::max<double>(crossings[i].X, limit.left - 1)),
              FirstCentreAtOrAfter(std::min<double>(crossings[i + 1].X, limit.right + 1)), limit);
    }
  }
  return spans;
}

namespace {

// Whether the pixel centre at doubled offsets (dx, dy) from the centre lies inside the ellipse
// whose doubled radii are the box sides a and b. Exact in 64-bit integers, so no row depends
// on floating-point rounding.
bool InsideEllipse(int64_t dx, int64_t dy, int64_t a, int64_t b) {
  using Wide = __int128;
  return Wide{dx * dx} * (b * b) + Wide{dy * dy} * (a * a) <= Wide{a * a} * (b * b);
}

constexpr int64_t LargestBox = int64_t{1} << 30;

// Pixels of row y inside the ellipse of the box: [x0, x1), empty when x0 >= x1.
std::pair<int, int> EllipseRow(const RECT& box, int y) {
  const int64_t a = int64_t{box.right} - box.left, b = int64_t{box.bottom} - box.top;
  const int64_t dy = 2 * int64_t{y} + 1 - box.top - box.bottom;
  const int64_t cx2 = int64_t{box.left} + box.right;  // doubled centre
  auto inside = [&](int64_t x) { return InsideEllipse(2 * x + 1 - cx2, dy, a, b); };
  // The pixel whose centre is nearest the centre line, on its left (floor of (cx2 - 1) / 2).
  int64_t hi = (cx2 - 1) >= 0 ? (cx2 - 1) / 2 : -((-(cx2 - 1) + 1) / 2);
  if (!inside(hi)) return {0, 0};
  int64_t lo = box.left;
  while (lo < hi) {  // leftmost inside pixel; inside-ness only grows towards the centre
    const int64_t m = lo + (hi - lo) / 2;
    if (inside(m)) {
      hi = m;
    } else {
      lo = m + 1;
    }
  }
  return {static_cast<int>(lo), static_cast<int>(cx2 - lo)};  // the right end mirrors the left
}

}  // namespace

std::vector<TSpan> EllipseSpans(const RECT& box, const RECT& limit) {
  std::vector<TSpan> spans;
  const int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
  if (w <= 0 || h <= 0 || w >= LargestBox || h >= LargestBox) return spans;
  for (int y = std::max(box.top, limit.top); y < std::min(box.bottom, limit.bottom); ++y) {
    auto [x0, x1] = EllipseRow(box, y);
    AddSpan(spans, y, x0, x1, limit);
  }
  return spans;
}

std::vector<TSpan> RectSpans(const RECT& box, const RECT& limit) {
  std::vector<TSpan> spans;
  for (int y = std::max(box.top, limit.top); y < std::min(box.bottom, limit.bottom); ++y)
    AddSpan(spans, y, box.left, box.right, limit);
  return spans;
}

std::vector<TSpan> RoundRectSpans(const RECT& box, int cornerWidth, int cornerHeight, const RECT& limit) {
  std::vector<TSpan> spans;
  if (box.right <= box.left || box.bottom <= box.top) return spans;
  const int64_t w = std::min<int64_t>(std::abs(int64_t{cornerWidth}), int64_t{box.right} - box.left);
  const int64_t h = std::min<int64_t>(std::abs(int64_t{cornerHeight}), int64_t{box.bottom} - box.top);
  if (w < 2 || h < 2 || w >= LargestBox || h >= LargestBox) return RectSpans(box, limit);
  // The corner ellipse's rows: its upper half serves the top corners, its lower half the
  // bottom ones; each side of the ellipse row is moved out to its corner.
  const RECT corner{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  for (int y = std::max(box.top, limit.top); y < std::min(box.bottom, limit.bottom); ++y) {
    int64_t cy;  // row of the corner ellipse; the straight middle part has none
    if (2 * (int64_t{y} - box.top) + 1 < h) {
      cy = int64_t{y} - box.top;
    } else if (2 * (int64_t{box.bottom} - 1 - y) + 1 < h) {
      cy = h - (int64_t{box.bottom} - y);
    } else {
      AddSpan(spans, y, box.left, box.right, limit);
      continue;
    }
    auto [x0, x1] = EllipseRow(corner, static_cast<int>(cy));
    if (x0 < x1) AddSpan(spans, y, box.left + x0, static_cast<int>(box.right - (w - x1)), limit);
  }
  return spans;
}

std::vector<TSpan> BoundarySpans(const std::vector<TSpan>& shape) {
  std::map<int, std::pair<int, int>> rows;
  for (const TSpan& s : shape) rows[s.Y] = {s.X0, s.X1};
  std::vector<TSpan> out;
  for (const TSpan& s : shape) {
    auto above = rows.find(s.Y - 1), below = rows.find(s.Y + 1);
    int inner0 = s.X0 + 1, inner1 = s.X1 - 1;
    if (above == rows.end() || below == rows.end()) {
      inner0 = inner1;  // first and last rows are all boundary
    } else {
      inner0 = std::max({inner0, above->second.first, below->second.first});
      inner1 = std::min({inner1, above->second.second, below->second.second});
    }
    if (inner0 >= inner1) {
      out.push_back(s);
    } else {
      if (s.X0 < inner0) out.push_back(TSpan{s.Y, s.X0, inner0});
      if (inner1 < s.X1) out.push_back(TSpan{s.Y, inner1, s.X1});
    }
  }
  return out;
}

std::vector<TSpan> SubtractSpans(const std::vector<TSpan>& shape, const std::vector<TSpan>& hole) {
  const TRegionShape result =
      TRegionShape::Combine(TRegionShape::FromSpans(shape), TRegionShape::FromSpans(hole), RGN_DIFF);
  std::vector<TSpan> out;
  for (const RECT& r : result.Rects())
    for (int y = r.top; y < r.bottom; ++y) out.push_back(TSpan{y, r.left, r.right});
  return out;
}

}  // namespace gdi
