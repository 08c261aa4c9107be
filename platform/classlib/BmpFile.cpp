/*
 * Turns BMP streams into TDibData and back. Reading consumes the stream in a fixed order: file
 * header, ReadHeader, CheckHeader, colour table, then the pixels, which are taken as they are,
 * expanded by DecodeRle or rebuilt by NormaliseMasks. CheckHeader has to come before the size
 * arithmetic, because the later steps rely on the limits it sets. ReadBmpSize follows the same
 * path as far as CheckHeader and then rewinds. Input that fails a check leaves through Invalid as
 * EInvalidGraphic, so no half-filled picture is returned.
 */
#include "platform/classlib/BmpFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/classlib/GraphicsErrors.h"

namespace {
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40, kCoreHeaderSize = 12;
// Larger pictures are refused rather than allocated: no picture of the system comes near it.
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;
// Run-length data has no exact bound (an end of line or of the picture stands for any number of
// pixels), so a compressed picture may be this many times larger than its data, and at least
// 1 MB; real pictures, sparse ones included, stay well below. A few hostile bytes then cost no
// more than that before the picture is refused.
constexpr int64_t kMaxRleExpansion = 2048, kRleAlwaysAllowed = int64_t(1) << 20;

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Little-endian field access into a header read as bytes.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Reads exactly count bytes or declares the file invalid.
void ReadExact(TStream& stream, void* buffer, int64_t count) {
  // Read takes a 32-bit count, so a larger one is refused before the cast could cut it down.
  if (count < 0 || count > INT32_MAX || stream.Read(buffer, static_cast<int32_t>(count)) != count) Invalid();
}

// The defaults matter: the short core header has no compression or colour count, and leaving them
// alone means uncompressed pixels and a full colour table.
struct THeader {
  uint32_t Size = 0;
  int32_t Width = 0, Height = 0;
  uint16_t BitCount = 0;
  uint32_t Compression = BI_RGB;
  uint32_t SizeImage = 0;
  int32_t XPels = 0, YPels = 0;
  uint32_t ClrUsed = 0;
  std::array<uint32_t, 4> Masks{};  // red, green, blue, alpha
  bool HasMasks = false;
};

THeader ReadHeader(TStream& stream) {
  THeader h;
  uint8_t size[4];
  ReadExact(stream, size, 4);
  h.Size = U32(size);
  // The core header holds unsigned 16-bit sizes, so its height cannot be negative and its rows are
  // bottom-up.
  if (h.Size == kCoreHeaderSize) {
    uint8_t b[8];
    ReadExact(stream, b, 8);
    h.Width = U16(b);
    h.Height = U16(b + 2);
    h.BitCount = U16(b + 6);
    return h;
  }
  if (h.Size < kInfoHeaderSize || h.Size > 1024) Invalid();
  // The size field is already consumed, so each index into b is the field's header offset less 4:
  // the bit count at offset 14 is b[10].
  std::vector<uint8_t> b(h.Size - 4);
  ReadExact(stream, b.data(), static_cast<int64_t>(b.size()));
  h.Width = static_cast<int32_t>(U32(&b[0]));
  h.Height = static_cast<int32_t>(U32(&b[4]));
  h.BitCount = U16(&b[10]);
  h.Compression = U32(&b[12]);
  h.SizeImage = U32(&b[16]);
  h.XPels = static_cast<int32_t>(U32(&b[20]));
  h.YPels = static_cast<int32_t>(U32(&b[24]));
  h.ClrUsed = U32(&b[28]);
  if (h.Compression == BI_BITFIELDS) {
    h.HasMasks = true;
    // Headers of 52 bytes or more contain the masks; after a shorter one they follow as 12
    // separate bytes, which must be consumed here so that the colour table or pixels start at the
    // right place.
    if (h.Size >= 52) {
      for (int i = 0; i < 3; ++i) h.Masks[i] = U32(&b[36 + 4 * i]);
      if (h.Size >= 56) h.Masks[3] = U32(&b[48]);
    } else {
      uint8_t m[12];
      ReadExact(stream, m, 12);
      for (int i = 0; i < 3; ++i) h.Masks[i] = U32(m + 4 * i);
    }
  }
  return h;
}

void CheckHeader(const THeader& h) {
  static constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
  if (std::find(std::begin(kDepths), std::end(kDepths), h.BitCount) == std::end(kDepths)) Invalid();
  // A negative height means top-down rows. INT32_MIN has no positive counterpart in 32 bits, so
  // the callers' std::abs would overflow on it.
  if (h.Width <= 0 || h.Height == 0 || h.Height == INT32_MIN) Invalid();
  bool ok = h.Compression == BI_RGB || (h.Compression == BI_RLE8 && h.BitCount == 8) ||
            (h.Compression == BI_RLE4 && h.BitCount == 4) ||
            (h.Compression == BI_BITFIELDS && (h.BitCount == 16 || h.BitCount == 32));
  if (!ok) Invalid();
  bool rle = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
  if (rle && h.Height < 0) Invalid();  // compressed pictures are bottom-up by definition
  // Done in 64 bits before Stride is called, since Stride multiplies in 32 bits: a width of
  // 100,000,000 at 32 bits per pixel would overflow there.
  if (int64_t(h.Width) * h.BitCount > kMaxImageBytes) Invalid();
  if (int64_t(TDibData::Stride(h.Width, h.BitCount)) * std::abs(int64_t(h.Height)) > kMaxImageBytes) Invalid();
  // Colour masks must not be empty; the alpha mask may be, and Channel then yields 0.
  if (h.HasMasks) {
    for (int i = 0; i < 3; ++i)
      if (h.Masks[i] == 0) Invalid();
  }
}

std::vector<uint32_t> ReadColorTable(TStream& stream, const THeader& h) {
  if (h.BitCount > 8) return {};
  uint32_t full = 1u << h.BitCount;
  // A stored count of 0 stands for the full table, 16 entries at 4 bits per pixel.
  uint32_t stored = h.ClrUsed == 0 ? full : h.ClrUsed;
  if (stored > 4096) Invalid();
  int entrySize = h.Size == kCoreHeaderSize ? 3 : 4;
  std::vector<uint8_t> raw(size_t(stored) * entrySize);
  ReadExact(stream, raw.data(), static_cast<int64_t>(raw.size()));
  // Surplus entries are read but dropped, so the stream still ends up behind the whole table: with
  // 20 stored at 4 bits, 20 are consumed and 16 kept.
  std::vector<uint32_t> colors(std::min(stored, full));
  for (size_t i = 0; i < colors.size(); ++i) {
    const uint8_t* e = &raw[i * entrySize];
    colors[i] = e[0] | e[1] << 8 | e[2] << 16;
  }
  return colors;
}

// Expands RLE8 or RLE4 data into bottom-up rows. Commands that would write outside the picture
// are clipped; data that ends in the middle of a command makes the file invalid.
void DecodeRle(const std::vector<uint8_t>& data, TDibData& dib, bool four) {
  size_t pos = 0;
  int32_t x = 0, y = 0;
  auto next = [&]() -> uint8_t {
    if (pos >= data.size()) Invalid();
    return data[pos++];
  };
  // Stores one pixel and moves right. x advances even when the pixel is clipped, so the rest of
  // the run stays in step. At 4 bits the even column is the high half of the byte, and the other
  // half is preserved.
  auto put = [&](uint8_t index) {
    if (x < dib.Width && y < dib.Height) {
      uint8_t* row = dib.Bits.data() + size_t(y) * dib.Stride();
      if (four) {
        uint8_t& b = row[x / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | index) : static_cast<uint8_t>((b & 0x0F) | index << 4);
      } else {
        row[x] = index;
      }
    }
    ++x;
  };
  // Data that runs out between two commands ends the picture normally; an explicit end marker is
  // not required.
  while (pos < data.size() && y < dib.Height) {
    uint8_t count = next(), value = next();
    if (count > 0) {
      // A repeated run. In RLE4 the value holds two alternating pixels: count 5 with value 0x3A
      // gives 3, A, 3, A, 3.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      // A jump right and then down. The pixels skipped keep index 0, which ReadBmp filled in
      // beforehand.
      x += next();
      y += next();
    } else {
      // A literal run of 3 to 255 pixels. Five RLE4 pixels take 3 bytes, and one padding byte
      // follows; the padding may be absent at the very end of the data.
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (pos + bytes > data.size()) Invalid();
      for (int i = 0; i < value; ++i) {
        uint8_t b = data[pos + (four ? i / 2 : i)];
        put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
      }
      // Absolute runs are padded to a 16-bit boundary.
      pos = std::min(data.size(), pos + bytes + (bytes & 1));
    }
  }
}

int MaskShift(uint32_t mask) { return std::countr_zero(mask); }
// Scales a field of any position to 0..255, rounding down: under mask 0x7C00 the largest value is
// 31, so a field of 16 becomes 16 * 255 / 31 = 131. A zero mask returns early, as it would lead to
// a division by zero.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  uint32_t max = mask >> MaskShift(mask);
  return static_cast<uint8_t>(((pixel & mask) >> MaskShift(mask)) * 255 / max);
}

