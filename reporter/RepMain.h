// The reporter's main unit: the capture of every exception the program is to report, up to the
// central handler and its report pipeline.
//
// The runtime's hook points (RuntimeHooks.h) bring each throw, the end of each catch, an
// uncaught exception, a fault signal, thread creation and the class library's caught
// exceptions here. A throw keeps the thrower's registers and a copy of its stack; the C++
// runtime decides whether a frame catches it, and one that nothing catches reaches
// HandleReportedException from the terminate handler while its frames still exist. Caught
// exceptions come through ExceptionManager (the application's handler, kind 1; a thread
// procedure, kind 0) or, when the options ask, at the end of their catch block. Faults and a
// frozen main thread are reported from the reporter's own threads. HandleReportedException
// hands each report to the exception thread, made at start-up, and waits; the pipeline picks
// the module's options, applies the filters, collects and resolves the call stacks, computes
// the bug id and runs the events. One report runs at a time, under the general lock.
//
// The unit also holds the module registry with the embedded data block, the address lookup
// that turns a code address into module, unit, class, procedure and line (through the module's
// debug data, another debug source or its exported symbols), the object and class-name tests,
// the exception filters, the thread registry, the freeze watchdog, the start-up and shut-down
// of the reporter and small text services of the report.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/Events.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/RuntimeHooks.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Threads.h"
#include "platform/user/Dialogs.h"
#include "platform/user/UserTypes.h"
#include "reporter/RepCore.h"
#include "reporter/RepDebug.h"

constexpr uint32_t kDataMagic = 0x100FAB10;
constexpr uint32_t kOldDataMagic = 0x000FAB10;
// The source extension of unit names.
inline const char* const kSourceExtension = ".cpp";

bool IsDataMagic(uint32_t value);
uintptr_t AddressFromModuleOffset(uintptr_t module, uint32_t offset);

// An exported function of a module, from its dynamic symbols.
struct TZuroriZodFunctionInfo {
  std::string Name;
  uintptr_t Address = 0;
  uint32_t Size = 0;  // bytes of code; 0 while not measured
};
// Sorted by address.
struct TZuroriZodFunctionsList {
  std::vector<TZuroriZodFunctionInfo> Items;
};

// One module known to the reporter.
struct TZuroriZodModuleInfo {
  uintptr_t Handle = 0;
  std::string Name;
  std::string Description;  // from the file's version data
  std::string Version;      // four dotted numbers; empty for none
  uint32_t Size = 0;        // of the file
  TZuroriZodFunctionsList ExportFunctions;
  uint8_t ModuleKind = 0;  // 0 undetermined, 1 program, 2 package, 3 other library
  double FileWriteTime = 0;
  uint16_t DataVersion = kOwnDataVersion;
  double CompileDate = 0;
  std::unique_ptr<TZuroriZodModuleOptions> Options;
  // In memory, or mapped from the module's file where the data is appended to it.
  std::unique_ptr<TCustomMemoryStream> DebugData;
  std::unique_ptr<TELDebugInfoSource> OtherDebugSource;
  std::string DataPassword;
  uint8_t PasswordValid = 1;
};

// A module record for a loaded module, with its options; its data block is not loaded yet.
std::unique_ptr<TZuroriZodModuleInfo> NewModuleInfo(uintptr_t handle);

// ---- Embedded data block ----
bool HasDataResource(uintptr_t module);
// The address of a hooked routine from the symbol table in the reporter's own data resource;
// 0 when it is not listed or there is no resource.
uintptr_t FindSymbolAddress(uint8_t symbolId);
// The same from a block in memory (the resource form), for the block of any module.
uintptr_t FindSymbolInBlock(const uint8_t* block, size_t size, uintptr_t module, uint8_t symbolId);
bool HasAppendedData(const std::string& moduleFileName);
bool HasReporterData(const TZuroriZodModuleInfo& module);
// The leak option byte of the reporter's own module's data block (the main program's, when the
// block says so); false when the module has no block of version 6000 or later.
bool ReadOwnLeakOptions(uint8_t& options);
// The stored version word, as stored (0 without data).
uint16_t GetReporterDataVersion(const TZuroriZodModuleInfo& module);
bool HasCompatibleReporterData(const TZuroriZodModuleInfo& module);
// Fills the record from the module's data block (resource first, then the file's tail).
bool LoadModuleData(TZuroriZodModuleInfo& module);
// The resource form of the block, as found in memory.
bool LoadModuleDebugData(TZuroriZodModuleInfo& module, const uint8_t* block, size_t size);
bool LoadAppendedData(TZuroriZodModuleInfo& module);
// Set while modules are registered without their debug data.
extern bool RegisteringWithoutDebugData;

// ---- Options shared between modules ----

// A named block of shared memory per module and process: a 32-bit total size, then the data.
struct TSharedBlock {
  TFileMapping Mapping;
  uint8_t* Data = nullptr;  // just behind the size
  size_t DataSize = 0;      // what may be read or written there
  std::string Name;
};
std::string SharedBlockName(uintptr_t module);
// A size of 0 opens a published block for reading; false when there is none.
bool CreateSharedBlock(uintptr_t module, size_t dataSize, TSharedBlock& block);
// Unmaps and closes; the publisher's own block is removed from the system as well.
void DeleteSharedBlock(TSharedBlock& block, bool publisher);
void PublishSharedOptions(const TZuroriZodModuleOptions& options);
void LoadSharedOptions(TZuroriZodModuleOptions& options);
// Drops this module's published block (at shut-down).
void DoneSharedOptions();

// Options that publish every change and reread the published block before use.
class TZuroriZodModuleOptionsEx : public TZuroriZodModuleOptions {
 public:
  CLASS_INFO(TZuroriZodModuleOptionsEx, TZuroriZodModuleOptions)
  using TZuroriZodModuleOptions::TZuroriZodModuleOptions;
  ~TZuroriZodModuleOptionsEx() override { BeginUpdate(); }
  // The reporter's own options also start and stop the freeze watchdog.
  void SetReporterActive(uint8_t value) override;
  void SetFreezeDetection(uint8_t value) override;
  void PublishShared() override { PublishSharedOptions(*this); }
  void ReloadShared() override { LoadSharedOptions(*this); }
};

// ---- Address lookup ----

struct TCallStackItem {
  uint8_t DetailLevel = 0;  // 0 nothing, 1 module, 2 procedure, 3 unit and procedure, 4 line
  TZuroriZodModuleInfo* Module = nullptr;
  uint32_t ThreadId = 0;
  uint8_t LiveStack = 0;
  uint8_t ExceptionItem = 0;
  uint8_t LeakItem = 0;
  std::string LeakTypeName;
  uint32_t LeakTotalSize = 0;
  uint32_t LeakCount = 0;
  uintptr_t Address = 0;
  std::string UnitName;
  std::string ClassName;
  std::string ProcedureName;
  uint32_t Line = 0;
  uint32_t LineOffset = 0;
  std::string ThreadName;
};

// The reporter's own source files: addresses in them are shown as module only.
const std::vector<std::string>& OwnUnitNames();
// Set while the reporter reports a failure of its own, so that its own units are named.
extern bool InternalFailureInProgress;

// The item's Module must be set; a damaged debug stream raises EReadError.
bool LookupInModuleDebugData(uintptr_t address, TCallStackItem& item);
bool LookupInOtherDebugSource(uintptr_t address, TCallStackItem& item);
void LookupAddressInfo(uintptr_t address, TZuroriZodModuleInfo* module, uint32_t threadId, TCallStackItem& item,
                       uint8_t exceptionItem, uint8_t liveStack);

// ---- Objects, class names and filters ----

// Stands for an exception of a foreign class system: its class name and its ancestors' names.
class TActiveXException : public Exception {
 public:
  CLASS_INFO(TActiveXException, Exception)
  TActiveXException(const std::string& message, std::string foreignClassName);
  std::string ForeignClassName;
  std::unique_ptr<TStringList> Parents;
};

