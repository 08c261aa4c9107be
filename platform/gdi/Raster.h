// Pixel access and raster operations on the memory of a bitmap. Internal to the drawing
// layer: every drawing call ends here, one row at a time, after clipping.
//
// A pixel value is what the memory holds, widened to 32 bits: B | G << 8 | R << 16 | A << 24
// for 32 bits, without A for 24 bits, the 5-5-5 (or 5-6-5) word for 16 bits, and the colour
// table index for 8 bits or fewer. Raster operations work bit by bit on these values.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/GdiObject.h"

namespace gdi {

struct TSurface {
  uint8_t* Top = nullptr;  // row 0, the top row
  ptrdiff_t Pitch = 0;     // bytes from a row to the one below it (negative for bottom-up memory)
  int Width = 0;
  int Height = 0;
  int BitCount = 32;
  const RGBQUAD* Colors = nullptr;
  int ColorCount = 0;
  bool Rgb565 = false;
  bool MonoDevice = false;  // a monochrome device bitmap: blits map colours through text/background
  uint8_t* Row(int y) const { return Top + Pitch * y; }
};

TSurface SurfaceOf(const TBitmapObject& bitmap);

constexpr uint32_t PixelMask(int bitCount) { return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1; }
uint32_t ReadPixel(const TSurface& s, int x, int y);
void WritePixel(const TSurface& s, int x, int y, uint32_t value);
void ReadRow(const TSurface& s, int y, int x0, int count, uint32_t* out);
void WriteRow(const TSurface& s, int y, int x0, int count, const uint32_t* in);

COLORREF PixelToColor(const TSurface& s, uint32_t value);
// The pixel value of an RGB colour: exact for 24 and 32 bits, truncated for 16 bits, the
// nearest colour table entry (first one on a tie) for 8 bits or fewer.
uint32_t ColorToPixel(const TSurface& s, COLORREF rgb);
uint32_t NearestColorIndex(const RGBQUAD* colors, int count, COLORREF rgb);

// Binary raster operation (R2_...) of pen P and destination D.
inline uint32_t Rop2(int code, uint32_t p, uint32_t d) {
  const unsigned table = static_cast<unsigned>(code - 1) & 0xF;  // bit (P<<1 | D) gives the result
  uint32_t r = 0;
  if (table & 1) r |= ~p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 4) r |= p & ~d;
  if (table & 8) r |= p & d;
  return r;
}
// Ternary raster operation by its index (bits 16-23 of the code): bit (P<<2 | S<<1 | D) of
// the index gives the result for those input bits.
inline uint32_t Rop3(unsigned index, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (unsigned k = 0; k < 8; ++k) {
    if (!(index & (1u << k))) continue;
    r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return r;
}

// Pixels [x0, x1) of row y combined with `value` by the binary operation (no clipping here).
// R2_BLACK and R2_WHITE write the surface's black and white, as blits do.
void FillRow(const TSurface& s, int y, int x0, int x1, uint32_t value, int rop2);

}  // namespace gdi
