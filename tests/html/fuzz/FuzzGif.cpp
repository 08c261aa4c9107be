// Reads any bytes as a GIF file and composes its frames into the strip and mask it is shown from.
#include <cstddef>
#include <cstdint>

#include "html/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  stream.SetPosition(0);
  TGif gif;
  try {
    gif.LoadFromStream(stream);
    for (int32_t i = 0; i < gif.ImageCount(); ++i) gif.ImageDelay(i), gif.ImageTransparentIndex(i);
    if (int64_t(gif.ScreenWidth()) * gif.ScreenHeight() * gif.ImageCount() <= 1 << 20) {
      TMemoryStream strip, mask;
      gif.BuildStripImages(strip, mask);
    }
  } catch (const Exception&) {
  }
  return 0;
}
