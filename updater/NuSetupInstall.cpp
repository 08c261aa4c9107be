#include "updater/NuSetupInstall.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/WholeFile.h"
#include "updater/NuSetupCore.h"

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

// True when the file is gone (or was never there).
bool Remove(const std::string& file, const TNuReport& report) {
  if (DeleteFile(file) || !FileExists(file)) return true;
  report({972, file, 19, 6});
  return false;
}

enum class TJournalRead { None, Read, Damaged };

TJournalRead ReadJournal(const std::string& path, TNuJournal& journal) {
  if (!FileExists(path)) return TJournalRead::None;
  std::string text;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    if (file.Size() > NuLongestJournal) return TJournalRead::Damaged;
    text.resize(static_cast<size_t>(file.Size()));
    if (!text.empty()) file.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  } catch (const Exception&) {
    return TJournalRead::Damaged;
  }
  const std::optional<TNuJournal> read = NuReadJournal(text);
  if (!read) return TJournalRead::Damaged;
  journal = *read;
  return TJournalRead::Read;
}

// Replaces the journal whole: a kill leaves the old one or the new one. One that would not read
// back is not written, since a journal that cannot be read blocks every later installation.
bool WriteJournal(const std::string& path, const TNuJournal& journal, const TNuReport& report) {
  const std::optional<std::string> text = NuJournalText(journal);
  if (!text) {
    report({976, path + ": the journal cannot hold this installation", 1, 0});
    return false;
  }
  try {
    SaveFileWhole(path, [&](TStream& s) { s.WriteBuffer(text->data(), static_cast<int32_t>(text->size())); });
    return true;
  } catch (const Exception& e) {
    report({976, e.Message(), 1, 0});
    return false;
  }
}

// Whether the process that wrote the journal at `path` may still be at work: its number is in
// use by the process that started when the journal says. A journal that does not say (of the
// first format, or whose writer could not read its start): its writer counts as running unless
// the process with its number started after the journal was last written.
bool WriterRuns(const TNuJournal& journal, const std::string& path) {
  const auto writer = static_cast<uint32_t>(journal.ProcessId);
  if (writer == GetCurrentProcessId()) return false;  // this process, whose installation has ended
  TProcessStart start;
  if (!GetProcessStartTime(writer, start)) return IsProcessRunning(writer);
  if (!journal.Started.empty()) return start.Mark == journal.Started;
  // Starts are known to a second or two.
  constexpr int64_t kSlackSeconds = 2;
  TFileAttributeData data;
  return !(GetFileAttributesEx(path, data) && start.UnixTime > data.Time + kSlackSeconds);
}

// Makes the program folder what it was before the journal's installation, whatever part of it
// was done: backwards, a target whose kept file is a second name of it only loses that name, any
// other gets its kept file back, a target that did not exist goes again, a staged file goes.
// Each step is right to take again, so a kill in the middle of it loses nothing either. True
// when every file is back.
bool Undo(const std::string& folder, const TNuJournal& journal, const TNuInstallOps& ops, const TNuReport& report,
          std::vector<std::string>* restored) {
  bool whole = true;
  for (auto e = journal.Entries.rbegin(); e != journal.Entries.rend(); ++e) {
    const std::string target = folder + e->Name, kept = NuKeptName(target, journal.Tag);
    if (e->Existed && FileExists(kept)) {
      std::error_code error;
      if (FileExists(target) && std::filesystem::equivalent(target, kept, error)) {
        whole = Remove(kept, report) && whole;
      } else if (ops.Replace(kept, target)) {
        if (restored) restored->push_back(e->Name);
      } else {
        CannotRename(kept, target, report);  // the old file stays aside: nothing lost
        whole = false;
      }
    } else if (!e->Existed) {
      whole = Remove(target, report) && whole;
    }
    whole = Remove(NuStagedName(target, journal.Tag), report) && whole;
  }
  return whole;
}

