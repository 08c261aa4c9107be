// The record of the current exception: the process-wide object and address that the raise hooks
// record, each thread's raise state, and the copy of the most recent raising stack.
#include "reporter/RepMain/RepExceptionRecord.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>

#include "platform/runtime/Faults.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TypeInfo.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepThreads.h"

namespace {

thread_local TRaiseState tRaise;

std::atomic<TObject*> gRecordedException{nullptr}, gLastRecordedException{nullptr};
std::atomic<uintptr_t> gRecordedAddress{0}, gLastRecordedAddress{0};
std::atomic<bool> gRecordedIsLanguageRaise{false};

// The copy of the most recent raising stack of any thread, under its lock.
struct TStackCopyState {
  std::mutex Lock;
  TStackCopy Copy;
};
// Kept in static storage and never destroyed (the hooks run until the process ends), so that the
// leak report's scan of static data reaches the copies it holds: they are no leaks.
template <typename T>
T& KeptForTheRun() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* kept = new (storage) T;
  return *kept;
}

TStackCopyState& StackCopyState() { return KeptForTheRun<TStackCopyState>(); }

void CopyRaisingStack(uintptr_t address) {
  const TThreadStackBounds bounds = GetThreadStackBounds();
  uintptr_t start = tRaise.RaiseContext.Rsp;
  if (start < bounds.Limit || start > bounds.Top) start = CallerStackPosition();
  const size_t size = start < bounds.Top ? std::min<size_t>(bounds.Top - start, kMaxStackScanBytes) : 0;
  TStackCopyState& state = StackCopyState();
  std::lock_guard lock(state.Lock);
  state.Copy.ThreadId = GetCurrentThreadId();
  state.Copy.RaiseAddress = address;
  state.Copy.Bytes.resize(size);
  if (size && !CopyMemorySafely(reinterpret_cast<const void*>(start), state.Copy.Bytes.data(), size))
    state.Copy.Bytes.clear();
}

// The raises of synchronized methods, one kept for each thread that is to raise its method's
// exception again: the main thread may run the methods of several threads one after the other
// before any of them raises again.
struct TSynchronizedRaise {
  uint32_t ReraisingThread = 0;
  void* Value = nullptr;
  uintptr_t RaiseStackPointer = 0;
  TContext RaiseContext;
  TExceptionRecord RaiseExceptionRecord;
  std::vector<uint8_t> Stack;
};
struct TSynchronizedRaises {
  std::mutex Lock;
  // How many are kept: every raise asks, and most find none without the lock.
  std::atomic<size_t> Count{0};
  std::vector<TSynchronizedRaise> Kept;
  std::vector<TSynchronizedRaise>::iterator Find(uint32_t reraisingThread) {
    return std::find_if(Kept.begin(), Kept.end(),
                        [&](const TSynchronizedRaise& kept) { return kept.ReraisingThread == reraisingThread; });
  }
};
TSynchronizedRaises& SynchronizedRaises() { return KeptForTheRun<TSynchronizedRaises>(); }

}  // namespace

TRaiseState& ThreadRaiseState() { return tRaise; }

TObject* ReportObjectOf(void* object, const std::type_info* type, std::unique_ptr<TObject>& made) {
  if (!object || !type) return nullptr;
  if (TObject* own = ThrownAsTObject(object, type)) return own;
  const std::exception* standard = ThrownAsStdException(object, type);
  auto foreign = std::make_unique<TActiveXException>(standard ? standard->what() : "", DemangledTypeName(*type));
  // The type's own name comes first: a filter naming the thrown type matches it, as a filter
  // naming a class of ours matches that class and not only its descendants.
  foreign->Parents->Add(foreign->ForeignClassName);
  for (const std::string& parent : BaseTypeNames(*type)) foreign->Parents->Add(parent);
  made = std::move(foreign);
  return made.get();
}

void CloneExceptionRecord(TZuroriZodExceptionRecord& record, TClonedException& clone) {
  clone.Object = CloneObjectMemory(record.ExceptionObject);
  record.ExceptionObject = clone.Object.get();
  if (record.OsExceptionRecord) {
    clone.OsExceptionRecord = *record.OsExceptionRecord;
    record.OsExceptionRecord = &clone.OsExceptionRecord;
  }
  if (record.OsContext) {
    clone.OsContext = *record.OsContext;
    record.OsContext = &clone.OsContext;
  }
}

// A later report may have put its own exception in the record meanwhile: that one stays.
void FreeClonedException(TZuroriZodExceptionRecord& record, TClonedException& clone) {
  if (clone.Object && record.ExceptionObject == clone.Object.get()) record.ExceptionObject = nullptr;
  if (record.OsExceptionRecord == &clone.OsExceptionRecord) record.OsExceptionRecord = nullptr;
  if (record.OsContext == &clone.OsContext) record.OsContext = nullptr;
  clone.Object.reset();
}

void SetCurrentException(TObject* object, uintptr_t address, bool isLanguageRaise) {
  if (address) gLastRecordedAddress = address;
  if (object) gLastRecordedException = object;
  gRecordedAddress = address;
  gRecordedException = object;
  gRecordedIsLanguageRaise = isLanguageRaise;
}

void SetLastRecordedException(TObject* object) { gLastRecordedException = object; }

TObject* RecordedException() { return gRecordedException.load(); }
uintptr_t RecordedAddress() { return gRecordedAddress.load(); }
TObject* LastRecordedException() { return gLastRecordedException.load(); }
uintptr_t LastRecordedAddress() { return gLastRecordedAddress.load(); }

