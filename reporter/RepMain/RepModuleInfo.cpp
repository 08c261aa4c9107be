#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/runtime/Compression.h"
#include "platform/runtime/MappedStream.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TypeInfo.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepSharedOptions.h"

bool RegisteringWithoutDebugData = false;
bool InternalFailureInProgress = false;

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

void UseCipherPassword(const std::string& password) {
  if (gCipherKeySet && password == gLastCipherPassword) return;
  SetCipherPassword(password);
  gLastCipherPassword = password;
  gCipherKeySet = true;
}

bool PasswordOpens(const std::string& password, uint32_t checkValue) {
  UseCipherPassword(password);
  uint32_t plain = 0;
  DecryptBuffer(&checkValue, &plain, 4);
  return IsDataMagic(plain);
}

// The module's stored password first; when that does not open the names, the reporter's
// password-request handlers are asked, in the thread that raised the exception.
void CheckDataPassword(TZuroriZodModuleInfo& module, uint32_t checkValue) {
  module.PasswordValid = PasswordOpens(module.DataPassword, checkValue) ? 1 : 0;
  if (module.PasswordValid || !IsReporterRunning()) return;
  Report().RequestedPassword.clear();
  RunInRaisingThread(DispatchPasswordRequest);
  const std::string answer = Report().RequestedPassword;
  if (answer.empty()) return;
  module.DataPassword = answer;
  module.PasswordValid = PasswordOpens(answer, checkValue) ? 1 : 0;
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

// ---- Options shared between modules ----

std::string SharedBlockName(uintptr_t module) {
  return "/" + IntToHex(static_cast<int64_t>(GetCurrentProcessId()), 8) + IntToHex(static_cast<int64_t>(module), 8);
}

// The block is sized by whoever publishes now, so a larger publication never writes past the end
// of a block an earlier, smaller one left; a reader reads no further than the block reaches.
bool CreateSharedBlock(uintptr_t module, size_t dataSize, TSharedBlock& block) {
  block = TSharedBlock{};
  block.Name = SharedBlockName(module);
  const bool reader = dataSize == 0;
  TFileMapping& mapping = block.Mapping;
  if (reader ? !mapping.Open(block.Name) || mapping.Size() < 4 : !mapping.Create(block.Name, dataSize + 4)) {
    mapping.Close();
    return false;
  }
  uint32_t stored = static_cast<uint32_t>(mapping.Size());
  if (reader)
    std::memcpy(&stored, mapping.Memory(), 4);
  else
    std::memcpy(mapping.Memory(), &stored, 4);
  block.Data = mapping.Memory() + 4;
  block.DataSize = std::min<size_t>(std::max<uint32_t>(stored, 4), mapping.Size()) - 4;
  return true;
}

void DeleteSharedBlock(TSharedBlock& block, bool publisher) {
  if (!block.Mapping.Active()) return;
  block.Mapping.Close();
  if (publisher) TFileMapping::Remove(block.Name);
  block = TSharedBlock{};
}

namespace {

TSharedBlock& OwnSharedBlock() {
  static TSharedBlock block;
  return block;
}

}  // namespace

void PublishSharedOptions(const TZuroriZodModuleOptions& options) {
  if (!IsValidObject(&options) || options.OwnerModule == 0) return;
  TMemoryStream stream;
  stream.WriteValue<uint8_t>(1);
  options.SaveToStream(stream);
  DeleteSharedBlock(OwnSharedBlock(), true);
  const size_t size = static_cast<size_t>(stream.Size());
  if (CreateSharedBlock(options.OwnerModule, size, OwnSharedBlock()))
    std::memcpy(OwnSharedBlock().Data, stream.Memory(), std::min(size, OwnSharedBlock().DataSize));
}

void LoadSharedOptions(TZuroriZodModuleOptions& options) {
  if (!IsValidObject(&options) || options.OwnerModule == 0) return;
  TSharedBlock block;
  if (!CreateSharedBlock(options.OwnerModule, 0, block)) return;
  if (block.DataSize > 1 && block.Data[0] != 0) {
    TMemoryStream stream;
    stream.WriteBuffer(block.Data + 1, static_cast<int32_t>(block.DataSize - 1));
    stream.SetPosition(0);
    const uint16_t saved = OptionsStreamVersion;
    OptionsStreamVersion = kOwnDataVersion;
    try {
      options.BeginUpdate();  // a reload is no change of our own to publish again
      options.LoadFromStream(stream);
    } catch (const Exception&) {
      // a damaged block leaves the options as they were
    }
    options.EndUpdate();
    OptionsStreamVersion = saved;
  }
  DeleteSharedBlock(block, false);
}

void DoneSharedOptions() { DeleteSharedBlock(OwnSharedBlock(), true); }

// ---- Debug data and address lookup ----

namespace {

// Only data of old versions uses this key for its names.
constexpr uint8_t kOldNameKey = 0xA5;
constexpr int kMaxNameParts = 16;

class TDebugReader {
 public:
  TDebugReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  uint8_t U8() { return Fetch<uint8_t>(); }
  uint16_t U16() { return Fetch<uint16_t>(); }
  uint32_t U32() { return Fetch<uint32_t>(); }
  std::string Bytes(size_t n) {
    Require(n);
    std::string s(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return s;
  }
  void Require(size_t n) const {
    if (n > FSize - FPos) throw EReadError("Stream read error");
  }
  size_t Pos() const { return FPos; }
  void SetPos(size_t pos) { FPos = std::min(pos, FSize); }

 private:
  template <typename T>
  T Fetch() {
    Require(sizeof(T));
    T value;
    std::memcpy(&value, FData + FPos, sizeof value);
    FPos += sizeof value;
    return value;
  }
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

struct TLineRecord {
  int32_t LineDelta;
  uint32_t OffsetDelta;
  bool StartsProcedure;
};

TLineRecord ReadLineRecord(TDebugReader& r, uint16_t version) {
  const uint8_t f = r.U8();
  if ((f & 1) == 0) return {(f >> 6) + 1, ((f >> 1) & 31u) + 1, false};
  if ((f & 3) == 1) return {(f >> 5) + 1, ((f >> 2) & 7u) + 1, true};
  const bool starts = (f & 4) != 0;
  if ((f & 8) == 0) {
    const uint32_t w = f | uint32_t(r.U8()) << 8;
    return {static_cast<int32_t>(w >> 11) + 1, ((w >> 4) & 127) + 1, starts};
  }
  uint32_t d = f;
  for (int i = 1; i < 4; ++i) d |= uint32_t(r.U8()) << (8 * i);
  const uint32_t v = d >> 4;
  if (v == 0x0FFEFFFE && version >= 423) {
    const uint16_t lineWord = r.U16(), offsetWord = r.U16();
    return {int16_t(uint16_t(lineWord + 1)), uint32_t(offsetWord) + 1, starts};
  }
  const uint32_t high = v >> 16;
  return {int16_t(uint16_t((v & 0xFFFF) + 1)), high == 4095 ? 0 : high + 1, starts};
}

std::string DecodeNamePart(std::string raw, const TZuroriZodModuleInfo& module) {
  if (raw.empty()) return raw;
  if (module.DataVersion < 500) {
    for (char& c : raw) c = static_cast<char>(c ^ kOldNameKey);
    return raw;
  }
  if (!module.PasswordValid) return ("?" + Base64EncodeString(raw)).substr(0, 255);
  UseCipherPassword(module.DataPassword);
  DecryptBuffer(raw.data(), raw.data(), raw.size());
  return raw;
}

std::string ReadName(TDebugReader& r, const TZuroriZodModuleInfo& module, int depth = 0) {
  uint8_t length = r.U8();
  const bool compound = module.DataVersion >= 502 && length >= 128;
  if (compound) length &= 127;
  std::string name = DecodeNamePart(r.Bytes(length), module);
  if (!compound) return name;
  if (depth >= kMaxNameParts) throw EReadError("Stream read error");
  return name + "." + ReadName(r, module, depth + 1);
}

// Passes over a name as ReadName reads it, without making or deciphering it: a lookup walks
// every unit's name and needs only the one of the unit holding the address.
void SkipName(TDebugReader& r, const TZuroriZodModuleInfo& module) {
  for (int depth = 0;; ++depth) {
    uint8_t length = r.U8();
    const bool compound = module.DataVersion >= 502 && length >= 128;
    if (compound) length &= 127;
    r.Require(length);
    r.SetPos(r.Pos() + length);
    if (!compound) return;
    if (depth >= kMaxNameParts) throw EReadError("Stream read error");
  }
}

struct TProcedureName {
  std::string Class, Procedure;
};

TProcedureName SplitProcedureName(const std::string& name, std::string& lastClass) {
  TProcedureName result;
  if (!name.empty() && name[0] == '.') {
    result = {lastClass, name.substr(1)};
  } else if (const size_t dot = name.find('.'); dot != std::string::npos) {
    result = {name.substr(0, dot), name.substr(dot + 1)};
  } else {
    result.Procedure = name;
  }
  if (!result.Procedure.empty() && result.Procedure[0] == '@') result.Procedure[0] = '_';
  if (!result.Class.empty()) lastClass = result.Class;
  return result;
}

std::string ShortString(const std::string& s) { return s.substr(0, 255); }

std::string UnitFileName(std::string name, const TZuroriZodModuleInfo& module) {
  if (!module.PasswordValid) {
    if (!name.empty()) name.insert(1, "p");
  } else if (name.find('.') == std::string::npos) {
    name += kSourceExtension;
  }
  return ShortString(name);
}

// The procedure's start is the line the build tool wrote for it, its declaration line; an
// initialization section counts from the line before its first.
uint32_t LineOffsetOf(uint32_t line, bool procedureKnown, uint32_t startLine, const std::string& procedure) {
  if (!procedureKnown) return 0;
  int64_t start = startLine;
  if (procedure == "Initialization") --start;
  const int64_t offset = int64_t(line) - start;
  return offset < 0 ? 0 : static_cast<uint32_t>(offset);
}

bool IsOwnUnit(const std::string& unitName) {
  const auto& own = OwnUnitNames();
  return std::binary_search(own.begin(), own.end(), unitName);
}

// Walks one unit's line records; true with the item filled when the address lies in it.
bool SearchUnit(TDebugReader& r, size_t end, uintptr_t address, uint32_t firstLine, uint32_t startOffset,
                uintptr_t unitLast, const std::string& unitName, TZuroriZodModuleInfo& module, TCallStackItem& item) {
  uint32_t curLine = firstLine, curOffset = startOffset;
  std::string lastClass;
  TProcedureName current, pending;
  bool previousStarted = false, procedureKnown = false;
  uint32_t startLine = 0, pendingLine = 0;
  auto fill = [&](uint32_t line) {
    item.DetailLevel = 4;
    item.Address = address;
    item.UnitName = UnitFileName(unitName, module);
    item.ClassName = ShortString(current.Class);
    item.ProcedureName = ShortString(current.Procedure);
    item.Line = line;
    item.LineOffset = LineOffsetOf(line, procedureKnown, startLine, current.Procedure);
    return true;
  };
  auto takePendingStart = [&] {
    if (!previousStarted) return;
    startLine = pendingLine, procedureKnown = true;
    previousStarted = false;
  };
  while (r.Pos() < end) {
    takePendingStart();
    const TLineRecord record = ReadLineRecord(r, module.DataVersion);
    const uint32_t newLine = curLine + static_cast<uint32_t>(record.LineDelta);
    const uint32_t newOffset = curOffset + record.OffsetDelta;
    if (record.StartsProcedure) {
      pendingLine = newLine;
      pending = SplitProcedureName(ReadName(r, module), lastClass);
      if (current.Procedure.empty()) current = pending;
      previousStarted = true;
    }
    if (r.Pos() > end) throw EReadError("Stream read error");
    const uintptr_t from = AddressFromModuleOffset(module.Handle, curOffset);
    const uintptr_t to = AddressFromModuleOffset(module.Handle, newOffset);
    if (address >= from && address < to) return fill(curLine);
    current = pending;
    curLine = newLine, curOffset = newOffset;
  }
  takePendingStart();
  const uintptr_t from = AddressFromModuleOffset(module.Handle, curOffset);
  return address >= from && address <= unitLast && fill(curLine);
}

}  // namespace

const std::vector<std::string>& OwnUnitNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const char* unit :
         {"RepBase64", "RepCipher", "RepConsts", "RepCore", "RepDebug", "RepDisasm", "RepHash", "RepHook", "RepLeaks",
          "RepListView", "RepLogFile", "RepMain", "RepSockets", "RepWebTools", "RepXml", "RepZip"})
      list.push_back(std::string(unit) + kSourceExtension);
    std::sort(list.begin(), list.end());
    return list;
  }();
  return names;
}

