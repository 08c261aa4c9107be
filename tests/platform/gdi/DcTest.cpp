// Device contexts: mapping modes, clipping in device units, target DCs over foreign surfaces,
// device capabilities and the coverage drawing the text code uses.
#include <gtest/gtest.h>

#include <cstring>

#include "GdiTestSupport.h"

TEST(GdiMapping, AnisotropicScalesAndRoundsHalvesAwayFromZero) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  SetWindowExtEx(dc, 96, 96, nullptr);
  SetViewportExtEx(dc, 600, 600, nullptr);
  SetWindowOrgEx(dc, 10, 0, nullptr);
  SetViewportOrgEx(dc, 5, 5, nullptr);
  // x: (20 - 10) * 600 / 96 = 62.5 -> 63, + 5; y: 3 * 600 / 96 = 18.75 -> 19, + 5.
  // x: (-6 - 10) * 600 / 96 = -100, + 5; y: -1 * 600 / 96 = -6.25 -> -6, + 5.
  POINT points[] = {{20, 3}, {-6, -1}};
  ASSERT_TRUE(LPtoDP(dc, points, 2));
  EXPECT_EQ(points[0], (POINT{68, 24}));
  EXPECT_EQ(points[1], (POINT{-95, -1}));
  POINT back[] = {{68, 24}};
  ASSERT_TRUE(DPtoLP(dc, back, 1));
  EXPECT_EQ(back[0], (POINT{20, 3}));
  // Back to MM_TEXT: extents are fixed at one to one, only the origins count.
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_ANISOTROPIC);
  SIZE ext;
  EXPECT_TRUE(SetWindowExtEx(dc, 7, 7, &ext));
  EXPECT_EQ(ext, (SIZE{1, 1}));
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext, (SIZE{1, 1}));
  POINT p[] = {{20, 3}};
  LPtoDP(dc, p, 1);
  EXPECT_EQ(p[0], (POINT{15, 8}));
  OffsetViewportOrgEx(dc, 1, 2, nullptr);
  p[0] = POINT{20, 3};
  LPtoDP(dc, p, 1);
  EXPECT_EQ(p[0], (POINT{16, 10}));
  DeleteDC(dc);
}

TEST(GdiMapping, DrawingFollowsTheScale) {
  TTestDib dib(6, 4);
  dib.Fill(RGB(255, 255, 255));
  SetMapMode(dib.Dc(), MM_ANISOTROPIC);
  SetWindowExtEx(dib.Dc(), 1, 1, nullptr);
  SetViewportExtEx(dib.Dc(), 2, 2, nullptr);
  const RECT r{1, 0, 2, 1};
  FillRect(dib.Dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"..##..", "..##..", "......", "......"}));
  EXPECT_EQ(GetPixel(dib.Dc(), 1, 0), RGB(0, 0, 0));  // logical (1, 0) is pixel (2, 0)
}

TEST(GdiClipping, RegionsAreInDeviceUnits) {
  TTestDib dib(6, 6);
  dib.Fill(RGB(255, 255, 255));
  HDC dc = dib.Dc();
  SetViewportOrgEx(dc, 1, 1, nullptr);
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 4, 4), SIMPLEREGION);  // device (1, 1, 5, 5)
  EXPECT_EQ(ExcludeClipRect(dc, 1, 1, 3, 3), COMPLEXREGION);   // device (2, 2, 4, 4)
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 4, 4}));  // logical
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, copy), 1);
  GetRgnBox(copy, &box);
  EXPECT_EQ(box, (RECT{1, 1, 5, 5}));  // device
  const RECT all{-1, -1, 5, 5};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
  // The clip region stays where it is when the origin moves.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  EXPECT_FALSE(PtVisible(dc, 0, 0));
  EXPECT_TRUE(PtVisible(dc, 1, 1));
  const RECT inHole{2, 2, 4, 4};
  EXPECT_FALSE(RectVisible(dc, &inHole));
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dc, copy), 0);
  EXPECT_TRUE(PtVisible(dc, 0, 0));
  HRGN left = CreateRectRgn(0, 0, 1, 6);
  EXPECT_EQ(ExtSelectClipRgn(dc, left, RGN_COPY), SIMPLEREGION);
  HRGN right = CreateRectRgn(5, 0, 6, 6);
  EXPECT_EQ(ExtSelectClipRgn(dc, right, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
  DeleteObject(left);
  DeleteObject(right);
  DeleteObject(copy);
}

TEST(GdiTargetDc, DrawsThroughOriginAndVisibleRegionOntoAForeignSurface) {
  TTestDib surface(8, 6);
  surface.Fill(RGB(255, 255, 255));
  HRGN visible = CreateRectRgn(0, 0, 4, 3);
  gdi::TDcTarget target;
  target.Surface = surface.Bitmap();
  target.Origin = POINT{2, 1};
  target.Visible = visible;
  target.Caps.Technology = DT_RASPRINTER;
  target.Caps.LogPixelsX = target.Caps.LogPixelsY = 600;
  target.Caps.PhysicalWidth = 5100;
  target.Caps.PhysicalOffsetX = 75;
  HDC dc = gdi::CreateTargetDC(target);
  DeleteObject(visible);  // the DC keeps its own copy
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  const RECT everything{-5, -5, 20, 20};
  FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(surface.Mask(RGB(0, 0, 0)),
            Picture({"........", "..####..", "..####..", "..####..", "........", "........"}));
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 4, 3}));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(SelectObject(dc, surface.Bitmap()), nullptr);  // bitmaps go into memory DCs only
  // A memory DC made for it shares its capabilities; reading back goes through the origin.
  HDC memory = CreateCompatibleDC(dc);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 600);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 0), static_cast<COLORREF>(CLR_INVALID));
  target.Origin = POINT{0, 0};
  target.Visible = nullptr;
  EXPECT_TRUE(gdi::SetDCTarget(dc, target));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 7, 5), RGB(255, 255, 255));
  DeleteDC(memory);
  DeleteDC(dc);
}

