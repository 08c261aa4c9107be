/*
 * Diverts calls inside the running process in three ways: a jump written over a routine's first
 * bytes, a replaced pointer in a method table, and rewritten import cells. For the first way the
 * instruction decoder finds how many whole instructions the jump displaces and which of them hold
 * relative addresses; these are copied into a trampoline, corrected there, and followed by a jump
 * back, so the original stays callable. THookLists records what was changed, and
 * RepHookFinalization uses the records to put it back. SetVirtualSlot does nothing until
 * RepHookInitialization has set Active.
 */
#include "reporter/RepHook.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepCore.h"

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

// Same layout for the byte after 0F, one row per high digit. 0F 84 is row 8, class B: 11 - 7 = 4
// displacement bytes, or 2 after 66. In 64-bit code LongModeExtra and LongModeModRm overrule some
// entries.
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

// Takes digits and upper-case A-F, which is what the class tables hold; E gives 14 and F gives 15,
// the values Decode tests for.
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

// Counts the SIB and displacement bytes after a ModRM byte. The caller must have checked that the
// SIB byte is readable when mod is not 3 and rm is 4. ModRM 0x44 has mod 1 and rm 4, so it yields
// 2: the SIB byte and an 8-bit displacement.
int ModRmExtra(uint8_t modrm, const uint8_t* sib, bool addr16) {
  const int mod = modrm >> 6, rm = modrm & 7;
  if (addr16) {
    static constexpr int kByMod[4] = {0, 1, 2, 0};
    // 16-bit addressing has no SIB byte, and mod 0 with rm 6 is a bare 2-byte address.
    return mod == 0 ? (rm == 6 ? 2 : 0) : kByMod[mod];
  }
  switch (mod) {
    case 0:
      // A SIB base of 5 under mod 0 means no base register but a 4-byte displacement, hence 1 + 4.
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
    // In the F6 and F7 groups the reg field picks the operation, and test (reg 0) carries an
    // immediate: F7 C0 is followed by 4 bytes, while F7 D8, neg eax, ends there.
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

// Unknown and Truncated must stay distinct: CodeLengthUntilReturn steps over an unknown byte but
// gives up when an instruction runs past the readable bytes.
enum class TDecodeResult { Known, Unknown, Truncated };

// One-byte opcodes that 64-bit code cannot hold (C4 and C5 begin a vector prefix there).
bool InvalidIn64(uint8_t opcode) {
  switch (opcode) {
    case 0x06:
    case 0x07:
    case 0x0E:
    case 0x16:
    case 0x17:
    case 0x1E:
    case 0x1F:
    case 0x27:
    case 0x2F:
    case 0x37:
    case 0x3F:
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x82:
    case 0x9A:
    case 0xCE:
    case 0xD4:
    case 0xD5:
    case 0xD6:
    case 0xEA:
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
TDecodeResult DecodeVector(const uint8_t* code, size_t available, size_t pos, int32_t& length, size_t& opcodeAt,
                           size_t& modRmAt) {
  const bool three = code[pos] == 0xC4;
  const size_t payload = three ? 2 : 1;
  // The opcode byte lies at pos + payload + 1 and must itself be readable.
  if (pos + payload + 1 >= available) return TDecodeResult::Truncated;
  // The low five bits after C4 choose the opcode map; C5 has no such field and implies map 1, the
  // 0F opcodes.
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
  modRmAt = total;
  const uint8_t modrm = code[total];
  // ModRmExtra reads the SIB byte, so its presence is checked first.
  if ((modrm >> 6) != 3 && (modrm & 7) == 4 && total + 1 >= available) return TDecodeResult::Truncated;
  // Map 3 instructions all end in an immediate byte; in map 1 just the shuffles, shifts, compares
  // and inserts listed here do.
  const bool immediate =
      map == 3 ||
      (map == 1 && ((opcode >= 0x70 && opcode <= 0x73) || opcode == 0xC2 || (opcode >= 0xC4 && opcode <= 0xC6)));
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
    // The table's class B would take 2 bytes off after 66, which is wrong for these in 64-bit
    // code.
    if (opcode == 0xE8 || opcode == 0xE9) return 4;
    return -1;
  }
  // 0 means complete with no further bytes, unlike -1. The table marks this opcode unknown.
  if (opcode == 0x0B) return 0;
  if (opcode >= 0x80 && opcode <= 0x8F) return 4;
  return -1;
}

// The two-byte table has these as unknown, so they are forced into the ModRM class. 0F 1F 44 00 00
// then decodes as a 5-byte nop: two opcode bytes, ModRM, SIB and one displacement byte.
bool LongModeModRm(bool twoByte, uint8_t opcode) {
  return twoByte && ((opcode >= 0x19 && opcode <= 0x1F) || opcode == 0xB8 || opcode == 0x38 || opcode == 0x3A);
}

constexpr size_t kNoModRm = ~size_t(0);

// Decodes one instruction; opcodeAt receives the offset of its opcode byte, modRmAt that of its
// ModRM byte (kNoModRm for none).
TDecodeResult Decode(const uint8_t* code, size_t available, bool x64, int32_t& length, size_t& opcodeAt,
                     size_t& modRmAt) {
  // Set before anything can fail, so a caller never sees a stale offset for an instruction without
  // a ModRM byte.
  modRmAt = kNoModRm;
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
  // REX.W outranks 66, so 66 48 81 C0 still has a 4-byte immediate rather than 2.
  if (x64 && p.RexW) p.Op16 = false;
  opcodeAt = pos;
  // In 32-bit code both bytes go on to the table instead, as les and lds with a ModRM byte.
  if (x64 && (code[pos] == 0xC4 || code[pos] == 0xC5))
    return DecodeVector(code, available, pos, length, opcodeAt, modRmAt);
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
  const int cls =
      x64 && LongModeModRm(twoByte, opcode) ? 14 : HexDigit((twoByte ? kTwoByteClasses : kOneByteClasses)[opcode]);
  // A fixed count from LongModeExtra wins over the class, even where the table says unknown.
  if (fixed >= 0) {
    total += static_cast<size_t>(fixed);
  } else if (cls == 15) {
    return TDecodeResult::Unknown;
  } else if (cls < 7) {
    total += static_cast<size_t>(cls);
  } else if (cls < 14) {
    // The tables use just B and D from this range, so taking off 2 cannot go negative. B8 is class
    // B: 4 immediate bytes, or 2 after 66.
    total += static_cast<size_t>(cls - 7 - (p.Op16 ? 2 : 0));
  } else {
    if (total >= available) return kTruncated;
    modRmAt = total;
    const uint8_t modrm = code[total];
    const bool addr16 = p.Addr16 && !x64;  // 64-bit code addresses with 32 bits after 67
    const bool needsSib = !addr16 && (modrm >> 6) != 3 && (modrm & 7) == 4;
    if (needsSib && total + 1 >= available) return kTruncated;
    // Opcodes after 0F 3A all take an immediate byte and those after 0F 38 none, so the third
    // opcode byte need not be looked at.
    const int immediate = threeByte ? (opcode == 0x3A ? 1 : 0) : ModRmImmediate(twoByte, opcode, modrm, p.Op16);
    total += 1 + static_cast<size_t>(ModRmExtra(modrm, code + total + 1, addr16)) + static_cast<size_t>(immediate);
  }
  // Immediates and displacements are counted without being read, so one check at the end covers
  // them. For 48 8D 0D and a 4-byte displacement, opcodeAt is 1, modRmAt is 2 and total is 2 + 1 +
  // 4 = 7.
  if (total > available) return kTruncated;
  length = static_cast<int32_t>(total);
  return TDecodeResult::Known;
}

}  // namespace

// Leaves length untouched when it returns false.
bool DecodeInstructionLength(const uint8_t* code, size_t available, int32_t& length, bool x64) {
  size_t opcodeAt = 0, modRmAt = 0;
  return Decode(code, available, x64, length, opcodeAt, modRmAt) == TDecodeResult::Known;
}

// Gives the byte count up to and including the first return found by straight-line decoding, or 1
// if there is none. 55 8B EC 5D C3 steps through offsets 1, 3 and 4 and yields 5. The limit bounds
// where an instruction may start, not where it ends, so the result can exceed it slightly; a limit
// of 0 or less yields 1.
int32_t CodeLengthUntilReturn(const uint8_t* code, size_t available, int32_t limit, bool x64) {
  size_t offset = 0;
  while (offset < static_cast<size_t>(limit > 0 ? limit : 0) && offset < available) {
    int32_t length = 0;
    size_t opcodeAt = 0, modRmAt = 0;
    const TDecodeResult result = Decode(code + offset, available - offset, x64, length, opcodeAt, modRmAt);
    if (result == TDecodeResult::Truncated) return 1;  // the code is not readable this far
    if (result == TDecodeResult::Unknown) {
      ++offset;
      continue;
    }
    // For two-byte opcodes opcodeAt points at the 0F, so 0F C3 is not taken for a return.
    const bool ret = IsReturnLike(code[offset + opcodeAt]);
    offset += static_cast<size_t>(length);
    if (ret) return static_cast<int32_t>(offset);
  }
  return 1;
}

// ---- Hooks ----

namespace {

struct TSlotHookEntry {
  void** Table;
  void* Original;
  int32_t Slot;
};

// Saved holds the whole instructions that were displaced, which can be more than the 5 bytes
// overwritten. TrampolineSize is the part in use; the allocation is always kTrampolinePage.
struct TCodeHookEntry {
  uintptr_t Routine = 0;
  uint8_t* Trampoline = nullptr;
  size_t TrampolineSize = 0;
  std::vector<uint8_t> Saved;
};

// One record per import cell changed; finalization searches the module for NewRoutine and writes
// OldRoutine back.
struct TSaveDLLProc {
  uintptr_t Module;
  std::string LibraryName;
  void* OldRoutine;
  void* NewRoutine;
};

struct THookLists {
  // Guards Slots and Active. It is not recursive, so WriteSlot, which is called with it held, must
  // not take it.
  std::mutex SlotLock;
  bool Active = false;
  std::vector<TSlotHookEntry> Slots;
  std::vector<std::unique_ptr<TCodeHookEntry>> Code;
  std::vector<TSaveDLLProc> Imports;
};

THookLists& Hooks() {
  static THookLists lists;
  return lists;
}

// E9 and a 32-bit displacement, which reaches about 2 GB either way.
constexpr size_t kJumpSize = 5;
// FF 25 with a displacement of 0, then the 8-byte target: reaches anywhere.
constexpr size_t kFarJumpSize = 14;
constexpr size_t kTrampolinePage = 4096;

void PutFarJump(uint8_t* at, uintptr_t target) {
  static constexpr uint8_t kHead[6] = {0xFF, 0x25, 0, 0, 0, 0};
  std::memcpy(at, kHead, sizeof kHead);
  std::memcpy(at + sizeof kHead, &target, sizeof target);
}

bool FitsIn32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

bool IsShortJump(uint8_t opcode) {
  return (opcode >= 0x70 && opcode <= 0x7F) || (opcode >= 0xE0 && opcode <= 0xE3) || opcode == 0xEB;
}

// One decoded instruction of a routine's first bytes, offsets from its start.
struct TMoved {
  // Offset counts from the routine's start, but OpcodeAt and ModRmAt count from the instruction's
  // own start, prefixes included; add Offset to index the routine.
  size_t Offset, Length, OpcodeAt, ModRmAt;
  bool TwoByte;
  uint8_t Opcode;
};

bool DecodeAt(const uint8_t* code, size_t available, size_t offset, TMoved& moved) {
  int32_t length = 0;
  size_t opcodeAt = 0, modRmAt = kNoModRm;
  if (Decode(code + offset, available - offset, true, length, opcodeAt, modRmAt) != TDecodeResult::Known) return false;
  const bool twoByte = code[offset + opcodeAt] == 0x0F;
  moved = {
      offset, static_cast<size_t>(length), opcodeAt, modRmAt, twoByte, code[offset + opcodeAt + (twoByte ? 1 : 0)]};
  return true;
}

// Where a relative branch leads, as an offset from the routine's start; false for others. The
// displacement is the instruction's last bytes.
bool BranchTarget(const uint8_t* code, const TMoved& m, int64_t& target, size_t& displacementAt, size_t& width) {
  if (!m.TwoByte && IsShortJump(m.Opcode)) {
    width = 1;
  } else if ((!m.TwoByte && (m.Opcode == 0xE8 || m.Opcode == 0xE9)) ||
             (m.TwoByte && m.Opcode >= 0x80 && m.Opcode <= 0x8F)) {
    width = 4;
  } else {
    return false;
  }
  // With EB 05 at offset 3 the displacement is at 4, and the target is 3 + 2 + 5 = 10. A negative
  // target lies before the routine.
  displacementAt = m.Offset + m.Length - width;
  int64_t displacement = 0;
  if (width == 1) {
    displacement = static_cast<int8_t>(code[displacementAt]);
  } else {
    int32_t d32;
    std::memcpy(&d32, code + displacementAt, 4);
    displacement = d32;
  }
  target = static_cast<int64_t>(m.Offset + m.Length) + displacement;
  return true;
}

bool IsRipRelative(const uint8_t* code, const TMoved& m) {
  // The mask drops the reg field and keeps mod 0 with rm 5, which 64-bit code reads as a
  // displacement from the next instruction. ModRM 0D, as in lea rcx, passes.
  return m.ModRmAt != kNoModRm && (code[m.Offset + m.ModRmAt] & 0xC7) == 0x05;
}

[[noreturn]] void HookingFailed(const std::string& displayName) {
  throw EHookingError(Format("Cannot hook the procedure \"%s\".", {displayName}));
}

// A branch later in the routine (up to its first return, within what can be read) that lands
// inside the first n bytes, which the jump to the hook replaces.
bool JumpsBackInto(const uint8_t* code, size_t available, size_t n) {
  for (size_t offset = n; offset < available;) {
    TMoved m;
    if (!DecodeAt(code, available, offset, m)) {
      ++offset;
      continue;
    }
    int64_t target = 0;
    size_t at = 0, width = 0;
    // A target of 0 is allowed, since it lands on the start of the new jump and just enters the
    // hook. Targets 1 to n - 1 would land inside replaced instructions.
    if (BranchTarget(code, m, target, at, width) && target > 0 && target < static_cast<int64_t>(n)) return true;
    if (!m.TwoByte && IsReturnLike(m.Opcode)) return false;
    offset += m.Length;
  }
  return false;
}

// Builds one page holding, in order, the n displaced bytes, a far jump back to routine + n, a far
// jump for each short branch that leaves the copy, and a far jump to the hook. The returned
// address is where the original can be called. The routine itself is patched last, when the page
// is complete and executable, so a failure before that leaves it as it was.
uintptr_t BuildTrampoline(uintptr_t routine, uintptr_t hook, const std::string& displayName) {
  THookLists& lists = Hooks();
  // A routine already hooked returns its existing trampoline and the hook passed in is not
  // installed. Decoding it again would copy the reporter's own jump as if it were original code.
  for (const auto& entry : lists.Code)
    if (entry->Routine == routine) return reinterpret_cast<uintptr_t>(entry->Trampoline);
  uint8_t code[4096];
  const size_t available = std::min(ReadableBytesAt(reinterpret_cast<const void*>(routine), sizeof code), sizeof code);
  if (available < kJumpSize || !CopyMemorySafely(reinterpret_cast<const void*>(routine), code, available))
    HookingFailed(displayName);
  std::vector<TMoved> moved;
  size_t n = 0;
  // Whole instructions are taken until the jump fits, since a split one could not run from the
  // copy. 55, 48 89 E5 and 48 83 EC 20 bring n to 1, 4 and then 8.
  while (n < kJumpSize) {
    TMoved m;
    if (!DecodeAt(code, available, n, m)) HookingFailed(displayName);
    moved.push_back(m);
    n += m.Length;
  }
  if (JumpsBackInto(code, available, n)) HookingFailed(displayName);

  // The page must be near the routine: the 5-byte jump has to reach it, and shifted displacements
  // must still fit in 32 bits.
  auto* trampoline = static_cast<uint8_t*>(VirtualAllocNear(reinterpret_cast<const void*>(routine), kTrampolinePage));
  if (!trampoline) HookingFailed(displayName);
  // Frees the page if a later step throws; released once the routine jumps into it.
  std::unique_ptr<uint8_t, void (*)(uint8_t*)> guard(trampoline, [](uint8_t* p) { VirtualFree(p, kTrampolinePage); });
  // Added to a relative displacement, this keeps its absolute target after the move. With the
  // routine at 0x5000 and the copy at 0x3000 the shift is 0x2000: a displacement of 0x100 ending
  // at offset 7 meant 0x5107, and 0x3007 + 0x2100 is the same place.
  const int64_t shift = static_cast<int64_t>(routine) - static_cast<int64_t>(reinterpret_cast<uintptr_t>(trampoline));
  std::memcpy(trampoline, code, n);
  size_t extra = n + kFarJumpSize;  // room after the jump back
  for (const TMoved& m : moved) {
    int64_t target = 0;
    size_t at = 0, width = 0;
    if (BranchTarget(code, m, target, at, width)) {
      if (target >= 0 && target < static_cast<int64_t>(n)) continue;  // stays inside the copy
      if (width == 1) {
        // A short jump reaches the original target through a far jump of its own.
        PutFarJump(trampoline + extra, routine + static_cast<uintptr_t>(target));
        // Counted from the end of the short jump: with n = 5 the first such far jump sits at 19,
        // so a branch ending at offset 2 gets 17.
        trampoline[at] = static_cast<uint8_t>(static_cast<int8_t>(extra - (m.Offset + m.Length)));
        extra += kFarJumpSize;
      } else {
        int32_t displacement;
        std::memcpy(&displacement, trampoline + at, 4);
        if (!FitsIn32(displacement + shift)) HookingFailed(displayName);
        displacement = static_cast<int32_t>(displacement + shift);
        std::memcpy(trampoline + at, &displacement, 4);
      }
    } else if (IsRipRelative(code, m)) {
      // The displacement follows the ModRM byte directly, as this form has no SIB byte. It cannot
      // be located from the instruction's end as for branches, because an immediate may come after
      // it.
      const size_t displacementAt = m.Offset + m.ModRmAt + 1;
      int32_t displacement;
      std::memcpy(&displacement, trampoline + displacementAt, 4);
      if (!FitsIn32(displacement + shift)) HookingFailed(displayName);
      displacement = static_cast<int32_t>(displacement + shift);
      std::memcpy(trampoline + displacementAt, &displacement, 4);
    }
  }
  PutFarJump(trampoline + n, routine + n);
  // The routine's jump reaches the hook through a far jump at the trampoline's end.
  const uintptr_t relay = reinterpret_cast<uintptr_t>(trampoline) + extra;
  PutFarJump(trampoline + extra, hook);
  const size_t size = extra + kFarJumpSize;
  // Write access goes away here, so everything in the page must be filled in before this call.
  if (!VirtualProtect(trampoline, size, true, false, true)) HookingFailed(displayName);
  FlushInstructionCache(trampoline, size);

  auto entry = std::make_unique<TCodeHookEntry>();
  entry->Routine = routine;
  entry->Trampoline = trampoline;
  entry->TrampolineSize = size;
  entry->Saved.assign(code, code + n);
  if (!WriteJumpAt(routine, relay)) HookingFailed(displayName);
  guard.release();
  lists.Code.push_back(std::move(entry));
  return reinterpret_cast<uintptr_t>(trampoline);
}

// A slot is written only where it lies inside a loaded module; a table elsewhere (made at run
// time, perhaps freed since) keeps its record but is never touched.
void WriteSlot(void** table, int32_t slot, void* method) {
  TLoadedModule module;
  if (GetModuleOfAddress(&table[slot], module))
    WriteCodeBytes(reinterpret_cast<uintptr_t>(&table[slot]), &method, sizeof method);
}

// The routine gets its bytes back before the page is freed, because until then it still jumps into
// that page. The trampoline address handed out by HookCode is dead afterwards.
void FreeCodeHook(TCodeHookEntry& entry) {
  WriteCodeBytes(entry.Routine, entry.Saved.data(), entry.Saved.size());
  VirtualFree(entry.Trampoline, kTrampolinePage);
}

}  // namespace

void RepHookInitialization() {
  std::lock_guard lock(Hooks().SlotLock);
  Hooks().Active = true;
}

void RepHookFinalization() {
  THookLists& lists = Hooks();
  // The roles are swapped to undo the hook. Not recording matters, as an append would change the
  // list being walked; ignoring missing cells keeps one that has changed since from stopping the
  // rest.
  for (const TSaveDLLProc& record : lists.Imports)
    HookImportInModule(record.Module, record.LibraryName, record.NewRoutine, true, true, "", record.OldRoutine);
  lists.Imports.clear();
  {
    std::lock_guard lock(lists.SlotLock);
    // Cleared under the lock, so no SetVirtualSlot call can add a record while the list is emptied
    // or after it.
    lists.Active = false;
    while (!lists.Slots.empty()) {
      const TSlotHookEntry entry = lists.Slots.front();
      WriteSlot(entry.Table, entry.Slot, entry.Original);
      lists.Slots.erase(lists.Slots.begin());
    }
  }
  while (!lists.Code.empty()) {
    FreeCodeHook(*lists.Code.back());
    lists.Code.pop_back();
  }
}

void InitRepHook() { RunGuardedSection(RepHookInitialization, "RepHook.Init"); }

void DoneRepHook() { RunGuardedSection(RepHookFinalization, "RepHook.Done"); }

bool WriteCodeBytes(uintptr_t address, const void* bytes, size_t count) {
  if (count == 0) return true;
  // Each page gets its own protection back.
  constexpr uintptr_t kPage = 4096;
  struct TPage {
    uintptr_t Start;
    TMemoryRegion Region;
  };
  std::vector<TPage> pages;
  // Rounds down to the page start and covers each page touched: 5 bytes at 0x1FFE involve 0x1000
  // and 0x2000. All pages are queried before any protection changes, so a failed query leaves
  // memory as it was.
  for (uintptr_t page = address & ~(kPage - 1); page < address + count; page += kPage) {
    TMemoryRegion region;
    if (!VirtualQuery(reinterpret_cast<const void*>(page), region)) return false;
    pages.push_back({page, region});
  }
  // Execute access stays on during the write because other threads may be running code on the same
  // pages.
  if (!VirtualProtect(reinterpret_cast<const void*>(address), count, true, true, true)) return false;
  std::memcpy(reinterpret_cast<void*>(address), bytes, count);
  for (const TPage& p : pages)
    VirtualProtect(reinterpret_cast<const void*>(p.Start), kPage, p.Region.Readable || p.Region.Executable,
                   p.Region.Writable, p.Region.Executable);
  FlushInstructionCache(reinterpret_cast<const void*>(address), count);
  return true;
}

bool WriteJumpAt(uintptr_t address, uintptr_t target) {
  // The processor counts from the end of the 5-byte jump: from 0x1000 to 0x1105 is 0x100. A target
  // out of reach returns false with nothing written.
  const int64_t displacement = static_cast<int64_t>(target) - static_cast<int64_t>(address + kJumpSize);
  if (!FitsIn32(displacement)) return false;
  uint8_t jump[kJumpSize] = {0xE9};
  const auto d32 = static_cast<int32_t>(displacement);
  std::memcpy(jump + 1, &d32, 4);
  return WriteCodeBytes(address, jump, sizeof jump);
}

// Returns the trampoline, through which the hook can call the original. Both addresses are passed
// through ResolveJumpThunk first, so the recorded routine may differ from the one given.
uintptr_t HookCode(uintptr_t routine, uintptr_t hook, const std::string& displayName) {
  routine = routine ? ResolveJumpThunk(routine) : 0;
  hook = hook ? ResolveJumpThunk(hook) : 0;
  if (routine == 0) throw EProcNull(Format("Cannot hook a null procedure (\"%s\").", {displayName}));
  try {
    return BuildTrampoline(routine, hook, displayName);
  } catch (const EHookingError&) {
    // Hooking errors pass through with their own message; other standard exceptions, such as
    // running out of memory, are turned into the same type.
    throw;
  } catch (const std::exception&) {
    HookingFailed(displayName);
  }
}

// Accepts either the recorded routine address or the trampoline that HookCode returned; false if
// neither is known.
bool UnhookCode(uintptr_t address) {
  auto& code = Hooks().Code;
  for (auto it = code.begin(); it != code.end(); ++it) {
    if ((*it)->Routine != address && reinterpret_cast<uintptr_t>((*it)->Trampoline) != address) continue;
    FreeCodeHook(**it);
    code.erase(it);
    return true;
  }
  return false;
}

void* SetVirtualSlot(void** table, int32_t slot, void* method) {
  THookLists& lists = Hooks();
  std::lock_guard lock(lists.SlotLock);
  if (!lists.Active) return nullptr;
  void* current = table[slot];
  // Normally the value just replaced is the original the caller should call on to.
  if (current != method) {
    WriteSlot(table, slot, method);
    lists.Slots.push_back({table, current, slot});
    return current;
  }
  // The slot already holds this method, so returning its content would make the hook call itself.
  // The recorded original is looked up instead.
  for (const TSlotHookEntry& entry : lists.Slots)
    if (entry.Table == table && entry.Slot == slot) return entry.Original;
  return current;
}

// Works without Active being set, and returns false when no record matches the table and slot.
bool RestoreVirtualSlot(void** table, int32_t slot) {
  THookLists& lists = Hooks();
  std::lock_guard lock(lists.SlotLock);
  for (auto it = lists.Slots.begin(); it != lists.Slots.end(); ++it) {
    if (it->Table != table || it->Slot != slot) continue;
    WriteSlot(table, slot, it->Original);
    lists.Slots.erase(it);
    return true;
  }
  return false;
}

void* HookImportInModule(uintptr_t module, const std::string& libraryName, void* oldRoutine, bool dontRecord,
                         bool ignoreMissing, const std::string& displayName, void* newRoutine) {
  // A null routine would otherwise match cells that hold null.
  if (!oldRoutine) throw EProcNull(Format("Cannot hook a null procedure (\"%s\").", {displayName}));
  // A cell not bound yet still points into its own module (the linker's stub).
  TLoadedModule self;
  for (TLoadedModule& m : EnumProcessModules())
    if (m.Handle == module) self = std::move(m);
  const std::string name = SymbolNameAt(oldRoutine);
  void* result = nullptr;
  for (const TImportSlot& cell : EnumImportSlots(module)) {
    void* value = nullptr;
    if (!CopyMemorySafely(cell.Slot, &value, sizeof value)) continue;
    // Such a cell cannot match by address, so it is recognised by its import name and by pointing
    // into the importing module. An empty symbol name turns this test off.
    const bool unbound = !name.empty() && cell.Name == name && self.Contains(reinterpret_cast<uintptr_t>(value));
    if (value != oldRoutine && !unbound) continue;
    if (!WriteCodeBytes(reinterpret_cast<uintptr_t>(cell.Slot), &newRoutine, sizeof newRoutine)) continue;
    if (!dontRecord) Hooks().Imports.push_back({module, libraryName, oldRoutine, newRoutine});
    // Goes on after a match, since a module may hold several cells for one routine. Cells that
    // cannot be read or written are passed over, and the result stays null if none was changed.
    result = oldRoutine;
  }
  if (!result && !ignoreMissing) HookingFailed(displayName);
  return result;
}

bool HookImportInModules(const std::vector<std::string>& moduleNames, const std::string& libraryName,
                         bool ignoreMissing, void*& realRoutine, void* newRoutine, const std::string& routineName) {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  // Filled in before any cell is rewritten, because the new routine may be called at once and may
  // call on through it. If the library is not loaded it stays null, and HookImportInModule then
  // throws for the first wanted module found, even with ignoreMissing.
  realRoutine = nullptr;
  for (const TLoadedModule& m : modules)
    if (SameText(ExtractFileName(m.FileName), libraryName)) realRoutine = GetProcAddress(m.FileName, routineName);
  bool any = false;
  // Visits each wanted name in each loaded module without stopping at the first success; the
  // result tells whether at least one cell was changed.
  for (const std::string& wanted : moduleNames)
    for (const TLoadedModule& m : modules)
      if (SameText(ExtractFileName(m.FileName), wanted) &&
          HookImportInModule(m.Handle, libraryName, realRoutine, false, ignoreMissing, libraryName + "." + routineName,
                             newRoutine))
        any = true;
  return any;
}