bool LookupInModuleDebugData(uintptr_t address, TCallStackItem& item) {
  TZuroriZodModuleInfo* module = item.Module;
  if (!module || !module->DebugData) return false;
  TDebugReader r(static_cast<const uint8_t*>(module->DebugData->Memory()),
                 static_cast<size_t>(module->DebugData->Size()));
  if (module->DataVersion >= 405 && module->DataVersion <= 499) {
    // A leading block: its length, then as many bytes to skip.
    const uint32_t skipped = r.U32();
    r.SetPos(r.Pos() + skipped);
  }
  const uint32_t unitCount = r.U32();
  for (uint32_t u = 0; u < unitCount; ++u) {
    const size_t namePos = r.Pos();
    SkipName(r, *module);
    const uint32_t firstLine = r.U32(), startOffset = r.U32(), codeSize = r.U32(), recordsLength = r.U32();
    r.Require(recordsLength);
    const size_t end = r.Pos() + recordsLength;
    const uintptr_t first = AddressFromModuleOffset(module->Handle, startOffset);
    if (codeSize == 0 || address < first || address - first >= codeSize) {
      r.SetPos(end);
      continue;
    }
    const size_t recordsPos = r.Pos();
    r.SetPos(namePos);
    const std::string unitName = ReadName(r, *module);
    r.SetPos(recordsPos);
    if (!SearchUnit(r, end, address, firstLine, startOffset, first + codeSize - 1, unitName, *module, item)) {
      r.SetPos(end);
      continue;
    }
    if (!InternalFailureInProgress && IsOwnUnit(item.UnitName)) {
      item.DetailLevel = 1;
      item.UnitName.clear(), item.ClassName.clear(), item.ProcedureName.clear();
      item.Line = item.LineOffset = 0;
    }
    return true;
  }
  return false;
}

