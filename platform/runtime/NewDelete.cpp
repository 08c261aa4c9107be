// Every replaceable form of the C++ allocation and release operators, through the memory manager
// in force (MemoryManager.h). Linked into a program as an object of its own, so that its
// definitions come before the C++ library's and every library of the process allocates through
// them. While no manager is set they go straight to the C library, at the cost of one load.
#include <cstdlib>
#include <new>

#include "platform/runtime/MemoryManager.h"

// The allocator's own code lies in one section, so that a tracking manager can tell its frames
// from those of the code that allocates.
#define ALLOCATOR_CODE __attribute__((section("tarvolin_alloc"), noinline))

namespace {

constexpr size_t kPlainAlignment = alignof(std::max_align_t);

ALLOCATOR_CODE void* Get(size_t size, size_t alignment) {
  const TMemoryManager* manager = InstalledMemoryManager();
  if (!manager) {
    if (alignment <= kPlainAlignment) return std::malloc(size ? size : 1);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
  }
  return manager->GetMem(size, alignment < kPlainAlignment ? kPlainAlignment : alignment);
}

// The throwing forms ask the new-handler until it gives up.
ALLOCATOR_CODE void* GetOrThrow(size_t size, size_t alignment) {
  for (;;) {
    if (void* block = Get(size, alignment)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

ALLOCATOR_CODE void Free(void* block) noexcept {
  if (!block) return;
  if (const TMemoryManager* manager = InstalledMemoryManager())
    manager->FreeMem(block);
  else
    std::free(block);
}

size_t Alignment(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

ALLOCATOR_CODE void* operator new(size_t size) { return GetOrThrow(size, kPlainAlignment); }
ALLOCATOR_CODE void* operator new[](size_t size) { return GetOrThrow(size, kPlainAlignment); }
ALLOCATOR_CODE void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return GetOrThrow(size, kPlainAlignment);
  } catch (...) {
    return nullptr;
  }
}
ALLOCATOR_CODE void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return GetOrThrow(size, kPlainAlignment);
  } catch (...) {
    return nullptr;
  }
}
ALLOCATOR_CODE void* operator new(size_t size, std::align_val_t alignment) {
  return GetOrThrow(size, Alignment(alignment));
}
ALLOCATOR_CODE void* operator new[](size_t size, std::align_val_t alignment) {
  return GetOrThrow(size, Alignment(alignment));
}
ALLOCATOR_CODE void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return GetOrThrow(size, Alignment(alignment));
  } catch (...) {
    return nullptr;
  }
}
ALLOCATOR_CODE void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return GetOrThrow(size, Alignment(alignment));
  } catch (...) {
    return nullptr;
  }
}

ALLOCATOR_CODE void operator delete(void* block) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete[](void* block) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete(void* block, size_t) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete[](void* block, size_t) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete(void* block, std::align_val_t) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete[](void* block, std::align_val_t) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete(void* block, size_t, std::align_val_t) noexcept { Free(block); }
ALLOCATOR_CODE void operator delete[](void* block, size_t, std::align_val_t) noexcept { Free(block); }
