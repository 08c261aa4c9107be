// The cooperation of the reporter copies of one process: the forwarders of a library's copy to
// the main program's, the forwarders of the main program's events to the raising module, and the
// functions every copy exports for the others.
#include "reporter/RepMain/RepModuleExports.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "platform/runtime/Modules.h"
#include "reporter/RepCore.h"
#include "reporter/RepExports.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepHooks.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepStartup.h"

namespace {

std::atomic<bool> gForwardToMainModule{false};

// F is the export's type as declared in RepExports.h.
template <typename F>
F* MainExport(const char* name) {
  return reinterpret_cast<F*>(MainModuleExport(name));
}

// The export of the module that raised the record's exception.
template <typename F>
F* EventExport(const TZuroriZodExceptionRecord& record, const char* name) {
  return reinterpret_cast<F*>(GetModuleEventExport(ModuleOfAddress(record.ExceptionAddress), name));
}

}  // namespace

// ---- Forwarding to the main module ----

bool ForwardToMainModule() { return gForwardToMainModule.load(); }
void SetForwardToMainModule(bool forward) { gForwardToMainModule = forward; }

void* MainModuleExport(const char* name) {
  if (!ForwardToMainModule()) return nullptr;
  const uintptr_t main = MainModuleHandle();
  return main == ReporterModuleHandle() ? nullptr : GetModuleExport(main, name);
}

void ForwardGeneralRaise(uint32_t code, uint32_t flags, uint32_t count, uintptr_t hookEntryStackPointer,
                         const uintptr_t* arguments) {
  if (const auto call = MainExport<decltype(ZuroriZod_CallGeneralRaise)>("ZuroriZod_CallGeneralRaise"))
    call(code, flags, count, hookEntryStackPointer, arguments);
}

void ForwardCreateThread(const TThreadEntry& entry) {
  if (const auto call = MainExport<decltype(ZuroriZod_CallCreateThread)>("ZuroriZod_CallCreateThread")) call(&entry);
}

void ForwardResumeThread(const TThreadEntry& entry) {
  if (const auto call = MainExport<decltype(ZuroriZod_CallResumeThread)>("ZuroriZod_CallResumeThread"))
    call(entry.ThreadId, &entry);
}

void ForwardExitThread() {
  // At the module's end its threads are the main module's business no more.
  if (UnitsFinalizing()) return;
  if (const auto call = MainExport<decltype(ZuroriZod_CallExitThread)>("ZuroriZod_CallExitThread")) call();
}

bool ForwardExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uint8_t& result) {
  const auto call = MainExport<decltype(ExportedExceptionManager)>("ExceptionManager");
  if (!call) return false;
  result = call(object, address, kind, ReporterModuleHandle());
  return true;
}

bool AskLastNativeException(uintptr_t address, bool& isLanguageRaise) {
  const uintptr_t module = ModuleOfAddress(address);
  if (!address || !module) return false;
  const auto call = reinterpret_cast<decltype(&ZuroriZod_LastNativeException)>(
      GetModuleExport(module, "ZuroriZod_LastNativeException"));
  if (!call) return false;
  isLanguageRaise = call() != 0;
  return true;
}

// ---- The raising module's events ----

void* GetModuleEventExport(uintptr_t module, const char* name) {
  if (!module || module == ReporterModuleHandle()) return nullptr;
  const TZuroriZodModuleInfo* info = GetModuleInfo(module);
  if (!info || !info->DebugData || !SameReporterGeneration(info->DataVersion)) return nullptr;
  return GetModuleExport(module, name);
}

void ForwardExceptionNotify(TZuroriZodExceptionRecord& record, bool handledException, bool& handles) {
  if (const auto call = EventExport<TFlagEventExport>(
          record, handledException ? "ZuroriZod_HandledExceptionNotifyEvent" : "ZuroriZod_ExceptionNotifyEvent"))
    call(&record, &handles);
}

namespace {

// The action and error events hand over a copy of the record: the module's handlers may keep
// it no longer than the call.
template <typename TFlag>
void ForwardActionOrError(const TZuroriZodExceptionRecord& record, const char* name, int32_t action, TFlag& flag) {
  const auto call = EventExport<TActionEventExport>(record, name);
  if (!call) return;
  TZuroriZodExceptionRecord copy = record;
  bool value = flag;
  call(&copy, action, &value);
  flag = value;
}

void ForwardList(TZuroriZodExceptionRecord& record, const char* name, TStrings& list) {
  if (const auto call = EventExport<TListEventExport>(record, name)) call(&record, &list);
}

}  // namespace

