// The screenshot's picture: the octree palette, the nearest-colour mapping and the PNG file,
// decoded by ImageMagick and compared with pixels worked out from the picture's geometry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "reporter/RepMain.h"

namespace {

// Passes the PNG through a file named after the process id, so parallel runs don't collide. The
// raw rgb output has no header, just three bytes a pixel, row by row. Error text joins the same
// pipe, so a failed decoding shows up as a mismatch in the comparison.
std::string Decoded(const std::string& png) {
  const std::string name = ::testing::TempDir() + "shot_" + std::to_string(getpid()) + ".png";
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before the converter opens it.
  std::ofstream(name, std::ios::binary) << png;
  FILE* pipe = popen(("convert " + name + " rgb:- 2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  std::filesystem::remove(name);
  return out;
}

// Lays pixels out as Decoded returns them, so the two strings compare directly: 0x102030 becomes
// the bytes 10 20 30 in hex. Bits above the low 24 are dropped.
std::string RgbBytes(const TRgbImage& image) {
  std::string out;
  for (uint32_t p : image.Pixels) out += {char(p >> 16 & 0xFF), char(p >> 8 & 0xFF), char(p & 0xFF)};
  return out;
}

// The chunks of a PNG: type and data length.
std::vector<std::pair<std::string, uint32_t>> Chunks(const std::string& png) {
  std::vector<std::pair<std::string, uint32_t>> chunks;
  // Starts after the 8-byte signature. A chunk takes at least 12 bytes (length, type, checksum),
  // so the condition also keeps the header reads inside the string.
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
      // The edit shrunk by the frame's two pixels on each side. What lies in the edit but not in
      // here is the red ring.
      const bool inner = x >= 12 && x < 28 && y >= 12 && y < 16;
      const uint32_t colour = edit ? 0xEEEEEE : window ? 0xFFFFFF : 0x336699;
      image.Pixels[size_t(y * 40 + x)] = colour;
      expected.Pixels[size_t(y * 40 + x)] = edit && !inner ? 0xFF0000 : colour;
    }
  // Right and bottom are exclusive: the last red column is 29 and the last red row 17.
  FramePicture(image, 10, 10, 30, 18, 0xFF0000);
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  // Exact equality is possible because the picture has only four colours, which a 256-entry
  // palette holds without loss.
  EXPECT_EQ(Decoded(png), RgbBytes(expected));
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(Screenshot, AOnePixelWideCapture) {
  TRgbImage image{1, 3, {0x102030, 0x405060, 0x102030}};
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  EXPECT_EQ(Decoded(png), RgbBytes(image));
  // Width and height follow the signature (8 bytes), the chunk length (4) and its type (4), hence
  // offset 16. The explicit length keeps the zero bytes in the expected string.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\1\0\0\0\3", 8)) << "IHDR width 1, height 3";
  TRgbImage empty;
  EXPECT_FALSE(WriteScreenshotPng(empty, png));
}

TEST(Screenshot, EveryIdatButTheLastIsFull) {
  TRgbImage image{700, 700, std::vector<uint32_t>(490000)};
  std::mt19937 random(7);
  // The two draws give 256 equally likely colours, so the palette stays lossless while the noise
  // hardly compresses: about 490000 bytes of indices, well over one chunk of 262143.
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
  // The third argument limits the chunk size. With 16 MiB all the data lands in one IDAT, the
  // third chunk, whose length is then used as the exact limit for the second write.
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
  // Colours go in from 255 down to 0 but are expected in ascending order, so the palette's order
  // must come from the tree and not from insertion.
  for (uint32_t r = 256; r-- > 0;) reds.Pixels.push_back(r << 16);
  palette = QuantizedPalette(reds, count);
  EXPECT_EQ(count, 256);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(palette[i], i << 16);
  // The 257th colour merges the newest deepest node: (0, 0, 2) and (0, 0, 3) average to 2.
  TRgbImage more{257, 1, {}};
  // These 255 colours have green and blue at 0xC8, far from the two dark blues added next, so
  // those two are the pair that shares a deep node.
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
  // 0x08 is 8 away from both 0x00 and 0x10, so index 0 wins. 0x0F is nearest to 0x10, held at 1
  // and 2, so 1 wins. 0xF0F0F0 is nearest to white, first found at 3.
  TRgbImage probe{3, 1, {0x000008, 0x00000F, 0xF0F0F0}};
  EXPECT_EQ(MapToPalette(probe, two), (std::vector<uint8_t>{0, 1, 3}));
}


// Empties the message queue and returns instead of waiting, so pending window messages are handled
// before a test looks at the screen.
void PumpMessages() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A window of a known colour at (100, 50), 120 x 80, with a focused edit at (20, 30), 60 x 20
// in it: the capture covers the window, the edit framed in red two pixels wide.
TEST(Screenshot, TheProgramsWindowsAreCapturedWithTheFocusedControlFramed) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ShotPlain";
  wc.hbrBackground = CreateSolidBrush(RGB(10, 20, 30));
  RegisterClass(wc);
  HWND window = CreateWindowEx(0, "ShotPlain", "shot", WS_POPUP | WS_VISIBLE, 100, 50, 120, 80, nullptr, nullptr,
                               nullptr, nullptr);
  HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 20, 30, 60, 20, window, nullptr, nullptr, nullptr);
  SetFocus(edit);
  PumpMessages();
  UpdateWindow(window);
  RECT area{};
  ASSERT_TRUE(ProcessWindowsRect(area));
  EXPECT_EQ(area.left, 100);
  EXPECT_EQ(area.top, 50);
  const TRgbImage image = CaptureProgramWindows(GetFocus());
  // Fatal on mismatch, because the lambda below indexes the pixels with a fixed row width of 120.
  ASSERT_EQ(image.Width, 120);
  ASSERT_EQ(image.Height, 80);
  auto at = [&](int x, int y) { return image.Pixels[size_t(y * 120 + x)]; };
  HDC dc = GetWindowDC(edit);
  // (30, 10) in the edit is (50, 40) in the picture, as the edit starts at (20, 30). It lies
  // inside the frame and must keep the control's own colour.
  const COLORREF inside = GetPixel(dc, 30, 10);
  ReleaseDC(edit, dc);
  EXPECT_EQ(at(5, 5), 0x0A141Eu);
  EXPECT_EQ(at(119, 79), 0x0A141Eu);
  // Both rings of the frame at opposite corners, then the middle of each side. The edit's last
  // pixel is (20 + 60 - 1, 30 + 20 - 1) = (79, 49).
  for (auto [x, y] : {std::pair{20, 30}, {21, 31}, {79, 49}, {78, 48}, {50, 30}, {50, 49}, {20, 40}, {79, 40}})
    EXPECT_EQ(at(x, y), 0xFF0000u) << x << "," << y;
  // COLORREF keeps red in its low byte, the picture in its high one, so the channels are
  // reordered.
  EXPECT_EQ(at(50, 40), uint32_t(GetRValue(inside)) << 16 | uint32_t(GetGValue(inside)) << 8 | GetBValue(inside));
  EXPECT_EQ(at(19, 29), 0x0A141Eu);
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  EXPECT_EQ(Decoded(png), RgbBytes(image));
  // The window goes first, taking its child edit along, since the class and its brush are in use
  // while it exists.
  DestroyWindow(window);
  UnregisterClass("ShotPlain", nullptr);
  DeleteObject(wc.hbrBackground);
  RECT none{};
  EXPECT_FALSE(ProcessWindowsRect(none));
  EXPECT_EQ(none.left, -1);
}


TEST(Screenshot, TheFileGoesIntoAPrivateFolderAndNeverThroughALink) {
  const std::string folder = ReportTempFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::string name = folder + "shot_test_" + std::to_string(getpid()) + ".png";
  const std::string target = folder + "target_" + std::to_string(getpid());
  std::ofstream(target) << "keep";
  ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
  HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20, nullptr, nullptr, nullptr,
                               nullptr);
  PumpMessages();
  // Must run while the window exists. The picture is held until ReleaseScreenshot, so it can be
  // saved after the window is gone.
  TakeScreenshot();
  DestroyWindow(window);
  // The link under the name is replaced by a new file; its target stays as it was.
  EXPECT_TRUE(SaveScreenshotFile(name));
  struct stat saved {};
  // lstat looks at the name itself. stat would follow a surviving link and report its target, also
  // a regular file.
  ASSERT_EQ(lstat(name.c_str(), &saved), 0);
  EXPECT_TRUE(S_ISREG(saved.st_mode));
  EXPECT_EQ(saved.st_mode & 0777, 0600u);
  ReleaseScreenshot();
  std::ifstream kept(target);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  std::filesystem::remove(name);
  std::filesystem::remove(target);
}

}  // namespace
