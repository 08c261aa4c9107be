// Reads any bytes as a PNG picture of the page viewer and writes small ones back. The first byte
// chooses: mostly every chunk's CRC is put right before the bytes are read, so that inputs reach
// the decoder rather than stopping at the check; one value in eight keeps the bytes as they are,
// so the check itself is tried too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "html/PngCodec.h"

namespace {

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Walks the chunks after the signature and writes each one's CRC; a chunk that runs past the end
// is left alone.
void FixChunkCrcs(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint64_t length = BigEndian(&png[at]);
    if (length > png.size() - at - 12) return;
    const size_t end = at + 8 + static_cast<size_t>(length);
    const uint32_t crc = ~PngCrc(0xFFFFFFFFu, &png[at + 4], 4 + static_cast<size_t>(length));
    for (int i = 0; i < 4; ++i) png[end + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at = end + 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PngCodecInitialization();
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  std::vector<uint8_t> png(data + 1, data + size);
  if (data[0] % 8 != 7) FixChunkCrcs(png);
  TMemoryStream stream;
  if (!png.empty()) stream.WriteBuffer(png.data(), static_cast<int32_t>(png.size()));
  stream.SetPosition(0);
  TPNGImage picture;
  try {
    picture.LoadFromStream(stream);
    if (picture.Width() <= 256 && picture.Height() <= 256) {
      TMemoryStream out;
      picture.SaveToStream(out);
    }
  } catch (const Exception&) {
  }
  return 0;
}
