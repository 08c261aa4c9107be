// Any bytes as a message to or from the reporter's helper: decoding never reads outside the
// bytes nor makes room for more items than the bytes could hold, and what decodes is written
// back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  THelperPackage package;
  if (DecodeHelperPackage(bytes, package) && EncodeHelperPackage(package) != bytes) __builtin_trap();
  THelperReportState state;
  if (DecodeHelperState(bytes, state) && EncodeHelperState(state) != bytes) __builtin_trap();
  THelperEnd end;
  if (DecodeHelperEnd(bytes, end) && EncodeHelperEnd(end) != bytes) __builtin_trap();
  return 0;
}
