#include "reporter/RepLeaks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/MemoryManager.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "platform/user/StdControls.h"
#include "reporter/RepCore.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"

// The tracker's own code lies in the allocator's section (as the allocation operators do), so
// that the frames of the allocator are told from the frames of the code that allocates.
#define ALLOCATOR_CODE __attribute__((section("tarvolin_alloc"), noinline))
// Reads of the stack and of the words around a block that the allocator's bookkeeping, not the
// program, owns: an address checker would take them for the program's faults.
#define UNCHECKED_READS __attribute__((no_sanitize_address))

extern "C" const char __start_tarvolin_alloc[];
extern "C" const char __stop_tarvolin_alloc[];

namespace {

constexpr size_t kMaxTrackedSize = UINT32_MAX - BlockOverHead - BlockOverFoot - 65536;
constexpr size_t kMaxTrackedAlignment = 32768;  // the lead in front of the header fits 16 bits
constexpr size_t kMaxReportedBlocks = 1025;

TMemoryManager gPrevious;
TMemoryManager gTracking;
std::atomic<bool> gEnabled{false};
std::atomic<bool> gActive{false};
thread_local bool tUntracked = false;
uint8_t gOptions = 0;
TLeakCallbacks gCallbacks;

// The live list, changed only under the byte lock. The thread that runs the report holds the
// lock throughout; its own releases meanwhile mark their blocks and leave them in the list.
std::atomic<uint8_t> gListLock{0};
TLeakBlockHeader* gHead = nullptr;
TLeakBlockHeader* gTail = nullptr;
size_t gListed = 0;
std::atomic<uint32_t> gReportingThread{0};

// A block made while tracking is on but off for the thread that makes it (a report's work) is
// never reported, yet the false-leak scan reads it: a container of the program that grew
// meanwhile keeps its storage there, and through it the program's blocks. A small header and a
// list of their own under a lock of their own: the threads that make them never wait for a
// tracked thread that the reporter parked while it held the tracked list. The leak report holds
// this lock only while it reads the blocks.
struct TUntrackedHeader {
  TUntrackedHeader* Prev;
  TUntrackedHeader* Next;
  uint32_t UserSize;
  uint16_t Lead;
  uint8_t State;  // lbLive, or lbFreedInReport
  uint8_t Unused[5];
  uint32_t Guard;  // kUntrackedGuard while the block is the tracker's
};
static_assert(sizeof(TUntrackedHeader) == 32 && sizeof(TUntrackedHeader) % 16 == 0);
constexpr uint32_t kUntrackedGuard = 0x5CA7B10C;
std::atomic<uint8_t> gUntrackedLock{0};
TUntrackedHeader* gUntrackedHead = nullptr;
thread_local bool tReadsUntracked = false;  // holds gUntrackedLock for the report

bool InAllocator(uintptr_t address) {
  return address >= reinterpret_cast<uintptr_t>(__start_tarvolin_alloc) &&
         address < reinterpret_cast<uintptr_t>(__stop_tarvolin_alloc);
}

// The lock is held for a few pointer writes: a waiter yields its time slice and tries again,
// and sleeps only when the holder has been kept from running for long (the report holds it
// throughout, and a thread stopped by the reporter may hold it).
ALLOCATOR_CODE void SpinLock(std::atomic<uint8_t>& lock) {
  for (uint32_t attempt = 0;; ++attempt) {
    uint8_t expected = 0;
    if (lock.load(std::memory_order_relaxed) == 0 &&
        lock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
      return;
    Sleep(attempt < 1000 ? 0 : 10);
  }
}

void SpinUnlock(std::atomic<uint8_t>& lock) { lock.store(0, std::memory_order_release); }

bool ReportingHere() {
  const uint32_t reporting = gReportingThread.load(std::memory_order_acquire);
  return reporting != 0 && reporting == GetCurrentThreadId();
}

// Holds a list's lock for a scope; a thread that runs the report holds it already and takes
// nothing (take false).
class TListLock {
 public:
  explicit TListLock(bool take = true, std::atomic<uint8_t>& lock = gListLock) : FLock(lock), FTaken(take) {
    if (FTaken) SpinLock(FLock);
  }
  ~TListLock() {
    if (FTaken) SpinUnlock(FLock);
  }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;

 private:
  std::atomic<uint8_t>& FLock;
  bool FTaken;
};

// The report's hold on the list: its thread is known as the reporting one before it waits for
// the lock, so its own releases meanwhile never wait for the lock it holds.
class TReportHold {
 public:
  TReportHold() {
    gReportingThread = GetCurrentThreadId();
    SpinLock(gListLock);
  }
  ~TReportHold() {
    SpinUnlock(gListLock);
    gReportingThread = 0;
  }
  TReportHold(const TReportHold&) = delete;
  TReportHold& operator=(const TReportHold&) = delete;
};

uint8_t* DataOf(TLeakBlockHeader* header) { return reinterpret_cast<uint8_t*>(header + 1); }

// The first frame whose return address lies outside the allocator, walking the frame-pointer
// chain from this routine's caller; 0 when the chain leaves the stack first.
ALLOCATOR_CODE UNCHECKED_READS uintptr_t FirstOuterFrame(uintptr_t frame, uintptr_t top) {
  while (frame != 0 && frame % 8 == 0 && frame + 16 <= top) {
    const auto* words = reinterpret_cast<const uintptr_t*>(frame);
    if (!InAllocator(words[1])) return frame;
    if (words[0] <= frame) break;
    frame = words[0];
  }
  return 0;
}

// Both stacks start at the return address into the code that allocated: the raw stack copies
// the words from there upwards, the frame stack follows the saved frame pointers.
ALLOCATOR_CODE UNCHECKED_READS void CaptureStacks(TLeakBlockHeader& header) {
  const uintptr_t top = GetThreadStackBounds().Top;
  const uintptr_t frame = FirstOuterFrame(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), top);
  int n = 0;
  if (frame)
    for (const auto* word = reinterpret_cast<const uintptr_t*>(frame + 8);
         n < kLeakStackDepth && reinterpret_cast<uintptr_t>(word + 1) <= top; ++word)
      header.RawStack[n++] = *word;
  for (; n < kLeakStackDepth; ++n) header.RawStack[n] = 0;
  n = 0;
  for (uintptr_t f = frame; f != 0 && n < kLeakStackDepth;) {
    const auto* words = reinterpret_cast<const uintptr_t*>(f);
    header.FrameStack[n++] = words[1];
    const uintptr_t next = words[0];
    if (next <= f || next % 8 != 0 || next + 16 > top) break;
    f = next;
  }
  for (; n < kLeakStackDepth; ++n) header.FrameStack[n] = 0;
}

ALLOCATOR_CODE void Append(TLeakBlockHeader* header) {
  TListLock lock;
  header->NextBlock = nullptr;
  header->PrevBlock = gTail;
  if (gTail)
    gTail->NextBlock = header;
  else
    gHead = header;
  gTail = header;
  ++gListed;
}

void Unlink(TLeakBlockHeader* header) {
  if (header->PrevBlock)
    header->PrevBlock->NextBlock = header->NextBlock;
  else
    gHead = header->NextBlock;
  if (header->NextBlock)
    header->NextBlock->PrevBlock = header->PrevBlock;
  else
    gTail = header->PrevBlock;
  header->PrevBlock = header->NextBlock = nullptr;
  --gListed;
}

// No call stack and no guard behind: the block is only ever read, never reported.
ALLOCATOR_CODE void* UntrackedGetMem(size_t size, size_t alignment) {
  const size_t lead = (alignment - sizeof(TUntrackedHeader) % alignment) % alignment;
  auto* raw = static_cast<uint8_t*>(gPrevious.GetMem(lead + sizeof(TUntrackedHeader) + size, alignment));
  if (!raw) return nullptr;
  auto* header = reinterpret_cast<TUntrackedHeader*>(raw + lead);
  header->UserSize = static_cast<uint32_t>(size);
  header->Lead = static_cast<uint16_t>(lead);
  header->State = lbLive;
  header->Guard = kUntrackedGuard;
  header->Prev = nullptr;
  TListLock lock(true, gUntrackedLock);
  header->Next = gUntrackedHead;
  if (gUntrackedHead) gUntrackedHead->Prev = header;
  gUntrackedHead = header;
  return header + 1;
}

ALLOCATOR_CODE void* TrackingGetMem(size_t size, size_t alignment) {
  if (!gActive.load(std::memory_order_relaxed) || size > kMaxTrackedSize || alignment > kMaxTrackedAlignment)
    return gPrevious.GetMem(size, alignment);
  if (tUntracked) return UntrackedGetMem(size, alignment);
  const size_t lead = (alignment - BlockOverHead % alignment) % alignment;
  auto* raw = static_cast<uint8_t*>(gPrevious.GetMem(lead + BlockOverHead + size + BlockOverFoot, alignment));
  if (!raw) return nullptr;
  auto* header = reinterpret_cast<TLeakBlockHeader*>(raw + lead);
  header->UserSize = static_cast<uint32_t>(size);
  header->Count = 0;
  header->State = lbLive;
  header->Kind = 0;
  header->Lead = static_cast<uint16_t>(lead);
  CaptureStacks(*header);
  header->Guard = kLeakGuard;
  std::memcpy(DataOf(header) + size, &kLeakGuard, sizeof kLeakGuard);
  Append(header);
  return DataOf(header);
}

// The header of a block the tracker made (released or not): the guard word right in front of
// the caller's data. Every allocator keeps its own bookkeeping in front of a block, so the four
// bytes are there to be read for any block.
UNCHECKED_READS TLeakBlockHeader* HeaderOf(const void* block) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  if (address % 8 != 0 || address < 65536) return nullptr;
  if (*reinterpret_cast<const uint32_t*>(address - 4) != kLeakGuard) return nullptr;
  auto* header = reinterpret_cast<TLeakBlockHeader*>(address - BlockOverHead);
  return header->State <= lbFreedInReport && header->Kind <= 1 ? header : nullptr;
}

