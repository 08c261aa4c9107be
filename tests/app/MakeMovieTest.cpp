// The animation strip: its colour table, the frames in their slots and the ".asi" file, read
// back byte by byte and compared with the wave field evaluated the plain way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "PlainEvaluation.h"
#include "app/MakeMovie.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// An 8-bit BMP file as its bytes say, rows turned top-down.
struct BmpFile {
  int32_t Width = 0, Height = 0;
  uint16_t BitCount = 0;
  uint32_t Compression = 0, Size = 0, ColorCount = 0;
  std::vector<std::array<uint8_t, 3>> Colors;  // red, green, blue
  std::vector<std::vector<uint8_t>> Rows;      // Rows[y] is picture row y from the top

  explicit BmpFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(b.at(0), 'B');
    EXPECT_EQ(b.at(1), 'M');
    Size = Le32(b, 2);
    EXPECT_EQ(Size, b.size());
    const uint32_t bits = Le32(b, 10), header = Le32(b, 14);
    Width = static_cast<int32_t>(Le32(b, 18));
    Height = static_cast<int32_t>(Le32(b, 22));
    BitCount = Le16(b, 28);
    Compression = Le32(b, 30);
    ColorCount = Le32(b, 46) ? Le32(b, 46) : 256;
    for (uint32_t i = 0; i < ColorCount; ++i) {
      const size_t at = 14 + header + 4 * i;
      Colors.push_back({b.at(at + 2), b.at(at + 1), b.at(at)});
    }
    const size_t stride = (static_cast<size_t>(Width) + 3) & ~size_t(3);
    EXPECT_EQ(b.size(), bits + stride * static_cast<size_t>(Height));
    for (int32_t y = 0; y < Height; ++y) {
      const size_t at = bits + stride * static_cast<size_t>(Height - 1 - y);  // bottom-up
      Rows.emplace_back(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + Width));
    }
  }
  uint8_t At(int32_t slot, int32_t w, int32_t x, int32_t y) const { return Rows[y][slot * w + x]; }
  bool SameSlots(int32_t a, int32_t b, int32_t w) const {
    for (const auto& row : Rows)
      if (!std::equal(row.begin() + a * w, row.begin() + a * w + w, row.begin() + b * w)) return false;
    return true;
  }
};

class StripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("strip_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string Save(const TAnimationParameters& p, const std::string& name) {
    TBitmap strip;
    PrepareFrameStrip(strip, p.FrameWidth, p.FrameHeight);
    EXPECT_TRUE(MakeAnimationFrames(strip, p));
    const std::string file = (Folder / name).string();
    strip.SaveToFile(file);
    return file;
  }
  std::filesystem::path Folder;
};

// The 2D field of a w x h frame as the simulation formula gives it: a simulation client 20
// wider and 40 higher has its field 10 in and 20 down, with the sources where the frame has
// them (two sides: the middle row; one side: the frame's row h - 2).
PlainPicture PlainFrame(const TAnimationParameters& p, double phase1, double phase2) {
  PlainPicture plain(p.FrameWidth + 20, p.FrameHeight + (p.OneSide ? 38 : 40));
  PlainField2D(plain, p.Wavelength, p.Separation, phase1, phase2, true, p.OneSide);
  return plain;
}

// Frame pixels against the plain field, except within 3 pixels of a source's red circle.
void ExpectFrame(const BmpFile& file, int32_t slot, const TAnimationParameters& p, double phase1, double phase2,
                 std::array<int32_t, 2> sourcesX, int32_t sourceY) {
  PlainPicture plain = PlainFrame(p, phase1, phase2);
  int32_t mismatches = 0;
  for (int32_t y = 0; y < p.FrameHeight - (p.OneSide ? 1 : 0); ++y)
    for (int32_t x = 0; x < p.FrameWidth; ++x) {
      bool nearSource = false;
      for (int32_t sx : sourcesX) nearSource |= std::abs(x - sx) <= 3 && std::abs(y - sourceY) <= 3;
      if (nearSource) continue;
      if (file.At(slot, p.FrameWidth, x, y) != plain.At(x + 10, y + 20)[0] && ++mismatches <= 3)
        ADD_FAILURE() << "slot " << slot << " pixel (" << x << ", " << y
                      << "): " << int(file.At(slot, p.FrameWidth, x, y)) << ", expected "
                      << int(plain.At(x + 10, y + 20)[0]);
    }
  EXPECT_EQ(mismatches, 0) << "slot " << slot;
}

