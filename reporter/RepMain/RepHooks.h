// The reporter's handlers of the runtime's hook points, and the exception a fault signal
// stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Object.h"
#include "platform/runtime/RuntimeHooks.h"
#include "reporter/RepMain/RepExceptionRecord.h"

// ---- Hook points ----

// The reporter's handlers of the runtime's hook points, installed at start-up.
TRuntimeHooks ReporterHooks();
// Only the handler of the exceptions the application's handler caught: what the reporter
// takes over inside the development environment.
TRuntimeHooks ApplicationHandlerHooks();
// The exception object a fault signal stands for. A signal another process sent is an
// EExternalException "Signal N sent by process P (name)", not a fault at an address.
std::unique_ptr<TObject> FaultException(const TFaultRecord& fault);
// The exception object that stands for a system's record (a fault's code and parameters), as
// the runtime maps it; a language raise's record gives an EExternalException of its code.
std::unique_ptr<TObject> ExceptionOfRecord(const TExceptionRecord& record);
// What another module's copy hands over of a fault it mapped: the record and the registers
// become this thread's raise (the main thread's fault is only recorded; another thread's is
// processed when process is set). Returns the object made from the record, which stays this
// module's until the next call.
TObject* CallExceptObject(const TExceptionRecord* record, const TContext* context, bool process);
std::string SentSignalText(const TFaultRecord& fault);
TExceptionRecord FaultExceptionRecord(const TFaultRecord& fault);
