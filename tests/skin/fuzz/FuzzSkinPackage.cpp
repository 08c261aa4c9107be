// Reads any bytes as the payload of a stored skin package (what a package holds once inflated)
// and loads the skin it holds: pictures, the skin text and every object and control described in
// it. The bytes are deflated into a stored skin first, so the fuzzer works on the payload itself.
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
  TMemoryStream payload;
  if (size > 0) payload.WriteBuffer(data, static_cast<int32_t>(size));
  TskCompressedStoredSkin stored(nullptr);
  TskSkinData skin(nullptr);
  try {
    payload.SetPosition(0);
    CompressStream(payload, stored.CompressedStream());
    skin.LoadCompressedSkin(stored);
  } catch (const Exception&) {
  }
  return 0;
}
