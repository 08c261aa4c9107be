// The reporter's main unit, as far as the report's building blocks need it: the module record
// with its embedded data block, the address lookup that turns a code address into module,
// unit, class, procedure and line, the object and class-name tests, the exception filters,
// and small text services of the report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Streams.h"
#include "reporter/RepCore.h"
#include "reporter/RepDebug.h"

constexpr uint32_t kDataMagic = 0x100FAB10;
constexpr uint32_t kOldDataMagic = 0x000FAB10;
// The source extension of unit names.
inline const char* const kSourceExtension = ".cpp";

bool IsDataMagic(uint32_t value);
uintptr_t AddressFromModuleOffset(uintptr_t module, uint32_t offset);

// One module known to the reporter.
struct TZuroriZodModuleInfo {
  uintptr_t Handle = 0;
  std::string Name;
  uint16_t DataVersion = kOwnDataVersion;
  double CompileDate = 0;
  std::unique_ptr<TZuroriZodModuleOptions> Options;
  std::unique_ptr<TMemoryStream> DebugData;
  std::unique_ptr<TELDebugInfoSource> OtherDebugSource;
  std::string DataPassword;
  uint8_t PasswordValid = 1;
};

// A module record for a loaded module, with its options; its data block is not loaded yet.
std::unique_ptr<TZuroriZodModuleInfo> NewModuleInfo(uintptr_t handle);

// ---- Embedded data block ----
bool HasDataResource(uintptr_t module);
bool HasAppendedData(const std::string& moduleFileName);
bool HasReporterData(const TZuroriZodModuleInfo& module);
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
