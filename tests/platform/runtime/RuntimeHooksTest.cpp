/*
 * Checks that handlers installed with SetRuntimeHooks are reached by throws, ends of catch blocks,
 * faults, framework exceptions and the stages of a thread's life. The handlers are plain functions
 * that capture nothing, so they report through globals, which a test compares once the events are
 * over. SetRuntimeHooks swaps the whole table and returns the one it replaced; the fixture uses
 * this to start a test with no handlers and to restore the earlier ones afterwards. The first test
 * raises the points by hand through the Call functions, the later ones by real throws and threads.
 */
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Faults.h"
#include "platform/runtime/RuntimeHooks.h"
#include "platform/runtime/Threads.h"

namespace {

// What the handlers saw, one text per call.
std::string gSeen;
// Atomic because OnThreadStart can write them on a new thread. The first holds the id the handler
// was given, the second the id of the thread it ran on, so a test can tell whether the two agree.
std::atomic<uint32_t> gStartedId{0}, gStartedOn{0};

// Reads the thrown object as a std::string without looking at Type, so install it only where
// strings are thrown. RecordThrow serves the tests that throw other types.
void OnThrow(const TThrowInfo& info) {
  gSeen += std::string(info.Rethrow ? "rethrow " : "throw ") + (info.Type ? info.Type->name() : "?") + " " +
           *static_cast<const std::string*>(info.Object) + ";";
}
void OnCatchEnd(void*, const std::type_info*, bool rethrown) { gSeen += rethrown ? "rethrown end;" : "catch end;"; }
void OnUncaught(const TUncaughtInfo&) { gSeen += "uncaught;"; }
void OnFault(TFaultRecord& fault) {
  gSeen += "fault " + std::to_string(fault.Signal) + (fault.Address == 1234 ? " here;" : " elsewhere;");
}
void OnThreadStart(void*, uint32_t threadId) {
  gStartedId = threadId;
  gStartedOn = GetCurrentThreadId();
}
// Answers 0 where an empty table gives 1, so the result alone shows whether the handler was asked.
uint8_t OnFramework(uint8_t kind, void*, const std::type_info*) {
  gSeen += "framework " + std::to_string(kind) + ";";
  return 0;
}

// Puts back whatever handlers were installed before the test.
class RuntimeHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FBefore = SetRuntimeHooks({});
    gSeen.clear();
  }
  void TearDown() override { SetRuntimeHooks(FBefore); }
  TRuntimeHooks FBefore;
};

TEST_F(RuntimeHooksTest, EachPointReachesItsOwnHandler) {
  const std::string payload = "payload";
  TThrowInfo thrown;
  thrown.Object = const_cast<std::string*>(&payload);
  thrown.Type = &typeid(std::string);
  TFaultRecord fault;
  fault.Signal = 11;
  fault.Address = 1234;
  // Runs three times: with no handlers, with all six, and with CatchEnd taken out. The framework
  // hook's answer is passed on as the result.
  auto raiseAll = [&] {
    CallThrowHook(thrown);
    CallCatchEndHook(nullptr, nullptr, false);
    CallUncaughtHook({});
    CallFaultSignalHook(fault);
    CallThreadStartHook(nullptr, 42);
    return CallFrameworkExceptionHook(1, nullptr, nullptr);
  };
  EXPECT_EQ(raiseAll(), 1) << "without a handler the class library handles its exceptions";
  EXPECT_EQ(gSeen, "");
  EXPECT_EQ(gStartedId, 0u);

  TRuntimeHooks hooks;
  hooks.Throw = OnThrow, hooks.CatchEnd = OnCatchEnd, hooks.Uncaught = OnUncaught, hooks.FaultSignal = OnFault;
  hooks.ThreadStart = OnThreadStart, hooks.FrameworkException = OnFramework;
  // What comes back is the empty table that SetUp installed, hence the null handlers below.
  const TRuntimeHooks none = SetRuntimeHooks(hooks);
  EXPECT_EQ(none.Throw, nullptr);
  EXPECT_EQ(none.ThreadStart, nullptr);
  EXPECT_EQ(raiseAll(), 0);
  EXPECT_EQ(gSeen, std::string("throw ") + typeid(std::string).name() +
                       " payload;catch end;uncaught;fault 11 here;framework 1;");
  EXPECT_EQ(gStartedId, 42u);

  // Replacing one point keeps the others, and gives back what was there.
  hooks = GetRuntimeHooks();
  EXPECT_EQ(hooks.CatchEnd, &OnCatchEnd);
  hooks.CatchEnd = nullptr;
  const TRuntimeHooks before = SetRuntimeHooks(hooks);
  EXPECT_EQ(before.CatchEnd, &OnCatchEnd);
  EXPECT_EQ(before.FaultSignal, &OnFault);
  gSeen.clear();
  raiseAll();
  // The same texts as before without "catch end;": a null handler is skipped and the others keep
  // their order.
  EXPECT_EQ(gSeen, std::string("throw ") + typeid(std::string).name() + " payload;uncaught;fault 11 here;framework 1;");
}

