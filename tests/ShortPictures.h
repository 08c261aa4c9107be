// Small picture files that declare far more than they hold, built byte by byte from their
// formats: every road that reads pictures must cost what such a file holds, not what it
// declares. Beside each builder stands what the file holds, so that the tests work out the
// pixels by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/classlib/BmpTestFiles.h"

namespace shortpicture {

// The palette of the palette files, 0xRRGGBB: index 0 (also the GIF's background) and 1 to 3.
constexpr uint32_t Colour[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};

// The 58 bytes the fuzzer found: a BMP of 1 x 16,515,073 pixels of 24 bits whose data holds one
// row of 4 bytes.
inline std::string FuzzedBmp() {
  // The file header; the info header: size 40, width 1, height 0x00FC0001, 1 plane, 24 bits, no
  // compression, 4 bytes of image, resolution, no colour counts; the one row.
  const std::string hex =
      "424d3a0000000000000036000000"
      "28000000010000000100fc0001001800000000000400000002000000000000000000000000000000"
      "0000ff00";
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// An uncompressed BMP of width x |height| (negative: top-down) at `bits` bits per pixel, whose
// data holds `rows` rows of index 1 (or of bytes 0x40 beyond 8 bits).
inline std::string BmpWithRows(int32_t width, int32_t height, uint16_t bits, int rows) {
  TBmpLayout layout{width, height, bits, 0, {}, {}, {}};
  if (bits <= 8) layout.Colors.assign(Colour, Colour + (bits == 1 ? 2 : 4));
  const int stride = (width * bits + 31) / 32 * 4;
  const char one = bits == 1 ? '\x80' : bits == 4 ? '\x11' : bits == 8 ? '\x01' : '\x40';
  layout.Pixels = std::string(static_cast<size_t>(stride) * rows, one);
  return MakeFile(layout);
}

// Run-length BMPs over the palette, bottom-up as their format says.
// 8 bits: the bottom row starts with three of index 1, the row above with two of index 2; then
// the picture ends. Every other pixel is index 0.
inline std::string Rle8(int32_t width, int32_t height) {
  TBmpLayout layout{width, height, 8, 1, {Colour, Colour + 4}, {}, {}};
  layout.Pixels = std::string("\x03\x01\x00\x00\x02\x02\x00\x01", 8);
  return MakeFile(layout);
}
// 4 bits: the bottom row starts 1 2 1 2 1, the row above 3 0 3; then the picture ends.
inline std::string Rle4(int32_t width, int32_t height) {
  TBmpLayout layout{width, height, 4, 2, {Colour, Colour + 4}, {}, {}};
  layout.Pixels = std::string("\x05\x12\x00\x00\x03\x30\x00\x01", 8);
  return MakeFile(layout);
}

// A GIF89a whose screen is width x height (background index 0, the palette as its global table)
// with one image of 2 x 1 at (0, 0): indexes 1 and 2.
inline std::string Gif(uint16_t width, uint16_t height) {
  std::string g = "GIF89a";
  Add16(g, width);
  Add16(g, height);
  g += std::string("\x81\x00\x00", 3);  // a global table of four entries, background 0, no aspect
  for (uint32_t c : Colour) g += {char(c >> 16), char(c >> 8), char(c)};
  g += '\x2C';
  for (uint16_t v : {0, 0, 2, 1}) Add16(g, v);
  // No local table; minimum code size 2, so 3-bit codes: clear (4), 1, 2, end (5), packed from
  // the low bit: 100 001 010 101 -> 10001100 (0x8C), then 1010 (0x0A).
  g += std::string("\x00\x02\x02\x8C\x0A\x00\x3B", 7);
  return g;
}

// A baseline greyscale JPEG declaring width x height whose data codes eight 8 x 8 blocks, each
// of level 128 (a DC difference of 0 and no AC, one bit each with one-code tables): 64 x 8 is
// whole. Its data after the scan header is 4 bytes (2 of blocks, the end marker).
inline std::string Jpeg(uint16_t width, uint16_t height) {
  auto segment = [](uint8_t marker, const std::string& body) {
    const size_t n = body.size() + 2;
    return std::string{'\xFF', char(marker), char(n >> 8), char(n & 0xFF)} + body;
  };
  std::string frame{8, char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF), 1, 1, 0x11, 0};
  const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
  return std::string("\xFF\xD8", 2) + segment(0xDB, std::string(1, '\0') + std::string(64, '\x01')) +
         segment(0xC0, frame) + segment(0xC4, std::string(1, '\x00') + oneCode) +
         segment(0xC4, std::string(1, '\x10') + oneCode) + segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) +
         std::string("\x00\x00\xFF\xD9", 4);
}

// A file and what a road makes of it: no picture (a size of 0), or one of Width x Height whose
// pixel (x, y) has the value Pixel(x, y) in the road's terms.
struct TShortCase {
  const char* Name;
  std::string Bytes;
  int Width = 0, Height = 0;
  std::function<uint32_t(int x, int y)> Pixel;
};

// The files no road may take: their data cannot stand for the picture they declare. BMP rows
// must all be there; run-length data may stand for 2048 times its bytes, and 1 MB always (1028 x
// 1024 bytes of rows is past both); JPEG blocks take a bit each of what follows the scan header
// (4 bytes: 32 blocks at most).
inline std::vector<TShortCase> Unreadable() {
  return {
      {"the fuzzer's 24-bit 1 x 16,515,073 with one row", FuzzedBmp(), 0, 0, nullptr},
      {"1-bit 100 x 1,000,000 with one row", BmpWithRows(100, 1000000, 1, 1), 0, 0, nullptr},
      {"4-bit 100 x 1,000,000 with one row", BmpWithRows(100, 1000000, 4, 1), 0, 0, nullptr},
      {"8-bit 100 x 1,000,000 with one row", BmpWithRows(100, 1000000, 8, 1), 0, 0, nullptr},
      {"16-bit 100 x 1,000,000 with one row", BmpWithRows(100, 1000000, 16, 1), 0, 0, nullptr},
      {"32-bit 100 x 1,000,000 with one row", BmpWithRows(100, 1000000, 32, 1), 0, 0, nullptr},
      {"top-down 24-bit 3 x 1,000,000 with two rows", BmpWithRows(3, -1000000, 24, 2), 0, 0, nullptr},
      {"24-bit 3 x 5 one row short", BmpWithRows(3, 5, 24, 4), 0, 0, nullptr},
      {"rle8 60000 x 60000 in 8 bytes", Rle8(60000, 60000), 0, 0, nullptr},
      {"rle8 1025 x 1024 in 8 bytes", Rle8(1025, 1024), 0, 0, nullptr},
      {"jpeg 4000 x 4000 over 8 blocks", Jpeg(4000, 4000), 0, 0, nullptr},
      {"jpeg 64 x 40 over 8 blocks", Jpeg(64, 40), 0, 0, nullptr},
  };
}

// 25 million pixels of GIF screen; the 53 bytes' codes fill at most 145,000.
inline TShortCase GifPastItsData() {
  return {"gif screen 5000 x 5000 over a 2 x 1 image", Gif(5000, 5000), 0, 0, nullptr};
}

}  // namespace shortpicture
