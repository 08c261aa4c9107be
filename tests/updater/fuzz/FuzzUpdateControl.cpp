// Reads any bytes as the update control file: the decision whether to update and the file list.
// Local files it names are only looked at; nothing is downloaded.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "updater/NUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/tv_fuzz_update_XXXXXX";
    std::filesystem::path made = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return made;
  }();
  const std::string control = (folder / "tarvolin.inf").string();
  if (std::FILE* file = std::fopen(control.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  TNetUpdate update(nullptr);
  update.ControlFilePath = control;
  try {
    update.CheckUpdate();
    update.ReadFileList();
  } catch (const Exception&) {
  }
  return 0;
}