TEST_F(StripTest, ASavedAnimationIsAnEightBitBmpOf21FramesWithThePalette) {
  TAnimationParameters p;
  p.OneSide = 0;
  p.Wavelength = 20;
  p.Separation = 2;
  p.Phase1 = 30;
  p.Phase2 = 60;
  p.FrameWidth = 90;  // 21 x 90 = 1890: every row carries two padding bytes
  p.FrameHeight = 64;
  const BmpFile file(Save(p, "two.asi"));
  EXPECT_EQ(file.Width, 21 * 90);
  EXPECT_EQ(file.Height, 64);  // positive: rows bottom-up
  EXPECT_EQ(file.BitCount, 8);
  EXPECT_EQ(file.Compression, 0u);
  ASSERT_EQ(file.Colors.size(), 256u);
  const struct {
    int Index;
    std::array<uint8_t, 3> Rgb;
  } colors[] = {{0, {255, 0, 0}},       {1, {0, 0, 1}},         {39, {0, 0, 39}},      {40, {0, 0, 40}},
                {140, {100, 100, 140}}, {200, {160, 160, 200}}, {255, {215, 215, 255}}};
  for (const auto& c : colors) EXPECT_EQ(file.Colors[c.Index], c.Rgb) << "index " << c.Index;

  // Slot 0 holds frame 20; frame f shows the start phases advanced by 18 (f - 1) degrees.
  EXPECT_TRUE(file.SameSlots(0, 20, 90));
  EXPECT_FALSE(file.SameSlots(1, 2, 90));
  // D = 40: sources at (25, 32) and (65, 32), drawn in red.
  EXPECT_EQ(file.At(1, 90, 25, 32), 0);
  EXPECT_EQ(file.At(1, 90, 65, 32), 0);
  EXPECT_EQ(file.At(7, 90, 65, 32), 0);
  ExpectFrame(file, 1, p, 30, 60, {25, 65}, 32);
  ExpectFrame(file, 7, p, 30 + 108, 60 + 108, {25, 65}, 32);
  ExpectFrame(file, 20, p, 30 + 342, 60 + 342, {25, 65}, 32);
}

TEST_F(StripTest, SourcesOnOneSideSitOnTheSecondToLastRow) {
  TAnimationParameters p;
  p.OneSide = 1;
  p.Wavelength = 40;
  p.Separation = 1;
  p.FrameWidth = 100;
  p.FrameHeight = 60;
  const BmpFile file(Save(p, "one.asi"));
  // D = 40: x1 = 30, x2 = 70 on row 58.
  EXPECT_EQ(file.At(1, 100, 30, 58), 0);
  EXPECT_EQ(file.At(1, 100, 70, 58), 0);
  EXPECT_NE(file.At(1, 100, 30, 53), 0);
  ExpectFrame(file, 1, p, 0, 0, {30, 70}, 58);
}

// A source outside the frame is not drawn into another slot: with D = 120 in frames 80 wide the
// second source lies at x = 100, which is column 20 of slot 1, already holding frame 1 when the
// later frames are drawn.
TEST_F(StripTest, SourcesOutsideTheFrameLeaveTheOtherSlotsAlone) {
  TAnimationParameters p;
  p.OneSide = 0;
  p.Wavelength = 40;
  p.Separation = 3;
  p.FrameWidth = 80;
  p.FrameHeight = 60;
  const BmpFile file(Save(p, "wide.asi"));
  for (int32_t slot = 1; slot <= 20; ++slot)
    ExpectFrame(file, slot, p, 18.0 * (slot - 1), 18.0 * (slot - 1), {-1000, -1000}, 30);
}

