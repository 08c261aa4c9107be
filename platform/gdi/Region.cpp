/*
 * Implements regions as sorted lists of bands and the handle functions built on them. Ellipses,
 * rounded rectangles and polygons arrive as row spans from the scan code and pass through
 * FromSpans; rectangle lists go through FromRects. Both join equal neighbouring bands, and Combine
 * rebuilds its result the same way, because the searches, Complexity and equality rely on that
 * form. The handle functions look up a TRegion and read, change or replace its Shape, so a handle
 * stays the same when its region changes.
 */
#include "platform/gdi/Region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/Scan.h"

namespace gdi {
namespace {

using TSpans = TRegionShape::TSpans;
// Room for the edges of a few bands or spans of two shapes, on the stack.
using TEdges = TInlineVector<int, 16>;

// Spans of the band covering row y, or none.
const TSpans* SpansAt(const TRegionShape::TBands& bands, int y) {
  // Finds the first band that ends below y; this needs the bands sorted. With bands [0, 10) and
  // [20, 30), row 10 lands on the second, whose Top of 20 shows that the row lies in a gap.
  auto it = std::upper_bound(bands.begin(), bands.end(), y,
                             [](int value, const TRegionShape::TBand& band) { return value < band.Bottom; });
  if (it == bands.end() || it->Top > y) return nullptr;
  return &it->Spans;
}

bool Inside(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
    default:
      // RGN_COPY ends here too: only the first shape counts.
      return a;
  }
}

// Combines two sorted span lists by walking their edges.
TSpans CombineSpans(const TSpans* a, const TSpans* b, int mode) {
  // Stands in for a missing band, so a null list acts as one that covers nothing.
  static const TSpans none;
  const TSpans& sa = a ? *a : none;
  const TSpans& sb = b ? *b : none;
  TEdges edges;
  for (const TSpans* spans : {&sa, &sb}) {
    for (auto [x0, x1] : *spans) {
      edges.push_back(x0);
      edges.push_back(x1);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto covers = [](const TSpans& spans, int x) {
    auto it = std::upper_bound(spans.begin(), spans.end(), x,
                               [](int value, const std::pair<int, int>& s) { return value < s.second; });
    return it != spans.end() && it->first <= x;
  };
  TSpans out;
  // Neither list changes between two neighbouring edges, so testing the left edge decides the
  // whole piece. [0, 10) minus [4, 6) has edges 0, 4, 6, 10 and keeps [0, 4) and [6, 10).
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const int x = edges[i];
    if (!Inside(mode, covers(sa, x), covers(sb, x))) continue;
    // Touching pieces are joined, or the result would break the normal form: [0, 5) or [5, 9) must
    // come out as [0, 9).
    if (!out.empty() && out.back().second == x) {
      out.back().second = edges[i + 1];
    } else {
      out.emplace_back(x, edges[i + 1]);
    }
  }
  return out;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundEdge(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

TRegionShape::TRegionShape(const RECT& rect) {
  const int l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
  const int t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
  // A rectangle without area adds no band, which is what Empty tests for.
  if (l < r && t < b) FBands.push_back(TBand{t, b, {{l, r}}});
}

// Bands must be appended from top to bottom without overlap. An empty one is dropped, so each
// stored band has at least one span, and Bounds can read the first and last without checking. A
// band that continues the previous one with equal spans only lengthens it.
void TRegionShape::AppendBand(int top, int bottom, TSpans spans) {
  if (spans.empty() || top >= bottom) return;
  if (!FBands.empty() && FBands.back().Bottom == top && FBands.back().Spans == spans) {
    FBands.back().Bottom = bottom;
    return;
  }
  FBands.push_back(TBand{top, bottom, std::move(spans)});
}

TRegionShape TRegionShape::FromSpans(std::vector<TSpan> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const TSpan& a, const TSpan& b) { return a.Y != b.Y ? a.Y < b.Y : a.X0 < b.X0; });
  TRegionShape shape;
  size_t i = 0;
  while (i < spans.size()) {
    const int y = spans[i].Y;
    TSpans row;
    for (; i < spans.size() && spans[i].Y == y; ++i) {
      if (spans[i].X0 >= spans[i].X1) continue;
      // Spans come sorted by left edge, so only the last one can overlap or touch. The larger
      // right end is kept because a span may lie wholly inside the one before: [0, 10) then [2, 4)
      // stays [0, 10).
      if (!row.empty() && spans[i].X0 <= row.back().second) {
        row.back().second = std::max(row.back().second, spans[i].X1);
      } else {
        row.emplace_back(spans[i].X0, spans[i].X1);
      }
    }
    // Each row is offered as a band one row high, and AppendBand grows equal rows into one. A row
    // of only empty spans is dropped there.
    shape.AppendBand(y, y + 1, std::move(row));
  }
  return shape;
}

namespace {

// Rectangles as region data usually hold them: in bands (each rectangle of a band has the band's
// top and bottom, bands do not overlap), any order. Sorted by top and left, such a list becomes
// the region in one pass; the answer is false when the rectangles do not form bands. The bands
// come out as the region keeps them: equal neighbours joined, so a mask's thousands of
// one-row bands cost one list of spans per distinct band, not one per row.
bool BandsOfRects(const RECT* rects, size_t count, TRegionShape::TBands& bands) {
  auto before = [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; };
  // A mask's rows arrive sorted and none empty: read in place then.
  bool ready = true;
  for (size_t i = 0; i < count && ready; ++i)
    ready =
        rects[i].left < rects[i].right && rects[i].top < rects[i].bottom && (i == 0 || !before(rects[i], rects[i - 1]));
  // Declared outside the branch because rects may point into it until the function returns.
  std::vector<RECT> sorted;
  if (!ready) {
    sorted.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const RECT& r = rects[i];
      // Rectangles of zero width or height hold no pixels and are left out. If none remain, the
      // loop below does nothing and the answer is an empty region.
      if (r.left < r.right && r.top < r.bottom)
        sorted.push_back(r);
      else if (r.left > r.right || r.top > r.bottom)
        return false;  // drawn backwards: left to the general way
    }
    std::sort(sorted.begin(), sorted.end(), before);
    rects = sorted.data();
    count = sorted.size();
  }
  int lastBottom = INT_MIN;
  TSpans row;
  for (size_t i = 0; i < count;) {
    const int top = rects[i].top, bottom = rects[i].bottom;
    // Starting above the previous band's bottom means the two overlap, which one pass cannot
    // resolve.
    if (top < lastBottom) return false;
    row.clear();
    for (; i < count && rects[i].top == top; ++i) {
      // Rectangles with the same top must also end together: rows 0 to 10 beside rows 0 to 8 are
      // no single band.
      if (rects[i].bottom != bottom) return false;
      if (!row.empty() && rects[i].left <= row.back().second)
        row.back().second = std::max(row.back().second, static_cast<int>(rects[i].right));
      else
        row.emplace_back(rects[i].left, rects[i].right);
    }
    if (!bands.empty() && bands.back().Bottom == top && bands.back().Spans == row)
      bands.back().Bottom = bottom;
    else
      bands.push_back({top, bottom, row});
    lastBottom = bottom;
  }
  return true;
}

}  // namespace

// Banded lists (a mask's rows) are read in one pass; others are joined halves first, so that n
// rectangles cost n log n band walks, not n squared.
TRegionShape TRegionShape::FromRects(const RECT* rects, size_t count) {
  if (count == 0) return TRegionShape();
  if (count == 1) return TRegionShape(rects[0]);
  TBands bands;
  // On failure bands may be partly filled, so it is ignored and the general way starts again from
  // the rectangles.
  if (BandsOfRects(rects, count, bands)) {
    TRegionShape shape;
    shape.FBands = std::move(bands);
    return shape;
  }
  const size_t half = count / 2;
  // The recursion ends at single rectangles, where the constructor also puts backward edges in
  // order. Each half tries the banded way again first.
  return Combine(FromRects(rects, half), FromRects(rects + half, count - half), RGN_OR);
}

TRegionShape TRegionShape::Combine(const TRegionShape& a, const TRegionShape& b, int mode) {
  if (mode == RGN_COPY) return a;
  // The tops and bottoms of both shapes cut the plane into strips in which neither shape changes,
  // so one row speaks for each strip. Rows [0, 10) and [5, 15) give the cuts 0, 5, 10, 15 and
  // three strips. AppendBand then drops the empty strips and joins equal ones.
  TEdges ys;
  for (const auto* shape : {&a, &b}) {
    for (const TBand& band : shape->FBands) {
      ys.push_back(band.Top);
      ys.push_back(band.Bottom);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TRegionShape out;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    out.AppendBand(ys[i], ys[i + 1], CombineSpans(SpansAt(a.FBands, ys[i]), SpansAt(b.FBands, ys[i]), mode));
  }
  return out;
}

RECT TRegionShape::Bounds() const {
  if (FBands.empty()) return RECT{};
  RECT r{FBands.front().Spans.front().first, FBands.front().Top, FBands.front().Spans.back().second,
         FBands.back().Bottom};
  // Bands are sorted, so the first and last give top and bottom, but any band may reach furthest
  // left or right. Within a band the outer spans are enough.
  for (const TBand& band : FBands) {
    r.left = std::min(r.left, band.Spans.front().first);
    r.right = std::max(r.right, band.Spans.back().second);
  }
  return r;
}

int TRegionShape::Complexity() const {
  if (FBands.empty()) return NULLREGION;
  // In the normal form a plain rectangle is exactly one band with one span, so no geometry needs
  // comparing.
  return FBands.size() == 1 && FBands.front().Spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Rectangles come out top to bottom and left to right, the order that BandsOfRects can read in
// place without sorting.
std::vector<RECT> TRegionShape::Rects() const {
  std::vector<RECT> rects;
  for (const TBand& band : FBands)
    for (auto [x0, x1] : band.Spans) rects.push_back(RECT{x0, band.Top, x1, band.Bottom});
  return rects;
}

bool TRegionShape::Contains(int x, int y) const {
  const TSpans* spans = SpansAt(FBands, y);
  if (!spans) return false;
  return std::any_of(spans->begin(), spans->end(), [x](auto s) { return s.first <= x && x < s.second; });
}

// Edges are half open, so a rectangle that only touches the region does not intersect it: columns
// from 10 on miss a region that ends at 10.
bool TRegionShape::Intersects(const RECT& rect) const { return !Combine(*this, TRegionShape(rect), RGN_AND).Empty(); }

// Moving everything by the same amount keeps order, gaps and equal neighbours as they were, so the
// bands need no rebuilding.
void TRegionShape::Offset(int dx, int dy) {
  for (TBand& band : FBands) {
    band.Top += dy;
    band.Bottom += dy;
    for (auto& s : band.Spans) {
      s.first += dx;
      s.second += dx;
    }
  }
}

// Edges are rounded, not sizes, so neighbours with a common edge still meet: at half scale [0, 3)
// and [3, 5) become [0, 2) and [2, 3). Shrinking can empty rectangles or make them overlap, and
// mirroring swaps their edges, so the list goes back through FromRects.
TRegionShape TRegionShape::Scaled(double sx, double sy, double dx, double dy) const {
  std::vector<RECT> rects;
  for (const RECT& r : Rects()) {
    rects.push_back(RECT{RoundEdge(r.left * sx + dx), RoundEdge(r.top * sy + dy), RoundEdge(r.right * sx + dx),
                         RoundEdge(r.bottom * sy + dy)});
  }
  return FromRects(rects.data(), rects.size());
}

HRGN NewRegion(TRegionShape shape) { return AddObjectAs<HRGN>(std::make_shared<TRegion>(std::move(shape))); }

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(TRegionShape(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  // The corners are put in order first, because EllipseSpans returns nothing for a box of negative
  // width or height.
  return NewRegion(TRegionShape::FromSpans(EllipseSpans(NormalRect(RECT{left, top, right, bottom}))));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  // A corner width or height below 2 gives square corners; RoundRectSpans ignores the sign and
  // limits the corners to the box.
  return NewRegion(TRegionShape::FromSpans(RoundRectSpans(NormalRect(RECT{left, top, right, bottom}), width, height)));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

// The points of all polygons follow one another in one array, and p steps on by each count. The
// outlines are scanned together, so with ALTERNATE a polygon inside another cuts a hole.
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
  if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  std::vector<std::vector<TFPoint>> outlines;
  const POINT* p = points;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return nullptr;
    outlines.push_back(ToFPoints(p, counts[i]));
    p += counts[i];
  }
  return NewRegion(TRegionShape::FromSpans(PolygonSpans(outlines, fillMode)));
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
  // The size is tested before any header field is read, so the order of these conditions matters.
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
      data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.dwSize > size)
    return nullptr;
  const size_t count = data->rdh.nCount;
  // Dividing the room, instead of multiplying the count, cannot overflow. The subtraction cannot
  // wrap because dwSize was checked against size above.
  if (count > (size - data->rdh.dwSize) / sizeof(RECT)) return nullptr;  // never read past the data
  std::vector<RECT> rects(count);
  // The rectangles start after dwSize bytes, which may be more than this header's size. Copying
  // them also avoids relying on their alignment.
  if (count) std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize, count * sizeof(RECT));
  TRegionShape shape = TRegionShape::FromRects(rects.data(), rects.size());
  if (transform) {
    // Rotation or shear would turn rectangles into shapes that bands of rectangles cannot hold
    // exactly.
    if (transform->eM12 != 0 || transform->eM21 != 0) return nullptr;
    shape = shape.Scaled(transform->eM11, transform->eM22, transform->eDx, transform->eDy);
  }
  return NewRegion(std::move(shape));
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  auto object = Find<TRegion>(region);
  if (!object) return 0;
  const std::vector<RECT> rects = object->Shape.Rects();
  const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!data) return needed;
  // Nothing is written unless everything fits.
  if (size < needed) return 0;
  data->rdh = RGNDATAHEADER{};
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  // Counts the rectangles only, while the returned size includes the header.
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  data->rdh.rcBound = object->Shape.Bounds();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return needed;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = Find<TRegion>(dest);
  auto ra = Find<TRegion>(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // b is not looked up for a copy, so it may be null then.
  if (mode == RGN_COPY) {
    d->Shape = ra->Shape;
  } else {
    auto rb = Find<TRegion>(b);
    if (!rb) return ERROR;
    // Combine finishes a new shape before it is assigned, so dest may be the same region as a or
    // b.
    d->Shape = TRegionShape::Combine(ra->Shape, rb->Shape, mode);
  }
  return d->Shape.Complexity();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto object = Find<TRegion>(region);
  if (!object) return ERROR;
  object->Shape.Offset(dx, dy);
  return object->Shape.Complexity();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto object = Find<TRegion>(region);
  if (!object) return FALSE;
  // The object keeps its handle and only its shape is replaced.
  object->Shape = TRegionShape(RECT{left, top, right, bottom});
  return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto object = Find<TRegion>(region);
  return object && object->Shape.Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto object = Find<TRegion>(region);
  return object && rect && object->Shape.Intersects(*rect);
}

int GetRgnBox(HRGN region, RECT* box) {
  auto object = Find<TRegion>(region);
  if (!object || !box) return ERROR;
  *box = object->Shape.Bounds();
  // An empty region gives a zero box and NULLREGION, which differs from the ERROR of a bad handle
  // or null box.
  return object->Shape.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Find<TRegion>(a);
  auto rb = Find<TRegion>(b);
  if (!ra || !rb) return ERROR;
  // Shapes compare by their bands, however they were built, so two empty regions are equal.
  return ra->Shape == rb->Shape;
}