// Bit-field pictures keep their layout when a DIB section can hold it as it is (16-bit 5-5-5
// or 5-6-5, 32-bit 8-8-8); every other layout becomes plain 32-bit pixels.
void NormaliseMasks(TDibData& dib, const THeader& h) {
  if (!h.HasMasks) return;
  const uint32_t r = h.Masks[0], g = h.Masks[1], b = h.Masks[2];
  // dib.Masks stays all zero here, which is how TDibData denotes 5-5-5.
  if (dib.BitCount == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return;
  if (dib.BitCount == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) {
    dib.Masks = {r, g, b};
    return;
  }
  if (dib.BitCount == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return;
  // The new picture keeps the row order and leaves Masks zero. No colour table needs copying,
  // since masks occur at 16 and 32 bits and ReadColorTable returns none there.
  TDibData out;
  out.Width = dib.Width;
  out.Height = dib.Height;
  out.BitCount = 32;
  out.TopDown = dib.TopDown;
  out.XPelsPerMeter = dib.XPelsPerMeter;
  out.YPelsPerMeter = dib.YPelsPerMeter;
  out.Bits.resize(size_t(out.Stride()) * out.Height);
  for (int32_t y = 0; y < dib.Height; ++y) {
    const uint8_t* src = dib.Row(y);
    uint8_t* dst = out.Row(y);
    for (int32_t x = 0; x < dib.Width; ++x) {
      uint32_t p = dib.BitCount == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
      dst[4 * x] = Channel(p, b);
      dst[4 * x + 1] = Channel(p, g);
      dst[4 * x + 2] = Channel(p, r);
      dst[4 * x + 3] = Channel(p, h.Masks[3]);
    }
  }
  dib = std::move(out);
}
}  // namespace

TBmpSize ReadBmpSize(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t file[kFileHeaderSize];
  ReadExact(stream, file, kFileHeaderSize);
  if (file[0] != 'B' || file[1] != 'M') Invalid();
  THeader h = ReadHeader(stream);
  CheckHeader(h);
  stream.SetPosition(start);
  return {h.Width, std::abs(h.Height), h.BitCount};
}

TDibData ReadBmp(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t file[kFileHeaderSize];
  ReadExact(stream, file, kFileHeaderSize);
  if (file[0] != 'B' || file[1] != 'M') Invalid();
  const uint32_t offBits = U32(file + 10);
  THeader h = ReadHeader(stream);
  CheckHeader(h);

  TDibData dib;
  dib.Width = h.Width;
  dib.Height = std::abs(h.Height);
  dib.BitCount = h.BitCount;
  dib.TopDown = h.Height < 0;
  dib.XPelsPerMeter = h.XPels;
  dib.YPelsPerMeter = h.YPels;
  dib.Colors = ReadColorTable(stream, h);
  // Some writers leave the offset 0; the pixels then follow the colour table.
  if (offBits != 0) {
    // The offset counts from the start of the BMP, not of the stream, so a picture embedded
    // further into a stream is read correctly.
    if (start + offBits > stream.Size()) Invalid();
    stream.SetPosition(start + offBits);
  }
  const int64_t available = stream.Size() - stream.Position();
  const int64_t needed = int64_t(dib.Stride()) * dib.Height;
  if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
    // A declared size larger than what is left is cut to the remaining bytes.
    int64_t size = h.SizeImage != 0 ? std::min<int64_t>(h.SizeImage, available) : available;
    // With 100 bytes of data the 1 MB allowance decides; with 1000 bytes the limit is 2,048,000
    // bytes of pixels.
    if (needed > std::max(kRleAlwaysAllowed, size * kMaxRleExpansion)) Invalid();
    std::vector<uint8_t> data(static_cast<size_t>(size));
    ReadExact(stream, data.data(), size);
    dib.Bits.assign(static_cast<size_t>(needed), 0);
    DecodeRle(data, dib, h.Compression == BI_RLE4);
  } else {
    // Compared before resize, so a short file cannot cause a large allocation.
    if (needed > available) Invalid();
    dib.Bits.resize(static_cast<size_t>(needed));
    ReadExact(stream, dib.Bits.data(), needed);
    NormaliseMasks(dib, h);
  }
  return dib;
}

