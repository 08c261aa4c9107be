// Any bytes as an identifier list, and as a path to parse: reading never runs past the bytes, and
// a parsed path comes back as the path it names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/shell/ShellNamespace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TShellPlaces places;
  places.Home = "/home/u";
  places.DataHome = "/home/u/.local/share";
  places.UserDirs = {{"DESKTOP", "/home/u/Desktop"}};
  if (auto payloads = ItemIdPayloads(std::span<const uint8_t>(data, size))) {
    bool fits = true;
    for (const std::string& p : *payloads) fits = fits && p.size() <= 0xFFFD;
    if (fits) {
      const TItemIdList list = MakeItemIdList(*payloads);
      (void)ItemIdListPath(list, places);
      for (const TItemIdList& prefix : ItemIdPrefixList(list)) (void)ItemIdCount(prefix);
      if (ItemIdCount(list) != static_cast<int32_t>(payloads->size())) std::abort();
    }
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto list = ParseDisplayName(text)) {
    const auto path = ItemIdListPath(*list, places);
    // A path with no '\0' names itself again once parsed.
    if (text.find('\0') == std::string::npos && (!path || ParseDisplayName(*path) != list)) std::abort();
  }
  return 0;
}
