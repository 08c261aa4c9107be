// The reporter's handlers of the runtime's hook points (throws, ends of catch blocks, uncaught
// exceptions, fault signals, thread creation, the class library's caught exceptions), and the
// exception a fault signal stands for.
#include "reporter/RepMain/RepHooks.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "platform/runtime/TypeInfo.h"
#include "reporter/RepExports.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepScreenshot.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepThreads.h"

namespace {

// The raise address of a value this thread threw last; 0 for another value.
uintptr_t ThrowAddressOf(void* object) {
  const TRaiseState& raise = ThreadRaiseState();
  return object && object == raise.ThrownObject ? raise.RaiseContext.Rip : 0;
}

// The runtime's hook points, while the reporter runs.

void OnThrow(const TThrowInfo& info) {
  TRaiseState& raise = ThreadRaiseState();
  if (!IsReporterRunning() || raise.InRaiseHook.load()) return;
  const int savedErrno = errno;
  if (!info.Rethrow) ForgetSynchronizedRaise(GetCurrentThreadId());
  raise.ThrownObject = info.Object;
  raise.RaiseStackPointer = info.Context.Rsp;
  raise.RaiseContext = info.Context;
  TObject* object = ThrownAsTObject(info.Object, info.Type);
  TExceptionRecord& record = raise.RaiseExceptionRecord;
  record = TExceptionRecord{};
  record.ExceptionCode = kLanguageRaiseCode;
  record.ExceptionFlags = 1;
  record.ExceptionAddress = info.Context.Rip;
  record.NumberParameters = 7;
  const uintptr_t parameters[7] = {info.Context.Rip, reinterpret_cast<uintptr_t>(info.Object),
                                   info.Context.Rbx, info.Context.Rsi,
                                   info.Context.Rdi, info.Context.Rbp,
                                   info.Context.Rsp};
  std::copy(std::begin(parameters), std::end(parameters), record.ExceptionInformation);
  OnRaiseNotify(object, info.Context.Rip, true, object == nullptr);
  // A library's copy hands every raise to the main module's, which reports it.
  ForwardGeneralRaise(record.ExceptionCode, record.ExceptionFlags, record.NumberParameters, info.Context.Rsp,
                      parameters);
  errno = savedErrno;
}

// The end of a catch block that handled its exception: reported once when the options ask.
void OnCatchEnd(void* value, const std::type_info* type, bool rethrown) {
  const TRaiseState& raise = ThreadRaiseState();
  if (rethrown || !IsReporterRunning() || raise.InCentralHandler || raise.InRaiseHook.load()) return;
  const uint32_t thread = GetCurrentThreadId();
  if (IsReporterThread(thread)) return;
  const int savedErrno = errno;
  try {
    AdoptSynchronizedRaise(value);
    std::unique_ptr<TObject> made;
    TObject* raised = ReportObjectOf(value, type, made);
    const TCheckedObject object(raised);
    const uintptr_t address = ThrowAddressOf(value);
    if (raised && IsNewHandledException(object, address)) {
      // The frames are gone by now; the copy taken at the throw stands for them.
      TExceptNotifyParams params;
      params.Handled = 1;
      params.StackBytes = TakeStackCopy(thread, address);
      HandleReportedException(object, address, IsLanguageException(object), 0, ReporterModuleHandle(), 0, params);
    }
  } catch (...) {
    // the end of a catch block never raises
  }
  errno = savedErrno;
}

// The report of an exception that no frame catches, from the throwing frames themselves when
// they are intact, else from the copy taken at the throw.
void ReportUncaught(const TUncaughtInfo& info) {
  // Reporting switched off, or a thread kept out of reports: the thread or process ends unreported.
  if (!IsReportingEnabled() || !IsThreadNotExcluded(GetCurrentThreadId())) return;
  // A synchronized method's exception left its frames behind on the thread that ran it.
  const bool synchronized = AdoptSynchronizedRaise(info.Object);
  std::unique_ptr<TObject> made;
  TObject* raised = ReportObjectOf(info.Object, info.Type, made);
  const TCheckedObject object(raised);
  const uintptr_t address = ThrowAddressOf(info.Object);
  if (address != 0 && address == ReportHistory().LastReportedRaiseAddress) return;
  if (raised && !object.Reportable()) return;
  TExceptNotifyParams params;
  if (!info.FramesIntact || synchronized) params.StackBytes = TakeStackCopy(GetCurrentThreadId(), address);
  HandleReportedException(object, address, IsLanguageException(object), 0, ReporterModuleHandle(), 0, params);
}

// No frame catches the exception: it is reported, then the process ends when it is the main
// thread's, and only the thread ends when it is another thread's (the thread's frames stay as
// they are and leave the registry with it). The reporter's own threads end the process.
void OnUncaught(const TUncaughtInfo& info) {
  const uint32_t self = GetCurrentThreadId();
  if (!IsReporterRunning() || IsReporterThread(self)) return;
  try {
    ReportUncaught(info);
  } catch (...) {
    // the thread ends all the same
  }
  if (self != MainThreadID()) ExitThread(1);
}

// What a thread object's Execute raises is reported only for a thread that the registry holds:
// the reporter's own threads are kept out of it, and their exceptions stay their fatal ones
// alone. A library's copy that hands everything over holds none of its thread objects' threads:
// the program's thread creation made them, and the program's registry has them, its own
// watchdog's too; that one it knows by its id.
bool ReportsExecuteOf(uint32_t thread) {
  if (ForwardToMainModule()) return !IsReporterThread(thread);
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!registry) return false;
  registry->BeginRead();
  const bool registered = registry->IndexOfThreadId(thread) >= 0;
  registry->EndRead();
  return registered;
}

