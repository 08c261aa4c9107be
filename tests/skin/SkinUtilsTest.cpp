#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "skin/skUtils.h"

namespace {

// Every pixel of the source tells where it came from: red = 40 x, green = 40 y.
TColor Origin(int32_t x, int32_t y) { return static_cast<TColor>(x * 40 | (y * 40) << 8); }

void MakeSource(TBitmap& source, int32_t width, int32_t height) {
  source.SetPixelFormat(pf24bit);
  source.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) source.Canvas()->SetPixels(x, y, Origin(x, y));
}

// Checks that pixel (x, y) of dest came from (mapX[x], mapY[y]) of the source.
void ExpectMapped(TBitmap& dest, const std::vector<int>& mapX, const std::vector<int>& mapY) {
  ASSERT_EQ(dest.Width(), static_cast<int32_t>(mapX.size()));
  ASSERT_EQ(dest.Height(), static_cast<int32_t>(mapY.size()));
  for (int32_t y = 0; y < dest.Height(); ++y)
    for (int32_t x = 0; x < dest.Width(); ++x)
      EXPECT_EQ(dest.Canvas()->Pixels(x, y), Origin(mapX[x], mapY[y])) << "at " << x << "," << y;
}

// A 6 x 6 look cut into 2-pixel corners, edges and centre.
const TRect kLook{0, 0, 6, 6};
const TRect kClient{2, 2, 4, 4};

TEST(SkinPictureBuilders, NineSliceTilesEdgesAndCentreCutAtTheFarEnd) {
  TBitmap source, dest;
  MakeSource(source, 6, 6);
  // 9 x 8: the edges span 5 and 4 pixels, so tiles of 2 repeat and the last one is cut.
  CreateSkinImage({2, 2}, {4, 2}, {2, 4}, {4, 4}, kClient, {2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 2, 7, 6}, dest, source,
                  kLook, 9, 8, true, false, false, false, false, false, stFull);
  ExpectMapped(dest, {0, 1, 2, 3, 2, 3, 2, 4, 5}, {0, 1, 2, 3, 2, 3, 4, 5});
  TBitmap twin;
  CreateSkinImage2({2, 2}, {4, 2}, {2, 4}, {4, 4}, kClient, {2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 2, 7, 6}, twin, source,
                   kLook, 9, 8, true, false, false, false, false, false, stFull);
  ExpectMapped(twin, {0, 1, 2, 3, 2, 3, 2, 4, 5}, {0, 1, 2, 3, 2, 3, 4, 5});
}

TEST(SkinPictureBuilders, StretchImageDoublesEdgesAndCentre) {
  TBitmap source, dest;
  MakeSource(source, 6, 6);
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(8, 8);
  CreateStretchImage(dest, source, kLook, kClient, true);
  ExpectMapped(dest, {0, 1, 2, 2, 3, 3, 4, 5}, {0, 1, 2, 2, 3, 3, 4, 5});
}

TEST(SkinPictureBuilders, StripsTileTheirMiddleAndKeepTheirEnds) {
  TBitmap source, dest;
  MakeSource(source, 10, 3);
  CreateHSkinImage(3, 2, dest, source, {0, 0, 10, 3}, 12, 99, false);
  ExpectMapped(dest, {0, 1, 2, 3, 4, 5, 6, 7, 3, 4, 8, 9}, {0, 1, 2});
  // A piece that divides the span exactly: two whole tiles, nothing beyond.
  CreateHSkinImageMiddle(0, 0, dest, source, {0, 0, 10, 3}, 20, 0, false);
  ExpectMapped(dest, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2});
  // The middle alone still covers the whole width even with a left part.
  CreateHSkinImageMiddle(8, 0, dest, source, {0, 0, 10, 3}, 5, 0, false);
  ExpectMapped(dest, {8, 9, 8, 9, 8}, {0, 1, 2});
  TBitmap column;
  MakeSource(source, 2, 6);
  CreateVSkinImage(1, 1, column, source, {0, 0, 2, 6}, 0, 9, false);
  ExpectMapped(column, {0, 1}, {0, 1, 2, 3, 4, 1, 2, 3, 5});
}

