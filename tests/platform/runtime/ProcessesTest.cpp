#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/Processes.h"

namespace {

TEST(ProcessesTest, ChildrenEndWithTheirExitCodes) {
  struct Case {
    std::vector<std::string> Arguments;
    bool Starts;
    uint32_t ExitCode;
  };
  const Case cases[] = {
      {{"true"}, true, 0},
      {{"false"}, true, 1},
      {{"/bin/sh", "-c", "exit 7"}, true, 7},  // a name with '/' is taken as it stands
      {{"sh", "-c", "exit 255"}, true, 255},
      {{"sh", "-c", "kill -KILL $$"}, true, 128 + 9},  // ended by a signal
      // Arguments reach the program whole, blanks and quotes included.
      {{"sh", "-c", "test \"$1\" = 'a \"b\" c' && test $# = 1", "sh", "a \"b\" c"}, true, 0},
      {{"no-such-program-tv"}, false, 0},
      {{"/no/such/program"}, false, 0},
      {{""}, false, 0},
      {{}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.empty() ? "(none)" : c.Arguments.back());
    TProcessInformation process;
    process.ExitCode = 99;
    ASSERT_EQ(CreateProcess(c.Arguments, process), c.Starts);
    if (!c.Starts) {
      EXPECT_EQ(process.ProcessId, 0);
      EXPECT_FALSE(WaitForProcess(process));  // nothing to wait for
      continue;
    }
    EXPECT_GT(process.ProcessId, 0);
    EXPECT_FALSE(process.Ended);
    ASSERT_TRUE(WaitForProcess(process));
    EXPECT_TRUE(process.Ended);
    EXPECT_EQ(process.ExitCode, c.ExitCode);
    // A second wait answers the same without asking the system again.
    EXPECT_TRUE(WaitForProcess(process));
    EXPECT_EQ(process.ExitCode, c.ExitCode);
  }
}

TEST(ProcessesTest, ChildrenSeeOurEnvironmentAndFolder) {
  setenv("TV_PROCESS_TEST", "inherited", 1);
  TProcessInformation process;
  const std::string folder = std::filesystem::current_path().string();
  ASSERT_TRUE(CreateProcess(
      {"sh", "-c", "test \"$TV_PROCESS_TEST\" = inherited && test \"$(pwd -P)\" = \"$1\"", "sh", folder}, process));
  ASSERT_TRUE(WaitForProcess(process));
  EXPECT_EQ(process.ExitCode, 0u);
  unsetenv("TV_PROCESS_TEST");
}

TEST(ProcessesTest, AProcessRunsUntilItHasEndedWhoeverItsParentIs) {
  // A child of ours that keeps running.
  TProcessInformation child;
  ASSERT_TRUE(CreateProcess({"sleep", "30"}, child));  // no shell between: ending it ends the sleep
  // A grandchild (not ours) that the shell leaves running, its id written on the pipe.
  FILE* grand = popen("sleep 30 >/dev/null 2>&1 & echo $!", "r");
  ASSERT_NE(grand, nullptr);
  unsigned grandchild = 0;
  ASSERT_EQ(fscanf(grand, "%u", &grandchild), 1);
  pclose(grand);
  struct Case {
    const char* What;
    uint32_t Id;
    bool Running;
  };
  const Case cases[] = {
      {"ourselves", GetCurrentProcessId(), true},
      {"our parent", static_cast<uint32_t>(getppid()), true},
      {"a running child", static_cast<uint32_t>(child.ProcessId), true},
      {"another's child", grandchild, true},
      {"id 0", 0, false},
      {"beyond any id", 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProcessRunning(c.Id), c.Running) << c.What;
  }

  kill(static_cast<pid_t>(grandchild), SIGKILL);
  TerminateProcess(child);  // collected: gone from the system
  EXPECT_FALSE(IsProcessRunning(static_cast<uint32_t>(child.ProcessId))) << "a collected child";
  // Ended and not collected: a zombie counts as ended.
  TProcessInformation zombie;
  ASSERT_TRUE(CreateProcess({"true"}, zombie));
  for (int i = 0; i < 500 && IsProcessRunning(static_cast<uint32_t>(zombie.ProcessId)); ++i) usleep(10000);
  EXPECT_FALSE(IsProcessRunning(static_cast<uint32_t>(zombie.ProcessId))) << "an ended child not yet collected";
  ASSERT_TRUE(WaitForProcess(zombie));
  // The grandchild was reaped by whoever adopted it, or is a zombie there: ended either way.
  for (int i = 0; i < 500 && IsProcessRunning(grandchild); ++i) usleep(10000);
  EXPECT_FALSE(IsProcessRunning(grandchild)) << "another's child, killed";
}

// A start mark is a process's own: the same for as long as it runs, another for another process,
// and made of the system's boot and the clock ticks since. The start time lies between the
// moments before and after the process was started, to the second or two the boot's time is
// known to. A process that has ended has none.
TEST(ProcessesTest, AStartTimeTellsAProcessFromAnyOtherThatHadItsNumber) {
  const int64_t before = static_cast<int64_t>(time(nullptr));
  TProcessInformation child;
  ASSERT_TRUE(CreateProcess({"sleep", "30"}, child));
  const int64_t after = static_cast<int64_t>(time(nullptr));
  const auto id = static_cast<uint32_t>(child.ProcessId);
  TProcessStart first, again, own;
  ASSERT_TRUE(GetProcessStartTime(id, first));
  ASSERT_TRUE(GetProcessStartTime(id, again));
  ASSERT_TRUE(GetProcessStartTime(GetCurrentProcessId(), own));
  EXPECT_EQ(first.Mark, again.Mark);
  EXPECT_NE(first.Mark, own.Mark);
  std::string boot;
  std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
  EXPECT_EQ(first.Mark.substr(0, first.Mark.find('/')), boot);
  EXPECT_EQ(first.Mark.find_first_not_of("0123456789abcdef-/"), std::string::npos) << first.Mark;
  EXPECT_GE(first.UnixTime, before - 2);
  EXPECT_LE(first.UnixTime, after + 2);
  TerminateProcess(child);
  TProcessStart gone{"untouched", 7};
  EXPECT_FALSE(GetProcessStartTime(id, gone));
  EXPECT_FALSE(GetProcessStartTime(0, gone));
  EXPECT_EQ(gone.Mark, "untouched");
  EXPECT_EQ(gone.UnixTime, 7);
}

TEST(ProcessesTest, OurOwnId) { EXPECT_EQ(GetCurrentProcessId(), static_cast<uint32_t>(getpid())); }

}  // namespace

