/*
 * Catches the fatal signals and gives other threads a way to stop a thread and read its registers.
 * PrepareThread gives the calling thread a TThreadRecord, which the signal handlers reach through
 * a thread-local pointer and other threads through a locked list. On a fault, OnFault fills the
 * record with registers, address and a copy of the stack, passes it to CallFaultSignalHook and
 * then lets the signal end the process. SuspendThreads, OnPark and ResumeThread work through the
 * atomic Park word of the target's record, which is also the futex they sleep on.
 * InstallFaultHandlers has to come before PrepareThread, which does nothing until then.
 */
#include "platform/runtime/Faults.h"

#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <new>
#include <vector>

static_assert(SIGNAL_ILL == SIGILL && SIGNAL_ABRT == SIGABRT && SIGNAL_BUS == SIGBUS && SIGNAL_FPE == SIGFPE &&
              SIGNAL_SEGV == SIGSEGV);
static_assert(FPE_CODE_INTDIV == FPE_INTDIV && FPE_CODE_FLTSUB == FPE_FLTSUB && FPE_CODE_FLTINV == FPE_FLTINV &&
              ILL_CODE_PRVOPC == ILL_PRVOPC && ILL_CODE_PRVREG == ILL_PRVREG);

namespace {

// The position in this list is also the index into gPrevious, so installing and restoring must
// walk it alike.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackBytes = 64 * 1024;
// A fault this far below a stack's lowest usable address, or a page above it, ran into its end.
constexpr uintptr_t kOverflowBelow = 1024 * 1024, kOverflowAbove = 64 * 1024;
// One limit for a whole SuspendThreads call, not for each thread.
constexpr uint32_t kSuspendWaitMs = 1000;
// How long a second faulting thread waits for the first fault to end the process.
constexpr int kSecondFaultWaitMs = 30000;

// A function because SIGRTMIN is not a compile-time constant: the C library works it out at run
// time.
int ParkSignal() { return SIGRTMIN + 5; }

// SuspendThreads moves kRunning to kRequested, and the target's own OnPark moves that to kParked.
// ResumeThread, or the end of the park limit, leads back to kRunning.
enum : int { kRunning = 0, kRequested = 1, kParked = 2 };

struct TThreadRecord {
  uint32_t ThreadId = 0;
  size_t Bytes = 0;  // of the whole mapping, with the stack copy after the record
  TThreadStackBounds Stack;
  void* AltStack = nullptr;  // our own alternate stack; null when the thread had one already
  std::atomic<int> Park{kRunning};
  // Written before Park becomes kParked, so it may be read once that state is seen.
  TContext ParkContext;
  // Set on the first fault and not cleared: a further fault signal on this thread, even one raised
  // while the first is handled, goes straight to EndBySignal.
  volatile sig_atomic_t InFault = 0;
  TFaultRecord Fault;
};
// The futex call gets the address of Park as a plain int, so the atomic must be exactly that int
// with no lock beside it.
static_assert(std::atomic<int>::is_always_lock_free && sizeof(std::atomic<int>) == sizeof(int));

thread_local TThreadRecord* tRecord = nullptr;
std::atomic<bool> gInstalled{false};
// Asked once when the handlers are installed: the handler itself may only make system calls.
uintptr_t gPageSize = 4096;
struct sigaction gPrevious[std::size(kFaultSignals)];
struct sigaction gPreviousPark;

// Taken to find a record and to drop one, so that a record is not freed while another thread
// parks or reads it.
std::mutex& RecordsLock() {
  // Allocated and not destroyed, so a thread that releases its record during process exit still
  // finds a live mutex.
  static auto* lock = new std::mutex;
  return *lock;
}
std::vector<TThreadRecord*>& Records() {
  static auto* records = new std::vector<TThreadRecord*>;
  return *records;
}

// The caller holds RecordsLock for as long as it uses the result. Null means that the thread has
// no record.
TThreadRecord* FindRecord(uint32_t threadId) {
  for (TThreadRecord* record : Records())
    if (record->ThreadId == threadId) return record;
  return nullptr;
}

uint32_t ThisThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

long Futex(std::atomic<int>& word, int op, int value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<int*>(&word), op, value, timeout, nullptr, 0);
}

timespec Milliseconds(uint32_t ms) { return {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000}; }

