// The central handler and the report pipeline that the exception thread runs: the module's
// options, the filters, the call stacks, the bug id, the dialogs, the log and the delivery.
#include "reporter/RepMain/RepPipeline.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Pipes.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/User.h"
#include "reporter/RepHash.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain/RepAppKind.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepDelivery.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepHelper.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepScreenshot.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepThreads.h"
#include "reporter/RepMain/RepUtilities.h"
#include "reporter/RepMain/RepWebUpload.h"

namespace {

// What a report handed to the exception thread keeps of its raising thread.
struct TPipelineRequest {
  TExceptNotifyParams Params;
  TContext Context;
  TExceptionRecord Record;
};

// The messages a waiting main thread handles per pass.
constexpr int kPumpedPerCall = 11;

// What a report needs that no fault changes, made once the program has had the time to start:
// the helper, and the records of the loaded modules with their export tables and debug data,
// so that a report only looks up.
void PrepareForReports(const std::function<bool()>& requestWaits) {
  try {
    StartReporterHelper();
  } catch (...) {
    // reports then go without a helper
  }
  try {
    PrepareModuleRecords(requestWaits);
  } catch (...) {
    // a report registers what it needs itself
  }
}

// A report makes tens of thousands of small blocks (the symbols of the libraries its stacks
// name); the leak tracker's bookkeeping of each would cost a fault's report most of its time.
// The reporter frees them itself.
void ExceptionThreadStarts() { SetLeakTrackingOfThisThread(false); }

// The callbacks of a report go to its raising thread while its record is active.
bool ReportActive() { return ReportInProgress()->ActiveExceptionRecord.load() != nullptr; }

bool ReportCallbacksSuppressed() { return CallbacksSuppressed.load() != 0; }

// A handler may have stored the report in the log meanwhile, or changed the options through
// the shared block.
void AfterReportCallback() {
  TReport& report = *ReportInProgress();
  CheckDuplicateInLog(report, false);
  if (TZuroriZodModuleOptions* options = report.CurrentExceptionRecord.ModuleOptions) options->ReloadShared();
}

// The exception thread runs this pipeline's reports from the start, before any report is made.
[[maybe_unused]] const bool gExceptionThreadWorkSet = [] {
  TExceptionThreadWork work;
  work.Starts = ExceptionThreadStarts;
  work.Prepare = PrepareForReports;
  work.ReportActive = ReportActive;
  work.CallbacksSuppressed = ReportCallbacksSuppressed;
  work.AfterCallback = AfterReportCallback;
  SetExceptionThreadWork(work);
  return true;
}();

// Input is refused with a beep while a report runs; other messages keep the windows painted.
// False when pumping failed and is to stop.
bool PumpInputWhileWaiting(bool& quitDropped, int& quitCode) {
  try {
    MSG msg;
    for (int i = 0; i < kPumpedPerCall && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      const UINT m = msg.message;
      if ((m >= 0xA1 && m <= 0xA9) || (m >= 0x100 && m <= 0x102) || (m >= 0x104 && m <= 0x106) ||
          (m >= 0x201 && m <= 0x209)) {
        MessageBeep(0);
      } else if (m == WM_QUIT) {
        quitDropped = true;
        quitCode = static_cast<int>(msg.wParam);
      } else {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The thread predicates of the report: the main thread and threads with a thread object are
// the class library's, any other is a system thread.
bool IsClassLibraryThread(const TThreadEntry& entry) {
  return entry.ThreadId == MainThreadID() || entry.ThreadObject != nullptr;
}

bool ShowThreadStack(const TThreadEntry& entry, const TZuroriZodModuleOptions& options) {
  const bool library = IsClassLibraryThread(entry);
  return ((!library && (options.StackFlags & 8)) || (library && (options.StackFlags & 4))) &&
         entry.ThreadId != MainThreadID();
}

bool FreezeThreadDuringReport(const TThreadEntry& entry, const TZuroriZodModuleOptions& options) {
  const uint16_t flags = options.BehaviourFlags;
  if (!IsClassLibraryThread(entry)) return (flags & 4) != 0;
  return (flags & 1) && (!(flags & 2) || entry.ThreadId != MainThreadID());
}

// The other threads held still for the report. They are parked once and all at once (each
// waits to be scheduled, and those waits overlap): those whose stacks the report shows, and
// those it freezes, before the stacks are read. Those held only for their stacks go on once
// the stacks are copied; the frozen ones at the report's end. A raising thread that the caller
// parked (a frozen main thread) is handed over and goes on once the report is kept.
class THeldThreads {
 public:
  // windowsShown: the report shows windows or a send progress box, which the main thread runs.
  void Hold(TZuroriZodThreadsList& snapshot, uint32_t raisingThread, bool freeze, bool windowsShown) {
    std::vector<uint32_t> ids;
    std::vector<bool> frozen;
    for (int32_t i = 0; i < snapshot.Count(); ++i) {
      const TThreadEntry& entry = snapshot.Items(i);
      const uint32_t id = entry.ThreadId;
      if (id == 0 || id == raisingThread || id == GetCurrentThreadId()) continue;
      const bool shown = ShowThreadStack(entry, ReportOptions());
      const bool freezes = freeze && IsFrozenDuringReport(entry, windowsShown);
      if (!shown && !freezes) continue;
      ids.push_back(id);
      frozen.push_back(freezes);
    }
    if (ids.empty()) return;
    TZuroriZodThreadsList* registry = ThreadsRegistry();
    registry->BeginWrite();
    const std::vector<bool> parked = SuspendThreads(ids);
    registry->EndWrite();
    for (size_t i = 0; i < ids.size(); ++i)
      if (parked[i]) FThreads.push_back({ids[i], frozen[i]});
  }
  // A thread parked by the caller, resumed by ReleaseRaising or at the end.
  void Adopt(uint32_t id) { FRaising = id; }
  bool Holds(uint32_t id) const {
    return std::any_of(FThreads.begin(), FThreads.end(), [id](const THeld& held) { return held.Id == id; });
  }
  void ReleaseCaptured() {
    Release([](const THeld& held) { return !held.Frozen; });
  }
  void ReleaseRaising() {
    if (FRaising) ResumeThread(std::exchange(FRaising, 0u));
  }
  void Resume() {
    ReleaseRaising();
    Release([](const THeld&) { return true; });
  }
  ~THeldThreads() { Resume(); }

 private:
  struct THeld {
    uint32_t Id;
    bool Frozen;
  };
  static bool IsFrozenDuringReport(const TThreadEntry& entry, bool windowsShown) {
    const uint32_t id = entry.ThreadId;
    if (IsReporterThread(id)) return false;
    // The main thread runs the window system that shows the reporter's windows.
    if (id == MainThreadID() && windowsShown) return false;
    return FreezeThreadDuringReport(entry, ReportOptions());
  }
  template <typename Which>
  void Release(Which which) {
    if (FThreads.empty()) return;
    TZuroriZodThreadsList* registry = ThreadsRegistry();
    registry->BeginWrite();
    std::erase_if(FThreads, [&](const THeld& held) {
      if (!which(held)) return false;
      ResumeThread(held.Id);
      return true;
    });
    registry->EndWrite();
  }
  std::vector<THeld> FThreads;
  uint32_t FRaising = 0;
};

// Another thread's registers and stack, copied while it is held into a buffer made before.
struct TThreadCapture {
  const TThreadEntry* Entry = nullptr;
  TContext Context;
  std::vector<uint8_t> Stack;
};

void CaptureOtherThreads(TZuroriZodThreadsList& snapshot, uint32_t raisingThread, TZuroriZodStackList& list,
                         const THeldThreads& held) {
  std::vector<TThreadCapture> captures;
  for (int32_t i = 0; i < snapshot.Count(); ++i) {
    const TThreadEntry& entry = snapshot.Items(i);
    if (entry.ThreadId == 0 || entry.ThreadId == raisingThread || !ShowThreadStack(entry, ReportOptions())) continue;
    TThreadCapture capture;
    capture.Entry = &entry;
    capture.Stack.resize(kMaxStackScanBytes);
    captures.push_back(std::move(capture));
  }
  for (TThreadCapture& capture : captures) {
    if (!held.Holds(capture.Entry->ThreadId) || !GetThreadContext(capture.Entry->ThreadId, capture.Context) ||
        !capture.Context.Rip || !capture.Context.Rsp || capture.Context.Rsp >= capture.Entry->StackTop) {
      capture.Stack.clear();
      continue;
    }
    size_t size = std::min<size_t>(capture.Entry->StackTop - capture.Context.Rsp, kMaxStackScanBytes);
    if (!CopyMemorySafely(reinterpret_cast<const void*>(capture.Context.Rsp), capture.Stack.data(), size)) size = 0;
    capture.Stack.resize(size);
  }
  for (const TThreadCapture& capture : captures) {
    if (capture.Stack.empty()) continue;
    TStackScan scan;
    scan.StackStart = reinterpret_cast<uintptr_t>(capture.Stack.data());
    scan.StackTop = scan.StackStart + capture.Stack.size();
    scan.ThreadId = capture.Entry->ThreadId;
    ScanStackForReturnAddresses(list, scan);
    if (!capture.Entry->CallerStackCopy.empty()) {
      scan.StackStart = reinterpret_cast<uintptr_t>(capture.Entry->CallerStackCopy.data());
      scan.StackTop = scan.StackStart + capture.Entry->CallerStackCopy.size();
      scan.ThreadId = capture.Entry->CallerThreadId;
      scan.LiveStack = 0;
      ScanStackForReturnAddresses(list, scan);
    }
  }
}

// The module whose options the report uses: the one holding the address, else the given
// one, else the fallback; with BehaviourFlags bit 3, the fallback (the program) when it has
// reporter data.
TZuroriZodModuleInfo* ChooseReportModule(TReport& r, uintptr_t address, uintptr_t module, uintptr_t fallback) {
  auto withData = [](TZuroriZodModuleInfo* info) { return info && info->DebugData; };
  r.PipelineStep = 101;
  TZuroriZodModuleInfo* info = address ? GetModuleInfoOfAddress(address) : nullptr;
  if (!withData(info)) {
    r.PipelineStep = 102;
    info = GetModuleInfo(module);
  }
  TZuroriZodModuleInfo* fallbackInfo = fallback ? GetModuleInfo(fallback) : nullptr;
  if (!info || (!withData(info) && fallbackInfo)) {
    r.PipelineStep = 103;
    if (fallbackInfo) info = fallbackInfo;
  }
  return info;
}

// The action of the filter that matched: handler mode, action mode and the dialog.
struct TFilterChoice {
  uint8_t HandlerMode = 2, ActionMode = 0;
};

TFilterChoice ApplyFilters(TReport& r, const TCheckedObject& object, uint8_t handlerInfo,
                           const TExceptNotifyParams& params) {
  TFilterChoice choice;
  r.FilterMessageText.clear();
  r.DialogKindInUse = ReportOptions().DialogKind;
  r.FilterChoseDialog = 0;
  if (handlerInfo == 2 || !ReportOptions().HandlingEnabled) return choice;
  const int32_t index = MatchFilter(object, ReportOptions(), params.Handled != 0);
  r.PipelineStep = 201;
  if (index < 0) return choice;
  const TZuroriZodExceptionFilter& filter = ReportOptions().Filters().Items(index);
  choice.ActionMode = filter.ActionMode;
  choice.HandlerMode = filter.HandlerMode;
  // Dialog modes 2 to 4 name the message box, the classic and the detailed dialog.
  r.DialogKindInUse = filter.DialogMode == 0   ? 0
                      : filter.DialogMode == 1 ? ReportOptions().DialogKind
                                               : static_cast<uint8_t>(std::min<int>(filter.DialogMode - 1, 3));
  r.FilterChoseDialog = 1;
  const std::string text = ExpandVariables(filter.MessageText);
  if (!text.empty()) r.FilterMessageText = text;
  return choice;
}

// The raising thread's own creation stack, and then the other threads.
void CollectCallStacks(TReport& r, const TCheckedObject& object, uintptr_t address, TExceptNotifyParams& params,
                       TZuroriZodThreadsList& snapshot, const THeldThreads& held) {
  r.CurrentCallStack.reset();
  if (params.CallStack) {
    r.CurrentCallStack = std::make_unique<TZuroriZodStackList>();
    for (int32_t i = 0; i < params.CallStack->Count(); ++i)
      r.CurrentCallStack->Add(std::make_unique<TCallStackItem>(params.CallStack->Items(i)));
  } else {
    TStackScan scan;
    scan.Address = address;
    scan.StackStart = params.StackPointer;
    scan.StackTop = params.StackTop;
    scan.ThreadId = params.ThreadId;
    r.CurrentCallStack = BuildCallStack(scan);
  }
  r.ExceptionId = ComputeBugId(ApplicationNameText() + ExceptionModuleText(address) + ExceptionTypeText(object),
                               *r.CurrentCallStack);
  if (const int32_t index = snapshot.IndexOfThreadId(params.ThreadId); index >= 0) {
    const TThreadEntry& entry = snapshot.Items(index);
    if (!entry.CallerStackCopy.empty()) {
      TStackScan scan;
      scan.StackStart = reinterpret_cast<uintptr_t>(entry.CallerStackCopy.data());
      scan.StackTop = scan.StackStart + entry.CallerStackCopy.size();
      scan.ThreadId = entry.CallerThreadId;
      scan.LiveStack = 0;
      ScanStackForReturnAddresses(*r.CurrentCallStack, scan);
    }
  }
  CaptureOtherThreads(snapshot, params.ThreadId, *r.CurrentCallStack, held);
}

// The raising thread's callbacks: the main window brought back from its minimized state.
void RestoreMainWindow() {
  HWND window = FindMainWindowOfProcess(GetCurrentProcessId());
  if (!window || !IsIconic(window)) return;
  PostMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  MSG msg;
  if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
}

}  // namespace

// ---- Central handler ----

uint8_t HandleReportedException(const TCheckedObject& object, uintptr_t address, bool isLanguageRaise, uint8_t kind,
                                uintptr_t module, uint8_t handlerInfo, TExceptNotifyParams params) {
  if (!IsReporterRunning() || object.InheritsFrom("EAbort")) return 1;
  // The freeze watchdog, a library's start and the leak report run their reports here, in
  // threads whose blocks the tracker counts: what a report keeps is still not the program's.
  const TUntrackedScope reporterOwn;
  ReleaseOutOfMemoryBlock();
  struct TTakeReserveAgain {
    ~TTakeReserveAgain() { ReserveOutOfMemoryBlock(); }
  } reserveAgain;
  const uint16_t previous = ReportOptions().BehaviourFlags;
  bool pump = !(object.InheritsFrom("EStackOverflow") || ((previous & 1) && !(previous & 2)));
  const TReportLock general;
  ++ReportHistory().ReportsInProgress;
  struct TDone {
    ~TDone() { --ReportHistory().ReportsInProgress; }
  } done;
  TRaiseState& raise = ThreadRaiseState();
  if (raise.InCentralHandler) return 0;
  raise.InCentralHandler = 1;
  struct TLeave {
    TRaiseState& Raise;
    ~TLeave() { Raise.InCentralHandler = 0; }
  } leave{raise};
  if (IsIgnoredSafeCallException(object)) return 0;
  if (!CurrentZuroriZodOptions().ReporterActive) return 1;
  // This fault's report: every stage is handed it.
  const TReportInProgress inProgress;
  TReport& report = inProgress.Report();
  const uint32_t self = GetCurrentThreadId();
  if (!params.ThreadId) params.ThreadId = IsWatchdogThread(self) ? MainThreadID() : self;
  params.FocusClass = GetFocusedControlClass();
  params.FocusText = GetFocusedControlText();
  if (!params.Handled) RecordLastReported(object, address);
  uint8_t result = 1;
  // A library inside its own start or end runs under the loader's lock, which the exception
  // thread would wait for: its report runs here.
  const bool libraryPhase = IsDllModule(ReporterModuleHandle()) && (UnitsInitializing() || UnitsFinalizing());
  if (object.InheritsFrom("EMemoryLeak") || IsReporterThread(self) || !ExceptionThreadRuns() || libraryPhase) {
    report.ReportRunsInline = 1;
    const TInlineReport inlineReport;
    if (!params.StackPointer && !params.StackBytes) params.StackPointer = raise.RaiseStackPointer;
    if (params.StackBytes) {
      params.StackPointer = reinterpret_cast<uintptr_t>(params.StackBytes->data());
      params.StackTop = params.StackPointer + params.StackBytes->size();
    }
    if (!params.StackTop) params.StackTop = GetThreadStackBounds().Top;
    result = RunReportPipeline(report, object, address, isLanguageRaise, handlerInfo, module, kind, params);
    ClearCurrentException(report);
  } else {
    report.ReportRunsInline = 0;
    // Shared with the exception thread: a report given up outlives this frame.
    const auto request = std::make_shared<TPipelineRequest>();
    // What the caller left open comes from the raising thread.
    request->Context = params.Context ? *params.Context : raise.RaiseContext;
    request->Record = params.OsExceptionRecord ? *params.OsExceptionRecord : raise.RaiseExceptionRecord;
    request->Params = std::move(params);
    TExceptNotifyParams& p = request->Params;
    p.Context = request->Context.ContextFlags ? &request->Context : nullptr;
    p.OsExceptionRecord = request->Record.ExceptionCode ? &request->Record : nullptr;
    if (p.StackBytes) {
      p.StackPointer = reinterpret_cast<uintptr_t>(p.StackBytes->data());
      p.StackTop = p.StackPointer + p.StackBytes->size();
    }
    if (!p.StackPointer) p.StackPointer = raise.RaiseStackPointer;
    if (!p.StackTop) p.StackTop = GetThreadStackBounds().Top;
    // The run keeps its report: a report given up outlives this frame too.
    auto run = [request, shared = inProgress.Shared(), object, address, isLanguageRaise, handlerInfo, module, kind] {
      return RunReportPipeline(*shared, object, address, isLanguageRaise, handlerInfo, module, kind, request->Params);
    };
    bool quitDropped = false;
    int quitCode = 0;
    // The main thread keeps the window system going for the reporter's windows of other
    // threads on every pass, also before a dialog painted and once pumping failed.
    auto serve = [&] {
      if (self != MainThreadID()) return;
      ServiceWindowSystem();
      if (pump && report.DialogPainted.load()) pump = PumpInputWhileWaiting(quitDropped, quitCode);
    };
    if (!RunOnExceptionThread(std::move(run), p.RaisingThreadRuns, serve, result)) return 1;
    // The program asked to end while the report ran: it still does.
    if (quitDropped) PostQuitMessage(quitCode);
    ClearCurrentException(report);
  }
  if (handlerInfo == 1) TagSafeCallException(object);
  return result;
}

void ClearCurrentException(TReport& report) {
  SetCurrentException(nullptr, 0, false);
  TRaiseState& raise = ThreadRaiseState();
  raise.RaiseStackPointer = 0;
  raise.RaiseContext.ContextFlags = 0;
  raise.RaiseExceptionRecord = TExceptionRecord{};
  report.ActiveExceptionRecord = nullptr;
}

// ---- Report pipeline ----

namespace {

// The report's record and the options in force: those of the module the exception belongs to.
void TakeReportOptions(TReport& r, const TCheckedObject& object, uintptr_t address, uintptr_t module,
                       const TExceptNotifyParams& params) {
  if (address) ReportHistory().LastReportedRaiseAddress = address;
  RefreshModuleInfo();
  const uintptr_t fallback = module == ReporterModuleHandle() ? MainModuleHandle() : ReporterModuleHandle();
  r.CurrentExceptionRecord = TZuroriZodExceptionRecord{};
  r.CurrentExceptionRecord.ExceptionAddress = address;
  r.CurrentExceptionRecord.ExceptionObject = object.Get();
  r.CurrentExceptionRecord.ThreadId = params.ThreadId;
  TZuroriZodModuleInfo* info = ChooseReportModule(r, address, module, fallback);
  if (info && info->Options) {
    info->Options->ReloadShared();
    ReportOptions().Assign(info->Options.get());
    ReportOptions().OwnerModuleName = info->Name;
    ReportOptions().OwnerModule = info->Handle;
  }
  ReportOptions().ReproduceNotes.clear();
  r.PipelineStep = 104;
  if (IsInsideIDE()) {
    ReportOptions().DialogFlags &= static_cast<uint16_t>(~(1u << 6));
    ReportOptions().Texts[26] = "The IDE has raised an exception.\r\n ";
    ReportOptions().Texts[27] = "Restart the IDE";
  }
}

// The exception record the events see and the report's text; true when the report's windows
// are the helper's (no thread runs the window system).
bool ComposeReportRecord(TReport& r, const TExceptNotifyParams& params) {
  r.PipelineStep = 6;
  r.ReporterHandles = 1;
  if (ReportOptions().LogFlags & 0x10) {
    RefreshModuleList();
    RefreshProcessList();
  }
  r.PipelineStep = 7;
  TZuroriZodExceptionRecord& record = r.CurrentExceptionRecord;
  record.CallStack = r.CurrentCallStack.get();
  record.ModuleOptions = &ReportOptions();
  record.OsExceptionRecord = params.OsExceptionRecord;
  record.OsContext = params.Context;
  r.PipelineStep = 702;
  r.FocusClassText = params.FocusClass;
  r.FocusText = params.FocusText;
  r.RaiseStackPointer = params.StackBytes ? 0 : params.StackPointer;
  BuildBugReportText(r);
  record.ReportText = r.BugReportText;
  r.PipelineStep = 703;
  record.Modules = ModulesRegistry();
  r.PipelineStep = 704;
  r.ActiveExceptionRecord = &record;
  r.KeptInLog = 0;
  CheckDuplicateInLog(r, true);
  r.NoWindowSystem = !params.RaisingThreadRuns && params.ThreadId == MainThreadID();
  const bool viaHelper = r.NoWindowSystem != 0;
  r.PipelineStep = 705;
  ClearLastReporterError();
  r.PipelineStep = 706;
  SetReportEnvironmentVariables(r);
  return viaHelper;
}

// The program's main window comes back for a report the user will see; the exception events run.
void AnnounceReport(TReport& r, uint8_t kind, const TExceptNotifyParams& params) {
  const bool interactiveKind = kind == 1 || (kind == 0 && IsInteractiveApp());
  const TZuroriZodModuleOptions& options = ReportOptions();
  if (params.RaisingThreadRuns && interactiveKind &&
      ((ReportIsToBeSent(r) && (options.SendFlags & 0x11)) || options.DialogKind != 0))
    RunInRaisingThread(RestoreMainWindow);
  RunInRaisingThread([&] { DispatchExceptionNotify(r, params.Handled != 0); });
}

// The time of this error among the repeated ones, and the program's custom data as a section.
void RecordRepeatAndCustomData(TReport& r) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  if (options.RepeatedErrorAction != 0) {
    TStrings& times = *ReportHistory().RepeatedErrorTimes;
    times.Add(DateTimeToStr(Now()));
    while (times.Count() > options.RepeatedErrorCount) times.Delete(0);
  }
  r.CustomDataList->Clear();
  RunInRaisingThread([&r] { DispatchCustomDataRequest(r); });
  if (r.CustomDataList->Count() > 0 && (options.ReportFieldMask[5] & 0x80))
    InsertCustomFields(r, 7, options.GetExpandedText(91), r.CustomDataList.get());
}

// The report is kept before any window is tried: whatever the dialogs or the delivery meet, it
// survives. The user's answers reach its entry afterwards; returns the text stored.
std::string KeepReportInLog(TReport& r) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  if (options.LogFlags & 4) {
    // A log of another version of the program starts afresh.
    const std::string name = ReportLogFileName();
    TLogFile log(name, true);
    const std::string version = log.ReadField("1.3", log.ReportCount() - 1);
    if (!version.empty() && version != MainModuleVersionText()) DeleteFile(log.FileName());
  }
  if (options.WriteLogFile) SaveLogFile(r);
  return r.BugReportText;
}

// The dialog of the report's kind between the action events, then the reproduce-steps box.
void ShowReportWindows(TReport& r, bool viaHelper) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  r.PipelineStep = 11;
  if (!r.FilterChoseDialog) r.DialogKindInUse = options.DialogKind;
  ReporterDialogs().DialogWorkArea = WorkAreaOfActiveWindow();
  r.SendChosen = options.MailMethod != 0 || options.WebMethod != 0;
  r.AttachScreenshotChosen = (options.SendFlags & 0x10) != 0;
  bool askReproduce = false;
  if (r.DialogKindInUse != 0) {
    r.PipelineStep = 12;
    r.ActionAllowed = 1;
    ClearLastReporterError();
    bool execute = true;
    RunInRaisingThread([&] { DispatchActionNotify(r, 0, execute); });
    r.ActionAllowed = execute;
    r.ReportDialogCancelled = 0;
    if (r.ActionAllowed) {
      r.PipelineStep = 13;
      askReproduce = r.DialogKindInUse == 3;
      if (viaHelper)
        HelperDialogLoop(r);
      else
        RunDialogLoop(r);
    }
    r.PipelineStep = 14;
    bool after = true;
    RunInRaisingThread([&] { DispatchActionNotify(r, 1, after); });
    r.ActionAllowed = 1;
  }
  if (askReproduce) {
    if (viaHelper)
      HelperAskReproduceSteps(r);
    else
      AskReproduceSteps(r);
  }
}

// The screenshot's file, the clipboard and the sending, or all of it handed to the helper;
// returns whether the report is sent. A tracker files the exception's type and message as the
// report's header shows them (the system's record makes a fault's message).
bool DeliverReport(TReport& r, const TCheckedObject& object, const TExceptionRecord* osRecord, bool viaHelper,
                   std::string& helperScreenshot) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  if (ReportIsToBeSent(r)) {
    // Delivery attaches it from here and deletes it at the end.
    const std::string screenshot = ScreenshotFileName();
    DeliveryFiles().Screenshot = SaveScreenshotFile(screenshot) ? screenshot : "";
  }
  ReleaseScreenshot();
  const bool send = ReportIsToBeSent(r);
  r.PipelineStep = 16;
  if (send) KeepTrackerTexts(ExceptionTypeText(object), ExceptionMessageText(object, osRecord));
  if (viaHelper) {
    // The helper copies, delivers and deletes the picture; this process only hands over.
    helperScreenshot = std::exchange(DeliveryFiles().Screenshot, std::string());
    CheckAutoCrash(r);
  } else {
    if (r.CopyToClipboardChosen) CopyTextToClipboard(r.BugReportText);
    if (send) StartSendReport(r);
    if (!send || !(options.SendFlags & 0x80)) CheckAutoCrash(r);
  }
  return send;
}

// The report the reporter handles: counted, stored, shown and delivered; returns whether it is
// sent. A raising thread held for the report goes on once the report is kept.
bool HandleReport(TReport& r, const TCheckedObject& object, const TExceptionRecord* osRecord, bool viaHelper,
                  std::string& helperScreenshot, THeldThreads& held) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  RecordRepeatAndCustomData(r);
  r.PipelineStep = 9;
  ++ReportHistory().ReportCount;
  r.PipelineStep = 10;
  const Exception* exception = object.AsException();
  r.LastMessageText = PrintableText(exception ? exception->Message() : "");
  r.PipelineStep = 15;
  const std::string logged = KeepReportInLog(r);
  held.ReleaseRaising();
  // A picture that no delivery could attach is not taken: on a large screen it costs a good
  // part of the time before the dialog shows.
  if ((options.MailMethod != 0 || options.WebMethod != 0) && (options.SendFlags & 0x10)) TakeScreenshot();
  ShowReportWindows(r, viaHelper);
  AddReproduceNotes(r);
  if (options.WriteLogFile) UpdateLoggedReport(r, logged);
  return DeliverReport(r, object, osRecord, viaHelper, helperScreenshot);
}

}  // namespace

