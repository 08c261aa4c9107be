// Any bytes: the RTF reader gives a document without a fault, its runs never empty and their
// text valid UTF-8.
#include <cstdlib>

#include "platform/runtime/Unicode.h"
#include "platform/user/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TRtfDocument d = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const TRtfRun& run : d.Runs)
    if (run.Text.empty() || !IsValidUtf8(run.Text)) std::abort();
  return 0;
}
