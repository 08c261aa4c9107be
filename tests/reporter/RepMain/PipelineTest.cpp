// The central handler and its pipeline with the reporter running in this test program (which
// carries its data block): what a filter's handler mode makes of a report, what an event that
// clears Handled does, the bug id, and the freeze watchdog driven by a clock of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TestProbes.h"
#include "platform/user/User.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepExports.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain.h"
#include "tests/ClipboardText.h"
#include "tests/TestFiles.h"
#include "tests/reporter/MailServers.h"
#include "tests/reporter/RepMain/RaisingWindow.h"

namespace {

class RunningReporter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
  void SetUp() override {
    ASSERT_TRUE(IsReporterRunning());
    Seen.clear();
    CurrentZuroriZodOptions().Filters().Clear();
    // Nobody answers a dialog here: the reports go straight through.
    CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::DialogKind, 0);
    // The suite makes many reports a minute: the repeated-error check would restart this program.
    CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::RepeatedErrorAction, 0);
    GlobalEvents() = TZuroriZodEvents{};
    GlobalEvents().ExceptionNotify = [this](TZuroriZodExceptionRecord* record, bool& handled) {
      Seen.push_back("notify " + record->ExceptionObject->ClassName() + " " + Report().ExceptionId);
      handled = !ClearHandled;
    };
    GlobalEvents().CustomDataRequest = [this](TZuroriZodExceptionRecord*, TStrings&) { Seen.push_back("custom data"); };
  }
  void TearDown() override {
    GlobalEvents() = TZuroriZodEvents{};
    CurrentZuroriZodOptions().Filters().Clear();
  }
  uint8_t ReportConvertError() {
    EConvertError error("bad number");
    TExceptNotifyParams params;
    return HandleReportedException(TCheckedObject(&error), reinterpret_cast<uintptr_t>(&ReportStub), true, 0,
                                   ReporterModuleHandle(), 0, params);
  }
  static void ReportStub() {}
  std::vector<std::string> Seen;
  bool ClearHandled = false;
};

TEST_F(RunningReporter, AReportRunsItsEventsWithAFourDigitBugId) {
  const int32_t before = ReportHistory().ReportCount;
  EXPECT_EQ(ReportConvertError(), 0) << "the reporter dealt with it";
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_TRUE(Seen[0].starts_with("notify EConvertError ")) << Seen[0];
  const std::string id = Seen[0].substr(Seen[0].rfind(' ') + 1);
  ASSERT_EQ(id.size(), 4u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
  EXPECT_EQ(Seen[1], "custom data");
  EXPECT_EQ(ReportHistory().ReportCount, before + 1);
}

// Each fault gets a report of its own: a choice the user made in the last report's dialog (a
// copy to the clipboard) is not made again for the next one, which shows no dialog.
TEST_F(RunningReporter, AChoiceMadeForOneReportIsNotMadeAgainForTheNext) {
  MSG message;
  PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);  // starts the window system, which holds the clipboard
  ReportConvertError();
  CopyTextToClipboard("the user's own text");
  Report().CopyToClipboardChosen = 1;
  ReportConvertError();
  EXPECT_EQ(ClipboardText(), "the user's own text");
  EXPECT_EQ(Report().CopyToClipboardChosen, 0);
}

// A report made while another is in progress (the reporter's own thread raising inside a
// report) hands that one back at its end; a report made alone stays the last one.
TEST(ReportInProgress, AnInnerReportHandsTheOuterOneBackAndTheLastOneStays) {
  const TReport* outer = nullptr;
  {
    const TReportInProgress first;
    outer = &first.Report();
    EXPECT_EQ(ReportInProgress(), outer);
    {
      const TReportInProgress inner;
      EXPECT_NE(&inner.Report(), outer);
      EXPECT_EQ(ReportInProgress(), &inner.Report());
    }
    EXPECT_EQ(ReportInProgress(), outer);
  }
  EXPECT_EQ(ReportInProgress(), outer);
}

// The address space set aside while no report runs is given back for the report, so that a
// report can be built when the space is exhausted, and set aside again after it.
TEST_F(RunningReporter, TheMemoryReserveIsGivenBackWhileAReportRuns) {
  EXPECT_TRUE(OutOfMemoryBlockReserved());
  bool during = true;
  GlobalEvents().ExceptionNotify = [&during](TZuroriZodExceptionRecord*, bool&) {
    during = OutOfMemoryBlockReserved();
  };
  ReportConvertError();
  EXPECT_FALSE(during);
  EXPECT_TRUE(OutOfMemoryBlockReserved());
}

TEST_F(RunningReporter, ALibraryFunctionResolvesToItsExportedName) {
  TCallStackItem item;
  ResolveAddress(reinterpret_cast<uintptr_t>(&strtol) + 1, item);
  EXPECT_EQ(item.ProcedureName, "strtol");
  EXPECT_EQ(item.ClassName, "");
  EXPECT_EQ(item.DetailLevel, 2);
}

// Made before any report: every loaded module is registered in full, so that a report only
// looks up. The C library (which holds strtol) comes with its export table.
TEST_F(RunningReporter, EveryLoadedModuleIsPreparedBeforeAReport) {
  PrepareModuleRecords();
  const std::vector<TLoadedModule> loaded = EnumProcessModules();
  ASSERT_GT(loaded.size(), 2u);
  for (const TLoadedModule& module : loaded) {
    const TZuroriZodModuleInfo* info = ModulesRegistry()->Find(module.Handle);
    ASSERT_NE(info, nullptr) << module.FileName << " is not registered";
    EXPECT_NE(info->ModuleKind, 0) << module.FileName << " is registered in haste only";
  }
  const TZuroriZodModuleInfo* library =
      ModulesRegistry()->Find(ModuleHandleOfAddress(reinterpret_cast<const void*>(&strtol)));
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(library->ExportFunctions.Items.empty());
}