// The monotonic clock keeps waits from stretching or shrinking when the system time is set.
uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Waits while word holds value, at most ms milliseconds in all.
void WaitWhile(std::atomic<int>& word, int value, uint32_t ms) {
  const uint64_t end = NowMs() + ms;
  // A futex wait can also end through a signal or a stray wake-up, so the word is checked again
  // and the time left worked out anew each round.
  while (word.load() == value) {
    const uint64_t now = NowMs();
    if (now >= end) return;
    const timespec left = Milliseconds(static_cast<uint32_t>(end - now));
    Futex(word, FUTEX_WAIT_PRIVATE, value, &left);
  }
}

void Wake(std::atomic<int>& word) { Futex(word, FUTEX_WAKE_PRIVATE, 1 << 30, nullptr); }

void FillContext(const void* signalContext, TContext& c) {
  const greg_t* g = static_cast<const ucontext_t*>(signalContext)->uc_mcontext.gregs;
  auto r = [&](int index) { return static_cast<uint64_t>(g[index]); };
  c.Rax = r(REG_RAX), c.Rcx = r(REG_RCX), c.Rdx = r(REG_RDX), c.Rbx = r(REG_RBX);
  c.Rsp = r(REG_RSP), c.Rbp = r(REG_RBP), c.Rsi = r(REG_RSI), c.Rdi = r(REG_RDI);
  c.R8 = r(REG_R8), c.R9 = r(REG_R9), c.R10 = r(REG_R10), c.R11 = r(REG_R11);
  c.R12 = r(REG_R12), c.R13 = r(REG_R13), c.R14 = r(REG_R14), c.R15 = r(REG_R15);
  c.Rip = r(REG_RIP), c.EFlags = r(REG_EFL);
  c.ContextFlags = CONTEXT_FULL;
}

// The kernel copies, so pages that are gone (an overflow reached the guard) are skipped from
// the bottom instead of faulting inside the handler.
void CopyStack(TFaultRecord& fault) {
  const uintptr_t page = gPageSize;
  // Starting at the stack pointer keeps the innermost frames when the stack is larger than the
  // copy. With unknown bounds StackTop is 0, the loop does not run and the copy stays empty.
  uintptr_t from = std::max<uintptr_t>(fault.Context.Rsp, fault.StackLimit);
  fault.StackCopySize = 0;
  while (from < fault.StackTop) {
    const size_t size = std::min<uintptr_t>(fault.StackTop - from, kFaultStackCopyBytes);
    iovec local{fault.StackCopy, size}, remote{reinterpret_cast<void*>(from), size};
    const long copied = syscall(SYS_process_vm_readv, getpid(), &local, 1, &remote, 1, 0);
    if (copied > 0) {
      fault.StackCopyFrom = from;
      fault.StackCopySize = static_cast<uint32_t>(copied);
      return;
    }
    // On to the next page boundary: with 4096-byte pages, a failed read at 0x7010 is tried again
    // at 0x8000.
    from = (from / page + 1) * page;
  }
}

void FillFault(TThreadRecord& record, int signal, const siginfo_t* info, const void* signalContext) {
  TFaultRecord& fault = record.Fault;
  fault.Signal = signal;
  fault.Code = info->si_code;
  FillContext(signalContext, fault.Context);
  fault.ThreadId = record.ThreadId;
  fault.StackTop = record.Stack.Top;
  fault.StackLimit = record.Stack.Limit;
  // A sent signal's record holds the sender where a fault's holds the address: reading that as
  // an address would report an access to the sender's process id.
  fault.SentByProcess = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
  if (fault.SentByProcess) {
    fault.SenderProcessId = static_cast<uint32_t>(info->si_pid);
    fault.SenderUserId = static_cast<uint32_t>(info->si_uid);
    fault.Address = 0;
    fault.WriteAccess = fault.StackOverflow = false;
  } else {
    fault.SenderProcessId = fault.SenderUserId = 0;
    fault.Address = reinterpret_cast<uintptr_t>(info->si_addr);
    // The page-fault error code: bit 1 is set for a write.
    fault.WriteAccess =
        (static_cast<const ucontext_t*>(signalContext)->uc_mcontext.gregs[REG_ERR] & 2) != 0 && signal == SIGSEGV;
    // With a Limit of 0x10000000, addresses from 0x0FF00000 up to but not including 0x10010000
    // count as an overflow. Without known bounds none does.
    fault.StackOverflow = (signal == SIGSEGV || signal == SIGBUS) && record.Stack.Limit != 0 &&
                          fault.Address + kOverflowBelow >= record.Stack.Limit &&
                          fault.Address < record.Stack.Limit + kOverflowAbove;
  }
  // Comes last because it needs the stack pointer and the bounds filled in above.
  CopyStack(fault);
}