bool LookupInOtherDebugSource(uintptr_t address, TCallStackItem& item) {
  if (!item.Module || !item.Module->OtherDebugSource) return false;
  TELLocationInfo location;
  if (!item.Module->OtherDebugSource->FindLocation(address, location) || location.LocProcedure.empty()) return false;
  item.DetailLevel = 4;
  item.Address = location.LocAddress;
  const std::string& source = location.LocSourceFile.empty() ? location.LocUnit : location.LocSourceFile;
  item.UnitName = ShortString(source.substr(source.find_last_of("/\\") + 1));
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 2; ++i) {
    const size_t dot = location.LocProcedure.find('.', start);
    if (dot == std::string::npos) break;
    parts.push_back(location.LocProcedure.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(location.LocProcedure.substr(start));
  const std::string unitStem = item.UnitName.substr(0, item.UnitName.find_last_of('.'));
  if (parts.size() == 3) {
    item.ClassName = parts[1], item.ProcedureName = parts[2];
  } else if (parts.size() == 2) {
    item.ClassName = SameText(parts[0], unitStem) ? "" : parts[0];
    item.ProcedureName = parts[1];
  } else {
    item.ProcedureName = parts[0];
  }
  if (!item.ProcedureName.empty() && item.ProcedureName[0] == '@') item.ProcedureName[0] = '_';
  item.ClassName = ShortString(item.ClassName), item.ProcedureName = ShortString(item.ProcedureName);
  item.Line = static_cast<uint32_t>(std::max(location.LocLine, 0));
  item.LineOffset = static_cast<uint32_t>(std::max(location.LocProcLineOffset, 0));
  item.DetailLevel = item.Line ? 4 : !item.UnitName.empty() ? 3 : !item.ProcedureName.empty() ? 2 : 1;
  return true;
}

void LookupAddressInfo(uintptr_t address, TZuroriZodModuleInfo* module, uint32_t threadId, TCallStackItem& item,
                       uint8_t exceptionItem, uint8_t liveStack) {
  if (!module) module = GetModuleInfoOfAddress(address);
  auto reset = [&] {
    item = TCallStackItem{};
    item.Module = module;
    item.ThreadId = threadId;
    item.ExceptionItem = exceptionItem;
    item.LiveStack = liveStack;
  };
  reset();
  try {
    if (LookupInModuleDebugData(address, item)) return;
  } catch (const EReadError&) {
    reset();  // damaged debug data answers nothing; the other sources still may
  }
  if (LookupInOtherDebugSource(address, item)) return;
  item.Address = address;
  item.Line = 0;
  item.DetailLevel = module ? 1 : 0;
  int32_t index = 0;
  if (module && !module->ExportFunctions.Items.empty() && FindExportByAddress(address, *module, index))
    ParseExportName(module->ExportFunctions.Items[static_cast<size_t>(index)].Name, item);
}

// ---- Objects, class names and filters ----

TActiveXException::TActiveXException(const std::string& message, std::string foreignClassName)
    : Exception(message), ForeignClassName(std::move(foreignClassName)), Parents(std::make_unique<TStringList>()) {}

// The text is read through the kernel a page at a time, so that a name running into memory
// that cannot be read is refused without a fault.
bool IsPrintableShortString(const char* text, size_t maxLength) {
  if (!text) return false;
  constexpr uintptr_t kPage = 4096;
  char piece[kPage];
  for (size_t done = 0; done <= maxLength;) {
    const auto at = reinterpret_cast<uintptr_t>(text) + done;
    const size_t size = std::min<size_t>(kPage - at % kPage, maxLength + 1 - done);
    if (!CopyMemorySafely(reinterpret_cast<const void*>(at), piece, size)) return false;
    for (size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(piece[i]);
      if (c == 0) return done + i > 0;
      if (c < 32) return false;
    }
    done += size;
  }
  return false;
}

bool IsValidClass(const TClassInfo* classInfo) {
  TClassInfo copy{};
  return classInfo && CopyMemorySafely(classInfo, &copy, sizeof copy) && IsPrintableShortString(copy.Name, 255);
}

namespace {

// Virtual tables already found to be those of a TObject class with a sound class record, so
// that a later test of an object of that class reads one word through the kernel. Tables live
// as long as their module; the program unloads none.
std::array<std::atomic<uintptr_t>, 64> gValidTables;
std::atomic<uint32_t> gValidTablesNext{0};

bool KnownValidTable(uintptr_t table) {
  for (const std::atomic<uintptr_t>& known : gValidTables)
    if (known.load(std::memory_order_acquire) == table) return true;
  return false;
}

}  // namespace

// An object is plausible when its virtual table names a type record of the runtime whose
// ancestry, read and not called, holds TObject; only then is its own class record asked for.
bool IsValidObject(const TObject* object) {
  uintptr_t table = 0;
  const auto address = reinterpret_cast<uintptr_t>(object);
  if (!address || address % alignof(void*) != 0 || !CopyMemorySafely(object, &table, sizeof table) || !table)
    return false;
  if (!KnownValidTable(table)) {
    if (!TableTypeDerivesFrom(table, typeid(TObject)) || !IsValidClass(object->ClassInfo())) return false;
    gValidTables[gValidTablesNext.fetch_add(1) % gValidTables.size()].store(table, std::memory_order_release);
  }
  const TClassInfo* info = object->ClassInfo();
  const size_t size = info->InstanceSize ? info->InstanceSize() : 0;
  return size <= 1024 || IsReadableMemory(object, size);
}

std::string ClassNameOf(const TObject* object) { return IsValidObject(object) ? object->ClassName() : ""; }

namespace {

bool InheritsByName(const TClassInfo* classInfo, const std::string& name, bool checked) {
  const std::string wanted = Trim(name);
  for (const TClassInfo* c = classInfo; c; c = c->Parent) {
    if (checked && !IsValidClass(c)) return false;
    if (SameText(c->Name, wanted)) return true;
  }
  return false;
}

}  // namespace

bool InheritsFromClassName(const TClassInfo* classInfo, const std::string& name) {
  return InheritsByName(classInfo, name, true);
}

bool InheritsFromClassNameUnchecked(const TClassInfo* classInfo, const std::string& name) {
  return InheritsByName(classInfo, name, false);
}

// A valid object's class records are the program's own: its ancestry needs no more tests.
bool ObjectInheritsFromName(const TObject* object, const std::string& name) {
  return IsValidObject(object) && InheritsFromClassNameUnchecked(object->ClassInfo(), name);
}

bool ObjectInheritsFromNameUnchecked(const TObject* object, const std::string& name) {
  return object && InheritsFromClassNameUnchecked(object->ClassInfo(), name);
}

bool InheritsFromClass(const TObject* object, const TClassInfo* classInfo) {
  return IsValidClass(classInfo) && ObjectInheritsFromName(object, classInfo->Name);
}

bool InheritsFromAnyClass(const TObject* object, const std::vector<const TClassInfo*>& classes) {
  return std::any_of(classes.begin(), classes.end(), [&](const TClassInfo* c) { return InheritsFromClass(object, c); });
}

bool IsReportableObject(const TObject* object) {
  return IsValidObject(object) && !ObjectInheritsFromNameUnchecked(object, "EAbort");
}

bool ParentsListContains(const std::string& name, const TStrings& list) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Strings(i) == name) return true;
  return false;
}