// After the commit every new file stands: what is left of the installation is its kept files.
bool RemoveKept(const std::string& folder, const TNuJournal& journal, const TNuReport& report) {
  bool whole = true;
  for (const TNuJournal::TEntry& e : journal.Entries) {
    if (e.Existed) whole = Remove(NuKeptName(folder + e.Name, journal.Tag), report) && whole;
    whole = Remove(NuStagedName(folder + e.Name, journal.Tag), report) && whole;
  }
  return whole;
}

// Staged and kept files that no journal names: what an installation left when its journal was
// taken away. Nothing tells whether they are still needed, so they stay, each reported.
void ReportUnjournalled(const std::string& folder, const TNuReport& report) {
  TSearchRec entry;
  for (int32_t more = FindFirst(folder + "*", faAnyFile & ~faDirectory, entry); more == 0; more = FindNext(entry))
    if (NuIsInstallationFileName(entry.Name)) report({985, folder + entry.Name, 19, 9});
  FindClose(entry);
}

// NuFinishInterruptedInstall with the folder's lock held; also removes what killed moves and
// journal saves left, and reports the files no journal names.
bool FinishLocked(const std::string& folder, const TNuInstallOps& ops, const TNuReport& report,
                  std::vector<std::string>* restored) {
  const std::string path = folder + NuJournalName;
  RemoveStaleSaves(path);
  RemoveStaleMoves(folder);
  TNuJournal journal;
  switch (ReadJournal(path, journal)) {
    case TJournalRead::None:
      ReportUnjournalled(folder, report);
      return true;
    case TJournalRead::Damaged:
      // Which files it names cannot be known: every file stays as it is, the kept ones too.
      report({976, path + ": not an installation's journal", 1, 0});
      return false;
    case TJournalRead::Read:
      break;
  }
  const std::string writer = std::to_string(journal.ProcessId);
  if (WriterRuns(journal, path)) {
    report({0, "the installation of process " + writer + " still runs", 0, 0});
    return false;
  }
  report(
      {0, std::string(journal.Committed ? "completing" : "undoing") + " the installation of process " + writer, 0, 0});
  const bool whole =
      journal.Committed ? RemoveKept(folder, journal, report) : Undo(folder, journal, ops, report, restored);
  if (!whole || !Remove(path, report)) return false;
  ReportUnjournalled(folder, report);
  return true;
}

// A tag for this installation's file names that no file beside the targets carries yet.
std::string NewTag(const std::vector<std::string>& targets) {
  static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
  for (;;) {
    std::string tag = std::to_string(GetCurrentProcessId()) + "-";
    for (int i = 0; i < 6; ++i) tag += letters[pick(random)];
    if (std::none_of(targets.begin(), targets.end(), [&](const std::string& t) {
          return FileGetAttr(NuStagedName(t, tag)) >= 0 || FileGetAttr(NuKeptName(t, tag)) >= 0;
        }))
      return tag;
  }
}

struct TStep {
  std::string Name, Source, Target;
  bool Existed = false;  // the target stood before: it is kept aside and put back on failure
};

// Puts the new file beside its target under its staged name, with the target's mode (a rename
// where both lie on one file system, else a copy), so that the replacements that follow cannot
// fail for want of space.
bool Stage(const TStep& s, const std::string& staged, const TNuReport& report) {
  const int32_t old = FileGetMode(s.Target), fresh = FileGetMode(s.Source);
  if (!MoveFileEx(s.Source, staged, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    CannotRename(s.Source, staged, report);
    return false;
  }
  if (const int32_t code = FileSetMode(staged, static_cast<uint32_t>(old >= 0 ? old : fresh)); code != 0) {
    report({976, staged + ": " + SysErrorMessage(code), 1, code});
    return false;
  }
  return true;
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
      [](const std::string& from, const std::string& to) { return MoveFileEx(from, to, MOVEFILE_REPLACE_EXISTING); },
      nullptr};
}

bool NuFinishInterruptedInstall(const std::string& programFolder, const TNuInstallOps& ops, const TNuReport& report,
                                std::vector<std::string>* restored) {
  TFileLock lock(programFolder, ops.FolderWaitMs);
  if (!lock.Held()) {
    report({0, "another installation holds " + programFolder, 0, 0});
    return false;
  }
  return FinishLocked(programFolder, ops, report, restored);
}

