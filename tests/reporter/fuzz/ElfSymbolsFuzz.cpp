// Any bytes given as a library's file list their functions without reading outside them, and
// every name they hold splits into class and procedure.
#include <cstddef>
#include <cstdint>

#include "reporter/RepMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZuroriZodFunctionsList list;
  LoadExportTableFromImage(data, size, 0x400000, list);
  for (const TZuroriZodFunctionInfo& function : list.Items) {
    TCallStackItem item;
    ParseExportName(function.Name, item);
  }
  return 0;
}
