/*
 * Paints borders, bevels and control frames into small white pictures and compares single pixels
 * with expected colours. The drawing calls take colours with red in the low byte, while the
 * picture's pixels read back with red in the high byte, so 0x0000FF drawn is expected as 0xFF0000.
 * System colours are turned into the picture's order before they are compared. Most tests run a
 * table of cases, each on a new picture, so nothing drawn by one case reaches the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "platform/gdi/Gdi.h"
#include "tests/html/CanvasPicture.h"
#include "tests/html/DocumentFakes.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;

int32_t AllSides(uint8_t style) { return PackSideBytes(style, style, style, style); }

TEST(BorderTest, OnePixelSolidBorderIsFourLines) {
  InitDisplayGlobals(24);
  TCanvasPicture p(12, 12);
  DrawBorder(p.Dc, RECT{0, 0, 10, 10}, RECT{1, 1, 9, 9}, SideValues(0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF),
             AllSides(bssSolid), clNone, false);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // Right and bottom edges are exclusive: the rectangle 0 to 10 inks column and row 9 last,
      // and columns and rows 10 and 11 must stay white.
      bool ring = x < 10 && y < 10 && (x == 0 || y == 0 || x == 9 || y == 9);
      EXPECT_EQ(p.Pixel(x, y), ring ? 0xFF0000u : White) << x << "," << y;
    }
}

TEST(BorderTest, DoubleBordersSplitInThirds) {
  struct Case {
    int Width;
    uint32_t Gap;
    const char* Row;  // the left band at mid height: B border colour, G gap colour, W untouched
  };
  // A width of 5 splits into 2 border, 1 gap and 2 border pixels, and 3 into one each. A width of
  // 2 has no room for a gap, and a width of 1 shows the gap colour alone. With clNone the gap
  // keeps what was there before. The last letter of each row is the first pixel inside the border.
  const Case cases[] = {
      {3, clNone, "BWBW"}, {3, 0x00FF00, "BGBW"}, {5, clNone, "BBWBBW"}, {2, clNone, "BBW"}, {1, 0x00FF00, "GW"}};
  for (const Case& c : cases) {
    TCanvasPicture p(20, 20);
    DrawBorder(p.Dc, RECT{0, 0, 20, 20}, RECT{c.Width, c.Width, 20 - c.Width, 20 - c.Width},
               SideValues(0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000), AllSides(bssDouble), c.Gap, false);
    std::string row;
    for (int x = 0; x <= c.Width; ++x) {
      uint32_t px = p.Pixel(x, 10);
      // A colour outside the three expected ones becomes '?', which no case contains, so it fails
      // the comparison.
      row += px == 0x0000FF ? 'B' : px == 0x00FF00 ? 'G' : px == White ? 'W' : '?';
    }
    EXPECT_EQ(row, c.Row) << c.Width;
  }
}

TEST(BorderTest, GrooveRidgeInsetAndOutsetShadeTheirSides) {
  struct Case {
    uint8_t Style;
    uint32_t LeftOuter, LeftInner, RightInner, RightOuter;
  };
  const uint32_t c = 0x808080, d = 0x606060;  // 128 at three quarters is 96
  // Groove and ridge halve the 4-pixel band and swap shades between the halves; inset and outset
  // keep one shade across it. The right side has the opposite shades of the left. Columns 0, 3, 16
  // and 19 are the outer and inner ends of the two bands.
  const Case cases[] = {
      {bssGroove, d, c, d, c}, {bssRidge, c, d, c, d}, {bssInset, d, d, c, c}, {bssOutset, c, c, d, d}};
  for (const Case& k : cases) {
    TCanvasPicture p(20, 20);
    DrawBorder(p.Dc, RECT{0, 0, 20, 20}, RECT{4, 4, 16, 16}, SideValues(c, c, c, c), AllSides(k.Style), clNone, false);
    EXPECT_EQ(p.Pixel(0, 10), k.LeftOuter) << int(k.Style);
    EXPECT_EQ(p.Pixel(3, 10), k.LeftInner) << int(k.Style);
    EXPECT_EQ(p.Pixel(16, 10), k.RightInner) << int(k.Style);
    EXPECT_EQ(p.Pixel(19, 10), k.RightOuter) << int(k.Style);
    EXPECT_EQ(p.Pixel(10, 10), White);
  }
}

TEST(BorderTest, DashedBordersLeaveGapsAlongTheirMiddle) {
  TCanvasPicture p(60, 60);
  DrawBorder(p.Dc, RECT{0, 0, 60, 60}, RECT{1, 1, 59, 59}, SideValues(0x000000, 0x000000, 0x000000, 0x000000),
             AllSides(bssDashed), clNone, false);
  int inked = 0, blank = 0;
  // Rows near the corners are left out, where the top and bottom borders meet this side. The
  // limits on the 50 pixels counted are loose, so no dash length is fixed here.
  for (int y = 5; y < 55; ++y) (p.Pixel(0, y) == 0 ? inked : blank)++;
  EXPECT_GT(inked, 10);
  EXPECT_GT(blank, 5);
  EXPECT_EQ(p.Pixel(30, 30), White);
}

TEST(BorderTest, DarkerColoursAndBevels) {
  EXPECT_EQ(DarkerColor(0xFFFFFF), 0xBFBFBFu);
  // Each channel is cut to three quarters (0x80 to 0x60, 0x40 to 0x30, 0x20 to 0x18) and the top
  // byte is dropped.
  EXPECT_EQ(DarkerColor(0x02804020), 0x603018u);
  uint32_t face = GetSysColor(COLOR_BTNFACE);
  // A symbolic system colour must be resolved to its real value before it is darkened.
  EXPECT_EQ(DarkerColor(static_cast<uint32_t>(clBtnFace)), DarkerColor(face));
  TCanvasPicture p(10, 10);
  // The far corner is inclusive here: the right side is column 8 and the bottom is row 8.
  DrawThinBevel(p.Dc, 1, 1, 8, 8, true, 0x000000, 0xFFFF00);
  EXPECT_EQ(p.Pixel(1, 4), 0x00FFFFu);  // light left side
  EXPECT_EQ(p.Pixel(4, 1), 0x00FFFFu);  // light top side
  EXPECT_EQ(p.Pixel(8, 4), 0u);         // dark right side
  EXPECT_EQ(p.Pixel(4, 8), 0u);         // dark bottom side
  EXPECT_EQ(p.Pixel(4, 4), White);
}

// 0xRRGGBB of a system colour.
uint32_t System(int index) {
  uint32_t c = GetSysColor(index);
  // Swaps the red and blue bytes and leaves green in place: 0x123456 becomes 0x563412.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST(BorderTest, FormControlFramesAsPrinted) {
  InitDisplayGlobals(24);
  const uint32_t face = System(COLOR_BTNFACE), shadow = System(COLOR_BTNSHADOW), silver = 0xC0C0C0, yellow = 0xFFFF00;
  struct Case {
    const char* Name;
    bool Raised, ButtonFace, Monochrome;
    int DeviceBits;
    uint32_t LeftTop, RightBottom, Inside;
  };
  // Black needs both the request and a one-bit device; a 32-bit device keeps its shaded frame. The
  // monochrome frame also ignores the button face and fills with the colour passed in.
  const Case cases[] = {
      {"raised button", true, true, false, 32, silver, shadow, face},
      {"sunken edit", false, false, false, 32, shadow, silver, yellow},
      {"monochrome asked of a colour device", true, true, true, 32, silver, shadow, face},
      {"monochrome device", true, true, true, 1, 0x000000, 0x000000, yellow},
  };
  for (const Case& c : cases) {
    // The bit depth does not reduce the picture's own colours: yellow still reads back as yellow
    // at one bit.
    TCanvasPicture p(12, 12, White, c.DeviceBits);
    // Colours are 0x00BBGGRR: yellow is red and green.
    DrawFormControlFrame(p.Dc, 1, 1, 11, 11, 0x00FFFF, c.ButtonFace, c.Monochrome, c.Raised);
    EXPECT_EQ(p.Pixel(1, 6), c.LeftTop) << c.Name;
    EXPECT_EQ(p.Pixel(6, 1), c.LeftTop) << c.Name;
    EXPECT_EQ(p.Pixel(10, 6), c.RightBottom) << c.Name;
    EXPECT_EQ(p.Pixel(6, 10), c.RightBottom) << c.Name;
    EXPECT_EQ(p.Pixel(5, 5), c.Inside) << c.Name;
  }
  // The one-pixel monochrome frame is the ring of columns 1 and 10 and rows 1 and 10.
  TCanvasPicture p(12, 12, White, 1);
  DrawFormControlFrame(p.Dc, 1, 1, 11, 11, 0x00FFFF, false, true, false);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool outside = x == 0 || y == 0 || x == 11 || y == 11, ring = x == 1 || x == 10 || y == 1 || y == 10;
      EXPECT_EQ(p.Pixel(x, y), outside ? White : ring ? 0u : yellow) << x << "," << y;
    }
}

TEST(BorderTest, DocumentBevelsTakeTheDocumentsColours) {
  InitDisplayGlobals(24);
  const uint32_t shadow = System(COLOR_BTNSHADOW), highlight = System(COLOR_BTNHIGHLIGHT), silver = 0xC0C0C0;
  struct Case {
    const char* Name;
    TFakeDocument Document;
    int DeviceBits;
    uint32_t Light, Dark;
  };
  // The light side takes the system highlight only for the grey page on screen; a white page, the
  // window colour or printing gives silver. Black again needs both the flag and a one-bit device.
  const Case cases[] = {
      {"white page", {false, 0xFFFFFF, false}, 32, silver, shadow},
      {"grey page", {false, 0x808080, false}, 32, highlight, shadow},
      {"page in the window colour", {false, static_cast<uint32_t>(clWindow), false}, 32, silver, shadow},
      {"printing a grey page", {true, 0x808080, false}, 32, silver, shadow},
      {"black on a monochrome printer", {true, 0x808080, true}, 1, 0x000000, 0x000000},
      {"black asked of a colour printer", {true, 0x808080, true}, 32, silver, shadow},
  };
  for (Case c : cases) {
    TCanvasPicture p(10, 10, White, c.DeviceBits);
    DrawDocumentBevel(c.Document.AsDocument(), p.Dc, 1, 1, 8, 8, 1, true);
    EXPECT_EQ(p.Pixel(1, 4), c.Light) << c.Name;  // left
    EXPECT_EQ(p.Pixel(4, 1), c.Light) << c.Name;  // top
    EXPECT_EQ(p.Pixel(8, 4), c.Dark) << c.Name;   // right
    EXPECT_EQ(p.Pixel(4, 8), c.Dark) << c.Name;   // bottom
    EXPECT_EQ(p.Pixel(4, 4), White) << c.Name;
  }
  // Sunken: the colours change sides.
  TFakeDocument page;
  TCanvasPicture p(10, 10);
  // The default fake document gives the same pair as the white page, silver and shadow.
  DrawDocumentBevel(page.AsDocument(), p.Dc, 1, 1, 8, 8, 1, false);
  EXPECT_EQ(p.Pixel(1, 4), shadow);
  EXPECT_EQ(p.Pixel(8, 4), silver);
}

}  // namespace
