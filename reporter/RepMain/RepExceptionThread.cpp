#include "reporter/RepMain/RepExceptionThread.h"

#include <atomic>
#include <memory>
#include <utility>

#include "platform/runtime/Object.h"
#include "platform/runtime/Pipes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/Threads.h"
#include "platform/user/User.h"

namespace {

// What the faulting thread hears: its report is done.
constexpr uint8_t kFaultDone = 'd';
// How often a faulting thread looks whether its report still shows signs of life.
constexpr uint32_t kFaultLookMs = 250;
constexpr uint32_t kWaitStepMs = 10;
// How long after start-up the reporter's helper is made.
constexpr uint32_t kHelperStartDelayMs = 3000;

// Set once before the thread starts; read by the threads around a report.
std::atomic<void (*)()> gStarts{nullptr};
std::atomic<void (*)(const std::function<bool()>&)> gPrepare{nullptr};
std::atomic<bool (*)()> gReportActive{nullptr};
std::atomic<bool (*)()> gCallbacksSuppressed{nullptr};
std::atomic<void (*)()> gAfterCallback{nullptr};

std::atomic<uint32_t> gReporterThreads[2] = {0, 0};
thread_local bool tCreatingOwnThread = false;

// The thread that waits for the report in progress, and whether it runs the report's callbacks.
std::atomic<uint32_t> gRaisingThreadId{0};
std::atomic<bool> gRaisingThreadRuns{true};
// Empty, a callback posted for the raising thread, or kRunsHere while one runs in it.
const std::function<void()>* const kRunsHere = reinterpret_cast<const std::function<void()>*>(1);
std::atomic<const std::function<void()>*> gPendingCallback{nullptr};

// One report handed to the exception thread; the raising thread waits until Running drops.
struct TReportRequest {
  std::function<uint8_t()> Run;
  bool RaisingThreadRuns = true;
  std::atomic<uint8_t> Running{1};
  uint8_t Result = 0;
  // Set when the raising thread gave up waiting (its wait failed): the exception thread's run
  // of the report ends at its next callback, which nobody would run.
  std::atomic<bool> Abandoned{false};
};

// The given-up reports that the exception thread still runs (at most the one), under its lock:
// the raising thread gives a report up and the exception thread ends it under the same lock, so
// that each given-up report is counted out exactly once.
std::mutex gGivenUpLock;
int32_t gGivenUpRunning = 0;

void GiveUp(TReportRequest& request) {
  std::lock_guard lock(gGivenUpLock);
  if (!request.Running.load() || request.Abandoned.load()) return;
  request.Abandoned = true;
  ++gGivenUpRunning;
}

// The request the exception thread runs; null between requests.
std::atomic<TReportRequest*> gRunningRequest{nullptr};

bool RunningRequestAbandoned() {
  const TReportRequest* request = gRunningRequest.load();
  return request && request->Abandoned.load();
}

enum TRequestKind : uintptr_t { rqStop, rqReport, rqFault };
struct TRequestMessage {
  TRequestKind Kind;
  void* Data;
  // A fault's report, run on the exception thread.
  void (*Fault)(TFaultRecord& fault) = nullptr;
};

class TExceptionThread : public TThread {
 public:
  CLASS_INFO(TExceptionThread, TThread)
  TExceptionThread() : TThread(true) {}
  TPipe Requests;
  TPipe FaultAnswers;

