// The raw scan of a stack for return addresses, over stacks and code made by hand in memory:
// each word that points just behind a call instruction is a return address; the item added is
// the call instruction itself (and, for a direct call followed, the procedure it enters).
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reporter/RepMain.h"

namespace {

// Code bytes and stack words at known places. The code lives in two pages of its own, followed
// by a page that cannot be read, so that every address in it is readable, belongs to no module
// (items of level 0) and has unreadable memory at a known distance. The pages are written while
// writable and scanned while they are code (readable and executable), unless asked otherwise.
constexpr size_t kCodeBytes = 8192;
struct TScene {
  TScene() {
    void* pages = mmap(nullptr, kCodeBytes + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Code = static_cast<uint8_t*>(pages);
    std::memset(Code, 0x90, kCodeBytes);
    mprotect(Code + kCodeBytes, 4096, PROT_NONE);
  }
  ~TScene() { munmap(Code, kCodeBytes + 4096); }
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;
  uint8_t* Code = nullptr;
  std::vector<uint64_t> Stack = std::vector<uint64_t>(64, 0);
  uintptr_t At(size_t offset) const { return reinterpret_cast<uintptr_t>(Code) + offset; }
  void Put(size_t offset, std::vector<uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), Code + offset); }
  void Put32(size_t offset, int32_t value) { std::memcpy(Code + offset, &value, 4); }
  void Put64(size_t offset, uint64_t value) { std::memcpy(Code + offset, &value, 8); }
  std::vector<uintptr_t> Scan(uint8_t followCalls = 1, bool code = true) const {
    TZuroriZodStackList list;
    TStackScan scan;
    scan.StackStart = reinterpret_cast<uintptr_t>(Stack.data());
    scan.StackTop = scan.StackStart + Stack.size() * 8;
    scan.FollowCalls = followCalls;
    if (code) mprotect(Code, kCodeBytes, PROT_READ | PROT_EXEC);
    ScanStackForReturnAddresses(list, scan);
    mprotect(Code, kCodeBytes, PROT_READ | PROT_WRITE);
    std::vector<uintptr_t> addresses;
    for (int32_t i = 0; i < list.Count(); ++i) addresses.push_back(list.Items(i).Address);
    return addresses;
  }
};

// Code layout (offsets in the code block):
//   0x100  E8 rel32 -> 0x200          a direct call of a linker stub
//   0x200  FF 25 rel32 -> cell 0x300  the stub: a jump through the cell
//   0x300  cell holding 0x400         the procedure the stub leads to
//   0x400  55 ...                     its first byte (no call)
TEST(CallStack, ADirectCallOfALinkerStubAddsTheProcedureAndTheCallSite) {
  TScene s;
  s.Put(0x100, {0xE8});
  s.Put32(0x101, 0x200 - 0x105);
  s.Put(0x200, {0xFF, 0x25});
  s.Put32(0x202, 0x300 - 0x206);
  s.Put64(0x300, s.At(0x400));
  s.Put(0x400, {0x55});
  s.Stack[3] = s.At(0x105);  // the return address behind the call
  EXPECT_EQ(s.Scan(1), (std::vector<uintptr_t>{s.At(0x400), s.At(0x100)}));
  EXPECT_EQ(s.Scan(0), (std::vector<uintptr_t>{s.At(0x100)})) << "without following calls: the call site only";
  // A procedure that itself starts with a call is not added.
  s.Put(0x400, {0xE8});
  EXPECT_EQ(s.Scan(1), (std::vector<uintptr_t>{s.At(0x100)}));
}

