// The update control file of the updater's fuzz targets: the input written as tarvolin.inf into a
// private folder, made at first use, that is also the configuration folder, so that nothing the
// updater remembers reaches the user's own.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

inline std::string WriteControlFile(const uint8_t* data, size_t size) {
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
  return control;
}
