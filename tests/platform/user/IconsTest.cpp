// Cursors and icons: .ico and .cur files and resources, the standard ones, icons made from
// bitmaps, their bitmaps handed back, drawing with masks and alpha, copies and destruction.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/runtime/Resources.h"
#include "tests/platform/user/IconFiles.h"
#include "tests/platform/user/Recorder.h"

namespace {

using namespace icon_files;

HICON FromBytes(const std::vector<uint8_t>& bytes, int cx = 0, int cy = 0) {
  return CreateIconFromFileBytes(bytes.data(), bytes.size(), cx, cy);
}

// A 32-bit canvas of one background colour to draw icons on.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP dib;
  HGDIOBJ old;
  int width;
  Canvas(int w, int h, COLORREF background) : dib(MakeDib32(w, h, &bits)), old(SelectObject(dc, dib)), width(w) {
    HBRUSH b = CreateSolidBrush(background);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// The rows of a one-bit bitmap, read as a bottom-up DIB: the last rows read are the top ones.
std::vector<uint8_t> MonoRows(HBITMAP bitmap, int& width, int& height) {
  BITMAP info;
  GetObject(bitmap, sizeof info, &info);
  width = info.bmWidth;
  height = info.bmHeight;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } bi{};
  bi.header.biSize = sizeof(BITMAPINFOHEADER);
  bi.header.biWidth = width;
  bi.header.biHeight = height;
  bi.header.biPlanes = 1;
  bi.header.biBitCount = 1;
  std::vector<uint8_t> bits(static_cast<size_t>((width + 31) / 32 * 4 * height));
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  DeleteDC(dc);
  return bits;
}

constexpr COLORREF kBack = RGB(10, 20, 30);

// An 8 x 8 four-bit icon: red left half, green right half; its top-left 2 x 2 corner is
// transparent, and pixel (7, 7) is white under a set AND bit: it inverts the background.
Image Sample() {
  Image im{8, 8, 4, std::vector<uint32_t>(16, 0), {}, {}};
  im.palette[1] = 0x00FF0000;  // palette entries and pixels read as 0x00RRGGBB
  im.palette[2] = 0x0000A000;
  im.palette[15] = 0x00FFFFFF;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool clear = x < 2 && y < 2;
      im.pixels.push_back(clear ? 0 : (x == 7 && y == 7) ? 15 : x < 4 ? 1 : 2);
      im.mask.push_back(clear || (x == 7 && y == 7) ? 1 : 0);
    }
  return im;
}

class Icons : public RecordingTest {};

