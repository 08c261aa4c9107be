// The address lookup: a code address of a module made into unit, class, procedure and line
// from the module's own debug data, another debug source or its exported symbols.
#include "reporter/RepMain/RepLookup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/MappedStream.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TypeInfo.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepHook.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepRegistry.h"

// ---- Debug data and address lookup ----

namespace {

// Only data of old versions uses this key for its names.
constexpr uint8_t kOldNameKey = 0xA5;
// Bounds the chain of a compound name in damaged data: a 17th part may end a name but not announce
// another one.
constexpr int kMaxNameParts = 16;

// A cursor over the debug data in which every read first checks what is left, so damaged data ends
// in EReadError and not in a read past the block.
class TDebugReader {
 public:
  TDebugReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  uint8_t U8() { return Fetch<uint8_t>(); }
  uint16_t U16() { return Fetch<uint16_t>(); }
  uint32_t U32() { return Fetch<uint32_t>(); }
  std::string Bytes(size_t n) {
    Require(n);
    std::string s(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return s;
  }
  void Require(size_t n) const {
    // FPos never passes FSize, so the subtraction cannot wrap, whereas adding a huge n to FPos
    // could.
    if (n > FSize - FPos) throw EReadError("Stream read error");
  }
  size_t Pos() const { return FPos; }
  // A position past the end is cut to the end, and the next read of a value then raises the error.
  void SetPos(size_t pos) { FPos = std::min(pos, FSize); }

 private:
  template <typename T>
  T Fetch() {
    Require(sizeof(T));
    T value;
    // Values lie at odd positions in the data, so they are copied out and not read through a typed
    // pointer.
    std::memcpy(&value, FData + FPos, sizeof value);
    FPos += sizeof value;
    return value;
  }
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// The step from one line's code to the next. The line may go backwards in the long forms;
// StartsProcedure tells that a name follows the record.
struct TLineRecord {
  int32_t LineDelta;
  uint32_t OffsetDelta;
  bool StartsProcedure;
};

// The low bits of the first byte choose a form of one, two, four or eight bytes. The short forms
// store each step less one, so they cannot express a step of 0 or a step back.
TLineRecord ReadLineRecord(TDebugReader& r, uint16_t version) {
  const uint8_t f = r.U8();
  // 0x46 has bit 0 clear: its top two bits are 1, a line step of 2, and the five middle bits are
  // 3, an offset step of 4.
  if ((f & 1) == 0) return {(f >> 6) + 1, ((f >> 1) & 31u) + 1, false};
  // 0x25 ends in the bits 01: its top three bits give a line step of 2, the next three an offset
  // step of 2, and a procedure starts.
  if ((f & 3) == 1) return {(f >> 5) + 1, ((f >> 2) & 7u) + 1, true};
  const bool starts = (f & 4) != 0;
  if ((f & 8) == 0) {
    // The bytes 0x33 0x08 make 0x0833: the top five bits are 1, a line step of 2, and the seven
    // above the flags are 3, an offset step of 4.
    const uint32_t w = f | uint32_t(r.U8()) << 8;
    return {static_cast<int32_t>(w >> 11) + 1, ((w >> 4) & 127) + 1, starts};
  }
  uint32_t d = f;
  for (int i = 1; i < 4; ++i) d |= uint32_t(r.U8()) << (8 * i);
  const uint32_t v = d >> 4;
  // From version 423 on this value is an escape: the real steps follow as two full words. In older
  // data it is an ordinary record.
  if (v == 0x0FFEFFFE && version >= 423) {
    const uint16_t lineWord = r.U16(), offsetWord = r.U16();
    return {int16_t(uint16_t(lineWord + 1)), uint32_t(offsetWord) + 1, starts};
  }
  // The line step is a signed 16-bit number less one, so 0xFFFE means one line back and 0xFFFF the
  // same line. The offset step has 12 bits, of which 4095 stands for no step at all.
  const uint32_t high = v >> 16;
  return {int16_t(uint16_t((v & 0xFFFF) + 1)), high == 4095 ? 0 : high + 1, starts};
}

// Three cases: old data is only XORed, data whose password is not valid gives "?" and the raw
// bytes in Base64, and the rest is deciphered in place. An empty part stays empty in each of them.
std::string DecodeNamePart(std::string raw, const TZuroriZodModuleInfo& module) {
  if (raw.empty()) return raw;
  if (module.DataVersion < 500) {
    for (char& c : raw) c = static_cast<char>(c ^ kOldNameKey);
    return raw;
  }
  if (!module.PasswordValid) return ("?" + Base64EncodeString(raw)).substr(0, 255);
  // DecryptBuffer is given no key, so the module's password has to be chosen right before it.
  UseCipherPassword(module.DataPassword);
  DecryptBuffer(raw.data(), raw.data(), raw.size());
  return raw;
}

// From version 502 on the length's top bit says that another part follows, and the parts are
// joined by dots: lengths 0x83 and 0x02 read three and two bytes, as in "abc.de". Before that the
// byte is a plain length up to 255. A change here must be made in SkipName too.
std::string ReadName(TDebugReader& r, const TZuroriZodModuleInfo& module, int depth = 0) {
  uint8_t length = r.U8();
  const bool compound = module.DataVersion >= 502 && length >= 128;
  if (compound) length &= 127;
  std::string name = DecodeNamePart(r.Bytes(length), module);
  if (!compound) return name;
  if (depth >= kMaxNameParts) throw EReadError("Stream read error");
  return name + "." + ReadName(r, module, depth + 1);
}

// Passes over a name as ReadName reads it, without making or deciphering it: a lookup walks
// every unit's name and needs only the one of the unit holding the address.
void SkipName(TDebugReader& r, const TZuroriZodModuleInfo& module) {
  for (int depth = 0;; ++depth) {
    uint8_t length = r.U8();
    const bool compound = module.DataVersion >= 502 && length >= 128;
    if (compound) length &= 127;
    // SetPos alone would quietly stop at the end, so a length that is too large has to be caught
    // here, as Bytes does for ReadName.
    r.Require(length);
    r.SetPos(r.Pos() + length);
    if (!compound) return;
    if (depth >= kMaxNameParts) throw EReadError("Stream read error");
  }
}

struct TProcedureName {
  std::string Class, Procedure;
};

// A leading dot stands for the class of the procedure before: after "TFoo.Bar", the name ".Baz"
// gives class TFoo and procedure Baz. Only the first dot splits, and a name without a class leaves
// lastClass as it was, so names must be split in the order of the records.
TProcedureName SplitProcedureName(const std::string& name, std::string& lastClass) {
  TProcedureName result;
  if (!name.empty() && name[0] == '.') {
    result = {lastClass, name.substr(1)};
  } else if (const size_t dot = name.find('.'); dot != std::string::npos) {
    result = {name.substr(0, dot), name.substr(dot + 1)};
  } else {
    result.Procedure = name;
  }
  if (!result.Procedure.empty() && result.Procedure[0] == '@') result.Procedure[0] = '_';
  if (!result.Class.empty()) lastClass = result.Class;
  return result;
}

std::string ShortString(const std::string& s) { return s.substr(0, 255); }

// A name that could not be deciphered gets a "p" after its first character, so "?QUJD" becomes
// "?pQUJD", and no extension; a readable name without a dot gets the source extension.
std::string UnitFileName(std::string name, const TZuroriZodModuleInfo& module) {
  if (!module.PasswordValid) {
    if (!name.empty()) name.insert(1, "p");
  } else if (name.find('.') == std::string::npos) {
    name += kSourceExtension;
  }
  return ShortString(name);
}

// The procedure's start is the line the build tool wrote for it, its declaration line; an
// initialization section counts from the line before its first.
uint32_t LineOffsetOf(uint32_t line, bool procedureKnown, uint32_t startLine, const std::string& procedure) {
  if (!procedureKnown) return 0;
  int64_t start = startLine;
  if (procedure == "Initialization") --start;
  const int64_t offset = int64_t(line) - start;
  return offset < 0 ? 0 : static_cast<uint32_t>(offset);
}

// The binary search needs the sorted list OwnUnitNames makes. The name must match exactly,
// extension and case included.
bool IsOwnUnit(const std::string& unitName) {
  const auto& own = OwnUnitNames();
  return std::binary_search(own.begin(), own.end(), unitName);
}

// Walks one unit's line records; true with the item filled when the address lies in it.
bool SearchUnit(TDebugReader& r, size_t end, uintptr_t address, uint32_t firstLine, uint32_t startOffset,
                uintptr_t unitLast, const std::string& unitName, TZuroriZodModuleInfo& module, TCallStackItem& item) {
  uint32_t curLine = firstLine, curOffset = startOffset;
  std::string lastClass;
  // A record's name belongs to the code the record leads to, not to the range it closes, so it
  // waits in `pending` until that range has been tested.
  TProcedureName current, pending;
  bool previousStarted = false, procedureKnown = false;
  uint32_t startLine = 0, pendingLine = 0;
  auto fill = [&](uint32_t line) {
    item.DetailLevel = 4;
    item.Address = address;
    item.UnitName = UnitFileName(unitName, module);
    item.ClassName = ShortString(current.Class);
    item.ProcedureName = ShortString(current.Procedure);
    item.Line = line;
    item.LineOffset = LineOffsetOf(line, procedureKnown, startLine, current.Procedure);
    return true;
  };
  // Moves the start line only after `current` has taken the new procedure, so that a line offset
  // is never counted from the start of the next one.
  auto takePendingStart = [&] {
    if (!previousStarted) return;
    startLine = pendingLine, procedureKnown = true;
    previousStarted = false;
  };
  while (r.Pos() < end) {
    takePendingStart();
    const TLineRecord record = ReadLineRecord(r, module.DataVersion);
    // A negative step wraps as an unsigned number and the sum comes out right: 50 with a step of
    // -3 gives 47.
    const uint32_t newLine = curLine + static_cast<uint32_t>(record.LineDelta);
    const uint32_t newOffset = curOffset + record.OffsetDelta;
    if (record.StartsProcedure) {
      pendingLine = newLine;
      pending = SplitProcedureName(ReadName(r, module), lastClass);
      // Code before the first named record takes that record's procedure, with line offset 0
      // because no start line is known yet.
      if (current.Procedure.empty()) current = pending;
      previousStarted = true;
    }
    // Records that run past the length the unit states mean damaged data; LookupAddressInfo
    // catches the error and goes on to the other sources.
    if (r.Pos() > end) throw EReadError("Stream read error");
    const uintptr_t from = AddressFromModuleOffset(module.Handle, curOffset);
    const uintptr_t to = AddressFromModuleOffset(module.Handle, newOffset);
    if (address >= from && address < to) return fill(curLine);
    current = pending;
    curLine = newLine, curOffset = newOffset;
  }
  // No record closes the last range: it runs to the unit's last byte, included. A unit without
  // records is one such range at its first line.
  takePendingStart();
  const uintptr_t from = AddressFromModuleOffset(module.Handle, curOffset);
  return address >= from && address <= unitLast && fill(curLine);
}

}  // namespace

// The debug data names a unit by its source file, and a unit of several files (RepMain,
// RepWebTools) by each of its files: the list holds every file of the reporter, as the build
// found them.
const std::vector<std::string>& OwnUnitNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    const std::string all = REPORTER_OWN_FILES;
    // Cuts the text at its commas and passes over empty pieces; the last piece ends at the text's
    // end, after which `start` lies beyond it and the loop stops.
    for (size_t start = 0; start <= all.size();) {
      const size_t comma = std::min(all.find(',', start), all.size());
      if (comma > start) list.push_back(all.substr(start, comma - start));
      start = comma + 1;
    }
    std::sort(list.begin(), list.end());
    return list;
  }();
  return names;
}

