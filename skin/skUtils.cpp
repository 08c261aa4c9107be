/*
 * Builds skinned pictures, window regions, captions, small glyphs and fading glow windows, and
 * answers a few questions about the system and its screens. Skin pictures are cut into corners,
 * edges and a centre; the public builders work out the pieces and pass them down to the tiling and
 * stretching helpers, which end in a single copy routine. Window shapes take the same path with a
 * black-on-light mask, whose strips are then turned into region rectangles. Most drawing functions
 * change the canvas's pen or brush and leave it so; the caption-button glyphs put both back. The
 * glow manager keeps one window, one picture and one timer, and these must be replaced or freed
 * together.
 */
#include "skin/skUtils.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "skin/skeffects.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool RectsEqual(const TRect& a, const TRect& b) { return a == b; }
void ClearRect(TRect& r) { r = TRect{}; }
bool RectIsEmpty(const TRect& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }
// One zero coordinate is enough: (0, 5) counts as empty just as (0, 0) does, so a point lying on
// either axis cannot be told from an unset one.
bool PointIsEmpty(const TPoint& p) { return p.x == 0 || p.y == 0; }
// The right and bottom edges belong to the rectangle here, unlike in PtInRect: {0, 0, 10, 10}
// contains (10, 10).
bool RectContainsPoint(const TRect& r, const TPoint& p) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}
// PtInRect leaves out the right and bottom edges, so an inner rectangle that shares outer's right
// or bottom edge is not inside, and a rectangle is not inside itself.
bool RectInsideRect(const TRect& inner, const TRect& outer) {
  return PtInRect(&outer, {inner.left, inner.top}) && PtInRect(&outer, {inner.right, inner.bottom});
}
int32_t WidthOfRect(const TRect& r) { return r.right - r.left; }
int32_t HeightOfRect(const TRect& r) { return r.bottom - r.top; }
int32_t IntMax(int32_t a, int32_t b) { return std::max(a, b); }
int32_t IntMin(int32_t a, int32_t b) { return std::min(a, b); }