// A raising thread takes the report's lock, hands its report to the exception thread and waits
// with the lock held. The exception thread may be preparing the modules then, a module's
// registration waiting for that same lock: it gives the lock up to the report that waits.
TEST_F(RunningReporter, PreparingTheModulesGivesWayToAReportThatHoldsTheLock) {
  std::unique_lock report(GeneralLock());
  std::atomic<bool> reportWaits{false};
  auto preparing = std::async(std::launch::async, [&] { PrepareModuleRecords([&] { return reportWaits.load(); }); });
  reportWaits = true;
  const bool gaveWay = preparing.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  report.unlock();
  preparing.get();
  EXPECT_TRUE(gaveWay) << "the preparation waited for the lock of the report that waited for it";
}

TEST_F(RunningReporter, AFiltersHandlerModeDecidesWhetherAndForWhomToReport) {
  const struct {
    uint8_t HandlerMode;
    uint8_t Result;
    bool Reported;
  } cases[] = {{0, 0, false}, {1, 1, false}, {2, 0, true}};
  for (const auto& c : cases) {
    Seen.clear();
    CurrentZuroriZodOptions().Filters().Clear();
    TZuroriZodExceptionFilter filter;
    filter.ExceptionClass = "EConvertError";
    filter.HandlerMode = c.HandlerMode;
    CurrentZuroriZodOptions().Filters().Add(filter);
    EXPECT_EQ(ReportConvertError(), c.Result) << int(c.HandlerMode);
    EXPECT_EQ(!Seen.empty(), c.Reported) << int(c.HandlerMode);
  }
}

// A report checks its exception object once, where the exception manager takes it: the stages
// after it (the central handler, the filters, the bug id, the message, the report's header) ask
// what that check found. A filter of another class makes the filter stage look at the object.
TEST_F(RunningReporter, AReportChecksItsExceptionObjectOnlyWhereItTakesIt) {
  TZuroriZodExceptionFilter filter;
  filter.ExceptionClass = "EAccessViolation";
  CurrentZuroriZodOptions().Filters().Add(filter);
  EConvertError error("bad number");
  TProbes::WatchedObject = &error;
  TProbes::WatchedObjectChecks = 0;
  EXPECT_EQ(ExceptionManager(&error, reinterpret_cast<uintptr_t>(&ReportStub), 0, ReporterModuleHandle()), 0);
  TProbes::WatchedObject = nullptr;
  EXPECT_EQ(TProbes::WatchedObjectChecks.load(), 1u);
  ASSERT_FALSE(Seen.empty());
  EXPECT_TRUE(Seen[0].starts_with("notify EConvertError ")) << Seen[0];
}

TEST_F(RunningReporter, AnEventThatClearsHandledEndsTheReportAndLeavesItToTheFramework) {
  ClearHandled = true;
  const int32_t before = ReportHistory().ReportCount;
  EXPECT_EQ(ReportConvertError(), 1);
  EXPECT_EQ(Seen.size(), 1u) << "nothing after the events: no custom data";
  EXPECT_EQ(ReportHistory().ReportCount, before);
}

TEST_F(RunningReporter, AnAbortIsNeverReported) {
  EAbort abort("quiet");
  TExceptNotifyParams params;
  EXPECT_EQ(HandleReportedException(TCheckedObject(&abort), 0, true, 0, ReporterModuleHandle(), 0, params), 1);
  EXPECT_TRUE(Seen.empty());
}

// ---- Threads of the class library ----

class TNamedWorker : public TThread {
 public:
  CLASS_INFO(TNamedWorker, TThread)
  TNamedWorker() : TThread(true) {}

 protected:
  void Execute() override { throw EConvertError("thrown by a named worker"); }
};

// The line of the report that heads the given thread's items.
std::string ThreadLine(const std::string& report, uint32_t threadId) {
  const std::string id = "Thread: ID=" + std::to_string(threadId) + ";";
  const size_t at = report.find(id);
  if (at == std::string::npos) return "";
  const size_t start = report.rfind('\n', at) + 1;
  return report.substr(start, report.find('\r', at) - start);
}

TEST_F(RunningReporter, AThreadObjectsReportNamesItsClass) {
  std::string text;
  GlobalEvents().ExceptionNotify = [&text](TZuroriZodExceptionRecord* record, bool&) { text = record->ReportText; };
  TNamedWorker worker;
  worker.Start();
  worker.WaitFor();
  const std::string line = ThreadLine(text, worker.ThreadID());
  EXPECT_NE(line.find("; Class=TNamedWorker"), std::string::npos) << line << "\n" << text;
}

// A worker that runs until it is told to end; it touches none of its own members, so that it
// may be destroyed while it runs.
std::atomic<bool> gStillRunningWorkerRuns{false};
class TStillRunningWorker : public TThread {
 public:
  CLASS_INFO(TStillRunningWorker, TThread)
  TStillRunningWorker() : TThread(true) {}

 protected:
  void Execute() override {
    gStillRunningWorkerRuns = true;
    while (!Terminated()) Sleep(1);
  }
};

// The reporter's own hook for a thread object being freed, and what the test does first in it.
void (*gReportersFreedHook)(TThread*) = nullptr;
std::function<void(TThread*)> gBeforeFreedHook;
void ObservedFreedHook(TThread* object) {
  if (gBeforeFreedHook) gBeforeFreedHook(object);
  gReportersFreedHook(object);
}

