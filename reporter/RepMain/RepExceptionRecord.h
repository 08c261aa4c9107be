// The exception of a report as the system and the events see it, the per-thread state of the
// raise hooks and the copy of the raising stack.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/RuntimeHooks.h"
#include "reporter/RepCore.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepRegistry.h"

// ---- The exception of a report ----

constexpr uint32_t kLanguageRaiseCode = 0x0EEDFADE;
constexpr uint32_t EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t EXCEPTION_STACK_OVERFLOW = 0xC00000FD;

// The system's description of an exception in the shape of the Windows record: a code, flags,
// the address and up to fifteen parameters. A throw has kLanguageRaiseCode with the call site,
// the object and the callee-saved registers; a fault the signal's code, with for an access
// violation 0 (read) or 1 (write) and the address as the first two parameters.
struct TExceptionRecord {
  uint32_t ExceptionCode = 0;
  uint32_t ExceptionFlags = 0;
  uintptr_t ExceptionAddress = 0;
  uint32_t NumberParameters = 0;
  uintptr_t ExceptionInformation[15] = {};
};

// The exception of the report, as events and the report steps see it.
struct TZuroriZodExceptionRecord {
  TObject* ExceptionObject = nullptr;
  uintptr_t ExceptionAddress = 0;
  uint32_t ThreadId = 0;
  const TExceptionRecord* OsExceptionRecord = nullptr;
  const TContext* OsContext = nullptr;
  std::string ReportText;
  TZuroriZodModulesList* Modules = nullptr;
  TZuroriZodStackList* CallStack = nullptr;
  TZuroriZodModuleOptions* ModuleOptions = nullptr;
};

// What a report's record borrows from the raising thread, copied for a thread that goes on
// after the raising thread has gone on and freed its own: the exception object, the system's
// record and the registers. Object is null where the object could not be copied.
struct TClonedException {
  std::unique_ptr<TObject> Object;
  TExceptionRecord OsExceptionRecord;
  TContext OsContext;
};
// Copies into clone what the record borrows, and points the record at the copies.
void CloneExceptionRecord(TZuroriZodExceptionRecord& record, TClonedException& clone);
// Frees the copies; the record's fields that still point at them are cleared.
void FreeClonedException(TZuroriZodExceptionRecord& record, TClonedException& clone);

// What the central handler passes to the pipeline. Empty values are taken from the raising
// thread. StackBytes, when set, is a copy of the stack to scan in place of the live one
// (StackPointer and StackTop then point into it).
struct TExceptNotifyParams {
  uint8_t Handled = 0;
  const TContext* Context = nullptr;
  const TExceptionRecord* OsExceptionRecord = nullptr;
  TZuroriZodStackList* CallStack = nullptr;
  uintptr_t StackTop = 0;
  uintptr_t StackPointer = 0;
  uint32_t ThreadId = 0;
  std::string FocusClass;
  std::string FocusText;
  std::shared_ptr<std::vector<uint8_t>> StackBytes;
  // False when the raising thread cannot run code while it waits (a fault, a frozen main
  // thread): the events then run in the exception thread and no window is restored.
  bool RaisingThreadRuns = true;
  // A fault: the process ends by its signal once the report is over, whatever the user chose.
  bool EndsAfterReport = false;
  // The raising thread was parked by the caller to be read: the report keeps it parked, so
  // that a spinning thread does not compete with it, and lets it go once the report is kept.
  bool RaisingThreadHeld = false;
};

// The exception of a frozen main thread.
DECLARE_EXCEPTION(EFrozenApplication, Exception)
// The exception of a leak report; reported without an exception thread.
DECLARE_EXCEPTION(EMemoryLeak, Exception)
// A tracked block released with its guard word damaged, and one released twice.
DECLARE_EXCEPTION(EMemoryOverrun, Exception)
DECLARE_EXCEPTION(EMultiFree, Exception)

// Per-thread state of the raise hooks; each thread starts with zeros.
struct TRaiseState {
  std::string LastReportedClassName;  // at most 64 characters
  uintptr_t LastReportedAddress = 0;
  uintptr_t RaiseStackPointer = 0;
  // Set by the log's duplicate check: the report is in the log already (not stored, not sent).
  uint8_t AlreadyLogged = 0;
  TContext RaiseContext;
  TExceptionRecord RaiseExceptionRecord;
  uint8_t InCentralHandler = 0;
  std::atomic<uint8_t> InRaiseHook{0};
  void* ThrownObject = nullptr;  // the value of this thread's last throw, as the runtime holds it
};
TRaiseState& ThreadRaiseState();

// The object a thrown value stands for: the value itself when it is a TObject, else a
// TActiveXException naming its type, its bases and its text, made into `made`.
TObject* ReportObjectOf(void* object, const std::type_info* type, std::unique_ptr<TObject>& made);
void SetCurrentException(TObject* object, uintptr_t address, bool isLanguageRaise);
// The common raise processing: errno kept, the current exception recorded, the stack copied.
// A foreign value (no TObject) is processed as a reportable one.
void OnRaiseNotify(TObject* object, uintptr_t address, bool isLanguageRaise, bool foreignValue = false);
// A raise that another module's reporter forwarded: the registers and the system's record of a
// language raise (code kLanguageRaiseCode, flags 1, the seven arguments of TThrowInfo's record:
// the call site, the thrown value, rbx, rsi, rdi, rbp, rsp) become this thread's raise, with a
// copy of its stack, without the raise's own processing.
void OnGeneralRaise(uint32_t code, uint32_t flags, uint32_t count, uintptr_t hookEntryStackPointer,
                    const uintptr_t* arguments);
bool IsLanguageException(const TCheckedObject& object);
TObject* RecordedException();
uintptr_t RecordedAddress();
TObject* LastRecordedException();
void SetLastRecordedException(TObject* object);
uintptr_t LastRecordedAddress();
// Whether the recorded exception came from a throw of the language (not from a fault).
bool RecordedIsLanguageRaise();

// The copy of the raising stack of the most recent throw of any thread.
struct TStackCopy {
  uint32_t ThreadId = 0;
  uintptr_t RaiseAddress = 0;
  std::vector<uint8_t> Bytes;
};
// A copy of the current copy, when it belongs to that thread and address; null otherwise.
std::shared_ptr<std::vector<uint8_t>> TakeStackCopy(uint32_t threadId, uintptr_t raiseAddress);

// A method run through Synchronize raised on this thread: its raise (registers, record, stack
// copy) is kept for the thread that raises the exception again, whose report is to show where
// the method raised, not where the exception came back.
void KeepSynchronizedRaise(void* value, uint32_t reraisingThread);
// On the thread that raised it again: the kept raise of the value becomes this thread's own
// raise and the current stack copy, as if it had raised it; false when none is kept for it.
bool AdoptSynchronizedRaise(void* value);
// A new raise of the thread: what was kept for it is of no use any more.
void ForgetSynchronizedRaise(uint32_t reraisingThread);