UNCHECKED_READS TUntrackedHeader* UntrackedHeaderOf(const void* block) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  if (address % 8 != 0 || address < 65536) return nullptr;
  if (*reinterpret_cast<const uint32_t*>(address - 4) != kUntrackedGuard) return nullptr;
  return reinterpret_cast<TUntrackedHeader*>(address - sizeof(TUntrackedHeader));
}

void UnlinkUntracked(TUntrackedHeader* header) {
  if (header->Prev)
    header->Prev->Next = header->Next;
  else
    gUntrackedHead = header->Next;
  if (header->Next) header->Next->Prev = header->Prev;
}

// A block released before is read again to tell a second release: its memory belongs to the
// allocator by then.
UNCHECKED_READS uint8_t StateOf(const TLeakBlockHeader* header) { return header->State; }

UNCHECKED_READS bool FootDamaged(TLeakBlockHeader* header) {
  const uint8_t* foot = DataOf(header) + header->UserSize;
  uint32_t guard = 0;
  for (size_t i = 0; i < sizeof guard; ++i) guard |= static_cast<uint32_t>(foot[i]) << (8 * i);
  return guard != kLeakGuard;
}

// The return address into the code that released the block.
ALLOCATOR_CODE UNCHECKED_READS uintptr_t ReleasingReturnAddress() {
  const uintptr_t frame =
      FirstOuterFrame(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), GetThreadStackBounds().Top);
  return frame ? reinterpret_cast<const uintptr_t*>(frame)[1] : 0;
}