void ForwardActionNotify(const TZuroriZodExceptionRecord& record, int32_t action, bool& execute) {
  ForwardActionOrError(record, "ZuroriZod_ExceptionActionNotifyEvent", action, execute);
}

void ForwardErrorNotify(const TZuroriZodExceptionRecord& record, int32_t action, bool& retry) {
  ForwardActionOrError(record, "ZuroriZod_ExceptionErrorNotifyEvent", action, retry);
}

void ForwardCustomDataRequest(TZuroriZodExceptionRecord& record, TStrings& list) {
  ForwardList(record, "ZuroriZod_CustomDataRequestEventEx", list);
}
void ForwardAttachedFilesRequest(TZuroriZodExceptionRecord& record, TStrings& list) {
  ForwardList(record, "ZuroriZod_AttachedFilesRequestEvent", list);
}
void ForwardCustomWebFieldsRequest(TZuroriZodExceptionRecord& record, TStrings& list) {
  ForwardList(record, "ZuroriZod_CustomWebFieldsRequestEvent", list);
}

void ForwardCustomButtonClick(TZuroriZodExceptionRecord& record, bool& close) {
  if (const auto call = EventExport<TFlagEventExport>(record, "ZuroriZod_CustomButtonClickEvent"))
    call(&record, &close);
}

namespace {

std::atomic<uintptr_t> gPasswordModule{0};
constexpr uint32_t kPasswordBufferSize = 255;

// A short string: its length in the first byte, at most size characters after it.
void ToShortString(const std::string& text, uint8_t* buffer, uint32_t size) {
  const size_t length = std::min<size_t>(text.size(), std::min<uint32_t>(size, 255));
  buffer[0] = static_cast<uint8_t>(length);
  std::memcpy(buffer + 1, text.data(), length);
}

std::string FromShortString(const uint8_t* buffer, uint32_t size) {
  return std::string(reinterpret_cast<const char*>(buffer + 1), std::min<uint32_t>(buffer[0], size));
}

}  // namespace

void SetPasswordModule(uintptr_t module) { gPasswordModule = module; }

void RequestPasswordFromModule(TZuroriZodExceptionRecord& record, std::string& password) {
  const uintptr_t module = gPasswordModule.load();
  if (!module || module == ReporterModuleHandle()) return;
  uint8_t buffer[kPasswordBufferSize + 1];
  ToShortString(password, buffer, kPasswordBufferSize);
  // The module is asked while it is being registered: it has no record and no debug data yet,
  // so its exports are looked up directly.
  if (const auto ex = reinterpret_cast<decltype(&ZuroriZod_PasswordRequestEventEx)>(
          GetModuleExport(module, "ZuroriZod_PasswordRequestEventEx")))
    ex(&record, buffer, kPasswordBufferSize);
  else if (const auto plain = reinterpret_cast<decltype(&ZuroriZod_PasswordRequestEvent)>(
               GetModuleExport(module, "ZuroriZod_PasswordRequestEvent")))
    plain(buffer, kPasswordBufferSize);
  else
    return;
  password = FromShortString(buffer, kPasswordBufferSize);
}

// ---- A caller's record ----