// Long runs of tiles, as a thin piece across a wide control lays them: each pixel still comes from
// the piece at its place in the run, counted from the run's start, and the last tile is cut.
// Strip: 10 x 3 source, left part 3, right part 2, middle columns 3..7 (5 wide) over 3..998 of a
// 1001-wide strip. Column: 2 x 6 source, top 1, bottom 1, middle rows 1..4 over 1..99 of 101.
// Nine-slice: 6 x 6 look, 2-pixel corners, tiled 2 x 2 centre over 2..35 x 2..27 of 37 x 29.
TEST(SkinPictureBuilders, LongRunsOfTilesRepeatThePieceToTheEnd) {
  auto run = [](int length, int head, int tail, int pieceFrom, int piece, int sourceLength) {
    std::vector<int> map;
    for (int i = 0; i < length; ++i)
      map.push_back(i < head ? i : i >= length - tail ? sourceLength - (length - i) : pieceFrom + (i - head) % piece);
    return map;
  };
  TBitmap source, dest;
  MakeSource(source, 10, 3);
  CreateHSkinImage(3, 2, dest, source, {0, 0, 10, 3}, 1001, 0, false);
  ExpectMapped(dest, run(1001, 3, 2, 3, 5, 10), {0, 1, 2});
  MakeSource(source, 2, 6);
  CreateVSkinImage(1, 1, dest, source, {0, 0, 2, 6}, 0, 101, false);
  ExpectMapped(dest, {0, 1}, run(101, 1, 1, 1, 4, 6));
  MakeSource(source, 6, 6);
  CreateSkinImage({2, 2}, {4, 2}, {2, 4}, {4, 4}, kClient, {2, 2}, {35, 2}, {2, 27}, {35, 27}, {2, 2, 35, 27}, dest,
                  source, kLook, 37, 29, true, false, false, false, false, false, stFull);
  ExpectMapped(dest, run(37, 2, 2, 2, 2, 6), run(29, 2, 2, 2, 2, 6));
}

// A piece tiled over part of a picture: 3 x 2 piece at (1, 2) of the source over (2, 1, 19, 8) of
// a 21 x 9 white picture, so x maps to 1 + (x - 2) % 3, y to 2 + (y - 1) % 2, the last tiles cut
// at x 19 and y 8, and the rest stays white. A 1 x 1 piece at (4, 5) over a 1500 x 700 area: every
// pixel is that one. A piece without width or height leaves the picture white.
TEST(SkinPictureBuilders, APieceTiledOverAnAreaFillsOnlyTheArea) {
  TBitmap source, dest;
  MakeSource(source, 6, 6);
  auto white = [&dest](int32_t width, int32_t height) {
    dest.SetPixelFormat(pf24bit);
    dest.SetSize(width, height);
    dest.Canvas()->Brush()->SetColor(clWhite);
    dest.Canvas()->FillRect({0, 0, width, height});
  };
  white(21, 9);
  TileSkinPiece(dest, source, {1, 2, 4, 4}, {2, 1, 19, 8});
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 21; ++x) {
      const bool inside = x >= 2 && x < 19 && y >= 1 && y < 8;
      EXPECT_EQ(dest.Canvas()->Pixels(x, y), inside ? Origin(1 + (x - 2) % 3, 2 + (y - 1) % 2) : clWhite)
          << "at " << x << "," << y;
    }
  white(1500, 700);
  TileSkinPiece(dest, source, {4, 5, 5, 6}, {0, 0, 1500, 700});
  for (const auto& [x, y] : {std::pair{0, 0}, {1499, 0}, {0, 699}, {1499, 699}, {1023, 511}, {777, 333}})
    EXPECT_EQ(dest.Canvas()->Pixels(x, y), Origin(4, 5)) << "at " << x << "," << y;
  white(8, 8);
  for (const TRect piece : {TRect{1, 2, 1, 4}, TRect{1, 2, 4, 2}}) {
    TileSkinPiece(dest, source, piece, {0, 0, 8, 8});
    EXPECT_EQ(dest.Canvas()->Pixels(3, 3), clWhite);
  }
}

