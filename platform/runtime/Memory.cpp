#include "platform/runtime/Memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/Processes.h"

// ---- the memory map ----

namespace {

// Where a process's memory can lie on this machine: never the first page, never past the largest
// user address space the kernel offers (57-bit tables). Anything else (text, small numbers and
// doubles read as pointers) is refused without asking the kernel, which is most of the cost of
// testing memory that holds no object.
constexpr uintptr_t kFirstUserAddress = 4096, kUserSpaceEnd = uintptr_t(1) << 56;

bool InUserSpace(uintptr_t address, size_t count) {
  return address >= kFirstUserAddress && address < kUserSpaceEnd && count <= kUserSpaceEnd - address;
}

bool KernelCopy(const void* address, void* buffer, size_t count) {
  if (count && !InUserSpace(reinterpret_cast<uintptr_t>(address), count)) return false;
  iovec local{buffer, count}, remote{const_cast<void*>(address), count};
  return process_vm_readv(static_cast<pid_t>(GetCurrentProcessId()), &local, 1, &remote, 1, 0) ==
         static_cast<ssize_t>(count);
}

// Whether the kernel can copy the byte at address: the map may call a page readable that still
// faults (guard pages, sanitizer shadows), and the copy of the map may be out of date.
bool ByteReadable(uintptr_t address) {
  uint8_t byte;
  return KernelCopy(reinterpret_cast<const void*>(address), &byte, 1);
}

class TMemoryMap {
 public:
  // The region's Readable is what the kernel answers for the address itself. Unless asked for a
  // fresh reading, the copy of the map answers when it agrees with the kernel.
  bool Query(uintptr_t address, TMemoryRegion& region, bool fresh) {
    std::lock_guard<std::mutex> lock(FLock);
    const bool readable = ByteReadable(address);
    if (!fresh && Find(address, region) && region.Readable == readable) return true;
    Read();
    if (!Find(address, region)) return false;
    region.Readable = region.Readable && readable;
    return true;
  }
  uint32_t ReadCount() {
    std::lock_guard<std::mutex> lock(FLock);
    return FReadCount;
  }

 private:
  bool Find(uintptr_t address, TMemoryRegion& region) const {
    // The regions are in address order and do not overlap.
    auto after = std::upper_bound(FRegions.begin(), FRegions.end(), address,
                                  [](uintptr_t a, const TMemoryRegion& r) { return a < r.Start; });
    if (after == FRegions.begin() || address >= std::prev(after)->End) return false;
    region = *std::prev(after);
    return true;
  }
  void Read() {
    ++FReadCount;
    FRegions.clear();
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      unsigned long long start = 0, end = 0;
      char perms[5] = {};
      if (std::sscanf(line.c_str(), "%llx-%llx %4s", &start, &end, perms) != 3) continue;
      FRegions.push_back({static_cast<uintptr_t>(start), static_cast<uintptr_t>(end), perms[0] == 'r', perms[1] == 'w',
                          perms[2] == 'x'});
    }
  }

  std::mutex FLock;
  std::vector<TMemoryRegion> FRegions;
  uint32_t FReadCount = 0;
};

TMemoryMap& MemoryMap() {
  static TMemoryMap map;
  return map;
}

}  // namespace

bool VirtualQuery(const void* address, TMemoryRegion& region) {
  return MemoryMap().Query(reinterpret_cast<uintptr_t>(address), region, true);
}

bool IsBadReadPtr(const void* address, size_t count) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(address);
  if (count > 0 && first + (count - 1) < first) return true;  // past the end of the address space
  const uintptr_t last = first + (count ? count - 1 : 0);
  // One byte of every page, as protection goes by pages.
  for (uintptr_t at = first;;) {
    TMemoryRegion region;
    if (!MemoryMap().Query(at, region, false) || !region.Readable) return true;
    const uintptr_t nextPage = (at / page + 1) * page;
    if (nextPage > last || nextPage <= at) return false;
    at = nextPage;
  }
}

bool ReadProcessMemory(const void* address, void* buffer, size_t count) { return KernelCopy(address, buffer, count); }

uint32_t MemoryMapReadCount() { return MemoryMap().ReadCount(); }

// ---- memory for code ----