// Requires Bits to hold Stride() * Height bytes, as the rows are written straight from it.
void WriteBmp(TStream& stream, const TDibData& dib) {
  const bool palette = dib.BitCount <= 8;
  const bool fields = dib.BitCount == 16 && dib.Masks[0] != 0;
  const uint32_t full = palette ? 1u << dib.BitCount : 0;
  // At least one entry is written even if Colors is empty; it is then black. Ten colours at 8 bits
  // give ten entries.
  const uint32_t colors = palette ? std::clamp<uint32_t>(static_cast<uint32_t>(dib.Colors.size()), 1, full) : 0;
  const uint32_t stride = static_cast<uint32_t>(dib.Stride());
  const uint32_t imageSize = stride * static_cast<uint32_t>(dib.Height);
  // Must match the bytes put into head below: a 5-6-5 picture gives 14 + 40 + 12 = 66, a full
  // 8-bit table 14 + 40 + 1024 = 1078.
  const uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + (fields ? 12 : 0) + colors * 4;

  std::vector<uint8_t> head;
  head.reserve(offBits);
  head.push_back('B');
  head.push_back('M');
  Put32(head, offBits + imageSize);
  Put32(head, 0);
  Put32(head, offBits);
  Put32(head, kInfoHeaderSize);
  Put32(head, static_cast<uint32_t>(dib.Width));
  Put32(head, static_cast<uint32_t>(dib.Height));
  Put16(head, 1);
  Put16(head, dib.BitCount);
  Put32(head, fields ? BI_BITFIELDS : BI_RGB);
  Put32(head, imageSize);
  Put32(head, static_cast<uint32_t>(dib.XPelsPerMeter));
  Put32(head, static_cast<uint32_t>(dib.YPelsPerMeter));
  // Zero tells readers that the table is full, the same convention ReadColorTable follows.
  Put32(head, colors == full ? 0 : colors);
  Put32(head, 0);
  if (fields)
    for (uint32_t m : dib.Masks) Put32(head, m);
  for (uint32_t i = 0; i < colors; ++i) Put32(head, i < dib.Colors.size() ? dib.Colors[i] & 0xFFFFFF : 0);
  stream.WriteBuffer(head.data(), static_cast<int32_t>(head.size()));
  // The height was written as positive, which promises bottom-up rows. Row resolves TopDown, so
  // going from the last visible line to the first is right for both orders.
  for (int32_t y = dib.Height - 1; y >= 0; --y) stream.WriteBuffer(dib.Row(y), static_cast<int32_t>(stride));
}
