// Any bytes given as a module's debug data, or as its whole data block, are refused or
// answered without reading outside them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "reporter/RepMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint16_t kVersions[] = {422, 450, 501, 6020};
  TZuroriZodModuleInfo module;
  module.DataVersion = kVersions[data[0] & 3];
  module.PasswordValid = (data[0] >> 2) & 1;
  module.DebugData = std::make_unique<TMemoryStream>();
  module.DebugData->WriteBuffer(data + 1, static_cast<int32_t>(size - 1));
  uint32_t probe = 0;
  std::memcpy(&probe, data + 1, std::min<size_t>(4, size - 1));
  for (uint32_t offset : {0u, 0x100u, probe, probe + 1, probe >> 8}) {
    TCallStackItem item;
    LookupAddressInfo(AddressFromModuleOffset(0, offset), &module, 0, item, 0, 1);
  }
  // One record for every run: building fresh options each time would slow the search down.
  static TZuroriZodModuleInfo& block = []() -> TZuroriZodModuleInfo& {
    auto* info = new TZuroriZodModuleInfo;
    info->Options = std::make_unique<TZuroriZodModuleOptions>("");
    return *info;
  }();
  LoadModuleDebugData(block, data, size);
  return 0;
}
