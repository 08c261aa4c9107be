// The module registry: a record for each loaded module, registered on first use, and the
// options in force.
#include "reporter/RepMain/RepRegistry.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Invariant.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Version.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepSharedOptions.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepUtilities.h"

// ---- Module registry ----

int32_t TZuroriZodModulesList::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int32_t>(FItems.size());
}

// The index is checked by at(), which throws std::out_of_range. The lock ends on return, so the
// pointer stays usable only because Delete and Clear move records to FRetired instead of
// destroying them. An index from an earlier Count can be out of date if another thread changes the
// list in between.
TZuroriZodModuleInfo* TZuroriZodModulesList::Items(int32_t index) const {
  std::lock_guard lock(FLock);
  return FItems.at(static_cast<size_t>(index)).get();
}

// Takes ownership and returns the record's address. Growth of the list moves the owning pointers,
// not the records, so addresses handed out earlier stay valid.
TZuroriZodModuleInfo* TZuroriZodModulesList::Add(std::unique_ptr<TZuroriZodModuleInfo> info) {
  std::lock_guard lock(FLock);
  FItems.push_back(std::move(info));
  return FItems.back().get();
}

void TZuroriZodModulesList::Delete(int32_t index) {
  std::lock_guard lock(FLock);
  if (!TV_INVARIANT(index >= 0 && static_cast<size_t>(index) < FItems.size())) return;
  // Retired rather than freed: other code may still hold the raw pointer it got from Items, Find
  // or Add.
  FRetired.push_back(std::move(FItems[static_cast<size_t>(index)]));
  // Later records move down by one, which is why loops that delete run from the last index to the
  // first.
  FItems.erase(FItems.begin() + index);
}

void TZuroriZodModulesList::Clear() {
  std::lock_guard lock(FLock);
  for (auto& item : FItems) FRetired.push_back(std::move(item));
  FItems.clear();
}

// Only searches: unlike GetModuleInfo it never registers a module, and null means there is no
// record yet.
TZuroriZodModuleInfo* TZuroriZodModulesList::Find(uintptr_t handle) const {
  std::lock_guard lock(FLock);
  for (const auto& item : FItems)
    if (item->Handle == handle) return item.get();
  return nullptr;
}

// Renumbers the records. GetModuleInfo expects a new record at the last index, so a sort must not
// come between its registration and its read.
void TZuroriZodModulesList::SortByHandle() {
  std::lock_guard lock(FLock);
  std::sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->Handle < b->Handle; });
}

namespace {

// Takes the first module enumerated as the program, or 0 if there is none.
uintptr_t ProgramHandle() {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  return modules.empty() ? 0 : modules.front().Handle;
}

}  // namespace

// Both results are cleared first, so a file without version information, or a failed read, leaves
// them empty.
void FileVersionInfoText(const std::string& fileName, std::string& description, std::string& version) {
  description.clear(), version.clear();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(fileName, &handle);
  if (size == 0) return;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfo(fileName, handle, size, block.data())) return;
  const void* value = nullptr;
  UINT length = 0;
  if (VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    uint16_t language = 0, codePage = 0;
    std::memcpy(&language, value, 2);
    std::memcpy(&codePage, static_cast<const uint8_t*>(value) + 2, 2);
    // The texts are filed under language and code page, four hexadecimal digits each: language
    // 0x0409 with code page 0x04B0 gives \StringFileInfo\040904B0\FileDescription. Only the first
    // translation listed is tried.
    const std::string key = "\\StringFileInfo\\" + IntToHex(language, 4) + IntToHex(codePage, 4) + "\\FileDescription";
    // A description of one character says nothing.
    if (VerQueryValue(block.data(), key, &value, &length) && length > 0) {
      const std::string text = static_cast<const char*>(value);
      if (text.size() > 1) description = text;
    }
  }
  if (VerQueryValue(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each 32-bit half packs two numbers: 0x00020005 in the upper half and 0x00010007 in the lower
    // give 2.5.1.7.
    const std::string text =
        std::to_string(fixed->dwFileVersionMS >> 16) + "." + std::to_string(fixed->dwFileVersionMS & 0xFFFF) + "." +
        std::to_string(fixed->dwFileVersionLS >> 16) + "." + std::to_string(fixed->dwFileVersionLS & 0xFFFF);
    version = text == "0.0.0.0" ? "" : text;
  }
}

