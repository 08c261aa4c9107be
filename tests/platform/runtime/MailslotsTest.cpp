// Mailslots: messages arrive whole and in order at the one open slot of a name, a write to a
// name nobody holds open fails, and a name left behind by a receiver that died is free again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/runtime/Mailslots.h"

namespace {

std::string SlotName(const char* what) { return "test-" + std::to_string(getpid()) + "-" + what; }

TEST(Mailslots, MessagesArriveWholeAndInOrderFromAnotherProcess) {
  const std::string name = SlotName("order");
  TMailslot slot("\\\\.\\mailslot\\" + name);
  ASSERT_TRUE(slot.Valid());
  // A binary message with zero bytes, then a short one, written by a child process.
  std::string record(376, '\0');
  record.replace(90, 4, "Body");
  record[375] = '\x7F';
  const pid_t child = fork();
  if (child == 0) {
    const bool ok =
        WriteMailslot(name, record.data(), record.size()) && WriteMailslot("\\\\.\\mailslot\\" + name, "second", 6);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string message;
  ASSERT_TRUE(slot.Read(message, 5000));
  EXPECT_EQ(message, record);
  ASSERT_TRUE(slot.Read(message, 5000));
  EXPECT_EQ(message, "second");
  EXPECT_FALSE(slot.Read(message, 10));
}

TEST(Mailslots, NamesThatNobodyHoldsRefuseWritesAndTakenNamesRefuseASecondSlot) {
  const std::string name = SlotName("taken");
  EXPECT_FALSE(WriteMailslot(name, "x", 1));
  {
    TMailslot first(name);
    ASSERT_TRUE(first.Valid());
    TMailslot second(name);
    EXPECT_FALSE(second.Valid());
    EXPECT_TRUE(WriteMailslot(name, "x", 1));
    // The probe of the second slot is no message.
    std::string message;
    ASSERT_TRUE(first.Read(message, 5000));
    EXPECT_EQ(message, "x");
  }
  EXPECT_FALSE(WriteMailslot(name, "x", 1));
  for (const char* bad : {"", "a/b", "..", "\\\\.\\mailslot\\"}) {
    EXPECT_FALSE(TMailslot(bad).Valid()) << bad;
    EXPECT_FALSE(WriteMailslot(bad, "x", 1)) << bad;
  }
}

TEST(Mailslots, ANameLeftByAReceiverThatDiedIsFreeAgain) {
  const std::string name = SlotName("died");
  const pid_t child = fork();
  if (child == 0) {
    TMailslot slot(name);
    _exit(slot.Valid() ? 0 : 1);  // ends without closing it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(WriteMailslot(name, "x", 1));
  TMailslot again(name);
  ASSERT_TRUE(again.Valid());
  EXPECT_TRUE(WriteMailslot(name, "x", 1));
}

}  // namespace
