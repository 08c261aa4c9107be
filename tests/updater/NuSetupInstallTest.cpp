#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/NuSetupCore.h"
#include "updater/NuSetupInstall.h"

namespace {

namespace fs = std::filesystem;

// Every entry of the folder with its contents ("<folder>" for a folder).
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    found[e.path().filename().string()] = e.is_directory() ? "<folder>" : ReadTextFile(e.path().string());
  return found;
}

// The text with each `mark` standing for `value`.
std::string Put(std::string text, const std::string& mark, const std::string& value) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

// The text with each "P/" standing for the folder and each "TAG" for an installation's tag.
std::string InFolder(const std::string& text, const std::string& folder, const std::string& tag = "") {
  return Put(Put(text, "P/", folder), "TAG", tag);
}

// A journal of the first format, which knew neither its writer's start nor a tag.
TNuJournal FirstFormat(int64_t processId, bool committed, const std::vector<TNuJournal::TEntry>& entries) {
  TNuJournal journal;
  journal.ProcessId = processId;
  journal.Committed = committed;
  journal.Entries = entries;
  return journal;
}

// A journal of the second format.
TNuJournal Journal(int64_t processId, const std::string& started, const std::string& tag, bool committed,
                   const std::vector<TNuJournal::TEntry>& entries) {
  TNuJournal journal = FirstFormat(processId, committed, entries);
  journal.Started = started;
  journal.Tag = tag;
  return journal;
}

// The start mark of a running process; empty when it has none.
std::string StartOf(uint32_t processId) {
  TProcessStart start;
  return GetProcessStartTime(processId, start) ? start.Mark : "";
}

// The journal in the folder; an empty one when there is none or it cannot be read.
TNuJournal JournalIn(const std::string& folder) {
  const std::string path = folder + NuJournalName;
  return fs::exists(path) ? NuReadJournal(ReadTextFile(path)).value_or(TNuJournal{}) : TNuJournal{};
}

// A program folder P and a download folder D, both made empty.
struct TFolders {
  TTempFolder Root;
  std::string Program = Root / "P/", Downloads = Root / "D/";
  TFolders() {
    fs::create_directories(Program);
    fs::create_directories(Downloads);
  }
};