TEST(SkinPictureBuilders, DegenerateGeometryDrawsNothingWithoutFailing) {
  TBitmap source, dest;
  MakeSource(source, 6, 6);
  // RightBottomPoint.X equal to LeftTopPoint.X: resized, unpainted.
  CreateSkinImage({2, 2}, {4, 2}, {2, 4}, {2, 4}, kClient, {2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 2, 7, 6}, dest, source,
                  kLook, 9, 8, true, false, false, false, false, false, stFull);
  EXPECT_EQ(dest.Width(), 9);
  EXPECT_EQ(dest.Height(), 8);
  // A top edge piece of no width is skipped, not divided by.
  CreateSkinImage({2, 2}, {2, 2}, {2, 4}, {4, 4}, kClient, {2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 2, 7, 6}, dest, source,
                  kLook, 9, 8, true, false, false, false, false, false, stHorz);
  EXPECT_EQ(dest.Canvas()->Pixels(8, 7), Origin(5, 5));
  TBitmap empty;
  CreateSkinImage({2, 2}, {4, 2}, {2, 4}, {4, 4}, kClient, {2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 2, 7, 6}, dest, empty,
                  kLook, 9, 8, true, false, false, false, false, false, stFull);
  EXPECT_EQ(dest.Width(), 9);
}

void Paint(TBitmap& mask, int32_t width, int32_t height, const std::vector<TColor>& pixels) {
  mask.SetPixelFormat(pf24bit);
  mask.SetSize(width, height);
  for (int32_t i = 0; i < width * height; ++i) mask.Canvas()->SetPixels(i % width, i / width, pixels[i]);
}

TEST(SkinMaskRegions, BlackRunsBecomeRectanglesAndNearBlackIsOutside) {
  const TColor B = clBlack, Wt = clWhite, Grey = 0x000001;
  TBitmap mask;
  Paint(mask, 4, 2, {B, Wt, B, B, Grey, B, B, Wt});
  std::vector<uint8_t> data = CreateRegionDataFromMask(mask, 10, 5);
  ASSERT_EQ(data.size(), 32u + 3 * 16u);
  const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
  EXPECT_EQ(header->dwSize, 32u);
  EXPECT_EQ(header->iType, 1u);
  EXPECT_EQ(header->nCount, 3u);
  EXPECT_EQ(header->rcBound, (RECT{10, 5, 14, 7}));
  const auto* rects = reinterpret_cast<const RECT*>(data.data() + 32);
  EXPECT_EQ(rects[0], (RECT{10, 5, 11, 6}));
  EXPECT_EQ(rects[1], (RECT{12, 5, 14, 6}));
  EXPECT_EQ(rects[2], (RECT{11, 6, 13, 7}));

  HRGN region = CreateRegionFromMask(mask);
  ASSERT_NE(region, nullptr);
  const bool inside[2][4] = {{true, false, true, true}, {false, true, true, false}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(region, x, y) != 0, inside[y][x]) << x << "," << y;
  DeleteObject(region);
  TBitmap empty;
  EXPECT_TRUE(CreateRegionDataFromMask(empty, 0, 0).empty());
  EXPECT_EQ(CreateRegionFromMask(empty), nullptr);
}

TEST(SkinMaskRegions, SkinRegionIsTheClientAreaAndTheBlackOfTheStrips) {
  // A 6 x 6 mask, black but for a rounded top-left corner pixel and the top-right corner.
  const TColor B = clBlack, Wt = clWhite;
  TBitmap mask;
  std::vector<TColor> pixels(36, B);
  pixels[0] = Wt;
  pixels[5] = Wt;
  Paint(mask, 6, 6, pixels);
  HRGN region = CreateSkinRegion({2, 2}, {4, 2}, {2, 4}, {4, 4}, kClient, {2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 2, 7, 6},
                                 mask, 9, 8);
  ASSERT_NE(region, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x) {
      bool corner = (x == 0 && y == 0) || (x == 8 && y == 0);
      EXPECT_EQ(PtInRegion(region, x, y) != 0, !corner) << x << "," << y;
    }
  EXPECT_FALSE(PtInRegion(region, 9, 3));
  DeleteObject(region);
  EXPECT_EQ(CreateSkinRegion({2, 2}, {4, 2}, {2, 4}, {4, 4}, kClient, {5, 2}, {3, 2}, {5, 6}, {3, 6}, {2, 2, 3, 6},
                             mask, 4, 8),
            nullptr)
      << "smaller than the corners";
}

}  // namespace

