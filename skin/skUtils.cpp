#include "skin/skUtils.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool RectsEqual(const TRect& a, const TRect& b) { return a == b; }
void ClearRect(TRect& r) { r = TRect{}; }
bool RectIsEmpty(const TRect& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }
bool PointIsEmpty(const TPoint& p) { return p.x == 0 || p.y == 0; }
bool RectContainsPoint(const TRect& r, const TPoint& p) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}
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
  if (IsEmpty(to) || IsEmpty(from)) return;
  dest.Canvas()->CopyRect(to, source.Canvas(), from);
}

// Lays the piece over a..b along x (rows top..bottom of the destination): whole tiles, the last
// one cut at b. A piece without width draws nothing rather than looping or dividing by zero.
void TileH(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t top, int32_t bottom) {
  int32_t w = W(piece);
  if (w <= 0 || b <= a) return;
  for (int32_t s = a; s < b; s += w) {
    int32_t over = std::max(s + w - b, 0);
    Copy(dest, {s, top, s + w - over, bottom}, source, {piece.left, piece.top, piece.right - over, piece.bottom});
  }
}

void TileV(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t left, int32_t right) {
  int32_t h = H(piece);
  if (h <= 0 || b <= a) return;
  for (int32_t s = a; s < b; s += h) {
    int32_t over = std::max(s + h - b, 0);
    Copy(dest, {left, s, right, s + h - over}, source, {piece.left, piece.top, piece.right, piece.bottom - over});
  }
}

// Tiles in both directions over the area, cut at its right and bottom.
void Tile2D(TBitmap& dest, TBitmap& source, const TRect& piece, const TRect& area) {
  int32_t h = H(piece);
  if (h <= 0 || IsEmpty(area)) return;
  for (int32_t s = area.top; s < area.bottom; s += h) {
    int32_t over = std::max(s + h - area.bottom, 0);
    TileH(dest, source, {piece.left, piece.top, piece.right, piece.bottom - over}, area.left, area.right, s,
          s + h - over);
  }
}

// Along x: stretched over a..b, or tiled.
void EdgeH(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t top, int32_t bottom,
           bool stretch) {
  if (stretch)
    Copy(dest, {a, top, b, bottom}, source, piece);
  else
    TileH(dest, source, piece, a, b, top, bottom);
}

void EdgeV(TBitmap& dest, TBitmap& source, const TRect& piece, int32_t a, int32_t b, int32_t left, int32_t right,
           bool stretch) {
  if (stretch)
    Copy(dest, {left, a, right, b}, source, piece);
  else
    TileV(dest, source, piece, a, b, left, right);
}

// The client piece drawn into the area: stretched (fully, or across one direction and tiled in
// the other), or tiled both ways.
void Centre(TBitmap& dest, TBitmap& source, const TRect& piece, const TRect& area, bool stretchEffect,
            TskSkinStretchType type) {
  if (IsEmpty(area) || IsEmpty(piece)) return;
  if (!stretchEffect) return Tile2D(dest, source, piece, area);
  if (type == stFull) return Copy(dest, area, source, piece);
  // The piece stretched to the area's height (or width) once, then laid along the other direction.
  TBitmap band;
  band.SetPixelFormat(pf24bit);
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

struct TNineSlice {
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
  dest.SetSize(g.Width, g.Height);
  if (g.RB.x == g.LT.x || g.RB.y == g.LT.y || source.Empty()) return;
  const TRect& R = g.R;
  const TRect& CR = g.CR;
  const TRect& N = g.N;
  int32_t width = W(R), height = H(R);
  auto src = [&R](int32_t l, int32_t t, int32_t r, int32_t b) {
    return TRect{R.left + l, R.top + t, R.left + r, R.top + b};
  };

  EdgeH(dest, source, src(g.LT.x, 0, g.RT.x, CR.top), g.NLT.x, openRight ? g.Width : g.NRT.x, 0, N.top, topStretch);
  EdgeH(dest, source, src(g.LB.x, CR.bottom, g.RB.x, height), g.NLB.x, openRight ? g.Width : g.NRB.x, N.bottom,
        g.Height, bottomStretch);
  EdgeV(dest, source, src(0, g.LT.y, CR.left, g.LB.y), g.NLT.y, g.NLB.y, 0, N.left, leftStretch);
  if (!openRight)
    EdgeV(dest, source, src(CR.right, g.RT.y, width, g.RB.y), g.NRT.y, g.NRB.y, N.right, g.Width, rightStretch);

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
  if (!drawCenter) return;
  TRect area = N;
  if (openRight) area.right = g.Width;
  Centre(dest, source, src(CR.left, CR.top, CR.right, CR.bottom), area, stretchEffect, stretchType);
}

// Copies the whole bitmap into a 24-bit one, so that rows can be read directly.
void Copy24(TBitmap& from, TBitmap& to) {
  to.SetPixelFormat(pf24bit);
  to.SetSize(from.Width(), from.Height());
  Copy(to, {0, 0, from.Width(), from.Height()}, from, {0, 0, from.Width(), from.Height()});
}

}  // namespace