void OnRaiseNotify(TObject* object, uintptr_t address, bool isLanguageRaise, bool foreignValue) {
  uint8_t idle = 0;
  if (!tRaise.InRaiseHook.compare_exchange_strong(idle, 1)) return;
  const int savedErrno = errno;
  try {
    SetCurrentException(object, address, isLanguageRaise);
    if (IsReportingEnabled() && IsThreadNotExcluded(GetCurrentThreadId()) &&
        (foreignValue || IsReportableObject(object)))
      CopyRaisingStack(address);
  } catch (...) {
    // the raise goes on as the program meant it
  }
  errno = savedErrno;
  tRaise.InRaiseHook = 0;
}

void OnGeneralRaise(uint32_t code, uint32_t flags, uint32_t count, uintptr_t hookEntryStackPointer,
                    const uintptr_t* arguments) {
  if (code == kLanguageRaiseCode && flags == 1 && count == 7 && arguments) {
    const uintptr_t address = arguments[0];
    tRaise.RaiseStackPointer = hookEntryStackPointer;
    TContext& context = tRaise.RaiseContext;
    context = TContext{};
    context.Rax = arguments[1];
    context.Rbx = arguments[2];
    context.Rsi = arguments[3];
    context.Rdi = arguments[4];
    context.Rbp = arguments[5];
    context.Rdx = address;
    context.Rsp = hookEntryStackPointer;
    context.Rip = address;
    context.ContextFlags = CONTEXT_FULL;
    TExceptionRecord& record = tRaise.RaiseExceptionRecord;
    record = TExceptionRecord{};
    record.ExceptionCode = code;
    record.ExceptionFlags = flags;
    record.ExceptionAddress = address;
    record.NumberParameters = 7;
    std::copy(arguments, arguments + 7, record.ExceptionInformation);
    tRaise.ThrownObject = reinterpret_cast<void*>(arguments[1]);
    // No handler runs on top of the raising frames: a framework that catches the exception
    // later reports from this copy of them.
    if (IsReportingEnabled() && IsThreadNotExcluded(GetCurrentThreadId())) {
      const int savedErrno = errno;
      try {
        CopyRaisingStack(address);
      } catch (...) {
        // the raise goes on as the program meant it
      }
      errno = savedErrno;
    }
  }
  ForwardGeneralRaise(code, flags, count, hookEntryStackPointer, arguments);
}

bool IsLanguageException(const TCheckedObject& object) { return !object.InheritsFrom("EExternal"); }

std::shared_ptr<std::vector<uint8_t>> TakeStackCopy(uint32_t threadId, uintptr_t raiseAddress) {
  TStackCopyState& state = StackCopyState();
  std::lock_guard lock(state.Lock);
  if (state.Copy.ThreadId != threadId || state.Copy.RaiseAddress != raiseAddress || state.Copy.Bytes.empty())
    return nullptr;
  return std::make_shared<std::vector<uint8_t>>(state.Copy.Bytes);
}

bool RecordedIsLanguageRaise() { return gRecordedIsLanguageRaise.load(); }

void KeepSynchronizedRaise(void* value, uint32_t reraisingThread) {
  if (!value || value != tRaise.ThrownObject) return;  // not raised here as far as the hooks saw
  TSynchronizedRaises& raises = SynchronizedRaises();
  std::scoped_lock lock(raises.Lock, StackCopyState().Lock);
  const TStackCopy& copy = StackCopyState().Copy;
  const bool ownCopy = copy.ThreadId == GetCurrentThreadId() && copy.RaiseAddress == tRaise.RaiseContext.Rip;
  // A thread that ended without raising its method's exception again leaves its raise behind.
  std::erase_if(raises.Kept, [&](const TSynchronizedRaise& kept) {
    return kept.ReraisingThread != reraisingThread && !ThreadStillRunning(kept.ReraisingThread);
  });
  auto kept = raises.Find(reraisingThread);
  if (kept == raises.Kept.end()) kept = raises.Kept.emplace(raises.Kept.end());
  kept->ReraisingThread = reraisingThread;
  kept->Value = value;
  kept->RaiseStackPointer = tRaise.RaiseStackPointer;
  kept->RaiseContext = tRaise.RaiseContext;
  kept->RaiseExceptionRecord = tRaise.RaiseExceptionRecord;
  kept->Stack = ownCopy ? copy.Bytes : std::vector<uint8_t>();
  raises.Count = raises.Kept.size();
}

bool AdoptSynchronizedRaise(void* value) {
  TSynchronizedRaises& raises = SynchronizedRaises();
  const uint32_t self = GetCurrentThreadId();
  if (!value || raises.Count.load() == 0) return false;
  std::scoped_lock lock(raises.Lock, StackCopyState().Lock);
  const auto kept = raises.Find(self);
  if (kept == raises.Kept.end() || kept->Value != value) return false;
  tRaise.ThrownObject = value;
  tRaise.RaiseStackPointer = kept->RaiseStackPointer;
  tRaise.RaiseContext = kept->RaiseContext;
  tRaise.RaiseExceptionRecord = kept->RaiseExceptionRecord;
  TStackCopy& copy = StackCopyState().Copy;
  copy.ThreadId = self;
  copy.RaiseAddress = kept->RaiseContext.Rip;
  copy.Bytes = std::move(kept->Stack);
  raises.Kept.erase(kept);
  raises.Count = raises.Kept.size();
  return true;
}

void ForgetSynchronizedRaise(uint32_t reraisingThread) {
  TSynchronizedRaises& raises = SynchronizedRaises();
  if (raises.Count.load() == 0) return;
  std::lock_guard lock(raises.Lock);
  if (const auto kept = raises.Find(reraisingThread); kept != raises.Kept.end()) raises.Kept.erase(kept);
  raises.Count = raises.Kept.size();
}