bool IsPrintableShortString(const char* text, size_t maxLength);
bool IsValidClass(const TClassInfo* classInfo);
bool IsValidObject(const TObject* object);
std::string ClassNameOf(const TObject* object);
bool InheritsFromClassName(const TClassInfo* classInfo, const std::string& name);
bool InheritsFromClassNameUnchecked(const TClassInfo* classInfo, const std::string& name);
bool ObjectInheritsFromName(const TObject* object, const std::string& name);
bool ObjectInheritsFromNameUnchecked(const TObject* object, const std::string& name);
bool InheritsFromClass(const TObject* object, const TClassInfo* classInfo);
bool InheritsFromAnyClass(const TObject* object, const std::vector<const TClassInfo*>& classes);
bool IsReportableObject(const TObject* object);
bool ParentsListContains(const std::string& name, const TStrings& list);
bool FilterMatches(const TObject* object, const TZuroriZodExceptionFilter& filter, bool handled);
// The index of the first enabled filter that matches, -1 when none does.
int32_t MatchFilter(const TObject* object, const TZuroriZodModuleOptions& options, bool handled);

// ---- Report texts ----
// "1 hour, 30 minutes, 0 second" for a span given in days.
std::string FormatElapsedTime(double span);
std::string PluralUnit(const std::string& unitName, int64_t value);

// ---- Module registry, lists and options access ----

// The loaded modules known to the reporter. A record dropped from the list stays alive until the
// list goes, because the call stacks of earlier reports still point at it.
class TZuroriZodModulesList {
 public:
  int32_t Count() const;
  TZuroriZodModuleInfo* Items(int32_t index) const;
  TZuroriZodModuleInfo* Add(std::unique_ptr<TZuroriZodModuleInfo> info);
  void Delete(int32_t index);
  void Clear();
  TZuroriZodModuleInfo* Find(uintptr_t handle) const;

 private:
  mutable std::recursive_mutex FLock;
  std::vector<std::unique_ptr<TZuroriZodModuleInfo>> FItems, FRetired;
};

// Call-stack items in the order found; the list owns them, not their modules.
class TZuroriZodStackList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCallStackItem& Items(int32_t index) const { return *FItems.at(static_cast<size_t>(index)); }
  void Add(std::unique_ptr<TCallStackItem> item) { FItems.push_back(std::move(item)); }
  void Delete(int32_t index) { FItems.erase(FItems.begin() + index); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TCallStackItem>> FItems;
};

struct TZuroriZodProcessInfo {
  uint32_t ProcessId = 0;
  std::string Name, Description, Version;
  int32_t Priority = 0;
  uint64_t Memory = 0;
  int32_t ThreadCount = 0;
};
using TZuroriZodProcessesList = std::vector<TZuroriZodProcessInfo>;

// The registry; null before start-up and after shut-down.
TZuroriZodModulesList* ModulesRegistry();
TZuroriZodProcessesList* ProcessesRegistry();
// A record with the module's name, version data, size, kind and exported functions; with full,
// its data block (or another debug source) too. The record is appended to the registry.
TZuroriZodModuleInfo* AddModuleInfo(uintptr_t handle, const std::string& fileName, bool full);
bool RegisterModule(uintptr_t handle);
// The registry's record of the module, registered on first use; null for no handle.
TZuroriZodModuleInfo* GetModuleInfo(uintptr_t handle);
TZuroriZodModuleInfo* GetModuleInfoOfAddress(uintptr_t address);
// The load address (handle) of the module holding the address, 0 for none.
uintptr_t ModuleOfAddress(uintptr_t address);
// False for the program itself, true for any shared library.
bool IsDllModule(uintptr_t handle);
// 1 the program, 3 a shared library (this system has no packages), 0 unreadable headers.
uint8_t GetModuleKind(uintptr_t handle);
// The character set number of the system's ANSI code page (0 for the ANSI set).
int32_t GetDefaultCharset();
// Drops the records of modules whose file changed since they were registered.
void RefreshModuleInfo();
// Registers every loaded module in full (export tables, debug data) and makes one lookup in the
// program's own debug data, so that a report only looks up. Ends early, between two modules,
// once `interrupted` answers true (a report that waits registers what it needs itself).
void PrepareModuleRecords(const std::function<bool()>& interrupted = {});

// A read-only stream over memory it does not own (a loaded module, a resource).
class THModuleStream : public TCustomMemoryStream {
 public:
  CLASS_INFO(THModuleStream, TCustomMemoryStream)
  THModuleStream(const void* memory, int64_t size) { SetPointer(memory, size); }
  ~THModuleStream() override { SetPointer(nullptr, 0); }
  int32_t Write(const void*, int32_t) override { return 0; }
  // Reads only when all count bytes at the position can be read.
  bool ReadChecked(void* buffer, int32_t count);
};

// The options of the reporter's own module; raises EAssertionFailed before start-up.
TZuroriZodModuleOptions& CurrentZuroriZodOptions();
// The options in force for the report in progress (or the last one).
TZuroriZodModuleOptions& ReportOptions();
// Detail levels of the call stack to show.
uint8_t ShownDetailLevels(const TZuroriZodModuleOptions& options);
bool IsReporterRunning();
bool IsReportingEnabled();
void SetReportingEnabled(bool enabled);
bool IsThreadNotExcluded(uint32_t threadId);
// 1 terminate, 2 restart, after the report; false when the reporter does not run.
bool RequestCloseAction(uint8_t action);

// ---- Exported functions and their names ----

// The module's exported functions, from its dynamic symbol table; false when none were read.
bool LoadExportTable(uintptr_t handle, TZuroriZodFunctionsList& list);
// The same from an ELF image in memory loaded at handle (the image's first byte).
bool LoadExportTableFromImage(const uint8_t* image, size_t size, uintptr_t handle, TZuroriZodFunctionsList& list);
// The exported function containing the address.
bool FindExportByAddress(uintptr_t address, TZuroriZodModuleInfo& module, int32_t& index);
// Class and procedure from a symbol name (a C++ name is demangled first).
void ParseExportName(const std::string& name, TCallStackItem& item);
// The lookup for a single address; a module without any debug source gets one on demand.
void ResolveAddress(uintptr_t address, TCallStackItem& item);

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
  uint8_t SuspendedByReporter = 0;
  std::atomic<uint8_t> InRaiseHook{0};
  void* ThrownObject = nullptr;  // the value of this thread's last throw, as the runtime holds it
  const std::type_info* ThrownType = nullptr;
};
TRaiseState& ThreadRaiseState();

// The object a thrown value stands for: the value itself when it is a TObject, else a
// TActiveXException naming its type, its bases and its text, made into `made`.
TObject* ReportObjectOf(void* object, const std::type_info* type, std::unique_ptr<TObject>& made);
void SetCurrentException(TObject* object, uintptr_t address, bool isLanguageRaise);
// The common raise processing: errno kept, the current exception recorded, the stack copied.
// A foreign value (no TObject) is processed as a reportable one.
void OnRaiseNotify(TObject* object, uintptr_t address, bool isLanguageRaise, bool foreignValue = false);
bool IsLanguageException(const TObject* object);
TObject* RecordedException();
uintptr_t RecordedAddress();
TObject* LastRecordedException();
uintptr_t LastRecordedAddress();

// The copy of the raising stack of the most recent throw of any thread.
struct TStackCopy {
  uint32_t ThreadId = 0;
  uintptr_t RaiseAddress = 0;
  std::vector<uint8_t> Bytes;
};
// A copy of the current copy, when it belongs to that thread and address; null otherwise.
std::shared_ptr<std::vector<uint8_t>> TakeStackCopy(uint32_t threadId, uintptr_t raiseAddress);

// ---- Hook points and locks ----

