/*
 * Tests parking threads and reading their registers, the handlers that report a fatal signal, the
 * bounds of a thread's stack, and pipes with timed reads. The parking tests run worker threads
 * that raise counters: a count that stands still shows a parked thread, a growing one a resumed
 * thread. The fault tests run in child processes, where a hook writes a line to standard error and
 * the parent matches that line and the signal that ended the child. Handlers must be installed
 * before a thread is parked or a signal raised.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/runtime/Faults.h"
#include "platform/runtime/Pipes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/Threads.h"

namespace {

TEST(Faults, TheStackOfAThreadHoldsItsFrames) {
  const TThreadStackBounds bounds = GetThreadStackBounds();
  const uintptr_t here = CallerStackPosition();
  // The stack grows downwards, so Limit is its lowest address, Top its highest, and a running
  // frame lies between them.
  EXPECT_LT(bounds.Limit, here);
  EXPECT_LT(here, bounds.Top);
  std::thread([&] {
    const TThreadStackBounds own = GetThreadStackBounds();
    const uintptr_t there = CallerStackPosition();
    EXPECT_LT(own.Limit, there);
    EXPECT_LT(there, own.Top);
    EXPECT_TRUE(own.Top <= bounds.Limit || own.Limit >= bounds.Top) << "each thread has a stack of its own";
  }).join();
}

// Spins in one known function until told to stop.
std::atomic<bool> gSpin{true};
// Counts the passes of the loop in Spinner; the test reads it to tell whether that thread is
// running.
std::atomic<uint64_t> gTurns{0};
// Kept out of line so that the loop has an address range of its own, against which the parked
// thread's instruction pointer can be compared.
__attribute__((noinline)) void Spinner() {
  while (gSpin.load(std::memory_order_relaxed)) gTurns.fetch_add(1, std::memory_order_relaxed);
}
__attribute__((noinline)) void AfterSpinner() { gTurns.fetch_add(0); }

// The handlers belong to the process; the fixture installs them for one test only.
class FaultsInstalled : public ::testing::Test {
 protected:
  void SetUp() override { InstallFaultHandlers(true); }
  void TearDown() override { InstallFaultHandlers(false); }
};

TEST_F(FaultsInstalled, AParkedThreadStandsStillAtItsInstructionUntilResumed) {
  gSpin = true;
  std::atomic<uint32_t> id{0};
  // The thread publishes its id before it starts to spin; the test waits for both the id and a
  // counted turn before it parks the thread.
  std::thread spinner([&] {
    id = GetCurrentThreadId();
    Spinner();
  });
  while (!id || gTurns.load() == 0) Sleep(1);
  ASSERT_TRUE(SuspendThread(id));
  TContext context;
  ASSERT_TRUE(GetThreadContext(id, context));
  // Read after the thread has been parked, so any later change would mean that it still runs.
  const uint64_t turns = gTurns.load();
  Sleep(20);
  EXPECT_EQ(gTurns.load(), turns) << "a parked thread runs no code";
  EXPECT_EQ(context.ContextFlags, CONTEXT_FULL);
  // The instruction pointer must lie within 256 bytes of Spinner's start, which holds as long as
  // the compiled loop stays that small.
  EXPECT_GE(context.Rip, reinterpret_cast<uintptr_t>(&Spinner));
  EXPECT_LT(context.Rip, reinterpret_cast<uintptr_t>(&Spinner) + 256);
  EXPECT_NE(context.Rsp, 0u);
  ResumeThread(id);
  Sleep(20);
  EXPECT_GT(gTurns.load(), turns);
  EXPECT_FALSE(GetThreadContext(id, context)) << "only parked threads have their registers read";
  EXPECT_FALSE(SuspendThread(GetCurrentThreadId())) << "a thread cannot park itself";
  // The loop ends only through this flag, so it must be cleared before the join, which would
  // otherwise wait forever.
  gSpin = false;
  spinner.join();
  EXPECT_FALSE(SuspendThread(id)) << "an ended thread";
  AfterSpinner();
}

// Several threads are parked by one call. Each thread waits to be scheduled before it parks,
// so the threads are all signalled before any is waited for: two threads that never answer
// (they block every signal) cost one wait of a second in all, not a second each.
// Threads: 3 spinners, 2 deaf ones, then the calling thread and an id no thread has.
TEST_F(FaultsInstalled, SeveralThreadsParkAtOnceAndDeafOnesCostOneWait) {
  std::atomic<bool> run{true};
  // One counter for each spinner, so that a single thread still running cannot hide behind the
  // others.
  std::atomic<uint64_t> turns[3] = {0, 0, 0};
  std::atomic<uint32_t> ids[5] = {0, 0, 0, 0, 0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&, i] {
      ids[i] = GetCurrentThreadId();
      while (run.load(std::memory_order_relaxed)) turns[i].fetch_add(1, std::memory_order_relaxed);
    });
  for (int i = 3; i < 5; ++i)
    threads.emplace_back([&, i] {
      sigset_t all;
      sigfillset(&all);
      // Signals are blocked before the id is published, so once the test knows the id, the thread
      // can no longer answer a parking signal.
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      ids[i] = GetCurrentThreadId();
      while (run.load()) Sleep(1);
    });
  for (int i = 0; i < 5; ++i)
    while (!ids[i] || (i < 3 && turns[i].load() == 0)) Sleep(1);
  const std::vector<uint32_t> asked = {ids[0], ids[1], ids[2], ids[3], ids[4], GetCurrentThreadId(), 0x7FFFFFF0u};
  const uint64_t before = GetTickCount64();
  const std::vector<bool> parked = SuspendThreads(asked);
  const uint64_t took = GetTickCount64() - before;
  // The answers come in the order of the ids asked for: three spinners parked, then two deaf
  // threads, the caller itself and the unused id refused.
  EXPECT_EQ(parked, (std::vector<bool>{true, true, true, false, false, false, false}));
  // The limits leave room around one wait of about 1000 ms, while two waits in a row would take
  // about 2000 and fail the upper one.
  EXPECT_GE(took, 900u) << "the deaf threads were waited for";
  EXPECT_LT(took, 1900u) << "the deaf threads were waited for one after the other";
  uint64_t still[3];
  for (int i = 0; i < 3; ++i) still[i] = turns[i].load();
  Sleep(20);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(turns[i].load(), still[i]) << "spinner " << i << " runs while parked";
    TContext context;
    EXPECT_TRUE(GetThreadContext(ids[i], context));
    ResumeThread(ids[i]);
  }
  // A resumed thread runs once the scheduler gives it a turn, which on a busy machine may take long.
  for (int i = 0; i < 3; ++i) {
    // Polling up to 10 seconds lets a quick machine finish at once and a loaded one still pass.
    const uint64_t deadline = GetTickCount64() + 10000;
    while (turns[i].load() == still[i] && GetTickCount64() < deadline) Sleep(1);
    EXPECT_GT(turns[i].load(), still[i]) << "spinner " << i << " was not resumed";
  }
  TContext context;
  EXPECT_FALSE(GetThreadContext(ids[3], context)) << "a deaf thread was never parked";
  // Both kinds of worker loop on this flag, so it has to fall before the joins.
  run = false;
  for (std::thread& thread : threads) thread.join();
}

// The fault handler ends the process by the signal once its point has been told.
void TellAndReturn(TFaultRecord& fault) {
  char line[] = "fault X copy Y\n";
  // Index 6 is the X and index 13 the Y of the template. Only the last digit of the signal number
  // is shown, which for SIGFPE is 8.
  line[6] = static_cast<char>('0' + fault.Signal % 10);
  // Shows 'y' only when some stack was copied and the copy starts at the stack pointer of the
  // moment of the fault.
  line[13] = fault.StackCopySize > 0 && fault.StackCopyFrom == fault.Context.Rsp ? 'y' : 'n';
  (void)!write(2, line, sizeof line - 1);
}

void FaultWithHandlers(bool inThread) {
  InstallFaultHandlers(true);
  TRuntimeHooks hooks;
  hooks.FaultSignal = TellAndReturn;
  SetRuntimeHooks(hooks);
  // raise sends the signal to the calling thread, so the same lambda faults on the main thread or
  // on a new one, depending on where it runs.
  auto fault = [] { std::raise(SIGFPE); };
  if (inThread)
    std::thread(fault).join();
  else
    fault();
}

TEST(FaultsDeathTest, AFaultIsToldAndThenEndsTheProcessByItsSignal) {
  // This style starts the test program afresh for the child instead of only forking it, which
  // matters in a process that uses threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FaultWithHandlers(false), ::testing::KilledBySignal(SIGFPE), "fault 8 copy y");
  EXPECT_EXIT(FaultWithHandlers(true), ::testing::KilledBySignal(SIGFPE), "fault 8 copy y");
}

// A sent signal names its sender in place of an address; a fault names no sender.
std::atomic<uint32_t> gSender{0};
// Turns what the record says about the sender into one of three lines. The expected id must
// already be in gSender when the signal arrives.
void TellSender(TFaultRecord& fault) {
  const char* line = !fault.SentByProcess                      ? "fault, no sender\n"
                     : fault.SenderProcessId == gSender.load() ? "sent by the sender\n"
                                                               : "sent by another\n";
  (void)!write(2, line, std::strlen(line));
}

// The pointer itself is volatile, so the compiler must load it at run time and cannot treat the
// write through it as a known null access.
int* volatile gNowhere = nullptr;

enum TSignalRoad { SentBySelf, SentByAnotherProcess, NullWrite };

// The null check of the sanitizer is switched off here, so that the write reaches the processor
// and raises a real SIGSEGV.
__attribute__((no_sanitize("null"))) void SegvWithHandlers(TSignalRoad road) {
  InstallFaultHandlers(true);
  TRuntimeHooks hooks;
  hooks.FaultSignal = TellSender;
  SetRuntimeHooks(hooks);
  switch (road) {
    case SentBySelf:
      gSender = static_cast<uint32_t>(getpid());
      std::raise(SIGSEGV);
      break;
    case SentByAnotherProcess: {
      // The sender waits until its id is known here.
      int go[2];
      if (pipe(go) != 0) return;
      const pid_t parent = getpid();
      // The child blocks on the pipe until the parent has stored its id. Without that, the signal
      // could arrive while gSender is still 0 and be reported as sent by another.
      const pid_t sender = fork();
      if (sender == 0) {
        char byte = 0;
        (void)!read(go[0], &byte, 1);
        kill(parent, SIGSEGV);
        // Leaves without running the exit handlers inherited from the parent.
        _exit(0);
      }
      gSender = static_cast<uint32_t>(sender);
      (void)!write(go[1], "x", 1);
      // Waits up to 10 seconds for the signal to end this process. If none comes, the function
      // returns and the death test fails.
      for (int i = 0; i < 100; ++i) Sleep(100);
      break;
    }
    case NullWrite:
      *gNowhere = 1;
      break;
  }
}

TEST(FaultsDeathTest, ASentSignalNamesItsSenderAndAFaultNone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SegvWithHandlers(SentBySelf), ::testing::KilledBySignal(SIGSEGV), "sent by the sender");
  EXPECT_EXIT(SegvWithHandlers(SentByAnotherProcess), ::testing::KilledBySignal(SIGSEGV), "sent by the sender");
  EXPECT_EXIT(SegvWithHandlers(NullWrite), ::testing::KilledBySignal(SIGSEGV), "fault, no sender");
}

TEST(Pipes, MessagesArriveWholeAndReadsWaitAsLongAsAsked) {
  TPipe pipe;
  ASSERT_TRUE(pipe.Valid());
  uint64_t value = 0;
  const uint32_t before = GetTickCount();
  EXPECT_FALSE(pipe.Read(&value, sizeof value, 30));
  // The 5 ms below the requested 30 allow for a coarse tick counter.
  EXPECT_GE(GetTickCount() - before, 25u);
  std::thread writer([&] {
    for (uint64_t i = 1; i <= 100; ++i) pipe.Write(&i, sizeof i);
  });
  uint64_t sum = 0;
  for (int i = 0; i < 100; ++i) {
    // The long timeout is only a limit for a stuck writer; a message that is already there is read
    // without waiting.
    ASSERT_TRUE(pipe.Read(&value, sizeof value, 5000));
    sum += value;
  }
  writer.join();
  // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050, so a lost or torn message would show in the sum.
  EXPECT_EQ(sum, 5050u);
}

}  // namespace
