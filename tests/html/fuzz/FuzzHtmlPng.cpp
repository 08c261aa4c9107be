// Reads any bytes as a PNG picture of the page viewer and writes small ones back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "html/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PngCodecInitialization();
    return true;
  }();
  (void)started;
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  stream.SetPosition(0);
  TPNGImage picture;
  try {
    picture.LoadFromStream(stream);
    if (picture.Width() <= 256 && picture.Height() <= 256) {
      TMemoryStream out;
      picture.SaveToStream(out);
    }
  } catch (const Exception&) {
  }
  return 0;
}
