#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "app/Rutiner.h"
#include "tests/app/PlainEvaluation.h"

namespace {

// A client-sized picture in the program's layout: field 10 pixels in from left and right,
// 20 from top and bottom; sources placed as the simulation window places them.
struct Field2D {
  PlainPicture Picture;
  TWaveSources Sources;
  Field2D(int32_t w, int32_t h, double wavelength, double separation, double phase1, double phase2, bool oneSide)
      : Picture(w, h) {
    const int32_t left = 10, right = w - 10, top = 20, bottom = h - 20;
    const int32_t d = static_cast<int32_t>(std::nearbyint(wavelength * separation));
    Sources.Wavelength = wavelength;
    Sources.Phase1 = phase1;
    Sources.Phase2 = phase2;
    Sources.Source1X = left + (right - left - d) / 2;
    Sources.Source2X = Sources.Source1X + d;
    Sources.SourceY = oneSide ? bottom : (top + bottom) / 2;
  }
  TPixelRows Rows() { return {Picture.Bytes.data(), Picture.Width * 3, Picture.Width, Picture.Height}; }
  void Draw(bool displacement) {
    DrawWaveField24(Rows(), Sources, displacement, 10, 20, Picture.Width - 10, Picture.Height - 20);
  }
  std::array<int, 3> Pixel(int32_t x, int32_t y) {
    uint8_t* p = Picture.At(x, y);
    return {p[0], p[1], p[2]};
  }
};

}  // namespace

TEST(WaveFieldTest, KnownPixelsOfTheTwoPictures) {
  // Intensity, wavelength 40, separation 3, equal phases: the column midway between the sources
  // has path difference 0, so c = 2 and v = 127 * 2.
  Field2D intensity(400, 300, 40, 3, 0, 0, false);
  intensity.Draw(false);
  const int32_t mid = (intensity.Sources.Source1X + intensity.Sources.Source2X) / 2;
  EXPECT_EQ(intensity.Pixel(mid, 100), (std::array<int, 3>{254, 214, 214}));
  EXPECT_EQ(intensity.Pixel(mid, 250), (std::array<int, 3>{254, 214, 214}));
  // Displacement, phases 0, at a source: both cosines are cos(-90 degrees) and cos(6 pi - 90
  // degrees), i.e. 0, so v = 185.
  Field2D displacement(400, 300, 40, 3, 0, 0, false);
  displacement.Draw(true);
  EXPECT_EQ(displacement.Pixel(displacement.Sources.Source1X, displacement.Sources.SourceY),
            (std::array<int, 3>{185, 145, 145}));
  // Margins are left alone.
  EXPECT_EQ(displacement.Pixel(9, 100), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(displacement.Pixel(100, 19), (std::array<int, 3>{0, 0, 0}));
  // One side: the sources sit on the field's last row, client height - 20.
  Field2D oneSide(400, 300, 40, 3, 0, 0, true);
  EXPECT_EQ(oneSide.Sources.SourceY, 280);
}

TEST(WaveFieldTest, WholePicturesEqualThePlainEvaluation) {
  struct Case {
    int32_t w, h;
    double wavelength, separation, phase1, phase2;
    bool displacement, oneSide;
  } cases[] = {
      {400, 300, 40, 3, 0, 0, true, false},  {401, 257, 17.5, 2.25, 30, 200, false, true},
      {333, 211, 5, 10, 360, 0, true, true}, {260, 180, 100, 0, 90, 45, false, false},
      {220, 160, 40, 10, 0, 0, true, false},  // sources outside the field
  };
  for (const Case& c : cases) {
    Field2D program(c.w, c.h, c.wavelength, c.separation, c.phase1, c.phase2, c.oneSide);
    program.Draw(c.displacement);
    PlainPicture plain(c.w, c.h);
    PlainField2D(plain, c.wavelength, c.separation, c.phase1, c.phase2, c.displacement, c.oneSide);
    EXPECT_EQ(program.Picture.Bytes, plain.Bytes) << c.w << "x" << c.h << " wavelength " << c.wavelength;
  }
}

TEST(WaveFieldTest, EightBitFramesHoldTheDisplacementValues) {
  PlainPicture reference(90, 70);
  std::vector<uint8_t> frame(90 * 70);
  TWaveSources s;
  s.Wavelength = 40;
  s.Source1X = 25;
  s.Source2X = 65;
  s.SourceY = 68;
  DrawWaveField8({frame.data(), 90, 90, 70}, s);
  // The same values as the 24-bit picture's blue channel over the whole frame.
  TWaveSources same = s;
  DrawWaveField24({reference.Bytes.data(), 90 * 3, 90, 70}, same, true, 0, 0, 89, 69);
  for (int32_t y = 0; y < 70; ++y)
    for (int32_t x = 0; x < 90; ++x) ASSERT_EQ(frame[static_cast<size_t>(y) * 90 + x], reference.At(x, y)[0]);
}

TEST(SurfaceTest, FlatSurfaceIsEvenlyLit) {
  // Phases 0 and 180 with separation 0 cancel: z = 0, N = (0, 0, 1), d = sin(115 degrees),
  // s = (H.z)^15: blue round((0.36 d + 0.25 + 0.35 s) 255) = 221, green and red 189.
  TSurfaceView view = SimulationSurface(400, 300, 0, 0, 180);
  for (int32_t i : {view.RowFirst, 0, 50, view.RowLast}) {
    TSurfacePoint p = SurfacePoint(view, i, 17);
    uint8_t bgr[3];
    SurfaceColor24(p, bgr);
    EXPECT_EQ(bgr[0], 221);
    EXPECT_EQ(bgr[1], 189);
    EXPECT_EQ(bgr[2], 189);
  }
}

TEST(SurfaceTest, GridOfA400HighWindow) {
  TSurfaceView view = SimulationSurface(600, 400, 3, 0, 0);
  EXPECT_EQ(view.RowFirst, -444);
  EXPECT_EQ(view.RowLast, 533);
  EXPECT_EQ(view.ColumnFirst, -316);
  EXPECT_EQ(view.ColumnLast, 316);
  EXPECT_EQ(view.CenterX, 300);
  EXPECT_EQ(view.CenterY, 200);
}

TEST(SurfaceTest, WholePicturesEqualThePlainEvaluation) {
  // Among them the full-size picture of a 1920 x 1080 screen, one wider than the surface (columns
  // fall outside it) and one narrower than a band of columns.
  struct Case {
    int32_t w, h;
    double separation, phase1, phase2;
  } cases[] = {{400, 300, 3, 0, 0},   {523, 401, 6, 90, 270},    {300, 200, 0, 0, 180}, {200, 120, 1.5, 45, 0},
               {1920, 1058, 3, 0, 0}, {2400, 700, 4.5, 30, 300}, {97, 60, 2, 0, 90}};
  for (const Case& c : cases) {
    PlainPicture program(c.w, c.h), plain(c.w, c.h);
    const uint8_t front[3] = {170, 140, 140};
    DrawSurface24({program.Bytes.data(), c.w * 3, c.w, c.h},
                  SimulationSurface(c.w, c.h, c.separation, c.phase1, c.phase2), c.h - 5, front);
    PlainSurface3D(plain, c.separation, c.phase1, c.phase2);
    EXPECT_EQ(program.Bytes, plain.Bytes) << c.w << "x" << c.h;
  }
}

// Random parameter sets over the whole entry ranges, odd and even sizes, both sides and both
// pictures, drawn with the vector maths and without; every pixel as the plain evaluation has it.
struct RandomCases {
  std::mt19937 Rng{20240519};
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(Rng); }
  int32_t Int(int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(Rng); }
};

class VectorMathsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetVectorMaths(GetParam()); }
  void TearDown() override { SetVectorMaths(true); }
};

TEST_P(VectorMathsTest, RandomFieldsEqualThePlainEvaluation) {
  RandomCases random;
  for (int32_t n = 0; n < 24; ++n) {
    const int32_t w = random.Int(40, 330), h = random.Int(50, 250);
    const double wavelength = random.Uniform(5, 100), separation = random.Uniform(0, 10);
    // Whole-degree phases too, as the dialogs mostly give them.
    const double phase1 = n % 3 ? random.Uniform(0, 360) : random.Int(0, 360);
    const double phase2 = n % 4 == 0 ? phase1 : random.Uniform(0, 360);
    const bool displacement = n % 2 == 0, oneSide = n % 5 < 2;
    Field2D program(w, h, wavelength, separation, phase1, phase2, oneSide);
    program.Draw(displacement);
    PlainPicture plain(w, h);
    PlainField2D(plain, wavelength, separation, phase1, phase2, displacement, oneSide);
    EXPECT_EQ(program.Picture.Bytes, plain.Bytes)
        << w << "x" << h << " wavelength " << wavelength << " separation " << separation << " phases " << phase1 << ", "
        << phase2 << (displacement ? " displacement" : " intensity") << (oneSide ? " one side" : " two sides");
  }
}

TEST_P(VectorMathsTest, RandomSurfacesEqualThePlainEvaluation) {
  RandomCases random;
  const uint8_t front[3] = {170, 140, 140};
  for (int32_t n = 0; n < 10; ++n) {
    // Heights below 130 put points above and below the picture.
    const int32_t w = random.Int(60, 321), h = random.Int(n < 3 ? 40 : 130, 260);
    const double separation = random.Uniform(0, 10), phase1 = random.Uniform(0, 360);
    const double phase2 = n % 3 == 0 ? phase1 : random.Uniform(0, 360);
    PlainPicture program(w, h), plain(w, h);
    DrawSurface24({program.Bytes.data(), w * 3, w, h}, SimulationSurface(w, h, separation, phase1, phase2), h - 5,
                  front);
    PlainSurface3D(plain, separation, phase1, phase2);
    EXPECT_EQ(program.Bytes, plain.Bytes)
        << w << "x" << h << " separation " << separation << " phases " << phase1 << ", " << phase2;
  }
}

