// Block transfers: raster operations on known bits, colour conversions, stretching,
// transparency and alpha blending, against values worked out from the definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GdiTestSupport.h"

namespace {

void Put32(TTestDib& dib, int x, int y, uint32_t v) { std::memcpy(dib.Row(y) + 4 * x, &v, 4); }

}  // namespace

TEST(GdiBlit, TernaryRasterOperationsOnKnownBits) {
  // Source S, destination D and brush P as 32-bit pixel values (the brush has alpha 0).
  constexpr uint32_t S = 0x5A3C0FF0, D = 0x33CC55AA, P = 0x00A1B2C3;
  constexpr COLORREF brushColor = RGB(0xA1, 0xB2, 0xC3);
  const std::pair<DWORD, uint32_t> table[] = {
      {SRCCOPY, S},
      {SRCPAINT, S | D},
      {SRCAND, S & D},
      {SRCINVERT, S ^ D},
      {SRCERASE, S & ~D},
      {NOTSRCCOPY, ~S},
      {NOTSRCERASE, ~(S | D)},
      {MERGECOPY, P & S},
      {MERGEPAINT, ~S | D},
      {PATCOPY, P},
      {PATPAINT, P | ~S | D},
      {PATINVERT, P ^ D},
      {DSTINVERT, ~D},
      {BLACKNESS, 0x00000000},
      {WHITENESS, 0x00FFFFFF},
      {0x00E20746, (S & P) | (~S & D)},  // where the source is set the brush, elsewhere the destination
      {0x00B8074A, (S & D) | (~S & P)},  // the other way round
  };
  TTestDib src(1, 1);
  Put32(src, 0, 0, S);
  for (auto [rop, expected] : table) {
    TTestDib dst(1, 1);
    Put32(dst, 0, 0, D);
    HBRUSH brush = CreateSolidBrush(brushColor);
    HGDIOBJ old = SelectObject(dst.Dc(), brush);
    EXPECT_TRUE(BitBlt(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, rop));
    EXPECT_EQ(dst.Pixel32(0, 0), expected) << std::hex << rop;
    SelectObject(dst.Dc(), old);
    DeleteObject(brush);
  }
}

TEST(GdiBlit, PatBltTakesOnlyOperationsWithoutSource) {
  TTestDib dib(2, 1);
  Put32(dib, 0, 0, 0x00FF00FF);
  Put32(dib, 1, 0, 0x00123456);
  SelectObject(dib.Dc(), GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(PatBlt(dib.Dc(), 0, 0, 1, 1, PATINVERT));
  EXPECT_EQ(dib.Pixel32(0, 0), 0x0000FF00u);
  EXPECT_TRUE(PatBlt(dib.Dc(), 1, 0, 1, 1, DSTINVERT));
  EXPECT_EQ(dib.Pixel32(1, 0), 0xFFEDCBA9u);
  EXPECT_FALSE(PatBlt(dib.Dc(), 0, 0, 1, 1, SRCCOPY));
}

TEST(GdiBlit, ColourToMonochromeMakesTheBackgroundColourWhite) {
  TTestDib src(4, 1);
  const COLORREF key = RGB(0, 255, 0);
  const COLORREF colours[] = {key, RGB(255, 0, 0), key, RGB(0, 254, 0)};
  for (int x = 0; x < 4; ++x) SetPixel(src.Dc(), x, 0, colours[x]);
  SetBkColor(src.Dc(), key);
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  ASSERT_TRUE(BitBlt(dc, 0, 0, 4, 1, src.Dc(), 0, 0, SRCCOPY));
  const COLORREF expected[] = {RGB(255, 255, 255), 0, RGB(255, 255, 255), 0};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, 0), expected[x]) << x;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(mono);
}

