// The default caption-button glyphs against hand-drawn grids, mask regions read through
// TskFBitmap, and the open-right and left-only picture builders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "skin/skUtils.h"

namespace {

class SkinGlyphsTest : public ::testing::Test {};

using TGlyph = void (*)(TCanvas*, int32_t, int32_t, TColor);

// The glyph drawn in black at (1, 1) on white, read back as rows of '#' and ' ' from (1, 1).
std::vector<std::string> Drawn(TGlyph glyph) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(13, 12);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect({0, 0, 13, 12});
  b.Canvas()->Pen()->SetColor(clRed);
  glyph(b.Canvas(), 1, 1, clBlack);
  EXPECT_EQ(b.Canvas()->Pen()->Color(), clRed) << "the pen is given back";
  std::vector<std::string> rows;
  for (int y = 1; y < 11; ++y) {
    std::string row;
    for (int x = 1; x < 12; ++x)
      row += static_cast<COLORREF>(b.Canvas()->Pixels(x, y)) == ColorToRGB(clBlack) ? '#' : ' ';
    rows.push_back(row);
  }
  EXPECT_EQ(static_cast<COLORREF>(b.Canvas()->Pixels(0, 0)), ColorToRGB(clWhite));
  return rows;
}

// Two rows of an 11-wide grid that are empty.
const std::string E = "           ";

}  // namespace

// Lines leave out their end points; Rectangle(l, t, r, b) outlines columns l .. r - 1 and rows
// t .. b - 1. Close: four diagonals from row 1 to row 8. Maximize: 11 wide, rows 0 and 1 full.
// Roll-down: row 6 - i from 5 - i to 5 + i, so row 6 is empty and row 2 holds columns 1 .. 8.
TEST_F(SkinGlyphsTest, DefaultGlyphsFollowTheirTable) {
  struct Case {
    const char* Name;
    TGlyph Glyph;
    std::vector<std::string> Rows;
  };
  const std::vector<Case> cases = {
      {"close",
       DrawCloseGlyph,
       {E, " ##     ## ", "  ##   ##  ", "   ## ##   ", "    ###    ", "    ###    ", "   ## ##   ", "  ##   ##  ",
        " ##     ## ", E}},
      {"system menu", DrawSysMenuGlyph, {E, E, E, " ########  ", " #      #  ", " ########  ", E, E, E, E}},
      {"minimize", DrawMinimizeGlyph, {E, E, E, E, E, E, E, E, " ########  ", " ########  "}},
      {"maximize",
       DrawMaximizeGlyph,
       {"###########", "###########", "#         #", "#         #", "#         #", "#         #", "#         #",
        "#         #", "#         #", "###########"}},
      {"restore",
       DrawRestoreGlyph,
       {"  ######## ", "  ######## ", "  #      # ", "  #      # ", "#######  # ", "########## ", "#     #    ",
        "#     #    ", "#     #    ", "#######    "}},
      {"roll down", DrawRollDownGlyph, {E, E, " ########  ", "  ######   ", "   ####    ", "    ##     ", E, E, E, E}},
      {"roll up", DrawRollUpGlyph, {E, E, E, "    ##     ", "   ####    ", "  ######   ", " ########  ", E, E, E}},
      {"tray",
       DrawTrayGlyph,
       {E, E, "  #####    ", "  #####    ", "  #####    ", "  #####    ", "  #####    ", E, E, E}},
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.Glyph), c.Rows) << c.Name;
}

// A 7 x 3 mask (rows padded by 7 mod 4 = 3 bytes): its black runs, offset by (10, 20), are the
// region's rectangles, row by row, left to right.
TEST_F(SkinGlyphsTest, MaskRegionsAreTheBlackRuns) {
  const char* rows[] = {"##..###", ".......", "#.#.#.#"};
  TBitmap mask;
  mask.SetPixelFormat(pf24bit);
  mask.SetSize(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) mask.Canvas()->SetPixels(x, y, rows[y][x] == '#' ? clBlack : clWhite);
  TskFBitmap copy(mask.Handle());
  EXPECT_EQ(copy.Width, 7);
  EXPECT_EQ(copy.RowGap, 3);
  EXPECT_EQ(copy.RowStride, 24);
  EXPECT_EQ(copy.DataSize, 72);
  ASSERT_EQ(copy.Rows.size(), 3u);
  EXPECT_EQ(copy.Rows[2][0] + copy.Rows[2][1] + copy.Rows[2][2], 0) << "B, G, R of the black pixel";
  const std::vector<uint8_t> data = CreateRegionDataFromMask(mask, 10, 20);
  RGNDATAHEADER header;
  std::memcpy(&header, data.data(), sizeof header);
  ASSERT_EQ(header.nCount, 6u);
  std::vector<RECT> runs(header.nCount);
  std::memcpy(runs.data(), data.data() + sizeof header, runs.size() * sizeof(RECT));
  const std::vector<TRect> expected = {{10, 20, 12, 21}, {14, 20, 17, 21}, {10, 22, 11, 23},
                                       {12, 22, 13, 23}, {14, 22, 15, 23}, {16, 22, 17, 23}};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(TRect(runs[i]), expected[i]) << i;
}

namespace {

// A 10 x 2 or 6 x 6 source of single letters: each letter one colour.
void Source(TBitmap& b, const std::vector<std::string>& rows) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      b.Canvas()->SetPixels(static_cast<int>(x), static_cast<int>(y), static_cast<TColor>(rows[y][x] * 0x010101));
}

std::vector<std::string> Letters(TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) row += static_cast<char>(b.Canvas()->Pixels(x, y) & 0xFF);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Left part 2 (a), right part 2 (z): the left-only strip of 14 keeps "aa" and tiles the middle
// "gggbbb" up to the right edge; the right part never shows.
TEST_F(SkinGlyphsTest, TheLeftOnlyStripTilesItsMiddleToTheEdge) {
  TBitmap source;
  Source(source, {"aagggbbbzz", "aagggbbbzz"});
  TBitmap dest;
  CreateHSkinImageLeft(2, 2, dest, source, {0, 0, 10, 2}, 14, 2, false);
  EXPECT_EQ(Letters(dest), (std::vector<std::string>{"aagggbbbgggbbb", "aagggbbbgggbbb"}));
}

// A 6 x 6 look with corners at 2 and 4 both ways built 9 wide: the top and bottom edges (tiled,
// "tu" and "vw") and the centre "c" run to the right edge; no right column or corner (x) shows.
TEST_F(SkinGlyphsTest, TheOpenRightPictureHasNoRightSide) {
  TBitmap source;
  Source(source, {"aatuxx", "aatuxx", "llccxx", "llccxx", "bbvwxx", "bbvwxx"});
  TBitmap dest;
  CreateSkinImageOpenRight({2, 2}, {4, 2}, {2, 4}, {4, 4}, {2, 2, 4, 4}, {2, 2}, {7, 2}, {2, 4}, {7, 4}, {2, 2, 7, 4},
                           dest, source, {0, 0, 6, 6}, 9, 6, true, false, false, false, false, false, stFull);
  EXPECT_EQ(Letters(dest),
            (std::vector<std::string>{"aatututut", "aatututut", "llccccccc", "llccccccc", "bbvwvwvwv", "bbvwvwvwv"}));
}
