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

// The journal an installation keeps beside the program's files while it changes them: which
// helper writes it, whether every new file stands already, and each file it installs.
struct TNuJournal {
  struct TEntry {
    std::string Name;      // the file's name in the program's folder
    bool Existed = false;  // an old file stood under the name: it is kept aside until the end
    friend bool operator==(const TEntry&, const TEntry&) = default;
  };
  int64_t ProcessId = 0;
  bool Committed = false;
  std::vector<TEntry> Entries;
  // When the writer started (GetProcessStartTime's mark), so that another process that has its
  // number later is not taken for it; and the tag of this installation's staged and kept file
  // names. Both empty in the journals of the first format, whose files had plain names.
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

// The journal as its file holds it: a line per fact, closed by "end", each name with its control
// characters and "%" written as "%" and two hexadecimal digits. A journal with a start mark and a
// tag is written in the second format, one without both in the first.
std::string NuJournalText(const TNuJournal& journal);
// The journal of a text that NuJournalText wrote whole, in either format; nothing for any other
// text, a text cut short included.
std::optional<TNuJournal> NuReadJournal(const std::string& text);
