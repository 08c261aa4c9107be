// The reporter's main unit: the module registry, the options in force, the exported functions
// of modules and the address lookup's last source.
#include <algorithm>
#include <cstring>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Invariant.h"
#include "platform/runtime/MappedStream.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TypeInfo.h"
#include "platform/runtime/Version.h"
#include "reporter/RepHook.h"
#include "reporter/RepMain/RepHooks.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepSharedOptions.h"
#include "reporter/RepMain/RepUtilities.h"

// ---- Module registry ----

int32_t TZuroriZodModulesList::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int32_t>(FItems.size());
}

TZuroriZodModuleInfo* TZuroriZodModulesList::Items(int32_t index) const {
  std::lock_guard lock(FLock);
  return FItems.at(static_cast<size_t>(index)).get();
}

TZuroriZodModuleInfo* TZuroriZodModulesList::Add(std::unique_ptr<TZuroriZodModuleInfo> info) {
  std::lock_guard lock(FLock);
  FItems.push_back(std::move(info));
  return FItems.back().get();
}

void TZuroriZodModulesList::Delete(int32_t index) {
  std::lock_guard lock(FLock);
  if (!TV_INVARIANT(index >= 0 && static_cast<size_t>(index) < FItems.size())) return;
  FRetired.push_back(std::move(FItems[static_cast<size_t>(index)]));
  FItems.erase(FItems.begin() + index);
}

void TZuroriZodModulesList::Clear() {
  std::lock_guard lock(FLock);
  for (auto& item : FItems) FRetired.push_back(std::move(item));
  FItems.clear();
}

TZuroriZodModuleInfo* TZuroriZodModulesList::Find(uintptr_t handle) const {
  std::lock_guard lock(FLock);
  for (const auto& item : FItems)
    if (item->Handle == handle) return item.get();
  return nullptr;
}

namespace {

uintptr_t ProgramHandle() {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  return modules.empty() ? 0 : modules.front().Handle;
}

// The file's description and version from its version data.
void ReadVersionData(TZuroriZodModuleInfo& info) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(info.Name, &handle);
  if (size == 0) return;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfo(info.Name, handle, size, block.data())) return;
  const void* value = nullptr;
  UINT length = 0;
  if (VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileDescription", &value, &length) && length > 0)
    info.Description = static_cast<const char*>(value);
  if (VerQueryValue(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    const std::string version =
        std::to_string(fixed->dwFileVersionMS >> 16) + "." + std::to_string(fixed->dwFileVersionMS & 0xFFFF) + "." +
        std::to_string(fixed->dwFileVersionLS >> 16) + "." + std::to_string(fixed->dwFileVersionLS & 0xFFFF);
    info.Version = version == "0.0.0.0" ? "" : version;
  }
}

}  // namespace

TZuroriZodModuleInfo* AddModuleInfo(uintptr_t handle, const std::string& fileName, bool full) {
  TZuroriZodModulesList* registry = ModulesRegistry();
  if (!registry) return nullptr;
  auto info = std::make_unique<TZuroriZodModuleInfo>();
  info->Handle = handle;
  info->Name = fileName;
  info->FileWriteTime = GetFileModifiedDate(fileName);
  ReadVersionData(*info);
  if (TFileAttributeData attributes; GetFileAttributesEx(fileName, attributes))
    info->Size = static_cast<uint32_t>(std::min<int64_t>(attributes.Size, UINT32_MAX));
  info->ModuleKind = 0;
  if (full && !RegisteringWithoutDebugData) {
    if (handle != ProgramHandle()) LoadExportTable(handle, info->ExportFunctions);
    info->ModuleKind = GetModuleKind(handle);
  }
  info->Options = std::make_unique<TZuroriZodModuleOptionsEx>(fileName);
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
  for (int32_t i = registry->Count() - 1; i >= 0; --i) {
    TZuroriZodModuleInfo* info = registry->Items(i);
    if (info->Handle != handle) continue;
    if (info->ModuleKind != 0 || RegisteringWithoutDebugData) return info;
    registry->Delete(i);  // registered in haste before: now in full
    break;
  }
  if (!RegisterModule(handle)) return nullptr;
  return registry->Items(registry->Count() - 1);
}