// ---- The wrappers of the C++ runtime ----

struct TSeenThrow {
  // Copied out of the TThrowInfo, which the handler gets by reference. Keeping the type's pointer
  // is fine, since type_info objects live until the program ends.
  const std::type_info* Type;
  bool Rethrow;
  uint64_t Rip, Rsp;
};
std::vector<TSeenThrow> gThrows;
std::vector<bool> gCatchEnds;
void RecordThrow(const TThrowInfo& info) {
  gThrows.push_back({info.Type, info.Rethrow, info.Context.Rip, info.Context.Rsp});
}
void RecordCatchEnd(void*, const std::type_info*, bool rethrown) { gCatchEnds.push_back(rethrown); }

// Kept out of line so that the throw happens in a frame of its own. Inlined, it could share the
// test's frame, and the comparison of stack positions below would mean nothing.
__attribute__((noinline)) void Thrower(int code) {
  if (code) throw std::runtime_error("thrown");
}

TEST_F(RuntimeHooksTest, ThrowsPassTheHookWithTheCallersRegisters) {
  gThrows.clear();
  gCatchEnds.clear();
  TRuntimeHooks hooks;
  hooks.Throw = RecordThrow;
  hooks.CatchEnd = RecordCatchEnd;
  SetRuntimeHooks(hooks);
  // Taken before the throws, as the upper bound for the thrower's stack pointer; the stack grows
  // downwards.
  const uintptr_t stackHere = CallerStackPosition();
  try {
    try {
      Thrower(1);
    } catch (const std::runtime_error&) {
      throw;
    }
  } catch (const std::exception&) {
  }
  // A throw inside the C++ library itself.
  std::vector<int> empty;
  try {
    (void)empty.at(3);
  } catch (const std::out_of_range&) {
  }
  SetRuntimeHooks({});
  // In order: Thrower's throw, the rethrow from the inner handler, and the one from at(3). An
  // ASSERT, because the lines below index all three.
  ASSERT_EQ(gThrows.size(), 3u);
  EXPECT_EQ(*gThrows[0].Type, typeid(std::runtime_error));
  EXPECT_FALSE(gThrows[0].Rethrow);
  // The instruction is the thrower's call of the runtime's throw, and its stack lies below this one's.
  const auto* call = reinterpret_cast<const uint8_t*>(gThrows[0].Rip);
  // 0xE8 is the x86 near call: one opcode byte and a signed 32-bit displacement counted from the
  // end of the five bytes. A call at 0x1000 with displacement 0x20 therefore goes to 0x1025.
  ASSERT_EQ(call[0], 0xE8) << "a direct call";
  int32_t displacement;
  // Copied with memcpy because the operand follows a single byte and need not be aligned for an
  // int32_t.
  std::memcpy(&displacement, call + 1, 4);
  EXPECT_EQ(gThrows[0].Rip + 5 + static_cast<int64_t>(displacement), reinterpret_cast<uintptr_t>(&abi::__cxa_throw));
  EXPECT_LT(gThrows[0].Rsp, stackHere);
  // Thrower is called directly from here, so its frame must be near; a stack pointer from
  // elsewhere would fall outside the 64 KB.
  EXPECT_GT(gThrows[0].Rsp, stackHere - 64 * 1024);
  EXPECT_TRUE(gThrows[1].Rethrow);
  EXPECT_EQ(*gThrows[1].Type, typeid(std::runtime_error));
  EXPECT_EQ(*gThrows[2].Type, typeid(std::out_of_range));
  // The inner block ended by rethrowing, the outer ones by handling.
  EXPECT_EQ(gCatchEnds, (std::vector<bool>{true, false, false}));
}