namespace {

int32_t W(const TRect& r) { return WidthOfRect(r); }
int32_t H(const TRect& r) { return HeightOfRect(r); }
bool IsEmpty(const TRect& r) { return RectIsEmpty(r); }

// Copies a piece of the source; a piece of a different size is stretched.
void Copy(TBitmap& dest, const TRect& to, TBitmap& source, const TRect& from) {
  // The builders below rely on this test: they pass pieces of zero or negative size, which arise
  // when a border is missing or the target is too small, without checking them first.
  if (IsEmpty(to) || IsEmpty(from)) return;
  dest.Canvas()->CopyRect(to, source.Canvas(), from);
}

// Whether tiles laid within dest may be copied from the ones already laid: the span lies inside
// the picture (a tile cut off at its edge would spread what was there before) and copies overwrite.
bool CanRepeat(TBitmap& dest, TBitmap& source, int32_t a, int32_t b, int32_t c, int32_t d, bool alongX) {
  // The span a..b lies along the tiling direction and c..d across it, so the picture's width and
  // height change roles with alongX.
  const int32_t across = alongX ? dest.Width() : dest.Height(), side = alongX ? dest.Height() : dest.Width();
  return &dest != &source && a >= 0 && b <= across && c >= 0 && d <= side && dest.Canvas()->CopyMode() == SRCCOPY;
}

// Repeats the run laid at a..a+period (across c..d) up to a+length by copying it onto its own end.
void Repeat(TBitmap& dest, int32_t a, int64_t length, int64_t period, int32_t c, int32_t d, bool alongX) {
  // Each pass copies what is already laid, so the copies start whole periods from a and the
  // pattern stays in step. With length 100 and period 30 it copies 30 at 30, then 40 at 60, and
  // stops at 120. Since n is at most done, source and target do not overlap. The period must be
  // above zero or the loop would not end; 64 bits keep the doubling from overflowing.
  for (int64_t done = period; done < length; done *= 2) {
    const auto n = static_cast<int32_t>(std::min(done, length - done)), at = static_cast<int32_t>(a + done);
    if (alongX)
      Copy(dest, {at, c, at + n, d}, dest, {a, c, a + n, d});
    else
      Copy(dest, {c, at, d, at + n}, dest, {c, a, d, a + n});
  }
}

// Lays the piece over a..b along x (rows top..bottom of the destination): whole tiles, the last
// one cut at b. A piece without width draws nothing rather than looping or dividing by zero.
// After the first tile the laid run is copied onto its own end, doubling it: a thin piece across a
// wide control takes a few copies, not one per tile.
void TileH(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t top, int32_t bottom) {
  int32_t w = W(piece);
  if (w <= 0 || b <= a) return;
  if (CanRepeat(dest, source, a, b, top, bottom, true)) {
    const int64_t length = int64_t(b) - a;
    // A piece wider than the span is cut to it here; Repeat then finds period >= length and copies
    // nothing more.
    const auto first = static_cast<int32_t>(std::min<int64_t>(w, length));
    Copy(dest, {a, top, a + first, bottom}, source, {piece.left, piece.top, piece.left + first, piece.bottom});
    Repeat(dest, a, length, w, top, bottom, true);
    return;
  }
  // The slower way, for targets where copying from the laid run would give a wrong picture: each
  // tile comes from the source. over is how far the last tile sticks out past b; with a = 0, b =
  // 10 and w = 4 the third tile starts at 8 and loses 2 columns.
  for (int32_t s = a; s < b; s += w) {
    int32_t over = std::max(s + w - b, 0);
    Copy(dest, {s, top, s + w - over, bottom}, source, {piece.left, piece.top, piece.right - over, piece.bottom});
  }
}

// TileH with the axes exchanged: a..b runs down the rows, left..right are the fixed columns, and
// the last tile is cut at its bottom. A piece without height draws nothing.
void TileV(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t left, int32_t right) {
  int32_t h = H(piece);
  if (h <= 0 || b <= a) return;
  if (CanRepeat(dest, source, a, b, left, right, false)) {
    const int64_t length = int64_t(b) - a;
    const auto first = static_cast<int32_t>(std::min<int64_t>(h, length));
    Copy(dest, {left, a, right, a + first}, source, {piece.left, piece.top, piece.right, piece.top + first});
    Repeat(dest, a, length, h, left, right, false);
    return;
  }
  for (int32_t s = a; s < b; s += h) {
    int32_t over = std::max(s + h - b, 0);
    Copy(dest, {left, s, right, s + h - over}, source, {piece.left, piece.top, piece.right, piece.bottom - over});
  }
}

// Tiles in both directions over the area, cut at its right and bottom: one band of tiles across,
// then that band repeated down.
void Tile2D(TBitmap& dest, TBitmap& source, const TRect& piece, const TRect& area) {
  int32_t h = H(piece);
  // Only the height is tested here. A piece without width has to be turned away by the caller, as
  // TileSkinPiece and Centre do.
  if (h <= 0 || IsEmpty(area)) return;
  if (CanRepeat(dest, source, area.left, area.right, area.top, area.bottom, true)) {
    const int64_t height = int64_t(area.bottom) - area.top;
    const auto first = static_cast<int32_t>(std::min<int64_t>(h, height));
    // The band is one tile high, or less when the area is lower than the piece, and it must be
    // complete across the whole width before Repeat copies it down.
    TileH(dest, source, {piece.left, piece.top, piece.right, piece.top + first}, area.left, area.right, area.top,
          area.top + first);
    Repeat(dest, area.top, height, h, area.left, area.right, false);
    return;
  }
  for (int32_t s = area.top; s < area.bottom; s += h) {
    int32_t over = std::max(s + h - area.bottom, 0);
    TileH(dest, source, {piece.left, piece.top, piece.right, piece.bottom - over}, area.left, area.right, s,
          s + h - over);
  }
}

// Along x: stretched over a..b, or tiled.
void EdgeH(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t top, int32_t bottom,
           bool stretch) {
  // Either way nothing is drawn when b <= a: Copy refuses the empty target and TileH returns at
  // once. That happens when the new size leaves no room between the corners.
  if (stretch)
    Copy(dest, {a, top, b, bottom}, source, piece);
  else
    TileH(dest, source, piece, a, b, top, bottom);
}

void EdgeV(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t left, int32_t right,
           bool stretch) {
  // As in EdgeH, with a..b running down the side and left..right giving the border's columns.
  if (stretch)
    Copy(dest, {left, a, right, b}, source, piece);
  else
    TileV(dest, source, piece, a, b, left, right);
}

// The client piece drawn into the area: stretched (fully, or across one direction and tiled in
// the other), or tiled both ways.
void Centre(TBitmap& dest, TBitmap& source, const TRect& piece, const TRect& area, bool stretchEffect,
            TskSkinStretchType type) {
  // This also keeps the band below from being created with a zero width or height.
  if (IsEmpty(area) || IsEmpty(piece)) return;
  if (!stretchEffect) return Tile2D(dest, source, piece, area);
  if (type == stFull) return Copy(dest, area, source, piece);
  // The piece stretched to the area's height (or width) once, then laid along the other direction.
  TBitmap band;
  band.SetPixelFormat(pf24bit);
  // With stHorz a 20x10 piece for a 100x50 area becomes a 20x50 band laid five times across. Any
  // type other than stFull and stHorz makes a 100x10 band laid five times down. Scaling once into
  // the band leaves plain copies for the rest.
  if (type == stHorz) {
    band.SetSize(W(piece), H(area));
    Copy(band, {0, 0, W(piece), H(area)}, source, piece);
    TileH(dest, band, {0, 0, W(piece), H(area)}, area.left, area.right, area.top, area.bottom);
  } else {
    band.SetSize(W(area), H(piece));
    Copy(band, {0, 0, W(area), H(piece)}, source, piece);
    TileV(dest, band, {0, 0, W(area), H(piece)}, area.top, area.bottom, area.left, area.right);
  }
}

// The measures of one nine-piece drawing. The points and CR are relative to the corner of R, the
// skin's place in the source bitmap; the members starting with N are the matching places in the
// result, whose size is Width by Height.
struct TNineSlice {
  // These mark where the fixed corners end and the edges begin: the top edge runs LT.x..RT.x, the
  // bottom LB.x..RB.x, the left side LT.y..LB.y and the right side RT.y..RB.y. They may reach
  // further in than the border is thick, which is set by CR.
  TPoint LT, RT, LB, RB;
  TRect CR;
  TPoint NLT, NRT, NLB, NRB;
  TRect N;
  TRect R;
  int32_t Width, Height;
};

// The nine-piece builder; `openRight` leaves the right side out and lets the top, bottom and
// centre run to the right edge.
void BuildNineSlice(const TNineSlice& g, TBitmap& dest, TBitmap& source, bool drawCenter, bool leftStretch,
                    bool topStretch, bool rightStretch, bool bottomStretch, bool stretchEffect,
                    TskSkinStretchType stretchType, bool openRight) {
  // The size is set before the early return, so the caller gets a bitmap of the requested size
  // even when nothing can be drawn into it.
  dest.SetSize(g.Width, g.Height);
  if (g.RB.x == g.LT.x || g.RB.y == g.LT.y || source.Empty()) return;
  const TRect& R = g.R;
  const TRect& CR = g.CR;
  const TRect& N = g.N;
  int32_t width = W(R), height = H(R);
  // Turns skin-relative sides into source coordinates, so the calls below can be read in the
  // skin's own measures.
  auto src = [&R](int32_t l, int32_t t, int32_t r, int32_t b) {
    return TRect{R.left + l, R.top + t, R.left + r, R.top + b};
  };

  // The edges are drawn between the new corner points, while their thickness comes from the client
  // rectangles: CR.top rows of the skin go into N.top rows of the result and are scaled if these
  // differ.
  EdgeH(dest, source, src(g.LT.x, 0, g.RT.x, CR.top), g.NLT.x, openRight ? g.Width : g.NRT.x, 0, N.top, topStretch);
  EdgeH(dest, source, src(g.LB.x, CR.bottom, g.RB.x, height), g.NLB.x, openRight ? g.Width : g.NRB.x, N.bottom,
        g.Height, bottomStretch);
  EdgeV(dest, source, src(0, g.LT.y, CR.left, g.LB.y), g.NLT.y, g.NLB.y, 0, N.left, leftStretch);
  if (!openRight)
    EdgeV(dest, source, src(CR.right, g.RT.y, width, g.RB.y), g.NRT.y, g.NRB.y, N.right, g.Width, rightStretch);

  // A corner is an L of two copies, because it may be longer than the border is thick. With a
  // border of 4 and a corner point at (20, 20), the first copy takes 20x4 along the top and the
  // second 4x16 down the side. The remaining 16x16 belongs to the client area and is left to the
  // centre.
  Copy(dest, {0, 0, g.NLT.x, N.top}, source, src(0, 0, g.LT.x, CR.top));
  Copy(dest, {0, N.top, N.left, g.NLT.y}, source, src(0, CR.top, CR.left, g.LT.y));
  if (!openRight) {
    Copy(dest, {g.NRT.x, 0, g.Width, N.top}, source, src(g.RT.x, 0, width, CR.top));
    Copy(dest, {N.right, N.top, g.Width, g.NRT.y}, source, src(CR.right, CR.top, width, g.RT.y));
  }
  Copy(dest, {0, g.NLB.y, N.left, g.Height}, source, src(0, g.LB.y, CR.left, height));
  Copy(dest, {N.left, N.bottom, g.NLB.x, g.Height}, source, src(CR.left, CR.bottom, g.LB.x, height));
  if (!openRight) {
    Copy(dest, {g.NRB.x, N.bottom, g.Width, g.Height}, source, src(g.RB.x, CR.bottom, width, height));
    Copy(dest, {N.right, g.NRB.y, g.Width, N.bottom}, source, src(CR.right, g.RB.y, width, CR.bottom));
  }
  // Without the centre, the client area of dest keeps whatever the resized bitmap holds there, so
  // a caller passing false has to fill it.
  if (!drawCenter) return;
  TRect area = N;
  if (openRight) area.right = g.Width;
  Centre(dest, source, src(CR.left, CR.top, CR.right, CR.bottom), area, stretchEffect, stretchType);
}

// Copies the whole bitmap into a 24-bit one, so that rows can be read directly.

}  // namespace

void TileSkinPiece(TBitmap& dest, TBitmap& source, const TRect& piece, const TRect& area) {
  // Tile2D would lay no first band for a piece without width, yet would still repeat that band's
  // rows downwards and so spread whatever dest held before.
  if (W(piece) > 0) Tile2D(dest, source, piece, area);
}

// Builds a three-part bar of the skin's own height: fixed left and right ends with the middle
// stretched or tiled between them. The unnamed height argument has no effect.
void CreateHSkinImage(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t newWidth, int32_t, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(newWidth, H(R));
  if (leftPart != 0) Copy(dest, {0, 0, leftPart, H(R)}, source, {R.left, R.top, R.left + leftPart, R.bottom});
  // The right end is placed from the new right edge. If newWidth is less than both ends together
  // it overlaps the left end, and the middle, having no room, is not drawn.
  if (rightPart != 0)
    Copy(dest, {newWidth - rightPart, 0, newWidth, H(R)}, source, {R.right - rightPart, R.top, R.right, R.bottom});
  // The middle is kept at least one column wide so there is something to fill with. For a skin 10
  // wide starting at 0 with both ends 5, right - rightPart gives 5 and the maximum gives 6, so
  // column 5 serves as the middle.
  TRect middle{R.left + leftPart, R.top, std::max(R.right - rightPart, R.left + leftPart + 1), R.bottom};
  EdgeH(dest, source, middle, leftPart, newWidth - rightPart, 0, H(R), stretch);
}

// The bar without its right end: the middle runs on to the new right edge. rightPart is still
// needed, to keep the end's columns out of the middle piece.
void CreateHSkinImageLeft(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                          int32_t newWidth, int32_t, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(newWidth, H(R));
  if (leftPart != 0) Copy(dest, {0, 0, leftPart, H(R)}, source, {R.left, R.top, R.left + leftPart, R.bottom});
  TRect middle{R.left + leftPart, R.top, std::max(R.right - rightPart, R.left + leftPart + 1), R.bottom};
  EdgeH(dest, source, middle, leftPart, newWidth, 0, H(R), stretch);
}

