// The central handler and its pipeline with the reporter running in this test program (which
// carries its data block): what a filter's handler mode makes of a report, what an event that
// clears Handled does, the bug id, and the freeze watchdog driven by a clock of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepMain.h"
#include "tests/TestFiles.h"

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
    return HandleReportedException(&error, reinterpret_cast<uintptr_t>(&ReportStub), true, 0, ReporterModuleHandle(), 0,
                                   params);
  }
  static void ReportStub() {}
  std::vector<std::string> Seen;
  bool ClearHandled = false;
};

TEST_F(RunningReporter, AReportRunsItsEventsWithAFourDigitBugId) {
  const int32_t before = Report().ReportCount;
  EXPECT_EQ(ReportConvertError(), 0) << "the reporter dealt with it";
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_TRUE(Seen[0].starts_with("notify EConvertError ")) << Seen[0];
  const std::string id = Seen[0].substr(Seen[0].rfind(' ') + 1);
  ASSERT_EQ(id.size(), 4u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
  EXPECT_EQ(Seen[1], "custom data");
  EXPECT_EQ(Report().ReportCount, before + 1);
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

TEST_F(RunningReporter, AnEventThatClearsHandledEndsTheReportAndLeavesItToTheFramework) {
  ClearHandled = true;
  const int32_t before = Report().ReportCount;
  EXPECT_EQ(ReportConvertError(), 1);
  EXPECT_EQ(Seen.size(), 1u) << "nothing after the events: no custom data";
  EXPECT_EQ(Report().ReportCount, before);
}

TEST_F(RunningReporter, AnAbortIsNeverReported) {
  EAbort abort("quiet");
  TExceptNotifyParams params;
  EXPECT_EQ(HandleReportedException(&abort, 0, true, 0, ReporterModuleHandle(), 0, params), 1);
  EXPECT_TRUE(Seen.empty());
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
    HandleReportedException(&error, reinterpret_cast<uintptr_t>(&ReportStub), true, 0, ReporterModuleHandle(), 0,
                            params);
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

// Answers until the clock reaches FreezeAt, then stays silent; each silent probe takes its
// timeout of 50 ms. Without WindowFromStart the main window appears at 2 s.
class TScriptedProbe : public TFreezeProbe {
 public:
  uint64_t FreezeAt = 0, Clock = 0;
  bool WindowFromStart = true;
  std::vector<uint64_t> ReportedAt;
  TThread* Owner = nullptr;
  uint64_t NowMs() override { return Clock; }
  void SleepMs(uint32_t ms) override { Clock += ms; }
  bool MainWindowAnswers(uint32_t timeoutMs, bool& found) override {
    found = WindowFromStart || Clock >= 2000;
    if (Clock < FreezeAt && found) return true;
    Clock += timeoutMs;
    return false;
  }
  void ReportFreeze() override {
    ReportedAt.push_back(Clock);
    if (ReportedAt.size() == 2) Owner->Terminate();
  }
};

TEST(FreezeDetector, ReportsAfterTheSecondsOfSilenceAndNeverWhileAReportRuns) {
  // 60 seconds: the last answer at 0 ms.
  const struct {
    int32_t Seconds;
    uint64_t SilentUntil;
    bool ReportActive;
    bool Reported;
  } cases[] = {
      {60, 59900, false, false}, {60, 60000, false, true},   {60, 60000, true, false},
      {0, 600000, false, false}, {-5, 600000, false, false},
  };
  for (const auto& c : cases) {
    TFreezeDetector detector(c.Seconds);
    EXPECT_FALSE(detector.Feed(true, false, 0));
    EXPECT_EQ(detector.Feed(false, c.ReportActive, c.SilentUntil), c.Reported) << c.Seconds << " " << c.SilentUntil;
  }
  // Once reported, the silence counts afresh.
  TFreezeDetector detector(3);
  detector.Feed(true, false, 1000);
  EXPECT_TRUE(detector.Feed(false, false, 4000));
  EXPECT_FALSE(detector.Feed(false, false, 6999));
  EXPECT_TRUE(detector.Feed(false, false, 7000));
}

// FreezeSeconds 3. An answering window is probed every second (a probe, then one pause of
// 1000 ms); a silent one every 50 ms, the probe's timeout. Frozen from 10 s on, the last answer
// came at 9 s: the reports come at 12 s and, counted afresh, at 15 s. A window that appears at
// 2 s and never answers: the probes that find none (each also 50 ms) count as answers, the last
// at 1.1 s (0.05 + 1 + 0.05), so the reports come at 4.1 s and 7.1 s.
TEST_F(RunningReporter, TheWatchdogReportsAFrozenMainWindowAgainAfterEachPeriod) {
  const struct {
    bool WindowFromStart;
    uint64_t FreezeAt;
    std::vector<uint64_t> Reports;
  } cases[] = {{true, 10000, {12000, 15000}}, {false, 0, {4100, 7100}}};
  CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::FreezeSeconds, 3);
  for (const auto& c : cases) {
    auto probe = std::make_unique<TScriptedProbe>();
    TScriptedProbe* script = probe.get();
    script->FreezeAt = c.FreezeAt;
    script->WindowFromStart = c.WindowFromStart;
    TFreezeThread watchdog(std::move(probe));
    script->Owner = &watchdog;
    watchdog.Start();
    watchdog.WaitFor();
    EXPECT_EQ(script->ReportedAt, c.Reports) << c.WindowFromStart;
  }
  CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::FreezeSeconds, 60);
}

// Answers every probe and then sleeps until woken (10 s at most), noting how the sleep ended.
class TSleepingProbe : public TFreezeProbe {
 public:
  TSimpleEvent Sleeping, Woken;
  TWaitResult SleepEnded = wrError;
  uint64_t NowMs() override { return 0; }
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
