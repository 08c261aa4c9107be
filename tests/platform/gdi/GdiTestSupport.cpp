/*
 * Gives drawing tests a picture in memory that GDI draws into through a device context while the
 * test reads the same bytes directly. Coordinates count from the top left whatever the row order,
 * because pixel reads find their line through Row. Mask turns the result into text, which Picture
 * builds in the same form from expected rows.
 */
#include "GdiTestSupport.h"

#include <cstring>
#include <vector>

TTestDib::TTestDib(int width, int height, int bitCount, bool topDown, std::vector<RGBQUAD> colors)
    : FWidth(width), FHeight(height), FBitCount(bitCount), FTopDown(topDown) {
  // BITMAPINFO declares a single colour, so the buffer reserves room for the 256 that 8 bits can
  // index.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = BITMAPINFOHEADER{};
  bmi->bmiHeader.biWidth = width;
  // A negative height tells GDI that the first row in memory is the top one.
  bmi->bmiHeader.biHeight = topDown ? -height : height;
  bmi->bmiHeader.biBitCount = static_cast<WORD>(bitCount);
  if (bitCount <= 8) {
    const int n = 1 << bitCount;
    if (colors.empty()) {
      for (int i = 0; i < n; ++i) {
        // Spreads the greys evenly from black to white: 1 bit gives 0 and 255, 8 bits give i
        // itself.
        const auto v = static_cast<BYTE>(i * 255 / (n - 1));
        colors.push_back(RGBQUAD{v, v, v, 0});
      }
    }
    bmi->bmiHeader.biClrUsed = static_cast<DWORD>(colors.size());
    std::memcpy(bmi->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
  }
  FColors = colors;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  FBits = static_cast<uint8_t*>(bits);
  FDc = CreateCompatibleDC(nullptr);
  FOld = SelectObject(FDc, FBitmap);
}

TTestDib::~TTestDib() {
  // A bitmap cannot be deleted while selected into a context, so the original one goes back first.
  SelectObject(FDc, FOld);
  DeleteDC(FDc);
  DeleteObject(FBitmap);
}

uint8_t* TTestDib::Row(int y) const {
  // With 3 rows stored bottom-up, y = 0 is memory row 2.
  const int row = FTopDown ? y : FHeight - 1 - y;
  return FBits + static_cast<ptrdiff_t>(row) * Stride();
}

uint32_t TTestDib::Pixel32(int x, int y) const {
  uint32_t v;
  std::memcpy(&v, Row(y) + 4 * x, 4);
  return v;
}

uint8_t TTestDib::Index8(int x, int y) const { return Row(y)[x]; }

void TTestDib::Fill(COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT r{0, 0, FWidth, FHeight};
  FillRect(FDc, &r, brush);
  DeleteObject(brush);
}

COLORREF TTestDib::ColorAt(int x, int y) const {
  const uint8_t* p = Row(y);
  switch (FBitCount) {
    case 32:
    case 24: {
      const int n = FBitCount / 8;
      // Pixels are stored blue, green, red, hence the reversed offsets.
      return RGB(p[n * x + 2], p[n * x + 1], p[n * x]);
    }
    case 8: {
      const RGBQUAD& q = FColors[p[x]];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    default: {
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
      const int bit = (p[x / 8] >> (7 - x % 8)) & 1;
      return RGB(FColors[static_cast<size_t>(bit)].rgbRed, FColors[static_cast<size_t>(bit)].rgbGreen,
                 FColors[static_cast<size_t>(bit)].rgbBlue);
    }
  }
}

std::string TTestDib::Mask(COLORREF ink) const {
  std::string out;
  for (int y = 0; y < FHeight; ++y) {
    if (y) out += '|';
    for (int x = 0; x < FWidth; ++x) out += ColorAt(x, y) == ink ? '#' : '.';
  }
  return out;
}

std::string Picture(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* row : rows) {
    if (!out.empty()) out += '|';
    out += row;
  }
  return out;
}