// A report made while a thread object is destroyed (its thread still running, the object
// already past its own class's destructor) still names the thread by the object's class,
// whether the object is deleted or destroyed where it lies.
TEST_F(RunningReporter, AThreadObjectBeingDestroyedIsStillNamedByItsClass) {
  TRuntimeHooks hooks = ReporterHooks();
  gReportersFreedHook = hooks.ThreadObjectFreed;
  hooks.ThreadObjectFreed = ObservedFreedHook;
  const TRuntimeHooks previous = SetRuntimeHooks(hooks);
  std::string named;
  gBeforeFreedHook = [&named](TThread* object) { named = ReportThreadFacts(object->ThreadID()).ClassName; };
  const struct {
    const char* How;
    bool Deleted;
  } cases[] = {{"deleted", true}, {"destroyed where it lies", false}};
  for (const auto& c : cases) {
    named = "(not read)";
    gStillRunningWorkerRuns = false;
    std::optional<TStillRunningWorker> inPlace;
    TStillRunningWorker* worker = c.Deleted ? new TStillRunningWorker : &inPlace.emplace();
    worker->Start();
    for (int i = 0; i < 10000 && !gStillRunningWorkerRuns.load(); ++i) Sleep(1);
    ASSERT_TRUE(gStillRunningWorkerRuns.load()) << c.How;
    if (c.Deleted)
      delete worker;
    else
      inPlace.reset();
    EXPECT_EQ(named, "TStillRunningWorker") << c.How;
  }
  gBeforeFreedHook = nullptr;
  SetRuntimeHooks(previous);
}

__attribute__((noinline)) void ThrowInSynchronizedMethod() { throw EConvertError("thrown in a synchronized method"); }

class TSynchronizingWorker : public TThread {
 public:
  CLASS_INFO(TSynchronizingWorker, TThread)
  TSynchronizingWorker() : TThread(true) {}

 protected:
  void Execute() override {
    Synchronize([] { ThrowInSynchronizedMethod(); });
  }
};

// The main thread runs the method and hands its exception back; the worker raises it again and
// its report shows where the method raised, not where the worker's thread procedure caught it.
TEST_F(RunningReporter, AnExceptionOfASynchronizedMethodIsReportedWhereTheMethodRaised) {
  std::vector<std::string> procedures;
  std::string message;
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord* record, bool&) {
    message = dynamic_cast<const Exception*>(record->ExceptionObject)->Message();
    for (int32_t i = 0; i < record->CallStack->Count(); ++i)
      if (record->CallStack->Items(i).DetailLevel == 4) procedures.push_back(record->CallStack->Items(i).ProcedureName);
  };
  TSynchronizingWorker worker;
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(message, "thrown in a synchronized method");
  ASSERT_FALSE(procedures.empty());
  EXPECT_EQ(procedures.front(), "ThrowInSynchronizedMethod");
}

__attribute__((noinline)) void ThrowInFirstSynchronizedMethod() { throw EConvertError("first method"); }
__attribute__((noinline)) void ThrowInSecondSynchronizedMethod() { throw EConvertError("second method"); }

class TMethodSynchronizer : public TThread {
 public:
  CLASS_INFO(TMethodSynchronizer, TThread)
  explicit TMethodSynchronizer(void (*method)()) : TThread(true), FMethod(method) {}

 protected:
  void Execute() override {
    Synchronize([this] { FMethod(); });
  }

 private:
  void (*FMethod)();
};

std::atomic<int> gQueuedSynchronizeCalls{0};
void (*gWakeMainThreadBefore)() = nullptr;
void CountQueuedCall() {
  ++gQueuedSynchronizeCalls;
  if (gWakeMainThreadBefore) gWakeMainThreadBefore();
}

// The main thread runs the methods of two threads one after the other before either raises its
// exception again: each thread's report shows where its own method raised.
TEST_F(RunningReporter, TwoSynchronizedMethodsThatRaiseInARowAreEachReportedWhereTheyRaised) {
  std::mutex lock;
  std::map<std::string, std::string> raisedIn;  // message -> first procedure with a line
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord* record, bool&) {
    std::string procedure;
    for (int32_t i = 0; i < record->CallStack->Count() && procedure.empty(); ++i)
      if (record->CallStack->Items(i).DetailLevel == 4) procedure = record->CallStack->Items(i).ProcedureName;
    std::lock_guard guard(lock);
    raisedIn[dynamic_cast<const Exception*>(record->ExceptionObject)->Message()] = procedure;
  };
  gQueuedSynchronizeCalls = 0;
  gWakeMainThreadBefore = WakeMainThread;
  WakeMainThread = CountQueuedCall;
  TMethodSynchronizer first(ThrowInFirstSynchronizedMethod), second(ThrowInSecondSynchronizedMethod);
  first.Start();
  second.Start();
  // Both calls wait in the queue; one pass runs them both.
  for (int i = 0; i < 10000 && gQueuedSynchronizeCalls.load() < 2; ++i) Sleep(1);
  WakeMainThread = gWakeMainThreadBefore;
  ASSERT_EQ(gQueuedSynchronizeCalls.load(), 2);
  EXPECT_TRUE(CheckSynchronize());
  first.WaitFor();
  second.WaitFor();
  EXPECT_EQ(raisedIn, (std::map<std::string, std::string>{{"first method", "ThrowInFirstSynchronizedMethod"},
                                                          {"second method", "ThrowInSecondSynchronizedMethod"}}));
}

// ---- Waiting for the report ----

// The main thread serves messages sent to its windows while it waits for its report; one of
// them raises. The wait ends there: the report is given up without an exception leaving the
// handler, its thread stops at its next event (custom data never runs) and the next report runs
// as usual.
TEST_F(RunningReporter, ARaiseWhileWaitingForTheReportGivesItUpCleanly) {
  const TRaisingWindow window("RaisingWhileReported");
  ASSERT_TRUE(window.Made());
  std::thread sender;
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord*, bool&) {
    Seen.push_back("notify");
    sender = std::thread([&window] { window.MakeItRaise(); });
    // Back in the wait only once the message is there to be served.
    Sleep(200);
  };
  uint8_t result = 0;
  EXPECT_NO_THROW(result = ReportConvertError());
  EXPECT_EQ(result, 1) << "the framework's handling runs";
  sender.join();
  // The next report waits for the given-up one to end, and then runs whole.
  GlobalEvents().ExceptionNotify = [this](TZuroriZodExceptionRecord*, bool&) { Seen.push_back("notify"); };
  EXPECT_EQ(ReportConvertError(), 0);
  EXPECT_EQ(Seen, (std::vector<std::string>{"notify", "notify", "custom data"}));
}