// A word pointing just behind bytes that read as a call, in memory that is not code (a buffer on
// the stack or the heap), is no return address.
TEST(CallStack, AWordPointingBehindCallBytesOutsideCodeIsNoReturnAddress) {
  TScene s;
  s.Put(0x1FB, {0xE8});
  s.Put32(0x1FC, 0);           // call rel32 of the next instruction
  s.Put(0x2FE, {0xFF, 0xD0});  // call rax
  s.Stack[2] = s.At(0x200);
  s.Stack[4] = s.At(0x300);
  EXPECT_EQ(s.Scan(1, true), (std::vector<uintptr_t>{s.At(0x200), s.At(0x1FB), s.At(0x2FE)}));
  EXPECT_TRUE(s.Scan(1, false).empty());
}

// Each row: the bytes that end right before the return address (at 0x200), and the call site
// the scan is to add there (0 for none).
TEST(CallStack, IndirectCallFormsAreBelievedOnlyWhereTheyCanBeCalls) {
  const struct {
    const char* Form;
    std::vector<uint8_t> Bytes;
    int Back;  // bytes from the call site to the return address; 0: no call found
  } cases[] = {
      {"call rax", {0xFF, 0xD0}, 2},
      {"call r8 (REX)", {0x41, 0xFF, 0xD0}, 3},
      {"call [rax]", {0xFF, 0x10}, 2},
      {"call [rsi+disp8] after a load", {0x48, 0x8B, 0x06, 0xFF, 0x56, 0x10}, 3},
      {"call [rsi+disp8] after a load with disp8", {0x48, 0x8B, 0x46, 0x08, 0xFF, 0x56, 0x10}, 3},
      {"call [rsi+disp8] without a load", {0x90, 0x90, 0x90, 0xFF, 0x56, 0x10}, 0},
      {"call [rax+disp32] near", {0xFF, 0x90, 0x00, 0x40, 0x00, 0x00}, 6},        // +16,384
      {"call [rax+disp32] far", {0xFF, 0x90, 0x01, 0x40, 0x00, 0x00}, 0},         // +16,385
      {"call [rax+disp32] near below", {0xFF, 0x90, 0x00, 0xC0, 0xFF, 0xFF}, 6},  // -16,384
      {"call [rsp]", {0xFF, 0x14, 0x24}, 3},
      {"call [rsp+disp8]", {0xFF, 0x54, 0x24, 0x08}, 4},
      {"call [rsp+disp32]", {0xFF, 0x94, 0x24, 0x00, 0x01, 0x00, 0x00}, 7},
      {"call [r12] (REX)", {0x41, 0xFF, 0x14, 0x24}, 4},
      {"no call", {0x48, 0x89, 0xC7}, 0},
  };
  for (const auto& c : cases) {
    TScene s;
    s.Put(0x200 - c.Bytes.size(), c.Bytes);
    s.Stack[5] = s.At(0x200);
    const std::vector<uintptr_t> expected =
        c.Back ? std::vector<uintptr_t>{s.At(0x200 - c.Back)} : std::vector<uintptr_t>{};
    EXPECT_EQ(s.Scan(), expected) << c.Form;
  }
}

// call [rip+disp32] at 0x1FA: the cell lies relative to the return address 0x200.
TEST(CallStack, ACallThroughACellNeedsTheCellReadable) {
  TScene s;
  s.Put(0x1FA, {0xFF, 0x15});
  s.Put32(0x1FC, 0x100);  // the cell at 0x300, inside the block
  s.Stack[0] = s.At(0x200);
  EXPECT_EQ(s.Scan(), (std::vector<uintptr_t>{s.At(0x1FA)}));
  s.Put32(0x1FC, static_cast<int32_t>(kCodeBytes + 16 - 0x200));  // the cell in the unreadable page
  EXPECT_TRUE(s.Scan().empty());
}

