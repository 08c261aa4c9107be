#include "platform/runtime/Threads.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <system_error>

#include "platform/runtime/Processes.h"
#include "platform/runtime/RuntimeHooks.h"
#include "platform/runtime/ScopeExit.h"

void (*WakeMainThread)() = nullptr;

namespace {

// Asked of the kernel once per thread: the C library asks it on every call, and text measuring
// and message dispatch ask which thread they run on many thousand times a second. A child made
// by fork is a new thread of a new process, so the forking thread forgets its id there.
thread_local uint32_t tThreadId = 0;

}  // namespace

uint32_t GetCurrentThreadId() {
  if (tThreadId == 0) {
    static const bool forgetsAfterFork = pthread_atfork(nullptr, nullptr, [] { tThreadId = 0; }) == 0;
    const auto id = static_cast<uint32_t>(gettid());
    if (!forgetsAfterFork) return id;
    tThreadId = id;
  }
  return tThreadId;
}

// On Linux the first thread of a process has the process's id, so this needs no start-up step.
uint32_t MainThreadID() { return GetCurrentProcessId(); }

namespace {

struct SyncRequest {
  const TThreadMethod* Method;
  uint32_t CallerThreadId;
  std::exception_ptr Error;
  bool Done = false;
};

// The queue of Synchronize calls waiting for the main thread. One condition serves every wait on
// it: a queued call, a finished call and a finished thread (the main thread's WaitFor).
struct SyncState {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<SyncRequest*> Queue;
};

SyncState& Sync() {
  // Never destroyed: threads that free themselves may still use it while the program ends.
  static SyncState* state = new SyncState;
  return *state;
}

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID(); }

}  // namespace

bool CheckSynchronize() {
  if (!OnMainThread()) {
    char text[96];
    std::snprintf(text, sizeof text, "CheckSynchronize called from thread $%x, which is NOT the main thread",
                  GetCurrentThreadId());
    throw EThread(text);
  }
  SyncState& sync = Sync();
  std::deque<SyncRequest*> pending;
  {
    std::lock_guard lock(sync.Mutex);
    pending.swap(sync.Queue);
  }
  for (SyncRequest* request : pending) {
    try {
      (*request->Method)();
    } catch (...) {
      request->Error = std::current_exception();
      void* object = nullptr;
      const std::type_info* type = nullptr;
      if (GetCurrentException(object, type)) CallSynchronizedRaiseHook(object, type, request->CallerThreadId);
    }
    std::lock_guard lock(sync.Mutex);
    request->Done = true;
  }
  if (!pending.empty()) sync.Changed.notify_all();
  return !pending.empty();
}

void TThread::Synchronize(TThread* /*thread*/, const TThreadMethod& method) {
  if (OnMainThread()) {
    method();
    return;
  }
  SyncState& sync = Sync();
  SyncRequest request{&method, GetCurrentThreadId(), nullptr, false};
  {
    std::lock_guard lock(sync.Mutex);
    sync.Queue.push_back(&request);
  }
  sync.Changed.notify_all();
  if (WakeMainThread) WakeMainThread();
  {
    std::unique_lock lock(sync.Mutex);
    sync.Changed.wait(lock, [&] { return request.Done; });
  }
  if (request.Error) std::rethrow_exception(request.Error);
}

namespace {

thread_local TThread* tCreatingThreadObject = nullptr;

}  // namespace

TThread* ThreadObjectBeingCreated() { return tCreatingThreadObject; }

TThread::TThread(bool createSuspended) : FCreateSuspended(createSuspended) {
  try {
    tCreatingThreadObject = this;
    const TScopeExit created([] { tCreatingThreadObject = nullptr; });
    FThread = std::thread(&TThread::ThreadProc, this);
  } catch (const std::system_error& e) {
    throw EThread(std::string("Thread creation error: ") + e.what());
  }
  // The id is known from creation on, as callers may register the thread before starting it.
  std::unique_lock lock(FMutex);
  FStateChanged.wait(lock, [&] { return FThreadID != 0; });
}

TThread::~TThread() {
  CallThreadObjectFreedHook(this);
  if (FThread.get_id() == std::this_thread::get_id()) {
    FThread.detach();  // freeing itself at the end of its run
    return;
  }
  bool started;
  {
    std::lock_guard lock(FMutex);
    started = FStarted;
    FDestroying = true;
  }
  FStateChanged.notify_all();
  if (started && !FFinished) {
    Terminate();
    WaitUntilFinished();
  }
  FThread.join();
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended) Resume();
}

void TThread::Resume() {
  bool started;
  {
    std::lock_guard lock(FMutex);
    started = FStarted;
  }
  // Heard before the thread runs: its own code may raise at once.
  if (!started) CallThreadResumeHook(this);
  {
    std::lock_guard lock(FMutex);
    FStarted = true;
  }
  FStateChanged.notify_all();
}