namespace {

bool ClassOfThisModule(const TObject* object) {
  if (!IsValidObject(object)) return false;
  uintptr_t table = 0;
  // The object's first word is its class's table: read as plain bytes, on purpose.
  std::memcpy(&table, static_cast<const void*>(object), sizeof table);
  return ModuleOfAddress(table) == ReporterModuleHandle();
}

// The report an exported call works on, made from the caller's record alone: the report in
// progress is none of the caller's business. The caller's record points into the caller's
// memory, which stays while the call lasts; the system's record and registers are copied all
// the same, as this module may keep them.
class TForeignReport {
 public:
  explicit TForeignReport(const TZuroriZodExceptionRecord& record) {
    TZuroriZodExceptionRecord& current = FReport.CurrentExceptionRecord;
    current = record;
    if (record.OsExceptionRecord && IsReadableMemory(record.OsExceptionRecord, sizeof(TExceptionRecord))) {
      FOsRecord = *record.OsExceptionRecord;
      current.OsExceptionRecord = &FOsRecord;
    } else {
      current.OsExceptionRecord = nullptr;
    }
    if (record.OsContext && IsReadableMemory(record.OsContext, sizeof(TContext))) {
      FOsContext = *record.OsContext;
      current.OsContext = &FOsContext;
    } else {
      current.OsContext = nullptr;
    }
    // An object of a class this module does not know is made anew from the system's record.
    if (!ClassOfThisModule(record.ExceptionObject)) {
      current.ExceptionObject = nullptr;
      if (current.OsExceptionRecord) {
        FMade = ExceptionOfRecord(*current.OsExceptionRecord);
        current.ExceptionObject = FMade.get();
        SetLastRecordedException(FMade.get());
      }
    }
    // The options are this module's own object for the same module.
    TZuroriZodModuleOptions* options = record.ModuleOptions;
    current.ModuleOptions = nullptr;
    if (options && IsValidObject(options)) {
      const TZuroriZodModuleInfo* info = ModulesRegistry() ? ModulesRegistry()->Find(options->OwnerModule) : nullptr;
      current.ModuleOptions = info ? info->Options.get() : nullptr;
    }
  }
  ~TForeignReport() {
    if (FMade) SetLastRecordedException(nullptr);
    // What this module's handlers changed reaches the calling module through the shared block.
    if (TZuroriZodModuleOptions* options = FReport.CurrentExceptionRecord.ModuleOptions)
      if (IsValidObject(options)) options->PublishShared();
  }
  TForeignReport(const TForeignReport&) = delete;
  TForeignReport& operator=(const TForeignReport&) = delete;

  TReport& Made() { return FReport; }

 private:
  TReport FReport;
  TExceptionRecord FOsRecord;
  TContext FOsContext;
  std::unique_ptr<TObject> FMade;
};

}  // namespace

// ---- The exported functions ----

// Each as RepExports.h declares it; kept by the linker though nothing here calls it.
#define REPORTER_EXPORT extern "C" __attribute__((visibility("default"), used))

namespace {

// Runs the dispatch on a report made from the caller's record.
template <typename F>
void WithForeignRecord(const TZuroriZodExceptionRecord* record, F dispatch) {
  if (!record || !IsReporterRunning()) return;
  TForeignReport foreign(*record);
  try {
    dispatch(foreign.Made());
  } catch (...) {
    // a handler's failure stays in its module
  }
}

void CopyListInto(TStrings* from, TStrings& to) {
  to.Clear();
  if (!from) return;
  for (int32_t i = 0; i < from->Count(); ++i) to.Add(from->Strings(i));
}

}  // namespace

REPORTER_EXPORT uint8_t ExportedExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uintptr_t module) {
  return ExceptionManager(object, address, kind, module);
}

REPORTER_EXPORT void ZuroriZod_CallGeneralRaise(uint32_t code, uint32_t flags, uint32_t count,
                                                uintptr_t hookEntryStackPointer, const uintptr_t* arguments) {
  if (IsReporterRunning()) OnGeneralRaise(code, flags, count, hookEntryStackPointer, arguments);
}

REPORTER_EXPORT TObject* ZuroriZod_CallExceptObject(const TExceptionRecord* record, const TContext* context,
                                                    uint8_t process) {
  return CallExceptObject(record, context, process != 0);
}

REPORTER_EXPORT uint8_t ZuroriZod_LastNativeException() { return RecordedIsLanguageRaise() ? 1 : 0; }

REPORTER_EXPORT void ZuroriZod_CallCreateThread(const TThreadEntry* entry) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!entry || !IsReporterRunning() || !registry) return;
  auto copy = std::make_unique<TThreadEntry>(*entry);
  copy->IsCopy = true;
  registry->PurgeDead();
  registry->BeginWrite();
  // A thread of that id ended unseen: its id was given anew.
  for (int32_t index; (index = registry->IndexOfThreadId(entry->ThreadId)) >= 0;) registry->Delete(index);
  registry->Add(std::move(copy));
  registry->EndWrite();
}

// The reporter holds threads still by their ids, never through this road: every call is a
// thread's start.
REPORTER_EXPORT void ZuroriZod_CallResumeThread(uint32_t threadId, const TThreadEntry* entry) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!entry || !IsReporterRunning() || !registry) return;
  registry->BeginWrite();
  if (const int32_t index = registry->IndexOfThreadId(threadId); index >= 0) {
    TThreadEntry& own = registry->Items(index);
    // The stack's bounds are known to the module whose thread creation started the thread.
    const uintptr_t top = own.StackTop, limit = own.StackLimit;
    own = *entry;
    own.IsCopy = true;
    if (!own.StackTop) own.StackTop = top, own.StackLimit = limit;
  }
  registry->EndWrite();
}

