// The one UTF-8 and UTF-16 codec: every length of sequence, the edges between lengths, and what
// malformed, cut and unpaired input reads as. Byte values are worked out from the bit patterns
// (0xxxxxxx, 110xxxxx 10xxxxxx, 1110xxxx 10xxxxxx 10xxxxxx, 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx).
#include <gtest/gtest.h>

#include "platform/runtime/Unicode.h"

namespace {

TEST(Unicode, EachCodePointHasItsBytesAndReadsBack) {
  const struct {
    char32_t Code;
    std::string Bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},             // 00010 000000
      {0xE9, "\xC3\xA9"},             // 00011 101001
      {0x7FF, "\xDF\xBF"},            // the last two-byte one
      {0x800, "\xE0\xA0\x80"},        // 0000 100000 000000
      {0x20AC, "\xE2\x82\xAC"},       // 0010 000010 101100
      {0xFFFF, "\xEF\xBF\xBF"},       // the last three-byte one
      {0x10000, "\xF0\x90\x80\x80"},  // 000 010000 000000 000000
      {0x1F600, "\xF0\x9F\x98\x80"},  // 000 011111 011000 000000
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.Code));
    std::string out;
    AppendUtf8(out, c.Code);
    EXPECT_EQ(out, c.Bytes);
    EXPECT_EQ(Utf8Length(c.Code), c.Bytes.size());
    const TDecodedChar read = DecodeUtf8(c.Bytes + "z");
    EXPECT_TRUE(read.Valid);
    EXPECT_EQ(read.Code, c.Code);
    EXPECT_EQ(read.Length, c.Bytes.size());
  }
  std::string beyond;
  AppendUtf8(beyond, 0x110000);
  EXPECT_EQ(beyond, "\xEF\xBF\xBD") << "beyond Unicode: the replacement character";
}

