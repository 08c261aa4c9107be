// Addresses come from options and from servers' redirects: any text must split without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepWebTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  std::string scheme, user, path, host, password, folder, document, query;
  uint16_t port = 0;
  if (ParseUrl(url, scheme, user, port, path, host, password)) JoinUrl(url, user, password, port);
  SplitPathQuery(path, folder, document, query);
  return 0;
}
