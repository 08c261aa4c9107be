// The module records and their embedded data block: found as a resource or appended to the
// module's file, its options stream read, its debug data kept mapped until a report looks a
// line up, and the names deciphered with the module's password.
#include "reporter/RepMain/RepModuleInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/runtime/Compression.h"
#include "platform/runtime/MappedStream.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Resources.h"
#include "reporter/RepCipher.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepSharedOptions.h"
#include "reporter/RepMain/RepStartup.h"

bool RegisteringWithoutDebugData = false;

bool IsDataMagic(uint32_t value) { return value == kDataMagic || value == kOldDataMagic; }

uintptr_t AddressFromModuleOffset(uintptr_t module, uint32_t offset) { return module + offset + 0x1000; }

std::unique_ptr<TZuroriZodModuleInfo> NewModuleInfo(uintptr_t handle) {
  auto info = std::make_unique<TZuroriZodModuleInfo>();
  info->Handle = handle;
  info->Name = GetModuleFileNameLong(handle);
  info->Options = std::make_unique<TZuroriZodModuleOptionsEx>(info->Name);
  return info;
}

// ---- Embedded data block ----

namespace {

// Bounds-checked reads over a block in memory.
class TBlockCursor {
 public:
  TBlockCursor(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool Has(size_t n) const { return n <= FSize - FPos; }
  template <typename T>
  T Read() {
    if (!Has(sizeof(T))) throw EReadError("Stream read error");
    T value;
    std::memcpy(&value, FData + FPos, sizeof value);
    FPos += sizeof value;
    return value;
  }
  void Skip(size_t n) {
    if (!Has(n)) throw EReadError("Stream read error");
    FPos += n;
  }
  const uint8_t* Here() const { return FData + FPos; }
  size_t Left() const { return FSize - FPos; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Debug data never approaches this; a block claiming more is damaged.
constexpr size_t kMaxInflated = 256u << 20;

bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  try {
    TInflated inflated = InflateBlock(data, size, kMaxInflated + 1);
    out = std::move(inflated.Bytes);
    return inflated.Complete && out.size() <= kMaxInflated;
  } catch (const EDecompressionError&) {
    return false;
  }
}

// Reads the options stream at data; the result is the number of bytes it took.
size_t LoadOptions(TZuroriZodModuleInfo& module, const uint8_t* data, size_t size) {
  // Read in place: the debug data behind the options is not copied along.
  THModuleStream stream(data, static_cast<int64_t>(size));
  const uint16_t saved = OptionsStreamVersion;
  OptionsStreamVersion = module.DataVersion;
  try {
    module.Options->LoadFromStream(stream);
  } catch (...) {
    OptionsStreamVersion = saved;
    throw;
  }
  OptionsStreamVersion = saved;
  return static_cast<size_t>(stream.Position());
}

// Where a block mapped from a file lies in it.
struct TFilePart {
  std::string FileName;
  int64_t Offset = 0;
  const uint8_t* Base = nullptr;
};

// D and the D bytes of debug data. From a file they stay mapped, read from it only when a
// report looks a line up.
void ReadDebugData(TZuroriZodModuleInfo& module, TBlockCursor& cursor, const TFilePart* file = nullptr) {
  if (RegisteringWithoutDebugData) {
    module.DebugData.reset();
    return;
  }
  const uint32_t length = cursor.Read<uint32_t>();
  if (!cursor.Has(length)) throw EReadError("Stream read error");
  if (file) {
    module.DebugData =
        std::make_unique<TMappedFileStream>(file->FileName, file->Offset + (cursor.Here() - file->Base), length);
    return;
  }
  auto data = std::make_unique<TMemoryStream>();
  if (length) data->WriteBuffer(cursor.Here(), static_cast<int32_t>(length));
  data->SetPosition(0);
  module.DebugData = std::move(data);
}

std::string gLastCipherPassword;
bool gCipherKeySet = false;

bool PasswordOpens(const std::string& password, uint32_t checkValue) {
  UseCipherPassword(password);
  uint32_t plain = 0;
  DecryptBuffer(&checkValue, &plain, 4);
  return IsDataMagic(plain);
}

using TPasswordSource = void (*)(TZuroriZodExceptionRecord& record, std::string& password);

// One attempt: the source answers in the thread that raised the exception, on the record of the
// report in progress, and its answer, right or wrong, becomes the module's password.
bool PasswordAttempt(TZuroriZodModuleInfo& module, uint32_t checkValue, TPasswordSource source) {
  std::string password;
  TZuroriZodExceptionRecord& record = ReportInProgress()->CurrentExceptionRecord;
  RunInRaisingThread([&] { source(record, password); });
  module.DataPassword = password;
  module.PasswordValid = PasswordOpens(module.DataPassword, checkValue) ? 1 : 0;
  return module.PasswordValid != 0;
}

// The module's own password source first: another module's exported password event (only a
// module whose reporter is of this generation is asked), or this reporter's handlers for its own
// module; another module's names may still be opened by this reporter's handlers. Before the
// reporter runs nobody can be asked.
void CheckDataPassword(TZuroriZodModuleInfo& module, uint32_t checkValue) {
  if (!IsReporterRunning()) {
    module.PasswordValid = PasswordOpens(module.DataPassword, checkValue) ? 1 : 0;
    return;
  }
  const bool own = module.Handle == ReporterModuleHandle();
  TPasswordSource moduleSource = [](TZuroriZodExceptionRecord&, std::string&) {};
  if (own)
    moduleSource = DispatchPasswordRequest;
  else if (SameReporterGeneration(module.DataVersion))
    moduleSource = RequestPasswordFromModule;
  SetPasswordModule(module.Handle);
  if (PasswordAttempt(module, checkValue, moduleSource) || own) return;
  PasswordAttempt(module, checkValue, DispatchPasswordRequest);
}

// An options stream followed by D and the debug data, in one buffer.
void LoadOptionsAndDebugData(TZuroriZodModuleInfo& module, const uint8_t* data, size_t size,
                             const TFilePart* file = nullptr) {
  const size_t consumed = LoadOptions(module, data, size);
  TBlockCursor cursor(data, size);
  cursor.Skip(consumed);
  ReadDebugData(module, cursor, file);
}

}  // namespace

void UseCipherPassword(const std::string& password) {
  if (gCipherKeySet && password == gLastCipherPassword) return;
  SetCipherPassword(password);
  gLastCipherPassword = password;
  gCipherKeySet = true;
}

bool HasDataResource(uintptr_t module) {
  HRSRC resource = FindResource(reinterpret_cast<HMODULE>(module), "ZZDATA", RT_RCDATA);
  if (!resource) return false;
  const void* data = LockResource(LoadResource(reinterpret_cast<HMODULE>(module), resource));
  uint32_t magic = 0;
  if (!data || SizeofResource(reinterpret_cast<HMODULE>(module), resource) < 4) return false;
  std::memcpy(&magic, data, 4);
  return IsDataMagic(magic);
}

namespace {

// The block at the file's tail: BlockSize and the magic are its last eight bytes. The block is
// mapped, so that only the parts looked at are read.
bool MapAppendedBlock(const std::string& fileName, std::unique_ptr<TMappedFileStream>* block,
                      int64_t* offset = nullptr) {
  try {
    int64_t start = 0;
    uint32_t blockSize = 0;
    {
      TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
      const int64_t size = file.Size();
      if (size < 8) return false;
      file.Seek(size - 8, soBeginning);
      blockSize = file.ReadValue<uint32_t>();
      if (!IsDataMagic(file.ReadValue<uint32_t>())) return false;
      if (!block) return true;
      if (blockSize > size - 8) return false;
      start = size - 8 - blockSize;
    }
    *block = std::make_unique<TMappedFileStream>(fileName, start, blockSize);
    if (offset) *offset = start;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

bool HasAppendedData(const std::string& moduleFileName) { return MapAppendedBlock(moduleFileName, nullptr); }

namespace {

// The two leak option bytes after the compile date: from the resource form, else from the head
// of the appended form, which carries them at the same place for version 6000 and later.
bool ReadLeakOptionBytes(uintptr_t module, uint8_t& options, uint8_t& useMain) {
  uint8_t head[12];
  size_t at = 0;
  if (HasDataResource(module)) {
    HRSRC resource = FindResource(reinterpret_cast<HMODULE>(module), "ZZDATA", RT_RCDATA);
    const auto* data =
        static_cast<const uint8_t*>(LockResource(LoadResource(reinterpret_cast<HMODULE>(module), resource)));
    if (!data || SizeofResource(reinterpret_cast<HMODULE>(module), resource) < 16) return false;
    std::memcpy(head, data + 4, sizeof head);
  } else {
    try {
      TFileStream file(GetModuleFileNameLong(module), fmOpenRead | fmShareDenyNone);
      const int64_t size = file.Size();
      if (size < 8 + 12) return false;
      file.Seek(size - 8, soBeginning);
      const uint32_t blockSize = file.ReadValue<uint32_t>();
      if (!IsDataMagic(file.ReadValue<uint32_t>()) || blockSize < 12 || blockSize > size - 8) return false;
      file.Seek(size - 8 - blockSize, soBeginning);
      file.ReadBuffer(head, sizeof head);
    } catch (const Exception&) {
      return false;
    }
  }
  uint16_t version;
  std::memcpy(&version, head + at, 2);
  if (version >= 600 && version <= 602) version = static_cast<uint16_t>(version + 5400);
  if (version < 6000) return false;
  options = head[at + 10];
  useMain = head[at + 11];
  return true;
}

}  // namespace

bool ReadOwnLeakOptions(uint8_t& options) {
  const uintptr_t own = ReporterModuleHandle();
  uint8_t useMain = 0;
  if (!ReadLeakOptionBytes(own, options, useMain)) return false;
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  if (useMain && !modules.empty() && modules.front().Handle != own) {
    uint8_t mainOptions = 0, mainUse = 0;
    if (ReadLeakOptionBytes(modules.front().Handle, mainOptions, mainUse)) options = mainOptions;
  }
  return true;
}

bool HasReporterData(const TZuroriZodModuleInfo& module) {
  return HasDataResource(module.Handle) || HasAppendedData(module.Name);
}

uint16_t GetReporterDataVersion(const TZuroriZodModuleInfo& module) {
  uint16_t version = 0;
  if (HasDataResource(module.Handle)) {
    HRSRC resource = FindResource(reinterpret_cast<HMODULE>(module.Handle), "ZZDATA", RT_RCDATA);
    const void* data = LockResource(LoadResource(reinterpret_cast<HMODULE>(module.Handle), resource));
    if (SizeofResource(reinterpret_cast<HMODULE>(module.Handle), resource) >= 6)
      std::memcpy(&version, static_cast<const uint8_t*>(data) + 4, 2);
    return version;
  }
  std::unique_ptr<TMappedFileStream> block;
  if (MapAppendedBlock(module.Name, &block) && block->Size() >= 2) std::memcpy(&version, block->Memory(), 2);
  return version;
}

bool HasCompatibleReporterData(const TZuroriZodModuleInfo& module) {
  return HasReporterData(module) && GetReporterDataVersion(module) >= kOwnDataVersion;
}

bool LoadModuleDebugData(TZuroriZodModuleInfo& module, const uint8_t* block, size_t size) {
  try {
    TBlockCursor cursor(block, size);
    if (!IsDataMagic(cursor.Read<uint32_t>())) return false;
    uint16_t version = cursor.Read<uint16_t>();
    if (version >= 600 && version <= 602) version = static_cast<uint16_t>(version + 5400);
    if (version > kOwnDataVersion) return false;
    module.DataVersion = version;
    module.CompileDate = cursor.Read<double>();
    if (version >= 6000) cursor.Skip(2);
    if (version < 450) {
      LoadOptionsAndDebugData(module, cursor.Here(), cursor.Left());
      return true;
    }
    if (version >= 500) {
      cursor.Skip(cursor.Read<uint32_t>());  // the symbol table
      const uint32_t optionsLength = cursor.Read<uint32_t>();
      if (!cursor.Has(optionsLength)) return false;
      std::vector<uint8_t> options;
      if (!Inflate(cursor.Here(), optionsLength, options) || options.empty()) return false;
      LoadOptions(module, options.data(), options.size());
      cursor.Skip(optionsLength);
      const uint32_t checkValue = cursor.Read<uint32_t>();
      if (!RegisteringWithoutDebugData) CheckDataPassword(module, checkValue);
      if (RegisteringWithoutDebugData) {
        module.DebugData.reset();
        return true;
      }
    }
    std::vector<uint8_t> rest;
    if (!Inflate(cursor.Here(), cursor.Left(), rest)) return false;
    if (version < 500) {
      LoadOptionsAndDebugData(module, rest.data(), rest.size());
    } else {
      TBlockCursor restCursor(rest.data(), rest.size());
      ReadDebugData(module, restCursor);
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool LoadAppendedData(TZuroriZodModuleInfo& module) {
  std::unique_ptr<TMappedFileStream> block;
  TFilePart file{module.Name};
  if (!MapAppendedBlock(module.Name, &block, &file.Offset)) return false;
  try {
    file.Base = static_cast<const uint8_t*>(block->Memory());
    TBlockCursor cursor(file.Base, static_cast<size_t>(block->Size()));
    module.DataVersion = cursor.Read<uint16_t>();
    if (module.DataVersion > kOwnDataVersion) return false;
    module.CompileDate = cursor.Read<double>();
    if (module.DataVersion >= 6000) cursor.Skip(2);  // the leak option bytes
    LoadOptionsAndDebugData(module, cursor.Here(), cursor.Left(), &file);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool LoadModuleData(TZuroriZodModuleInfo& module) {
  HRSRC resource = FindResource(reinterpret_cast<HMODULE>(module.Handle), "ZZDATA", RT_RCDATA);
  bool loaded = false;
  if (resource && HasDataResource(module.Handle)) {
    const auto* data =
        static_cast<const uint8_t*>(LockResource(LoadResource(reinterpret_cast<HMODULE>(module.Handle), resource)));
    loaded = LoadModuleDebugData(module, data, SizeofResource(reinterpret_cast<HMODULE>(module.Handle), resource));
  } else {
    loaded = HasAppendedData(module.Name) && LoadAppendedData(module);
  }
  // Another module's options may have been changed through the block it publishes.
  if (loaded && module.Handle != ReporterModuleHandle() && module.Options) module.Options->ReloadShared();
  return loaded;
}

uintptr_t FindSymbolInBlock(const uint8_t* block, size_t size, uintptr_t module, uint8_t symbolId) {
  try {
    TBlockCursor cursor(block, size);
    if (!IsDataMagic(cursor.Read<uint32_t>())) return 0;
    uint16_t version = cursor.Read<uint16_t>();
    if (version >= 600 && version <= 602) version = static_cast<uint16_t>(version + 5400);
    cursor.Skip(8);
    if (version >= 6000) cursor.Skip(2);
    if (version < 500) return 0;
    const uint32_t tableLength = cursor.Read<uint32_t>();
    if (!cursor.Has(tableLength)) return 0;
    TBlockCursor table(cursor.Here(), tableLength);
    while (table.Has(9)) {
      const uint8_t id = table.Read<uint8_t>();
      const uint32_t offset = table.Read<uint32_t>();
      table.Skip(4);  // the routine's size
      if (id == symbolId) return AddressFromModuleOffset(module, offset);
    }
  } catch (const Exception&) {
    // a damaged table lists nothing
  }
  return 0;
}

uintptr_t FindSymbolAddress(uint8_t symbolId) {
  const uintptr_t own = ReporterModuleHandle();
  HRSRC resource = FindResource(reinterpret_cast<HMODULE>(own), "ZZDATA", RT_RCDATA);
  if (!resource) return 0;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(reinterpret_cast<HMODULE>(own), resource)));
  return data ? FindSymbolInBlock(data, SizeofResource(reinterpret_cast<HMODULE>(own), resource), own, symbolId) : 0;
}
