// A small drawing fixture: a memory DC with a DIB section selected, and pixel read-back as
// text so that expected pictures can be written out by hand.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

class TTestDib {
 public:
  // A DIB section of the given depth; palette depths get `colors` (or a grey ramp).
  TTestDib(int width, int height, int bitCount = 32, bool topDown = true, std::vector<RGBQUAD> colors = {});
  ~TTestDib();
  TTestDib(const TTestDib&) = delete;
  TTestDib& operator=(const TTestDib&) = delete;

  HDC Dc() const { return FDc; }
  HBITMAP Bitmap() const { return FBitmap; }
  uint8_t* Bits() const { return FBits; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Stride() const { return DibStrideOf(FWidth, FBitCount); }
  static int DibStrideOf(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

  // Memory address of picture row y (rows counted from the top).
  uint8_t* Row(int y) const;
  uint32_t Pixel32(int x, int y) const;  // 32-bit surfaces
  uint8_t Index8(int x, int y) const;    // 8-bit surfaces
  void Fill(COLORREF color);             // every pixel, through FillRect
  // The colour stored at a pixel, read from memory (32, 24, 8 and 1 bits).
  COLORREF ColorAt(int x, int y) const;

  // One character per pixel, rows joined by '|': '#' where the pixel's colour is `ink`, '.'
  // elsewhere.
  std::string Mask(COLORREF ink) const;

 private:
  HDC FDc = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  uint8_t* FBits = nullptr;
  int FWidth;
  int FHeight;
  int FBitCount;
  bool FTopDown;
  std::vector<RGBQUAD> FColors;
};

// "....|.##.|...." from rows written as separate strings.
std::string Picture(std::initializer_list<const char*> rows);
