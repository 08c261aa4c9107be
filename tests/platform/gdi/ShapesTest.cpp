// Lines, figures, frames and pixels against pictures worked out by hand ('#' = ink).
#include <gtest/gtest.h>

#include <cstring>

#include "GdiTestSupport.h"

namespace {

// Draws lines, figures, frames, patterns and paths on small DIB sections and compares the pixels
// with pictures written as text. A test fills the surface with a known colour, selects a pen or
// brush, draws, and reads one colour at a time as a mask. Together the tables fix the pixel rules:
// which end of a line is left out, how halves round, on which side a wide pen has its extra pixel,
// and how far a fill reaches. Pens and brushes made by a test are selected out of the DC before
// they are deleted.
constexpr COLORREF Ink = RGB(0, 0, 0);
constexpr COLORREF Paper = RGB(255, 255, 255);
// A third colour for the ground, so that pixels left untouched differ from both pen and brush, or
// from dash gaps painted in the background colour.
constexpr COLORREF Grey = RGB(128, 128, 128);

// Draws with a pen of `style` and `width` in Ink (brush: null) on a Paper DIB.
struct TPenCanvas : TTestDib {
  // Open to the tests so that one which selects another pen can put this one back before deleting
  // its own.
  HPEN Pen;
  TPenCanvas(int w, int h, int style = PS_SOLID, int width = 1) : TTestDib(w, h) {
    Fill(Paper);
    Pen = CreatePen(style, width, Ink);
    SelectObject(Dc(), Pen);
    SelectObject(Dc(), GetStockObject(NULL_BRUSH));
  }
  ~TPenCanvas() {
    // This body runs before the destructor of TTestDib, so the DC still exists and can let go of
    // the pen before it is deleted.
    SelectObject(Dc(), GetStockObject(BLACK_PEN));
    DeleteObject(Pen);
  }
};

}  // namespace

// From and To are the ends passed to MoveToEx and LineTo, W and H the size of the surface, and
// Expected its ink mask.
struct TLineCase {
  const char* Name;
  POINT From, To;
  int W, H;
  std::string Expected;
};

class GdiLines : public testing::TestWithParam<TLineCase> {};

TEST_P(GdiLines, EndPointExcludedAndTiesStayOnTheStartSide) {
  const TLineCase& c = GetParam();
  TPenCanvas canvas(c.W, c.H);
  MoveToEx(canvas.Dc(), c.From.x, c.From.y, nullptr);
  LineTo(canvas.Dc(), c.To.x, c.To.y);
  EXPECT_EQ(canvas.Mask(Ink), c.Expected);
  POINT pos;
  GetCurrentPositionEx(canvas.Dc(), &pos);
  // The current position becomes the end point although that pixel is not drawn. The next LineTo
  // starts there and draws it, so joined lines neither miss a pixel nor draw one twice.
  EXPECT_EQ(pos, c.To);
}

// ShallowBack runs from (4,2) to (0,0). At columns 4, 3, 2, 1 the exact rows are 2, 1.5, 1, 0.5,
// and the halves go towards the start, here downwards: 2, 2, 1, 1. It therefore covers other
// pixels than ShallowDown. Steep steps along rows: its columns 0, 0.33, 0.67 give 0, 0, 1. A line
// from a point to itself draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GdiLines,
    testing::Values(TLineCase{"Horizontal", {1, 1}, {5, 1}, 7, 3, Picture({".......", ".####..", "......."})},
                    TLineCase{"Leftward", {5, 1}, {1, 1}, 7, 3, Picture({".......", "..####.", "......."})},
                    TLineCase{"Vertical", {1, 0}, {1, 3}, 3, 4, Picture({".#.", ".#.", ".#.", "..."})},
                    TLineCase{"Diagonal", {0, 0}, {3, 3}, 4, 4, Picture({"#...", ".#..", "..#.", "...."})},
                    // Exact rows 0, 0.5, 1, 1.5: the halves round towards the start.
                    TLineCase{"ShallowDown", {0, 0}, {4, 2}, 5, 3, Picture({"##...", "..##.", "....."})},
                    TLineCase{"ShallowBack", {4, 2}, {0, 0}, 5, 3, Picture({".....", ".##..", "...##"})},
                    TLineCase{"Steep", {0, 0}, {1, 3}, 2, 4, Picture({"#.", "#.", ".#", ".."})},
                    TLineCase{"Point", {1, 1}, {1, 1}, 3, 3, Picture({"...", "...", "..."})}),
    [](const auto& info) { return info.param.Name; });

