// Small GIF files built byte by byte for the picture tests: 4-colour pictures whose image data
// is written without compression.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace testgif {

using Bytes = std::vector<uint8_t>;

// Packs codes least significant bit first, as GIF data is written.
inline Bytes PackCodes(const std::vector<std::pair<int, int>>& codes) {
  Bytes out;
  uint32_t bits = 0;
  int count = 0;
  for (auto [code, width] : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(bits));
  return out;
}

// Image data for 4-colour pictures without compression: with a clear code before every second
// pixel the table never grows past 3-bit codes (clear 4, end 5).
inline Bytes Uncompressed(const Bytes& pixels) {
  std::vector<std::pair<int, int>> codes;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % 2 == 0) codes.push_back({4, 3});
    codes.push_back({pixels[i], 3});
  }
  codes.push_back({5, 3});
  return PackCodes(codes);
}

inline void Word(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

struct Frame {
  int Left, Top, Width, Height;
  Bytes Data;  // LZW bytes, minimum code size 2
  bool Control = false;
  int Disposal = 0, Delay = 0, Transparent = -1;
  bool Interlaced = false;
};

// Palette: 0 red, 1 green, 2 blue, 3 white.
inline Bytes MakeGif(int w, int h, const std::vector<Frame>& frames, int loop = -2) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Word(b, w);
  Word(b, h);
  b.insert(b.end(), {0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  if (loop >= -1) {
    b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
    if (loop == -1)
      b.insert(b.end(), {2, 1, 0, 0});  // a sub-block of the wrong length
    else
      b.insert(b.end(), {3, 1, static_cast<uint8_t>(loop), static_cast<uint8_t>(loop >> 8), 0});
  }
  for (const Frame& f : frames) {
    if (f.Control) {
      uint8_t packed = static_cast<uint8_t>((f.Disposal << 2) | (f.Transparent >= 0 ? 1 : 0));
      b.insert(b.end(), {0x21, 0xF9, 4, packed});
      Word(b, f.Delay);
      b.push_back(static_cast<uint8_t>(f.Transparent >= 0 ? f.Transparent : 0));
      b.push_back(0);
    }
    b.push_back(0x2C);
    Word(b, f.Left);
    Word(b, f.Top);
    Word(b, f.Width);
    Word(b, f.Height);
    b.push_back(f.Interlaced ? 0x40 : 0);
    b.push_back(2);
    for (size_t i = 0; i < f.Data.size(); i += 255) {
      size_t n = std::min<size_t>(255, f.Data.size() - i);
      b.push_back(static_cast<uint8_t>(n));
      b.insert(b.end(), f.Data.begin() + i, f.Data.begin() + i + n);
    }
    b.push_back(0);
  }
  b.push_back(0x3B);
  return b;
}

}  // namespace testgif
