// The program's wrappers of the C++ runtime's throw, rethrow and catch and of thread creation:
// each raises its hook point (RuntimeHooks.h) and then runs the function it stands in front
// of, found as the next definition after the program's own. Throws of shared libraries reach
// them as well, since the program's definitions come first. The throw entries themselves are
// in Interpose.S, which keeps the thrower's registers.
#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/runtime/Faults.h"
#include "platform/runtime/RuntimeHooks.h"
#include "platform/runtime/Threads.h"

namespace {

// A sanitizer's runtime stands in front of some of these functions itself, under its own name for
// them: passing by it would hide the threads from its leak checker and the throws from its
// stack bookkeeping, so its entry comes first, the next definition otherwise.
template <typename F>
F Next(const char* name, std::atomic<F>& cell) {
  F function = cell.load(std::memory_order_acquire);
  if (!function) {
    char interceptor[64] = "__interceptor_";
    std::strncat(interceptor, name, sizeof interceptor - std::strlen(interceptor) - 1);
    void* found = dlsym(RTLD_DEFAULT, interceptor);
    if (!found) found = dlsym(RTLD_NEXT, name);
    function = reinterpret_cast<F>(found);
    cell.store(function, std::memory_order_release);
  }
  return function;
}

// Throws whose frames the unwinder has not yet passed on this thread: while one is underway,
// std::terminate runs on top of the throwing frames.
thread_local int tThrowsUnderway = 0;
struct TUnderway {
  TUnderway() { ++tThrowsUnderway; }
  ~TUnderway() { --tThrowsUnderway; }
  TUnderway(const TUnderway&) = delete;
  TUnderway& operator=(const TUnderway&) = delete;
};
// The exception this thread rethrew last, until a handler catches it again.
thread_local void* tRethrown = nullptr;

// The address of the call instruction that returns to returnAddress: a direct call (E8 and a
// 32-bit displacement) or one through a cell (FF 15 and a 32-bit displacement).
uint64_t CallSite(uint64_t returnAddress) {
  const auto* code = reinterpret_cast<const uint8_t*>(returnAddress);
  if (code[-5] == 0xE8) return returnAddress - 5;
  if (code[-6] == 0xFF && code[-5] == 0x15) return returnAddress - 6;
  return returnAddress - 5;
}

TContext ContextOfBlock(const uint64_t* block) {
  TContext c;
  c.Rax = block[0], c.Rcx = block[1], c.Rdx = block[2], c.Rbx = block[3];
  c.Rsp = block[4], c.Rbp = block[5], c.Rsi = block[6], c.Rdi = block[7];
  c.R8 = block[8], c.R9 = block[9], c.R10 = block[10], c.R11 = block[11];
  c.R12 = block[12], c.R13 = block[13], c.R14 = block[14], c.R15 = block[15];
  c.Rip = CallSite(block[16]);
  c.ContextFlags = CONTEXT_FULL;
  return c;
}

std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void OnTerminate() {
  TUncaughtInfo info;
  if (GetCurrentException(info.Object, info.Type)) {
    info.FramesIntact = tThrowsUnderway > 0;
    CallUncaughtHook(info);
    _exit(1);
  }
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

struct TThreadStart {
  void* (*Routine)(void*);
  void* Argument;
  void* Token;
};

// Where ExitThread leaves the thread's routine, and the exit code it hands over; null on a
// thread the runtime did not start.
thread_local jmp_buf* tExitPoint = nullptr;
thread_local uintptr_t tExitCode = 0;

std::atomic<void (*)()> gNextEndCatch{nullptr};

// The exceptions the thread was handling when it left its routine by ExitThread: a thread
// ending in std::terminate handles the one nothing caught. Their ends of catch are the
// runtime's own, not a handler's, so no hook hears of them.
void ReleaseHandledExceptions() {
  for (int i = 0; i < 64 && abi::__cxa_current_exception_type() != nullptr; ++i)
    Next("__cxa_end_catch", gNextEndCatch)();
}

void* RunRoutine(const TThreadStart& start) {
  jmp_buf exitPoint;
  if (setjmp(exitPoint) != 0) {
    tExitPoint = nullptr;
    ReleaseHandledExceptions();
    return reinterpret_cast<void*>(tExitCode);
  }
  tExitPoint = &exitPoint;
  void* result = start.Routine(start.Argument);
  tExitPoint = nullptr;
  return result;
}

void* RunThread(void* data) {
  const TThreadStart start = *static_cast<TThreadStart*>(data);
  std::free(data);
  PrepareThread();
  // Also when the thread ends by pthread_exit or cancellation, which unwind through here.
  struct TEnd {
    void* Token;
    ~TEnd() {
      CallThreadExitHook(Token);
      ReleaseThread();
    }
  } end{start.Token};
  CallThreadStartHook(start.Token, static_cast<uint32_t>(syscall(SYS_gettid)));
  return RunRoutine(start);
}

}  // namespace

bool GetCurrentException(void*& object, const std::type_info*& type) {
  object = nullptr;
  type = nullptr;
  const std::exception_ptr current = std::current_exception();
  if (!current) return false;
  // The runtime's exception pointer is the thrown object's address.
  static_assert(sizeof current == sizeof object);
  std::memcpy(&object, &current, sizeof object);
  type = current.__cxa_exception_type();
  return true;
}

bool ExitThread(uint32_t exitCode) {
  if (!tExitPoint) return false;
  tExitCode = exitCode;
  longjmp(*tExitPoint, 1);
}

void InstallTerminateHandler(bool install) {
  if (install) {
    const std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate) gPreviousTerminate = previous;
  } else if (std::get_terminate() == OnTerminate) {
    std::set_terminate(gPreviousTerminate);
    gPreviousTerminate = nullptr;
  }
}

