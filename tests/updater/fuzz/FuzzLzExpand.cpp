// Expands any bytes as an LZ-compressed ("SZDD") file under the name its header completes, in a
// folder of its own, emptied after each input.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "updater/NUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/tv_fuzz_lz_XXXXXX";
    return std::filesystem::path(mkdtemp(pattern));
  }();
  const std::filesystem::path packed = folder / "input.da_";
  if (std::FILE* file = std::fopen(packed.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  NuExpandFile(packed.string());
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  return 0;
}
