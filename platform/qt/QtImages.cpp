#include "platform/qt/QtImages.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace qtimage {

namespace {

// Run-length BMP data may stand for this many times its bytes, and this much always: the class
// library's reader allows the same, so both roads take the same pictures.
constexpr int64_t kRleExpansion = 2048, kRleAlways = int64_t{1} << 20;
// A GIF screen this large is always made, whatever its data.
constexpr int64_t kGifAlwaysPixels = int64_t{1} << 20;

uint32_t Big32(const uint8_t* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}
uint32_t Big16(const uint8_t* b) { return (uint32_t(b[0]) << 8) | b[1]; }
uint32_t Little32(const uint8_t* b) {
  return b[0] | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
uint32_t Little16(const uint8_t* b) { return b[0] | (uint32_t(b[1]) << 8); }

// What a file's headers declare: the reader that reads it, the most pixels the reader makes of
// it, and whether the file's data can stand for them. Width and height are set for a picture
// whose pixels the data may leave unwritten (run-length BMP): it is decoded into a cleared one.
struct TDeclared {
  const char* Format = nullptr;
  int64_t Pixels = 0;
  bool Holds = false;
  int64_t ClearedWidth = 0, ClearedHeight = 0;
};

TDeclared DeclaredBmp(const uint8_t* b, size_t n) {
  TDeclared d{"bmp"};
  if (n < 18) return d;
  const uint32_t header = Little32(b + 14);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0;
  if (header == 12 && n >= 26) {
    width = Little16(b + 18), height = Little16(b + 20), bits = Little16(b + 24);
  } else if (header >= 40 && header <= 1024 && n >= 34) {
    width = static_cast<int32_t>(Little32(b + 18)), height = static_cast<int32_t>(Little32(b + 22));
    bits = Little16(b + 28), compression = Little32(b + 30);
  } else {
    return d;
  }
  const bool topDown = height < 0;
  height = std::abs(height);
  if (width <= 0 || height == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return d;
  const int64_t start = std::max<int64_t>(Little32(b + 10), 14 + int64_t{header});
  const int64_t data = std::max<int64_t>(0, static_cast<int64_t>(n) - start);
  const int64_t stride = (width * bits + 31) / 32 * 4;
  d.Pixels = width * height;
  if (compression == 0 || compression == 3 || compression == 6) {
    d.Holds = height <= data / stride;
  } else if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
    d.Holds = !topDown && height <= std::max(kRleAlways, data * kRleExpansion) / stride;
    d.ClearedWidth = width, d.ClearedHeight = height;
  }
  return d;
}

// An LZW code of s bits stands for at most 2^s pixels (the table holds fewer entries than that),
// so a bit of data stands for at most 4096 / 12 of them.
TDeclared DeclaredGif(const uint8_t* b, size_t n) {
  TDeclared d{"gif"};
  if (n < 13) return d;
  int64_t width = Little16(b + 6), height = Little16(b + 8);
  size_t at = 13 + (b[10] & 0x80 ? 3 * (size_t{2} << (b[10] & 7)) : 0);
  // The reader makes a picture of the screen, or of the first image where that reaches further.
  while (at < n && b[at] == 0x21) {
    at += 2;
    while (at < n && b[at] != 0) at += b[at] + size_t{1};
    ++at;
  }
  if (at + 9 < n && b[at] == 0x2C) {
    width = std::max<int64_t>(width, Little16(b + at + 1) + Little16(b + at + 5));
    height = std::max<int64_t>(height, Little16(b + at + 3) + Little16(b + at + 7));
  }
  d.Pixels = width * height;
  d.Holds = d.Pixels > 0 && d.Pixels <= std::max(kGifAlwaysPixels, static_cast<int64_t>(n) * 8 * 4096 / 12);
  return d;
}

// Huffman coding spends at least one bit on each block of each component, so the blocks must
// all fit in the bits after the scan header. Arithmetic coding (a block in a fraction of a bit),
// lossless and hierarchical frames are not read, nor a height left to a later marker.
TDeclared DeclaredJpeg(const uint8_t* b, size_t n) {
  TDeclared d{"jpeg"};
  int64_t blocks = -1;
  size_t at = 2;
  while (at + 4 <= n && b[at] == 0xFF) {
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const size_t length = Big16(b + at + 2);
    if (length < 2) return d;
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      const uint8_t* f = b + at + 4;
      const size_t components = at + 10 <= n ? f[5] : 0;
      if (blocks >= 0 || components == 0 || at + 10 + 3 * components > n || length < 8 + 3 * components) return d;
      const int64_t height = Big16(f + 1), width = Big16(f + 3);
      int64_t maxH = 1, maxV = 1;
      for (size_t i = 0; i < components; ++i) {
        const int h = f[7 + 3 * i] >> 4, v = f[7 + 3 * i] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4) return d;
        maxH = std::max<int64_t>(maxH, h), maxV = std::max<int64_t>(maxV, v);
      }
      blocks = 0;
      for (size_t i = 0; i < components; ++i) {
        const int64_t h = f[7 + 3 * i] >> 4, v = f[7 + 3 * i] & 15;
        blocks += (width * h + 8 * maxH - 1) / (8 * maxH) * ((height * v + 8 * maxV - 1) / (8 * maxV));
      }
      d.Pixels = width * height;
    } else if (marker == 0xDA) {
      const int64_t left = static_cast<int64_t>(n) - static_cast<int64_t>(at + 2 + length);
      d.Holds = blocks >= 0 && d.Pixels > 0 && blocks <= 8 * std::max<int64_t>(left, 0);
      return d;
    } else if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
               marker == 0xD9) {
      return d;
    }
    at += 2 + length;
  }
  return d;
}

