/*
 * Computes CRC-32, CRC-16 and MD5 over bytes the caller owns. Both CRCs take one table lookup per
 * byte but run in opposite bit orders: CRC-32 shifts right and indexes by the low byte, CRC-16
 * shifts left and indexes by the high byte, so their tables and loops cannot be shared. Md5Digest
 * holds the four state words on its own stack and feeds Md5Transform whole 64-byte blocks, the
 * padded tail last. Nothing but the constant tables outlives a call.
 */
#include "reporter/RepHash.h"

#include <cstring>

namespace {

// Exponent e lands on bit 31 - e because the CRC-32 here is bit-reflected: 0 sets bit 31 and 26
// sets bit 5, which gives 0xEDB88320 in all. The x^32 term has no bit and stays implied.
uint32_t Crc32Polynomial() {
  static constexpr int kExponents[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};
  uint32_t poly = 0;
  for (int e : kExponents) poly |= 1u << (31 - e);
  return poly;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t r = static_cast<uint16_t>(i << 8);
    // The cast drops the bit shifted out of 16. For i = 1 the register reaches 0x8000 after seven
    // shifts, and the eighth leaves 0x1021.
    for (int bit = 0; bit < 8; ++bit) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1);
    table[i] = r;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

const std::array<uint32_t, 256>& Crc32Table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    const uint32_t poly = Crc32Polynomial();
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i;
      for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ poly : r >> 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

uint32_t Crc32OfBuffer(const void* data, size_t length) {
  // No bytes would give ~0xFFFFFFFF = 0 from the loop too, so the early return agrees with it.
  if (data == nullptr || length == 0) return 0;
  const auto& table = Crc32Table();
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t r = 0xFFFFFFFF;
  for (size_t i = 0; i < length; ++i) r = table[(r ^ bytes[i]) & 0xFF] ^ (r >> 8);
  return ~r;
}

uint16_t Crc16OfString(std::string_view text) {
  uint16_t r = 0;
  // Starting from 0 means leading zero bytes leave the result unchanged.
  for (unsigned char c : text) r = static_cast<uint16_t>(kCrc16Table[(c ^ (r >> 8)) & 0xFF] ^ ((r << 8) & 0xFFFF));
  return r;
}

uint32_t RotateLeft32(uint32_t value, unsigned count) {
  count &= 31;
  // A count of 0 is kept apart because shifting a 32-bit value by 32 is undefined; 33 acts as 1.
  return count == 0 ? value : (value << count) | (value >> (32 - count));
}

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
  static constexpr uint32_t kSine[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = ReadLe32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int k;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        k = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        // Each round reads all 16 words in its own order: i = 16 takes word 1, i = 17 word 6.
        k = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        k = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        k = (7 * i) % 16;
        break;
    }
    // The sum needs the old a, so it comes before the four names move on.
    const uint32_t rotated = RotateLeft32(a + f + kSine[i] + x[k], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void Md5Digest(uint8_t out[16], const void* data, size_t length) {
  uint32_t state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  for (; length - done >= 64; done += 64) Md5Transform(state, bytes + done);
  // The tail, the 0x80 marker, zeros and the bit count fill one or two last blocks.
  uint8_t tail[128] = {};
  const size_t rest = length - done;
  if (rest > 0) std::memcpy(tail, bytes + done, rest);
  tail[rest] = 0x80;
  // The marker and the 8-byte count need 9 bytes: 55 left over still fit one block, 56 need two.
  const size_t tailLength = rest < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(length) * 8;
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t i = 0; i < tailLength; i += 64) Md5Transform(state, tail + i);
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
}