// Builds the record completely before adding it to the list, so other threads never find a
// half-filled one. Without full, the export table, module data and debug source are skipped and
// ModuleKind stays 0. Returns null when there is no registry.
TZuroriZodModuleInfo* AddModuleInfo(uintptr_t handle, const std::string& fileName, bool full) {
  TZuroriZodModulesList* registry = ModulesRegistry();
  if (!registry) return nullptr;
  auto info = std::make_unique<TZuroriZodModuleInfo>();
  info->Handle = handle;
  info->Name = fileName;
  info->FileWriteTime = GetFileModifiedDate(fileName);
  FileVersionInfoText(fileName, info->Description, info->Version);
  if (TFileAttributeData attributes; GetFileAttributesEx(fileName, attributes))
    info->Size = static_cast<uint32_t>(std::min<int64_t>(attributes.Size, UINT32_MAX));
  // Kind 0 marks a record as provisional; GetModuleInfo later replaces it with a full one.
  info->ModuleKind = 0;
  if (full && !RegisteringWithoutDebugData) {
    if (handle != ProgramHandle()) LoadExportTable(handle, info->ExportFunctions);
    info->ModuleKind = GetModuleKind(handle);
  }
  info->Options = std::make_unique<TZuroriZodModuleOptionsEx>(fileName);
  // LoadModuleData is not even called for a record that is not full. Without module data the
  // record gets the reporter's own data version, no compile date and, when allowed, another source
  // of debug data.
  if (!full || !LoadModuleData(*info)) {
    info->DataVersion = kOwnDataVersion;
    info->CompileDate = 0;
    info->DebugData.reset();
    if (full && !RegisteringWithoutDebugData) CreateOtherDebugSource(handle, fileName, info->OtherDebugSource);
  }
  return registry->Add(std::move(info));
}

bool RegisterModule(uintptr_t handle) {
  const std::string fileName = GetModuleFileNameLong(handle);
  return !fileName.empty() && AddModuleInfo(handle, fileName, true) != nullptr;
}

TZuroriZodModuleInfo* GetModuleInfo(uintptr_t handle) {
  TZuroriZodModulesList* registry = ModulesRegistry();
  if (!handle || !registry) return nullptr;
  // Searches from the end, so the newest record of a handle wins. A record of kind 0 is good
  // enough only while RegisteringWithoutDebugData is set.
  for (int32_t i = registry->Count() - 1; i >= 0; --i) {
    TZuroriZodModuleInfo* info = registry->Items(i);
    if (info->Handle != handle) continue;
    if (info->ModuleKind != 0 || RegisteringWithoutDebugData) return info;
    registry->Delete(i);  // registered in haste before: now in full
    break;
  }
  if (!RegisterModule(handle)) return nullptr;
  // Add appends, so the new record is the last. The list's lock covers each call but not the
  // sequence, so registrations must be serialised outside, as PrepareModuleRecords does with
  // GeneralLock.
  return registry->Items(registry->Count() - 1);
}

uintptr_t ModuleOfAddress(uintptr_t address) { return ModuleHandleOfAddress(reinterpret_cast<const void*>(address)); }

TZuroriZodModuleInfo* GetModuleInfoOfAddress(uintptr_t address) { return GetModuleInfo(ModuleOfAddress(address)); }

namespace {

// The loaded module's file header starts with the ELF signature.
constexpr uint32_t kLockRetryMs = 5;

// A failed copy counts as no readable header. The signature literal is split because the E would
// otherwise be read as a further digit of the hexadecimal escape.
bool HasReadableHeaders(uintptr_t handle) {
  uint8_t signature[4];
  return handle && CopyMemorySafely(reinterpret_cast<const void*>(handle), signature, 4) &&
         std::memcmp(signature,
                     "\x7F"
                     "ELF",
                     4) == 0;
}

}  // namespace

// Without readable headers the answer is the running module's own kind: the reporter runs in
// the program, which is no library.
bool IsDllModule(uintptr_t handle) { return HasReadableHeaders(handle) && handle != ProgramHandle(); }

