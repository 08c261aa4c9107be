// Regions: combinations in normal form, RGNDATA round trips, shaped regions and painting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/Region.h"
#include "tests/AllocationCount.h"

namespace {

// Checks region arithmetic by breaking regions into rectangles and comparing them with lists
// written by hand. The lists can be compared exactly because results are kept in one normal form:
// bands from top to bottom, spans from left to right within a band, touching pieces merged.
// Regions are read back through GetRegionData or probed point by point, and one test works on
// gdi::TRegionShape directly to count heap requests. The rest covers building regions from
// RGNDATA, from figures, and painting them through a DC.
std::vector<RECT> RectsOf(HRGN region) {
  // A null buffer asks only for the size needed; the second call must then report that same size
  // as written.
  const DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<uint8_t> memory(size);
  auto* data = reinterpret_cast<RGNDATA*>(memory.data());
  EXPECT_EQ(GetRegionData(region, size, data), size);
  std::vector<RECT> rects(data->rdh.nCount);
  std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
  return rects;
}

}  // namespace

// Result is the kind of region that CombineRgn returns, and Rects the expected pieces in band
// order, so a correct area cut up differently still fails.
struct TCombineCase {
  const char* Name;
  int Mode;
  int Result;
  std::vector<RECT> Rects;
};

class GdiCombineRgn : public testing::TestWithParam<TCombineCase> {};

TEST_P(GdiCombineRgn, OverlappingSquares) {
  // CombineRgn writes into a region that exists already, so `out` is made empty beforehand.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), out = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(out, a, b, GetParam().Mode), GetParam().Result);
  EXPECT_EQ(RectsOf(out), GetParam().Rects);
  for (HRGN r : {a, b, out}) DeleteObject(r);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GdiCombineRgn,
    testing::Values(TCombineCase{"And", RGN_AND, SIMPLEREGION, {{2, 2, 4, 4}}},
                    TCombineCase{"Or", RGN_OR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
                    TCombineCase{
                        "Xor", RGN_XOR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
                    TCombineCase{"Diff", RGN_DIFF, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}}},
                    TCombineCase{"Copy", RGN_COPY, SIMPLEREGION, {{0, 0, 4, 4}}}),
    [](const auto& info) { return info.param.Name; });

TEST(GdiRegions, ResultsAreKeptInNormalForm) {
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  HRGN left = CreateRectRgn(0, 0, 2, 2), right = CreateRectRgn(2, 0, 4, 2);
  EXPECT_EQ(CombineRgn(out, left, right, RGN_OR), SIMPLEREGION);  // touching pieces merge
  EXPECT_EQ(RectsOf(out), (std::vector<RECT>{{0, 0, 4, 2}}));
  HRGN upper = CreateRectRgn(0, 0, 2, 1), lower = CreateRectRgn(0, 1, 2, 2);
  EXPECT_EQ(CombineRgn(out, upper, lower, RGN_OR), SIMPLEREGION);  // equal bands merge
  HRGN far = CreateRectRgn(10, 10, 12, 12);
  EXPECT_EQ(CombineRgn(out, left, far, RGN_AND), NULLREGION);
  // Starts with other values so that the zeros expected below must have been written by GetRgnBox.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);
  EXPECT_EQ(box, (RECT{0, 0, 0, 0}));
  // Corners given in reverse are put in order, so (5,5)-(0,0) is the same region as (0,0)-(5,5)
  // and not an empty one.
  HRGN swapped = CreateRectRgn(5, 5, 0, 0);
  EXPECT_EQ(GetRgnBox(swapped, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 5, 5}));
  // A mode that combines two sources fails when the second one is null.
  EXPECT_EQ(CombineRgn(out, left, nullptr, RGN_AND), ERROR);
  for (HRGN r : {out, left, right, upper, lower, far, swapped}) DeleteObject(r);
}

