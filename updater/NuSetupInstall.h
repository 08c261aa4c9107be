// How the helper program puts an update's component files in place of a program's own, all or
// nothing. Each downloaded file is first staged beside its target as NAME.nusetup-new, with the
// target's mode; then each target in turn is kept aside as NAME.nusetup-old and replaced by its
// staged file. Once every replacement stands the kept files go. When any step fails, every
// target replaced so far gets its kept file back, one that did not exist before is removed
// again, and every staged file goes: the program's folder holds its old files only. A kept file
// that cannot be put back stays beside its target, so that nothing is lost. Failures are
// reported with message numbers of the updater's table, the last of them 983.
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

// The two renames an installation makes of each component; a test replaces one to make it
// fail where it chooses.
struct TNuInstallOps {
  // Keeps the file `target` as `kept` too: a second name for the same file where the file
  // system has such links, else the file moved there. False when neither can be done.
  std::function<bool(const std::string& target, const std::string& kept)> KeepAside;
  // Puts `from` in the place of `to` in one step, replacing what stands there.
  std::function<bool(const std::string& from, const std::string& to)> Replace;
};
TNuInstallOps NuSystemInstallOps();

// Puts the files named `components` of `downloadFolder` in place of the files of those names in
// `programFolder` (both ending with "/"; names matched without regard to letter case, a file
// missing in the program folder is added). True when every one stands; false when the program
// folder was left with its old files.
bool NuInstallComponents(const std::string& downloadFolder, const std::string& programFolder,
                         const std::vector<std::string>& components, const TNuInstallOps& ops, const TNuReport& report);
