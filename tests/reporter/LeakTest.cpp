// The leak tracker in a program that allocates through it (this test program links the
// allocation operators): blocks get a header and a guard, overruns and double releases are
// reported, and the report at the end groups what was never released by the place that made it
// and leaves out the libraries' caches.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Faults.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Processes.h"
#include "platform/shell/ShellApi.h"
#include "reporter/RepCore.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepMain.h"

// LeakReleaseCode.cpp, built with the released program's optimisation.
TStringList* MakeAUsedListAsReleaseCodeDoes(uint32_t& line);

namespace {

// An optimising build leaves out a block that is made and released but never used: the blocks
// under test are handed to an empty statement that might read them.
void KeepMade(const void* block) { asm volatile("" : : "r"(block) : "memory"); }

struct TReportedLeak {
  std::string Type;
  uint32_t Size, Count;
  std::vector<uintptr_t> Stack;
};
std::vector<TReportedLeak> gLeaks;
int gBegins = 0, gEnds = 0;
std::vector<uintptr_t> gOverruns, gDoubleFrees;

void RecordLeak(const std::string& type, uint32_t size, uint32_t count, const uintptr_t* stack) {
  TReportedLeak leak{type, size, count, {}};
  for (int i = 0; i < kLeakStackDepth && stack[i]; ++i) leak.Stack.push_back(stack[i]);
  gLeaks.push_back(std::move(leak));
}

// Tracking is on only around the allocations under test, so the test framework's own blocks
// stay out of the list.
class LeakTracker : public ::testing::Test {
 protected:
  void Track(uint8_t options) {
    InstallLeakTracker(options);
    TLeakCallbacks callbacks;
    callbacks.OnLeaksBegin = [] { ++gBegins; };
    callbacks.OnLeakAdd = RecordLeak;
    callbacks.OnLeaksEnd = [] { ++gEnds; };
    callbacks.OnLeakOverrun = [](uintptr_t at) { gOverruns.push_back(at); };
    callbacks.OnLeakDoubleFree = [](uintptr_t at) { gDoubleFrees.push_back(at); };
    SetLeakCallbacks(callbacks);
  }
  void SetUp() override {
    Track(loTrack | loReportBlockErrors);
    SetLeakTrackingActive(false);
    gLeaks.clear();
    gOverruns.clear();
    gDoubleFrees.clear();
    gBegins = gEnds = 0;
    module = NewModuleInfo(ModuleHandleOfAddress(reinterpret_cast<const void*>(&RecordLeak)));
    ASSERT_TRUE(LoadModuleData(*module)) << "the test program carries no data block";
  }
  void TearDown() override { SetLeakTrackingActive(false); }
  // The line of the file (this one by default) that a call site lies on; 0 for another file.
  uint32_t LineOf(uintptr_t address, const std::string& unit = "LeakTest.cpp") {
    TCallStackItem item;
    LookupAddressInfo(address, module.get(), 0, item, 0, 1);
    return item.DetailLevel == 4 && item.UnitName == unit ? item.Line : 0;
  }
  std::unique_ptr<TZuroriZodModuleInfo> module;
};

// The bug under test: the sanitizer's own size check would end the test before the tracker sees it.
__attribute__((noinline, no_sanitize("undefined"))) void WritePastTheEnd(char* block, size_t size) {
  block[size] = 'x';
}

TEST_F(LeakTracker, EveryBlockGetsAHeaderAndAGuardEvenOfNoBytes) {
  const size_t before = TrackedBlockCount();
  SetLeakTrackingActive(true);
  void* none = ::operator new(0);
  char* some = new char[40];
  auto* aligned = static_cast<char*>(::operator new(100, std::align_val_t(64)));
  SetLeakTrackingActive(false);
  void* untracked = ::operator new(8);
  EXPECT_EQ(TrackedBlockCount(), before + 3);
  for (const auto& [block, size] : std::vector<std::pair<void*, uint32_t>>{{none, 0}, {some, 40}, {aligned, 100}}) {
    const TLeakBlockHeader* header = TrackedBlockHeader(block);
    ASSERT_NE(header, nullptr) << size;
    EXPECT_EQ(header->UserSize, size);
    EXPECT_EQ(header->Guard, kLeakGuard);
    EXPECT_EQ(header->State, lbLive);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
  EXPECT_EQ(TrackedBlockHeader(untracked), nullptr);
  ::operator delete(none);
  delete[] some;
  ::operator delete(aligned, std::align_val_t(64));
  ::operator delete(untracked);  // made by the plain allocator, released by it
  EXPECT_EQ(TrackedBlockCount(), before);
  EXPECT_TRUE(gOverruns.empty());
  EXPECT_TRUE(gDoubleFrees.empty());
}

// One byte written past the end: reported when released, and released all the same. A block
// released twice: reported the second time, and never handed to the allocator again (under the
// address checker a second release there would end the test).
TEST_F(LeakTracker, OverrunAndDoubleReleaseAreReportedWhereReleased) {
  SetLeakTrackingActive(true);
  char* damaged = new char[16];
  char* volatile twice = new char[16];  // volatile: the second release is meant
  SetLeakTrackingActive(false);
  WritePastTheEnd(damaged, 16);
  const uint32_t overrunLine = __LINE__ + 1;
  delete[] damaged;
  ASSERT_EQ(gOverruns.size(), 1u);
  EXPECT_EQ(LineOf(gOverruns[0] - 1), overrunLine);
  delete[] twice;
  EXPECT_TRUE(gDoubleFrees.empty());
  const uint32_t secondLine = __LINE__ + 1;
  delete[] twice;
  ASSERT_EQ(gDoubleFrees.size(), 1u);
  EXPECT_EQ(LineOf(gDoubleFrees[0] - 1), secondLine);
  EXPECT_EQ(gOverruns.size(), 1u);
}

TEST_F(LeakTracker, BlockErrorsAreSilentWithoutTheReportBit) {
  Track(loTrack);
  char* volatile twice = new char[8];
  SetLeakTrackingActive(false);
  delete[] twice;
  delete[] twice;
  EXPECT_TRUE(gDoubleFrees.empty());
}

// A string's text and a string list, each leaked once: two leaks whose sizes add up, each at its
// line, the list named by its class. The string's text is made inside the C++ library, which
// keeps no frame: the place is still the line of this file that made the string.
TEST_F(LeakTracker, ALeakedStringAndObjectAreTwoLeaksAtTheirLines) {
  alignas(std::string) unsigned char storage[sizeof(std::string)];
  Track(loTrack | loFoldSubAllocations | loDropFalseLeaks | loReportBlockErrors);
  const uint32_t stringLine = __LINE__ + 1;
  auto* text = new (storage) std::string(40, 'x');
  const uint32_t listLine = __LINE__ + 1;
  TStringList* list = new TStringList;
  SetLeakTrackingActive(false);
  char* textBlock = text->data();
  ReportLeaks();
  ASSERT_EQ(gLeaks.size(), 2u);
  EXPECT_EQ(gBegins, 1);
  EXPECT_EQ(gEnds, 1);
  const TReportedLeak& first = gLeaks[0].Type == "Data" ? gLeaks[0] : gLeaks[1];
  const TReportedLeak& second = gLeaks[0].Type == "Data" ? gLeaks[1] : gLeaks[0];
  EXPECT_EQ(first.Type, "Data");
  EXPECT_EQ(first.Size, 41u);  // 40 characters and the terminating zero
  EXPECT_EQ(first.Count, 1u);
  ASSERT_FALSE(first.Stack.empty());
  EXPECT_EQ(LineOf(first.Stack[0]), stringLine);
  EXPECT_EQ(second.Type, "TStringList");
  EXPECT_EQ(second.Count, 1u);
  ASSERT_FALSE(second.Stack.empty());
  EXPECT_EQ(LineOf(second.Stack[0]), listLine);
  const uint32_t total = first.Size + second.Size;
  TZuroriZodModuleOptions options("");
  EXPECT_EQ(LeakReportMessage(options, total, 2), "Memory Leak: Total size=" + std::to_string(total) + " - Count=2");
  delete list;
  ::operator delete(textBlock);
}

// The released program's code: the list it leaks is named by its class, at the line that made it.
TEST_F(LeakTracker, AnObjectLeakedByOptimisedCodeIsNamedByItsClass) {
  Track(loTrack | loFoldSubAllocations | loDropFalseLeaks);
  uint32_t line = 0;
  TStringList* list = MakeAUsedListAsReleaseCodeDoes(line);
  SetLeakTrackingActive(false);
  ReportLeaks();
  delete list;
  ASSERT_EQ(gLeaks.size(), 1u);
  EXPECT_EQ(gLeaks[0].Type, "TStringList");
  EXPECT_EQ(gLeaks[0].Count, 1u);
  ASSERT_FALSE(gLeaks[0].Stack.empty());
  EXPECT_EQ(LineOf(gLeaks[0].Stack[0], "LeakReleaseCode.cpp"), line);
}

// Ten blocks of 24 bytes made on one line are one group of ten, 240 bytes.
TEST_F(LeakTracker, TenLeaksFromOnePlaceAreOneGroupOfTen) {
  std::array<char*, 10> blocks{};
  Track(loTrack | loDropFalseLeaks);
  const uint32_t line = __LINE__ + 1;
  for (char*& block : blocks) block = new char[24];
  SetLeakTrackingActive(false);
  ReportLeaks();
  ASSERT_EQ(gLeaks.size(), 1u);
  EXPECT_EQ(gLeaks[0].Count, 10u);
  EXPECT_EQ(gLeaks[0].Size, 240u);
  EXPECT_EQ(LineOf(gLeaks[0].Stack[0]), line);
  for (char* block : blocks) delete[] block;
}

// Of 2,000 leaks at most 1,025 enter the report.
TEST_F(LeakTracker, TwoThousandLeaksGiveAtMost1025) {
  std::vector<char*> blocks(2000);
  Track(loTrack | loDropFalseLeaks);
  for (char*& block : blocks) block = new char[8];
  SetLeakTrackingActive(false);
  ReportLeaks();
  uint32_t reported = 0;
  for (const TReportedLeak& leak : gLeaks) reported += leak.Count;
  EXPECT_EQ(reported, 1025u);
  for (char* block : blocks) delete[] block;
  EXPECT_EQ(TrackedBlockHeader(blocks[1500]), nullptr);
}

// The report holds the list throughout; what its own callbacks release meanwhile neither waits
// for the list nor leaves it early, and reaches the allocator once the report is done.
char* gReleasedInReport = nullptr;
TEST_F(LeakTracker, BlocksReleasedByTheReportItselfWaitForItsEnd) {
  Track(loTrack | loReportBlockErrors);
  char* leaked = new char[32];
  KeepMade(leaked);
  gReleasedInReport = new char[48];
  SetLeakTrackingActive(false);
  char* released = gReleasedInReport;
  const size_t before = TrackedBlockCount();
  TLeakCallbacks callbacks = LeakCallbacks();
  callbacks.OnLeaksBegin = [] {
    delete[] gReleasedInReport;
    gReleasedInReport = nullptr;
  };
  SetLeakCallbacks(callbacks);
  ReportLeaks();
  // Only the leaked block is reported: the other one was released before its turn came.
  ASSERT_EQ(gLeaks.size(), 1u);
  EXPECT_EQ(gLeaks[0].Size, 32u);
  EXPECT_EQ(TrackedBlockCount(), before - 1);
  EXPECT_EQ(TrackedBlockHeader(released), nullptr);
  EXPECT_TRUE(gDoubleFrees.empty());
  delete[] leaked;
}

// A block the program's static data holds lives as long as the program: no leak.
std::vector<int>* gHeldForLife = nullptr;
TEST_F(LeakTracker, BlocksHeldByStaticDataAreNoLeaks) {
  Track(loTrack | loDropFalseLeaks);
  gHeldForLife = new std::vector<int>(1000, 7);
  SetLeakTrackingActive(false);
  ReportLeaks();
  EXPECT_TRUE(gLeaks.empty());
  delete gHeldForLife;
  gHeldForLife = nullptr;
}

// A block the program keeps may come to be held only through memory made while its thread's
// tracking was off: a container of the program that grew while a report ran moved its storage
// into an untracked block. Such memory is no leak of its own, yet it holds what it points to as
// long as something live holds it. Static data -> untracked block -> tracked block: no leak;
// the same untracked block lost (nothing holds it) leaves its tracked block a leak.
struct TUntrackedHolder {
  char* Tracked;
};
TUntrackedHolder* volatile gHeldUntracked = nullptr;  // volatile: only the report reads it
TEST_F(LeakTracker, BlocksHeldThroughUntrackedMemoryAreNoLeaks) {
  const struct {
    const char* name;
    bool holderKept;
    size_t leaks;
  } cases[] = {{"the untracked holder is held", true, 0}, {"the untracked holder is lost", false, 1}};
  for (const auto& c : cases) {
    gLeaks.clear();
    Track(loTrack | loDropFalseLeaks);
    const uint32_t line = __LINE__ + 1;
    char* tracked = new char[40];
    TUntrackedHolder* holder = nullptr;
    {
      const TUntrackedScope reporterOwn;
      holder = new TUntrackedHolder{tracked};
      // Alignment asked for holds as well, and the block goes back whole.
      void* aligned = ::operator new(100, std::align_val_t(64));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
      ::operator delete(aligned, std::align_val_t(64));
    }
    KeepMade(holder);
    if (c.holderKept) gHeldUntracked = holder;
    SetLeakTrackingActive(false);
    ReportLeaks();
    delete[] holder->Tracked;
    delete holder;
    gHeldUntracked = nullptr;
    ASSERT_EQ(gLeaks.size(), c.leaks) << c.name;
    if (c.leaks) {
      EXPECT_EQ(gLeaks[0].Size, 40u) << c.name;
      ASSERT_FALSE(gLeaks[0].Stack.empty()) << c.name;
      EXPECT_EQ(LineOf(gLeaks[0].Stack[0]), line) << c.name;
    }
  }
}

// A leak whose maker held a pointer into one page of a large buffer: the report's stack holds
// that pointer among the return addresses.
__attribute__((noinline)) char* MakeHoldingAPointer(const char* into) {
  const char* volatile held = into;
  char* made = new char[16];
  KeepMade(held);
  return made;
}

// The report tells return addresses from the other words of a stack by asking whether their
// pages hold code. Those questions read the process's memory map, thousands of lines under the
// sanitizers; a program's report at its end touched so many pages that reading the map for each
// took seconds. 300 leaks point into 300 pages of one buffer: the map is read once per region
// (the buffer, the stack, the code), not once per page.
TEST_F(LeakTracker, TheReportReadsTheMemoryMapOncePerRegionNotPerPage) {
  constexpr size_t kPages = 300;
  std::vector<char> buffer(kPages * 4096 + 4096);
  std::vector<char*> blocks(kPages);
  Track(loTrack);

  for (size_t i = 0; i < kPages; ++i) blocks[i] = MakeHoldingAPointer(buffer.data() + i * 4096);
  SetLeakTrackingActive(false);
  const uint32_t reads = MemoryMapReadCount();
  ReportLeaks();
  EXPECT_LT(MemoryMapReadCount() - reads, 30u);
  uint32_t reported = 0;
  for (const TReportedLeak& leak : gLeaks) reported += leak.Count;
  EXPECT_EQ(reported, kPages);
  for (char* block : blocks) delete[] block;
}

// A program started for the user may outlive us waiting for our end (the update's helper does):

// the thread that is to collect it still waits when the report runs, and holds nothing that
// counts, while a block really lost beside it still does.
TEST_F(LeakTracker, TheWaitOfAStartedProgramIsNoLeak) {
  Track(loTrack | loDropFalseLeaks);
  ASSERT_GT(ShellExecute(nullptr, "open", "/bin/sleep", "2", SW_SHOWNORMAL), 32);
  const uint32_t line = __LINE__ + 1;
  char* lost = new char[24];
  KeepMade(lost);
  SetLeakTrackingActive(false);
  ReportLeaks();
  ASSERT_EQ(gLeaks.size(), 1u);
  ASSERT_FALSE(gLeaks[0].Stack.empty());
  EXPECT_EQ(LineOf(gLeaks[0].Stack[0]), line);
  EXPECT_EQ(gLeaks[0].Size, 24u);
  delete[] lost;
}

// Text in a font: the font library's and the GUI library's caches are made inside those
// libraries and are left out; without the policy they are there.
void DrawSomeText(const char* face) {
  HFONT font = CreateFont(-17, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, face);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32(dc, "Interference of two waves", 25, &extent);
  TextOut(dc, 2, 2, "Interference of two waves", 25);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
}

TEST_F(LeakTracker, FontAndGuiLibraryCachesAreNotReported) {
  Track(loTrack | loDropFalseLeaks);
  DrawSomeText("Times New Roman");
  SetLeakTrackingActive(false);
  ReportLeaks();
  for (const TReportedLeak& leak : gLeaks) ADD_FAILURE() << leak.Type << " " << leak.Size << " x" << leak.Count;
  gLeaks.clear();
  Track(loTrack);
  DrawSomeText("Courier New");
  SetLeakTrackingActive(false);
  ReportLeaks();
  EXPECT_FALSE(gLeaks.empty()) << "the caches were expected without the policy";
}

}  // namespace

namespace {

// The regular files named *.bin anywhere under the folder.
std::vector<std::filesystem::path> BinFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".bin") found.push_back(entry.path());
  return found;
}

}  // namespace