// Placing and painting a control combines a dozen shapes of one rectangle or a few bands (a child
// cut from its parent, an update area clipped); in the program every heap block passes the leak
// tracker. Such shapes, and combining them, ask for no block: a shape holds three bands of two
// spans itself. Beyond that a result holds one block for its bands, or one for a band's spans,
// and a copy of it as many; moving it, testing a point or a rectangle against it ask for none.
TEST(GdiRegions, CombiningAFewBandsAsksTheHeapForNothing) {
  using gdi::TRegionShape;
  // Joins the rectangles one by one onto an empty shape, so the operands are in normal form too,
  // whatever order the case lists them in.
  auto shape = [](const std::vector<RECT>& rects) {
    TRegionShape s;
    for (const RECT& r : rects) s = TRegionShape::Combine(s, TRegionShape(r), RGN_OR);
    return s;
  };
  const std::vector<RECT> parent{{0, 0, 100, 50}}, child{{10, 10, 30, 20}};
  // Parent minus child: the strip above, the pieces left and right of the hole, and the strip
  // below. That is three bands with at most two spans, which just fits inside a shape without a
  // heap block.
  const std::vector<RECT> cut{{0, 0, 100, 10}, {0, 10, 10, 20}, {30, 10, 100, 20}, {0, 20, 100, 50}};
  const RECT corner{0, 0, 6, 6};
  // Blocks is the heap requests expected for the combination, and again for one copy of it. "four
  // bands" has rows 0..5, 5..10, 10..15 and 20..30, one band beyond what a shape holds itself, so
  // it costs one block; "three spans in a band" goes one span beyond and costs one too.
  struct TCase {
    const char* Name;
    std::vector<RECT> A, B;
    int Mode;
    std::vector<RECT> Result;
    bool MeetsCorner;
    size_t Blocks;
  } const cases[] = {
      {"a child within its parent", parent, child, RGN_AND, child, false, 0},
      {"apart", child, {{40, 0, 50, 5}}, RGN_AND, {}, false, 0},
      {"a child cut from its parent", parent, child, RGN_DIFF, cut, true, 0},
      {"the cut clipped again",
       cut,
       {{5, 5, 50, 40}},
       RGN_AND,
       {{5, 5, 50, 10}, {5, 10, 10, 20}, {30, 10, 50, 20}, {5, 20, 50, 40}},
       true,
       0},
      {"the hole filled", cut, child, RGN_OR, parent, true, 0},
      {"side by side", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, RGN_OR, {{0, 0, 20, 10}}, true, 0},
      {"overlapping squares",
       {{0, 0, 4, 4}},
       {{2, 2, 6, 6}},
       RGN_XOR,
       {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}},
       true,
       0},
      {"four bands",
       {{0, 0, 10, 10}, {20, 5, 30, 15}},
       {{0, 20, 10, 30}},
       RGN_OR,
       {{0, 0, 10, 5}, {0, 5, 10, 10}, {20, 5, 30, 10}, {20, 10, 30, 15}, {0, 20, 10, 30}},
       true,
       1},
      {"three spans in a band",
       {{0, 0, 10, 10}},
       {{20, 0, 30, 10}, {40, 0, 50, 10}},
       RGN_OR,
       {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}},
       true,
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRegionShape a = shape(c.A), b = shape(c.B);
    // The top left pixel of the first rectangle must be inside the result. For an empty result the
    // point (-1,-1) is probed instead, and must be outside.
    const POINT first = c.Result.empty() ? POINT{-1, -1} : POINT{c.Result.front().left, c.Result.front().top};
    size_t combining = 0, using_ = 0;
    std::vector<RECT> result, copied;
    bool contains = false, meets = false;
    {
      // Counting starts after the operands are built, so the blocks that `a` and `b` may hold do
      // not enter the figures.
      TAllocationCount count;
      TRegionShape r = TRegionShape::Combine(a, b, c.Mode);
      combining = count.Requests();
      const TRegionShape copy = r;
      r.Offset(3, 4);
      // Moves the shape back by the same amount, so its rectangles can still be compared with the
      // expected list.
      r.Offset(-3, -4);
      contains = r.Contains(first.x, first.y);
      meets = r.Intersects(corner);
      // Read before Rects() is called, because the vectors it returns ask the heap for memory
      // themselves.
      using_ = count.Requests() - combining;
      result = r.Rects();
      copied = copy.Rects();
    }
    EXPECT_EQ(combining, c.Blocks);
    EXPECT_EQ(using_, c.Blocks) << "the copy's blocks, and nothing else";
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(copied, c.Result);
    EXPECT_EQ(contains, !c.Result.empty());
    EXPECT_EQ(meets, c.MeetsCorner);
  }
}

