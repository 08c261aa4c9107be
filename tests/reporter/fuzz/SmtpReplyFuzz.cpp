// A mail server's replies come from the network: any bytes must be judged without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepSockets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SmtpOffersStartTls(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
