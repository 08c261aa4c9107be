// BMP files built byte by byte from the file format, independently of the code under test,
// and the pixel values the tests put in them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// BMP files built byte by byte from the file format, independently of the code under test.
struct TBmpLayout {
  int32_t Width;
  int32_t Height;  // negative: top-down
  uint16_t BitCount;
  uint32_t Compression = 0;
  std::vector<uint32_t> Colors;
  std::vector<uint32_t> Masks;  // after a 40-byte header when compression is 3
  std::string Pixels;           // exactly as stored in the file
};

inline void Add32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
inline void Add16(std::string& s, uint16_t v) {
  s += static_cast<char>(v);
  s += static_cast<char>(v >> 8);
}

inline std::string MakeFile(const TBmpLayout& f) {
  std::string info;
  Add32(info, 40);
  Add32(info, static_cast<uint32_t>(f.Width));
  Add32(info, static_cast<uint32_t>(f.Height));
  Add16(info, 1);
  Add16(info, f.BitCount);
  Add32(info, f.Compression);
  Add32(info, static_cast<uint32_t>(f.Pixels.size()));
  Add32(info, 2835);
  Add32(info, 2835);
  Add32(info, static_cast<uint32_t>(f.Colors.size()));
  Add32(info, 0);
  for (uint32_t m : f.Masks) Add32(info, m);
  for (uint32_t c : f.Colors) Add32(info, c);
  std::string file = "BM";
  Add32(file, static_cast<uint32_t>(14 + info.size() + f.Pixels.size()));
  Add32(file, 0);
  Add32(file, static_cast<uint32_t>(14 + info.size()));
  return file + info + f.Pixels;
}

// The value of pixel x in a row as the DIB layout stores it.
inline uint32_t RowValue(const uint8_t* row, int bits, int x) {
  switch (bits) {
    case 1:
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    case 8:
      return row[x];
    case 16:
      return row[2 * x] | row[2 * x + 1] << 8;
    case 24:
      return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default:
      return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24;
  }
}

// Packs pixel values row by row in the file's order, each row padded to 4 bytes.
inline std::string PackRows(int width, int height, int bits, bool topDown,
                            const std::function<uint32_t(int, int)>& value) {
  std::string out;
  int stride = ((width * bits + 31) / 32) * 4;
  for (int r = 0; r < height; ++r) {
    int y = topDown ? r : height - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      uint32_t v = value(x, y);
      if (bits == 1)
        row[x / 8] = static_cast<char>(row[x / 8] | v << (7 - x % 8));
      else if (bits == 4)
        row[x / 2] = static_cast<char>(row[x / 2] | v << (x % 2 ? 0 : 4));
      else
        for (int i = 0; i < bits / 8; ++i) row[x * bits / 8 + i] = static_cast<char>(v >> (8 * i));
    }
    out += row;
  }
  return out;
}

// A value for pixel (x, y) that differs between neighbours and fits the depth.
inline uint32_t Pattern(int bits, int x, int y) {
  uint64_t v = (x * 37 + y * 91 + 13) * 2654435761u;
  return bits == 32 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(v % (uint64_t(1) << bits));
}
