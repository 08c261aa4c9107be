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
#include "platform/runtime/SysTime.h"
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
  journal.Format = 1;
  journal.ProcessId = processId;
  journal.Committed = committed;
  journal.Entries = entries;
  return journal;
}

// A journal of the format installations write.
TNuJournal Journal(int64_t processId, const std::string& started, const std::string& tag, bool committed,
                   const std::vector<TNuJournal::TEntry>& entries) {
  TNuJournal journal = FirstFormat(processId, committed, entries);
  journal.Format = NuJournalFormat;
  journal.Started = started;
  journal.Tag = tag;
  return journal;
}

// The same journal in another format.
TNuJournal InFormat(int32_t format, TNuJournal journal) {
  journal.Format = format;
  return journal;
}

// The journal's text; a text that no reader takes when the writer refuses it.
std::string TextOf(const TNuJournal& journal) { return NuJournalText(journal).value_or("refused\n"); }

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
  std::vector<std::string> HelperArguments(const char* logging, const std::string& downloads = "") const {
    TProcessInformation ended;
    if (CreateProcess({"true"}, ended)) WaitForProcess(ended);
    return {NUSETUP_PATH, std::to_string(ended.ProcessId),           logging,   Program + "app",
            " ",          downloads.empty() ? Downloads : downloads, Components};
  }
  // Starts the real helper, which stops before step `step` of its installation and goes on once
  // the file Stopped() is removed; the step's description as the helper gave it, or what went wrong.
  std::string StartHelperStoppedBefore(int32_t step, TProcessInformation& helper, const std::string& downloads = "") {
    fs::remove(Stopped());
    SetEnvironmentVariable("NUSETUP_TEST_STOP_BEFORE", std::to_string(step));
    SetEnvironmentVariable("NUSETUP_TEST_STOPPED", Stopped());
    const bool started = CreateProcess(HelperArguments("X", downloads), helper);
    SetEnvironmentVariable("NUSETUP_TEST_STOP_BEFORE", "");
    SetEnvironmentVariable("NUSETUP_TEST_STOPPED", "");
    if (!started) return "not started";
    std::string stopped;
    for (int i = 0; i < 2000 && (stopped.empty() || stopped.back() != '\n'); ++i) {
      if (fs::exists(Stopped())) stopped = ReadTextFile(Stopped());
      if (stopped.empty() && WaitForProcess(helper, 10)) return "ended by itself";
    }
    return stopped.empty() ? "never stopped" : stopped.substr(0, stopped.size() - 1);
  }
  std::string Stopped() const { return Root / "stopped"; }
  // Ends the helper at once (SIGKILL); false when it does not end so.
  static bool Kill(TProcessInformation& helper) {
    kill(helper.ProcessId, SIGKILL);
    return WaitForProcess(helper, 10000) && helper.ExitCode == 128u + SIGKILL;
  }
  // Starts the real helper, which stops before step `step` of its installation, and kills it
  // there; the step's description as the helper gave it.
  std::string KillHelperBefore(int32_t step) {
    TProcessInformation helper;
    const std::string stopped = StartHelperStoppedBefore(step, helper);
    if (helper.ProcessId == 0 || helper.Ended) return stopped;
    return Kill(helper) ? stopped : "not ended by the kill";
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
              ? TextOf(Journal(GetCurrentProcessId(), StartOf(GetCurrentProcessId()), *tag, false, kFiveFiles))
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

// A download that is missing, a target that is a folder, or a name that no journal can hold (one
// in a folder of its own) stops the installation before any file of the program is touched.
TEST(NuInstallComponents, WhatCannotBeStagedChangesNothing) {
  struct Case {
    const char* name;
    bool downloadMissing, targetIsFolder;
    int32_t firstReport;
    std::string second = "lib.so";  // the second component's name
  } cases[] = {
      {"a download is missing", true, false, 913},
      {"a target is a folder", false, true, 973},
      {"a name in a folder of its own", false, false, 976, "sub/lib.so"},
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
    fs::create_directories(fs::path(downloads + c.second).parent_path());
    if (!c.downloadMissing) WriteTextFile(downloads + c.second, "new lib.so");
    std::vector<TNuStatus> reports;
    EXPECT_EQ(NuInstallComponents(downloads, program, {"app", c.second}, NuSystemInstallOps(),
                                  [&](const TNuStatus& s) { reports.push_back(s); }),
              TNuInstallResult::NotInstalled);
    EXPECT_EQ(ReadTextFile(program + "app"), "old app");
    EXPECT_EQ(Contents(program).size(), 2u) << "a staged file stayed";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().Id, c.firstReport);
    EXPECT_EQ(reports.back().Id, 983);
  }
}

