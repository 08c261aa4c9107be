// The options a module publishes for the other modules of the process, in a shared block
// named after the module.
#include "reporter/RepMain/RepSharedOptions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepMain/RepFreeze.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepStartup.h"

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

// One published block per module whose options this copy published: a publication replaces
// only the block of its own module, so another module's published options stay readable.
struct TPublishedBlocks {
  std::mutex Lock;
  std::map<uintptr_t, TSharedBlock> Blocks;
};

TPublishedBlocks& PublishedBlocks() {
  static auto* blocks = new TPublishedBlocks;
  return *blocks;
}

}  // namespace

void PublishSharedOptions(const TZuroriZodModuleOptions& options) {
  if (!IsValidObject(&options) || options.OwnerModule == 0) return;
  TMemoryStream stream;
  stream.WriteValue<uint8_t>(1);
  options.SaveToStream(stream);
  TPublishedBlocks& published = PublishedBlocks();
  std::lock_guard lock(published.Lock);
  TSharedBlock& block = published.Blocks[options.OwnerModule];
  DeleteSharedBlock(block, true);
  const size_t size = static_cast<size_t>(stream.Size());
  if (CreateSharedBlock(options.OwnerModule, size, block))
    std::memcpy(block.Data, stream.Memory(), std::min(size, block.DataSize));
  else
    published.Blocks.erase(options.OwnerModule);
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

void DoneSharedOptions() {
  TPublishedBlocks& published = PublishedBlocks();
  std::lock_guard lock(published.Lock);
  for (auto& [module, block] : published.Blocks) DeleteSharedBlock(block, true);
  published.Blocks.clear();
}

namespace {

// The options of the reporter's own module, once it is registered.
bool IsOwnOptions(const TZuroriZodModuleOptions* options) {
  const TZuroriZodModuleInfo* own = ModulesRegistry() ? ModulesRegistry()->Find(ReporterModuleHandle()) : nullptr;
  return own && own->Options.get() == options;
}

}  // namespace

void TZuroriZodModuleOptionsEx::SetReporterActive(uint8_t value) {
  const bool own = IsOwnOptions(this);
  if (!own || value == ReporterActive) return TZuroriZodModuleOptions::SetReporterActive(value);
  TZuroriZodModuleOptions::SetReporterActive(value);
  if (value && FreezeDetection)
    StartFreezeWatchdog();
  else
    StopFreezeWatchdog();
}

void TZuroriZodModuleOptionsEx::SetFreezeDetection(uint8_t value) {
  const bool own = IsOwnOptions(this);
  if (!own || value == FreezeDetection) return TZuroriZodModuleOptions::SetFreezeDetection(value);
  TZuroriZodModuleOptions::SetFreezeDetection(value);
  if (value && ReporterActive)
    StartFreezeWatchdog();
  else
    StopFreezeWatchdog();
}
