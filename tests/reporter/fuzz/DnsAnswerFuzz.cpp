// DNS answers come from the network: any bytes must parse without a fault or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepSockets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string answer(reinterpret_cast<const char*>(data), size);
  std::string host;
  DnsParseMxAnswer(answer, host);
  DnsParseAAnswer(answer, host);
  for (int32_t pos = 1; pos <= static_cast<int32_t>(answer.size()) && pos < 64; ++pos) {
    int32_t p = pos;
    DnsReadName(answer, p, host);
  }
  return 0;
}
