#include "tools/szddpack/SzddCompress.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kWindow = 4096;
constexpr int32_t kMinMatch = 3, kMaxMatch = 18;
constexpr int32_t kHashSize = 1 << 14;
constexpr int32_t kChainLimit = 512;  // candidates tried per position: enough for small programs

}  // namespace

std::string SzddCompress(const std::string& data, char missing) {
  std::string out = "SZDD\x88\xF0\x27\x33";
  out += 'A';
  out += missing;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((data.size() >> (8 * i)) & 0xFF);

  // The stream as the decoder sees it: the window's 4096 blanks, then the data. Stream index a
  // lies at window position (a - 16) mod 4096, and the data starts at a = 4096 (position 4080).
  std::string stream(kWindow, ' ');
  stream += data;
  const int32_t end = static_cast<int32_t>(stream.size());
  auto hash = [&](int32_t a) {
    return ((static_cast<uint8_t>(stream[a]) << 6) ^ (static_cast<uint8_t>(stream[a + 1]) << 3) ^
            static_cast<uint8_t>(stream[a + 2])) &
           (kHashSize - 1);
  };
  std::vector<int32_t> head(kHashSize, -1), previous(stream.size(), -1);
  auto insert = [&](int32_t a) {
    if (a + 2 >= end) return;
    const int32_t h = hash(a);
    previous[a] = head[h];
    head[h] = a;
  };
  // The blanks are in the window from the start. The first data overwrites the window where
  // the stream's first blanks lie: a source is taken only while it is far enough behind.
  for (int32_t a = 0; a < kWindow; ++a) insert(a);

  size_t flagAt = 0;
  int32_t items = 8;
  for (int32_t p = kWindow; p < end;) {
    if (items == 8) {
      flagAt = out.size();
      out += '\0';
      items = 0;
    }
    int32_t bestLength = 0, bestSource = 0;
    if (p + kMinMatch <= end) {
      const int32_t limit = std::min(kMaxMatch, end - p);
      int32_t tries = 0;
      // A source may overlap the bytes being written (a run); it must still be in the window.
      for (int32_t q = head[hash(p)]; q >= 0 && tries < kChainLimit; q = previous[q], ++tries) {
        if (q >= p) continue;
        if (q < p - kWindow + kMaxMatch) break;
        int32_t length = 0;
        while (length < limit && stream[q + length] == stream[p + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestSource = q;
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      const int32_t position = (bestSource - 16) & (kWindow - 1);
      out += static_cast<char>(position & 0xFF);
      out += static_cast<char>(((position >> 4) & 0xF0) | (bestLength - kMinMatch));
      for (int32_t k = 0; k < bestLength; ++k) insert(p + k);
      p += bestLength;
    } else {
      out[flagAt] = static_cast<char>(static_cast<uint8_t>(out[flagAt]) | (1u << items));
      out += stream[p];
      insert(p);
      ++p;
    }
    ++items;
  }
  return out;
}