// The default action, once this handler returns: the signal stays pending until then.
void EndBySignal(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  // Must precede the sending: with OnFault still installed, the pending signal would enter it
  // again.
  sigaction(signal, &plain, nullptr);
  syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signal);
}

// The first fault in a thread with a record is reported through the hook; a thread without one
// goes directly to the end of the process. The handling flag is not reset, so the hook is called
// from here at most once per process.
void OnFault(int signal, siginfo_t* info, void* signalContext) {
  const int savedErrno = errno;
  static std::atomic<bool> handling{false};
  TThreadRecord* record = tRecord;
  if (record && !record->InFault) {
    record->InFault = 1;
    if (!handling.exchange(true)) {
      FillFault(*record, signal, info, signalContext);
      CallFaultSignalHook(record->Fault);
    } else {
      // A plain sleep. Ending by signal here would kill the whole process while the first thread's
      // hook is still at work.
      poll(nullptr, 0, kSecondFaultWaitMs);
    }
  }
  EndBySignal(signal);
  errno = savedErrno;
}

void OnPark(int, siginfo_t*, void* signalContext) {
  const int savedErrno = errno;
  if (TThreadRecord* record = tRecord) {
    FillContext(signalContext, record->ParkContext);
    int expected = kRequested;
    // Fails when SuspendThreads has stopped waiting and put the state back to kRunning; the thread
    // then carries on without parking.
    if (record->Park.compare_exchange_strong(expected, kParked)) {
      Wake(record->Park);
      WaitWhile(record->Park, kParked, kParkLimitMs);
      // Needed when the wait ends at its limit, where no ResumeThread has changed the state; a
      // later request starts from kRunning.
      record->Park.store(kRunning);
    }
  }
  errno = savedErrno;
}

}  // namespace

// Asked once per thread and remembered, even on failure, when the bounds keep their initial value.
TThreadStackBounds GetThreadStackBounds() {
  thread_local TThreadStackBounds bounds;
  thread_local bool known = false;
  if (!known) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* low = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        bounds = {reinterpret_cast<uintptr_t>(low) + size, reinterpret_cast<uintptr_t>(low)};
      pthread_attr_destroy(&attributes);
    }
    known = true;
  }
  return bounds;
}

// Must not be inlined: the frame address of this function is the caller's stack pointer just
// before the call.
__attribute__((noinline)) uintptr_t CallerStackPosition() { return reinterpret_cast<uintptr_t>(__builtin_dwarf_cfa()); }

void InstallFaultHandlers(bool install) {
  if (install == gInstalled.load()) return;
  if (install) {
    gPageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Set before PrepareThread, which returns at once while the flag is false. The calling thread
    // thus has its record before the first handler is in place.
    gInstalled = true;
    PrepareThread();
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    // SA_ONSTACK lets the handler run on the alternate stack; after a stack overflow there is no
    // room left on the normal one.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &action, &gPrevious[i]);
    action.sa_sigaction = OnPark;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigaction(ParkSignal(), &action, &gPreviousPark);
    return;
  }
  // The old actions return first, then the calling thread's record goes. Other threads keep theirs
  // until they call ReleaseThread.
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &gPrevious[i], nullptr);
  sigaction(ParkSignal(), &gPreviousPark, nullptr);
  gInstalled = false;
  ReleaseThread();
}

bool FaultHandlersInstalled() { return gInstalled.load(); }