// Walks the units one after another, since each one's size is known only from its own header: a
// name, four numbers and the line records. A false answer may leave the item partly changed only
// through a read error, which the caller clears.
bool LookupInModuleDebugData(uintptr_t address, TCallStackItem& item) {
  TZuroriZodModuleInfo* module = item.Module;
  if (!module || !module->DebugData) return false;
  TDebugReader r(static_cast<const uint8_t*>(module->DebugData->Memory()),
                 static_cast<size_t>(module->DebugData->Size()));
  if (module->DataVersion >= 405 && module->DataVersion <= 499) {
    // A leading block: its length, then as many bytes to skip.
    const uint32_t skipped = r.U32();
    r.SetPos(r.Pos() + skipped);
  }
  const uint32_t unitCount = r.U32();
  for (uint32_t u = 0; u < unitCount; ++u) {
    const size_t namePos = r.Pos();
    SkipName(r, *module);
    const uint32_t firstLine = r.U32(), startOffset = r.U32(), codeSize = r.U32(), recordsLength = r.U32();
    // Checked before `end` is used, because a cut-off skip would read the next unit from the wrong
    // place.
    r.Require(recordsLength);
    const size_t end = r.Pos() + recordsLength;
    const uintptr_t first = AddressFromModuleOffset(module->Handle, startOffset);
    // Comparing the distance from the start avoids the overflow that adding codeSize to a high
    // address could cause.
    if (codeSize == 0 || address < first || address - first >= codeSize) {
      r.SetPos(end);
      continue;
    }
    const size_t recordsPos = r.Pos();
    // Goes back to make the name that was only skipped, then returns to the records, where
    // SearchUnit must start.
    r.SetPos(namePos);
    const std::string unitName = ReadName(r, *module);
    r.SetPos(recordsPos);
    if (!SearchUnit(r, end, address, firstLine, startOffset, first + codeSize - 1, unitName, *module, item)) {
      r.SetPos(end);
      continue;
    }
    // A place in the reporter's own units is shown without names, at the level of a known module
    // only. The answer is still true, so neither the other debug source nor the exports bring the
    // names back; during an internal failure they stay visible.
    if (!InternalFailureInProgress && IsOwnUnit(item.UnitName)) {
      item.DetailLevel = 1;
      item.UnitName.clear(), item.ClassName.clear(), item.ProcedureName.clear();
      item.Line = item.LineOffset = 0;
    }
    return true;
  }
  return false;
}

