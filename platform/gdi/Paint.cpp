/*
 * Turns brushes into TPaint values holding ready surface pixels, then writes them through the DC's
 * clip. BrushPaint chooses between nothing, one solid value and a tiled pattern; FillSpans and
 * FillDeviceRect move device coordinates to surface coordinates by the DC origin, clip them, and
 * hand the rows to PaintRow. DrawCoverage takes a separate path, blending one colour through an
 * 8-bit mask. A paint depends on the DC's surface format, colours and origins at the time it is
 * built, so it has to be rebuilt when those change.
 */
#include "platform/gdi/Paint.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/gdi/Colors.h"

namespace gdi {
namespace {

// Unlike plain %, the result stays in 0..n-1 for negative v, so a pattern continues left of and
// above its origin: Wrap(-3, 8) is -3 + 8 = 5. n must be positive.
int Wrap(int v, int n) {
  const int m = v % n;
  return m < 0 ? m + n : m;
}

// Whether hatch style `hatch` marks cell (x, y) of its 8 x 8 pattern.
bool HatchBit(int hatch, int x, int y) {
  const bool horizontal = y == 0, vertical = x == 0, forward = x == y, backward = x + y == 7;
  switch (hatch) {
    case HS_HORIZONTAL:
      return horizontal;
    case HS_VERTICAL:
      return vertical;
    case HS_FDIAGONAL:
      return forward;
    case HS_BDIAGONAL:
      return backward;
    case HS_CROSS:
      return horizontal || vertical;
    // Any remaining style value is drawn as the diagonal cross.
    default:
      return forward || backward;
  }
}

TPaint HatchPaint(TDeviceContext& dc, const TBrush& brush) {
  TPaint paint;
  paint.Kind = TPaint::Pattern;
  paint.W = paint.H = 8;
  const uint32_t fore = dc.PixelOf(brush.Color), back = dc.PixelOf(dc.State.BkColor);
  const bool opaque = dc.State.BkMode == OPAQUE;
  // Cells are pushed row by row, so (x, y) lands at index y * 8 + x, the layout that At and
  // OpaqueAt read. Both vectors must grow together.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool bit = HatchBit(brush.Hatch, x, y);
      paint.Pixels.push_back(bit ? fore : back);
      paint.Opaque.push_back(bit || opaque ? 1 : 0);
    }
  return paint;
}

// A pattern bitmap in the surface's pixel values. A monochrome device bitmap paints its 0
// bits in the text colour and its 1 bits in the background colour, as the platform does.
TPaint BitmapPaint(TDeviceContext& dc, const TBitmapObject& pattern) {
  TPaint paint;
  paint.Kind = TPaint::Pattern;
  paint.W = pattern.Width;
  paint.H = pattern.Height;
  const TSurface source = SurfaceOf(pattern);
  const TSurface target = dc.Surface();
  for (int y = 0; y < pattern.Height; ++y)
    for (int x = 0; x < pattern.Width; ++x) {
      // Each pixel goes from the pattern's format to a colour and then to the target's format,
      // because the two surfaces may differ in depth.
      const uint32_t v = ReadPixel(source, x, y);
      COLORREF color;
      if (source.MonoDevice) {
        color = dc.ResolveColor(v ? dc.State.BkColor : dc.State.TextColor);
      } else {
        color = PixelToColor(source, v);
      }
      paint.Pixels.push_back(ColorToPixel(target, color));
    }
  // Bitmap patterns have no see-through cells, but OpaqueAt still indexes this vector, so it needs
  // one entry per pixel.
  paint.Opaque.assign(paint.Pixels.size(), 1);
  return paint;
}

}  // namespace

// Takes surface coordinates and wraps them into the tile. With OrgX = 5 and W = 8, sx = 3 reads
// column Wrap(-2, 8) = 6. A paint of kind None has no pixels to index, so callers must rule it out
// first.
uint32_t TPaint::At(int sx, int sy) const {
  if (Kind == Solid) return Value;
  return Pixels[static_cast<size_t>(Wrap(sy - OrgY, H) * W + Wrap(sx - OrgX, W))];
}

bool TPaint::OpaqueAt(int sx, int sy) const {
  return Kind == Solid || Opaque[static_cast<size_t>(Wrap(sy - OrgY, H) * W + Wrap(sx - OrgX, W))];
}

