/*
 * Feeds hand-written x86 bytes to TDisAsm and compares the instruction text and the number of
 * bytes it covers. Each call decodes one instruction from the start of its buffer. Two tables
 * cover 32-bit code and, with X64 set, 64-bit code. The other tests watch the callbacks that see
 * or replace operand text, and input that is empty or consists of prefixes alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "reporter/RepDisasm.h"

namespace {

struct DisasmCase {
  // The vector's length is also the read limit, so a short row stands for code that is cut off.
  std::vector<uint8_t> code;
  const char* text;
  // Bytes covered by the text, which can be fewer than given: F3 A5 yields "rep" and 1, leaving A5
  // for the next call.
  int32_t size;
};

// Starts from an empty string each time, so no text survives from an earlier call. Callbacks and
// mode set on d stay in force.
std::string Disassemble(TDisAsm& d, const std::vector<uint8_t>& code, int32_t& size) {
  std::string text;
  d.Disassemble(code.data(), code.size(), size, text);
  return text;
}

TEST(Disassembler, TableOfInstructions) {
  // Worked row, 8B 04 85 00 10 40 00: ModRM 04 asks for a SIB byte; SIB 85 means scale 4, index
  // eax and, with mod 0, a 32-bit displacement in place of a base. That is 1+1+1+4 = 7 bytes, and
  // the little-endian displacement reads $401000. Trailing blanks, as in "cwde ", are part of the
  // expected text.
  const DisasmCase cases[] = {
      {{0x55}, "push    ebp", 1},
      {{0x8B, 0xEC}, "mov     ebp, esp", 2},
      {{0x8B, 0x45, 0xF8}, "mov     eax, [ebp-$08]", 3},
      {{0xC7, 0x45, 0xF8, 0, 0, 0, 0}, "mov     dword ptr [ebp-$08], $00000000", 7},
      {{0x66, 0x89, 0x08}, "mov     [eax], cx", 3},
      {{0x0F, 0xB6, 0x00}, "movzx   eax, byte ptr [eax]", 3},
      {{0x83, 0xEC, 0x10}, "sub     esp, +$10", 3},
      {{0x83, 0xC4, 0xF0}, "add     esp, -$10", 3},
      {{0x8B, 0x04, 0x85, 0x00, 0x10, 0x40, 0x00}, "mov     eax, [$401000+eax*4]", 7},
      {{0x64, 0x8B, 0x05, 0, 0, 0, 0}, "mov     eax, fs:[$0000]", 7},
      {{0xE8, 0x10, 0, 0, 0}, "call    +$00000010", 5},
      {{0xC3}, "ret", 1},
      {{0xC2, 0x04, 0x00}, "ret     $0004", 3},
      {{0xD6}, "DB      $D6  //", 1},
      {{0x0F, 0x01, 0xC8}, "DB      $0F, $01  //", 2},
      // 32-bit code keeps the two-byte rows of the system calls as data.
      {{0x0F, 0x05}, "DB      $0F, $05  //", 2},
      {{0x0F, 0x34}, "DB      $0F, $34  //", 2},
      {{0x0F, 0x60, 0xC1}, "DB      $0F, $60, $C1  //punpcklbw MM0, MM1", 3},
      {{0xF3, 0xA5}, "rep", 1},
      {{0xA5}, "movsd", 1},
      {{0xDD, 0x45, 0xF8}, "fld     qword ptr [ebp-$08]", 3},
      {{0xD9, 0xE8}, "fld1", 2},
      {{0xDE, 0xC1}, "faddp   st(1), st(0)", 2},
      {{0x8B, 0x44, 0x24, 0x08}, "mov     eax, [esp+$08]", 4},
      {{0x89, 0x84, 0x8B, 0x00, 0x01, 0x00, 0x00}, "mov     [ebx+ecx*4+$0100], eax", 7},
      {{0x05, 0x10, 0x00, 0x00, 0x00}, "add     eax, +$00000010", 5},
      {{0x25, 0xFF, 0x00, 0x00, 0x00}, "and     eax, $000000FF", 5},
      {{0x66, 0x50}, "push    ax", 2},
      {{0x98}, "cwde ", 1},
      {{0x99}, "cdq", 1},
      {{0x0F, 0x84, 0x00, 0x01, 0x00, 0x00}, "jz      +$00000100", 6},
      {{0x74, 0xFE}, "jz      -$02", 2},
      {{0xF7, 0xD8}, "neg     eax ", 2},
      {{0xF6, 0xC1, 0x01}, "test    cl, $01", 3},
      {{0xFF, 0x15, 0x00, 0x20, 0x40, 0x00}, "call    dword ptr [$402000]", 6},
      {{0xFF, 0xFF}, "DB      $FF, $FF  //", 2},
      {{0xA1, 0x00, 0x10, 0x40, 0x00}, "mov     eax, dword ptr [$401000]", 5},
      {{0x0F, 0x20, 0xC0}, "mov     eax, C0", 3},
      {{0x67, 0x8B, 0x46, 0x08}, "mov     eax, [bp+$08]", 4},
      {{0x0F, 0x71, 0xD1, 0x04}, "psrlw   MM1, $04", 4},
      {{0x0F, 0x31}, "rdtsc", 2},
      {{0xC4, 0x00}, "DB      $C4, $00  //les     eax, [eax]", 2},
      // A quadword operand in a register form: 32-bit code names it by its 16-bit register.
      {{0x0F, 0xC7, 0xC8}, "cmpxchg8b ax", 3},
      // Cut off inside the displacement: what is there comes out as data.
      {{0x8B, 0x85, 0x00}, "DB      $8B, $85  //", 2},
  };
  // One object decodes all rows, so a 66, 67 or 64 prefix that leaked into the next instruction
  // would show up as a wrong register or operand size.
  TDisAsm d;
  for (const auto& c : cases) {
    int32_t size = 0;
    EXPECT_EQ(Disassemble(d, c.code, size), c.text) << ::testing::PrintToString(c.code);
    EXPECT_EQ(size, c.size) << c.text;
  }
}

struct HookLog {
  std::vector<std::string> calls;
};
// The callbacks capture nothing and reach the running test's log through this pointer, so it must
// be set before they run.
HookLog* gLog = nullptr;

TEST(Disassembler, TableOf64BitInstructions) {
  // A REX prefix changes byte registers too: in 88 F7, ModRM F7 holds register numbers 6 and 7,
  // which are dh and bh; after a 40 they become sil and dil.
  const DisasmCase cases[] = {
      {{0x48, 0x89, 0xE5}, "mov     rbp, rsp", 3},
      {{0x41, 0x57}, "push    r15", 2},
      {{0x55}, "push    rbp", 1},
      {{0x48, 0x8B, 0x05, 0x10, 0, 0, 0}, "mov     rax, [rip+$00000010]", 7},
      {{0x48, 0xB8, 8, 7, 6, 5, 4, 3, 2, 1}, "mov     rax, $0102030405060708", 10},
      {{0xB8, 1, 0, 0, 0}, "mov     eax, $00000001", 5},
      // REX 4C: W and R; ModRM 44: r8 from reg, SIB 24: rsp base, no index.
      {{0x4C, 0x8B, 0x44, 0x24, 0x08}, "mov     r8, [rsp+$08]", 5},
      {{0x45, 0x31, 0xC0}, "xor     r8d, r8d", 3},
      {{0x40, 0x88, 0xF7}, "mov     dil, sil", 3},
      {{0x88, 0xF7}, "mov     bh, dh", 2},
      {{0x48, 0x63, 0xC7}, "movsxd  rax, edi", 3},
      // REX 43: X and B; SIB 88: scale 4, index r9, base r8.
      {{0x43, 0x8B, 0x04, 0x88}, "mov     eax, [r8+r9*4]", 4},
      {{0xFF, 0x15, 0x10, 0, 0, 0}, "call    qword ptr [rip+$00000010]", 6},
      {{0xE8, 0x10, 0, 0, 0}, "call    +$00000010", 5},
      {{0x48, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8}, "mov     rax, qword ptr [$0807060504030201]", 10},
      {{0x67, 0x8B, 0x00}, "mov     eax, [eax]", 3},
      {{0x06}, "DB      $06  //", 1},
      {{0x48}, "DB      $48  //", 1},
      // The fast system calls, one in every system-call wrapper.
      {{0x0F, 0x05}, "syscall", 2},
      {{0x0F, 0x07}, "sysret", 2},
      {{0x0F, 0x34}, "sysenter", 2},
      {{0x0F, 0x35}, "sysexit", 2},
      // The long NOP between routines. ModRM 44: mod 1, rm 4, so a SIB follows; SIB 00: base
      // rax, index rax, scale 1; then the 8-bit displacement 0. The 66 prefix makes it a word.
      {{0x0F, 0x1F, 0x00}, "nop     dword ptr [rax]", 3},
      {{0x0F, 0x1F, 0x44, 0x00, 0x00}, "nop     dword ptr [rax+rax+$00]", 5},
      {{0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}, "nop     word ptr [rax+rax+$00]", 6},
      // 0F 01 stays data, as in 32-bit code.
      {{0x0F, 0x01, 0xF8}, "DB      $0F, $01  //", 2},
  };
  TDisAsm d;
  d.X64 = true;
  for (const auto& c : cases) {
    int32_t size = 0;
    EXPECT_EQ(Disassemble(d, c.code, size), c.text) << ::testing::PrintToString(c.code);
    EXPECT_EQ(size, c.size) << c.text;
  }
}

TEST(Disassembler, HooksSeeOperandsAndReplaceTheirText) {
  HookLog log;
  gLog = &log;
  TDisAsm d;
  d.UserData = 7;
  d.OnAddressOperand = [](uint32_t user, const uint8_t*, uint32_t value, std::string&) {
    gLog->calls.push_back("address " + std::to_string(user) + " " + std::to_string(value));
  };
  d.OnMemoryOperand = [](uint32_t, TMemoryReference& r, int32_t size, std::string&) {
    gLog->calls.push_back("memory r1=" + std::to_string(r.Register1) + " s1=" + std::to_string(r.Scale1) +
                          " s2=" + std::to_string(r.Scale2) + " d=" + std::to_string(r.Displacement) +
                          " size=" + std::to_string(size));
  };
  int32_t size = 0;
  // The operand has an index but no base: eax*4 arrives as register 0 with scale 4, and the second
  // scale is 0. 4198400 is $401000.
  EXPECT_EQ(Disassemble(d, {0x8B, 0x04, 0x85, 0x00, 0x10, 0x40, 0x00}, size), "mov     eax, [$401000+eax*4]");
  // Stops the test here if a call is missing, since the next lines index the log.
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0], "address 7 4198400");
  EXPECT_EQ(log.calls[1], "memory r1=0 s1=4 s2=0 d=4198400 size=4");

  // The call target is the next instruction plus the relative value; the hook's text stays literal.
  static uintptr_t target = 0;
  d.OnCallTarget = [](uint32_t, const uint8_t*, uintptr_t t, std::string& text) {
    target = t;
    text = "@Unit@Proc$qqrv %s #Ev";
  };
  // Named because the expected target is computed from the address of these very bytes: 5 for the
  // instruction plus 16, so 21 past the start.
  const std::vector<uint8_t> call = {0xE8, 0x10, 0, 0, 0};
  std::string text;
  d.Disassemble(call.data(), call.size(), size, text);
  EXPECT_EQ(text, "call    @Unit@Proc$qqrv %s #Ev");
  EXPECT_EQ(target, reinterpret_cast<uintptr_t>(call.data()) + 5 + 0x10);

  // Reads just the first immediate byte: 16 for the signed one-byte operand of sub, and 4, the low
  // byte of the unsigned two-byte operand of ret. The returned text replaces the sign and the $ as
  // well.
  d.OnImmediate = [](uint32_t, const uint8_t* at, int32_t width, std::string& text, bool isSigned) {
    text = std::string(isSigned ? "signed " : "unsigned ") + std::to_string(width) + " " + std::to_string(*at);
  };
  EXPECT_EQ(Disassemble(d, {0x83, 0xEC, 0x10}, size), "sub     esp, signed 1 16");
  EXPECT_EQ(Disassemble(d, {0xC2, 0x04, 0x00}, size), "ret     unsigned 2 4");
  gLog = nullptr;
}

TEST(Disassembler, EndlessPrefixesAndEmptyInputStaySafe) {
  TDisAsm d;
  // Prefixes with no opcode after them: decoding has to stop at 15 bytes, the longest instruction
  // x86 allows, and give them out as data.
  std::vector<uint8_t> prefixes(64, 0x66);
  int32_t size = -1;
  const std::string text = Disassemble(d, prefixes, size);
  EXPECT_EQ(size, 15);
  // Searching backwards from position 0 can match just at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(text.rfind("DB      $66", 0), 0u);
  EXPECT_EQ(Disassemble(d, {}, size), "");
  // The size still held 15 from the call before, so 0 shows that empty input writes it too.
  EXPECT_EQ(size, 0);
}

}  // namespace
