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

// The text with each "P/" standing for the folder.
std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at = text.find("P/"); at != std::string::npos; at = text.find("P/", at + folder.size()))
    text.replace(at, 2, folder);
  return text;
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
      {"the third replacement fails", false, {}, {3}, "P/Manual.htm.nusetup-new to P/Manual.htm", before},
      {"the third replacement fails without links", true, {}, {3}, "P/Manual.htm.nusetup-new to P/Manual.htm", before},
      {"the first replacement fails", false, {}, {1}, "P/app.nusetup-new to P/app", before},
      {"the last replacement fails", false, {}, {5}, "P/skins.dat.nusetup-new to P/skins.dat", before},
      {"the third keep fails", false, {3}, {}, "P/Manual.htm to P/Manual.htm.nusetup-old", before},
      {"the third keep fails without links", true, {3}, {}, "P/Manual.htm to P/Manual.htm.nusetup-old", before},
      // libwave.so cannot get its old file back: the old file stays beside it, nothing is lost,
      // and the journal stays with it for whoever comes next.
      {"an undo that fails keeps the old file aside",
       false,
       {},
       {3, 4},
       "P/Manual.htm.nusetup-new to P/Manual.htm",
       {{"app", "old app"},
        {"libwave.so", "new libwave.so"},
        {"libwave.so.nusetup-old", "old libwave.so"},
        {"Manual.htm", "old Manual.htm"},
        {"skins.dat", "old skins.dat"},
        {".nusetup-journal", NuJournalText({GetCurrentProcessId(), false, kFiveFiles})}}},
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
    std::vector<TNuStatus> reports;
    const bool installed =
        NuInstallComponents(downloads, program, {"app", "libwave.so", "Manual.htm", "plugin.so", "skins.dat"}, ops,
                            [&](const TNuStatus& s) { reports.push_back(s); });

    EXPECT_EQ(installed, c.failedStep.empty());
    EXPECT_EQ(Contents(program), c.expected);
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
    EXPECT_EQ(failures.front().Text, InFolder(c.failedStep, program));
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
    EXPECT_FALSE(NuInstallComponents(downloads, program, {"app", "lib.so"}, NuSystemInstallOps(),
                                     [&](const TNuStatus& s) { reports.push_back(s); }));
    EXPECT_EQ(ReadTextFile(program + "app"), "old app");
    EXPECT_EQ(Contents(program).size(), 2u) << "a staged file stayed";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().Id, c.firstReport);
    EXPECT_EQ(reports.back().Id, 983);
  }
}

// The journal as its file holds it (names with control characters and "%" escaped), read back
// as it was; a text that is not a whole journal is none, whatever part of it is wrong.
TEST(NuJournal, ReadsBackWhatItWroteAndNothingElse) {
  const TNuJournal journal{4242, true, {{"app", true}, {"new lib.so", false}, {"odd%\nname\x7F", true}}};
  const std::string text = NuJournalText(journal);
  EXPECT_EQ(text, "nusetup journal 1\nprocess 4242\ncommitted 1\nold app\nnew new lib.so\nold odd%25%0Aname%7F\nend\n");
  EXPECT_EQ(NuReadJournal(text), journal);
  EXPECT_EQ(NuReadJournal("nusetup journal 1\nprocess 7\ncommitted 0\nend\n"), (TNuJournal{7, false, {}}));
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
  const std::string damaged[] = {
      "",
      text.substr(0, text.size() - 1),  // its last line cut short
      text.substr(0, text.find("end")),
      text + "old more\n",
      with(0, "nusetup journal 2"),
      with(1, "process 0"),
      with(1, "process 42x"),
      with(1, "process 12345678901"),
      with(2, "committed 2"),
      with(3, "old "),
      with(3, "kept app"),
      with(3, "old a/b"),
      with(3, "old a%2Fb"),
      with(3, "old a%41"),  // a letter needs no escape
      with(3, "old .."),
      with(3, "old a%2"),
      with(3, "old a%zz"),
      with(3, "old a%00b"),
      with(3, "old a\tb"),
  };
  for (const std::string& d : damaged) EXPECT_EQ(NuReadJournal(d), std::nullopt) << d;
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
    ASSERT_EQ(ReadTextFile(f.Program + "app.nusetup-old"), "old app");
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
      EXPECT_FALSE(NuInstallComponents(f.Downloads, f.Program,
                                       {"app", "libwave.so", "Manual.htm", "plugin.so", "skins.dat"}, ops,
                                       [&](const TNuStatus& s) { reports.push_back(s); }));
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
      {"still written", NuJournalText({running.ProcessId, false, {{"app", true}}})},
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
    EXPECT_FALSE(NuInstallComponents(f.Downloads, f.Program, {"app"}, NuSystemInstallOps(), report));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Id, 983);
    EXPECT_EQ(Contents(f.Program), left);
  }
  TerminateProcess(running);
  TFolders f;
  WriteTextFile(f.Program + "app", "new app");
  WriteTextFile(f.Program + "app.nusetup-old", "old app");
  WriteTextFile(f.Program + NuJournalName, NuJournalText({running.ProcessId, false, {{"app", true}}}));
  std::vector<std::string> restored;
  EXPECT_TRUE(NuFinishInterruptedInstall(
      f.Program, NuSystemInstallOps(), [](const TNuStatus&) {}, &restored));
  EXPECT_EQ(restored, std::vector<std::string>{"app"});
  EXPECT_EQ(Contents(f.Program), (std::map<std::string, std::string>{{"app", "old app"}}));
}

}  // namespace
