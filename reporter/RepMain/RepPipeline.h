// The central handler, the exception manager and the report pipeline, with the exception
// thread that runs a report and the general lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/RuntimeHooks.h"
#include "platform/user/UserTypes.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"

// ---- The exception thread ----

// Held by the raising thread for a whole report, so that reports run one after another.
std::recursive_mutex& GeneralLock();
// The exception thread and the freeze watchdog: never registered, frozen or reported from.
enum TReporterThread { rtException, rtWatchdog };
void SetReporterThread(TReporterThread which, uint32_t threadId);
bool IsReporterThread(uint32_t threadId);
bool IsWatchdogThread(uint32_t threadId);
// The one exception thread, made at start-up, and its end at shut-down.
void StartExceptionThread();
void StopExceptionThread();
// The report of a fault, made in the exception thread from the faulting thread's record; the
// faulting thread waits for it in its signal handler.
void ReportFault(TFaultRecord& fault);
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

// ---- Central handler, exception manager and pipeline ----

// 1 when the class library's own handling is to run after the reporter, 0 when the reporter
// has dealt with the exception. Kind 0: a thread, or a handled exception; 1: the application's
// handler. Handler information 0 none, 1 a safecall handler, 2 a thread procedure's catch-all.
uint8_t HandleReportedException(TObject* object, uintptr_t address, bool isLanguageRaise, uint8_t kind,
                                uintptr_t module, uint8_t handlerInfo, TExceptNotifyParams params);
uint8_t ExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uintptr_t module);
uint8_t RunReportPipeline(TObject* object, uintptr_t address, bool isLanguageRaise, uint8_t handlerInfo,
                          uintptr_t module, uint8_t kind, TExceptNotifyParams& params);
void ClearCurrentException();
// Exceptions handled by ordinary catch blocks, reported once per class and address per thread.
bool IsNewHandledException(const TObject* object, uintptr_t address);
void TagSafeCallException(TObject* object);
bool IsIgnoredSafeCallException(const TObject* object);
std::string GetFocusedControlClass();
std::string GetFocusedControlText();
void SetReportEnvironmentVariables(const TReport& report);
bool ReportIsToBeSent(const TReport& report);
void SetFilterMessage(const std::string& text);
std::string GetReportMessage();

// The bug id's texts: the program's file name, the module of the exception address, and the
// exception's class name (the foreign type's name for a TActiveXException).
std::string ApplicationNameText();
std::string ExceptionModuleText(uintptr_t address);
std::string ExceptionTypeText(const TObject* object);
// The four upper-case hexadecimal digits of the CRC-16 of the texts and the line items of the
// first thread of the call stack.
std::string ComputeBugId(const std::string& texts, const TZuroriZodStackList& stack);
// Every character other than CR, LF and 32..255 becomes a blank.
std::string PrintableText(const std::string& text);
