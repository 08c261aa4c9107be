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
// Set on a thread while it creates one of the reporter's own threads.
void SetCreatingOwnThread(bool creating);
// The exception object a fault signal stands for. A signal another process sent is an
// EExternalException "Signal N sent by process P (name)", not a fault at an address.
std::unique_ptr<TObject> FaultException(const TFaultRecord& fault);
std::string SentSignalText(const TFaultRecord& fault);
TExceptionRecord FaultExceptionRecord(const TFaultRecord& fault);
