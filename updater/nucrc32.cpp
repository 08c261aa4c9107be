#include "updater/nucrc32.h"

#include <array>
#include <fstream>

namespace {

// The reflected table of polynomial 0xEDB88320.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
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

int32_t NuFileCRC(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return 0;
  uint32_t crc = 0xFFFFFFFFu;
  char block[4096];
  while (file.read(block, sizeof block) || file.gcount() > 0) {
    for (std::streamsize i = 0; i < file.gcount(); ++i) crc = NuUpdateCRC(crc, static_cast<uint8_t>(block[i]));
    if (!file) break;
  }
  return static_cast<int32_t>(NuFinishCRC(crc));
}
