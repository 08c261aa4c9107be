// A helper process of the program's own, with this test program as the helper: started with
// "--echo-helper" it answers every message with the next kind and the same bytes, answers
// kind 100 with the list of its open descriptors, and ends when its input ends.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/HelperProcess.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"

namespace {

constexpr uint32_t kListDescriptors = 100;

std::string OpenDescriptors() {
  std::vector<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') fds.push_back(std::atoi(entry->d_name));
    closedir(dir);
  }
  std::sort(fds.begin(), fds.end());
  std::string text;
  for (int fd : fds) text += std::to_string(fd) + " ";
  return text;
}

// Runs before the tests when this program is the helper, and never returns then.
const bool gIsEchoHelper = [] {
  const std::vector<std::string> arguments = SplitCommandLine(GetCommandLine());
  if (arguments.size() < 2 || arguments[1] != "--echo-helper") return false;
  THelperChannel channel = HelperChannelOfThisProcess();
  uint32_t kind = 0;
  std::string data;
  while (channel.Receive(kind, data, 0xFFFFFFFF) == THelperRead::Message)
    channel.Send(kind + 1, kind == kListDescriptors ? OpenDescriptors() : data);
  _exit(channel.Valid() ? 0 : 3);
}();

std::vector<std::string> EchoArguments() { return {"echo-helper", "--echo-helper"}; }

TEST(HelperProcess, MessagesOfAnySizeComeBackWholeAndInOrder) {
  THelperProcess helper;
  ASSERT_TRUE(helper.Start(EchoArguments()));
  // Larger than a pipe holds: each side must take it in pieces as the other writes.
  const std::string sizes[] = {"", "x", std::string(70000, 'a'), std::string(1 << 20, '\r')};
  for (uint32_t i = 0; i < std::size(sizes); ++i) {
    ASSERT_TRUE(helper.Channel().Send(10 * i, sizes[i]));
    uint32_t kind = 0;
    std::string data;
    ASSERT_EQ(helper.Channel().Receive(kind, data, 10000), THelperRead::Message) << i;
    EXPECT_EQ(kind, 10 * i + 1);
    EXPECT_EQ(data, sizes[i]) << "message " << i;
  }
  uint32_t kind = 0;
  std::string data;
  const uint64_t before = GetTickCount64();
  EXPECT_EQ(helper.Channel().Receive(kind, data, 50), THelperRead::TimedOut);
  EXPECT_GE(GetTickCount64() - before, 45u);
}

TEST(HelperProcess, TheHelperHasOnlyItsTwoPipesBesideTheStandardOnes) {
  // An open file of ours that a careless start would hand on.
  const int stray = dup(2);
  THelperProcess helper;
  ASSERT_TRUE(helper.Start(EchoArguments()));
  ASSERT_TRUE(helper.Channel().Send(kListDescriptors, ""));
  uint32_t kind = 0;
  std::string data;
  ASSERT_EQ(helper.Channel().Receive(kind, data, 10000), THelperRead::Message);
  // The listing itself opens one descriptor of the folder it reads.
  EXPECT_TRUE(data.starts_with("0 1 2 3 4 ")) << data;
  EXPECT_EQ(std::count(data.begin(), data.end(), ' '), 6) << data;
  close(stray);
}

TEST(HelperProcess, TheHelperEndsWithItsInputAndAGoneHelperFailsQuietly) {
  THelperProcess helper;
  ASSERT_TRUE(helper.Start(EchoArguments()));
  const uint32_t id = helper.ProcessId();
  EXPECT_TRUE(helper.Running());
  // This process's end closes the channel as the destructor does.
  THelperChannel ours = std::move(helper.Channel());
  ours.Close();
  const uint64_t end = GetTickCount64() + 10000;
  while (helper.Running() && GetTickCount64() < end) Sleep(5);
  EXPECT_FALSE(helper.Running()) << "the helper " << id << " outlived its input";

  THelperProcess gone;
  ASSERT_TRUE(gone.Start(EchoArguments()));
  kill(static_cast<pid_t>(gone.ProcessId()), SIGKILL);
  while (gone.Running()) Sleep(5);
  // Writing to a pipe nobody reads would raise SIGPIPE and end this test program.
  EXPECT_FALSE(gone.Channel().Send(1, std::string(200000, 'z')));
  uint32_t kind = 0;
  std::string data;
  EXPECT_EQ(gone.Channel().Receive(kind, data, 1000), THelperRead::Closed);
}

}  // namespace
