// The system facts of the report: the date with its zone, the small formatting functions and the
// providers that read the running system (which never raise and give empty when they cannot tell).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepMain.h"
#include "tests/TestFiles.h"

namespace {

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    FHad = old != nullptr;
    if (old) FOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (FHad)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool FHad = false;
  std::string FOld;
};

TEST(SystemFacts, DatesCarryTheOffsetOfTheirOwnDay) {
  struct TCase {
    const char* Zone;
    uint16_t Year, Month, Day, Hour, Minute, Second;
    const char* Expected;
  };
  const TCase cases[] = {
      {"America/New_York", 2026, 1, 15, 12, 0, 0, "Thu, 15 Jan 2026 12:00:00 -0500"},
      {"America/New_York", 2026, 7, 15, 12, 0, 0, "Wed, 15 Jul 2026 12:00:00 -0400"},
      {"Asia/Kolkata", 2026, 7, 15, 9, 5, 7, "Wed, 15 Jul 2026 09:05:07 +0530"},
      {"Europe/Berlin", 2010, 12, 7, 17, 58, 31, "Tue, 7 Dec 2010 17:58:31 +0100"},
      {"UTC", 2000, 2, 29, 0, 0, 0, "Tue, 29 Feb 2000 00:00:00 +0000"},
      {"Australia/Sydney", 2026, 1, 1, 23, 59, 59, "Thu, 1 Jan 2026 23:59:59 +1100"},
  };
  for (const TCase& c : cases) {
    ZoneGuard zone(c.Zone);
    EXPECT_EQ(Rfc822DateText(EncodeDate(c.Year, c.Month, c.Day) + EncodeTime(c.Hour, c.Minute, c.Second, 0)),
              c.Expected)
        << c.Zone;
  }
}

TEST(SystemFacts, SmallFormats) {
  EXPECT_EQ(IpAddressText("10.0.0.1"), "010.000.000.001");
  EXPECT_EQ(IpAddressText("192.168.100.7"), "192.168.100.007");
  EXPECT_EQ(IpAddressText(""), "000.000.000.000");
  EXPECT_EQ(SizeInKbText(1536), "2 Kb");
  EXPECT_EQ(SizeInKbText(1535), "1 Kb");
  EXPECT_EQ(SizeInKbText(0), "");
  EXPECT_EQ(VersionPrefixText("6.0.20"), "6.0.x");
  EXPECT_EQ(VersionPrefixText("6.0"), "6.0");
  EXPECT_EQ(VersionPrefixText("7"), "7");
  EXPECT_EQ(HtmlEscapeText("   "), "&nbsp;&nbsp; ");
  EXPECT_EQ(HtmlEscapeText("a\nb"), "a\nb");
  EXPECT_EQ(HtmlEscapeText("<a href=\"x\">'&'</a>\r\n"),
            "&lt;a href=&quot;x&quot;&gt;&#039;&amp;&#039;&lt;/a&gt;<br>\r\n");
  EXPECT_TRUE(SameReporterGeneration(6000));
  EXPECT_TRUE(SameReporterGeneration(6100));
  EXPECT_FALSE(SameReporterGeneration(5999));
  EXPECT_FALSE(SameReporterGeneration(6101));
}

