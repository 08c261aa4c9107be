// The collection of a call stack from a thread's stack.
#pragma once

#include <cstdint>
#include <memory>

#include "reporter/RepMain/RepRegistry.h"

// ---- Call-stack collection ----

using TDetailLevels = uint8_t;  // bit n: detail level n is kept
constexpr TDetailLevels kAllDetailLevels = 0x1F;
constexpr uint32_t kMaxStackScanBytes = 102400;
constexpr int32_t kMaxStackItems = 1024;

struct TStackScan {
  uintptr_t Address = 0;  // the exception address, the first item; 0 for none
  uintptr_t StackStart = 0, StackTop = 0;
  uint32_t ThreadId = 0;
  uint8_t LiveStack = 1;
  uint8_t FollowCalls = 1;
  int32_t FirstIndex = -1, MaxCount = -1;
  TDetailLevels Kinds = kAllDetailLevels;
};
// Appends the return addresses found on the stack, resolved, then prunes what it appended.
// The start of the call instruction that returns to v, from the 8 bytes before v (before[8 - k]
// is the byte at v - k): the x86-64 call forms; 0 when none of them ends at v.
uintptr_t CallSiteOfReturnAddress(uintptr_t v, const uint8_t before[8]);
void ScanStackForReturnAddresses(TZuroriZodStackList& list, const TStackScan& scan);
std::unique_ptr<TZuroriZodStackList> BuildCallStack(const TStackScan& scan);
void PruneStackItems(TZuroriZodStackList& list, int32_t startIndex);
