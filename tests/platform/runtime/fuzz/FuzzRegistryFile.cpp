// Reads any bytes as the registry's file: every key and value is listed and read, and a change
// is written. A damaged file is set aside and the registry goes on with an empty root.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Registry.h"

namespace {
void ReadKey(TRegistry& reg, const std::string& path, int depth) {
  if (depth > 3 || !reg.OpenKeyReadOnly(path)) return;
  TStringList names, keys;
  reg.GetValueNames(names);
  for (int32_t i = 0; i < names.Count(); ++i) {
    try {
      reg.ReadString(names.Strings(i));
    } catch (const ERegistryException&) {
      reg.ReadInteger(names.Strings(i));
    }
  }
  reg.GetKeyNames(keys);
  for (int32_t i = 0; i < keys.Count() && i < 8; ++i) ReadKey(reg, path + "\\" + keys.Strings(i), depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/tv_fuzz_registry_XXXXXX";
    std::filesystem::path made = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    std::filesystem::create_directories(made / "tarvolin");
    return made / "tarvolin";
  }();
  std::filesystem::remove(folder / "registry.damaged");
  if (std::FILE* file = std::fopen((folder / "registry").c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  TRegistry reg;
  ReadKey(reg, "\\", 0);
  reg.CloseKey();
  if (reg.OpenKey("\\Fuzz", true)) reg.WriteString("Value", "written");
  return 0;
}
