#include "platform/runtime/NodePool.h"

#include <atomic>
#include <thread>

// The address sanitizer as each compiler announces it.
#if defined(__SANITIZE_ADDRESS__)
#define POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_SANITIZED 1
#endif
#endif

#if defined(POOL_SANITIZED)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_POISON(address, size) ((void)(address), (void)(size))
#define POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace nodepool {
namespace {

constexpr size_t kGranule = 16;
static_assert(kGranule >= alignof(std::max_align_t) && kLargestPooled % kGranule == 0);
constexpr size_t kClasses = kLargestPooled / kGranule;
constexpr size_t kChunkSize = 64 * 1024;
#if defined(POOL_SANITIZED)
// A poisoned gap after each block, so that a write past a block's end does not land unseen in
// the next one.
constexpr size_t kGuard = kGranule;
#else
constexpr size_t kGuard = 0;
#endif

// The chunks are chained through their first granule.
struct TChunk {
  TChunk* Next;
};
static_assert(sizeof(TChunk) <= kGranule);

struct TPool {
  std::atomic_flag Busy;
  // Per size class, the released blocks, chained through their first word.
  void* Released[kClasses] = {};
  TChunk* Chunks = nullptr;
  char* Next = nullptr;  // where the next fresh block of the newest chunk starts
  char* End = nullptr;
  size_t Live = 0, ChunkCount = 0;
};

// Constant-initialized and never destroyed: objects released by other statics' destructors at
// exit still find it.
constinit TPool GPool;

// The critical sections are a few instructions long: spinning costs less than a mutex.
class TPoolLock {
 public:
  TPoolLock() {
    while (GPool.Busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~TPoolLock() { GPool.Busy.clear(std::memory_order_release); }
  TPoolLock(const TPoolLock&) = delete;
  TPoolLock& operator=(const TPoolLock&) = delete;
};

size_t ClassOf(size_t size) { return size ? (size - 1) / kGranule : 0; }

void AddChunk() {
  char* memory = static_cast<char*>(::operator new(kChunkSize));
  auto* chunk = reinterpret_cast<TChunk*>(memory);
  chunk->Next = GPool.Chunks;
  GPool.Chunks = chunk;
  ++GPool.ChunkCount;
  GPool.Next = memory + kGranule;
  GPool.End = memory + kChunkSize;
  POOL_POISON(GPool.Next, kChunkSize - kGranule);
}

void ReleaseChunks() {
  while (TChunk* chunk = GPool.Chunks) {
    GPool.Chunks = chunk->Next;
    POOL_UNPOISON(chunk, kChunkSize);
    ::operator delete(chunk);
  }
  for (void*& head : GPool.Released) head = nullptr;
  GPool.Next = GPool.End = nullptr;
  GPool.ChunkCount = 0;
}

}  // namespace

void* Allocate(size_t size) {
  if (size > kLargestPooled) return ::operator new(size);
  const size_t index = ClassOf(size), bytes = (index + 1) * kGranule;
  TPoolLock lock;
  void* block = GPool.Released[index];
  if (block) {
    POOL_UNPOISON(block, bytes);
    GPool.Released[index] = *static_cast<void**>(block);
  } else {
    if (static_cast<size_t>(GPool.End - GPool.Next) < bytes + kGuard) AddChunk();
    block = GPool.Next;
    GPool.Next += bytes + kGuard;
    POOL_UNPOISON(block, bytes);
  }
  ++GPool.Live;
  return block;
}

void Release(void* block, size_t size) noexcept {
  if (!block) return;
  if (size > kLargestPooled) {
    ::operator delete(block);
    return;
  }
  const size_t index = ClassOf(size);
  TPoolLock lock;
  *static_cast<void**>(block) = GPool.Released[index];
  GPool.Released[index] = block;
  POOL_POISON(block, (index + 1) * kGranule);
  if (--GPool.Live == 0) ReleaseChunks();
}

size_t LiveBlocks() {
  TPoolLock lock;
  return GPool.Live;
}

size_t ChunksHeld() {
  TPoolLock lock;
  return GPool.ChunkCount;
}

}  // namespace nodepool
