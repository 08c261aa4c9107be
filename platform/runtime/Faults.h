// Fault signals and the control of threads, as an exception reporter needs them: the stack
// bounds of a thread, handlers for the fault signals on alternate stacks, and stopping another
// thread to read its registers, as the Windows kernel's SuspendThread, GetThreadContext and
// ResumeThread serve the code.
//
// Every thread that starts while the handlers are installed reserves, at its start, the memory
// its fault record needs; the handler then only copies into it. A fault fills the thread's
// record (signal, code, address, registers, a copy of the stack), calls the FaultSignal point
// of RuntimeHooks.h and, once that returns, ends the process by the same signal with the
// system's default action. A second fault while one is being handled waits for the first to
// end the process; a fault inside the handler ends it at once.
//
// A thread is stopped by a signal whose handler stores its registers and parks the thread until
// ResumeThread, for at most ten seconds, so that a reporter that fails cannot leave the
// program stopped.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/RuntimeHooks.h"

// The fault signals and the codes of SIGFPE and SIGILL that a fault record carries.
constexpr int SIGNAL_ILL = 4, SIGNAL_ABRT = 6, SIGNAL_BUS = 7, SIGNAL_FPE = 8, SIGNAL_SEGV = 11;
constexpr int FPE_CODE_INTDIV = 1, FPE_CODE_INTOVF = 2, FPE_CODE_FLTDIV = 3, FPE_CODE_FLTOVF = 4, FPE_CODE_FLTUND = 5,
              FPE_CODE_FLTRES = 6, FPE_CODE_FLTINV = 7, FPE_CODE_FLTSUB = 8;
constexpr int ILL_CODE_PRVOPC = 5, ILL_CODE_PRVREG = 6;

struct TThreadStackBounds {
  uintptr_t Top = 0;    // one past the highest address
  uintptr_t Limit = 0;  // the lowest usable address
};
// The calling thread's stack, read once per thread.
TThreadStackBounds GetThreadStackBounds();
// The stack pointer of the routine that calls this one (the position just above the return
// address it will use).
uintptr_t CallerStackPosition();

// Installs (or, with false, removes) the handlers of SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
// and of the signal that parks threads, and prepares the calling thread.
void InstallFaultHandlers(bool install);
bool FaultHandlersInstalled();

// Called by the runtime's thread wrapper on a new thread, before and after its own code: the
// record, the alternate stack (unless the thread has one already) and the park slot.
void PrepareThread();
void ReleaseThread();

// Parks another prepared thread; false when it did not park within a second (it has ended,
// is not prepared, or is the calling thread).
bool SuspendThread(uint32_t threadId);
// Parks several threads at once: all are signalled, then all are waited for, a second at most
// in all. Per thread, whether it is parked now.
std::vector<bool> SuspendThreads(const std::vector<uint32_t>& threadIds);
// The registers of a thread this thread parked; false when it is not parked.
bool GetThreadContext(uint32_t threadId, TContext& context);
void ResumeThread(uint32_t threadId);

// The longest a parked thread waits for ResumeThread, in milliseconds.
constexpr uint32_t kParkLimitMs = 10000;