void CreateHSkinImage(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t newWidth, int32_t, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(newWidth, H(R));
  if (leftPart != 0) Copy(dest, {0, 0, leftPart, H(R)}, source, {R.left, R.top, R.left + leftPart, R.bottom});
  if (rightPart != 0)
    Copy(dest, {newWidth - rightPart, 0, newWidth, H(R)}, source, {R.right - rightPart, R.top, R.right, R.bottom});
  TRect middle{R.left + leftPart, R.top, std::max(R.right - rightPart, R.left + leftPart + 1), R.bottom};
  EdgeH(dest, source, middle, leftPart, newWidth - rightPart, 0, H(R), stretch);
}

void CreateHSkinImageLeft(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                          int32_t newWidth, int32_t, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(newWidth, H(R));
  if (leftPart != 0) Copy(dest, {0, 0, leftPart, H(R)}, source, {R.left, R.top, R.left + leftPart, R.bottom});
  TRect middle{R.left + leftPart, R.top, std::max(R.right - rightPart, R.left + leftPart + 1), R.bottom};
  EdgeH(dest, source, middle, leftPart, newWidth, 0, H(R), stretch);
}

void CreateHSkinImageMiddle(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                            int32_t newWidth, int32_t, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(newWidth, H(R));
  TRect middle{R.left + leftPart, R.top, std::max(R.right - rightPart, R.left + leftPart + 1), R.bottom};
  EdgeH(dest, source, middle, 0, newWidth, 0, H(R), stretch);
}

void CreateVSkinImage(int32_t topPart, int32_t bottomPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t, int32_t newHeight, bool stretch) {
  const TRect& R = skinRect;
  dest.SetSize(W(R), newHeight);
  if (topPart != 0) Copy(dest, {0, 0, W(R), topPart}, source, {R.left, R.top, R.right, R.top + topPart});
  if (bottomPart != 0)
    Copy(dest, {0, newHeight - bottomPart, W(R), newHeight}, source,
         {R.left, R.bottom - bottomPart, R.right, R.bottom});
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

void CreateStretchImage(TBitmap& dest, TBitmap& source, const TRect& skinRect, const TRect& clientRect,
                        bool drawCenter) {
  const TRect& CR = clientRect;
  TRect N{CR.left, CR.top, dest.Width() - (W(skinRect) - CR.right), dest.Height() - (H(skinRect) - CR.bottom)};
  CreateSkinImage({CR.left, CR.top}, {CR.right, CR.top}, {CR.left, CR.bottom}, {CR.right, CR.bottom}, CR,
                  {N.left, N.top}, {N.right, N.top}, {N.left, N.bottom}, {N.right, N.bottom}, N, dest, source, skinRect,
                  dest.Width(), dest.Height(), drawCenter, true, true, true, true, true, stFull);
}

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
  int32_t topHeight = N.top, bottomHeight = newHeight - N.bottom;
  if (newWidth > 0 && topHeight > 0 && RT.x - LT.x > 0) {
    topStrip.SetSize(newWidth, topHeight);
    TRect piece{R.left + LT.x, R.top, R.left + RT.x, R.top + topHeight};
    if (topStretch)
      Copy(topStrip, {newLeftTop.x, 0, newRightTop.x, topHeight}, source, piece);
    else
      TileH(topStrip, source, piece, 0, newWidth, 0, topHeight);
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
  int32_t sideHeight = newHeight - topHeight - bottomHeight;
  // A side strip: its edge piece between the fixed parts above and below it.
  auto side = [&](TBitmap& strip, int32_t left, int32_t right, int32_t stripWidth, int32_t edgeTop, int32_t edgeBottom,
                  bool stretch) {
    strip.SetSize(stripWidth, sideHeight);
    TRect piece{R.left + left, R.top + edgeTop, R.left + right, R.top + edgeBottom};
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
  if (N.left > 0 && sideHeight > 0 && LB.y - LT.y > 0) side(leftStrip, 0, N.left, N.left, LT.y, LB.y, leftStretch);
  if (newWidth - N.right >= 1 && sideHeight >= 1 && RB.y - RT.y >= 1)
    side(rightStrip, CR.right, W(R), newWidth - N.right, RT.y, RB.y, rightStretch);
}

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
    if (edgeBottom != edgeTop) TileV(strip, mask, {left, edgeTop, right, edgeBottom}, 0, height, 0, right - left);
    if (edgeTop - CR.top > 0) Copy(strip, {0, 0, right - left, edgeTop - CR.top}, mask, {left, CR.top, right, edgeTop});
    if (CR.bottom - edgeBottom > 0)
      Copy(strip, {0, height - (CR.bottom - edgeBottom), right - left, height}, mask,
           {left, edgeBottom, right, CR.bottom});
  };
  if (CR.left > 0 && H(N) > 0) side(leftStrip, 0, CR.left, leftTop.y, leftBottom.y);
  if (mw - CR.right > 0 && H(N) > 0) side(rightStrip, CR.right, mw, rightTop.y, rightBottom.y);
  auto band = [&](TBitmap& strip, int32_t top, int32_t bottom, const TPoint& l, const TPoint& r, const TPoint& nl,
                  const TPoint& nr) {
    strip.SetSize(newWidth, bottom - top);
    if (r.x != l.x) TileH(strip, mask, {l.x, top, r.x, bottom}, nl.x, nr.x, 0, bottom - top);
    Copy(strip, {0, 0, l.x, bottom - top}, mask, {0, top, l.x, bottom});
    Copy(strip, {nr.x, 0, newWidth, bottom - top}, mask, {r.x, top, mw, bottom});
  };
  if (newWidth > 0 && CR.top > 0) band(topStrip, 0, CR.top, leftTop, rightTop, newLeftTop, newRightTop);
  if (newWidth > 0 && mh - CR.bottom > 0)
    band(bottomStrip, CR.bottom, mh, leftBottom, rightBottom, newLeftBottom, newRightBottom);
}

