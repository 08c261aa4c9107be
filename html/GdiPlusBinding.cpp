/*
 * Loads GDI+ at run time and wraps its flat calls in objects for pictures and drawing surfaces.
 * StartGdiPlus fills the shared table Gp with entry points, and the stop that undoes the last
 * start empties it again, so the wrappers work between those two calls. A picture is drawn by
 * making a TGpGraphics on a device context or on another picture and handing it the TGpImage.
 * Constructors test GdiPlusActive and throw EGDIPlus on failure; the drawing methods call straight
 * through the table and rely on the constructor having succeeded.
 */
#include "html/GdiPlusBinding.h"

#include <memory>

#include "platform/classlib/Bitmap.h"
#include "platform/gdi/Gdi.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Unicode.h"

bool GdiPlusActive = false;

namespace {

HMODULE GLibrary = nullptr;
// Written by GdiplusStartup and handed back to GdiplusShutdown.
uintptr_t GToken = 0;
// Starts not yet undone by a stop. Failed starts count too, so callers pair the two calls without
// asking whether the library came up.
int32_t GStartCount = 0;

// The library's entries, resolved by name.
struct TEntries {
  TGdiplusStartup GdiplusStartup = nullptr;
  TGdiplusShutdown GdiplusShutdown = nullptr;
  TGdipDeleteGraphics GdipDeleteGraphics = nullptr;
  TGdipCreateFromHDC GdipCreateFromHDC = nullptr;
  TGdipDrawImageRectI GdipDrawImageRectI = nullptr;
  TGdipLoadImageFromFile GdipLoadImageFromFile = nullptr;
  TGdipDisposeImage GdipDisposeImage = nullptr;
  TGdipGetImageWidth GdipGetImageWidth = nullptr;
  TGdipGetImageHeight GdipGetImageHeight = nullptr;
  TGdipGetImageGraphicsContext GdipGetImageGraphicsContext = nullptr;
  TGdipGraphicsClear GdipGraphicsClear = nullptr;
  TGdipCreateBitmapFromScan0 GdipCreateBitmapFromScan0 = nullptr;
  TGdipDrawImagePointRect GdipDrawImagePointRect = nullptr;
  TGdipScaleWorldTransform GdipScaleWorldTransform = nullptr;
  TGdipBitmapGetPixel GdipBitmapGetPixel = nullptr;
  TGdipDrawImageRectRectI GdipDrawImageRectRectI = nullptr;
  TGdipSetInterpolationMode GdipSetInterpolationMode = nullptr;
  TGdipBitmapSetPixel GdipBitmapSetPixel = nullptr;
} Gp;

// F is the entry's own function pointer type, deduced from the table field; a false result ends
// the && chain in ResolveAll at the first missing name.
template <typename F>
bool Resolve(F& entry, const char* name) {
  entry = reinterpret_cast<F>(GetProcAddress(GLibrary, name));
  return entry != nullptr;
}

// Every entry is there, or the library is of no use: it is never called through a missing one.
bool ResolveAll() {
  return Resolve(Gp.GdiplusStartup, "GdiplusStartup") && Resolve(Gp.GdiplusShutdown, "GdiplusShutdown") &&
         Resolve(Gp.GdipDeleteGraphics, "GdipDeleteGraphics") && Resolve(Gp.GdipCreateFromHDC, "GdipCreateFromHDC") &&
         Resolve(Gp.GdipDrawImageRectI, "GdipDrawImageRectI") &&
         Resolve(Gp.GdipLoadImageFromFile, "GdipLoadImageFromFile") &&
         Resolve(Gp.GdipDisposeImage, "GdipDisposeImage") && Resolve(Gp.GdipGetImageWidth, "GdipGetImageWidth") &&
         Resolve(Gp.GdipGetImageHeight, "GdipGetImageHeight") &&
         Resolve(Gp.GdipGetImageGraphicsContext, "GdipGetImageGraphicsContext") &&
         Resolve(Gp.GdipGraphicsClear, "GdipGraphicsClear") &&
         Resolve(Gp.GdipCreateBitmapFromScan0, "GdipCreateBitmapFromScan0") &&
         Resolve(Gp.GdipDrawImagePointRect, "GdipDrawImagePointRect") &&
         Resolve(Gp.GdipScaleWorldTransform, "GdipScaleWorldTransform") &&
         Resolve(Gp.GdipBitmapGetPixel, "GdipBitmapGetPixel") &&
         Resolve(Gp.GdipDrawImageRectRectI, "GdipDrawImageRectRectI") &&
         Resolve(Gp.GdipSetInterpolationMode, "GdipSetInterpolationMode") &&
         Resolve(Gp.GdipBitmapSetPixel, "GdipBitmapSetPixel");
}

bool Start() {
  GLibrary = LoadLibrary("GdiPlus.dll");
  if (!GLibrary) return false;
  const GdiplusStartupInput input;  // version 1, no debug callback, with its thread and codecs
  // The order matters: GdiplusStartup is itself called through the table, so it has to be resolved
  // first.
  if (ResolveAll() && Gp.GdiplusStartup(&GToken, &input, nullptr) == Gdiplus::Ok) return true;
  // A failure of either step puts the globals back as they were, so that a later attempt begins
  // from nothing.
  FreeLibrary(GLibrary);
  GLibrary = nullptr;
  Gp = TEntries{};
  return false;
}

}  // namespace