TEST_F(Icons, MasksKeepInvertOrCoverTheBackground) {
  HICON icon = FromBytes(IconFile(1, {Sample()}));
  ASSERT_TRUE(icon);
  Canvas canvas(16, 16, kBack);
  ASSERT_TRUE(DrawIconEx(canvas.dc, 3, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
  struct Case {
    int x, y;
    COLORREF expected;
  };
  const Case cases[] = {
      {3, 2, kBack},
      {4, 3, kBack},
      {5, 2, RGB(255, 0, 0)},
      {6, 9, RGB(255, 0, 0)},
      {7, 4, RGB(0, 160, 0)},
      {10, 8, RGB(0, 160, 0)},
      {10, 9, RGB(245, 235, 225)},  // inverted
      {11, 9, kBack},
      {2, 2, kBack},
      {3, 10, kBack},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y), c.expected) << c.x << "," << c.y;
  // Stretched to twice the size, each pixel covers two by two.
  Canvas big(20, 20, kBack);
  DrawIconEx(big.dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(big.At(3, 3), kBack);
  EXPECT_EQ(big.At(4, 4), RGB(255, 0, 0));
  EXPECT_EQ(big.At(15, 15), RGB(245, 235, 225));
  // The mask alone blackens the opaque pixels; the image alone copies the colours.
  Canvas mask(8, 8, kBack), image(8, 8, kBack);
  DrawIconEx(mask.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK);
  DrawIconEx(image.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE);
  EXPECT_EQ(mask.At(0, 0), kBack);
  EXPECT_EQ(mask.At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(image.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(image.At(7, 7), RGB(255, 255, 255));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST_F(Icons, AlphaIconsBlendWithTheBackground) {
  // Colour (R 200, G 100, B 50) at alpha 128, and a fully opaque and a fully clear pixel.
  Image im{3, 1, 32, {}, {0x80C86432u, 0xFF0000FFu, 0x00FFFFFFu}, {0, 0, 0}};
  HICON icon = FromBytes(IconFile(1, {im}));
  ASSERT_TRUE(icon);
  Canvas canvas(4, 2, kBack);
  DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  // Source over: c * a / 255 + background * (255 - a) / 255.
  auto blend = [](int c, int b) { return (c * 128 + b * 127) / 255.0; };
  COLORREF mixed = canvas.At(0, 0);
  EXPECT_NEAR(GetRValue(mixed), blend(200, 10), 1.0);
  EXPECT_NEAR(GetGValue(mixed), blend(100, 20), 1.0);
  EXPECT_NEAR(GetBValue(mixed), blend(50, 30), 1.0);
  EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(2, 0), kBack);
  DestroyIcon(icon);
}

TEST_F(Icons, TheImageNearestTheWantedSizeIsTaken) {
  Image small = Plain(16, 0xFF0000), large = Plain(32, 0x00FF00);
  std::vector<uint8_t> file = IconFile(1, {small, large});
  struct Case {
    int cx;
    int size;
    COLORREF color;
  };
  const Case cases[] = {
      {0, 16, RGB(255, 0, 0)},  {16, 16, RGB(255, 0, 0)}, {20, 20, RGB(255, 0, 0)}, {30, 30, RGB(0, 255, 0)},
      {32, 32, RGB(0, 255, 0)}, {48, 48, RGB(0, 255, 0)},  // no such image: the nearest, stretched
  };
  for (const Case& c : cases) {
    HICON icon = FromBytes(file, c.cx, c.cx);
    ASSERT_TRUE(icon) << c.cx;
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm;
    GetObject(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, c.size);
    EXPECT_EQ(bm.bmHeight, c.size);
    EXPECT_EQ(info.xHotspot, static_cast<DWORD>(c.size / 2));  // an icon's hot spot is its centre
    Canvas canvas(50, 50, kBack);
    DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.At(c.size - 1, c.size - 1), c.color) << c.cx;
    EXPECT_EQ(canvas.At(c.size, c.size), kBack);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST_F(Icons, CursorsCarryTheirHotSpotAndMonochromeOnesTheirTwoMasks) {
  // A 32 x 32 one-bit cursor: black where y < 20 and x < 10 (AND 0, XOR 0), white at (0, 25)
  // under a set AND bit (inverting), clear elsewhere.
  Image im{32, 32, 1, {0x000000, 0xFFFFFF}, {}, {}, {3, 4}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool black = y < 20 && x < 10;
      im.pixels.push_back(x == 0 && y == 25 ? 1 : 0);
      im.mask.push_back(black ? 0 : 1);
    }
  HCURSOR cursor = FromBytes(IconFile(2, {im}));
  ASSERT_TRUE(cursor);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 4u);
  EXPECT_EQ(info.hbmColor, nullptr);
  int width, height;
  std::vector<uint8_t> rows = MonoRows(info.hbmMask, width, height);
  ASSERT_EQ(width, 32);
  ASSERT_EQ(height, 64);  // the AND mask above the XOR mask
  auto row = [&](int fromTop) { return rows.data() + (height - 1 - fromTop) * 4; };
  EXPECT_EQ(row(0)[0], 0x00);  // x 0..7 opaque
  EXPECT_EQ(row(0)[1], 0x3F);  // x 8, 9 opaque, 10..15 clear
  EXPECT_EQ(row(19)[0], 0x00);
  EXPECT_EQ(row(20)[0], 0xFF);
  EXPECT_EQ(row(32 + 25)[0], 0x80);  // the XOR bit of (0, 25)
  EXPECT_EQ(row(32 + 24)[0], 0x00);
  DeleteObject(info.hbmMask);
  SetCursor(cursor);
  EXPECT_EQ(GetCursor(), cursor);
  // Making the hourglass ready shows it nowhere: the cursor stays the one set.
  PrepareCursor(LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), cursor);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  DestroyCursor(cursor);
}

TEST_F(Icons, IconsMadeFromBitmapsGiveThemBack) {
  uint32_t* colorBits = nullptr;
  HBITMAP color = MakeDib32(4, 2, &colorBits);
  for (int i = 0; i < 8; ++i) colorBits[i] = 0x00102030u + static_cast<uint32_t>(i);
  const uint8_t maskBits[] = {0xA0, 0, 0x50, 0};  // rows of whole words: x 0 and 2 clear, then x 1 and 3
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, maskBits);
  ICONINFO made{FALSE, 1, 1, mask, color};
  HICON icon = CreateIconIndirect(&made);
  ASSERT_TRUE(icon);
  DeleteObject(mask);  // the icon keeps copies
  DeleteObject(color);
  ICONINFO back;
  ASSERT_TRUE(GetIconInfo(icon, &back));
  EXPECT_FALSE(back.fIcon);
  EXPECT_EQ(back.xHotspot, 1u);
  Canvas canvas(4, 2, kBack);
  DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  for (int i = 0; i < 8; ++i) {
    int x = i % 4, y = i / 4;
    bool clear = (y == 0) == (x % 2 == 0);
    uint32_t c = 0x102030u + static_cast<uint32_t>(i);
    COLORREF own = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    COLORREF inverted =
        RGB(GetRValue(kBack) ^ GetRValue(own), GetGValue(kBack) ^ GetGValue(own), GetBValue(kBack) ^ GetBValue(own));
    EXPECT_EQ(canvas.At(x, y), clear ? inverted : own) << x << "," << y;
  }
  DeleteObject(back.hbmMask);
  DeleteObject(back.hbmColor);
  DestroyIcon(icon);
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
  ICONINFO none{};
  EXPECT_EQ(CreateIconIndirect(&none), nullptr);
}

TEST_F(Icons, StandardCursorsAndIconsHavePicturesOfTheirOwn) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_TRUE(arrow);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  EXPECT_EQ(info.xHotspot, 0u);
  EXPECT_EQ(info.yHotspot, 0u);
  int width, height;
  std::vector<uint8_t> rows = MonoRows(info.hbmMask, width, height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 64);
  EXPECT_EQ(rows[static_cast<size_t>(height - 1) * 4] & 0x80, 0);      // the tip at (0, 0) is opaque
  EXPECT_EQ(rows[static_cast<size_t>(height - 1) * 4 + 3] & 0x01, 1);  // (31, 0) is clear
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyCursor(arrow));  // shared: it stays
  EXPECT_TRUE(GetIconInfo(arrow, &info));
  DeleteObject(info.hbmMask);

  // Every standard cursor has a picture with its hot spot on an opaque or outlined pixel.
  struct CursorCase {
    const char* id;
    DWORD x, y;
  };
  const CursorCase cursors[] = {{IDC_IBEAM, 15, 15},   {IDC_SIZEWE, 15, 15}, {IDC_SIZENS, 15, 15},
                                {IDC_SIZEALL, 15, 15}, {IDC_HAND, 11, 2},    {IDC_UPARROW, 15, 2}};
  for (const CursorCase& c : cursors) {
    ASSERT_TRUE(GetIconInfo(LoadCursor(nullptr, c.id), &info));
    EXPECT_EQ(info.xHotspot, c.x);
    EXPECT_EQ(info.yHotspot, c.y);
    rows = MonoRows(info.hbmMask, width, height);
    int fromBottom = height - 1 - static_cast<int>(c.y);
    EXPECT_EQ(rows[static_cast<size_t>(fromBottom) * 4 + c.x / 8] & (0x80 >> (c.x % 8)), 0) << c.x;
    DeleteObject(info.hbmMask);
  }

  HICON error = LoadIcon(nullptr, IDI_ERROR);
  ASSERT_TRUE(error);
  Canvas canvas(32, 32, kBack);
  DrawIconEx(canvas.dc, 0, 0, error, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.At(0, 0), kBack);  // outside the disc
  EXPECT_EQ(canvas.At(16, 4), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(16, 16), RGB(255, 255, 255));  // where the cross's strokes meet
  EXPECT_NE(LoadIcon(nullptr, IDI_WARNING), error);
  EXPECT_EQ(LoadIcon(nullptr, reinterpret_cast<const char*>(1234)), nullptr);
  EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<const char*>(1234)), nullptr);
  // A copy at the small size is drawn again at that size, not shrunk from the large one.
  HANDLE small = CopyImage(error, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE);
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(small), &info));
  BITMAP bm;
  GetObject(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(small)));
  EXPECT_FALSE(GetIconInfo(static_cast<HICON>(small), &info));
}

