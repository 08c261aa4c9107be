// Hooks in x86-64 code: routines made of hand-assembled bytes are hooked, run through their
// trampolines and unhooked; virtual slots and import cells of this program are redirected and
// put back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Modules.h"
#include "reporter/RepHook.h"
#include "tests/KeptAsWritten.h"

// Outside the unnamed namespace: a class that may have derived classes elsewhere is called
// through its table, never straight.
struct THookTestSlotProbe {
  virtual int Value() const { return 1; }
  virtual ~THookTestSlotProbe() = default;
};

namespace {

using TSlotProbe = THookTestSlotProbe;
using TRoutine = int (*)(int);

TRoutine gOriginal = nullptr;
int AddsHundred(int x) { return gOriginal(x) + 100; }

// Executable pages holding the bytes at their start and a data cell at offset 32.
class TCodePage {
 public:
  explicit TCodePage(const std::vector<uint8_t>& bytes) {
    FPage = static_cast<uint8_t*>(VirtualAllocNear(reinterpret_cast<const void*>(&AddsHundred), 4096));
    std::memcpy(FPage, bytes.data(), bytes.size());
    const int32_t cell = 55;
    std::memcpy(FPage + 32, &cell, sizeof cell);
    VirtualProtect(FPage, 4096, true, false, true);
  }
  ~TCodePage() { VirtualFree(FPage, 4096); }
  uintptr_t Address() const { return reinterpret_cast<uintptr_t>(FPage); }
  TRoutine Routine() const { return reinterpret_cast<TRoutine>(FPage); }
  std::vector<uint8_t> Bytes(size_t n) const { return {FPage, FPage + n}; }

 private:
  uint8_t* FPage;
};

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override { RepHookInitialization(); }
  void TearDown() override { RepHookFinalization(); }
};

TEST_F(Hooks, ARoutineRunsTheHookAndTheTrampolineRunsTheOriginal) {
  const struct {
    const char* What;
    std::vector<uint8_t> Code;
    int Argument, Original;
  } cases[] = {
      {"mov eax, 7; ret: five bytes move", {0xB8, 7, 0, 0, 0, 0xC3}, 0, 7},
      // push rbp (1), mov rbp, rsp (3), mov eax, 3 (5): nine bytes move.
      {"frame", {0x55, 0x48, 0x89, 0xE5, 0xB8, 3, 0, 0, 0, 0x5D, 0xC3}, 0, 3},
      // mov rax, imm64 with REX.W: ten bytes move.
      {"imm64", {0x48, 0xB8, 9, 0, 0, 0, 5, 0, 0, 0, 0xC3}, 0, 9},
      // xor eax, eax (0), test edi, edi (2), jz +6 (4) to 12: mov eax, 2; ret. From 6: mov eax, 1; ret.
      {"short jump out, taken",
       {0x31, 0xC0, 0x85, 0xFF, 0x74, 0x06, 0xB8, 1, 0, 0, 0, 0xC3, 0xB8, 2, 0, 0, 0, 0xC3},
       0,
       2},
      {"short jump out, not taken",
       {0x31, 0xC0, 0x85, 0xFF, 0x74, 0x06, 0xB8, 1, 0, 0, 0, 0xC3, 0xB8, 2, 0, 0, 0, 0xC3},
       1,
       1},
      // call +11 (to 16: mov eax, 41; ret), add eax, 1; ret.
      {"call",
       {0xE8, 11, 0, 0, 0, 0x83, 0xC0, 0x01, 0xC3, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xB8, 41, 0, 0, 0, 0xC3},
       0,
       42},
      // mov eax, [rip + 26]: the cell at 32, from the next instruction at 6.
      {"rip-relative", {0x8B, 0x05, 26, 0, 0, 0, 0xC3}, 0, 55},
  };
  for (const auto& c : cases) {
    const TCodePage page(c.Code);
    const std::vector<uint8_t> before = page.Bytes(c.Code.size());
    const uintptr_t trampoline = HookCode(page.Address(), reinterpret_cast<uintptr_t>(&AddsHundred), c.What);
    gOriginal = reinterpret_cast<TRoutine>(trampoline);
    EXPECT_EQ(gOriginal(c.Argument), c.Original) << c.What;
    EXPECT_EQ(page.Routine()(c.Argument), c.Original + 100) << c.What;
    const std::vector<uint8_t> hooked = page.Bytes(c.Code.size());
    EXPECT_EQ(hooked[0], 0xE9) << c.What;
    EXPECT_EQ(HookCode(page.Address(), reinterpret_cast<uintptr_t>(&AddsHundred), c.What), trampoline) << c.What;
    EXPECT_EQ(page.Bytes(c.Code.size()), hooked) << c.What << ": hooking again writes nothing";
    EXPECT_TRUE(UnhookCode(trampoline)) << c.What;
    EXPECT_EQ(page.Bytes(c.Code.size()), before) << c.What;
    EXPECT_EQ(page.Routine()(c.Argument), c.Original) << c.What;
    EXPECT_FALSE(UnhookCode(page.Address())) << c.What;
  }
}