TEST_F(StripTest, AnEmptyStripIsBackgroundEverywhereWhateverItsWidth) {
  // Each width twice: the second time over the frames of an animation made in the same strip.
  TBitmap strip;
  for (int32_t w : {80, 80, 81, 82, 83, 83}) {
    if (strip.Width() == 21 * w) {
      TAnimationParameters p;
      p.FrameWidth = w;
      p.FrameHeight = 60;
      MakeAnimationFrames(strip, p);
    }
    PrepareFrameStrip(strip, w, 60);
    ASSERT_EQ(strip.Width(), 21 * w);
    ASSERT_EQ(strip.Height(), 60);
    ASSERT_EQ(strip.PixelFormat(), pf8bit);
    std::set<uint8_t> seen;
    for (int32_t y = 0; y < 60; ++y) {
      const auto* row = static_cast<const uint8_t*>(strip.ScanLine(y));
      seen.insert(row, row + 21 * w);
    }
    EXPECT_EQ(seen, std::set<uint8_t>{200}) << w;
  }
}

#ifdef TARVOLIN_READY_MADE_ANIMATIONS
// The ready-made animations of the program folder, as the build made them: 21 frames of 750 x 560
// (what Animation Create offers first) with the dialog's wavelength 40 and separation 3, so the
// sources stand 120 apart about the middle column 375: at x = 315 and 435, on the middle row 280
// or, for the edge, on row 558. Frames 1, 11 and 20 against the plain field, byte by byte.
TEST(ReadyMadeAnimations, AreStripsOfTheMakersFirstFrameSize) {
  const struct {
    const char* Name;
    uint8_t OneSide;
    double Phase2;
    int32_t SourceY;
  } files[] = {{"Two sources in phase.asi", 0, 0, 280},
               {"Two sources in opposite phase.asi", 0, 180, 280},
               {"Sources on the edge.asi", 1, 0, 558}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    const BmpFile file(std::string(TARVOLIN_READY_MADE_ANIMATIONS) + "/" + f.Name);
    ASSERT_EQ(file.Width, 21 * 750);
    ASSERT_EQ(file.Height, 560);
    EXPECT_EQ(file.BitCount, 8);
    EXPECT_EQ(file.Colors[200], (std::array<uint8_t, 3>{160, 160, 200}));
    EXPECT_TRUE(file.SameSlots(0, 20, 750));
    TAnimationParameters p;
    p.OneSide = f.OneSide;
    p.Wavelength = 40;
    p.Separation = 3;
    p.FrameWidth = 750;
    p.FrameHeight = 560;
    for (int32_t slot : {1, 11, 20}) {
      const double advance = 18.0 * (slot - 1);
      ExpectFrame(file, slot, p, advance, f.Phase2 + advance, {315, 435}, f.SourceY);
    }
    EXPECT_EQ(file.At(1, 750, 315, f.SourceY), 0);
    EXPECT_EQ(file.At(1, 750, 435, f.SourceY), 0);
  }
}
#endif

// The 3D frames: lit surface indexes (about 49 .. 230), the front face 140 and the untouched
// background 200; one cycle returns to its start, so frame 1 and frame 20 differ by 18 degrees.
TEST_F(StripTest, ThreeDimensionalFramesUseTheSurfaceIndexes) {
  TAnimationParameters p;
  p.Is2D = 0;
  p.Wavelength = 60;
  p.Separation = 2;
  p.FrameWidth = 200;
  p.FrameHeight = 300;
  const BmpFile file(Save(p, "surface.asi"));
  EXPECT_TRUE(file.SameSlots(0, 20, 200));
  EXPECT_FALSE(file.SameSlots(1, 20, 200));
  std::set<uint8_t> seen;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 200; ++x) seen.insert(file.At(1, 200, x, y));
  EXPECT_TRUE(seen.count(140));
  for (uint8_t v : seen) EXPECT_TRUE(v == 140 || v == 200 || (v >= 40 && v <= 240)) << int(v);
  // The nearest grid row lies above the bottom here, so its front line reaches the last row.
  EXPECT_EQ(file.At(1, 200, 100, 299), 140);
}

}  // namespace