// The reporter's handlers of the runtime's hook points, installed at start-up.
TRuntimeHooks ReporterHooks();
// Held by the raising thread for a whole report, so that reports run one after another.
std::recursive_mutex& GeneralLock();
// The exception thread and the freeze watchdog: never registered, frozen or reported from.
enum TReporterThread { rtException, rtWatchdog };
void SetReporterThread(TReporterThread which, uint32_t threadId);
bool IsReporterThread(uint32_t threadId);
bool IsWatchdogThread(uint32_t threadId);
// The one exception thread, made at start-up, and its end at shut-down.
void StartExceptionThread();
void StopExceptionThread();
// Set on a thread while it creates one of the reporter's own threads.
void SetCreatingOwnThread(bool creating);
// The report of a fault, made in the exception thread from the faulting thread's record; the
// faulting thread waits for it in its signal handler.
void ReportFault(TFaultRecord& fault);
// While the report of a fault waits for the user (in the helper), the faulting thread is told
// to wait on; it gives up after a while without word.
void KeepFaultHandlerWaiting();
// The exception object a fault signal stands for. A signal another process sent is an
// EExternalException "Signal N sent by process P (name)", not a fault at an address.
std::unique_ptr<TObject> FaultException(const TFaultRecord& fault);
std::string SentSignalText(const TFaultRecord& fault);
TExceptionRecord FaultExceptionRecord(const TFaultRecord& fault);

// ---- Object records ----

void RecordLastReported(const TObject* object, uintptr_t address);
size_t InstanceSizeOf(const TObject* object);
// An exception kept for later use: the object lives as long as the record holds it.
struct TClonedException {
  std::exception_ptr Kept;
  const TObject* Object = nullptr;
};
// Keeps the exception the calling thread handles, when object is it; an empty record otherwise.
TClonedException CloneObjectMemory(const TObject* object);
void FreeClonedException(TClonedException& clone);

// ---- Central handler, exception manager and pipeline ----

// 1 when the class library's own handling is to run after the reporter, 0 when the reporter
// has dealt with the exception. Kind 0: a thread, or a handled exception; 1: the application's
// handler. Handler information 0 none, 1 a safecall handler, 2 a thread procedure's catch-all.
uint8_t HandleReportedException(TObject* object, uintptr_t address, bool isLanguageRaise, uint8_t kind,
                                uintptr_t module, uint8_t handlerInfo, TExceptNotifyParams params);
uint8_t ExceptionManager(TObject* object, uintptr_t address, uint8_t kind, uintptr_t module);
uint8_t RunReportPipeline(TObject* object, uintptr_t address, bool isLanguageRaise, uint8_t handlerInfo,
                          uintptr_t module, uint8_t kind, TExceptNotifyParams& params);
void ClearCurrentException();
// Exceptions handled by ordinary catch blocks, reported once per class and address per thread.
bool IsNewHandledException(const TObject* object, uintptr_t address);
void TagSafeCallException(TObject* object);
bool IsIgnoredSafeCallException(const TObject* object);
std::string GetFocusedControlClass();
std::string GetFocusedControlText();
void SetReportEnvironmentVariables();
bool ReportIsToBeSent();
void SetFilterMessage(const std::string& text);
std::string GetReportMessage();

// The report in progress (or the last one).
struct TReportState {
  TZuroriZodExceptionRecord CurrentExceptionRecord;
  std::atomic<TZuroriZodExceptionRecord*> ActiveExceptionRecord{nullptr};
  std::unique_ptr<TZuroriZodStackList> CurrentCallStack;
  std::string BugReportText, ExceptionId, LastMessageText, FilterMessageText;
  std::atomic<int32_t> PipelineStep{0};
  std::atomic<int32_t> ReportsInProgress{0};
  double ReportStartTime = 0;
  TObject* ReportedObject = nullptr;
  uintptr_t LastReportedRaiseAddress = 0;
  uint32_t ReportThreadId = 0;
  int32_t ReportCount = 0;
  uint8_t DialogKindInUse = 0, FilterChoseDialog = 0;
  uint8_t ReporterHandles = 0, ActionAllowed = 0, SendChosen = 0, AttachScreenshotChosen = 0;
  uint8_t CopyToClipboardChosen = 0, ReportDialogCancelled = 0, DialogReshown = 0;
  std::atomic<uint8_t> PostActionRequested{0};
  std::atomic<uint8_t> ReportRunsInline{0};
  std::atomic<uint8_t> DialogPainted{0};
  uint8_t RetryAction = 0, CloseDialogChosen = 0;
  // The raising thread of a main-thread report cannot run code (a fault, a frozen main
  // thread): the window system has no thread to run it, and the reporter's helper shows the
  // report's windows.
  uint8_t NoWindowSystem = 0;
  std::string RequestedPassword;
  std::unique_ptr<TStringList> RepeatedErrorTimes, CustomDataList, AttachedFilesList, CustomWebFieldsList;
  // The texts of the last report, replaced by each BuildBugReportText: the header sections,
  // the tables, the assembler and CPU sections, and the introduction put in front of a report
  // written as plain output. BugReportText and BugReportTextCopy start equal; later steps
  // (custom sections, the user's e-mail address, the whole log for sending) edit them.
  std::string ReportIntroText, ReportHeaderText, ReportSectionText, ReportAssemblerTitle, ReportAssemblerText,
      ReportCpuText, BugReportTextCopy;
  // What the report says of the raise: the e-mail address the user gave, the focused control,
  // and the stack position at the raise (0 when unknown).
  std::string UserEmailText, FocusClassText, FocusText;
  uintptr_t RaiseStackPointer = 0;
  // Set by the log's duplicate check: the report is in the log already (not stored, not sent).
  uint8_t AlreadyLogged = 0;
};
TReportState& Report();

// The bug id's texts: the program's file name, the module of the exception address, and the
// exception's class name (the foreign type's name for a TActiveXException).
std::string ApplicationNameText();
std::string ExceptionModuleText(uintptr_t address);
std::string ExceptionTypeText(const TObject* object);
// The four upper-case hexadecimal digits of the CRC-16 of the texts and the line items of the
// first thread of the call stack.
std::string ComputeBugId(const std::string& texts, const TZuroriZodStackList& stack);
// Every character other than CR, LF and 32..255 becomes a blank.
std::string PrintableText(const std::string& text);

// ---- Bug report text ----

// The header items of the report, in key order (1.1 .. 7.6).
constexpr int32_t kHeaderItemCount = 47;
struct THeaderItemDef {
  int32_t Section;    // 1 .. 7
  int32_t LabelText;  // index of the label among the texts
  int32_t MaskBit;    // the bit of ReportFieldMask that shows it
};
const std::array<THeaderItemDef, kHeaderItemCount>& HeaderItems();
// The row of a key such as "2.7" in HeaderItems(), -1 when there is none.
int32_t HeaderItemRow(const std::string& key);

// What a call-stack group header says of its thread.
struct TReportThreadFacts {
  bool Registered = false;
  int32_t Priority = 0;
  std::string ClassName;  // of a valid thread object, else empty
  bool MainThread = false;
};
// The facts of a thread of the report: the ones the report was given (the helper has no
// thread registry of the reporting program), else the thread registry's.
TReportThreadFacts ReportThreadFacts(uint32_t threadId);
struct TGivenThreadFacts {
  uint32_t ThreadId = 0;
  TReportThreadFacts Facts;
};
std::vector<TGivenThreadFacts>& GivenThreadFacts();

// Everything the report text is made of; BuildBugReportText gathers it from the reporter.
struct TReportInput {
  const TZuroriZodModuleOptions* Options = nullptr;
  std::array<std::string, kHeaderItemCount> Values;
  bool ShowActiveControls = true;  // neither a web nor a console program
  const TZuroriZodStackList* Stack = nullptr;
  std::function<TReportThreadFacts(uint32_t threadId)> ThreadFacts;
  std::vector<const TZuroriZodModuleInfo*> Modules;
  const TZuroriZodProcessesList* Processes = nullptr;
  const TContext* Context = nullptr;  // null: no registers were saved
  uintptr_t ExceptionAddress = 0;
  uintptr_t StackPointer = 0;  // at the raise
  // Copies count bytes; false (nothing copied) when they are not all readable.
  std::function<bool(uintptr_t address, void* out, size_t count)> ReadMemory;
  // The assembler section's body and title for the exception address.
  std::function<std::string(uintptr_t address, std::string& title)> AssemblerSection;
};

struct TBugReportTexts {
  std::string Intro, Header, Sections, AssemblerTitle, AssemblerText, Cpu, Text;
};

