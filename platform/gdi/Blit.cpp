/*
 * Draws one surface onto another, or a brush onto a surface, with raster operations, scaling,
 * mirroring, a colour key or alpha. The Blt and DIB functions turn their arguments into a source
 * and a target rectangle for Transfer, which clips, picks a straight row copy where formats and
 * sizes allow, and otherwise samples, converts and combines a run of pixels at a time.
 * TransparentBlt and AlphaBlend run their own pixel loops instead. Rectangles are shifted by the
 * DC's origin into surface pixels before use: DcSource does it for sources, Transfer for its
 * target.
 */
#include "platform/gdi/Blit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Paint.h"

namespace gdi {
namespace {

// Where a transfer reads from: a surface, its rectangle (surface pixels, normalised) and the
// background colour that decides colour-to-monochrome conversion.
struct TSource {
  TSurface Surface;
  RECT Rect;
  uint32_t BkPixel = 0;  // the source DC's background colour in the source's pixel values
  bool FlipX = false;
  bool FlipY = false;
};

// A destination rectangle in device units, normalised, with its mirroring.
struct TTarget {
  RECT Rect;
  bool FlipX = false;
  bool FlipY = false;
};

void Normalise(RECT& r, bool& flipX, bool& flipY) {
  if (r.right < r.left) {
    std::swap(r.left, r.right);
    flipX = !flipX;
  }
  if (r.bottom < r.top) {
    std::swap(r.top, r.bottom);
    flipY = !flipY;
  }
}

// A negative w or h comes out as a mirrored rectangle: where device units equal logical ones, x 10
// and w -4 give columns 6 to 10 with FlipX set. The origin is not added here, so callers that do
// not go through Transfer must add it themselves.
TTarget DeviceTarget(const TDeviceContext& dc, int x, int y, int w, int h) {
  TTarget t;
  t.Rect = dc.ToDevice(RECT{x, y, x + w, y + h});
  Normalise(t.Rect, t.FlipX, t.FlipY);
  return t;
}

// The index is a truth table whose bit number is 4P + 2S + D. Shifting by 2 lines up the entries
// that differ just in S, and the mask keeps one of each pair: for 0xCC they differ, so a source is
// needed; for 0xF0 they do not.
bool UsesSource(unsigned index) { return (((index >> 2) ^ index) & 0x33) != 0; }
// The same test for P, whose entries lie four bits apart: 0x05 ^ 0x5A is 0x5F, whose low half is
// not zero, so 0x5A needs the pattern.
bool UsesPattern(unsigned index) { return (((index >> 4) ^ index) & 0x0F) != 0; }

// Source coordinate (relative to the source rectangle) of destination offset i.
int SampleAt(int i, int dstLength, int srcLength, bool flip) {
  // The product is formed in 64 bits because two large lengths would overflow an int. Shrinking 10
  // to 4 reads offsets 0, 2, 5 and 7, or 9, 7, 4 and 2 when flipped. dstLength must not be 0.
  int j = static_cast<int>(static_cast<int64_t>(i) * srcLength / dstLength);
  return flip ? srcLength - 1 - j : j;
}

// Converts source pixel values to destination pixel values, with the monochrome rules.
class TConverter {
  static bool TrueColour(const TSurface& s) { return !s.MonoDevice && (s.BitCount == 24 || s.BitCount == 32); }