// Kind 1: the application's handler; 0: a thread object's Execute.
uint8_t OnFrameworkException(uint8_t kind, void* value, const std::type_info* type) {
  if (!IsReporterRunning() || !CallbackSlotFree()) return 1;
  if (kind == 0 && !ReportsExecuteOf(GetCurrentThreadId())) return 1;
  AdoptSynchronizedRaise(value);
  std::unique_ptr<TObject> made;
  TObject* object = ReportObjectOf(value, type, made);
  return ExceptionManager(object, ThrowAddressOf(value), kind, ReporterModuleHandle());
}

// The calling thread's stack from its caller up: where a thread was created or started.
std::vector<uint8_t> CopyCallerStack(uintptr_t from) {
  std::vector<uint8_t> copy;
  const uintptr_t top = GetThreadStackBounds().Top;
  if (from >= top) return copy;
  copy.resize(std::min<size_t>(top - from, kMaxStackScanBytes));
  if (!CopyMemorySafely(reinterpret_cast<const void*>(from), copy.data(), copy.size())) copy.clear();
  return copy;
}

// Creators' stacks are copied word by word: the return addresses that the purge of dead entries
// leaves below the stack pointer would show as frames in the copy of a later, deeper creator.
__attribute__((noinline)) void ClearStackBelow() {
  volatile uint8_t used[4096];
  for (volatile uint8_t& byte : used) byte = 0;
}

void* OnThreadCreate(TThread* threadObject) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!IsReporterRunning() || !registry || CreatingOwnThread()) return nullptr;
  auto entry = std::make_unique<TThreadEntry>();
  // Its class is asked only once it runs: the object is still being made now.
  entry->ThreadObject = threadObject;
  entry->CallerThreadId = GetCurrentThreadId();
  entry->CallerStackCopy = CopyCallerStack(CallerStackPosition());
  TThreadEntry* token = entry.get();
  // A thread that ended without passing the exit hook (one ended by the system directly, or one
  // of the parent's in a forked process) would otherwise stay in every report's thread list.
  registry->PurgeDead();
  ClearStackBelow();
  registry->BeginWrite();
  registry->Add(std::move(entry));
  registry->EndWrite();
  return token;
}

void OnThreadStart(void* token, uint32_t threadId) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!token || !registry) return;
  const TThreadStackBounds bounds = GetThreadStackBounds();
  std::unique_ptr<TThreadEntry> started;
  registry->BeginWrite();
  if (const int32_t index = registry->IndexOfEntry(static_cast<TThreadEntry*>(token)); index >= 0) {
    TThreadEntry& entry = registry->Items(index);
    entry.ThreadId = threadId;
    entry.StackTop = bounds.Top;
    entry.StackLimit = bounds.Limit;
    if (ForwardToMainModule()) started = std::make_unique<TThreadEntry>(entry);
  }
  registry->EndWrite();
  // A library's thread is the main module's to show as well; its id is known from here on.
  if (started) ForwardCreateThread(*started);
}

