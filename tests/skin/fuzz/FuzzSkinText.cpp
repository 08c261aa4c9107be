// Loads any text as the skin text of a package without pictures: every section, count, object
// and control it describes is read.
#include <cstddef>
#include <cstdint>

#include "tests/skin/fuzz/SkinPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skin_payload::StartOffscreen();
  TMemoryStream payload;
  payload.WriteValue<int32_t>(SkinPackageVersion);
  for (int i = 0; i < 3; ++i) payload.WriteValue<uint8_t>(1);  // no picture, no inactive picture, no mask
  payload.WriteValue<int32_t>(0);                              // no active pictures
  if (size > 0) payload.WriteBuffer(data, static_cast<int32_t>(size));
  skin_payload::Load(payload);
  return 0;
}
