// Colour values, system colours, rectangle helpers and MulDiv.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/Gdi.h"

// Pins colour values, system brushes, rectangle arithmetic and MulDiv to fixed expected results.
// Nothing is drawn: the tests call the functions directly and compare return values and output
// structures. In the rectangle tests one result variable is overwritten from call to call, so each
// check must directly follow the call it belongs to. MulDiv runs from a table of operands and
// results.
TEST(GdiColors, SystemColoursCarryTheHighByteAndResolveFromTheClassicScheme) {
  // The values the system's data stores for its system colours.
  EXPECT_EQ(clBtnFace, -16777201);
  // As 32 bits this is 0xFF000012: the index 18 in the low byte under a high byte of 0xFF.
  EXPECT_EQ(clBtnText, -16777198);
  EXPECT_EQ(clWindow, -16777211);
  EXPECT_EQ(clWindowText, -16777208);
  EXPECT_EQ(clHighlight, -16777203);
  EXPECT_EQ(clHighlightText, -16777202);
  EXPECT_EQ(clBtnHighlight, -16777196);
  EXPECT_EQ(clBtnShadow, -16777200);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  // A high byte of 0x80 must resolve to the same colour as the 0xFF form.
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x80000000u | COLOR_BTNFACE)), RGB(212, 208, 200));
  EXPECT_EQ(ColorToRGB(clBtnShadow), RGB(128, 128, 128));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(ColorToRGB(clNavy), RGB(0, 0, 128));
  EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFFu);  // not a system colour: passed through
  // An unknown index gives 0, which is also black, so the result alone cannot reveal the failure.
  EXPECT_EQ(GetSysColor(99), 0u);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
}

TEST(GdiColors, SystemColourBrushesBelongToTheSystem) {
  HBRUSH brush = GetSysColorBrush(COLOR_INFOBK);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_INFOBK), brush);
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(brush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 225));
  // Deleting reports success, yet the handle must still name a brush afterwards.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
}

TEST(GdiColors, ColourValueMacros) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetRValue(0x030201), 1);
  EXPECT_EQ(GetGValue(0x030201), 2);
  EXPECT_EQ(GetBValue(0x030201), 3);
  EXPECT_EQ(PALETTEINDEX(140), 0x0100008Cu);
  EXPECT_EQ(PALETTERGB(1, 2, 3), 0x02030201u);
}

TEST(GdiRects, IntersectUnionSubtract) {
  // The rectangle named empty has height 5 but no width, which is enough to make it empty.
  const RECT a{0, 0, 4, 4}, b{2, 2, 6, 6}, far{10, 10, 12, 12}, empty{3, 3, 3, 8}, top{0, 0, 4, 1};
  RECT r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{2, 2, 4, 4}));
  // A failed intersection must overwrite the earlier result with zeros.
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_EQ(r, (RECT{0, 0, 0, 0}));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{0, 0, 6, 6}));
  EXPECT_TRUE(UnionRect(&r, &empty, &b));  // empty rectangles do not count
  EXPECT_EQ(r, b);
  EXPECT_TRUE(SubtractRect(&r, &a, &top));  // a whole side goes
  EXPECT_EQ(r, (RECT{0, 1, 4, 4}));
  EXPECT_TRUE(SubtractRect(&r, &a, &b));  // a corner cannot go: unchanged
  EXPECT_EQ(r, a);
  // The first rectangle lies wholly inside the second, so nothing remains.
  EXPECT_FALSE(SubtractRect(&r, &top, &a));
  EXPECT_TRUE(IsRectEmpty(&empty));
  EXPECT_FALSE(IsRectEmpty(&a));
}

TEST(GdiRects, PointsOnTheRightAndBottomEdgesAreOutside) {
  const RECT a{0, 0, 4, 4};
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_TRUE(PtInRect(&a, POINT{3, 3}));
  EXPECT_FALSE(PtInRect(&a, POINT{4, 3}));
  EXPECT_FALSE(PtInRect(&a, POINT{3, 4}));
  RECT r = a;
  // The negative dy shrinks the height: top 0 becomes 1 and bottom 4 becomes 3.
  InflateRect(&r, 1, -1);
  EXPECT_EQ(r, (RECT{-1, 1, 5, 3}));
  OffsetRect(&r, 2, 3);
  EXPECT_EQ(r, (RECT{1, 4, 7, 6}));
  SetRectEmpty(&r);
  const RECT zero{};
  EXPECT_TRUE(EqualRect(&r, &zero));
}

TEST(GdiMulDiv, RoundsHalvesAwayFromZeroAndReportsFailures) {
  struct TCase {
    int A, B, C, Expected;
  };
  // A result of -1 is ambiguous: a zero divisor and an overflow give it, but so does -2 * 1 / 3,
  // rounded from -0.67. The product needs more than 32 bits: (1 << 30) * 4 is 2^32, and dividing
  // by 8 gives 1 << 29.
  const TCase cases[] = {
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {7, 3, 2, 11},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {-2, 1, 3, -1},
      {5, 3, 0, -1},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, 1, INT_MIN},
      {1 << 30, 4, 8, 1 << 29},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {10, 600, 96, 63},
  };
  for (const TCase& c : cases) EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}