namespace {

TEST(SkinGeometry, RectangleAndPointHelpersFollowTheirEdgeRules) {
  const TRect r{10, 20, 30, 40};
  struct PointCase {
    TPoint p;
    bool contained;
  } points[] = {{{10, 20}, true}, {{30, 40}, true}, {{31, 40}, false}, {{9, 25}, false}};
  for (const PointCase& c : points) EXPECT_EQ(RectContainsPoint(r, c.p), c.contained) << c.p.x << "," << c.p.y;
  struct InsideCase {
    TRect inner;
    bool inside;
  } rects[] = {{{10, 20, 29, 39}, true}, {{10, 20, 30, 39}, false}, {{11, 21, 12, 22}, true}, {{9, 20, 12, 22}, false}};
  for (const InsideCase& c : rects) EXPECT_EQ(RectInsideRect(c.inner, r), c.inside) << c.inner.right;
  EXPECT_TRUE(PointIsEmpty({0, 5}));
  EXPECT_TRUE(PointIsEmpty({5, 0}));
  EXPECT_FALSE(PointIsEmpty({1, 1}));
  EXPECT_TRUE(RectIsEmpty({5, 5, 5, 9}));
  EXPECT_TRUE(RectIsEmpty({5, 9, 8, 2}));
  EXPECT_FALSE(RectIsEmpty(r));
  EXPECT_EQ(WidthOfRect(r), 20);
  EXPECT_EQ(HeightOfRect({0, 40, 0, 20}), -20);
  TRect cleared = r;
  ClearRect(cleared);
  EXPECT_TRUE(RectsEqual(cleared, TRect{}));
  EXPECT_FALSE(RectsEqual(cleared, r));
  EXPECT_EQ(IntMax(-3, 2), 2);
  EXPECT_EQ(IntMin(-3, 2), -3);
}

}  // namespace

namespace {

// What the kernel read from the same processor: the first processor's "cpu family" and "flags"
// lines of /proc/cpuinfo.
struct TKernelCpu {
  int Family = -1;
  std::set<std::string> Flags;
};

TKernelCpu KernelCpu() {
  TKernelCpu cpu;
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line) && !line.empty();) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    std::istringstream value(line.substr(colon + 1));
    if (key == "cpu family") value >> cpu.Family;
    if (key == "flags")
      for (std::string flag; value >> flag;) cpu.Flags.insert(flag);
  }
  return cpu;
}

// The processor facts the pixel routines choose by come from CPUID; the kernel's reading of the
// same processor must agree with them: the family (the base family, plus the extended family
// when the base is 15) and the feature bits of the FPU (0), CMOV (15), MMX (23), SSE (25) and
// SSE2 (26).
TEST(SkinSystemFacts, ProcessorFactsAgreeWithTheKernelsReading) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "CPUID is an x86 instruction";
#endif
  const TKernelCpu cpu = KernelCpu();
  if (cpu.Family < 0 || cpu.Flags.empty()) GTEST_SKIP() << "the kernel names no processor family or flags";
  ASSERT_TRUE(CpuidAvailable());
  const uint32_t signature = CpuSignature();
  const uint32_t base = (signature >> 8) & 15, extended = (signature >> 20) & 255;
  EXPECT_EQ(static_cast<int>(base == 15 ? base + extended : base), cpu.Family);
  const struct {
    int Bit;
    const char* Flag;
  } features[] = {{0, "fpu"}, {15, "cmov"}, {23, "mmx"}, {25, "sse"}, {26, "sse2"}};
  for (const auto& f : features) EXPECT_EQ(((CpuFeatures() >> f.Bit) & 1) != 0, cpu.Flags.count(f.Flag) > 0) << f.Flag;
  EXPECT_EQ(MMXAvailable(), cpu.Flags.count("mmx") > 0);
}

}  // namespace
