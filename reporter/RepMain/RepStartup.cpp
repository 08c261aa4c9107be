// The reporter's start-up and shut-down, and the switches and registries they make.
#include "reporter/RepMain/RepStartup.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/user/User.h"
#include "reporter/RepHook.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepMain/RepDelivery.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepFreeze.h"
#include "reporter/RepMain/RepHelper.h"
#include "reporter/RepMain/RepHooks.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepLeakReport.h"
#include "reporter/RepMain/RepMail.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepScreenshot.h"
#include "reporter/RepMain/RepSharedOptions.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepThreads.h"
#include "reporter/RepSockets.h"

namespace {

// Set last at start-up and cleared first at shut-down, so that the hooks never see the
// reporter half made.
std::atomic<uint8_t> gReporterRunning{0};
std::atomic<uint8_t> gReportingEnabled{1};
// From the start until the module's last unit initialization has run, and from its first unit
// finalization on.
std::atomic<uint8_t> gInitializing{0}, gFinalizing{0};

struct TStartupState {
  std::unique_ptr<TZuroriZodModulesList> Modules;
  std::unique_ptr<TZuroriZodProcessesList> Processes;
  std::unique_ptr<TZuroriZodThreadsList> Threads;
  std::unique_ptr<TZuroriZodModuleOptions> ReportOptions;
  std::string StartupFolder;
  double ProcessStartTime = 0;
  uintptr_t MainThreadStackTop = 0;
  std::mutex ExcludedLock;
  std::vector<uint32_t> Excluded;
  TRuntimeHooks PreviousHooks;
  bool HooksInstalled = false;
  bool ProcessHandlersInstalled = false;
  TSharedBlock SharedBlock;
};
TStartupState& State() {
  static auto* state = new TStartupState;
  return *state;
}

// The options a test run may put in place of the embedded ones.
void ApplyTestOptions(TZuroriZodModuleInfo& own) {
#ifdef TARVOLIN_TEST_HOOKS
  const std::string file = GetEnvironmentVariable("TARVOLIN_TEST_REPORTER_OPTIONS");
  if (!file.empty() && own.Options) own.Options->LoadFromFile(file);
#else
  (void)own;
#endif
}

// The registries, empty, and the report's options and lists.
void MakeReportState() {
  TStartupState& s = State();
  s.Modules = std::make_unique<TZuroriZodModulesList>();
  s.Processes = std::make_unique<TZuroriZodProcessesList>();
  s.ReportOptions = std::make_unique<TZuroriZodModuleOptionsEx>("");
  ReportHistory().RepeatedErrorTimes = std::make_unique<TStringList>();
  StartReports();
}

// The registries with this module's entry, the report's options and lists, and the thread
// registry with the entry of the thread that runs the start-up (the main thread).
void MakeRegistriesAndLists(uint32_t mainThreadId) {
  TStartupState& s = State();
  MakeReportState();
  const uintptr_t own = ReporterModuleHandle();
  if (TZuroriZodModuleInfo* ownInfo = AddModuleInfo(own, GetModuleFileNameLong(own), true)) ApplyTestOptions(*ownInfo);
  s.MainThreadStackTop = GetThreadStackBounds().Top;
  s.Threads = std::make_unique<TZuroriZodThreadsList>();
  TThreadEntry main;
  main.ThreadId = mainThreadId;
  main.StackTop = s.MainThreadStackTop;
  main.StackLimit = GetThreadStackBounds().Limit;
  s.Threads->Add(std::make_unique<TThreadEntry>(std::move(main)));
}

void ReporterInitialize() {
  TStartupState& s = State();
  SetInternalErrorHandler(ReportInternalFailure);
  ReportHistory().PostActionRequested = 0;
  CallbacksSuppressed = 0;
  s.StartupFolder = GetCurrentDir();
  const uintptr_t own = ReporterModuleHandle();
  // A library's copy whose program carries reporter data of this generation hands everything to
  // the program's copy. The runtime always knows the program on Linux: a library never has to
  // look for it among the modules.
  const uintptr_t main = MainModuleHandle();
  bool forward = false;
  if (main != own) {
    const std::unique_ptr<TZuroriZodModuleInfo> program = NewModuleInfo(main);
    forward = HasCompatibleReporterData(*program);
  }
  SetForwardToMainModule(forward);
  gInitializing = 1;
  gFinalizing = 0;
  // Inside the development environment the reporter runs without data of its own: there it
  // reports the environment's exceptions.
  if (!IsInsideIDE()) {
    const std::unique_ptr<TZuroriZodModuleInfo> probe = NewModuleInfo(own);
    if (!HasReporterData(*probe)) return;  // the reporter stays inert: the hooks pass everything on
  }
  MakeRegistriesAndLists(MainThreadID());
  CreateSharedBlock(own, 1, s.SharedBlock);
  if (s.SharedBlock.Data) s.SharedBlock.Data[0] = 0;
  s.ProcessStartTime = Now();
  ReportHistory().ReportCount = 0;
  ClearLastReporterError();
  gReportingEnabled = 1;
  SetCurrentException(nullptr, 0, false);
  ReportHistory().LastReportedRaiseAddress = 0;
  // A forwarding copy reports nothing itself: it needs no exception thread.
  if (!forward) StartExceptionThread();
  // Inside the development environment only the application's handlers are the reporter's.
  s.PreviousHooks = SetRuntimeHooks(IsInsideIDE() ? ApplicationHandlerHooks() : ReporterHooks());
  s.HooksInstalled = true;
  // The end of an uncaught exception and the fault signals are the process's, not a module's:
  // they are the program's copy's when a library's copy forwards to it.
  s.ProcessHandlersInstalled = !IsInsideIDE() && !forward;
  if (s.ProcessHandlersInstalled) {
    InstallTerminateHandler(true);
    InstallFaultHandlers(true);
  }
  gReporterRunning = 1;
  if (IsInsideIDE())
    RefreshModuleList();  // no watchdog there, and the environment's modules come and go
  else
    StartFreezeWatchdog();
  if (!IsInsideIDE() && LeakTrackerEnabled()) RegisterLeakCallbacks();
}

void ReporterFinalize() {
  if (!gReporterRunning.exchange(0)) return;
  TStartupState& s = State();
  {
    const TReportLock general;  // a report in progress, and its sending, finish first
  }
  StopFreezeWatchdog();
  if (s.HooksInstalled) {
    if (s.ProcessHandlersInstalled) {
      InstallFaultHandlers(false);
      InstallTerminateHandler(false);
      s.ProcessHandlersInstalled = false;
    }
    SetRuntimeHooks(s.PreviousHooks);
    s.HooksInstalled = false;
  }
  StopExceptionThread();
  StopReporterHelper();
  // The report's files are gone by now: their folder goes too.
  RemoveReportTempFolder();
  EndReports();
  ReportHistory().RepeatedErrorTimes.reset();
  s.Threads.reset();
  if (LeakTrackerEnabled()) SaveOptionsForLeakReport();
  s.Modules.reset();
  s.Processes.reset();
  s.ReportOptions.reset();
  DeleteSharedBlock(s.SharedBlock, true);
  DoneSharedOptions();
  SetForwardToMainModule(false);
  {
    std::lock_guard lock(s.ExcludedLock);
    s.Excluded.clear();
  }
}

}  // namespace