namespace {

TEST(ProcessesTest, TheOwnEnvironmentTableGoesBeforeTheSystemsAndReachesChildren) {
  setenv("TV_TABLE_TEST", "system", 1);
  EXPECT_EQ(GetEnvironmentVariable("TV_TABLE_TEST"), "system");
  SetEnvironmentVariable("TV_TABLE_TEST", "table");
  SetEnvironmentVariable("TV_TABLE_ONLY", "line 1\r\nline 2");
  EXPECT_EQ(GetEnvironmentVariable("TV_TABLE_TEST"), "table");
  EXPECT_STREQ(std::getenv("TV_TABLE_TEST"), "system") << "the C library's environment stays as it was";
  TProcessInformation process;
  ASSERT_TRUE(CreateProcess(
      {"sh", "-c", "test \"$TV_TABLE_TEST\" = table && test \"$TV_TABLE_ONLY\" = \"$(printf 'line 1\\r\\nline 2')\""},
      process));
  ASSERT_TRUE(WaitForProcess(process));
  EXPECT_EQ(process.ExitCode, 0u);
  SetEnvironmentVariable("TV_TABLE_TEST", "");
  SetEnvironmentVariable("TV_TABLE_ONLY", "");
  EXPECT_EQ(GetEnvironmentVariable("TV_TABLE_TEST"), "system");
  EXPECT_EQ(GetEnvironmentVariable("TV_TABLE_ONLY"), "");
  unsetenv("TV_TABLE_TEST");
}

}  // namespace