TEST(GdiRegions, RegionDataRoundTripsAndTransforms) {
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), x = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(x, a, b, RGN_XOR);
  const DWORD size = GetRegionData(x, 0, nullptr);
  // A header of 32 bytes and four rectangles of 16 bytes, 96 in all.
  EXPECT_EQ(size, 32u + 4 * 16);
  std::vector<uint8_t> memory(size);
  auto* data = reinterpret_cast<RGNDATA*>(memory.data());
  // One byte too few gives 0 and not a shortened list.
  EXPECT_EQ(GetRegionData(x, size - 1, data), 0u);
  ASSERT_EQ(GetRegionData(x, size, data), size);
  EXPECT_EQ(data->rdh.dwSize, 32u);
  EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
  EXPECT_EQ(data->rdh.nCount, 4u);
  EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 6, 6}));
  HRGN back = ExtCreateRegion(nullptr, size, data);
  EXPECT_TRUE(EqualRgn(back, x));
  // Scale by 2 and move right by 1.
  XFORM xf;
  xf.eM11 = 2;
  xf.eM22 = 2;
  xf.eDx = 1;
  HRGN scaled = ExtCreateRegion(&xf, size, data);
  // The first rectangle (0,0)-(4,2) becomes x from 0 * 2 + 1 = 1 to 4 * 2 + 1 = 9 and y from 0 to
  // 4.
  EXPECT_EQ(RectsOf(scaled).front(), (RECT{1, 0, 9, 4}));
  // A count that the given size cannot hold, another type, a rotation: refused.
  data->rdh.nCount = 5;
  // Five rectangles would need 32 + 5 * 16 = 112 bytes, and only 96 are given.
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  data->rdh.nCount = 4;
  data->rdh.dwSize = size + 16;  // a header said to be longer than the data
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  // Each field is put back before the next one is spoiled, so a refusal has a single cause.
  data->rdh.dwSize = 32;
  data->rdh.iType = 2;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  data->rdh.iType = RDH_RECTANGLES;
  xf.eM12 = 1;
  EXPECT_EQ(ExtCreateRegion(&xf, size, data), nullptr);
  for (HRGN r : {a, b, x, back, scaled}) DeleteObject(r);
}

// A mask's region: one rectangle per row of a tall window, rows alternately 0..10 and 5..20 wide,
// given bottom row first. The region covers each row's own pixels, and 20,000 rows are made at once
// (joining them one by one walked every band made so far for each new row).
TEST(GdiRegions, ManyRectanglesMakeOneRegionQuickly) {
  const int rows = 20000;
  std::vector<uint8_t> memory(sizeof(RGNDATAHEADER) + rows * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(memory.data());
  data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, rows, 0, RECT{0, 0, 20, rows}};
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  for (int i = 0; i < rows; ++i) {
    const int y = rows - 1 - i;
    rects[i] = y % 2 ? RECT{5, y, 20, y + 1} : RECT{0, y, 10, y + 1};
  }
  const auto start = std::chrono::steady_clock::now();
  // Only this call is timed; filling the buffer and probing the result stay outside the
  // measurement.
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(memory.size()), data);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_NE(region, nullptr);
  EXPECT_LT(took, std::chrono::seconds(5));
  struct TProbe {
    int X, Y;
    bool In;
  };
  // The probes sit on both sides of the edges, since right and bottom are exclusive: (9,0) is in
  // and (10,0) out. The last row, 19999, is odd and begins at column 5, so its column 0 is out,
  // while row 19998 holds column 0.
  for (const TProbe& p : {TProbe{0, 0, true}, TProbe{9, 0, true}, TProbe{10, 0, false}, TProbe{4, 1, false},
                          TProbe{5, 1, true}, TProbe{19, 1, true}, TProbe{0, rows - 2, true},
                          TProbe{19, rows - 1, true}, TProbe{0, rows - 1, false}, TProbe{5, rows, false}})
    EXPECT_EQ(PtInRegion(region, p.X, p.Y) != 0, p.In) << p.X << "," << p.Y;
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box, (RECT{0, 0, 20, rows}));
  DeleteObject(region);
  // Rectangles that overlap across bands, one drawn backwards, are joined as well.
  const RECT loose[] = {{0, 0, 10, 10}, {15, 15, 5, 5}};
  // Reuses the buffer. The header still carries the bounds of the tall window, yet the joined
  // region must follow the two rectangles. The second one, (15,15)-(5,5), counts as (5,5)-(15,15).
  std::memcpy(data->Buffer, loose, sizeof loose);
  data->rdh.nCount = 2;
  HRGN joined = ExtCreateRegion(nullptr, static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof loose), data);
  ASSERT_NE(joined, nullptr);
  // (12,2) and (2,12) lie within the bounding box of the pair but in neither square, so a region
  // that merely took the bounds would fail.
  for (const TProbe& p : {TProbe{9, 9, true}, TProbe{14, 14, true}, TProbe{12, 2, false}, TProbe{2, 12, false}})
    EXPECT_EQ(PtInRegion(joined, p.X, p.Y) != 0, p.In) << p.X << "," << p.Y;
  DeleteObject(joined);
}