TBugReportTexts ComposeBugReport(const TReportInput& input);
// Builds the report of the exception in progress into Report()'s texts.
void BuildBugReportText();
TReportInput GatherReportInput();
// Title + ":" CR LF, a line of "-" one longer than Title, CR LF CR LF.
std::string SectionTitle(const std::string& title);
// Writes "|" cell "|" cell ... "|" CR LF at position into a blank-filled buffer; a cell is cut
// at its width.
void AppendTableRow(std::string& buffer, size_t& position, const std::vector<std::string>& cells,
                    const std::vector<size_t>& widths);
// The header line of a call-stack group: a thread's or a leak's. The report passes star true,
// the dialog's call-stack page false.
std::string StackGroupHeader(const TCallStackItem& item, bool star);
std::string StackGroupHeaderText(const TCallStackItem& item, bool star, const TZuroriZodModuleOptions& options,
                                 const TReportThreadFacts& facts);
// "215[3]"; empty for line 0.
std::string LineCellText(const TCallStackItem& item);
std::string ReportDateText(double dateTime);
std::string DisplayPathText(const std::string& fileName);
std::string PriorityClassText(int32_t value);
std::string ThreadCountText(int32_t count);
// The CPU section: registers, the stack beside a dump of the code at the exception address.
std::string CpuSectionText(const TReportInput& input);
// Unit (without extension), class and procedure joined with ".".
std::string QualifiedProcName(const TCallStackItem& item);
// Where the assembler section reads code and learns what addresses are.
struct TAssemblerSource {
  // Copies count bytes at the address; false when any of them cannot be read.
  std::function<bool(uintptr_t address, void* out, size_t count)> Read;
  // Names a code address (module, unit, class, procedure, line).
  std::function<void(uintptr_t address, TCallStackItem& item)> Resolve;
  // The class name of a valid object at the address; empty when there is none.
  std::function<std::string(uintptr_t address)> ObjectClassName;
  // The target of an import jump at the address; the address itself for any other code.
  std::function<uintptr_t(uintptr_t address)> FollowJump;
};
// This process's memory, modules and objects.
const TAssemblerSource& ProcessAssemblerSource();
// The assembler section's body around the exception address (each line followed by CR LF), and
// its title block; empty (and the title untouched) when the address cannot be read.
std::string BuildAssemblerSection(uintptr_t exceptionAddress, std::string& title);
std::string BuildAssemblerSection(uintptr_t exceptionAddress, const TAssemblerSource& source, std::string& title);
// The log of the report's options, with its variables expanded.
std::string ReportLogFileName();
// With LogFlags bit 0: marks the report as already logged when the log holds one of the same ID
// raised at the same place; with count, that report's Count goes up by one.
void CheckDuplicateInLog(bool count);
// Stores the report in the log (once, however often the error event asks to retry), with the
// action events 2 (may refuse the writing) and 3 around it and the error event 3 on failure.
void SaveLogFile();
// Custom sections behind the header, numbered headerNumber + 1, in every copy of the report.
void InsertCustomText(int32_t headerNumber, const std::string& title, const std::string& text);
void InsertCustomFields(int32_t headerNumber, const std::string& title, const TStrings* list);

// ---- System facts of the report; each never raises and gives empty when it cannot tell ----

// "Tue, 7 Dec 2010 17:58:31 +0100", with the offset that applies on that date.
std::string Rfc822DateText(double dateTime);
// Every part of a dotted address with three digits; "000.000.000.000" for none.
std::string IpAddressText(const std::string& address);
std::string SizeInKbText(uint64_t bytes);
// "6.0.20" gives "6.0.x".
std::string VersionPrefixText(const std::string& version);
// The priority class value of a process's nice value and scheduling policy.
int32_t PriorityClassOf(int32_t nice, int32_t policy);
// Reporter data of versions 6000 .. 6100 can work with ours.
bool SameReporterGeneration(uint16_t version);
bool DebuggerAttached();
std::string AccessViolationText(uintptr_t address, bool write, uintptr_t target);
std::string ExceptionMessageText(const TObject* object, const TExceptionRecord* record);
std::string MainModuleVersionText();
std::string CommandLineParameters();
std::string CompilationDateText();
std::string LogonUserText();
std::string RegisteredOwnerText();
// One line per permitted capability, " - ON" when it is in effect.
std::string PrivilegesText();
std::string ForegroundClassText();
std::string ForegroundCaptionText();
std::string TotalMemoryText();
std::string FreeMemoryText();
std::string TotalDiskText();
std::string FreeDiskText();
std::string SystemUpTimeText();
std::string ProcessorText();
std::string DisplayModeText();
std::string DisplayDpiText();
std::string VideoCardText();
std::string PrinterText();
std::string OsTypeText();
std::string OsBuildText();
std::string ServicePackText();
std::string SystemLanguageText();
std::string CharsetText();
// IP addresses, masks, gateways, first and second name servers, DHCP states.
std::array<std::string, 6> NetworkTexts();
std::array<std::string, kHeaderItemCount> GatherHeaderValues();
// Registers the loaded modules not yet known (without their debug data) and the processes.
void RefreshModuleList();
void RefreshProcessList();
// One process's record from its /proc folder; false when it is gone.
bool ReadProcessInfo(uint32_t processId, TZuroriZodProcessInfo& info);
// The nice value of a thread of this process (0 when it cannot be read).
int32_t ThreadNiceValue(uint32_t threadId);

// ---- Screenshot picture ----

// A picture as 0x00RRGGBB pixels, rows from the top.
struct TRgbImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
// At most 256 colours chosen by an octree of the picture's colours; count of them set, the rest black.
std::array<uint32_t, 256> QuantizedPalette(const TRgbImage& image, int32_t& count);
// The index of each pixel's nearest palette colour; the lowest index on ties.
std::vector<uint8_t> MapToPalette(const TRgbImage& image, const std::array<uint32_t, 256>& palette);
// The picture as an 8-bit palette PNG; its compressed data in IDAT chunks of chunkSize bytes,
// the last shorter. False for an empty picture.
bool WriteScreenshotPng(const TRgbImage& image, std::string& out, size_t chunkSize = 0x3FFFF);
// The union of the rectangles of this process's visible top-level windows; (-1, -1, -1, -1) and
// false when there is none.
bool ProcessWindowsRect(RECT& rect);
// Widens the rectangle to the whole monitors of its top-left and bottom-right pixels.
bool ScreenshotMonitorRect(RECT& rect);
// Where the report's picture is read: the window whose DC is read, the area in screen
// coordinates and the point of that DC where the area starts.
struct TScreenshotSource {
  HWND Window = nullptr;
  RECT Area{};
  POINT Origin{};
};
// With SendFlags bit 5 the foreground window alone (the whole screen when there is none);
// otherwise the screen over the monitors that this process's windows are on (the whole screen
// when it has none).
TScreenshotSource ScreenshotSource(uint16_t sendFlags);
// The source's area as its DC shows it (the desktop's shows other programs' windows where the
// window system lets the screen be read), the focused control framed in red two pixels wide and
// the cursor drawn in 32 x 32, its hot spot at cursorAt.
TRgbImage CaptureScreenshot(const TScreenshotSource& source, HWND focused, HCURSOR cursor, POINT cursorAt);
// Notes the focused control and the cursor when the error happens, for the picture.
void RememberScreenshotFocus(HWND focused, HCURSOR cursor);
// The picture of the report, taken before any dialog covers the windows.
void TakeScreenshot();
// Writes the picture as a new file of the user's alone; false (no file) on any failure.
bool SaveScreenshotFile(const std::string& fileName);
void ReleaseScreenshot();
// A folder of this process's own in the temporary folder for the report's files (0700, made
// where no other user could have made it first), with its trailing separator; empty when it
// cannot be made. Two programs reporting at once thus never share a file.
std::string ReportTempFolder();
// "Screenshot.png" there when the options attach a screenshot (SendFlags bit 4), else empty.
std::string ScreenshotFileName();

// ---- Events ----