uintptr_t ModuleOfAddress(uintptr_t address) { return ModuleHandleOfAddress(reinterpret_cast<const void*>(address)); }

TZuroriZodModuleInfo* GetModuleInfoOfAddress(uintptr_t address) { return GetModuleInfo(ModuleOfAddress(address)); }

namespace {

// The loaded module's file header starts with the ELF signature.
bool HasReadableHeaders(uintptr_t handle) {
  uint8_t signature[4];
  return handle && CopyMemorySafely(reinterpret_cast<const void*>(handle), signature, 4) &&
         std::memcmp(signature,
                     "\x7F"
                     "ELF",
                     4) == 0;
}

}  // namespace

bool IsDllModule(uintptr_t handle) { return handle != ProgramHandle(); }

uint8_t GetModuleKind(uintptr_t handle) {
  if (!HasReadableHeaders(handle)) return 0;
  return IsDllModule(handle) ? 3 : 1;
}

// The system's text is UTF-8 throughout; its code page maps to the ANSI character set.
int32_t GetDefaultCharset() { return 0; }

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
  // is registered under the report's lock, so that a report waits for one module at most.
  auto locked = [](auto step) {
    std::lock_guard general(GeneralLock());
    step();
  };
  locked(RefreshModuleInfo);
  for (const TLoadedModule& module : EnumProcessModules()) {
    if (interrupted && interrupted()) return;
    locked([&] { GetModuleInfo(module.Handle); });
  }
  locked([] {
    TCallStackItem item;
    LookupAddressInfo(reinterpret_cast<uintptr_t>(&PrepareModuleRecords), nullptr, 0, item, 0, 1);
  });
}

bool THModuleStream::ReadChecked(void* buffer, int32_t count) {
  if (count < 0 || Position() + count > Size()) return false;
  const auto* at = static_cast<const uint8_t*>(Memory()) + Position();
  if (count > 0 && !IsReadableMemory(at, static_cast<size_t>(count))) return false;
  return Read(buffer, count) == count;
}

// ---- Options in force ----

TZuroriZodModuleOptions& CurrentZuroriZodOptions() {
  TZuroriZodModuleInfo* own = ModulesRegistry() ? ModulesRegistry()->Find(ReporterModuleHandle()) : nullptr;
  if (!own || !own->Options)
    throw EAssertionFailed(
        "\r\nCannot use 'CurrentZuroriZodOptions' function in module \"" + ExtractFileName(OwnModuleFileName()) +
        "\" without activate ZuroriZod.\r\nTo activate ZuroriZod use the new IDE \"Project/ZuroriZod "
        "Options...\" menu. (RepMain.cpp)");
  return *own->Options;
}

uint8_t ShownDetailLevels(const TZuroriZodModuleOptions& options) {
  uint8_t levels = 1 << 4;
  if (options.StackFlags & 1) levels |= 1 << 2;
  if (options.StackFlags & 2) levels |= 1 << 3;
  return levels;
}

bool RequestCloseAction(uint8_t action) {
  if (!IsReporterRunning()) return false;
  Report().PostActionRequested = 1;
  TZuroriZodModuleOptions& options =
      Report().ActiveExceptionRecord.load() ? ReportOptions() : CurrentZuroriZodOptions();
  options.Set(&TZuroriZodModuleOptions::TerminateButtonAction, action);
  return true;
}

// ---- Exported functions ----

