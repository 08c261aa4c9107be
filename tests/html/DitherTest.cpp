/*
 * Reduces small made-up 24-bit pictures to 8 bits and checks the palette indexes, the colours they
 * stand for and the palettes themselves. Most inputs have results that can be worked out by hand:
 * colours already in the palette, one flat grey, or three plain stripes. Shown joins the two
 * halves of a result, looking a pixel's index up in the picture's own colour table, so a wrong
 * index and a wrong table both show up.
 */
#include <gtest/gtest.h>

#include <set>

#include "html/Dither.h"
#include "tests/TestPictures.h"

namespace {

// 0xRRGGBB of an 8-bit picture's pixel through its palette.
uint32_t Shown(const TDibData& d, int x, int y) { return d.Colors[d.Row(y)[x]]; }

TEST(DitherTest, PaletteColoursAreReproducedWithoutSpreadingErrors) {
  // Each channel is a multiple of 51, one of the six levels of the 216-colour palette, so there is
  // no error to spread. Blue 102 is level 2, which gives the + 2 in the index: pixel (5, 3) is 36
  // * 5 + 6 * 3 + 2 = 200.
  TDibData source =
      Picture24(6, 4, [](int x, int y) { return static_cast<uint32_t>((51 * x) << 16 | (51 * y) << 8 | 102); });
  TDibData result = ReduceDib(source, rmNetscape, dmFloydSteinberg);
  ASSERT_EQ(result.BitCount, 8);
  ASSERT_EQ(result.Colors.size(), 216u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(result.Row(y)[x], 36 * x + 6 * y + 2) << x << "," << y;
      EXPECT_EQ(Shown(result, x, y), static_cast<uint32_t>((51 * x) << 16 | (51 * y) << 8 | 102));
    }
}

TEST(DitherTest, AGreyAreaBecomesADitherOfTheNearestGreys) {
  // 150 lies between the levels 102 and 153. Nearest matching gives 153 everywhere; dithering must
  // mix in some 102 so that the mean over the 256 pixels stays within 2 of 150.
  TDibData source = Picture24(16, 16, [](int, int) { return 0x969696u; });  // 150
  TDibData nearest = ReduceDib(source, rmNetscape, dmNearest);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Shown(nearest, x, y), 0x999999u);  // 153
  TDibData dithered = ReduceDib(source, rmNetscape, dmFloydSteinberg);
  std::set<uint32_t> used;
  double sum = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      used.insert(Shown(dithered, x, y));
      sum += Shown(dithered, x, y) & 0xFF;
    }
  EXPECT_EQ(used, (std::set<uint32_t>{0x666666u, 0x999999u}));
  EXPECT_NEAR(sum / 256, 150, 2);
}

TEST(DitherTest, ANarrowPictureIsWalkedOnEveryRow) {
  // With one column, a pixel has no neighbour to its left or right to take an error. The greys are
  // exact palette colours, and one grey step moves the index by 36 + 6 + 1 = 43, so the last row
  // is 215.
  TDibData source = Picture24(1, 6, [](int, int y) { return static_cast<uint32_t>(51 * y) * 0x010101u; });
  TDibData result = ReduceDib(source, rmNetscape, dmFloydSteinberg);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(result.Row(y)[0], 43 * y) << y;
}

TEST(DitherTest, OptimisedPaletteHoldsThePicturesColours) {
  TDibData source = Picture24(9, 3, [](int x, int) { return x < 3 ? 0x123456u : x < 6 ? 0xABCDEFu : 0x0F0F0Fu; });
  std::vector<TPaletteColor> palette = OptimizedPaletteColors(source, 256, 8, true);
  ASSERT_EQ(palette.size(), 256u);
  TDibData result = ReduceDib(source, rmQuantizeWindows, dmNearest);
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(Shown(result, x, 1), x < 3 ? 0x123456u : x < 6 ? 0xABCDEFu : 0x0F0F0Fu) << x;
    // The picture's colours must take indexes 10 to 245, leaving ten entries free at each end of
    // the palette.
    EXPECT_GE(result.Row(1)[x], 10);
    EXPECT_LT(result.Row(1)[x], 246);
  }
  // Three colours with room for two: the palette must shrink to the limit asked for.
  std::vector<TPaletteColor> four = OptimizedPaletteColors(source, 2, 8, false);
  EXPECT_EQ(four.size(), 2u);
}

TEST(DitherTest, AQuantizerAskedForFewerThanOneColourReturns) {
  // Nine pixels, three each of 0x123456, 0xABCDEF and 0x0F0F0F, which differ in their top bits:
  // kept to one colour they all merge into their average, red (0x12 + 0xAB + 0x0F) / 3 = 68, green
  // 3 * (0x34 + 0xCD + 0x0F) / 9 = 90, blue 3 * (0x56 + 0xEF + 0x0F) / 9 = 113 (rounded down).
  TDibData source = Picture24(9, 1, [](int x, int) { return x < 3 ? 0x123456u : x < 6 ? 0xABCDEFu : 0x0F0F0Fu; });
  // At 1 bit, 0x123456 and 0x0F0F0F look alike in every channel, yet the average must come out the
  // same as at 8 bits.
  for (int bits : {8, 1}) {
    std::vector<TPaletteColor> one = OptimizedPaletteColors(source, 1, bits, false);
    ASSERT_EQ(one.size(), 1u) << bits;
    EXPECT_EQ(one[0].Red, 68) << bits;
    EXPECT_EQ(one[0].Green, 90) << bits;
    EXPECT_EQ(one[0].Blue, 113) << bits;
  }
  for (int colors : {0, -5}) EXPECT_TRUE(OptimizedPaletteColors(source, colors, 8, false).empty()) << colors;
}

TEST(DitherTest, DefaultPaletteAndRefusedModes) {
  EXPECT_EQ(DefaultPaletteColors().size(), 20u);
  TDibData source = Picture24(2, 2, [](int, int) { return 0xFF0000u; });
  TDibData red = ReduceDib(source, rmWindows20, dmFloydSteinberg);
  EXPECT_EQ(Shown(red, 1, 1), 0xFF0000u);
  // A refused pair still returns an 8-bit picture of the right width; the empty colour table is
  // what tells the caller that nothing was reduced.
  for (auto [reduction, dither] : {std::pair{2, 1}, std::pair{3, 2}}) {
    TDibData empty = ReduceDib(source, reduction, dither);
    EXPECT_EQ(empty.BitCount, 8);
    EXPECT_EQ(empty.Width, 2);
    EXPECT_TRUE(empty.Colors.empty());
  }
  EXPECT_EQ(ReduceDib(source, rmNone, dmNearest).BitCount, 24);
  EXPECT_TRUE(ReduceDib(source, rmPalette, dmNearest).Colors.empty());
}

}  // namespace