// One handler per event; a component of the program registers a set in ZuroriZodList(), and
// one global set runs after them.
struct TZuroriZodEvents {
  TEvent<void(TZuroriZodExceptionRecord*record, bool&handled)> ExceptionNotify, HandledExceptionNotify;
  TEvent<void(TZuroriZodExceptionRecord* record, int32_t action, bool& execute)> ExceptionActionNotify;
  TEvent<void(TZuroriZodExceptionRecord* record, int32_t action, bool& retry)> ExceptionErrorNotify;
  TEvent<void(TZuroriZodExceptionRecord* record, std::string& password)> PasswordRequest;
  TEvent<void(TZuroriZodExceptionRecord*record, TStrings&list)> CustomDataRequest, AttachedFilesRequest,
      CustomWebFieldsRequest;
  TEvent<void(TZuroriZodExceptionRecord* record, bool& closeDialog)> CustomButtonClick;
};
std::vector<TZuroriZodEvents*>& ZuroriZodList();
TZuroriZodEvents& GlobalEvents();

// Runs the callback in the thread that raised the exception of the active report, waiting
// until it has run; in the calling thread when no report is active, when it is that thread, or
// when that thread cannot run code. Exceptions of the callback are swallowed.
void RunInRaisingThread(const std::function<void()>& callback);
bool CallbackSlotFree();
// Runs the pending callback, if any; the raising thread calls it while it waits.
void RunPendingCallback();
extern std::atomic<uint8_t> CallbacksSuppressed;
// The events, in the raising thread: the components' handlers last-registered first, then the
// global one.
void DispatchExceptionNotify(bool handledException);
void DispatchActionNotify(int32_t action, bool& execute);
void DispatchErrorNotify(int32_t action, bool& retry);
void DispatchCustomDataRequest();
void DispatchAttachedFilesRequest();
void DispatchCustomWebFieldsRequest();
void DispatchPasswordRequest();
// The dialogs' custom button: its handlers run in the raising thread, with the report shown;
// true when one of them asks the dialog to close.
bool DispatchCustomButtonClick();

// ---- Thread registry ----

struct TThreadEntry {
  uint32_t ThreadId = 0;
  uint32_t CallerThreadId = 0;  // the thread that created this one
  int32_t Priority = static_cast<int32_t>(0x80000000);
  TThread* ThreadObject = nullptr;  // null: this system knows no thread object for it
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
  void BeginRead() { FLock.BeginRead(); }
  void EndRead() { FLock.EndRead(); }
  void BeginWrite() { FLock.BeginWrite(); }
  void EndWrite() { FLock.EndWrite(); }
  bool IsSnapshot() const { return FSnapshot; }

 private:
  std::vector<std::unique_ptr<TThreadEntry>> FItems;
  TMultiReadExclusiveWriteSynchronizer FLock;
  bool FSnapshot = false;
};
TZuroriZodThreadsList* ThreadsRegistry();

// ---- Freeze watchdog ----

// The watchdog's view of time and of the main window, so that tests can drive it.
class TFreezeProbe {
 public:
  virtual ~TFreezeProbe() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Ends a SleepMs under way, and any later one, at once: the watchdog is stopping.
  virtual void Wake() {}
  // True when the main window answered within timeoutMs; false also when there is none yet.
  virtual bool MainWindowAnswers(uint32_t timeoutMs, bool& windowFound) = 0;
  // Reports the frozen main thread.
  virtual void ReportFreeze() = 0;
};

// Decides from the answers whether the main thread froze: after seconds of silence counted
// from the last answer, and never while a report is in progress or with seconds of 0 or less.
class TFreezeDetector {
 public:
  explicit TFreezeDetector(int32_t seconds) : FLimitMs(seconds > 0 ? int64_t(seconds) * 1000 : -1) {}
  // One probe's outcome at the given time; true when the freeze is to be reported now (the
  // silence then counts afresh).
  bool Feed(bool answered, bool reportActive, uint64_t nowMs);

 private:
  int64_t FLimitMs;
  uint64_t FLastAnswerMs = 0;
  bool FStarted = false;
};

class TFreezeThread : public TThread {
 public:
  CLASS_INFO(TFreezeThread, TThread)
  // The watchdog owns the probe.
  explicit TFreezeThread(std::unique_ptr<TFreezeProbe> probe);
  // Terminates the watchdog and cuts its pause short; WaitFor then returns at once.
  void Stop();

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TFreezeProbe> FProbe;
};

void StartFreezeWatchdog();
void StopFreezeWatchdog();
bool FreezeWatchdogRunning();
// Parks the main thread, copies its registers and stack, resumes it and reports an
// EFrozenApplication at its instruction.
void ReportFrozenMainThread();
// The process's first visible top-level window that is no tool window and has no owner.
HWND FindMainWindowOfProcess(uint32_t processId);

// Whether the main window answers a message within the time.
bool MainWindowAnswers(uint32_t timeoutMs);

// ---- Internal errors and the memory reserve ----

enum TZuroriZodErrorCode {
  eeNone,
  eeShowError,
  eeLogError,
  eeEmailMAPIError,
  eeEmailShellError,
  eeEmailSMTPError,
  eeWebHTTPError,
  eeWebHTTPSError,
  eeWebFTPError,
  eeWebTrakerError
};
void SetLastReporterError(TZuroriZodErrorCode code, const std::string& message);
void ClearLastReporterError();
TZuroriZodErrorCode LastReporterErrorCode();
std::string LastReporterErrorMessage();
void ReportStepFailure(TZuroriZodErrorCode code, const std::string& section);
// The reporter's own failure in a guarded section or a pipeline step.
void ReportInternalFailure(const std::string& section);
void ReserveOutOfMemoryBlock();
void ReleaseOutOfMemoryBlock();
bool OutOfMemoryBlockReserved();
// "$address - [module] file - unit - class - procedure - line[offset]", addresses in 16 digits.
std::string AddressLineText(uintptr_t address);
// The calling thread's call stack from its last throw (from here inside the development
// environment), one line per item: "NN $address - [module] file" and, for an item with a line,
// " - unit - class - procedure - line[offset]"; each line after the first indented by 12 blanks.
std::string InternalCallStackText();

// ---- Start-up and shut-down ----

// The program's first and last calls: the reporter starts before anything else can raise and
// stops after the last finalization.
void InitializeReporterMainUnit();
void FinalizeReporterMainUnit();
// The folder current at start-up; a restart runs there.
std::string StartupFolder();
double ProcessStartTime();
uintptr_t MainThreadStackTop();
// The helper's report state: the registries and lists a report's windows and delivery read,
// without hooks, threads or the program's own module.
void StartReporterForHelper();

// ---- Leak report ----

// Connects the reporter to the leak tracker (its six callbacks); start-up does it when the
// tracker is on.
void RegisterLeakCallbacks();
// The message of the leak report's EMemoryLeak: the leaks' total size and their number.
std::string LeakReportMessage(const TZuroriZodModuleOptions& options, uint32_t size, uint32_t count);
// The reporter again, as far as a report needs it, after its shut-down (the leak report runs
// then), and its end afterwards.
void RestartReporterForLeaks();
void StopReporterAfterLeaks();

// ---- Call-stack collection ----

using TDetailLevels = uint8_t;  // bit n: detail level n is kept
constexpr TDetailLevels kAllDetailLevels = 0x1F;
constexpr uint32_t kMaxStackScanBytes = 102400;
constexpr int32_t kMaxStackItems = 1024;

struct TStackScan {
  uintptr_t Address = 0;  // the exception address, the first item; 0 for none
  uintptr_t StackStart = 0, StackTop = 0;
  uint32_t ThreadId = 0;
  uint8_t LiveStack = 1;
  uint8_t FollowCalls = 1;
  int32_t FirstIndex = -1, MaxCount = -1;
  TDetailLevels Kinds = kAllDetailLevels;
};
// Appends the return addresses found on the stack, resolved, then prunes what it appended.
// The start of the call instruction that returns to v, from the 8 bytes before v (before[8 - k]
// is the byte at v - k): the x86-64 call forms; 0 when none of them ends at v.
uintptr_t CallSiteOfReturnAddress(uintptr_t v, const uint8_t before[8]);
void ScanStackForReturnAddresses(TZuroriZodStackList& list, const TStackScan& scan);
std::unique_ptr<TZuroriZodStackList> BuildCallStack(const TStackScan& scan);
void PruneStackItems(TZuroriZodStackList& list, int32_t startIndex);

// ---- Utilities ----