// A report given up while its delivery runs (its raising thread's wait failed) is still the
// report in progress until its run ends at its next event: a leak report made meanwhile in
// another thread, which runs there and then, comes after it and not beside it.
TEST_F(RunningReporter, AGivenUpReportKeepsTheGeneralLockUntilItsRunEnds) {
  const TRaisingWindow window("RaisingWhileDelivered");
  ASSERT_TRUE(window.Made());
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> order;
  bool leakReported = false, givenUp = false;
  auto note = [&](const std::string& what) {
    std::lock_guard guard(lock);
    order.push_back(what);
    if (what == "leak reported") leakReported = true;
    changed.notify_all();
  };
  // The tracker holds its first answer until the report is given up (on a busy machine the
  // raising thread may take long to raise; answered before, the report would end whole), then
  // until the leak report has run, or for 2 s when the leak report waits as it should; it
  // refuses the login.
  THttpMock tracker([&](const std::string&, const std::string&, const std::string&) -> THttpMock::TPage {
    note("tracker asked");
    {
      std::unique_lock held(lock);
      changed.wait_for(held, std::chrono::seconds(120), [&] { return givenUp; });
      changed.wait_for(held, std::chrono::seconds(2), [&] { return leakReported; });
    }
    note("tracker answered");
    return {200, "Wrong login"};
  });
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  TZuroriZodModuleOptions saved{""};
  saved.Assign(&options);
  options.Set(&TZuroriZodModuleOptions::MailMethod, 0);
  options.Set(&TZuroriZodModuleOptions::WebMethod, 6);
  options.Set(&TZuroriZodModuleOptions::WebAddress, tracker.Base());
  options.Set(&TZuroriZodModuleOptions::ProxyAddress, "");
  options.Set(&TZuroriZodModuleOptions::SendFlags, 0);
  std::thread sender;
  // The last event before the tracker is asked: the raising (main) thread is then made to give
  // the report up by a message to one of its windows, which raises.
  GlobalEvents().CustomWebFieldsRequest = [&](TZuroriZodExceptionRecord*, TStrings&) {
    sender = std::thread([&window] { window.MakeItRaise(); });
  };
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord* record, bool& handled) {
    if (!record->ExceptionObject->InheritsFrom("EMemoryLeak")) return;
    note("leak reported");
    handled = false;  // nothing more of it
  };
  EXPECT_EQ(ReportConvertError(), 1) << "given up";
  {
    std::lock_guard guard(lock);
    givenUp = true;
    changed.notify_all();
  }
  {
    std::unique_lock held(lock);
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(60), [&] { return !order.empty(); }));
  }
  std::thread leak([] {
    EMemoryLeak error("leaked while a report was given up");
    TExceptNotifyParams params;
    HandleReportedException(TCheckedObject(&error), 0, false, 0, ReporterModuleHandle(), 0, params);
  });
  leak.join();
  sender.join();
  EXPECT_EQ(order, (std::vector<std::string>{"tracker asked", "tracker answered", "leak reported"}));
  options.Assign(&saved);
}

// ---- Events ----

// Handlers of the registered components run last-registered first, the global one last.
TEST_F(RunningReporter, EveryEventRunsTheComponentsLastRegisteredFirstThenTheGlobalOne) {
  std::vector<std::string> order;
  TZuroriZodEvents first, second;
  auto note = [&order](const char* who) {
    return [&order, who](TZuroriZodExceptionRecord*, bool&) { order.push_back(who); };
  };
  first.CustomButtonClick = note("first");
  second.CustomButtonClick = note("second");
  GlobalEvents().CustomButtonClick = note("global");
  first.ExceptionNotify = note("first");
  second.ExceptionNotify = note("second");
  GlobalEvents().ExceptionNotify = note("global");
  ZuroriZodList() = {&first, &second};
  const struct {
    const char* Event;
    std::function<void()> Run;
  } cases[] = {
      {"custom button", [] { DispatchCustomButtonClick(Report()); }},
      {"exception notify", [] { DispatchExceptionNotify(Report(), false); }},
  };
  for (const auto& c : cases) {
    order.clear();
    c.Run();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "global"})) << c.Event;
  }
  ZuroriZodList().clear();
}

// ---- Duplicates in the log ----

// With the duplicate check on, a report goes out when it is first kept in the log, though its
// later events find it there; the same report again is counted in the log and not sent again.
TEST_F(RunningReporter, AReportIsSentOnceAndItsDuplicatesAreOnlyCounted) {
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  TZuroriZodModuleOptions saved("");
  saved.Assign(&options);
  const std::string folder = CreateTempDir("pipeline-log");
  options.Set(&TZuroriZodModuleOptions::LogFolder, folder);
  options.Set(&TZuroriZodModuleOptions::LogFlags, 1);
  options.Set(&TZuroriZodModuleOptions::WriteLogFile, 1);
  options.Set(&TZuroriZodModuleOptions::MailMethod, 1);
  options.Set(&TZuroriZodModuleOptions::WebMethod, 0);
  options.Set(&TZuroriZodModuleOptions::SendFlags, 0);
  options.Set(&TZuroriZodModuleOptions::RepeatedErrorAction, 0);
  int sent = 0;
  GlobalEvents().ExceptionActionNotify = [&sent](TZuroriZodExceptionRecord*, int32_t action, bool& execute) {
    if (action != 4) return;
    ++sent;
    execute = false;  // nothing is mailed
  };
  ReportConvertError();
  EXPECT_EQ(sent, 1) << "the first report is sent";
  ReportConvertError();
  EXPECT_EQ(sent, 1) << "its duplicate is not";
  const std::string logName = ReportLogFileName();
  options.Assign(&saved);
  TLogFile log(logName, true);
  ASSERT_EQ(log.ReportCount(), 1);
  EXPECT_EQ(log.ReadField("2.8", 0), "2");
  std::filesystem::remove_all(folder);
}