 public:
  // Settles once which rule the pixels follow, so the call for each pixel just tests flags. The
  // surfaces are held by reference and must outlive the converter.
  TConverter(const TSource& src, const TSurface& dst, const TDeviceContext& dstDc)
      : FSrc(src.Surface), FDst(dst), FPixels(src.Surface, dst) {
    // For palette depths an equal bit count is not enough: an index means the same colour on both
    // sides when the tables match entry by entry.
    FSame = FSrc.BitCount == FDst.BitCount && FSrc.Rgb565 == FDst.Rgb565 &&
            (FSrc.BitCount > 8 || (FSrc.ColorCount == FDst.ColorCount && FSrc.Colors && FDst.Colors &&
                                   std::equal(FSrc.Colors, FSrc.Colors + FSrc.ColorCount, FDst.Colors)));
    // 0 bits take the destination's text colour and 1 bits its background colour. The branch below
    // goes the other way: pixels equal to the source's background become 1 and the rest 0.
    if (FSrc.MonoDevice && !FDst.MonoDevice) {
      FMonoToColor = true;
      FZero = dstDc.PixelOf(dstDc.State.TextColor);
      FOne = dstDc.PixelOf(dstDc.State.BkColor);
    } else if (FDst.MonoDevice && !FSrc.MonoDevice) {
      FColorToMono = true;
      FBk = src.BkPixel;
    } else if (!FSame && TrueColour(FSrc) && TrueColour(FDst)) {
      // 24- and 32-bit pixels hold the same colour bits; only the fourth byte goes.
      FTrueColour = true;
    }
  }
  // True when source values may be copied as raw memory. FSame alone does not do, because a
  // monochrome rule can apply between two surfaces of the same depth.
  bool Identity() const { return FSame && !FMonoToColor && !FColorToMono; }
  uint32_t operator()(uint32_t v) {
    if (FMonoToColor) return v ? FOne : FZero;
    if (FColorToMono) return v == FBk ? 1 : 0;
    if (FSame) return v;
    if (FTrueColour) return v & 0xFFFFFFu;
    return FPixels(v);
  }
  COLORREF Color(uint32_t converted) const { return PixelToColor(FDst, converted); }

 private:
  const TSurface& FSrc;
  const TSurface& FDst;
  bool FSame = false;
  bool FMonoToColor = false;
  bool FColorToMono = false;
  bool FTrueColour = false;
  uint32_t FZero = 0, FOne = 0, FBk = 0;
  TPixelConverter FPixels;
};

// Converted source values for destination surface rows: each destination pixel is marked
// invalid where its sample falls outside the source surface (those pixels are left alone).
struct TRowSampler {
  const TSource& Src;
  const TTarget& Dst;  // in surface pixels
  const TSurface& DstSurface;
  int Mode;
  TConverter& Convert;
  std::vector<int> Columns;  // source column of each visible destination column
  int ColumnsFrom;           // the first visible destination column

  // Works out the source columns once, since they are the same for each row. Mirroring on both
  // sides cancels out, hence the test for unequal flags. Columns can hold positions outside the
  // source surface, so whoever reads them has to check. The target must be wider than 0, which
  // Transfer sees to.
  TRowSampler(const TSource& src, const TTarget& dst, const TSurface& dstSurface, const RECT& visible, int mode,
              TConverter& convert)
      : Src(src), Dst(dst), DstSurface(dstSurface), Mode(mode), Convert(convert), ColumnsFrom(visible.left) {
    const int dw = dst.Rect.right - dst.Rect.left, sw = src.Rect.right - src.Rect.left;
    if (visible.right > visible.left) Columns.reserve(static_cast<size_t>(visible.right - visible.left));
    for (int x = visible.left; x < visible.right; ++x)
      Columns.push_back(src.Rect.left + SampleAt(x - dst.Rect.left, dw, sw, dst.FlipX != src.FlipX));
  }

  // COLORONCOLOR drops surplus pixels, while the other modes combine them. Equal or growing
  // lengths use plain sampling.
  bool Shrinking(int dstLength, int srcLength) const { return Mode != COLORONCOLOR && srcLength > dstLength; }

  // Source range [a, b) that destination offset i gathers when shrinking.
  static std::pair<int, int> Block(int i, int dstLength, int srcLength, bool flip) {
    // Neighbouring blocks meet without gap or overlap: 10 shrunk to 4 gives [0,2), [2,5), [5,7)
    // and [7,10). Flipped, offset 0 gathers [8,10).
    int a = static_cast<int>(static_cast<int64_t>(i) * srcLength / dstLength);
    int b = static_cast<int>(static_cast<int64_t>(i + 1) * srcLength / dstLength);
    if (flip) {
      const int na = srcLength - b, nb = srcLength - a;
      a = na;
      b = nb;
    }
    return {a, std::max(b, a + 1)};
  }