void OnThreadExit(void* token) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!token || !registry) return;
  registry->BeginWrite();
  registry->RemoveEntry(static_cast<TThreadEntry*>(token));
  registry->EndWrite();
  if (IsReporterRunning()) ForwardExitThread();
}

// A thread object created suspended came from where it is started, more than from where it
// was made: its entry takes the starting thread and its stack, and the object's class, which is
// whole here (it is being started, not made or destroyed).
void OnThreadResume(TThread* threadObject) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!IsReporterRunning() || !registry) return;
  std::vector<uint8_t> stack = CopyCallerStack(CallerStackPosition());
  std::unique_ptr<TThreadEntry> resumed;
  registry->BeginWrite();
  for (int32_t i = registry->Count() - 1; i >= 0; --i) {
    TThreadEntry& entry = registry->Items(i);
    if (entry.ThreadObject != threadObject) continue;
    entry.CallerThreadId = GetCurrentThreadId();
    entry.CallerStackCopy = std::move(stack);
    entry.ThreadClassName = threadObject->ClassName();
    if (ForwardToMainModule()) resumed = std::make_unique<TThreadEntry>(entry);
    break;
  }
  registry->EndWrite();
  // The object's thread came through the program's thread creation (the C++ library makes it),
  // so the program's registry has it, without the object: it learns of it here.
  if (!resumed && ForwardToMainModule()) {
    resumed = std::make_unique<TThreadEntry>();
    resumed->ThreadId = threadObject->ThreadID();
    resumed->ThreadObject = threadObject;
    resumed->ThreadClassName = threadObject->ClassName();
    resumed->CallerThreadId = GetCurrentThreadId();
    resumed->CallerStackCopy = std::move(stack);
  }
  if (resumed) ForwardResumeThread(*resumed);
}

// A thread object that frees itself is gone before its thread ends: its entry forgets it.
void OnThreadObjectFreed(TThread* threadObject) {
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  if (!registry) return;
  registry->BeginWrite();
  for (int32_t i = 0; i < registry->Count(); ++i)
    if (registry->Items(i).ThreadObject == threadObject) registry->Items(i).ThreadObject = nullptr;
  registry->EndWrite();
}

// In the exception thread, for a faulting thread that waits in its signal handler.
void ReportFaultOnExceptionThread(TFaultRecord& fault) {
  try {
    // Asked here, not in the signal handler: the exclusion list is under a lock. Unreported,
    // the fault still ends the process.
    if (IsReportingEnabled() && IsThreadNotExcluded(fault.ThreadId)) {
      const std::unique_ptr<TObject> object = FaultException(fault);
      const TExceptionRecord record = FaultExceptionRecord(fault);
      TExceptNotifyParams params;
      params.Context = &fault.Context;
      params.OsExceptionRecord = &record;
      params.StackBytes =
          std::make_shared<std::vector<uint8_t>>(fault.StackCopy, fault.StackCopy + fault.StackCopySize);
      params.ThreadId = fault.ThreadId;
      params.RaisingThreadRuns = false;
      params.EndsAfterReport = true;
      HandleReportedException(TCheckedObject(object.get()), fault.Context.Rip, false, 0, ReporterModuleHandle(), 0,
                              params);
    }
  } catch (...) {
    // the process ends by the signal in any case
  }
  // The process ends now: the report's folder goes with it, unless it still holds a file the
  // helper is to send and delete (the helper then removes it).
  RemoveReportTempFolder();
}

}  // namespace

