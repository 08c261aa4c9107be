/*
 * Checks how face names become font families, how a face measures characters, how lines are laid
 * out and how source text is decoded. Most layout tests take a Courier New face and measure one
 * "x" as w, so expected widths can be written as multiples of w instead of pixel numbers tied to a
 * font file. That holds only while the face behind the name has a fixed pitch. The tests share no
 * state: each builds its own faces, and most run a table of cases through one call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/TextLayout.h"

namespace {
// The sign of the height carries meaning: a negative one asks for a character height, a positive
// one for a whole cell. Names are cut to LF_FACESIZE - 1 characters.
LOGFONT Font(const char* face, LONG height, LONG weight = FW_NORMAL) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

std::u32string Text(std::span<const char32_t> chars) { return {chars.begin(), chars.end()}; }
// Copies the characters out, so that the result can be compared with plain strings and does not
// depend on the layout afterwards.
std::vector<std::u32string> Lines(const TDrawTextLayout& layout) {
  std::vector<std::u32string> out;
  for (const TTextLine& line : layout.Lines) out.push_back(Text(line.Chars));
  return out;
}
}  // namespace

TEST(FontsTest, FacesMapToTheirInstalledFamilies) {
  // The pitch byte is set only in rows with an unknown face, where it decides: FF_ROMAN gives the
  // serif family, FIXED_PITCH or FF_MODERN the monospaced one. Names compare without regard to
  // case.
  const std::tuple<const char*, BYTE, const char*> cases[] = {
      {"Arial", 0, "Liberation Sans"},
      {"arial", 0, "Liberation Sans"},
      {"Times New Roman", 0, "Liberation Serif"},
      {"Courier New", 0, "Liberation Mono"},
      {"MS Sans Serif", 0, "Liberation Sans"},
      {"Tahoma", 0, "Liberation Sans"},
      {"Verdana", 0, "Liberation Sans"},
      {"System", 0, "Liberation Sans"},
      {"DejaVu Sans", 0, "DejaVu Sans"},
      {"No Such Face", FF_ROMAN, "Liberation Serif"},
      {"No Such Face", FIXED_PITCH, "Liberation Mono"},
      {"No Such Face", FF_MODERN, "Liberation Mono"},
      {"", 0, "Liberation Sans"},
  };
  for (const auto& [face, pitch, family] : cases) EXPECT_EQ(FontFamilyForFace(face, pitch), family) << face;
}

TEST(FontsTest, SymbolFaceShowsGreekForLatinLetters) {
  // Digits, the blank and "=" stay as they are, but the hyphen becomes a minus sign. Both q and J
  // give a theta, in its two different forms.
  const std::pair<char32_t, char32_t> cases[] = {
      {U'l', U'λ'}, {U'D', U'Δ'}, {U'f', U'φ'}, {U'p', U'π'}, {U'W', U'Ω'}, {U'a', U'α'},
      {U'q', U'θ'}, {U'J', U'ϑ'}, {U'2', U'2'}, {U' ', U' '}, {U'=', U'='}, {U'-', U'−'},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SymbolFaceChar(in), out) << char(in);
  TFontFace symbol(Font("Symbol", -13));
  EXPECT_EQ(symbol.Metrics().tmCharSet, SYMBOL_CHARSET);
  // Same height as the symbol face, or the advances compared below would differ by size alone.
  TFontFace arial(Font("Arial", -13));
  EXPECT_EQ(arial.Metrics().tmCharSet, ANSI_CHARSET);
  // The face advances like the Greek letters it shows.
  EXPECT_EQ(symbol.Advances(std::u32string(U"lDf")), arial.Advances(std::u32string(U"λΔφ")));
}

TEST(FontsTest, NegativeHeightsAreCharacterHeightsAndPositiveOnesCellHeights) {
  for (LONG size : {8, 11, 13, 16, 24, 40}) {
    SCOPED_TRACE(size);
    TFontFace character(Font("Arial", -size));
    // Height less internal leading is the em, which must match exactly: -13 gives 13. A cell
    // height is an upper limit that may be missed by one pixel, so 13 allows 12 or 13.
    EXPECT_EQ(character.Metrics().tmHeight - character.Metrics().tmInternalLeading, size);
    EXPECT_EQ(character.Metrics().tmHeight, character.Metrics().tmAscent + character.Metrics().tmDescent);
    TFontFace cell(Font("Times New Roman", size));
    EXPECT_LE(cell.Metrics().tmHeight, size);
    EXPECT_GE(cell.Metrics().tmHeight, size - 1);
  }
  TFontFace bold(Font("Arial", -16, FW_BOLD)), plain(Font("Arial", -16));
  EXPECT_EQ(bold.Metrics().tmWeight, FW_BOLD);
  // With whole pixels, "greater than plain - 1" means at least as wide: rounding may make both
  // weights equal, but bold must not be narrower.
  EXPECT_GT(bold.Advances(std::u32string(U"mmmm"))[0], plain.Advances(std::u32string(U"mmmm"))[0] - 1);
  EXPECT_EQ(plain.Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);  // set: variable pitch
}

TEST(TextLayoutTest, ExtraSpacingAndJustificationWidenTheRightCharacters) {
  TFontFace mono(Font("Courier New", -13));
  const int32_t w = mono.Advances(std::u32string(U"x"))[0];
  const std::u32string text = U"a b c d";
  struct TCase {
    TTextSpacing Spacing;
    std::vector<int32_t> Expected;
  };
  // Extra goes on every character, justification only on blanks, with leftover pixels going to the
  // earliest breaks. In the last row 2 pixels over 3 breaks give 1, 1, 0, so the blanks are w + 2,
  // w + 2 and w + 1.
  const TCase cases[] = {
      {{0, 0, 0}, {w, w, w, w, w, w, w}},
      {{2, 0, 0}, {w + 2, w + 2, w + 2, w + 2, w + 2, w + 2, w + 2}},
      // 7 pixels over 3 breaks: 3, 2, 2.
      {{0, 7, 3}, {w, w + 3, w, w + 2, w, w + 2, w}},
      {{1, 2, 3}, {w + 1, w + 2, w + 1, w + 2, w + 1, w + 1, w + 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(TextAdvances(mono, text, c.Spacing), c.Expected);
}

// A run never reaches further than 2^27 pixels either way from its start, whatever its spacing or
// length: the advance that crosses the bound is cut there and those after it are 0, so that no
// sum of a run's advances overflows. Courier New is w pixels a letter.
TEST(TextLayoutTest, ARunReachesNoFurtherThanTheBoundWhateverItsSpacing) {
  TFontFace mono(Font("Courier New", -13));
  const int32_t w = mono.Advances(std::u32string(U"x"))[0];
  const int32_t bound = 1 << 27;
  struct TCase {
    const char* Name;
    std::u32string Text;
    TTextSpacing Spacing;
    std::vector<int32_t> Expected;
  };
  // 7000 letters of 20000 pixels each: 6710 of them make 134,200,000 pixels, the next takes
  // the remaining 17,728 and the last 289 take nothing.
  std::vector<int32_t> longRun(6710, 20000);
  longRun.push_back(17728);
  longRun.resize(7000, 0);
  // The bound applies to the running sum, not to each advance: in "a b" the first letter keeps its
  // w, the blank gets the bound - w that is left, and "b" gets 0. An extra of 20000 - w makes each
  // letter of the long run exactly 20000 wide.
  const TCase cases[] = {
      {"largest extra", U"ab", {INT32_MAX, 0, 0}, {bound, 0}},
      {"smallest extra", U"ab", {INT32_MIN, 0, 0}, {-bound, 0}},
      {"largest justification", U"a b", {0, INT32_MAX, 1}, {w, bound - w, 0}},
      {"long run", std::u32string(7000, U'x'), {20000 - w, 0, 0}, longRun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TextAdvances(mono, c.Text, c.Spacing), c.Expected);
  }
  // 30000 tabs with stops 100000 pixels apart: 1342 of them reach 134,200,000, the next the
  // bound, and the line is as wide as the bound.
  const TDrawTextLayout tabs =
      LayoutDrawText(mono, {}, std::u32string(30000, U'\t'), 100, DT_SINGLELINE | DT_EXPANDTABS, 100000);
  ASSERT_EQ(tabs.Lines.size(), 1u);
  // Index 1341 is the 1342nd tab, the last to get its full 100000 pixels.
  EXPECT_EQ(tabs.Lines[0].Advances[1341], 100000);
  EXPECT_EQ(tabs.Lines[0].Advances[1342], 17728);
  EXPECT_EQ(tabs.Lines[0].Advances[1343], 0);
  EXPECT_EQ(tabs.Width, bound);
}

TEST(TextLayoutTest, DrawTextLinesFollowTheFormat) {
  TFontFace mono(Font("Courier New", -13));
  const int32_t w = mono.Advances(std::u32string(U"x"))[0];
  struct TCase {
    const char* Name;
    std::u32string Text;
    int32_t Width;  // in character cells
    UINT Format;
    std::vector<std::u32string> Lines;
    // Index into the characters shown, after ampersands are removed, or -1 if no marked character
    // is left.
    int32_t Prefix;  // on the first line
  };
  // Dots count against the width: 6 cells leave 3 for "abc...". A path keeps its last part if it
  // can: in 16 cells, "\file.txt" takes 9 and the dots 3, leaving 4 for "c:\d". In 8 cells
  // "\longfilename" cannot fit, so only its last 5 characters follow the dots.
  const TCase cases[] = {
      {"prefix", U"&File", 40, DT_SINGLELINE, {U"File"}, 0},
      {"double ampersand", U"A&&B", 40, DT_SINGLELINE, {U"A&B"}, -1},
      {"no prefix", U"A&B", 40, DT_SINGLELINE | DT_NOPREFIX, {U"A&B"}, -1},
      {"final ampersand", U"end&", 40, 0, {U"end"}, -1},
      {"line ends", U"a\r\nb\nc\rd\r\n", 40, 0, {U"a", U"b", U"c", U"d"}, -1},
      {"single line joins", U"a\r\nb", 40, DT_SINGLELINE, {U"ab"}, -1},
      {"word wrap", U"aaa bbb ccc", 7, DT_WORDBREAK, {U"aaa bbb", U"ccc"}, -1},
      {"wrap drops break spaces", U"aaa   bbb", 4, DT_WORDBREAK, {U"aaa", U"bbb"}, -1},
      {"long word stays whole", U"aaaaaaaaaa b", 3, DT_WORDBREAK, {U"aaaaaaaaaa", U"b"}, -1},
      {"no wrap without the flag", U"aaa bbb ccc", 7, 0, {U"aaa bbb ccc"}, -1},
      {"end ellipsis", U"abcdefghij", 6, DT_SINGLELINE | DT_END_ELLIPSIS, {U"abc..."}, -1},
      {"fitting text keeps its end", U"abcdef", 6, DT_SINGLELINE | DT_END_ELLIPSIS, {U"abcdef"}, -1},
      {"nothing fits", U"abcdefghij", 2, DT_SINGLELINE | DT_END_ELLIPSIS, {U"..."}, -1},
      {"path ellipsis", U"c:\\dir\\sub\\file.txt", 16, DT_SINGLELINE | DT_PATH_ELLIPSIS, {U"c:\\d...\\file.txt"}, -1},
      {"path tail cut", U"c:\\dir\\longfilename", 8, DT_SINGLELINE | DT_PATH_ELLIPSIS, {U"...ename"}, -1},
      // The word crossing the edge stays whole and the ellipsis follows it, beyond the edge.
      {"word ellipsis", U"aaa bbbbb cc", 6, DT_SINGLELINE | DT_WORD_ELLIPSIS, {U"aaa bbbbb..."}, -1},
      {"word ellipsis at a space", U"aaa bbb", 3, DT_SINGLELINE | DT_WORD_ELLIPSIS, {U"aaa..."}, -1},
      {"word ellipsis, fitting", U"aaa bb", 6, DT_SINGLELINE | DT_WORD_ELLIPSIS, {U"aaa bb"}, -1},
      {"word ellipsis, one word", U"abcdefgh", 4, DT_SINGLELINE | DT_WORD_ELLIPSIS, {U"abcdefgh..."}, -1},
      {"word ellipsis drops a prefix after it", U"aa bb &cc", 4, DT_SINGLELINE | DT_WORD_ELLIPSIS, {U"aa bb..."}, -1},
      {"end ellipsis wins", U"aaa bbbbb cc", 6, DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_END_ELLIPSIS, {U"aaa..."}, -1},
      {"empty", U"", 10, 0, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawTextLayout layout = LayoutDrawText(mono, {}, c.Text, c.Width * w, c.Format, 8 * w);
    EXPECT_EQ(Lines(layout), c.Lines);
    // Empty text gives no lines at all, so there is no first line to look at.
    if (!layout.Lines.empty()) {
      EXPECT_EQ(layout.Lines[0].PrefixIndex, c.Prefix);
    }
    // The layout's width is that of its widest line, not the width offered: "aaa bbbbb..." is 12
    // cells wide although only 6 were given.
    int32_t widest = 0;
    for (const auto& line : c.Lines) widest = std::max<int32_t>(widest, static_cast<int32_t>(line.size()) * w);
    EXPECT_EQ(layout.Width, widest);
  }
}

TEST(TextLayoutTest, TabsMoveToTheNextStopFromTheLineStart) {
  TFontFace mono(Font("Courier New", -13));
  const int32_t w = mono.Advances(std::u32string(U"x"))[0];
  // Stops are 8 cells apart. The first tab starts at cell 2 and advances 6, and "c" ends the line
  // at 9. The second line counts from its own start: nine letters pass the first stop, so its tab
  // runs from 9 to 16.
  TDrawTextLayout layout = LayoutDrawText(mono, {}, U"ab\tc\ndefghijkl\tm", 1000, DT_EXPANDTABS, 8 * w);
  ASSERT_EQ(layout.Lines.size(), 2u);
  EXPECT_EQ(layout.Lines[0].Advances[2], 6 * w);
  EXPECT_EQ(layout.Lines[0].Width, 9 * w);
  EXPECT_EQ(layout.Lines[1].Advances[9], 7 * w);
}

TEST(TextLayoutTest, DecodingCountsSourceUnitsAndReplacesBadBytes) {
  TTextUnits utf8 = DecodeText("a\xCE\xBB\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz", -1);
  EXPECT_EQ(utf8.Chars, (std::vector<char32_t>{U'a', U'λ', U'€', U'\U0001F600', 0xFFFD, U'z'}));
  // Units holds the source length of each character and adds up to the 12 bytes read. A bad byte
  // counts as one, and decoding resumes right after it.
  EXPECT_EQ(utf8.Units, (std::vector<int32_t>{1, 2, 3, 4, 1, 1}));
  EXPECT_EQ(DecodeText("\xCE", 1).Chars, std::vector<char32_t>{0xFFFD});  // cut short
  const char16_t lone[] = {u'a', 0xD83D, 0xDE00, 0xD800, u'b'};           // a pair, then a lone half
  TTextUnits utf16 = DecodeText(lone, 5);
  EXPECT_EQ(utf16.Chars, (std::vector<char32_t>{U'a', U'\U0001F600', 0xFFFD, U'b'}));
  EXPECT_EQ(utf16.Units, (std::vector<int32_t>{1, 2, 1, 1}));
  // Encoding does not restore a bad byte: 0xFF comes back as the three bytes of U+FFFD, so 12
  // bytes become 14.
  EXPECT_EQ(EncodeUtf8(utf8.Chars), "a\xCE\xBB\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz");
}
