/*
 * Reads, writes and fills the raw pixels of a bitmap at every depth from 1 to 32 bits. SurfaceOf
 * turns a bitmap object into a light TSurface view, and the other functions work through that
 * view. ReadRow and WriteRow move raw pixel values, while PixelToColor and ColorToPixel translate
 * them to and from RGB, so copying between different depths needs both steps. Coordinates are not
 * checked here, so callers must clip first.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>

namespace gdi {

// The view owns nothing: Top and Colors point into the bitmap, so it is valid only while the
// bitmap lives and its colour table is not resized.
TSurface SurfaceOf(const TBitmapObject& bitmap) {
  TSurface s;
  s.Top = bitmap.Row(0);
  s.Pitch = bitmap.Pitch();
  s.Width = bitmap.Width;
  s.Height = bitmap.Height;
  s.BitCount = bitmap.BitCount;
  // Null stands for no table; PixelToColor and ColorToPixel then fall back to plain black and
  // white.
  s.Colors = bitmap.Colors.empty() ? nullptr : bitmap.Colors.data();
  s.ColorCount = static_cast<int>(bitmap.Colors.size());
  // The green mask alone tells the two 16-bit layouts apart: six green bits mean 5-6-5.
  s.Rgb565 = bitmap.BitCount == 16 && bitmap.Masks[1] == 0x07E0;
  s.MonoDevice = bitmap.BitCount == 1 && !bitmap.IsDib;
  return s;
}

uint32_t ReadPixel(const TSurface& s, int x, int y) {
  const uint8_t* row = s.Row(y);
  switch (s.BitCount) {
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 16:
      return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 8:
      return row[x];
    case 4:
      // The even pixel sits in the high half of the byte: x = 3 reads the low half of byte 1.
      return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
    default:
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      return (row[x / 8] >> (7 - (x & 7))) & 1;
  }
}

void WritePixel(const TSurface& s, int x, int y, uint32_t v) {
  uint8_t* row = s.Row(y);
  switch (s.BitCount) {
    case 32:
      std::memcpy(row + 4 * x, &v, 4);
      break;
    case 24:
      row[3 * x] = static_cast<uint8_t>(v);
      row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
      break;
    case 16:
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    case 8:
      row[x] = static_cast<uint8_t>(v);
      break;
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      // Two pixels share this byte, so it is read, only this half is replaced and the neighbour
      // survives. The 1-bit case below does the same for eight pixels.
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | ((v & 0xF) << shift));
      break;
    }
    default: {
      const int bit = 7 - (x & 7);
      row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(1 << bit)) | ((v & 1) << bit));
      break;
    }
  }
}

void ReadRow(const TSurface& s, int y, int x0, int count, uint32_t* out) {
  if (s.BitCount == 32) {
    std::memcpy(out, s.Row(y) + 4 * x0, static_cast<size_t>(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = ReadPixel(s, x0 + i, y);
}

void WriteRow(const TSurface& s, int y, int x0, int count, const uint32_t* in) {
  if (s.BitCount == 32) {
    std::memcpy(s.Row(y) + 4 * x0, in, static_cast<size_t>(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i) WritePixel(s, x0 + i, y, in[i]);
}

namespace {

// The top bits are repeated at the bottom so that full intensity reaches 255: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132. A plain shift would leave white slightly grey.
uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace

COLORREF PixelToColor(const TSurface& s, uint32_t v) {
  switch (s.BitCount) {
    case 32:
    case 24:
      return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
    case 16:
      if (s.Rgb565) return RGB(Expand5((v >> 11) & 31), Expand6((v >> 5) & 63), Expand5(v & 31));
      return RGB(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    default: {
      if (s.Colors && static_cast<int>(v) < s.ColorCount) {
        const RGBQUAD& q = s.Colors[v];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      // An index without a table entry reads as black for 0 and white for anything else.
      return v ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
  }
}

uint32_t NearestColorIndex(const RGBQUAD* colors, int count, COLORREF rgb) {
  // A negative count is raised to 0 first, since the cast to size_t would make it enormous.
  return NearestEntry(colors, static_cast<size_t>(std::max(count, 0)), rgb,
                      [](const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); });
}

uint32_t ColorToPixel(const TSurface& s, COLORREF rgb) {
  const uint32_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  switch (s.BitCount) {
    case 32:
    case 24:
      return b | (g << 8) | (r << 16);
    case 16:
      // Low bits are cut, not rounded: RGB(255, 128, 0) becomes 31, 32, 0, or 0xFC00, here and 31,
      // 16, 0, or 0x7E00, in the 5-5-5 layout.
      if (s.Rgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default:
      if (s.Colors && s.ColorCount > 0) return NearestColorIndex(s.Colors, s.ColorCount, rgb);
      // Without a table the average brightness decides: a sum of 384 or more sets all bits of the
      // pixel, less gives 0.
      return (r + g + b) >= 3 * 128 ? PixelMask(s.BitCount) : 0;
  }
}

void FillRow(const TSurface& s, int y, int x0, int x1, uint32_t value, int rop2) {
  if (x0 >= x1) return;
  const uint32_t mask = PixelMask(s.BitCount);
  if (rop2 == R2_NOP) return;
  if (rop2 == R2_BLACK || rop2 == R2_WHITE) {  // black and white are colours, not bit patterns
    // A colour table may hold black at an index other than 0, so the value is looked up and then
    // written as a plain copy.
    value = ColorToPixel(s, rop2 == R2_WHITE ? RGB(255, 255, 255) : RGB(0, 0, 0));
    rop2 = R2_COPYPEN;
  }
  if (s.BitCount == 32) {
    auto* p = reinterpret_cast<uint32_t*>(s.Row(y)) + x0;
    const int n = x1 - x0;
    if (rop2 == R2_COPYPEN) {
      std::fill_n(p, n, value);
    } else if (rop2 == R2_XORPEN) {
      // Gives the same result as Rop2 with this code, without testing its four table bits for each
      // pixel.
      for (int i = 0; i < n; ++i) p[i] ^= value;
    } else {
      for (int i = 0; i < n; ++i) p[i] = Rop2(rop2, value, p[i]);
    }
    return;
  }
  if (s.BitCount == 8 && rop2 == R2_COPYPEN) {
    std::memset(s.Row(y) + x0, static_cast<int>(value & 0xFF), static_cast<size_t>(x1 - x0));
    return;
  }
  // Monochrome pictures (masks, the white capture of a form being loaded) are filled eight
  // pixels a byte between their ragged ends.
  if (s.BitCount == 1 && rop2 == R2_COPYPEN) {
    // For pixels 3 to 20 (x1 = 21), 3 to 7 are written singly, one whole byte covers 8 to 15, and
    // 16 to 20 are written singly. If x1 comes before the first byte boundary, whole is 0 and the
    // memset writes nothing.
    int x = x0;
    for (; x < x1 && (x & 7) != 0; ++x) WritePixel(s, x, y, value);
    const int whole = (x1 - x) / 8;
    std::memset(s.Row(y) + x / 8, (value & 1) ? 0xFF : 0, static_cast<size_t>(whole));
    for (x += whole * 8; x < x1; ++x) WritePixel(s, x, y, value);
    return;
  }
  // Pictures are 24-bit: their backgrounds are filled three bytes at a time, not read first.
  if (s.BitCount == 24 && rop2 == R2_COPYPEN) {
    const auto b = static_cast<uint8_t>(value), g = static_cast<uint8_t>(value >> 8),
               r = static_cast<uint8_t>(value >> 16);
    uint8_t* p = s.Row(y) + 3 * static_cast<ptrdiff_t>(x0);
    for (int x = x0; x < x1; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
    return;
  }
  // The general way, for copies at 16 and 4 bits and for mixing operations at all depths below 32.
  // Rop2 inverts whole 32-bit words, so the mask cuts the result back to the pixel's own bits.
  for (int x = x0; x < x1; ++x) {
    const uint32_t d = ReadPixel(s, x, y);
    WritePixel(s, x, y, rop2 == R2_COPYPEN ? value : (Rop2(rop2, value, d) & mask));
  }
}

}  // namespace gdi