  // Merges the converted samples behind one destination pixel: AND or OR of the values in the two
  // monochrome modes, otherwise an average of colours. `values` must not be empty, as the average
  // divides by its size; Sample tests that first.
  uint32_t Combine(const std::vector<uint32_t>& values) const {
    if (Mode == BLACKONWHITE || Mode == WHITEONBLACK) {
      uint32_t r = Mode == BLACKONWHITE ? 0xFFFFFFFFu : 0;
      for (uint32_t v : values) r = Mode == BLACKONWHITE ? (r & v) : (r | v);
      return r;
    }
    unsigned sr = 0, sg = 0, sb = 0;
    for (uint32_t v : values) {
      const COLORREF c = Convert.Color(v);
      sr += GetRValue(c);
      sg += GetGValue(c);
      sb += GetBValue(c);
    }
    const unsigned n = static_cast<unsigned>(values.size());
    // Adding half the count rounds to nearest: channel values 10 and 13 give (23 + 1) / 2 = 12.
    return ColorToPixel(DstSurface, RGB(static_cast<BYTE>((sr + n / 2) / n), static_cast<BYTE>((sg + n / 2) / n),
                                        static_cast<BYTE>((sb + n / 2) / n)));
  }

  // Fills `out` and `valid` for columns x0 to x1 - 1, both indexed from x0. Without shrinking a
  // pixel takes one source value; when either axis shrinks, a block is gathered that is one pixel
  // thick along an axis that does not.
  void Sample(int dy, int x0, int x1, uint32_t* out, uint8_t* valid) {
    const int dh = Dst.Rect.bottom - Dst.Rect.top, sh = Src.Rect.bottom - Src.Rect.top;
    const int dw = Dst.Rect.right - Dst.Rect.left, sw = Src.Rect.right - Src.Rect.left;
    const bool flipY = Dst.FlipY != Src.FlipY, flipX = Dst.FlipX != Src.FlipX;
    const int i = dy - Dst.Rect.top;
    const bool shrinkX = Shrinking(dw, sw), shrinkY = Shrinking(dh, sh);
    if (!shrinkX && !shrinkY) {
      const int sy = Src.Rect.top + SampleAt(i, dh, sh, flipY);
      const bool rowInside = sy >= 0 && sy < Src.Surface.Height;
      for (int x = x0; x < x1; ++x) {
        const int sx = Columns[static_cast<size_t>(x - ColumnsFrom)];
        const bool inside = rowInside && sx >= 0 && sx < Src.Surface.Width;
        valid[x - x0] = inside;
        out[x - x0] = inside ? Convert(ReadPixel(Src.Surface, sx, sy)) : 0;
      }
      return;
    }
    auto [ya, yb] =
        shrinkY ? Block(i, dh, sh, flipY) : std::pair{SampleAt(i, dh, sh, flipY), SampleAt(i, dh, sh, flipY) + 1};
    std::vector<uint32_t> values;
    for (int x = x0; x < x1; ++x) {
      const int j = x - Dst.Rect.left;
      auto [xa, xb] =
          shrinkX ? Block(j, dw, sw, flipX) : std::pair{SampleAt(j, dw, sw, flipX), SampleAt(j, dw, sw, flipX) + 1};
      values.clear();
      // The block is cut to the source surface, so a pixel at the edge is combined from the part
      // that exists. Values are converted before they are combined, so the monochrome rules act on
      // single source pixels.
      for (int sy = std::max(Src.Rect.top + ya, 0); sy < std::min(Src.Rect.top + yb, Src.Surface.Height); ++sy)
        for (int sx = std::max(Src.Rect.left + xa, 0); sx < std::min(Src.Rect.left + xb, Src.Surface.Width); ++sx)
          values.push_back(Convert(ReadPixel(Src.Surface, sx, sy)));
      valid[x - x0] = !values.empty();
      out[x - x0] = values.empty() ? 0 : Combine(values);
    }
  }
};

// The result of a ternary operation on one row, with the common ones spelled out.
void ApplyRop(unsigned index, const uint32_t* p, const uint32_t* s, uint32_t* d, int n) {
  // `d` holds the old destination on entry and the result on return. Complements also set bits
  // above the pixel depth, so the caller has to mask what comes back.
  switch (index) {
    case 0xCC:
      std::copy_n(s, n, d);
      return;
    case 0xF0:
      std::copy_n(p, n, d);
      return;
    case 0x88:
      for (int i = 0; i < n; ++i) d[i] &= s[i];
      return;
    case 0xEE:
      for (int i = 0; i < n; ++i) d[i] |= s[i];
      return;
    case 0x66:
      for (int i = 0; i < n; ++i) d[i] ^= s[i];
      return;
    case 0x33:
      for (int i = 0; i < n; ++i) d[i] = ~s[i];
      return;
    case 0x5A:
      for (int i = 0; i < n; ++i) d[i] ^= p[i];
      return;
    case 0x55:
      for (int i = 0; i < n; ++i) d[i] = ~d[i];
      return;
    default:
      for (int i = 0; i < n; ++i) d[i] = Rop3(index, p[i], s[i], d[i]);
  }
}

// The engine behind BitBlt, StretchBlt, PatBlt and StretchDIBits. `target` is in device units.
bool Transfer(TDeviceContext& dc, TTarget target, const TSource* src, DWORD rop) {
  const TSurface dst = dc.Surface();
  if (!dst.Top) return false;
  const unsigned index = (rop >> 16) & 0xFF;
  const bool needSource = UsesSource(index);
  if (needSource && !src) return false;
  OffsetRect(&target.Rect, dc.Origin.x, dc.Origin.y);
  // An empty target or source counts as success with nothing drawn. Leaving here also keeps zero
  // lengths out of the divisions in SampleAt.
  if (IsRectEmpty(&target.Rect)) return true;
  if (needSource && IsRectEmpty(&src->Rect)) return true;
  const uint32_t mask = PixelMask(dst.BitCount);
  const TPaint pattern = UsesPattern(index) ? BrushPaint(dc, dc.State.Brush.get()) : TPaint{};
  if (index == 0x00 || index == 0xFF) {  // black and white are colours, not bit patterns
    FillDeviceRect(dc,
                   RECT{target.Rect.left - dc.Origin.x, target.Rect.top - dc.Origin.y, target.Rect.right - dc.Origin.x,
                        target.Rect.bottom - dc.Origin.y},
                   SolidPaint(ColorToPixel(dst, index ? RGB(255, 255, 255) : RGB(0, 0, 0))), R2_COPYPEN);
    return true;
  }
  // Only the rows and columns the clip lets through are worked on.
  RECT visible;
  const RECT clipBounds = dc.Clip().Bounds();
  if (!IntersectRect(&visible, &target.Rect, &clipBounds)) return true;
  std::optional<TConverter> convert;
  std::optional<TRowSampler> sampler;
  if (needSource) {
    convert.emplace(*src, dst, dc);
    sampler.emplace(*src, target, dst, visible, dc.State.StretchMode, *convert);
  }
  const int width = target.Rect.right - target.Rect.left;
  const int dh = target.Rect.bottom - target.Rect.top;
  // A straight copy of unconverted pixels, sampled but not combined, goes row by row in memory.
  const bool rowCopy = needSource && index == 0xCC && convert->Identity() && dst.BitCount >= 8 &&
                       !sampler->Shrinking(width, src->Rect.right - src->Rect.left) &&
                       !sampler->Shrinking(dh, src->Rect.bottom - src->Rect.top);
  // With equal widths, no mirroring and columns inside the source, a run is one block of memory
  // and needs no test for each column.
  const bool unscaledColumns = rowCopy && !target.FlipX && !src->FlipX && src->Rect.right - src->Rect.left == width &&
                               src->Rect.left >= 0 && src->Rect.right <= src->Surface.Width;
  // An unscaled copy between 24- and 32-bit pixels converts the bytes straight (the 32-bit side's
  // fourth byte is 0, as the general path gives it): pictures shown in windows and windows
  // copied into pictures go this way.
  const bool trueColourCopy = needSource && index == 0xCC && !target.FlipX && !src->FlipX && !target.FlipY &&
                              !src->FlipY && !src->Surface.MonoDevice && !dst.MonoDevice &&
                              (src->Surface.BitCount == 24 || src->Surface.BitCount == 32) &&
                              (dst.BitCount == 24 || dst.BitCount == 32) && src->Surface.BitCount != dst.BitCount &&
                              src->Rect.right - src->Rect.left == width && src->Rect.bottom - src->Rect.top == dh &&
                              src->Rect.left >= 0 && src->Rect.right <= src->Surface.Width;
  // Any other straight copy of sampled pixels into a true-colour surface converts each one in
  // place: skin pictures with palettes, stretched into controls, go this way.
  const bool convertedCopy = needSource && index == 0xCC && !rowCopy && !dst.MonoDevice &&
                             (dst.BitCount == 24 || dst.BitCount == 32) &&
                             !sampler->Shrinking(width, src->Rect.right - src->Rect.left) &&
                             !sampler->Shrinking(dh, src->Rect.bottom - src->Rect.top);
  // The source row a destination row samples, for the copies that take whole rows unshrunk.
  const auto sourceRow = [&](int y) {
    return src->Rect.top +
           SampleAt(y - target.Rect.top, dh, src->Rect.bottom - src->Rect.top, target.FlipY != src->FlipY);
  };
  // Rows worked on pixel by pixel need room for the source, pattern, result and what was there;
  // the straight copies above take none.
  const bool wholeRowCopy = trueColourCopy || (rowCopy && (unscaledColumns || dst.BitCount == 32)) || convertedCopy;
  // Whole-row copies leave the work buffers empty, so wholeRowCopy may cover just the cases that
  // return early in the loop below. A case named here without a branch there would index empty
  // vectors.
  const auto span = wholeRowCopy ? 0 : static_cast<size_t>(visible.right - visible.left);
  std::vector<uint32_t> s(span), p(span), d(span), before(span);
  std::vector<uint8_t> valid(span, 1);
  // Within one surface a copy downwards goes from the bottom row up, so that no row is
  // overwritten before it is read (scrolling).
  const bool upwards = needSource && src->Surface.Top == dst.Top && target.Rect.top > src->Rect.top;
  for (int k = 0; k < visible.bottom - visible.top; ++k) {
    const int y = upwards ? visible.bottom - 1 - k : visible.top + k;
    // The clip may split a row into several runs, and the body handles one run [x0, x1) at a time.
    // A return inside it ends that run, not the transfer.
    ForEachClipped(dc, y, visible.left, visible.right, [&](int, int x0, int x1) {
      const int n = x1 - x0;
      if (trueColourCopy) {
        const int sy = src->Rect.top + (y - target.Rect.top);
        if (sy < 0 || sy >= src->Surface.Height) return;
        const int sb = src->Surface.BitCount / 8, db = dst.BitCount / 8;
        const uint8_t* from = src->Surface.Row(sy) + (src->Rect.left + x0 - target.Rect.left) * sb;
        CopyTrueColourPixels(from, sb, dst.Row(y) + x0 * db, db, n);
        return;
      }
      if (rowCopy && (unscaledColumns || dst.BitCount == 32)) {
        const int sy = sourceRow(y);
        if (sy < 0 || sy >= src->Surface.Height) return;
        if (unscaledColumns) {
          const int bytes = dst.BitCount / 8;
          // memmove is needed because a sideways scroll within one surface overlaps itself in the
          // same row, which the bottom-up row order does not help with.
          std::memmove(dst.Row(y) + x0 * bytes, src->Surface.Row(sy) + (src->Rect.left + x0 - target.Rect.left) * bytes,
                       static_cast<size_t>(n * bytes));
          return;
        }
        const auto* from = reinterpret_cast<const uint32_t*>(src->Surface.Row(sy));
        auto* to = reinterpret_cast<uint32_t*>(dst.Row(y));
        const int* columns = sampler->Columns.data() - visible.left;
        for (int x = x0; x < x1; ++x) {
          const int sx = columns[x];
          if (sx >= 0 && sx < src->Surface.Width) to[x] = from[sx];
        }
        return;
      }
      if (convertedCopy) {
        const int sy = sourceRow(y);
        if (sy < 0 || sy >= src->Surface.Height) return;
        const int* columns = sampler->Columns.data() - visible.left;
        for (int x = x0; x < x1; ++x) {
          const int sx = columns[x];
          if (sx >= 0 && sx < src->Surface.Width)
            WritePixel(dst, x, y, (*convert)(ReadPixel(src->Surface, sx, sy)) & mask);
        }
        return;
      }
      // The general path gathers source and pattern, reads the old pixels, applies the operation
      // and writes the run back. The run is read in full before it is written.
      if (needSource) sampler->Sample(y, x0, x1, s.data(), valid.data());
      for (int x = x0; x < x1; ++x)
        p[static_cast<size_t>(x - x0)] = pattern.Kind == TPaint::None ? 0 : pattern.At(x, y);
      ReadRow(dst, y, x0, n, d.data());
      std::copy_n(d.begin(), n, before.begin());
      ApplyRop(index, p.data(), s.data(), d.data(), n);
      // The mask removes bits that a complement set above the depth. Pixels whose sample lay
      // outside the source get back their old value, whatever the operation made of the 0 that
      // stood in for it.
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) d[i] = valid[i] ? (d[i] & mask) : before[i];
      WriteRow(dst, y, x0, n, d.data());
    });
  }
  return true;
}

// The source rectangle of a DC, in its surface pixels.
bool DcSource(TDeviceContext& dc, int sx, int sy, int sw, int sh, TSource& out) {
  out.Surface = dc.Surface();
  if (!out.Surface.Top) return false;
  out.Rect = dc.ToDevice(RECT{sx, sy, sx + sw, sy + sh});
  Normalise(out.Rect, out.FlipX, out.FlipY);
  OffsetRect(&out.Rect, dc.Origin.x, dc.Origin.y);
  out.BkPixel = dc.PixelOf(dc.State.BkColor);
  return true;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  auto target = FindDC(dst);
  if (!target) return FALSE;
  const unsigned index = (rop >> 16) & 0xFF;
  if (!UsesSource(index)) return Transfer(*target, DeviceTarget(*target, x, y, w, h), nullptr, rop);
  auto source = FindDC(src);
  TSource s;
  if (!source || !DcSource(*source, sx, sy, sw, sh, s)) return FALSE;
  return Transfer(*target, DeviceTarget(*target, x, y, w, h), &s, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  auto target = FindDC(dst);
  auto source = FindDC(src);
  // w and h are in the destination's logical units, which measure something else on the source
  // when just one DC is scaled. If 10 units cover 20 device pixels on the destination and the
  // source is unscaled, 20 source columns are asked for and pixels go one to one.
  if (target && source && target->Scaled() != source->Scaled()) {
    // The source keeps the destination's size in device pixels.
    const RECT d = target->ToDevice(RECT{x, y, x + w, y + h});
    const POINT a = source->ToDevice(POINT{sx, sy});
    const POINT b = source->ToLogical(POINT{a.x + (d.right - d.left), a.y + (d.bottom - d.top)});
    return StretchBlt(dst, x, y, w, h, src, sx, sy, b.x - sx, b.y - sy, rop);
  }
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  if (UsesSource((rop >> 16) & 0xFF)) return FALSE;
  return StretchBlt(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

// Returns the number of scan lines asked for, even if clipping let fewer through. `view` owns the
// colour table that s.Surface points to, so it has to live until Transfer returns.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto target = FindDC(dc);
  if (!target || !bits) return 0;
  const TDibView view = ViewDib(dc, info, bits, usage);
  if (!view.Valid) return 0;
  constexpr int Far = 1 << 30;  // keeps the sums below from overflowing
  if (std::abs(int64_t{sx}) > Far || std::abs(int64_t{sy}) > Far || std::abs(int64_t{sw}) > Far ||
      std::abs(int64_t{sh}) > Far)
    return 0;
  TSource s;
  s.Surface = view.Surface;
  // A bottom-up DIB counts its source rows from the bottom.
  const int top = info->bmiHeader.biHeight > 0 ? view.Surface.Height - (sy + sh) : sy;
  // In a bottom-up DIB of 100 rows, sy 10 and sh 20 select picture rows 70 to 89.
  s.Rect = RECT{sx, top, sx + sw, top + sh};
  Normalise(s.Rect, s.FlipX, s.FlipY);
  if (!Transfer(*target, DeviceTarget(*target, x, y, w, h), &s, rop)) return 0;
  return std::abs(sh);
}

// Makes a private copy of the header whose height is the number of lines in memory, views the
// pixels through it, and draws the scans that are both wanted and present. Returns how many those
// are, or 0.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  auto target = FindDC(dc);
  if (!target || !bits || !info) return 0;
  // The memory holds only scan lines startScan .. startScan + lines - 1.
  const DWORD headerSize = info->bmiHeader.biSize;
  // The caller's record decides how much is copied, so its size is bounded at both ends before the
  // buffer is made.
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 1024) return 0;
  std::vector<uint8_t> header(headerSize + ColorTableBytes(info->bmiHeader, usage));
  std::memcpy(header.data(), info, header.size());
  auto* part = reinterpret_cast<BITMAPINFO*>(header.data());
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  part->bmiHeader.biHeight = bottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
  const TDibView view = ViewDib(dc, part, bits, usage);
  if (!view.Valid || lines == 0) return 0;
  // The overlap of the wanted scans [sy, sy + h) with those in memory. Bottom-up, with sy 0, h 25,
  // startScan 20 and 10 lines, first is 20, last 25, partTop 10 - 5 = 5 and destTop y, so rows 5
  // to 9 of the part land at the top of the destination.
  const int first = std::max<int>(sy, static_cast<int>(startScan));
  const int last = std::min<int>(sy + static_cast<int>(h), static_cast<int>(startScan + lines));  // exclusive scans
  if (first >= last) return 0;
  TSource s;
  s.Surface = view.Surface;
  const int count = last - first;
  // Scan line n of the whole DIB is picture row (lines - 1 - (n - startScan)) of the part when
  // bottom-up, row (n - startScan) when top-down; the destination row follows the same order.
  const int partTop =
      bottomUp ? static_cast<int>(lines) - (last - static_cast<int>(startScan)) : first - static_cast<int>(startScan);
  const int destTop = bottomUp ? y + (sy + static_cast<int>(h) - last) : y + (first - sy);
  s.Rect = RECT{sx, partTop, sx + static_cast<int>(w), partTop + count};
  TTarget t = DeviceTarget(*target, x, destTop, static_cast<int>(w), count);
  if (target->Scaled()) return 0;  // device-unit transfer: only meaningful without scaling
  if (!Transfer(*target, t, &s, SRCCOPY)) return 0;
  return count;
}

// Copies the source except for pixels of the key colour, with nearest sampling whatever the
// stretch mode. Keys are compared as RGB, so one key works for sources of different depths.
// Samples outside the source leave the destination as it was.
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT transparent) {
  auto target = FindDC(dst);
  auto source = FindDC(src);
  TSource s;
  if (!target || !source || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !DcSource(*source, sx, sy, sw, sh, s))
    return FALSE;
  const TSurface d = target->Surface();
  if (!d.Top) return FALSE;
  TTarget t = DeviceTarget(*target, x, y, w, h);
  OffsetRect(&t.Rect, target->Origin.x, target->Origin.y);
  const COLORREF key = transparent & 0x00FFFFFF;
  const int dw = t.Rect.right - t.Rect.left, dh = t.Rect.bottom - t.Rect.top;
  const int rw = s.Rect.right - s.Rect.left, rh = s.Rect.bottom - s.Rect.top;
  const RECT clipBounds = target->Clip().Bounds();
  for (int yy = std::max(t.Rect.top, clipBounds.top); yy < std::min(t.Rect.bottom, clipBounds.bottom); ++yy) {
    const int syy = s.Rect.top + SampleAt(yy - t.Rect.top, dh, rh, false);
    if (syy < 0 || syy >= s.Surface.Height) continue;
    ForEachClipped(*target, yy, t.Rect.left, t.Rect.right, [&](int, int x0, int x1) {
      for (int xx = x0; xx < x1; ++xx) {
        const int sxx = s.Rect.left + SampleAt(xx - t.Rect.left, dw, rw, false);
        if (sxx < 0 || sxx >= s.Surface.Width) continue;
        const COLORREF c = PixelToColor(s.Surface, ReadPixel(s.Surface, sxx, syy));
        if (c != key) WritePixel(d, xx, yy, ColorToPixel(d, c));
      }
    });
  }
  return TRUE;
}

