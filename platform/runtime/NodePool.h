// Storage for the many small objects of a large structure (a document's sections, cells, runs and
// lines): blocks of a few sizes carved in order from large chunks, a released block kept for the
// next request of its size. One allocation of the C library serves hundreds of objects, and a
// release costs no search. The chunks go back all at once when the last block is released.
// Every block is aligned as the plain operator new aligns; a request larger than the biggest size
// class gets a block of its own from operator new. Any thread may allocate and release.
// Under the address sanitizer a released block, the unused rest of a chunk and a guard between
// blocks are poisoned, so that a read after release or past a block's end is still reported.
// The leak checker sees only the chunks, which the pool keeps reachable: a block never released
// goes unreported, and LiveBlocks is the count to check instead.
#pragma once

#include <cstddef>
#include <new>

namespace nodepool {

// Sizes up to this come from the chunks, rounded up to a multiple of 16: a block box with its
// box values is near 1.7 KB.
constexpr size_t kLargestPooled = 2048;

void* Allocate(size_t size);
// Gives back a block Allocate gave for the same size (nullptr does nothing).
void Release(void* block, size_t size) noexcept;

// Blocks handed out from the chunks and not yet released; the chunks held.
size_t LiveBlocks();
size_t ChunksHeld();

}  // namespace nodepool

// A base that gives a class and its descendants storage from the pool. The class must have a
// virtual destructor when objects are deleted through a base pointer, so that the release learns
// the size of the object as made.
class TPooledStorage {
 public:
  static void* operator new(size_t size) { return nodepool::Allocate(size); }
  static void operator delete(void* block, size_t size) noexcept { nodepool::Release(block, size); }
  // Over-aligned descendants keep the global allocator.
  static void* operator new(size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
  static void operator delete(void* block, std::align_val_t alignment) noexcept { ::operator delete(block, alignment); }
};

// The pool as the allocator of a standard container: for the small buffers a node owns.
template <class T>
class TPoolAllocator {
 public:
  static_assert(alignof(T) <= alignof(std::max_align_t));
  using value_type = T;
  TPoolAllocator() = default;
  template <class U>
  TPoolAllocator(const TPoolAllocator<U>&) noexcept {}
  T* allocate(size_t count) { return static_cast<T*>(nodepool::Allocate(count * sizeof(T))); }
  void deallocate(T* block, size_t count) noexcept { nodepool::Release(block, count * sizeof(T)); }
  friend bool operator==(const TPoolAllocator&, const TPoolAllocator&) { return true; }
};