void PrepareThread() {
  if (!gInstalled.load() || tRecord) return;
  const size_t page = gPageSize;
  // Rounded up to whole pages, so the stack copy starts on a page boundary: with 4096-byte pages,
  // 5000 bytes would become 8192.
  const size_t head = (sizeof(TThreadRecord) + page - 1) / page * page;
  const size_t bytes = head + kFaultStackCopyBytes;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return;
  auto* record = new (block) TThreadRecord;
  record->Bytes = bytes;
  record->ThreadId = ThisThreadId();
  record->Stack = GetThreadStackBounds();
  record->Fault.StackCopy = static_cast<uint8_t*>(block) + head;
  stack_t current{};
  // An alternate stack that the thread already has is left in use, and AltStack stays null so that
  // ReleaseThread does not unmap it.
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    void* alternate = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (alternate != MAP_FAILED) {
      stack_t own{};
      own.ss_sp = alternate;
      own.ss_size = kAltStackBytes;
      if (sigaltstack(&own, nullptr) == 0)
        record->AltStack = alternate;
      else
        munmap(alternate, kAltStackBytes);
    }
  }
  std::lock_guard lock(RecordsLock());
  Records().push_back(record);
  // Set last, so a signal handler on this thread sees either no record or a complete one.
  tRecord = record;
}

void ReleaseThread() {
  TThreadRecord* record = tRecord;
  if (!record) return;
  {
    // Once the record is out of the list and tRecord is null, neither another thread nor a handler
    // on this one can reach it, and it can be unmapped.
    std::lock_guard lock(RecordsLock());
    std::erase(Records(), record);
    tRecord = nullptr;
  }
  if (record->AltStack) {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == record->AltStack) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(record->AltStack, kAltStackBytes);
  }
  // Read first, because the record lies inside the mapping that is about to go.
  const size_t bytes = record->Bytes;
  record->~TThreadRecord();
  munmap(record, bytes);
}

// Element i of the result tells whether threadIds[i] is parked. It is false for the calling
// thread, which could not wait for itself, and for a thread without a record.
std::vector<bool> SuspendThreads(const std::vector<uint32_t>& threadIds) {
  std::vector<bool> parked(threadIds.size(), false);
  std::vector<TThreadRecord*> asked(threadIds.size(), nullptr);
  const uint32_t self = ThisThreadId();
  // Holding the lock while the threads stop means that none of them parks as its owner, so
  // ResumeThread can take it later.
  std::lock_guard lock(RecordsLock());
  // Every thread is signalled before any is waited for: each waits to be scheduled, and those
  // waits overlap instead of adding up.
  for (size_t i = 0; i < threadIds.size(); ++i) {
    TThreadRecord* record = threadIds[i] == self ? nullptr : FindRecord(threadIds[i]);
    if (!record) continue;
    int expected = kRunning;
    if (!record->Park.compare_exchange_strong(expected, kRequested)) {
      parked[i] = expected == kParked;
      continue;
    }
    if (syscall(SYS_tgkill, getpid(), threadIds[i], ParkSignal()) != 0) {
      // The signal was not sent, for instance because the thread has ended, so no OnPark will
      // answer the request.
      record->Park.store(kRunning);
      continue;
    }
    asked[i] = record;
  }
  const uint64_t end = NowMs() + kSuspendWaitMs;
  for (size_t i = 0; i < threadIds.size(); ++i) {
    TThreadRecord* record = asked[i];
    if (!record) continue;
    const uint64_t now = NowMs();
    // All threads share the deadline: if the first takes 700 ms, 300 ms remain for the rest. With
    // 0 left, a thread that has parked meanwhile still counts.
    WaitWhile(record->Park, kRequested, now < end ? static_cast<uint32_t>(end - now) : 0);
    int expected = kRequested;
    // A thread that did not answer in time is no longer asked: it returns at once if it does.
    if (record->Park.compare_exchange_strong(expected, kRunning)) continue;
    parked[i] = record->Park.load() == kParked;
  }
  return parked;
}

bool SuspendThread(uint32_t threadId) { return SuspendThreads({threadId}).front(); }

bool GetThreadContext(uint32_t threadId, TContext& context) {
  std::lock_guard lock(RecordsLock());
  TThreadRecord* record = FindRecord(threadId);
  if (!record || record->Park.load() != kParked) return false;
  // Copied under the lock, so the record cannot be freed during the copy.
  context = record->ParkContext;
  return true;
}

void ResumeThread(uint32_t threadId) {
  std::lock_guard lock(RecordsLock());
  TThreadRecord* record = FindRecord(threadId);
  if (!record) return;
  int expected = kParked;
  // A thread that is not parked is left alone. The state changes before the wake-up, since the
  // woken thread would go back to sleep if it still read kParked.
  if (record->Park.compare_exchange_strong(expected, kRunning)) Wake(record->Park);
}
