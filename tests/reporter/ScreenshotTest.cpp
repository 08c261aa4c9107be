// The screenshot's picture: the octree palette, the nearest-colour mapping and the PNG file,
// decoded by ImageMagick and compared with pixels worked out from the picture's geometry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "reporter/RepMain.h"

namespace {

std::string Decoded(const std::string& png) {
  const std::string name = ::testing::TempDir() + "shot_" + std::to_string(getpid()) + ".png";
  std::ofstream(name, std::ios::binary) << png;
  FILE* pipe = popen(("convert " + name + " rgb:- 2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  std::filesystem::remove(name);
  return out;
}

std::string RgbBytes(const TRgbImage& image) {
  std::string out;
  for (uint32_t p : image.Pixels) out += {char(p >> 16 & 0xFF), char(p >> 8 & 0xFF), char(p & 0xFF)};
  return out;
}

// The chunks of a PNG: type and data length.
std::vector<std::pair<std::string, uint32_t>> Chunks(const std::string& png) {
  std::vector<std::pair<std::string, uint32_t>> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto* b = reinterpret_cast<const uint8_t*>(png.data() + at);
    const uint32_t length = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    chunks.emplace_back(png.substr(at + 4, 4), length);
    at += 12 + length;
  }
  return chunks;
}

// A 40 x 30 screen: background, a window from (5, 5) to (35, 25), a focused edit from (10, 10)
// to (30, 18) framed in red two pixels wide.
TEST(Screenshot, ThePngHoldsThePictureWithTheRedFrame) {
  TRgbImage image{40, 30, std::vector<uint32_t>(1200)};
  TRgbImage expected = image;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool window = x >= 5 && x < 35 && y >= 5 && y < 25;
      const bool edit = x >= 10 && x < 30 && y >= 10 && y < 18;
      const bool inner = x >= 12 && x < 28 && y >= 12 && y < 16;
      const uint32_t colour = edit ? 0xEEEEEE : window ? 0xFFFFFF : 0x336699;
      image.Pixels[size_t(y * 40 + x)] = colour;
      expected.Pixels[size_t(y * 40 + x)] = edit && !inner ? 0xFF0000 : colour;
    }
  FramePicture(image, 10, 10, 30, 18, 0xFF0000);
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  EXPECT_EQ(Decoded(png), RgbBytes(expected));
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(Screenshot, AOnePixelWideCapture) {
  TRgbImage image{1, 3, {0x102030, 0x405060, 0x102030}};
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  EXPECT_EQ(Decoded(png), RgbBytes(image));
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\1\0\0\0\3", 8)) << "IHDR width 1, height 3";
  TRgbImage empty;
  EXPECT_FALSE(WriteScreenshotPng(empty, png));
}

TEST(Screenshot, EveryIdatButTheLastIsFull) {
  TRgbImage image{700, 700, std::vector<uint32_t>(490000)};
  std::mt19937 random(7);
  for (uint32_t& p : image.Pixels) p = (random() % 16) * 0x0F0F0F + (random() % 16) * 0x101000;
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  const auto chunks = Chunks(png);
  std::vector<uint32_t> idat;
  for (const auto& [type, length] : chunks)
    if (type == "IDAT") idat.push_back(length);
  ASSERT_GE(idat.size(), 2u);
  for (size_t i = 0; i + 1 < idat.size(); ++i) EXPECT_EQ(idat[i], 262143u);
  EXPECT_LE(idat.back(), 262143u);
  EXPECT_GT(idat.back(), 0u);
  EXPECT_EQ(chunks.back().first, "IEND");
  EXPECT_EQ(Decoded(png), RgbBytes(image));
  // Compressed data of exactly one chunk's size: one chunk, no empty one after it.
  std::string whole;
  ASSERT_TRUE(WriteScreenshotPng(image, whole, 1u << 24));
  const uint32_t size = Chunks(whole)[2].second;
  ASSERT_TRUE(WriteScreenshotPng(image, whole, size));
  size_t count = 0;
  for (const auto& [type, length] : Chunks(whole)) count += type == "IDAT";
  EXPECT_EQ(count, 1u);
}

TEST(Screenshot, OctreePalettes) {
  int32_t count = 0;
  TRgbImage one{2, 2, {0x123456, 0x123456, 0x123456, 0x123456}};
  auto palette = QuantizedPalette(one, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(palette[0], 0x123456u);
  EXPECT_EQ(palette[1], 0u);
  EXPECT_EQ(palette[255], 0u);
  // Exactly 256 colours: no merge, in octant order (red's bits from the highest).
  TRgbImage reds{256, 1, {}};
  for (uint32_t r = 256; r-- > 0;) reds.Pixels.push_back(r << 16);
  palette = QuantizedPalette(reds, count);
  EXPECT_EQ(count, 256);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(palette[i], i << 16);
  // The 257th colour merges the newest deepest node: (0, 0, 2) and (0, 0, 3) average to 2.
  TRgbImage more{257, 1, {}};
  for (uint32_t x = 0; x < 255; ++x) more.Pixels.push_back(x << 16 | 0xC8C8);
  more.Pixels.push_back(0x000002);
  more.Pixels.push_back(0x000003);
  palette = QuantizedPalette(more, count);
  EXPECT_EQ(count, 256);
  EXPECT_NE(std::find(palette.begin(), palette.end(), 0x000002u), palette.end());
  EXPECT_EQ(std::find(palette.begin(), palette.end(), 0x000003u), palette.end());
  // Nearest colours, the lowest index on a tie.
  std::array<uint32_t, 256> two{};
  two[0] = 0x000000, two[1] = 0x000010, two[2] = 0x000010;
  for (size_t i = 3; i < 256; ++i) two[i] = 0xFFFFFF;
  TRgbImage probe{3, 1, {0x000008, 0x00000F, 0xF0F0F0}};
  EXPECT_EQ(MapToPalette(probe, two), (std::vector<uint8_t>{0, 1, 3}));
}

}  // namespace