TEST(GdiBlit, MonochromeToColourUsesTheDestinationsTextAndBackgroundColours) {
  const BYTE bits[] = {0xA0, 0};  // 1 0 1 0
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  TTestDib dst(4, 1);
  SetTextColor(dst.Dc(), RGB(255, 0, 0));
  SetBkColor(dst.Dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 4, 1, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Mask(RGB(0, 0, 255)), "#.#.");
  EXPECT_EQ(dst.Mask(RGB(255, 0, 0)), ".#.#");
  // A one-bit DIB section is a colour picture with a two-entry table.
  TTestDib dib1(4, 1, 1, true, {RGBQUAD{30, 20, 10, 0}, RGBQUAD{60, 50, 40, 0}});
  dib1.Row(0)[0] = 0x50;  // 0 1 0 1
  ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 4, 1, dib1.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Mask(RGB(40, 50, 60)), ".#.#");
  EXPECT_EQ(dst.Mask(RGB(10, 20, 30)), "#.#.");
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(mono);
}

struct TStretchCase {
  const char* Name;
  int Mode;
  uint32_t Expected[2];
};

class GdiShrink : public testing::TestWithParam<TStretchCase> {};

TEST_P(GdiShrink, PixelsThatFallTogetherFollowTheStretchMode) {
  // Four source pixels into two: (0,1) and (2,3) fall together.
  TTestDib src(4, 1), dst(2, 1);
  const uint32_t values[] = {0x000F0F0F, 0x00F0F0F0, 0x00102030, 0x00304050};
  for (int x = 0; x < 4; ++x) Put32(src, x, 0, values[x]);
  SetStretchBltMode(dst.Dc(), GetParam().Mode);
  ASSERT_TRUE(StretchBlt(dst.Dc(), 0, 0, 2, 1, src.Dc(), 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(dst.Pixel32(0, 0), GetParam().Expected[0]);
  EXPECT_EQ(dst.Pixel32(1, 0), GetParam().Expected[1]);
}

INSTANTIATE_TEST_SUITE_P(Modes, GdiShrink,
                         testing::Values(TStretchCase{"ColorOnColor", COLORONCOLOR, {0x000F0F0F, 0x00102030}},
                                         TStretchCase{"BlackOnWhite", BLACKONWHITE, {0x00000000, 0x00100010}},
                                         TStretchCase{"WhiteOnBlack", WHITEONBLACK, {0x00FFFFFF, 0x00306070}},
                                         // Averages: (15 + 240) / 2 = 127.5 -> 128; (16 + 48) / 2 = 32 ...
                                         TStretchCase{"Halftone", HALFTONE, {0x00808080, 0x00203040}}),
                         [](const auto& info) { return info.param.Name; });

TEST(GdiBlit, StretchingRepeatsPixelsAndNegativeWidthsMirror) {
  TTestDib src(3, 1), dst(6, 1);
  for (int x = 0; x < 3; ++x) Put32(src, x, 0, 0x10u * static_cast<uint32_t>(x + 1));
  SetStretchBltMode(dst.Dc(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(dst.Dc(), 0, 0, 6, 1, src.Dc(), 0, 0, 3, 1, SRCCOPY));
  const uint32_t doubled[] = {0x10, 0x10, 0x20, 0x20, 0x30, 0x30};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Pixel32(x, 0), doubled[x]) << x;
  ASSERT_TRUE(StretchBlt(dst.Dc(), 3, 0, -3, 1, src.Dc(), 0, 0, 3, 1, SRCCOPY));
  const uint32_t mirrored[] = {0x30, 0x20, 0x10};
  for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Pixel32(x, 0), mirrored[x]) << x;
}

TEST(GdiBlit, CopiesStayInsideTheClipAndTheSource) {
  TTestDib src(2, 2), dst(4, 4);
  src.Fill(RGB(255, 0, 0));
  dst.Fill(RGB(0, 0, 255));
  IntersectClipRect(dst.Dc(), 0, 0, 2, 4);
  // Half of the source rectangle lies outside the source bitmap.
  ASSERT_TRUE(BitBlt(dst.Dc(), 1, 1, 3, 3, src.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Mask(RGB(255, 0, 0)), Picture({"....", ".#..", ".#..", "...."}));
}

// A 24-bit picture shown on a 32-bit surface and copied back, both unscaled: each pixel keeps its
// colour, the 32-bit side's fourth byte is 0, and the clip and the source's edge still hold.
TEST(GdiBlit, CopiesBetween24And32BitsKeepTheColours) {
  TTestDib picture(5, 3, 24), surface(6, 4, 32), back(5, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(picture.Dc(), x, y, RGB(10 * x + 1, 20 * y + 2, x + y + 3));
  surface.Fill(RGB(9, 9, 9));
  IntersectClipRect(surface.Dc(), 0, 0, 6, 3);  // the surface's last row is left out
  // From (1, 0): the source's five columns and three rows land at (1..5, 0..2).
  ASSERT_TRUE(BitBlt(surface.Dc(), 1, 0, 5, 3, picture.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(surface.Pixel32(0, 0), 0x00090909u);
  EXPECT_EQ(surface.Pixel32(3, 1), (21u << 16) | (22u << 8) | 6u);  // picture (2, 1): red 21, green 22, blue 6
  EXPECT_EQ(surface.Pixel32(5, 2), (41u << 16) | (42u << 8) | 9u);  // picture (4, 2): red 41, green 42, blue 9
  EXPECT_EQ(surface.Pixel32(5, 3), 0x00090909u);
  back.Fill(RGB(0, 0, 0));
  ASSERT_TRUE(BitBlt(back.Dc(), 0, 0, 5, 3, surface.Dc(), 1, 0, SRCCOPY));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.ColorAt(x, y), RGB(10 * x + 1, 20 * y + 2, x + y + 3)) << x << "," << y;
}

// Stretched copies into true colour from each kind of source. Source: 3 x 2, pixel (x, y) has red
// 40 x + 1, green 50 y + 2, blue 7 (palette entry 3 y + x holds the same colour). Stretched to
// 6 x 4 at (1, 1) on a 9 x 6 grey surface: destination (1 + i, 1 + j) shows source (i / 2, j / 2).
// A second copy whose source rectangle runs one column past the picture's right edge leaves the
// destination pixels that map outside alone.
TEST(GdiBlit, StretchedCopiesIntoTrueColourConvertEachKindOfSource) {
  auto colour = [](int x, int y) { return RGB(40 * x + 1, 50 * y + 2, 7); };
  std::vector<RGBQUAD> palette(8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const COLORREF c = colour(x, y);
      palette[3 * y + x] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
  for (int bits : {8, 24, 32}) {
    for (int dstBits : {24, 32}) {
      SCOPED_TRACE(std::to_string(bits) + " to " + std::to_string(dstBits));
      TTestDib src(3, 2, bits, true, bits == 8 ? palette : std::vector<RGBQUAD>{}), dst(9, 6, dstBits);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          if (bits == 8)
            src.Row(y)[x] = static_cast<uint8_t>(3 * y + x);
          else
            SetPixel(src.Dc(), x, y, colour(x, y));
        }
      dst.Fill(RGB(9, 9, 9));
      SetStretchBltMode(dst.Dc(), COLORONCOLOR);
      ASSERT_TRUE(StretchBlt(dst.Dc(), 1, 1, 6, 4, src.Dc(), 0, 0, 3, 2, SRCCOPY));
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
          const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
          EXPECT_EQ(dst.ColorAt(x, y), inside ? colour((x - 1) / 2, (y - 1) / 2) : RGB(9, 9, 9)) << x << "," << y;
        }
      // Source columns 1..3 of row 0 stretched to 6 x 1 at (1, 5): column 3 lies outside.
      ASSERT_TRUE(StretchBlt(dst.Dc(), 1, 5, 6, 1, src.Dc(), 1, 0, 3, 1, SRCCOPY));
      const COLORREF row[] = {colour(1, 0), colour(1, 0), colour(2, 0), colour(2, 0), RGB(9, 9, 9), RGB(9, 9, 9)};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.ColorAt(1 + i, 5), row[i]) << i;
    }
  }
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColour) {
  TTestDib src(3, 1), dst(6, 2);
  const COLORREF key = RGB(127, 0, 127), a = RGB(1, 2, 3);
  SetPixel(src.Dc(), 0, 0, key);
  SetPixel(src.Dc(), 1, 0, a);
  SetPixel(src.Dc(), 2, 0, key);
  dst.Fill(RGB(9, 9, 9));
  ASSERT_TRUE(TransparentBlt(dst.Dc(), 0, 0, 6, 2, src.Dc(), 0, 0, 3, 1, key));
  EXPECT_EQ(dst.Mask(a), Picture({"..##..", "..##.."}));
  EXPECT_EQ(dst.Mask(RGB(9, 9, 9)), Picture({"##..##", "##..##"}));
}

struct TBlendCase {
  const char* Name;
  uint32_t Source, Dest;
  BYTE Constant;
  BYTE Format;
  uint32_t Expected;
};

class GdiAlphaBlend : public testing::TestWithParam<TBlendCase> {};

TEST_P(GdiAlphaBlend, Sums) {
  const TBlendCase& c = GetParam();
  TTestDib src(1, 1), dst(1, 1);
  Put32(src, 0, 0, c.Source);
  Put32(dst, 0, 0, c.Dest);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, c.Constant, c.Format};
  ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, blend));
  EXPECT_EQ(dst.Pixel32(0, 0), c.Expected) << std::hex << dst.Pixel32(0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GdiAlphaBlend,
    testing::Values(
        // (200*128 + 100*127 + 127) / 255 = 150; (100*128 + 100*127 + 127) / 255 = 100;
        // (50*128 + 100*127 + 127) / 255 = 75; alpha (255*128 + 127) / 255 = 128.
        TBlendCase{"Constant", 0xFFC86432, 0x00646464, 128, 0, 0x8096644B},
        // Premultiplied (100, 50, 0) at alpha 128 over grey 100: 100 + (100*127 + 127) / 255 = 150 ...
        TBlendCase{"PerPixel", 0x80643200, 0xFF646464, 255, AC_SRC_ALPHA, 0xFF966432},
        // Source first scaled by 128/255: alpha 64, (50, 25, 0); then 50 + (100*191 + 127) / 255 = 125 ...
        TBlendCase{"PerPixelAndConstant", 0x80643200, 0xFF646464, 128, AC_SRC_ALPHA, 0xFF7D644B},
        TBlendCase{"TransparentSource", 0x00000000, 0x12345678, 255, AC_SRC_ALPHA, 0x12345678},
        TBlendCase{"OpaqueSource", 0xFFABCDEF, 0x12345678, 255, AC_SRC_ALPHA, 0xFFABCDEF}),
    [](const auto& info) { return info.param.Name; });