TEST(GdiPens, DottedLineGapsFollowTheBackgroundMode) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    TPenCanvas canvas(12, 1, PS_DOT);
    // Replaces the white ground of the canvas; the gaps are white in opaque mode and could not be
    // told from it otherwise.
    canvas.Fill(Grey);
    SetBkMode(canvas.Dc(), mode);
    SetBkColor(canvas.Dc(), Paper);
    MoveToEx(canvas.Dc(), 0, 0, nullptr);
    LineTo(canvas.Dc(), 12, 0);
    EXPECT_EQ(canvas.Mask(Ink), "###...###...");  // three on, three off
    // Opaque mode paints the gaps in the background colour, transparent mode leaves the grey that
    // was there. Either way they are the pixels between the dashes.
    EXPECT_EQ(canvas.Mask(mode == OPAQUE ? Paper : Grey), "...###...###");
  }
}

TEST(GdiPens, PolylineCarriesTheDashPatternAcrossCorners) {
  TPenCanvas canvas(3, 5, PS_DOT);
  SetBkMode(canvas.Dc(), TRANSPARENT);
  // The dash count runs on over the corner at (2,0). Had it restarted there, the second side would
  // begin with three inked pixels.
  const POINT points[] = {{0, 0}, {2, 0}, {2, 4}};
  Polyline(canvas.Dc(), points, 3);
  // (0,0) (1,0) (2,0) are the first three dots; (2,1) .. (2,3) the gap; (2,4) excluded.
  EXPECT_EQ(canvas.Mask(Ink), Picture({"###", "...", "...", "...", "..."}));
}

TEST(GdiPens, WideLinesAreCentredWithTheExtraPixelAbove) {
  TPenCanvas three(6, 7, PS_SOLID, 3);
  LOGBRUSH lb{BS_SOLID, Ink, 0};
  // Flat ends keep the ink to columns 1..4, those of the line itself; round ends would reach
  // beyond them.
  HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, &lb, 0, nullptr);
  SelectObject(three.Dc(), flat);
  MoveToEx(three.Dc(), 1, 3, nullptr);
  LineTo(three.Dc(), 5, 3);
  // Width 3 on row 3 covers rows 2 to 4, one on each side.
  EXPECT_EQ(three.Mask(Ink), Picture({"......", "......", ".####.", ".####.", ".####.", "......", "......"}));
  // The wide pen has to leave the DC before it is deleted, and the destructor of the canvas
  // expects a pen to swap out.
  SelectObject(three.Dc(), three.Pen);
  DeleteObject(flat);

  TPenCanvas two(6, 4, PS_SOLID, 2);
  LOGBRUSH lb2{BS_SOLID, Ink, 0};
  HPEN flat2 = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 2, &lb2, 0, nullptr);
  SelectObject(two.Dc(), flat2);
  MoveToEx(two.Dc(), 0, 2, nullptr);
  LineTo(two.Dc(), 6, 2);
  // An even width has no middle row: on row 2, width 2 takes rows 1 and 2, so the extra one lies
  // above.
  EXPECT_EQ(two.Mask(Ink), Picture({"......", "######", "######", "......"}));
  SelectObject(two.Dc(), two.Pen);
  DeleteObject(flat2);
}

