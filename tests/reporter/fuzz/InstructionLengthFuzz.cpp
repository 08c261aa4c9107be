// Any bytes, as 32-bit and as 64-bit code, split into instructions without reading past their
// end, and measure up to a return within them.
#include <cstddef>
#include <cstdint>

#include "reporter/RepHook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool x64 : {false, true}) {
    for (size_t pos = 0; pos < size;) {
      int32_t length = 0;
      const bool known = DecodeInstructionLength(data + pos, size - pos, length, x64);
      if (known && (length <= 0 || static_cast<size_t>(length) > size - pos)) __builtin_trap();
      pos += known ? static_cast<size_t>(length) : 1;
    }
    const int32_t measured = CodeLengthUntilReturn(data, size, static_cast<int32_t>(size), x64);
    if (measured < 1 || (measured > 1 && static_cast<size_t>(measured) > size)) __builtin_trap();
  }
  return 0;
}