TPaint SolidPaint(uint32_t value) {
  TPaint paint;
  paint.Kind = TPaint::Solid;
  paint.Value = value;
  return paint;
}

TPaint BrushPaint(TDeviceContext& dc, const TBrush* brush) {
  // A missing or null-style brush yields kind None, which the fill functions take as nothing to
  // draw.
  if (!brush || brush->Style == BS_NULL) return TPaint{};
  TPaint paint;
  if (brush->Style == BS_HATCHED) {
    paint = HatchPaint(dc, *brush);
  } else if (brush->Style == BS_PATTERN && brush->Pattern) {
    paint = BitmapPaint(dc, *brush->Pattern);
  } else {
    return SolidPaint(dc.PixelOf(brush->Color));
  }
  // The brush origin is relative to the DC while At takes surface pixels, so the DC origin is
  // added. Solid paints have returned already and need no origin.
  paint.OrgX = dc.State.BrushOrg.x + dc.Origin.x;
  paint.OrgY = dc.State.BrushOrg.y + dc.Origin.y;
  return paint;
}

std::shared_ptr<TBrush> BrushFromHandle(HBRUSH brush) {
  const auto value = reinterpret_cast<uintptr_t>(brush);
  // Small values are colour indexes raised by one, so that index 0 differs from a null handle:
  // value 6 asks for system colour 5. Zero and larger values go through the ordinary handle
  // lookup.
  if (value >= 1 && value <= static_cast<uintptr_t>(SystemColorCount)) {
    return Find<TBrush>(GetSysColorBrush(static_cast<int>(value) - 1));
  }
  return Find<TBrush>(brush);
}

void PaintRow(const TSurface& s, int y, int x0, int x1, const TPaint& paint, int rop2) {
  if (paint.Kind == TPaint::None) return;
  // These operations ignore the source value, so even a pattern paint can go to FillRow. They also
  // cover cells whose Opaque flag is 0.
  if (paint.Kind == TPaint::Solid || rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOP || rop2 == R2_NOT) {
    FillRow(s, y, x0, x1, paint.Value, rop2);  // the pen or brush does not matter to these
    return;
  }
  const uint32_t mask = PixelMask(s.BitCount);
  for (int x = x0; x < x1; ++x) {
    if (!paint.OpaqueAt(x, y)) continue;
    const uint32_t p = paint.At(x, y);
    // A plain copy needs no read of the destination. Other operations combine both values, and the
    // mask keeps the result within the surface's pixel depth.
    WritePixel(s, x, y, rop2 == R2_COPYPEN ? p : Rop2(rop2, p, ReadPixel(s, x, y)) & mask);
  }
}

void FillSpans(TDeviceContext& dc, const std::vector<TSpan>& spans, const TPaint& paint, int rop2) {
  if (paint.Kind == TPaint::None || spans.empty()) return;
  const TSurface s = dc.Surface();
  // Without pixel memory there is nothing to write to.
  if (!s.Top) return;
  for (const TSpan& span : spans) {
    // ForEachClipped also records the damage for each clipped piece, so it is not added here.
    ForEachClipped(dc, span.Y + dc.Origin.y, span.X0 + dc.Origin.x, span.X1 + dc.Origin.x,
                   [&](int y, int a, int b) { PaintRow(s, y, a, b, paint, rop2); });
  }
}

void FillDeviceRect(TDeviceContext& dc, const RECT& rect, const TPaint& paint, int rop2) {
  if (paint.Kind == TPaint::None || rect.left >= rect.right || rect.top >= rect.bottom) return;
  const TSurface s = dc.Surface();
  if (!s.Top) return;
  const int x0 = rect.left + dc.Origin.x, x1 = rect.right + dc.Origin.x;
  const int y0 = rect.top + dc.Origin.y, y1 = rect.bottom + dc.Origin.y;
  for (const auto& band : dc.Clip().Bands()) {
    // The band and rectangle are half-open, so equal edges mean no overlap and the band is
    // skipped.
    const int top = std::max(y0, band.Top), bottom = std::min(y1, band.Bottom);
    if (top >= bottom) continue;
    for (auto [c0, c1] : band.Spans) {
      const int a = std::max(x0, c0), b = std::min(x1, c1);
      if (a >= b) continue;
      for (int y = top; y < bottom; ++y) PaintRow(s, y, a, b, paint, rop2);
      // Damage is added once per clipped block rather than once per row as ForEachClipped would
      // do.
      if (TBitmapObject* surface = dc.SurfaceBitmap()) surface->Damage.Add(a, top, b, bottom);
    }
  }
}