unsigned Mode(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The journal's files of the installation below, in its order: each with whether it had an old file.
const std::vector<TNuJournal::TEntry> kFiveFiles = {
    {"app", true}, {"libwave.so", true}, {"Manual.htm", true}, {"plugin.so", false}, {"skins.dat", true}};

// The program folder P holds app (mode 0750), libwave.so, Manual.htm and skins.dat, each
// "old NAME"; the download folder D holds those four and plugin.so, new to the program, each
// "new NAME" (app with mode 0600). The helper's command line installs all five.
struct TFiveFiles : TFolders {
  static inline const std::map<std::string, std::string> Before = {{"app", "old app"},
                                                                   {"libwave.so", "old libwave.so"},
                                                                   {"Manual.htm", "old Manual.htm"},
                                                                   {"skins.dat", "old skins.dat"}};
  static inline const std::map<std::string, std::string> After = {{"app", "new app"},
                                                                  {"libwave.so", "new libwave.so"},
                                                                  {"Manual.htm", "new Manual.htm"},
                                                                  {"plugin.so", "new plugin.so"},
                                                                  {"skins.dat", "new skins.dat"}};
  static inline const std::string Components = "app,libwave.so,Manual.htm,plugin.so,skins.dat";
  TFiveFiles() {
    for (const auto& [name, text] : Before) WriteTextFile(Program + name, text);
    fs::permissions(Program + "app", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    Download();
  }
  // The download folder anew, with every new file but `missing`.
  void Download(const std::string& missing = "") {
    fs::remove_all(Downloads);
    fs::create_directories(Downloads);
    for (const auto& [name, text] : After)
      if (name != missing) WriteTextFile(Downloads + name, text);
    if (missing != "app")
      fs::permissions(Downloads + "app", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  }
  // The helper's arguments: a process that has ended already, the logging flag, the program and
  // its parameters, the download folder and the components.
  std::vector<std::string> HelperArguments(const char* logging) const {
    TProcessInformation ended;
    if (CreateProcess({"true"}, ended)) WaitForProcess(ended);
    return {NUSETUP_PATH, std::to_string(ended.ProcessId), logging, Program + "app", " ", Downloads, Components};
  }
  // Starts the real helper, which stops before step `step` of its installation, and kills it
  // there (SIGKILL); the step's description as the helper gave it.
  std::string KillHelperBefore(int32_t step) {
    const std::string mark = Root / "stopped";
    fs::remove(mark);
    SetEnvironmentVariable("NUSETUP_TEST_STOP_BEFORE", std::to_string(step));
    SetEnvironmentVariable("NUSETUP_TEST_STOPPED", mark);
    TProcessInformation helper;
    const bool started = CreateProcess(HelperArguments("X"), helper);
    SetEnvironmentVariable("NUSETUP_TEST_STOP_BEFORE", "");
    SetEnvironmentVariable("NUSETUP_TEST_STOPPED", "");
    if (!started) return "not started";
    std::string stopped;
    for (int i = 0; i < 2000 && (stopped.empty() || stopped.back() != '\n'); ++i) {
      if (fs::exists(mark)) stopped = ReadTextFile(mark);
      if (stopped.empty() && WaitForProcess(helper, 10)) return "ended by itself";
    }
    kill(helper.ProcessId, SIGKILL);
    if (!WaitForProcess(helper, 10000)) return "not ended by the kill";
    EXPECT_EQ(helper.ExitCode, 128u + SIGKILL);
    return stopped.empty() ? "never stopped" : stopped.substr(0, stopped.size() - 1);
  }
};

// The five files above are installed in the order app, libwave.so, Manual.htm, plugin.so,
// skins.dat: the replacements are numbered 1 to 5 in that order (the third is Manual.htm's), and
// the keeps 1 to 4 (plugin.so has no old file to keep). The undo runs backwards and puts each
// replaced file's kept file back by a replacement of its own: after a third replacement fails,
// Manual.htm still stands (with links) and replacement 4 puts libwave.so back, 5 app.
TEST(NuInstallComponents, AllOrNothing) {
  const auto& before = TFiveFiles::Before;
  const auto& after = TFiveFiles::After;
  struct Case {
    const char* name;
    bool linkless;  // a file system without links: keeping aside moves the file
    std::set<int> failingKeeps, failingReplacements;
    std::string failedStep;  // the text of the first 973 report, with P for the program folder
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"every step succeeds", false, {}, {}, "", after},
      {"every step succeeds without links", true, {}, {}, "", after},
      {"the third replacement fails", false, {}, {3}, "P/Manual.htm.nusetup-new-TAG to P/Manual.htm", before},
      {"the third replacement fails without links",
       true,
       {},
       {3},
       "P/Manual.htm.nusetup-new-TAG to P/Manual.htm",
       before},
      {"the first replacement fails", false, {}, {1}, "P/app.nusetup-new-TAG to P/app", before},
      {"the last replacement fails", false, {}, {5}, "P/skins.dat.nusetup-new-TAG to P/skins.dat", before},
      {"the third keep fails", false, {3}, {}, "P/Manual.htm to P/Manual.htm.nusetup-old-TAG", before},
      {"the third keep fails without links", true, {3}, {}, "P/Manual.htm to P/Manual.htm.nusetup-old-TAG", before},
      // libwave.so cannot get its old file back: the old file stays beside it, nothing is lost,
      // and the journal stays with it for whoever comes next.
      {"an undo that fails keeps the old file aside",
       false,
       {},
       {3, 4},
       "P/Manual.htm.nusetup-new-TAG to P/Manual.htm",
       {{"app", "old app"},
        {"libwave.so", "new libwave.so"},
        {"libwave.so.nusetup-old-TAG", "old libwave.so"},
        {"Manual.htm", "old Manual.htm"},
        {"skins.dat", "old skins.dat"},
        {".nusetup-journal", "JOURNAL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFiveFiles f;
    const std::string &program = f.Program, &downloads = f.Downloads;
    TNuInstallOps ops = NuSystemInstallOps();
    if (c.linkless)
      ops.KeepAside = [](const std::string& target, const std::string& kept) { return RenameFile(target, kept); };
    auto keeps = std::make_shared<int>(0), replacements = std::make_shared<int>(0);
    ops.KeepAside = [keep = ops.KeepAside, keeps, failing = c.failingKeeps](
                        const std::string& a, const std::string& b) { return !failing.count(++*keeps) && keep(a, b); };
    ops.Replace = [replace = ops.Replace, replacements, failing = c.failingReplacements](const std::string& a,
                                                                                         const std::string& b) {
      return !failing.count(++*replacements) && replace(a, b);
    };
    // The installation's tag, from its journal once that is written.
    auto tag = std::make_shared<std::string>();
    ops.Step = [tag, program](int32_t step, const std::string&) {
      if (step == 2) *tag = JournalIn(program).Tag;
    };
    std::vector<TNuStatus> reports;
    const TNuInstallResult result =
        NuInstallComponents(downloads, program, {"app", "libwave.so", "Manual.htm", "plugin.so", "skins.dat"}, ops,
                            [&](const TNuStatus& s) { reports.push_back(s); });

    EXPECT_EQ(result, c.failedStep.empty() ? TNuInstallResult::Installed : TNuInstallResult::NotInstalled);
    EXPECT_TRUE(NuIsTag(*tag)) << *tag;
    std::map<std::string, std::string> expected;
    for (const auto& [name, text] : c.expected)
      expected[InFolder(name, "", *tag)] =
          text == "JOURNAL"
              ? NuJournalText(Journal(GetCurrentProcessId(), StartOf(GetCurrentProcessId()), *tag, false, kFiveFiles))
              : text;
    EXPECT_EQ(Contents(program), expected);
    EXPECT_EQ(Mode(program + "app"), 0750u);  // the old file's mode, whichever file stands
    std::vector<TNuStatus> failures;
    for (const TNuStatus& s : reports)
      if (s.Id != 0) failures.push_back(s);
    if (c.failedStep.empty()) {
      EXPECT_TRUE(failures.empty()) << failures.front().Id << " " << failures.front().Text;
      continue;
    }
    ASSERT_GE(failures.size(), 2u);
    EXPECT_EQ(failures.front().Id, 973);
    EXPECT_EQ(failures.front().Text, InFolder(c.failedStep, program, *tag));
    EXPECT_EQ(failures.front().StatusCode, 19);
    EXPECT_EQ(failures.front().ErrCode, 7);
    EXPECT_EQ(failures.back().Id, 983);  // the update is reported as not installed, last
    // Whatever the journal still holds, the next start finishes: every old file is back.
    EXPECT_TRUE(NuFinishInterruptedInstall(program, NuSystemInstallOps(), [](const TNuStatus&) {}));
    EXPECT_EQ(Contents(program), before);
  }
}

// A download that is missing, or a target that is a folder, stops the installation before any
// file of the program is touched.
TEST(NuInstallComponents, WhatCannotBeStagedChangesNothing) {
  struct Case {
    const char* name;
    bool downloadMissing, targetIsFolder;
    int32_t firstReport;
  } cases[] = {
      {"a download is missing", true, false, 913},
      {"a target is a folder", false, true, 973},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFolders f;
    const std::string &program = f.Program, &downloads = f.Downloads;
    WriteTextFile(program + "app", "old app");
    WriteTextFile(downloads + "app", "new app");
    if (c.targetIsFolder)
      fs::create_directories(program + "lib.so/inside");
    else
      WriteTextFile(program + "lib.so", "old lib.so");
    if (!c.downloadMissing) WriteTextFile(downloads + "lib.so", "new lib.so");
    std::vector<TNuStatus> reports;
    EXPECT_EQ(NuInstallComponents(downloads, program, {"app", "lib.so"}, NuSystemInstallOps(),
                                  [&](const TNuStatus& s) { reports.push_back(s); }),
              TNuInstallResult::NotInstalled);
    EXPECT_EQ(ReadTextFile(program + "app"), "old app");
    EXPECT_EQ(Contents(program).size(), 2u) << "a staged file stayed";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().Id, c.firstReport);
    EXPECT_EQ(reports.back().Id, 983);
  }
}

// The journal as its file holds it, in either format (names with control characters and "%"
// escaped), read back as it was; a text that is not a whole journal is none, whatever part of it
// is wrong.
TEST(NuJournal, ReadsBackWhatItWroteAndNothingElse) {
  const std::vector<TNuJournal::TEntry> entries = {{"app", true}, {"new lib.so", false}, {"odd%\nname\x7F", true}};
  const std::string files = "old app\nnew new lib.so\nold odd%25%0Aname%7F\nend\n";
  const std::string mark = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0/123456";
  struct Format {
    const char* name;
    TNuJournal journal;
    std::string text;
    size_t committedLine;                                    // the files' lines follow it
    std::vector<std::pair<size_t, std::string>> wrongLines;  // a line replaced: no journal of this format
  } formats[] = {
      {"first",
       FirstFormat(4242, true, entries),
       "nusetup journal 1\nprocess 4242\ncommitted 1\n" + files,
       2,
       {{0, "nusetup journal 2"}, {0, "nusetup journal 3"}}},
      {"second",
       Journal(4242, mark, "4242-Ab3dE9", true, entries),
       "nusetup journal 2\nprocess 4242\nstarted " + mark + "\ntag 4242-Ab3dE9\ncommitted 1\n" + files,
       4,
       {{0, "nusetup journal 1"},
        {2, "started "},
        {2, "started a b"},
        {2, "begun " + mark},
        {2, "tag 4242-Ab3dE9"},
        {3, "tag "},
        {3, "tag 4242-Ab3dE"},
        {3, "tag 4242-Ab3dE9x"},
        {3, "tag 0-Ab3dE9"},
        {3, "tag -Ab3dE9"},
        {3, "tag x-Ab3dE9"},
        {3, "tag 4242-Ab/dE9"},
        {3, "tag 4242_Ab3dE9"}}},
  };
  EXPECT_EQ(NuReadJournal("nusetup journal 1\nprocess 7\ncommitted 0\nend\n"), FirstFormat(7, false, {}));
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(NuJournalText(f.journal), f.text);
    EXPECT_EQ(NuReadJournal(f.text), f.journal);
    const std::string& text = f.text;
    // The text with its line `line` (0 the first) replaced.
    const auto with = [&](size_t line, const std::string& replacement) {
      std::vector<std::string> lines;
      for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
      lines[line] = replacement;
      std::string joined;
      for (const std::string& l : lines) joined += l + "\n";
      return joined;
    };
    const size_t file = f.committedLine + 1;
    std::vector<std::string> damaged = {
        "",
        text.substr(0, text.size() - 1),  // its last line cut short
        text.substr(0, text.find("end")),
        text + "old more\n",
        with(1, "process 0"),
        with(1, "process 42x"),
        with(1, "process 12345678901"),
        with(f.committedLine, "committed 2"),
        with(file, "old "),
        with(file, "kept app"),
        with(file, "old a/b"),
        with(file, "old a%2Fb"),
        with(file, "old a%41"),  // a letter needs no escape
        with(file, "old .."),
        with(file, "old a%2"),
        with(file, "old a%zz"),
        with(file, "old a%00b"),
        with(file, "old a\tb"),
    };
    for (const auto& [line, replacement] : f.wrongLines) damaged.push_back(with(line, replacement));
    for (const std::string& d : damaged) EXPECT_EQ(NuReadJournal(d), std::nullopt) << d;
  }
}

// The real helper killed (SIGKILL) before each step of its installation of the five files, and
// the program started next. The steps: 1 the journal is written; 2 to 6 the files are staged; 7
// to 15 each old file is kept aside (plugin.so has none) and replaced; 16 the commit; 17 to 20
// the kept files go; 21 the journal goes. The kill leaves the set as far as the installation had
// come: each file whose replacement came before it new, the others old. At its start the program
// finishes that installation: before the commit it is undone (every file whose old file was put
// back is named to the program, the last replaced first), after it completed; either way the
// folder holds one whole set and nothing else.
TEST(NuSetupKilled, ANextStartUndoesOrCompletesTheInstallationAtEveryStep) {
  TDocumentsFolder documents;
  struct Step {
    int32_t Number;
    const char* What;
  } steps[] = {{1, "write the journal"},
               {2, "stage app"},
               {3, "stage libwave.so"},
               {4, "stage Manual.htm"},
               {5, "stage plugin.so"},
               {6, "stage skins.dat"},
               {7, "keep app"},
               {8, "replace app"},
               {9, "keep libwave.so"},
               {10, "replace libwave.so"},
               {11, "keep Manual.htm"},
               {12, "replace Manual.htm"},
               {13, "replace plugin.so"},
               {14, "keep skins.dat"},
               {15, "replace skins.dat"},
               {16, "commit"},
               {17, "remove app.nusetup-old"},
               {18, "remove libwave.so.nusetup-old"},
               {19, "remove Manual.htm.nusetup-old"},
               {20, "remove skins.dat.nusetup-old"},
               {21, "remove the journal"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    TFiveFiles f;
    ASSERT_EQ(f.KillHelperBefore(step.Number), std::to_string(step.Number) + " " + step.What);
    std::vector<std::string> replaced;
    for (const Step& earlier : steps)
      if (earlier.Number < step.Number && std::string(earlier.What).starts_with("replace "))
        replaced.push_back(std::string(earlier.What).substr(8));
    for (const auto& [name, text] : f.After) {
      const bool isNew = std::find(replaced.begin(), replaced.end(), name) != replaced.end();
      const std::string path = f.Program + name;
      if (isNew)
        EXPECT_EQ(ReadTextFile(path), text) << name;
      else if (f.Before.count(name))
        EXPECT_EQ(ReadTextFile(path), f.Before.at(name)) << name;
      else
        EXPECT_FALSE(fs::exists(path)) << name;
    }

    const bool committed = step.Number > 16;
    std::vector<std::string> restored;
    if (!committed)
      for (auto name = replaced.rbegin(); name != replaced.rend(); ++name)
        if (f.Before.count(*name)) restored.push_back(*name);
    EXPECT_EQ(NuFinishInterruptedUpdate(f.Program), restored);
    EXPECT_EQ(Contents(f.Program), committed ? f.After : f.Before);
    EXPECT_EQ(Mode(f.Program + "app"), 0750u);
  }
}

// After a kill in the middle of the commit (app and libwave.so replaced, their old files kept),
// the next run fails too: the next helper, one of whose downloads is missing, or the next
// installation, whose third replacement fails after two have succeeded. Neither takes a kept
// old file for a leftover: every old file stands at the end, as the last report, 983, says.
TEST(NuSetupKilled, ASecondRunThatFailsAfterAKillKeepsEveryOldFile) {
  TDocumentsFolder documents;
  WriteTextFile(documents.Folder / "NUPDATE.INI", "[CONFIG]\nLOGFILENAME=helper.log\n");
  for (const bool helper : {true, false}) {
    SCOPED_TRACE(helper ? "the next helper" : "the next installation");
    TFiveFiles f;
    ASSERT_EQ(f.KillHelperBefore(11), "11 keep Manual.htm");
    ASSERT_EQ(ReadTextFile(f.Program + "app"), "new app");
    ASSERT_EQ(ReadTextFile(NuKeptName(f.Program + "app", JournalIn(f.Program).Tag)), "old app");
    std::vector<TNuStatus> reports;
    if (helper) {
      f.Download("skins.dat");
      fs::remove(documents.Folder / "helper.log");
      TProcessInformation next;
      ASSERT_TRUE(CreateProcess(f.HelperArguments("L"), next));
      ASSERT_TRUE(WaitForProcess(next, 20000));
      EXPECT_EQ(next.ExitCode, 1u);
      const std::string log = ReadTextFile(documents.Folder / "helper.log");
      EXPECT_NE(log.find("[913] File not found : " + f.Downloads + "skins.dat"), std::string::npos) << log;
      EXPECT_NE(log.find("[983] Update not installed, the old files stay : " + f.Program), std::string::npos) << log;
    } else {
      f.Download();
      TNuInstallOps ops = NuSystemInstallOps();
      auto replacements = std::make_shared<int>(0);
      ops.Replace = [replace = ops.Replace, replacements](const std::string& a, const std::string& b) {
        return ++*replacements != 3 && replace(a, b);
      };
      EXPECT_EQ(
          NuInstallComponents(f.Downloads, f.Program, {"app", "libwave.so", "Manual.htm", "plugin.so", "skins.dat"},
                              ops, [&](const TNuStatus& s) { reports.push_back(s); }),
          TNuInstallResult::NotInstalled);
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports.back().Id, 983);
    }
    EXPECT_EQ(Contents(f.Program), f.Before);
  }
}

// A journal that cannot be read names no files to put back, and one whose helper still runs
// describes an installation still going on: either way every file stays as it is, the kept old
// file too, and an installation is refused. Once that helper has ended, the next start finishes.
TEST(NuSetupKilled, AJournalThatIsDamagedOrStillWrittenIsLeftAlone) {
  TProcessInformation running;
  ASSERT_TRUE(CreateProcess({"sleep", "30"}, running));
  struct Case {
    const char* name;
    std::string journal;
  } cases[] = {
      {"damaged", "nusetup journal 1\nprocess 12\ncommitted 0\nold app\n"},
      {"still written", NuJournalText(FirstFormat(running.ProcessId, false, {{"app", true}}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFolders f;
    WriteTextFile(f.Program + "app", "new app");
    WriteTextFile(f.Program + "app.nusetup-old", "old app");
    WriteTextFile(f.Program + NuJournalName, c.journal);
    WriteTextFile(f.Downloads + "app", "newer app");
    const std::map<std::string, std::string> left = Contents(f.Program);
    std::vector<TNuStatus> reports;
    const TNuReport report = [&](const TNuStatus& s) { reports.push_back(s); };
    EXPECT_FALSE(NuFinishInterruptedInstall(f.Program, NuSystemInstallOps(), report));
    EXPECT_EQ(NuInstallComponents(f.Downloads, f.Program, {"app"}, NuSystemInstallOps(), report),
              TNuInstallResult::NotInstalled);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Id, 983);
    EXPECT_EQ(Contents(f.Program), left);
  }
  TerminateProcess(running);
  TFolders f;
  WriteTextFile(f.Program + "app", "new app");
  WriteTextFile(f.Program + "app.nusetup-old", "old app");
  WriteTextFile(f.Program + NuJournalName, NuJournalText(FirstFormat(running.ProcessId, false, {{"app", true}})));
  std::vector<std::string> restored;
  EXPECT_TRUE(NuFinishInterruptedInstall(
      f.Program, NuSystemInstallOps(), [](const TNuStatus&) {}, &restored));
  EXPECT_EQ(restored, std::vector<std::string>{"app"});
  EXPECT_EQ(Contents(f.Program), (std::map<std::string, std::string>{{"app", "old app"}}));
}

}  // namespace

// Two copies of the program end together, and each one's helper installs its update into the
// one program folder: A's five files ("A NAME") and B's ("B NAME") over the old ones. Whatever
// the order, the folder ends with one whole set and nothing else, and each helper's exit code
// tells whether its set was put in place: with both at 0 the set is the one installed last,
// with one at 0 it is that one's, with none the old one.
TEST(NuSetupTogether, TwoHelpersOnOneFolderNeverLeaveAMixedSet) {
  constexpr int kRounds = 80;
  int mixed = 0, mixedWithSuccess = 0, bothInstalled = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TFiveFiles f;
    const std::string otherDownloads = f.Root / "E/";
    fs::create_directories(otherDownloads);
    std::map<std::string, std::string> setA, setB;
    for (const auto& [name, text] : TFiveFiles::After) {
      setA[name] = "A " + name;
      setB[name] = "B " + name;
      WriteTextFile(f.Downloads + name, setA[name]);
      WriteTextFile(otherDownloads + name, setB[name]);
    }
    // The two programs: one process that both helpers wait for.
    TProcessInformation programs;
    ASSERT_TRUE(CreateProcess({"sleep", "0.05"}, programs));
    const auto arguments = [&](const std::string& downloads) {
      return std::vector<std::string>{
          NUSETUP_PATH,          std::to_string(programs.ProcessId), "X", f.Program + "app", " ", downloads,
          TFiveFiles::Components};
    };
    TProcessInformation a, b;
    ASSERT_TRUE(CreateProcess(arguments(f.Downloads), a));
    ASSERT_TRUE(CreateProcess(arguments(otherDownloads), b));
    ASSERT_TRUE(WaitForProcess(programs));
    ASSERT_TRUE(WaitForProcess(a, 60000));
    ASSERT_TRUE(WaitForProcess(b, 60000));
    const std::map<std::string, std::string> found = Contents(f.Program);
    const bool isA = found == setA, isB = found == setB;
    if (!isA && !isB) ++mixed;
    if (!isA && !isB && (a.ExitCode == 0 || b.ExitCode == 0)) ++mixedWithSuccess;
    if (a.ExitCode == 0 && b.ExitCode == 0) ++bothInstalled;
    EXPECT_EQ(a.ExitCode, 0u);
    EXPECT_EQ(b.ExitCode, 0u);
    if (a.ExitCode == 0 && b.ExitCode == 0)
      EXPECT_TRUE(isA || isB);
    else if (a.ExitCode == 0)
      EXPECT_TRUE(isA);
    else if (b.ExitCode == 0)
      EXPECT_TRUE(isB);
    else
      EXPECT_EQ(found, TFiveFiles::Before);
  }
  std::printf("%d rounds: %d mixed sets (%d of them with a helper at 0), %d with both helpers at 0\n", kRounds, mixed,
              mixedWithSuccess, bothInstalled);
  EXPECT_EQ(mixed, 0);
}
