// An installation's journal, both ways. Any input read as a journal's text gives a journal or
// none; a journal read writes back as the same text and keeps the promised shape. The same input
// taken line by line as a journal's facts, whatever their values (in a value "%" and two
// hexadecimal digits stand for any byte), gives a journal that the writer either refuses or
// writes so that it reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/NuSetupCore.h"

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text with each "%" and two hexadecimal digits as the byte they stand for.
std::string Decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
      out += static_cast<char>(Hex(text[i + 1]) << 4 | Hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The journal whose facts the lines "KEY VALUE" of `text` give, in any order and with any value;
// the format is the number after "nusetup journal ".
TNuJournal AnyJournal(const std::string& text) {
  TNuJournal journal;
  const std::string head = "nusetup journal ";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank), value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (line.compare(0, head.size(), head) == 0)
      journal.Format = static_cast<int32_t>(std::clamp(std::strtol(line.c_str() + head.size(), nullptr, 10), -9L, 9L));
    else if (key == "process")
      journal.ProcessId = std::strtoll(value.c_str(), nullptr, 10);
    else if (key == "started")
      journal.Started = Decoded(value);
    else if (key == "tag")
      journal.Tag = Decoded(value);
    else if (key == "committed")
      journal.Committed = value == "1";
    else if (key == "old" || key == "new")
      journal.Entries.push_back({Decoded(value), key == "old"});
  }
  return journal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto journal = NuReadJournal(text)) {
    // One journal has one text.
    if (NuJournalText(*journal) != text) std::abort();
    // The first format has neither start nor tag, the second both, the third always a tag.
    const bool first = journal->Format == 1;
    if (first != journal->Tag.empty() || (first && !journal->Started.empty()) ||
        (journal->Format == 2 && journal->Started.empty()))
      std::abort();
    // Its files' names stay in the folder and are known for an installation's own.
    for (const TNuJournal::TEntry& e : journal->Entries) {
      if (e.Name.empty() || e.Name.find('/') != std::string::npos || e.Name == "." || e.Name == "..") std::abort();
      for (const std::string& name : {NuKeptName(e.Name, journal->Tag), NuStagedName(e.Name, journal->Tag)})
        if (name.find('/') != std::string::npos || !NuIsInstallationFileName(name)) std::abort();
    }
  }
  const TNuJournal any = AnyJournal(text);
  if (const auto written = NuJournalText(any)) {
    if (static_cast<int64_t>(written->size()) > NuLongestJournal || NuReadJournal(*written) != any) std::abort();
  }
  return 0;
}
