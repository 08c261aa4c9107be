// The reporter's main unit: start-up and shut-down, the switches and registries they make, the
// freeze watchdog and the small utilities of the unit.
#include <algorithm>
#include <cstring>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/Clipboard.h"
#include "platform/user/User.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepDelivery.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepFreeze.h"
#include "reporter/RepMain/RepHelper.h"
#include "reporter/RepMain/RepHooks.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepSharedOptions.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepThreads.h"
#include "reporter/RepMain/RepUtilities.h"

namespace {

// Set last at start-up and cleared first at shut-down, so that the hooks never see the
// reporter half made.
std::atomic<uint8_t> gReporterRunning{0};
std::atomic<uint8_t> gReportingEnabled{1};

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
  TSharedBlock SharedBlock;
};
TStartupState& State() {
  static auto* state = new TStartupState;
  return *state;
}

std::atomic<TFreezeThread*> gWatchdog{nullptr};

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
  TReportState& r = Report();
  r.RepeatedErrorTimes = std::make_unique<TStringList>();
  r.CustomDataList = std::make_unique<TStringList>();
  r.AttachedFilesList = std::make_unique<TStringList>();
  r.CustomWebFieldsList = std::make_unique<TStringList>();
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
  TReportState& r = Report();
  SetInternalErrorHandler(ReportInternalFailure);
  Report().PostActionRequested = 0;
  Report().ReportRunsInline = 0;
  Report().DialogPainted = 0;
  CallbacksSuppressed = 0;
  s.StartupFolder = GetCurrentDir();
  const uintptr_t own = ReporterModuleHandle();
  {
    const std::unique_ptr<TZuroriZodModuleInfo> probe = NewModuleInfo(own);
    if (!HasReporterData(*probe)) return;  // the reporter stays inert: the hooks pass everything on
  }
  MakeRegistriesAndLists(MainThreadID());
  CreateSharedBlock(own, 1, s.SharedBlock);
  if (s.SharedBlock.Data) s.SharedBlock.Data[0] = 0;
  s.ProcessStartTime = Now();
  Report().ReportCount = 0;
  ClearLastReporterError();
  gReportingEnabled = 1;
  SetCurrentException(nullptr, 0, false);
  r.LastReportedRaiseAddress = 0;
  if (!IsInsideIDE()) {
    StartExceptionThread();
    s.PreviousHooks = SetRuntimeHooks(ReporterHooks());
    InstallTerminateHandler(true);
    InstallFaultHandlers(true);
    s.HooksInstalled = true;
  }
  gReporterRunning = 1;
  if (!IsInsideIDE()) StartFreezeWatchdog();
  if (!IsInsideIDE() && LeakTrackerEnabled()) RegisterLeakCallbacks();
}