void StartGdiPlus() {
  if (GStartCount == 0) GdiPlusActive = Start();
  ++GStartCount;
}

void StopGdiPlus() {
  if (GStartCount == 0) return;
  // After two starts the first stop lowers the count from 2 to 1 and returns here. A failed start
  // has nothing to shut down, so its stop changes the count alone.
  if (--GStartCount > 0 || !GdiPlusActive) return;
  // The shutdown runs code inside the library, so it comes before the library is freed and the
  // table emptied.
  Gp.GdiplusShutdown(GToken);
  FreeLibrary(GLibrary);
  GLibrary = nullptr;
  Gp = TEntries{};
  // The wrappers' destructors test this flag: one that outlives the last stop skips its library
  // call instead of going through an empty entry.
  GdiPlusActive = false;
}

int32_t GdiPlusStartCount() { return GStartCount; }

// ---- pictures ----

TGpImage::TGpImage(const std::string& fileName, bool deleteOnFree) {
  if (!FileExists(fileName)) throw EGDIPlus(Format("Image file %s not found.", {fileName}));
  // The library takes names of at most 511 characters.
  std::u16string wide = Utf8ToUtf16(fileName);
  if (wide.size() > 511) wide.resize(511);
  // The flag is tested first because the entry is null while the library is not started.
  if (!GdiPlusActive || Gp.GdipLoadImageFromFile(wide.c_str(), &FHandle) != Gdiplus::Ok || !FHandle) {
    FHandle = nullptr;
    throw EGDIPlus(Format("Can't load image file %s.", {fileName}));
  }
  // Recorded after the load has succeeded, so a file that could not be read stays on disk.
  if (deleteOnFree) FDeleteName = fileName;
}

TGpImage::~TGpImage() {
  if (FHandle && GdiPlusActive) Gp.GdipDisposeImage(FHandle);
  // GDI+ keeps a picture's file locked until the picture is disposed of, so the deletion has to
  // follow the disposal.
  if (!FDeleteName.empty()) DeleteFile(FDeleteName);
}

int32_t TGpImage::GetWidth() {
  if (FWidth == 0 && FHandle && GdiPlusActive) {
    UINT width = 0;
    Gp.GdipGetImageWidth(FHandle, &width);
    FWidth = static_cast<int32_t>(width);
  }
  return FWidth;
}

int32_t TGpImage::GetHeight() {
  if (FHeight == 0 && FHandle && GdiPlusActive) {
    UINT height = 0;
    Gp.GdipGetImageHeight(FHandle, &height);
    FHeight = static_cast<int32_t>(height);
  }
  return FHeight;
}

TBitmap* TGpImage::GetTBitmap() {
  const int32_t w = GetWidth(), h = GetHeight();
  // Held by a smart pointer because the TGpGraphics constructor below may throw; ownership passes
  // to the caller at the end.
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(w, h);
  HDC dc = bitmap->Canvas()->Handle();
  // Transparent and half-transparent pixels blend with what lies beneath, so the ground is made
  // white first.
  PatBlt(dc, 0, 0, w, h, WHITENESS);
  TGpGraphics graphics(dc);
  graphics.DrawImage(this, 0, 0, w, h);
  return bitmap.release();
}

TGpBitmap::TGpBitmap(int32_t width, int32_t height) {
  GpBitmap* bitmap = nullptr;
  if (!GdiPlusActive ||
      Gp.GdipCreateBitmapFromScan0(width, height, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &bitmap) != Gdiplus::Ok ||
      !bitmap)
    throw EGDIPlus("Can't create bitmap");
  // A GDI+ bitmap is also an image, so the base class can measure and dispose of it through the
  // same handle.
  FHandle = reinterpret_cast<GpImage*>(bitmap);
}

uint32_t TGpBitmap::GetPixel(int32_t x, int32_t y) {
  // The answer when GDI+ is not active.
  ARGB color = 0;
  if (GdiPlusActive) Gp.GdipBitmapGetPixel(reinterpret_cast<GpBitmap*>(FHandle), x, y, &color);
  return color;
}