std::vector<uint8_t> CreateRegionDataFromMask(TBitmap& mask, int32_t x, int32_t y) {
  if (mask.Empty()) return {};
  TBitmap copy;
  Copy24(mask, copy);
  std::vector<RECT> runs;
  for (int32_t row = 0; row < copy.Height(); ++row) {
    auto* p = static_cast<const uint8_t*>(copy.ScanLine(row));
    auto black = [p](int32_t col) { return p[col * 3] + p[col * 3 + 1] + p[col * 3 + 2] == 0; };
    for (int32_t col = 0; col < copy.Width();) {
      if (!black(col)) {
        ++col;
        continue;
      }
      int32_t start = col;
      while (col < copy.Width() && black(col)) ++col;
      runs.push_back({x + start, y + row, x + col, y + row + 1});
    }
  }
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

HRGN CreateRegionFromMask(TBitmap& mask) {
  std::vector<uint8_t> data = CreateRegionDataFromMask(mask, 0, 0);
  if (data.empty()) return nullptr;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

HRGN CreateSkinRegion(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                      const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                      const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                      const TRect& newClientRect, TBitmap& mask, int32_t newWidth, int32_t newHeight) {
  if (newLeftTop.x > newRightTop.x || newLeftTop.y > newLeftBottom.y) return nullptr;
  TBitmap top, left, right, bottom;
  CreateSkinMaskImages(leftTop, rightTop, leftBottom, rightBottom, clientRect, newLeftTop, newRightTop, newLeftBottom,
                       newRightBottom, newClientRect, mask, top, left, right, bottom, newWidth, newHeight);
  const TRect& N = newClientRect;
  HRGN result = IsEmpty(N) ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgn(N.left, N.top, N.right, N.bottom);
  const std::pair<TBitmap*, TPoint> strips[] = {
      {&top, {0, 0}}, {&bottom, {0, N.bottom}}, {&left, {0, N.top}}, {&right, {N.right, N.top}}};
  for (const auto& [strip, at] : strips) {
    std::vector<uint8_t> data = CreateRegionDataFromMask(*strip, at.x, at.y);
    if (data.empty()) continue;
    HRGN part =
        ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    CombineRgn(result, result, part, RGN_OR);
    DeleteObject(part);
  }
  return result;
}

// =============================================================================================
// System facts

void GetWindowsVersion(int32_t& major, int32_t& minor) {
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

bool LayeredWindowsAvailable() {
  int32_t major, minor;
  GetWindowsVersion(major, minor);
  return major > 5 || (major == 5 && minor <= 2);
}

void SetWindowAlpha(HWND window, BYTE alpha) { SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA); }

bool CpuidAvailable() {
#if defined(__x86_64__) || defined(__i386__)
  return __get_cpuid_max(0, nullptr) >= 1;
#else
  return false;
#endif
}

namespace {
void Cpuid1(uint32_t& eax, uint32_t& edx) {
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
  return ((CpuSignature() >> 8) & 15) >= 5 && (CpuFeatures() & (1u << 23)) != 0;
}

// The pixel routines are plain C++: no MMX state is ever left behind.
void EmptyMMXState() {}

bool TransparentBltAvailable() { return LayeredWindowsAvailable(); }

bool MultiMonitorAvailable() { return GetSystemMetrics(SM_CMONITORS) > 1; }

void GetDesktopArea(bool workArea, TRect& rect) {
  if (workArea)
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rect, 0);
  else
    rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void GetMonitorArea(HWND window, bool workArea, TRect& rect) {
  if (!MultiMonitorAvailable()) return GetDesktopArea(workArea, rect);
  MONITORINFO info;
  if (GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
    rect = workArea ? info.rcWork : info.rcMonitor;
}
