/*
 * Follows the restart after an update of the program's own files, from the decision that one is
 * needed to the new program running. RestartParameters writes the helper's command line and
 * NuParseSetupArgs reads it; both sides are held to one order: process id, logging flag, program,
 * parameters, download folder, components. RestartTest drives the engine against a loopback server
 * or puts a script in the helper's place, while the NuSetup test starts the real helper on real
 * processes. The last tests cover ExecuteAndWait and GetOSVersion.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/classlib/Forms.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/NuSetupCore.h"

namespace {

namespace fs = std::filesystem;

unsigned Mode(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The helper's command line as the program builds it. T is a temporary folder.
TEST(RestartParameters, QuoteWhatHasBlanks) {
  TTempFolder t;
  // The download folder is expected in quotes even without a blank in it, the program path and the
  // parameters only when they hold one: App Dir/app is quoted, App/app and -x are not. Logging
  // turns X into L.
  struct Case {
    bool logging;
    std::string folder, appName, appParams, downloads, comps, expected;
  } cases[] = {
      {false, t / "App Dir", "app", " ", t / "nu/", "app",
       "1234 X \"" + (t / "App Dir/app") + "\" \" \" \"" + (t / "nu/") + "\" app"},
      {true, t / "App", "app", "-x", t / "nu/", "app,lib.so",
       "1234 L " + (t / "App/app") + " -x \"" + (t / "nu/") + "\" app,lib.so"},
      {false, t / "App", "app", "-x -y", t / "nu/", "app",
       "1234 X " + (t / "App/app") + " \"-x -y\" \"" + (t / "nu/") + "\" app"},
  };
  for (const Case& c : cases) {
    TNetUpdate update(nullptr);
    update.Logging = c.logging;
    update.AppName = c.appName;
    update.AppParams = c.appParams;
    update.AppComps = c.comps;
    update.UseWinTempDir = false;
    update.TempDirectory = c.downloads;
    EXPECT_EQ(update.RestartParameters(1234, c.folder), c.expected) << c.appParams;
  }
}

// The engine with the program's default of a single blank for the parameters: the example.
TEST(RestartParameters, TheDefaultParameterIsAQuotedBlank) {
  TTempFolder t;
  TNetUpdate update(nullptr);
  update.AppName = "app";
  // Without quotes the blank would vanish among the separators, the later arguments would move up
  // by one, and the helper would refuse the line as too short.
  update.AppParams = " ";
  update.AppComps = "app";
  update.UseWinTempDir = false;
  update.TempDirectory = t / "nu/";
  EXPECT_EQ(update.RestartParameters(1234, t / "App Dir"),
            "1234 X \"" + (t / "App Dir/app") + "\" \" \" \"" + (t / "nu/") + "\" app");
}

// The helper reads what the program wrote: the same table, read back.
TEST(NuSetupArgs, ReadTheCommandLineTheProgramWrites) {
  // A blank parameter argument gives no parameters, and quotes keep a b together. Components
  // beyond the sixth argument are joined on with a blank before the split at commas, so one and
  // two,three give "one two" and three. A download folder without its closing slash gets one. A
  // process id must be all digits, the flag X or L, and a component must be named.
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool logging;
    std::vector<std::string> parameters, components;
  } cases[] = {
      {{"1234", "X", "/t/App Dir/app", " ", "/t/nu/", "app"}, true, false, {}, {"app"}},
      {{"1234", "L", "/t/App/app", "-x -y", "/t/nu", "app,lib.so"}, true, true, {"-x", "-y"}, {"app", "lib.so"}},
      {{"1234", "X", "/t/App/app", "\"a b\" c", "/t/nu/", "one", "two,three"},
       true,
       false,
       {"a b", "c"},
       {"one two", "three"}},
      {{"12x", "X", "/t/app", "", "/t/nu/", "app"}, false, false, {}, {}},
      {{"1234", "Y", "/t/app", "", "/t/nu/", "app"}, false, false, {}, {}},
      {{"1234", "X", "app", "", "/t/nu/", "app"}, false, false, {}, {}},          // no full path
      {{"1234", "X", "/t/app", "", "/t/nu/", "../etc/x"}, false, false, {}, {}},  // outside the folder
      {{"1234", "X", "/t/app", "", "/t/nu/"}, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    const auto parsed = NuParseSetupArgs(c.args);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.args[0] << " " << c.args[1] << " " << c.args.back();
    if (!parsed) continue;
    EXPECT_EQ(parsed->ProcessId, 1234);
    EXPECT_EQ(parsed->Logging, c.logging);
    EXPECT_EQ(parsed->Parameters, c.parameters);
    EXPECT_EQ(parsed->Components, c.components);
    EXPECT_EQ(parsed->DownloadFolder.back(), '/');
  }
  // Section and key match in any case, and the blanks and carriage return around the value go. The
  // key counts only inside [Config]: the one in [other] is passed over, and in the next check the
  // one before any section gives an empty name.
  EXPECT_EQ(NuLogFileNameFromIni("[other]\nLOGFILENAME=no\n[Config]\r\n logfilename = NUPDATE.LOG \r\n"),
            "NUPDATE.LOG");
  EXPECT_EQ(NuLogFileNameFromIni("LOGFILENAME=outside\n"), "");
}

// A run of the engine from a control file served on loopback, up to the restart.
class RestartTest : public ServedUpdateTest {
 protected:
  void SetUp() override {
    WriteTextFile(Served / "app", "#!/bin/sh\necho started \"$@\" >> '" + (Work / "runs.log") + "'\n");
    StartServing();
    Update.UpdateUpdate = nuuSilent;
  }
  void TearDown() override {
    StopServing();
    // The tests of this fixture share the one folder NuGetTempDir names, so a helper or download
    // left there could be found by the next.
    fs::remove_all(NuGetTempDir());
  }
  // Takes the engine through an update up to the downloads, each step using what the earlier ones
  // left: the open connection, the control file, the file list. The connection stays open, and the
  // caller stops it before the next run. A failed ASSERT leaves only this function, not the test.
  void Run(const std::string& control) {
    WriteTextFile(Served / "tarvolin.inf", control);
    ASSERT_EQ(Update.StartConnection(), 0);
    ASSERT_EQ(Update.GetControlFile(), 0);
    Update.ReadFileList();
    Update.FilterFileList();
    Update.DownloadFiles();
  }
  std::string Entry(const std::string& file) {
    return "[files]\ncount=1\n[file1]\nurl=" + Server->Base() + "/" + file + "\ntargetdir=" + Work.Path() + "\n";
  }
};

TEST_F(RestartTest, ARestartIsRequiredOnlyWhenAComponentArrived) {
  WriteTextFile(Served / "other.txt", "not the program");
  struct Case {
    std::string control;
    bool required, silent;
  } cases[] = {
      {Entry("app") + "[application]\nappupdate=1\nappname=app\nappcomps=app\n", true, false},
      {Entry("other.txt") + "[application]\nappupdate=1\nappname=app\nappcomps=app\n", false, false},
      {Entry("app") + "[application]\nappupdate=0\nappname=app\nappcomps=app\n", false, false},
      {Entry("app") + "[application]\nappupdate=1\nappname=app\nappcomps=app\nsilentrestart=1\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // One Update serves all four cases, so the component that arrived in the first must not count
    // for other.txt in the second.
    Update.AppComponentLoaded = false;
    Run(c.control);
    EXPECT_EQ(Update.RestartRequired(), c.required);
    EXPECT_EQ(Update.SilentRestart, c.silent);
    Update.StopConnection();
  }
}

// A helper of the test's own that notes the arguments it was started with.
struct TScriptHelperUpdate : TRecordingUpdate {
  // Replaces the unpacking of the real helper: DoRestart then starts the script under the helper's
  // name. Script must be set before that, and the owner's execute right is what lets it start.
  void ExtractUpdater() override {
    WriteTextFile(NuGetTempDir() + "nusetup.exe", Script);
    fs::permissions(NuGetTempDir() + "nusetup.exe", fs::perms::owner_all);
  }
  std::string Script;
};

TEST_F(RestartTest, TheRestartAsksStartsTheHelperAndClosesTheProgram) {
  TScriptHelperUpdate update;
  // Each argument goes on a line of its own, so that one holding blanks is seen as one, and a
  // closing dot tells that the list is complete.
  update.Script = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + (Work / "helper.log") + "'; done\necho . >> '" +
                  (Work / "helper.log") + "'\n";
  update.AppUpdate = update.AppComponentLoaded = true;
  update.AppName = "app";
  update.AppParams = "-x -y";
  update.AppComps = "app";
  int closes = 0;
  update.OnAppDoClose = [&](TObject*) { ++closes; };
  struct Case {
    bool silent;
    std::deque<bool> answers;
    size_t questions;
    int closes;
  } cases[] = {{false, {false}, 1, 0}, {false, {true}, 1, 1}, {true, {}, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.silent) + " " + std::to_string(c.closes));
    closes = 0;
    fs::remove(Work / "helper.log");
    update.SilentRestart = c.silent;
    Host.Answers = c.answers;
    Host.Questions.clear();
    update.Reports.clear();
    update.DoRestart();
    EXPECT_EQ(Host.Questions.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(Host.Questions[0], "Shutdown application to update executable files ?");
    }
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(update.Reported(958), c.closes == 1);
    if (c.closes == 0) continue;
    std::string log;
    // The helper runs apart from the test, so its log is read again until the closing dot shows,
    // with at least ten seconds of waiting before giving up.
    for (int i = 0; i < 1000 && log.find(".\n") == std::string::npos; ++i) {
      if (fs::exists(Work / "helper.log")) log = ReadTextFile(Work / "helper.log");
      Sleep(10);
    }
    EXPECT_EQ(log, std::to_string(GetCurrentProcessId()) + "\nX\n" + (Work / "app") + "\n-x -y\n" + NuGetTempDir() +
                       "\napp\n.\n");
    EXPECT_EQ(update.Find(958)->Message, "Spawn " + std::to_string(GetCurrentProcessId()) + " X " + (Work / "app") +
                                             " \"-x -y\" \"" + NuGetTempDir() + "\" app");
    // The helper learns its log's name from this file, so DoRestart has to have written it.
    EXPECT_EQ(NuLogFileNameFromIni(ReadTextFile(Documents.Folder / "NUPDATE.INI")), "NUPDATE.LOG");
  }
}

// A helper that does not start is noticed: the program reports it and keeps running.
TEST_F(RestartTest, AHelperThatDoesNotStartIsReported) {
  TScriptHelperUpdate update;
  update.Script = "not a program";
  update.AppUpdate = update.AppComponentLoaded = update.SilentRestart = true;
  update.AppName = "app";
  update.AppComps = "app";
  int closes = 0;
  update.OnAppDoClose = [&](TObject*) { ++closes; };
  update.DoRestart();
  // Had the program closed here, no helper would be there to start it again.
  EXPECT_EQ(closes, 0);
  ASSERT_TRUE(update.Find(950));
  EXPECT_EQ(update.Find(950)->Message, "Failed to spawn updater process : " + NuGetTempDir() + "nusetup.exe");
}

TEST_F(RestartTest, TheHelperIsWrittenFromTheProgramsResource) {
  Update.ExtractUpdater();
  EXPECT_TRUE(ReadTextFile(NuGetTempDir() + "nusetup.exe") == ReadTextFile(NUSETUP_PATH));
  EXPECT_EQ(Mode(NuGetTempDir() + "nusetup.exe") & 0100, 0100u);
  EXPECT_FALSE(fs::exists(NuGetTempDir() + "nusetup.ex_"));
}

// The helper itself: waits for a process, replaces the components, starts the program in its
// folder with its parameters and removes the download folder; a failed replacement leaves the
// old files and starts the old program, the reason in the log when logging.
TEST(NuSetup, ReplacesTheComponentsAndStartsTheProgram) {
  TTempFolder t;
  TDocumentsFolder documents;
  WriteTextFile(documents.Folder / "NUPDATE.INI", "[CONFIG]\nLOGFILENAME=helper.log\n");
  const std::string app = t / "App Dir", downloads = t / "nu/";
  struct Case {
    const char* name;
    std::vector<std::string> downloaded;  // files in the download folder
    bool replaced;
    std::string logged;
  } cases[] = {
      {"both components", {"app", "lib.so"}, true, "replaced " + app + "/lib.so"},
      {"one missing", {"app"}, false, "[913] File not found : " + downloads + "lib.so (Status:2) (Error:1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(app);
    fs::create_directories(app);
    fs::create_directories(downloads);
    // Old and new program differ in the word they log; each also logs its arguments and working
    // folder, which shows which one was started and how.
    const std::string oldApp = "#!/bin/sh\necho old \"$@\" \"$(pwd)\" >> '" + (t / "runs.log") + "'\n";
    const std::string newApp = "#!/bin/sh\necho new \"$@\" \"$(pwd)\" >> '" + (t / "runs.log") + "'\n";
    WriteTextFile(app + "/app", oldApp);
    fs::permissions(app + "/app", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    WriteTextFile(app + "/lib.so", "old library");
    fs::permissions(app + "/lib.so", fs::perms::owner_read | fs::perms::owner_write);
    for (const std::string& name : c.downloaded)
      WriteTextFile(downloads + name, name == "app" ? newApp : "new library");
    // The download comes without an execute right, so the new program can start only once the
    // helper has given it one; the old file's 0750 is expected below.
    fs::permissions(downloads + "app", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    fs::remove(t / "runs.log");
    fs::remove(documents.Folder / "helper.log");
    // The program to replace: a process that ends a little later.
    TProcessInformation program;
    ASSERT_TRUE(CreateProcess({"sleep", "0.3"}, program));
    TProcessInformation helper;
    ASSERT_TRUE(CreateProcess(
        {NUSETUP_PATH, std::to_string(program.ProcessId), "L", app + "/app", "-x \"a b\"", downloads, "app,lib.so"},
        helper));
    // On Unix an ended child keeps its process id until its parent has waited for it, so the sleep
    // is waited for before the helper, which was told to watch that id.
    ASSERT_TRUE(WaitForProcess(program));
    ASSERT_TRUE(WaitForProcess(helper, 10000));
    EXPECT_EQ(helper.ExitCode, c.replaced ? 0u : 1u);
    EXPECT_EQ(ReadTextFile(app + "/app"), c.replaced ? newApp : oldApp);
    EXPECT_EQ(ReadTextFile(app + "/lib.so"), c.replaced ? "new library" : "old library");
    EXPECT_EQ(Mode(app + "/app"), 0750u);  // the old file's mode
    EXPECT_EQ(Mode(app + "/lib.so"), 0600u);
    // Lists what else lies in the program folder, such as a backup or a half-written copy, so a
    // failure names the files left over.
    EXPECT_EQ(std::vector<std::string>(), [&] {
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(app))
        if (e.path().filename() != "app" && e.path().filename() != "lib.so") left.push_back(e.path().string());
      return left;
    }());
    EXPECT_FALSE(fs::exists(downloads));
    std::string runs;
    // The started program may write its line after the helper has ended, so the file is polled for
    // about five seconds.
    for (int i = 0; i < 500 && runs.empty(); ++i) {
      if (fs::exists(t / "runs.log")) runs = ReadTextFile(t / "runs.log");
      Sleep(10);
    }
    // echo joins the arguments -x and a b with blanks; the folder at the end shows that the
    // program was started in its own.
    EXPECT_EQ(runs, std::string(c.replaced ? "new" : "old") + " -x a b " + app + "\n");
    EXPECT_NE(ReadTextFile(documents.Folder / "helper.log").find(c.logged), std::string::npos)
        << ReadTextFile(documents.Folder / "helper.log");
  }
}

// A target that cannot be replaced (here a folder of that name) fails the download with 973, and
// the arrival is still told, as callers that clean up after OnFileDownloaded expect.
TEST_F(RestartTest, AnArrivalIsToldAlsoWhenTheTargetCannotBeReplaced) {
  WriteTextFile(Served / "blocked.txt", "new contents");
  fs::create_directories(Work / "blocked.txt/inside");
  ASSERT_EQ(Update.StartConnection(), 0);
  std::vector<std::string> arrived;
  Update.OnFileDownloaded = [&](TObject*, const std::string& name) { arrived.push_back(name); };
  EXPECT_FALSE(
      Update.DownloadFile(Update.Connection, Server->Base() + "/blocked.txt", NuAddBackslash(Work.Path()), false));
  EXPECT_TRUE(Update.Reported(973));
  EXPECT_EQ(arrived, std::vector<std::string>{Work / "blocked.txt"});
  EXPECT_TRUE(fs::is_directory(Work / "blocked.txt/inside"));
}

// Timer ticks delivered while a call runs.
int gTicksInside = 0;
bool gInside = false;
// A timer callback runs only when the thread dispatches messages, so a tick counted here means the
// call under test turned a message loop.
void CountTick(HWND, UINT, UINT_PTR, DWORD) {
  if (gInside) ++gTicksInside;
}

TEST(ExecuteAndWait, AnExitCodeBecomesTheLastError) {
  InitializeForms();
  // Exit code 3 is expected back as last error 8195, which is 8192 + 3. The last two cases run the
  // same command, so their ticks differ only because of the status window.
  struct Case {
    std::string command;
    bool animation, ok;
    DWORD lastError;
    bool ticks;  // timer messages flow during the wait: only with the status window up
  } cases[] = {
      {"sh -c \"exit 0\"", false, true, 0, false},
      {"sh -c \"exit 3\"", false, false, 8195, false},
      {"sh -c \"sleep 0.2; exit 3\"", false, false, 8195, false},
      {"sh -c \"sleep 0.2; exit 3\"", true, false, 8195, true},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, CountTick);
    gTicksInside = 0;
    gInside = true;
    EXPECT_EQ(ExecuteAndWait(c.command, true, c.animation, "Patching", "Please wait"), c.ok) << c.command;
    EXPECT_EQ(GetLastError(), c.lastError) << c.command;
    gInside = false;
    KillTimer(nullptr, timer);
    EXPECT_EQ(gTicksInside > 0, c.ticks) << c.command;
  }
  EXPECT_EQ(Screen->FormCount(), 0);  // the status window went with the call
  FinalizeForms();
}

TEST(GetOSVersion, AgreesWithTheSystem) {
  FILE* pipe = popen("uname -r", "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
  pclose(pipe);
  int major = 0, minor = 0;
  // Takes the first two numbers of the release: 6.8.0-45 gives 6 and 8, and so the expected text
  // 6.8, with (Vista) joined on if NuIsVistaOrLater says so.
  ASSERT_EQ(sscanf(line, "%d.%d", &major, &minor), 2);
  TNetUpdate update(nullptr);
  std::string text;
  update.GetOSVersion(text);
  EXPECT_EQ(text, std::to_string(major) + "." + std::to_string(minor) + (NuIsVistaOrLater() ? "(Vista)" : ""));
}

}  // namespace
