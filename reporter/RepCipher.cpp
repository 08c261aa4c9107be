/*
 * Turns byte buffers into cipher text and back without changing their length. SetCipherPassword
 * has to run first, since it fills the one shared key, taken from the password's MD5 digest, that
 * the block functions read in each round. Both buffer functions start from the same chaining
 * block, link whole 8-byte blocks through the previous cipher block and leave any remainder to
 * XorTail, so a change to one must be mirrored in the other.
 */
#include "reporter/RepCipher.h"

#include <array>
#include <cstring>

#include "reporter/RepHash.h"

namespace {

constexpr uint32_t kDelta = 0x9E3779B9;

// One key at a time: the callers decipher on one thread (start-up or the exception thread).
std::array<uint32_t, 4> gKey{};

uint32_t ReadBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void WriteBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Built at run time so the value does not stand as one constant in the program's data.
std::array<uint8_t, 8> InitialChainingBlock() {
  // Each byte is 29 times the one before plus 17, cut to 8 bits: 90 gives 2627, kept as 67.
  // Another seed or step would garble the start of data enciphered earlier.
  std::array<uint8_t, 8> block{};
  uint8_t v = 0x5A;
  for (auto& b : block) {
    b = v;
    v = static_cast<uint8_t>(v * 29 + 17);
  }
  return block;
}

uint32_t RoundTerm(uint32_t v, uint32_t ka, uint32_t kb, uint32_t sum) {
  return (v << 4) + (v ^ ka) + ((v >> 5) ^ sum) + kb;
}

}  // namespace

void SetCipherPassword(const std::string& password) {
  uint8_t digest[16];
  Md5Digest(digest, password.data(), password.size());
  for (int i = 0; i < 4; ++i) gKey[i] = ReadBe32(digest + 4 * i);
}

void TeaEncipherBlock(const uint8_t in[8], uint8_t out[8]) {
  uint32_t y = ReadBe32(in), z = ReadBe32(in + 4), sum = 0;
  for (int i = 0; i < 32; ++i) {
    sum += kDelta;
    y += RoundTerm(z, gKey[0], gKey[1], sum);
    z += RoundTerm(y, gKey[2], gKey[3], sum);
  }
  WriteBe32(out, y);
  WriteBe32(out + 4, z);
}

void TeaDecipherBlock(const uint8_t in[8], uint8_t out[8]) {
  // 32 * kDelta modulo 2^32, the sum on which enciphering ends. The rounds run backwards from it,
  // so round count and constant must change together.
  uint32_t y = ReadBe32(in), z = ReadBe32(in + 4), sum = 0xC6EF3720;
  for (int i = 0; i < 32; ++i) {
    z -= RoundTerm(y, gKey[2], gKey[3], sum);
    y -= RoundTerm(z, gKey[0], gKey[1], sum);
    sum -= kDelta;
  }
  WriteBe32(out, y);
  WriteBe32(out + 4, z);
}

void XorBytes(uint8_t* dest, const uint8_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) dest[i] ^= source[i];
}

uint32_t SwapBytes32(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

namespace {

// A tail shorter than a block is XORed with the enciphered last cipher block.
void XorTail(const uint8_t* src, uint8_t* dst, size_t r, std::array<uint8_t, 8>& q) {
  // The same XOR works in both directions, because q holds the last cipher block, or the initial
  // block when size is below 8, on either side.
  TeaEncipherBlock(q.data(), q.data());
  std::memmove(dst, src, r);
  XorBytes(dst, q.data(), r);
}

}  // namespace

void DecryptBuffer(const void* source, void* dest, size_t size) {
  const auto* src = static_cast<const uint8_t*>(source);
  auto* dst = static_cast<uint8_t*>(dest);
  auto q = InitialChainingBlock();
  size_t pos = 0;
  for (; size - pos >= 8; pos += 8) {
    uint8_t kept[8];
    // Copied before dst is written: with source and dest the same buffer, the cipher block would
    // be lost before the next block is chained to it.
    std::memcpy(kept, src + pos, 8);
    TeaDecipherBlock(kept, dst + pos);
    XorBytes(dst + pos, q.data(), 8);
    std::memcpy(q.data(), kept, 8);
  }
  if (pos < size) XorTail(src + pos, dst + pos, size - pos, q);
}

void EncryptBuffer(const void* source, void* dest, size_t size) {
  const auto* src = static_cast<const uint8_t*>(source);
  auto* dst = static_cast<uint8_t*>(dest);
  auto q = InitialChainingBlock();
  size_t pos = 0;
  for (; size - pos >= 8; pos += 8) {
    uint8_t block[8];
    std::memcpy(block, src + pos, 8);
    XorBytes(block, q.data(), 8);
    TeaEncipherBlock(block, dst + pos);
    std::memcpy(q.data(), dst + pos, 8);
  }
  if (pos < size) XorTail(src + pos, dst + pos, size - pos, q);
}