void FillDeviceRect(HDC handle, const RECT& rect, COLORREF color) {
  auto dc = FindDC(handle);
  if (dc) FillDeviceRect(*dc, rect, SolidPaint(dc->PixelOf(color)), R2_COPYPEN);
}

void DrawCoverage(HDC handle, int x, int y, int w, int h, const uint8_t* coverage, int stride, COLORREF color) {
  auto dc = FindDC(handle);
  if (!dc || !coverage || w <= 0 || h <= 0) return;
  const TSurface s = dc->Surface();
  if (!s.Top) return;
  const COLORREF rgb = dc->ResolveColor(color);
  const uint32_t solid = ColorToPixel(s, rgb);
  const int cr = GetRValue(rgb), cg = GetGValue(rgb), cb = GetBValue(rgb);
  // Alpha 0 gives from and 255 gives to; adding 127 rounds to the nearest value. Mixing 100
  // towards 200 at alpha 128 gives (12700 + 25600 + 127) / 255 = 150.
  auto mix = [](int from, int to, int a) { return (from * (255 - a) + to * a + 127) / 255; };
  // The same mix on a 32-bit pixel, whose alpha byte stays: a glyph's mask is mostly empty and
  // its ink mostly full, so both are taken without mixing (a full mix gives the colour itself).
  auto blend32 = [&](uint8_t* pixel, int alpha) {
    uint32_t d;
    std::memcpy(&d, pixel, 4);
    const uint32_t blended = alpha == 255 ? solid
                                          : static_cast<uint32_t>(mix(d & 0xFF, cb, alpha)) |
                                                (static_cast<uint32_t>(mix((d >> 8) & 0xFF, cg, alpha)) << 8) |
                                                (static_cast<uint32_t>(mix((d >> 16) & 0xFF, cr, alpha)) << 16);
    d = (d & 0xFF000000u) | blended;
    std::memcpy(pixel, &d, 4);
  };
  for (int row = 0; row < h; ++row) {
    const uint8_t* cov = coverage + static_cast<ptrdiff_t>(row) * stride;
    ForEachClipped(*dc, y + row + dc->Origin.y, x + dc->Origin.x, x + w + dc->Origin.x, [&](int sy, int a, int b) {
      if (s.BitCount == 32) {
        // Clipping may cut off the left part, so the mask pointer advances by the same amount:
        // with x = 10, origin 5 and a = 18, it starts at column 3.
        const uint8_t* c = cov + (a - x - dc->Origin.x);  // c[i] covers pixel a + i
        uint8_t* pixel = s.Row(sy) + 4 * static_cast<ptrdiff_t>(a);
        for (int i = 0; i < b - a; ++i) {
          uint64_t eight;
          // Eight empty mask bytes are skipped in one step; the loop's own increment supplies the
          // eighth. The length test comes first so that the copy stays inside the clipped run, and
          // memcpy allows any alignment.
          if (i + 8 <= b - a && (std::memcpy(&eight, c + i, 8), eight == 0)) {
            i += 7;
            continue;
          }
          if (c[i]) blend32(pixel + 4 * static_cast<ptrdiff_t>(i), c[i]);
        }
        return;
      }
      for (int sx = a; sx < b; ++sx) {
        const int alpha = cov[sx - x - dc->Origin.x];
        if (alpha == 0) continue;
        // Low-depth pixels are not three 8-bit channels, so they are not mixed: coverage of 128 or
        // more writes the full colour, less leaves the pixel.
        if (s.BitCount <= 16) {
          if (alpha >= 128) WritePixel(s, sx, sy, solid);
          continue;
        }
        const uint32_t d = ReadPixel(s, sx, sy);
        const uint32_t blended = static_cast<uint32_t>(mix(d & 0xFF, cb, alpha)) |
                                 (static_cast<uint32_t>(mix((d >> 8) & 0xFF, cg, alpha)) << 8) |
                                 (static_cast<uint32_t>(mix((d >> 16) & 0xFF, cr, alpha)) << 16);
        WritePixel(s, sx, sy, (d & 0xFF000000u) | blended);
      }
    });
  }
}

}  // namespace gdi