// The reporter's own files, as this source tree holds them (the debug data names a unit by its
// file name).
std::set<std::string> ReporterFiles() {
  std::set<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(REPORTER_SOURCE_FOLDER, error))
    if (entry.is_regular_file()) files.insert(entry.path().filename().string());
  return files;
}

// The units named by a call stack of the calling thread, as a report would resolve it.
__attribute__((noinline)) std::vector<std::string> UnitsOnThisStack() {
  TStackScan scan;
  scan.StackStart = CallerStackPosition();
  scan.StackTop = GetThreadStackBounds().Top;
  std::vector<std::string> units;
  const std::unique_ptr<TZuroriZodStackList> stack = BuildCallStack(scan);
  for (int32_t i = 0; i < stack->Count(); ++i)
    if (stack->Items(i).DetailLevel >= 2) units.push_back(stack->Items(i).UnitName);
  return units;
}

// An event runs under the pipeline's frames (the report's files in reporter/RepMain/ among
// them): resolved through this program's own debug data, a call stack there shows none of
// them, and names them only while the reporter reports a failure of its own.
TEST_F(RunningReporter, TheReportersOwnFramesStayOutOfACallStack) {
  const std::set<std::string> reporterFiles = ReporterFiles();
  ASSERT_TRUE(reporterFiles.contains("RepPipeline.cpp")) << "the source tree is not at hand";
  std::vector<std::string> shown, ownFailure;
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord*, bool&) {
    shown = UnitsOnThisStack();
    InternalFailureInProgress = true;
    ownFailure = UnitsOnThisStack();
    InternalFailureInProgress = false;
  };
  ReportConvertError();
  auto reporters = [&](const std::vector<std::string>& units) {
    std::vector<std::string> found;
    for (const std::string& unit : units)
      if (reporterFiles.contains(unit)) found.push_back(unit);
    return found;
  };
  EXPECT_EQ(reporters(shown), std::vector<std::string>{});
  EXPECT_FALSE(reporters(ownFailure).empty()) << "the event was not called under the reporter's frames";
  EXPECT_NE(std::find(shown.begin(), shown.end(), "PipelineTest.cpp"), shown.end()) << "the event's own frame is shown";
}

// ---- Sending in the background ----

// Fills the calling thread's stack below its caller with other bytes, as the raising thread's
// next calls do once its report is over.
__attribute__((noinline)) void OverwriteStackBelow() {
  volatile uint8_t bytes[256 * 1024];
  for (volatile uint8_t& byte : bytes) byte = 0xA5;
}

// What the events see of a report's record.
std::string RecordText(const TZuroriZodExceptionRecord* record) {
  const auto* exception = dynamic_cast<const Exception*>(record->ExceptionObject);
  std::string text = exception ? exception->ClassName() + ": " + exception->Message() : "no exception";
  const TExceptionRecord* os = record->OsExceptionRecord;
  text += os ? ", code " + IntToHex(os->ExceptionCode, 8) + " at " +
                   IntToHex(static_cast<int64_t>(os->ExceptionAddress), 16)
             : ", no record";
  const TContext* context = record->OsContext;
  text += context ? ", Rip " + IntToHex(static_cast<int64_t>(context->Rip), 16) : ", no registers";
  return text;
}

// With SendFlags bit 7 the report goes out from a send thread of its own, which runs once the
// raising thread has gone on: the thrown object is freed by then, and the raising thread's
// stack, which held the system's record and the registers, holds other bytes. The send
// thread's events still see the report's exception as the report's own events saw it, and
// the record holds nothing of it once the send thread has ended.
TEST_F(RunningReporter, TheSendThreadsEventsSeeTheExceptionAfterTheRaisingThreadWentOn) {
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  TZuroriZodModuleOptions saved("");
  saved.Assign(&options);
  options.Set(&TZuroriZodModuleOptions::SendFlags, 0x80);  // in the background, no boxes, no picture
  options.Set(&TZuroriZodModuleOptions::MailMethod, 1);
  options.Set(&TZuroriZodModuleOptions::WebMethod, 0);
  options.Set(&TZuroriZodModuleOptions::BehaviourFlags, options.BehaviourFlags & ~0x30);
  options.Set(&TZuroriZodModuleOptions::RepeatedErrorAction, 0);
  std::string inReport, inSendThread;
  std::atomic<bool> wentOn{false}, seen{false};
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord* record, bool&) { inReport = RecordText(record); };
  GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord* record, int32_t action, bool& execute) {
    if (action != 4) return;
    execute = false;  // nothing is mailed
    for (int i = 0; i < 10000 && !wentOn.load(); ++i) Sleep(1);
    inSendThread = RecordText(record);
    seen = true;
  };
  try {
    throw EConvertError("sent later");
  } catch (EConvertError& error) {
    TExceptNotifyParams params;
    HandleReportedException(TCheckedObject(&error), reinterpret_cast<uintptr_t>(&ReportStub), true, 0,
                            ReporterModuleHandle(), 0, params);
  }
  OverwriteStackBelow();
  wentOn = true;
  for (int i = 0; i < 10000 && !seen.load(); ++i) Sleep(1);
  { std::lock_guard ended(GeneralLock()); }  // the send thread ends under the lock
  options.Assign(&saved);
  ASSERT_TRUE(seen.load()) << "the send thread asked nothing";
  EXPECT_TRUE(inReport.starts_with("EConvertError: sent later, code 0EEDFADE at ")) << inReport;
  EXPECT_EQ(inSendThread, inReport);
  EXPECT_EQ(Report().CurrentExceptionRecord.ExceptionObject, nullptr);
  EXPECT_EQ(Report().CurrentExceptionRecord.OsContext, nullptr);
}