void TGpBitmap::SetPixel(int32_t x, int32_t y, uint32_t color) {
  if (GdiPlusActive) Gp.GdipBitmapSetPixel(reinterpret_cast<GpBitmap*>(FHandle), x, y, color);
}

// ---- drawing surfaces ----

TGpGraphics::TGpGraphics(HDC dc) {
  if (!GdiPlusActive || Gp.GdipCreateFromHDC(dc, &FHandle) != Gdiplus::Ok || !FHandle)
    throw EGDIPlus("Can't Create Graphics");
}

TGpGraphics::TGpGraphics(TGpImage* image) {
  if (!GdiPlusActive || !image || Gp.GdipGetImageGraphicsContext(image->Handle(), &FHandle) != Gdiplus::Ok || !FHandle)
    throw EGDIPlus("Can't Create Graphics");
}

TGpGraphics::~TGpGraphics() {
  if (FHandle && GdiPlusActive) Gp.GdipDeleteGraphics(FHandle);
}

GpStatus TGpGraphics::DrawImage(TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t iw = image->GetWidth(), ih = image->GetHeight();
  // A 5 by 40 picture drawn 20 by 40 takes the small path, as 5 is at most 10 and less than 20.
  // Drawn 5 by 80 it does not: the width is not stretched and a height of 40 is above the limit.
  if ((iw <= 10 && iw < w) || (ih <= 10 && ih < h)) return DrawSmallStretched(image, x, y, w, h);
  return Gp.GdipDrawImageRectI(FHandle, image->Handle(), x, y, w, h);
}

GpStatus TGpGraphics::DrawImageNatural(TGpImage* image, int32_t x, int32_t y) {
  // The size is given explicitly, since without one GDI+ scales a picture by its resolution.
  return Gp.GdipDrawImageRectI(FHandle, image->Handle(), x, y, image->GetWidth(), image->GetHeight());
}

GpStatus TGpGraphics::DrawImagePart(TGpImage* image, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW,
                                    int32_t srcH) {
  return Gp.GdipDrawImagePointRect(FHandle, image->Handle(), static_cast<REAL>(x), static_cast<REAL>(y),
                                   static_cast<REAL>(srcX), static_cast<REAL>(srcY), static_cast<REAL>(srcW),
                                   static_cast<REAL>(srcH), Gdiplus::UnitPixel);
}

GpStatus TGpGraphics::DrawImageRectRect(TGpImage* image, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                                        int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH) {
  return Gp.GdipDrawImageRectRectI(FHandle, image->Handle(), dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH,
                                   Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}

GpStatus TGpGraphics::Clear(uint32_t argb) { return Gp.GdipGraphicsClear(FHandle, argb); }

GpStatus TGpGraphics::ScaleTransform(float scaleX, float scaleY) {
  // Prepending makes the scale act on coordinates before the transform already set.
  return Gp.GdipScaleWorldTransform(FHandle, scaleX, scaleY, Gdiplus::MatrixOrderPrepend);
}

GpStatus TGpGraphics::SetInterpolationMode(InterpolationMode mode) {
  return Gp.GdipSetInterpolationMode(FHandle, mode);
}

// The picture padded by a copy of its last column and row, then stretched by nearest neighbour
// into a picture of the asked size, which is drawn at its own size.
GpStatus TGpGraphics::DrawSmallStretched(TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t iw = image->GetWidth(), ih = image->GetHeight();
  // One column and one row larger than the picture, to hold the copied edge.
  TGpBitmap padded(iw + 1, ih + 1);
  {
    TGpGraphics onPadded(&padded);
    onPadded.DrawImageNatural(image, 0, 0);
  }
  for (int32_t row = 0; row <= ih; ++row) padded.SetPixel(iw, row, padded.GetPixel(iw - 1, row));
  // This loop comes second because it also copies column iw, filled just above. For a 3 by 2
  // picture column 3 takes column 2, then row 2 takes row 1 over columns 0 to 3.
  for (int32_t column = 0; column <= iw; ++column) padded.SetPixel(column, ih, padded.GetPixel(column, ih - 1));
  padded.SetPixel(iw, ih, padded.GetPixel(iw - 1, ih - 1));
  TGpBitmap stretched(w, h);
  {
    TGpGraphics onStretched(&stretched);
    onStretched.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    // The source is the iw by ih picture without its padding; sampling that reaches past the right
    // or lower edge meets copied pixels instead of transparent ones.
    onStretched.DrawImageRectRect(&padded, 0, 0, w, h, 0, 0, iw, ih);
  }
  // The answer is the status of this last draw; an intermediate picture that cannot be made throws
  // instead.
  return DrawImageNatural(&stretched, x, y);
}