extern "C" {

[[noreturn]] __attribute__((visibility("hidden"))) void TvThrowBody(void* object, std::type_info* type,
                                                                    void (*destructor)(void*),
                                                                    const uint64_t* registers) {
  using TThrow = void (*)(void*, std::type_info*, void (*)(void*));
  static std::atomic<TThrow> next{nullptr};
  TThrowInfo info;
  info.Object = object;
  info.Type = type;
  info.Context = ContextOfBlock(registers);
  CallThrowHook(info);
  TUnderway underway;
  Next("__cxa_throw", next)(object, type, destructor);
  __builtin_unreachable();
}

[[noreturn]] __attribute__((visibility("hidden"))) void TvRethrowBody(const uint64_t* registers) {
  using TRethrow = void (*)();
  static std::atomic<TRethrow> next{nullptr};
  TThrowInfo info;
  GetCurrentException(info.Object, info.Type);
  info.Rethrow = true;
  info.Context = ContextOfBlock(registers);
  tRethrown = info.Object;
  CallThrowHook(info);
  TUnderway underway;
  Next("__cxa_rethrow", next)();
  __builtin_unreachable();
}

void* __cxa_begin_catch(void* header) noexcept {
  using TBegin = void* (*)(void*);
  static std::atomic<TBegin> next{nullptr};
  void* object = Next("__cxa_begin_catch", next)(header);
  if (object == tRethrown) tRethrown = nullptr;
  return object;
}

void __cxa_end_catch() {
  if (GetRuntimeHooks().CatchEnd) {
    void* object = nullptr;
    const std::type_info* type = nullptr;
    if (GetCurrentException(object, type)) CallCatchEndHook(object, type, object == tRethrown);
  }
  Next("__cxa_end_catch", gNextEndCatch)();
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
  using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static std::atomic<TCreate> next{nullptr};
  // From the C library, which the leak tracker leaves alone: the record is held only by a thread
  // that has yet to run, and one made just before the leak report at exit is no leak.
  auto* start = static_cast<TThreadStart*>(std::malloc(sizeof(TThreadStart)));
  if (!start) return Next("pthread_create", next)(thread, attributes, routine, argument);
  *start = TThreadStart{routine, argument, nullptr};
  start->Token = CallThreadCreateHook(ThreadObjectBeingCreated());
  const int result = Next("pthread_create", next)(thread, attributes, RunThread, start);
  if (result != 0) {
    CallThreadExitHook(start->Token);
    std::free(start);
  }
  return result;
}

}  // extern "C"