// The bar without both ends. leftPart and rightPart only mark which columns of the skin form the
// middle, which then fills the full new width.
void CreateHSkinImageMiddle(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                            int32_t newWidth, int32_t, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(newWidth, H(R));
  TRect middle{R.left + leftPart, R.top, std::max(R.right - rightPart, R.left + leftPart + 1), R.bottom};
  EdgeH(dest, source, middle, 0, newWidth, 0, H(R), stretch);
}

// The upright counterpart of CreateHSkinImage: the width is the skin's own and the unnamed width
// argument has no effect.
void CreateVSkinImage(int32_t topPart, int32_t bottomPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t, int32_t newHeight, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(W(R), newHeight);
  if (topPart != 0) Copy(dest, {0, 0, W(R), topPart}, source, {R.left, R.top, R.right, R.top + topPart});
  if (bottomPart != 0)
    Copy(dest, {0, newHeight - bottomPart, W(R), newHeight}, source,
         {R.left, R.bottom - bottomPart, R.right, R.bottom});
  // Here the middle is not widened to a minimum. If the two ends use up the skin's height the
  // piece is empty, and the rows between the ends stay undrawn.
  EdgeV(dest, source, {R.left, R.top + topPart, R.right, R.bottom - bottomPart}, topPart, newHeight - bottomPart, 0,
        W(R), stretch);
}

void CreateSkinImage(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom, const TPoint& rightBottom,
                     const TRect& clientRect, const TPoint& newLeftTop, const TPoint& newRightTop,
                     const TPoint& newLeftBottom, const TPoint& newRightBottom, const TRect& newClientRect,
                     TBitmap& dest, TBitmap& source, const TRect& skinRect, int32_t newWidth, int32_t newHeight,
                     bool drawCenter, bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch,
                     bool stretchEffect, TskSkinStretchType stretchType) {
  BuildNineSlice({leftTop, rightTop, leftBottom, rightBottom, clientRect, newLeftTop, newRightTop, newLeftBottom,
                  newRightBottom, newClientRect, skinRect, newWidth, newHeight},
                 dest, source, drawCenter, leftStretch, topStretch, rightStretch, bottomStretch, stretchEffect,
                 stretchType, false);
}

// Gives the same picture as CreateSkinImage for the same arguments; a change there reaches callers
// of both.
void CreateSkinImage2(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                      const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                      const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                      const TRect& newClientRect, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t newWidth, int32_t newHeight, bool drawCenter, bool leftStretch, bool topStretch,
                      bool rightStretch, bool bottomStretch, bool stretchEffect, TskSkinStretchType stretchType) {
  CreateSkinImage(leftTop, rightTop, leftBottom, rightBottom, clientRect, newLeftTop, newRightTop, newLeftBottom,
                  newRightBottom, newClientRect, dest, source, skinRect, newWidth, newHeight, drawCenter, leftStretch,
                  topStretch, rightStretch, bottomStretch, stretchEffect, stretchType);
}

// For a picture that continues beyond its right edge: top, bottom and centre run to newWidth. The
// unnamed argument is the right side's stretch flag, which has no use because that side is not
// drawn.
void CreateSkinImageOpenRight(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                              const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                              const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                              const TRect& newClientRect, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                              int32_t newWidth, int32_t newHeight, bool drawCenter, bool leftStretch, bool topStretch,
                              bool, bool bottomStretch, bool stretchEffect, TskSkinStretchType stretchType) {
  BuildNineSlice({leftTop, rightTop, leftBottom, rightBottom, clientRect, newLeftTop, newRightTop, newLeftBottom,
                  newRightBottom, newClientRect, skinRect, newWidth, newHeight},
                 dest, source, drawCenter, leftStretch, topStretch, false, bottomStretch, stretchEffect, stretchType,
                 true);
}

// Here dest's present size is the wanted size, so it must be set before the call. The corner
// points are the client rectangle's own corners, so each corner is a plain block and everything
// between is stretched.
void CreateStretchImage(TBitmap& dest, TBitmap& source, const TRect& skinRect, const TRect& clientRect,
                        bool drawCenter) {
  const TRect& CR = clientRect;
  // The right and bottom borders keep their thickness. A 30x30 skin with client {5, 5, 25, 25}
  // drawn into 100x60 gives N = {5, 5, 95, 55}.
  TRect N{CR.left, CR.top, dest.Width() - (W(skinRect) - CR.right), dest.Height() - (H(skinRect) - CR.bottom)};
  CreateSkinImage({CR.left, CR.top}, {CR.right, CR.top}, {CR.left, CR.bottom}, {CR.right, CR.bottom}, CR,
                  {N.left, N.top}, {N.right, N.top}, {N.left, N.bottom}, {N.right, N.bottom}, N, dest, source, skinRect,
                  dest.Width(), dest.Height(), drawCenter, true, true, true, true, true, stFull);
}

// Builds a window's frame as four separate strips and no centre: top and bottom span the full
// width, and the sides fill the height between them. A strip whose test fails is not touched, so
// it keeps the size and content it came with.
void CreateFormSkinImage(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                         const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                         const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                         const TRect& newClientRect, TBitmap& leftStrip, TBitmap& topStrip, TBitmap& rightStrip,
                         TBitmap& bottomStrip, TBitmap& source, const TRect& skinRect, int32_t newWidth,
                         int32_t newHeight, bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch) {
  const TRect& R = skinRect;
  const TRect& CR = clientRect;
  const TRect& N = newClientRect;
  const TPoint &LT = leftTop, &RT = rightTop, &LB = leftBottom, &RB = rightBottom;
  // The strips take their thickness from the new client rectangle, and the same number of rows is
  // read from the skin, from its top or up from its bottom. These two strips are therefore not
  // scaled in height.
  int32_t topHeight = N.top, bottomHeight = newHeight - N.bottom;
  if (newWidth > 0 && topHeight > 0 && RT.x - LT.x > 0) {
    topStrip.SetSize(newWidth, topHeight);
    TRect piece{R.left + LT.x, R.top, R.left + RT.x, R.top + topHeight};
    if (topStretch)
      Copy(topStrip, {newLeftTop.x, 0, newRightTop.x, topHeight}, source, piece);
    else
      TileH(topStrip, source, piece, 0, newWidth, 0, topHeight);
    // In the tiled case the tiles start at column 0 and cover the whole strip, corners included,
    // so the two corners must be copied after them.
    Copy(topStrip, {0, 0, newLeftTop.x, topHeight}, source, {R.left, R.top, R.left + LT.x, R.top + topHeight});
    Copy(topStrip, {newRightTop.x, 0, newWidth, topHeight}, source, {R.left + RT.x, R.top, R.right, R.top + topHeight});
  }
  if (newWidth > 0 && bottomHeight > 0 && RB.x - LB.x > 0) {
    bottomStrip.SetSize(newWidth, bottomHeight);
    int32_t from = R.bottom - bottomHeight;
    TRect piece{R.left + LB.x, from, R.left + RB.x, R.bottom};
    if (bottomStretch)
      Copy(bottomStrip, {newLeftBottom.x, 0, newRightBottom.x, bottomHeight}, source, piece);
    else
      TileH(bottomStrip, source, piece, 0, newWidth, 0, bottomHeight);
    Copy(bottomStrip, {0, 0, newLeftBottom.x, bottomHeight}, source, {R.left, from, R.left + LB.x, R.bottom});
    Copy(bottomStrip, {newRightBottom.x, 0, newWidth, bottomHeight}, source, {R.left + RB.x, from, R.right, R.bottom});
  }
  // This comes to N.bottom - N.top, the height of the new client rectangle.
  int32_t sideHeight = newHeight - topHeight - bottomHeight;
  // A side strip: its edge piece between the fixed parts above and below it.
  auto side = [&](TBitmap& strip, int32_t left, int32_t right, int32_t stripWidth, int32_t edgeTop, int32_t edgeBottom,
                  bool stretch) {
    strip.SetSize(stripWidth, sideHeight);
    TRect piece{R.left + left, R.top + edgeTop, R.left + right, R.top + edgeBottom};
    // The fixed rows between the client's top or bottom and the side's edge piece. With CR 30..200
    // and an edge of 40..180, above is 10 and below 20; in a strip 300 high the stretched edge
    // fills rows 10..280. Tiles start at row 0 instead, so the fixed rows are copied over them
    // afterwards.
    int32_t above = edgeTop - CR.top, below = CR.bottom - edgeBottom;
    if (stretch)
      Copy(strip, {0, above, stripWidth, sideHeight - below}, source, piece);
    else
      TileV(strip, source, piece, 0, sideHeight, 0, stripWidth);
    if (above > 0)
      Copy(strip, {0, 0, stripWidth, above}, source, {R.left + left, R.top + CR.top, R.left + right, R.top + edgeTop});
    if (below > 0)
      Copy(strip, {0, sideHeight - below, stripWidth, sideHeight}, source,
           {R.left + left, R.top + edgeBottom, R.left + right, R.top + CR.bottom});
  };
  // The left strip reads as many skin columns as it is wide, so it is not scaled across. The right
  // strip reads from CR.right to the skin's edge and is scaled when the new border has another
  // width.
  if (N.left > 0 && sideHeight > 0 && LB.y - LT.y > 0) side(leftStrip, 0, N.left, N.left, LT.y, LB.y, leftStretch);
  if (newWidth - N.right >= 1 && sideHeight >= 1 && RB.y - RT.y >= 1)
    side(rightStrip, CR.right, W(R), newWidth - N.right, RT.y, RB.y, rightStretch);
}

