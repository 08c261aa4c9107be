#include <gtest/gtest.h>

#include <vector>

#include "reporter/RepHook.h"

namespace {

struct LengthCase {
  std::vector<uint8_t> code;
  int32_t length;  // 0: unknown opcode
};

TEST(InstructionLength, TableOfInstructions) {
  const LengthCase cases[] = {
      {{0x55}, 1},                                      // push ebp
      {{0x8B, 0xEC}, 2},                                // mov ebp, esp
      {{0x83, 0xC4, 0xF0}, 3},                          // add esp, -16
      {{0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 6},        // sub esp, imm32
      {{0x66, 0x81, 0xEC, 0x00, 0x01}, 5},              // 16-bit operand: imm16
      {{0xE8, 0x10, 0x00, 0x00, 0x00}, 5},              // call rel32
      {{0x0F, 0x84, 0x10, 0x00, 0x00, 0x00}, 6},        // jz rel32
      {{0x8B, 0x44, 0x24, 0x08}, 4},                    // SIB + disp8
      {{0x8B, 0x04, 0x25, 0x00, 0x10, 0x40, 0x00}, 7},  // SIB with base 5: disp32
      {{0xA1, 0x00, 0x10, 0x40, 0x00}, 5},              // mov eax, [addr]
      {{0xC2, 0x10, 0x00}, 3},                          // ret 16
      {{0x9A, 1, 2, 3, 4, 5, 6}, 7},                    // far call
      {{0x66, 0x9A, 1, 2, 3, 4}, 6},
      {{0x67, 0x8B, 0x46, 0x08}, 4},               // 16-bit addressing, disp8
      {{0x67, 0x8B, 0x06, 0x34, 0x12}, 5},         // 16-bit direct address
      {{0xF6, 0xC0, 0x01}, 3},                     // test al, 1
      {{0xF6, 0xD0}, 2},                           // not al: no immediate
      {{0xF7, 0x05, 1, 2, 3, 4, 5, 6, 7, 8}, 10},  // test [addr], imm32
      {{0x0F, 0xBA, 0xE0, 0x03}, 4},               // bt eax, 3
      {{0xF3, 0xA5}, 2},                           // rep movsd
      {{0x0F, 0x0B}, 0},
      {{0x0F, 0x04}, 0},
      {{0x0F, 0xFF}, 0},
      {{0x8B}, 0},              // ModRM missing: cut off, not guessed
      {{0xE8, 0x10, 0x00}, 0},  // operand cut off
  };
  for (const auto& c : cases) {
    int32_t length = -1;
    const bool known = DecodeInstructionLength(c.code.data(), c.code.size(), length);
    EXPECT_EQ(known, c.length != 0) << ::testing::PrintToString(c.code);
    if (known) {
      EXPECT_EQ(length, c.length) << ::testing::PrintToString(c.code);
    }
  }
}

TEST(InstructionLength, LengthUntilReturn) {
  const struct {
    std::vector<uint8_t> code;
    int32_t limit, expected;
  } cases[] = {
      {{0x55, 0x8B, 0xEC, 0x5D, 0xC3}, 100, 5},
      // C7 (mov) and C9 (leave) share the opcode range of the returns but return nothing.
      {{0x55, 0xC7, 0x45, 0xF8, 1, 0, 0, 0, 0xC9, 0xC3}, 100, 10},
      {{0xCB}, 100, 1},              // far return
      {{0x90, 0xCA, 0x04, 0x00}, 100, 4},  // far return with a count
      // Unknown 0F 0B counts as one byte; then 0B C3 (or eax, ebx), then ret.
      {{0x0F, 0x0B, 0xC3, 0x90, 0xC3}, 100, 5},
      {{0x55, 0x8B, 0xEC, 0x5D, 0xC3}, 3, 1},  // the return lies beyond the limit
      {{0x55, 0x90, 0x90}, 100, 1},            // runs out of readable code
  };
  for (const auto& c : cases)
    EXPECT_EQ(CodeLengthUntilReturn(c.code.data(), c.code.size(), c.limit), c.expected)
        << ::testing::PrintToString(c.code);
}

}  // namespace