namespace {

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

void* VirtualAllocNear(const void* near, size_t size) {
  const uintptr_t granule = 1u << 16, reach = uintptr_t(1) << 30;
  const uintptr_t center = reinterpret_cast<uintptr_t>(near) & ~(granule - 1);
  // Nearest first, below and above by turns; the kernel refuses places already in use.
  for (uintptr_t distance = granule; distance < reach; distance += granule) {
    for (const uintptr_t hint : {center - distance, center + distance}) {
      if (hint < granule || hint > 0x7FFFFFFF0000ull) continue;
      void* memory = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      if (memory == MAP_FAILED) continue;
      if (memory == reinterpret_cast<void*>(hint)) return memory;
      munmap(memory, size);  // a kernel that ignores the flag placed it elsewhere
    }
  }
  return nullptr;
}

void VirtualFree(void* address, size_t size) {
  if (address) munmap(address, size);
}

bool VirtualProtect(const void* address, size_t count, bool readable, bool writable, bool executable) {
  const uintptr_t page = PageSize(), first = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(address) + (count ? count : 1);
  const int protection = (readable ? PROT_READ : 0) | (writable ? PROT_WRITE : 0) | (executable ? PROT_EXEC : 0);
  return mprotect(reinterpret_cast<void*>(first), end - first, protection) == 0;
}

void FlushInstructionCache(const void* address, size_t count) {
  auto* begin = static_cast<char*>(const_cast<void*>(address));
  __builtin___clear_cache(begin, begin + count);
}

// ---- memory for large pictures ----

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t LargeBlockSpan(size_t size) { return (size + kHugePage - 1) & ~(kHugePage - 1); }

// Fresh memory of span bytes (a whole number of 2 MB) starting on a 2 MB boundary.
void* MapLargeBlock(size_t span) {
  // Mapped with room to start on a 2 MB boundary; what lies before and after it is given back.
  void* mapped = mmap(nullptr, span + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped), end = start + span + kHugePage;
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (end > aligned + span) munmap(reinterpret_cast<void*>(aligned + span), end - (aligned + span));
  madvise(reinterpret_cast<void*>(aligned), span, MADV_HUGEPAGE);  // only advice: small pages otherwise
  return reinterpret_cast<void*>(aligned);
}

// Blocks given back or made ready, as runs of whole 2 MB spans; a run is handed out from its
// start, so a run made for two pictures serves both.
class TLargeBlockStore {
 public:
  // A kept span of at least span bytes, or nullptr; its contents are whatever was left in it.
  void* Take(size_t span) {
    std::lock_guard lock(FMutex);
    auto best = FRuns.end();
    for (auto it = FRuns.begin(); it != FRuns.end(); ++it)
      if (it->Span >= span && (best == FRuns.end() || it->Span < best->Span)) best = it;
    if (best == FRuns.end()) return nullptr;
    const uintptr_t start = best->Start;
    best->Start += span;
    best->Span -= span;
    if (best->Span == 0) FRuns.erase(best);
    FKept -= span;
    return reinterpret_cast<void*>(start);
  }

  // Keeps the span while the reserve has room for it; false when the caller gives it back.
  bool Keep(void* block, size_t span) {
    std::lock_guard lock(FMutex);
    if (FKept + span > FLimit) return false;
    Add(reinterpret_cast<uintptr_t>(block), span);
    return true;
  }

  void Reserve(size_t limit) {
    std::lock_guard reserving(FReserveMutex);
    if (FWarming.joinable()) FWarming.join();
    std::lock_guard lock(FMutex);
    FLimit = limit;
    while (FKept > FLimit) {
      // The smallest run is given back first; a run larger than the excess is cut at its end.
      auto run =
          std::min_element(FRuns.begin(), FRuns.end(), [](const Run& a, const Run& b) { return a.Span < b.Span; });
      const size_t cut = std::min(run->Span, FKept - FLimit);
      munmap(reinterpret_cast<void*>(run->Start + run->Span - cut), cut);
      run->Span -= cut;
      FKept -= cut;
      if (run->Span == 0) FRuns.erase(run);
    }
    const size_t missing = FLimit - FKept;
    if (missing == 0) return;
    FWarmingSpan = missing;
    FWarming = std::thread([this, missing] {
      auto* block = static_cast<volatile uint8_t*>(MapLargeBlock(missing));
      if (!block) {
        std::lock_guard lock(FMutex);
        FWarmingSpan = 0;
        return;
      }
      // One write per small page makes every page present; the memory stays zero.
      const size_t page = PageSize();
      for (size_t offset = 0; offset < missing; offset += page) block[offset] = 0;
      std::lock_guard lock(FMutex);
      const size_t room = FLimit > FKept ? std::min(FLimit - FKept, missing) : 0;
      if (room < missing) munmap(const_cast<uint8_t*>(block) + room, missing - room);
      if (room > 0) Add(reinterpret_cast<uintptr_t>(block), room);
      FWarmingSpan = 0;
    });
  }

  // A kept span as Take, waiting for pages being made present when they would serve it: the
  // thread making them is further on than a fresh block would be, and a fresh block taken
  // beside them would leave them kept and unused.
  void* TakeReady(size_t span) {
    if (void* kept = Take(span)) return kept;
    {
      std::lock_guard lock(FMutex);
      if (FWarmingSpan < span) return nullptr;
    }
    Settle();
    return Take(span);
  }

  size_t Kept() {
    Settle();
    std::lock_guard lock(FMutex);
    return FKept;
  }

 private:
  struct Run {
    uintptr_t Start;
    size_t Span;
  };

  // Waits for pages being made present.
  void Settle() {
    std::lock_guard reserving(FReserveMutex);
    if (FWarming.joinable()) FWarming.join();
  }

