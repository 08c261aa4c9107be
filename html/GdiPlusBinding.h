// Access to GDI+ for the HTML control's pictures. The library is loaded by name when the first
// image cache is made and released with the last one; where it cannot be loaded (as on this
// platform, which has none) GdiPlusActive stays false and pictures go through the control's
// own codecs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"

DECLARE_EXCEPTION(EGDIPlus, Exception)

extern bool GdiPlusActive;

void StartGdiPlus();
void StopGdiPlus();
// How many image caches hold GDI+ started.
int32_t GdiPlusStartCount();

// An image loaded by GDI+ from a file. Without GDI+ no image can be loaded: the constructor
// raises "Can't load image file %s.".
class TGpImage : public TObject {
 public:
  CLASS_INFO(TGpImage, TObject)
  TGpImage(const std::string& fileName, bool deleteOnFree);
  int32_t GetWidth() const { return FWidth; }
  int32_t GetHeight() const { return FHeight; }

 protected:
  TGpImage() = default;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

class TGpBitmap : public TGpImage {
 public:
  CLASS_INFO(TGpBitmap, TGpImage)
  using TGpImage::TGpImage;
  // Raises "Can't create bitmap" without GDI+.
  TGpBitmap(int32_t width, int32_t height);
};

// A GDI+ drawing surface on a device context; without GDI+ it cannot be made: "Can't Create Graphics".
class TGpGraphics {
 public:
  explicit TGpGraphics(HDC dc);
};
