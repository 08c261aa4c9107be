// Loads any text as the skin text of a package without pictures: every section, count, object
// and control it describes is read.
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
  payload.WriteValue<int32_t>(SkinPackageVersion);
  for (int i = 0; i < 3; ++i) payload.WriteValue<uint8_t>(1);  // no picture, no inactive picture, no mask
  payload.WriteValue<int32_t>(0);                              // no active pictures
  if (size > 0) payload.WriteBuffer(data, static_cast<int32_t>(size));
  TskCompressedStoredSkin stored(nullptr);
  CompressStream(payload, stored.CompressedStream());
  TskSkinData skin(nullptr);
  try {
    skin.LoadCompressedSkin(stored);
  } catch (const Exception&) {
  }
  return 0;
}
