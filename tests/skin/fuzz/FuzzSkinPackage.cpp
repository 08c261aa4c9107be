// Reads any bytes as a stored skin package and loads the skin it holds: pictures, the skin text
// and every object and control described in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "skin/skSkinData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
  }();
  (void)started;
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  TskCompressedStoredSkin stored(nullptr);
  TskSkinData skin(nullptr);
  try {
    stored.LoadFromCompressedStream(stream);
    skin.LoadCompressedSkin(stored);
  } catch (const Exception&) {
  }
  return 0;
}