void ReleaseUntracked(TUntrackedHeader* header) {
  // The guard goes with the block, so that the memory, handed out again, is never taken for one.
  header->Guard = 0;
  gPrevious.FreeMem(reinterpret_cast<uint8_t*>(header) - header->Lead);
}

// What the report releases itself while it reads the blocks (a cache it fills meanwhile may move
// its storage) waits until it is done: the block may be read yet.
ALLOCATOR_CODE void UntrackedFreeMem(TUntrackedHeader* header) {
  if (tReadsUntracked) {
    header->State = lbFreedInReport;
    return;
  }
  {
    TListLock lock(true, gUntrackedLock);
    UnlinkUntracked(header);
  }
  ReleaseUntracked(header);
}

// The report's hold on the untracked blocks while it reads them: one released meanwhile by
// another thread waits until then.
class TUntrackedHold {
 public:
  TUntrackedHold() { tReadsUntracked = true; }
  // Runs before the lock, a member, is given back.
  ~TUntrackedHold() {
    for (TUntrackedHeader* h = gUntrackedHead; h;) {
      TUntrackedHeader* next = h->Next;
      if (h->State == lbFreedInReport) {
        UnlinkUntracked(h);
        ReleaseUntracked(h);
      }
      h = next;
    }
    tReadsUntracked = false;
  }
  TUntrackedHold(const TUntrackedHold&) = delete;
  TUntrackedHold& operator=(const TUntrackedHold&) = delete;

