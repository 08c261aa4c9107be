/*
 * Draws tiny pictures onto in-memory canvases and compares the resulting pixels with values worked
 * out in the test. It covers masked stretching, printing, tiling copies, regions, palettes and
 * dithering, and the built-in placeholder images. The drawing tests mostly take a picture from
 * Quad and a mask from Mask, draw on a grey canvas and let ExpectedQuad say what a pixel must be.
 * InitDisplayGlobals sets a screen depth that the whole process shares, so tests that depend on it
 * set it first and the PaletteScreen fixture puts 24 bits back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "html/Dither.h"
#include "html/GdiPlusBinding.h"
#include "html/HtmlShared.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/Gdi.h"
#include "tests/TestPictures.h"
#include "tests/html/CanvasPicture.h"

namespace {

// Grey is none of the picture's four colours, so a grey pixel on a canvas means that nothing was
// drawn there.
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00, Grey = 0x808080;

// The 2 x 2 picture red green / blue yellow.
std::unique_ptr<TBitmap> Quad() {
  // Indexed [row][column]: colors[1][0] is blue, the lower-left pixel that the corner-colour case
  // depends on. ExpectedQuad repeats this table, and the two must stay equal.
  const uint32_t colors[2][2] = {{Red, Green}, {Blue, Yellow}};
  return std::unique_ptr<TBitmap>(DibToBitmap(Picture24(2, 2, [&](int x, int y) { return colors[y][x]; })));
}

// A mask from rows of characters, '.' transparent.
std::unique_ptr<TBitmap> Mask(int w, int h, const char* rows) {
  // The rows follow each other without separators, top row first, so "#.##" at 2 x 2 makes only
  // the upper-right pixel transparent.
  return std::unique_ptr<TBitmap>(DibToBitmap(Mask1(w, h, rows)));
}

// TColor keeps red in its lowest byte while the tests write 0xRRGGBB, so the outer channels change
// places: 0x3773A5 becomes 0xA57337.
TColor AsColor(uint32_t rgb) { return static_cast<TColor>(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)); }

// The quad picture scaled by `scale` at (x0, y0) of a grey canvas, with the pixel (tx, ty) of the
// picture transparent (tx -1 for none).
uint32_t ExpectedQuad(int x, int y, int x0, int y0, int scale, int tx, int ty) {
  const uint32_t colors[2][2] = {{Red, Green}, {Blue, Yellow}};
  if (x < x0 || y < y0 || x >= x0 + 2 * scale || y >= y0 + 2 * scale) return Grey;
  // The bounds check above keeps both differences from being negative. With x0 = 1 and scale 3,
  // columns 1 to 3 give sx 0 and columns 4 to 6 give sx 1.
  int sx = (x - x0) / scale, sy = (y - y0) / scale;
  return sx == tx && sy == ty ? Grey : colors[sy][sx];
}

TEST(ImageDrawingTest, PicturesAreDrawnStretchedThroughTheirMasks) {
  InitDisplayGlobals(24);
  struct Case {
    const char* Name;
    int Tx, Ty;  // the pixel the mask makes transparent
    // A plain function pointer, so the lambdas can't capture; the picture is handed in because
    // GetImageMask derives the mask from its pixels.
    std::unique_ptr<TBitmap> (*MaskOf)(TBitmap&);
  };
  // In the third case the colour argument 0 does not decide: black is not in the picture, yet the
  // blue pixel at (0, 1) must turn transparent.
  const Case cases[] = {
      {"a mask of its own", 1, 0, [](TBitmap&) { return Mask(2, 2, "#.##"); }},
      {"a transparent colour", 1, 1,
       [](TBitmap& b) { return std::unique_ptr<TBitmap>(GetImageMask(b, true, AsColor(Yellow))); }},
      {"the lower-left colour", 0, 1, [](TBitmap& b) { return std::unique_ptr<TBitmap>(GetImageMask(b, false, 0)); }},
  };
  for (const Case& c : cases) {
    auto picture = Quad();
    auto mask = c.MaskOf(*picture);
    ASSERT_TRUE(mask) << c.Name;
    TCanvasPicture canvas(10, 10, Grey);
    // Two pixels stretched to six make blocks of 3 x 3, hence the scale 3 below; the block under
    // the mask's transparent pixel must keep the grey of the canvas.
    DrawTransparentStretched(canvas.Dc, picture.get(), mask.get(), 1, 2, 6, 6);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(canvas.Pixel(x, y), ExpectedQuad(x, y, 1, 2, 3, c.Tx, c.Ty)) << c.Name << " " << x << "," << y;
  }
  // A monochrome device gets nothing.
  auto picture = Quad();
  // The mask is fully opaque, so it can't be the reason why the canvas stays grey.
  auto mask = Mask(2, 2, "####");
  TCanvasPicture mono(4, 4, Grey, 1);
  DrawTransparentStretched(mono.Dc, picture.get(), mask.get(), 0, 0, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mono.Pixel(x, y), Grey);
}

// A printer page standing in: three device pixels for every logical unit.
void PrinterScale(TCanvasPicture& page) {
  // The extents take effect only in a scalable mapping mode, so the mode is set first. Logical (1,
  // 1) then lands on device pixel (3, 3), and two units cover six pixels.
  SetMapMode(page.Dc, MM_ANISOTROPIC);
  SetWindowExtEx(page.Dc, 1, 1, nullptr);
  SetViewportExtEx(page.Dc, 3, 3, nullptr);
}

TEST(ImageDrawingTest, PrintingGivesTheDevicePixels) {
  InitDisplayGlobals(24);
  {
    auto picture = Quad();
    TCanvasPicture page(12, 12, Grey);
    PrinterScale(page);
    // Two units from (1, 1) cover device pixels 3 to 8 in both directions, which gives the origin
    // 3 and scale 3 passed to ExpectedQuad.
    PrintBitmap(&page.Canvas, 1, 1, 2, 2, picture->Handle());
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(page.Pixel(x, y), ExpectedQuad(x, y, 3, 3, 3, -1, -1)) << x << "," << y;
    TCanvasPicture blank(4, 4, Grey);
    // A null bitmap handle is accepted and leaves the page as it was.
    PrintBitmap(&blank.Canvas, 0, 0, 4, 4, nullptr);
    EXPECT_EQ(blank.Pixel(1, 1), Grey);
  }
  {
    // All rows: clipped to the opaque pixels, and the picture's transparent pixel turns white.
    auto picture = Quad();
    auto mask = Mask(2, 2, "##.#");
    TCanvasPicture page(12, 12, Grey);
    PrinterScale(page);
    // The last two arguments are the first picture row and the number of rows to print.
    PrintTransparentBitmap(&page.Canvas, 1, 1, 2, 2, picture.get(), mask.get(), 0, 2);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(page.Pixel(x, y), ExpectedQuad(x, y, 3, 3, 3, 0, 1)) << x << "," << y;
    // Printing all rows writes to the caller's picture: the masked pixel was blue before the call.
    // A picture that is needed unchanged afterwards has to be copied first.
    EXPECT_EQ(picture->Canvas()->Pixels(0, 1), clWhite);
    EXPECT_EQ(picture->Canvas()->Pixels(1, 1), AsColor(Yellow));
  }
  {
    // The second row alone, stretched over two units of height; the picture itself is untouched.
    auto picture = Quad();
    auto mask = Mask(2, 2, "###.");
    TCanvasPicture page(12, 12, Grey);
    PrinterScale(page);
    PrintTransparentBitmap(&page.Canvas, 0, 0, 2, 2, picture.get(), mask.get(), 1, 1);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        // The row fills the full six pixels of height. Its left pixel covers columns 0 to 2 in
        // blue; its right one is masked out, so columns 3 to 5 stay grey.
        uint32_t expected = y >= 6 || x >= 6 ? Grey : x < 3 ? Blue : Grey;
        ASSERT_EQ(page.Pixel(x, y), expected) << x << "," << y;
      }
    EXPECT_EQ(picture->Canvas()->Pixels(1, 1), AsColor(Yellow));
  }
  {
    // A mask that is white everywhere prints nothing.
    auto picture = Quad();
    auto mask = Mask(2, 2, "....");
    TCanvasPicture page(6, 6, Grey);
    // This page has no printer scale, so 6 x 6 units are the whole page and a stray pixel anywhere
    // would show.
    PrintTransparentBitmap(&page.Canvas, 0, 0, 6, 6, picture.get(), mask.get(), 0, 2);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(page.Pixel(x, y), Grey);
  }
}

TEST(ImageDrawingTest, TilingCopiesWidenOnePixelStripes) {
  struct Case {
    int SourceW, SourceH, AskedW, AskedH, W, H;
  };
  // A side of one pixel grows to the length asked for, but 300 stops at 100 wide and 0 still gives
  // 1. Sides longer than one pixel keep their length, as in 1 x 3 asked at 40 x 40, which becomes
  // 40 x 3.
  const Case cases[] = {{1, 1, 300, 20, 100, 20}, {1, 3, 40, 40, 40, 3}, {2, 2, 50, 50, 2, 2}, {1, 1, 0, 5, 1, 5}};
  for (const Case& c : cases) {
    std::unique_ptr<TBitmap> source(DibToBitmap(Picture24(c.SourceW, c.SourceH, [](int x, int y) {
      return y == 0 ? Red : x == 0 ? Blue : Green;
    })));
    std::unique_ptr<TBitmap> copy(GpImageToBitmap(source.get(), c.AskedW, c.AskedH));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Width(), c.W);
    EXPECT_EQ(copy->Height(), c.H);
    // The last column shows that the widening reached the end: for the first case column 99 must
    // be red.
    EXPECT_EQ(copy->Canvas()->Pixels(c.W - 1, 0), AsColor(Red));
    if (c.SourceH > 1) {
      EXPECT_EQ(copy->Canvas()->Pixels(0, c.H - 1), AsColor(Blue));
    }
  }
  TObject other;
  EXPECT_EQ(GpImageToBitmap(&other, 10, 10), nullptr);
}

// Holds only while GDI+ is not running in this process. The drawing functions then return quietly,
// but constructing a TGpGraphics throws.
TEST(ImageDrawingTest, GdiPlusPicturesDrawNothingWithoutGdiPlus) {
  TCanvasPicture canvas(4, 4, Grey);
  DrawGpImage(canvas.Dc, nullptr, 0, 0);
  DrawGpImageStretched(canvas.Dc, nullptr, 0, 0, 4, 4);
  PrintGpImage(&canvas.Canvas, nullptr, 0, 0, 4, 4, clWhite);
  EXPECT_EQ(canvas.Pixel(1, 1), Grey);
  EXPECT_THROW(TGpGraphics graphics(canvas.Dc), EGDIPlus);
}

TEST(ImageDrawingTest, RegionsOfTheOpaquePixels) {
  auto mask = Mask(4, 2, ".###.#.#");
  // White is the key colour here, because the transparent pixels of a mask are white; the region
  // takes in the others.
  HRGN region = RegionFromBitmap(*mask, nullptr, clWhite);
  ASSERT_TRUE(region);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(region, x, y) != 0, !(x == 0 || (x == 2 && y == 1))) << x << y;
  DeleteObject(region);
  auto white = Mask(3, 3, ".........");
  // With no opaque pixel the result is null, not an empty region, so a caller has to check before
  // using it.
  EXPECT_EQ(RegionFromBitmap(*white, nullptr, clWhite), nullptr);
}

// ---- palette screens ----

class PaletteScreen : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so a palette depth does not leak into the tests
  // that follow.
  void TearDown() override { InitDisplayGlobals(24); }
};

TEST_F(PaletteScreen, TheSharedPaletteSurroundsACubeWithTheStaticColours) {
  InitDisplayGlobals(24);
  EXPECT_EQ(SharedPalette, nullptr);
  EXPECT_EQ(ClonePalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE))), nullptr);
  InitDisplayGlobals(8);
  ASSERT_NE(SharedPalette, nullptr);
  std::vector<TPaletteColor> colors = PaletteColors(SharedPalette);
  ASSERT_EQ(colors.size(), 256u);
  std::vector<TPaletteColor> statics = DefaultPaletteColors();
  auto same = [](TPaletteColor a, TPaletteColor b) { return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue; };
  // The 20 static colours are split: the first ten take entries 0 to 9, the last ten entries 246
  // to 255.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(same(colors[i], statics[i])) << i;
    EXPECT_TRUE(same(colors[246 + i], statics[10 + i])) << i;
  }
  // Entry 224 is 10 + 4 + 6 * 5 + 36 * 5, so its levels are 235, 255, 255. The next cube position
  // would be white, but the greys begin there instead. From 230 to 231 they step over 165, which
  // the cube already has.
  struct Entry {
    int Index;
    TPaletteColor Color;
  };
  // Cube entry 10 + r + 6 g + 36 b of the levels 55, 115, 165, 205, 235, 255; then the greys.
  const Entry entries[] = {{10, {55, 55, 55}},     {11, {115, 55, 55}},    {16, {55, 115, 55}},
                           {46, {55, 55, 115}},    {224, {235, 255, 255}}, {225, {135, 135, 135}},
                           {230, {160, 160, 160}}, {231, {170, 170, 170}}, {244, {245, 245, 245}},
                           {245, {255, 255, 254}}};
  for (const Entry& e : entries) EXPECT_TRUE(same(colors[e.Index], e.Color)) << e.Index;
  HPALETTE clone = ClonePalette(SharedPalette);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(PaletteColors(clone).size(), 256u);
  DeleteObject(clone);
}

TEST_F(PaletteScreen, TrueColourBitmapsAreDitheredToTheScreensPalette) {
  // A dark red (64, 0, 0) on the 20 colours of a 4-bit screen lies half way between black and
  // maroon (128, 0, 0), the only colours near it: the area becomes both in equal parts.
  InitDisplayGlobals(4);
  std::unique_ptr<TBitmap> dark(DibToBitmap(Picture24(16, 16, [](int, int) { return 0x400000u; })));
  std::unique_ptr<TBitmap> reduced(DitherBitmap(dark.get()));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->PixelFormat(), pf8bit);
  EXPECT_EQ(dark->PixelFormat(), pf24bit);
  int maroon = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      TColor c = reduced->Canvas()->Pixels(x, y);
      ASSERT_TRUE(c == AsColor(0x000000) || c == AsColor(0x800000)) << x << "," << y;
      maroon += c == AsColor(0x800000);
    }
  // Half of the 16 x 16 = 256 pixels is 128; counts from 120 to 136 pass.
  EXPECT_NEAR(maroon, 128, 8);

  // On an 8-bit screen the picture takes the shared palette: a colour of the palette stays exact.
  InitDisplayGlobals(8);
  // This is cube entry 10 + 0 + 6 * 1 + 36 * 2 = 88, so there is an exact match and no pixel may
  // differ.
  std::unique_ptr<TBitmap> cube(DibToBitmap(Picture24(3, 2, [](int, int) { return 0x3773A5u; })));  // 55, 115, 165
  std::unique_ptr<TBitmap> shown(DitherBitmap(cube.get()));
  ASSERT_TRUE(shown);
  EXPECT_EQ(PaletteColors(shown->Palette()).size(), 256u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shown->Canvas()->Pixels(x, y), AsColor(0x3773A5));
  TObject notABitmap;
  EXPECT_EQ(DitherBitmap(&notABitmap), nullptr);
  TBitmap empty;
  EXPECT_EQ(DitherBitmap(&empty), nullptr);
}

TEST_F(PaletteScreen, PicturesArePreparedForTheScreen) {
  InitDisplayGlobals(24);
  TBitmap* deep = DibToBitmap(Picture24(2, 2, [](int, int) { return Red; }));
  // Nothing needs converting, so the same object comes back and is deleted once. Otherwise the
  // result replaces the argument, which is why the calls below keep only what is returned.
  EXPECT_EQ(PrepareBitmapForDisplay(deep), deep);
  delete deep;
  TDibData palette = Picture24(2, 1, [](int, int) { return 0u; });
  palette.BitCount = 8;
  palette.Colors = {0x112233, 0x445566};
  // The stride is asked for after BitCount has changed, so the buffer has the size of 8-bit rows.
  // Both pixels start as index 0, and the next line gives the second one index 1.
  palette.Bits.assign(static_cast<size_t>(palette.Stride()), 0);
  palette.Row(0)[1] = 1;
  std::unique_ptr<TBitmap> shown(PrepareBitmapForDisplay(DibToBitmap(palette)));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->HandleType(), bmDDB);
  EXPECT_EQ(shown->Canvas()->Pixels(0, 0), AsColor(0x112233));
  EXPECT_EQ(shown->Canvas()->Pixels(1, 0), AsColor(0x445566));
  InitDisplayGlobals(4);
  std::unique_ptr<TBitmap> reduced(PrepareBitmapForDisplay(DibToBitmap(Picture24(2, 2, [](int, int) { return Red; }))));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->PixelFormat(), pf8bit);
  EXPECT_EQ(reduced->Canvas()->Pixels(1, 1), AsColor(Red));
}

// A picture whose screen copy would pass the largest bitmap the layer makes (1 GiB) cannot be
// shown: 16384 x 22000 pixels take 45 MB at one bit a pixel, and over 1 GiB at 24 or 32.
TEST_F(PaletteScreen, APictureTooLargeForTheScreensDepthIsNotShown) {
  InitDisplayGlobals(24);
  auto* huge = new TBitmap;
  huge->SetPixelFormat(pf1bit);
  huge->SetSize(16384, 22000);
  // If the one-bit original had failed to allocate, a null result below would say nothing about
  // the screen copy.
  ASSERT_FALSE(huge->Empty());
  const std::unique_ptr<TBitmap> shown(PrepareBitmapForDisplay(huge));
  EXPECT_EQ(shown.get(), nullptr);
}

TEST(ImageDrawingTest, PlaceholdersAndCursorsComeFromTheResources) {
  // The cursors are looked up through this global later on, so the screen exists before the
  // initialization runs.
  Screen = new TScreen(nullptr);
  HtmlSharedInitialization();
  EXPECT_EQ(ScreenColorBits, 24);
  EXPECT_EQ(SharedPalette, nullptr);
  ASSERT_TRUE(PendingImageBitmap && MissingImageBitmap && MissingImageMask && PendingImageStream);
  for (TBitmap* b : {PendingImageBitmap, MissingImageBitmap, MissingImageMask}) {
    EXPECT_EQ(b->Width(), 16);
    EXPECT_EQ(b->Height(), 16);
  }
  // A yellow tile with a black exclamation mark; its mask leaves out the corners only.
  TCanvas* missing = MissingImageBitmap->Canvas();
  EXPECT_EQ(missing->Pixels(7, 5), clBlack);
  EXPECT_EQ(missing->Pixels(7, 11), static_cast<TColor>(RGB(255, 230, 0)));
  EXPECT_EQ(missing->Pixels(3, 3), static_cast<TColor>(RGB(255, 230, 0)));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool corner = (x == 0 || x == 15) && (y == 0 || y == 15);
      EXPECT_EQ(MissingImageMask->Canvas()->Pixels(x, y), corner ? clWhite : clBlack) << x << "," << y;
    }
  for (int16_t cursor : {LinkCursor, UpDownCursor, UpOnlyCursor, DownOnlyCursor})
    EXPECT_NE(Screen->Cursors(cursor), Screen->Cursors(crDefault)) << cursor;
  // A second start replaces what the first made.
  HtmlSharedInitialization();
  FreeSharedImages();
  EXPECT_EQ(MissingImageBitmap, nullptr);
  EXPECT_EQ(PendingImageStream, nullptr);
  // The global is cleared as well, so that later tests don't find a pointer to a deleted screen.
  delete Screen;
  Screen = nullptr;
}

}  // namespace
