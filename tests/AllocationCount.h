// Counts the requests for memory the calling thread makes while a TAllocationCount lives. In the
// program each request passes the leak tracker, which walks the stack and puts a header of some
// 600 bytes in front of the block; what a large page needs cell by cell must therefore not be
// asked for cell by cell. Only a test program that links tv_new_delete (as the program does)
// routes its requests through the memory manager that this counts at.
#pragma once

#include <cstddef>
#include <thread>

#include "platform/runtime/MemoryManager.h"

class TAllocationCount {
 public:
  TAllocationCount() : FPrevious(InstalledMemoryManager()) {
    State() = {FPrevious ? *FPrevious : DefaultMemoryManager(), std::this_thread::get_id(), 0, 0};
    static const TMemoryManager counting{&Counted, &Release};
    SetMemoryManager(counting);
  }
  ~TAllocationCount() { SetMemoryManager(FPrevious ? *FPrevious : DefaultMemoryManager()); }
  TAllocationCount(const TAllocationCount&) = delete;
  TAllocationCount& operator=(const TAllocationCount&) = delete;

  size_t Requests() const { return State().Requests; }
  // Blocks asked for and not given back meanwhile (blocks made before and given back meanwhile
  // count against them).
  ptrdiff_t Kept() const { return static_cast<ptrdiff_t>(State().Requests) - static_cast<ptrdiff_t>(State().Releases); }

 private:
  struct TState {
    TMemoryManager Previous;
    std::thread::id Thread;
    size_t Requests = 0, Releases = 0;
  };
  static TState& State() {
    static TState state;
    return state;
  }
  static void* Counted(size_t size, size_t alignment) {
    if (std::this_thread::get_id() == State().Thread) ++State().Requests;
    return State().Previous.GetMem(size, alignment);
  }
  static void Release(void* block) {
    if (block && std::this_thread::get_id() == State().Thread) ++State().Releases;
    State().Previous.FreeMem(block);
  }

  const TMemoryManager* FPrevious;
};
