#include "reporter/RepHook.h"

#include <array>
#include <string_view>

namespace {

// One hexadecimal digit per opcode: the class of the one-byte opcode, then of 0F xx.
// 0-6 bytes follow; 7-13 (class - 7) bytes follow, 2 fewer after 66; E ModRM; F unknown.
constexpr std::string_view kOneByteClasses =
    "EEEE1B00EEEE1B0F"
    "EEEE1B00EEEE1B00"
    "EEEE1BF0EEEE1BF0"
    "EEEE1BF0EEEE1BF0"
    "0000000000000000"
    "0000000000000000"
    "00EEFFFFBE1E0000"
    "1111111111111111"
    "EEEEEEEEEEEEEEEE"
    "0000000000D00000"
    "444400001B000000"
    "11111111BBBBBBBB"
    "EE20EEEE30200100"
    "EEEE1100EEEEEEEE"
    "11111111BBD10000"
    "F0FF00EE000000EE";

constexpr std::string_view kTwoByteClasses =
    "EEEEF00000FFFE0F"
    "EEEEEEEEEFFFFFFF"
    "EEEEFFFFEEEEEEEE"
    "000000FFFFFFFFFF"
    "EEEEEEEEEEEEEEEE"
    "EEEEEEEEEEEEEEEE"
    "EEEEEEEEEEEEFFEE"
    "EEEEEEE0FFFFFFEE"
    "BBBBBBBBBBBBBBBB"
    "EEEEEEEEEEEEEEEE"
    "000EEEEE000EEEEE"
    "EEEEEEEEFFEEEEEE"
    "EEEEEEEE00000000"
    "FEEEEEFEEEEEEEEE"
    "EEEEEFEEEEEEEEEE"
    "FEEEEEEEEEEEEEEF";

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

bool IsPrefix(uint8_t b) {
  switch (b) {
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
    case 0xF0:
    case 0xF2:
    case 0xF3:
      return true;
    default:
      return false;
  }
}

int ModRmExtra(uint8_t modrm, const uint8_t* sib, bool addr16) {
  const int mod = modrm >> 6, rm = modrm & 7;
  if (addr16) {
    static constexpr int kByMod[4] = {0, 1, 2, 0};
    return mod == 0 ? (rm == 6 ? 2 : 0) : kByMod[mod];
  }
  switch (mod) {
    case 0:
      if (rm == 4) return (*sib & 7) == 5 ? 5 : 1;
      return rm == 5 ? 4 : 0;
    case 1:
      return rm == 4 ? 2 : 1;
    case 2:
      return rm == 4 ? 5 : 4;
    default:
      return 0;
  }
}

int ModRmImmediate(bool twoByte, uint8_t opcode, uint8_t modrm, bool op16) {
  const int reg = (modrm >> 3) & 7;
  if (twoByte) {
    static constexpr uint8_t kImm8[] = {0x70, 0x71, 0x72, 0x73, 0xA4, 0xAC, 0xBA, 0xC2, 0xC4, 0xC5, 0xC6};
    for (uint8_t op : kImm8)
      if (op == opcode) return 1;
    return 0;
  }
  switch (opcode) {
    case 0x6B:
    case 0x80:
    case 0x82:
    case 0x83:
    case 0xC0:
    case 0xC1:
    case 0xC6:
      return 1;
    case 0x69:
    case 0x81:
    case 0xC7:
      return op16 ? 2 : 4;
    case 0xF6:
      return reg == 0 ? 1 : 0;
    case 0xF7:
      return reg == 0 ? (op16 ? 2 : 4) : 0;
    default:
      return 0;
  }
}

bool IsReturnLike(uint8_t opcode) { return opcode >= 0xC2 && opcode <= 0xCB; }

enum class TDecodeResult { Known, Unknown, Truncated };

// Decodes one instruction; opcodeAt receives the offset of its opcode byte.
TDecodeResult Decode(const uint8_t* code, size_t available, int32_t& length, size_t& opcodeAt) {
  constexpr auto kTruncated = TDecodeResult::Truncated;
  size_t pos = 0;
  bool op16 = false, addr16 = false;
  while (pos < available && IsPrefix(code[pos])) {
    op16 |= code[pos] == 0x66;
    addr16 |= code[pos] == 0x67;
    ++pos;
  }
  if (pos >= available) return kTruncated;
  opcodeAt = pos;
  const bool twoByte = code[pos] == 0x0F;
  if (twoByte && pos + 1 >= available) return kTruncated;
  const uint8_t opcode = code[pos + (twoByte ? 1 : 0)];
  const int cls = HexDigit((twoByte ? kTwoByteClasses : kOneByteClasses)[opcode]);
  const size_t opcodePart = twoByte ? 2 : 1;
  size_t total = pos + opcodePart;
  if (cls == 15) return TDecodeResult::Unknown;
  if (cls < 7) {
    total += static_cast<size_t>(cls);
  } else if (cls < 14) {
    total += static_cast<size_t>(cls - 7 - (op16 ? 2 : 0));
  } else {
    if (total >= available) return kTruncated;
    const uint8_t modrm = code[total];
    const bool needsSib = !addr16 && (modrm >> 6) != 3 && (modrm & 7) == 4;
    if (needsSib && total + 1 >= available) return kTruncated;
    total += 1 + static_cast<size_t>(ModRmExtra(modrm, code + total + 1, addr16)) +
             static_cast<size_t>(ModRmImmediate(twoByte, opcode, modrm, op16));
  }
  if (total > available) return kTruncated;
  length = static_cast<int32_t>(total);
  return TDecodeResult::Known;
}

}  // namespace

bool DecodeInstructionLength(const uint8_t* code, size_t available, int32_t& length) {
  size_t opcodeAt = 0;
  return Decode(code, available, length, opcodeAt) == TDecodeResult::Known;
}

int32_t CodeLengthUntilReturn(const uint8_t* code, size_t available, int32_t limit) {
  size_t offset = 0;
  while (offset < static_cast<size_t>(limit > 0 ? limit : 0) && offset < available) {
    int32_t length = 0;
    size_t opcodeAt = 0;
    const TDecodeResult result = Decode(code + offset, available - offset, length, opcodeAt);
    if (result == TDecodeResult::Truncated) return 1;  // the code is not readable this far
    if (result == TDecodeResult::Unknown) {
      ++offset;
      continue;
    }
    const bool ret = IsReturnLike(code[offset + opcodeAt]);
    offset += static_cast<size_t>(length);
    if (ret) return static_cast<int32_t>(offset);
  }
  return 1;
}
