// The running process's memory as the kernel maps it: what the region holding an address
// allows, whether bytes can be read without a fault, copies that cannot fault, and named blocks
// of memory that processes share, and address space set aside without memory behind it. Shaped
// after VirtualQuery, IsBadReadPtr, ReadProcessMemory, VirtualAlloc's reservations and the
// file-mapping functions of the Windows kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TMemoryRegion {
  uintptr_t Start = 0, End = 0;  // End is the first address past the region
  bool Readable = false, Writable = false, Executable = false;
};

// The mapped region holding the address, as the map reads now; false when the address lies
// in none. Readable says whether the kernel can copy the byte at the address: the map calls
// guard pages and sanitizer shadows readable that still fault.
bool VirtualQuery(const void* address, TMemoryRegion& region);

// True when any of count bytes from address cannot be read: for one byte of each of their
// pages, the map must allow reading and the kernel must copy it. The map is not read for each
// call: a copy of it answers, read again only when an address lies in no region of the copy
// (memory mapped since) or the copy and the kernel disagree (memory unmapped or replaced since).
// A count of 0 asks about the one byte at address.
bool IsBadReadPtr(const void* address, size_t count);

// Copies count bytes of this process's memory through the kernel; false, with buffer's
// contents undefined, when any of them cannot be read. Never faults.
bool ReadProcessMemory(const void* address, void* buffer, size_t count);

// ---- memory for code ----

// Fresh pages of at least size bytes, readable and writable, within 1 GB of near, so that the
// 32-bit displacements of x86-64 code reach from one to the other; nullptr when none is free.
void* VirtualAllocNear(const void* near, size_t size);
void VirtualFree(void* address, size_t size);
// Gives the pages holding count bytes from address the protection asked; false on failure.
bool VirtualProtect(const void* address, size_t count, bool readable, bool writable, bool executable);
// Makes code just written visible to instruction fetch.
void FlushInstructionCache(const void* address, size_t count);

// ---- memory for large pictures ----

// Zero-filled memory of at least size bytes, in pages of 2 MB where the kernel offers them: the
// first write to each 4 KB page of fresh memory traps into the kernel, and for a picture of
// several megabytes those traps cost far more than drawing it. Each started 2 MB counts whole.
// nullptr when memory is short. Given back by FreeLargeBlock with the same size. Takes kept memory
// first, waiting for a reserve still being made present when it would serve.
void* AllocateLargeBlock(size_t size);
void FreeLargeBlock(void* block, size_t size);
// Keeps count blocks of size bytes ready for the next allocations, their pages already present,
// and from then on keeps that much of the blocks given back instead of returning it to the
// system: here fresh memory costs up to 20 ms per 2 MB, memory in use a tenth of a millisecond
// to clear. The pages are made present on a thread of their own, so that the caller goes on at
// once. A count of 0 gives everything kept back. Nothing is kept before the first call.
void ReserveLargeBlocks(size_t size, size_t count);
// The bytes kept for large blocks, once the pages a reserve makes present are there.
size_t LargeBlockBytesKept();

// ---- the heap ----

// Keeps what the heap frees for its next requests (up to 64 MB above everything in use) rather
// than handing it back to the system and asking for fresh pages again: here each fresh page
// faults when first written, and loading a skin took five times as long as reading it. Blocks
// from 128 KB keep coming from the system each (pictures of that size are kept by the drawing
// layer). Called once, as the program starts.
void KeepFreedHeapMemory();

// ---- memory the display shows windows from ----

// Zero-filled memory of at least size bytes that the display server on this machine can map by
// `id` too, so that a window is shown straight from its own pixels rather than from a copy. The
// kernel forgets the block once no process maps it any more, after a crash too. nullptr, with
// id -1, when none can be had. Given back by FreeShareableBlock.
void* AllocateShareableBlock(size_t size, int& id);
void FreeShareableBlock(void* block);

// How often the memory map has been read since the start, for tests and diagnostics.
uint32_t MemoryMapReadCount();

// A named block of memory that other processes of this user can map by its name ("/name").
// The block lives until Remove, even when no process maps it.
class TFileMapping {
 public:
  TFileMapping() = default;
  ~TFileMapping() { Close(); }
  TFileMapping(TFileMapping&& other) noexcept;
  TFileMapping& operator=(TFileMapping&& other) noexcept;
  TFileMapping(const TFileMapping&) = delete;
  TFileMapping& operator=(const TFileMapping&) = delete;

  // Makes the block (or takes the one of that name) exactly size bytes long and maps it for
  // reading and writing. False, with nothing mapped, on failure.
  bool Create(const std::string& name, size_t size);
  // Maps an existing block for reading; Size() is the block's size. False when there is none.
  bool Open(const std::string& name);
  // Unmaps; the block itself stays.
  void Close();
  // Removes the name; those who map the block keep their mapping. False when there was none.
  static bool Remove(const std::string& name);

  bool Active() const { return FMemory != nullptr; }
  uint8_t* Memory() const { return FMemory; }
  size_t Size() const { return FSize; }

 private:
  bool Map(int handle, size_t size, bool writable);
  uint8_t* FMemory = nullptr;
  size_t FSize = 0;
};

// Address space set aside with no access and no memory behind it (a reservation without
// commitment): nothing else is placed there until it is released, yet it costs neither resident
// memory nor commit charge. Releasing it leaves room for allocations when the address space
// runs out.
class TAddressReservation {
 public:
  TAddressReservation() = default;
  ~TAddressReservation() { Release(); }
  TAddressReservation(const TAddressReservation&) = delete;
  TAddressReservation& operator=(const TAddressReservation&) = delete;

  // Reserves size bytes (rounded up to whole pages), releasing what was reserved before; false,
  // with nothing reserved, when the space cannot be had or size is 0.
  bool Reserve(size_t size);
  void Release();

  bool Active() const { return FAddress != nullptr; }
  const void* Address() const { return FAddress; }
  size_t Size() const { return FSize; }

 private:
  void* FAddress = nullptr;
  size_t FSize = 0;
};