// Cuts the mask into four strips fitted to the new size, for CreateSkinRegion. The mask is taken
// to start at (0, 0), so skin-relative points index it directly, and its edges are always tiled,
// not stretched.
void CreateSkinMaskImages(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                          const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                          const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                          const TRect& newClientRect, TBitmap& mask, TBitmap& topStrip, TBitmap& leftStrip,
                          TBitmap& rightStrip, TBitmap& bottomStrip, int32_t newWidth, int32_t) {
  const TRect& CR = clientRect;
  const TRect& N = newClientRect;
  int32_t mw = mask.Width(), mh = mask.Height();
  auto side = [&](TBitmap& strip, int32_t left, int32_t right, int32_t edgeTop, int32_t edgeBottom) {
    int32_t height = H(N);
    strip.SetSize(right - left, height);
    // The tiles cover the full height first; the fixed rows at both ends are then copied over
    // them, so this order matters.
    if (edgeBottom != edgeTop) TileV(strip, mask, {left, edgeTop, right, edgeBottom}, 0, height, 0, right - left);
    if (edgeTop - CR.top > 0) Copy(strip, {0, 0, right - left, edgeTop - CR.top}, mask, {left, CR.top, right, edgeTop});
    if (CR.bottom - edgeBottom > 0)
      Copy(strip, {0, height - (CR.bottom - edgeBottom), right - left, height}, mask,
           {left, edgeBottom, right, CR.bottom});
  };
  // A strip for a missing border is left as it came. CreateSkinRegion passes in fresh bitmaps, and
  // its empty ones later yield no region data and are skipped.
  if (CR.left > 0 && H(N) > 0) side(leftStrip, 0, CR.left, leftTop.y, leftBottom.y);
  if (mw - CR.right > 0 && H(N) > 0) side(rightStrip, CR.right, mw, rightTop.y, rightBottom.y);
  auto band = [&](TBitmap& strip, int32_t top, int32_t bottom, const TPoint& l, const TPoint& r, const TPoint& nl,
                  const TPoint& nr) {
    strip.SetSize(newWidth, bottom - top);
    // The tiles fill nl.x..nr.x. The left end is placed by its width in the mask, l.x, while the
    // right end is fitted from nr.x to the new width.
    if (r.x != l.x) TileH(strip, mask, {l.x, top, r.x, bottom}, nl.x, nr.x, 0, bottom - top);
    Copy(strip, {0, 0, l.x, bottom - top}, mask, {0, top, l.x, bottom});
    Copy(strip, {nr.x, 0, newWidth, bottom - top}, mask, {r.x, top, mw, bottom});
  };
  if (newWidth > 0 && CR.top > 0) band(topStrip, 0, CR.top, leftTop, rightTop, newLeftTop, newRightTop);
  if (newWidth > 0 && mh - CR.bottom > 0)
    band(bottomStrip, CR.bottom, mh, leftBottom, rightBottom, newLeftBottom, newRightBottom);
}

// Copies any bitmap into a 24-bit section whose bytes can be read through Rows. On a null or
// unreadable bitmap, or if the section cannot be created, it returns early with Rows empty, so
// loops over Rows simply do nothing.
TskFBitmap::TskFBitmap(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0) return;
  Width = info.bmWidth;
  // A bitmap's height may be reported as negative, which tells the row order and not the size.
  Height = std::abs(info.bmHeight);
  // Rows of such a section are padded to a multiple of 4 bytes, and Width % 4 is just that
  // padding, since 3 * Width + Width is divisible by 4. A width of 5 gives 15 + 1 = 16 bytes.
  RowGap = Width % 4;
  RowStride = 3 * Width + RowGap;
  DataSize = RowStride * Height;
  BITMAPINFOHEADER& h = Info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = Width;
  h.biHeight = -Height;  // top-down
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  void* bits = nullptr;
  DC = CreateCompatibleDC(nullptr);
  Section = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!Section || !bits) return;
  FOldBitmap = SelectObject(DC, Section);
  Pixels = static_cast<uint8_t*>(bits);
  GetDIBits(DC, bitmap, 0, static_cast<UINT>(Height), Pixels, &Info, DIB_RGB_COLORS);
  Rows.resize(static_cast<size_t>(Height));
  // The negative height given above puts the top row first in memory, so the row index here is the
  // picture's row counted from the top.
  for (int32_t row = 0; row < Height; ++row) Rows[static_cast<size_t>(row)] = Pixels + row * RowStride;
}

TskFBitmap::~TskFBitmap() {
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a device context. The tests cover a constructor that returned early.
  if (DC && FOldBitmap) SelectObject(DC, FOldBitmap);
  if (Section) DeleteObject(Section);
  if (DC) DeleteDC(DC);
}

// Turns the black pixels of the mask into region data, shifted by (x, y): every unbroken black run
// in a row becomes one rectangle one pixel high. An empty bitmap gives an empty vector, while a
// mask without black gives a header with no rectangles.
std::vector<uint8_t> CreateRegionDataFromMask(TBitmap& mask, int32_t x, int32_t y) {
  if (mask.Empty()) return {};
  TskFBitmap copy(mask.Handle());
  std::vector<RECT> runs;
  for (int32_t row = 0; row < static_cast<int32_t>(copy.Rows.size()); ++row) {
    const uint8_t* p = copy.Rows[static_cast<size_t>(row)];
    // The bytes are unsigned, so their sum is zero only for pure black; even a very dark grey lies
    // outside the region.
    auto black = [p](int32_t col) { return p[col * 3] + p[col * 3 + 1] + p[col * 3 + 2] == 0; };
    for (int32_t col = 0; col < copy.Width;) {
      if (!black(col)) {
        ++col;
        continue;
      }
      int32_t start = col;
      while (col < copy.Width && black(col)) ++col;
      // Right and bottom are exclusive, as regions expect. Black columns 2 to 4 in row 3 with x =
      // 10 and y = 0 give {12, 3, 15, 4}.
      runs.push_back({x + start, y + row, x + col, y + row + 1});
    }
  }
  // Region data is the header followed directly by the rectangles, so one buffer holds both and
  // its size is what ExtCreateRegion is told.
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header;
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(runs.size());
  header.nRgnSize = 0;
  header.rcBound = {x, y, x + mask.Width(), y + mask.Height()};
  std::memcpy(data.data(), &header, sizeof header);
  if (!runs.empty()) std::memcpy(data.data() + sizeof header, runs.data(), runs.size() * sizeof(RECT));
  return data;
}