TEST(CallStack, AStackIsScannedForAtMost102400BytesAndTheListHoldsAtMost1025Items) {
  TScene s;
  s.Put(0x1FB, {0xE8});
  s.Put32(0x1FC, 0);  // a call of the next instruction, which starts with 90
  // 200,000 bytes of stack: the return address right below the limit counts, the one at it not.
  s.Stack.assign(25000, 0);
  s.Put(0x2FB, {0xE8});
  s.Put32(0x2FC, 0);
  s.Stack[102392 / 8] = s.At(0x200);
  s.Stack[102400 / 8] = s.At(0x300);
  EXPECT_EQ(s.Scan(0), (std::vector<uintptr_t>{s.At(0x1FB)}));
  // Every word a return address: the list stops growing past 1,024 items.
  std::fill(s.Stack.begin(), s.Stack.begin() + 3000, s.At(0x200));
  EXPECT_EQ(s.Scan(0).size(), 1025u);
}

TEST(CallStack, AStackStartAboveItsTopScansNothingAndTheExceptionComesFirst) {
  TScene s;
  s.Put(0x1FB, {0xE8});
  s.Stack[1] = s.At(0x200);
  TZuroriZodStackList list;
  TStackScan scan;
  scan.Address = s.At(0x50);
  scan.StackStart = reinterpret_cast<uintptr_t>(s.Stack.data() + 10);
  scan.StackTop = reinterpret_cast<uintptr_t>(s.Stack.data());
  ScanStackForReturnAddresses(list, scan);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Address, s.At(0x50));
  EXPECT_EQ(list.Items(0).ExceptionItem, 1);
}

// The clean-up of stale return addresses, over line items made by hand. Each row lists a scan's
// items from the stack pointer upwards as "procedure+lineoffset", "*" marking a procedure's entry
// found by following the call of the item above it, "!" the exception's item on a procedure's
// first line (line offset 0), and "|" where the first thread's live stack ends and its creator's
// saved stack begins; the row gives the items left shown. A lower-case procedure is a library
// routine known by its name alone (no unit, no lines; a bare name is an address inside it), "@"
// puts an item in a second library, and "=" puts it at the address of the item before it (the
// exception on a routine's first byte, which the scan finds again by following the call). Every
// other item lies 16 bytes above the one before it.
TEST(CallStack, AnEntryHidesWhatLiesBetweenItAndTheCallsInsideItsProcedure) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Items, Shown;
  };
  const std::vector<TCase> cases = {
      // The entry names the frame its call inside shows already.
      {"between the call inside and the entry", {"P+3", "X+2", "Y+1", "P*", "Q+4"}, {"P+3", "Q+4"}},
      {"the entry right after the call inside", {"P+1", "P*", "Q+4"}, {"P+1", "Q+4"}},
      {"the exception on the procedure's first line", {"P!", "P*", "Q+4"}, {"P!", "Q+4"}},
      // A recursion: the inner frame's entry goes, the outer frame's call site stays.
      {"a procedure that calls itself", {"P+2", "P*", "P+2", "Q+4"}, {"P+2", "P+2", "Q+4"}},
      // Without a call inside the procedure, what lies below its entry are the frames it
      // called: in a creator's saved stack as much as in the first one.
      {"no call inside: nothing hidden in a later group",
       {"W+1", "|", "X+2", "Y+1", "P*", "Q+4"},
       {"W+1", "X+2", "Y+1", "P*", "Q+4"}},
      {"the first group has nothing before it", {"X+2", "Y+1", "P*", "Q+4"}, {"X+2", "Y+1", "P*", "Q+4"}},
      {"another group is never crossed", {"P+3", "|", "X+2", "P*", "Q+4"}, {"P+3", "X+2", "P*", "Q+4"}},
      {"a call inside in the same later group", {"W+1", "|", "P+3", "X+2", "P*", "Q+4"}, {"W+1", "P+3", "Q+4"}},
      // A call site on a procedure's first line also has line offset 0: a stale one above the
      // creator's real frames leaves them shown.
      {"a call on a first line is no entry",
       {"W+1", "|", "S+1", "M+3", "K+0", "V+5"},
       {"W+1", "S+1", "M+3", "K+0", "V+5"}},
      // A library routine's frame: at its return address, then at its first byte.
      {"a library routine's entry after its call inside", {"P!", "m", "m*", "Q+4"}, {"P!", "m", "Q+4"}},
      {"between a library routine's call inside and its entry",
       {"P!", "m", "n", "R+2", "m*", "Q+4"},
       {"P!", "m", "Q+4"}},
      {"a library entry without a call inside", {"P!", "n", "m*", "Q+4"}, {"P!", "n", "m*", "Q+4"}},
      {"the same name in another library", {"P!", "m@", "m*", "Q+4"}, {"P!", "m@", "m*", "Q+4"}},
      // The exception's item is kept first; the scan's copy of its address goes.
      {"the exception on a library routine's first byte", {"m!", "m*=", "Q+4"}, {"m!", "Q+4"}},
      {"the exception on a procedure's first byte", {"P!", "P*=", "Q+4"}, {"P!", "Q+4"}},
  };
  TZuroriZodModuleInfo library, otherLibrary;
  library.Handle = 0x7000000;
  otherLibrary.Handle = 0x8000000;
  for (const TCase& c : cases) {
    TZuroriZodStackList list;
    uint8_t live = 1;
    uintptr_t address = 0x1000;
    for (const std::string& text : c.Items) {
      if (text == "|") {
        live = 0;
        continue;
      }
      auto item = std::make_unique<TCallStackItem>();
      const bool named = std::islower(static_cast<unsigned char>(text[0]));
      const char mark = text.size() > 1 ? text[1] : ' ';
      item->DetailLevel = named ? 2 : 4;
      item->ThreadId = 7;
      item->LiveStack = live;
      if (text.find('=') == std::string::npos) address += 0x10;
      item->Address = address;
      item->Module = text.find('@') != std::string::npos ? &otherLibrary : &library;
      item->UnitName = named ? "" : "U.cpp";
      item->ProcedureName = text.substr(0, 1);
      item->CallTarget = mark == '*';
      item->ExceptionItem = mark == '!';
      item->LineOffset = mark != '+' ? 0 : static_cast<uint32_t>(std::stoi(text.substr(2)));
      item->Line = named ? 0 : 10 + item->LineOffset;
      list.Add(std::move(item));
    }
    PruneStackItems(list, 0);
    std::vector<std::string> shown;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TCallStackItem& item = list.Items(i);
      if (item.DetailLevel == 0) continue;
      const std::string mark = item.CallTarget      ? "*"
                               : item.ExceptionItem ? "!"
                               : item.Line == 0     ? ""
                                                    : "+" + std::to_string(item.LineOffset);
      shown.push_back(item.ProcedureName + mark + (item.Module == &otherLibrary ? "@" : ""));
    }
    EXPECT_EQ(shown, c.Shown) << c.Name;
  }
}