 private:
  TListLock FLock{true, gUntrackedLock};
};

ALLOCATOR_CODE void TrackingFreeMem(void* block) {
  TLeakBlockHeader* header = block ? HeaderOf(block) : nullptr;
  if (!header) {
    if (TUntrackedHeader* untracked = block ? UntrackedHeaderOf(block) : nullptr) return UntrackedFreeMem(untracked);
    return gPrevious.FreeMem(block);
  }
  const bool reporting = ReportingHere();
  uint8_t error = 0;
  bool release = false;
  {
    TListLock lock(!reporting);
    if (const uint8_t state = StateOf(header); state == lbFreed || state == lbFreedInReport) {
      error = 2;  // never handed to the previous manager a second time
    } else {
      if (FootDamaged(header)) error = 1;
      if (reporting) {
        header->State = lbFreedInReport;
      } else {
        header->State = lbFreed;
        Unlink(header);
        release = true;
      }
    }
  }
  if (error && (gOptions & loReportBlockErrors)) {
    const uintptr_t returnAddress = ReleasingReturnAddress();
    if (error == 1 && gCallbacks.OnLeakOverrun) gCallbacks.OnLeakOverrun(returnAddress);
    if (error == 2 && gCallbacks.OnLeakDoubleFree) gCallbacks.OnLeakDoubleFree(returnAddress);
  }
  if (release) gPrevious.FreeMem(reinterpret_cast<uint8_t*>(header) - header->Lead);
}

// ---- The report ----

// Whether pages hold code that can be read: a return address points into code, and the stack
// words that point elsewhere are no return addresses. Each page is tried once; the memory map is
// asked once per region, as each question reads the whole map again (thousands of lines under
// the sanitizers) and a report's stacks point into thousands of pages.
class TCodePages {
 public:
  bool Readable(uintptr_t address, size_t count) {
    if (address < 4096 || address + count < address) return false;
    for (uintptr_t page = address & ~uintptr_t(4095); page < address + count; page += 4096) {
      auto found = FKnown.find(page);
      if (found == FKnown.end())
        found = FKnown.emplace(page, InCode(page) && IsReadableMemory(reinterpret_cast<const void*>(page), 1)).first;
      if (!found->second) return false;
    }
    return true;
  }

 private:
  struct TRegion {
    uintptr_t End;
    bool Code;
  };
  bool InCode(uintptr_t page) {
    auto after = FRegions.upper_bound(page);
    if (after != FRegions.begin() && page < std::prev(after)->second.End) return std::prev(after)->second.Code;
    TMemoryRegion region;
    if (!VirtualQuery(reinterpret_cast<const void*>(page), region)) return false;
    // Whether a page can be read is tried page by page above; the region gives what is code.
    FRegions[region.Start] = {region.End, region.Executable};
    return region.Executable;
  }
  std::unordered_map<uintptr_t, bool> FKnown;
  std::map<uintptr_t, TRegion> FRegions;  // by start
};

// The loaded modules, and for each whether it is the C++ library (whose routines allocate on
// behalf of their callers) and whether it carries reporter data.
class TModuleKinds {
 public:
  TModuleKinds() : FModules(EnumProcessModules()), FData(FModules.size(), -1) {}
  int Find(uintptr_t address) const {
    for (size_t i = 0; i < FModules.size(); ++i)
      if (FModules[i].Contains(address)) return static_cast<int>(i);
    return -1;
  }
  bool IsLanguageRuntime(uintptr_t address) const {
    const int i = Find(address);
    if (i < 0) return false;
    const std::string name = ExtractFileName(FModules[static_cast<size_t>(i)].FileName);
    return name.starts_with("libstdc++") || name.starts_with("libgcc_s") || name.starts_with("libc++");
  }
  bool HasData(uintptr_t address) {
    const int i = Find(address);
    if (i < 0) return false;
    int8_t& known = FData[static_cast<size_t>(i)];
    if (known < 0) {
      TZuroriZodModuleInfo module;
      module.Handle = FModules[static_cast<size_t>(i)].Handle;
      module.Name = FModules[static_cast<size_t>(i)].FileName;
      known = HasReporterData(module) ? 1 : 0;
    }
    return known == 1;
  }
  const std::vector<TLoadedModule>& Modules() const { return FModules; }

