// The lookup that turns a code address into module, unit, class, procedure and line: through
// the module's debug data, another debug source or its exported symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reporter/RepMain/RepModuleInfo.h"

// ---- Address lookup ----

struct TCallStackItem {
  uint8_t DetailLevel = 0;  // 0 nothing, 1 module, 2 procedure, 3 unit and procedure, 4 line
  TZuroriZodModuleInfo* Module = nullptr;
  uint32_t ThreadId = 0;
  uint8_t LiveStack = 0;
  uint8_t ExceptionItem = 0;
  // 1 for a procedure's entry that the scan added by following the call of the next item.
  uint8_t CallTarget = 0;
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

// ---- Exported functions and their names ----

// The module's exported functions, from its dynamic symbol table; false when none were read.
bool LoadExportTable(uintptr_t handle, TZuroriZodFunctionsList& list);
// The same from an ELF image in memory loaded at handle (the image's first byte). The symbol of
// an indirect function gives the routine that chooses the code, not the code: `resolveIndirect`
// (when given) names the code the loader chose for that name, 0 when it cannot tell.
bool LoadExportTableFromImage(const uint8_t* image, size_t size, uintptr_t handle, TZuroriZodFunctionsList& list,
                              const std::function<uintptr_t(const std::string&)>& resolveIndirect = {});
// The exported function containing the address.
bool FindExportByAddress(uintptr_t address, TZuroriZodModuleInfo& module, int32_t& index);
// Class and procedure from a symbol name (a C++ name is demangled first).
void ParseExportName(const std::string& name, TCallStackItem& item);
// The lookup for a single address; a module without any debug source gets one on demand.
void ResolveAddress(uintptr_t address, TCallStackItem& item);
