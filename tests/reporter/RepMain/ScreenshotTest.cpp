// The screenshot's picture: the octree palette, the nearest-colour mapping and the PNG file,
// decoded by ImageMagick and compared with pixels worked out from the picture's geometry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/user/User.h"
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
      image.Pixels[size_t(y * 40 + x)] = expected.Pixels[size_t(y * 40 + x)] = edit && !inner ? 0xFF0000 : colour;
    }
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
  const TRgbImage image = CaptureScreenshot({GetDesktopWindow(), area, {area.left, area.top}}, GetFocus(), nullptr, {});
  ASSERT_EQ(image.Width, 120);
  ASSERT_EQ(image.Height, 80);
  auto at = [&](int x, int y) { return image.Pixels[size_t(y * 120 + x)]; };
  HDC dc = GetWindowDC(edit);
  const COLORREF inside = GetPixel(dc, 30, 10);
  ReleaseDC(edit, dc);
  EXPECT_EQ(at(5, 5), 0x0A141Eu);
  EXPECT_EQ(at(119, 79), 0x0A141Eu);
  for (auto [x, y] : {std::pair{20, 30}, {21, 31}, {79, 49}, {78, 48}, {50, 30}, {50, 49}, {20, 40}, {79, 40}})
    EXPECT_EQ(at(x, y), 0xFF0000u) << x << "," << y;
  EXPECT_EQ(at(50, 40), uint32_t(GetRValue(inside)) << 16 | uint32_t(GetGValue(inside)) << 8 | GetBValue(inside));
  EXPECT_EQ(at(19, 29), 0x0A141Eu);
  std::string png;
  ASSERT_TRUE(WriteScreenshotPng(image, png));
  EXPECT_EQ(Decoded(png), RgbBytes(image));
  DestroyWindow(window);
  UnregisterClass("ShotPlain", nullptr);
  DeleteObject(wc.hbrBackground);
  RECT none{};
  EXPECT_FALSE(ProcessWindowsRect(none));
  EXPECT_EQ(none.left, -1);
}

// A popup window of one colour, painted, gone with the scope.
class TColouredWindow {
 public:
  TColouredWindow(const char* className, COLORREF colour, RECT r) : FClassName(className) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = className;
    wc.hbrBackground = FBrush = CreateSolidBrush(colour);
    RegisterClass(wc);
    Handle = CreateWindowEx(0, className, className, WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    UpdateWindow(Handle);
  }
  ~TColouredWindow() {
    DestroyWindow(Handle);
    UnregisterClass(FClassName, nullptr);
    DeleteObject(FBrush);
  }
  HWND Handle = nullptr;

 private:
  const char* FClassName;
  HBRUSH FBrush = nullptr;
};

// A 32 x 32 cursor, transparent but for a green 3 x 3 block at (10, 20) to (13, 23), its hot spot
// the block's top-left pixel.
HCURSOR GreenBlockCursor() {
  std::vector<uint32_t> mask(32 * 32, 0xFFFFFF), colour(32 * 32, 0);
  for (int y = 20; y < 23; ++y)
    for (int x = 10; x < 13; ++x) mask[size_t(y * 32 + x)] = 0, colour[size_t(y * 32 + x)] = 0x00FF00;
  ICONINFO info{};
  info.fIcon = FALSE;
  info.xHotspot = 10, info.yHotspot = 20;
  info.hbmMask = CreateBitmap(32, 32, 1, 32, mask.data());
  info.hbmColor = CreateBitmap(32, 32, 1, 32, colour.data());
  HCURSOR cursor = CreateIconIndirect(&info);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  return cursor;
}