__attribute__((noinline)) uintptr_t CallSiteHere() { return reinterpret_cast<uintptr_t>(__builtin_return_address(0)); }

// The leak report at the end goes through the pipeline as any report does: the dialog its
// options ask for is shown. The program's window system is gone by then, so the helper process
// is asked to show it; this test program starts none, so an asked-for dialog is tried and fails.
TEST_F(LeakTracker, TheLeakReportShowsTheDialogTheOptionsAskFor) {
  StartReporterUnits();
  RegisterLeakCallbacks();
  const struct {
    uint8_t kind;
    uint8_t tried;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
    options.Set(&TZuroriZodModuleOptions::DialogKind, c.kind);
    options.Set(&TZuroriZodModuleOptions::MailMethod, 0);
    options.Set(&TZuroriZodModuleOptions::WebMethod, 0);
    options.Set(&TZuroriZodModuleOptions::WriteLogFile, false);
    ReporterDialogs().DialogFailed = 0;
    std::array<uintptr_t, kLeakStackDepth> stack{};
    stack[0] = CallSiteHere();
    ASSERT_NE(LineOf(stack[0]), 0u) << "the leak must resolve to a line to be reported";
    LeakCallbacks().OnLeaksBegin();
    LeakCallbacks().OnLeakAdd("Data", 16, 1, stack.data());
    LeakCallbacks().OnLeaksEnd();
    EXPECT_EQ(ReporterDialogs().DialogFailed, c.tried) << int(c.kind);
  }
  StopReporterUnits();
}