 private:
  std::vector<TLoadedModule> FModules;
  std::vector<int8_t> FData;
};

UNCHECKED_READS void ReadCode(uintptr_t address, uint8_t (&bytes)[8]) {
  for (size_t i = 0; i < 8; ++i) bytes[i] = reinterpret_cast<const uint8_t*>(address)[i];
}

// Each entry becomes the start of the call instruction that returns to it, or 0; then the
// zeros are squeezed out to the end.
void ReturnAddressesToCalls(uintptr_t* entries, TCodePages& pages) {
  int kept = 0;
  for (int i = 0; i < kLeakStackDepth; ++i) {
    const uintptr_t address = entries[i];
    uintptr_t site = 0;
    if (address > 4096 + 8 && address <= 0x7FFFFFFFFFFF && pages.Readable(address - 8, 8)) {
      uint8_t before[8];
      ReadCode(address - 8, before);
      site = CallSiteOfReturnAddress(address, before);
    }
    if (site) entries[kept++] = site;
  }
  for (int i = kept; i < kLeakStackDepth; ++i) entries[i] = 0;
}

void DropFront(uintptr_t* entries, int count) {
  if (count <= 0) return;
  std::memmove(entries, entries + count, sizeof(uintptr_t) * static_cast<size_t>(kLeakStackDepth - count));
  for (int i = kLeakStackDepth - count; i < kLeakStackDepth; ++i) entries[i] = 0;
}

int LeadingRuntimeSites(const uintptr_t* entries, const TModuleKinds& modules) {
  int n = 0;
  while (n < kLeakStackDepth && entries[n] && (InAllocator(entries[n]) || modules.IsLanguageRuntime(entries[n]))) ++n;
  return n;
}

// The block's call stack, into RawStack: the frame chain's call sites from the first one outside
// the allocator and the C++ library. A C++ library routine keeps no frame of its own, so the
// chain skips its caller; the raw stack, which holds every return address, gives that caller back.
void PurgeCallStack(TLeakBlockHeader& header, TCodePages& pages, const TModuleKinds& modules) {
  ReturnAddressesToCalls(header.RawStack, pages);
  ReturnAddressesToCalls(header.FrameStack, pages);
  uintptr_t frames[kLeakStackDepth];
  std::memcpy(frames, header.FrameStack, sizeof frames);
  const int skipped = LeadingRuntimeSites(frames, modules);
  DropFront(frames, skipped);
  uintptr_t hidden = 0;
  if (skipped > 0) {
    uintptr_t raw[kLeakStackDepth];
    std::memcpy(raw, header.RawStack, sizeof raw);
    DropFront(raw, LeadingRuntimeSites(raw, modules));
    if (raw[0] && raw[0] != frames[0]) hidden = raw[0];
  }
  if (!frames[0] && !hidden) {
    // no frame chain at all: the raw stack alone
    DropFront(header.RawStack, LeadingRuntimeSites(header.RawStack, modules));
    return;
  }
  int n = 0;
  if (hidden) header.RawStack[n++] = hidden;
  for (int i = 0; n < kLeakStackDepth; ++i) header.RawStack[n++] = i < kLeakStackDepth ? frames[i] : 0;
}

// Words of [from, to) that point into a listed block's data mark that block as held. The
// tracked blocks come first, the untracked ones after them.
struct TReach {
  std::vector<std::pair<uintptr_t, size_t>> Blocks;  // data start, index; sorted
  std::vector<uintptr_t> Starts, Ends;               // by index
  std::vector<uint8_t> Held;
  std::vector<size_t> Pending;
  uintptr_t Low = UINTPTR_MAX, High = 0;

  void Add(uintptr_t start, uint32_t size) {
    Blocks.emplace_back(start, Starts.size());
    Starts.push_back(start);
    Ends.push_back(start + std::max<uint32_t>(size, 1));
    Held.push_back(0);
    Low = std::min(Low, start);
    High = std::max(High, Ends.back());
  }
};