TEST_F(RuntimeHooksTest, TheCurrentExceptionIsKnownInsideItsHandler) {
  // Starts as a non-null pointer, its own address, so that the null seen after the failed call
  // must have been written by it.
  void* object = &object;
  const std::type_info* type = &typeid(int);
  EXPECT_FALSE(GetCurrentException(object, type));
  EXPECT_EQ(object, nullptr);
  try {
    throw std::logic_error("x");
  } catch (const std::logic_error& e) {
    ASSERT_TRUE(GetCurrentException(object, type));
    // The handler catches by reference, so &e is the exception object itself; caught by value it
    // would be the address of a copy.
    EXPECT_EQ(object, &e);
    EXPECT_EQ(*type, typeid(std::logic_error));
  }
}

// ---- Threads ----

std::mutex gTokensLock;
// Guarded by gTokensLock, since the creating thread and the new one both add to it.
std::vector<std::string> gThreadEvents;
// Its address is the token and its value is never read.
int gToken = 7;
// Runs on the creating thread. The pointer returned here is what OnStart and OnExit expect to
// receive as their token.
void* OnCreate(TThread*) {
  std::lock_guard lock(gTokensLock);
  gThreadEvents.push_back("create on " + std::to_string(GetCurrentThreadId()));
  return &gToken;
}
void OnStart(void* token, uint32_t threadId) {
  std::lock_guard lock(gTokensLock);
  gThreadEvents.push_back(std::string(token == &gToken ? "start " : "start without token ") +
                          (threadId == GetCurrentThreadId() ? "here" : "elsewhere"));
}
void OnExit(void* token) {
  std::lock_guard lock(gTokensLock);
  gThreadEvents.push_back(token == &gToken ? "exit" : "exit without token");
}

TEST_F(RuntimeHooksTest, EveryThreadAnnouncesItsCreationStartAndEnd) {
  gThreadEvents.clear();
  TRuntimeHooks hooks;
  hooks.ThreadCreate = OnCreate, hooks.ThreadStart = OnStart, hooks.ThreadExit = OnExit;
  SetRuntimeHooks(hooks);
  std::string seenInside;
  // Reads the newest event from inside the thread's own code, so "start here" proves that the
  // start handler had already finished. After the join the events can be read without the lock.
  std::thread([&] {
    std::lock_guard lock(gTokensLock);
    seenInside = gThreadEvents.back();
  }).join();
  SetRuntimeHooks({});
  EXPECT_EQ(seenInside, "start here") << "the start comes before the thread's own code";
  EXPECT_EQ(gThreadEvents,
            (std::vector<std::string>{"create on " + std::to_string(GetCurrentThreadId()), "start here", "exit"}));
}

TEST_F(RuntimeHooksTest, PlatformThreadsAnnounceTheirStartOnTheirOwnThread) {
  class TQuietThread : public TThread {
   public:
    TQuietThread() : TThread(true) {}
    std::atomic<uint32_t> SeenBeforeExecute{0};

   protected:
    // Copies the id that the start handler stored; it would still be 0 if Execute ran first.
    void Execute() override { SeenBeforeExecute = gStartedId.load(); }
  };
  // The first test leaves 42 in gStartedId, and the fixture clears just gSeen.
  gStartedId = gStartedOn = 0;
  TRuntimeHooks hooks;
  hooks.ThreadStart = OnThreadStart;
  SetRuntimeHooks(hooks);
  TQuietThread thread;
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(gStartedId, thread.ThreadID());
  EXPECT_EQ(gStartedOn, thread.ThreadID());
  EXPECT_EQ(thread.SeenBeforeExecute, thread.ThreadID()) << "the handler runs before the thread's own code";
}

TEST_F(RuntimeHooksTest, AThreadProcedureOffersItsExceptionAndStillKeepsIt) {
  class TFailingThread : public TThread {
   public:
    TFailingThread() : TThread(true) {}

   protected:
    void Execute() override { throw EConvertError("bad"); }
  };
  TRuntimeHooks hooks;
  hooks.FrameworkException = OnFramework;
  SetRuntimeHooks(hooks);
  TFailingThread thread;
  thread.Start();
  thread.WaitFor();
  // gSeen has no lock of its own; it is read after WaitFor has returned.
  EXPECT_EQ(gSeen, "framework 0;");
  ASSERT_TRUE(thread.FatalException());
  // The handler's answer of 0 did not use up the exception: it is still held by the thread and
  // comes back with its own type.
  EXPECT_THROW(std::rethrow_exception(thread.FatalException()), EConvertError);
}

}  // namespace
