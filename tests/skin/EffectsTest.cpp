/*
 * Pins the pixel results of the skin's drawing code, from row blending, scaling and blur through
 * morphs and colour effects to glyph layout, small marks, parent backgrounds and the fading glow
 * layer. Tests build tiny pictures, run a routine and compare pixels with values worked out by
 * hand or from a formula written beside them. Two byte orders meet here: Pixel packs alpha, red,
 * green, blue from the top byte down, while Rgb gives a TColor with red lowest. Some routines
 * truncate and others round halves to even, so an expected value must follow the routine under
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/classlib/Clipbrd.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"
#include "tests/skin/PngFixture.h"

namespace {

class EffectsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { skeffectsInitialization(); }
};

// The arguments are not masked, so each must lie in 0..255; a larger one would spill into the
// channel above. Pixel(255, 10, 20, 30) is 0xFF0A141E.
TskColor Pixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

TEST_F(EffectsTest, SizeTakesAbsoluteValuesAndIgnoresAZeroSide) {
  TskBitmap bitmap;
  bitmap.SetSize(-10, 5);
  EXPECT_EQ(bitmap.Width, 10);
  EXPECT_EQ(bitmap.Height, 5);
  EXPECT_EQ(*bitmap.PixelAt(9, 4), 0u);
  bitmap.SetSize(0, 5);
  EXPECT_EQ(bitmap.Width, 10);
  EXPECT_FALSE(bitmap.Empty());
  EXPECT_EQ(FindBitmapByDC(bitmap.DC()), &bitmap);
  // Both columns lie just outside a row 10 wide, and such writes must be ignored; without a range
  // check they would hit another row or memory outside the pixels.
  bitmap.SetPixel(10, 0, 0xFFFFFFFF);
  bitmap.SetPixel(-1, 0, 0xFFFFFFFF);
  bitmap.SetPixel(9, 4, 0x12345678);
  EXPECT_EQ(*bitmap.PixelAt(9, 4), 0x12345678u);
  EXPECT_EQ(*bitmap.PixelAt(9, 3), 0u);
}

TEST_F(EffectsTest, RowRoutinesFollowTheirFormulas) {
  struct Case {
    TskColor Source, Dest, Plain, Lanes;
  };
  // Both formulas divide by 256 and truncate, but they weight the destination differently: 255 - a
  // here, 256 - a in the lanes version. The last case shows it in green, 250 over 80 with alpha
  // 77: 33490 / 256 gives 130, and 33570 / 256 gives 131. The plain routine also sets the result's
  // alpha to 255, while the lanes routine blends alpha like a colour, 128 over 0 giving 64.
  auto plain = [](uint32_t f, uint32_t b, uint32_t a) { return (f * a + b * (255 - a)) / 256; };
  auto lanes = [](uint32_t f, uint32_t b, uint32_t a) { return (b * (256 - a) + f * a) / 256; };
  const TskColor dest = Pixel(10, 40, 80, 120);
  // Alpha 0 and 255 are expected as exact keep and copy, which the formulas alone would not give:
  // red 1 over 40 at alpha 255 is 255 / 256 in the plain formula, thus 0.
  const Case cases[] = {
      {Pixel(0, 255, 255, 255), dest, dest, dest},  // alpha 0 leaves the destination
      {Pixel(255, 1, 2, 3), dest, Pixel(255, 1, 2, 3), Pixel(255, 1, 2, 3)},
      {Pixel(128, 200, 100, 50), Pixel(0, 0, 0, 0),
       Pixel(255, plain(200, 0, 128), plain(100, 0, 128), plain(50, 0, 128)),
       Pixel(lanes(128, 0, 128), lanes(200, 0, 128), lanes(100, 0, 128), lanes(50, 0, 128))},
      {Pixel(77, 9, 250, 31), dest, Pixel(255, plain(9, 40, 77), plain(250, 80, 77), plain(31, 120, 77)),
       Pixel(lanes(77, 10, 77), lanes(9, 40, 77), lanes(250, 80, 77), lanes(31, 120, 77))},
  };
  for (const Case& c : cases) {
    TskColor d = c.Dest;
    BlendRowPlain(&c.Source, &d, 1);
    EXPECT_EQ(d, c.Plain) << std::hex << c.Source;
    d = c.Dest;
    BlendRowLanes(&c.Source, &d, 1);
    EXPECT_EQ(d, c.Lanes) << std::hex << c.Source;
  }
  // The key colour 127, 0, 127 is matched without regard to alpha: alpha 0 and 200 are both
  // skipped. One step off in blue makes the pixel count as picture, and it is stored with alpha
  // 255 in place of its 3.
  const TskColor keyed[] = {Pixel(0, 127, 0, 127), Pixel(200, 127, 0, 127), Pixel(3, 127, 0, 128)};
  TskColor out[] = {dest, dest, dest};
  PixelRoutines().TransparentRow(keyed, out, 3);
  EXPECT_EQ(out[0], dest);
  EXPECT_EQ(out[1], dest);
  EXPECT_EQ(out[2], Pixel(255, 127, 0, 128));
}

// A bitmap whose pixel x, y is (255, x, y, 7).
void Numbered(TskBitmap& bitmap, int32_t w, int32_t h) {
  bitmap.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bitmap.SetPixel(x, y, Pixel(255, x, y, 7));
}

TEST_F(EffectsTest, ScaledDrawingSamplesTheNearestSourcePixel) {
  TskBitmap source, dest;
  Numbered(source, 4, 3);
  dest.SetSize(8, 3);
  struct Case {
    TRect Dest;
    std::vector<int> Columns;  // source column for each destination column of the rectangle
  };
  // In the first case seven columns cover four with a step of 0.5, so positions 0, 0.5, 1 up to 3
  // truncate to the listed columns. A width of one would make that step divide by zero and takes
  // the middle column instead. Clipping must not change the scale: the hidden columns still count,
  // so a rectangle starting at -2 shows source column 2 first.
  const Case cases[] = {
      {{0, 0, 7, 1}, {0, 0, 1, 1, 2, 2, 3}},  // fx = 3 / 6
      {{2, 0, 3, 1}, {1}},                    // one pixel wide: the middle column (0 + 4 - 1) div 2
      {{-2, 0, 2, 1}, {2, 3}},                // clipped on the left: same size, copied from column 2
      {{6, 0, 10, 1}, {0, 1}},                // clipped on the right
  };
  for (const Case& c : cases) {
    // Clears what the case before left in the row, which could otherwise pass for this one's
    // result.
    for (int32_t x = 0; x < 8; ++x) dest.SetPixel(x, 0, 0);
    source.StretchDrawTo(dest, c.Dest, TRect{0, 0, 4, 1});
    int32_t first = std::max<int32_t>(c.Dest.left, 0);
    for (size_t i = 0; i < c.Columns.size(); ++i)
      EXPECT_EQ(*dest.PixelAt(first + static_cast<int32_t>(i), 0), Pixel(255, c.Columns[i], 0, 7))
          << c.Dest.left << ".." << c.Dest.right << " column " << i;
  }
  // Rows scale the same way; a source rectangle outside the bitmap draws nothing.
  dest.SetSize(2, 5);
  // Five rows from three give a step of 2 / 4, so rows 0 to 4 sample 0, 0, 1, 1, 2, which is y / 2
  // in whole numbers.
  source.StretchDrawTo(dest, TRect{0, 0, 1, 5}, TRect{0, 0, 1, 3});
  for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(*dest.PixelAt(0, y), Pixel(255, 0, y / 2, 7)) << y;
  // The source is 4 wide, so a right edge of 5 refuses the whole draw instead of clipping it;
  // column 1 still holds the zero from SetSize.
  source.StretchDrawTo(dest, TRect{1, 0, 2, 5}, TRect{0, 0, 5, 3});
  EXPECT_EQ(*dest.PixelAt(1, 0), 0u);
}

TEST_F(EffectsTest, DrawingOntoAnotherBitmapsCanvasGoesIntoItsPixels) {
  TskBitmap back, glow;
  back.SetSize(4, 1);
  for (int32_t x = 0; x < 4; ++x) back.SetPixel(x, 0, Pixel(255, 100, 100, 100));
  glow.SetSize(1, 1);
  glow.SetPixel(0, 0, Pixel(128, 200, 0, 0));
  glow.AlphaBlend = true;
  // The origin moves logical x 2 to device column 0, so drawing at 3 must land in column 1. Column
  // 3 is checked too, as it would be hit if the origin were ignored.
  SetWindowOrgEx(back.DC(), 2, 0, nullptr);
  glow.Draw(back.GetCanvas(), 3, 0);
  TskColor expected = Pixel(255, 100, 100, 100);
  const TskColor source = Pixel(128, 200, 0, 0);
  // The expected colour comes from the shared row routine, so this test fixes the place of the
  // pixel and the choice of routine, not the blend formula.
  PixelRoutines().BlendRow(&source, &expected, 1);
  EXPECT_EQ(*back.PixelAt(1, 0), expected);
  EXPECT_EQ(*back.PixelAt(3, 0), Pixel(255, 100, 100, 100));

  // Transparent drawing onto a plain bitmap skips the key colour.
  TskBitmap keyed;
  keyed.SetSize(2, 1);
  keyed.SetPixel(0, 0, Pixel(255, 127, 0, 127));
  keyed.SetPixel(1, 0, Pixel(255, 1, 2, 3));
  keyed.Transparent = true;
  TBitmap target;
  Background(target, 2, 1, Rgb(9, 9, 9));
  keyed.Draw(target.Canvas(), 0, 0);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), Rgb(9, 9, 9));
  EXPECT_EQ(target.Canvas()->Pixels(1, 0), Rgb(1, 2, 3));
}

TEST_F(EffectsTest, AlphaChecksCopiesAndMasks) {
  TskBitmap bitmap;
  bitmap.SetSize(2, 1);
  bitmap.SetAlpha(255);
  bitmap.SetPixel(0, 0, 0);
  // Only alphas strictly between 0 and 255 ask for blending. This check sees just 0 and 255 and
  // leaves the flag off; a single pixel with alpha 7 then turns it on.
  bitmap.CheckAlphaBlend();
  EXPECT_FALSE(bitmap.AlphaBlend);
  bitmap.SetPixel(1, 0, Pixel(7, 0, 0, 0));
  bitmap.CheckAlphaBlend();
  EXPECT_TRUE(bitmap.AlphaBlend);

  // A 24-bit picture comes in opaque; a 32-bit one keeps its alpha.
  TBitmap rgb;
  Background(rgb, 2, 2, Rgb(10, 20, 30));
  TskBitmap copy;
  copy.Assign(&rgb);
  EXPECT_EQ(*copy.PixelAt(1, 1), Pixel(255, 10, 20, 30));
  TBitmap argb;
  argb.SetPixelFormat(pf32bit);
  argb.SetSize(1, 1);
  *static_cast<TskColor*>(argb.ScanLine(0)) = Pixel(99, 1, 2, 3);
  copy.Assign(&argb);
  EXPECT_EQ(*copy.PixelAt(0, 0), Pixel(99, 1, 2, 3));
  EXPECT_TRUE(copy.AlphaBlend);

  // Mask grey levels become alpha; where a smaller mask ends, nothing shows.
  TskBitmap picture, mask;
  picture.SetSize(3, 1);
  picture.SetPixel(0, 0, Pixel(255, 5, 6, 7));
  mask.SetSize(2, 1);
  // The mask's colours count, not its own alpha, which is 0 in both pixels: 10, 20, 31 gives alpha
  // 20 and white gives 255.
  mask.SetPixel(0, 0, Pixel(0, 10, 20, 31));
  mask.SetPixel(1, 0, Pixel(0, 255, 255, 255));
  SetAlphaFromMask(picture, mask);
  EXPECT_EQ(*picture.PixelAt(0, 0), Pixel(20, 5, 6, 7));
  EXPECT_EQ(*picture.PixelAt(1, 0) >> 24, 255u);
  EXPECT_EQ(*picture.PixelAt(2, 0) >> 24, 0u);

  // A TColor holds red in the lowest byte, so the conversion swaps the outer bytes and adds full
  // alpha: 0x33 is the red here.
  EXPECT_EQ(ColorToPixel(0x00112233), 0xFF332211u);
}

TEST_F(EffectsTest, BlurSpreadsByTriangularWeights) {
  TskBitmap bitmap;
  bitmap.SetSize(5, 5);
  bitmap.SetPixel(2, 2, Pixel(0, 255, 255, 255));
  // Radius 0 leaves the bitmap untouched, alpha included. The blurs with radius 1 and 3 make the
  // result opaque, which is why the expected pixels below switch to alpha 255.
  BlurBitmap(bitmap, 0);
  EXPECT_EQ(*bitmap.PixelAt(2, 2), Pixel(0, 255, 255, 255));
  EXPECT_EQ(*bitmap.PixelAt(0, 0), 0u);
  BlurBitmap(bitmap, 1);
  // Across: 255 x 2 / 4 = 127 and 255 / 4 = 63; then down the same way.
  const uint32_t expected[3][3] = {{15, 31, 15}, {31, 63, 31}, {15, 31, 15}};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      // After the pass across, row 2 holds 63, 127, 63. Going down, 127 gives 63 in the centre and
      // 31 above and below it, while 63 gives 31 at the sides and 15 in the corners.
      bool inner = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      uint32_t v = inner ? expected[y - 1][x - 1] : 0;
      EXPECT_EQ(*bitmap.PixelAt(x, y), Pixel(255, v, v, v)) << x << "," << y;
    }
  // The weights sum to their divisor and edges repeat: an even picture stays as it is.
  TskBitmap even;
  even.SetSize(7, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 7; ++x) even.SetPixel(x, y, Pixel(0, 200, 90, 3));
  BlurBitmap(even, 3);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(*even.PixelAt(x, y), Pixel(255, 200, 90, 3));
}

// ---- effect bitmap ----

// A 24-bit device bitmap of w x h whose pixel x, y has the colour f(x, y).
template <typename F>
HBITMAP MakeBitmap(int32_t w, int32_t h, F f) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bitmap.Canvas()->SetPixels(x, y, f(x, y));
  // ReleaseHandle takes the handle out of the local bitmap before that is destroyed, so the caller
  // owns it and has to call DeleteObject.
  return bitmap.ReleaseHandle();
}

// Two pictures that differ in all channels and encode their coordinates: red tells the column,
// green the row. The handles are declared before the effect bitmaps because members are built in
// declaration order, and Self and Target are made from them.
struct TEffectPair {
  explicit TEffectPair(int32_t w = 5, int32_t h = 2)
      : SelfHandle(MakeBitmap(w, h, [](int32_t x, int32_t y) { return Rgb(10 * x, 100 + y, 50); })),
        TargetHandle(MakeBitmap(w, h, [](int32_t x, int32_t y) { return Rgb(200 + x, 10 * y, 150); })),
        Self(SelfHandle),
        Target(TargetHandle) {}
  ~TEffectPair() {
    DeleteObject(SelfHandle);
    DeleteObject(TargetHandle);
  }
  // Colour at x, y as red, green, blue.
  static TColor At(TskEffectBmp& b, int32_t x, int32_t y) {
    const uint8_t* p = b.Pixel(x, y);
    return Rgb(p[2], p[1], p[0]);
  }
  HBITMAP SelfHandle, TargetHandle;
  TskEffectBmp Self, Target;
};

// Weight w goes to s and the rest to t, per channel, rounded to the nearest with halves to even.
// At w = 0.75, the colours 0, 100, 50 and 200, 0, 150 give 50, 75, 75.
TColor Mix(TColor s, TColor t, double w) {
  auto ch = [&](int shift) {
    return static_cast<uint32_t>(std::nearbyint(w * ((s >> shift) & 0xFF) + (1 - w) * ((t >> shift) & 0xFF)));
  };
  return Rgb(ch(0), ch(8), ch(16));
}

TEST_F(EffectsTest, MorphsMoveTowardTheTargetColumnByColumn) {
  // These repeat the colours TEffectPair paints and must change together with them.
  auto self = [](int32_t x, int32_t y) { return Rgb(10 * x, 100 + y, 50); };
  auto target = [](int32_t x, int32_t y) { return Rgb(200 + x, 10 * y, 150); };
  struct Case {
    const char* Name;
    void (TskEffectBmp::*Op)(TskEffectBmp&, double);
    double Kf;
    // Column x of the result: the weight of this picture (1 keeps it, 0 takes the target), or a
    // column source for the moving kinds: {-1 - c} for target column c, {10 + c} for old column c.
    std::vector<double> Columns;
  };
  // Weights lie in 0..1, so they cannot be mistaken for the column codes: -5 means target column
  // 4, 12 means old column 2. Push and LeftSlide move by one column even at 0, bringing in the
  // target's last column on the left. A push carries the old columns along, while a slide leaves
  // them in place and covers them. RightSlide 0.4 brings in 5 x 0.4 = 2 columns, the target's
  // first two.
  const Case cases[] = {
      {"Morph 0", &TskEffectBmp::Morph, 0, {1, 1, 1, 1, 1}},
      {"Morph 1", &TskEffectBmp::Morph, 1, {0, 0, 0, 0, 0}},
      {"Morph 1.5", &TskEffectBmp::Morph, 1.5, {0, 0, 0, 0, 0}},
      {"Morph 0.25", &TskEffectBmp::Morph, 0.25, {0.75, 0.75, 0.75, 0.75, 0.75}},
      // a = 0, ramp 2, band column 2; weights grow by 0.5 to both sides.
      {"HGrad 0", &TskEffectBmp::MorphHGrad, 0, {1, 0.5, 0, 0.5, 1}},
      {"HGrad 1", &TskEffectBmp::MorphHGrad, 1, {0, 0, 0, 0, 0}},
      // a = 2 (raised to at least 1), step 1 / 2 over columns 0..2; the rest stays.
      {"LeftGrad 0.4", &TskEffectBmp::MorphLeftGrad, 0.4, {0, 0.5, 1, 1, 1}},
      // b = 5 - 2 = 3, step 1 / 2 from the right.
      {"RightGrad 0.4", &TskEffectBmp::MorphRightGrad, 0.4, {1, 1, 1, 0.5, 0}},
      {"Push 0", &TskEffectBmp::MorphPush, 0, {-5, 10, 11, 12, 13}},
      {"Push 1", &TskEffectBmp::MorphPush, 1, {-1, -2, -3, -4, -5}},
      {"LeftSlide 0", &TskEffectBmp::MorphLeftSlide, 0, {-5, 1, 1, 1, 1}},
      {"RightSlide 0.4", &TskEffectBmp::MorphRightSlide, 0.4, {1, 1, 1, -1, -2}},
  };
  for (const Case& c : cases) {
    TEffectPair pair;
    (pair.Self.*c.Op)(pair.Target, c.Kf);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        double v = c.Columns[x];
        TColor expected = v <= -1   ? target(static_cast<int32_t>(-1 - v), y)
                          : v >= 10 ? self(static_cast<int32_t>(v - 10), y)
                                    : Mix(self(x, y), target(x, y), v);
        EXPECT_EQ(TEffectPair::At(pair.Self, x, y), expected) << c.Name << " at " << x << "," << y;
      }
  }
  // A target of another size changes nothing.
  TEffectPair pair;
  HBITMAP small = MakeBitmap(2, 2, [](int32_t, int32_t) { return Rgb(0, 0, 0); });
  TskEffectBmp other(small);
  // At 1 both operations would take over the target entirely, so an unchanged corner shows that
  // the size mismatch stopped them.
  pair.Self.Morph(other, 1);
  pair.Self.MorphPush(other, 1);
  EXPECT_EQ(TEffectPair::At(pair.Self, 4, 1), self(4, 1));
  DeleteObject(small);
}

TEST_F(EffectsTest, ColourEffectsWorkOnEveryChannel) {
  HBITMAP handle = MakeBitmap(3, 3, [](int32_t x, int32_t y) { return Rgb(100, 40 * x, 10 * y + 5); });
  struct Case {
    const char* Name;
    std::function<void(TskEffectBmp&)> Apply;
    std::function<uint32_t(uint32_t)> Channel;
  };
  const Case cases[] = {
      {"brightness 0.5", [](TskEffectBmp& b) { b.ChangeBrightness(0.5); },
       [](uint32_t s) { return static_cast<uint32_t>(std::nearbyint(0.5 * s + 127.5)); }},
      {"darkness 0.3", [](TskEffectBmp& b) { b.ChangeDarkness(0.3); },
       [](uint32_t s) { return static_cast<uint32_t>(std::nearbyint((1 - 0.3) * s)); }},
      {"invert", [](TskEffectBmp& b) { b.Invert(); }, [](uint32_t s) { return 255 - s; }},
      {"invert twice", [](TskEffectBmp& b) { b.Invert(), b.Invert(); }, [](uint32_t s) { return s; }},
  };
  for (const Case& c : cases) {
    // Each case builds its picture from the same handle and expects the starting colours, so an
    // effect must stay in the effect bitmap and not reach the device bitmap.
    TskEffectBmp picture(handle);
    c.Apply(picture);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(TEffectPair::At(picture, x, y), Rgb(c.Channel(100), c.Channel(40 * x), c.Channel(10 * y + 5)))
            << c.Name << " at " << x << "," << y;
  }
  // 100 turns into 177.5, which goes to the even 178.
  TskEffectBmp bright(handle);
  bright.ChangeBrightness(0.5);
  EXPECT_EQ(bright.Pixel(0, 0)[2], 178);

  TskEffectBmp grey(handle);
  grey.GrayScale();
  const uint8_t* p = grey.Pixel(2, 1);
  // For red 100, green 80 and blue 15 the weighted sum is 30 + 47.2 + 1.65 = 78.85, so all three
  // channels become 79.
  auto g = static_cast<uint8_t>(std::nearbyint(0.3 * 100 + 0.59 * 80 + 0.11 * 15));
  EXPECT_EQ(p[0], g);
  EXPECT_EQ(p[1], g);
  EXPECT_EQ(p[2], g);

  DeleteObject(handle);

  HBITMAP level = MakeBitmap(8, 8, [](int32_t, int32_t) { return Rgb(100, 120, 140); });
  TskEffectBmp noisy(level);
  // Amount 50 shifts by -25 to 24. The base colours leave room for that, from 75 up to 164, so no
  // channel is cut at 0 or 255 and the shared shift stays visible.
  noisy.AddColorNoise(50);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const uint8_t* n = noisy.Pixel(x, y);
      int d = n[2] - 100;
      EXPECT_GE(d, -25);
      EXPECT_LE(d, 24);
      EXPECT_EQ(n[1], 120 + d) << "every channel moves by the same amount";
      EXPECT_EQ(n[0], 140 + d);
    }
  DeleteObject(level);
}

// The blur goes left to right and top to bottom, and that order is part of the result. Using the
// unblurred (0,0) would make (1,0) (0 + 120 + 80 + 200) / 4 = 100 instead of 120. The last sum,
// 595, also shows that the division truncates.
TEST_F(EffectsTest, SplitBlurAveragesFourCornersInPlace) {
  // A 3 x 2 picture with red 0, 40, 80 on row 0 and 120, 160, 200 on row 1.
  HBITMAP handle = MakeBitmap(3, 2, [](int32_t x, int32_t y) { return Rgb(40 * (x + 3 * y), 0, 0); });
  TskEffectBmp picture(handle);
  picture.SplitBlur(1);
  // Corners (upper left, lower left, upper right, lower right), earlier pixels already blurred.
  // Row 0 has no row above and uses itself: (0,0): 0 + 120 + 40 + 160 = 320 -> 80;
  // (1,0): 80 + 120 + 80 + 200 = 480 -> 120; (2,0) has no right column: 120 + 160 + 80 + 200 -> 140.
  // Row 1 has no row below and uses itself: (0,1): 80 + 120 + 120 + 160 -> 120;
  // (1,1): 80 + 120 + 140 + 200 = 540 -> 135; (2,1): 120 + 135 + 140 + 200 = 595 -> 148.
  const int expected[2][3] = {{80, 120, 140}, {120, 135, 148}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(picture.Pixel(x, y)[2], expected[y][x]) << x << "," << y;
  DeleteObject(handle);
}

// ---- text helpers ----

TEST_F(EffectsTest, GlyphAndCaptionLayout) {
  // A margin of -1 centres the block, and glyph and text are then placed from its two outer ends.
  // For blGlyphTop the height 33 is halved to 16: the glyph starts at 15 - 16 = -1, the text ends
  // at 15 + 16 = 31 and so starts at 18, leaving a gap of 3, not 4. With a margin the parts are
  // chained from the edge: glyph 81 = 100 - 3 - 16, text 37 = 81 - 4 - 40. Nothing is pulled back
  // inside, as the text top of -6 shows.
  struct Case {
    TskButtonLayout Layout;
    int32_t Margin, GlyphWidth;
    int32_t TextLeft, TextTop, GlyphLeft, GlyphTop;
  };
  // Glyph 16 x 16, text 40 x 13, spacing 4 in 0, 0, 100, 30: centre (50, 15); hw = 30, hh = 16.
  const Case cases[] = {
      {blGlyphLeft, -1, 16, 40, 9, 20, 7},
      {blGlyphRight, -1, 16, 20, 9, 64, 7},
      {blGlyphTop, -1, 16, 30, 18, 42, -1},
      {blGlyphBottom, -1, 16, 30, -1, 42, 15},
      {blGlyphLeft, 3, 16, 23, 9, 3, 7},
      {blGlyphRight, 3, 16, 37, 9, 81, 7},
      {blGlyphTop, 3, 16, 30, 23, 42, 3},
      {blGlyphBottom, 3, 16, 30, -6, 42, 11},
      // Without a glyph the spacing counts for nothing: hw = 20.
      {blGlyphLeft, -1, 0, 30, 9, 30, 7},
  };
  for (const Case& c : cases) {
    int32_t tl = -99, tt = -99, gl = -99, gt = -99;
    LayoutGlyphAndText(c.Layout, TRect{0, 0, 100, 30}, c.GlyphWidth, 16, 40, 13, 4, c.Margin, tl, tt, gl, gt);
    EXPECT_EQ(std::vector<int32_t>({tl, tt, gl, gt}),
              std::vector<int32_t>({c.TextLeft, c.TextTop, c.GlyphLeft, c.GlyphTop}))
        << "layout " << int(c.Layout) << " margin " << c.Margin;
  }
  // A layout value outside the four cases must leave the outputs alone; one variable stands for
  // all four, so a write to any of them shows.
  int32_t untouched = 5;
  LayoutGlyphAndText(static_cast<TskButtonLayout>(4), TRect{0, 0, 10, 10}, 1, 1, 1, 1, 0, -1, untouched, untouched,
                     untouched, untouched);
  EXPECT_EQ(untouched, 5);
}

TEST_F(EffectsTest, TextIsFittedWithAnEllipsis) {
  TBitmap bitmap;
  Background(bitmap, 10, 10, Rgb(255, 255, 255));
  TCanvas* canvas = bitmap.Canvas();
  std::string fits = "wave";
  // Limits are measured with the canvas's own font, so the test does not depend on fixed pixel
  // widths. A text exactly as wide as the limit is left alone.
  FitTextToWidth(canvas, fits, canvas->TextWidth("wave"));
  EXPECT_EQ(fits, "wave");
  std::string cut = "interference";
  FitTextToWidth(canvas, cut, canvas->TextWidth("inter..."));
  EXPECT_EQ(cut, "inter...");
  std::string none = "interference";
  // Even the dots are wider than one pixel, yet they remain: shortening stops at the ellipsis.
  FitTextToWidth(canvas, none, 1);
  EXPECT_EQ(none, "...");
  std::u16string wide = u"interference";
  FitWideTextToWidth(canvas, wide, WideTextWidth(canvas, u"inter..."));
  EXPECT_EQ(wide, u"inter...");
  EXPECT_EQ(WideTextWidth(canvas, u"inter"), canvas->TextWidth("inter"));
}

// The set pixels of a canvas region (not equal to the background).
std::set<std::pair<int, int>> Marked(TBitmap& bitmap, TColor background) {
  // The set sorts by column and then by row, so its first element is the topmost pixel of the
  // leftmost column, which the pressed-image test reads.
  std::set<std::pair<int, int>> marked;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Canvas()->Pixels(x, y) != background) marked.insert({x, y});
  return marked;
}

TEST_F(EffectsTest, ArrowsMarksAndDottedFrames) {
  TBitmap bitmap;
  const TColor white = Rgb(255, 255, 255);
  using Pixels = std::set<std::pair<int, int>>;
  struct Case {
    const char* Name;
    std::function<void(TCanvas*)> Draw;
    Pixels Expected;
  };
  // Centre of 0, 0, 11, 11 is (5, 5).
  const TRect box{0, 0, 11, 11};
  // The direction decides where the tip lies: 1 has it at x = 3 and widens by two pixels a column
  // up to seven at x = 6; 4 has it at y = 7 and widens upward. Direction 5 draws nothing.
  const Case cases[] = {
      {"small arrow",
       [&](TCanvas* c) { DrawSmallArrow(c, box, clBlack); },
       {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {4, 6}, {5, 6}, {6, 6}, {5, 7}}},
      {"arrow left",
       [&](TCanvas* c) { DrawArrowGlyph(c, box, clBlack, 1); },
       {{3, 5},
        {4, 4},
        {4, 5},
        {4, 6},
        {5, 3},
        {5, 4},
        {5, 5},
        {5, 6},
        {5, 7},
        {6, 2},
        {6, 3},
        {6, 4},
        {6, 5},
        {6, 6},
        {6, 7},
        {6, 8}}},
      {"arrow down",
       [&](TCanvas* c) { DrawArrowGlyph(c, box, clBlack, 4); },
       {{5, 7},
        {4, 6},
        {5, 6},
        {6, 6},
        {3, 5},
        {4, 5},
        {5, 5},
        {6, 5},
        {7, 5},
        {2, 4},
        {3, 4},
        {4, 4},
        {5, 4},
        {6, 4},
        {7, 4},
        {8, 4}}},
      {"no direction", [&](TCanvas* c) { DrawArrowGlyph(c, box, clBlack, 5); }, {}},
      {"square", [&](TCanvas* c) { DrawSquareMark(c, 2, 3, clBlack); },
       [] {
         Pixels p;
         for (int y = 3; y < 9; ++y)
           for (int x = 2; x < 8; ++x) p.insert({x, y});
         return p;
       }()},
      // Three strokes, each a short leg down-right and a long one up-right, ends left out.
      {"check",
       [&](TCanvas* c) { DrawCheckGlyph(c, 0, 0, clBlack); },
       {{0, 5}, {1, 6}, {2, 7}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {0, 4}, {1, 5}, {2, 6}, {3, 5},
        {4, 4}, {5, 3}, {6, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}}},
      // 5 x 5: frame 0..4 both even, the corner starts clear: dots at even offsets.
      {"dotted 5 x 5",
       [&](TCanvas* c) {
         // Going clockwise from the top-left corner, each second pixel is set, here beginning with
         // the one after the corner. The frame has 16 pixels, and because such a count, 2 x (width
         // + height) - 4, is even, the pattern closes without two dots meeting.
         DrawDottedFrame(c, TRect{0, 0, 5, 5});
       },
       {{1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}}},
      // 6 x 5: the top-left corner is set; the bottom edge's dots run on from the right edge.
      {"dotted 6 x 5",
       [&](TCanvas* c) {
         DrawDottedFrame(c, TRect{0, 0, 6, 5});
       },
       {{0, 0}, {2, 0}, {4, 0}, {5, 1}, {5, 3}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}},
  };
  for (const Case& c : cases) {
    // Painted over for each case, since Marked counts whatever differs from the background.
    Background(bitmap, 11, 11, white);
    bitmap.Canvas()->Font()->SetColor(clBlack);
    c.Draw(bitmap.Canvas());
    EXPECT_EQ(Marked(bitmap, white), c.Expected) << c.Name;
  }
  Background(bitmap, 11, 11, white);
  DrawArrowGlyph(bitmap.Canvas(), box, Rgb(1, 2, 3), 0);
  // The arrow leaves its colour in the canvas's pen, so a caller that goes on drawing lines has to
  // set its own.
  EXPECT_EQ(bitmap.Canvas()->Pen()->Color(), Rgb(1, 2, 3));
}

TEST_F(EffectsTest, PressedImageAndCaptionMoveOnePixel) {
  TImageList images(nullptr);
  images.SetWidth(4);
  images.SetHeight(4);
  TBitmap square;
  Background(square, 4, 4, Rgb(0, 0, 255));
  images.Add(&square);
  TBitmap up, down;
  for (TBitmap* b : {&up, &down}) {
    Background(*b, 20, 20, Rgb(255, 255, 255));
    // The spacing of 2 counts although the caption is empty, which puts the glyph at 7 and not at
    // the true middle, 8. The flag b == &down presses the second picture only.
    DrawImageAndText(b->Canvas(), TRect{0, 0, 20, 20}, -1, 2, blGlyphLeft, "", 0, &images, b == &down, true);
  }
  std::set<std::pair<int, int>> a = Marked(up, Rgb(255, 255, 255)), b = Marked(down, Rgb(255, 255, 255));
  ASSERT_EQ(a.size(), 16u);
  // Centred in 20 x 20 with the spacing: glyph left 10 - (4 + 2) div 2 = 7, top 10 - 2 = 8.
  EXPECT_EQ(*a.begin(), std::make_pair(7, 8));
  std::set<std::pair<int, int>> shifted;
  for (auto [x, y] : a) shifted.insert({x + 1, y + 1});
  EXPECT_EQ(b, shifted);
}

// A parent that paints itself one colour, and a windowless child that paints another.
class TColouredParent : public TCustomControl {
 public:
  CLASS_INFO(TColouredParent, TCustomControl)
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Rgb(200, 0, 0));
    Canvas()->FillRect(TRect{0, 0, Width(), Height()});
  }
};

class TColouredShape : public TGraphicControl {
 public:
  CLASS_INFO(TColouredShape, TGraphicControl)
  using TGraphicControl::TGraphicControl;
  TColor Fill = 0;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(TRect{0, 0, Width(), Height()});
  }
};

TEST_F(EffectsTest, ParentBackgroundShowsTheParentAndEarlierSiblings) {
  TColouredParent parent(nullptr);
  parent.SetBounds(0, 0, 40, 40);
  // The order of the SetParent calls decides which sibling counts as earlier. The parent owns all
  // three through their constructor, so they are not deleted here.
  auto* before = new TColouredShape(&parent);
  before->Fill = Rgb(0, 0, 200);
  before->SetBounds(12, 12, 10, 10);
  before->SetParent(&parent);
  auto* control = new TColouredShape(&parent);
  control->SetBounds(10, 10, 5, 5);
  control->SetParent(&parent);
  auto* after = new TColouredShape(&parent);
  after->Fill = Rgb(0, 200, 0);
  after->SetBounds(10, 10, 2, 2);
  after->SetParent(&parent);
  TBitmap canvas;
  Background(canvas, 5, 5, Rgb(255, 255, 255));
  // The control sits at 10, 10 and the blue sibling at 12, 12, so blue begins at 2, 2 on the
  // canvas. The control's own black and the later green sibling over its top-left 2 x 2 must both
  // be missing.
  DrawParentBackground(control, canvas.Canvas());
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(canvas.Canvas()->Pixels(x, y), x >= 2 && y >= 2 ? Rgb(0, 0, 200) : Rgb(200, 0, 0)) << x << "," << y;
  // The parent must come out of the call without the paint-copy flag, which would otherwise still
  // be set at its next paint.
  EXPECT_EQ(parent.ControlState & csPaintCopy, 0u);
}

TEST_F(EffectsTest, GlowAndReflectionDrawAroundTheText) {
  TBitmap target;
  const TColor white = Rgb(255, 255, 255);
  Background(target, 60, 40, white);
  TCanvas* canvas = target.Canvas();
  canvas->Font()->SetColor(white);  // the text itself vanishes; only the glow shows
  canvas->Font()->SetHeight(14);
  // The glow may reach 3 pixels past this rectangle, which gives the limits below: 10 - 3 = 7, 50
  // + 3 = 53 and 26 + 3 = 29.
  TRect r{10, 10, 50, 26};
  EXPECT_GT(DrawGlowText(canvas, r, u"Wave", DT_SINGLELINE, 0, Rgb(0, 0, 255), 3), 0);
  std::set<std::pair<int, int>> glow = Marked(target, white);
  EXPECT_FALSE(glow.empty());
  for (auto [x, y] : glow) {
    EXPECT_GE(x, 7);
    EXPECT_LT(x, 53);
    EXPECT_GE(y, 7);
    EXPECT_LT(y, 29);
    TColor c = canvas->Pixels(x, y);
    EXPECT_EQ((c >> 16) & 0xFF, 255u) << "blue glow over white keeps full blue";
  }
  // The call leaves the brush clear, so a later fill on this canvas needs it set again.
  EXPECT_EQ(canvas->Brush()->Style(), bsClear);

  Background(target, 60, 40, white);
  TRect empty{10, 10, 50, 26};
  DrawReflectionText(target.Canvas(), empty, "", DT_SINGLELINE, 2, Rgb(0, 0, 0));
  EXPECT_TRUE(Marked(target, white).empty());
}

}  // namespace

namespace {

// Counts by class name among the owner's components, so a window left behind by an earlier show is
// found even when the manager no longer points to it.
int32_t LayerWindows(TComponent& owner) {
  int32_t n = 0;
  for (int32_t i = 0; i < owner.ComponentCount(); ++i) n += owner.Components(i)->ClassName() == "TskLayerWindow";
  return n;
}

TEST_F(EffectsTest, GlowLayerFadesInStepByStepAndHidesCleanly) {
  TBitmap picture, mask;
  Background(picture, 4, 3, Rgb(255, 0, 0));
  Background(mask, 4, 3, Rgb(90, 90, 90));
  TskBitmap glow;
  MakeAlphaBitmap(&picture, &mask, glow);
  EXPECT_EQ(*glow.PixelAt(3, 2), Pixel(90, 255, 0, 0));

  TskLayerManager manager(nullptr);
  EXPECT_TRUE(manager.TopMost);
  manager.ShowLayer(100, 50, &picture, &mask, 255);
  ASSERT_NE(manager.LayerWindow(), nullptr);
  EXPECT_TRUE(manager.LayerVisible);
  EXPECT_TRUE(manager.FadeTimer()->Enabled());
  EXPECT_EQ(manager.FadeTimer()->Interval(), 25u);
  HWND window = manager.LayerWindow()->Handle();
  // Layered lets the window carry alpha, transparent lets mouse input through to what lies below,
  // and tool window keeps it off the taskbar. The answer to WM_MOUSEACTIVATE keeps a click from
  // activating it.
  const LONG wanted = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW;
  EXPECT_EQ(GetWindowLong(window, GWL_EXSTYLE) & wanted, wanted);
  EXPECT_EQ(SendMessage(window, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);

  std::vector<int32_t> alphas;
  // Ticks are called by hand, so the test needs no message loop. The step is 255 / 10 = 25: ten
  // ticks reach 250, and the eleventh is cut to 255 and stops the timer. The limit of 20 ends the
  // loop should the timer stay enabled.
  while (manager.FadeTimer()->Enabled() && alphas.size() < 20) {
    manager.FadeTimerTick(nullptr);
    alphas.push_back(manager.CurrentAlpha());
  }
  EXPECT_EQ(alphas, (std::vector<int32_t>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255}));

  // Below 10 the step is 0: the glow stays clear while the timer runs on.
  manager.ShowLayer(10, 10, &picture, &mask, 7);
  // Showing again while a layer is up must not leave a second window behind.
  EXPECT_EQ(LayerWindows(manager), 1);
  for (int i = 0; i < 3; ++i) manager.FadeTimerTick(nullptr);
  EXPECT_EQ(manager.CurrentAlpha(), 0);
  EXPECT_TRUE(manager.FadeTimer()->Enabled());

  manager.HideLayer();
  // The second call has nothing left to hide and must change nothing.
  manager.HideLayer();
  EXPECT_EQ(manager.LayerWindow(), nullptr);
  EXPECT_FALSE(manager.LayerVisible);
  EXPECT_FALSE(manager.FadeTimer()->Enabled());
  EXPECT_EQ(LayerWindows(manager), 0);
  // A tick after hiding finds nothing to show.
  manager.FadeTimerTick(nullptr);
}

}  // namespace

namespace {

TEST_F(EffectsTest, MorphKindsAndInactiveEffectsSelectTheirOperations) {
  using Op = void (TskEffectBmp::*)(TskEffectBmp&, double);
  const std::pair<TskSkinMorphKind, Op> kinds[] = {{mkDefault, &TskEffectBmp::Morph},
                                                   {mkGradient, &TskEffectBmp::MorphGrad},
                                                   {mkLeftGradient, &TskEffectBmp::MorphLeftGrad},
                                                   {mkRightGradient, &TskEffectBmp::MorphRightGrad},
                                                   {mkLeftSlide, &TskEffectBmp::MorphLeftSlide},
                                                   {mkRightSlide, &TskEffectBmp::MorphRightSlide},
                                                   {mkPush, &TskEffectBmp::MorphPush}};
  for (auto [kind, op] : kinds) {
    // Both pairs start alike; one is changed through the kind, the other directly. At 0.3 a morph
    // is part way, whereas at 1 several of them end in the same target picture and a wrong choice
    // would not show.
    TEffectPair viaKind, direct;
    ApplyMorph(viaKind.Self, viaKind.Target, 0.3, kind);
    (direct.Self.*op)(direct.Target, 0.3);
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(TEffectPair::At(viaKind.Self, x, 1), TEffectPair::At(direct.Self, x, 1));
  }
  // ApplyInactiveEffect takes no amount, so these numbers are the fixed ones its results must
  // match: 0.5, 0.3 and 1 for the blur. Changing them there means changing them here.
  const std::pair<TskSkinInactiveEffect, std::function<void(TskEffectBmp&)>> effects[] = {
      {ieBrightness, [](TskEffectBmp& b) { b.ChangeBrightness(0.5); }},
      {ieDarkness, [](TskEffectBmp& b) { b.ChangeDarkness(0.3); }},
      {ieGrayScale, [](TskEffectBmp& b) { b.GrayScale(); }},
      {ieSplitBlur, [](TskEffectBmp& b) { b.SplitBlur(1); }},
      {ieInvert, [](TskEffectBmp& b) { b.Invert(); }}};
  for (const auto& [effect, apply] : effects) {
    TEffectPair viaEffect, direct;
    ApplyInactiveEffect(viaEffect.Self, effect);
    apply(direct.Self);
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(TEffectPair::At(viaEffect.Self, x, 0), TEffectPair::At(direct.Self, x, 0)) << int(effect);
  }
}

}  // namespace

namespace {

TEST_F(EffectsTest, CopiedOutToABitmapAsThirtyTwoBitPixels) {
  TskBitmap source;
  source.SetSize(2, 1);
  source.SetPixel(0, 0, Pixel(255, 10, 20, 30));
  source.SetPixel(1, 0, Pixel(255, 40, 50, 60));
  TBitmap bitmap;
  bitmap.Assign(&source);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  ASSERT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), Rgb(10, 20, 30));
  EXPECT_EQ(bitmap.Canvas()->Pixels(1, 0), Rgb(40, 50, 60));
  // Through the clipboard and back.
  TClipboard clipboard;
  clipboard.Assign(&source);
  TBitmap pasted;
  // Pasting into a separate bitmap shows that the picture went through the clipboard; the width is
  // asserted before the pixel in column 1 is read.
  pasted.Assign(&clipboard);
  ASSERT_EQ(pasted.Width(), 2);
  EXPECT_EQ(pasted.Canvas()->Pixels(1, 0), Rgb(40, 50, 60));
  // Anything else is refused with the class library's conversion error.
  TFont font;
  EXPECT_THROW(source.Assign(&font), EConvertError);
}

}  // namespace