TEST(GdiRegions, ShapedRegionsCoverTheSamePixelsAsTheFigures) {
  HRGN ellipse = CreateEllipticRgn(0, 0, 10, 10);
  // The top row of this ellipse spans columns 3 to 6, so column 3 is the first one in and column 2
  // is out.
  EXPECT_TRUE(PtInRegion(ellipse, 3, 0));
  EXPECT_FALSE(PtInRegion(ellipse, 2, 0));
  EXPECT_TRUE(PtInRegion(ellipse, 0, 4));
  EXPECT_TRUE(PtInRegion(ellipse, 9, 5));
  EXPECT_FALSE(PtInRegion(ellipse, 10, 5));
  RECT box;
  EXPECT_EQ(GetRgnBox(ellipse, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
  const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  HRGN polygon = CreatePolygonRgn(triangle, 3, ALTERNATE);
  // A pixel belongs when its centre is inside. For (2,0) the centre (2.5,0.5) has the sum 3, below
  // the slanted edge's 4; for (3,0) the sum is exactly 4, on the edge and so outside. That is why
  // the bounds end at 3.
  EXPECT_TRUE(PtInRegion(polygon, 2, 0));
  EXPECT_FALSE(PtInRegion(polygon, 3, 0));
  EXPECT_EQ(GetRgnBox(polygon, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 3, 3}));
  HRGN round = CreateRoundRectRgn(0, 0, 8, 6, 4, 4);
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_TRUE(PtInRegion(round, 1, 0));
  EXPECT_TRUE(PtInRegion(round, 0, 1));
  EXPECT_FALSE(PtInRegion(round, 7, 5));
  // `outside` overlaps the bounding box in one pixel, (7,5), the rounded-off corner. A test
  // against the bounds alone would wrongly report a hit; `corner` is the covered pixel diagonally
  // next to it.
  const RECT corner{6, 4, 7, 5}, outside{7, 5, 9, 9};
  EXPECT_TRUE(RectInRegion(round, &corner));
  EXPECT_FALSE(RectInRegion(round, &outside));
  // The region is moved in place: the pixel that was at (1,0) is now found at (11,0).
  EXPECT_EQ(OffsetRgn(round, 10, 0), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(round, 11, 0));
  EXPECT_TRUE(SetRectRgn(round, 1, 2, 3, 4));
  EXPECT_EQ(RectsOf(round), (std::vector<RECT>{{1, 2, 3, 4}}));
  for (HRGN r : {ellipse, polygon, round}) DeleteObject(r);
}

TEST(GdiRegions, PaintingRegionsInLogicalUnits) {
  TTestDib dib(6, 6);
  dib.Fill(RGB(255, 255, 255));
  HRGN square = CreateRectRgn(0, 0, 4, 4);
  SetViewportOrgEx(dib.Dc(), 1, 1, nullptr);  // logical (0, 0) is pixel (1, 1)
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FrameRgn(dib.Dc(), square, black, 1, 1));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
  // Flips all sixteen pixels of the square: the black ring turns white and the white 2 x 2 middle
  // turns black.
  EXPECT_TRUE(InvertRgn(dib.Dc(), square));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"......", "......", "..##..", "..##..", "......", "......"}));
  SelectObject(dib.Dc(), black);
  // PaintRgn takes the brush selected in the DC, FillRgn the one passed to it. The empty picture
  // afterwards shows that the white fill reached every black pixel.
  EXPECT_TRUE(PaintRgn(dib.Dc(), square));
  EXPECT_TRUE(FillRgn(dib.Dc(), square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"......", "......", "......", "......", "......", "......"}));
  DeleteObject(square);
}