namespace {

// Bounds-checked reads of a little-endian ELF64 image.
class TImage {
 public:
  TImage(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  template <typename T>
  bool Read(uint64_t offset, T& value) const {
    if (offset > FSize || sizeof value > FSize - offset) return false;
    std::memcpy(&value, FData + offset, sizeof value);
    return true;
  }
  // A zero-ended text of at most 256 bytes inside the range [start, end).
  bool Text(uint64_t at, uint64_t end, std::string& text) const {
    end = std::min<uint64_t>(end, FSize);
    if (at >= end) return false;
    const auto* first = reinterpret_cast<const char*>(FData + at);
    const size_t room = static_cast<size_t>(std::min<uint64_t>(end - at, 256));
    const size_t length = strnlen(first, room);
    if (length == room) return false;
    text.assign(first, length);
    return true;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
};

constexpr uint32_t kSectionDynamicSymbols = 11;
constexpr uint8_t kSymbolFunction = 2, kSymbolIndirectFunction = 10;
constexpr uint64_t kSectionHeaderSize = 64, kSymbolSize = 24;
// More symbols than any library holds: a larger count is damage.
constexpr uint64_t kMaxSymbols = 1u << 22;

// Among names of one address the public one: no leading underscore, then the shortest.
bool BetterName(const std::string& candidate, const std::string& current) {
  const bool candidatePublic = !candidate.starts_with('_'), currentPublic = !current.starts_with('_');
  if (candidatePublic != currentPublic) return candidatePublic;
  return candidate.size() < current.size();
}

}  // namespace

bool LoadExportTableFromImage(const uint8_t* data, size_t size, uintptr_t handle, TZuroriZodFunctionsList& list) {
  const TImage image(data, size);
  uint8_t ident[6];
  if (!image.Read(0, ident) || std::memcmp(ident,
                                           "\x7F"
                                           "ELF\x02\x01",
                                           6) != 0)
    return false;  // 64-bit, little-endian
  uint64_t sections = 0;
  uint16_t entrySize = 0, count = 0;
  if (!image.Read(40, sections) || !image.Read(58, entrySize) || !image.Read(60, count)) return false;
  if (entrySize != kSectionHeaderSize) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t header = sections + i * kSectionHeaderSize;
    uint32_t type = 0, link = 0;
    uint64_t offset = 0, bytes = 0, symbolSize = 0;
    if (!image.Read(header + 4, type) || type != kSectionDynamicSymbols) continue;
    if (!image.Read(header + 24, offset) || !image.Read(header + 32, bytes) || !image.Read(header + 40, link) ||
        !image.Read(header + 56, symbolSize) || symbolSize != kSymbolSize || link >= count)
      return false;
    const uint64_t strings = sections + link * kSectionHeaderSize;
    uint64_t stringsOffset = 0, stringsBytes = 0;
    if (!image.Read(strings + 24, stringsOffset) || !image.Read(strings + 32, stringsBytes)) return false;
    const uint64_t total = std::min(bytes / kSymbolSize, kMaxSymbols);
    std::vector<TZuroriZodFunctionInfo> found;
    for (uint64_t s = 1; s < total; ++s) {
      const uint64_t at = offset + s * kSymbolSize;
      uint32_t name = 0;
      uint8_t info = 0;
      uint16_t section = 0;
      uint64_t value = 0, length = 0;
      if (!image.Read(at, name) || !image.Read(at + 4, info) || !image.Read(at + 6, section) ||
          !image.Read(at + 8, value) || !image.Read(at + 16, length))
        break;
      const uint8_t kind = info & 0x0F;
      if ((kind != kSymbolFunction && kind != kSymbolIndirectFunction) || section == 0 || value == 0) continue;
      TZuroriZodFunctionInfo function;
      if (!image.Text(stringsOffset + name, stringsOffset + stringsBytes, function.Name) || function.Name.empty())
        continue;
      function.Address = handle + value;
      function.Size = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
      found.push_back(std::move(function));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Address < b.Address; });
    for (TZuroriZodFunctionInfo& function : found) {
      if (!list.Items.empty() && list.Items.back().Address == function.Address) {
        TZuroriZodFunctionInfo& kept = list.Items.back();
        if (BetterName(function.Name, kept.Name)) kept.Name = std::move(function.Name);
        kept.Size = std::max(kept.Size, function.Size);
        continue;
      }
      list.Items.push_back(std::move(function));
    }
    return !list.Items.empty();
  }
  return false;
}

