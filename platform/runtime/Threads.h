// Threads and locks of the class library: TThread with Synchronize, critical sections, a simple
// event and a multi-read exclusive-write lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/runtime/Events.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"

constexpr uint32_t INFINITE = 0xFFFFFFFF;

// The calling thread's id; ids are the system's thread ids.
uint32_t GetCurrentThreadId();
// The id of the program's main thread, the one that runs the message loop.
uint32_t MainThreadID();
// Ends the calling thread at once with the exit code, as Windows' ExitThread does: the frames on
// its stack are left as they are (their objects are not destroyed), the exceptions it is
// handling are released and its end is announced as any thread's. Returns false, doing nothing,
// on a thread that the runtime did not start (the main thread). Safe in a terminate handler.
bool ExitThread(uint32_t exitCode);

using TThreadMethod = std::function<void()>;

class TThread;
// The thread object whose thread the calling thread is creating at this moment; null otherwise.
TThread* ThreadObjectBeingCreated();

// Runs the calls that other threads queued with Synchronize; the message loop calls it on the main
// thread. True when at least one call ran. Raises EThread on any other thread.
bool CheckSynchronize();
// Called, when set, each time a thread queues a call, so that a main loop asleep in its wait wakes up
// and runs CheckSynchronize. The windowing layer sets it once at start-up.
extern void (*WakeMainThread)();

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A thread object. Created suspended, it waits until Resume or Start; created running, it starts
// once the whole object exists, which in C++ is when AfterConstruction runs (NewThread does both).
// An exception escaping Execute ends the thread and is kept in FatalException. A descendant's own
// members are gone before this class's destructor waits, so a running thread is ended (Terminate,
// WaitFor) before it is deleted, or left to free itself.
class TThread : public TObject {
 public:
  CLASS_INFO(TThread, TObject)
  explicit TThread(bool createSuspended);
  // Asks a running thread to end and waits for it; a thread never started ends without running Execute.
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a thread that was created running; does nothing for one created suspended.
  void AfterConstruction();
  // Starts a suspended thread; nothing when it runs already.
  void Resume();
  // Starts a suspended thread; raises EThread when it was started before.
  void Start();
  void Terminate() { FTerminated = true; }
  // Waits until Execute has ended (running queued Synchronize calls meanwhile when called on the
  // main thread) and gives ReturnValue.
  int32_t WaitFor();

  bool Terminated() const { return FTerminated; }
  bool Suspended() const;
  bool Finished() const { return FFinished; }
  uint32_t ThreadID() const { return FThreadID; }
  bool FreeOnTerminate() const { return FFreeOnTerminate; }
  void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
  TThreadPriority Priority() const { return FPriority; }
  // Kept for callers that ask for it; threads of an ordinary program all run at one priority here.
  void SetPriority(TThreadPriority value) { FPriority = value; }
  int32_t ReturnValue() const { return FReturnValue; }
  const std::exception_ptr& FatalException() const { return FFatalException; }

  // Runs on the main thread, through Synchronize, after Execute has ended.
  TNotifyEvent OnTerminate;

  // Runs method on the main thread and waits for it; on the main thread it runs at once. An exception
  // raised by method is raised again in the calling thread.
  static void Synchronize(TThread* thread, const TThreadMethod& method);

 protected:
  virtual void Execute() = 0;
  virtual void DoTerminate();
  void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
  void SetReturnValue(int32_t value) { FReturnValue = value; }

 private:
  void ThreadProc();
  void Run();
  void WaitUntilFinished();

  std::thread FThread;
  mutable std::mutex FMutex;
  std::condition_variable FStateChanged;
  bool FStarted = false;
  bool FCreateSuspended;
  bool FDestroying = false;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<uint32_t> FThreadID{0};
  std::atomic<TThreadPriority> FPriority{tpNormal};
  std::atomic<int32_t> FReturnValue{0};
  std::exception_ptr FFatalException;
};

// Creates a thread object and starts it unless it was created suspended.
template <typename T, typename... Args>
T* NewThread(Args&&... args) {
  T* thread = new T(std::forward<Args>(args)...);
  thread->AfterConstruction();
  return thread;
}

// A lock that one thread at a time holds; the holder may enter it again.
class TCriticalSection : public TObject {
 public:
  CLASS_INFO(TCriticalSection, TObject)
  void Enter() { FMutex.lock(); }
  void Leave() { FMutex.unlock(); }
  void Acquire() { Enter(); }
  void Release() { Leave(); }
  bool TryEnter() { return FMutex.try_lock(); }

 private:
  std::recursive_mutex FMutex;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An event that stays signalled until reset; every waiter sees it.
class TSimpleEvent : public TObject {
 public:
  CLASS_INFO(TSimpleEvent, TObject)
  void SetEvent();
  void ResetEvent();
  // Waits up to timeout milliseconds (INFINITE: without limit).
  TWaitResult WaitFor(uint32_t timeout = INFINITE);

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FSignaled = false;
};

// Many readers or one writer. Both are re-entrant for the thread that holds them; the writer may
// also read, and a reader may ask to write (its reads are set aside while others finish).
// BeginWrite answers false when another writer wrote in between, so a promoted reader knows that
// what it read may have changed. Writers waiting keep new readers out.
class TMultiReadExclusiveWriteSynchronizer : public TObject {
 public:
  CLASS_INFO(TMultiReadExclusiveWriteSynchronizer, TObject)
  void BeginRead();
  void EndRead();
  bool BeginWrite();
  void EndWrite();

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::map<uint32_t, int32_t> FReaders;  // thread id -> read depth
  uint32_t FWriter = 0;
  int32_t FWriteDepth = 0;
  int32_t FWriterReads = 0;  // reads the writer held before it began writing
  int32_t FWaitingWriters = 0;
  uint32_t FWriteCount = 0;
};