bool NuInstallBlocked(const std::string& programFolder) {
  TFileLock lock(programFolder, 0);
  TNuJournal journal;
  return lock.Held() && ReadJournal(programFolder + NuJournalName, journal) == TJournalRead::Damaged;
}

TNuInstallResult NuInstallComponents(const std::string& downloadFolder, const std::string& programFolder,
                                     const std::vector<std::string>& components, const TNuInstallOps& ops,
                                     const TNuReport& report) {
  const std::string journalPath = programFolder + NuJournalName;
  const auto notInstalled = [&] {
    report({983, programFolder, 2, 0});
    return TNuInstallResult::NotInstalled;
  };
  if (!DirectoryExists(programFolder)) {
    report({913, programFolder, 2, 1});
    return notInstalled();
  }
  // From before the journal is read to the end of the commit or the undo, the folder is ours.
  TFileLock lock(programFolder, ops.FolderWaitMs);
  if (!lock.Held()) {
    report({984, programFolder, 2, 0});
    return TNuInstallResult::FolderBusy;
  }
  // What an earlier installation left comes first; while it stays, its kept files are needed.
  if (!FinishLocked(programFolder, ops, report, nullptr)) return notInstalled();
  // Everything that can be known to fail is found before any file is touched.
  TNuJournal journal;
  journal.ProcessId = GetCurrentProcessId();
  TProcessStart start;
  if (GetProcessStartTime(GetCurrentProcessId(), start)) journal.Started = start.Mark;
  std::vector<TStep> steps;
  std::vector<std::string> targets;
  for (const std::string& name : components) {
    TStep s;
    s.Name = FindName(programFolder, name);
    s.Source = downloadFolder + FindName(downloadFolder, name);
    s.Target = programFolder + s.Name;
    if (!FileExists(s.Source)) {
      report({913, s.Source, 2, 1});
      return notInstalled();
    }
    if (DirectoryExists(s.Target)) {
      CannotRename(s.Source, s.Target, report);
      return notInstalled();
    }
    s.Existed = FileGetMode(s.Target) >= 0;
    steps.push_back(s);
    targets.push_back(s.Target);
    journal.Entries.push_back({s.Name, s.Existed});
  }
  // Names of this installation's own: whatever an earlier one left beside the files stays apart.
  journal.Tag = NewTag(targets);
  const auto staged = [&](const TStep& s) { return NuStagedName(s.Target, journal.Tag); };
  const auto kept = [&](const TStep& s) { return NuKeptName(s.Target, journal.Tag); };

  int32_t number = 0;
  const auto step = [&](const std::string& what) {
    if (ops.Step) ops.Step(++number, what);
  };
  const auto fail = [&] {
    if (Undo(programFolder, journal, ops, report, nullptr)) Remove(journalPath, report);
    return notInstalled();
  };
  step("write the journal");
  if (!WriteJournal(journalPath, journal, report)) return notInstalled();
  for (const TStep& s : steps) {
    step("stage " + s.Name);
    if (!Stage(s, staged(s), report)) return fail();
  }
  for (const TStep& s : steps) {
    if (s.Existed) {
      step("keep " + s.Name);
      if (!ops.KeepAside(s.Target, kept(s))) {
        CannotRename(s.Target, kept(s), report);
        return fail();
      }
    }
    step("replace " + s.Name);
    if (!ops.Replace(staged(s), s.Target)) {
      CannotRename(staged(s), s.Target, report);
      return fail();
    }
  }
  step("commit");
  journal.Committed = true;
  if (!WriteJournal(journalPath, journal, report)) return fail();
  for (const TStep& s : steps) {
    if (s.Existed) {
      step("remove " + s.Name + ".nusetup-old");
      Remove(kept(s), report);
    }
    report({0, "replaced " + s.Target, 0, 0});
  }
  step("remove the journal");
  Remove(journalPath, report);
  return TNuInstallResult::Installed;
}