// The reporter's own memory is not the program's. The freeze watchdog reports in its own thread,
// whose blocks the tracker counts; the report keeps its texts, among them the variables it sets
// in the environment table, which the program made before the tracker started, where the tracker
// cannot see them held. None of it is a leak at the end.
TEST_F(LeakTracker, AReportMadeInAThreadTheTrackerWatchesLeavesNoLeakOfItsOwn) {
  (void)GetEnvironmentVariable("TARVOLIN_LEAK_TEST_UNSET");  // the table exists before tracking
  StartReporterUnits();
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  options.Set(&TZuroriZodModuleOptions::DialogKind, 0);
  options.Set(&TZuroriZodModuleOptions::MailMethod, 0);
  options.Set(&TZuroriZodModuleOptions::WebMethod, 0);
  options.Set(&TZuroriZodModuleOptions::WriteLogFile, false);
  // Threads start and end while nothing is tracked: only the report counts. The exception thread
  // that the start made is past its own start once it names itself a reporter's thread.
  auto exceptionThreadRuns = [] {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
      if (IsReporterThread(static_cast<uint32_t>(std::stoul(task.path().filename().string())))) return true;
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!exceptionThreadRuns() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(exceptionThreadRuns());
  // The watchdog's start is over once its routine runs, and tracking begins only then.
  std::atomic<int> step{0};
  std::thread watchdog([&step] {
    SetReporterThread(rtWatchdog, GetCurrentThreadId());
    step = 1;
    while (step.load() == 1) std::this_thread::yield();
    EFrozenApplication frozen("The application seems to be frozen.");
    TExceptNotifyParams params;
    params.StackPointer = CallerStackPosition();
    params.StackTop = GetThreadStackBounds().Top;
    HandleReportedException(TCheckedObject(&frozen), CallSiteHere(), false, 1, ReporterModuleHandle(), 0, params);
    SetReporterThread(rtWatchdog, 0);
    step = 3;
    while (step.load() == 3) std::this_thread::yield();
  });
  while (step.load() != 1) std::this_thread::yield();
  Track(loTrack | loDropFalseLeaks);
  step = 2;
  while (step.load() != 3) std::this_thread::yield();
  SetLeakTrackingActive(false);
  step = 4;
  watchdog.join();
  ReportLeaks();
  for (const TReportedLeak& leak : gLeaks) {
    TCallStackItem first;
    if (!leak.Stack.empty()) LookupAddressInfo(leak.Stack[0], module.get(), 0, first, 0, 1);
    ADD_FAILURE() << leak.Type << " of " << leak.Size << " bytes (" << leak.Count << ") made at " << first.UnitName
                  << ":" << first.Line << " " << first.ProcedureName;
  }
  EXPECT_FALSE(Report().BugReportText.empty()) << "the report was made";
  StopReporterUnits();
}

// The leak report runs after the reporter's shut-down, on a registry made again from the
// program's data. The options the program changed while it ran travel there in a file of the
// temporary folder, made by the shut-down, and gone with its folder once the tracker ends; a
// damaged file leaves the program's own options in force and the report still runs. Another
// run's file in the folder keeps the folder, and that file, where they are.
TEST_F(LeakTracker, TheLeakReportKeepsTheOptionsTheProgramLeftAtItsEnd) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "leak-options";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("TMPDIR", folder.c_str(), 1);
  const struct {
    const char* name;
    bool damaged, anotherRun;
  } cases[] = {{"as left", false, false}, {"damaged", true, false}, {"beside another run's file", false, true}};
  for (const auto& c : cases) {
    StartReporterUnits();
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name << ": the start makes nothing there";
    const std::string own = CurrentZuroriZodOptions().MailSubject;
    CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::MailSubject, "Changed while running");
    StopReporterUnits();
    const std::vector<std::filesystem::path> left = BinFilesUnder(folder);
    ASSERT_EQ(left.size(), 1u) << c.name;
    if (c.damaged) std::ofstream(left[0], std::ios::binary | std::ios::trunc) << "ZZ";
    const std::filesystem::path another = left[0].parent_path() / "0000BEEF00400000.bin";
    if (c.anotherRun) std::ofstream(another, std::ios::binary) << "ZZ";
    ASSERT_TRUE(LeakCallbacks().OnLeaksBegin && LeakCallbacks().OnLeaksEnd && LeakCallbacks().OnLeakTrackerDone);
    LeakCallbacks().OnLeaksBegin();
    EXPECT_EQ(CurrentZuroriZodOptions().MailSubject, c.damaged ? own : "Changed while running") << c.name;
    LeakCallbacks().OnLeaksEnd();
    EXPECT_FALSE(IsReporterRunning()) << c.name;
    LeakCallbacks().OnLeakTrackerDone();
    if (c.anotherRun) {
      EXPECT_EQ(BinFilesUnder(folder), std::vector<std::filesystem::path>{another}) << c.name;
      std::filesystem::remove_all(another.parent_path());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name << ": nothing is left";
  }
  unsetenv("TMPDIR");
  std::filesystem::remove_all(folder);
}