// ---- Start-up and shut-down ----

// What a report needs of the reporter, made again: the registries, the options of this module,
// the report's lists and the main thread's entry; no hooks, threads or watchdog.
void RestartReporterForLeaks() {
  MakeRegistriesAndLists(GetCurrentThreadId());
  gReporterRunning = 1;
}

void StopReporterAfterLeaks() { ReporterFinalize(); }

void StartReporterForHelper() {
  MakeReportState();
  State().StartupFolder = GetCurrentDir();
}

// The hooks the main unit leaves at its end are put back by the hooking unit's end, after it.
void StartReporterUnits() {
  InitRepCore();
  InitRepHook();
  InitRepSockets();
  InitializeReporterMainUnit();
}

void StopReporterUnits() {
  ReporterUnitsFinalizing();
  FinalizeReporterMainUnit();
  DoneRepSockets();
  DoneRepHook();
  DoneRepCore();
}

namespace {

// The C++ runtime's own failures (no memory above all) are no TObject, and the guarded section
// lets such a raise go on: out of the start it would end the program before it runs.
// They become the class library's exceptions with their text, so the section reports them.
template <void (*Routine)()>
void RuntimeFailuresAsExceptions() {
  try {
    Routine();
  } catch (const TObject&) {
    throw;
  } catch (const std::bad_alloc& e) {
    throw EOutOfMemory(e.what());
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

}  // namespace

void InitializeReporterMainUnit() {
  RunGuardedSection(RuntimeFailuresAsExceptions<ReporterInitialize>, "RepMain.Init");
  RunGuardedSection(ClearHandedOffArchives, "RepMain.HandOff");
  ReserveOutOfMemoryBlock();
}

void FinalizeReporterMainUnit() {
  RunGuardedSection(RuntimeFailuresAsExceptions<ReporterFinalize>, "RepMain.Done");
  ReleaseOutOfMemoryBlock();
}

void ReporterUnitsInitialized() { gInitializing = 0; }
void ReporterUnitsFinalizing() { gFinalizing = 1; }
bool UnitsInitializing() { return gInitializing.load() != 0; }
bool UnitsFinalizing() { return gFinalizing.load() != 0; }

bool IsReporterRunning() { return gReporterRunning.load() != 0; }
bool IsReportingEnabled() { return gReportingEnabled.load() != 0; }
void SetReportingEnabled(bool enabled) { gReportingEnabled = enabled ? 1 : 0; }

bool IsThreadNotExcluded(uint32_t threadId) {
  std::lock_guard lock(State().ExcludedLock);
  return std::find(State().Excluded.begin(), State().Excluded.end(), threadId) == State().Excluded.end();
}

TZuroriZodModulesList* ModulesRegistry() { return State().Modules.get(); }
TZuroriZodProcessesList* ProcessesRegistry() { return State().Processes.get(); }
TZuroriZodThreadsList* ThreadsRegistry() { return State().Threads.get(); }

TZuroriZodModuleOptions& ReportOptions() {
  TStartupState& s = State();
  if (!s.ReportOptions) s.ReportOptions = std::make_unique<TZuroriZodModuleOptionsEx>("");
  return *s.ReportOptions;
}

std::string StartupFolder() { return State().StartupFolder; }
double ProcessStartTime() { return State().ProcessStartTime; }
uintptr_t MainThreadStackTop() { return State().MainThreadStackTop; }
