#include "updater/NuSetupInstall.h"

#include <filesystem>
#include <system_error>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The name in the folder that equals `name` without regard to letter case; `name` when none.
std::string FindName(const std::string& folder, const std::string& name) {
  std::string found = name;
  TSearchRec entry;
  for (int32_t more = FindFirst(folder + "*", faAnyFile, entry); more == 0; more = FindNext(entry))
    if (SameText(entry.Name, name)) {
      found = entry.Name;
      if (found == name) break;
    }
  FindClose(entry);
  return found;
}

void CannotRename(const std::string& from, const std::string& to, const TNuReport& report) {
  report({973, from + " to " + to, 19, 7});
}

void Remove(const std::string& file, const TNuReport& report) {
  if (!DeleteFile(file) && FileExists(file)) report({972, file, 19, 6});
}

struct TStep {
  std::string Source, Target, Staged, Kept;
  bool Existed = false;  // the target stood before: it is kept aside and put back on failure
  bool KeptAside = false, Replaced = false;
};

// Puts the new file beside its target under a name of its own, with the target's mode (a
// rename where both lie on one file system, else a copy), so that the replacements that follow
// cannot fail for want of space.
bool Stage(TStep& s, const TNuReport& report) {
  if (!FileExists(s.Source)) {
    report({913, s.Source, 2, 1});
    return false;
  }
  if (DirectoryExists(s.Target)) {
    CannotRename(s.Source, s.Target, report);
    return false;
  }
  const int32_t old = FileGetMode(s.Target), fresh = FileGetMode(s.Source);
  s.Existed = old >= 0;
  DeleteFile(s.Staged);
  if (!MoveFileEx(s.Source, s.Staged, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    CannotRename(s.Source, s.Staged, report);
    return false;
  }
  if (const int32_t code = FileSetMode(s.Staged, static_cast<uint32_t>(old >= 0 ? old : fresh)); code != 0) {
    report({976, s.Staged + ": " + SysErrorMessage(code), 1, code});
    DeleteFile(s.Staged);
    return false;
  }
  return true;
}

// Makes the program folder what it was: backwards, each replaced target gets its kept file
// back (a target that did not exist goes again), each kept second name goes, each staged file
// goes.
void Undo(std::vector<TStep>& steps, const TNuInstallOps& ops, const TNuReport& report) {
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    if (s->KeptAside) {
      // Where the target still stands unreplaced, the kept name is a second link to it.
      if (!s->Replaced && FileExists(s->Target))
        Remove(s->Kept, report);
      else if (!ops.Replace(s->Kept, s->Target))
        CannotRename(s->Kept, s->Target, report);  // the old file stays aside: nothing lost
    } else if (s->Replaced) {
      Remove(s->Target, report);
    }
    if (!s->Replaced) Remove(s->Staged, report);
  }
}

}  // namespace

std::string NuStatusMessage(int32_t id, const std::string& text) {
  std::string message = LoadStr(id);
  if (const size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, text);
  return message;
}

std::string NuStatusLogLine(int32_t id, const std::string& message, int32_t statusCode, int32_t errCode,
                            TDateTime when) {
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", when) + " : [" + std::to_string(id) + "] " + message +
         " (Status:" + std::to_string(statusCode) + ") (Error:" + std::to_string(errCode) + ")";
}

TNuInstallOps NuSystemInstallOps() {
  return {
      [](const std::string& target, const std::string& kept) {
        std::error_code error;
        std::filesystem::create_hard_link(target, kept, error);
        return !error || RenameFile(target, kept);
      },
      [](const std::string& from, const std::string& to) { return MoveFileEx(from, to, MOVEFILE_REPLACE_EXISTING); }};
}

bool NuInstallComponents(const std::string& downloadFolder, const std::string& programFolder,
                         const std::vector<std::string>& components, const TNuInstallOps& ops,
                         const TNuReport& report) {
  const auto fail = [&](std::vector<TStep>& steps) {
    Undo(steps, ops, report);
    report({983, programFolder, 2, 0});
    return false;
  };
  std::vector<TStep> steps;
  for (const std::string& name : components) {
    TStep s;
    s.Source = downloadFolder + FindName(downloadFolder, name);
    s.Target = programFolder + FindName(programFolder, name);
    s.Staged = s.Target + ".nusetup-new";
    s.Kept = s.Target + ".nusetup-old";
    if (!Stage(s, report)) return fail(steps);
    steps.push_back(s);
  }
  for (TStep& s : steps) {
    if (s.Existed) {
      // A kept file of an earlier run whose undo failed: its target stands whole, so it goes.
      DeleteFile(s.Kept);
      if (!ops.KeepAside(s.Target, s.Kept)) {
        CannotRename(s.Target, s.Kept, report);
        return fail(steps);
      }
      s.KeptAside = true;
    }
    if (!ops.Replace(s.Staged, s.Target)) {
      CannotRename(s.Staged, s.Target, report);
      return fail(steps);
    }
    s.Replaced = true;
  }
  for (const TStep& s : steps) {
    if (s.KeptAside) Remove(s.Kept, report);
    report({0, "replaced " + s.Target, 0, 0});
  }
  return true;
}
