// The reporter's handlers of the runtime's hook points, the general lock, the reporter's own
// threads and the report of a fault signal.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/Object.h"
#include "platform/runtime/RuntimeHooks.h"
#include "reporter/RepMain/RepExceptionRecord.h"

// ---- Hook points and locks ----

// The reporter's handlers of the runtime's hook points, installed at start-up.
TRuntimeHooks ReporterHooks();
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
// Set on a thread while it creates one of the reporter's own threads.
void SetCreatingOwnThread(bool creating);
// The report of a fault, made in the exception thread from the faulting thread's record; the
// faulting thread waits for it in its signal handler.
void ReportFault(TFaultRecord& fault);
// While the report of a fault waits for the user (in the helper), the faulting thread is told
// to wait on; it gives up after a while without word.
void KeepFaultHandlerWaiting();
// The exception object a fault signal stands for. A signal another process sent is an
// EExternalException "Signal N sent by process P (name)", not a fault at an address.
std::unique_ptr<TObject> FaultException(const TFaultRecord& fault);
std::string SentSignalText(const TFaultRecord& fault);
TExceptionRecord FaultExceptionRecord(const TFaultRecord& fault);
