// The freeze watchdog: it probes the main window and reports a main thread that stopped
// answering.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/runtime/Object.h"
#include "platform/runtime/Threads.h"
#include "platform/user/UserTypes.h"

// ---- Freeze watchdog ----

// The watchdog's pauses and its view of the main window, so that tests can drive it.
class TFreezeProbe {
 public:
  virtual ~TFreezeProbe() = default;
  virtual void SleepMs(uint32_t ms) = 0;
  // Ends a SleepMs under way, and any later one, at once: the watchdog is stopping.
  virtual void Wake() {}
  // True when the main window answered within timeoutMs; false also when there is none yet.
  virtual bool MainWindowAnswers(uint32_t timeoutMs, bool& windowFound) = 0;
  // Reports the frozen main thread.
  virtual void ReportFreeze() = 0;
};

// Decides from the probes whether the main thread froze: silence is the sum of the probes that
// timed out since the last answer, so that the time the watchdog rests between answers never
// counts. A report in progress holds the main thread on purpose and counts as an answer;
// seconds of 0 or less never report.
class TFreezeDetector {
 public:
  explicit TFreezeDetector(int32_t seconds) : FLimitMs(seconds > 0 ? int64_t(seconds) * 1000 : -1) {}
  // One probe: answered, or silent after waiting probeMs. True when the silence reached the
  // limit: the freeze is to be reported now, and the silence counts afresh.
  bool Feed(bool answered, uint32_t probeMs);

 private:
  int64_t FLimitMs;
  int64_t FSilenceMs = 0;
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

// Whether the main window answers a message within the time.
bool MainWindowAnswers(uint32_t timeoutMs);