TEST_P(VectorMathsTest, RandomAnimationFramesEqualThePlainEvaluation) {
  RandomCases random;
  for (int32_t n = 0; n < 8; ++n) {
    const int32_t w = random.Int(80, 241), h = random.Int(60, 181);
    const double wavelength = random.Uniform(5, 100), separation = random.Uniform(0, 10);
    const double phase = 18.0 * random.Int(0, 19);
    // The maker takes two phases; equal ones make the mirror-symmetric surface.
    const double phase2 = n % 2 == 0 ? phase : 18.0 * random.Int(0, 19);
    // 3D: the animation's surface, palette indexes, the front line down to the frame's bottom.
    std::vector<uint8_t> program(static_cast<size_t>(w) * h, 200), plain = program;
    DrawSurface8({program.data(), w, w, h}, AnimationSurface(w, h, wavelength, separation, phase, phase2), h, 140);
    PlainAnimationSurface(plain, w, h, wavelength, separation, phase, phase2);
    EXPECT_EQ(program, plain) << "3D " << w << "x" << h << " wavelength " << wavelength << " separation " << separation
                              << " phases " << phase << ", " << phase2;
    // 2D: the displacement values over the whole frame. The frame is a simulation field 10 in
    // and 20 down: a client 20 wider and 40 higher has its sources on the frame's middle row.
    TWaveSources s;
    s.Wavelength = wavelength;
    s.Phase1 = s.Phase2 = phase;
    const int32_t d = static_cast<int32_t>(std::nearbyint(wavelength * separation));
    s.Source1X = (w - d) / 2;
    s.Source2X = s.Source1X + d;
    s.SourceY = h / 2;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
    DrawWaveField8({frame.data(), w, w, h}, s);
    PlainPicture field(w + 20, h + 40);
    PlainField2D(field, wavelength, separation, phase, phase, true, false);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        mismatches += frame[static_cast<size_t>(y) * w + x] != field.At(x + 10, y + 20)[0];
    EXPECT_EQ(mismatches, 0) << "2D " << w << "x" << h << " wavelength " << wavelength;
  }
}

INSTANTIATE_TEST_SUITE_P(Maths, VectorMathsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vector" : "Library"; });

// The vector loops leave a value to the library's functions when it lies near a rounding
// boundary: 35 * (0.1 + 0) is 3.5 give or take a unit in the last place, 35 * 0.2 is 7 clearly.
TEST(KernelGuardTest, ValuesNearAHalfAreLeftToTheLibrary) {
  if (!kernels::VectorMaths()) GTEST_SKIP() << "no vector maths on this processor";
  const double near[8] = {0.1, 0.1, 0.1, 0.1}, clear[8] = {0.2, 0.2, 0.2, 0.2}, zero[8] = {0, 0, 0, 0};
  uint8_t v[4];
  kernels::DisplacementRow4(near, zero, 0, 0, 4, v);
  for (uint8_t b : v) EXPECT_EQ(b, kernels::kUnsureValue);
  kernels::DisplacementRow4(clear, zero, 0, 0, 4, v);
  for (uint8_t b : v) EXPECT_EQ(b, 7 + 185);
}

TEST(WorkerPoolTest, EveryIndexOnceAlsoFromSeveralThreadsAndFromInsideTheWork) {
  std::vector<std::atomic<int32_t>> hits(5000);
  auto run = [&](int32_t first, int32_t last) {
    ParallelRows(first, last, [&](int32_t a, int32_t b) {
      for (int32_t i = a; i <= b; ++i) {
        ++hits[static_cast<size_t>(i)];
        // Work that itself asks for the pool runs on its own thread.
        if (i == first) ParallelRows(0, 0, [](int32_t, int32_t) {});
      }
    });
  };
  std::thread other([&] { run(2500, 4999); });
  run(0, 2499);
  other.join();
  for (size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].load(), 1) << i;
  ParallelRows(3, 2, [](int32_t, int32_t) { FAIL() << "an empty range has no work"; });
}

TEST(AnimationLimitsTest, MaximumFrameSizeFollowsTheMainWindow) {
  // Exactly 800 wide or 600 high falls to the smallest limit.
  const std::pair<int32_t, int32_t> widths[] = {{1000, 750}, {801, 750}, {800, 400},
                                                {799, 600},  {641, 600}, {640, 400}};
  const std::pair<int32_t, int32_t> heights[] = {{700, 560}, {601, 560}, {600, 350},
                                                 {599, 440}, {481, 440}, {480, 350}};
  for (auto [client, limit] : widths) EXPECT_EQ(MaxAnimationWidth(client), limit) << client;
  for (auto [client, limit] : heights) EXPECT_EQ(MaxAnimationHeight(client), limit) << client;
}
