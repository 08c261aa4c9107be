// Reads any bytes as the update control file: the decision whether to update and the file list.
// Local files it names are only looked at; nothing is downloaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/updater/fuzz/FuzzControlFile.h"
#include "updater/NUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string control = WriteControlFile(data, size);
  TNetUpdate update(nullptr);
  update.ControlFilePath = control;
  try {
    update.CheckUpdate();
    update.ReadFileList();
  } catch (const Exception&) {
  }
  return 0;
}
