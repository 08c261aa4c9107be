/*
 * Checks the MD5, CRC-32, CRC-16 and 32-bit rotate functions against fixed known answers. MD5
 * digests are turned into lowercase hex text so they compare directly with the listed strings,
 * while the CRC and rotate results are compared as integers. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "reporter/RepHash.h"

namespace {

// Writes the high four bits of each byte first, so 0xd4 becomes "d4" and n bytes give 2n
// characters.
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

std::string Md5Hex(const std::string& text) {
  uint8_t digest[16];
  Md5Digest(digest, text.data(), text.size());
  return Hex(digest, 16);
}

TEST(Checksums, Md5OfTheStandardTestSuite) {
  const struct {
    std::string input, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input;
}

TEST(Checksums, Md5AroundTheBlockBoundary) {
  // 55 bytes pad into one block, 56 need a second one.
  EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  // A full 64-byte block leaves no room for padding, which takes a second block of its own.
  EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(Checksums, Crc32StandardValues) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32OfBuffer(check.data(), check.size()), 0xCBF43926u);
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(Crc32OfBuffer(fox.data(), fox.size()), 0x414FA339u);
  // A null buffer gives 0 even with a nonzero length, the same result as an empty one.
  EXPECT_EQ(Crc32OfBuffer(nullptr, 5), 0u);
  EXPECT_EQ(Crc32OfBuffer(check.data(), 0), 0u);
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(Crc32Table()[255], 0x2D02EF8Du);
}

TEST(Checksums, Crc16IsXmodem) {
  EXPECT_EQ(Crc16OfString("123456789"), 0x31C3);
  EXPECT_EQ(Crc16OfString("abc"), 0x9DD6);
  // The XMODEM variant starts from 0 and applies no final XOR, so empty input stays 0.
  EXPECT_EQ(Crc16OfString(""), 0);
  // One byte: the table entry itself, 0x41 shifted through polynomial 0x1021.
  EXPECT_EQ(Crc16OfString("A"), 0x58E5);
}

TEST(Checksums, RotateLeft) {
  EXPECT_EQ(RotateLeft32(0x80000001u, 1), 0x00000003u);
  EXPECT_EQ(RotateLeft32(0x12345678u, 8), 0x34567812u);
  // A count of 0 must return the value unchanged; a plain right shift by 32 - 0 would be undefined
  // in C++.
  EXPECT_EQ(RotateLeft32(0x12345678u, 0), 0x12345678u);
}

}  // namespace