// The screen is the offscreen platform's one monitor, SM_CXSCREEN x SM_CYSCREEN at (0, 0).
// Window A at (100, 50), 120 x 80, of colour (10, 20, 30); window B at (300, 200), 50 x 40, of
// colour (200, 0, 0). By default the picture covers A's and B's monitor, read from the desktop;
// with SendFlags bit 5 it is the foreground window B alone, read from its own DC at (0, 0).
TEST(Screenshot, TheSourceIsTheProgramsMonitorsOrTheForegroundWindow) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // No window of ours: the whole screen.
  TScreenshotSource none = ScreenshotSource(81);
  EXPECT_EQ(none.Window, GetDesktopWindow());
  EXPECT_EQ(none.Area.right - none.Area.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  TColouredWindow a("ShotSourceA", RGB(10, 20, 30), {100, 50, 220, 130});
  TColouredWindow b("ShotSourceB", RGB(200, 0, 0), {300, 200, 350, 240});
  SetForegroundWindow(b.Handle);
  PumpMessages();

  const TScreenshotSource screen = ScreenshotSource(81);
  EXPECT_EQ(screen.Window, GetDesktopWindow());
  EXPECT_EQ(screen.Area.left, 0);
  EXPECT_EQ(screen.Area.top, 0);
  EXPECT_EQ(screen.Area.right, screenWidth);
  EXPECT_EQ(screen.Area.bottom, screenHeight);
  EXPECT_EQ(screen.Origin.x, 0);
  EXPECT_EQ(screen.Origin.y, 0);
  const TRgbImage whole = CaptureScreenshot(screen, nullptr, nullptr, {});
  ASSERT_EQ(whole.Width, screenWidth);
  ASSERT_EQ(whole.Height, screenHeight);
  auto at = [](const TRgbImage& image, int x, int y) { return image.Pixels[size_t(y * image.Width + x)]; };
  EXPECT_EQ(at(whole, 100, 50), 0x0A141Eu);
  EXPECT_EQ(at(whole, 219, 129), 0x0A141Eu);
  EXPECT_EQ(at(whole, 300, 200), 0xC80000u);
  const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(at(whole, 99, 49),
            uint32_t(GetRValue(desktop)) << 16 | uint32_t(GetGValue(desktop)) << 8 | GetBValue(desktop));

  const TScreenshotSource front = ScreenshotSource(81 | 0x20);
  EXPECT_EQ(front.Window, b.Handle);
  EXPECT_EQ(front.Area.left, 300);
  EXPECT_EQ(front.Area.top, 200);
  EXPECT_EQ(front.Area.right, 350);
  EXPECT_EQ(front.Area.bottom, 240);
  EXPECT_EQ(front.Origin.x, 0);
  EXPECT_EQ(front.Origin.y, 0);
  const TRgbImage alone = CaptureScreenshot(front, nullptr, nullptr, {});
  ASSERT_EQ(alone.Width, 50);
  ASSERT_EQ(alone.Height, 40);
  EXPECT_EQ(std::count(alone.Pixels.begin(), alone.Pixels.end(), 0xC80000u), 50 * 40);
}

// Two monitors side by side, as the window manager's library names them: (0, 0)-(500, 400) and
// (500, -100)-(1300, 500). Windows from (100, 50) to (700, 300) span both: the capture runs from
// the first monitor's top-left to the second's bottom-right, (0, 0)-(1300, 500). Without the
// library there is no monitor to widen to.
HMONITOR TwoMonitorsAt(POINT p, DWORD) { return reinterpret_cast<HMONITOR>(p.x < 500 ? 1 : 2); }
BOOL TwoMonitorsInfo(HMONITOR monitor, MONITORINFO* info) {
  info->rcMonitor = monitor == reinterpret_cast<HMONITOR>(1) ? RECT{0, 0, 500, 400} : RECT{500, -100, 1300, 500};
  info->rcWork = info->rcMonitor;
  return TRUE;
}

TEST(Screenshot, ACaptureOverTwoMonitorsTakesBothWhole) {
  // The window system's own libraries are registered with its first window: before ours.
  DestroyWindow(CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  auto entries = [](void* at, void* info) {
    RegisterSystemLibrary("user32.dll", {{"MonitorFromPoint", at}, {"GetMonitorInfoA", info}});
  };
  entries(reinterpret_cast<void*>(&TwoMonitorsAt), reinterpret_cast<void*>(&TwoMonitorsInfo));
  RECT rect{100, 50, 700, 300};
  const bool widened = ScreenshotMonitorRect(rect);
  SetLibraryMissing("user32.dll", true);
  RECT alone{100, 50, 700, 300};
  const bool without = ScreenshotMonitorRect(alone);
  SetLibraryMissing("user32.dll", false);
  entries(reinterpret_cast<void*>(&MonitorFromPoint), reinterpret_cast<void*>(&GetMonitorInfo));
  ASSERT_TRUE(widened);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 1300);
  EXPECT_EQ(rect.bottom, 500);
  EXPECT_FALSE(without);
}

