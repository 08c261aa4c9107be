// Hook points of the runtime: the places in a run that an exception reporter watches. The
// reporter installs its handlers here at start-up; the runtime calls them as the run passes.
//
//   Throw        an exception is raised, before the stack unwinds
//   CatchEnd     a handler has finished with its exception
//   Uncaught     an exception found no handler, and the program is about to end
//   FaultSignal  the process took a fault signal (a bad address, a bad instruction, a division
//                by zero); the handler runs inside the signal handler, so it does only
//                async-signal-safe work and hands the rest to a thread of its own
//   ThreadStart  a thread begins, on that thread, before its own code
//
// The platform's threads (TThread) raise ThreadStart. The other points are raised through the
// Call functions by the code that wraps the C++ runtime's throw and end of catch, its terminate
// handler and the fault signal handler. A point without a handler costs one atomic load.
#pragma once

#include <cstdint>
#include <typeinfo>

struct TFaultInfo {
  int Signal = 0;
  const void* Address = nullptr;  // the address that faulted, as the system reports it
  void* Context = nullptr;        // the machine state at the fault (the signal's user context)
};

// One handler per point; null for none.
struct TRuntimeHooks {
  void (*Throw)(const void* object, const std::type_info* type) = nullptr;
  void (*CatchEnd)() = nullptr;
  void (*Uncaught)() = nullptr;
  void (*FaultSignal)(const TFaultInfo& fault) = nullptr;
  void (*ThreadStart)(uint32_t threadId) = nullptr;
};

// Installs all five at once and returns those before, so that a reporter can keep and call on
// the ones it replaces, and tests can put them back. Safe from any thread.
TRuntimeHooks SetRuntimeHooks(const TRuntimeHooks& hooks);
TRuntimeHooks GetRuntimeHooks();

// Call the installed handler, if any. CallFaultSignalHook is async-signal-safe.
void CallThrowHook(const void* object, const std::type_info* type);
void CallCatchEndHook();
void CallUncaughtHook();
void CallFaultSignalHook(const TFaultInfo& fault);
void CallThreadStartHook(uint32_t threadId);
