// The registries of modules, call-stack items and processes, and access to the options in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/Streams.h"
#include "reporter/RepCore.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"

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
  void SortByHandle();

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

// The "FileDescription" of the first translation of the file's version data (when longer than
// one character) and its fixed file version in four dotted numbers (empty for 0.0.0.0); both
// empty for a file without version data.
void FileVersionInfoText(const std::string& fileName, std::string& description, std::string& version);
// A record with the module's name, version data, size, kind and exported functions; with full,
// its data block (or another debug source) too. The record is appended to the registry.
TZuroriZodModuleInfo* AddModuleInfo(uintptr_t handle, const std::string& fileName, bool full);
bool RegisterModule(uintptr_t handle);
// The registry's record of the module, registered on first use; null for no handle.
TZuroriZodModuleInfo* GetModuleInfo(uintptr_t handle);
TZuroriZodModuleInfo* GetModuleInfoOfAddress(uintptr_t address);
// The load address (handle) of the module holding the address, 0 for none.
uintptr_t ModuleOfAddress(uintptr_t address);
// The main program's module: the process's first. The runtime always knows it on Linux, so a
// library never needs to look for it.
uintptr_t MainModuleHandle();
// False for the program itself, true for any shared library; false when the headers at the
// handle cannot be read.
bool IsDllModule(uintptr_t handle);
// 1 the program, 3 a shared library (this system has no packages), 0 unreadable headers.
uint8_t GetModuleKind(uintptr_t handle);
// The character set number of the system's ANSI code page (0 for the ANSI set).
int32_t GetDefaultCharset();
// Drops the records of modules whose file changed since they were registered.
void RefreshModuleInfo();
// Registers every loaded module in full (export tables, debug data) and makes one lookup in the
// program's own debug data, so that a report only looks up. Ends early, between two modules or
// while another thread holds the report's lock, once `interrupted` answers true (a report that
// waits registers what it needs itself).
void PrepareModuleRecords(const std::function<bool()>& interrupted = {});

// The options of the reporter's own module; raises EAssertionFailed before start-up.
TZuroriZodModuleOptions& CurrentZuroriZodOptions();
// Detail levels of the call stack to show.
uint8_t ShownDetailLevels(const TZuroriZodModuleOptions& options);
// 1 terminate, 2 restart, after the report; false when the reporter does not run. The action
// goes into the report's options while the report is active.
struct TReport;
bool RequestCloseAction(uint8_t action, const TReport& report);