 protected:
  void Execute() override;
};

std::atomic<TExceptionThread*> gExceptionThread{nullptr};
// The last sign of life of the report a faulting thread waits for, by the tick count, and where
// the signs go besides (the helper's: to the program whose report it shows).
std::atomic<uint64_t> gFaultReportSign{0};
// The parts of the report alive however long they stay silent (its deliveries).
std::atomic<int32_t> gFaultReportBusy{0};
std::atomic<void (*)()> gFaultSignListener{nullptr};

void RunRequest(TReportRequest& request) {
  gRaisingThreadRuns = request.RaisingThreadRuns;
  gRunningRequest = &request;
  try {
    request.Result = request.Run();
  } catch (...) {
    request.Result = 1;
  }
  gRunningRequest = nullptr;
  std::lock_guard lock(gGivenUpLock);
  request.Running = 0;
  if (request.Abandoned.load()) --gGivenUpRunning;
}

void TExceptionThread::Execute() {
  SetReporterThread(rtException, GetCurrentThreadId());
  if (auto starts = gStarts.load()) starts();
  // What a report needs that no fault changes is made while the process is sound, once the
  // program has had the time to start: made earlier, it would take from the program's start.
  bool prepared = false;
  // A request that came while the preparation ran, which it ended.
  TRequestMessage pending{rqStop, nullptr};
  bool hasPending = false;
  for (;;) {
    TRequestMessage message{rqStop, nullptr};
    if (hasPending) {
      message = pending;
      hasPending = false;
    } else if (!Requests.Read(&message, sizeof message, prepared ? INFINITE : kHelperStartDelayMs)) {
      if (prepared) break;
      prepared = true;
      if (auto prepare = gPrepare.load())
        prepare([&] { return hasPending = Requests.Read(&pending, sizeof pending, 0); });
      continue;
    }
    if (message.Kind == rqStop) break;
    if (message.Kind == rqReport) {
      // Shared with the raising thread, which may stop waiting for it.
      const std::unique_ptr<std::shared_ptr<TReportRequest>> request(
          static_cast<std::shared_ptr<TReportRequest>*>(message.Data));
      RunRequest(**request);
    }
    if (message.Kind == rqFault) {
      message.Fault(*static_cast<TFaultRecord*>(message.Data));
      FaultAnswers.Write(&kFaultDone, 1);
    }
  }
  SetReporterThread(rtException, 0);
}

}  // namespace

void SetExceptionThreadWork(const TExceptionThreadWork& work) {
  gStarts = work.Starts;
  gPrepare = work.Prepare;
  gReportActive = work.ReportActive;
  gCallbacksSuppressed = work.CallbacksSuppressed;
  gAfterCallback = work.AfterCallback;
}

// ---- The reporter's threads ----

std::recursive_mutex& GeneralLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

void SetReporterThread(TReporterThread which, uint32_t threadId) { gReporterThreads[which] = threadId; }

bool IsReporterThread(uint32_t threadId) {
  return threadId != 0 && (gReporterThreads[rtException] == threadId || gReporterThreads[rtWatchdog] == threadId);
}

bool IsWatchdogThread(uint32_t threadId) { return threadId != 0 && gReporterThreads[rtWatchdog] == threadId; }

void SetCreatingOwnThread(bool creating) { tCreatingOwnThread = creating; }

bool CreatingOwnThread() { return tCreatingOwnThread; }

bool GivenUpReportRuns() {
  if (GetCurrentThreadId() == gReporterThreads[rtException].load()) return false;
  std::lock_guard lock(gGivenUpLock);
  return gGivenUpRunning > 0;
}

// ---- The exception thread ----

void StartExceptionThread() {
  if (gExceptionThread.load()) return;
  TExceptionThread* thread = nullptr;
  {
    const TCreatingOwnThread own;
    thread = new TExceptionThread;
  }
  thread->Start();
  gExceptionThread = thread;
}

void StopExceptionThread() {
  TExceptionThread* thread = gExceptionThread.exchange(nullptr);
  if (!thread) return;
  const TRequestMessage stop{rqStop, nullptr};
  thread->Requests.Write(&stop, sizeof stop);
  thread->WaitFor();
  delete thread;
}

bool ExceptionThreadRuns() { return gExceptionThread.load() != nullptr; }

TInlineReport::TInlineReport() {
  gRaisingThreadId = GetCurrentThreadId();
  gRaisingThreadRuns = true;
}

TInlineReport::~TInlineReport() { gRaisingThreadId = 0; }

