#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"

namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + 37 * i);
  return v;
}

TEST(Cipher, BlockMatchesTheRoundFunctionWorkedOutByHand) {
  // Key from MD5("secret") read as big-endian words; the three round terms are added.
  SetCipherPassword("secret");
  const uint8_t plain[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const uint8_t expected[8] = {0xc0, 0x61, 0xdc, 0x28, 0x4a, 0x28, 0x84, 0xc7};
  uint8_t out[8];
  TeaEncipherBlock(plain, out);
  EXPECT_EQ(0, std::memcmp(out, expected, 8));
  TeaDecipherBlock(out, out);  // in place
  EXPECT_EQ(0, std::memcmp(out, plain, 8));
}

TEST(Cipher, BufferRoundTripsForEveryTailLength) {
  for (const std::string password : {"", "pw", "a much longer password than one block"}) {
    SetCipherPassword(password);
    for (size_t size : {0u, 1u, 3u, 7u, 8u, 11u, 16u, 29u}) {
      const auto plain = Bytes(size, static_cast<uint8_t>(size));
      std::vector<uint8_t> buffer = plain;
      EncryptBuffer(buffer.data(), buffer.data(), size);
      if (size >= 8) {
        EXPECT_NE(buffer, plain) << size;
      }
      DecryptBuffer(buffer.data(), buffer.data(), size);
      EXPECT_EQ(buffer, plain) << "password '" << password << "' size " << size;
    }
  }
}

TEST(Cipher, ChainingAndTailFollowTheCipherBlocks) {
  SetCipherPassword("key");
  const auto cipher = Bytes(19, 5);  // two whole blocks and a tail of 3
  std::vector<uint8_t> plain(19);
  DecryptBuffer(cipher.data(), plain.data(), cipher.size());
  // Second block: deciphered, then XORed with the first cipher block.
  uint8_t block[8];
  TeaDecipherBlock(cipher.data() + 8, block);
  XorBytes(block, cipher.data(), 8);
  EXPECT_EQ(0, std::memcmp(block, plain.data() + 8, 8));
  // Tail: XORed with the enciphered last cipher block.
  uint8_t key[8];
  TeaEncipherBlock(cipher.data() + 8, key);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plain[16 + i], cipher[16 + i] ^ key[i]);
}

TEST(Cipher, SwapBytes) { EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u); }

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
  const struct {
    std::string plain, encoded;
  } cases[] = {{"", ""},
               {"a", "YQ=="},
               {"ab", "YWI="},
               {"abc", "YWJj"},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64EncodeString(c.plain), c.encoded);
    EXPECT_EQ(Base64DecodeString(c.encoded), c.plain);
  }
}

TEST(Base64, DecodedSizeAndDamagedInput) {
  EXPECT_EQ(Base64DecodedSize("YQ==", 4), 1u);
  EXPECT_EQ(Base64DecodedSize("YWI=", 4), 2u);
  EXPECT_EQ(Base64DecodedSize("YWJj", 4), 3u);
  EXPECT_EQ(Base64DecodedSize("YWJ", 3), 0u);
  EXPECT_EQ(Base64DecodeString("YWJ"), "");
  // Five characters: sized as nothing, and the whole group must not be written anywhere.
  EXPECT_EQ(Base64DecodeString("YWJjZ"), "");
  // Foreign characters give wrong bytes, not a failure.
  EXPECT_EQ(Base64DecodeString("Y!Jj").size(), 3u);
}

TEST(Base64, LineBreaksAreNotAddedAndEncodeDataMatchesString) {
  const std::string long57(57, 'x');
  const std::string encoded = Base64EncodeData(long57.data(), long57.size());
  EXPECT_EQ(encoded.size(), 76u);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(encoded, Base64EncodeString(long57));
  // Line breaks in the input are ordinary bytes.
  EXPECT_EQ(Base64EncodeString("a\r\nb"), "YQ0KYg==");
  EXPECT_EQ(Base64DecodeString("YQ0KYg=="), "a\r\nb");
}

}  // namespace
