// Any text given as a map file parses and answers queries without reading outside it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "reporter/RepDebug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stream = std::make_unique<TMemoryStream>();
  if (size) stream->WriteBuffer(data, static_cast<int32_t>(size));
  TELMapScanner map(std::move(stream));
  uint32_t p = 0, l = 0;
  for (uint32_t offset : {0u, 0x10u, 0x100u, 0x1234u, 0xFFFFFFFFu, static_cast<uint32_t>(size)}) {
    map.UnitNameAt(offset);
    map.UnitStartAt(offset);
    map.ProcedureAt(offset, p);
    map.LineAt(offset, l);
    map.SourceFileAt(offset);
  }
  return 0;
}
