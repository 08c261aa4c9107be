// What a tracked bitmap records of the drawing on it: the rectangles drawn through its DCs, a
// few of them at most, and nothing for a bitmap that does not track.
#include <gtest/gtest.h>

#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/Gdi.h"

namespace {

gdi::TDamage& DamageOf(const TTestDib& dib) { return gdi::Find<gdi::TBitmapObject>(dib.Bitmap())->Damage; }

bool Covers(const std::vector<RECT>& rects, int x, int y) {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

long Area(const std::vector<RECT>& rects) {
  long a = 0;
  for (const RECT& r : rects) a += long{r.right - r.left} * (r.bottom - r.top);
  return a;
}

TEST(GdiDamage, DrawingRecordsWhereItDrewAndTakingEmptiesTheRecord) {
  TTestDib dib(400, 300);
  gdi::TDamage& damage = DamageOf(dib);
  dib.Fill(RGB(1, 2, 3));
  EXPECT_TRUE(damage.Empty()) << "a bitmap that does not track records nothing";
  damage.Track(true, RECT{0, 0, 400, 300});
  // Starting counts the whole bitmap as drawn on.
  const std::vector<RECT> whole = damage.Take();
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(Area(whole), 400L * 300);
  EXPECT_TRUE(damage.Take().empty());

  // A 100 x 20 fill and a pixel far from it: both covered, little else.
  HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
  const RECT fill{150, 140, 250, 160};
  FillRect(dib.Dc(), &fill, brush);
  SetPixel(dib.Dc(), 10, 290, RGB(0, 0, 255));
  const std::vector<RECT> drawn = damage.Take();
  EXPECT_TRUE(Covers(drawn, 150, 140) && Covers(drawn, 249, 159) && Covers(drawn, 10, 290));
  EXPECT_LE(Area(drawn), 100L * 20 + 1);

  // A blit clipped to a region records only the part inside the clip.
  TTestDib source(50, 50);
  source.Fill(RGB(9, 9, 9));
  IntersectClipRect(dib.Dc(), 0, 0, 20, 300);
  BitBlt(dib.Dc(), 0, 0, 50, 50, source.Dc(), 0, 0, SRCCOPY);
  const std::vector<RECT> clipped = damage.Take();
  EXPECT_TRUE(Covers(clipped, 19, 49));
  EXPECT_FALSE(Covers(clipped, 20, 0));
  EXPECT_EQ(Area(clipped), 20L * 50);
  DeleteObject(brush);
}

TEST(GdiDamage, ManyScatteredRectanglesJoinIntoAFewThatStillCoverThemAll) {
  TTestDib dib(1000, 1000);
  gdi::TDamage& damage = DamageOf(dib);
  damage.Track(true, RECT{0, 0, 1000, 1000});
  damage.Take();
  // 40 single pixels on a diagonal, 25 pixels apart: too far apart to grow one rectangle each.
  for (int k = 0; k < 40; ++k) SetPixel(dib.Dc(), 25 * k, 25 * k, RGB(255, 255, 255));
  const std::vector<RECT> rects = damage.Take();
  EXPECT_LE(rects.size(), gdi::TDamage::kMaxRects);
  for (int k = 0; k < 40; ++k) EXPECT_TRUE(Covers(rects, 25 * k, 25 * k)) << k;
}

}  // namespace