// The program's own word is however the program was started: by its bare name through the
// search path, by a relative path or by a quoted path holding blanks.
TEST(SystemFacts, ParametersFollowTheProgramsOwnWordHoweverItWasTyped) {
  struct TCase {
    const char* CommandLine;
    const char* Expected;
  };
  const TCase cases[] = {
      {"tarvolin --skin blue", "--skin blue"},
      {"./tarvolin -x", "-x"},
      {"\"/opt/wave apps/tarvolin\" \"/home/me/my waves.wav\" -q", "\"/home/me/my waves.wav\" -q"},
      {"  /usr/local/bin/tarvolin   a   b  ", "a   b"},
      {"tarvolin", ""},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(CommandLineParametersOf(c.CommandLine), c.Expected) << c.CommandLine;
}

TEST(SystemFacts, PriorityClassesFollowTheNiceValue) {
  struct TCase {
    int32_t Nice, Policy;
    const char* Expected;
  };
  const TCase cases[] = {
      {-20, SCHED_OTHER, "High"},        {-11, SCHED_OTHER, "High"}, {-10, SCHED_OTHER, "Above-Normal"},
      {-1, SCHED_OTHER, "Above-Normal"}, {0, SCHED_OTHER, "Normal"}, {1, SCHED_OTHER, "Below-Normal"},
      {9, SCHED_OTHER, "Below-Normal"},  {10, SCHED_OTHER, "Low"},   {19, SCHED_BATCH, "Low"},
      {0, SCHED_FIFO, "Real-Time"},      {5, SCHED_RR, "Real-Time"}};
  for (const TCase& c : cases)
    EXPECT_EQ(PriorityClassText(PriorityClassOf(c.Nice, c.Policy)), c.Expected) << c.Nice << " " << c.Policy;
  EXPECT_EQ(PriorityClassText(16384), "Below-Normal");
}

TEST(SystemFacts, MessagesEndInOneDot) {
  Exception plain("Bad value"), dotted("Done.");
  EXPECT_EQ(ExceptionMessageText(TCheckedObject(&plain), nullptr), "Bad value.");
  EXPECT_EQ(ExceptionMessageText(TCheckedObject(&dotted), nullptr), "Done.");
  EXPECT_EQ(ExceptionMessageText(TCheckedObject(), nullptr), "Unknown error message.");
  TExceptionRecord record;
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = 0x10;
  record.NumberParameters = 2;
  record.ExceptionInformation[0] = 1;
  record.ExceptionInformation[1] = 0x20;
  EXPECT_EQ(ExceptionMessageText(TCheckedObject(&plain), &record),
            "Access violation at address 0000000000000010. Write of address 0000000000000020.");
}

// Each text holds one column per adapter, 15 characters and " - " between them: the addresses
// in three-digit parts, and the DHCP state of the adapter's address.
TEST(SystemFacts, NetworkTextsHaveOneColumnPerAdapterWithItsDhcpState) {
  const std::vector<TIPv4Adapter> adapters = {
      {"eth0", "192.168.1.20", "255.255.255.0", "192.168.1.1", true},
      {"wlan0", "10.0.0.5", "255.0.0.0", "", false},
  };
  const std::array<std::string, 6> texts = NetworkTextsOf(adapters, {"9.9.9.9"});
  EXPECT_EQ(texts[0], "192.168.001.020 - 010.000.000.005");
  EXPECT_EQ(texts[1], "255.255.255.000 - 255.000.000.000");
  EXPECT_EQ(texts[2], "192.168.001.001 - 000.000.000.000");
  EXPECT_EQ(texts[3], "009.009.009.009 - 009.009.009.009");
  EXPECT_EQ(texts[4], "000.000.000.000 - 000.000.000.000");
  EXPECT_EQ(texts[5], "ON              - OFF            ");
  EXPECT_EQ(NetworkTextsOf({}, {"9.9.9.9"}), (std::array<std::string, 6>{}));
  // The report's header carries all six, the DHCP state for every adapter it lists.
  const auto values = GatherHeaderValues(Report());
  const std::string& addressColumn = values[static_cast<size_t>(HeaderItemRow("7.1"))];
  const std::string& dhcpColumn = values[static_cast<size_t>(HeaderItemRow("7.6"))];
  EXPECT_EQ(dhcpColumn.size(), addressColumn.size()) << addressColumn << "\n" << dhcpColumn;
}

TEST(SystemFacts, ProvidersReadThisSystem) {
  EXPECT_FALSE(DebuggerAttached());
  EXPECT_FALSE(ProcessorText().empty());
  EXPECT_TRUE(TotalMemoryText().ends_with(" Mb")) << TotalMemoryText();
  EXPECT_TRUE(FreeMemoryText().ends_with(" Mb")) << FreeMemoryText();
  EXPECT_FALSE(OsBuildText().empty());
  EXPECT_FALSE(LogonUserText().empty());
  EXPECT_FALSE(SystemUpTimeText().empty());
  // Whatever this machine has, the texts are well formed.
  const std::array<std::string, 6> network = NetworkTexts();
  for (size_t i = 0; i < 5; ++i)
    for (size_t at = 0; at + 15 <= network[i].size(); at += 18) EXPECT_EQ(network[i][at + 3], '.') << network[i];
  for (size_t at = 0; at < network[5].size(); at += 18)
    EXPECT_TRUE(network[5].compare(at, 3, "ON ") == 0 || network[5].compare(at, 3, "OFF") == 0) << network[5];
  const std::string privileges = PrivilegesText();
  if (!privileges.empty()) {
    EXPECT_TRUE(privileges.ends_with(" - ON\r\n") || privileges.ends_with(" - OFF\r\n")) << privileges;
  }
  TZuroriZodProcessInfo self;
  ASSERT_TRUE(ReadProcessInfo(static_cast<uint32_t>(getpid()), self));
  EXPECT_EQ(ExtractFileName(self.Name), ExtractFileName(ProgramFileName()));
  EXPECT_GE(self.ThreadCount, 1);
  EXPECT_GT(self.Memory, 0u);
  EXPECT_FALSE(PriorityClassText(self.Priority).empty());
}

// A process's description and version come from its program file's version data: a child that
// runs a program carrying the project's shows them; a library built here without them has none
// (this test program carries the project's, as its reports name the program's version).
TEST(SystemFacts, AProcessShowsItsProgramFilesVersionData) {
  std::string description = "x", version = "x";
  FileVersionInfoText(CAPTURE_THREAD_LIBRARY_PATH, description, version);
  EXPECT_EQ(description, "");
  EXPECT_EQ(version, "");
  FileVersionInfoText(VERSIONED_PROBE_PATH, description, version);
  EXPECT_EQ(description, "Wave interference simulations");
  EXPECT_EQ(version, PROJECT_VERSION_TEXT);
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(input[0], 0);
    close(input[1]);
    execl(VERSIONED_PROBE_PATH, VERSIONED_PROBE_PATH, nullptr);
    _exit(127);
  }
  close(input[0]);
  TZuroriZodProcessInfo info;
  // Until the child has replaced itself with the program, it is a copy of this one.
  for (const uint32_t deadline = GetTickCount() + 10000; GetTickCount() < deadline; Sleep(5))
    if (ReadProcessInfo(static_cast<uint32_t>(child), info) && info.Name == VERSIONED_PROBE_PATH) break;
  close(input[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(info.Name, VERSIONED_PROBE_PATH);
  EXPECT_EQ(info.Description, "Wave interference simulations");
  EXPECT_EQ(info.Version, PROJECT_VERSION_TEXT);
}

// The process list helpers: the parent's id, a search of the list sorted by id, and a file's
// size as a folder search finds it.
TEST(SystemFacts, ParentIdListIndexAndFoundSize) {
  EXPECT_EQ(ParentProcessId(), static_cast<uint32_t>(getppid()));
  TZuroriZodProcessesList list(3);
  list[0].ProcessId = 3, list[1].ProcessId = 7, list[2].ProcessId = 10;
  const struct {
    uint32_t Id;
    int32_t Index;
  } cases[] = {{3, 0}, {7, 1}, {10, 2}, {1, -1}, {8, -1}, {11, -1}};
  for (const auto& c : cases) EXPECT_EQ(ProcessListIndex(list, c.Id), c.Index) << c.Id;
  EXPECT_EQ(ProcessListIndex({}, 3), -1);
  const std::string file = CreateTempFile("found_size_");
  WriteTextFile(file, "12345");
  EXPECT_EQ(FileSizeByFind(file), 5u);
  DeleteFile(file);
  EXPECT_EQ(FileSizeByFind(file), 0u);
}

}  // namespace