TEST(GdiPens, BinaryRasterOperationsOnKnownBits) {
  // Pen pixel P and destination D as the 32-bit values in memory.
  constexpr COLORREF pen = RGB(0x0F, 0x33, 0x55);
  // In memory red sits in bits 16 to 23, so the pen RGB(0x0F, 0x33, 0x55) reads 0x000F3355. D has
  // a top byte of 0x12 so that an operation's effect on the unused byte shows as well.
  constexpr uint32_t P = 0x000F3355, D = 0x12C3A5F0;
  // The operations work on all 32 bits. R2_XORPEN gives 0x000F3355 ^ 0x12C3A5F0 = 0x12CC96A5, and
  // R2_NOTCOPYPEN sets the top byte to 0xFF. R2_WHITE is an exception to plain all ones: its top
  // byte is 0.
  const std::pair<int, uint32_t> table[] = {{R2_BLACK, 0x00000000},
                                            {R2_NOTMERGEPEN, ~(P | D)},
                                            {R2_MASKNOTPEN, ~P & D},
                                            {R2_NOTCOPYPEN, ~P},
                                            {R2_MASKPENNOT, P & ~D},
                                            {R2_NOT, ~D},
                                            {R2_XORPEN, P ^ D},
                                            {R2_NOTMASKPEN, ~(P & D)},
                                            {R2_MASKPEN, P & D},
                                            {R2_NOTXORPEN, ~(P ^ D)},
                                            {R2_NOP, D},
                                            {R2_MERGENOTPEN, ~P | D},
                                            {R2_COPYPEN, P},
                                            {R2_MERGEPENNOT, P | ~D},
                                            {R2_MERGEPEN, P | D},
                                            {R2_WHITE, 0x00FFFFFF}};
  for (auto [rop, expected] : table) {
    TTestDib dib(2, 1);
    // Written straight to memory, since a COLORREF passed to a fill has no place for the top byte
    // 0x12.
    std::memcpy(dib.Row(0), &D, 4);
    HPEN h = CreatePen(PS_SOLID, 1, pen);
    SelectObject(dib.Dc(), h);
    // The return value is the mode before the call, and a new DC starts with R2_COPYPEN.
    EXPECT_EQ(SetROP2(dib.Dc(), rop), R2_COPYPEN);
    MoveToEx(dib.Dc(), 0, 0, nullptr);
    // The end point is left out, so this line is the single pixel (0,0).
    LineTo(dib.Dc(), 1, 0);
    EXPECT_EQ(dib.Pixel32(0, 0), expected) << "rop " << rop;
    SelectObject(dib.Dc(), GetStockObject(BLACK_PEN));
    DeleteObject(h);
  }
}

// PenPixels and BrushPixels are separate masks of one drawing. A pixel in neither must still have
// the grey ground or another colour, which catches a fill that spills over or a gap between
// outline and fill.
struct TFigureCase {
  const char* Name;
  int Kind;  // 0 rectangle, 1 ellipse, 2 round rectangle
  RECT Box;
  int PenStyle;
  int PenWidth;
  int W, H;
  std::string PenPixels;    // '#' = pen colour
  std::string BrushPixels;  // '#' = brush colour
};

class GdiFigures : public testing::TestWithParam<TFigureCase> {};

