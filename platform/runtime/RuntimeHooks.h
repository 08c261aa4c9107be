// Hook points of the runtime: the places in a run that an exception reporter watches. The
// reporter installs its handlers here at start-up; the runtime calls them as the run passes.
//
//   Throw               an exception is thrown or rethrown, before the stack unwinds; in
//                       shared libraries too
//   CatchEnd            a catch block ends, with the exception it caught
//   Uncaught            no frame catches an exception, and the program is about to end
//   FaultSignal         a thread took a fault signal (a bad address, a bad instruction, a
//                       division by zero, an abort); the handler runs inside the signal handler
//                       on the thread's alternate stack, so it does only async-signal-safe work
//                       and hands the rest to a thread of its own
//   ThreadCreate        a thread is about to be created, on the creating thread, with the
//                       class library's thread object it will run (null for other threads)
//   ThreadStart         a thread begins, on that thread, before its own code
//   ThreadExit          a thread ends, on that thread, after its own code
//   ThreadResume        a class library's thread object created suspended is started, on the
//                       thread that starts it
//   ThreadObjectFreed   a class library's thread object is being freed; one that frees itself
//                       does so on its own thread, before that thread ends
//   SynchronizedRaise   a method that another thread ran through Synchronize raised, on the
//                       thread that ran it, inside the catch that hands the exception back
//   FrameworkException  the class library caught an exception (its application handler, its
//                       thread procedure) and asks whether to handle it as it would
//
// The points are raised by the runtime's wrappers of the C++ runtime (throw, rethrow, the end
// of a catch, terminate), of thread creation and by the fault signal handlers (Interpose.cpp,
// Faults.cpp), and by the class library. A point without a handler costs one atomic load.
#pragma once

#include <cstdint>
#include <typeinfo>

class TThread;

// The x86-64 registers of a thread at one instruction, in the processor's register order.
// ContextFlags is 0 while the record is empty.
constexpr uint32_t CONTEXT_FULL = 0x100003;
struct TContext {
  uint32_t ContextFlags = 0;
  uint64_t Rax = 0, Rcx = 0, Rdx = 0, Rbx = 0, Rsp = 0, Rbp = 0, Rsi = 0, Rdi = 0;
  uint64_t R8 = 0, R9 = 0, R10 = 0, R11 = 0, R12 = 0, R13 = 0, R14 = 0, R15 = 0;
  uint64_t Rip = 0, EFlags = 0;
};

// A throw as it starts. Object is the thrown value as the runtime holds it, Type its type. The
// registers are the thrower's at the call: Rip is the address of the call instruction, Rsp
// the stack pointer the thrower had before it; the callee-saved registers are as they were.
struct TThrowInfo {
  void* Object = nullptr;
  const std::type_info* Type = nullptr;
  bool Rethrow = false;
  TContext Context;
};

// The exception std::terminate ends the program for (Object null when none is current).
// FramesIntact: no frame would catch it, so the throwing frames are all still on the stack;
// false when the unwinder left them to reach a frame that may not throw (noexcept).
struct TUncaughtInfo {
  void* Object = nullptr;
  const std::type_info* Type = nullptr;
  bool FramesIntact = false;
};

// What a fault signal found, filled inside the handler in memory the thread reserved at its
// start. StackCopy holds the thread's stack from the interrupted stack pointer upwards, at
// most kFaultStackCopyBytes.
constexpr uint32_t kFaultStackCopyBytes = 102400;
struct TFaultRecord {
  int Signal = 0;
  int Code = 0;           // the signal's si_code
  uintptr_t Address = 0;  // the faulting data address (si_addr)
  TContext Context;       // the interrupted registers
  uint32_t ThreadId = 0;
  uintptr_t StackTop = 0;      // one past the highest address of the thread's stack
  uintptr_t StackLimit = 0;    // the lowest usable address
  bool StackOverflow = false;  // the address lies at the stack's lower end
  bool WriteAccess = false;    // the faulting access was a write
  // The signal was sent (kill, sigqueue, tgkill) rather than raised by an instruction: there
  // is no faulting address then, but the sender's process and user.
  bool SentByProcess = false;
  uint32_t SenderProcessId = 0;
  uint32_t SenderUserId = 0;
  uint8_t* StackCopy = nullptr;
  uintptr_t StackCopyFrom = 0;  // the stack address of the copy's first byte
  uint32_t StackCopySize = 0;
};

// One handler per point; null for none.
struct TRuntimeHooks {
  void (*Throw)(const TThrowInfo& info) = nullptr;
  // rethrown: the block ended by rethrowing the exception.
  void (*CatchEnd)(void* object, const std::type_info* type, bool rethrown) = nullptr;
  void (*Uncaught)(const TUncaughtInfo& info) = nullptr;
  // Returns once the fault is dealt with; the runtime then ends the process by the signal.
  void (*FaultSignal)(TFaultRecord& fault) = nullptr;
  // Returns a token handed to ThreadStart and ThreadExit of the new thread.
  void* (*ThreadCreate)(TThread* threadObject) = nullptr;
  void (*ThreadStart)(void* token, uint32_t threadId) = nullptr;
  void (*ThreadExit)(void* token) = nullptr;
  void (*ThreadResume)(TThread* threadObject) = nullptr;
  void (*ThreadObjectFreed)(TThread* threadObject) = nullptr;
  // callerThreadId: the thread that asked for the method and raises the exception again.
  void (*SynchronizedRaise)(void* object, const std::type_info* type, uint32_t callerThreadId) = nullptr;
  // Kind 1: the application's handler, 0: a thread procedure. Returns 1 when the class library
  // is to handle the exception as usual, 0 when the handler has dealt with it.
  uint8_t (*FrameworkException)(uint8_t kind, void* object, const std::type_info* type) = nullptr;
};

// Installs all points at once and returns those before, so that a reporter can keep and call
// on the ones it replaces, and tests can put them back. Safe from any thread.
TRuntimeHooks SetRuntimeHooks(const TRuntimeHooks& hooks);
TRuntimeHooks GetRuntimeHooks();

// Call the installed handler, if any. CallFaultSignalHook is async-signal-safe.
void CallThrowHook(const TThrowInfo& info);
void CallCatchEndHook(void* object, const std::type_info* type, bool rethrown);
void CallUncaughtHook(const TUncaughtInfo& info);
void CallFaultSignalHook(TFaultRecord& fault);
void* CallThreadCreateHook(TThread* threadObject);
void CallThreadStartHook(void* token, uint32_t threadId);
void CallThreadExitHook(void* token);
void CallThreadResumeHook(TThread* threadObject);
void CallThreadObjectFreedHook(TThread* threadObject);
void CallSynchronizedRaiseHook(void* object, const std::type_info* type, uint32_t callerThreadId);
// 1 (handle as usual) without a handler.
uint8_t CallFrameworkExceptionHook(uint8_t kind, void* object, const std::type_info* type);

// The exception the calling thread is handling (inside a catch block or a terminate handler):
// the thrown object and its type; false, both null, when there is none.
bool GetCurrentException(void*& object, const std::type_info*& type);

// Makes std::terminate report through the Uncaught point and end the process with exit code 1,
// from any thread; false puts the previous terminate handler back.
void InstallTerminateHandler(bool install);