UNCHECKED_READS void ScanWords(TReach& reach, uintptr_t from, uintptr_t to) {
  from = (from + 7) & ~uintptr_t(7);
  for (uintptr_t p = from; p + 8 <= to; p += 8) {
    const uintptr_t word = *reinterpret_cast<const uintptr_t*>(p);
    if (word < reach.Low || word >= reach.High) continue;
    auto it = std::upper_bound(reach.Blocks.begin(), reach.Blocks.end(), std::make_pair(word, SIZE_MAX));
    if (it == reach.Blocks.begin()) continue;
    --it;
    const size_t index = it->second;
    if (word >= reach.Ends[index] || reach.Held[index]) continue;
    reach.Held[index] = 1;
    reach.Pending.push_back(index);
  }
}

// Blocks that the modules' static data (and the reporting thread's thread-local data) holds,
// directly or through other blocks, tracked or not, live as long as the process does: the
// program's singletons and the libraries' caches. They are no leaks.
void DropHeldBlocks(const std::vector<TLeakBlockHeader*>& all, const std::vector<TUntrackedHeader*>& untracked,
                    const TModuleKinds& modules) {
  TReach reach;
  for (TLeakBlockHeader* h : all) reach.Add(reinterpret_cast<uintptr_t>(DataOf(h)), h->UserSize);
  for (TUntrackedHeader* h : untracked) reach.Add(reinterpret_cast<uintptr_t>(h + 1), h->UserSize);
  std::sort(reach.Blocks.begin(), reach.Blocks.end());
  for (const TLoadedModule& module : modules.Modules())
    for (const TAddressRange& range : module.Ranges) {
      for (uintptr_t at = range.Start; at < range.End;) {
        TMemoryRegion region;
        if (!VirtualQuery(reinterpret_cast<const void*>(at), region) || region.End <= at) break;
        const uintptr_t end = std::min(region.End, range.End);
        if (region.Readable && region.Writable) ScanWords(reach, at, end);
        at = end;
      }
    }
  // The reporting thread's thread-local data lives until the process ends as well.
  for (const TAddressRange& range : ThreadLocalRangesOfThisThread()) ScanWords(reach, range.Start, range.End);
  while (!reach.Pending.empty()) {
    const size_t index = reach.Pending.back();
    reach.Pending.pop_back();
    // An empty block's end lies one byte past its start, short of a word: nothing is read.
    ScanWords(reach, reach.Starts[index], reach.Ends[index]);
  }
  for (size_t i = 0; i < all.size(); ++i)
    if (reach.Held[i] && all[i]->State == lbLive) all[i]->State = lbDropped;
}

// S was made while F was being constructed: S's stack passes through the call of F's
// constructor, which follows the allocation of F closely in the same routine, and goes on to
// F's second call site.
bool IsSubAllocationOf(const TLeakBlockHeader& s, const TLeakBlockHeader& f) {
  if (!f.RawStack[0] || !f.RawStack[1]) return false;
  for (int k = 1; k + 1 < kLeakStackDepth - 1; ++k)
    if (s.RawStack[k] > f.RawStack[0] && s.RawStack[k] <= f.RawStack[0] + 64 && s.RawStack[k + 1] == f.RawStack[1])
      return true;
  return false;
}

// Totals[i] is the size of the group that reported[i] stands for.
void FoldSubAllocations(const std::vector<TLeakBlockHeader*>& reported, std::vector<uint64_t>& totals, size_t f,
                        int depth) {
  for (size_t s = f + 1; s < reported.size(); ++s) {
    if (reported[s]->State != lbLive || !IsSubAllocationOf(*reported[s], *reported[f])) continue;
    if (depth < 16) FoldSubAllocations(reported, totals, s, depth + 1);
    reported[s]->State = lbDropped;
    totals[f] += totals[s];
  }
}

void ShowReportFailure(const std::string& section) {
  MessageBox(nullptr, ("Error in RepLeaks \"" + section + "\" section.").c_str(), "Error", 0);
}

// ---- The report's phases, in the order they run ----

// What the phases hand on: the list as it stood, and the blocks reported with their groups' totals
// (the header keeps the block's own size, its guard word's place).
struct TLeakReport {
  std::vector<TLeakBlockHeader*> All;
  std::optional<TCodePages> Pages;
  std::optional<TModuleKinds> Modules;
  std::vector<TLeakBlockHeader*> Reported;
  std::vector<uint64_t> Totals;
};

void ListBlocks(TLeakReport& report) {
  report.All.reserve(gListed);
  for (TLeakBlockHeader* h = gHead; h; h = h->NextBlock) report.All.push_back(h);
}

