// The registry of the process's threads, with the stack of each thread's creator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Threads.h"

// ---- Thread registry ----

// A thread's handle here is its id: usable while the kernel has a task of that id in this process.
bool HandleUsable(uint32_t handle);
// False for a handle that is not usable; otherwise false only when the thread has ended; a
// thread whose state cannot be told counts as running.
bool ThreadStillRunning(uint32_t threadHandle);

struct TThreadEntry {
  uint32_t ThreadId = 0;
  uint32_t CallerThreadId = 0;  // the thread that created this one
  int32_t Priority = static_cast<int32_t>(0x80000000);
  TThread* ThreadObject = nullptr;  // null: this system knows no thread object for it
  // The thread object's class, noted when the object was started and whole: a report reads the
  // name here, since the object may be in its destructor, where it is only a TThread any more.
  std::string ThreadClassName;
  uintptr_t StackTop = 0;
  uintptr_t StackLimit = 0;
  std::vector<uint8_t> CallerStackCopy;  // the creator's stack from its call position upwards
  bool IsCopy = false;
};

class TZuroriZodThreadsList {
 public:
  // Without a source, the registry itself with its lock; with one, a snapshot copied under the
  // source's read lock.
  explicit TZuroriZodThreadsList(TZuroriZodThreadsList* source = nullptr);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TThreadEntry& Items(int32_t index) const { return *FItems.at(static_cast<size_t>(index)); }
  void Add(std::unique_ptr<TThreadEntry> entry);
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }
  // Searched from the last entry to the first; -1 when absent.
  int32_t IndexOfThreadId(uint32_t threadId) const;
  int32_t IndexOfEntry(const TThreadEntry* entry) const;
  void RemoveEntry(const TThreadEntry* entry);
  // Under the write lock, deletes every entry whose thread has ended (ThreadStillRunning); an
  // entry whose thread has not begun yet has no id to ask by and stays.
  void PurgeDead();
  void BeginRead() { FLock.BeginRead(); }
  void EndRead() { FLock.EndRead(); }
  void BeginWrite() { FLock.BeginWrite(); }
  void EndWrite() { FLock.EndWrite(); }

 private:
  std::vector<std::unique_ptr<TThreadEntry>> FItems;
  TMultiReadExclusiveWriteSynchronizer FLock;
};
