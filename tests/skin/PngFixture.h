// What the skin's picture tests share: the hand-built PNG streams of tests/PngBytes.h, their
// chunks taken apart again, and canvases to draw them on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/runtime/Streams.h"
#include "skin/skpngimage.h"
#include "tests/PngBytes.h"

// The chunks of a PNG stream: type and data, in order.
struct TPngChunkView {
  std::string Type;
  std::vector<uint8_t> Data;
};

inline std::vector<TPngChunkView> SplitPng(const std::vector<uint8_t>& bytes) {
  std::vector<TPngChunkView> chunks;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    uint32_t length =
        uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
    chunks.push_back({type, std::vector<uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

inline TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return static_cast<TColor>(r | g << 8 | b << 16); }

inline void LoadBytes(TskPngImage& picture, const TPngBytes& png) {
  TMemoryStream stream;
  png.Into(stream);
  picture.LoadFromStream(stream);
}

// A 24-bit canvas of one background colour.
inline void Background(TBitmap& target, int32_t w, int32_t h, TColor color) {
  target.SetPixelFormat(pf24bit);
  target.SetSize(w, h);
  target.Canvas()->Brush()->SetColor(color);
  target.Canvas()->FillRect(TRect{0, 0, w, h});
}
