// The helper's readers of its command line, of NUPDATE.INI and of an installation's journal (of
// either format): any input gives an answer or none, and what is read back keeps the promised
// shape.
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
  // A journal read is one that writes back as the same text.
  if (const auto journal = NuReadJournal(text)) {
    if (NuJournalText(*journal) != text) std::abort();
    // Its files' names stay in the folder and are known for an installation's own.
    if (journal->Started.empty() != journal->Tag.empty() || (!journal->Tag.empty() && !NuIsTag(journal->Tag)))
      std::abort();
    for (const TNuJournal::TEntry& e : journal->Entries) {
      if (e.Name.empty() || e.Name.find('/') != std::string::npos) std::abort();
      for (const std::string& name : {NuKeptName(e.Name, journal->Tag), NuStagedName(e.Name, journal->Tag)})
        if (name.find('/') != std::string::npos || !NuIsInstallationFileName(name)) std::abort();
    }
  }
  return 0;
}