bool LoadExportTable(uintptr_t handle, TZuroriZodFunctionsList& list) {
  const std::string fileName = GetModuleFileNameLong(handle);
  TFileAttributeData attributes;
  if (fileName.empty() || !GetFileAttributesEx(fileName, attributes)) return false;
  try {
    // Mapped, not read: a report touches only the pages of the symbol tables, not the whole of
    // a library of many megabytes.
    const TMappedFileStream file(fileName, 0, attributes.Size);
    return LoadExportTableFromImage(static_cast<const uint8_t*>(file.Memory()), static_cast<size_t>(attributes.Size),
                                    handle, list);
  } catch (const Exception&) {
    return false;
  }
}

bool FindExportByAddress(uintptr_t address, TZuroriZodModuleInfo& module, int32_t& index) {
  std::vector<TZuroriZodFunctionInfo>& items = module.ExportFunctions.Items;
  int32_t lo = 0, hi = static_cast<int32_t>(items.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    TZuroriZodFunctionInfo& entry = items[static_cast<size_t>(mid)];
    if (entry.Size == 0) {
      // A symbol without a size reaches up to its first return.
      uint8_t code[4096];
      const size_t readable = ReadableBytesAt(reinterpret_cast<const void*>(entry.Address), sizeof code);
      const size_t available = std::min(readable, sizeof code);
      entry.Size = available && CopyMemorySafely(reinterpret_cast<const void*>(entry.Address), code, available)
                       ? static_cast<uint32_t>(CodeLengthUntilReturn(code, available, sizeof code, true))
                       : 1;
    }
    if (entry.Address <= address && address <= entry.Address + entry.Size) {
      found = true;
      hi = mid - 1;
    } else if (entry.Address > address) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  index = lo;
  return found;
}

namespace {

// The position of the parameter list's "(" that ends a demangled name, skipping template
// arguments and the brackets of "operator()".
size_t ParameterListStart(const std::string& name) {
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') ++depth;
    if (c == '>' && depth > 0) --depth;
    if (c == '(' && depth == 0) {
      if (i >= 8 && name.compare(i - 8, 8, "operator") == 0) {
        i += 1;  // "operator()" names the call operator
        continue;
      }
      return i;
    }
  }
  return std::string::npos;
}

// The last "::" outside template arguments.
size_t LastScope(const std::string& name) {
  int depth = 0;
  size_t last = std::string::npos;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>' && depth > 0) --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') last = i++;
  }
  return last;
}

}  // namespace

void ParseExportName(const std::string& name, TCallStackItem& item) {
  if (name.empty()) return;
  std::string readable = DemangleSymbolName(name);
  const size_t parameters = ParameterListStart(readable);
  if (parameters != std::string::npos && parameters > 0) readable.resize(parameters);
  const size_t scope = LastScope(readable);
  item.UnitName.clear();
  item.ClassName = scope == std::string::npos ? "" : readable.substr(0, scope).substr(0, 255);
  item.ProcedureName = (scope == std::string::npos ? readable : readable.substr(scope + 2)).substr(0, 255);
  if (!item.ProcedureName.empty() && item.ProcedureName[0] == '@') item.ProcedureName[0] = '_';
  item.DetailLevel = 2;
}

void ResolveAddress(uintptr_t address, TCallStackItem& item) {
  LookupAddressInfo(address, nullptr, 0, item, 0, 1);
  if (item.DetailLevel > 1 || !item.Module || item.Module->OtherDebugSource) return;
  if (CreateOtherDebugSource(item.Module->Handle, item.Module->Name, item.Module->OtherDebugSource))
    LookupAddressInfo(address, nullptr, 0, item, 0, 1);
}