// ---- The module registry ----

bool SortedByHandle(const TZuroriZodModulesList& registry) {
  for (int32_t i = 1; i < registry.Count(); ++i)
    if (registry.Items(i - 1)->Handle >= registry.Items(i)->Handle) return false;
  return true;
}

// A library that was unloaded leaves the registry at the next refresh, though its file is
// still there; the registry stays in the order of the modules' handles.
TEST_F(RunningReporter, ARefreshDropsALibraryThatWasUnloaded) {
  TLibraryFile library(CAPTURE_THREAD_LIBRARY_PATH);
  ASSERT_TRUE(library.Loaded());
  const uintptr_t handle = ModuleHandleOfAddress(library.Symbol("StartLibraryThread"));
  ASSERT_NE(handle, 0u);
  RefreshModuleList();
  EXPECT_NE(ModulesRegistry()->Find(handle), nullptr);
  EXPECT_GT(ModulesRegistry()->Count(), 2);
  EXPECT_TRUE(SortedByHandle(*ModulesRegistry()));
  library.Release();
  ASSERT_EQ(GetModuleFileNameLong(handle), "") << "the library is still loaded";
  RefreshModuleList();
  EXPECT_EQ(ModulesRegistry()->Find(handle), nullptr);
  EXPECT_TRUE(SortedByHandle(*ModulesRegistry()));
}

// A report made while the program's debug names could not be deciphered keeps them enciphered;
// the XML copy of the log deciphers them with the data password the program has now, whatever
// key another module left in force.
TEST_F(RunningReporter, TheXmlCopyDeciphersNamesWithTheProgramsDataPassword) {
  auto enciphered = [](std::string name) {
    EncryptBuffer(name.data(), name.data(), name.size());
    return Base64EncodeString(name);
  };
  UseCipherPassword("pw");
  const std::string row = "|0000000000401000|demo|?p" + enciphered("Body") + "|?" + enciphered("TWave") + "|?" +
                          enciphered("Step") + "|215[3]|\r\n";
  UseCipherPassword("another");
  const std::filesystem::path folder = ::testing::TempDir() + "xmlcopy_" + std::to_string(GetCurrentProcessId());
  std::filesystem::create_directories(folder);
  TDeliveryFiles& files = DeliveryFiles();
  const TDeliveryFiles saved = files;
  files.TempLog = folder / "demo.elf";
  files.XmlLog = folder / "demo.xml";
  WriteTextFile(files.TempLog,
                "ZuroriZod 6.0.20\r\n\r\nException:\r\n----------\r\n  2.7 ID: ABCD\r\n\r\n"
                "Call Stack Information:\r\n------\r\n|Address|Module|Unit|Class|Procedure|Line|\r\n"
                "------\r\n" +
                    row + "------\r\n\r\n\r\n\r\n");
  TZuroriZodModuleInfo* own = GetModuleInfo(ReporterModuleHandle());
  ASSERT_NE(own, nullptr);
  const std::string savedPassword = own->DataPassword;
  own->DataPassword = "pw";
  WriteXmlLogCopy();
  own->DataPassword = savedPassword;
  const std::string xml = ReadTextFile(files.XmlLog);
  files = saved;
  std::filesystem::remove_all(folder);
  EXPECT_NE(xml.find("Module=\"demo\" Unit=\"Body.cpp\" Class=\"TWave\" Procedure=\"Step\""), std::string::npos) << xml;
}

// ---- The freeze watchdog ----

// The main window answers at once, but from FreezeAt to ThawAt, when a probe waits for the
// thaw or its timeout. Without WindowFromStart the main window appears at 2 s. The watchdog is
// stopped after its second report or once the clock passes Horizon.
class TScriptedProbe : public TFreezeProbe {
 public:
  uint64_t FreezeAt = 0, ThawAt = UINT64_MAX, Horizon = UINT64_MAX, Clock = 0;
  bool WindowFromStart = true;
  std::vector<uint64_t> ReportedAt;
  std::vector<uint32_t> Sleeps;
  TThread* Owner = nullptr;
  void SleepMs(uint32_t ms) override {
    Sleeps.push_back(ms);
    Advance(ms);
  }
  bool MainWindowAnswers(uint32_t timeoutMs, bool& found) override {
    found = WindowFromStart || Clock >= 2000;
    if (!found) return false;
    if (Clock < FreezeAt || Clock >= ThawAt) return true;
    if (ThawAt - Clock < timeoutMs) {
      Advance(ThawAt - Clock);
      return true;
    }
    Advance(timeoutMs);
    return false;
  }
  void ReportFreeze() override {
    ReportedAt.push_back(Clock);
    if (ReportedAt.size() == 2) Owner->Terminate();
  }

 private:
  void Advance(uint64_t ms) {
    Clock += ms;
    if (Clock >= Horizon) Owner->Terminate();
  }
};

// Threads that ended without passing the exit hook leave their entries behind; the next thread
// made purges them all, two next to each other included, and keeps those of running threads.
TEST_F(RunningReporter, TheNextThreadMadePurgesTheEntriesOfEndedThreads) {
  uint32_t ended = 0;
  std::thread([&ended] { ended = GetCurrentThreadId(); }).join();
  TZuroriZodThreadsList& registry = *ThreadsRegistry();
  auto entriesOf = [&registry](uint32_t id) {
    registry.BeginRead();
    int32_t count = 0;
    for (int32_t i = 0; i < registry.Count(); ++i) count += registry.Items(i).ThreadId == id;
    registry.EndRead();
    return count;
  };
  const int32_t running = entriesOf(GetCurrentThreadId());
  ASSERT_GT(running, 0);
  registry.BeginWrite();
  for (int i = 0; i < 2; ++i) {
    auto entry = std::make_unique<TThreadEntry>();
    entry->ThreadId = ended;
    registry.Add(std::move(entry));
  }
  registry.EndWrite();
  ASSERT_EQ(entriesOf(ended), 2);
  EXPECT_TRUE(HandleUsable(GetCurrentThreadId()));
  EXPECT_TRUE(ThreadStillRunning(GetCurrentThreadId()));
  EXPECT_FALSE(HandleUsable(ended));
  EXPECT_FALSE(ThreadStillRunning(ended));
  std::thread([] {}).join();
  EXPECT_EQ(entriesOf(ended), 0);
  EXPECT_EQ(entriesOf(GetCurrentThreadId()), running);
}

