// The freeze watchdog: a thread that asks the main window for an answer and, when it stays silent
// for the configured time, reports the main thread's stack as an EFrozenApplication.
#include "reporter/RepMain/RepFreeze.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/Faults.h"
#include "platform/runtime/Processes.h"
#include "platform/user/User.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepUtilities.h"

// ---- Freeze watchdog ----

namespace {

std::atomic<TFreezeThread*> gWatchdog{nullptr};

}  // namespace

bool TFreezeDetector::Feed(bool answered, uint32_t probeMs) {
  if (answered || FLimitMs < 0) {
    FSilenceMs = 0;
    return false;
  }
  FSilenceMs += probeMs;
  if (FSilenceMs < FLimitMs) return false;
  FSilenceMs = 0;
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

// A probe waits this long for the answer; after an answer the watchdog rests six such steps,
// each ended early by a stop.
constexpr uint32_t kProbeMs = 50;
constexpr int kRestSteps = 6;

// The real clock and the real main window.
class TMainWindowProbe : public TFreezeProbe {
 public:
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
    if (!found) {
      // A main window still to come: waited for without counting.
      if (!Terminated()) FProbe->SleepMs(kProbeMs);
      continue;
    }
    // A report in progress holds the main thread as it means to: no probe counts then.
    const bool reportActive = ReportHistory().ReportsInProgress.load() > 0;
    if (detector.Feed(answered || reportActive, kProbeMs)) {
      FProbe->ReportFreeze();
      // A program that stays frozen is reported again after another period.
      detector = TFreezeDetector(CurrentZuroriZodOptions().FreezeSeconds);
    }
    // A silent window is probed again at once: each silent probe has waited its timeout.
    if (answered)
      for (int step = 0; step < kRestSteps && !Terminated(); ++step) FProbe->SleepMs(kProbeMs);
  }
  SetReporterThread(rtWatchdog, 0);
}

void TFreezeThread::Stop() {
  Terminate();
  FProbe->Wake();
}

void StartFreezeWatchdog() {
  const TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  // The main program's watchdog serves a library that takes the program's options.
  if (ForwardToMainModule() && (options.BehaviourFlags & 8)) return;
  if (gWatchdog.load() || IsInsideIDE()) return;
  if (!options.FreezeDetection || !options.ReporterActive || options.FreezeSeconds <= 0) return;
  TFreezeThread* watchdog = nullptr;
  {
    const TCreatingOwnThread own;
    RegisteringWithoutDebugData = true;
    watchdog = new TFreezeThread(std::make_unique<TMainWindowProbe>());
    RegisteringWithoutDebugData = false;
  }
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
  HandleReportedException(TCheckedObject(&frozen), context.Rip, false, 1, ReporterModuleHandle(), 0, params);
  // A report that did not run has not let it go.
  ResumeThread(main);
}