uint8_t RunReportPipeline(TReport& r, const TCheckedObject& object, uintptr_t address, bool isLanguageRaise,
                          uint8_t handlerInfo, uintptr_t module, uint8_t kind, TExceptNotifyParams& params) {
  (void)isLanguageRaise;
  uint8_t result = 0;
  r.ReportStartTime = Now();
  r.ReportedObject = object;
  r.PipelineStep = 1;
  THeldThreads frozen;
  if (params.RaisingThreadHeld) frozen.Adopt(params.ThreadId);
  std::unique_ptr<TZuroriZodThreadsList> snapshot;
  try {
    snapshot = std::make_unique<TZuroriZodThreadsList>(ThreadsRegistry());
    TakeReportOptions(r, object, address, module, params);
    r.PipelineStep = 2;
    const TFilterChoice choice = ApplyFilters(r, object, handlerInfo, params);
    bool send = ReportIsToBeSent(r);
    // Without a thread to run the window system, the report's windows are the helper's.
    bool viaHelper = false;
    std::string helperScreenshot;
    r.PipelineStep = 3;
    if (choice.HandlerMode == 2) {
      r.PipelineStep = 4;
      const bool onlyProcedure = handlerInfo == 2;
      frozen.Hold(*snapshot, params.ThreadId, !onlyProcedure,
                  r.DialogKindInUse != 0 || (ReportOptions().SendFlags & 1));
      CollectCallStacks(r, object, address, params, *snapshot, frozen);
      frozen.ReleaseCaptured();
      r.PipelineStep = 5;
      if (!onlyProcedure) {
        viaHelper = ComposeReportRecord(r, params);
        AnnounceReport(r, kind, params);
        r.PipelineStep = 8;
        if (r.ReporterHandles)
          send = HandleReport(r, object, params.OsExceptionRecord, viaHelper, helperScreenshot, frozen);
        if (!r.ReporterHandles) result = 1;
        frozen.Resume();
        r.PipelineStep = 17;
        if (viaHelper || !send || !(ReportOptions().SendFlags & 0x80)) r.CurrentCallStack.reset();
        if (!ReportHistory().PostActionRequested.load()) {
          if (choice.ActionMode == 1) RequestCloseAction(1, r);
          if (choice.ActionMode == 2) RequestCloseAction(2, r);
        }
      }
      if (ReportOptions().BehaviourFlags & 0x80) result = 1;
    }
    if (choice.HandlerMode == 1) result = 1;
    r.PipelineStep = 18;
    if (viaHelper) {
      frozen.Resume();
      EndReportWithHelper(r, send, params.EndsAfterReport, helperScreenshot);
    } else if (handlerInfo != 2 && (!send || !(ReportOptions().SendFlags & 0x80)) &&
               ReportHistory().PostActionRequested.load()) {
      frozen.Resume();
      RestartOrTerminate(ReportOptions().TerminateButtonAction == 2);
    }
  } catch (const TReportAbandoned&) {
    // nobody waits for this report any more
  } catch (...) {
    ReportInternalFailure(std::to_string(r.PipelineStep.load()));
  }
  frozen.Resume();
  return result;
}

