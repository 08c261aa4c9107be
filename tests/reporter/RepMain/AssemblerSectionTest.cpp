// The report's assembler section over code laid out by hand at made-up addresses: the window of
// ten instructions before the exception address, the procedure and line headers, named call
// targets, text comments, the end at a return or after ten instructions, and the alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "reporter/RepMain.h"

namespace {

// Memory (every other address cannot be read):
//   0x401000  96 bytes of code, below
//   0x501000  "Hi", 01, "!", 00                      a short text with a control character
//   0x501020  40 printable characters, 00            a text longer than a comment shows
//
// Procedures and lines (unit Wave.cpp, class TSource):
//   Emit  0x401000..0x40101F: line 10 from 0x401000, 11 from 0x401004, 12 from 0x401013
//   Step  0x401020..0x40105F: line 20 from 0x401020, 21 from 0x401029, 22 from 0x40103F
//
// Code (x86-64):
//   Emit  401000 55                push    rbp
//         401001 48 89 E5          mov     rbp, rsp
//         401004 45 31 C0          xor     r8d, r8d
//         401007 48 63 C7          movsxd  rax, edi
//         40100A 43 8B 04 88       mov     eax, [r8+r9*4]
//         40100E 88 F7             mov     bh, dh
//         401010 40 88 F7          mov     dil, sil
//         401013 41 57             push    r15
//         401015 45 31 C0          xor     r8d, r8d
//         401018 48 89 E5          mov     rbp, rsp
//         40101B 48 63 C7          movsxd  rax, edi
//         40101E 88 F7             mov     bh, dh
//   Step  401020 55                push    rbp
//         401021 48 89 E5          mov     rbp, rsp
//         401024 4C 8B 44 24 08    mov     r8, [rsp+$08]
//         401029 B8 00 10 50 00    mov     eax, $00501000       the short text
//         40102E E8 CD FF FF FF    call    401000 (Emit's first line: named without a line)
//         401033 E8 DD FF FF FF    call    401015 (two lines into Emit: "(Line=12)")
//         401038 48 8B 05 10 00 00 00  mov rax, [rip+$00000010]
//         40103F 43 8B 04 88       mov     eax, [r8+r9*4]
//         401043 41 57             push    r15
//         401045 B8 20 10 50 00    mov     eax, $00501020       the long text
//         40104A 45 31 C0          xor     r8d, r8d
//         40104D C3                ret
//         40104E 55 x 18           push    rbp ...
class TFakeMemory {
 public:
  TFakeMemory() {
    const std::vector<uint8_t> code = {0x55, 0x48, 0x89, 0xE5, 0x45, 0x31, 0xC0, 0x48, 0x63, 0xC7, 0x43, 0x8B, 0x04,
                                       0x88, 0x88, 0xF7, 0x40, 0x88, 0xF7, 0x41, 0x57, 0x45, 0x31, 0xC0, 0x48, 0x89,
                                       0xE5, 0x48, 0x63, 0xC7, 0x88, 0xF7, 0x55, 0x48, 0x89, 0xE5, 0x4C, 0x8B, 0x44,
                                       0x24, 0x08, 0xB8, 0x00, 0x10, 0x50, 0x00, 0xE8, 0xCD, 0xFF, 0xFF, 0xFF, 0xE8,
                                       0xDD, 0xFF, 0xFF, 0xFF, 0x48, 0x8B, 0x05, 0x10, 0x00, 0x00, 0x00, 0x43, 0x8B,
                                       0x04, 0x88, 0x41, 0x57, 0xB8, 0x20, 0x10, 0x50, 0x00, 0x45, 0x31, 0xC0, 0xC3};
    Put(0x401000, code);
    Put(0x401000 + code.size(), std::vector<uint8_t>(0x60 - code.size(), 0x55));
    Put(0x501000, {'H', 'i', 0x01, '!', 0});
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    Put(0x501020, std::vector<uint8_t>(text.begin(), text.end()));
    Put(0x501020 + text.size(), {0});
  }
  TAssemblerSource Source() const {
    TAssemblerSource source;
    source.Read = [this](uintptr_t address, void* out, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        const auto found = FBytes.find(address + i);
        if (found == FBytes.end()) return false;
        static_cast<uint8_t*>(out)[i] = found->second;
      }
      return true;
    };
    source.Resolve = [](uintptr_t address, TCallStackItem& item) {
      item = TCallStackItem{};
      struct TLine {
        uintptr_t From;
        const char* Procedure;
        uint32_t Line, Offset;
      };
      static const TLine lines[] = {{0x401000, "Emit", 10, 0}, {0x401004, "Emit", 11, 1}, {0x401013, "Emit", 12, 2},
                                    {0x401020, "Step", 20, 0}, {0x401029, "Step", 21, 1}, {0x40103F, "Step", 22, 2}};
      if (address < 0x401000 || address >= 0x401060) return;
      for (const TLine& line : lines)
        if (address >= line.From) {
          item.DetailLevel = 4;
          item.Address = address;
          item.UnitName = "Wave.cpp";
          item.ClassName = "TSource";
          item.ProcedureName = line.Procedure;
          item.Line = line.Line;
          item.LineOffset = line.Offset;
        }
    };
    source.ObjectClassName = [](uintptr_t) { return std::string(); };
    source.FollowJump = [](uintptr_t address) { return address; };
    return source;
  }