namespace {

bool ValidObjectMatches(const TObject* object, bool valid, const TZuroriZodExceptionFilter& filter, bool handled) {
  if (valid && object->ClassNameIs("TActiveXException")) {
    const auto* foreign = dynamic_cast<const TActiveXException*>(object);
    return foreign && foreign->Parents && ParentsListContains(filter.ExceptionClass, *foreign->Parents);
  }
  if (filter.ScopeKind == 1 && !handled) return false;
  if (filter.ScopeKind == 2 && handled) return false;
  return valid && InheritsFromClassNameUnchecked(object->ClassInfo(), filter.ExceptionClass);
}

}  // namespace

bool FilterMatches(const TObject* object, const TZuroriZodExceptionFilter& filter, bool handled) {
  return ValidObjectMatches(object, IsValidObject(object), filter, handled);
}

// The object is tested once for all filters.
int32_t MatchFilter(const TObject* object, const TZuroriZodModuleOptions& options, bool handled) {
  const TZuroriZodExceptionsFilters& filters = options.Filters();
  const bool valid = IsValidObject(object);
  for (int32_t i = 0; i < filters.Count(); ++i)
    if (filters.Items(i).Enabled && ValidObjectMatches(object, valid, filters.Items(i), handled)) return i;
  return -1;
}

// ---- Report texts ----

std::string PluralUnit(const std::string& unitName, int64_t value) { return value > 1 ? unitName + "s" : unitName; }

// Whole seconds are counted from the rounded span: cutting each part off separately lost a
// second whenever the span's floating-point value lay just below a whole second.
std::string FormatElapsedTime(double span) {
  const int64_t total = span > 0 ? std::llround(span * 86400.0) : 0;
  const int64_t parts[4] = {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
  const char* const names[4] = {"day", "hour", "minute", "second"};
  std::string text;
  for (int i = 0; i < 3; ++i)
    if (parts[i] != 0) text += std::to_string(parts[i]) + " " + PluralUnit(names[i], parts[i]) + ", ";
  return text + std::to_string(parts[3]) + " " + PluralUnit(names[3], parts[3]);
}