void MakeCaches(TLeakReport& report) {
  report.Pages.emplace();
  report.Modules.emplace();
}

void PurgeCallStacks(TLeakReport& report) {
  for (TLeakBlockHeader* h : report.All)
    if (h->State == lbLive) PurgeCallStack(*h, *report.Pages, *report.Modules);
}

// A block first made in a library without reporter data is that library's cache.
void PurgeInvalidLeaks(TLeakReport& report) {
  for (TLeakBlockHeader* h : report.All)
    if (h->State == lbLive && h->RawStack[0] && !report.Modules->HasData(h->RawStack[0])) h->State = lbDropped;
  const TUntrackedHold hold;
  std::vector<TUntrackedHeader*> untracked;
  for (TUntrackedHeader* h = gUntrackedHead; h; h = h->Next) untracked.push_back(h);
  DropHeldBlocks(report.All, untracked, *report.Modules);
}

void RemoveExtraLeaks(TLeakReport& report) {
  size_t counted = 0;
  for (TLeakBlockHeader* h : report.All)
    if (h->State == lbLive) {
      if (++counted > kMaxReportedBlocks)
        h->State = lbDropped;
      else
        report.Reported.push_back(h);
    }
  for (TLeakBlockHeader* h : report.Reported)
    h->Kind = IsValidObject(reinterpret_cast<const TObject*>(DataOf(h))) ? 1 : 0;
}

// Blocks of one size made at one place are one group, counted in its first block.
void CountAllLeaks(TLeakReport& report) {
  std::vector<TLeakBlockHeader*>& reported = report.Reported;
  report.Totals.assign(reported.size(), 0);
  for (size_t b = 0; b < reported.size(); ++b) {
    TLeakBlockHeader& first = *reported[b];
    if (first.State != lbLive) continue;
    report.Totals[b] = first.UserSize;
    first.Count = 1;
    for (size_t c = b + 1; c < reported.size(); ++c) {
      TLeakBlockHeader& other = *reported[c];
      if (other.State != lbLive || other.RawStack[0] != first.RawStack[0] || other.UserSize != first.UserSize) continue;
      other.State = lbDropped;
      report.Totals[b] += other.UserSize;
      ++first.Count;
    }
  }
}

void RemoveLeaksSons(TLeakReport& report) {
  for (size_t f = 0; f < report.Reported.size(); ++f)
    if (report.Reported[f]->State == lbLive && report.Reported[f]->Kind == 1)
      FoldSubAllocations(report.Reported, report.Totals, f, 0);
}

// A begin callback that fails leaves no report to add to: its failure ends the report's phases.
void HandleAnyLeak(TLeakReport& report) {
  bool began = false;
  for (size_t i = 0; i < report.Reported.size(); ++i) {
    TLeakBlockHeader* h = report.Reported[i];
    if (h->State != lbLive || !h->RawStack[0]) continue;
    if (!began && gCallbacks.OnLeaksBegin) {
      gCallbacks.OnLeaksBegin();
      began = true;
    }
    if (!gCallbacks.OnLeakAdd) continue;
    std::string type = "Data";
    if (h->Kind == 1) type = reinterpret_cast<const TObject*>(DataOf(h))->ClassName();
    // The add callback looks the stack's lines up and grows the report's list; a failure there
    // costs that one leak only: the others still come, and so does the end callback, which
    // closes what the begin callback opened (the reporter started again for the report). The
    // reporter's callbacks tell their own failures before they return.
    try {
      gCallbacks.OnLeakAdd(type, static_cast<uint32_t>(std::min<uint64_t>(report.Totals[i], UINT32_MAX)), h->Count,
                           h->RawStack);
    } catch (...) {
    }
  }
  if (began && gCallbacks.OnLeaksEnd) gCallbacks.OnLeaksEnd();
}

void FreeAllLeaks(TLeakReport& report) {
  for (TLeakBlockHeader* h : report.All)
    if (h->State != lbFreedInReport) {
      h->State = lbFreed;
      Unlink(h);
      gPrevious.FreeMem(reinterpret_cast<uint8_t*>(h) - h->Lead);
    }
}

