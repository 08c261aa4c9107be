// The leak tracker: a memory manager in front of the C library's that wraps every block it hands
// out in a header and a guard word, records where the block was made, keeps the live blocks in
// one list, checks each block when it is released (a damaged guard word is an overrun, a second
// release a multiple free), and at the end hands the blocks never released, grouped by the place
// that made them, to the reporter's leak callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kLeakGuard = 0x100FAB10;
constexpr int kLeakStackDepth = 35;

// In front of every tracked block. Addresses are 8 bytes; the header is a multiple of 16, so the
// caller's data keeps the allocator's 16-byte alignment. Guard is the last word, right in front
// of the caller's data, so that a block is recognised by the 4 bytes before it.
struct TLeakBlockHeader {
  TLeakBlockHeader* PrevBlock;
  TLeakBlockHeader* NextBlock;
  uintptr_t RawStack[kLeakStackDepth];    // the stack words from the allocating call upwards
  uintptr_t FrameStack[kLeakStackDepth];  // return addresses along the frame-pointer chain
  uint32_t UserSize;                      // the size asked for; a group's total in the report
  uint32_t Count;                         // the blocks of a group, in the report
  uint8_t State;                          // a TLeakBlockState
  uint8_t Kind;                           // 1 an object instance, 0 other data (known in the report)
  uint16_t Lead;                          // bytes in front of the header that alignment took
  uint32_t Guard;                         // kLeakGuard while the block is the tracker's
};
constexpr size_t BlockOverHead = sizeof(TLeakBlockHeader);
// Behind the caller's data: the guard word and 4 unused bytes.
constexpr size_t BlockOverFoot = 8;
static_assert(BlockOverHead == 592 && BlockOverHead % 16 == 0 && BlockOverFoot % 8 == 0);

enum TLeakBlockState : uint8_t {
  lbLive = 0,
  lbFreed = 1,
  lbDropped = 2,        // left out of the report
  lbFreedInReport = 3,  // released by the reporting thread while it held the list: released after it
};

// The leak option bits of the data block.
constexpr uint8_t loTrack = 1, loFoldSubAllocations = 2, loDropFalseLeaks = 4, loFreeLeaks = 8,
                  loReportBlockErrors = 16;

// The reporter's side. CallSite is where the damaged or twice released block was released.
struct TLeakCallbacks {
  void (*OnLeakOverrun)(uintptr_t callSite) = nullptr;
  void (*OnLeakDoubleFree)(uintptr_t callSite) = nullptr;
  void (*OnLeakTrackerDone)() = nullptr;
  void (*OnLeaksBegin)() = nullptr;
  // Stack: kLeakStackDepth call sites, the place that made the block first, 0 after the last.
  void (*OnLeakAdd)(const std::string& typeName, uint32_t size, uint32_t count, const uintptr_t* stack) = nullptr;
  void (*OnLeaksEnd)() = nullptr;
  // Where the reporter's shut-down leaves its options for the report, which runs after it; a
  // buffer, since a text made while tracking would itself be a block the report finds live.
  char DataFileName[1024] = {};
};

// Unit start-up: installs the tracker when the program's data block asks for it (leak option
// bit 0). Runs before the reporter starts.
void InitializeLeakTracker();
// Unit shut-down: tracking stops, the leak report runs, then OnLeakTrackerDone.
void LeakTrackerUnitDone();
bool LeakTrackerEnabled();

// Puts the tracker in front of the memory manager in force with these options and tracks every
// block from now on. Once installed it stays: blocks it made are recognised whenever released.
void InstallLeakTracker(uint8_t options);
// New blocks are tracked (true) or handed out by the previous manager unchanged (false).
void SetLeakTrackingActive(bool active);
// The same for the calling thread alone, whatever the process does (the reporter's exception
// thread, whose reports must not wait on the tracker's bookkeeping of every block).
void SetLeakTrackingOfThisThread(bool tracked);
bool LeakTrackingOfThisThread();
// The reporter's own work in whatever thread runs it: the blocks it makes meanwhile are not
// tracked, and the thread's tracking is as before afterwards. What a report keeps (its texts, the
// variables it sets, the records it reads) is the reporter's, not the program's, and may be held
// where the tracker cannot see it held. Such blocks are never reported, but the report reads
// them for the tracked blocks they hold: a container of the program may grow meanwhile.
class TUntrackedScope {
 public:
  TUntrackedScope() : FTracked(LeakTrackingOfThisThread()) { SetLeakTrackingOfThisThread(false); }
  ~TUntrackedScope() { SetLeakTrackingOfThisThread(FTracked); }
  TUntrackedScope(const TUntrackedScope&) = delete;
  TUntrackedScope& operator=(const TUntrackedScope&) = delete;

 private:
  bool FTracked;
};
void SetLeakCallbacks(const TLeakCallbacks& callbacks);
const TLeakCallbacks& LeakCallbacks();

// The report over the blocks still live; tracking must be off.
void ReportLeaks();

// The header of a block the tracker made and has not released, else nullptr.
const TLeakBlockHeader* TrackedBlockHeader(const void* block);
// Live blocks in the list (tests and diagnostics).
size_t TrackedBlockCount();