TEST(CallStack, TheBugIdIsTheCrc16OfTheTextsAndTheFirstThreadsLineItems) {
  // CRC-16 (XMODEM) of "123456789" is 31C3; of "AppExc.soEType" + "U.cppTKProc12" +
  // "V.cppRun7" it is 6C7A (worked out apart from the reporter).
  TZuroriZodStackList none;
  EXPECT_EQ(ComputeBugId("123456789", none), "31C3");
  TZuroriZodStackList stack;
  auto add = [&](uint8_t level, uint32_t thread, const char* unit, const char* cls, const char* proc, uint32_t line) {
    auto item = std::make_unique<TCallStackItem>();
    item->DetailLevel = level, item->ThreadId = thread, item->UnitName = unit, item->ClassName = cls;
    item->ProcedureName = proc, item->Line = line;
    stack.Add(std::move(item));
  };
  add(4, 5, "U.cpp", "TK", "Proc", 12);
  add(3, 5, "W.cpp", "", "NoLine", 0);  // no line: not counted
  add(4, 6, "X.cpp", "", "Other", 3);   // another thread: not counted
  add(4, 5, "V.cpp", "", "Run", 7);
  EXPECT_EQ(ComputeBugId("AppExc.soEType", stack), "6C7A");
}

}  // namespace