// The cursor drawn in at its position less its hot spot. Window A as above at (100, 50) of
// colour (10, 20, 30), captured over its own rectangle; the cursor stands at (113, 75): its
// picture's top-left lands at (103, 55) on the screen, (3, 5) in the capture, so its green block
// covers (13, 25) to (15, 27) there and nothing else changes.
TEST(Screenshot, TheCursorIsDrawnInAtItsHotSpot) {
  TColouredWindow a("ShotCursor", RGB(10, 20, 30), {100, 50, 220, 130});
  PumpMessages();
  HCURSOR cursor = GreenBlockCursor();
  ASSERT_NE(cursor, nullptr);
  const RECT area{100, 50, 220, 130};
  const TRgbImage image = CaptureScreenshot({GetDesktopWindow(), area, {100, 50}}, nullptr, cursor, {113, 75});
  ASSERT_EQ(image.Width, 120);
  ASSERT_EQ(image.Height, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool block = x >= 13 && x < 16 && y >= 25 && y < 28;
      EXPECT_EQ(image.Pixels[size_t(y * 120 + x)], block ? 0x00FF00u : 0x0A141Eu) << x << "," << y;
    }
  // The same through the report's own capture: the focus and cursor noted at the error, the
  // cursor's position read when the picture is taken.
  SetCursorPos(113, 75);
  RememberScreenshotFocus(nullptr, cursor);
  TakeScreenshot();
  const std::string name = ::testing::TempDir() + "shot_cursor_" + std::to_string(getpid()) + ".png";
  std::filesystem::remove(name);
  ASSERT_TRUE(SaveScreenshotFile(name));
  std::ifstream file(name, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(name);
  // The whole screen with the window at (100, 50): the block at (113, 75) to (115, 77).
  const std::string rgb = Decoded(png);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  ASSERT_EQ(rgb.size(), size_t(3 * width * GetSystemMetrics(SM_CYSCREEN)));
  auto pixel = [&](int x, int y) {
    const size_t i = 3 * size_t(y * width + x);
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  };
  EXPECT_EQ(pixel(113, 75), 0x00FF00u);
  EXPECT_EQ(pixel(115, 77), 0x00FF00u);
  EXPECT_EQ(pixel(116, 77), 0x0A141Eu);
  EXPECT_EQ(pixel(112, 75), 0x0A141Eu);
  ReleaseScreenshot();
  RememberScreenshotFocus(nullptr, nullptr);
  DestroyCursor(cursor);
}

// The report's folder goes once nothing is left in it, and the next report gets a new one; a
// file still in it keeps it.
TEST(Screenshot, TheReportFolderGoesOnceEmptyAndComesAgainWhenAskedFor) {
  const std::string first = ReportTempFolder();
  ASSERT_FALSE(first.empty());
  const std::string file = first + "Screenshot.png";
  std::ofstream(file) << "picture";
  RemoveReportTempFolder();
  EXPECT_TRUE(DirectoryExists(first));
  EXPECT_EQ(ReportTempFolder(), first);
  ASSERT_TRUE(DeleteFile(file));
  RemoveReportTempFolder();
  EXPECT_FALSE(DirectoryExists(first));
  const std::string second = ReportTempFolder();
  EXPECT_TRUE(DirectoryExists(second));
  RemoveReportTempFolder();
  EXPECT_FALSE(DirectoryExists(second));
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
  HWND window =
      CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  PumpMessages();
  TakeScreenshot();
  DestroyWindow(window);
  // The link under the name is replaced by a new file; its target stays as it was.
  EXPECT_TRUE(SaveScreenshotFile(name));
  struct stat saved {};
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
