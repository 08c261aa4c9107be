#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
  ASSERT_TRUE(CreateProcess({"sh", "-c", "test \"$TV_PROCESS_TEST\" = inherited && test \"$(pwd -P)\" = \"$1\"",
                             "sh", folder},
                            process));
  ASSERT_TRUE(WaitForProcess(process));
  EXPECT_EQ(process.ExitCode, 0u);
  unsetenv("TV_PROCESS_TEST");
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