std::string OwnModuleFileName();
bool IsModuleFileKnown(uintptr_t module);
std::string GetCommandLineText();
std::string GetTempFolder();
std::string IfElseText(bool flag, const std::string& a, const std::string& b);
std::string IfText(bool flag, const std::string& text);
std::string CollapseControlChars(const std::string& text);
std::string FillToWidth(const std::string& text, size_t width);
uintptr_t StackTopOfThread();
uintptr_t StackLimitOfThread();
void CopyTextToClipboard(const std::string& text);
// Restarts the program in StartupFolder() when asked, else ends it with exit code 1.
[[noreturn]] void RestartOrTerminate(bool restart);

// ---- Delivery: progress feedback ----

// The progress window of a delivery is the dialogs' send-progress window
// (ReporterDialogs().SendDialogWindow, null when none is shown): item 100 the status line, item
// 101 the bar. The routines below do nothing without it; from a send thread they reach it only
// by sending it messages.
extern std::atomic<int32_t> SendProgressPosition;
constexpr int kSendStatusItem = 100;
constexpr int kSendProgressItem = 101;
void PumpMessages();
void SetSendStatus(const std::string& text);
void SetSendStatusText(const std::string& text);
// The bar only moves forward; 0 starts it afresh.
void SetSendProgress(int32_t position);
void AddSendProgress(int32_t step);
void CloseSendProgress();
void SocketSentProgress(int32_t sent, int32_t total);
void HttpSendProgress(int32_t stage, int32_t total, int32_t done);
// One of the reporter's texts of the options in force.
std::string SendText(int32_t index);

// ---- Delivery: e-mail ----

constexpr const char* kMimeBoundary = "=_xcjvnxkbhvfkxzhfdbvzldjhfv";
std::string MailtoEncode(const std::string& text);
// The file in Base64, lines of 80 characters each ended by CR LF but the last.
std::string EncodeAttachment(const std::string& file);
std::string MimeAttachmentPart(const std::string& file);
std::string MimeAttachments(const TStrings& list, const TStrings* extraNames);
// A header word: the text itself when it is printable ASCII, else an RFC 2047 UTF-8 word.
std::string MailHeaderWord(const std::string& text);
// "From:" text: a sender with its own display name or angle brackets stands as it is; a bare
// address gets the owner's name in double quotes.
std::string SmtpFromText(const std::string& sender, const std::string& ownerName);
// The bare address of a From text: what stands between its last "<" and the next ">".
std::string SmtpEnvelopeAddress(const std::string& from);
// The DATA of one message, every line ended by CR LF, lines beginning with "." doubled, and
// the final "." line.
std::string SmtpMessageText(const std::string& date, const std::string& from, const std::string& subject,
                            const std::string& recipient, const std::string& body, const std::string& attachments,
                            uint32_t tick);
std::string LocalHostName();
std::string SenderDisplayName();
bool SmtpSendMessage(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                     const TStrings* extraNames, const std::string& body, const std::string& subject,
                     const std::string& recipient, const std::string& password, const std::string& user, uint16_t port);
bool SmtpSendToAll(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                   const TStrings* extraNames, const std::string& body, const std::string& subject,
                   const std::string& recipients, const std::string& password, const std::string& user, uint16_t port);
// Hands subject, body, attachments and recipients to the user's mail program (xdg-email); the
// attachments are copied to a folder cleared at the program's next start.
bool SendByMailProgram(const std::string& recipients, const std::string& subject, const std::string& body,
                       const TStrings& list);
void ClearHandedOffArchives();
// Opens a mailto address with subject and body (the report appended) with xdg-open.
bool SendByMailtoShell(const std::string& recipients, const std::string& subject, const std::string& body);
// The port of direct delivery to a mail exchanger (25; tests change it).
extern uint16_t DirectSmtpPort;

// ---- Delivery: web uploads ----

using TUploadProgress = std::function<void(int32_t stage, int32_t total, int32_t done)>;
// The upload's result: 0 success, the HTTP status other than 200, 2147483647 for a status that
// is no number, or the internet error code of the call that failed.
int32_t HttpUploadFiles(const std::string& host, const std::string& path, const std::string& user,
                        const std::string& password, uint16_t port, bool https, const TStrings& files,
                        const TStrings& names, const TStrings& fields, const TUploadProgress& progress,
                        std::string& response);
// Each file goes to folder + "/" + its name with the upload's time before the extension, so
// that no earlier report is overwritten.
int32_t FtpUploadFiles(const std::string& host, const std::string& folder, const std::string& user,
                       const std::string& password, uint16_t port, const TStrings& files, const TStrings& names,
                       const TUploadProgress& progress, std::string& response);
std::string BuildUploadBody(const TStrings& files, const TStrings& names, const TStrings& fields,
                            const std::string& boundary);
// The name a file is stored under on an FTP server at the given time.
std::string FtpStoredName(const std::string& name, double time);
void SetUploadProxy(const std::string& address, uint16_t port);
void SetUploadProxyLogin(const std::string& user, const std::string& password);
void WebSendError(TZuroriZodErrorCode code, const std::string& channel, int32_t result, const std::string& response);
struct TWebParams {
  std::string Host, Path, User, Password;
  uint16_t Port = 0;
  std::string Response;
};
bool SendByHttp(TWebParams& params);
bool SendByFtp(TWebParams& params);

// ---- Delivery: the report's way out ----

// The files of one delivery, all in the report's temporary folder (empty when not used): the
// temporary log copy, the last web page (a web application's only, so never on this platform),
// the XML copy of the log, the screenshot and the archive. Delivery names the log copy and the
// XML copy afresh for each report, from the options in force.
struct TDeliveryFiles {
  std::string TempLog, LastHtmlPage, XmlLog, Screenshot, Archive;
};
TDeliveryFiles& DeliveryFiles();
// The log's own file name, and the same with ".xml" when SendFlags bit 3 asks for the XML copy
// (else empty); "BugReport.zip". All in ReportTempFolder().
std::string TempLogFileName();
std::string XmlLogFileName();
std::string BugReportZipName();
// The name a file is sent under: its own file name, with "__" + the computer name (SendFlags
// bit 9) and then "__" + the exception's time as yyyymmddhhnnss (bit 8) before its extension.
std::string AttachmentName(const std::string& fileName);
// The files to send, in order: the options' extra attachments (separated by ";"), the log copy
// (not for a mail that carries the report in its body), the screenshot while chosen, the last
// web page, the XML copy.
void CollectAttachments(bool forMail, TStrings& list);
// The XML export of the temporary log copy, when the options ask for it; raises when it cannot
// be written.
void WriteXmlLogCopy();
// The message boxes of delivery (tests answer them).
extern std::function<int(const std::string& text, const std::string& caption, UINT flags)> DeliveryMessageBox;

void StartSendReport();
void SendReport();
bool SendByMail();
bool SendByWeb();
void ZipForSending(bool forMail);
void ZipAttachments(const std::string& archive, const std::string& password, const TStrings& list);
// A name in the log's folder that no kept archive has yet ("BugReport_<time>.zip").
std::string FailedReportZipName();
// Keeps the ten newest "BugReport*.zip" of the folder.
void TrimFailedReports(const std::string& folder);
void WriteTempLogCopy();
bool ReportEndsWithSeparator(const std::string& text);
std::string AppendedReportText();
void CheckAutoCrash();
void FreeCallStackList();
void RunPostAction();

class TSendThread : public TThread {
 public:
  CLASS_INFO(TSendThread, TThread)
  TSendThread();

 protected:
  void Execute() override;
};

// ---- Application kind and web error pages ----

// Set by a program linked for the console (a command-line harness); the windowed program is
// never a console program, so it is always interactive.
extern bool ConsoleProgram;
bool IsConsoleApp();
// A console program answering a web request (REQUEST_METHOD set).
bool IsCgiApp();
// The other web kinds of the system do not exist on this platform: always false.
bool IsWinCgiApp();
bool IsIsapiModule();
bool IsIntraWebApp();
bool IsWebApp();
// Neither a console nor a web application.
bool IsInteractiveApp();
// "&amp;", "&quot;", "&#039;", "&lt;", "&gt;", two blanks as "&nbsp;&nbsp;", CR LF as "<br>" CR LF.
std::string HtmlEscapeText(const std::string& text);
extern std::string ErrorPageIdComment;
void BuildErrorHtmlPage(const std::string& messageHtml, std::string& page);
void ErrorHtmlWithOkButton(const std::string& text, bool withButton, std::string& page);
// Where a CGI page goes (standard output; tests take it).
extern std::function<bool(const std::string& data)> WebPageOutput;
bool WriteWebErrorPage(const std::string& page);
// A web program answers its request with an error page holding the exception's message and
// bug id, never the report itself.
void ShowWebErrorPage(const std::string& text);

