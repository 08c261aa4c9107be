// The exception thread: the one thread that runs the reporter's reports, and what the threads
// around a report share with it.
//
// A raising thread hands its report over and waits, serving the report's callbacks, which must
// run in the thread that raised; a faulting thread's signal handler waits for its report as
// long as the report shows signs of life. The general lock runs reports one after another, and
// the reporter's own threads are known, so that none of them is held, frozen or reported from.
// The unit knows nothing of what a report is: the pipeline hands it the work once, at start-up,
// and with every report the run to make.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/runtime/RuntimeHooks.h"
#include "platform/user/UserTypes.h"

// Held by the raising thread for a whole report, so that reports run one after another.
std::recursive_mutex& GeneralLock();
// The exception thread and the freeze watchdog: never registered, frozen or reported from.
enum TReporterThread { rtException, rtWatchdog };
void SetReporterThread(TReporterThread which, uint32_t threadId);
bool IsReporterThread(uint32_t threadId);
bool IsWatchdogThread(uint32_t threadId);
// Set on a thread while it creates one of the reporter's own threads, which the thread registry
// never holds.
void SetCreatingOwnThread(bool creating);
bool CreatingOwnThread();
class TCreatingOwnThread {
 public:
  TCreatingOwnThread() { SetCreatingOwnThread(true); }
  ~TCreatingOwnThread() { SetCreatingOwnThread(false); }
  TCreatingOwnThread(const TCreatingOwnThread&) = delete;
  TCreatingOwnThread& operator=(const TCreatingOwnThread&) = delete;
};

// What the exception thread does besides running the reports it is handed, and what it must
// know of the report in progress. Any member may be null: that step is then skipped, and no
// report counts as active.
struct TExceptionThreadWork {
  // On the exception thread as it starts.
  void (*Starts)() = nullptr;
  // Once, when the program has had the time to start, on the exception thread; it stops early
  // when requestWaits() says a report came meanwhile (that report then runs next).
  void (*Prepare)(const std::function<bool()>& requestWaits) = nullptr;
  // Whether a report is in progress whose callbacks go to its raising thread.
  bool (*ReportActive)() = nullptr;
  // Whether the report's callbacks are held back altogether.
  bool (*CallbacksSuppressed)() = nullptr;
  // After each callback: a handler may have changed what the report relies on.
  void (*AfterCallback)() = nullptr;
};
void SetExceptionThreadWork(const TExceptionThreadWork& work);

// The one exception thread, made at start-up, and its end at shut-down.
void StartExceptionThread();
void StopExceptionThread();
// Whether the exception thread runs and takes reports.
bool ExceptionThreadRuns();

// The calling thread is the raising thread of a report it runs itself; its callbacks run here.
// The mark goes at the end of the scope.
class TInlineReport {
 public:
  TInlineReport();
  ~TInlineReport();
  TInlineReport(const TInlineReport&) = delete;
  TInlineReport& operator=(const TInlineReport&) = delete;
};
// Runs the report in the exception thread while the calling thread waits for it, serving the
// report's callbacks (when raisingThreadRuns) and calling serve on every pass. False when the
// thread took no request: nothing ran. A wait that fails (serve raised) gives the report up:
// its run ends at its next callback, and result stays as it was.
bool RunOnExceptionThread(std::function<uint8_t()> report, bool raisingThreadRuns, const std::function<void()>& serve,
                          uint8_t& result);

// The report of a fault, made by report in the exception thread from the faulting thread's
// record; the faulting thread waits for it in its signal handler.
void ReportFault(TFaultRecord& fault, void (*report)(TFaultRecord& fault));
// The faulting thread waits for its report as long as the report shows signs of life: its
// start, the windows that wait for the user, as long as they take, here or in the helper, and
// its delivery, as long as that runs. A report that gives no sign for kFaultReportLimitMs (the
// reporter is stuck, or its helper is) is given up and the process ends.
constexpr uint32_t kFaultReportLimitMs = 30000;
void KeepFaultHandlerWaiting();
bool FaultHandlerWaitsOn();
// Where the signs go besides: the helper hands them to the program whose report it shows.
void SetFaultSignListener(void (*listener)());
// Gives a sign of life every kFaultSignMs while it lives, from a timer of the calling thread: a
// window's modal loop in that thread serves it, and a thread stuck serves none.
constexpr uint32_t kFaultSignMs = 1000;
class TFaultReportSigns {
 public:
  TFaultReportSigns();
  ~TFaultReportSigns();
  TFaultReportSigns(const TFaultReportSigns&) = delete;
  TFaultReportSigns& operator=(const TFaultReportSigns&) = delete;

 private:
  UINT_PTR FTimer;
};
// The report is alive while it lives, however long between two signs: a delivery, which its
// channels' own time limits bound, waits on a server silent for longer than the limit. The limit
// runs again from its end.
class TFaultReportBusy {
 public:
  TFaultReportBusy();
  ~TFaultReportBusy();
  TFaultReportBusy(const TFaultReportBusy&) = delete;
  TFaultReportBusy& operator=(const TFaultReportBusy&) = delete;
};

// A report whose raising thread gave up waiting for it (its wait failed): the exception thread's
// run of it ends at its next callback, by this exception, which only the pipeline catches.
// Until then the report is still the one in progress: every other taker of the general lock
// waits for it (see TReportLock).
struct TReportAbandoned {};
// Whether the exception thread still runs a report that was given up; always false on the
// exception thread itself, which runs it.
bool GivenUpReportRuns();

// Runs the callback in the thread that raised the exception of the active report, waiting
// until it has run; in the calling thread when no report is active, when it is that thread, or
// when that thread cannot run code. Exceptions of the callback are swallowed.
void RunInRaisingThread(const std::function<void()>& callback);
bool CallbackSlotFree();
// Runs the pending callback, if any; the raising thread calls it while it waits.
void RunPendingCallback();