void ReporterFinalize() {
  if (!gReporterRunning.exchange(0)) return;
  TStartupState& s = State();
  {
    std::lock_guard general(GeneralLock());  // a report in progress finishes first
  }
  StopFreezeWatchdog();
  if (s.HooksInstalled) {
    InstallFaultHandlers(false);
    InstallTerminateHandler(false);
    SetRuntimeHooks(s.PreviousHooks);
    s.HooksInstalled = false;
  }
  StopExceptionThread();
  StopReporterHelper();
  TReportState& r = Report();
  r.CurrentCallStack.reset();
  r.RepeatedErrorTimes.reset();
  r.CustomDataList.reset();
  r.AttachedFilesList.reset();
  r.CustomWebFieldsList.reset();
  r.CurrentExceptionRecord = TZuroriZodExceptionRecord{};
  s.Threads.reset();
  s.Modules.reset();
  s.Processes.reset();
  s.ReportOptions.reset();
  DeleteSharedBlock(s.SharedBlock, true);
  DoneSharedOptions();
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

void InitializeReporterMainUnit() {
  RunGuardedSection(ReporterInitialize, "RepMain.Init");
  RunGuardedSection(ClearHandedOffArchives, "RepMain.HandOff");
  ReserveOutOfMemoryBlock();
}

void FinalizeReporterMainUnit() {
  RunGuardedSection(ReporterFinalize, "RepMain.Done");
  ReleaseOutOfMemoryBlock();
}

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

// ---- Freeze watchdog ----

bool TFreezeDetector::Feed(bool answered, bool reportActive, uint64_t nowMs) {
  if (!FStarted || answered || reportActive || FLimitMs < 0) {
    FStarted = true;
    FLastAnswerMs = nowMs;
    return false;
  }
  if (nowMs - FLastAnswerMs < static_cast<uint64_t>(FLimitMs)) return false;
  FLastAnswerMs = nowMs;
  return true;
}

namespace {

bool WindowAnswers(HWND window, uint32_t timeoutMs) {
  DWORD_PTR answer = 0;
  return SendMessageTimeout(window, WM_NULL, 0, 0, SMTO_BLOCK, timeoutMs, &answer) != 0;
}

}  // namespace

bool MainWindowAnswers(uint32_t timeoutMs) {
  HWND window = FindMainWindowOfProcess(GetCurrentProcessId());
  return window && WindowAnswers(window, timeoutMs);
}

namespace {

// A probe waits this long for the answer. Between answers the watchdog rests a second in one
// wait: every probe wakes the main thread, and a freeze is counted in seconds anyway.
constexpr uint32_t kProbeMs = 50;
constexpr uint32_t kPauseMs = 1000;

// The real clock and the real main window.
class TMainWindowProbe : public TFreezeProbe {
 public:
  uint64_t NowMs() override { return GetTickCount64(); }
  void SleepMs(uint32_t ms) override { FWake.WaitFor(ms); }
  void Wake() override { FWake.SetEvent(); }
  bool MainWindowAnswers(uint32_t timeoutMs, bool& windowFound) override {
    // The window found is asked again while it shows: a search walks every window of the process.
    if (!FWindow || !IsWindowVisible(FWindow)) FWindow = FindMainWindowOfProcess(GetCurrentProcessId());
    windowFound = FWindow != nullptr;
    return FWindow && WindowAnswers(FWindow, timeoutMs);
  }
  void ReportFreeze() override { ReportFrozenMainThread(); }

 private:
  TSimpleEvent FWake;
  HWND FWindow = nullptr;
};

}  // namespace

TFreezeThread::TFreezeThread(std::unique_ptr<TFreezeProbe> probe) : TThread(true), FProbe(std::move(probe)) {}

void TFreezeThread::Execute() {
  SetReporterThread(rtWatchdog, GetCurrentThreadId());
  TFreezeDetector detector(CurrentZuroriZodOptions().FreezeSeconds);
  while (!Terminated()) {
    bool found = false;
    const bool answered = FProbe->MainWindowAnswers(kProbeMs, found);
    // A report in progress holds the main thread as it means to: no cycle counts then.
    const bool reportActive = Report().ReportsInProgress.load() > 0;
    if (detector.Feed(answered || !found, reportActive, FProbe->NowMs())) FProbe->ReportFreeze();
    // A silent window is probed again at once: each silent probe has waited its timeout.
    if ((!found || answered) && !Terminated()) FProbe->SleepMs(kPauseMs);
  }
  SetReporterThread(rtWatchdog, 0);
}

void TFreezeThread::Stop() {
  Terminate();
  FProbe->Wake();
}

void StartFreezeWatchdog() {
  if (gWatchdog.load() || IsInsideIDE()) return;
  const TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  if (!options.FreezeDetection || !options.ReporterActive || options.FreezeSeconds <= 0) return;
  SetCreatingOwnThread(true);
  RegisteringWithoutDebugData = true;
  auto* watchdog = new TFreezeThread(std::make_unique<TMainWindowProbe>());
  RegisteringWithoutDebugData = false;
  SetCreatingOwnThread(false);
  watchdog->Start();
  gWatchdog = watchdog;
}

void StopFreezeWatchdog() {
  TFreezeThread* watchdog = gWatchdog.exchange(nullptr);
  if (!watchdog) return;
  watchdog->Stop();
  watchdog->WaitFor();
  delete watchdog;
}

bool FreezeWatchdogRunning() { return gWatchdog.load() != nullptr; }

void ReportFrozenMainThread() {
  const uint32_t main = MainThreadID();
  // Made before the main thread stops, which may hold the allocator's lock.
  auto stack = std::make_shared<std::vector<uint8_t>>(kMaxStackScanBytes);
  EFrozenApplication frozen(CurrentZuroriZodOptions().GetExpandedText(156));
  TContext context;
  if (!SuspendThread(main)) return;
  const bool read = GetThreadContext(main, context) && context.Rip && context.Rsp && context.Rsp < MainThreadStackTop();
  size_t size = 0;
  if (read) {
    size = std::min<size_t>(MainThreadStackTop() - context.Rsp, kMaxStackScanBytes);
    if (!CopyMemorySafely(reinterpret_cast<const void*>(context.Rsp), stack->data(), size)) size = 0;
  }
  if (!read) {
    ResumeThread(main);
    return;
  }
  stack->resize(size);
  TExceptNotifyParams params;
  params.Context = &context;
  params.StackBytes = stack;
  params.ThreadId = main;
  params.RaisingThreadRuns = false;
  // The spinning thread stays parked while its report is made, which it would otherwise
  // compete with for the processor; the report lets it go once the report is kept.
  params.RaisingThreadHeld = true;
  HandleReportedException(&frozen, context.Rip, false, 1, ReporterModuleHandle(), 0, params);
  // A report that did not run has not let it go.
  ResumeThread(main);
}

namespace {

bool WindowHasArea(HWND window) {
  RECT rect;
  return GetWindowRect(window, &rect) && rect.right - rect.left > 0 && rect.bottom - rect.top > 0;
}

bool HasApplicationClass(HWND window) { return GetClassName(window) == "TApplication"; }

bool LooksLikeMainWindow(HWND window) {
  if (!IsWindowVisible(window) || !WindowHasArea(window)) return false;
  auto ownerOf = [](HWND w) { return reinterpret_cast<HWND>(GetWindowLongPtr(w, GWL_HWNDPARENT)); };
  HWND owner = ownerOf(window);
  auto foreignOwner = [](HWND o) { return o && o != GetDesktopWindow() && !HasApplicationClass(o); };
  if (foreignOwner(owner) && (GetWindowLong(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) owner = ownerOf(owner);
  if (foreignOwner(owner)) return false;
  const LONG exStyle = GetWindowLong(window, GWL_EXSTYLE);
  return !((exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_APPWINDOW));
}

}  // namespace

HWND FindMainWindowOfProcess(uint32_t processId) {
  struct TSearch {
    uint32_t ProcessId;
    HWND Found;
  } search{processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.ProcessId || !LooksLikeMainWindow(window)) return TRUE;
        s.Found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

namespace {

// The options of the reporter's own module, once it is registered.
bool IsOwnOptions(const TZuroriZodModuleOptions* options) {
  const TZuroriZodModuleInfo* own = ModulesRegistry() ? ModulesRegistry()->Find(ReporterModuleHandle()) : nullptr;
  return own && own->Options.get() == options;
}

}  // namespace

void TZuroriZodModuleOptionsEx::SetReporterActive(uint8_t value) {
  const bool own = IsOwnOptions(this);
  if (!own || value == ReporterActive) return TZuroriZodModuleOptions::SetReporterActive(value);
  TZuroriZodModuleOptions::SetReporterActive(value);
  if (value && FreezeDetection)
    StartFreezeWatchdog();
  else
    StopFreezeWatchdog();
}

void TZuroriZodModuleOptionsEx::SetFreezeDetection(uint8_t value) {
  const bool own = IsOwnOptions(this);
  if (!own || value == FreezeDetection) return TZuroriZodModuleOptions::SetFreezeDetection(value);
  TZuroriZodModuleOptions::SetFreezeDetection(value);
  if (value && ReporterActive)
    StartFreezeWatchdog();
  else
    StopFreezeWatchdog();
}

// ---- Utilities ----

std::string OwnModuleFileName() { return GetModuleFileNameLong(ReporterModuleHandle()); }
bool IsModuleFileKnown(uintptr_t module) { return !GetModuleFileNameLong(module).empty(); }
std::string GetCommandLineText() { return GetCommandLine(); }
std::string GetTempFolder() { return GetTempDir(); }
std::string IfElseText(bool flag, const std::string& a, const std::string& b) { return flag ? a : b; }
std::string IfText(bool flag, const std::string& text) { return flag ? text : ""; }

std::string CollapseControlChars(const std::string& text) {
  std::string out;
  bool inRun = false;
  for (const char c : text) {
    const bool control = static_cast<unsigned char>(c) < 32;
    if (!control)
      out += c;
    else if (!inRun)
      out += ' ';
    inRun = control;
  }
  return out;
}

std::string FillToWidth(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

uintptr_t StackTopOfThread() { return GetThreadStackBounds().Top; }
uintptr_t StackLimitOfThread() { return GetThreadStackBounds().Limit; }

void CopyTextToClipboard(const std::string& text) {
  if (text.empty() || !OpenClipboard(nullptr)) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool handedOver = false;
  if (void* memory = block ? GlobalLock(block) : nullptr) {
    std::memcpy(memory, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    EmptyClipboard();
    handedOver = SetClipboardData(CF_TEXT, block) != nullptr;
  }
  if (block && !handedOver) GlobalFree(block);
  CloseClipboard();
}

void RestartOrTerminate(bool restart) {
  if (restart) ExecuteSelf(StartupFolder());
  ExitProcess(1);
}
