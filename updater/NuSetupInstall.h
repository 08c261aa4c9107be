// How the helper program puts an update's component files in place of a program's own, all or
// nothing, also when it is killed halfway, and one installation at a time. An installation holds
// a lock on the program's folder from before it reads the folder's journal until its commit or
// its undo has ended; another one waits for it, and past its deadline installs nothing. The
// system ends the lock with its holder, so a killed installation blocks no one. Before it moves
// any file it writes a journal beside them (NuJournalName), whole: its process and when that
// started (where the system tells), the tag of its file names, which files it installs and which
// of them had an old file; one that would not read back is not written, and nothing is installed.
// Each downloaded file is then staged beside its target under a name of its own
// (NuStagedName), with the target's mode; each target in turn is kept aside (NuKeptName) and
// replaced by its staged file. Once every replacement stands, the journal says so (the commit),
// the kept files go, and so does the journal. When any step fails, every target replaced so far
// gets its kept file back, one that did not exist before is removed again, and every staged file
// goes: the program's folder holds its old files only. A kept file that cannot be put back stays
// beside its target, and the journal stays with it, so that nothing is lost. Whoever finds a
// journal (the program at its start, the helper before it installs) finishes what it describes
// first: before the commit the installation is undone, after it only the kept files are removed.
// A kept file is removed only when a journal that names it is finished; one that no journal
// names stays, and is reported. Failures are reported with message numbers of the updater's
// table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/DateTime.h"

// One report, as the updater's DoStatus takes it. Id 0 is a note of the helper's own, about a
// step that went well; it has no message in the table.
struct TNuStatus {
  int32_t Id = 0;
  std::string Text;
  int32_t StatusCode = 0, ErrCode = 0;
};
using TNuReport = std::function<void(const TNuStatus&)>;

// The message of a report: its text from the program's string table, the report's text put in
// place of its "%s". Empty for a number the table does not hold.
std::string NuStatusMessage(int32_t id, const std::string& text);
// The log line of a report at the local time `when`: "dd/mm/yyyy hh:nn:ss : [Id] message
// (Status:S) (Error:E)", as the updater writes it and the helper program too.
std::string NuStatusLogLine(int32_t id, const std::string& message, int32_t statusCode, int32_t errCode,
                            TDateTime when);

// The journal's name in the program's folder.
constexpr const char* NuJournalName = ".nusetup-journal";

// How long an installation waits for another one to leave the folder: the longest a whole
// installation may take, copies to another file system included.
constexpr int32_t NuFolderWaitMs = 120000;

// The two renames an installation makes of each component; a test replaces one to make it
// fail where it chooses.
struct TNuInstallOps {
  // Keeps the file `target` as `kept` too: a second name for the same file where the file
  // system has such links, else the file moved there. False when neither can be done.
  std::function<bool(const std::string& target, const std::string& kept)> KeepAside;
  // Puts `from` in the place of `to` in one step, replacing what stands there.
  std::function<bool(const std::string& from, const std::string& to)> Replace;
  // Hears of each step of an installation before it is taken, numbered from 1: writing the
  // journal, staging, keeping and replacing each file, the commit, removing each kept file and
  // removing the journal. None by default.
  std::function<void(int32_t step, const std::string& what)> Step;
  // How long to wait for the folder's lock, in milliseconds.
  int32_t FolderWaitMs = NuFolderWaitMs;
};
TNuInstallOps NuSystemInstallOps();

enum class TNuInstallResult {
  Installed,     // every component stands, the set this installation brought
  NotInstalled,  // the folder holds the files it held before (a failure, or a journal that blocks)
  FolderBusy,    // another installation held the folder past the wait: nothing was touched
};

// Puts the files named `components` of `downloadFolder` in place of the files of those names in
// `programFolder` (both ending with "/"; names matched without regard to letter case, a file
// missing in the program folder is added). An installation that a journal describes is
// finished first; while it cannot be, nothing is touched. What killed moves left in the folder
// is removed first too.
TNuInstallResult NuInstallComponents(const std::string& downloadFolder, const std::string& programFolder,
                                     const std::vector<std::string>& components, const TNuInstallOps& ops,
                                     const TNuReport& report);

// Finishes the installation that the journal in `programFolder` describes, left by a helper that
// was killed or could not undo it: undone before its commit, its kept files removed after it.
// Waits for the folder as `ops` says. True when the folder holds no journal afterwards (none was
// there, or its installation is finished); false while one stays: it is damaged, a step failed,
// or another installation holds the folder. `restored` gets the name of each file whose old file
// was put back.
bool NuFinishInterruptedInstall(const std::string& programFolder, const TNuInstallOps& ops, const TNuReport& report,
                                std::vector<std::string>* restored = nullptr);

// True when `programFolder` holds a journal that cannot be read, left by an installation that no
// one holds the folder for now: no installation can be made there until a person acts.
bool NuInstallBlocked(const std::string& programFolder);
