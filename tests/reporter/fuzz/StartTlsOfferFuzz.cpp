// A mail server's EHLO reply comes from the network: whether it offers STARTTLS must be judged
// from any bytes without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepSockets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SmtpOffersStartTls(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
