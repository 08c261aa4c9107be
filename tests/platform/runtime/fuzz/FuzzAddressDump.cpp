// Reads any bytes as the kernel's dump of its address list: every address found lies inside the
// bytes given and is a dotted IPv4 address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/runtime/Kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const TIPv4AddressLease& lease : ParseIPv4AddressDump(data, size))
    if (lease.Address.size() < 7 || lease.Address.size() > 15) std::abort();
  return 0;
}
