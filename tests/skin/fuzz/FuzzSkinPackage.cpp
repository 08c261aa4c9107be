// Reads any bytes as the payload of a stored skin package (what a package holds once inflated)
// and loads the skin it holds: pictures, the skin text and every object and control described in
// it. The bytes are deflated into a stored skin first, so the fuzzer works on the payload itself.
#include <cstddef>
#include <cstdint>

#include "tests/skin/fuzz/SkinPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skin_payload::StartOffscreen();
  TMemoryStream payload;
  if (size > 0) payload.WriteBuffer(data, static_cast<int32_t>(size));
  skin_payload::Load(payload);
  return 0;
}
