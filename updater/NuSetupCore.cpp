#include "updater/NuSetupCore.h"

#include <algorithm>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"

std::vector<std::string> NuSplitParameters(const std::string& text) {
  std::vector<std::string> args = SplitCommandLine(text);
  // A text of blanks only, quoted or not, is no parameter.
  args.erase(std::remove_if(args.begin(), args.end(), [](const std::string& a) { return Trim(a).empty(); }),
             args.end());
  return args;
}

std::optional<TNuSetupArgs> NuParseSetupArgs(const std::vector<std::string>& args) {
  if (args.size() < 6) return std::nullopt;
  TNuSetupArgs result;
  const std::string& id = args[0];
  if (id.empty() || id.size() > 10 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  result.ProcessId = std::stoll(id);
  if (result.ProcessId <= 0) return std::nullopt;
  if (args[1] != "L" && args[1] != "X") return std::nullopt;
  result.Logging = args[1] == "L";
  result.Program = args[2];
  if (result.Program.empty() || result.Program.front() != '/' || result.Program.back() == '/') return std::nullopt;
  result.Parameters = NuSplitParameters(args[3]);
  result.DownloadFolder = args[4];
  if (result.DownloadFolder.empty() || result.DownloadFolder.front() != '/') return std::nullopt;
  if (result.DownloadFolder.back() != '/') result.DownloadFolder += '/';
  std::string comps;
  for (size_t i = 5; i < args.size(); ++i) comps += (i > 5 ? " " : "") + args[i];
  size_t start = 0;
  while (start <= comps.size()) {
    size_t comma = comps.find(',', start);
    if (comma == std::string::npos) comma = comps.size();
    std::string name = Trim(comps.substr(start, comma - start));
    // A component is a name in the program's folder: no folder part, nothing hidden or above.
    if (!name.empty()) {
      if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
      result.Components.push_back(name);
    }
    start = comma + 1;
  }
  if (result.Components.empty()) return std::nullopt;
  return result;
}

std::string NuLogFileNameFromIni(const std::string& text) {
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section = close == std::string::npos ? "" : UpperCase(Trim(line.substr(1, close - 1)));
      continue;
    }
    const size_t equals = line.find('=');
    if (section == "CONFIG" && equals != std::string::npos && UpperCase(Trim(line.substr(0, equals))) == "LOGFILENAME")
      return Trim(line.substr(equals + 1));
  }
  return "";
}

namespace {

constexpr const char* kJournalHead = "nusetup journal 1";   // the first format: no start, no tag
constexpr const char* kJournalHead2 = "nusetup journal 2";  // the writer's start and the files' tag

constexpr const char* kStagedWord = ".nusetup-new";
constexpr const char* kKeptWord = ".nusetup-old";

bool IsMark(const std::string& mark) {
  return !mark.empty() && mark.size() <= 80 && std::all_of(mark.begin(), mark.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '/';
  });
}

// The bytes a journal writes as "%" and two digits: those that would end or hide a line.
bool Escaped(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '%'; }

std::string EscapeName(const std::string& name) {
  static const char* const digits = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (Escaped(byte)) {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> UnescapeName(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    // Only what the writer escapes, as it escapes it: one name has one text.
    if (high < 0 || low < 0 || !Escaped(static_cast<unsigned char>(high << 4 | low))) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string NuStagedName(const std::string& target, const std::string& tag) {
  return target + kStagedWord + (tag.empty() ? "" : "-" + tag);
}

std::string NuKeptName(const std::string& target, const std::string& tag) {
  return target + kKeptWord + (tag.empty() ? "" : "-" + tag);
}

bool NuIsTag(const std::string& tag) {
  int64_t processId = 0;
  return IsProcessTag(tag, processId);
}

bool NuIsInstallationFileName(const std::string& entry) {
  for (const std::string word : {kStagedWord, kKeptWord}) {
    const size_t at = entry.rfind(word);
    if (at == std::string::npos || at == 0) continue;
    const std::string rest = entry.substr(at + word.size());
    if (rest.empty() || (rest[0] == '-' && NuIsTag(rest.substr(1)))) return true;
  }
  return false;
}

std::string NuJournalText(const TNuJournal& journal) {
  const bool second = !journal.Started.empty() || !journal.Tag.empty();
  std::string text =
      std::string(second ? kJournalHead2 : kJournalHead) + "\nprocess " + std::to_string(journal.ProcessId) + "\n";
  if (second) text += "started " + journal.Started + "\ntag " + journal.Tag + "\n";
  text += std::string("committed ") + (journal.Committed ? "1" : "0") + "\n";
  for (const TNuJournal::TEntry& e : journal.Entries) text += (e.Existed ? "old " : "new ") + EscapeName(e.Name) + "\n";
  return text + "end\n";
}

std::optional<TNuJournal> NuReadJournal(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // every line ends, the last one too
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || (lines[0] != kJournalHead && lines[0] != kJournalHead2)) return std::nullopt;
  const bool second = lines[0] == kJournalHead2;
  const size_t head = second ? 5 : 3;  // the lines before the files
  if (lines.size() < head + 1 || lines.back() != "end") return std::nullopt;
  TNuJournal journal;
  const std::string& process = lines[1];
  if (process.size() < 9 || process.size() > 18 || process.compare(0, 8, "process ") != 0 || process[8] == '0' ||
      !std::all_of(process.begin() + 8, process.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  journal.ProcessId = std::stoll(process.substr(8));
  if (second) {
    if (lines[2].compare(0, 8, "started ") != 0 || lines[3].compare(0, 4, "tag ") != 0) return std::nullopt;
    journal.Started = lines[2].substr(8);
    journal.Tag = lines[3].substr(4);
    // The tag names files beside the program's: only the form an installation gives it.
    if (!IsMark(journal.Started) || !NuIsTag(journal.Tag)) return std::nullopt;
  }
  const std::string& committed = lines[head - 1];
  if (committed != "committed 0" && committed != "committed 1") return std::nullopt;
  journal.Committed = committed == "committed 1";
  for (size_t i = head; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.compare(0, 4, "old ") != 0 && line.compare(0, 4, "new ") != 0) return std::nullopt;
    const std::optional<std::string> name = UnescapeName(line.substr(4));
    // A name of the program's folder, as the command line gives them.
    if (!name || name->empty() || name->find('/') != std::string::npos || name->find('\0') != std::string::npos ||
        *name == "." || *name == "..")
      return std::nullopt;
    journal.Entries.push_back({*name, line[0] == 'o'});
  }
  return journal;
}