TEST(Unicode, MalformedUtf8ReadsAsOneInvalidByte) {
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"a continuation byte without a lead", "\x80z"},
      {"a lead cut by the end", "\xC3"},
      {"a three-byte lead cut after two", "\xE2\x82"},
      {"a lead followed by a plain character", "\xC3z"},
      {"a lead of five bytes", "\xF8\x88\x80\x80\x80"},
      {"a four-byte lead whose third byte is no continuation",
       "\xF0\x9F"
       "a\x80"},
  };
  for (const auto& c : cases) {
    const TDecodedChar read = DecodeUtf8(c.Bytes);
    EXPECT_FALSE(read.Valid) << c.Name;
    EXPECT_EQ(read.Length, 1u) << c.Name;
    EXPECT_EQ(read.Code, static_cast<unsigned char>(c.Bytes[0])) << c.Name;
    EXPECT_FALSE(IsValidUtf8(c.Bytes)) << c.Name;
  }
  EXPECT_TRUE(IsValidUtf8("plain, \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_TRUE(IsValidUtf8(""));
}

// Forms the lenient reading takes by their bits and the strict one refuses, and the edges that
// both take. Values from the bit patterns: C0 AF is 000 0010 1111 = '/' in two bytes, E0 9F BF is
// 0x7FF in three, F0 8F BF BF is 0xFFFF in four; ED A0 80 is 0xD800, ED BF BF 0xDFFF; F4 90 80 80
// is 0x110000 and F7 BF BF BF 0x1FFFFF.
TEST(Unicode, StrictReadingRefusesOverlongSurrogatesAndBeyondTheLastCodePoint) {
  const struct {
    const char* Name;
    std::string Bytes;
    char32_t LenientCode;  // what the lenient reading gives; 0: it refuses the bytes too
    bool StrictValid;
  } cases[] = {
      {"'/' in two bytes", "\xC0\xAF", 0x2F, false},
      {"0x7F in two bytes", "\xC1\xBF", 0x7F, false},
      {"'/' in three bytes", "\xE0\x80\xAF", 0x2F, false},
      {"0x7FF in three bytes", "\xE0\x9F\xBF", 0x7FF, false},
      {"0xFFFF in four bytes", "\xF0\x8F\xBF\xBF", 0xFFFF, false},
      {"the first surrogate", "\xED\xA0\x80", 0xD800, false},
      {"the last surrogate", "\xED\xBF\xBF", 0xDFFF, false},
      {"one beyond U+10FFFF", "\xF4\x90\x80\x80", 0x110000, false},
      {"the largest four-byte value", "\xF7\xBF\xBF\xBF", 0x1FFFFF, false},
      {"a three-byte sequence cut after two", "\xE2\x82", 0, false},
      {"a four-byte sequence cut after three", "\xF0\x9F\x98", 0, false},
      {"0x80, the least in two bytes", "\xC2\x80", 0x80, true},
      {"0x800, the least in three bytes", "\xE0\xA0\x80", 0x800, true},
      {"0xD7FF, just below the surrogates", "\xED\x9F\xBF", 0xD7FF, true},
      {"0xE000, just above them", "\xEE\x80\x80", 0xE000, true},
      {"0x10000, the least in four bytes", "\xF0\x90\x80\x80", 0x10000, true},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDecodedChar lenient = DecodeUtf8(c.Bytes);
    EXPECT_EQ(lenient.Valid, c.LenientCode != 0);
    if (c.LenientCode != 0) {
      EXPECT_EQ(lenient.Code, c.LenientCode);
    }
    const TDecodedChar strict = DecodeUtf8(c.Bytes, TUtf8Mode::Strict);
    EXPECT_EQ(strict.Valid, c.StrictValid);
    EXPECT_EQ(strict.Length, c.StrictValid ? c.Bytes.size() : 1u);
    EXPECT_EQ(strict.Code, c.StrictValid ? c.LenientCode : static_cast<unsigned char>(c.Bytes[0]));
    EXPECT_EQ(IsValidUtf8("a" + c.Bytes + "z", TUtf8Mode::Strict), c.StrictValid);
  }
}

TEST(Unicode, Utf16PairsJoinAndUnpairedSurrogatesStandAlone) {
  std::u16string pair;
  AppendUtf16(pair, 0x1F600);  // 0x0F600 = 0000111101 1000000000
  EXPECT_EQ(pair, (std::u16string{0xD83D, 0xDE00}));
  std::u16string plain;
  AppendUtf16(plain, 0xFFFF);
  EXPECT_EQ(plain, (std::u16string{0xFFFF}));

  const struct {
    const char* Name;
    std::u16string Units;
    char32_t Code;
    size_t Length;
    bool Valid;
  } cases[] = {
      {"a pair", {0xD83D, 0xDE00}, 0x1F600, 2, true},
      {"the last pair", {0xDBFF, 0xDFFF}, 0x10FFFF, 2, true},
      {"a high surrogate before a letter", {0xD83D, u'a'}, 0xD83D, 1, false},
      {"a high surrogate at the end", {0xD83D}, 0xD83D, 1, false},
      {"a low surrogate first", {0xDE00, 0xD83D}, 0xDE00, 1, false},
      {"a letter", {u'\u00E9'}, 0xE9, 1, true},
  };
  for (const auto& c : cases) {
    const TDecodedChar read = DecodeUtf16(c.Units);
    EXPECT_EQ(read.Code, c.Code) << c.Name;
    EXPECT_EQ(read.Length, c.Length) << c.Name;
    EXPECT_EQ(read.Valid, c.Valid) << c.Name;
  }
}

TEST(Unicode, WholeTextsConvertBothWays) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf8ToUtf16("a\xE9z"), (std::u16string{u'a', 0xE9, u'z'})) << "a malformed byte stands for itself";
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xE9, 0xD83D, 0xDE00}), "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD83D, u'b'}),
            "a\xEF\xBF\xBD"
            "b")
      << "an unpaired surrogate";
  EXPECT_EQ(Utf16ToUtf8(u""), "");
}

}  // namespace