 private:
  void Put(uintptr_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) FBytes[address + i] = bytes[i];
  }
  std::map<uintptr_t, uint8_t> FBytes;
};

class AssemblerSection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
};

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string kStepHeader = "; Wave.TSource.Step (Line=20 - Offset=0)";
const std::string kStepHeaderRule = "; " + std::string(38, '-');
const std::string kLine21 = ";\r\n; Line=21 - Offset=1\r\n; ------------------";
const std::string kLine22 = ";\r\n; Line=22 - Offset=2\r\n; ------------------";
const std::string kLine11 = ";\r\n; Line=11 - Offset=1\r\n; ------------------";
const std::string kLine12 = ";\r\n; Line=12 - Offset=2\r\n; ------------------";
// The longest code part, "000000000040102E  call    Wave.TSource.Emit (Line=12)", is 53
// characters: comments start at column 55 (counted from 0).
const std::string kShortText = std::string(13, ' ') + "; 'Hi.!'";
const std::string kLongText = std::string(13, ' ') + "; '0123456789ABCDEFGHIJKLMNOPQRSTUV'...";

TEST_F(AssemblerSection, HandMadeCodeIsListedAsWorkedOut) {
  const TFakeMemory memory;
  const struct {
    const char* Name;
    uintptr_t Exception;
    std::string Body;
    size_t TitleWidth;
  } cases[] = {
      // 19 instructions from 0x401000 land on 0x40103F: the first nine are skipped, the ten left
      // start in Emit, whose lines then go; the ret ends the listing.
      {"inside a procedure, up to a return", 0x40103F,
       Lines({kStepHeader, kStepHeaderRule, "0000000000401020  push    rbp", "0000000000401021  mov     rbp, rsp",
              "0000000000401024  mov     r8, [rsp+$08]", kLine21,
              "0000000000401029  mov     eax, $00501000  " + kShortText, "000000000040102E  call    Wave.TSource.Emit",
              "0000000000401033  call    Wave.TSource.Emit (Line=12)", "0000000000401038  mov     rax, [rip+$00000010]",
              kLine22, "000000000040103F  mov     eax, [r8+r9*4]  " + std::string(13, ' ') + "; <-- EXCEPTION",
              "0000000000401043  push    r15", "0000000000401045  mov     eax, $00501020  " + kLongText,
              "000000000040104A  xor     r8d, r8d", "000000000040104D  ret"}),
       94},
      // At a procedure's first byte the listing starts with its header; ten instructions after
      // the exception end it before the ret.
      {"at a procedure's first byte, ten after", 0x401020,
       Lines({kStepHeader, kStepHeaderRule,
              "0000000000401020  push    rbp  " + std::string(24, ' ') + "; <-- EXCEPTION",
              "0000000000401021  mov     rbp, rsp", "0000000000401024  mov     r8, [rsp+$08]", kLine21,
              "0000000000401029  mov     eax, $00501000  " + kShortText, "000000000040102E  call    Wave.TSource.Emit",
              "0000000000401033  call    Wave.TSource.Emit (Line=12)", "0000000000401038  mov     rax, [rip+$00000010]",
              kLine22, "000000000040103F  mov     eax, [r8+r9*4]", "0000000000401043  push    r15",
              "0000000000401045  mov     eax, $00501020  " + kLongText, "000000000040104A  xor     r8d, r8d"}),
       94},
      // Inside the three bytes of "mov rbp, rsp": no start lands there but the address itself,
      // where 89 E5 reads as a 32-bit move. Nothing readable before 0x401000 widens the window.
      // The longest code part is 40 characters, so comments start at column 42.
      {"in the middle of an instruction", 0x401002,
       Lines({"; Wave.TSource.Emit (Line=10 - Offset=0)", "; " + std::string(38, '-'),
              "0000000000401002  mov     ebp, esp  " + std::string(6, ' ') + "; <-- EXCEPTION", kLine11,
              "0000000000401004  xor     r8d, r8d", "0000000000401007  movsxd  rax, edi",
              "000000000040100A  mov     eax, [r8+r9*4]", "000000000040100E  mov     bh, dh",
              "0000000000401010  mov     dil, sil", kLine12, "0000000000401013  push    r15",
              "0000000000401015  xor     r8d, r8d", "0000000000401018  mov     rbp, rsp",
              "000000000040101B  movsxd  rax, edi", "000000000040101E  mov     bh, dh"}),
       57},
  };
  for (const auto& c : cases) {
    std::string title = "unchanged";
    EXPECT_EQ(BuildAssemblerSection(c.Exception, memory.Source(), title), c.Body) << c.Name;
    EXPECT_EQ(title, "Assembler Information:\r\n" + std::string(c.TitleWidth, '-')) << c.Name;
  }
  // Fewer than four readable bytes at the exception address: no section, the title untouched.
  std::string title = "unchanged";
  EXPECT_EQ(BuildAssemblerSection(0x40105E, memory.Source(), title), "");
  EXPECT_EQ(title, "unchanged");
}

}  // namespace