// ---- Delivery: bug trackers ----

// The connection of the trackers: its progress drives the progress window.
class THTTPConnection;
uint8_t SendTrackerReport(const std::function<void()>& prepare, uint8_t webMethod, const std::string& version,
                          const std::string& exceptionType, const std::string& exceptionText, const std::string& bugId,
                          const std::string& baseUrl, const std::string& proxyUrl, const std::string& user,
                          const std::string& password, const std::string& project, const std::string& category,
                          const std::string& assignee, const std::string& attached, const TStrings& customFields,
                          class THTTPResponse& response);
// "URL[:port]" with the credentials joined in; no port text keeps the scheme's default.
std::string TrackerUrlText(const std::string& url, const std::string& user, const std::string& password,
                           const std::string& portText);
void TrackerCustomFields(TStrings& list);
void TrackerSendError(uint8_t result, const class THTTPResponse& response);
bool SendToTracker(TWebParams& params);
// The texts of the report that a tracker files (the report's text unit sets them per report).
struct TTrackerTexts {
  std::string Version, ExceptionType, ExceptionText, OsType, OsBuild;
};
TTrackerTexts& TrackerTexts();
// Set when the web channel told the user that the bug is closed: no outcome box follows.
extern uint8_t BugClosedShown;

// ---- Dialogs ----
//
// The reporter's dialogs are dialog boxes from the program's templates, run by the thread that
// runs the report (never through the class library, which may be what failed): the classic
// dialog ("ZZ_MS_Dialog"), a system message box, the reproduce-steps box ("ZZ_Request") and the
// send-progress window ("ZZ_Server"). Their shared machinery: fonts made from the system's
// metrics, the own-look caption, the auto-close and keep-on-top timers, placement in the work
// area of the monitor the user worked on, and text measuring.

struct TReporterDialogs {
  std::atomic<uint8_t> DialogFailed{0};
  uint8_t SendOptionShown = 0, ScreenshotOptionShown = 0, CopyOptionShown = 0, SupportLinkShown = 0;
  std::atomic<uint8_t> CustomButtonCloses{0};
  RECT DialogWorkArea{0, 0, 0, 0};
  // The open dialog's machinery.
  uint8_t CaptionActive = 1, DialogTopMost = 0, DetailedMode = 0;
  int32_t CaptionMetric = 4, AutoCloseCount = 0, DialogFontSize = 8;
  HWND DialogWindow = nullptr;
  std::vector<HWND> RecordedWindows;
  HFONT DialogCaptionFont = nullptr, DialogBodyFont = nullptr, DialogBoldUnderlineFont = nullptr,
        DialogUnderlineFont = nullptr, DialogBoldFont = nullptr, DialogFixedFont = nullptr, DialogListFont = nullptr;
  std::string DialogBodyFace, DialogFixedFace, DialogListFace;
  // The send-progress window; SendDialogWindow is null when there is none.
  std::atomic<HWND> SendDialogWindow{nullptr};
  std::atomic<uint8_t> SendDialogReady{0};
  // Which message of how many is going out, for the status line.
  std::atomic<int32_t> SendMessageNumber{0}, SendMessageTotal{0};
  // The e-mail address the classic dialog last accepted.
  std::string UserEmail;
};
TReporterDialogs& ReporterDialogs();

// The name of the per-user file that keeps the dialogs' geometry and the user's address.
inline const char* const kDialogIniFile = "ZuroriZod.ini";

// Shows the dialog of the report's kind, modally, and returns when it closed.
void ShowExceptionDialog(bool beep);
// The pipeline's dialog step: ShowExceptionDialog again while a dialog switched the kind.
void RunDialogLoop();
// The reproduce-steps box, when the options ask for the user's notes.
void AskReproduceSteps();
// The action-notify events with action 8 after a dialog that asked for a restart or termination.
void DialogClosedAction();
INT_PTR MsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR RequestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR SendProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The private message that ends the send-progress window.
constexpr UINT WM_CLOSE_SEND_PROGRESS = 0x0400 + 1234;
// Before a transfer: the progress window, in this thread (inline) or in a thread of its own;
// returns once it has the focus (at most 2 s), or at once when no window is wanted.
void StartSendProgress(bool modal);
void RunSendProgressDialog(bool modal);
// The bottom-right corner of the work area for a window of the given size.
POINT SendDialogPosition(int width, int height);

// Shared machinery.
void CreateDialogFonts(HWND dialog);
// Makes a process's first dialog quick: connects to the display and loads and draws the
// dialogs' fonts with a dialog that is never shown.
void WarmUpDialogs();
void FreeDialogFonts();
void PrepareDialogFrame(HWND dialog, bool forceOwnLook);
bool OwnLookOn();
struct TCaptionRects {
  RECT Window, Inner, Caption, Upper;
};
TCaptionRects DialogCaptionRects(HWND dialog);
// True when it painted the own-look caption and frame (the dialog then answers TRUE).
// The detailed dialog's expanded caption centres its title one pixel lower.
bool PaintDialogCaption(UINT msg, WPARAM wParam, const std::string& title, HWND dialog, bool detailedDialog = false);
// The own-look caption's bands for a caption of that height, outermost first.
std::vector<COLORREF> CaptionBandColours(int32_t captionHeight, bool active);
void StartAutoClose(HWND dialog);
void AutoCloseTick(HWND dialog);
void ResetAutoClose();
void StopAutoClose(HWND dialog);
// User activity restarts the auto-close count; true for the messages that count as activity.
bool IsUserActivity(UINT msg, bool withKeys);
void StartKeepOnTop(HWND dialog);
void KeepOnTopTick();
void StopKeepOnTop(HWND dialog);
void CenterInRect(HWND window, const RECT& area);
RECT WorkAreaOfWindow(HWND window);
RECT WorkAreaOfActiveWindow();
void CenterOnActiveMonitor(HWND window, int width, int height);
void ExtendDialogHeight(HWND window, int delta);
int32_t TextWidth(HWND window, HFONT font, const std::string& text);
int32_t WrappedTextHeight(HWND window, HFONT font, const std::string& text, int32_t width);
std::string DialogItemText(HWND dialog, int id);
bool EscapeKeyDown();
// Draws the top-left width x height of the bitmap with its top-left pixel's colour left out.
void DrawBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, int width, int height);

// The detailed dialog ("ZZ_Dialog"): compact with the message, its buttons and check boxes;
// expanded (Details) a sizeable window whose tab control shows the report's pages. Its size,
// place and show state live in "ZuroriZod.ini", section "Coordinates".
INT_PTR ExceptionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
struct TDialogGeometry {
  int32_t Width = 0, Height = 0, Left = 0, Top = 0, ShowState = 1;
};
// The expanded dialog's stored geometry in the work area: a value that is no number takes its
// default, and a place that does not fit the area is replaced by the centred one.
TDialogGeometry LoadDialogGeometry(const RECT& area, int32_t checkRowHeight);
// The page of a tab index (Modules and Processes, Assembler and CPU may be absent).
int32_t TabPageOfIndex(int32_t index, uint8_t logFlags);

// The pages' rich text: the font's face, charset and size, and for the CPU page the pixel
// width of the titles' first column (37 characters of the fixed font).
struct TRtfLook {
  int32_t Charset = 0;
  std::string FaceName = "Courier New";
  int32_t FontSize = 8;
  int32_t TitleColumnWidth = 0;
};
// "\" "{" "}" escaped, CRLF ends as "\par" CRLF.
std::string RtfEscape(const std::string& text);
std::string GeneralTabRtf(const std::string& text, const TRtfLook& look);
std::string AssemblerTabRtf(const std::string& text, const TRtfLook& look);
std::string CpuTabRtf(const std::string& text, const TRtfLook& look);
void RichEditSetRtf(HWND control, const std::string& rtf);
void RichEditSetBackground(HWND control, COLORREF colour);

