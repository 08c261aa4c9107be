/*
 * Computes a 32-bit checksum of a file by reading it in blocks and folding each byte into a
 * running value that starts at 0xFFFFFFFF and is inverted at the end. The block reader takes a
 * callback, so other code can walk a file the same way.
 */
#include "updater/nucrc32.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

namespace {

// The reflected table of polynomial 0xEDB88320.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Eight shifts, one per bit: 128 reaches 1 after seven, and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

}  // namespace

uint32_t NuUpdateCRC(uint32_t crc, uint8_t value) { return crc + (CrcTable()[(crc ^ value) & 0xFF] ^ (crc >> 8)); }

uint32_t NuFinishCRC(uint32_t crc) { return ~crc; }

bool NuReadFileBlocks(const std::string& fileName, const std::function<void(const uint8_t*, size_t)>& block) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    int64_t left = file.Size();
    std::vector<uint8_t> buffer(4096);
    while (left > 0) {
      // A file of 10000 bytes arrives as blocks of 4096, 4096 and 1808.
      const int32_t got = file.Read(buffer.data(), static_cast<int32_t>(std::min<int64_t>(left, 4096)));
      if (got <= 0) break;
      block(buffer.data(), static_cast<size_t>(got));
      left -= got;
    }
    return true;
  } catch (const EFileStreamError&) {
    return false;
  }
}

int32_t NuFileCRC(const std::string& fileName) {
  uint32_t crc = 0xFFFFFFFFu;
  const bool read = NuReadFileBlocks(fileName, [&crc](const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) crc = NuUpdateCRC(crc, data[i]);
  });
  // An unreadable file gives 0, and so does an empty one, since ~0xFFFFFFFF is 0.
  return read ? static_cast<int32_t>(NuFinishCRC(crc)) : 0;
}