TEST(GdiAlphaBlend, PerPixelAlphaNeedsA32BitSource) {
  TTestDib src(1, 1, 24), dst(1, 1);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, blend));
  EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 2, 1, BLENDFUNCTION{}));  // beyond the source
}

namespace {

// A 2 x 2 bottom-up 24-bit DIB: memory starts with the bottom row (red, green), then the
// top row (blue, white).
struct TBottomUp {
  BITMAPINFO Info{};
  std::vector<uint8_t> Bits = {0,   0, 255, 0,   255, 0,   0, 0,  // bottom row, padded to 8 bytes
                               255, 0, 0,   255, 255, 255, 0, 0};
  TBottomUp() {
    Info.bmiHeader = BITMAPINFOHEADER{};
    Info.bmiHeader.biWidth = 2;
    Info.bmiHeader.biHeight = 2;
    Info.bmiHeader.biBitCount = 24;
  }
};

}  // namespace

TEST(GdiBlit, DibTransfersCountBottomUpRowsFromTheBottom) {
  TBottomUp dib;
  TTestDib dst(2, 2);
  EXPECT_EQ(SetDIBitsToDevice(dst.Dc(), 0, 0, 2, 2, 0, 0, 0, 2, dib.Bits.data(), &dib.Info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(dst.ColorAt(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.ColorAt(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(dst.ColorAt(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.ColorAt(1, 1), RGB(0, 255, 0));
  // Source (0, 0, 1, 1) of a bottom-up DIB is its lower-left pixel.
  EXPECT_EQ(StretchDIBits(dst.Dc(), 0, 0, 2, 2, 0, 0, 1, 1, dib.Bits.data(), &dib.Info, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(dst.Mask(RGB(255, 0, 0)), Picture({"##", "##"}));
  // A band holding scan line 1 only (the top row) lands on the top row.
  dst.Fill(RGB(7, 7, 7));
  EXPECT_EQ(SetDIBitsToDevice(dst.Dc(), 0, 0, 2, 2, 0, 0, 1, 1, dib.Bits.data() + 8, &dib.Info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(dst.ColorAt(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.ColorAt(0, 1), RGB(7, 7, 7));
}

TEST(GdiBlit, HugeStretchesWorkOnlyOnTheVisiblePart) {
  TTestDib src(2, 1), dst(4, 2);
  Put32(src, 0, 0, 0x000000AA);
  Put32(src, 1, 0, 0x000000BB);
  SetStretchBltMode(dst.Dc(), COLORONCOLOR);
  // Pixel x of the destination is offset 1000000000 + x of 2000000000: the right source half.
  ASSERT_TRUE(StretchBlt(dst.Dc(), -1000000000, 0, 2000000000, 2, src.Dc(), 0, 0, 2, 1, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel32(x, 1), 0x000000BBu) << x;
  dst.Fill(RGB(0, 0, 0));
  ASSERT_TRUE(TransparentBlt(dst.Dc(), -1000000000, 0, 2000000000, 2, src.Dc(), 0, 0, 2, 1, RGB(0, 0, 0xAA)));
  EXPECT_EQ(dst.Pixel32(3, 0), 0x000000BBu);
}

TEST(GdiBlit, OverlappingCopiesWithinOneSurfaceScroll) {
  TTestDib dib(2, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) Put32(dib, x, y, static_cast<uint32_t>(0x10 * (y + 1) + x));
  ASSERT_TRUE(BitBlt(dib.Dc(), 0, 1, 2, 3, dib.Dc(), 0, 0, SRCCOPY));  // down by one row
  const uint32_t down[] = {0x10, 0x10, 0x20, 0x30};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(dib.Pixel32(0, y), down[y]) << y;
  ASSERT_TRUE(BitBlt(dib.Dc(), 0, 0, 2, 3, dib.Dc(), 0, 1, SRCCOPY));  // and back up
  const uint32_t up[] = {0x10, 0x20, 0x30, 0x30};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(dib.Pixel32(0, y), up[y]) << y;
  ASSERT_TRUE(BitBlt(dib.Dc(), 1, 0, 1, 4, dib.Dc(), 0, 0, SRCCOPY));  // right by one column
  EXPECT_EQ(dib.Pixel32(1, 2), 0x30u);
}

TEST(GdiBlit, LongerDibHeadersPlaceTheColourTableAfterThemselves) {
  // A 124-byte header (the newest layout) followed by a two-entry table and one row.
  std::vector<uint8_t> info(124 + 2 * sizeof(RGBQUAD));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  *h = BITMAPINFOHEADER{};
  h->biSize = 124;
  h->biWidth = 2;
  h->biHeight = 1;
  h->biBitCount = 1;
  h->biClrUsed = 2;
  const RGBQUAD table[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};  // red, blue
  std::memcpy(info.data() + 124, table, sizeof(table));
  const uint8_t bits[4] = {0x40, 0, 0, 0};  // 0 1
  TTestDib dst(2, 1);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  EXPECT_EQ(SetDIBitsToDevice(dst.Dc(), 0, 0, 2, 1, 0, 0, 0, 1, bits, bmi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(dst.ColorAt(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.ColorAt(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(StretchDIBits(dst.Dc(), 0, 0, 2, 1, 1, 0, 1, 1, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(dst.ColorAt(0, 0), RGB(0, 0, 255));
}
