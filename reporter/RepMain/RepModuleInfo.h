// The records of the modules known to the reporter and the reading of their embedded data
// block (the reporter's data appended to a module or held as its resource).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Streams.h"
#include "reporter/RepCore.h"
#include "reporter/RepDebug.h"

constexpr uint32_t kDataMagic = 0x100FAB10;
constexpr uint32_t kOldDataMagic = 0x000FAB10;
// The source extension of unit names.
inline const char* const kSourceExtension = ".cpp";

bool IsDataMagic(uint32_t value);
// Keys the cipher of the data block's names with the password, unless it holds that key already.
void UseCipherPassword(const std::string& password);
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
