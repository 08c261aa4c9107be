// The options each module publishes for the others in shared memory, and the options class
// that publishes every change and rereads the published block before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/Memory.h"
#include "platform/runtime/Object.h"
#include "reporter/RepCore.h"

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
// Drops every block this copy published (at shut-down).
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
