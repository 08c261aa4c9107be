// Extracts any bytes as a cabinet into a folder of its own, emptied after each input: a damaged
// cabinet fails without a fault and writes nothing outside that folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "updater/cabfdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/tv_fuzz_cabinet_XXXXXX";
    return std::filesystem::path(mkdtemp(pattern));
  }();
  const std::filesystem::path cabinet = folder / "input.cab", target = folder / "out";
  if (std::FILE* file = std::fopen(cabinet.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::filesystem::create_directories(target);
  ExtractCabinet(cabinet.string(), target.string());
  std::filesystem::remove_all(target);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path() != cabinet) std::abort();  // nothing beside the target folder
  return 0;
}
