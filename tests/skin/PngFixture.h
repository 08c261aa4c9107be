// Hand-built PNG streams for the tests: chunks are laid out byte by byte here and compressed with
// zlib directly, so that what the picture decodes is checked against values made independently.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/runtime/Streams.h"
#include "skin/skpngimage.h"

class TPngBytes {
 public:
  TPngBytes() { FBytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

  TPngBytes& Chunk(const std::string& type, const std::vector<uint8_t>& data) {
    return RawChunk(type, data, static_cast<uint32_t>(data.size()), true);
  }
  // A chunk whose length field or CRC may lie.
  TPngBytes& RawChunk(const std::string& type, const std::vector<uint8_t>& data, uint32_t length, bool goodCrc) {
    Put32(length);
    FBytes.insert(FBytes.end(), type.begin(), type.end());
    FBytes.insert(FBytes.end(), data.begin(), data.end());
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4));
    crc = static_cast<uint32_t>(crc32(crc, data.data(), static_cast<uInt>(data.size())));
    Put32(goodCrc ? crc : crc ^ 1);
    return *this;
  }
  TPngBytes& Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
    std::vector<uint8_t> d;
    AppendBE32(d, width);
    AppendBE32(d, height);
    d.insert(d.end(), {depth, colorType, 0, 0, interlace});
    return Chunk("IHDR", d);
  }
  // Image data from the filtered rows (each starting with its filter byte), split into chunks
  // of at most `piece` bytes.
  TPngBytes& Data(const std::vector<uint8_t>& filteredRows, size_t piece = 1 << 20) {
    std::vector<uint8_t> packed = Deflate(filteredRows);
    for (size_t at = 0; at < packed.size(); at += piece)
      Chunk("IDAT", std::vector<uint8_t>(packed.begin() + at, packed.begin() + std::min(packed.size(), at + piece)));
    return *this;
  }
  TPngBytes& End() { return Chunk("IEND", {}); }

  const std::vector<uint8_t>& Bytes() const { return FBytes; }
  void Into(TMemoryStream& stream) const {
    stream.WriteBuffer(FBytes.data(), static_cast<int32_t>(FBytes.size()));
    stream.SetPosition(0);
  }

  static void AppendBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
  }
  static std::vector<uint8_t> Inflate(const std::vector<uint8_t>& data, size_t expected) {
    std::vector<uint8_t> out(expected + 64);
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
  }

 private:
  void Put32(uint32_t v) { AppendBE32(FBytes, v); }
  std::vector<uint8_t> FBytes;
};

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
