// Writes .ico and .cur files for tests, byte by byte as the format lays them out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/WinTypes.h"

namespace icon_files {

// One image of an .ico / .cur file as the test writes it: palette indexes (up to 8 bits) or
// blue-green-red-alpha values, and the AND mask, top row first.
struct Image {
  int width, height, bits;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
  POINT hotspot{};
};

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline std::vector<uint8_t> DibOf(const Image& im) {
  std::vector<uint8_t> d;
  for (uint32_t v : {40u, static_cast<uint32_t>(im.width), static_cast<uint32_t>(im.height * 2)}) Put32(d, v);
  Put16(d, 1);
  Put16(d, static_cast<uint32_t>(im.bits));
  for (int i = 0; i < 6; ++i) Put32(d, 0);
  for (uint32_t c : im.palette) Put32(d, c);
  size_t xorStride = static_cast<size_t>((im.width * im.bits + 31) / 32 * 4);
  size_t andStride = static_cast<size_t>((im.width + 31) / 32 * 4);
  for (int y = im.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(xorStride, 0);
    for (int x = 0; x < im.width; ++x) {
      uint32_t v = im.pixels[static_cast<size_t>(y * im.width + x)];
      if (im.bits <= 8) {
        int perByte = 8 / im.bits;
        row[static_cast<size_t>(x / perByte)] |= static_cast<uint8_t>(v << (8 - im.bits * (x % perByte + 1)));
      } else {
        for (int b = 0; b < im.bits / 8; ++b) row[static_cast<size_t>(x * im.bits / 8 + b)] = (v >> (8 * b)) & 0xFF;
      }
    }
    d.insert(d.end(), row.begin(), row.end());
  }
  for (int y = im.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(andStride, 0);
    for (int x = 0; x < im.width; ++x)
      if (im.mask[static_cast<size_t>(y * im.width + x)]) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
    d.insert(d.end(), row.begin(), row.end());
  }
  return d;
}

// type 1: icon, 2: cursor.
inline std::vector<uint8_t> IconFile(int type, const std::vector<Image>& images) {
  std::vector<uint8_t> out, data;
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(type));
  Put16(out, static_cast<uint32_t>(images.size()));
  size_t offset = 6 + 16 * images.size();
  for (const Image& im : images) {
    std::vector<uint8_t> dib = DibOf(im);
    out.push_back(static_cast<uint8_t>(im.width));
    out.push_back(static_cast<uint8_t>(im.height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, type == 2 ? static_cast<uint32_t>(im.hotspot.x) : 1);
    Put16(out, type == 2 ? static_cast<uint32_t>(im.hotspot.y) : static_cast<uint32_t>(im.bits));
    Put32(out, static_cast<uint32_t>(dib.size()));
    Put32(out, static_cast<uint32_t>(offset + data.size()));
    data.insert(data.end(), dib.begin(), dib.end());
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A plain picture of one colour (0x00RRGGBB) in 24 bits, no transparent pixel.
inline Image Plain(int size, uint32_t rgb) {
  return {size,
          size,
          24,
          {},
          std::vector<uint32_t>(static_cast<size_t>(size * size), rgb),
          std::vector<uint8_t>(static_cast<size_t>(size * size), 0)};
}

}  // namespace icon_files