// ---- Pieces of the pipeline ----

void TagSafeCallException(const TCheckedObject& object) {
  Exception* exception = object.AsException();
  if (exception && exception->Message().find("[SafeCall Exception]: ") == std::string::npos)
    exception->SetMessage("[SafeCall Exception]: " + exception->Message());
}

bool IsIgnoredSafeCallException(const TCheckedObject& object) {
  if (CurrentZuroriZodOptions().BehaviourFlags & (1u << 6)) return false;
  const Exception* exception = object.AsException();
  return exception && exception->Message().starts_with("[SafeCall Exception]: ");
}

std::string GetFocusedControlClass() {
  HWND focus = GetFocus();
  RememberScreenshotFocus(focus, GetCursor());
  return focus ? GetClassName(focus).substr(0, 255) : "";
}

std::string GetFocusedControlText() {
  HWND focus = GetFocus();
  if (!focus) return "";
  const std::string className = UpperCase(Trim(GetClassName(focus)));
  const LONG style = GetWindowLong(focus, GWL_STYLE);
  const bool edit = className.find("EDIT") != std::string::npos;
  if ((edit || className.find("MEMO") != std::string::npos) && (style & 4)) return "";
  // Read without a message: the window's thread may be the one that froze.
  std::string text = InternalGetWindowText(focus).substr(0, 255);
  if (edit && (style & 0x20)) std::fill(text.begin(), text.end(), '*');
  return text;
}

