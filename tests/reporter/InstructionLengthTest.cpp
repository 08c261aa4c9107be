#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "reporter/RepDisasm.h"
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
      {{0xCB}, 100, 1},                    // far return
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

TEST(InstructionLength, TableOf64BitInstructions) {
  const LengthCase cases[] = {
      {{0x48, 0x89, 0xE5}, 3},                             // mov rbp, rsp
      {{0x48, 0x83, 0xEC, 0x10}, 4},                       // sub rsp, 16
      {{0x41, 0x57}, 2},                                   // push r15
      {{0x48, 0x8B, 0x05, 1, 2, 3, 4}, 7},                 // mov rax, [rip + d32]
      {{0x4C, 0x8D, 0x3D, 1, 2, 3, 4}, 7},                 // lea r15, [rip + d32]
      {{0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, 10},          // mov rax, imm64
      {{0xB8, 1, 2, 3, 4}, 5},                             // mov eax, imm32
      {{0x48, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8}, 10},          // mov rax, [abs64]
      {{0x48, 0xC7, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF}, 7},     // mov rax, -1: imm32
      {{0x48, 0x69, 0xC0, 1, 2, 3, 4}, 7},                 // imul rax, rax, imm32
      {{0x66, 0x48, 0xC7, 0xC0, 1, 2, 3, 4}, 8},           // REX.W outweighs 66
      {{0x64, 0x48, 0x8B, 0x04, 0x25, 0x28, 0, 0, 0}, 9},  // mov rax, fs:[0x28]
      {{0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}, 6},           // nop word [rax + rax]
      {{0x0F, 0x1F, 0x80, 0, 0, 0, 0}, 7},                 // nop dword [rax + 0]
      {{0xF3, 0x0F, 0x1E, 0xFA}, 4},                       // endbr64
      {{0xFF, 0x15, 1, 2, 3, 4}, 6},                       // call [rip + d32]
      {{0x41, 0xFF, 0xD3}, 3},                             // call r11
      {{0x66, 0xE8, 1, 2, 3, 4}, 6},                       // call rel32 whatever 66 says
      {{0x0F, 0x84, 1, 2, 3, 4}, 6},                       // jz rel32
      {{0xF2, 0x0F, 0x10, 0x05, 1, 2, 3, 4}, 8},           // movsd xmm0, [rip + d32]
      {{0x66, 0x0F, 0xEF, 0xC0}, 4},                       // pxor xmm0, xmm0
      {{0xF2, 0x48, 0x0F, 0x2A, 0xC0}, 5},                 // cvtsi2sd xmm0, rax
      {{0x66, 0x48, 0x0F, 0x7E, 0xC0}, 5},                 // movq rax, xmm0
      {{0x66, 0x0F, 0x38, 0x00, 0xC1}, 5},                 // pshufb xmm0, xmm1
      {{0x66, 0x0F, 0x3A, 0x0B, 0xC1, 0x04}, 6},           // roundsd xmm0, xmm1, 4
      {{0xC5, 0xF9, 0xEF, 0xC0}, 4},                       // vpxor xmm0, xmm0, xmm0
      {{0xC4, 0xE2, 0x79, 0x18, 0x05, 1, 2, 3, 4}, 9},     // vbroadcastss xmm0, [rip + d32]
      {{0xC4, 0xE3, 0x79, 0x0B, 0xC1, 0x04}, 6},           // vroundsd: imm8 in map 3
      {{0xC5, 0xF8, 0x77}, 3},                             // vzeroupper
      {{0x0F, 0x05}, 2},                                   // syscall
      {{0x0F, 0x0B}, 2},                                   // ud2
      {{0x06}, 0},                                         // push es: none in 64-bit code
      {{0x48}, 0},                                         // a REX byte alone
  };
  for (const auto& c : cases) {
    int32_t length = -1;
    const bool known = DecodeInstructionLength(c.code.data(), c.code.size(), length, true);
    EXPECT_EQ(known, c.length != 0) << ::testing::PrintToString(c.code);
    if (known) {
      EXPECT_EQ(length, c.length) << ::testing::PrintToString(c.code);
    }
  }
  // push rbp; mov rbp, rsp; pop rbp; ret
  const uint8_t routine[] = {0x55, 0x48, 0x89, 0xE5, 0x5D, 0xC3, 0x90};
  EXPECT_EQ(CodeLengthUntilReturn(routine, sizeof routine, 100, true), 6);
}

// Every instruction of a program built like ours, as the system's disassembler splits its code:
// each length is the same, and at most 0.5% of them are bytes the decoder leaves as data. The
// reporter's disassembler, where it reads an instruction, reads the same bytes.
TEST(InstructionLength, LengthsOverAProgramsCodeEqualTheSystemDisassemblers) {
  const std::string command = std::string("objdump -d --insn-width=16 -j .text ") + CAPTURE_CHILD_PATH + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  struct TLine {
    size_t At, Length;
    std::string Text;
  };
  std::vector<uint8_t> code;
  std::vector<TLine> lines;
  // "  addr:\tbb bb bb   \tmnemonic operands"
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    const std::string text(buffer);
    const size_t colon = text.find(":\t");
    if (colon == std::string::npos || text.find_first_not_of(" 0123456789abcdef") != colon) continue;
    const size_t bytesEnd = text.find('\t', colon + 2);
    TLine line{code.size(), 0, bytesEnd == std::string::npos ? "" : text.substr(bytesEnd + 1)};
    for (size_t i = colon + 2; i + 2 <= text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); i += 3) {
      code.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
      ++line.Length;
    }
    lines.push_back(std::move(line));
  }
  pclose(pipe);
  if (lines.empty()) GTEST_SKIP() << "no objdump here";
  size_t data = 0, bad = 0, differ = 0, textData = 0, textDiffer = 0;
  TDisAsm disassembler;
  disassembler.X64 = true;
  for (const TLine& line : lines) {
    if (line.Text.starts_with("(bad)")) {
      ++bad;  // not an instruction for the system's disassembler either
      continue;
    }
    int32_t length = 0;
    if (!DecodeInstructionLength(code.data() + line.At, code.size() - line.At, length, true))
      ++data;
    else if (static_cast<size_t>(length) != line.Length && ++differ <= 10)
      ADD_FAILURE() << line.Text << ": " << length << " bytes, not " << line.Length;
    int32_t textLength = 0;
    std::string text;
    disassembler.Disassemble(code.data() + line.At, code.size() - line.At, textLength, text);
    // A repeat or lock prefix is a line of its own, as in 32-bit code.
    const bool prefixLine = textLength == 1 && (text == "rep" || text == "repne" || text == "lock");
    if (text.starts_with("DB "))
      ++textData;
    else if (!prefixLine && static_cast<size_t>(textLength) != line.Length && ++textDiffer <= 10)
      ADD_FAILURE() << line.Text << ": the disassembler reads " << textLength << " bytes as " << text;
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_LT(static_cast<double>(data), 0.005 * static_cast<double>(lines.size() - bad))
      << data << " of " << lines.size();
  RecordProperty("Instructions", static_cast<int>(lines.size()));
  RecordProperty("Data", static_cast<int>(data));
  EXPECT_EQ(textDiffer, 0u);
  RecordProperty("DisassemblerData", static_cast<int>(textData));
}

}  // namespace
