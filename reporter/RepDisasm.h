// Turns one x86 instruction into one line of Intel-order assembly text, for the assembler
// section of bug reports: 32-bit code, or x86-64 code when X64 is set (REX prefixes, 64-bit and
// extended registers, RIP-relative operands, 64-bit immediates and direct addresses). Hooks may
// rename targets and annotate operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TMemoryReference {
  uint32_t Scale1 = 0;  // 0: no register
  uint8_t Register1 = 0;
  uint32_t Scale2 = 0;
  uint8_t Register2 = 0;
  uint32_t Displacement = 0;
};

using TTargetHook = void (*)(uint32_t userData, const uint8_t* operandAt, uintptr_t target, std::string& text);
using TAddressHook = void (*)(uint32_t userData, const uint8_t* operandAt, uint32_t value, std::string& text);
using TMemoryHook = void (*)(uint32_t userData, TMemoryReference& reference, int32_t size, std::string& text);
using TImmediateHook = void (*)(uint32_t userData, const uint8_t* operandAt, int32_t size, std::string& text,
                                bool isSigned);

class TDisAsm {
 public:
  TTargetHook OnJumpTarget = nullptr;
  TTargetHook OnCallTarget = nullptr;
  TAddressHook OnAddressOperand = nullptr;
  TMemoryHook OnMemoryOperand = nullptr;
  TImmediateHook OnImmediate = nullptr;
  uint32_t UserData = 0;
  bool X64 = false;

  // Reads at most `available` bytes; an instruction cut off there comes out as data bytes.
  void Disassemble(const uint8_t* address, size_t available, int32_t& size, std::string& text);

 private:
  void Expand(const std::string& tmpl);
  std::string OperandCode(char kind, char type, char extra);
  std::string Macro(char letter, char arg);
  std::string MemoryOperand();
  std::string AddressText();
  std::string Signed(int32_t size, const uint8_t*& at, int64_t& value);
  std::string RegisterName(int number, int32_t size) const;
  uint32_t Fetch(int width);
  std::string NextOpcode();
  std::string LongModeForm(uint8_t opcode);
  uint8_t ModRm();
  uint8_t Sib();
  std::string Finish();

  const uint8_t* FAddress = nullptr;
  size_t FAvailable = 0;
  bool FOverrun = false;
  int32_t FSize = 0;
  int32_t FOperandSize = 4, FAddressSize = 4, FCurrentSize = 0;
  bool FShowSize = true;
  std::string FSegment;
  bool FHasModRm = false, FHasSib = false;
  uint8_t FRex = 0;  // the REX prefix of 64-bit code, 0 for none
  uint8_t FModRm = 0, FSib = 0;
  TMemoryReference FReference;
  std::string FOut;
  // Second-pass places in FOut: size words and the data-line marker.
  std::vector<std::pair<size_t, int32_t>> FSizePlaces;
  size_t FDataPlace = std::string::npos;
};
