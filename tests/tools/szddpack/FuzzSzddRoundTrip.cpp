// Any input, compressed and expanded through libmspack, comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/tools/szddpack/SzddExpand.h"
#include "tools/szddpack/SzddCompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (ExpandWithMspack(SzddCompress(input, 'e')) != input) std::abort();
  return 0;
}