// Takes the answer of a source created for the module. A location without a procedure counts as
// none, which lets the exported symbols be tried.
bool LookupInOtherDebugSource(uintptr_t address, TCallStackItem& item) {
  if (!item.Module || !item.Module->OtherDebugSource) return false;
  TELLocationInfo location;
  if (!item.Module->OtherDebugSource->FindLocation(address, location) || location.LocProcedure.empty()) return false;
  item.DetailLevel = 4;
  item.Address = location.LocAddress;
  const std::string& source = location.LocSourceFile.empty() ? location.LocUnit : location.LocSourceFile;
  // Without a separator the search gives npos, and adding 1 makes that 0, so the whole name is
  // kept.
  item.UnitName = ShortString(source.substr(source.find_last_of("/\\") + 1));
  std::vector<std::string> parts;
  size_t start = 0;
  // At most two cuts, so further dots stay in the last part: "Unit.TFoo.Bar.Baz" gives class TFoo
  // and procedure "Bar.Baz".
  for (int i = 0; i < 2; ++i) {
    const size_t dot = location.LocProcedure.find('.', start);
    if (dot == std::string::npos) break;
    parts.push_back(location.LocProcedure.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(location.LocProcedure.substr(start));
  const std::string unitStem = item.UnitName.substr(0, item.UnitName.find_last_of('.'));
  if (parts.size() == 3) {
    item.ClassName = parts[1], item.ProcedureName = parts[2];
  } else if (parts.size() == 2) {
    // The first of two parts may be the unit or a class. In main.cpp, "Main.Run" has no class, as
    // the case is ignored, while "TFoo.Run" has class TFoo.
    item.ClassName = SameText(parts[0], unitStem) ? "" : parts[0];
    item.ProcedureName = parts[1];
  } else {
    item.ProcedureName = parts[0];
  }
  if (!item.ProcedureName.empty() && item.ProcedureName[0] == '@') item.ProcedureName[0] = '_';
  item.ClassName = ShortString(item.ClassName), item.ProcedureName = ShortString(item.ProcedureName);
  // A negative number from the source would become a huge unsigned one, so it counts as unknown,
  // 0.
  item.Line = static_cast<uint32_t>(std::max(location.LocLine, 0));
  item.LineOffset = static_cast<uint32_t>(std::max(location.LocProcLineOffset, 0));
  // The level follows what was really found: 4 with a line, 3 with a unit, 2 with a procedure,
  // else 1.
  item.DetailLevel = item.Line ? 4 : !item.UnitName.empty() ? 3 : !item.ProcedureName.empty() ? 2 : 1;
  return true;
}

// Asks the sources from the most exact to the least: the module's debug data, the other debug
// source, then the exported symbols. The item is overwritten whole, so a caller sets its own
// fields after the call. A null module means the one that holds the address; if there is none, the
// level is 0.
void LookupAddressInfo(uintptr_t address, TZuroriZodModuleInfo* module, uint32_t threadId, TCallStackItem& item,
                       uint8_t exceptionItem, uint8_t liveStack) {
  if (!module) module = GetModuleInfoOfAddress(address);
  auto reset = [&] {
    item = TCallStackItem{};
    item.Module = module;
    item.ThreadId = threadId;
    item.ExceptionItem = exceptionItem;
    item.LiveStack = liveStack;
  };
  reset();
  try {
    if (LookupInModuleDebugData(address, item)) return;
  } catch (const EReadError&) {
    reset();  // damaged debug data answers nothing; the other sources still may
  }
  if (LookupInOtherDebugSource(address, item)) return;
  // The answer when only the module is known; ParseExportName raises the level to 2 when an
  // exported function covers the address.
  item.Address = address;
  item.Line = 0;
  item.DetailLevel = module ? 1 : 0;
  int32_t index = 0;
  if (module && !module->ExportFunctions.Items.empty() && FindExportByAddress(address, *module, index))
    ParseExportName(module->ExportFunctions.Items[static_cast<size_t>(index)].Name, item);
}

// While this is set, lookups keep the names of the reporter's own units instead of blanking them.
bool InternalFailureInProgress = false;
// ---- Exported functions ----

namespace {

// Bounds-checked reads of a little-endian ELF64 image.
class TImage {
 public:
  TImage(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  template <typename T>
  bool Read(uint64_t offset, T& value) const {
    // The offset is tested first, so the subtraction cannot wrap whatever the image says.
    if (offset > FSize || sizeof value > FSize - offset) return false;
    std::memcpy(&value, FData + offset, sizeof value);
    return true;
  }
  // A zero-ended text of at most 256 bytes inside the range [start, end).
  bool Text(uint64_t at, uint64_t end, std::string& text) const {
    // A range that claims to go past the image is cut to it.
    end = std::min<uint64_t>(end, FSize);
    if (at >= end) return false;
    const auto* first = reinterpret_cast<const char*>(FData + at);
    const size_t room = static_cast<size_t>(std::min<uint64_t>(end - at, 256));
    const size_t length = strnlen(first, room);
    // No zero within the allowed room means an unended or overlong text, which is refused and not
    // cut; 255 characters are the most that pass.
    if (length == room) return false;
    text.assign(first, length);
    return true;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
};

constexpr uint32_t kSectionDynamicSymbols = 11;
constexpr uint8_t kSymbolFunction = 2, kSymbolIndirectFunction = 10;
constexpr uint64_t kSectionHeaderSize = 64, kSymbolSize = 24;
// More symbols than any library holds: a larger count is damage.
constexpr uint64_t kMaxSymbols = 1u << 22;

// Among names of one address the public one: no leading underscore, then the shortest.
bool BetterName(const std::string& candidate, const std::string& current) {
  // "free" wins over "__libc_free" whatever the order, and over "cfree" by its length. Names of
  // equal rank and length keep the one already there.
  const bool candidatePublic = !candidate.starts_with('_'), currentPublic = !current.starts_with('_');
  if (candidatePublic != currentPublic) return candidatePublic;
  return candidate.size() < current.size();
}

}  // namespace

// Reads the first dynamic symbol section of an ELF image and fills the list with its functions,
// sorted by address, one entry for each address. It is false for another format, a damaged section
// header or no usable function. The handle is added to each symbol's value, so it must be the
// module's load base.
bool LoadExportTableFromImage(const uint8_t* data, size_t size, uintptr_t handle, TZuroriZodFunctionsList& list,
                              const std::function<uintptr_t(const std::string&)>& resolveIndirect) {
  const TImage image(data, size);
  uint8_t ident[6];
  if (!image.Read(0, ident) || std::memcmp(ident,
                                           "\x7F"
                                           "ELF\x02\x01",
                                           6) != 0)
    return false;  // 64-bit, little-endian
  uint64_t sections = 0;
  uint16_t entrySize = 0, count = 0;
  if (!image.Read(40, sections) || !image.Read(58, entrySize) || !image.Read(60, count)) return false;
  if (entrySize != kSectionHeaderSize) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t header = sections + i * kSectionHeaderSize;
    uint32_t type = 0, link = 0;
    uint64_t offset = 0, bytes = 0, symbolSize = 0;
    // A section header that cannot be read is passed over like one of another type.
    if (!image.Read(header + 4, type) || type != kSectionDynamicSymbols) continue;
    if (!image.Read(header + 24, offset) || !image.Read(header + 32, bytes) || !image.Read(header + 40, link) ||
        !image.Read(header + 56, symbolSize) || symbolSize != kSymbolSize || link >= count)
      return false;
    // The symbol section's link is the index of the section with the names, checked above against
    // the number of sections.
    const uint64_t strings = sections + link * kSectionHeaderSize;
    uint64_t stringsOffset = 0, stringsBytes = 0;
    if (!image.Read(strings + 24, stringsOffset) || !image.Read(strings + 32, stringsBytes)) return false;
    const uint64_t total = std::min(bytes / kSymbolSize, kMaxSymbols);
    std::vector<TZuroriZodFunctionInfo> found;
    // Entry 0 of an ELF symbol table is reserved and names nothing.
    for (uint64_t s = 1; s < total; ++s) {
      const uint64_t at = offset + s * kSymbolSize;
      uint32_t name = 0;
      uint8_t info = 0;
      uint16_t section = 0;
      uint64_t value = 0, length = 0;
      // A table that runs out of the image ends the loop, and the symbols read until then are
      // still used.
      if (!image.Read(at, name) || !image.Read(at + 4, info) || !image.Read(at + 6, section) ||
          !image.Read(at + 8, value) || !image.Read(at + 16, length))
        break;
      const uint8_t kind = info & 0x0F;
      // Section 0 marks a symbol that the module imports and does not define.
      if ((kind != kSymbolFunction && kind != kSymbolIndirectFunction) || section == 0 || value == 0) continue;
      TZuroriZodFunctionInfo function;
      if (!image.Text(stringsOffset + name, stringsOffset + stringsBytes, function.Name) || function.Name.empty())
        continue;
      function.Address = handle + value;
      function.Size = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
      if (kind == kSymbolIndirectFunction && resolveIndirect) {
        // The chosen code's size is not in the table: it is measured when first looked at.
        if (const uintptr_t code = resolveIndirect(function.Name)) function.Address = code, function.Size = 0;
      }
      found.push_back(std::move(function));
    }
    // FindExportByAddress searches by halves and needs this order, which also brings the names of
    // one address together for the merging below.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Address < b.Address; });
    for (TZuroriZodFunctionInfo& function : found) {
      if (!list.Items.empty() && list.Items.back().Address == function.Address) {
        TZuroriZodFunctionInfo& kept = list.Items.back();
        if (BetterName(function.Name, kept.Name)) kept.Name = std::move(function.Name);
        // The size is the largest one stated, even when it came with a name that was not kept.
        kept.Size = std::max(kept.Size, function.Size);
        continue;
      }
      list.Items.push_back(std::move(function));
    }
    return !list.Items.empty();
  }
  return false;
}

// A module without a file name, a missing file and a failure while mapping or reading all end in
// false, never in an exception of the Exception family.
bool LoadExportTable(uintptr_t handle, TZuroriZodFunctionsList& list) {
  const std::string fileName = GetModuleFileNameLong(handle);
  TFileAttributeData attributes;
  if (fileName.empty() || !GetFileAttributesEx(fileName, attributes)) return false;
  try {
    // Mapped, not read: a report touches only the pages of the symbol tables, not the whole of
    // a library of many megabytes.
    const TMappedFileStream file(fileName, 0, attributes.Size);
    return LoadExportTableFromImage(
        static_cast<const uint8_t*>(file.Memory()), static_cast<size_t>(attributes.Size), handle, list,
        [&fileName](const std::string& name) { return reinterpret_cast<uintptr_t>(GetProcAddress(fileName, name)); });
  } catch (const Exception&) {
    return false;
  }
}

// A search by halves over entries sorted by address. It may write to the module: an entry of size
// 0 is measured when the search first meets it, and the size is kept.
bool FindExportByAddress(uintptr_t address, TZuroriZodModuleInfo& module, int32_t& index) {
  std::vector<TZuroriZodFunctionInfo>& items = module.ExportFunctions.Items;
  int32_t lo = 0, hi = static_cast<int32_t>(items.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    TZuroriZodFunctionInfo& entry = items[static_cast<size_t>(mid)];
    if (entry.Size == 0) {
      // A symbol without a size reaches up to its first return.
      uint8_t code[4096];
      const size_t readable = ReadableBytesAt(reinterpret_cast<const void*>(entry.Address), sizeof code);
      const size_t available = std::min(readable, sizeof code);
      // Code that cannot be read gets size 1, so it is not measured again on each search.
      entry.Size = available && CopyMemorySafely(reinterpret_cast<const void*>(entry.Address), code, available)
                       ? static_cast<uint32_t>(CodeLengthUntilReturn(code, available, sizeof code, true))
                       : 1;
    }
    // The end counts as inside, so a return address just behind a call that ends the function
    // still finds it.
    if (entry.Address <= address && address <= entry.Address + entry.Size) {
      found = true;
      // Goes on to the left after a hit, so `lo` ends on the leftmost match the search met.
      hi = mid - 1;
    } else if (entry.Address > address) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // Names a matching entry only when the result is true; otherwise it is where the search stopped
  // and may equal the number of items.
  index = lo;
  return found;
}

namespace {

// The position of the parameter list's "(" that ends a demangled name, skipping template
// arguments and the brackets of "operator()".
size_t ParameterListStart(const std::string& name) {
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') ++depth;
    // A ">" without an open "<", as in "operator->", must not make the depth negative, or the
    // parameter list would be missed.
    if (c == '>' && depth > 0) --depth;
    if (c == '(' && depth == 0) {
      // In "Foo::operator()(int)" the bracket at 13 belongs to the name, so the result is 15. The
      // test for 8 characters before it keeps the index from wrapping.
      if (i >= 8 && name.compare(i - 8, 8, "operator") == 0) {
        i += 1;  // "operator()" names the call operator
        continue;
      }
      return i;
    }
  }
  return std::string::npos;
}

// The last "::" outside template arguments.
size_t LastScope(const std::string& name) {
  int depth = 0;
  size_t last = std::string::npos;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>' && depth > 0) --depth;
    // Steps over the second colon as well. In "ns::TBox<a::b>::Get" the scope inside the brackets
    // is ignored and the result is 14.
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') last = i++;
  }
  return last;
}

}  // namespace

// "ns::TBox::Get(int)" gives class "ns::TBox" and procedure "Get"; a plain C name gives only a
// procedure. An empty name leaves the item as it was, and with it the lower level the caller set.
void ParseExportName(const std::string& name, TCallStackItem& item) {
  if (name.empty()) return;
  std::string readable = DemangleSymbolName(name);
  const size_t parameters = ParameterListStart(readable);
  // A name that begins with "(", such as one in "(anonymous namespace)", is not cut, since nothing
  // would remain of it.
  if (parameters != std::string::npos && parameters > 0) readable.resize(parameters);
  const size_t scope = LastScope(readable);
  item.UnitName.clear();
  item.ClassName = scope == std::string::npos ? "" : readable.substr(0, scope).substr(0, 255);
  item.ProcedureName = (scope == std::string::npos ? readable : readable.substr(scope + 2)).substr(0, 255);
  if (!item.ProcedureName.empty() && item.ProcedureName[0] == '@') item.ProcedureName[0] = '_';
  item.DetailLevel = 2;
}

// Looks the address up and creates another debug source only when the first answer has no
// procedure and the module has no such source yet.
void ResolveAddress(uintptr_t address, TCallStackItem& item) {
  LookupAddressInfo(address, nullptr, 0, item, 0, 1);
  if (item.DetailLevel > 1 || !item.Module || item.Module->OtherDebugSource) return;
  // The first answer came without the new source, so the lookup is made again and overwrites the
  // item.
  if (CreateOtherDebugSource(item.Module->Handle, item.Module->Name, item.Module->OtherDebugSource))
    LookupAddressInfo(address, nullptr, 0, item, 0, 1);
}
