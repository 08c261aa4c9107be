// The program's memory manager, shaped after the language runtime's GetMemoryManager and
// SetMemoryManager: every form of the C++ allocation and release operators of a program that
// links NewDelete.cpp goes through the manager in force, so that a tracking manager can stand in
// front of the C library's allocator. Blocks the C library hands out directly (malloc) never
// pass through it.
#pragma once

#include <cstddef>

struct TMemoryManager {
  // A block of size bytes aligned to alignment (a power of two, at least 16); nullptr when there
  // is no memory.
  void* (*GetMem)(size_t size, size_t alignment) = nullptr;
  // Releases a block GetMem gave (nullptr does nothing).
  void (*FreeMem)(void* block) = nullptr;
};

// The C library's allocator, the manager in force until another is set.
const TMemoryManager& DefaultMemoryManager();
const TMemoryManager& GetMemoryManager();
// The manager must outlive every block it hands out.
void SetMemoryManager(const TMemoryManager& manager);
// Null while the default manager is in force: the operators then go straight to the C library.
const TMemoryManager* InstalledMemoryManager();