void TThread::Start() {
  {
    std::lock_guard lock(FMutex);
    if (FStarted) throw EThread("Cannot call Start on a running or suspended thread");
  }
  Resume();
}

bool TThread::Suspended() const {
  std::lock_guard lock(FMutex);
  return !FStarted;
}

int32_t TThread::WaitFor() {
  // Such a thread may be gone by the time it could answer.
  if (FFreeOnTerminate) throw EThread("Cannot wait for a thread that frees itself");
  WaitUntilFinished();
  return FReturnValue;
}

void TThread::WaitUntilFinished() {
  if (!OnMainThread()) {
    std::unique_lock lock(FMutex);
    FStateChanged.wait(lock, [&] { return FFinished.load(); });
    return;
  }
  // The thread may be waiting in Synchronize for this very thread: keep serving the queue.
  SyncState& sync = Sync();
  std::unique_lock lock(sync.Mutex);
  while (!FFinished) {
    if (sync.Queue.empty()) {
      sync.Changed.wait(lock);
      continue;
    }
    lock.unlock();
    CheckSynchronize();
    lock.lock();
  }
}

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::ThreadProc() {
  {
    std::unique_lock lock(FMutex);
    FThreadID = GetCurrentThreadId();
    FStateChanged.notify_all();
    FStateChanged.wait(lock, [&] { return FStarted || FDestroying; });
    if (!FStarted) return;
  }
  Run();
}

void TThread::Run() {
  try {
    if (!FTerminated) Execute();
  } catch (...) {
    // An exception reporter hears of it first; it stays the thread's fatal exception either way.
    void* object = nullptr;
    const std::type_info* type = nullptr;
    if (GetCurrentException(object, type)) CallFrameworkExceptionHook(0, object, type);
    FFatalException = std::current_exception();
  }
  bool freeThread = FFreeOnTerminate;
  try {
    DoTerminate();
  } catch (...) {
    if (!FFatalException) FFatalException = std::current_exception();
  }
  SyncState& sync = Sync();
  {
    std::scoped_lock lock(sync.Mutex, FMutex);
    FFinished = true;
  }
  sync.Changed.notify_all();
  FStateChanged.notify_all();
  if (freeThread) delete this;
}

void TSimpleEvent::SetEvent() {
  {
    std::lock_guard lock(FMutex);
    FSignaled = true;
  }
  FChanged.notify_all();
}

void TSimpleEvent::ResetEvent() {
  std::lock_guard lock(FMutex);
  FSignaled = false;
}

TWaitResult TSimpleEvent::WaitFor(uint32_t timeout) {
  std::unique_lock lock(FMutex);
  auto signaled = [&] { return FSignaled; };
  if (timeout == INFINITE) {
    FChanged.wait(lock, signaled);
    return wrSignaled;
  }
  return FChanged.wait_for(lock, std::chrono::milliseconds(timeout), signaled) ? wrSignaled : wrTimeout;
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  uint32_t self = GetCurrentThreadId();
  std::unique_lock lock(FMutex);
  // A thread that already reads or writes goes on at once: waiting for itself would never end.
  if (FWriter != self && !FReaders.contains(self))
    FChanged.wait(lock, [&] { return FWriter == 0 && FWaitingWriters == 0; });
  ++FReaders[self];
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  uint32_t self = GetCurrentThreadId();
  {
    std::lock_guard lock(FMutex);
    auto reader = FReaders.find(self);
    if (reader != FReaders.end()) {
      if (--reader->second == 0) FReaders.erase(reader);
    } else if (FWriter == self && FWriterReads > 0) {
      --FWriterReads;  // a read begun before this thread started writing
    }
  }
  FChanged.notify_all();
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  uint32_t self = GetCurrentThreadId();
  std::unique_lock lock(FMutex);
  if (FWriter == self) {
    ++FWriteDepth;
    return true;
  }
  int32_t ownReads = 0;
  if (auto reader = FReaders.find(self); reader != FReaders.end()) {
    ownReads = reader->second;
    FReaders.erase(reader);
    FChanged.notify_all();
  }
  uint32_t writesBefore = FWriteCount;
  ++FWaitingWriters;
  FChanged.wait(lock, [&] { return FWriter == 0 && FReaders.empty(); });
  --FWaitingWriters;
  FWriter = self;
  FWriteDepth = 1;
  FWriterReads = ownReads;
  return FWriteCount++ == writesBefore;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  uint32_t self = GetCurrentThreadId();
  {
    std::lock_guard lock(FMutex);
    if (FWriter != self || --FWriteDepth > 0) return;
    FWriter = 0;
    if (FWriterReads > 0) FReaders[self] += FWriterReads;
    FWriterReads = 0;
  }
  FChanged.notify_all();
}
