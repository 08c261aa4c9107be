// DIB sections of every depth, DIB transfers, colour tables and drawing with palette indexes.
#include <gtest/gtest.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "GdiTestSupport.h"

struct TLayoutCase {
  int BitCount;
  int Stride;                  // bytes per row of a 3-pixel row
  int Offset;                  // byte of pixel (2, top row) within its row
  std::vector<uint8_t> White;  // the bytes that pixel becomes when set to white
};

class GdiDibLayout : public testing::TestWithParam<TLayoutCase> {};

TEST_P(GdiDibLayout, RowsArePaddedToFourBytesAndOrderedByTheHeightSign) {
  const TLayoutCase& c = GetParam();
  for (bool topDown : {true, false}) {
    TTestDib dib(3, 2, c.BitCount, topDown);
    ASSERT_NE(dib.Bits(), nullptr);
    EXPECT_EQ(dib.Stride(), c.Stride);
    ASSERT_NE(SetPixel(dib.Dc(), 2, 0, RGB(255, 255, 255)), static_cast<COLORREF>(-1));
    const uint8_t* top = dib.Bits() + (topDown ? 0 : c.Stride);  // the top row is last when bottom-up
    for (size_t i = 0; i < c.White.size(); ++i) EXPECT_EQ(top[c.Offset + i], c.White[i]) << c.BitCount << " " << i;
    EXPECT_EQ(GetPixel(dib.Dc(), 2, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dib.Dc(), 2, 1), RGB(0, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, GdiDibLayout,
                         testing::Values(TLayoutCase{1, 4, 0, {0x20}}, TLayoutCase{4, 4, 1, {0xF0}},
                                         TLayoutCase{8, 4, 2, {0xFF}}, TLayoutCase{16, 8, 4, {0xFF, 0x7F}},
                                         TLayoutCase{24, 12, 6, {0xFF, 0xFF, 0xFF}},
                                         TLayoutCase{32, 12, 8, {0xFF, 0xFF, 0xFF, 0x00}}),
                         [](const auto& info) { return std::to_string(info.param.BitCount) + "bits"; });

TEST(GdiDib, BadHeadersAreRefused) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{};
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  void* bits = reinterpret_cast<void*>(1);
  for (auto change :
       {+[](BITMAPINFOHEADER& h) { h.biBitCount = 7; }, +[](BITMAPINFOHEADER& h) { h.biWidth = 0; },
        +[](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; },
        +[](BITMAPINFOHEADER& h) { h.biWidth = 1 << 20, h.biHeight = 1 << 20; },
        +[](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }, +[](BITMAPINFOHEADER& h) { h.biWidth = INT32_MAX; }}) {
    BITMAPINFO bad = info;
    bad.bmiHeader.biBitCount = 32;
    change(bad.bmiHeader);
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(GdiDib, GetDIBitsConvertsToTheAskedDepthAndOrder) {
  TTestDib dib(3, 2);
  SetPixel(dib.Dc(), 0, 0, RGB(1, 2, 3));
  SetPixel(dib.Dc(), 2, 1, RGB(4, 5, 6));
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{};
  info.bmiHeader.biBitCount = 0;  // first ask for the description
  EXPECT_EQ(GetDIBits(dib.Dc(), dib.Bitmap(), 0, 0, nullptr, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biHeight, 2);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  info.bmiHeader.biBitCount = 24;  // bottom-up, 12-byte rows
  std::vector<uint8_t> bits(24, 0xEE);
  EXPECT_EQ(GetDIBits(dib.Dc(), dib.Bitmap(), 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 6, 5, 4, 0xEE, 0xEE, 0xEE,   // bottom row first
                                         3, 2, 1, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE};  // padding untouched
  EXPECT_EQ(bits, expected);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
}

// A 24-bit picture 5 wide (15 bytes, 16 with padding) filled at x 1..3 of row 1: the copy writes
// blue, green, red there and nothing else; an exclusive-or with the same colour clears x 2..3
// again and keeps x 1.
TEST(GdiDib, TwentyFourBitFillsWriteOnlyTheirPixels) {
  TTestDib dib(5, 3, 24);
  std::memset(dib.Bits(), 0xAB, static_cast<size_t>(dib.Stride()) * 3);
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  const RECT fill{1, 1, 4, 2};
  FillRect(dib.Dc(), &fill, brush);
  std::vector<uint8_t> row1(dib.Row(1), dib.Row(1) + 16);
  EXPECT_EQ(row1, (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 30, 20, 10, 30, 20, 10, 30, 20, 10, 0xAB, 0xAB, 0xAB, 0xAB}));
  for (int y : {0, 2})
    EXPECT_EQ(std::vector<uint8_t>(dib.Row(y), dib.Row(y) + 16), std::vector<uint8_t>(16, 0xAB)) << y;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(dib.Dc(), pen);
  SetROP2(dib.Dc(), R2_XORPEN);
  MoveToEx(dib.Dc(), 2, 1, nullptr);
  LineTo(dib.Dc(), 4, 1);
  SelectObject(dib.Dc(), old);
  DeleteObject(pen);
  DeleteObject(brush);
  row1.assign(dib.Row(1), dib.Row(1) + 16);
  EXPECT_EQ(row1, (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 30, 20, 10, 0, 0, 0, 0, 0, 0, 0xAB, 0xAB, 0xAB, 0xAB}));
}

// A 1-bit picture 37 wide: 5 bytes of pixels, the first pixel in the highest bit, 8 with the
// padding. Each row is filled from x0 up to x1 (excluded): white on a row of zero bytes, black on
// a row of 0xFF bytes, which gives the complement. Pixels 3..20 are 0x1F (pixels 3..7), 0xFF,
// 0xF8 (16..20); 30..34 are 0x03 (30, 31) and 0xE0 (32..34). No fill reaches the padding.
TEST(GdiDib, MonochromeFillsSetTheirPixelsBetweenRaggedEnds) {
  struct Case {
    int x0, x1;
    std::vector<uint8_t> white;  // the row's 8 bytes after a white fill on zero bytes
  } cases[] = {
      {3, 21, {0x1F, 0xFF, 0xF8, 0, 0, 0, 0, 0}},       {8, 16, {0, 0xFF, 0, 0, 0, 0, 0, 0}},
      {0, 37, {0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0, 0, 0}}, {5, 7, {0x06, 0, 0, 0, 0, 0, 0, 0}},
      {30, 35, {0, 0, 0, 0x03, 0xE0, 0, 0, 0}},         {9, 9, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  TTestDib dib(37, 1, 1, true, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
  ASSERT_EQ(dib.Stride(), 8);
  for (const Case& c : cases)
    for (const bool white : {true, false}) {
      std::memset(dib.Row(0), white ? 0 : 0xFF, 8);
      HBRUSH brush = CreateSolidBrush(white ? RGB(255, 255, 255) : RGB(0, 0, 0));
      const RECT fill{c.x0, 0, c.x1, 1};
      FillRect(dib.Dc(), &fill, brush);
      DeleteObject(brush);
      std::vector<uint8_t> expected = c.white;
      if (!white)
        for (uint8_t& b : expected) b = static_cast<uint8_t>(~b);
      EXPECT_EQ(std::vector<uint8_t>(dib.Row(0), dib.Row(0) + 8), expected) << c.x0 << ".." << c.x1 << " " << white;
    }
}

TEST(GdiDib, EightBitTransfersKeepIndexesAndTables) {
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(255 - i), 0, static_cast<BYTE>(i), 0};
  TTestDib dib(2, 1, 8, true, table);
  dib.Row(0)[0] = 7;
  dib.Row(0)[1] = 200;
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = BITMAPINFOHEADER{};
  bmi->bmiHeader.biWidth = 2;
  bmi->bmiHeader.biHeight = -1;
  bmi->bmiHeader.biBitCount = 8;
  uint8_t bits[4] = {};
  ASSERT_EQ(GetDIBits(dib.Dc(), dib.Bitmap(), 0, 1, bits, bmi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[0], 7);
  EXPECT_EQ(bits[1], 200);
  EXPECT_EQ(bmi->bmiColors[200], (RGBQUAD{55, 0, 200, 0}));
  // The same indexes set into a 32-bit picture become the colours they name.
  TTestDib rgb(2, 1);
  ASSERT_EQ(SetDIBits(rgb.Dc(), rgb.Bitmap(), 0, 1, bits, bmi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(rgb.ColorAt(0, 0), RGB(7, 0, 248));
  EXPECT_EQ(rgb.ColorAt(1, 0), RGB(200, 0, 55));
}

// One conversion serves every row of a transfer, so what a value gave on one row must be what it
// gives on the next. 2 x 2 pictures whose rows hold the same two values swapped:
// - palette indexes 7 and 200 (table entry i = red i, blue 255 - i) set into 32 bits give
//   RGB(7, 0, 248) and RGB(200, 0, 55);
// - 32-bit red and RGB(8, 16, 24) read as 16-bit 5-5-5 words give 0x7C00 and
//   1 << 10 | 2 << 5 | 3 = 0x0443.
TEST(GdiDib, ConversionsHoldFromRowToRow) {
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(255 - i), 0, static_cast<BYTE>(i), 0};
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(bmi->bmiColors, table.data(), 256 * sizeof(RGBQUAD));
  const uint8_t indexes[8] = {7, 200, 0, 0, 200, 7, 0, 0};  // rows padded to 4 bytes
  TTestDib rgb(2, 2);
  ASSERT_EQ(SetDIBits(rgb.Dc(), rgb.Bitmap(), 0, 2, indexes, bmi, DIB_RGB_COLORS), 2);
  const COLORREF a = RGB(7, 0, 248), b = RGB(200, 0, 55);
  EXPECT_EQ(rgb.ColorAt(0, 0), a);
  EXPECT_EQ(rgb.ColorAt(1, 0), b);
  EXPECT_EQ(rgb.ColorAt(0, 1), b);
  EXPECT_EQ(rgb.ColorAt(1, 1), a);

  SetPixel(rgb.Dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(rgb.Dc(), 1, 0, RGB(8, 16, 24));
  SetPixel(rgb.Dc(), 0, 1, RGB(8, 16, 24));
  SetPixel(rgb.Dc(), 1, 1, RGB(255, 0, 0));
  BITMAPINFO words{};
  words.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  uint16_t out[4] = {};
  ASSERT_EQ(GetDIBits(rgb.Dc(), rgb.Bitmap(), 0, 2, out, &words, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], 0x7C00);
  EXPECT_EQ(out[1], 0x0443);
  EXPECT_EQ(out[2], 0x0443);
  EXPECT_EQ(out[3], 0x7C00);
}

// Sixteen-bit pixels of the two layouts differ in where green ends: 5-6-5 red 0xF800 and full
// green 0x07E0 are 5-5-5 0x7C00 and 0x03E0 (green's six bits 63 -> 255 -> five bits 31). A row
// of two pixels set into a 5-5-5 DIB.
TEST(GdiDib, SixteenBitPixelsAreConvertedBetweenTheirTwoLayouts) {
  struct TWords {
    BITMAPINFOHEADER Header;
    DWORD Masks[3];
  };
  const TWords rgb565{{sizeof(BITMAPINFOHEADER), 2, -1, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
  const uint16_t in565[2] = {0xF800, 0x07E0};
  TTestDib rgb555(2, 1, 16);
  ASSERT_EQ(SetDIBits(rgb555.Dc(), rgb555.Bitmap(), 0, 1, in565, reinterpret_cast<const BITMAPINFO*>(&rgb565),
                      DIB_RGB_COLORS),
            1);
  uint16_t stored[2];
  std::memcpy(stored, rgb555.Bits(), sizeof stored);
  EXPECT_EQ(stored[0], 0x7C00);
  EXPECT_EQ(stored[1], 0x03E0);
}

TEST(GdiDib, CompatibleBitmapsFollowTheDcsSurface) {
  TTestDib eight(2, 2, 8);
  HBITMAP fromDib = CreateCompatibleBitmap(eight.Dc(), 5, 4);
  DIBSECTION ds;
  ASSERT_EQ(GetObject(fromDib, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
  HDC plain = CreateCompatibleDC(nullptr);
  HBITMAP fromPlain = CreateCompatibleBitmap(plain, 5, 4);  // the new DC's 1 x 1 monochrome bitmap
  BITMAP bm;
  ASSERT_EQ(GetObject(fromPlain, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP empty = CreateCompatibleBitmap(eight.Dc(), 0, 4);
  ASSERT_EQ(GetObject(empty, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  for (HBITMAP b : {fromDib, fromPlain, empty}) DeleteObject(b);
  DeleteDC(plain);
}

// A window's surface is a top-down 32-bit DIB whose pixels the display server maps by the
// bitmap's share id: what is drawn on it shows through a mapping made by that id. A 3 x 2
// surface: pixel (2, 1) starts at byte 1 * 12 + 2 * 4 = 20, blue first.
TEST(GdiDib, AWindowSurfaceIsDrawnInMemoryTheServerMapsByItsId) {
  HBITMAP surface = gdi::CreateWindowSurface(3, 2);
  ASSERT_NE(surface, nullptr);
  DIBSECTION ds;
  ASSERT_EQ(GetObject(surface, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
  EXPECT_EQ(ds.dsBm.bmWidth, 3);
  EXPECT_EQ(ds.dsBm.bmHeight, 2);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
  ASSERT_NE(ds.dsBm.bmBits, nullptr);
  const int id = gdi::Find<gdi::TBitmapObject>(surface)->ShareId();
  ASSERT_GE(id, 0);
  auto* seen = static_cast<const uint8_t*>(shmat(id, nullptr, SHM_RDONLY));
  ASSERT_NE(seen, reinterpret_cast<const uint8_t*>(-1));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, surface);
  ASSERT_NE(SetPixel(dc, 2, 1, RGB(10, 20, 30)), static_cast<COLORREF>(-1));
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(seen[20], 30);
  EXPECT_EQ(seen[21], 20);
  EXPECT_EQ(seen[22], 10);
  EXPECT_EQ(seen[0], 0) << "a fresh surface is black";
  DeleteObject(surface);
  shmdt(seen);
  EXPECT_EQ(gdi::CreateWindowSurface(0, 2), nullptr);
}

// Memory of window surfaces and of pictures from 128 KB is kept when they go and serves the next
// of a size down to half theirs, cleared: drawing into fresh memory here faults page by page.
// A 200 x 200 surface (160,000 bytes) drawn white and deleted: the next surface of 190 x 190 takes
// its memory, black again, and the server maps it by its id; so does a 256 x 256 picture
// (262,144 bytes) for the next of its size. A 100 x 100 surface (40,000 bytes) is too small for
// the first one's memory.
TEST(GdiDib, MemoryOfSurfacesAndLargePicturesServesTheNextOnesCleared) {
  const auto bitsOf = [](HBITMAP b) {
    DIBSECTION ds;
    EXPECT_EQ(GetObject(b, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    return static_cast<uint8_t*>(ds.dsBm.bmBits);
  };
  const auto paintWhite = [](HBITMAP b, int w, int h) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    SelectObject(dc, old);
    DeleteDC(dc);
  };
  struct Case {
    const char* Name;
    bool Surface;
    int First, Next;
    bool Reused;
  } cases[] = {
      {"surface", true, 200, 190, true},
      {"picture", false, 256, 256, true},
      {"surface too small for it", true, 200, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto make = [&](int size) {
      if (c.Surface) return gdi::CreateWindowSurface(size, size);
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = size;
      info.bmiHeader.biHeight = -size;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    };
    HBITMAP first = make(c.First);
    ASSERT_NE(first, nullptr);
    uint8_t* firstBits = bitsOf(first);
    paintWhite(first, c.First, c.First);
    ASSERT_EQ(firstBits[0], 0xFF);
    DeleteObject(first);
    HBITMAP next = make(c.Next);
    ASSERT_NE(next, nullptr);
    uint8_t* bits = bitsOf(next);
    EXPECT_EQ(bits == firstBits, c.Reused);
    const size_t bytes = size_t(c.Next) * c.Next * 4;
    EXPECT_TRUE(std::all_of(bits, bits + bytes, [](uint8_t b) { return b == 0; })) << "a new picture is black";
    if (c.Surface) {
      const int id = gdi::Find<gdi::TBitmapObject>(next)->ShareId();
      auto* seen = static_cast<const uint8_t*>(shmat(id, nullptr, SHM_RDONLY));
      ASSERT_NE(seen, reinterpret_cast<const uint8_t*>(-1));
      paintWhite(next, c.Next, c.Next);
      EXPECT_EQ(seen[bytes - 2], 0xFF) << "the server sees what is drawn";
      shmdt(seen);
    }
    DeleteObject(next);
  }
}

namespace {

// The animation strip's table: 0 red, 1..39 blue ramps, 40..255 greyish blues.
std::vector<RGBQUAD> StripTable() {
  std::vector<RGBQUAD> table(256);
  table[0] = RGBQUAD{0, 0, 255, 0};
  for (int i = 1; i < 40; ++i) table[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), 0, 0, 0};
  for (int i = 40; i < 256; ++i) {
    const auto v = static_cast<BYTE>(i - 40);
    table[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), v, v, 0};
  }
  return table;
}

HPALETTE PaletteOf(const std::vector<RGBQUAD>& table) {
  std::vector<uint8_t> memory(sizeof(LOGPALETTE) + table.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(table.size());
  for (size_t i = 0; i < table.size(); ++i)
    lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return CreatePalette(lp);
}

}  // namespace

TEST(GdiPalette, DrawingOnAnEightBitDibWritesPaletteIndexes) {
  const auto table = StripTable();
  TTestDib strip(9, 7, 8, false, table);
  HPALETTE palette = PaletteOf(table);
  EXPECT_EQ(SelectPalette(strip.Dc(), palette, FALSE), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(strip.Dc()), 256u);
  HBRUSH background = CreateSolidBrush(PALETTEINDEX(200));
  const RECT all{0, 0, 9, 7};
  FillRect(strip.Dc(), &all, background);
  HPEN red = CreatePen(PS_SOLID, 1, PALETTEINDEX(0));
  HBRUSH redBrush = CreateSolidBrush(PALETTEINDEX(0));
  SelectObject(strip.Dc(), red);
  SelectObject(strip.Dc(), redBrush);
  Ellipse(strip.Dc(), 2, 0, 7, 5);  // a filled circle of palette colour 0
  HPEN front = CreatePen(PS_SOLID, 1, PALETTEINDEX(140));
  SelectObject(strip.Dc(), front);
  MoveToEx(strip.Dc(), 0, 6, nullptr);
  LineTo(strip.Dc(), 9, 6);
  EXPECT_EQ(strip.Index8(0, 0), 200);
  EXPECT_EQ(strip.Index8(4, 0), 0);  // the circle's top
  EXPECT_EQ(strip.Index8(4, 2), 0);  // its middle
  EXPECT_EQ(strip.Index8(2, 0), 200);
  EXPECT_EQ(strip.Index8(5, 6), 140);
  // Plain RGB colours take the nearest entry: (101, 100, 140) is nearest to 140's (100, 100, 140).
  EXPECT_EQ(SetPixel(strip.Dc(), 8, 0, RGB(101, 100, 140)), RGB(100, 100, 140));
  EXPECT_EQ(strip.Index8(8, 0), 140);
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(160, 160, 200)), 200u);
  PALETTEENTRY entries[2];
  EXPECT_EQ(GetPaletteEntries(palette, 254, 5, entries), 2u);
  EXPECT_EQ(entries[1].peBlue, 255);
  SelectObject(strip.Dc(), GetStockObject(BLACK_PEN));
  SelectObject(strip.Dc(), GetStockObject(WHITE_BRUSH));
  SelectPalette(strip.Dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{palette, background, red, redBrush, front}) DeleteObject(o);
}

TEST(GdiPalette, ColourTableOfTheSelectedDibCanBeReadAndChanged) {
  TTestDib dib(1, 1, 8);
  RGBQUAD colors[3];
  EXPECT_EQ(GetDIBColorTable(dib.Dc(), 254, 3, colors), 2u);
  EXPECT_EQ(colors[1], (RGBQUAD{255, 255, 255, 0}));
  const RGBQUAD green{0, 255, 0, 0};
  EXPECT_EQ(SetDIBColorTable(dib.Dc(), 0, 1, &green), 1u);
  EXPECT_EQ(GetPixel(dib.Dc(), 0, 0), RGB(0, 255, 0));  // index 0 now names green
  TTestDib rgb(1, 1);
  EXPECT_EQ(GetDIBColorTable(rgb.Dc(), 0, 1, colors), 0u);
}