void SetReportEnvironmentVariables(const TReport& r) {
  auto setModule = [](const std::string& prefix, const TZuroriZodModuleInfo* info) {
    if (!info) return;
    SetEnvironmentVariable("_" + prefix + "ModuleName", ExtractFileName(info->Name));
    SetEnvironmentVariable("_" + prefix + "ModuleDesc", info->Description);
    SetEnvironmentVariable("_" + prefix + "ModuleVer", info->Version);
  };
  setModule("Main", GetModuleInfo(MainModuleHandle()));
  setModule("Except", GetModuleInfoOfAddress(r.CurrentExceptionRecord.ExceptionAddress));
  const Exception* exception = r.RecordObject().AsException();
  std::string message = exception ? exception->Message() : "Unknown error message.";
  if (exception && !message.ends_with(".")) message += ".";
  SetEnvironmentVariable("_ExceptMsg", message);
  SetEnvironmentVariable("_BugReport", r.BugReportText);
  SetEnvironmentVariable("_LineBreak", "\r\n");
}

bool ReportIsToBeSent(const TReport& report) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  if (options.MailMethod == 0 && options.WebMethod == 0) return false;
  if (report.AlreadyLogged) return false;  // sent when it was first kept
  return !(report.SendChosen == 0 && options.DialogKind != 0);
}

