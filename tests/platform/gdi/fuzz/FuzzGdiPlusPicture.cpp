// Reads any bytes as a picture file through the platform's GDI+ library and draws what it reads,
// stretched and scaled, onto a device context and into a picture: no fault, no leak, and a
// picture read has a size. The first byte chooses the drawing: the target size, the
// interpolation and the world scale.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPlus.h"
#include "platform/gdi/GdiPlusTypes.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"

namespace {

// Entry points resolved from the loaded library, one pointer per flat GDI+ call. The initialiser
// in Library fills them by position, so the field order must match it. Width and Height have the
// same signature, so swapping them would still compile.
struct TLibrary {
  TGdipLoadImageFromFile Load;
  TGdipDisposeImage Dispose;
  TGdipGetImageWidth Width;
  TGdipGetImageHeight Height;
  TGdipCreateFromHDC OnDc;
  TGdipCreateBitmapFromScan0 NewBitmap;
  TGdipGetImageGraphicsContext OnPicture;
  TGdipDeleteGraphics DeleteGraphics;
  TGdipDrawImageRectI Draw;
  TGdipSetInterpolationMode Interpolation;
  TGdipScaleWorldTransform Scale;
};

template <typename F>
F Entry(HMODULE module, const char* name) {
  // The caller picks F and nothing checks it against the real function, so the type and the name
  // must agree. A missing name aborts at once instead of leaving a null pointer to be called
  // later.
  F f = reinterpret_cast<F>(GetProcAddress(module, name));
  if (!f) std::abort();
  return f;
}

const TLibrary& Library() {
  // A static local is built on the first call only, so every later input reuses the same started
  // library.
  static const TLibrary library = [] {
    // Qt reads this variable when its platform starts, so it is set first. The last argument 0
    // keeps a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    RegisterGdiPlusLibrary();
    HMODULE module = LoadLibrary("GdiPlus.dll");
    uintptr_t token = 0;
    const GdiplusStartupInput input;
    // GDI+ must be started before its other functions are called.
    Entry<TGdiplusStartup>(module, "GdiplusStartup")(&token, &input, nullptr);
    return TLibrary{Entry<TGdipLoadImageFromFile>(module, "GdipLoadImageFromFile"),
                    Entry<TGdipDisposeImage>(module, "GdipDisposeImage"),
                    Entry<TGdipGetImageWidth>(module, "GdipGetImageWidth"),
                    Entry<TGdipGetImageHeight>(module, "GdipGetImageHeight"),
                    Entry<TGdipCreateFromHDC>(module, "GdipCreateFromHDC"),
                    Entry<TGdipCreateBitmapFromScan0>(module, "GdipCreateBitmapFromScan0"),
                    Entry<TGdipGetImageGraphicsContext>(module, "GdipGetImageGraphicsContext"),
                    Entry<TGdipDeleteGraphics>(module, "GdipDeleteGraphics"),
                    Entry<TGdipDrawImageRectI>(module, "GdipDrawImageRectI"),
                    Entry<TGdipSetInterpolationMode>(module, "GdipSetInterpolationMode"),
                    Entry<TGdipScaleWorldTransform>(module, "GdipScaleWorldTransform")};
  }();
  return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TLibrary& gp = Library();
  // The drawing byte data[0] must exist before anything below reads it.
  if (size == 0) return 0;
  static const std::string file = CreateTempFile("fuzz-gdiplus-");
  {
    // Mode "wb" truncates the shared file, so no tail of a longer earlier input remains.
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    // The drawing byte is left out of the picture. An input of one byte gives an empty file.
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);
  }
  const std::u16string name(file.begin(), file.end());
  GpImage* image = nullptr;
  if (gp.Load(name.c_str(), &image) != Gdiplus::Ok) return 0;
  UINT w = 0, h = 0;
  if (gp.Width(image, &w) != Gdiplus::Ok || gp.Height(image, &h) != Gdiplus::Ok || w == 0 || h == 0) std::abort();
  // The range is 1 to 24. The whole byte counts here, including the flag bits below: 0xFF is 255,
  // 255 % 24 is 15, so target is 16, with nearest neighbour, scale 0.5 and 24 bits.
  const int target = 1 + data[0] % 24;
  const InterpolationMode mode =
      data[0] & 0x80 ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeBilinear;
  const REAL scale = data[0] & 0x40 ? 0.5f : 1.0f;
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = 16;
  info.bmiHeader.biBitCount = static_cast<WORD>(data[0] & 0x20 ? 24 : 32);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  GpGraphics* graphics = nullptr;
  if (gp.OnDc(dc, &graphics) == Gdiplus::Ok) {
    gp.Interpolation(graphics, mode);
    gp.Scale(graphics, scale, scale, Gdiplus::MatrixOrderPrepend);
    // The rectangle starts left of the bitmap, and from target 12 it also passes the bottom edge
    // at scale 1: 2 + 17 is 19, against 16 rows.
    gp.Draw(graphics, image, -3, 2, target, target + 5);
    gp.DeleteGraphics(graphics);
  }
  // The old bitmap goes back first, because a bitmap still selected into a device context cannot
  // be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  GpBitmap* picture = nullptr;
  // With no pixel memory given, GDI+ allocates its own.
  if (gp.NewBitmap(target, 7, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &picture) == Gdiplus::Ok) {
    if (gp.OnPicture(reinterpret_cast<GpImage*>(picture), &graphics) == Gdiplus::Ok) {
      gp.Interpolation(graphics, mode);
      // Rows -1 to 8 overrun the 7 rows at both ends, and 1 + 2 * target always passes the right
      // edge.
      gp.Draw(graphics, image, 1, -1, target * 2, 9);
      gp.DeleteGraphics(graphics);
    }
    gp.Dispose(reinterpret_cast<GpImage*>(picture));
  }
  gp.Dispose(image);
  return 0;
}
