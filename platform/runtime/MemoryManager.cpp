/*
 * Keeps the manager in force in one atomic pointer, where null stands for the C library's
 * allocator, so an allocation made before any manager is set already finds a working one.
 */
#include "platform/runtime/MemoryManager.h"

#include <atomic>
#include <cstdlib>

namespace {

void* DefaultGetMem(size_t size, size_t alignment) {
  // Asking for one byte when size is 0 keeps null meaning only that memory ran out.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
  void* block = nullptr;
  return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
}

void DefaultFreeMem(void* block) { std::free(block); }

const TMemoryManager kDefault{DefaultGetMem, DefaultFreeMem};
std::atomic<const TMemoryManager*> gInstalled{nullptr};

}  // namespace

const TMemoryManager& DefaultMemoryManager() { return kDefault; }

const TMemoryManager& GetMemoryManager() {
  const TMemoryManager* installed = gInstalled.load(std::memory_order_acquire);
  return installed ? *installed : kDefault;
}

void SetMemoryManager(const TMemoryManager& manager) {
  gInstalled.store(&manager == &kDefault ? nullptr : &manager, std::memory_order_release);
}

const TMemoryManager* InstalledMemoryManager() { return gInstalled.load(std::memory_order_acquire); }
