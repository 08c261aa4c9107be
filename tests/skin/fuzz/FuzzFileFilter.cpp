// Any text as a dialog filter, and after a zero byte a typed name: the pairs, the mask handed on,
// the lists' tests and the saved name never fail, and a saved name keeps what was typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "skin/skSkinShellCtrls.h"
#include "skin/skfilectrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string filter = input.substr(0, zero);
  const std::string typed = zero == std::string::npos ? "name" : input.substr(zero + 1);
  const auto entries = FilterEntries(filter);
  for (int32_t start : {-1, 0, 7}) {
    int32_t index = start;
    const std::string mask = FilterMask(entries, index);
    if (!entries.empty() && (index < 0 || index >= static_cast<int32_t>(entries.size()))) std::abort();
    (void)MaskShows(mask, typed, false);
    const std::string saved = SavedFileName("/f", typed, mask, "asi");
    if (saved.find(typed) == std::string::npos) std::abort();
    (void)SwapMaskExtension(typed, mask);
    // The file list's own reading of a mask, patterns split at ";" and "|".
    (void)TskSkinFileListView::ItemMatchesMask(mask, typed);
  }
  (void)TskSkinFileListView::ItemMatchesMask(filter, typed);
  return 0;
}
