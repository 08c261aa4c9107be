// Any text as user-dirs.dirs: every folder it gives is absolute and has no trailing "/".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shell/ShellNamespace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& [name, path] : ParseUserDirs(text, "/home/u")) {
    if (name.empty() || path.empty() || path[0] != '/') std::abort();
    if (path.size() > 1 && path.back() == '/') std::abort();
  }
  return 0;
}