// The journal as its file holds it, in each format (names with control characters and "%"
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
       InFormat(2, Journal(4242, mark, "4242-Ab3dE9", true, entries)),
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
      {"third",
       Journal(4242, mark, "4242-Ab3dE9", true, entries),
       "nusetup journal 3\nprocess 4242\nstarted " + mark + "\ntag 4242-Ab3dE9\ncommitted 1\n" + files,
       4,
       {{0, "nusetup journal 4"},
        {0, "nusetup journal 03"},
        {2, "started "},
        {2, "started a b"},
        {2, "tag 4242-Ab3dE9"},  // the tag twice
        {2, "committed 1"},      // the commit before the tag
        {3, "started " + mark},  // the start twice, the tag lacking
        {3, "tag "},
        {3, "tag 4242-Ab3dE"},
        {1, "started " + mark}}},  // the process lacking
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

// Every journal the writer is given is either refused or written as the text worked out here
// and read back the same, so that no installation leaves a journal its own reader calls damaged.
// The start mark (43 bytes) and the tag are of the forms the system and an installation give
// them; the current format's head with both is 111 bytes, so that with "new ", a name, a line
// break and "end\n" a name of 1,048,456 bytes makes a journal of 1 MiB, the longest there is.
TEST(NuJournal, EveryJournalTheWriterWritesReadsBackTheSame) {
  const std::string mark = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0/123456", tag = "4242-Ab3dE9";
  const std::vector<TNuJournal::TEntry> app = {{"app", true}};
  const std::string head = "nusetup journal 3\nprocess 4242\nstarted " + mark + "\ntag " + tag + "\ncommitted 0\n";
  // A journal of one file new to the folder.
  const auto named = [&](const std::string& name) { return Journal(4242, mark, tag, false, {{name, false}}); };
  struct Case {
    const char* name;
    TNuJournal journal;
    std::optional<std::string> text;  // none: the writer refuses the journal
  } cases[] = {
      {"all known", Journal(4242, mark, tag, false, app), head + "old app\nend\n"},
      {"the start unknown", Journal(4242, "", tag, true, app),
       "nusetup journal 3\nprocess 4242\ntag 4242-Ab3dE9\ncommitted 1\nold app\nend\n"},
      {"no file", Journal(4242, mark, tag, false, {}), head + "end\n"},
      {"files old and new", Journal(4242, mark, tag, false, {{"app", true}, {"plugin.so", false}, {"app", true}}),
       head + "old app\nnew plugin.so\nold app\nend\n"},
      {"the highest process number", Journal(9999999999, mark, tag, false, {}),
       "nusetup journal 3\nprocess 9999999999\nstarted " + mark + "\ntag 4242-Ab3dE9\ncommitted 0\nend\n"},
      {"the tag empty", Journal(4242, mark, "", false, app), std::nullopt},
      {"neither start nor tag", Journal(4242, "", "", false, app), std::nullopt},
      {"a tag of another form", Journal(4242, mark, "4242-Ab3dE", false, app), std::nullopt},
      {"a tag with a folder", Journal(4242, mark, "4242-Ab/dE9", false, app), std::nullopt},
      {"a start with a blank", Journal(4242, "a b", tag, false, app), std::nullopt},
      {"a start with a line break", Journal(4242, "a\nend", tag, false, app), std::nullopt},
      {"process 0", Journal(0, mark, tag, false, app), std::nullopt},
      {"a process below 0", Journal(-7, mark, tag, false, app), std::nullopt},
      {"a process of 11 digits", Journal(10000000000, mark, tag, false, app), std::nullopt},
      {"the first format", FirstFormat(4242, true, app),
       "nusetup journal 1\nprocess 4242\ncommitted 1\nold app\nend\n"},
      {"the first format with a tag", InFormat(1, Journal(4242, "", tag, false, app)), std::nullopt},
      {"the first format with a start", InFormat(1, Journal(4242, mark, "", false, app)), std::nullopt},
      {"the second format", InFormat(2, Journal(4242, mark, tag, false, app)),
       "nusetup journal 2\nprocess 4242\nstarted " + mark + "\ntag 4242-Ab3dE9\ncommitted 0\nold app\nend\n"},
      // What helpers that could not read their start wrote: it stays as it was.
      {"the second format, its start \"unknown\"", InFormat(2, Journal(4242, "unknown", tag, false, app)),
       "nusetup journal 2\nprocess 4242\nstarted unknown\ntag 4242-Ab3dE9\ncommitted 0\nold app\nend\n"},
      {"the second format without a start", InFormat(2, Journal(4242, "", tag, false, app)), std::nullopt},
      {"the second format without a tag", InFormat(2, Journal(4242, mark, "", false, app)), std::nullopt},
      {"format 0", InFormat(0, Journal(4242, mark, tag, false, app)), std::nullopt},
      {"format 4", InFormat(4, Journal(4242, mark, tag, false, app)), std::nullopt},
      {"a name with %, a line break, a tab and DEL", named("50%\n\tx\x7F"), head + "new 50%25%0A%09x%7F\nend\n"},
      {"a name of blanks", named("  "), head + "new   \nend\n"},
      {"a name that is a line of a journal", named("old end"), head + "new old end\nend\n"},
      {"a name of other letters", named("\xC3\x86r\xC3\xB8 \xE2\x88\x82.txt"),
       head + "new \xC3\x86r\xC3\xB8 \xE2\x88\x82.txt\nend\n"},
      {"a name of three dots", named("..."), head + "new ...\nend\n"},
      {"an empty name", named(""), std::nullopt},
      {"a name in a folder", named("lib/app"), std::nullopt},
      {"the folder itself", named("."), std::nullopt},
      {"the folder above", named(".."), std::nullopt},
      {"a name with a NUL", named(std::string("a\0b", 3)), std::nullopt},
      {"as long as a journal may be", named(std::string(1048456, 'x')),
       head + "new " + std::string(1048456, 'x') + "\nend\n"},
      {"a byte longer", named(std::string(1048457, 'x')), std::nullopt},
      // 349,486 bytes, each written as three: 120 + 1,048,458 bytes.
      {"a name that its escapes make too long", named(std::string(349486, '%')), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> text = NuJournalText(c.journal);
    EXPECT_EQ(text, c.text);
    if (text) {
      EXPECT_EQ(NuReadJournal(*text), c.journal);
    }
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
      {"still written", TextOf(FirstFormat(running.ProcessId, false, {{"app", true}}))},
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
  WriteTextFile(f.Program + NuJournalName, TextOf(FirstFormat(running.ProcessId, false, {{"app", true}})));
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

// A journal whose writer's process number is in use again, by a later process (after a restart,
// or just later: numbers go round), describes an installation that has ended; one whose writer
// still runs does not. A journal that records when its writer started compares that too; where
// it records only the number (the first format, or a writer that could not read its start), its
// writer counts as running unless the process with that number started after the journal was
// last written. The folder holds the new
// app and its old file kept aside; the download folder a newer app. The program's start undoes
// an ended installation (the old app back) and leaves a running one; the next installation
// undoes the ended one and installs the newer app, and is refused while the other runs.
TEST(NuSetupKilled, AJournalWhoseNumberIsTakenAgainIsFinished) {
  TDocumentsFolder documents;
  TProcessInformation running;
  ASSERT_TRUE(CreateProcess({"sleep", "30"}, running));
  const auto number = static_cast<uint32_t>(running.ProcessId);
  const std::string started = StartOf(number);
  ASSERT_FALSE(started.empty());
  const std::string ticks = started.substr(started.find('/'));
  const std::string tag = std::to_string(number) + "-Ab3dE9";
  const std::vector<TNuJournal::TEntry> app = {{"app", true}};
  const std::time_t now = std::time(nullptr);
  struct Case {
    const char* name;
    TNuJournal journal;
    std::time_t written;  // the journal's last change
    bool ended;           // its installation has ended
  } cases[] = {
      {"its writer runs", Journal(number, started, tag, false, app), now, false},
      {"a later process has the number", Journal(number, StartOf(GetCurrentProcessId()), tag, false, app), now, true},
      {"a process of another boot had it",
       Journal(number, "0123abcd-0000-4000-8000-000000000000" + ticks, tag, false, app), now, true},
      {"first format, written after the process started", FirstFormat(number, false, app), now, false},
      {"first format, written before the process started", FirstFormat(number, false, app), now - 3600, true},
      {"no start, written after the process started", Journal(number, "", tag, false, app), now, false},
      {"no start, written before the process started", Journal(number, "", tag, false, app), now - 3600, true},
  };
  for (const Case& c : cases) {
    for (const bool helper : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (helper ? ", the next installation" : ", the program's start"));
      TFolders f;
      WriteTextFile(f.Program + "app", "new app");
      WriteTextFile(NuKeptName(f.Program + "app", c.journal.Tag), "old app");
      WriteTextFile(f.Program + NuJournalName, TextOf(c.journal));
      SetFileTime(f.Program + NuJournalName, c.written);
      WriteTextFile(f.Downloads + "app", "newer app");
      const std::map<std::string, std::string> before = Contents(f.Program);
      if (helper) {
        EXPECT_EQ(NuInstallComponents(f.Downloads, f.Program, {"app"}, NuSystemInstallOps(), [](const TNuStatus&) {}),
                  c.ended ? TNuInstallResult::Installed : TNuInstallResult::NotInstalled);
        const std::map<std::string, std::string> newer = {{"app", "newer app"}};
        EXPECT_EQ(Contents(f.Program), c.ended ? newer : before);
      } else {
        const std::map<std::string, std::string> old = {{"app", "old app"}};
        EXPECT_EQ(NuFinishInterruptedUpdate(f.Program),
                  c.ended ? std::vector<std::string>{"app"} : std::vector<std::string>{});
        EXPECT_EQ(Contents(f.Program), c.ended ? old : before);
      }
    }
  }
  TerminateProcess(running);
}

// A cleaner of hidden files takes the journal of a helper killed halfway (app and libwave.so
// replaced and their old files kept aside, every new file staged). Nothing tells any more which
// installation the kept and staged files belong to, or whether they are needed: the next
// installation and the program's start leave each of them as it is and report it (985), whether
// the next installation succeeds (the real helper: its set stands, the kept files beside it) or
// fails after its first two replacements (its third fails: it puts back the set the kill left).
TEST(NuSetupKilled, KeptFilesThatNoJournalNamesStayAndAreReported) {
  TDocumentsFolder documents;
  WriteTextFile(documents.Folder / "NUPDATE.INI", "[CONFIG]\nLOGFILENAME=helper.log\n");
  const std::map<std::string, std::string> killed = {{"app", "new app"},
                                                     {"libwave.so", "new libwave.so"},
                                                     {"Manual.htm", "old Manual.htm"},
                                                     {"skins.dat", "old skins.dat"}};
  enum TNext { kHelperSucceeds, kInstallationFails, kProgramStarts };
  struct Case {
    const char* name;
    TNext next;
    const std::map<std::string, std::string>& set;
  } cases[] = {
      {"the next helper succeeds", kHelperSucceeds, TFiveFiles::After},
      {"the next installation fails", kInstallationFails, killed},
      {"the program starts", kProgramStarts, killed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFiveFiles f;
    ASSERT_EQ(f.KillHelperBefore(11), "11 keep Manual.htm");
    fs::remove(f.Program + NuJournalName);
    std::map<std::string, std::string> left;
    for (const auto& [name, text] : Contents(f.Program))
      if (NuIsInstallationFileName(name)) left[name] = text;
    // Two kept files (app's and libwave.so's) and the five staged ones less the two replaced.
    ASSERT_EQ(left.size(), 5u);
    fs::remove(documents.Folder / "helper.log");
    f.Download();  // the killed helper took the staged files from there
    std::vector<TNuStatus> reports;
    const TNuReport record = [&](const TNuStatus& s) { reports.push_back(s); };
    if (c.next == kHelperSucceeds) {
      TProcessInformation next;
      ASSERT_TRUE(CreateProcess(f.HelperArguments("L"), next));
      ASSERT_TRUE(WaitForProcess(next, 20000));
      EXPECT_EQ(next.ExitCode, 0u);
    } else if (c.next == kInstallationFails) {
      TNuInstallOps ops = NuSystemInstallOps();
      auto replacements = std::make_shared<int>(0);
      ops.Replace = [replace = ops.Replace, replacements](const std::string& a, const std::string& b) {
        return ++*replacements != 3 && replace(a, b);
      };
      EXPECT_EQ(NuInstallComponents(f.Downloads, f.Program,
                                    {"app", "libwave.so", "Manual.htm", "plugin.so", "skins.dat"}, ops, record),
                TNuInstallResult::NotInstalled);
    } else {
      EXPECT_EQ(NuFinishInterruptedUpdate(f.Program), std::vector<std::string>{});
    }
    std::map<std::string, std::string> expected = c.set;
    expected.insert(left.begin(), left.end());
    EXPECT_EQ(Contents(f.Program), expected);
    const std::string log = c.next == kHelperSucceeds  ? ReadTextFile(documents.Folder / "helper.log")
                            : c.next == kProgramStarts ? ReadTextFile(documents.Folder / "NUPDATE.LOG")
                                                       : "";
    for (const auto& [name, text] : left) {
      const std::string path = f.Program + name;
      if (c.next == kInstallationFails)
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [&](const TNuStatus& s) {
          return s.Id == 985 && s.Text == path && s.StatusCode == 19 && s.ErrCode == 9;
        })) << name;
      else
        EXPECT_NE(log.find("[985] Kept file of an unfinished update left in place : " + path), std::string::npos)
            << log;
    }
  }
}

// One helper holds the folder, stopped before it replaces app; a second one is started on the
// folder with other files ("B NAME"). The second waits, and the program's start leaves the
// folder to them at once. Then the first goes on (it completes its set, the second then puts
// its own in place), or is killed (the second undoes what the first did and puts its own in
// place), or holds the folder past the second's wait of 300 ms (the second installs nothing,
// says so in its log and its exit code, 3; the first then completes its set).
TEST(NuSetupTogether, ASecondHelperWaitsForTheFolderWithADeadline) {
  TDocumentsFolder documents;
  WriteTextFile(documents.Folder / "NUPDATE.INI", "[CONFIG]\nLOGFILENAME=helper.log\n");
  std::map<std::string, std::string> setB;
  for (const auto& [name, text] : TFiveFiles::After) setB[name] = "B " + name;
  enum TThen { kGoesOn, kKilled, kPastTheWait };
  struct Case {
    const char* name;
    TThen then;
    const char* wait;  // the second's wait for the folder, in ms; empty: as shipped
    uint32_t secondExit;
    const std::map<std::string, std::string>& set;
  } cases[] = {
      {"the first goes on", kGoesOn, "", 0, setB},
      {"the first is killed", kKilled, "", 0, setB},
      {"the first holds past the wait", kPastTheWait, "300", 3, TFiveFiles::After},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFiveFiles f;
    const std::string other = f.Root / "E/";
    fs::create_directories(other);
    for (const auto& [name, text] : setB) WriteTextFile(other + name, text);
    fs::remove(documents.Folder / "helper.log");
    TProcessInformation first, second;
    ASSERT_EQ(f.StartHelperStoppedBefore(8, first), "8 replace app");
    const std::map<std::string, std::string> held = Contents(f.Program);
    SetEnvironmentVariable("NUSETUP_TEST_FOLDER_WAIT_MS", c.wait);
    ASSERT_TRUE(CreateProcess(f.HelperArguments("L", other), second));
    SetEnvironmentVariable("NUSETUP_TEST_FOLDER_WAIT_MS", "");
    const uint64_t before = GetTickCount64();
    EXPECT_EQ(NuFinishInterruptedUpdate(f.Program), std::vector<std::string>{});
    EXPECT_LT(GetTickCount64() - before, 2000u) << "the program's start waited for the folder";
    if (c.then == kPastTheWait) {
      ASSERT_TRUE(WaitForProcess(second, 20000));
    } else {
      EXPECT_FALSE(WaitForProcess(second, 500)) << "the second did not wait";
    }
    EXPECT_EQ(Contents(f.Program), held);
    if (c.then == kKilled) {
      ASSERT_TRUE(TFiveFiles::Kill(first));
    } else {
      fs::remove(f.Stopped());
      ASSERT_TRUE(WaitForProcess(first, 20000));
      EXPECT_EQ(first.ExitCode, 0u);
    }
    ASSERT_TRUE(WaitForProcess(second, 20000));
    EXPECT_EQ(second.ExitCode, c.secondExit);
    EXPECT_EQ(Contents(f.Program), c.set);
    const std::string log = ReadTextFile(documents.Folder / "helper.log");
    EXPECT_EQ(log.find("[984] Another installation holds the program folder, nothing installed : " + f.Program) !=
                  std::string::npos,
              c.then == kPastTheWait)
        << log;
  }
}

// A helper killed while it copies a download that lies on another file system (the download
// folder in shared memory) leaves its copy beside the program's files, as large as the file.
// The program's next start removes it with the rest of the killed installation: the folder holds
// its old files and nothing else.
TEST(NuSetupKilled, TheCopyOfAHelperKilledAcrossFileSystemsGoes) {
  TFiveFiles f;
  const std::string shared = "/dev/shm/tv_nusetup_" + std::to_string(GetCurrentProcessId()) + "/";
  struct stat here {
  }, there{};
  if (stat("/dev/shm", &there) != 0 || stat(f.Program.c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system";
  fs::create_directories(shared);
  for (const auto& [name, text] : TFiveFiles::After) WriteTextFile(shared + name, text);
  // Large enough that its copy takes a while.
  WriteTextFile(shared + "app", std::string(size_t{32} << 20, 'n'));
  TProcessInformation helper;
  ASSERT_EQ(f.StartHelperStoppedBefore(2, helper, shared), "2 stage app");
  fs::remove(f.Stopped());
  std::string copy;
  for (int i = 0; i < 20000 && copy.empty() && !WaitForProcess(helper, 0); ++i) {
    for (const auto& e : fs::directory_iterator(f.Program))
      if (e.path().filename().string().starts_with(".app.nusetup-new-")) copy = e.path().filename().string();
    if (copy.empty()) usleep(500);
  }
  ASSERT_TRUE(TFiveFiles::Kill(helper)) << "the copy ended before the kill";
  fs::remove_all(shared);
  ASSERT_NE(copy.find(".moving-" + std::to_string(helper.ProcessId) + "-"), std::string::npos) << copy;
  ASSERT_TRUE(fs::exists(f.Program + copy));
  EXPECT_EQ(NuFinishInterruptedUpdate(f.Program), std::vector<std::string>{});
  EXPECT_EQ(Contents(f.Program), TFiveFiles::Before);
}
