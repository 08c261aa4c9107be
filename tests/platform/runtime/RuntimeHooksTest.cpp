#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/runtime/RuntimeHooks.h"
#include "platform/runtime/Threads.h"

namespace {

// What the handlers saw, one text per call.
std::string gSeen;
std::atomic<uint32_t> gStartedId{0}, gStartedOn{0};

void OnThrow(const void* object, const std::type_info* type) {
  gSeen += std::string("throw ") + (type ? type->name() : "?") + " " + *static_cast<const std::string*>(object) + ";";
}
void OnCatchEnd() { gSeen += "catch end;"; }
void OnUncaught() { gSeen += "uncaught;"; }
void OnFault(const TFaultInfo& fault) {
  gSeen += "fault " + std::to_string(fault.Signal) + (fault.Address == &gSeen ? " here;" : " elsewhere;");
}
void OnThreadStart(uint32_t threadId) {
  gStartedId = threadId;
  gStartedOn = GetCurrentThreadId();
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
  auto raiseAll = [&] {
    CallThrowHook(&payload, &typeid(std::string));
    CallCatchEndHook();
    CallUncaughtHook();
    CallFaultSignalHook({11, &gSeen, nullptr});
    CallThreadStartHook(42);
  };
  raiseAll();  // nothing installed: nothing happens
  EXPECT_EQ(gSeen, "");
  EXPECT_EQ(gStartedId, 0u);

  const TRuntimeHooks none = SetRuntimeHooks({OnThrow, OnCatchEnd, OnUncaught, OnFault, OnThreadStart});
  EXPECT_EQ(none.Throw, nullptr);
  EXPECT_EQ(none.ThreadStart, nullptr);
  raiseAll();
  EXPECT_EQ(gSeen, std::string("throw ") + typeid(std::string).name() + " payload;catch end;uncaught;fault 11 here;");
  EXPECT_EQ(gStartedId, 42u);

  // Replacing one point keeps the others, and gives back what was there.
  TRuntimeHooks hooks = GetRuntimeHooks();
  EXPECT_EQ(hooks.CatchEnd, &OnCatchEnd);
  hooks.CatchEnd = nullptr;
  const TRuntimeHooks before = SetRuntimeHooks(hooks);
  EXPECT_EQ(before.CatchEnd, &OnCatchEnd);
  EXPECT_EQ(before.FaultSignal, &OnFault);
  gSeen.clear();
  raiseAll();
  EXPECT_EQ(gSeen, std::string("throw ") + typeid(std::string).name() + " payload;uncaught;fault 11 here;");
}

TEST_F(RuntimeHooksTest, PlatformThreadsAnnounceTheirStartOnTheirOwnThread) {
  class TQuietThread : public TThread {
   public:
    TQuietThread() : TThread(true) {}
    std::atomic<uint32_t> SeenBeforeExecute{0};

   protected:
    void Execute() override { SeenBeforeExecute = gStartedId.load(); }
  };
  gStartedId = gStartedOn = 0;
  SetRuntimeHooks({nullptr, nullptr, nullptr, nullptr, OnThreadStart});
  TQuietThread thread;
  EXPECT_EQ(gStartedId, 0u) << "announced before it started";
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(gStartedId, thread.ThreadID());
  EXPECT_EQ(gStartedOn, thread.ThreadID());
  EXPECT_EQ(thread.SeenBeforeExecute, thread.ThreadID()) << "the handler runs before the thread's own code";
}

}  // namespace
