// The capture end to end: a small program built like ours (CaptureChild.cpp) raises, faults or
// freezes, and its trace file says what the reporter reported, with the file, procedure and
// line of the first items. Each run is bounded in time and its process is waited for.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepCore.h"

namespace {

// The line of the child's source (or another) marked "at:name".
int MarkedLine(const std::string& name, const char* source = CAPTURE_CHILD_SOURCE) {
  std::ifstream file(source);
  std::string line;
  for (int number = 1; std::getline(file, line); ++number)
    if (line.find("// at:" + name) != std::string::npos) return number;
  ADD_FAILURE() << "no line marked " << name;
  return 0;
}

std::string Item(const std::string& marker, const std::string& procedure) {
  return "item CaptureChild.cpp:" + std::to_string(MarkedLine(marker)) + " " + procedure;
}

std::string LibraryItem(const std::string& marker, const std::string& procedure) {
  return "item CaptureReporterLibrary.cpp:" + std::to_string(MarkedLine(marker, CAPTURE_REPORTER_LIBRARY_SOURCE)) +
         " " + procedure;
}

struct TChildRun {
  uint32_t ExitCode = 0;
  std::vector<std::string> Trace;
  bool Has(const std::string& line) const { return std::find(Trace.begin(), Trace.end(), line) != Trace.end(); }
  size_t IndexOf(const std::string& line) const { return std::find(Trace.begin(), Trace.end(), line) - Trace.begin(); }
  size_t Reports() const {
    return std::count_if(Trace.begin(), Trace.end(), [](const std::string& l) { return l.starts_with("report "); });
  }
};

std::vector<std::string> TraceLines(const std::string& trace) {
  std::vector<std::string> lines;
  std::ifstream file(trace);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// With signal, the child is sent it once it has traced "ready". Program: a copy of the child.
TChildRun RunChild(const std::string& mode, const std::vector<std::pair<std::string, std::string>>& environment = {},
                   int signal = 0, const std::string& program = CAPTURE_CHILD_PATH) {
  TChildRun run;
  const std::string trace = CreateTempFile("capture-trace");
  // Children end by _exit or by a signal; they leave their leaks to the operating system.
  SetEnvironmentVariable("ASAN_OPTIONS", "detect_leaks=0");
  for (const auto& [name, value] : environment) SetEnvironmentVariable(name, value);
  TProcessInformation process;
  const bool started = CreateProcess({program, mode, trace}, process);
  for (const auto& [name, value] : environment) SetEnvironmentVariable(name, "");
  SetEnvironmentVariable("ASAN_OPTIONS", "");
  EXPECT_TRUE(started);
  if (!started) return run;
  if (signal) {
    for (int i = 0; i < 1000 && TraceLines(trace).empty(); ++i) Sleep(10);
    kill(process.ProcessId, signal);
  }
  if (!WaitForProcess(process, 30000)) {
    TerminateProcess(process);
    ADD_FAILURE() << mode << " did not end in time";
  }
  run.ExitCode = process.ExitCode;
  run.Trace = TraceLines(trace);
  DeleteFile(trace);
  return run;
}

std::string Joined(const TChildRun& run) {
  std::string all;
  for (const std::string& line : run.Trace) all += line + "\n";
  return all;
}

constexpr uint32_t kKilledBySegv = 128 + 11;

// Only the worker ends, as ExitThread ends a thread: its frames are not unwound, it leaves the
// thread registry, and the program goes on.
TEST(Capture, AnUncaughtThrowInAWorkerIsReportedBeforeItsFramesUnwindThenOnlyTheWorkerEnds) {
  const TChildRun run = RunChild("worker-throw");
  EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
  EXPECT_EQ(run.Reports(), 1u) << Joined(run);
  EXPECT_TRUE(run.Has("report EConvertError | thrown in a worker")) << Joined(run);
  EXPECT_TRUE(run.Has("thread worker"));
  ASSERT_GT(run.Trace.size(), 3u);
  EXPECT_EQ(run.Trace[3], Item("worker-throw", "ThrowInWorker")) << "the first item is the throw itself";
  EXPECT_FALSE(run.Has("local destroyed")) << "the throwing frame's local outlives the report";
  EXPECT_TRUE(run.Has("worker ended, threads registered 1")) << Joined(run);
  EXPECT_TRUE(run.Has("end"));
}

// With reporting switched off, an exception that nothing catches and a fault are not reported,
// and they end the worker or the process just as they do when reported.
TEST(Capture, WithReportingSwitchedOffNothingUncaughtIsReported) {
  const struct Case {
    const char* mode;
    uint32_t exitCode;
    const char* lastLine;
  } cases[] = {
      {"worker-throw", 0, "end"},
      {"null-worker", kKilledBySegv, nullptr},
  };
  for (const Case& c : cases) {
    const TChildRun run = RunChild(c.mode, {{"CAPTURE_REPORTING", "off"}});
    EXPECT_EQ(run.ExitCode, c.exitCode) << c.mode << "\n" << Joined(run);
    EXPECT_EQ(run.Reports(), 0u) << c.mode << "\n" << Joined(run);
    if (c.lastLine) {
      EXPECT_TRUE(run.Has(c.lastLine)) << c.mode << "\n" << Joined(run);
    }
  }
}

TEST(Capture, AClickHandlersThrowIsReportedOnceInPlaceOfTheFrameworksBox) {
  const TChildRun run = RunChild("click", {{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
  EXPECT_EQ(run.Reports(), 1u) << Joined(run);
  EXPECT_TRUE(run.Has("report EConvertError | thrown in a click handler"));
  EXPECT_TRUE(run.Has("thread main"));
  ASSERT_GT(run.Trace.size(), 3u);
  EXPECT_EQ(run.Trace[3], Item("click-throw", "ThrowInClick"));
  EXPECT_FALSE(run.Has("framework handled")) << "the reporter dealt with it: the framework shows nothing";
  EXPECT_TRUE(run.Has("end"));
}

TEST(Capture, ANullWriteIsAnAccessViolationThenTheProcessDiesBySigsegv) {
  for (const char* where : {"main", "worker"}) {
    const TChildRun run = RunChild(std::string("null-") + where);
    EXPECT_EQ(run.ExitCode, kKilledBySegv) << where;
    ASSERT_GT(run.Trace.size(), 3u) << where;
    EXPECT_TRUE(run.Trace[0].starts_with("report EAccessViolation | Access violation at address ")) << run.Trace[0];
    EXPECT_NE(run.Trace[0].find("Write of address 0000000000000000"), std::string::npos) << run.Trace[0];
    EXPECT_EQ(run.Trace[2], std::string("thread ") + where);
    EXPECT_EQ(run.Trace[3], Item("null-write", "WriteThroughNull")) << where;
  }
}

TEST(Capture, EndlessRecursionIsAStackOverflow) {
  const TChildRun run = RunChild("recursion");
  EXPECT_EQ(run.ExitCode, kKilledBySegv);
  ASSERT_FALSE(run.Trace.empty());
  EXPECT_EQ(run.Trace[0], "report EStackOverflow | Stack overflow");
  EXPECT_TRUE(run.Has(Item("recurse", "Recurse"))) << Joined(run);
}

TEST(Capture, AMainThreadThatStopsAnsweringIsReportedAsFrozenInTheBlockingFunction) {
  const TChildRun run = RunChild("freeze", {{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
  EXPECT_EQ(run.Reports(), 1u) << Joined(run);
  EXPECT_TRUE(run.Has("report EFrozenApplication | The application seems to be frozen.")) << Joined(run);
  EXPECT_TRUE(run.Has("thread main"));
  EXPECT_TRUE(run.Has(Item("block", "BlockFor"))) << Joined(run);
}

TEST(Capture, ASignalFromAnotherProcessIsThatSignalFromUsThenEndsTheProcessByIt) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    const TChildRun run = RunChild("idle", {}, signal);
    EXPECT_EQ(run.ExitCode, 128u + signal);
    ASSERT_GT(run.Trace.size(), 1u) << signal;
    EXPECT_EQ(run.Trace[1], "report EExternalException | Signal " + std::to_string(signal) + " sent by process " +
                                std::to_string(GetCurrentProcessId()) + " (reporter_tests)");
  }
}

// The dialog the options ship with. A main thread that faulted, took a signal or froze cannot
// show it, and the helper does; a healthy main thread shows it itself. The report is in the
// log before the dialog is tried (the log's action events 2 and 3 come before the dialog's 0
// and 1), and the process ends as the road says: by the signal, or as a frozen program that
// the dialog closed.
TEST(Capture, WithTheShippedDialogEveryReportIsKeptFirstThenShown) {
  const struct Case {
    const char* mode;
    int signal;
    uint32_t exitCode;
    std::string report;
  } cases[] = {
      {"null-main", 0, kKilledBySegv, "report EAccessViolation | Access violation at address "},
      {"idle", SIGSEGV, kKilledBySegv, "report EExternalException | Signal 11 sent by process "},
      {"freeze-forever", 0, 1, "report EFrozenApplication | The application seems to be frozen."},
      {"click", 0, 0, "report EConvertError | thrown in a click handler"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path folder = CreateTempDir("capture-log");
    const TChildRun run = RunChild(
        c.mode,
        {{"CAPTURE_DIALOG", "shipped"}, {"CAPTURE_LOG_FOLDER", folder.string()}, {"QT_QPA_PLATFORM", "offscreen"}},
        c.signal);
    EXPECT_EQ(run.ExitCode, c.exitCode) << c.mode << "\n" << Joined(run);
    const auto report = std::find_if(run.Trace.begin(), run.Trace.end(),
                                     [&](const std::string& line) { return line.starts_with(c.report); });
    EXPECT_NE(report, run.Trace.end()) << c.mode << "\n" << Joined(run);
    const size_t kept = run.IndexOf("action 3"), shown = run.IndexOf("action 1 dialog shown");
    EXPECT_LT(run.IndexOf("action 2"), kept) << c.mode << "\n" << Joined(run);
    EXPECT_LT(kept, run.IndexOf("action 0")) << c.mode;
    EXPECT_LT(run.IndexOf("action 0"), shown) << c.mode;
    EXPECT_LT(shown, run.Trace.size()) << c.mode;
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".elf")
        log.assign(std::istreambuf_iterator<char>(std::ifstream(entry.path()).rdbuf()), {});
    const std::string message = report == run.Trace.end() ? c.report : report->substr(report->find(" | ") + 3);
    EXPECT_NE(log.find(message), std::string::npos) << c.mode << ": the log lacks \"" << message << "\"";
    std::filesystem::remove_all(folder);
  }
}

// A copy of the child without the reporter's data block appended to its file (the block's
// size and magic are the file's last eight bytes).
void CopyWithoutDataBlock(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 8u);
  uint32_t blockSize = 0;
  std::memcpy(&blockSize, bytes.data() + bytes.size() - 8, 4);
  ASSERT_LE(blockSize, bytes.size() - 8);
  bytes.resize(bytes.size() - 8 - blockSize);
  std::ofstream(to, std::ios::binary) << bytes;
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

// The reporter's start finds out from the program's file name, in any case, whether it runs
// inside the development environment, and starts the hooking unit and the sockets, which its
// end stops. Without its data block the reporter stays inert, but inside the development
// environment, where it runs all the same and registers the modules loaded at once. The leak
// tracker, started before the reporter, tells the development environment by itself and stays
// off there.
TEST(Capture, TheReportersStartKnowsItsHostAndStartsTheUnitsItsEndStops) {
  const std::filesystem::path folder = CreateTempDir("capture-host");
  const struct Case {
    std::string name;
    bool withData;
    std::string inside, tracker, running, registered;
  } cases[] = {
      {"capture_child", true, "no", "on", "yes", "no"},
      {kDevelopmentHostName, true, "yes", "off", "yes", "yes"},
      {LowerCase(kDevelopmentHostName), true, "yes", "off", "yes", "yes"},
      {"capture_child", false, "no", "off", "no", "no"},
      {kDevelopmentHostName, false, "yes", "off", "yes", "yes"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path program = folder / c.name;
    if (c.withData)
      std::filesystem::copy_file(CAPTURE_CHILD_PATH, program);
    else
      CopyWithoutDataBlock(CAPTURE_CHILD_PATH, program);
    const TChildRun run = RunChild("units", {}, 0, program.string());
    EXPECT_EQ(run.ExitCode, 0u) << c.name;
    EXPECT_EQ(run.Trace, (std::vector<std::string>{"inside the development environment " + c.inside,
                                                   "leak tracker " + c.tracker, "reporter running " + c.running,
                                                   "hooks on", "sockets on", "libraries registered " + c.registered,
                                                   "hooks after the end off", "sockets after the end off", "end"}))
        << c.name << (c.withData ? "" : " without data") << "\n"
        << Joined(run);
    std::filesystem::remove(program);
  }
  std::filesystem::remove_all(folder);
}

// Inside the development environment the reporter takes over the application's handler only:
// a click handler's throw is reported, a thread's is left to the class library.
TEST(Capture, InsideTheDevelopmentEnvironmentOnlyTheApplicationsHandlerReports) {
  const std::filesystem::path folder = CreateTempDir("capture-ide");
  const std::filesystem::path program = folder / kDevelopmentHostName;
  std::filesystem::copy_file(CAPTURE_CHILD_PATH, program);
  const struct Case {
    const char* mode;
    size_t reports;
    const char* seen;
  } cases[] = {
      {"click", 1, "report EConvertError | thrown in a click handler"},
      {"tthread", 0, "fatal exception kept"},
  };
  for (const Case& c : cases) {
    const TChildRun run = RunChild(c.mode, {{"QT_QPA_PLATFORM", "offscreen"}}, 0, program.string());
    EXPECT_EQ(run.ExitCode, 0u) << c.mode << "\n" << Joined(run);
    EXPECT_EQ(run.Reports(), c.reports) << c.mode << "\n" << Joined(run);
    EXPECT_TRUE(run.Has(c.seen)) << c.mode << "\n" << Joined(run);
  }
  std::filesystem::remove_all(folder);
}

// Options changed while the program ran (the log's folder, the leak text) reach the leak report
// that runs after the reporter's end: its end leaves them in a file, which the tracker's own
// end removes again.
TEST(Capture, TheLeakReportAfterTheEndKeepsTheOptionsChangedWhileRunning) {
  const std::filesystem::path folder = CreateTempDir("capture-leaks");
  const std::filesystem::path data = CreateTempDir("capture-data");
  const TChildRun run =
      RunChild("leak-options", {{"CAPTURE_LOG_FOLDER", folder.string()}, {"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
  EXPECT_EQ(run.Trace,
            (std::vector<std::string>{"options saved yes", "options file after the leak report gone", "end"}))
      << Joined(run);
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".elf")
      log.assign(std::istreambuf_iterator<char>(std::ifstream(entry.path()).rdbuf()), {});
  EXPECT_NE(log.find("Lost blocks: Total size=100 - Count=1"), std::string::npos) << log.substr(0, 2000);
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(data);
}

TEST(Capture, ACaughtThrowKeepsErrnoAndStartsNoReport) {
  const TChildRun run = RunChild("caught");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_EQ(run.Trace, (std::vector<std::string>{"errno kept", "end"}));
}

TEST(Capture, AThrowInsideTheCLibraryIsReportedWithItsOwnTypeName) {
  const TChildRun run = RunChild("vector-at");
  EXPECT_EQ(run.ExitCode, 1u);
  ASSERT_FALSE(run.Trace.empty());
  EXPECT_TRUE(run.Trace[0].starts_with("report std::out_of_range | vector::_M_range_check")) << run.Trace[0];
  EXPECT_TRUE(run.Has(Item("vector-at", "OutOfRange"))) << Joined(run);
}

TEST(Capture, AThreadStartedInASharedLibraryIsRegisteredWithItsCreator) {
  const TChildRun run = RunChild("library-thread");
  EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
  EXPECT_TRUE(run.Has("library thread ended")) << Joined(run);
  EXPECT_TRUE(run.Has(Item("library-throw", "ThrowInLibraryThread"))) << Joined(run);
  EXPECT_TRUE(run.Has(Item("library-start", "StartThreadInLibrary") + " created")) << Joined(run);
}

// A thread object made as the reporter makes its own threads stays out of the thread registry:
// what its Execute raises is its fatal exception alone, never a report.
TEST(Capture, AThreadWhoseExecuteRaisesIsReportedAndKeepsItsFatalException) {
  const struct {
    const char* Mode;
    size_t Reports;
  } cases[] = {{"tthread", 1}, {"own-tthread", 0}};
  for (const auto& c : cases) {
    const TChildRun run = RunChild(c.Mode);
    EXPECT_EQ(run.ExitCode, 0u) << c.Mode;
    EXPECT_EQ(run.Reports(), c.Reports) << c.Mode << "\n" << Joined(run);
    EXPECT_EQ(run.Has("report EConvertError | thrown by a thread's Execute"), c.Reports == 1) << c.Mode;
    EXPECT_EQ(run.Has(Item("execute-throw", "Execute")), c.Reports == 1) << c.Mode << "\n" << Joined(run);
    EXPECT_TRUE(run.Has("fatal exception kept")) << c.Mode;
  }
}

// A thread made suspended in one place and started in another came from where it was started:
// its report's items of the calling thread show that place, not the one that made it.
TEST(Capture, AThreadsCallingStackIsWhereItWasStarted) {
  const TChildRun run = RunChild("tthread-started-elsewhere");
  EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
  EXPECT_EQ(run.Reports(), 1u) << Joined(run);
  EXPECT_TRUE(run.Has(Item("start-thread", "StartThread") + " created")) << Joined(run);
  EXPECT_FALSE(run.Has(Item("make-thread", "MakeThread") + " created")) << Joined(run);
}

// A library with a reporter of its own, loaded by a program whose reporter runs: the library's
// copy hands its raise, its framework's exception, its threads and its options to the program's,
// which reports once, with the library's stack, and runs the library's handler first.
TEST(Capture, ALibrarysOwnReporterHandsItsExceptionsToTheProgramsReporter) {
  const std::vector<std::pair<std::string, std::string>> library = {{"CAPTURE_LIBRARY", CAPTURE_REPORTER_LIBRARY_PATH},
                                                                    {"QT_QPA_PLATFORM", "offscreen"}};
  {
    // Thrown in the library, caught by the program's application handler.
    const TChildRun run = RunChild("library-click", library);
    EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
    EXPECT_EQ(run.Reports(), 1u) << Joined(run);
    EXPECT_TRUE(run.Has("report EConvertError | thrown in a library")) << Joined(run);
    ASSERT_GT(run.Trace.size(), 5u) << Joined(run);
    const size_t report = run.IndexOf("report EConvertError | thrown in a library");
    ASSERT_LT(report + 3, run.Trace.size());
    EXPECT_EQ(run.Trace[report + 3], LibraryItem("library-throw-out", "ThrowFromLibrary"))
        << "the first item is the library's throw\n"
        << Joined(run);
    EXPECT_TRUE(run.Has("library handler EConvertError | thrown in a library")) << Joined(run);
    EXPECT_LT(run.IndexOf("library handler EConvertError | thrown in a library"), report)
        << "the raising module's handler runs first";
    EXPECT_TRUE(run.Has("mail subject set by the library")) << "its handler's option reached the report";
    EXPECT_FALSE(run.Has("framework handled"));
  }
  {
    // A thread object of the library whose Execute raises: its thread's class and where the
    // library started it are the program's to show.
    const TChildRun run = RunChild("library-thread-object", library);
    EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
    EXPECT_EQ(run.Reports(), 1u) << Joined(run);
    EXPECT_TRUE(run.Has("report EConvertError | thrown by a library thread's Execute")) << Joined(run);
    EXPECT_TRUE(run.Has(LibraryItem("library-execute-throw", "Execute"))) << Joined(run);
    EXPECT_TRUE(run.Has("class TLibraryThread")) << Joined(run);
    // Where the library started it (the call's line is the optimiser's to attribute).
    EXPECT_TRUE(std::any_of(run.Trace.begin(), run.Trace.end(), [](const std::string& l) {
      return l.starts_with("item CaptureReporterLibrary.cpp:") && l.ends_with(" RunLibraryThreadObject created");
    })) << Joined(run);
    EXPECT_EQ(std::count_if(run.Trace.begin(), run.Trace.end(),
                            [](const std::string& l) { return l.starts_with("library handler"); }),
              1)
        << Joined(run);
    EXPECT_TRUE(run.Has("fatal exception kept"));
    EXPECT_TRUE(run.Has("threads registered 1")) << Joined(run);
  }
  {
    // A thread the library makes itself passes only the library's own thread creation.
    const TChildRun run = RunChild("library-raw-thread", library);
    EXPECT_EQ(run.ExitCode, 0u) << Joined(run);
    EXPECT_TRUE(run.Has("library thread registered as the library's")) << Joined(run);
    EXPECT_EQ(run.IndexOf("threads registered 2") + 1, run.IndexOf("threads registered 1")) << Joined(run);
  }
}

// In a program without reporter data the library's copy reports for itself; an exception of the
// library's own start is reported in the raising thread, as the loader holds its lock meanwhile.
TEST(Capture, ALibrarysReporterReportsItsOwnStartInline) {
  const std::filesystem::path folder = CreateTempDir("capture-library-host");
  const std::filesystem::path program = folder / "capture_child";
  CopyWithoutDataBlock(CAPTURE_CHILD_PATH, program);
  const TChildRun run = RunChild(
      "library-start", {{"CAPTURE_LIBRARY", CAPTURE_REPORTER_LIBRARY_PATH}, {"CAPTURE_LIBRARY_START_RAISE", "1"}}, 0,
      program.string());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.ExitCode, 1u) << Joined(run);
  EXPECT_TRUE(run.Has("library handler EConvertError | thrown in a library's start inline yes")) << Joined(run);
}

}  // namespace