uintptr_t MainModuleHandle() { return ProgramHandle(); }

// 0 without readable headers, 1 for the program, 3 for a library.
uint8_t GetModuleKind(uintptr_t handle) {
  if (!HasReadableHeaders(handle)) return 0;
  return IsDllModule(handle) ? 3 : 1;
}

// The system's text is UTF-8 throughout; its code page maps to the ANSI character set.
int32_t GetDefaultCharset() { return 0; }

// Drops records whose file has changed since registration; the next GetModuleInfo registers them
// afresh. The reporter's own record is kept because CurrentZuroriZodOptions only searches for it
// and throws if it is missing.
void RefreshModuleInfo() {
  TZuroriZodModulesList* registry = ModulesRegistry();
  if (!registry) return;
  for (int32_t i = registry->Count() - 1; i >= 0; --i) {
    TZuroriZodModuleInfo* info = registry->Items(i);
    if (info->Handle != ReporterModuleHandle() && GetFileModifiedDate(info->Name) != info->FileWriteTime)
      registry->Delete(i);
  }
}

void PrepareModuleRecords(const std::function<bool()>& interrupted) {
  // A report (the freeze watchdog's runs in its own thread) registers modules too: each module
  // is registered under the report's lock, so that a report waits for one module at most. A
  // raising thread takes that lock before it hands its report to the thread preparing here and
  // holds it while it waits: the lock is only tried, and a report that waits ends the work.
  auto locked = [&](auto step) {
    std::unique_lock general(GeneralLock(), std::try_to_lock);
    // An interruption is tested only while the lock is held elsewhere. Without a callback this
    // retries every 5 ms until the lock is free.
    while (!general.owns_lock()) {
      if (interrupted && interrupted()) return false;
      Sleep(kLockRetryMs);
      general.try_lock();
    }
    step();
    return true;
  };
  // Stale records go first, so that the loop below registers those modules again.
  if (!locked(RefreshModuleInfo)) return;
  for (const TLoadedModule& module : EnumProcessModules()) {
    if (interrupted && interrupted()) return;
    if (!locked([&] { GetModuleInfo(module.Handle); })) return;
  }
  // The looked-up item is discarded; the call is made only for its side effects, under the same
  // lock.
  locked([] {
    TCallStackItem item;
    LookupAddressInfo(reinterpret_cast<uintptr_t>(&PrepareModuleRecords), nullptr, 0, item, 0, 1);
  });
}

// ---- Options in force ----

TZuroriZodModuleOptions& CurrentZuroriZodOptions() {
  // Throws when the registry, the reporter's record or its options are missing, so callers need
  // the reporter's module registered first.
  TZuroriZodModuleInfo* own = ModulesRegistry() ? ModulesRegistry()->Find(ReporterModuleHandle()) : nullptr;
  if (!own || !own->Options)
    throw EAssertionFailed(
        "\r\nCannot use 'CurrentZuroriZodOptions' function in module \"" + ExtractFileName(OwnModuleFileName()) +
        "\" without activate ZuroriZod.\r\nTo activate ZuroriZod use the new IDE \"Project/ZuroriZod "
        "Options...\" menu. (RepMain.cpp)");
  return *own->Options;
}

// Bit 4 is always set; stack flags 1 and 2 add bits 2 and 3. Flags 3 give 16 + 4 + 8 = 28, flags 0
// give 16.
uint8_t ShownDetailLevels(const TZuroriZodModuleOptions& options) {
  uint8_t levels = 1 << 4;
  if (options.StackFlags & 1) levels |= 1 << 2;
  if (options.StackFlags & 2) levels |= 1 << 3;
  return levels;
}

bool RequestCloseAction(uint8_t action, const TReport& report) {
  if (!IsReporterRunning()) return false;
  ReportHistory().PostActionRequested = 1;
  // While an exception record is active the action goes into the report's options, otherwise into
  // the module's own, whose lookup can throw after the request has already been marked.
  TZuroriZodModuleOptions& options = report.ActiveExceptionRecord.load() ? ReportOptions() : CurrentZuroriZodOptions();
  options.Set(&TZuroriZodModuleOptions::TerminateButtonAction, action);
  return true;
}
