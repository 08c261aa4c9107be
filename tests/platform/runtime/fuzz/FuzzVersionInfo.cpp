// Reads any bytes as an executable's version data, as the updater does for a local file an
// update control file names: the block's size, the block, then the fixed part, the translation
// and the string values the program asks for, under the block's own translation and another.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = [] {
    char pattern[] = "/tmp/tv_fuzz_version_XXXXXX";
    return (std::filesystem::path(mkdtemp(pattern)) / "program").string();
  }();
  if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  DWORD handle = 0;
  const DWORD length = GetFileVersionInfoSize(file, &handle);
  if (length == 0) return 0;
  std::vector<char> block(length);
  if (!GetFileVersionInfo(file, handle, length, block.data())) std::abort();  // its size was just given
  const void* value = nullptr;
  UINT valueLength = 0;
  std::string translation = "040904E4";
  if (VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &valueLength) && valueLength >= 4) {
    uint16_t words[2];
    std::memcpy(words, value, sizeof words);
    char text[9];
    std::snprintf(text, sizeof text, "%04X%04X", words[0], words[1]);
    translation = text;
  }
  VerQueryValue(block.data(), "\\", &value, &valueLength);
  for (const std::string& language : {translation, std::string("040904E4")})
    for (const char* name : {"FileVersion", "ProductName", "CompanyName", "", "FileVersion\\x"}) {
      if (!VerQueryValue(block.data(), "\\StringFileInfo\\" + language + "\\" + name, &value, &valueLength)) continue;
      // A string value ends within the block, with its zero counted.
      const char* text = static_cast<const char*>(value);
      if (text < block.data() || text + valueLength > block.data() + block.size() || valueLength == 0 ||
          text[valueLength - 1] != '\0' || std::strlen(text) + 1 != valueLength)
        std::abort();
    }
  return 0;
}