TEST(GdiDeviceCaps, MemoryDcsReportTheScreen) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 0);
  DeleteDC(dc);
}

TEST(GdiCoverage, BlendsColourBytesAndKeepsAlpha) {
  TTestDib dib(4, 1);
  for (int x = 0; x < 4; ++x) {
    const uint32_t v = 0x7F000000;
    std::memcpy(dib.Row(0) + 4 * x, &v, 4);
  }
  ExcludeClipRect(dib.Dc(), 3, 0, 4, 1);
  const uint8_t coverage[] = {255, 128, 0, 255};
  gdi::DrawCoverage(dib.Dc(), 0, 0, 4, 1, coverage, 4, RGB(255, 255, 255));
  EXPECT_EQ(dib.Pixel32(0, 0), 0x7FFFFFFFu);
  EXPECT_EQ(dib.Pixel32(1, 0), 0x7F808080u);  // (255 * 128 + 127) / 255 = 128
  EXPECT_EQ(dib.Pixel32(2, 0), 0x7F000000u);
  EXPECT_EQ(dib.Pixel32(3, 0), 0x7F000000u);  // clipped
  TTestDib grey(2, 1, 8);
  const uint8_t half[] = {127, 128};
  gdi::DrawCoverage(grey.Dc(), 0, 0, 2, 1, half, 2, RGB(255, 255, 255));
  EXPECT_EQ(grey.Index8(0, 0), 0);
  EXPECT_EQ(grey.Index8(1, 0), 255);
}

// Glyph masks are mostly empty and empty stretches are passed over eight bytes at a time: ink
// just before, inside and just after such stretches, and at a clip edge, must still land. The
// mask is 20 wide, drawn at x = 1 (device coordinates), with column 12 clipped away: mask byte i
// lands on column 1 + i.
TEST(GdiCoverage, InkBetweenLongEmptyStretchesLands) {
  TTestDib dib(24, 1);
  dib.Fill(RGB(0, 0, 0));
  ExcludeClipRect(dib.Dc(), 12, 0, 13, 1);
  uint8_t coverage[20] = {};
  coverage[0] = 255;   // before a stretch of ten empty bytes
  coverage[9] = 128;   // the last byte of an eight-byte step
  coverage[11] = 255;  // device 12: clipped
  coverage[12] = 64;   // first byte after the clip
  coverage[19] = 255;  // the mask's last byte, in a tail shorter than eight
  gdi::DrawCoverage(dib.Dc(), 1, 0, 20, 1, coverage, 20, RGB(255, 255, 255));
  struct TCase {
    int X;
    uint8_t Grey;
  } cases[] = {{0, 0}, {1, 255}, {2, 0}, {9, 0}, {10, 128}, {11, 0}, {12, 0}, {13, 64}, {19, 0}, {20, 255}, {21, 0}};
  for (const TCase& c : cases) EXPECT_EQ(dib.Pixel32(c.X, 0) & 0xFFFFFFu, c.Grey * 0x010101u) << "column " << c.X;
}

TEST(GdiMapping, MirroredAxesStillFillTheirRectangles) {
  TTestDib dib(4, 4);
  dib.Fill(RGB(255, 255, 255));
  SetMapMode(dib.Dc(), MM_ANISOTROPIC);
  SetWindowExtEx(dib.Dc(), 1, 1, nullptr);
  SetViewportExtEx(dib.Dc(), 1, -1, nullptr);  // y grows upwards
  SetViewportOrgEx(dib.Dc(), 0, 4, nullptr);
  const RECT r{1, 1, 3, 2};  // logical rows 1..2 are device rows 3..2
  FillRect(dib.Dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"....", "....", ".##.", "...."}));
  const RECT empty{3, 1, 1, 2};
  FillRect(dib.Dc(), &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.Mask(RGB(0, 0, 0)), Picture({"....", "....", ".##.", "...."}));
}