TEST(FreezeDetector, ReportsWhenTheSilentProbesReachTheSecondsAndCountsAfresh) {
  // Probes of 50 ms: 1,198 silent ones are 59.9 s, 1,200 are 60 s.
  const struct {
    int32_t Seconds;
    int SilentProbes;
    bool Reported;
  } cases[] = {{60, 1198, false}, {60, 1200, true}, {1, 20, true}, {0, 100000, false}, {-5, 100000, false}};
  for (const auto& c : cases) {
    TFreezeDetector detector(c.Seconds);
    bool reported = false;
    for (int i = 0; i < c.SilentProbes; ++i) {
      ASSERT_FALSE(reported) << "reported before the last probe";
      reported = detector.Feed(false, 50);
    }
    EXPECT_EQ(reported, c.Reported) << c.Seconds << " " << c.SilentProbes;
  }
  // An answer in between starts the silence afresh, and so does a report.
  TFreezeDetector detector(1);
  for (int i = 0; i < 19; ++i) EXPECT_FALSE(detector.Feed(false, 50));
  EXPECT_FALSE(detector.Feed(true, 50));
  for (int i = 0; i < 19; ++i) EXPECT_FALSE(detector.Feed(false, 50));
  EXPECT_TRUE(detector.Feed(false, 50));
  for (int i = 0; i < 19; ++i) EXPECT_FALSE(detector.Feed(false, 50));
  EXPECT_TRUE(detector.Feed(false, 50));
}

// FreezeSeconds 60, time pumped by the probe. After each answer the watchdog rests six steps
// of 50 ms, so an answering window is probed at 0, 300, ... 1200, 1500 ms. A main thread that
// blocks from 1500 ms on meets a probe at once; each silent probe waits its 50 ms: blocked
// for 59.9 s (to 61400) that is 1,198 silent probes and no report, for 60 s (to 61500) 1,200
// and a report at 61500, for good a report at 61500 and, counted afresh, at 121500. No probe
// counts while a report is in progress. A main window that appears at 2 s and never answers
// is waited for without counting: the reports come at 62000 and 122000.
TEST_F(RunningReporter, TheWatchdogCountsOnlyTheProbesThatFoundTheMainThreadSilent) {
  const struct {
    const char* Name;
    bool WindowFromStart;
    uint64_t FreezeAt, ThawAt;
    bool ReportInProgress;
    std::vector<uint64_t> Reports;
  } cases[] = {
      {"59.9 s", true, 1500, 61400, false, {}},
      {"60 s", true, 1500, 61500, false, {61500}},
      {"for good", true, 1500, UINT64_MAX, false, {61500, 121500}},
      {"60 s during a report", true, 1500, 61500, true, {}},
      {"late window", false, 0, UINT64_MAX, false, {62000, 122000}},
  };
  CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::FreezeSeconds, 60);
  for (const auto& c : cases) {
    auto probe = std::make_unique<TScriptedProbe>();
    TScriptedProbe* script = probe.get();
    script->FreezeAt = c.FreezeAt;
    script->ThawAt = c.ThawAt;
    script->Horizon = 130000;
    script->WindowFromStart = c.WindowFromStart;
    TFreezeThread watchdog(std::move(probe));
    script->Owner = &watchdog;
    if (c.ReportInProgress) ++ReportHistory().ReportsInProgress;
    watchdog.Start();
    watchdog.WaitFor();
    if (c.ReportInProgress) --ReportHistory().ReportsInProgress;
    EXPECT_EQ(script->ReportedAt, c.Reports) << c.Name;
    EXPECT_EQ(std::count(script->Sleeps.begin(), script->Sleeps.end(), 50u), std::ssize(script->Sleeps))
        << c.Name << ": the watchdog rests in steps of 50 ms";
  }
}

// Answers every probe and then sleeps until woken (10 s at most), noting how the sleep ended.
class TSleepingProbe : public TFreezeProbe {
 public:
  TSimpleEvent Sleeping, Woken;
  TWaitResult SleepEnded = wrError;
  void SleepMs(uint32_t) override {
    Sleeping.SetEvent();
    SleepEnded = Woken.WaitFor(10000);
  }
  void Wake() override { Woken.SetEvent(); }
  bool MainWindowAnswers(uint32_t, bool& found) override { return found = true; }
  void ReportFreeze() override {}
};

// Stopping the watchdog cuts its pause short, so that the program's end never waits for it.
TEST_F(RunningReporter, StoppingTheWatchdogEndsItsPauseAtOnce) {
  auto probe = std::make_unique<TSleepingProbe>();
  TSleepingProbe* script = probe.get();
  TFreezeThread watchdog(std::move(probe));
  watchdog.Start();
  ASSERT_EQ(script->Sleeping.WaitFor(10000), wrSignaled);
  watchdog.Stop();
  watchdog.WaitFor();
  EXPECT_EQ(script->SleepEnded, wrSignaled);
}

}  // namespace

