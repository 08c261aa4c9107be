// The thread registry: the process's threads as the runtime's thread hooks record them, and
// the snapshots a report takes of it.
#include "reporter/RepMain/RepThreads.h"

#include <algorithm>
#include <cerrno>

#include "platform/runtime/Invariant.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/SysUtils.h"

// ---- Thread registry ----

bool HandleUsable(uint32_t handle) { return GetThreadTaskState(handle) != TThreadTaskState::Missing; }

bool ThreadStillRunning(uint32_t threadHandle) {
  // One look answers both: a missing task is a handle that is not usable.
  const TThreadTaskState state = GetThreadTaskState(threadHandle);
  return state == TThreadTaskState::Running || state == TThreadTaskState::Unknown;
}

TZuroriZodThreadsList::TZuroriZodThreadsList(TZuroriZodThreadsList* source) {
  if (!source) return;
  source->BeginRead();
  for (const auto& entry : source->FItems) FItems.push_back(std::make_unique<TThreadEntry>(*entry));
  source->EndRead();
}

void TZuroriZodThreadsList::Add(std::unique_ptr<TThreadEntry> entry) { FItems.push_back(std::move(entry)); }

void TZuroriZodThreadsList::Delete(int32_t index) {
  if (!TV_INVARIANT(index >= 0 && index < Count())) return;
  FItems.erase(FItems.begin() + index);
}

int32_t TZuroriZodThreadsList::IndexOfThreadId(uint32_t threadId) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->ThreadId == threadId) return i;
  return -1;
}

int32_t TZuroriZodThreadsList::IndexOfEntry(const TThreadEntry* entry) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)].get() == entry) return i;
  return -1;
}

void TZuroriZodThreadsList::RemoveEntry(const TThreadEntry* entry) {
  if (const int32_t index = IndexOfEntry(entry); index >= 0) Delete(index);
}

void TZuroriZodThreadsList::PurgeDead() {
  BeginWrite();
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const uint32_t id = FItems[static_cast<size_t>(i)]->ThreadId;
    if (id != 0 && !ThreadStillRunning(id)) Delete(i);
  }
  EndWrite();
}
