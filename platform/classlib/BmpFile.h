// BMP files: the device-independent picture as it is stored on disk, read into and written
// from a plain description of rows and colour table. TBitmap builds its DIB sections on this.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/runtime/Streams.h"

// A picture as a DIB holds it: rows padded to 4 bytes, blue-green-red byte order, a colour
// table for 1, 4 and 8 bits per pixel.
struct TDibData {
  int32_t Width = 0;
  int32_t Height = 0;     // always positive; TopDown says how the rows are ordered
  uint16_t BitCount = 0;  // 1, 4, 8, 16, 24 or 32
  bool TopDown = false;
  // Colour table entries as stored (blue, green, red, reserved) read as a little-endian number.
  std::vector<uint32_t> Colors;
  // Red, green and blue masks of a 16-bit picture; all zero means 5-5-5. Other depths never
  // carry masks: unusual ones are converted to plain 32-bit pixels on reading.
  std::array<uint32_t, 3> Masks{};
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  std::vector<uint8_t> Bits;

  static int32_t Stride(int32_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }
  int32_t Stride() const { return Stride(Width, BitCount); }
  // Start of the row that shows at line y from the top.
  uint8_t* Row(int32_t y) { return Bits.data() + static_cast<size_t>(TopDown ? y : Height - 1 - y) * Stride(); }
  const uint8_t* Row(int32_t y) const {
    return Bits.data() + static_cast<size_t>(TopDown ? y : Height - 1 - y) * Stride();
  }
};

// Reads a BMP file starting at the stream's position: core, info and the later header versions,
// 1 to 32 bits, RLE4, RLE8 and bit fields, either row order. Anything malformed or cut short
// raises EInvalidGraphic; nothing is read outside the data the file holds. The declared size is
// checked against the data before pixel memory is taken: uncompressed rows must all be there,
// and run-length data may stand for at most 2048 times its bytes (1 MB always).
TDibData ReadBmp(TStream& stream);

// The size a BMP file declares, read from its headers alone, the stream left where it was; so a
// caller can refuse a picture before it is decoded. EInvalidGraphic as ReadBmp.
struct TBmpSize {
  int32_t Width = 0, Height = 0;
  uint16_t BitCount = 0;
};
TBmpSize ReadBmpSize(TStream& stream);

// Writes a BMP file (info header, bottom-up rows, the colour table of the palette depths and
// the masks of a 16-bit 5-6-5 picture).
void WriteBmp(TStream& stream, const TDibData& dib);
