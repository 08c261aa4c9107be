// Reads any bytes as a skin PNG picture, then draws it, reads its pixels, fades it as a disabled
// image and writes it back: nothing may read or write outside the picture or the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "skin/skPngImageList.h"
#include "skin/skpngimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    skpngimageInitialization();
    return true;
  }();
  (void)started;
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  stream.SetPosition(0);
  TskPngImage picture;
  try {
    picture.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  // Pictures larger than an icon are drawn small: the decoding is what is under test.
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(8, 8);
  DrawPngImage(&picture, target.Canvas(), TRect{0, 0, 8, 8}, size % 2 == 0);
  for (int32_t y = -1; y <= 2; ++y)
    for (int32_t x = -1; x <= 2; ++x) picture.GetPixel(x, y);
  TMemoryStream out;
  if (picture.Width() <= 256 && picture.Height() <= 256) picture.SaveToStream(out);
  return 0;
}
