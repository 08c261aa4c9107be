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

// Only the returns themselves: near and far, with and without a count.
bool IsReturnLike(uint8_t opcode) { return opcode == 0xC2 || opcode == 0xC3 || opcode == 0xCA || opcode == 0xCB; }

enum class TDecodeResult { Known, Unknown, Truncated };

// One-byte opcodes that 64-bit code cannot hold (C4 and C5 begin a vector prefix there).
bool InvalidIn64(uint8_t opcode) {
  switch (opcode) {
    case 0x06: case 0x07: case 0x0E: case 0x16: case 0x17: case 0x1E: case 0x1F: case 0x27: case 0x2F:
    case 0x37: case 0x3F: case 0x60: case 0x61: case 0x62: case 0x82: case 0x9A: case 0xCE: case 0xD4:
    case 0xD5: case 0xD6: case 0xEA:
      return true;
    default:
      return false;
  }
}

struct TPrefixes {
  bool Op16 = false, Addr16 = false, RexW = false;
};

// The instruction after a vector prefix (C5 with one byte, C4 with two), which always has a
// ModRM byte, apart from vzeroupper and vzeroall.
TDecodeResult DecodeVector(const uint8_t* code, size_t available, size_t pos, int32_t& length, size_t& opcodeAt) {
  const bool three = code[pos] == 0xC4;
  const size_t payload = three ? 2 : 1;
  if (pos + payload + 1 >= available) return TDecodeResult::Truncated;
  const uint8_t map = three ? (code[pos + 1] & 0x1F) : 1;
  if (map < 1 || map > 3) return TDecodeResult::Unknown;
  opcodeAt = pos + payload + 1;
  const uint8_t opcode = code[opcodeAt];
  size_t total = opcodeAt + 1;
  if (map == 1 && opcode == 0x77) {
    length = static_cast<int32_t>(total);
    return TDecodeResult::Known;
  }
  if (total >= available) return TDecodeResult::Truncated;
  const uint8_t modrm = code[total];
  if ((modrm >> 6) != 3 && (modrm & 7) == 4 && total + 1 >= available) return TDecodeResult::Truncated;
  const bool immediate =
      map == 3 || (map == 1 && ((opcode >= 0x70 && opcode <= 0x73) || opcode == 0xC2 || (opcode >= 0xC4 && opcode <= 0xC6)));
  total += 1 + static_cast<size_t>(ModRmExtra(modrm, code + total + 1, false)) + (immediate ? 1 : 0);
  if (total > available) return TDecodeResult::Truncated;
  length = static_cast<int32_t>(total);
  return TDecodeResult::Known;
}

// What 64-bit code changes of the tables: direct addresses of 8 bytes, 64-bit immediates for
// mov with REX.W, relative branches of 4 bytes whatever the operand size, the hint nops, ud2
// and the three-byte opcode maps. Returns -1 when the tables decide.
int64_t LongModeExtra(bool twoByte, uint8_t opcode, const TPrefixes& p) {
  if (!twoByte) {
    if (opcode >= 0xA0 && opcode <= 0xA3) return p.Addr16 ? 4 : 8;
    if (opcode >= 0xB8 && opcode <= 0xBF) return p.RexW ? 8 : p.Op16 ? 2 : 4;
    if (opcode == 0xE8 || opcode == 0xE9) return 4;
    return -1;
  }
  if (opcode == 0x0B) return 0;
  if (opcode >= 0x80 && opcode <= 0x8F) return 4;
  return -1;
}

bool LongModeModRm(bool twoByte, uint8_t opcode) {
  return twoByte && ((opcode >= 0x19 && opcode <= 0x1F) || opcode == 0xB8 || opcode == 0x38 || opcode == 0x3A);
}

// Decodes one instruction; opcodeAt receives the offset of its opcode byte.
TDecodeResult Decode(const uint8_t* code, size_t available, bool x64, int32_t& length, size_t& opcodeAt) {
  constexpr auto kTruncated = TDecodeResult::Truncated;
  size_t pos = 0;
  TPrefixes p;
  while (pos < available) {
    const uint8_t b = code[pos];
    if (IsPrefix(b)) {
      p.Op16 |= b == 0x66;
      p.Addr16 |= b == 0x67;
      p.RexW = false;  // a REX byte counts only right before the opcode
    } else if (x64 && (b & 0xF0) == 0x40) {
      p.RexW = (b & 8) != 0;
    } else {
      break;
    }
    ++pos;
  }
  if (pos >= available) return kTruncated;
  if (x64 && p.RexW) p.Op16 = false;
  opcodeAt = pos;
  if (x64 && (code[pos] == 0xC4 || code[pos] == 0xC5)) return DecodeVector(code, available, pos, length, opcodeAt);
  const bool twoByte = code[pos] == 0x0F;
  if (twoByte && pos + 1 >= available) return kTruncated;
  const uint8_t opcode = code[pos + (twoByte ? 1 : 0)];
  if (x64 && !twoByte && InvalidIn64(opcode)) return TDecodeResult::Unknown;
  size_t total = pos + (twoByte ? 2 : 1);
  const bool threeByte = x64 && twoByte && (opcode == 0x38 || opcode == 0x3A);
  if (threeByte) {
    if (total >= available) return kTruncated;
    ++total;  // the third opcode byte
  }
  const int64_t fixed = x64 ? LongModeExtra(twoByte, opcode, p) : -1;
  const int cls = x64 && LongModeModRm(twoByte, opcode) ? 14 : HexDigit((twoByte ? kTwoByteClasses : kOneByteClasses)[opcode]);
  if (fixed >= 0) {
    total += static_cast<size_t>(fixed);
  } else if (cls == 15) {
    return TDecodeResult::Unknown;
  } else if (cls < 7) {
    total += static_cast<size_t>(cls);
  } else if (cls < 14) {
    total += static_cast<size_t>(cls - 7 - (p.Op16 ? 2 : 0));
  } else {
    if (total >= available) return kTruncated;
    const uint8_t modrm = code[total];
    const bool addr16 = p.Addr16 && !x64;  // 64-bit code addresses with 32 bits after 67
    const bool needsSib = !addr16 && (modrm >> 6) != 3 && (modrm & 7) == 4;
    if (needsSib && total + 1 >= available) return kTruncated;
    const int immediate = threeByte ? (opcode == 0x3A ? 1 : 0) : ModRmImmediate(twoByte, opcode, modrm, p.Op16);
    total += 1 + static_cast<size_t>(ModRmExtra(modrm, code + total + 1, addr16)) + static_cast<size_t>(immediate);
  }
  if (total > available) return kTruncated;
  length = static_cast<int32_t>(total);
  return TDecodeResult::Known;
}

}  // namespace

bool DecodeInstructionLength(const uint8_t* code, size_t available, int32_t& length, bool x64) {
  size_t opcodeAt = 0;
  return Decode(code, available, x64, length, opcodeAt) == TDecodeResult::Known;
}

int32_t CodeLengthUntilReturn(const uint8_t* code, size_t available, int32_t limit, bool x64) {
  size_t offset = 0;
  while (offset < static_cast<size_t>(limit > 0 ? limit : 0) && offset < available) {
    int32_t length = 0;
    size_t opcodeAt = 0;
    const TDecodeResult result = Decode(code + offset, available - offset, x64, length, opcodeAt);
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
