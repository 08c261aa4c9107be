// The freeze watchdog: it probes the main window and reports a main thread that stopped
// answering.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/runtime/Object.h"
#include "platform/runtime/Threads.h"
#include "platform/user/UserTypes.h"

// ---- Freeze watchdog ----

// The watchdog's view of time and of the main window, so that tests can drive it.
class TFreezeProbe {
 public:
  virtual ~TFreezeProbe() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Ends a SleepMs under way, and any later one, at once: the watchdog is stopping.
  virtual void Wake() {}
  // True when the main window answered within timeoutMs; false also when there is none yet.
  virtual bool MainWindowAnswers(uint32_t timeoutMs, bool& windowFound) = 0;
  // Reports the frozen main thread.
  virtual void ReportFreeze() = 0;
};

// Decides from the answers whether the main thread froze: after seconds of silence counted
// from the last answer, and never while a report is in progress or with seconds of 0 or less.
class TFreezeDetector {
 public:
  explicit TFreezeDetector(int32_t seconds) : FLimitMs(seconds > 0 ? int64_t(seconds) * 1000 : -1) {}
  // One probe's outcome at the given time; true when the freeze is to be reported now (the
  // silence then counts afresh).
  bool Feed(bool answered, bool reportActive, uint64_t nowMs);

 private:
  int64_t FLimitMs;
  uint64_t FLastAnswerMs = 0;
  bool FStarted = false;
};

class TFreezeThread : public TThread {
 public:
  CLASS_INFO(TFreezeThread, TThread)
  // The watchdog owns the probe.
  explicit TFreezeThread(std::unique_ptr<TFreezeProbe> probe);
  // Terminates the watchdog and cuts its pause short; WaitFor then returns at once.
  void Stop();

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TFreezeProbe> FProbe;
};

void StartFreezeWatchdog();
void StopFreezeWatchdog();
// Parks the main thread, copies its registers and stack, resumes it and reports an
// EFrozenApplication at its instruction.
void ReportFrozenMainThread();
// The process's first visible top-level window that is no tool window and has no owner.
HWND FindMainWindowOfProcess(uint32_t processId);
// The class of the development environment's main window.
inline const char* const kIdeMainWindowClass = "TZZStudioMainForm";
// False for 0; otherwise whether a top-level window of the process has that class.
bool ProcessHasIdeWindow(uint32_t processId);

// Whether the main window answers a message within the time.
bool MainWindowAnswers(uint32_t timeoutMs);
