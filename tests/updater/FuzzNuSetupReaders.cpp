// The helper's readers of its command line and of NUPDATE.INI: any input gives an answer or
// none, and what is read back keeps the promised shape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "updater/NuSetupCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)NuLogFileNameFromIni(text);
  // The input's lines as the helper's arguments.
  std::vector<std::string> args;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (const auto parsed = NuParseSetupArgs(args)) {
    if (parsed->ProcessId <= 0 || parsed->Components.empty() || parsed->DownloadFolder.back() != '/') std::abort();
    for (const std::string& name : parsed->Components)
      if (name.empty() || name.find('/') != std::string::npos) std::abort();
  }
  for (const std::string& p : NuSplitParameters(text))
    if (p.empty()) std::abort();
  return 0;
}