TRuntimeHooks ReporterHooks() {
  TRuntimeHooks hooks;
  hooks.Throw = OnThrow;
  hooks.CatchEnd = OnCatchEnd;
  hooks.Uncaught = OnUncaught;
  hooks.FaultSignal = [](TFaultRecord& fault) {
    if (IsReporterRunning()) ReportFault(fault, ReportFaultOnExceptionThread);
  };
  hooks.ThreadCreate = OnThreadCreate;
  hooks.ThreadStart = OnThreadStart;
  hooks.ThreadExit = OnThreadExit;
  hooks.ThreadResume = OnThreadResume;
  hooks.ThreadObjectFreed = OnThreadObjectFreed;
  hooks.SynchronizedRaise = [](void* value, const std::type_info*, uint32_t reraisingThread) {
    if (!IsReporterRunning()) return;
    try {
      KeepSynchronizedRaise(value, reraisingThread);
    } catch (...) {
      // the exception goes back to its thread all the same
    }
  };
  hooks.FrameworkException = OnFrameworkException;
  return hooks;
}

TRuntimeHooks ApplicationHandlerHooks() {
  TRuntimeHooks hooks;
  hooks.FrameworkException = [](uint8_t kind, void* value, const std::type_info* type) -> uint8_t {
    return kind == 1 ? OnFrameworkException(kind, value, type) : 1;
  };
  return hooks;
}

// ---- Faults ----

namespace {

std::string Hex16(uintptr_t value) { return IntToHex(static_cast<int64_t>(value), 16); }

// A signal that another process sent: an application's own code (the customer bit) with the
// signal's number, for no Windows exception stands for it.
constexpr uint32_t kSentSignalCode = 0xE0000000;

bool SentByOtherProcess(const TFaultRecord& fault) {
  return fault.SentByProcess && fault.SenderProcessId != GetCurrentProcessId();
}

// The Windows code that stands for the fault.
uint32_t FaultCode(const TFaultRecord& fault) {
  if (SentByOtherProcess(fault)) return kSentSignalCode | static_cast<uint32_t>(fault.Signal);
  // The program's own abort(), raise() or kill() of itself raised nothing at an instruction.
  if (fault.SentByProcess) return fault.Signal == SIGNAL_ABRT ? 0x40000015 : kSentSignalCode | fault.Signal;
  switch (fault.Signal) {
    case SIGNAL_SEGV:
    case SIGNAL_BUS:
      return fault.StackOverflow ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
    case SIGNAL_FPE:
      switch (fault.Code) {
        case FPE_CODE_INTDIV:
          return 0xC0000094;
        case FPE_CODE_INTOVF:
          return 0xC0000095;
        case FPE_CODE_FLTDIV:
          return 0xC000008E;
        case FPE_CODE_FLTOVF:
          return 0xC0000091;
        case FPE_CODE_FLTUND:
          return 0xC0000093;
        case FPE_CODE_FLTRES:
          return 0xC000008F;
        case FPE_CODE_FLTSUB:
          return 0xC000008C;
        default:
          return 0xC0000090;
      }
    case SIGNAL_ILL:
      return fault.Code == ILL_CODE_PRVOPC || fault.Code == ILL_CODE_PRVREG ? 0xC0000096 : 0xC000001D;
    default:
      return 0x40000015;  // the code of an abnormal end the program asked for itself
  }
}

}  // namespace

TExceptionRecord FaultExceptionRecord(const TFaultRecord& fault) {
  TExceptionRecord record;
  record.ExceptionCode = FaultCode(fault);
  record.ExceptionAddress = fault.Context.Rip;
  record.NumberParameters = 4;
  // A sent signal names its sender where a fault names the access.
  record.ExceptionInformation[0] = fault.SentByProcess ? fault.SenderProcessId : fault.WriteAccess ? 1 : 0;
  record.ExceptionInformation[1] = fault.SentByProcess ? fault.SenderUserId : fault.Address;
  record.ExceptionInformation[2] = static_cast<uintptr_t>(fault.Signal);
  record.ExceptionInformation[3] = static_cast<uintptr_t>(fault.Code);
  return record;
}

std::string SentSignalText(const TFaultRecord& fault) {
  const std::string signal = "Signal " + std::to_string(fault.Signal);
  if (!SentByOtherProcess(fault)) return signal + " raised by the program itself";
  std::string text = signal + " sent by process " + std::to_string(fault.SenderProcessId);
  // The sender may have gone by now (a kill command ends at once): then its number alone.
  TZuroriZodProcessInfo sender;
  if (ReadProcessInfo(fault.SenderProcessId, sender)) text += " (" + ExtractFileName(sender.Name) + ")";
  return text;
}

