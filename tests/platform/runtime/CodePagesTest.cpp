// Code pages read as UTF-8 and written from it. The characters are those of the pages' charts; the
// UTF-8 bytes are worked out from the code points (110xxxxx 10xxxxxx, 1110xxxx 10xxxxxx 10xxxxxx).
#include <gtest/gtest.h>

#include "platform/runtime/CodePages.h"

namespace {

TEST(CodePages, PageBytesReadAsTheCharactersOfTheirPage) {
  const struct {
    int32_t CodePage;
    std::string Bytes;
    std::string Utf8;
  } cases[] = {
      {1252, "caf\xE9", "caf\xC3\xA9"},                // U+00E9
      {1252, "\x80\x93", "\xE2\x82\xAC\xE2\x80\x9C"},  // U+20AC, U+201C
      {1252, "\x81", "\xC2\x81"},                      // undefined: the character of its value
      {1251, "\xC0\xE0", "\xD0\x90\xD0\xB0"},          // U+0410, U+0430
      {1250, "\x8A", "\xC5\xA0"},                      // U+0160
      {28592, "\xA9", "\xC5\xA0"},                     // U+0160
      {1253, "\xC1", "\xCE\x91"},                      // U+0391
      {874, "\xA1", "\xE0\xB8\x81"},                   // U+0E01
      // The Vietnamese converter holds a letter back for a mark that may follow: the last one of
      // the text still comes out.
      {1258, "b\xE2", "b\xC3\xA2"},  // U+00E2
      {932,
       "\x82\xA0"
       "a",
       "\xE3\x81\x82"
       "a"},                            // U+3042
      {932, "a\x82", "a\xEF\xBF\xBD"},  // a cut double-byte character is U+FFFD
      {65001, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {65001, "a\xC3", "a\xEF\xBF\xBD"},  // a cut sequence is U+FFFD
      {65001, "\xFF", "\xEF\xBF\xBD"},    // so is a byte UTF-8 never has
      {1252, "", ""},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(CodePageToUtf8(c.CodePage, c.Bytes, out)) << c.CodePage;
    EXPECT_EQ(out, c.Utf8) << "code page " << c.CodePage << ": " << c.Bytes;
  }
}

TEST(CodePages, TextWrittenInAPageWithItsDefaultCharacterForTheRest) {
  const struct {
    int32_t CodePage;
    std::string Utf8;
    std::string Bytes;
  } cases[] = {
      {1252, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {1252,
       "a\xE4\xB8\xAD"
       "b",
       "a?b"},                           // U+4E2D is not in the page
      {1252, "\xF0\x9F\x98\x80", "??"},  // one '?' per UTF-16 unit
      {1252,
       "a\xED\xA0\x80"
       "b",
       "a?b"},  // a surrogate on its own is no character
      {65001,
       "a\xED\xA0\x80"
       "b",
       "a?b"},
      {65001, "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {1251, "\xD0\x90", "\xC0"},
      {932,
       "\xE3\x81\x82"
       "a",
       "\x82\xA0"
       "a"},
      {1252, "", ""},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(Utf8ToCodePage(c.CodePage, c.Utf8, out)) << c.CodePage;
    EXPECT_EQ(out, c.Bytes) << "code page " << c.CodePage << ": " << c.Utf8;
  }
}

// Plain ASCII text reads and writes as the same bytes in the pages that have the ASCII characters
// where ASCII has them, and as its own page has it in the one that does not: the Korean Johab page
// has the won sign (U+20A9) at 0x5C and no backslash to write.
TEST(CodePages, AsciiTextIsWhatItsPageMakesOfIt) {
  const struct {
    int32_t CodePage;
    std::string Bytes;
    std::string Utf8;
  } cases[] = {
      {1252, "a\\b ~{}\t", "a\\b ~{}\t"},
      {CP_UTF8, "a\\b ~{}\t", "a\\b ~{}\t"},
      {932, "a\\b ~", "a\\b ~"},
      {1258, "ba", "ba"},
      {1361, "a\\b",
       "a\xE2\x82\xA9"
       "b"},
      {1361, "ab~", "ab~"},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(CodePageToUtf8(c.CodePage, c.Bytes, out)) << c.CodePage;
    EXPECT_EQ(out, c.Utf8) << "code page " << c.CodePage << ": " << c.Bytes;
  }
  std::string out;
  EXPECT_TRUE(Utf8ToCodePage(1361, "a\\b", out));
  EXPECT_EQ(out, "a?b");
  EXPECT_TRUE(Utf8ToCodePage(1252, "a\\b ~", out));
  EXPECT_EQ(out, "a\\b ~");
}

// The system's page is the caller's to name; a page the program does not know converts nothing.
TEST(CodePages, AnUnknownPageConvertsNothing) {
  for (int32_t page : {CP_ACP, 437, 1200, -1}) {
    std::string out = "old";
    EXPECT_FALSE(CodePageKnown(page)) << page;
    EXPECT_FALSE(CodePageToUtf8(page, "abc", out)) << page;
    EXPECT_EQ(out, "") << page;
    out = "old";
    EXPECT_FALSE(Utf8ToCodePage(page, "abc", out)) << page;
    EXPECT_EQ(out, "") << page;
  }
  for (int32_t page : {874, 932, 936, 949, 950, 1250, 1252, 1255, 1258, 1361, 28592, CP_UTF8})
    EXPECT_TRUE(CodePageKnown(page)) << page;
}

}  // namespace
