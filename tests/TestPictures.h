// Small 24-bit pictures for the picture tests, each pixel given as 0xRRGGBB by color(x, y).
#pragma once

#include <cstdint>

#include "platform/classlib/BmpFile.h"

template <typename TColorOf>
TDibData Picture24(int w, int h, TColorOf color) {
  TDibData d;
  d.Width = w;
  d.Height = h;
  d.BitCount = 24;
  d.Bits.assign(static_cast<size_t>(d.Stride()) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = static_cast<uint32_t>(color(x, y));
      uint8_t* p = d.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
    }
  return d;
}

// A 1-bit picture from rows of characters: '.' white (a mask's transparent pixel), others black.
inline TDibData Mask1(int w, int h, const char* rows) {
  TDibData d;
  d.Width = w;
  d.Height = h;
  d.BitCount = 1;
  d.Colors = {0x000000, 0xFFFFFF};
  d.Bits.assign(static_cast<size_t>(d.Stride()) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y * w + x] == '.') d.Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return d;
}
