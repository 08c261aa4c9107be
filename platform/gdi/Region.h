// Regions: sets of pixels kept as y-banded rectangles. Each band is a run of rows with the
// same horizontal spans; spans in a band are sorted, disjoint and not touching, and equal
// neighbouring bands are merged. That normal form makes equality a plain comparison and lets
// RGNDATA round trips return the same rectangles. A rectangle, and the few bands that the window
// manager's arithmetic on a few rectangles makes (one cut from another, two side by side), are kept
// inside the shape itself: such a shape asks the heap for nothing, nor does combining two of them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/runtime/InlineVector.h"

namespace gdi {

// One horizontal run of pixels [X0, X1) on row Y.
struct TSpan {
  int Y = 0;
  int X0 = 0;
  int X1 = 0;
};

class TRegionShape {
 public:
  // [left, right) runs of a band: two inside, as in the middle band of a rectangle with a hole.
  using TSpans = TInlineVector<std::pair<int, int>, 2>;
  struct TBand {
    int Top = 0;
    int Bottom = 0;
    TSpans Spans;
    friend bool operator==(const TBand&, const TBand&) = default;
  };
  // Three inside: a rectangle with a rectangle cut out of it, or two overlapping ones.
  using TBands = TInlineVector<TBand, 3>;

  TRegionShape() = default;
  explicit TRegionShape(const RECT& rect);  // normalises swapped edges
  // Any spans, in any order, overlapping or not.
  static TRegionShape FromSpans(std::vector<TSpan> spans);
  static TRegionShape FromRects(const RECT* rects, size_t count);
  static TRegionShape Combine(const TRegionShape& a, const TRegionShape& b, int mode);

  bool Empty() const { return FBands.empty(); }
  RECT Bounds() const;
  int Complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  std::vector<RECT> Rects() const;
  const TBands& Bands() const { return FBands; }
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rect) const;
  void Offset(int dx, int dy);
  // Every rectangle mapped by x' = x * sx + dx (likewise y), edges rounded to the nearest
  // pixel; negative scales mirror.
  TRegionShape Scaled(double sx, double sy, double dx, double dy) const;
  friend bool operator==(const TRegionShape&, const TRegionShape&) = default;

 private:
  TBands FBands;
  void AppendBand(int top, int bottom, TSpans spans);
};

class TRegion : public TGdiObject {
 public:
  TRegion() : TGdiObject(OBJ_REGION) {}
  explicit TRegion(TRegionShape shape) : TGdiObject(OBJ_REGION), Shape(std::move(shape)) {}
  int Describe(int, void*) const override { return 0; }
  TRegionShape Shape;
};

HRGN NewRegion(TRegionShape shape);

}  // namespace gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode);
// Only scaling and moving transforms are accepted (no rotation or shear).
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
// Writes the region as RGNDATA and returns its size; with a null `data` returns the size
// needed, with too small a `size` 0.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* box);
BOOL EqualRgn(HRGN a, HRGN b);
