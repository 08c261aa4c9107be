// PNG streams built byte by byte for the tests: chunks laid out here and compressed with zlib
// directly, so that what a reader decodes is checked against values made independently.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Streams.h"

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
    // zlib starts over for a null buffer, which an empty vector may give.
    if (!data.empty()) crc = static_cast<uint32_t>(crc32(crc, data.data(), static_cast<uInt>(data.size())));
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

// An 8-bit RGBA PNG (colour type 6) of width x height pixels given as 0xAARRGGBB, rows from the
// top, each row unfiltered.
inline std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      rows.insert(rows.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    }
  }
  return TPngBytes().Header(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8, 6).Data(rows).End().Bytes();
}