void SetFilterMessage(TReport& report, const std::string& text) { report.FilterMessageText = text; }

std::string GetReportMessage(const TReport& report) { return ReportMessageText(report); }

// ---- Exception manager ----

uint8_t ExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uintptr_t module) {
  const TReportLock general;
  // A library's copy hands the exception to the main module's, which reports for the process.
  if (uint8_t forwarded = 1; ForwardExceptionManager(object, address, kind, forwarded)) return forwarded;
  if (!IsReportingEnabled() || !IsThreadNotExcluded(GetCurrentThreadId())) return 1;
  // The object is checked here once; in place of one that is no object stands the module's
  // own last raise. An abort is never reported.
  TCheckedObject checked(object);
  if (!checked) {
    checked = TCheckedObject(RecordedException());
    address = LastRecordedAddress();
  }
  if (!checked.Reportable()) return 1;
  TExceptNotifyParams params;
  params.StackBytes = TakeStackCopy(GetCurrentThreadId(), address);
  // Without the copy of its raise only the present stack remains.
  if (!params.StackBytes) params.StackPointer = CallerStackPosition();
  // The raising module knows whether its last raise was the language's.
  bool isLanguageRaise = RecordedIsLanguageRaise();
  AskLastNativeException(address, isLanguageRaise);
  return HandleReportedException(checked, address, isLanguageRaise, kind, module, 0, params);
}

bool IsNewHandledException(const TCheckedObject& object, uintptr_t address) {
  if (!(CurrentZuroriZodOptions().BehaviourFlags & (1u << 8)) || !IsReportingEnabled() ||
      !IsThreadNotExcluded(GetCurrentThreadId()))
    return false;
  return object.ClassName().substr(0, 64) != ThreadRaiseState().LastReportedClassName ||
         address != ThreadRaiseState().LastReportedAddress;
}

// ---- The bug id ----

std::string ComputeBugId(const std::string& texts, const TZuroriZodStackList& stack) {
  std::string text = texts;
  if (stack.Count() > 0) {
    const uint32_t thread = stack.Items(0).ThreadId;
    for (int32_t i = 0; i < stack.Count(); ++i) {
      const TCallStackItem& item = stack.Items(i);
      if (item.DetailLevel == 4 && item.ThreadId == thread)
        text += item.UnitName + item.ClassName + item.ProcedureName + std::to_string(item.Line);
    }
  }
  return UpperCase(IntToHex(Crc16OfString(text), 4));
}

std::string PrintableText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u != '\r' && u != '\n' && u < 32) c = ' ';
  }
  return out;
}