namespace {

// The program exports the functions through which a library's reporter reaches its own, and
// none of its other symbols; a name the program lacks is not taken from a library it needs.
TEST(ReporterExports, TheProgramExportsTheReportersFunctionsOnly) {
  const struct {
    const char* Name;
    bool Exported;
  } cases[] = {
      {"ExceptionManager", true},
      {"ZuroriZod_CallGeneralRaise", true},
      {"ZuroriZod_CallExitThread", true},
      {"ZuroriZod_PasswordRequestEvent", true},
      {"main", false},
      {"malloc", false},
      {"ZuroriZod_NoSuchFunction", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GetModuleExport(MainModuleHandle(), c.Name) != nullptr, c.Exported) << c.Name;
  EXPECT_EQ(GetModuleExport(MainModuleHandle(), "ExceptionManager"),
            GetModuleExport(MainModuleHandle(), "ExceptionManager"));
  EXPECT_EQ(GetModuleExport(0x1234, "ExceptionManager"), nullptr) << "no module has that handle";
}

}  // namespace

// Another module's copy hands its record to this one's event export: this module's handlers see
// the record with an object of this module's class as it is, and one whose class this module
// does not know made anew from the system's record, freed afterwards; the caller's Handled goes
// in and comes back, and the module's own record is put back.
TEST_F(RunningReporter, AnEventExportRunsThisModulesHandlersOnTheCallersRecord) {
  const auto notify = reinterpret_cast<decltype(&ZuroriZod_ExceptionNotifyEvent)>(
      GetModuleExport(MainModuleHandle(), "ZuroriZod_ExceptionNotifyEvent"));
  ASSERT_NE(notify, nullptr);
  std::vector<std::string> seen;
  TObject* made = nullptr;
  GlobalEvents().ExceptionNotify = [&](TZuroriZodExceptionRecord* record, bool& handled) {
    const auto* exception = dynamic_cast<const Exception*>(record->ExceptionObject);
    seen.push_back(record->ExceptionObject
                       ? record->ExceptionObject->ClassName() + " | " + (exception ? exception->Message() : "")
                       : "no object");
    if (record->ExceptionObject != nullptr && record->ExceptionObject->ClassName() == "EAccessViolation")
      made = record->ExceptionObject;
    EXPECT_EQ(record->ModuleOptions, &CurrentZuroriZodOptions()) << "this module's own options object";
    handled = !handled;
  };
  EConvertError own("of this module");
  // A fault's record: a read of address 0x10 at 0x2000.
  TExceptionRecord fault;
  fault.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  fault.ExceptionAddress = 0x2000;
  fault.NumberParameters = 4;
  fault.ExceptionInformation[0] = 0;
  fault.ExceptionInformation[1] = 0x10;
  // An object whose class no module knows: a word that is no virtual table.
  const uintptr_t stranger[4] = {0x10, 0, 0, 0};
  TZuroriZodModuleOptionsEx callersOptions(GetModuleFileNameLong(ReporterModuleHandle()));
  const TZuroriZodExceptionRecord before = Report().CurrentExceptionRecord;
  const struct {
    TObject* Object;
    const TExceptionRecord* Os;
    const char* Seen;
  } cases[] = {
      {&own, nullptr, "EConvertError | of this module"},
      {reinterpret_cast<TObject*>(const_cast<uintptr_t*>(stranger)), &fault,
       "EAccessViolation | Access violation at address 0000000000002000 in module ''. Read of address "
       "0000000000000010"},
      {reinterpret_cast<TObject*>(const_cast<uintptr_t*>(stranger)), nullptr, "no object"},
  };
  for (const auto& c : cases) {
    seen.clear();
    TZuroriZodExceptionRecord record;
    record.ExceptionObject = c.Object;
    record.OsExceptionRecord = c.Os;
    record.ModuleOptions = &callersOptions;
    bool handled = true;
    notify(&record, &handled);
    EXPECT_EQ(seen, std::vector<std::string>{c.Seen});
    EXPECT_FALSE(handled) << c.Seen;
    EXPECT_EQ(Report().CurrentExceptionRecord.ExceptionObject, before.ExceptionObject);
  }
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(LastRecordedException(), nullptr) << "the object made for the handlers is gone";
}

// A list export hands this module's handlers the caller's items in a list of the call's own:
// the report in progress keeps its list as it was.
TEST_F(RunningReporter, AListExportFillsAListOfItsOwnAndLeavesTheReportsAlone) {
  std::vector<std::string> seen;
  auto note = [&](TZuroriZodExceptionRecord*, TStrings& list) {
    for (int32_t i = 0; i < list.Count(); ++i) seen.push_back(list.Strings(i));
    list.Add("added");
  };
  GlobalEvents().CustomDataRequest = note;
  GlobalEvents().AttachedFilesRequest = note;
  GlobalEvents().CustomWebFieldsRequest = note;
  const struct {
    const char* Export;
    std::unique_ptr<TStringList> TReport::*List;
  } cases[] = {
      {"ZuroriZod_CustomDataRequestEventEx", &TReport::CustomDataList},
      {"ZuroriZod_AttachedFilesRequestEvent", &TReport::AttachedFilesList},
      {"ZuroriZod_CustomWebFieldsRequestEvent", &TReport::CustomWebFieldsList},
  };
  for (const auto& c : cases) {
    const auto call = reinterpret_cast<TListEventExport*>(GetModuleExport(MainModuleHandle(), c.Export));
    ASSERT_NE(call, nullptr) << c.Export;
    TStrings& reports = *(Report().*c.List);
    reports.Clear();
    reports.Add("kept");
    TStringList callers;
    callers.Add("a");
    callers.Add("b");
    TZuroriZodExceptionRecord record;
    seen.clear();
    call(&record, &callers);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"})) << c.Export;
    ASSERT_EQ(reports.Count(), 1) << c.Export;
    EXPECT_EQ(reports.Strings(0), "kept") << c.Export;
    EXPECT_EQ(callers.Count(), 2) << "the caller's list is not written back: " << c.Export;
    reports.Clear();
  }
}
