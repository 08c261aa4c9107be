/*
 * Runs real threads through the TThread life cycle, the queue of calls for the main thread, and
 * the locks and event that go with them. Most thread tests wrap a lambda in TLambdaThread, whose
 * result becomes the thread's return value. A call made through Synchronize from a worker waits
 * until the main thread serves the queue, so a test pumps it with PumpUntil or blocks in WaitFor,
 * which serves it too. The lock tests use plain std::thread workers, and the last test forks to
 * look at process and thread ids.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/Threads.h"

namespace {

// A thread whose Execute is a test's lambda; it gets the thread so it can ask Terminated or
// Synchronize.
class TLambdaThread : public TThread {
 public:
  using Body = std::function<int32_t(TLambdaThread&)>;
  // The base constructor finishes before FBody is filled, so Execute must not begin inside it.
  // Tests that construct directly with createSuspended false therefore call Resume afterwards; the
  // other way is NewThread.
  TLambdaThread(bool createSuspended, Body body, std::atomic<bool>* destroyed = nullptr)
      : TThread(createSuspended), FBody(std::move(body)), FDestroyed(destroyed) {}
  // The flag is set before the members and the base are torn down, so it tells that destruction
  // has begun, not that it is complete.
  ~TLambdaThread() override {
    if (FDestroyed) *FDestroyed = true;
  }
  using TThread::Synchronize;

 protected:
  // If FBody throws, SetReturnValue is not reached and the exception leaves Execute;
  // ExceptionsEscapingExecuteAreKept relies on that.
  void Execute() override { SetReturnValue(FBody(*this)); }

 private:
  Body FBody;
  // Not owned and may be null; otherwise it must outlive the thread, because the destructor writes
  // to it.
  std::atomic<bool>* FDestroyed;
};

// Runs queued Synchronize calls until done() holds, as the message loop will; gives up after 5 s.
template <typename Done>
bool PumpUntil(Done done) {
  uint64_t start = GetTickCount64();
  while (!done()) {
    if (GetTickCount64() - start > 5000) return false;
    // After serving a call the loop tests done() again at once; it sleeps only when the queue had
    // nothing to run.
    if (!CheckSynchronize()) Sleep(1);
  }
  return true;
}

}  // namespace

TEST(ThreadsTest, SuspendedThreadRunsOnStartAndWaitForGivesReturnValue) {
  // Zero stands for "has not run", which works because a thread's id is not zero.
  std::atomic<uint32_t> idInside{0};
  TLambdaThread thread(true, [&](TLambdaThread&) {
    idInside = GetCurrentThreadId();
    return 42;
  });
  EXPECT_TRUE(thread.Suspended());
  EXPECT_NE(thread.ThreadID(), 0u);
  EXPECT_NE(thread.ThreadID(), MainThreadID());
  // Gives a thread that wrongly started time to show itself in idInside.
  Sleep(20);
  EXPECT_EQ(idInside, 0u) << "a suspended thread ran";
  thread.Start();
  EXPECT_FALSE(thread.Suspended());
  EXPECT_EQ(thread.WaitFor(), 42);
  EXPECT_EQ(thread.ReturnValue(), 42);
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(idInside, thread.ThreadID());
  // A thread runs once: Start on a finished one throws.
  EXPECT_THROW(thread.Start(), EThread);
}

TEST(ThreadsTest, ThreadCreatedRunningStartsAfterConstruction) {
  // No Resume follows here, unlike in the tests that construct the object directly, so NewThread
  // itself must set the thread going.
  std::unique_ptr<TLambdaThread> thread(NewThread<TLambdaThread>(false, [](TLambdaThread&) { return 7; }));
  EXPECT_FALSE(thread->Suspended());
  EXPECT_EQ(thread->WaitFor(), 7);
}

TEST(ThreadsTest, ExecuteSeesTerminate) {
  std::atomic<int> rounds{0};
  TLambdaThread thread(false, [&](TLambdaThread& self) {
    while (!self.Terminated()) {
      ++rounds;
      Sleep(1);
    }
    return -1;
  });
  thread.Resume();
  // Waits for a first round so that Terminate meets a running loop. Terminate does not stop the
  // thread by force; the body polls Terminated and leaves by itself with -1.
  ASSERT_TRUE(PumpUntil([&] { return rounds > 0; }));
  thread.Terminate();
  EXPECT_EQ(thread.WaitFor(), -1);
  EXPECT_TRUE(thread.Terminated());
}

TEST(ThreadsTest, ThreadDestroyedBeforeStartNeverRunsExecute) {
  std::atomic<bool> ran{false};
  {
    // The comma expression sets ran and then yields 0 as the result. The inner block ends the
    // thread's life before ran is read.
    TLambdaThread thread(true, [&](TLambdaThread&) { return ran = true, 0; });
  }
  EXPECT_FALSE(ran);
}

TEST(ThreadsTest, SynchronizeRunsOnTheMainThreadAndWaits) {
  // Static so that the hook's lambda can reach it without a capture, and reset by hand because it
  // keeps its value if the test runs again in the same process.
  static std::atomic<int> wakes;
  wakes = 0;
  WakeMainThread = [] { ++wakes; };
  std::atomic<uint32_t> ranOn{0};
  std::atomic<bool> sawResult{false};
  TLambdaThread thread(false, [&](TLambdaThread& self) {
    int value = 0;
    // The call writes to a local of the worker's stack, which is sound only because Synchronize
    // blocks until the call is over.
    self.Synchronize([&] {
      ranOn = GetCurrentThreadId();
      value = 5;
    });
    sawResult = value == 5;  // the call has finished when Synchronize returns
    return 0;
  });
  thread.Resume();
  ASSERT_TRUE(PumpUntil([&] { return ranOn != 0; }));
  thread.WaitFor();
  // The hook is global, so it is cleared for the tests that follow, and only once WaitFor has seen
  // the thread end.
  WakeMainThread = nullptr;
  EXPECT_EQ(ranOn, MainThreadID());
  EXPECT_TRUE(sawResult);
  EXPECT_EQ(wakes, 1);
}

TEST(ThreadsTest, WaitForOnTheMainThreadServesSynchronizeAndOnTerminate) {
  // Without serving the queue while it waits, the main thread would wait for a thread that waits
  // for the main thread.
  struct Receiver : TObject {
    void Done(TObject* sender) { thread = sender, ranOn = GetCurrentThreadId(); }
    TObject* thread = nullptr;
    uint32_t ranOn = 0;
  } receiver;
  std::atomic<int> calls{0};
  // Created suspended so that OnTerminate is in place before the body can finish.
  TLambdaThread thread(true, [&](TLambdaThread& self) {
    // Each Synchronize blocks until its call has run, so WaitFor has to serve the queue three
    // separate times.
    for (int i = 0; i < 3; ++i) self.Synchronize([&] { ++calls; });
    return 9;
  });
  thread.OnTerminate = TNotifyEvent::Bind<&Receiver::Done>(&receiver);
  thread.Start();
  EXPECT_EQ(thread.WaitFor(), 9);
  EXPECT_EQ(calls, 3);
  // The receiver's fields need no atomics: Done runs on the main thread, inside WaitFor.
  EXPECT_EQ(receiver.thread, &thread);
  EXPECT_EQ(receiver.ranOn, MainThreadID());
}

TEST(ThreadsTest, SynchronizeOnTheMainThreadRunsAtOnce) {
  bool ran = false;
  // Queued instead, this call would leave the main thread waiting for itself. The false from
  // CheckSynchronize below shows that nothing was left in the queue.
  TThread::Synchronize(nullptr, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(ThreadsTest, CheckSynchronizeRefusesOtherThreads) {
  // The async policy forces another thread; a deferred task would run inside get(), on the main
  // thread, and raise nothing.
  auto answer = std::async(std::launch::async, [] {
    try {
      CheckSynchronize();
      return std::string("no error");
    } catch (const EThread& e) {
      return e.Message();
    }
  });
  std::string message = answer.get();
  // The thread id in the middle varies from run to run, so only the two ends are compared.
  EXPECT_TRUE(message.starts_with("CheckSynchronize called from thread $")) << message;
  EXPECT_TRUE(message.ends_with(", which is NOT the main thread")) << message;
}

TEST(ThreadsTest, ExceptionsEscapingExecuteAreKept) {
  struct Case {
    const char* name;
    std::function<int32_t(TLambdaThread&)> body;
    const char* message;
  } cases[] = {
      {"raised in Execute", [](TLambdaThread&) -> int32_t { throw EConvertError("'x' is not a valid integer value"); },
       "'x' is not a valid integer value"},
      {"raised in a synchronized call",
       [](TLambdaThread& self) {
         // Thrown on the main thread, the exception comes back out of Synchronize on the worker
         // and from there escapes Execute.
         self.Synchronize([] { throw EConvertError("raised on the main thread"); });
         return 0;
       },
       "raised on the main thread"},
  };
  for (const Case& c : cases) {
    TLambdaThread thread(false, c.body);
    thread.Resume();
    // Serves the queue as well, so the synchronized case needs no PumpUntil.
    thread.WaitFor();
    ASSERT_TRUE(thread.FatalException()) << c.name;
    try {
      std::rethrow_exception(thread.FatalException());
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
}

TEST(ThreadsTest, FreeOnTerminateThreadDeletesItself) {
  std::atomic<bool> destroyed{false};
  auto* thread = new TLambdaThread(
      true, [](TLambdaThread&) { return 0; }, &destroyed);
  thread->SetFreeOnTerminate(true);
  // Asked while the thread is still suspended, so the object certainly exists. After Resume the
  // pointer must not be used again; only the destroyed flag can tell what happened.
  EXPECT_THROW(thread->WaitFor(), EThread);  // it could be gone before it answers
  thread->Resume();
  EXPECT_TRUE(PumpUntil([&] { return destroyed.load(); }));
}

TEST(ThreadsTest, CriticalSectionExcludesAndReenters) {
  TCriticalSection lock;
  int64_t counter = 0;  // deliberately not atomic: only the lock keeps the count right
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        lock.Enter();
        lock.Acquire();  // the holder may enter again
        ++counter;
        lock.Release();
        lock.Leave();
      }
    });
  for (auto& w : workers) w.join();
  // Four workers with 20000 rounds each.
  EXPECT_EQ(counter, 80000);

  lock.Enter();
  // Asked from another thread, since the holder itself would be let in again. get() waits for the
  // answer before the lock is left.
  EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.TryEnter(); }).get());
  lock.Leave();
  // The thread that entered must also leave, so the lambda does both.
  EXPECT_TRUE(std::async(std::launch::async, [&] {
                bool entered = lock.TryEnter();
                if (entered) lock.Leave();
                return entered;
              }).get());
}

TEST(ThreadsTest, SimpleEventStaysSignalledUntilReset) {
  TSimpleEvent event;
  EXPECT_EQ(event.WaitFor(10), wrTimeout);
  std::thread setter([&] {
    Sleep(10);
    event.SetEvent();
  });
  EXPECT_EQ(event.WaitFor(5000), wrSignaled);
  setter.join();
  // A successful wait does not use up the signal, so polling with a zero timeout still finds it.
  EXPECT_EQ(event.WaitFor(0), wrSignaled);
  EXPECT_EQ(event.WaitFor(), wrSignaled);
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), wrTimeout);
}

TEST(ThreadsTest, MultiReadExclusiveWriteKeepsWritesWhole) {
  TMultiReadExclusiveWriteSynchronizer lock;
  int64_t a = 0, b = 0;  // a writer changes both; a reader must never see them differ
  std::atomic<int> torn{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 2; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 3000; ++i) {
        // Between ++a and ++b the two differ, so a reader let in there would count a torn read.
        // The nested EndRead and first EndWrite must not open the lock early.
        lock.BeginWrite();
        ++a;
        lock.BeginWrite();  // writers may enter again, and read
        lock.BeginRead();
        ++b;
        lock.EndRead();
        lock.EndWrite();
        lock.EndWrite();
      }
    });
  for (int t = 0; t < 2; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 3000; ++i) {
        lock.BeginRead();
        lock.BeginRead();  // readers may enter again even with a writer waiting
        if (a != b) ++torn;
        lock.EndRead();
        lock.EndRead();
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(torn, 0);
  // Two writers with 3000 rounds each.
  EXPECT_EQ(a, 6000);
  EXPECT_EQ(b, 6000);
}

TEST(ThreadsTest, MultiReadExclusiveWriteWriterWaitsForReaders) {
  TMultiReadExclusiveWriteSynchronizer lock;
  lock.BeginRead();
  std::atomic<bool> writing{false};
  std::thread writer([&] {
    lock.BeginWrite();
    writing = true;
    lock.EndWrite();
  });
  // Gives the writer time to reach BeginWrite and block there.
  Sleep(30);
  EXPECT_FALSE(writing) << "a writer got in beside a reader";
  // The reader may ask to write; it learns whether the other writer got in first.
  bool unchanged = lock.BeginWrite();
  // The writer sets writing while it holds the lock, so the flag cannot change during this
  // comparison: it is false if the reader was promoted first and true if it gave way.
  EXPECT_EQ(unchanged, !writing);
  lock.EndWrite();
  lock.EndRead();
  writer.join();
  EXPECT_TRUE(writing);
}

// The ids are kept once asked; a child made by fork has ids of its own, and the thread that
// forked is its main thread, whether or not it was the parent's.
TEST(ThreadsTest, AForkedChildHasIdsOfItsOwn) {
  // Asking here, and again in the worker, fills the kept ids before the fork, so a child that went
  // on using them would be caught.
  const uint32_t parentProcess = GetCurrentProcessId();
  ASSERT_EQ(GetCurrentThreadId(), MainThreadID());
  uint32_t workerId = 0;
  std::thread([&] {
    workerId = GetCurrentThreadId();
    const pid_t child = fork();
    if (child == 0) {
      // The child has a single thread, whose id on Linux equals the process id, so all three
      // answers must equal getpid().
      const auto own = static_cast<uint32_t>(getpid());
      const bool sound =
          GetCurrentProcessId() == own && GetCurrentThreadId() == own && MainThreadID() == own && own != parentProcess;
      // _exit skips the exit handlers and the test framework copied from the parent; the verdict
      // travels in the exit status.
      _exit(sound ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }).join();
  EXPECT_NE(workerId, MainThreadID());
  EXPECT_NE(workerId, 0u);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<uint32_t>(getpid()));
}
