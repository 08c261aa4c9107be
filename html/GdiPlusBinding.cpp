#include "html/GdiPlusBinding.h"

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"

bool GdiPlusActive = false;

namespace {
int32_t GStartCount = 0;

// The library is looked for by name; this platform has none, so the start fails and the
// control's own codecs read every picture.
bool LoadGdiPlusLibrary() { return false; }
}  // namespace

void StartGdiPlus() {
  if (GStartCount == 0) GdiPlusActive = LoadGdiPlusLibrary();
  ++GStartCount;
}

void StopGdiPlus() {
  if (GStartCount == 0) return;
  if (--GStartCount == 0) GdiPlusActive = false;
}

int32_t GdiPlusStartCount() { return GStartCount; }

TGpImage::TGpImage(const std::string& fileName, bool) {
  if (FileGetAttr(fileName) == -1) throw EGDIPlus(Format("Image file %s not found.", {fileName}));
  throw EGDIPlus(Format("Can't load image file %s.", {fileName}));
}

TGpBitmap::TGpBitmap(int32_t, int32_t) { throw EGDIPlus("Can't create bitmap"); }

TGpGraphics::TGpGraphics(HDC) { throw EGDIPlus("Can't Create Graphics"); }