// Returns null for an empty mask. Otherwise the region is the caller's, to delete or to hand to a
// window.
HRGN CreateRegionFromMask(TBitmap& mask) {
  std::vector<uint8_t> data = CreateRegionDataFromMask(mask, 0, 0);
  if (data.empty()) return nullptr;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

HRGN CreateSkinRegion(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                      const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                      const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                      const TRect& newClientRect, TBitmap& mask, int32_t newWidth, int32_t newHeight) {
  // The new size is too small for the corners, which would cross each other; callers must be ready
  // for null here.
  if (newLeftTop.x > newRightTop.x || newLeftTop.y > newLeftBottom.y) return nullptr;
  TBitmap top, left, right, bottom;
  CreateSkinMaskImages(leftTop, rightTop, leftBottom, rightBottom, clientRect, newLeftTop, newRightTop, newLeftBottom,
                       newRightBottom, newClientRect, mask, top, left, right, bottom, newWidth, newHeight);
  const TRect& N = newClientRect;
  // The client rectangle belongs to the region as a whole, whatever the mask shows there; only the
  // border strips follow the mask. With no client area the start is an empty region, so CombineRgn
  // still has one to add to.
  HRGN result = IsEmpty(N) ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgn(N.left, N.top, N.right, N.bottom);
  // Each strip is paired with its place in the window, which becomes the offset of its rectangles.
  const std::pair<TBitmap*, TPoint> strips[] = {
      {&top, {0, 0}}, {&bottom, {0, N.bottom}}, {&left, {0, N.top}}, {&right, {N.right, N.top}}};
  for (const auto& [strip, at] : strips) {
    std::vector<uint8_t> data = CreateRegionDataFromMask(*strip, at.x, at.y);
    if (data.empty()) continue;
    HRGN part =
        ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    CombineRgn(result, result, part, RGN_OR);
    // CombineRgn has merged the part into result, so the part is no longer needed and would leak
    // if kept.
    DeleteObject(part);
  }
  return result;
}

// =============================================================================================
// Text

int32_t DrawWideText(TCanvas* canvas, const std::u16string& text, TRect& rect, UINT format) {
  // This platform is of the NT family: the 16-bit text goes out as it is.
  return DrawTextW(canvas->Handle(), text.data(), static_cast<int>(text.size()), &rect, format);
}

// DT_CALCRECT measures without drawing. Since word wrapping is not asked for, the empty starting
// rectangle does not narrow the text.
int32_t WideTextWidth(TCanvas* canvas, const std::u16string& text) {
  TRect r{};
  DrawWideText(canvas, text, r, DT_CALCRECT);
  return WidthOfRect(r);
}

int32_t WideTextHeight(TCanvas* canvas, const std::u16string& text) {
  TRect r{};
  DrawWideText(canvas, text, r, DT_CALCRECT);
  return HeightOfRect(r);
}

namespace {

// Drops characters from the end until the rest plus the ellipsis fits. With characters 10 wide, an
// ellipsis of 15 and a limit of 45, "abcdef" (60) is tried at 65 and 55 and ends as "abc..." at
// 45. If nothing fits, the ellipsis alone remains and may be wider than the limit. Text that fits
// already is left unchanged.
template <typename S, typename Measure>
void FitToWidth(S& text, int32_t maxWidth, const S& ellipsis, Measure measure) {
  if (measure(text) <= maxWidth) return;
  while (!text.empty()) {
    text.pop_back();
    if (measure(text + ellipsis) <= maxWidth) break;
  }
  text += ellipsis;
}

}  // namespace

// The width depends on the font selected in the canvas, so the font must be set before the call
// and be the one later used for drawing.
void FitWideTextToWidth(TCanvas* canvas, std::u16string& text, int32_t maxWidth) {
  FitToWidth(text, maxWidth, std::u16string(u"..."),
             [canvas](const std::u16string& t) { return WideTextWidth(canvas, t); });
}

void FitTextToWidth(TCanvas* canvas, std::string& text, int32_t maxWidth) {
  FitToWidth(text, maxWidth, std::string("..."), [canvas](const std::string& t) { return canvas->TextWidth(t); });
}

void DrawTextLine(TCanvas* canvas, const std::string& text, const TRect& rect) {
  if (text.empty()) return;
  // DrawText takes a rectangle it may change, so it gets a copy. DT_VCENTER below takes effect
  // because DT_SINGLELINE is given with it.
  TRect r = rect;
  DrawText(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER);
}

void DrawTextLeft(TCanvas* canvas, const std::string& text, const TRect& rect) {
  DrawTextLeftOffset(canvas, text, rect, 0);
}

void DrawTextLeftOffset(TCanvas* canvas, const std::string& text, const TRect& rect, int32_t offset) {
  if (text.empty()) return;
  // The text starts two pixels inside the left edge plus the offset, and is centred in height by
  // halves: in a rectangle 21 high a text of 13 starts at 10 - 6 = 4.
  canvas->TextRect(rect, rect.left + offset + 2, rect.top + HeightOfRect(rect) / 2 - canvas->TextHeight(text) / 2,
                   text);
}

// =============================================================================================
// Glyphs beside captions

void LayoutGlyphAndText(TskButtonLayout layout, const TRect& rect, int32_t glyphWidth, int32_t glyphHeight,
                        int32_t textWidth, int32_t textHeight, int32_t spacing, int32_t margin, int32_t& textLeft,
                        int32_t& textTop, int32_t& glyphLeft, int32_t& glyphTop) {
  const int32_t cx = rect.left + WidthOfRect(rect) / 2, cy = rect.top + HeightOfRect(rect) / 2;
  // Without a glyph there is nothing to keep apart, and a remaining gap would push the caption off
  // centre.
  if (glyphWidth == 0) spacing = 0;
  // Half the size of the pair laid side by side or stacked. For a rectangle 0..100, glyph 16, text
  // 40 and spacing 4, hw is 30: the glyph starts at 20 and ends at 36, and the text starts at 40.
  // With an odd total the halving takes the lost pixel from the gap.
  const int32_t hw = (textWidth + glyphWidth + spacing) / 2, hh = (textHeight + glyphHeight + spacing) / 2;
  // A margin of -1 centres the pair as a block. Any other value is the glyph's distance from the
  // edge on its side, and the text follows from the glyph, so the glyph's place must be computed
  // first in those cases.
  const bool centred = margin == -1;
  switch (layout) {
    case blGlyphLeft:
      glyphLeft = centred ? cx - hw : rect.left + margin;
      glyphTop = cy - glyphHeight / 2;
      textLeft = centred ? cx + hw - textWidth : glyphLeft + glyphWidth + spacing;
      textTop = cy - textHeight / 2;
      break;
    case blGlyphRight:
      glyphLeft = centred ? cx + hw - glyphWidth : rect.right - glyphWidth - margin;
      glyphTop = cy - glyphHeight / 2;
      textLeft = centred ? cx - hw : glyphLeft - spacing - textWidth;
      textTop = cy - textHeight / 2;
      break;
    case blGlyphTop:
      glyphLeft = cx - glyphWidth / 2;
      glyphTop = centred ? cy - hh : rect.top + margin;
      textLeft = cx - textWidth / 2;
      textTop = centred ? cy + hh - textHeight : glyphTop + glyphHeight + spacing;
      break;
    case blGlyphBottom:
      glyphLeft = cx - glyphWidth / 2;
      glyphTop = centred ? cy + hh - glyphHeight : rect.bottom - glyphHeight - margin;
      textLeft = cx - textWidth / 2;
      textTop = centred ? cy - hh : glyphTop - spacing - textHeight;
      break;
  }
}

namespace {

// The caption's size when it shares the rectangle with a glyph on the given side.
SIZE CaptionSize(TCanvas* canvas, const std::string& caption, const TRect& rect, TskButtonLayout layout,
                 int32_t glyphWidth, int32_t glyphHeight) {
  if (caption.empty()) return SIZE{0, 0};
  // The rectangle starts at (0, 0) because only the size matters. The glyph's share is taken off
  // on the side where it stands, so a caption beside a glyph wraps at a narrower width than one
  // above or below it.
  TRect r{0, 0, WidthOfRect(rect), HeightOfRect(rect)};
  if (layout == blGlyphLeft || layout == blGlyphRight)
    r.right -= glyphWidth;
  else
    r.bottom -= glyphHeight;
  DrawText(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r,
           DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
  return SIZE{WidthOfRect(r), HeightOfRect(r)};
}

// Lays the pair out, draws the caption and hands the glyph's place to drawGlyph.
template <typename DrawGlyph>
void DrawGlyphAndCaption(TCanvas* canvas, const TRect& rect, int32_t margin, int32_t spacing, TskButtonLayout layout,
                         const std::string& caption, SIZE glyph, bool pressed, bool clearAlways, DrawGlyph drawGlyph) {
  SIZE text = CaptionSize(canvas, caption, rect, layout, glyph.cx, glyph.cy);
  // The clear brush keeps the text from painting a background box. It is not restored, so the
  // canvas has a clear brush afterwards.
  if (clearAlways || !caption.empty()) canvas->Brush()->SetStyle(bsClear);
  int32_t textLeft = 0, textTop = 0, glyphLeft = 0, glyphTop = 0;
  LayoutGlyphAndText(layout, rect, glyph.cx, glyph.cy, text.cx, text.cy, spacing, margin, textLeft, textTop, glyphLeft,
                     glyphTop);
  // A pressed button moves its caption and glyph together by one pixel right and down.
  const int32_t shift = pressed ? 1 : 0;
  if (!caption.empty()) {
    // Two columns more than measured are allowed, so that words which fitted on a line while
    // measuring do not wrap differently when drawn with the same break flags.
    TRect r{textLeft + shift, textTop + shift, textLeft + shift + text.cx + 2, textTop + shift + text.cy};
    DrawText(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r,
             DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  }
  // A zero width is the sign for no glyph. The callback must not run then, because the image list
  // or strip it uses may be null.
  if (glyph.cx != 0) drawGlyph(glyphLeft + shift, glyphTop + shift);
}

}  // namespace

void DrawImageAndText(TCanvas* canvas, const TRect& rect, int32_t margin, int32_t spacing, TskButtonLayout layout,
                      const std::string& caption, int32_t imageIndex, TCustomImageList* images, bool pressed,
                      bool enabled) {
  // An index outside the list is treated as no image, and the caption is then laid out alone.
  const bool hasImage = imageIndex >= 0 && images && imageIndex < images->Count();
  SIZE glyph = hasImage ? SIZE{images->Width(), images->Height()} : SIZE{0, 0};
  DrawGlyphAndCaption(canvas, rect, margin, spacing, layout, caption, glyph, pressed, true,
                      [&](int32_t x, int32_t y) { images->Draw(canvas, x, y, imageIndex, enabled); });
}

void DrawStripGlyphAndText(TCanvas* canvas, const TRect& rect, int32_t margin, int32_t spacing, TskButtonLayout layout,
                           const std::string& caption, TBitmap* strip, TskNumGlyphs numGlyphs, int32_t glyphNumber,
                           bool pressed) {
  // The test for numGlyphs also guards the division on the next line. A strip narrower than its
  // number of glyphs gives a width of zero, and no glyph is drawn.
  const bool hasStrip = strip && !strip->Empty() && numGlyphs > 0;
  SIZE glyph = hasStrip ? SIZE{strip->Width() / numGlyphs, strip->Height()} : SIZE{0, 0};
  DrawGlyphAndCaption(canvas, rect, margin, spacing, layout, caption, glyph, pressed, false,
                      [&](int32_t x, int32_t y) { DrawGlyphFromStrip(canvas, x, y, strip, numGlyphs, glyphNumber); });
}

void DrawGlyphFromStrip(TCanvas* canvas, int32_t x, int32_t y, TBitmap* strip, TskNumGlyphs numGlyphs,
                        int32_t glyphNumber) {
  if (!strip || strip->Empty() || numGlyphs <= 0) return;
  const int32_t w = strip->Width() / numGlyphs, h = strip->Height();
  if (w <= 0) return;
  TBitmap cell;
  cell.SetPixelFormat(pf24bit);
  cell.SetSize(w, h);
  // Glyph numbers start at 1: with cells 16 wide, number 2 is columns 16 to 32. The number is not
  // checked against numGlyphs, so the caller must keep it in range. The cell is copied out first
  // so that the transparent drawing works on this glyph alone.
  cell.Canvas()->CopyRect(TRect{0, 0, w, h}, strip->Canvas(), TRect{w * (glyphNumber - 1), 0, w * glyphNumber, h});
  cell.SetTransparent(true);
  canvas->Draw(x, y, &cell);
}

// =============================================================================================
// Arrows, marks and frames

namespace {

// A line that includes both of its ends.
void Segment(TCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  canvas->MoveTo(x0, y0);
  // LineTo leaves out its end pixel, so level lines are extended by one to the right and upright
  // ones by one downwards. Callers must therefore go left to right and top to bottom. A single
  // point becomes a one-pixel diagonal step, which sets just that point.
  canvas->LineTo(x1 + (x1 >= x0 && y0 == y1 ? 1 : 0), y1 + (x0 == x1 ? 1 : 0));
}

TPoint Centre(const TRect& r) { return TPoint{r.left + WidthOfRect(r) / 2, r.top + HeightOfRect(r) / 2}; }

}  // namespace

void DrawSmallArrow(TCanvas* canvas, const TRect& rect, TColor color) {
  canvas->Pen()->SetColor(color);
  const TPoint c = Centre(rect);
  // Three rows, 5, 3 and 1 pixels wide from the top, form an arrow pointing down.
  for (int32_t n = 2; n >= 0; --n) Segment(canvas, c.x - n, c.y + 2 - n, c.x + n, c.y + 2 - n);
}

void DrawArrowGlyph(TCanvas* canvas, const TRect& rect, TColor color, int32_t direction) {
  canvas->Pen()->SetColor(color);
  const TPoint c = Centre(rect);
  // Four lines of 1, 3, 5 and 7 pixels build the triangle from its tip. Direction 1 points left, 2
  // right, 3 up and 4 down; any other value draws nothing, though the pen's colour has been
  // changed by then.
  for (int32_t i = 0; i <= 3; ++i) {
    switch (direction) {
      case 1:
        Segment(canvas, c.x - 2 + i, c.y - i, c.x - 2 + i, c.y + i);
        break;
      case 2:
        Segment(canvas, c.x + 2 - i, c.y - i, c.x + 2 - i, c.y + i);
        break;
      case 3:
        Segment(canvas, c.x - i, c.y - 2 + i, c.x + i, c.y - 2 + i);
        break;
      case 4:
        Segment(canvas, c.x - i, c.y + 2 - i, c.x + i, c.y + 2 - i);
        break;
      default:
        return;
    }
  }
}

void DrawSquareMark(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  canvas->Pen()->SetColor(color);
  canvas->Brush()->SetColor(color);
  // Rectangle leaves out its right and bottom edges, so the mark is a filled 6x6 square.
  canvas->Rectangle(x, y, x + 6, y + 6);
}

void DrawCheckGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  canvas->Pen()->SetColor(color);
  // The same two-stroke tick is drawn three times, one pixel higher each time, to make it three
  // pixels thick.
  for (int32_t i = 0; i < 3; ++i) {
    canvas->MoveTo(x, y + 5 - i);
    canvas->LineTo(x + 2, y + 7 - i);
    canvas->LineTo(x + 7, y + 2 - i);
  }
}

namespace {

// Draws with a pen of the colour and gives the canvas's pen and brush back.
class TGlyphPen {
 public:
  // The pen and brush are stored before they are changed and come back in the destructor. The
  // object must therefore be a named local that outlives the drawing calls.
  TGlyphPen(TCanvas* canvas, TColor color) : FCanvas(canvas) {
    FPen.Assign(canvas->Pen());
    FBrush.Assign(canvas->Brush());
    canvas->Pen()->SetColor(color);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    // With a clear brush, Rectangle draws outlines and leaves the inside as it was.
    canvas->Brush()->SetStyle(bsClear);
  }
  ~TGlyphPen() {
    FCanvas->Pen()->Assign(&FPen);
    FCanvas->Brush()->Assign(&FBrush);
  }
  TGlyphPen(const TGlyphPen&) = delete;
  TGlyphPen& operator=(const TGlyphPen&) = delete;

 private:
  TCanvas* FCanvas;
  TPen FPen;
  TBrush FBrush;
};

// A line without its end point, as the canvas draws it.
void GlyphLine(TCanvas* canvas, int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  canvas->MoveTo(x + x1, y + y1);
  canvas->LineTo(x + x2, y + y2);
}

void GlyphFrame(TCanvas* canvas, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) {
  canvas->Rectangle(x + l, y + t, x + r, y + b);
}

}  // namespace

void DrawCloseGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  // Each diagonal is drawn twice, the second time one column further in, which makes it two pixels
  // thick. The cross covers columns 1 to 9 and rows 1 to 8, since end points are not drawn.
  GlyphLine(canvas, x, y, 1, 1, 9, 9);
  GlyphLine(canvas, x, y, 9, 1, 1, 9);
  GlyphLine(canvas, x, y, 2, 1, 10, 9);
  GlyphLine(canvas, x, y, 8, 1, 0, 9);
}

void DrawSysMenuGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  GlyphFrame(canvas, x, y, 1, 3, 9, 6);
}

void DrawMinimizeGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  GlyphLine(canvas, x, y, 1, 8, 9, 8);
  GlyphLine(canvas, x, y, 1, 9, 9, 9);
}

void DrawMaximizeGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  GlyphFrame(canvas, x, y, 0, 0, 11, 10);
  // A second frame two rows high doubles the top edge, giving the small window its title bar.
  GlyphFrame(canvas, x, y, 0, 0, 11, 2);
}

void DrawRestoreGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  // Two overlapping windows, each with a doubled top edge: the rear one at the upper right, the
  // front one at the lower left.
  GlyphFrame(canvas, x, y, 2, 0, 10, 6);
  GlyphFrame(canvas, x, y, 2, 0, 10, 2);
  GlyphFrame(canvas, x, y, 0, 4, 7, 10);
  GlyphFrame(canvas, x, y, 0, 4, 7, 6);
}

void DrawRollDownGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  // Lines of 0, 2, 4, 6 and 8 pixels from row 6 up to row 2 form a triangle pointing down; the
  // first has equal ends and draws nothing.
  for (int32_t i = 0; i <= 4; ++i) GlyphLine(canvas, x, y, 5 - i, 6 - i, 5 + i, 6 - i);
}

void DrawRollUpGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  // The mirror image: 8 pixels in row 6 shrinking to none in row 2, so the triangle points up.
  for (int32_t i = 0; i <= 4; ++i) GlyphLine(canvas, x, y, 1 + i, 6 - i, 9 - i, 6 - i);
}

void DrawTrayGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  TGlyphPen pen(canvas, color);
  // The glyph pen has just cleared the brush, so it must be made solid again for a filled square;
  // the destructor still brings back the caller's brush.
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  GlyphFrame(canvas, x, y, 2, 2, 7, 7);
}

void DrawDottedFrame(TCanvas* canvas, const TRect& rect) {
  const TRect f{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
  const TColor color = canvas->Font()->Color();
  canvas->Pen()->SetColor(color);
  // dot flips the state before drawing, so starting from true leaves the first pixel blank. That
  // happens when both distances are even, as for an 11x11 rectangle, and then all four corners
  // stay blank; otherwise the first pixel is set.
  bool set = WidthOfRect(f) % 2 == 0 && HeightOfRect(f) % 2 == 0;
  auto dot = [&](int32_t x, int32_t y) {
    set = !set;
    if (set) canvas->SetPixels(x, y, color);
  };
  for (int32_t x = f.left; x <= f.right; ++x) dot(x, f.top);
  // The next side begins on the corner just visited. Flipping here cancels the flip inside dot, so
  // the corner keeps its state and the dots go on evenly around it.
  set = !set;
  for (int32_t y = f.top; y <= f.bottom; ++y) dot(f.right, y);
  set = !set;
  for (int32_t x = f.right; x >= f.left; --x) dot(x, f.bottom);
  set = !set;
  for (int32_t y = f.bottom; y >= f.top; --y) dot(f.left, y);
}

namespace {

// Reaches the protected painting of a window control.
struct TPaintAccess : TWinControl {
  using TWinControl::PaintWindow;
};

// Marks a control as painting a copy for as long as it lives.
class TPaintCopyMark {
 public:
  explicit TPaintCopyMark(TControl* control) : FControl(control) { FControl->ControlState |= csPaintCopy; }
  // The flag is cleared, not put back to an earlier state, so two marks on the same control must
  // not be nested.
  ~TPaintCopyMark() { FControl->ControlState &= ~uint32_t(csPaintCopy); }
  TPaintCopyMark(const TPaintCopyMark&) = delete;
  TPaintCopyMark& operator=(const TPaintCopyMark&) = delete;

 private:
  TControl* FControl;
};

// Moves the DC's origin to (x, y) and clips it to the width and height from there.
void PlaceOrigin(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The origin must be moved first, because the clip rectangle is given in coordinates that count
  // from it.
  SetViewportOrgEx(dc, x, y, nullptr);
  IntersectClipRect(dc, 0, 0, width, height);
}

bool Intersect(const TRect& a, const TRect& b) {
  // Rectangles that merely touch along an edge do not overlap.
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

// Paints what lies behind a control into its canvas, so that it can look transparent: first the
// parent's background, then the graphic siblings beneath it in their drawing order. A control
// without a parent is left undrawn.
void DrawParentBackground(TControl* control, TCanvas* canvas) {
  if (!control || !control->Parent()) return;
  TWinControl* parent = control->Parent();
  HDC dc = canvas->Handle();
  TPaintCopyMark parentMark(parent);
  const TRect bounds{control->Left(), control->Top(), control->Left() + control->Width(),
                     control->Top() + control->Height()};
  {
    TSavedDC saved(dc);
    // Shifting by the negative position brings the parent's pixel behind the control's corner to
    // (0, 0). For a control at (30, 20), the parent's point (30, 20) lands there.
    PlaceOrigin(dc, -control->Left(), -control->Top(), parent->ClientWidth(), parent->ClientHeight());
    // The class library fills a window with its colour as it paints it, not when it is erased.
    const RECT client{0, 0, parent->ClientWidth(), parent->ClientHeight()};
    TOwnedObject<HBRUSH> colour(CreateSolidBrush(ColorToRGB(parent->Color())));
    FillRect(dc, &client, colour);
    auto* form = dynamic_cast<TForm*>(parent);
    // In an MDI form the visible background belongs to its client window, so that window is asked
    // to erase instead of the form.
    if (form && form->FormStyle() == fsMDIForm) {
      SendMessage(form->ClientHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    } else {
      parent->Perform(WM_ERASEBKGND, reinterpret_cast<uintptr_t>(dc), 0);
      if (!form) (parent->*&TPaintAccess::PaintWindow)(dc);
    }
  }
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    TControl* sibling = parent->Controls(i);
    // Siblings are listed from the bottom up, so those after the control lie above it and must not
    // show in its background.
    if (sibling == control) break;
    if (!dynamic_cast<TGraphicControl*>(sibling) || !sibling->Visible()) continue;
    const TRect r{sibling->Left(), sibling->Top(), sibling->Left() + sibling->Width(),
                  sibling->Top() + sibling->Height()};
    if (!Intersect(r, bounds)) continue;
    TPaintCopyMark mark(sibling);
    TSavedDC saved(dc);
    // The sibling's origin is its distance from the control, so it appears where it stands behind
    // it, clipped to its own size.
    PlaceOrigin(dc, sibling->Left() - control->Left(), sibling->Top() - control->Top(), sibling->Width(),
                sibling->Height());
    sibling->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(dc), 0);
  }
}

// =============================================================================================
// Layered glow windows

void TskLayerWindow::CreateParams(TCreateParams& params) {
  // The inherited settings come first, because the style and extended style are then replaced as a
  // whole and only the class style is added to. A popup without a parent is placed in screen
  // coordinates, and the tool window style keeps it off the taskbar.
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
  params.ClassStyle |= CS_SAVEBITS;
  params.WndParent = nullptr;
}

void TskLayerWindow::WndProc(TMessage& message) {
  // A click must not take activation away from the window the glow belongs to.
  if (message.Msg == WM_MOUSEACTIVATE) {
    message.Result = MA_NOACTIVATE;
    return;
  }
  TCustomControl::WndProc(message);
}

TskLayerManager::TskLayerManager(TComponent* owner) : TComponent(owner) {
  FFadeTimer = new TTimer(this);
  // The timer runs only during a fade: StartFade switches it on, and FadeTimerTick or HideLayer
  // switches it off.
  FFadeTimer->SetEnabled(false);
  FFadeTimer->SetInterval(25);
  FFadeTimer->OnTimer = TNotifyEvent::Bind<&TskLayerManager::FadeTimerTick>(this);
}

TskLayerManager::~TskLayerManager() {
  // The timer goes first, so no tick can come while the window and picture it uses are being
  // freed.
  delete FFadeTimer;
  delete FLayerWindow;
  delete FGlowPicture;
}

void TskLayerManager::ShowLayer(int32_t x, int32_t y, TBitmap* picture, TBitmap* mask, int32_t alpha) {
  if (!LayeredWindowsAvailable()) return;
  // There is one layer at a time; an earlier one is taken down completely before the new window is
  // created.
  if (FLayerWindow) HideLayer();
  LayerVisible = true;
  FLayerWindow = new TskLayerWindow(this);
  FLayerWindow->SetVisible(false);
  FLayerWindow->SetBounds(x, y, picture->Width(), picture->Height());
  HWND handle = FLayerWindow->Handle();
  // UpdateLayeredWindow works only on a window with this style, and CreateParams does not set it,
  // so it is added once the handle exists and before the first update.
  SetWindowLong(handle, GWL_EXSTYLE, GetWindowLong(handle, GWL_EXSTYLE) | WS_EX_LAYERED);
  delete FGlowPicture;
  FGlowPicture = new TskBitmap;
  MakeAlphaBitmap(picture, mask, *FGlowPicture);
  // The window gets its picture at alpha 0 before it is shown, so it appears invisible and then
  // fades in without a flash.
  UpdateLayerWindow(*FGlowPicture, 0, FLayerWindow);
  SetWindowPos(handle, TopMost ? HWND_TOPMOST : HWND_NOTOPMOST, x, y, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  FTargetAlpha = alpha;
  // An alpha of 200 gives steps of 20 and is reached in ten ticks of 25 ms. An alpha of 255 gives
  // steps of 25, and an eleventh tick covers the remaining 5.
  FAlphaStep = alpha / 10;
  StartFade();
}

void TskLayerManager::HideLayer() {
  if (!LayeredWindowsAvailable()) return;
  // The fade is stopped before the picture and window it draws with are deleted.
  StopFade();
  delete FGlowPicture;
  FGlowPicture = nullptr;
  LayerVisible = false;
  if (!FLayerWindow) return;
  SetWindowPos(FLayerWindow->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  delete FLayerWindow;
  FLayerWindow = nullptr;
}

void TskLayerManager::StartFade() {
  FCurrentAlpha = 0;
  FFadeTimer->SetEnabled(true);
}

void TskLayerManager::StopFade() { FFadeTimer->SetEnabled(false); }

void TskLayerManager::FadeTimerTick(TObject*) {
  if (!FGlowPicture || !FLayerWindow) return;
  // The minimum stops the last step at the target, which makes the equality test below sure to end
  // the fade. The target has to fit in a byte, since the value is narrowed for the update.
  FCurrentAlpha = std::min(FCurrentAlpha + FAlphaStep, FTargetAlpha);
  UpdateLayerWindow(*FGlowPicture, static_cast<uint8_t>(FCurrentAlpha), FLayerWindow);
  if (FCurrentAlpha == FTargetAlpha) StopFade();
}

// The picture supplies the colours and the mask the transparency; both go through bitmaps of the
// working type, and result receives the combined picture.
void MakeAlphaBitmap(TBitmap* picture, TBitmap* mask, TskBitmap& result) {
  result.Assign(picture);
  TskBitmap grey;
  grey.Assign(mask);
  SetAlphaFromMask(result, grey);
}

void UpdateLayerWindow(TskBitmap& bitmap, uint8_t alpha, TWinControl* control) {
  POINT position{control->Left(), control->Top()}, source{0, 0};
  SIZE size{bitmap.Width, bitmap.Height};
  // The picture's own per-pixel alpha and this overall alpha are multiplied: a pixel of alpha 128
  // drawn at 128 shows at about a quarter strength. This lets the fade run without touching the
  // picture.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  UpdateLayeredWindow(control->Handle(), nullptr, &position, &size, bitmap.DC(), &source, 0, &blend, ULW_ALPHA);
}

// =============================================================================================
// System facts

void GetWindowsVersion(int32_t& major, int32_t& minor) {
  // A fixed answer, so the version tests below always come out the same way, and
  // LayeredWindowsAvailable depends on the compositing check alone.
  major = 6;
  minor = 0;
}

bool IsWindowsVistaOrLater() {
  int32_t major, minor;
  GetWindowsVersion(major, minor);
  return major > 5;
}

bool IsWindowsXPOrLater() {
  int32_t major, minor;
  GetWindowsVersion(major, minor);
  return major > 5 || (major == 5 && minor == 1);
}

// Per-pixel alpha shows only through a compositing manager: without one the plain path is taken.
bool LayeredWindowsAvailable() {
  int32_t major, minor;
  GetWindowsVersion(major, minor);
  return (major > 5 || (major == 5 && minor <= 2)) && DwmIsCompositionEnabled();
}

// Sets one alpha for the whole window, which must already have the layered style. Glow windows go
// through UpdateLayerWindow instead, and Windows does not let the two ways be mixed freely on one
// window.
void SetWindowAlpha(HWND window, BYTE alpha) { SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA); }

bool CpuidAvailable() {
#if defined(__x86_64__) || defined(__i386__)
  // The highest supported leaf must be at least 1, because that is the leaf Cpuid1 reads; the call
  // gives 0 on a processor without the instruction.
  return __get_cpuid_max(0, nullptr) >= 1;
#else
  return false;
#endif
}

namespace {
void Cpuid1(uint32_t& eax, uint32_t& edx) {
  // Both results are zero when the instruction is missing, so the callers report no signature and
  // no features instead of stray values.
  eax = edx = 0;
#if defined(__x86_64__) || defined(__i386__)
  uint32_t ebx = 0, ecx = 0;
  if (CpuidAvailable()) __get_cpuid(1, &eax, &ebx, &ecx, &edx);
#endif
}
}  // namespace

uint32_t CpuSignature() {
  uint32_t eax, edx;
  Cpuid1(eax, edx);
  return eax;
}

uint32_t CpuFeatures() {
  uint32_t eax, edx;
  Cpuid1(eax, edx);
  return edx;
}

bool MMXAvailable() {
  if (!CpuidAvailable()) return false;
  // Bits 8 to 11 of the signature hold the processor family, and bit 23 of the features is the MMX
  // flag. A signature of 0x306A9 shifted by 8 and masked gives family 6.
  return ((CpuSignature() >> 8) & 15) >= 5 && (CpuFeatures() & (1u << 23)) != 0;
}

// The pixel routines are plain C++: no MMX state is ever left behind.
void EmptyMMXState() {}

bool TransparentBltAvailable() { return LayeredWindowsAvailable(); }

bool MultiMonitorAvailable() { return GetSystemMetrics(SM_CMONITORS) > 1; }

// Both answers describe the primary monitor: the work area leaves out the taskbar, the other is
// the full screen from (0, 0).
void GetDesktopArea(bool workArea, TRect& rect) {
  if (workArea)
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rect, 0);
  else
    rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void GetMonitorArea(HWND window, bool workArea, TRect& rect) {
  if (!MultiMonitorAvailable()) return GetDesktopArea(workArea, rect);
  MONITORINFO info;
  // A window outside every screen gets the nearest monitor. If the query fails, rect is left as it
  // was, so callers should give it a usable value first.
  if (GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
    rect = workArea ? info.rcWork : info.rcMonitor;
}
