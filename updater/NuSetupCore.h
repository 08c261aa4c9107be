// What the helper program "nusetup.exe" reads: its command line (the process to wait for, the
// logging flag, the program with its parameters, the download folder and the component names),
// the log file's name from NUPDATE.INI, and the journal of an installation. Pure functions: no
// files, no processes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TNuSetupArgs {
  int64_t ProcessId = 0;
  bool Logging = false;
  std::string Program;                  // the program's full path
  std::vector<std::string> Parameters;  // none when its parameter text is blanks only
  std::string DownloadFolder;           // ends with "/"
  std::vector<std::string> Components;  // the names in appcomps, split at commas
};

// The arguments after the helper's own name: id, "L" or "X", program, its parameter text,
// download folder, then the component names (one text that may have been split at blanks).
// Nothing when they do not have this shape.
std::optional<TNuSetupArgs> NuParseSetupArgs(const std::vector<std::string>& args);

// The parameter text split at blanks outside double quotes, the quotes removed.
std::vector<std::string> NuSplitParameters(const std::string& text);

// The value of [CONFIG] LOGFILENAME in the text of NUPDATE.INI (sections and keys without
// regard to letter case); empty when absent.
std::string NuLogFileNameFromIni(const std::string& text);

// The formats of the journal, numbered in its first line. The first knew neither the writer's
// start nor a tag; the second always holds both; the third, which installations write, leaves
// out a start that the system did not tell.
constexpr int32_t NuJournalFormat = 3;
// A journal is a line per file: anything far longer is no journal of ours.
constexpr int64_t NuLongestJournal = 1 << 20;

// The journal an installation keeps beside the program's files while it changes them: which
// helper writes it, whether every new file stands already, and each file it installs.
struct TNuJournal {
  struct TEntry {
    std::string Name;      // the file's name in the program's folder
    bool Existed = false;  // an old file stood under the name: it is kept aside until the end
    friend bool operator==(const TEntry&, const TEntry&) = default;
  };
  int32_t Format = NuJournalFormat;
  int64_t ProcessId = 0;
  bool Committed = false;
  std::vector<TEntry> Entries;
  // When the writer started (GetProcessStartTime's mark), so that another process that has its
  // number later is not taken for it, empty when unknown; and the tag of this installation's
  // staged and kept file names. Both empty in the first format, whose files had plain names.
  std::string Started, Tag;
  friend bool operator==(const TNuJournal&, const TNuJournal&) = default;
};

// The names beside a file `target` under which an installation tagged `tag` stages its new file
// and keeps its old one: "NAME.nusetup-new-TAG" and "NAME.nusetup-old-TAG" (without "-TAG" for an
// installation of the first format, whose tag is empty).
std::string NuStagedName(const std::string& target, const std::string& tag);
std::string NuKeptName(const std::string& target, const std::string& tag);
// Whether a folder's entry is named as a staged or kept file of some installation.
bool NuIsInstallationFileName(const std::string& entry);
// A tag of the form an installation gives its files: the process number, "-", six letters or digits.
bool NuIsTag(const std::string& tag);

// The journal as its file holds it, in its format: a line per fact, each a key, a blank and its
// value, in a fixed order, closed by "end"; a fact the journal lacks has no line. Each name has
// its control characters and "%" written as "%" and two hexadecimal digits. Nothing for a
// journal that its format cannot hold as it is (a fact it lacks or has no line for, a value out
// of its range, a name that is no file of the program's folder, a text over NuLongestJournal),
// so that whatever is written reads back the same.
std::optional<std::string> NuJournalText(const TNuJournal& journal);
// The journal of a text that NuJournalText wrote whole, in any format; nothing for any other
// text, a text cut short included.
std::optional<TNuJournal> NuReadJournal(const std::string& text);