bool RunOnExceptionThread(std::function<uint8_t()> report, bool raisingThreadRuns, const std::function<void()>& serve,
                          uint8_t& result) {
  TExceptionThread* thread = gExceptionThread.load();
  if (!thread) return false;
  const auto request = std::make_shared<TReportRequest>();
  request->Run = std::move(report);
  request->RaisingThreadRuns = raisingThreadRuns;
  gRaisingThreadId = GetCurrentThreadId();
  auto* shared = new std::shared_ptr<TReportRequest>(request);
  const TRequestMessage message{rqReport, shared};
  if (!thread->Requests.Write(&message, sizeof message)) {
    delete shared;
    gRaisingThreadId = 0;
    return false;
  }
  try {
    while (request->Running.load()) {
      serve();
      RunPendingCallback();
      Sleep(kWaitStepMs);
    }
    result = request->Result;
  } catch (...) {
    // The wait failed (a window of this thread raised): the report is given up, and its
    // request, shared with the exception thread, outlives this frame. Until its run ends, the
    // next taker of the general lock waits for it.
    GiveUp(*request);
  }
  gRaisingThreadId = 0;
  return true;
}

// ---- Faults ----

// In the faulting thread's signal handler: only async-signal-safe steps.
void ReportFault(TFaultRecord& fault, void (*report)(TFaultRecord& fault)) {
  TExceptionThread* thread = gExceptionThread.load();
  if (!thread || IsReporterThread(fault.ThreadId)) return;
  const TRequestMessage message{rqFault, &fault, report};
  gFaultReportSign = GetTickCount64();
  if (!thread->Requests.Write(&message, sizeof message)) return;
  uint8_t answer = 0;
  for (;;) {
    if (thread->FaultAnswers.Read(&answer, 1, kFaultLookMs)) {
      if (answer == kFaultDone) return;
    } else if (!FaultHandlerWaitsOn()) {
      return;
    }
  }
}

void KeepFaultHandlerWaiting() {
  gFaultReportSign = GetTickCount64();
  if (void (*listener)() = gFaultSignListener.load()) listener();
}

bool FaultHandlerWaitsOn() {
  return gFaultReportBusy.load() > 0 || GetTickCount64() - gFaultReportSign.load() < kFaultReportLimitMs;
}

void SetFaultSignListener(void (*listener)()) { gFaultSignListener = listener; }

TFaultReportSigns::TFaultReportSigns()
    : FTimer(SetTimer(nullptr, 0, kFaultSignMs, [](HWND, UINT, UINT_PTR, DWORD) { KeepFaultHandlerWaiting(); })) {
  KeepFaultHandlerWaiting();
}

TFaultReportSigns::~TFaultReportSigns() {
  if (FTimer) KillTimer(nullptr, FTimer);
}

TFaultReportBusy::TFaultReportBusy() {
  ++gFaultReportBusy;
  KeepFaultHandlerWaiting();
}

TFaultReportBusy::~TFaultReportBusy() {
  KeepFaultHandlerWaiting();
  --gFaultReportBusy;
}

// ---- Callbacks in the raising thread ----

bool CallbackSlotFree() { return gPendingCallback.load() == nullptr; }

void RunPendingCallback() {
  const std::function<void()>* callback = gPendingCallback.load();
  if (!callback || callback == kRunsHere) return;
  try {
    (*callback)();
  } catch (...) {
    // an event's failure is its own business
  }
  gPendingCallback = nullptr;
}

void RunInRaisingThread(const std::function<void()>& callback) {
  if (auto suppressed = gCallbacksSuppressed.load(); suppressed && suppressed()) return;
  const uint32_t self = GetCurrentThreadId();
  const bool reportThread = self == gReporterThreads[rtException].load();
  if (reportThread && RunningRequestAbandoned()) throw TReportAbandoned();
  const uint32_t raising = gRaisingThreadId.load();
  const auto active = gReportActive.load();
  if (active && active() && raising != 0 && raising != self && gRaisingThreadRuns.load()) {
    gPendingCallback = &callback;
    while (gPendingCallback.load() != nullptr) {
      const std::function<void()>* posted = &callback;
      if (reportThread && RunningRequestAbandoned() && gPendingCallback.compare_exchange_strong(posted, nullptr))
        throw TReportAbandoned();
      Sleep(kWaitStepMs);
    }
  } else {
    gPendingCallback = kRunsHere;
    try {
      callback();
    } catch (...) {
      // an event's failure is its own business
    }
    gPendingCallback = nullptr;
  }
  if (auto after = gAfterCallback.load()) after();
}