TEST_F(Hooks, RoutinesWhoseFirstBytesCannotMoveAreRefusedUntouched) {
  const struct {
    const char* What;
    std::vector<uint8_t> Code;
  } cases[] = {
      {"undecodable byte", {0x90, 0x0F, 0x04, 0x90, 0x90, 0x90, 0xC3}},
      // xor eax, eax (0); inc eax (2); cmp eax, 5 (4); jne -7 (7) back to 2, inside the seven moved bytes.
      {"jump back into the moved bytes", {0x31, 0xC0, 0xFF, 0xC0, 0x83, 0xF8, 0x05, 0x75, 0xF9, 0xC3}},
  };
  for (const auto& c : cases) {
    const TCodePage page(c.Code);
    EXPECT_THROW(HookCode(page.Address(), reinterpret_cast<uintptr_t>(&AddsHundred), c.What), EHookingError) << c.What;
    EXPECT_EQ(page.Bytes(c.Code.size()), c.Code) << c.What;
  }
  EXPECT_THROW(HookCode(0, reinterpret_cast<uintptr_t>(&AddsHundred), "none"), EProcNull);
  try {
    HookCode(0, 0, "Nowhere");
  } catch (const EProcNull& e) {
    EXPECT_EQ(e.Message(), "Cannot hook a null procedure (\"Nowhere\").");
  }
}

int ReplacedValue(const TSlotProbe*) { return 2; }
KEPT_AS_WRITTEN TSlotProbe* NewProbe() { return new TSlotProbe; }
// Through the table, whatever the compiler knows of the object.
KEPT_AS_WRITTEN int CallValue(const TSlotProbe& probe) { return probe.Value(); }

TEST_F(Hooks, AVirtualSlotIsReplacedOnceAndPutBack) {
  std::unique_ptr<TSlotProbe> probe(NewProbe());
  void** table = *reinterpret_cast<void***>(probe.get());
  void* const original = table[0];
  auto* replacement = reinterpret_cast<void*>(&ReplacedValue);
  EXPECT_EQ(SetVirtualSlot(table, 0, replacement), original);
  EXPECT_EQ(CallValue(*probe), 2);
  EXPECT_EQ(SetVirtualSlot(table, 0, replacement), original) << "the second call returns the first original";
  EXPECT_TRUE(RestoreVirtualSlot(table, 0));
  EXPECT_EQ(CallValue(*probe), 1);
  EXPECT_FALSE(RestoreVirtualSlot(table, 0)) << "one record only";
  SetVirtualSlot(table, 0, replacement);
  RepHookFinalization();
  EXPECT_EQ(CallValue(*probe), 1) << "shut-down puts every slot back";
  EXPECT_EQ(SetVirtualSlot(table, 0, replacement), nullptr) << "no hooks outside initialization";
  EXPECT_EQ(CallValue(*probe), 1);
}

// A table made at run time lies in no module: its slot is recorded but never written, not even
// at shut-down, when the table may be gone.
TEST_F(Hooks, ATableOutsideEveryModuleIsRecordedButNeverWritten) {
  auto* original = reinterpret_cast<void*>(&CallValue);
  auto* replacement = reinterpret_cast<void*>(&ReplacedValue);
  auto* table = new void* [2] { original, original };
  EXPECT_EQ(SetVirtualSlot(table, 1, replacement), original);
  EXPECT_EQ(table[1], original);
  delete[] table;
  RepHookFinalization();
}

// Functions nothing else in the process calls: the reporter's own probes must keep working.
pid_t FakeGroup() { return 4242; }
gid_t FakeGroupId() { return 4343; }

TEST_F(Hooks, ImportCellsOfAModuleLeadToTheHookUntilShutDown) {
  const pid_t group = getpgrp();
  const gid_t groupId = getegid();
  TLoadedModule self;
  ASSERT_TRUE(GetModuleOfAddress(reinterpret_cast<const void*>(&FakeGroup), self));
  void* const real = reinterpret_cast<void*>(&getpgrp);
  EXPECT_EQ(HookImportInModule(self.Handle, "libc.so.6", real, false, false, "libc.so.6.getpgrp",
                               reinterpret_cast<void*>(&FakeGroup)),
            real);
  EXPECT_EQ(getpgrp(), 4242);
  void* realGroupId = nullptr;
  EXPECT_TRUE(HookImportInModules({ExtractFileName(self.FileName)}, "libc.so.6", false, realGroupId,
                                  reinterpret_cast<void*>(&FakeGroupId), "getegid"));
  EXPECT_NE(realGroupId, nullptr);
  EXPECT_EQ(getegid(), 4343u);
  // A routine nobody imports.
  auto* nobodys = reinterpret_cast<void*>(&AddsHundred);
  EXPECT_THROW(HookImportInModule(self.Handle, "libc.so.6", nobodys, false, false, "x", nobodys), EHookingError);
  EXPECT_EQ(HookImportInModule(self.Handle, "libc.so.6", nobodys, false, true, "x", nobodys), nullptr);
  RepHookFinalization();
  EXPECT_EQ(getpgrp(), group);
  EXPECT_EQ(getegid(), groupId);
}

}  // namespace