TEST_F(Icons, CopiesFromTheFileTakeTheImageOfTheirSize) {
  std::vector<uint8_t> file = IconFile(1, {Plain(16, 0xFF0000), Plain(32, 0x00FF00)});
  auto path = std::filesystem::temp_directory_path() / "tarvolin-icons-test.ico";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  HICON large = static_cast<HICON>(LoadImage(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  ASSERT_TRUE(large);
  auto colorAt = [](HICON icon, int size) {
    Canvas canvas(size, size, kBack);
    DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    return canvas.At(size - 1, size - 1);
  };
  HICON fromFile = static_cast<HICON>(CopyImage(large, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
  HICON shrunk = static_cast<HICON>(CopyImage(large, IMAGE_ICON, 16, 16, 0));
  EXPECT_EQ(colorAt(fromFile, 16), RGB(255, 0, 0));
  EXPECT_EQ(colorAt(shrunk, 16), RGB(0, 255, 0));
  for (HICON h : {fromFile, shrunk, large}) EXPECT_TRUE(DestroyIcon(h));
  EXPECT_EQ(LoadImage(nullptr, (path.string() + ".missing").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  std::filesystem::remove(path);
}

TEST_F(Icons, DamagedFilesGiveNoIcon) {
  std::vector<uint8_t> good = IconFile(1, {Sample()});
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const size_t image = 6 + 16;  // where the only image starts
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {0, 0, 1},
      changed(0, 1),             // reserved word not zero
      changed(2, 3),             // neither icon nor cursor
      changed(4, 0),             // no image announced
      changed(18, 0xFF),         // the image lies beyond the end
      changed(14, 0xFF),         // its length runs past the end
      changed(image + 14, 7),    // seven bits per pixel
      changed(image + 8, 0xFF),  // an odd, huge height
      changed(image + 16, 1),    // compressed
      changed(image + 32, 200),  // more colours than four bits can index
      std::vector<uint8_t>(good.begin(), good.end() - 5),
      IconFile(1, {}),
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    HICON icon = CreateIconFromFileBytes(cases[i].data(), cases[i].size(), 0, 0);
    EXPECT_EQ(icon, nullptr) << "case " << i;
    if (icon) DestroyIcon(icon);
  }
  // An image stored as PNG is skipped for a readable one.
  std::vector<uint8_t> png = good;
  png[image] = 0x89;
  EXPECT_EQ(CreateIconFromFileBytes(png.data(), png.size(), 0, 0), nullptr);
  EXPECT_EQ(CreateIconFromFileBytes(nullptr, 10, 0, 0), nullptr);
}

TEST_F(Icons, ResourcesHoldWholeFiles) {
  // data/arrow.cur: 16 x 16, one bit, hot spot (2, 3), opaque black where x <= y (a triangle).
  HCURSOR cursor = LoadCursor(HInstance, "TESTARROW");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(LoadCursor(HInstance, "TESTARROW"), cursor);  // loaded once, shared
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_EQ(info.xHotspot, 2u);
  EXPECT_EQ(info.yHotspot, 3u);
  Canvas canvas(16, 16, kBack);
  DrawIconEx(canvas.dc, 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
  for (auto [x, y] : {std::pair{0, 0}, {3, 9}, {15, 15}}) EXPECT_EQ(canvas.At(x, y), RGB(0, 0, 0));
  for (auto [x, y] : {std::pair{1, 0}, {9, 3}, {15, 14}}) EXPECT_EQ(canvas.At(x, y), kBack);
  DeleteObject(info.hbmMask);
  // data/two.ico (icon #7): 16 x 16 red and 32 x 32 green.
  HICON icon = LoadIcon(HInstance, MAKEINTRESOURCE(7).c_str());
  ASSERT_TRUE(icon);
  Canvas big(32, 32, kBack);
  DrawIconEx(big.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(big.At(31, 31), RGB(0, 255, 0));  // the system icon size
  HANDLE small = LoadImage(HInstance, reinterpret_cast<const char*>(7), IMAGE_ICON, 16, 16, 0);
  ASSERT_TRUE(small);
  Canvas little(16, 16, kBack);
  DrawIconEx(little.dc, 0, 0, static_cast<HICON>(small), 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(little.At(15, 15), RGB(255, 0, 0));
  DestroyIcon(static_cast<HICON>(small));
  EXPECT_EQ(LoadCursor(HInstance, "NOSUCHCURSOR"), nullptr);
  EXPECT_EQ(LoadIcon(HInstance, "TESTARROW"), nullptr);  // a cursor is not an icon
}

}  // namespace