namespace {

// Rounded v * a / 255 for values from 0 to 255: an a of 255 gives v back, and 128 by 128 gives 64.
int Scale255(int v, int a) { return (v * a + 127) / 255; }

}  // namespace

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
  auto target = FindDC(dst);
  auto source = FindDC(src);
  TSource s;
  if (!target || !source || blend.BlendOp != AC_SRC_OVER || w < 0 || h < 0 || sw < 0 || sh < 0 ||
      !DcSource(*source, sx, sy, sw, sh, s))
    return FALSE;
  // Unlike the other transfers, this one refuses a source rectangle that leaves the surface, so
  // the loop below reads without range tests.
  if (s.Rect.left < 0 || s.Rect.top < 0 || s.Rect.right > s.Surface.Width || s.Rect.bottom > s.Surface.Height)
    return FALSE;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  if (perPixel && s.Surface.BitCount != 32) return FALSE;
  const TSurface d = target->Surface();
  if (!d.Top) return FALSE;
  TTarget t = DeviceTarget(*target, x, y, w, h);
  OffsetRect(&t.Rect, target->Origin.x, target->Origin.y);
  const int dw = t.Rect.right - t.Rect.left, dh = t.Rect.bottom - t.Rect.top;
  const int rw = s.Rect.right - s.Rect.left, rh = s.Rect.bottom - s.Rect.top;
  // Zero sizes succeed without drawing, and have to leave before the divisions in SampleAt.
  if (dw == 0 || dh == 0 || rw == 0 || rh == 0) return TRUE;
  const int ca = blend.SourceConstantAlpha;
  const RECT clipBounds = target->Clip().Bounds();
  for (int yy = std::max(t.Rect.top, clipBounds.top); yy < std::min(t.Rect.bottom, clipBounds.bottom); ++yy) {
    const int syy = s.Rect.top + SampleAt(yy - t.Rect.top, dh, rh, false);
    ForEachClipped(*target, yy, t.Rect.left, t.Rect.right, [&](int, int x0, int x1) {
      for (int xx = x0; xx < x1; ++xx) {
        const int sxx = s.Rect.left + SampleAt(xx - t.Rect.left, dw, rw, false);
        const uint32_t sv = ReadPixel(s.Surface, sxx, syy);
        const COLORREF sc = PixelToColor(s.Surface, sv);
        // Channels are in the order blue, green, red, alpha. Surfaces of other depths than 32 bits
        // store no alpha and count as opaque.
        int src4[4] = {GetBValue(sc), GetGValue(sc), GetRValue(sc),
                       s.Surface.BitCount == 32 ? static_cast<int>(sv >> 24) : 255};
        const uint32_t dv = ReadPixel(d, xx, yy);
        const COLORREF dc = PixelToColor(d, dv);
        int dst4[4] = {GetBValue(dc), GetGValue(dc), GetRValue(dc),
                       d.BitCount == 32 ? static_cast<int>(dv >> 24) : 255};
        int out[4];
        if (perPixel) {
          // Source colours are taken as already multiplied by their own alpha, so they are scaled
          // by the constant alone. Colour 100 with alpha 128 and ca 255 over 200 gives 100 + 100 =
          // 200. The cap catches colours larger than their alpha: 255 with alpha 0 over 255 would
          // reach 510.
          const int alpha = Scale255(src4[3], ca);
          for (int c = 0; c < 4; ++c) out[c] = std::min(255, Scale255(src4[c], ca) + Scale255(dst4[c], 255 - alpha));
        } else {
          // Both products are added before the division, so rounding happens once: 200 over 100
          // with ca 64 gives (12800 + 19100 + 127) / 255 = 125. The weights add up to 255, so no
          // cap is needed.
          for (int c = 0; c < 4; ++c) out[c] = (src4[c] * ca + dst4[c] * (255 - ca) + 127) / 255;
        }
        const COLORREF rgb = RGB(static_cast<BYTE>(out[2]), static_cast<BYTE>(out[1]), static_cast<BYTE>(out[0]));
        uint32_t v = ColorToPixel(d, rgb);
        if (d.BitCount == 32) v |= static_cast<uint32_t>(out[3]) << 24;
        WritePixel(d, xx, yy, v);
      }
    });
  }
  return TRUE;
}
