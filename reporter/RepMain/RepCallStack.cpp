// The call stack of a report, collected by a raw scan of a thread's stack for return
// addresses.
#include "reporter/RepMain/RepCallStack.h"

#include <cstring>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepRegistry.h"

namespace {

struct TScanState {
  TZuroriZodStackList& List;
  const TStackScan& Scan;
  int32_t Seen = 0, Added = 0;
  // The regions of memory asked about so far: a scan meets few, and each question reads the map.
  std::vector<TMemoryRegion> Regions;
};

// Whether the address lies in code. A word pointing into the stack or the heap, just behind
// bytes that happen to read as a call, is no return address.
bool InCode(TScanState& state, uintptr_t address) {
  for (const TMemoryRegion& region : state.Regions)
    if (address >= region.Start && address < region.End) return region.Executable;
  TMemoryRegion region;
  if (!VirtualQuery(reinterpret_cast<const void*>(address), region)) return false;
  state.Regions.push_back(region);
  return region.Executable;
}

void AddStackItem(TScanState& state, uintptr_t address, uint8_t exceptionItem, uint8_t callTarget = 0) {
  if (state.List.Count() > kMaxStackItems) return;
  auto item = std::make_unique<TCallStackItem>();
  LookupAddressInfo(address, nullptr, state.Scan.ThreadId, *item, exceptionItem, state.Scan.LiveStack);
  item->CallTarget = callTarget;
  if (!(state.Scan.Kinds & (1u << item->DetailLevel))) return;
  const bool take =
      state.Scan.FirstIndex == -1 || (state.Seen >= state.Scan.FirstIndex && state.Added < state.Scan.MaxCount);
  ++state.Seen;
  if (!take) return;
  state.List.Add(std::move(item));
  ++state.Added;
}

bool IsRex(uint8_t b) { return (b & 0xF0) == 0x40; }

int32_t Displacement32(const uint8_t* at) {
  int32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// The call instruction that returns to v, when the bytes before v are one of the call forms;
// 0 for none. before[8 - k] is the byte at v - k. A REX byte right before a call's FF opcode
// belongs to the call.
uintptr_t CallSiteBefore(uintptr_t v, const uint8_t before[8]) {
  auto at = [&](int k) { return before[8 - k]; };
  // The start of a call whose FF opcode lies k bytes before v.
  auto start = [&](int k) -> uintptr_t { return v - static_cast<uintptr_t>(k) - (k < 8 && IsRex(at(k + 1)) ? 1 : 0); };
  if (at(2) == 0xFF && at(1) >= 0xD0 && at(1) <= 0xD7) return start(2);  // call register
  const uint8_t modrm = at(1);
  const bool registerCell = (modrm >= 0x10 && modrm <= 0x13) || modrm == 0x16 || modrm == 0x17;
  if (at(2) == 0xFF && registerCell) return start(2);  // call [register]
  if (at(3) == 0xFF && at(2) >= 0x50 && at(2) <= 0x57 && at(2) != 0x54) {
    // call [register + disp8]: believed only after the load of the table it calls through
    const uintptr_t s = start(3);
    const int k = static_cast<int>(v - s);
    return (k + 2 <= 8 && at(k + 2) == 0x8B) || (k + 3 <= 8 && at(k + 3) == 0x8B) ? s : ~uintptr_t(0);
  }
  if (at(6) == 0xFF && at(5) >= 0x90 && at(5) <= 0x97 && at(5) != 0x94) {
    const int32_t displacement = Displacement32(&before[8 - 4]);
    if (displacement >= -16384 && displacement <= 16384) return start(6);
  }
  if (at(3) == 0xFF && at(2) == 0x14 && at(1) == 0x24) return start(3);  // call [rsp]
  if (at(4) == 0xFF && at(3) == 0x54 && at(2) == 0x24) return start(4);  // call [rsp + disp8]
  if (at(7) == 0xFF && at(6) == 0x94 && at(5) == 0x24) return start(7);  // call [rsp + disp32]
  if (at(6) == 0xFF && at(5) == 0x15) {
    // call [rip + disp32]: the cell lies relative to the next instruction, which starts at v
    const uintptr_t cell = v + static_cast<intptr_t>(Displacement32(&before[8 - 4]));
    return IsReadableMemory(reinterpret_cast<const void*>(cell), sizeof(uintptr_t)) ? start(6) : 0;
  }
  return 0;
}

void Examine(TScanState& state, uintptr_t v) {
  uint8_t before[8];
  if (v < 4096 || v > 0x7FFFFFFFFFFF || !CopyMemorySafely(reinterpret_cast<const void*>(v - 8), before, 8)) return;
  if (before[3] == 0xE8) {  // call rel32 at v - 5
    const uintptr_t target = v + static_cast<intptr_t>(Displacement32(&before[4]));
    uint8_t first[5];
    if (!IsReadableMemory(reinterpret_cast<const void*>(target), 1) || !InCode(state, v - 1)) return;
    if (state.Scan.FollowCalls) {
      const uintptr_t callee = ResolveJumpThunk(target);
      if (CopyMemorySafely(reinterpret_cast<const void*>(callee), first, 5) && first[0] != 0xE8)
        AddStackItem(state, callee, 0, 1);
    }
    AddStackItem(state, v - 5, 0);
    return;
  }
  const uintptr_t site = CallSiteBefore(v, before);
  if (site != 0 && site != ~uintptr_t(0) && InCode(state, v - 1)) AddStackItem(state, site, 0);
}

}  // namespace

uintptr_t CallSiteOfReturnAddress(uintptr_t v, const uint8_t before[8]) {
  if (before[3] == 0xE8) {  // call rel32 at v - 5
    const uintptr_t target = v + static_cast<intptr_t>(Displacement32(&before[4]));
    return IsReadableMemory(reinterpret_cast<const void*>(target), 1) ? v - 5 : 0;
  }
  const uintptr_t site = CallSiteBefore(v, before);
  return site == ~uintptr_t(0) ? 0 : site;
}

namespace {

bool LineLevel(const TCallStackItem& item) { return item.DetailLevel >= 2 && item.DetailLevel <= 4; }

uintptr_t HandleOf(const TCallStackItem& item) { return item.Module ? item.Module->Handle : 0; }

}  // namespace

void ScanStackForReturnAddresses(TZuroriZodStackList& list, const TStackScan& scan) {
  TScanState state{list, scan, 0, 0, {}};
  const int32_t startIndex = list.Count();
  if (scan.Address) AddStackItem(state, scan.Address, 1);
  uintptr_t top = scan.StackTop;
  if (scan.StackStart < top && top - scan.StackStart > kMaxStackScanBytes) top = scan.StackStart + kMaxStackScanBytes;
  // The stack is read through the kernel in windows of 400 bytes (8 where less can be read),
  // so that pages gone in between cost one failed read, never a fault.
  uint8_t window[400];
  size_t windowSize = 0, windowAt = 0;
  for (uintptr_t p = scan.StackStart; p < top && top - p >= 8; p += 8) {
    if (windowAt >= windowSize) {
      windowAt = 0;
      windowSize = 0;
      const size_t want = std::min<uintptr_t>(sizeof window, (top - p) / 8 * 8);
      if (CopyMemorySafely(reinterpret_cast<const void*>(p), window, want))
        windowSize = want;
      else if (CopyMemorySafely(reinterpret_cast<const void*>(p), window, 8))
        windowSize = 8;
      if (windowSize == 0) continue;
    }
    uintptr_t v;
    std::memcpy(&v, window + windowAt, 8);
    windowAt += 8;
    try {
      Examine(state, v);
    } catch (const std::exception&) {
      windowAt = windowSize;  // read again from the next word on
    }
  }
  PruneStackItems(list, startIndex);
}

std::unique_ptr<TZuroriZodStackList> BuildCallStack(const TStackScan& scan) {
  auto list = std::make_unique<TZuroriZodStackList>();
  ScanStackForReturnAddresses(*list, scan);
  return list;
}

void PruneStackItems(TZuroriZodStackList& list, int32_t startIndex) {
  if (IsInsideIDE()) {
    for (int32_t i = list.Count() - 1; i >= startIndex; --i) {
      const TCallStackItem& item = list.Items(i);
      if (!LineLevel(item) || item.ProcedureName.find("HandleException") != std::string::npos) list.Delete(i);
    }
  }
  // The same return address found twice: the copy nearer the stack pointer goes.
  for (int32_t i = list.Count() - 2; i >= startIndex; --i) {
    TCallStackItem& item = list.Items(i);
    if (!LineLevel(item)) continue;
    int32_t j = i + 1;
    while (j < list.Count() && !(LineLevel(list.Items(j)) && HandleOf(list.Items(j)) == HandleOf(item))) ++j;
    int32_t k = j + 1;
    while (k < list.Count() && !(LineLevel(list.Items(k)) && HandleOf(list.Items(k)) == HandleOf(item))) ++k;
    const bool sameAsJ = j < list.Count() && list.Items(j).Address == item.Address;
    const bool sameAsK = k < list.Count() && list.Items(k).Address == item.Address;
    if (!sameAsJ && !sameAsK) continue;
    // The exception's own item stays first: the scan's copy of its address goes instead.
    (item.ExceptionItem ? list.Items(sameAsJ ? j : k) : item).DetailLevel = 0;
  }
  // Stale addresses: what lies between a procedure's entry (found by following a call) and
  // the last call site found inside that procedure is left over from earlier calls, and the
  // entry itself names the frame that call site shows already. Only a followed call's target
  // counts as an entry: a call site on a procedure's first line also has line offset 0, and a
  // stale one would hide every real frame beneath it; the exception's own item lies inside its
  // procedure wherever it is. A library routine known by its name alone has no lines: there any
  // other item of the routine in the same module is inside it. Without a call site inside the
  // procedure in the same stack, nothing is hidden: the entry is then the only sign of its
  // frame, and what lies below it are the frames it called (the procedure called them in a way
  // the scan does not see), at the start of a creator's saved stack as at the start of the first.
  auto sameStack = [](const TCallStackItem& j, const TCallStackItem& i) {
    return j.ThreadId == i.ThreadId && j.LiveStack == i.LiveStack;
  };
  auto isEntry = [](const TCallStackItem& item) {
    return item.CallTarget && (item.DetailLevel == 4 ? item.LineOffset == 0 : item.DetailLevel >= 2);
  };
  auto callInside = [](const TCallStackItem& j, const TCallStackItem& i) {
    if (HandleOf(j) != HandleOf(i) || j.UnitName != i.UnitName || j.ClassName != i.ClassName ||
        j.ProcedureName != i.ProcedureName)
      return false;
    return j.ExceptionItem || (i.DetailLevel == 4 ? j.LineOffset != 0 : !j.CallTarget);
  };
  for (int32_t i = list.Count() - 1; i >= 1; --i) {
    const TCallStackItem& entry = list.Items(i);
    if (!isEntry(entry)) continue;
    int32_t j = i - 1;
    while (j >= 0 && sameStack(list.Items(j), entry) && !callInside(list.Items(j), entry)) --j;
    if (j < 0 || !sameStack(list.Items(j), entry)) continue;
    for (int32_t blank = j + 1; blank <= i; ++blank)
      if (!list.Items(blank).ExceptionItem) list.Items(blank).DetailLevel = 0;
  }
}
