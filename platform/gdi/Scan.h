// Scan conversion shared by the shape drawing and the region constructors: which pixels a
// filled polygon, ellipse or rounded rectangle covers. Internal to the drawing layer.
//
// Pixel rules:
// - A polygon covers the pixels whose centre lies inside it (vertices at pixel centres would
//   be (x + 0.5, y + 0.5); integer vertices lie on pixel corners), so a rectangle's polygon
//   (0,0)-(4,0)-(4,4)-(0,4) covers pixels 0..3 in both directions.
// - An ellipse in the box (l, t, r, b) covers the pixels whose centre lies inside the ellipse
//   inscribed in that box; it touches the box at columns l and r - 1 and rows t and b - 1.
// - A rounded rectangle is its box with each corner cut along the quarter of the ellipse of
//   the corner size placed in that corner.
#pragma once

#include <vector>

#include "platform/gdi/Region.h"

namespace gdi {

struct TFPoint {
  double X = 0;
  double Y = 0;
};

std::vector<TFPoint> ToFPoints(const POINT* points, int count);
RECT NormalRect(const RECT& r);

// Every scan takes a limit: only rows inside it are produced and spans are cut to its
// columns, so that a huge figure of which little is visible costs only what is visible.
constexpr RECT NoLimit{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

// Each outline is closed implicitly; fillMode is ALTERNATE or WINDING.
std::vector<TSpan> PolygonSpans(const std::vector<std::vector<TFPoint>>& outlines, int fillMode,
                                const RECT& limit = NoLimit);
// Boxes wider or higher than 2^30 pixels give nothing.
std::vector<TSpan> EllipseSpans(const RECT& box, const RECT& limit = NoLimit);
std::vector<TSpan> RoundRectSpans(const RECT& box, int cornerWidth, int cornerHeight, const RECT& limit = NoLimit);
std::vector<TSpan> RectSpans(const RECT& box, const RECT& limit = NoLimit);
// The one-pixel boundary of a shape given as one span per row (ellipses, rounded
// rectangles): the pixels that have a neighbour left, right, above or below outside it.
std::vector<TSpan> BoundarySpans(const std::vector<TSpan>& shape);
// The spans of `shape` that are not in `hole`.
std::vector<TSpan> SubtractSpans(const std::vector<TSpan>& shape, const std::vector<TSpan>& hole);

}  // namespace gdi