// Deflate gives at most 1032 bytes for each byte of its data (a match of 258 bytes in two bits);
// each row takes its filter byte too.
TDeclared DeclaredPng(const uint8_t* b, size_t n) {
  TDeclared d{"png"};
  if (n < 33 || std::memcmp(b + 12, "IHDR", 4) != 0) return d;
  const uint64_t width = Big32(b + 16), height = Big32(b + 20);
  const unsigned depth = b[24], type = b[25];
  const unsigned channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const uint64_t rowBytes = (width * channels * depth + 7) / 8 + 1;
  uint64_t data = 0;
  for (size_t at = 8; at + 8 <= n;) {
    const uint64_t length = Big32(b + at);
    if (std::memcmp(b + at + 4, "IDAT", 4) == 0) data += std::min<uint64_t>(length, n - at - 8);
    at += 12 + static_cast<size_t>(std::min<uint64_t>(length, n));
  }
  d.Pixels = static_cast<int64_t>(std::min<uint64_t>(width * height, INT64_MAX));
  d.Holds = width > 0 && height > 0 && height <= (data * 1032 + 4096) / rowBytes;
  return d;
}

TDeclared Declared(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
  const auto n = static_cast<size_t>(bytes.size());
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return DeclaredBmp(b, n);
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return DeclaredGif(b, n);
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8) return DeclaredJpeg(b, n);
  if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return DeclaredPng(b, n);
  return {};
}

}  // namespace

bool ReadImageFile(const std::string& fileName, int64_t maxPixels, TPixels& picture) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  const TDeclared declared = Declared(bytes);
  if (!declared.Format || !declared.Holds || declared.Pixels > maxPixels) return false;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, declared.Format);
  QImage image;
  const uchar* cleared = nullptr;
  if (declared.ClearedWidth > 0) {
    // The reader decodes into a picture of its size and format when it is handed one, and
    // leaves the pixels the runs skip as they were; one it made itself would hold whatever its
    // memory held, so such a picture is refused.
    image = QImage(static_cast<int>(declared.ClearedWidth), static_cast<int>(declared.ClearedHeight),
                   QImage::Format_Indexed8);
    if (image.isNull()) return false;
    image.fill(0);
    cleared = image.constBits();
  }
  if (!reader.read(&image) || image.isNull()) return false;
  if ((cleared && image.constBits() != cleared) || int64_t{image.width()} * image.height() > declared.Pixels)
    return false;
  image.convertTo(QImage::Format_ARGB32);
  picture.Width = image.width();
  picture.Height = image.height();
  picture.Argb.resize(static_cast<size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    std::memcpy(picture.Argb.data() + static_cast<size_t>(y) * picture.Width, image.constScanLine(y),
                static_cast<size_t>(picture.Width) * 4);
  return true;
}

}  // namespace qtimage