  // Joins the runs it touches (kept runs never touch each other), so that spans given back one
  // by one serve a larger block again.
  void Add(uintptr_t start, size_t span) {
    FKept += span;
    for (auto it = FRuns.begin(); it != FRuns.end();) {
      if (it->Start + it->Span == start) {
        start = it->Start;
        span += it->Span;
        it = FRuns.erase(it);
      } else if (start + span == it->Start) {
        span += it->Span;
        it = FRuns.erase(it);
      } else {
        ++it;
      }
    }
    FRuns.push_back({start, span});
  }

  std::mutex FReserveMutex;  // one reserve at a time, so that one thread makes pages present
  std::mutex FMutex;
  std::vector<Run> FRuns;
  size_t FKept = 0, FLimit = 0;
  size_t FWarmingSpan = 0;  // bytes the warming thread is making present, under FMutex
  std::thread FWarming;
};

// Never destroyed: pictures of static objects give their memory back after every destructor ran.
TLargeBlockStore& LargeBlocks() {
  static auto* store = new TLargeBlockStore;
  return *store;
}

}  // namespace

void* AllocateLargeBlock(size_t size) {
  if (size == 0 || size > (SIZE_MAX >> 2)) return nullptr;
  const size_t span = LargeBlockSpan(size);
  if (void* kept = LargeBlocks().TakeReady(span)) {
    std::memset(kept, 0, size);  // memory in use: a fraction of what fresh pages cost
    return kept;
  }
  return MapLargeBlock(span);
}

void FreeLargeBlock(void* block, size_t size) {
  if (!block) return;
  const size_t span = LargeBlockSpan(size);
  if (!LargeBlocks().Keep(block, span)) munmap(block, span);
}

void ReserveLargeBlocks(size_t size, size_t count) {
  if (size == 0 || size > (SIZE_MAX >> 2)) count = 0;
  const size_t span = count ? LargeBlockSpan(size) : 0;
  LargeBlocks().Reserve(count > SIZE_MAX / (span ? span : 1) ? 0 : span * count);
}

size_t LargeBlockBytesKept() { return LargeBlocks().Kept(); }

void KeepFreedHeapMemory() { mallopt(M_TRIM_THRESHOLD, 64 << 20); }

void* AllocateShareableBlock(size_t size, int& id) {
  id = -1;
  if (size == 0 || size > (SIZE_MAX >> 2)) return nullptr;
  const int segment = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (segment < 0) return nullptr;
  void* block = shmat(segment, nullptr, 0);
  // Marked removed at once: the block stays while this process or the server maps it, and the
  // server may still map it by id on this kernel.
  shmctl(segment, IPC_RMID, nullptr);
  if (block == reinterpret_cast<void*>(-1)) return nullptr;
  id = segment;
  return block;
}

void FreeShareableBlock(void* block) {
  if (block) shmdt(block);
}

// ---- shared blocks ----

TFileMapping::TFileMapping(TFileMapping&& other) noexcept
    : FMemory(std::exchange(other.FMemory, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

TFileMapping& TFileMapping::operator=(TFileMapping&& other) noexcept {
  if (this != &other) {
    Close();
    FMemory = std::exchange(other.FMemory, nullptr);
    FSize = std::exchange(other.FSize, 0);
  }
  return *this;
}

bool TFileMapping::Map(int handle, size_t size, bool writable) {
  void* memory = size == 0 ? MAP_FAILED
                           : mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, handle, 0);
  close(handle);  // the mapping keeps the block
  if (memory == MAP_FAILED) return false;
  FMemory = static_cast<uint8_t*>(memory);
  FSize = size;
  return true;
}

bool TFileMapping::Create(const std::string& name, size_t size) {
  Close();
  const int handle = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  if (ftruncate(handle, static_cast<off_t>(size)) != 0) {
    close(handle);
    return false;
  }
  return Map(handle, size, true);
}

bool TFileMapping::Open(const std::string& name) {
  Close();
  const int handle = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (handle < 0) return false;
  struct stat info {};
  if (fstat(handle, &info) != 0) {
    close(handle);
    return false;
  }
  return Map(handle, static_cast<size_t>(info.st_size), false);
}

void TFileMapping::Close() {
  if (FMemory) munmap(FMemory, FSize);
  FMemory = nullptr;
  FSize = 0;
}

bool TFileMapping::Remove(const std::string& name) { return shm_unlink(name.c_str()) == 0; }

// ---- reserved address space ----

bool TAddressReservation::Reserve(size_t size) {
  Release();
  if (size == 0) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (size > SIZE_MAX - page) return false;
  size = (size + page - 1) / page * page;
  void* address = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (address == MAP_FAILED) return false;
  FAddress = address;
  FSize = size;
  return true;
}

void TAddressReservation::Release() {
  if (FAddress) munmap(FAddress, FSize);
  FAddress = nullptr;
  FSize = 0;
}