REPORTER_EXPORT void ZuroriZod_CallExitThread() {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!IsReporterRunning() || !registry) return;
  registry->BeginWrite();
  if (const int32_t index = registry->IndexOfThreadId(GetCurrentThreadId()); index >= 0) registry->Delete(index);
  registry->EndWrite();
}

namespace {

// An event with a flag that goes in and comes back: absent, the handlers start from the event's
// default and nothing is written back.
template <typename TDispatch>
void WithForeignFlag(TZuroriZodExceptionRecord* record, bool* flag, bool absent, TDispatch dispatch) {
  WithForeignRecord(record, [&](TReport& r) {
    bool value = flag ? *flag : absent;
    dispatch(r, value);
    if (flag) *flag = value;
  });
}

}  // namespace

REPORTER_EXPORT void ZuroriZod_ExceptionNotifyEvent(TZuroriZodExceptionRecord* record, bool* handled) {
  WithForeignFlag(record, handled, true, [](TReport& r, bool& value) {
    DispatchLocalExceptionNotify(r.CurrentExceptionRecord, false, value);
  });
}

REPORTER_EXPORT void ZuroriZod_HandledExceptionNotifyEvent(TZuroriZodExceptionRecord* record, bool* handled) {
  WithForeignFlag(record, handled, true,
                  [](TReport& r, bool& value) { DispatchLocalExceptionNotify(r.CurrentExceptionRecord, true, value); });
}

// The request of action 8 is the caller's flag: this process's own request stays as it is.
REPORTER_EXPORT void ZuroriZod_ExceptionActionNotifyEvent(TZuroriZodExceptionRecord* record, int32_t action,
                                                          bool* execute) {
  WithForeignFlag(record, execute, true, [action](TReport& r, bool& value) { DispatchActionNotify(r, action, value); });
}

REPORTER_EXPORT void ZuroriZod_ExceptionErrorNotifyEvent(TZuroriZodExceptionRecord* record, int32_t action,
                                                         bool* retry) {
  WithForeignFlag(record, retry, false, [action](TReport& r, bool& value) { DispatchErrorNotify(r, action, value); });
}

REPORTER_EXPORT void ZuroriZod_CustomDataRequestEventEx(TZuroriZodExceptionRecord* record, TStrings* list) {
  WithForeignRecord(record, [&](TReport& r) {
    CopyListInto(list, *r.CustomDataList);
    DispatchCustomDataRequest(r);
  });
}

REPORTER_EXPORT void ZuroriZod_AttachedFilesRequestEvent(TZuroriZodExceptionRecord* record, TStrings* list) {
  WithForeignRecord(record, [&](TReport& r) {
    CopyListInto(list, *r.AttachedFilesList);
    DispatchAttachedFilesRequest(r);
  });
}

REPORTER_EXPORT void ZuroriZod_CustomWebFieldsRequestEvent(TZuroriZodExceptionRecord* record, TStrings* list) {
  WithForeignRecord(record, [&](TReport& r) {
    CopyListInto(list, *r.CustomWebFieldsList);
    DispatchCustomWebFieldsRequest(r);
  });
}

REPORTER_EXPORT void ZuroriZod_CustomButtonClickEvent(TZuroriZodExceptionRecord* record, bool* close) {
  WithForeignFlag(record, close, false,
                  [](TReport& r, bool& value) { DispatchLocalCustomButtonClick(r.CurrentExceptionRecord, value); });
}

REPORTER_EXPORT void ZuroriZod_PasswordRequestEventEx(TZuroriZodExceptionRecord* record, uint8_t* buffer,
                                                      uint32_t size) {
  if (!buffer) return;
  WithForeignRecord(record, [&](TReport& r) {
    r.RequestedPassword = FromShortString(buffer, size);
    DispatchPasswordRequest(r.CurrentExceptionRecord, r.RequestedPassword);
    ToShortString(r.RequestedPassword, buffer, size);
  });
}

// Without a record of its own, the handlers see the report in progress.
REPORTER_EXPORT void ZuroriZod_PasswordRequestEvent(uint8_t* buffer, uint32_t size) {
  if (!buffer || !IsReporterRunning()) return;
  std::string password = FromShortString(buffer, size);
  try {
    DispatchPasswordRequest(ReportInProgress()->CurrentExceptionRecord, password);
  } catch (...) {
    // a handler's failure stays in its module
  }
  ToShortString(password, buffer, size);
}
