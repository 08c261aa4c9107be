/*
 * Draws borders and bevels into a small bitmap in memory and checks single pixels of the result. A
 * test makes a white picture, hands its context to DrawBorder or DrawThinBevel and reads the
 * bitmap's own memory back, so pixels that should stay untouched are checked as white. Colours go
 * in with red in the low byte (0x0000FF is red) but are read back as 0xRRGGBB, so red and blue
 * change places between the arguments and the expected values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "html/HtmlStyles.h"
#include "platform/gdi/Gdi.h"

namespace {

// A white 32-bit picture in a memory context; pixels read as 0xRRGGBB.
class TCanvasPicture {
 public:
  TCanvasPicture(int w, int h) : W(w), H(h) {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The negative height stores the top row first, and 32-bit rows have no padding, so Pixel can
    // find (x, y) at y * W + x.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint32_t*>(bits);
    std::memset(Bits, 0xFF, static_cast<size_t>(w) * h * 4);
    Old = SelectObject(Dc, Bitmap);
  }
  ~TCanvasPicture() {
    // The first object goes back before the deletes, because GDI does not delete a bitmap that is
    // still selected into a context.
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  uint32_t Pixel(int x, int y) const { return Bits[y * W + x] & 0xFFFFFF; }
  HDC Dc;
  int W, H;

 private:
  HBITMAP Bitmap;
  HGDIOBJ Old;
  uint32_t* Bits;
};

constexpr uint32_t White = 0xFFFFFF;

int32_t AllSides(uint8_t style) { return PackSideBytes(style, style, style, style); }

TEST(BorderTest, OnePixelSolidBorderIsFourLines) {
  InitDisplayGlobals(24);
  TCanvasPicture p(12, 12);
  // Right and bottom edges are exclusive: 0 to 10 outside and 1 to 9 inside leave a ring on pixels
  // 0 and 9. The picture is 12 wide, so drawing past the rectangle would show in columns and rows
  // 10 and 11.
  DrawBorder(p.Dc, RECT{0, 0, 10, 10}, RECT{1, 1, 9, 9}, SideValues(0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF),
             AllSides(bssSolid), clNone, false);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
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
  // Width 3 splits 1-1-1 and width 5 splits 2-1-2; width 2 has no room for a gap, and width 1
  // shows the gap colour alone. With clNone the gap keeps the white below it.
  const Case cases[] = {
      {3, clNone, "BWBW"}, {3, 0x00FF00, "BGBW"}, {5, clNone, "BBWBBW"}, {2, clNone, "BBW"}, {1, 0x00FF00, "GW"}};
  for (const Case& c : cases) {
    TCanvasPicture p(20, 20);
    DrawBorder(p.Dc, RECT{0, 0, 20, 20}, RECT{c.Width, c.Width, 20 - c.Width, 20 - c.Width},
               SideValues(0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000), AllSides(bssDouble), c.Gap, false);
    std::string row;
    // Runs to c.Width inclusive, so the last letter is the first pixel inside the border and must
    // still be white.
    for (int x = 0; x <= c.Width; ++x) {
      uint32_t px = p.Pixel(x, 10);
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
  const Case cases[] = {
      {bssGroove, d, c, d, c}, {bssRidge, c, d, c, d}, {bssInset, d, d, c, c}, {bssOutset, c, c, d, d}};
  for (const Case& k : cases) {
    TCanvasPicture p(20, 20);
    DrawBorder(p.Dc, RECT{0, 0, 20, 20}, RECT{4, 4, 16, 16}, SideValues(c, c, c, c), AllSides(k.Style), clNone, false);
    // The band is 4 pixels wide, so x = 0 and x = 3 fall in the outer and inner halves on the
    // left, 19 and 16 on the right.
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
  // Takes 50 pixels of the left side, clear of the corners. The limits are loose, so the exact
  // dash length is not fixed here.
  for (int y = 5; y < 55; ++y) (p.Pixel(0, y) == 0 ? inked : blank)++;
  EXPECT_GT(inked, 10);
  EXPECT_GT(blank, 5);
  EXPECT_EQ(p.Pixel(30, 30), White);
}

TEST(BorderTest, DarkerColoursAndBevels) {
  EXPECT_EQ(DarkerColor(0xFFFFFF), 0xBFBFBFu);
  // The top byte is dropped and each channel is scaled alone: 0x80 to 0x60, 0x40 to 0x30, 0x20 to
  // 0x18.
  EXPECT_EQ(DarkerColor(0x02804020), 0x603018u);
  uint32_t face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(DarkerColor(static_cast<uint32_t>(clBtnFace)), DarkerColor(face));
  TCanvasPicture p(10, 10);
  // Unlike the rectangles of DrawBorder, the right and bottom coordinates here are drawn on: the
  // dark sides lie at 8.
  DrawThinBevel(p.Dc, 1, 1, 8, 8, true, 0x000000, 0xFFFF00);
  EXPECT_EQ(p.Pixel(1, 4), 0x00FFFFu);  // light left side
  EXPECT_EQ(p.Pixel(4, 1), 0x00FFFFu);  // light top side
  EXPECT_EQ(p.Pixel(8, 4), 0u);         // dark right side
  EXPECT_EQ(p.Pixel(4, 8), 0u);         // dark bottom side
  EXPECT_EQ(p.Pixel(4, 4), White);
}

}  // namespace