// Each phase runs when its option bit (none: always) is set. A failure inside the report names
// the phase it met the failure in.
struct TReportPhase {
  const char* Name;
  uint8_t Option;
  void (*Run)(TLeakReport&);
};
constexpr TReportPhase kPhases[] = {
    {"Lock AllocatedList_Lock", 0, ListBlocks},
    {"Initialize the Memory Pages Cache", 0, MakeCaches},
    {"PurgeCallStacks", 0, PurgeCallStacks},
    {"PurgeInvalidLeaks", loDropFalseLeaks, PurgeInvalidLeaks},
    {"RemoveExtraLeaks", 0, RemoveExtraLeaks},
    {"CountAllLeaks", 0, CountAllLeaks},
    {"RemoveLeaksSons", loFoldSubAllocations, RemoveLeaksSons},
    {"HandleAnyLeak", 0, HandleAnyLeak},
    {"FreeAllLeaks", loFreeLeaks, FreeAllLeaks},
};

// What the report itself released goes to the previous manager now that the list is free; what
// it left out is the program's again, released by it later.
void HandBackAfterReport() {
  for (TLeakBlockHeader* h = gHead; h;) {
    TLeakBlockHeader* next = h->NextBlock;
    if (h->State == lbFreedInReport) {
      h->State = lbFreed;
      Unlink(h);
      gPrevious.FreeMem(reinterpret_cast<uint8_t*>(h) - h->Lead);
    } else if (h->State == lbDropped) {
      h->State = lbLive;
    }
    h = next;
  }
}

}  // namespace

// ---- Interfaces ----

bool LeakTrackerEnabled() { return gEnabled.load(); }

void InstallLeakTracker(uint8_t options) {
  gOptions = options;
  if (gEnabled.exchange(true)) {
    gActive = true;
    return;
  }
  gPrevious = GetMemoryManager();
  gCallbacks = TLeakCallbacks{};
  gTracking.GetMem = TrackingGetMem;
  gTracking.FreeMem = TrackingFreeMem;
  SetMemoryManager(gTracking);
  gActive = true;
}

void SetLeakTrackingActive(bool active) { gActive = active && gEnabled.load(); }

void SetLeakTrackingOfThisThread(bool tracked) { tUntracked = !tracked; }
bool LeakTrackingOfThisThread() { return !tUntracked; }
void SetLeakCallbacks(const TLeakCallbacks& callbacks) { gCallbacks = callbacks; }
const TLeakCallbacks& LeakCallbacks() { return gCallbacks; }

const TLeakBlockHeader* TrackedBlockHeader(const void* block) {
  const TLeakBlockHeader* header = block ? HeaderOf(block) : nullptr;
  return header && StateOf(header) != lbFreed && StateOf(header) != lbFreedInReport ? header : nullptr;
}

size_t TrackedBlockCount() {
  TListLock lock;
  return gListed;
}

void InitializeLeakTracker() {
  try {
    // The tracker starts before the reporter's core has looked at the program's name, so it
    // looks for itself.
    if (DetectIDEHost()) return;
    uint8_t options = 0;
    if (ReadOwnLeakOptions(options) && (options & loTrack)) InstallLeakTracker(options);
  } catch (...) {
    MessageBox(nullptr, "Error in RepLeaks Initialization.", "Error", 0);
  }
}

void LeakTrackerUnitDone() {
  try {
    if (gEnabled.load()) {
      gActive = false;
      ReportLeaks();
    }
    if (gCallbacks.OnLeakTrackerDone) gCallbacks.OnLeakTrackerDone();
  } catch (...) {
    MessageBox(nullptr, "Error in RepLeaks Finalization.", "Error", 0);
  }
}

void ReportLeaks() {
  {
    TListLock lock;
    if (gHead == nullptr) return;
  }
  TReportHold hold;
  // The memory the list lives in was released under the tracker: nothing of it can be read, and
  // only a developer at a debugger is told.
  if (!IsReadableMemory(gHead, sizeof(TLeakBlockHeader))) {
    if (IsDebuggerPresent())
      MessageBox(nullptr,
                 "The application contains some memory leaks but it's impossible to show them because another "
                 "Memory Manager has already freed them.",
                 "Error", 0);
    return;
  }
  const char* phase = kPhases[0].Name;
  try {
    TLeakReport report;
    for (const TReportPhase& each : kPhases)
      if (each.Option == 0 || (gOptions & each.Option)) {
        phase = each.Name;
        each.Run(report);
      }
  } catch (...) {
    ShowReportFailure(phase);
  }
  HandBackAfterReport();
}