std::unique_ptr<TObject> FaultException(const TFaultRecord& fault) {
  if ((FaultCode(fault) & 0xFFFFFF00) == kSentSignalCode)
    return std::make_unique<EExternalException>(SentSignalText(fault));
  return ExceptionOfRecord(FaultExceptionRecord(fault));
}

std::unique_ptr<TObject> ExceptionOfRecord(const TExceptionRecord& record) {
  const uint32_t code = record.ExceptionCode;
  if ((code & 0xFFFFFF00) == kSentSignalCode)
    return std::make_unique<EExternalException>("Signal " + std::to_string(code & 0xFF));
  switch (code) {
    case EXCEPTION_STACK_OVERFLOW:
      return std::make_unique<EStackOverflow>("Stack overflow");
    case EXCEPTION_ACCESS_VIOLATION: {
      const TZuroriZodModuleInfo* module = GetModuleInfoOfAddress(record.ExceptionAddress);
      return std::make_unique<EAccessViolation>("Access violation at address " + Hex16(record.ExceptionAddress) +
                                                " in module '" + (module ? ExtractFileName(module->Name) : "") + "'. " +
                                                (record.ExceptionInformation[0] == 1 ? "Write" : "Read") +
                                                " of address " + Hex16(record.ExceptionInformation[1]));
    }
    case 0xC0000094:
      return std::make_unique<EDivByZero>("Division by zero");
    case 0xC0000095:
      return std::make_unique<EIntOverflow>("Integer overflow");
    case 0xC000008E:
      return std::make_unique<EZeroDivide>("Floating point division by zero");
    case 0xC0000091:
      return std::make_unique<EOverflow>("Floating point overflow");
    case 0xC0000093:
      return std::make_unique<EUnderflow>("Floating point underflow");
    case 0xC000008C:
      return std::make_unique<ERangeError>("Range check error");
    case 0xC000008F:
    case 0xC0000090:
      return std::make_unique<EInvalidOp>("Invalid floating point operation");
    case 0xC0000096:
      return std::make_unique<EPrivilege>("Privileged instruction");
    case 0x40000015:
      return std::make_unique<EExternalException>("Abnormal program termination");
    default:
      return std::make_unique<EExternalException>("External exception " + IntToHex(code, 8));
  }
}

// ---- A fault that another module's copy mapped ----

namespace {

constexpr uint32_t kThreadNamingCode = 0x406D1388;

std::mutex& MappedObjectLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unique_ptr<TObject>& MappedObject() {
  static auto* object = new std::unique_ptr<TObject>;
  return *object;
}

}  // namespace

TObject* CallExceptObject(const TExceptionRecord* record, const TContext* context, bool process) {
  if (!record || !IsReadableMemory(record, sizeof(TExceptionRecord))) return nullptr;
  std::unique_ptr<TObject> object;
  try {
    object = ExceptionOfRecord(*record);
    TRaiseState& raise = ThreadRaiseState();
    if (!(record->ExceptionCode == kThreadNamingCode && record->NumberParameters == 4)) {
      raise.RaiseExceptionRecord = *record;
      if (context && IsReadableMemory(context, sizeof(TContext))) {
        raise.RaiseStackPointer = context->Rsp;
        raise.RaiseContext = *context;
        raise.RaiseContext.ContextFlags = CONTEXT_FULL;
      } else {
        raise.RaiseStackPointer = 0;
        raise.RaiseContext = TContext{};
      }
      // The main thread's faults reach the reporter through the application's handler.
      if (GetCurrentThreadId() == MainThreadID())
        SetCurrentException(object.get(), record->ExceptionAddress, false);
      else if (process)
        OnRaiseNotify(object.get(), record->ExceptionAddress, false);
      if (const auto call =
              reinterpret_cast<decltype(&ZuroriZod_CallExceptObject)>(MainModuleExport("ZuroriZod_CallExceptObject")))
        call(record, context, 0);
    }
  } catch (...) {
    // the fault goes on as it would without the reporter
  }
  std::lock_guard lock(MappedObjectLock());
  MappedObject() = std::move(object);
  return MappedObject().get();
}
