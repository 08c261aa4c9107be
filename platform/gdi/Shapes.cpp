/*
 * Draws lines, outlines, filled figures, arcs, frames, edges, single pixels and regions on a
 * device context. An entry point looks up the context from its handle, converts logical to device
 * coordinates, builds row spans cut to the clip bounds, and passes them with a paint and a raster
 * operation to the fill routines. One-pixel pens are traced pixel by pixel so that dashes fall
 * exactly; wider pens become merged polygons and discs. The context carries the state shared
 * between calls: current position, dash position and recorded path. A path needs BeginPath, then
 * line calls, then EndPath, then StrokePath, which draws the figures and discards them.
 */
#include "platform/gdi/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/Colors.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Paint.h"
#include "platform/gdi/Scan.h"

namespace gdi {
namespace {

// A pen ready to draw on one DC: colours as pixel values, width and dashes in device pixels.
struct TPenPaint {
  // Stays true when the DC has no pen or a PS_NULL pen; the other fields then mean nothing and
  // must not be used for drawing.
  bool Null = true;
  uint32_t Value = 0;
  // Width 1 selects pixel tracing or the one-pixel boundary of a figure; anything larger goes
  // through the geometric code.
  int Width = 1;
  bool InsideFrame = false;
  DWORD EndCap = PS_ENDCAP_ROUND;
  DWORD Join = PS_JOIN_ROUND;
  std::vector<int> Dashes;  // on, off, on, off... empty for a solid pen
  // Colour of the spaces between dashes. PaintPath uses it for one-pixel pens only when GapOpaque
  // is set; WidePath leaves its gaps unpainted.
  uint32_t Gap = 0;
  bool GapOpaque = false;
  bool Wide() const { return Width > 1; }
};

// Returns alternating dash and gap lengths in pixels, empty for a solid pen. Geometric pens scale
// the pattern with their device width, so a PS_DASH pen 4 wide gives {12, 4}; other pens use fixed
// lengths such as {18, 6}. The count is even in each case, because DashOn and WidePath tell dash
// from gap by the parity of the index.
std::vector<int> DashesOf(const TPen& pen, int width) {
  const bool geometric = (pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
  const int u = geometric ? width : 1;
  switch (pen.Kind()) {
    case PS_DASH:
      return geometric ? std::vector<int>{3 * u, u} : std::vector<int>{18, 6};
    case PS_DOT:
      return geometric ? std::vector<int>{u, u} : std::vector<int>{3, 3};
    case PS_DASHDOT:
      return geometric ? std::vector<int>{3 * u, u, u, u} : std::vector<int>{9, 6, 3, 6};
    case PS_DASHDOTDOT:
      return geometric ? std::vector<int>{3 * u, u, u, u, u, u} : std::vector<int>{9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE:
      return {1, 1};
    case PS_USERSTYLE: {
      std::vector<int> d;
      // The minimum of 1 keeps the period above zero: it is used as a divisor, and WidePath's loop
      // moves on by these lengths.
      for (DWORD v : pen.UserStyle) d.push_back(std::max(1, static_cast<int>(v) * u));
      // An odd list repeats its last entry, {5, 2, 3} becoming {5, 2, 3, 3}, so that the pattern
      // starts again on a dash. An empty list stays empty and draws solid.
      if (d.size() % 2) d.push_back(d.back());
      return d;
    }
    default:
      return {};
  }
}

// Resolves the DC's current pen against its mapping and colours. The result is a snapshot, so it
// has to be built again after the pen, mapping or background changes.
TPenPaint PenPaint(TDeviceContext& dc) {
  TPenPaint p;
  const TPen* pen = dc.State.Pen.get();
  if (!pen || pen->Kind() == PS_NULL) return p;
  p.Null = false;
  p.Value = dc.PixelOf(pen->Color);
  // Extended pens say in their style whether they are geometric; plain pens count as geometric
  // only when their logical width is above 1. Anything not geometric stays one pixel wide at every
  // scale.
  const bool geometric = pen->Extended ? (pen->Style & PS_TYPE_MASK) == PS_GEOMETRIC : pen->Width > 1;
  p.Width = geometric ? dc.DeviceWidth(pen->Width) : 1;
  p.InsideFrame = pen->Kind() == PS_INSIDEFRAME;
  p.EndCap = pen->Extended ? (pen->Style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
  p.Join = pen->Extended ? (pen->Style & PS_JOIN_MASK) : PS_JOIN_ROUND;
  // Must follow the width, since geometric dash lengths are multiples of it.
  p.Dashes = DashesOf(*pen, p.Width);
  p.Gap = dc.PixelOf(dc.State.BkColor);
  p.GapOpaque = dc.State.BkMode == OPAQUE;
  return p;
}

// Collects the pixels a one-pixel pen sets, sorted into the dashes and the gaps between them.
struct TPixelPath {
  // On receives the dash pixels and Off the gap pixels, both as half-open spans in the order they
  // were traced.
  std::vector<TSpan> On, Off;
  // Both pointers refer to the caller's storage, which must outlive the path. StylePos is required
  // whenever Dashes is not empty; pointing it at the DC's state lets the pattern run on from one
  // line to the next.
  const std::vector<int>* Dashes = nullptr;
  int* StylePos = nullptr;

  // Tells whether the pixel at the current position belongs to a dash. The position is reduced to
  // one period and the lengths are taken off in turn: with {18, 6} and position 20, 20 is past the
  // 18, the remaining 2 lies within the 6, and index 1 is odd, so it is a gap.
  bool DashOn() const {
    if (!Dashes || Dashes->empty()) return true;
    int period = 0;
    for (int d : *Dashes) period += d;
    int pos = *StylePos % period;
    for (size_t i = 0; i < Dashes->size(); ++i) {
      if (pos < (*Dashes)[i]) return i % 2 == 0;
      pos -= (*Dashes)[i];
    }
    return true;
  }
  // Adds one pixel and moves the pattern on by one. Only the last span of the list is tried for
  // merging, at its right end or its left end, so a horizontal run becomes one span in whichever
  // direction it is traced: 5, 6, 7 on row 2 end as {2, 5, 8}.
  void Add(int x, int y) {
    auto& list = DashOn() ? On : Off;
    if (!list.empty() && list.back().Y == y && list.back().X1 == x) {
      ++list.back().X1;
    } else if (!list.empty() && list.back().Y == y && list.back().X0 == x + 1) {
      --list.back().X0;
    } else {
      list.push_back(TSpan{y, x, x + 1});
    }
    if (StylePos) ++*StylePos;
  }
  // Pixels of the line that lie outside what can be drawn still move the dash pattern on.
  void Skip(int64_t n) {
    // Has the same effect as n calls of Add on the pattern, without visiting the pixels. The sum
    // is formed in 64 bits and reduced to the period, so a very long hidden stretch cannot
    // overflow the int.
    if (StylePos && Dashes && !Dashes->empty()) {
      int period = 0;
      for (int d : *Dashes) period += d;
      *StylePos = static_cast<int>((*StylePos + n) % period);
    }
  }
};

// Rounds the quotient up, for positive b only. Integer division truncates towards zero, so
// negative values need their own branch: 7 / 2 gives 4 and -7 / 2 gives -3.
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// First index in [lo, hi) where pred turns false; pred must hold for a prefix only.
template <class F>
int64_t PartitionPoint(int64_t lo, int64_t hi, F&& pred) {
  // Bisection, so a line of millions of pixels is narrowed to its visible part in a few dozen
  // tests. When pred holds throughout, the result is hi.
  while (lo < hi) {
    const int64_t m = lo + (hi - lo) / 2;
    if (pred(m)) {
      lo = m + 1;
    } else {
      hi = m;
    }
  }
  return lo;
}

// The pixels from a up to b, b excluded; only those inside `bounds` are visited.
void TraceLine(POINT a, POINT b, TPixelPath& path, const RECT& bounds) {
  // Differences are taken in 64 bits because two int coordinates can be further apart than an int
  // holds. The longer direction is the major one and advances one pixel per step. From (0,0) to
  // (4,2) the steps give (0,0), (1,0), (2,1), (3,1): at step 1 the exact minor offset is 0.5, and
  // the tie stays on row 0.
  const int64_t dx = std::abs(int64_t{b.x} - a.x), dy = std::abs(int64_t{b.y} - a.y);
  const bool xMajor = dx >= dy;
  const int64_t major = std::max(dx, dy), minor = std::min(dx, dy);
  const int64_t majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
  const int64_t majorStep = (xMajor ? b.x >= a.x : b.y >= a.y) ? 1 : -1;
  const int64_t minorStep = (xMajor ? b.y >= a.y : b.x >= a.x) ? 1 : -1;
  // The bounds exclude their right and bottom, while the Hi values here are the last pixels
  // inside, hence the - 1.
  const int64_t majorLo = xMajor ? bounds.left : bounds.top, majorHi = (xMajor ? bounds.right : bounds.bottom) - 1;
  const int64_t minorLo = xMajor ? bounds.top : bounds.left, minorHi = (xMajor ? bounds.bottom : bounds.right) - 1;
  // Nearest minor offset of step i, a tie staying on the start's side.
  auto minorAt = [&](int64_t i) { return minorStart + minorStep * CeilDiv(2 * i * minor - major, 2 * major); };
  // Steps first to last - 1 have their major coordinate inside the bounds. For a point a equal to
  // b, major is 0, the range is empty and minorAt, which divides by major, is not called.
  int64_t first = 0, last = major;
  if (majorStep > 0) {
    first = std::max(first, majorLo - majorStart);
    last = std::min(last, majorHi - majorStart + 1);
  } else {
    // Walking backwards, step i lies at majorStart - i, so the high bound limits the first step
    // and the low bound the last.
    first = std::max(first, majorStart - majorHi);
    last = std::min(last, majorStart - majorLo + 1);
  }
  if (first < last) {
    // The minor coordinate only ever moves one way along the line, so the steps before the bounds
    // form a prefix, and so do those not yet past them. That is what lets both ends be found by
    // bisection.
    first = PartitionPoint(first, last,
                           [&](int64_t i) { return minorStep > 0 ? minorAt(i) < minorLo : minorAt(i) > minorHi; });
    last = PartitionPoint(first, last,
                          [&](int64_t i) { return minorStep > 0 ? minorAt(i) <= minorHi : minorAt(i) >= minorLo; });
  }
  if (first >= last) {
    // Even a line wholly out of sight uses up its length of the dash pattern; otherwise dashes
    // would shift as the clip changes.
    path.Skip(major);
    return;
  }
  // The two skips and the visited pixels add up to major, so the pattern ends at the same place
  // whatever the bounds are.
  path.Skip(first);
  for (int64_t i = first; i < last; ++i) {
    const int64_t along = majorStart + majorStep * i, across = minorAt(i);
    path.Add(static_cast<int>(xMajor ? along : across), static_cast<int>(xMajor ? across : along));
  }
  path.Skip(major - last);
}

// What can be drawn on, in device pixels, widened by `margin`; empty when nothing can.
RECT Limit(TDeviceContext& dc, int margin) {
  // The clip is held in surface coordinates and the figures in device coordinates, so Origin is
  // taken off. Clip columns 100 to 200 with an origin of 20 and a margin of 1 give 79 to 181. An
  // empty clip returns before the margin could widen it into something visible.
  const TRegionShape& clip = dc.Clip();
  if (clip.Empty()) return RECT{};
  const RECT r = clip.Bounds();
  return RECT{r.left - dc.Origin.x - margin, r.top - dc.Origin.y - margin, r.right - dc.Origin.x + margin,
              r.bottom - dc.Origin.y + margin};
}

// The part [t0, t1] of the segment a-b (t from 0 to 1) inside `box`; t0 > t1 when none.
std::pair<double, double> ClipSegment(TFPoint a, TFPoint b, const RECT& box) {
  // Narrows the range by one axis after the other. From (0,0) to (10,0) with a box of columns 2 to
  // 5 around row 0, x gives 0.2 to 0.5 and y leaves that unchanged.
  double t0 = 0, t1 = 1;
  const double d[2] = {b.X - a.X, b.Y - a.Y}, p0[2] = {a.X, a.Y};
  const double lo[2] = {static_cast<double>(box.left), static_cast<double>(box.top)};
  const double hi[2] = {static_cast<double>(box.right), static_cast<double>(box.bottom)};
  for (int k = 0; k < 2; ++k) {
    // A segment that does not move along this axis is wholly inside or outside the box's range;
    // handling it here also avoids a division by zero.
    if (d[k] == 0) {
      if (p0[k] < lo[k] || p0[k] > hi[k]) return {1, 0};
      continue;
    }
    double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
    // A segment running towards smaller coordinates meets the high edge first.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  return {t0, t1};
}

// On and gap pixels both use the DC's raster operation. With a transparent background the gaps are
// left as they were.
void PaintPath(TDeviceContext& dc, const TPixelPath& path, const TPenPaint& pen) {
  FillSpans(dc, path.On, SolidPaint(pen.Value), dc.State.Rop2);
  if (pen.GapOpaque) FillSpans(dc, path.Off, SolidPaint(pen.Gap), dc.State.Rop2);
}

// Spans of a disc of the pen's width around pixel (x, y) (as centre).
std::vector<TSpan> DiscSpans(double cx, double cy, int width, const RECT& limit) {
  // The disc reaches width / 2 pixels back from the centre pixel, so an even width has its extra
  // pixel at the left and top, as in PenBox. Around pixel 10 a width of 5 covers 8 to 12, and a
  // width of 4 covers 8 to 11.
  const int l = static_cast<int>(std::floor(cx)) - width / 2, t = static_cast<int>(std::floor(cy)) - width / 2;
  return EllipseSpans(RECT{l, t, l + width, t + width}, limit);
}

// A thick straight piece between two points given in pixel-centre coordinates.
void ThickPiece(TFPoint a, TFPoint b, int width, DWORD cap, const RECT& limit, std::vector<TSpan>& out) {
  const double len = std::hypot(b.X - a.X, b.Y - a.Y);
  const double half = width / 2.0;
  // A disc at both ends also rounds the joins, because neighbouring pieces share an end point.
  if (cap == PS_ENDCAP_ROUND) {
    for (const TFPoint& p : {a, b}) {
      auto disc = DiscSpans(p.X, p.Y, width, limit);
      out.insert(out.end(), disc.begin(), disc.end());
    }
  }
  // A piece without length has no direction. A square cap then takes the horizontal one and still
  // gives a square, a round cap has already added its discs, and a flat cap draws nothing.
  double ux = 1, uy = 0;
  if (len > 0) {
    ux = (b.X - a.X) / len;
    uy = (b.Y - a.Y) / len;
  } else if (cap != PS_ENDCAP_SQUARE) {
    return;
  }
  if (cap == PS_ENDCAP_SQUARE) {
    a = TFPoint{a.X - ux * half, a.Y - uy * half};
    b = TFPoint{b.X + ux * half, b.Y + uy * half};
  }
  // The normal is half the width long, and the quad runs round the piece's four corners. A
  // horizontal piece at y 5.5 and 3 wide spans y 4 to 7, which covers rows 4, 5 and 6.
  const double nx = -uy * half, ny = ux * half;
  const std::vector<TFPoint> quad = {
      {a.X + nx, a.Y + ny}, {b.X + nx, b.Y + ny}, {b.X - nx, b.Y - ny}, {a.X - nx, a.Y - ny}};
  auto spans = PolygonSpans({quad}, WINDING, limit);
  out.insert(out.end(), spans.begin(), spans.end());
}

// A wide pen along device points, dashed if the pen is.
void WidePath(TDeviceContext& dc, const std::vector<POINT>& points, const TPenPaint& pen) {
  const RECT limit = Limit(dc, 1);
  RECT reach = limit;  // dashes further away than a pen width cannot show
  InflateRect(&reach, pen.Width, pen.Width);
  std::vector<TSpan> spans;
  // Distance along the whole polyline, not reset at corners, so dashes bend round them. It starts
  // at 0 on each call and leaves the DC's StylePos alone.
  double dashPos = 0;
  int period = 0;
  for (int d : pen.Dashes) period += d;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const TFPoint a{points[i].x + 0.5, points[i].y + 0.5}, b{points[i + 1].x + 0.5, points[i + 1].y + 0.5};
    if (pen.Dashes.empty()) {
      ThickPiece(a, b, pen.Width, pen.EndCap, limit, spans);
      continue;
    }
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    auto [t0, t1] = ClipSegment(a, b, reach);
    // A segment wholly out of reach gets an empty range at 0, and the addition after the loop then
    // advances the pattern by its full length. A segment of length zero also skips the loop, so
    // the divisions by len are not reached.
    const double end = t1 >= t0 ? t1 * len : 0;
    double at = t1 >= t0 ? t0 * len : 0;
    dashPos += at;
    while (at < end) {
      // Find the dash containing dashPos and how much of it is left.
      double pos = std::fmod(dashPos, period);
      // The remainder is below the period, so the walk stops at a valid index.
      size_t k = 0;
      while (pos >= pen.Dashes[k]) pos -= pen.Dashes[k++];
      // A step ends at the next change of the pattern or at the end of the visible part, whichever
      // is nearer.
      const double step = std::min(pen.Dashes[k] - pos, end - at);
      if (k % 2 == 0) {
        // Caps count in a dash's length, so a dotted line of round caps shows round dots.
        const double inset = pen.EndCap == PS_ENDCAP_FLAT ? 0 : pen.Width / 2.0;
        // ThickPiece adds the caps outside the end points, so the ends are drawn in by half a
        // width first. A round dotted pen 4 wide has dashes of 4: both ends meet in the middle,
        // leaving one disc 4 across.
        double from = (at + inset) / len, to = (at + step - inset) / len;
        // A dash too short for its two caps shrinks to its midpoint instead of turning round.
        if (from > to) from = to = (at + step / 2) / len;
        ThickPiece(TFPoint{a.X + (b.X - a.X) * from, a.Y + (b.Y - a.Y) * from},
                   TFPoint{a.X + (b.X - a.X) * to, a.Y + (b.Y - a.Y) * to}, pen.Width, pen.EndCap, limit, spans);
      }
      at += step;
      dashPos += step;
    }
    dashPos += len - end;
  }
  // Corners of solid lines with angular joins get a square of the pen's width (the miter
  // of a right angle); round caps already round the corners.
  const bool closed = points.size() > 2 && points.front() == points.back();
  if (pen.Dashes.empty() && pen.Join != PS_JOIN_ROUND && pen.EndCap != PS_ENDCAP_ROUND) {
    // A closed line has a corner at its first point too; its last point is the same one and is
    // left out. An open line has corners only at its inner points.
    for (size_t i = closed ? 0 : 1; i + 1 < points.size(); ++i) {
      const int l = points[i].x - pen.Width / 2, t = points[i].y - pen.Width / 2;
      for (int y = t; y < t + pen.Width; ++y) spans.push_back(TSpan{y, l, l + pen.Width});
    }
  }
  // Pieces, caps and corner squares overlap, and with a raster operation such as R2_XORPEN a pixel
  // painted twice would change back.
  const TRegionShape shape = TRegionShape::FromSpans(std::move(spans));  // overlaps paint once
  std::vector<TSpan> merged;
  for (const RECT& r : shape.Rects())
    for (int y = r.top; y < r.bottom; ++y) merged.push_back(TSpan{y, r.left, r.right});
  FillSpans(dc, merged, SolidPaint(pen.Value), dc.State.Rop2);
}

// Draws the pen along device points (a polyline; close it by repeating the first point).
void StrokeDevicePoints(TDeviceContext& dc, const std::vector<POINT>& device) {
  // Fewer than two points draw nothing. One-pixel lines leave out the end of each segment, which
  // the next segment starts with; an open polyline therefore lacks its last pixel, while a closed
  // one has no gap.
  const TPenPaint pen = PenPaint(dc);
  const size_t count = device.size();
  if (pen.Null || count < 2) return;
  if (pen.Wide()) {
    WidePath(dc, device, pen);
    return;
  }
  TPixelPath path;
  path.Dashes = &pen.Dashes;
  // The pattern carries on in the DC after this call, so callers wanting a fresh start set
  // StylePos to 0 first and restore it afterwards.
  path.StylePos = &dc.State.StylePos;
  const RECT bounds = Limit(dc, 0);
  for (size_t i = 0; i + 1 < count; ++i) TraceLine(device[i], device[i + 1], path, bounds);
  PaintPath(dc, path, pen);
}

// Draws the pen along logical points, or adds them to the open path. The first point
// continues the path's current figure when it is where that figure ends.
void StrokePoints(TDeviceContext& dc, const POINT* points, size_t count) {
  std::vector<POINT> device(count);
  for (size_t i = 0; i < count; ++i) device[i] = dc.ToDevice(points[i]);
  if (!dc.PathOpen) {
    StrokeDevicePoints(dc, device);
    return;
  }
  if (count == 0) return;
  // The comparison is made in device coordinates. Figures are created with a point already in
  // them, so back() is valid here. A closed figure is never extended.
  if (dc.Path.empty() || dc.Path.back().Closed || dc.Path.back().Points.back() != device.front()) {
    dc.Path.push_back(TDeviceContext::TFigure{{device.front()}, false});
  }
  auto& figure = dc.Path.back().Points;
  // The first point is already the end of the figure in both cases, so it is not added again.
  figure.insert(figure.end(), device.begin() + 1, device.end());
}

// The device pixels of a logical rectangle for the rectangle fills: nothing when the logical
// rectangle is empty, else its corners in device order (extents may mirror an axis).
RECT DeviceRectOf(TDeviceContext& dc, const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return RECT{};
  return NormalRect(dc.ToDevice(r));
}

// Device box of a logical rectangle, normalised.
RECT DeviceBox(TDeviceContext& dc, int left, int top, int right, int bottom) {
  return NormalRect(dc.ToDevice(RECT{left, top, right, bottom}));
}

// The pen's outer box for a figure in `box`, by the rule in Shapes.h.
RECT PenBox(const RECT& box, const TPenPaint& pen) {
  // A wide pen is centred on the box's edge pixels. A box from 10 to 20 with a pen 4 wide grows by
  // 2 at the left and top and by 1 at the right and bottom, to 8 to 21. An inside-frame pen keeps
  // the box as its outer edge.
  if (pen.InsideFrame || pen.Width == 1) return box;
  const int w = pen.Width, back = w / 2, forward = w - 1 - w / 2;
  return RECT{box.left - back, box.top - back, box.right + forward, box.bottom + forward};
}

// A box narrower than 2 * d comes out with its edges crossed, and the callers pass it on to the
// scan functions like that.
RECT Inset(const RECT& r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// Fills a closed figure with the brush and outlines it with the pen. `shape` gives the
// figure's spans for a box within a limit.
template <class Shape>
void DrawFigure(TDeviceContext& dc, const RECT& box, Shape shape) {
  // Splits the figure into an inside and an outline that share no pixel, so that under a raster
  // operation a pixel receives either the brush or the pen. The pen's dashes play no part here,
  // which is why Rectangle treats thin dashed pens on its own.
  const TPenPaint pen = PenPaint(dc);
  const TPaint brush = BrushPaint(dc, dc.State.Brush.get());
  const RECT limit = Limit(dc, 1);  // one more pixel all round keeps the outline true at the edges
  if (pen.Null) {                   // without a pen the figure loses its right and bottom pixel
    FillSpans(dc, shape(RECT{box.left, box.top, box.right - 1, box.bottom - 1}, limit), brush, dc.State.Rop2);
    return;
  }
  const RECT outer = PenBox(box, pen);
  const std::vector<TSpan> all = shape(outer, limit);
  // A one-pixel outline is the boundary of the shape itself. A wider one is what remains between
  // the shape in the outer box and the same shape in a box smaller by the pen width on each side:
  // outer 8 to 21 with width 4 leaves 12 to 17 for the brush.
  const std::vector<TSpan> inside =
      pen.Width == 1 ? SubtractSpans(all, BoundarySpans(all)) : shape(Inset(outer, pen.Width), limit);
  FillSpans(dc, inside, brush, dc.State.Rop2);
  FillSpans(dc, SubtractSpans(all, inside), SolidPaint(pen.Value), dc.State.Rop2);
}

// The outline pixels of a rectangle box, clockwise from the top-left corner, for dashed pens.
void TraceRectangle(const RECT& r, TPixelPath& path, const RECT& bounds) {
  // The box must not be empty. Four sides would visit the pixels of a single row or column twice,
  // so it is traced once, ending one pixel beyond because TraceLine leaves out its end. A row of 5
  // pixels from 0 runs to x = 5 and sets 0 to 4.
  if (r.right - r.left == 1 || r.bottom - r.top == 1) {  // a single row or column
    TraceLine(POINT{r.left, r.top}, POINT{r.right - 1 + (r.bottom - r.top == 1), r.bottom - (r.bottom - r.top == 1)},
              path, bounds);
    return;
  }
  const POINT corners[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  // Each side omits the corner that the next side starts with, so no pixel is visited twice and
  // the dashes run evenly round the box.
  for (int i = 0; i < 4; ++i) TraceLine(corners[i], corners[(i + 1) % 4], path, bounds);
}

// Without scaling, the region only moves, which keeps it exact in integers.
TRegionShape LogicalRegionToDevice(TDeviceContext& dc, const TRegionShape& shape) {
  const TDcState& s = dc.State;
  if (!dc.Scaled()) {
    TRegionShape moved = shape;
    moved.Offset(s.ViewportOrg.x - s.WindowOrg.x, s.ViewportOrg.y - s.WindowOrg.y);
    return moved;
  }
  // The mapping (x - WindowOrg) * s + ViewportOrg is rewritten as one factor and one offset. With
  // s = 2, window origin 10 and viewport origin 5 the offset is 5 - 20 = -15, and x = 10 lands on
  // 20 - 15 = 5.
  const double sx = static_cast<double>(s.ViewportExt.cx) / s.WindowExt.cx;
  const double sy = static_cast<double>(s.ViewportExt.cy) / s.WindowExt.cy;
  return shape.Scaled(sx, sy, s.ViewportOrg.x - s.WindowOrg.x * sx, s.ViewportOrg.y - s.WindowOrg.y * sy);
}

std::vector<TSpan> ShapeSpans(const TRegionShape& shape) {
  std::vector<TSpan> spans;
  for (const RECT& r : shape.Rects())
    for (int y = r.top; y < r.bottom; ++y) spans.push_back(TSpan{y, r.left, r.right});
  return spans;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL MoveToEx(HDC handle, int x, int y, POINT* old) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->State.CurrentPos;
  dc->State.CurrentPos = POINT{x, y};
  // A move restarts the dash pattern, whereas successive LineTo calls continue it.
  dc->State.StylePos = 0;
  // Begins a figure at the new position. If no line follows, it keeps a single point, and
  // StrokePath draws nothing for it.
  if (dc->PathOpen) dc->Path.push_back(TDeviceContext::TFigure{{dc->ToDevice(POINT{x, y})}, false});
  return TRUE;
}

namespace {

// Gives the DC only while a path is being recorded, so EndPath and CloseFigure fail outside
// BeginPath and EndPath.
std::shared_ptr<TDeviceContext> PathDC(HDC handle) {
  auto dc = FindDC(handle);
  return dc && dc->PathOpen ? dc : nullptr;
}

}  // namespace

BOOL BeginPath(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  // A path recorded earlier is dropped, whether it was still open or waiting to be stroked.
  dc->Path.clear();
  dc->PathOpen = true;
  dc->PathReady = false;
  return TRUE;
}

BOOL EndPath(HDC handle) {
  auto dc = PathDC(handle);
  if (!dc) return FALSE;
  dc->PathOpen = false;
  dc->PathReady = true;
  return TRUE;
}

BOOL CloseFigure(HDC handle) {
  auto dc = PathDC(handle);
  if (!dc || dc->Path.empty()) return FALSE;
  // Only marks the figure; StrokePath adds the closing line. The mark also makes the next line
  // start a new figure.
  dc->Path.back().Closed = true;
  return TRUE;
}

BOOL AbortPath(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  dc->Path.clear();
  dc->PathOpen = dc->PathReady = false;
  return TRUE;
}

BOOL StrokePath(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc || !dc->PathReady) return FALSE;
  // Each figure starts its dashes afresh, and the DC's own position is put back afterwards so that
  // a running series of LineTo calls is not disturbed.
  const int saved = dc->State.StylePos;
  for (auto& figure : dc->Path) {
    // Changing the recorded figure in place is acceptable because the path is cleared below. Its
    // points are device coordinates fixed at recording time, so later mapping changes do not move
    // them.
    if (figure.Closed && figure.Points.size() > 1) figure.Points.push_back(figure.Points.front());
    dc->State.StylePos = 0;
    StrokeDevicePoints(*dc, figure.Points);
  }
  dc->State.StylePos = saved;
  dc->Path.clear();
  dc->PathReady = false;
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  // The current position is kept in logical units and converted on each call, so it follows a
  // change of mapping. A one-pixel pen leaves the end pixel for the next LineTo to start with.
  const POINT points[2] = {dc->State.CurrentPos, POINT{x, y}};
  StrokePoints(*dc, points, 2);
  dc->State.CurrentPos = points[1];
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  auto dc = FindDC(handle);
  if (!dc || !points || count < 2) return FALSE;
  const int saved = dc->State.StylePos;
  // Polyline has its own dash pattern and, unlike PolylineTo, neither uses nor moves the current
  // position.
  dc->State.StylePos = 0;
  StrokePoints(*dc, points, static_cast<size_t>(count));
  dc->State.StylePos = saved;
  return TRUE;
}

BOOL PolylineTo(HDC handle, const POINT* points, DWORD count) {
  auto dc = FindDC(handle);
  if (!dc || !points) return FALSE;
  // With a count of 0 the list holds only the current position: no line is drawn and the position
  // stays.
  std::vector<POINT> all{dc->State.CurrentPos};
  all.insert(all.end(), points, points + count);
  StrokePoints(*dc, all.data(), all.size());
  dc->State.CurrentPos = all.back();
  return TRUE;
}

BOOL PolyPolygon(HDC handle, const POINT* points, const INT* counts, int polygons) {
  auto dc = FindDC(handle);
  if (!dc || !points || !counts || polygons <= 0) return FALSE;
  std::vector<std::vector<TFPoint>> outlines;
  const POINT* p = points;
  for (int i = 0; i < polygons; ++i) {
    // All counts are checked while the outlines are gathered, before the first pixel is painted,
    // so a bad count leaves the surface untouched.
    if (counts[i] < 2) return FALSE;
    std::vector<TFPoint> outline;
    for (int k = 0; k < counts[i]; ++k) {
      const POINT d = dc->ToDevice(p[k]);
      outline.push_back(TFPoint{static_cast<double>(d.x), static_cast<double>(d.y)});
    }
    outlines.push_back(std::move(outline));
    p += counts[i];
  }
  // The outlines are filled in one scan so that the fill mode can decide about overlaps and holes
  // between them. The fill comes first, so the pen lines lie on top.
  FillSpans(*dc, PolygonSpans(outlines, dc->State.PolyFillMode, Limit(*dc, 0)), BrushPaint(*dc, dc->State.Brush.get()),
            dc->State.Rop2);
  p = points;
  const int saved = dc->State.StylePos;
  for (int i = 0; i < polygons; ++i) {
    std::vector<POINT> closed(p, p + counts[i]);
    closed.push_back(p[0]);
    // Each polygon's outline starts on a fresh dash.
    dc->State.StylePos = 0;
    StrokePoints(*dc, closed.data(), closed.size());
    p += counts[i];
  }
  dc->State.StylePos = saved;
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) { return PolyPolygon(dc, points, &count, 1); }

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  const RECT box = DeviceBox(*dc, left, top, right, bottom);
  const TPenPaint pen = PenPaint(*dc);
  if (!pen.Null && !pen.Wide() && !pen.Dashes.empty()) {  // dashed outline, pixel by pixel
    // The brush stops one pixel short of the box, so with a transparent background the gaps show
    // what was there before and not the brush.
    FillSpans(*dc, RectSpans(Inset(box, 1), Limit(*dc, 0)), BrushPaint(*dc, dc->State.Brush.get()), dc->State.Rop2);
    TPixelPath path;
    // A local position starts the pattern at the top-left corner and leaves the DC's own
    // untouched.
    int pos = 0;
    path.Dashes = &pen.Dashes;
    path.StylePos = &pos;
    if (box.right > box.left && box.bottom > box.top) TraceRectangle(box, path, Limit(*dc, 0));
    PaintPath(*dc, path, pen);
    return TRUE;
  }
  DrawFigure(*dc, box, [](const RECT& r, const RECT& limit) { return RectSpans(r, limit); });
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  DrawFigure(*dc, DeviceBox(*dc, left, top, right, bottom),
             [](const RECT& r, const RECT& limit) { return EllipseSpans(r, limit); });
  return TRUE;
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  // The corner size is a distance, so two points are converted and subtracted, which cancels the
  // origins. Normalising keeps the size positive on a mirrored axis.
  const RECT corner = NormalRect(dc->ToDevice(RECT{0, 0, width, height}));
  const int cw = corner.right - corner.left, ch = corner.bottom - corner.top;
  DrawFigure(*dc, DeviceBox(*dc, left, top, right, bottom),
             [cw, ch](const RECT& r, const RECT& limit) { return RoundRectSpans(r, cw, ch, limit); });
  return TRUE;
}

BOOL Arc(HDC handle, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  const TPenPaint pen = PenPaint(*dc);
  if (pen.Null) return TRUE;
  const RECT outer = PenBox(DeviceBox(*dc, left, top, right, bottom), pen);
  const RECT limit = Limit(*dc, 1);
  const std::vector<TSpan> all = EllipseSpans(outer, limit);
  // The ring is built like the outline in DrawFigure; the pixels outside the arc's angles are
  // dropped from it further down.
  const std::vector<TSpan> ring =
      pen.Width == 1 ? BoundarySpans(all) : SubtractSpans(all, EllipseSpans(Inset(outer, pen.Width), limit));
  // Angles are measured counter-clockwise with y pointing up, from the centre of the box.
  const double cx2 = outer.left + outer.right, cy2 = outer.top + outer.bottom;
  auto angleOf = [&](double x2, double y2) { return std::atan2(-(y2 - cy2), x2 - cx2); };
  // Only the directions of these points from the centre count; they need not lie on the ellipse.
  const POINT s = dc->ToDevice(POINT{xs, ys}), e = dc->ToDevice(POINT{xe, ye});
  double from = angleOf(2.0 * s.x, 2.0 * s.y), to = angleOf(2.0 * e.x, 2.0 * e.y);
  // A clockwise arc from start to end covers the same pixels as a counter-clockwise one from end
  // to start.
  if (dc->State.ArcDirection == AD_CLOCKWISE) std::swap(from, to);
  const double twoPi = 2 * std::numbers::pi;
  // std::fmod keeps the sign of its argument, so a turn is added and the remainder taken again;
  // -90 degrees becomes 270.
  auto wrap = [&](double a) { return std::fmod(std::fmod(a, twoPi) + twoPi, twoPi); };
  // Measuring from the start angle avoids trouble where angles jump from 360 to 0 degrees. From
  // 350 to 10 the sweep is 20: a pixel at 5 degrees is 15 past the start and kept, one at 30 is 40
  // past it and dropped.
  const double sweep = wrap(to - from);
  std::vector<TSpan> arc;
  for (const TSpan& span : ring)
    for (int x = span.X0; x < span.X1; ++x) {
      // A sweep of 0 means both points lie in the same direction, which gives the whole ellipse.
      if (sweep == 0 || wrap(angleOf(2.0 * x + 1, 2.0 * span.Y + 1) - from) <= sweep)
        arc.push_back(TSpan{span.Y, x, x + 1});
    }
  FillSpans(*dc, arc, SolidPaint(pen.Value), dc->State.Rop2);
  return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  auto dc = FindDC(handle);
  auto b = BrushFromHandle(brush);
  if (!dc || !rect || !b) return FALSE;
  // The brush replaces the pixels whatever raster operation the DC has selected.
  FillDeviceRect(*dc, DeviceRectOf(*dc, *rect), BrushPaint(*dc, b.get()), R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  auto dc = FindDC(handle);
  auto b = BrushFromHandle(brush);
  if (!dc || !rect || !b) return FALSE;
  const RECT r = DeviceRectOf(*dc, *rect);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  const RECT limit = Limit(*dc, 1);
  FillSpans(*dc, SubtractSpans(RectSpans(r, limit), RectSpans(Inset(r, 1), limit)), BrushPaint(*dc, b.get()),
            R2_COPYPEN);
  return TRUE;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  // R2_NOT depends only on the pixels already there, so the paint's value does not matter, and a
  // second call restores them.
  FillDeviceRect(*dc, DeviceRectOf(*dc, *rect), SolidPaint(0), R2_NOT);
  return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto dc = FindDC(handle);
  if (!dc) return static_cast<COLORREF>(-1);
  const TSurface s = dc->Surface();
  const POINT d = dc->ToDevice(POINT{x, y});
  // The surface and the clip use surface coordinates, so the DC's origin is added after the
  // mapping.
  const int sx = d.x + dc->Origin.x, sy = d.y + dc->Origin.y;
  if (!s.Top || !dc->Clip().Contains(sx, sy)) return static_cast<COLORREF>(-1);
  const uint32_t v = dc->PixelOf(color);
  WritePixel(s, sx, sy, v);
  // The pixel is written directly and not through a fill routine, so the changed area is recorded
  // here.
  if (TBitmapObject* surface = dc->SurfaceBitmap()) surface->Damage.Add(sx, sy, sx + 1, sy + 1);
  // Returns the colour as read back from the pixel value, which can differ from the requested one
  // where the surface format holds fewer colours.
  return PixelToColor(s, v);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != static_cast<COLORREF>(-1); }

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = FindDC(handle);
  if (!dc) return static_cast<COLORREF>(CLR_INVALID);
  const TSurface s = dc->Surface();
  const POINT d = dc->ToDevice(POINT{x, y});
  const int sx = d.x + dc->Origin.x, sy = d.y + dc->Origin.y;
  if (!s.Top || !dc->Clip().Contains(sx, sy)) return static_cast<COLORREF>(CLR_INVALID);
  return PixelToColor(s, ReadPixel(s, sx, sy));
}

namespace {

// Draws one ring of a 3D frame on the sides in `flags`: top and left in `light`, then right
// and bottom in `dark`.
void EdgeRing(TDeviceContext& dc, const RECT& r, UINT flags, COLORREF light, COLORREF dark) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const TPaint lightPaint = SolidPaint(dc.PixelOf(light)), darkPaint = SolidPaint(dc.PixelOf(dark));
  // The order decides the shared corners: right and bottom come last, so the top-right and
  // bottom-left pixels end up dark when both sides are drawn.
  if (flags & BF_LEFT) FillDeviceRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, lightPaint, R2_COPYPEN);
  if (flags & BF_TOP) FillDeviceRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, lightPaint, R2_COPYPEN);
  if (flags & BF_RIGHT) FillDeviceRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, darkPaint, R2_COPYPEN);
  if (flags & BF_BOTTOM) FillDeviceRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, darkPaint, R2_COPYPEN);
}

// The system colour indexes of one ring: top-left, bottom-right.
std::pair<int, int> RingColours(bool outerRing, bool raised, UINT flags) {
  // BF_MONO takes precedence over BF_FLAT, and both ignore whether the edge is raised. BF_SOFT
  // affects only raised edges, where it exchanges the two light colours between the outer and the
  // inner ring.
  if (flags & BF_MONO)
    return outerRing ? std::pair{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME} : std::pair{COLOR_WINDOW, COLOR_WINDOW};
  if (flags & BF_FLAT)
    return outerRing ? std::pair{COLOR_BTNSHADOW, COLOR_BTNSHADOW} : std::pair{COLOR_BTNFACE, COLOR_BTNFACE};
  const bool soft = (flags & BF_SOFT) != 0;
  if (outerRing) {
    return raised ? std::pair{soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW}
                  : std::pair{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
  }
  return raised ? std::pair{soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}
                : std::pair{COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

// Moves in only the sides that were drawn, so on an open side the inner ring and the middle still
// reach the edge.
RECT Shrink(const RECT& r, UINT flags) {
  return RECT{r.left + ((flags & BF_LEFT) ? 1 : 0), r.top + ((flags & BF_TOP) ? 1 : 0),
              r.right - ((flags & BF_RIGHT) ? 1 : 0), r.bottom - ((flags & BF_BOTTOM) ? 1 : 0)};
}

}  // namespace

BOOL DrawEdge(HDC handle, RECT* rect, UINT edge, UINT flags) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  RECT r = dc->ToDevice(*rect);
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  for (const bool outerRing : {true, false}) {
    const UINT ring = outerRing ? outer : inner;
    // A ring that was not asked for takes up no space, so an inner ring alone is drawn at the very
    // edge of the rectangle.
    if (!ring) continue;
    auto [light, dark] = RingColours(outerRing, (ring & BDR_RAISED) != 0, flags);
    EdgeRing(*dc, r, flags, GetSysColor(light), GetSysColor(dark));
    r = Shrink(r, flags);
  }
  const bool mono = (flags & BF_MONO) != 0;
  if (flags & BF_MIDDLE) {
    FillDeviceRect(*dc, r, SolidPaint(dc->PixelOf(GetSysColor(mono ? COLOR_WINDOW : COLOR_BTNFACE))), R2_COPYPEN);
  }
  // Hands back what is left inside the rings, converted to the logical units the caller works in.
  if (flags & BF_ADJUST) {
    const POINT a = dc->ToLogical(POINT{r.left, r.top}), b = dc->ToLogical(POINT{r.right, r.bottom});
    *rect = RECT{a.x, a.y, b.x, b.y};
  }
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  const RECT r = NormalRect(dc->ToDevice(*rect));
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // The two colours alternate like a chessboard by the parity of x + y, and the XOR makes a second
  // identical call remove the rectangle. That holds only while the mapping and both DC colours
  // stay the same.
  const uint32_t even = dc->PixelOf(dc->State.BkColor), odd = dc->PixelOf(dc->State.TextColor);
  std::vector<TSpan> evens, odds;
  const RECT limit = Limit(*dc, 1);
  for (const TSpan& s : SubtractSpans(RectSpans(r, limit), RectSpans(Inset(r, 1), limit)))
    for (int x = s.X0; x < s.X1; ++x) ((x + s.Y) % 2 == 0 ? evens : odds).push_back(TSpan{s.Y, x, x + 1});
  FillSpans(*dc, evens, SolidPaint(even), R2_XORPEN);
  FillSpans(*dc, odds, SolidPaint(odd), R2_XORPEN);
  return TRUE;
}

namespace {

// Common to filling, painting and inverting. A missing brush is an error except when inverting,
// which needs none.
bool PaintRegion(HDC handle, HRGN region, const std::shared_ptr<TBrush>& brush, int rop2, bool invert) {
  auto dc = FindDC(handle);
  auto r = Find<TRegion>(region);
  if (!dc || !r || (!brush && !invert)) return false;
  const std::vector<TSpan> spans = ShapeSpans(LogicalRegionToDevice(*dc, r->Shape));
  FillSpans(*dc, spans, invert ? SolidPaint(0) : BrushPaint(*dc, brush.get()), invert ? R2_NOT : rop2);
  return true;
}

}  // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  return PaintRegion(dc, region, BrushFromHandle(brush), R2_COPYPEN, false);
}

BOOL PaintRgn(HDC handle, HRGN region) {
  auto dc = FindDC(handle);
  // The DC is looked up here only to read its brush and raster operation; unlike FillRgn, this
  // call follows the DC's selected operation.
  return dc && PaintRegion(handle, region, dc->State.Brush, dc->State.Rop2, false);
}

BOOL InvertRgn(HDC dc, HRGN region) { return PaintRegion(dc, region, nullptr, R2_NOT, true); }

BOOL FrameRgn(HDC handle, HRGN region, HBRUSH brush, int width, int height) {
  auto dc = FindDC(handle);
  auto r = Find<TRegion>(region);
  auto b = BrushFromHandle(brush);
  if (!dc || !r || !b || width <= 0 || height <= 0) return FALSE;
  const TRegionShape shape = LogicalRegionToDevice(*dc, r->Shape);
  // The frame is what erosion by the frame size takes away.
  TRegionShape eroded = shape;
  const RECT bounds = shape.Bounds();
  // Shifting the shape by its own full extent already leaves no overlap, so larger frame sizes
  // need no further rounds.
  const int deepest =
      std::min(std::max(width, height), std::max<int>(bounds.right - bounds.left, bounds.bottom - bounds.top));
  // Every distance up to the frame size is tried, not just the largest. With width 2 and a hole at
  // column 5, column 4 has neighbours at distance 2 on both sides and is caught only at distance
  // 1.
  for (int k = 1; k <= deepest; ++k) {
    // Once k passes the smaller of the two sizes, that direction stays at its limit while the
    // other goes on. Columns 0 to 9 with width 2 erode to 2 to 7, so 0, 1, 8 and 9 become the
    // frame.
    for (auto [dx, dy] : {std::pair{std::min(k, width), 0}, std::pair{-std::min(k, width), 0},
                          std::pair{0, std::min(k, height)}, std::pair{0, -std::min(k, height)}}) {
      TRegionShape moved = shape;
      moved.Offset(dx, dy);
      eroded = TRegionShape::Combine(eroded, moved, RGN_AND);
    }
  }
  FillSpans(*dc, ShapeSpans(TRegionShape::Combine(shape, eroded, RGN_DIFF)), BrushPaint(*dc, b.get()), R2_COPYPEN);
  return TRUE;
}
