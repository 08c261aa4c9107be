#include "platform/qt/QtImages.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace qtimage {

namespace {

uint32_t BigEndian(const uint8_t* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Whether the PNG's image data, inflated at deflate's greatest ratio (1032 : 1), could fill the
// rows its header declares. Anything that is not a well-formed chunk list is left to the reader.
bool PngDataCanFillRows(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
  const qint64 n = bytes.size();
  if (n < 33 || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return true;
  const uint64_t width = BigEndian(b + 16), height = BigEndian(b + 20);
  const unsigned depth = b[24], type = b[25];
  const unsigned channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const uint64_t rowBytes = (width * channels * depth + 7) / 8 + 1;
  uint64_t data = 0;
  for (qint64 at = 8; at + 8 <= n;) {
    const uint64_t length = BigEndian(b + at);
    if (std::memcmp(b + at + 4, "IDAT", 4) == 0) data += std::min<uint64_t>(length, uint64_t(n - at - 8));
    at += 12 + static_cast<qint64>(std::min<uint64_t>(length, uint64_t(n)));
  }
  return height * rowBytes <= data * 1032 + 4096;
}

}  // namespace

bool ReadImageFile(const std::string& fileName, TPixels& picture) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  if (!PngDataCanFillRows(bytes)) return false;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_ARGB32);
  picture.Width = image.width();
  picture.Height = image.height();
  picture.Argb.resize(static_cast<size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    std::memcpy(picture.Argb.data() + static_cast<size_t>(y) * picture.Width, image.constScanLine(y),
                static_cast<size_t>(picture.Width) * 4);
  return true;
}

}  // namespace qtimage
