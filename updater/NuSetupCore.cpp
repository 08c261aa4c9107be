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

constexpr const char* kStagedWord = ".nusetup-new";
constexpr const char* kKeptWord = ".nusetup-old";

// A process's start mark as the system gives it ("<boot id>/<ticks>"); the second format also
// holds "unknown".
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

// A name of the program's folder, as the command line gives them: nothing hidden in it, above
// it or beside it.
bool IsEntryName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "." &&
         name != "..";
}

// A process number as the system gives them: 1 to 10 digits, no leading 0.
bool IsProcessNumber(const std::string& text) {
  return !text.empty() && text.size() <= 10 && text[0] != '0' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The journal's grammar, which its writer and its reader both follow: the first line is this
// word and the format's number; the head's lines follow, each "KEY VALUE", in the order of kHead
// and only those its format has; then a line per file, "old NAME" or "new NAME"; "end" last.
constexpr const char* kJournalWord = "nusetup journal ";
constexpr const char* kEndLine = "end";

// Whether a head line stands in a format; where it may be lacking, its lack is an empty value.
enum class TPresence { Never, Always, MayLack };

struct THeadLine {
  const char* Key;
  TPresence In[NuJournalFormat];  // by format, the first one first
  bool (*Valid)(const std::string& value);
  std::string (*Get)(const TNuJournal& journal);
  void (*Set)(TNuJournal& journal, const std::string& value);
};

constexpr TPresence kNever = TPresence::Never, kAlways = TPresence::Always, kMayLack = TPresence::MayLack;

const THeadLine kHead[] = {
    {"process",
     {kAlways, kAlways, kAlways},
     IsProcessNumber,
     [](const TNuJournal& j) { return std::to_string(j.ProcessId); },
     [](TNuJournal& j, const std::string& v) { j.ProcessId = std::stoll(v); }},
    // A start the system did not tell is left out (the second format wrote "unknown" then).
    {"started",
     {kNever, kAlways, kMayLack},
     IsMark,
     [](const TNuJournal& j) { return j.Started; },
     [](TNuJournal& j, const std::string& v) { j.Started = v; }},
    // The tag names files beside the program's: only the form an installation gives it.
    {"tag",
     {kNever, kAlways, kAlways},
     NuIsTag,
     [](const TNuJournal& j) { return j.Tag; },
     [](TNuJournal& j, const std::string& v) { j.Tag = v; }},
    {"committed",
     {kAlways, kAlways, kAlways},
     [](const std::string& v) { return v == "0" || v == "1"; },
     [](const TNuJournal& j) { return std::string(j.Committed ? "1" : "0"); },
     [](TNuJournal& j, const std::string& v) { j.Committed = v == "1"; }},
};

// The key of a file's line: whether an old file stood under its name.
const char* FileKey(bool existed) { return existed ? "old" : "new"; }

// Whether `line` is `key`, a blank and a value, which `value` then gets.
bool Keyed(const std::string& line, const char* key, std::string& value) {
  const size_t length = std::char_traits<char>::length(key);
  if (line.size() <= length || line.compare(0, length, key) != 0 || line[length] != ' ') return false;
  value = line.substr(length + 1);
  return true;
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

std::optional<std::string> NuJournalText(const TNuJournal& journal) {
  if (journal.Format < 1 || journal.Format > NuJournalFormat) return std::nullopt;
  std::string text = kJournalWord + std::to_string(journal.Format) + "\n";
  for (const THeadLine& line : kHead) {
    const std::string value = line.Get(journal);
    const TPresence presence = line.In[journal.Format - 1];
    if (value.empty() ? presence == TPresence::Always : presence == TPresence::Never || !line.Valid(value))
      return std::nullopt;
    if (!value.empty()) text += std::string(line.Key) + " " + value + "\n";
  }
  for (const TNuJournal::TEntry& e : journal.Entries) {
    if (!IsEntryName(e.Name)) return std::nullopt;
    text += std::string(FileKey(e.Existed)) + " " + EscapeName(e.Name) + "\n";
    if (text.size() > NuLongestJournal) return std::nullopt;
  }
  text += std::string(kEndLine) + "\n";
  if (text.size() > NuLongestJournal) return std::nullopt;
  return text;
}

std::optional<TNuJournal> NuReadJournal(const std::string& text) {
  if (text.size() > NuLongestJournal) return std::nullopt;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // every line ends, the last one too
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2 || lines.back() != kEndLine) return std::nullopt;
  TNuJournal journal;
  journal.Format = 0;
  for (int32_t format = 1; format <= NuJournalFormat; ++format)
    if (lines[0] == kJournalWord + std::to_string(format)) journal.Format = format;
  if (journal.Format == 0) return std::nullopt;
  const size_t files = lines.size() - 1;  // the index of "end"
  size_t at = 1;
  std::string value;
  for (const THeadLine& line : kHead) {
    const TPresence presence = line.In[journal.Format - 1];
    if (presence == TPresence::Never) continue;
    if (at < files && Keyed(lines[at], line.Key, value)) {
      if (!line.Valid(value)) return std::nullopt;
      line.Set(journal, value);
      ++at;
    } else if (presence == TPresence::Always) {
      return std::nullopt;
    }
  }
  for (; at < files; ++at) {
    std::optional<std::string> name;
    const bool existed = Keyed(lines[at], FileKey(true), value);
    if (existed || Keyed(lines[at], FileKey(false), value)) name = UnescapeName(value);
    if (!name || !IsEntryName(*name)) return std::nullopt;
    journal.Entries.push_back({*name, existed});
  }
  return journal;
}
