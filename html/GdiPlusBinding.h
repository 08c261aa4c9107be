// Access to GDI+ for the HTML control's pictures, without a load-time dependency: the library
// "GdiPlus.dll" is loaded by name when the first image cache is made and released with the last
// one, and its flat entries are resolved by name. While it is started (GdiPlusActive) PNG pictures
// are read and drawn through it, with their alpha; where the library is missing or does not start,
// GdiPlusActive stays false and the control's own codec reads them.
//
// Three small wrappers: TGpImage (a picture loaded from a file, optionally a temporary file that
// goes with the object), TGpBitmap (an empty 32-bit ARGB picture to draw into, or a file picture
// the layout treats as a bitmap) and TGpGraphics (a drawing surface on a device context or on a
// picture). Constructors raise EGDIPlus; drawing calls answer the library's status.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/GdiPlusTypes.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"

class TBitmap;

DECLARE_EXCEPTION(EGDIPlus, Exception)

extern bool GdiPlusActive;

// The first start loads and starts the library; every start counts, and a failed first start is
// not tried again until the count has fallen back to 0.
void StartGdiPlus();
// The last stop shuts the library down and frees it.
void StopGdiPlus();
// How many image caches hold GDI+ started.
int32_t GdiPlusStartCount();

class TGpImage : public TObject {
 public:
  CLASS_INFO(TGpImage, TObject)
  // Raises "Image file %s not found." for a file that does not exist and "Can't load image file
  // %s." for one the library cannot read. With deleteOnFree the file goes with the object.
  TGpImage(const std::string& fileName, bool deleteOnFree);
  ~TGpImage() override;
  TGpImage(const TGpImage&) = delete;
  TGpImage& operator=(const TGpImage&) = delete;

  // Asked of the library once; a size of 0 is asked again.
  int32_t GetWidth();
  int32_t GetHeight();
  // A new bitmap of the picture's size, white, with the picture drawn over it; the caller owns it.
  TBitmap* GetTBitmap();
  GpImage* Handle() const { return FHandle; }

 protected:
  TGpImage() = default;
  GpImage* FHandle = nullptr;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::string FDeleteName;
};

class TGpBitmap : public TGpImage {
 public:
  CLASS_INFO(TGpBitmap, TGpImage)
  TGpBitmap(const std::string& fileName, bool deleteOnFree) : TGpImage(fileName, deleteOnFree) {}
  // An empty (transparent) picture; raises "Can't create bitmap".
  TGpBitmap(int32_t width, int32_t height);
  // 0xAARRGGBB; 0 outside the picture.
  uint32_t GetPixel(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, uint32_t color);
};

class TGpGraphics {
 public:
  // On a device context, or on a picture; both raise "Can't Create Graphics".
  explicit TGpGraphics(HDC dc);
  explicit TGpGraphics(TGpImage* image);
  ~TGpGraphics();
  TGpGraphics(const TGpGraphics&) = delete;
  TGpGraphics& operator=(const TGpGraphics&) = delete;

  // The picture stretched into (x, y, w, h); a picture of at most 10 pixels across (or down)
  // stretched wider (or higher) goes through a nearest-neighbour copy, so that its pixels stay
  // sharp blocks.
  GpStatus DrawImage(TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h);
  GpStatus DrawImageNatural(TGpImage* image, int32_t x, int32_t y);
  GpStatus DrawImagePart(TGpImage* image, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH);
  GpStatus DrawImageRectRect(TGpImage* image, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, int32_t srcX,
                             int32_t srcY, int32_t srcW, int32_t srcH);
  GpStatus Clear(uint32_t argb);
  // Prepended to the world transform.
  GpStatus ScaleTransform(float scaleX, float scaleY);
  GpStatus SetInterpolationMode(InterpolationMode mode);

 private:
  GpStatus DrawSmallStretched(TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h);
  GpGraphics* FHandle = nullptr;
};
