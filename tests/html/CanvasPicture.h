// A 32-bit picture to draw on in the drawing tests, pixels read as 0xRRGGBB. By default a memory
// context; with `bitsPerPixel` given, a context over the same picture that reports that depth,
// standing in for a monochrome or palette device.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/classlib/Graphics.h"
#include "platform/gdi/Gdi.h"

class TCanvasPicture {
 public:
  TCanvasPicture(int w, int h, uint32_t fill = 0xFFFFFF, int bitsPerPixel = 0) : W(w), H(h) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint32_t*>(bits);
    for (int i = 0; i < w * h; ++i) Bits[i] = fill;
    if (bitsPerPixel) {
      gdi::TDcTarget target;
      target.Surface = Bitmap;
      target.Caps.BitsPixel = bitsPerPixel;
      Dc = gdi::CreateTargetDC(target);
    } else {
      Dc = CreateCompatibleDC(nullptr);
      Old = SelectObject(Dc, Bitmap);
    }
    Canvas.SetHandle(Dc);
  }
  ~TCanvasPicture() {
    Canvas.SetHandle(nullptr);
    if (Old) SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  TCanvasPicture(const TCanvasPicture&) = delete;
  TCanvasPicture& operator=(const TCanvasPicture&) = delete;
  uint32_t Pixel(int x, int y) const { return Bits[y * W + x] & 0xFFFFFF; }
  HDC Dc;
  int W, H;
  TCanvas Canvas;

 private:
  HBITMAP Bitmap;
  HGDIOBJ Old = nullptr;
  uint32_t* Bits;
};