// The owner-drawn rows of the list pages: groups under bold parent rows that a sign opens and
// closes, a picture per row, columns drawn with the header's widths.
struct TListRow {
  std::vector<std::string> Cells;
  std::string Header;
  bool HasChildren = false, Empty = false, Expanded = true, Visible = true;
  int32_t Param = 0, Bmp = -1, IndentStep = 0;
  TListRow* PrevRow = nullptr;
};
class TListViewItems {
 public:
  explicit TListViewItems(HWND list);
  ~TListViewItems();
  TListViewItems(const TListViewItems&) = delete;
  TListViewItems& operator=(const TListViewItems&) = delete;
  void AddRow(const std::vector<std::string>& cells, const std::string& header, bool hasChildren, int32_t param,
              int32_t bmp);
  int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
  TListRow& RowAt(int32_t i) const { return *FRows[static_cast<size_t>(i)]; }
  TListRow* RowOfItem(int32_t index) const;
  // Opens or closes the group of the parent row at the control's item; with signOnly only when
  // the point (client coordinates) is on its sign.
  void ToggleRow(int32_t index, POINT point, bool signOnly);
  bool DrawItem(const DRAWITEMSTRUCT& item);
  int32_t Step() const { return FStep; }

 private:
  void MeasureColumns();
  void ShowRow(TListRow* row, int32_t index);
  HWND FList;
  std::vector<std::unique_ptr<TListRow>> FRows;
  std::vector<HBITMAP> FImages;  // the module, package, program and source-line pictures
  HBITMAP FPlus = nullptr, FMinus = nullptr;
  HFONT FBoldFont = nullptr;
  std::string FSpaces;
  std::vector<UINT> FAlign;
  int32_t FStep = 0, FLevel = 0;
  bool FMeasured = false;
  TListRow* FLastRow = nullptr;
};
// Whether the point (relative to the row) is on a group's sign: x from s + 2 to s + 12 (s the
// indent, 0 for the first row of a list) and y from 2 to 12.
bool HitsExpandSign(bool first, int32_t step, POINT point);
// The line and offset of a Line cell: "123[4]" gives "123" and "4"; an offset without a closing
// character after its digits, or none, is "-1".
void LineCellPosition(const std::string& cell, std::string& line, std::string& offset);
INT_PTR GeneralTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CallStackTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ModulesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ProcessesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR AssemblerTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CpuTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
// The detailed dialog's brushes, shared with its pages.
HBRUSH DetailedDialogBrush();
HBRUSH DetailedWhiteBrush();

// The classic dialog's pieces.
bool HasAtAndDot(const std::string& text);
// Puts the address as the value of header item 3.3 (User Email), when the text has that item.
void PatchUserEmailField(std::string& text, const std::string& email);
// The options' sender address.
void SetMailSender(const std::string& address);

// ---- The reporter's helper ----
//
// While the main thread cannot run the window system (it faulted, took a signal or froze), the
// report's windows are shown by the reporter's helper: the program itself started with the
// switch below, once, early, by the exception thread, so that nothing needs starting in a
// process that failed. The report, already in the log, is handed to it whole over a pipe. It
// shows the dialog and the reproduce-steps box and answers with what the user chose; at the
// report's end it is told whether to copy the report to the clipboard and to deliver it (with
// its progress window), and whether to start the program again once the program has ended.

inline const char* const kReporterHelperSwitch = "--reporter-helper";

// A program's first call in main. Run as the helper, it serves reports and ends the process;
// otherwise it returns and lets this run's reports use a helper.
void RunAsReporterHelper();
// The helper for this run, from the exception thread; nothing when the program did not ask for
// one through RunAsReporterHelper or one runs already. Stopping it closes its pipe.
void StartReporterHelper();
void StopReporterHelper();
bool ReporterHelperRunning();

// What the report's windows change of the report, sent both ways.
struct THelperReportState {
  uint8_t DialogKindInUse = 0, SendChosen = 0, AttachScreenshotChosen = 0, CopyToClipboardChosen = 0;
  uint8_t ReportDialogCancelled = 0, PostActionRequested = 0, DialogFailed = 0, DialogReshown = 0;
  uint16_t DialogFlags = 0;
  std::string ReproduceNotes, MailSender, UserEmail;
  std::string HeaderText, BugReportText, BugReportTextCopy, RecordReportText;
};
struct THelperModule {
  uintptr_t Handle = 0;
  std::string Name, Description, Version;
  uint32_t Size = 0;
  uint8_t Kind = 0;
  double FileWriteTime = 0;
};
// A call-stack item; Module indexes the package's modules (-1 for none), Item.Module is null.
struct THelperStackItem {
  TCallStackItem Item;
  int32_t Module = -1;
};
struct THelperVariable {
  std::string Name, Value;
};
// Everything the helper needs of a report.
struct THelperPackage {
  std::string Options;  // the stream of the report's options
  std::string OwnerModuleName;
  THelperReportState State;
  std::string IntroText, SectionText, AssemblerTitle, AssemblerText, CpuText;
  std::string ExceptionId, LastMessageText, FilterMessageText, UserEmailText;
  uint8_t FilterChoseDialog = 0, AlreadyLogged = 0;
  int32_t ReportCount = 0;
  double ReportStartTime = 0;
  uintptr_t ExceptionAddress = 0;
  uint32_t ThreadId = 0;
  RECT WorkArea{0, 0, 0, 0};
  std::vector<THelperStackItem> Stack;
  std::vector<THelperModule> Modules;
  std::vector<TGivenThreadFacts> Threads;
  TZuroriZodProcessesList Processes;
  std::vector<THelperVariable> Environment;
  // How the program is started again.
  std::string ProgramFile, StartupFolder;
  std::vector<std::string> ProgramArguments;
};
// The report's end: the final state, then what the helper is to do.
struct THelperEnd {
  THelperReportState State;
  uint8_t Send = 0, CopyToClipboard = 0;
  // 0 nothing, 1 the program ends, 2 it ends and is started again.
  uint8_t PostAction = 0;
  std::string Screenshot;
  TTrackerTexts Tracker;
};
enum THelperMessage : uint32_t { hmReport = 1, hmDialog, hmReproduce, hmEnd, hmState };

std::string EncodeHelperPackage(const THelperPackage& package);
std::string EncodeHelperState(const THelperReportState& state);
std::string EncodeHelperEnd(const THelperEnd& end);
// False, with the value unusable, for bytes that are not a whole value of the kind.
bool DecodeHelperPackage(const std::string& bytes, THelperPackage& package);
bool DecodeHelperState(const std::string& bytes, THelperReportState& state);
bool DecodeHelperEnd(const std::string& bytes, THelperEnd& end);
// The report in progress as a package, and a package made the report in progress (the helper).
THelperPackage PackReport();
void UnpackReport(const THelperPackage& package);
THelperReportState CurrentHelperState();
void ApplyHelperState(const THelperReportState& state);

// The pipeline's window steps in the helper. Without a helper that answers, the dialog counts
// as not shown.
void HelperDialogLoop();
void HelperAskReproduceSteps();
// Hands the report's end to the helper (when it has anything to do) and, for a frozen main
// thread that the user ended, ends the program.
void EndReportWithHelper(bool send, bool endsAfterReport, const std::string& screenshot);

// What becomes of a frozen program after its report: the user's restart or terminate choice
// counts; a dialog left with Escape, or none shown, waits on; any other close ends a program
// whose main thread still does not answer and waits on for one that has come back.
enum TFreezeOutcome : uint8_t { foWaitOn = 0, foEnd = 1, foRestart = 2 };
TFreezeOutcome FreezeOutcome(bool dialogShown, bool postActionRequested, uint8_t terminateButtonAction, bool cancelled,
                             bool mainAnswers);

// The user's reproduce notes as the report's custom section, when the options ask for them.
void AddReproduceNotes();
// Replaces the report's entry in the log (the one stored with the text `logged`) by the report
// as it is now; nothing when the log no longer holds that entry.
void UpdateLoggedReport(const std::string& logged);