TEST_P(GdiFigures, PenOutlinesAndBrushFills) {
  const TFigureCase& c = GetParam();
  TTestDib dib(c.W, c.H);
  dib.Fill(Grey);
  HPEN pen = CreatePen(c.PenStyle, c.PenWidth, Ink);
  HBRUSH brush = CreateSolidBrush(Paper);
  // For PS_NULL the stock null pen is selected and the created pen stays out of the DC; it is
  // still deleted below with the others.
  SelectObject(dib.Dc(), c.PenStyle == PS_NULL ? GetStockObject(NULL_PEN) : pen);
  SelectObject(dib.Dc(), brush);
  const RECT& b = c.Box;
  if (c.Kind == 0) Rectangle(dib.Dc(), b.left, b.top, b.right, b.bottom);
  if (c.Kind == 1) Ellipse(dib.Dc(), b.left, b.top, b.right, b.bottom);
  if (c.Kind == 2) RoundRect(dib.Dc(), b.left, b.top, b.right, b.bottom, 4, 4);
  EXPECT_EQ(dib.Mask(Ink), c.PenPixels);
  EXPECT_EQ(dib.Mask(Paper), c.BrushPixels);
  SelectObject(dib.Dc(), GetStockObject(BLACK_PEN));
  SelectObject(dib.Dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

// RectangleWidePen has its one-pixel outline on columns 2 and 6. Width 3 widens that to 1..3 and
// 5..7, which leaves column 4 for the brush. RectangleInsideFrame keeps its two pixels within the
// box: columns 1..2 and 4..5 of the box 1..5, with one pixel of fill at (3,3).
INSTANTIATE_TEST_SUITE_P(
    Cases, GdiFigures,
    testing::Values(
        // Rectangle (2,2)-(5,5): pen on columns 2 and 4, rows 2 and 4; one pixel of fill.
        TFigureCase{"RectangleOnePixelPen",
                    0,
                    {2, 2, 5, 5},
                    PS_SOLID,
                    1,
                    6,
                    6,
                    Picture({"......", "......", "..###.", "..#.#.", "..###.", "......"}),
                    Picture({"......", "......", "......", "...#..", "......", "......"})},
        // Without a pen the fill loses the right column and the bottom row.
        TFigureCase{"RectangleNullPen",
                    0,
                    {2, 2, 5, 5},
                    PS_NULL,
                    1,
                    6,
                    6,
                    Picture({"......", "......", "......", "......", "......", "......"}),
                    Picture({"......", "......", "..##..", "..##..", "......", "......"})},
        // Width 3 centred on the one-pixel outline: one pixel out, one pixel in.
        TFigureCase{"RectangleWidePen",
                    0,
                    {2, 2, 7, 7},
                    PS_SOLID,
                    3,
                    9,
                    9,
                    Picture({".........", ".#######.", ".#######.", ".#######.", ".###.###.", ".#######.", ".#######.",
                             ".#######.", "........."}),
                    Picture({".........", ".........", ".........", ".........", "....#....", ".........", ".........",
                             ".........", "........."})},
        TFigureCase{"RectangleInsideFrame",
                    0,
                    {1, 1, 6, 6},
                    PS_INSIDEFRAME,
                    2,
                    7,
                    7,
                    Picture({".......", ".#####.", ".#####.", ".##.##.", ".#####.", ".#####.", "......."}),
                    Picture({".......", ".......", ".......", "...#...", ".......", ".......", "......."})},
        // The ellipse touches its box at columns 0 and 9 and rows 0 and 9.
        TFigureCase{"Ellipse",
                    1,
                    {0, 0, 10, 10},
                    PS_SOLID,
                    1,
                    10,
                    10,
                    Picture({"...####...", ".##....##.", ".#......#.", "#........#", "#........#", "#........#",
                             "#........#", ".#......#.", ".##....##.", "...####..."}),
                    Picture({"..........", "...####...", "..######..", ".########.", ".########.", ".########.",
                             ".########.", "..######..", "...####...", ".........."})},
        TFigureCase{"RoundRect",
                    2,
                    {0, 0, 8, 6},
                    PS_SOLID,
                    1,
                    8,
                    6,
                    Picture({".######.", "#......#", "#......#", "#......#", "#......#", ".######."}),
                    Picture({"........", ".######.", ".######.", ".######.", ".######.", "........"})}),
    [](const auto& info) { return info.param.Name; });

TEST(GdiFigures, DashedRectangleOutlineRunsClockwise) {
  TPenCanvas canvas(5, 4, PS_DOT);
  SetBkMode(canvas.Dc(), TRANSPARENT);
  // The perimeter has 14 pixels. Numbers 0..2 are inked on the top side, and the gap 3..5 turns
  // the corner to (4,1). Then 6..8 ink (4,2), (4,3) and (3,3), 9..11 are a gap along the bottom,
  // and 12 and 13 ink (0,2) and (0,1).
  Rectangle(canvas.Dc(), 0, 0, 5, 4);
  // Perimeter order: top (0..4,0), right (4,1..3), bottom (3..0,3), left (0,2..1): 3 on, 3 off.
  EXPECT_EQ(canvas.Mask(Ink), Picture({"###..", "#....", "#...#", "...##"}));
}

struct TPolygonCase {
  const char* Name;
  int FillMode;
  std::string Expected;
};

class GdiPolygonFill : public testing::TestWithParam<TPolygonCase> {};

TEST_P(GdiPolygonFill, NestedSquaresOfTheSameTurn) {
  TTestDib dib(6, 6);
  dib.Fill(Paper);
  SelectObject(dib.Dc(), GetStockObject(NULL_PEN));
  SelectObject(dib.Dc(), GetStockObject(BLACK_BRUSH));
  SetPolyFillMode(dib.Dc(), GetParam().FillMode);
  // Both squares turn the same way, so a point in the inner one is enclosed twice. Two crossings
  // are even, which makes a hole in ALTERNATE mode; a winding count of two is not zero, which
  // fills it in WINDING mode.
  const POINT points[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {4, 2}, {4, 4}, {2, 4}};
  // Splits the eight points into two closed polygons of four each.
  const INT counts[] = {4, 4};
  PolyPolygon(dib.Dc(), points, counts, 2);
  // With a null pen the polygon still fills up to column 5 and row 5, unlike Rectangle, which
  // gives up its last column and row in that case.
  EXPECT_EQ(dib.Mask(Ink), GetParam().Expected);
  SelectObject(dib.Dc(), GetStockObject(BLACK_PEN));
  SelectObject(dib.Dc(), GetStockObject(WHITE_BRUSH));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GdiPolygonFill,
    testing::Values(
        TPolygonCase{"Alternate", ALTERNATE, Picture({"######", "######", "##..##", "##..##", "######", "######"})},
        TPolygonCase{"Winding", WINDING, Picture({"######", "######", "######", "######", "######", "######"})}),
    [](const auto& info) { return info.param.Name; });

TEST(GdiFigures, PolygonFillsPixelCentresInsideThenOutlines) {
  TTestDib dib(5, 5);
  dib.Fill(Grey);
  SelectObject(dib.Dc(), GetStockObject(NULL_PEN));
  SelectObject(dib.Dc(), GetStockObject(WHITE_BRUSH));
  const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  Polygon(dib.Dc(), triangle, 3);
  // Pixel (3,0) has its centre on the slanted edge: outside.
  EXPECT_EQ(dib.Mask(Paper), Picture({"###..", "##...", "#....", ".....", "....."}));
  SelectObject(dib.Dc(), GetStockObject(BLACK_PEN));
  // Clears the first triangle, so the second mask shows only the outline drawn by the next call.
  dib.Fill(Grey);
  Polygon(dib.Dc(), triangle, 3);
  // The outline covers the pixels of the corner points, so it reaches column 4 and row 4, where
  // the fill has nothing.
  EXPECT_EQ(dib.Mask(Ink), Picture({"#####", "#..#.", "#.#..", "##...", "#...."}));
}

TEST(GdiFigures, ArcRunsCounterClockwiseBetweenTheRadials) {
  TPenCanvas canvas(10, 10);
  // The last two points only give directions from the centre (5,5); the arc runs between the two
  // rays and need not pass through the points themselves.
  Arc(canvas.Dc(), 0, 0, 10, 10, 10, 5, 5, 0);  // from three o'clock to twelve
  EXPECT_EQ(canvas.Mask(Ink), Picture({".....##...", ".......##.", "........#.", ".........#", ".........#",
                                       "..........", "..........", "..........", "..........", ".........."}));
  TPenCanvas back(10, 10);
  SetArcDirection(back.Dc(), AD_CLOCKWISE);
  // Start and end are swapped together with the direction, so the same pixels are expected.
  // Swapping only one of the two would give the other three quarters.
  Arc(back.Dc(), 0, 0, 10, 10, 5, 0, 10, 5);  // the same quarter, clockwise
  EXPECT_EQ(back.Mask(Ink), canvas.Mask(Ink));
}

TEST(GdiFrames, FillFrameAndInvertRectangles) {
  TTestDib dib(5, 5);
  dib.Fill(Paper);
  const RECT frame{1, 1, 4, 4};
  FrameRect(dib.Dc(), &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.Mask(Ink), Picture({".....", ".###.", ".#.#.", ".###.", "....."}));
  const RECT invert{0, 0, 2, 5};
  // Inverts columns 0 and 1. In column 1 the three frame pixels turn white and the rest black,
  // while the frame's columns 2 and 3 stay as they were.
  InvertRect(dib.Dc(), &invert);
  EXPECT_EQ(dib.Mask(Ink), Picture({"##...", "#.##.", "#..#.", "#.##.", "##..."}));
  // A system colour index + 1 stands for that colour's brush.
  const RECT fill{4, 0, 5, 5};
  FillRect(dib.Dc(), &fill, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(dib.ColorAt(4, 2), GetSysColor(COLOR_BTNFACE));
  // Left equals right, so the rectangle has no width although it has two rows; nothing may be
  // painted.
  const RECT empty{3, 3, 3, 5};
  FillRect(dib.Dc(), &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.ColorAt(3, 4), Paper);
}

TEST(GdiFrames, FocusRectangleIsDottedAndUndoesItself) {
  TTestDib dib(6, 4);
  dib.Fill(Paper);
  const RECT r{0, 0, 6, 4};
  // Inverts the border pixels whose x + y is even: (0,0), (5,1), (0,2) and (1,3), for instance.
  // Since the pixels are inverted and not painted, a second call with the same rectangle brings
  // the ground back.
  DrawFocusRect(dib.Dc(), &r);
  EXPECT_EQ(dib.Mask(Ink), Picture({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
  DrawFocusRect(dib.Dc(), &r);
  EXPECT_EQ(dib.Mask(Ink), Picture({"......", "......", "......", "......"}));
}

TEST(GdiFrames, DrawEdgeUsesTheClassicColoursShadowsOwningTheCorners) {
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW),
                 hilite = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                 face = GetSysColor(COLOR_BTNFACE);
  struct TEdgeCase {
    UINT Edge;
    COLORREF OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
  };
  // The four colours are for the outer ring's top left and bottom right, then the inner ring's.
  // Raised and sunken edges place different system colours there, so a mix-up of the rings or
  // sides shows.
  for (const TEdgeCase& c :
       {TEdgeCase{EDGE_RAISED, light, dark, hilite, shadow}, TEdgeCase{EDGE_SUNKEN, shadow, hilite, dark, light}}) {
    TTestDib dib(6, 6);
    dib.Fill(Grey);
    RECT r{0, 0, 6, 6};
    // BF_MIDDLE fills what the two rings leave with the face colour, and BF_ADJUST shrinks the
    // rectangle to that part: 6 x 6 less two pixels on each side is (2,2)-(4,4).
    ASSERT_TRUE(DrawEdge(dib.Dc(), &r, c.Edge, BF_RECT | BF_MIDDLE | BF_ADJUST));
    EXPECT_EQ(dib.ColorAt(0, 0), c.OuterTopLeft);
    EXPECT_EQ(dib.ColorAt(4, 0), c.OuterTopLeft);
    EXPECT_EQ(dib.ColorAt(5, 0), c.OuterBottomRight);  // top-right corner
    EXPECT_EQ(dib.ColorAt(0, 5), c.OuterBottomRight);  // bottom-left corner
    EXPECT_EQ(dib.ColorAt(1, 1), c.InnerTopLeft);
    // The inner ring follows the same corner rule as the outer one: (4,1) and (1,4) take the
    // bottom right colour.
    EXPECT_EQ(dib.ColorAt(4, 1), c.InnerBottomRight);
    EXPECT_EQ(dib.ColorAt(1, 4), c.InnerBottomRight);
    EXPECT_EQ(dib.ColorAt(2, 2), face);
    EXPECT_EQ(dib.ColorAt(3, 3), face);
    EXPECT_EQ(r, (RECT{2, 2, 4, 4}));
  }
}

TEST(GdiPixels, SetPixelReportsTheColourStoredAndHonoursTheClip) {
  TTestDib grey(4, 1, 8);  // grey ramp: index i holds (i, i, i)
  // The palette has only greys, and 20 is nearest: its squared distance is 10² + 0 + 10² = 200,
  // against 203 for 19 or 21. The call returns the colour stored and not the one asked for.
  EXPECT_EQ(SetPixel(grey.Dc(), 1, 0, RGB(10, 20, 30)), RGB(20, 20, 20));
  EXPECT_EQ(grey.Index8(1, 0), 20);
  EXPECT_EQ(GetPixel(grey.Dc(), 1, 0), RGB(20, 20, 20));
  EXPECT_EQ(SetPixel(grey.Dc(), 4, 0, Ink), static_cast<COLORREF>(-1));
  EXPECT_EQ(GetPixel(grey.Dc(), -1, 0), static_cast<COLORREF>(CLR_INVALID));
  ExcludeClipRect(grey.Dc(), 2, 0, 3, 1);
  EXPECT_FALSE(SetPixelV(grey.Dc(), 2, 0, Paper));
  EXPECT_EQ(grey.Index8(2, 0), 0);
  // The pixel lies on the surface, but reading it through the DC obeys the clip as well, so its
  // index had to be read from memory above.
  EXPECT_EQ(GetPixel(grey.Dc(), 2, 0), static_cast<COLORREF>(CLR_INVALID));
}

TEST(GdiBrushes, HatchBackgroundFollowsTheBackgroundMode) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    TTestDib dib(10, 10);
    dib.Fill(Grey);
    SetBkMode(dib.Dc(), mode);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, Ink);
    const RECT r{0, 0, 10, 10};
    FillRect(dib.Dc(), &r, hatch);
    // The hatch repeats every 8 pixels, so its lines lie on rows and columns 0 and 8 of the 10 x
    // 10 surface.
    const std::string line = "##########", cross = "#.......#.";
    EXPECT_EQ(dib.Mask(Ink), Picture({line.c_str(), cross.c_str(), cross.c_str(), cross.c_str(), cross.c_str(),
                                      cross.c_str(), cross.c_str(), cross.c_str(), line.c_str(), cross.c_str()}));
    // (3,3) lies between the lines: opaque mode paints it in the background colour, here the white
    // of a new DC, and transparent mode leaves the grey.
    EXPECT_EQ(dib.ColorAt(3, 3), mode == OPAQUE ? Paper : Grey);
    DeleteObject(hatch);
  }
}

TEST(GdiBrushes, MonochromePatternPaintsTextAndBackgroundColoursFromTheBrushOrigin) {
  const BYTE bits[] = {0x40, 0, 0x80, 0};  // rows padded to 2 bytes: 0 1 / 1 0
  HBITMAP pattern = CreateBitmap(2, 2, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);  // the brush keeps its own copy
  TTestDib dib(4, 2);
  SetTextColor(dib.Dc(), RGB(255, 0, 0));
  SetBkColor(dib.Dc(), RGB(0, 0, 255));
  const RECT r{0, 0, 4, 2};
  FillRect(dib.Dc(), &r, brush);
  // A 1 bit takes the background colour and a 0 bit the text colour. The first pattern row, 0 1,
  // repeats as red, blue, red, blue, so blue is on columns 1 and 3.
  EXPECT_EQ(dib.Mask(RGB(0, 0, 255)), Picture({".#.#", "#.#."}));
  // Moves the origin one pixel right: column 0 now takes pattern column 1, and the two colours
  // change places in both rows.
  SetBrushOrgEx(dib.Dc(), 1, 0, nullptr);
  FillRect(dib.Dc(), &r, brush);
  EXPECT_EQ(dib.Mask(RGB(0, 0, 255)), Picture({"#.#.", ".#.#"}));
  DeleteObject(brush);
}

TEST(GdiPaths, StrokePathDrawsRecordedFiguresClosedAllRound) {
  TPenCanvas canvas(4, 3);
  HDC dc = canvas.Dc();
  ASSERT_TRUE(BeginPath(dc));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 3, 0);
  LineTo(dc, 3, 2);
  // Adds the line back to the first point. Each line leaves out its end pixel, but in a closed
  // figure the next line draws it as its start, so the ring has no gap.
  ASSERT_TRUE(CloseFigure(dc));
  ASSERT_TRUE(EndPath(dc));
  EXPECT_EQ(canvas.Mask(Ink), Picture({"....", "....", "...."}));  // nothing drawn yet
  ASSERT_TRUE(StrokePath(dc));
  // The closing line from (3,2) back to (0,0) steps through (2,1) and (1,1).
  EXPECT_EQ(canvas.Mask(Ink), Picture({"####", ".###", "...#"}));
  EXPECT_FALSE(StrokePath(dc));   // the path is used up
  EXPECT_FALSE(CloseFigure(dc));  // no path open
}

TEST(GdiPaths, WideClosedFigureHasSquareCornersLikeARectangle) {
  TPenCanvas canvas(7, 7);
  LOGBRUSH lb{BS_SOLID, Ink, 0};
  // The mitre join squares the corners. The flat end caps have no effect here, because a closed
  // figure has no ends.
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 2, &lb, 0, nullptr);
  SelectObject(canvas.Dc(), pen);
  BeginPath(canvas.Dc());
  MoveToEx(canvas.Dc(), 1, 1, nullptr);
  const POINT rest[] = {{5, 1}, {5, 5}, {1, 5}};
  // PolylineTo goes on from the current position (1,1), so three points give three sides;
  // CloseFigure supplies the left one.
  PolylineTo(canvas.Dc(), rest, 3);
  CloseFigure(canvas.Dc());
  EndPath(canvas.Dc());
  StrokePath(canvas.Dc());
  const std::string path = canvas.Mask(Ink);
  // A two-pixel side on coordinate 1 covers 0 and 1, and one on 5 covers 4 and 5, because the
  // extra pixel lies above or to the left.
  EXPECT_EQ(path, Picture({"######.", "######.", "##..##.", "##..##.", "######.", "######.", "......."}));
  // The same ring as Rectangle with a two-pixel pen on the box (1,1)-(6,6).
  TPenCanvas box(7, 7, PS_SOLID, 2);
  // Right and bottom are exclusive, so the box to (6,6) has its outline on columns and rows 1 and
  // 5, the coordinates of the path.
  Rectangle(box.Dc(), 1, 1, 6, 6);
  EXPECT_EQ(box.Mask(Ink), path);
  SelectObject(canvas.Dc(), canvas.Pen);
  DeleteObject(pen);
}
