// The reporter's side of the leak tracker. The leaks found at the end become one
// EMemoryLeak report that goes through the pipeline like any other (dialog, log, delivery as the
// options say); an overrun or a second release of a tracked block is reported where it happens.
#include "reporter/RepMain/RepLeakReport.h"

#include <cstring>

#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Threads.h"
#include "platform/user/StdControls.h"
#include "reporter/RepCore.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepMain/RepAttachments.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepStartup.h"

namespace {

struct TLeakTotals {
  uint32_t Size = 0, Count = 0;
  uintptr_t Address = ~uintptr_t(0);  // the first call site common to every leak, 0 when they differ
  std::unique_ptr<TZuroriZodStackList> Stack;
  bool Restarted = false;
};
TLeakTotals& Totals() {
  static TLeakTotals totals;
  return totals;
}

TZuroriZodModuleOptions* OwnRegisteredOptions() {
  TZuroriZodModuleInfo* own = ModulesRegistry() ? ModulesRegistry()->Find(ReporterModuleHandle()) : nullptr;
  return own ? own->Options.get() : nullptr;
}

// The registry made again holds the options of the program's data; the program may have
// changed them while it ran, and those are the ones its shut-down left.
void LoadOptionsLeftForLeaks() {
  const char* file = LeakCallbacks().DataFileName;
  if (TZuroriZodModuleOptions* options = OwnRegisteredOptions(); options && *file && FileExists(file))
    options->LoadFromFile(file);
}

// A failure of a leak callback is the reporter's own, told under the callback's name; the
// tracker goes on with the next leak.
template <typename TStep>
void LeakSection(const char* section, TStep step) {
  try {
    step();
  } catch (...) {
    ReportInternalFailure(section);
  }
}

void Internal_ResetLeaks() {
  if (!IsReportingEnabled()) return;
  LeakSection("Internal_ResetLeaks", [] {
    TLeakTotals& t = Totals();
    t.Size = t.Count = 0;
    t.Address = ~uintptr_t(0);
    t.Stack = std::make_unique<TZuroriZodStackList>();
    if (!IsReporterRunning()) {
      RestartReporterForLeaks();
      t.Restarted = true;
      LoadOptionsLeftForLeaks();
    }
  });
}

void AddLeak(const std::string& typeName, uint32_t size, uint32_t count, const uintptr_t* stack) {
  TLeakTotals& t = Totals();
  if (!t.Stack) return;
  std::vector<std::unique_ptr<TCallStackItem>> kept;
  for (int i = 0; i < kLeakStackDepth && stack[i]; ++i) {
    auto item = std::make_unique<TCallStackItem>();
    LookupAddressInfo(stack[i], nullptr, GetCurrentThreadId(), *item, kept.empty() ? 1 : 0, 1);
    if (item->DetailLevel < 2 || item->DetailLevel > 4) continue;
    // The place that made the block must be a source line, else the leak is not reported.
    if (kept.empty() && item->DetailLevel != 4) return;
    item->ExceptionItem = kept.empty() ? 1 : 0;
    item->LeakItem = 1;
    item->LeakTypeName = typeName.substr(0, 64);
    item->LeakTotalSize = size;
    item->LeakCount = count;
    kept.push_back(std::move(item));
  }
  if (kept.empty()) return;
  for (auto& item : kept) t.Stack->Add(std::move(item));
  t.Size += size;
  t.Count += count;
  if (t.Address == ~uintptr_t(0))
    t.Address = stack[0];
  else if (t.Address != stack[0])
    t.Address = 0;
}

void Internal_AddLeak(const std::string& typeName, uint32_t size, uint32_t count, const uintptr_t* stack) {
  if (!IsReportingEnabled()) return;
  LeakSection("Internal_AddLeak", [&] { AddLeak(typeName, size, count, stack); });
}

void ShowLeaks() {
  TLeakTotals& t = Totals();
  if (!t.Stack || t.Size == 0 || t.Stack->Count() == 0) return;
  CallbacksSuppressed = 1;
  TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
  options.Set(&TZuroriZodModuleOptions::LogFlags, options.LogFlags & ~0x20);
  EMemoryLeak leak(LeakReportMessage(options, t.Size, t.Count));
  TExceptNotifyParams params;
  params.CallStack = t.Stack.get();
  params.StackPointer = CallerStackPosition();
  params.StackTop = GetThreadStackBounds().Top;
  // The report comes on the way out, after the program's windows and its window system are
  // gone: the dialog the options ask for is shown by the helper process, as for a main thread
  // that cannot show one. The program ends after it in any case; the helper starts it again
  // when the user asks for that.
  params.RaisingThreadRuns = false;
  params.EndsAfterReport = true;
  HandleReportedException(TCheckedObject(&leak), t.Address == ~uintptr_t(0) ? 0 : t.Address, false, 0,
                          ReporterModuleHandle(), 0, params);
}

void Internal_ShowLeaks() {
  if (IsReportingEnabled()) LeakSection("Internal_ShowLeaks", ShowLeaks);
  // Whatever the report met, what the first callback made again is freed.
  try {
    TLeakTotals& t = Totals();
    t.Stack.reset();
    if (t.Restarted) StopReporterAfterLeaks();
    t.Restarted = false;
    TLeakCallbacks callbacks = LeakCallbacks();
    callbacks.OnLeakOverrun = nullptr;
    callbacks.OnLeakDoubleFree = nullptr;
    SetLeakCallbacks(callbacks);
  } catch (...) {
    MessageBox(nullptr, "Error in Internal_ShowLeaks Finalization.", "Error", 0);
  }
}

// A damaged or twice released block is reported from the thread that released it, at the call
// that released it; the program goes on (the release itself cannot raise).
template <typename TError>
void ReportBlockError(int32_t text, uintptr_t returnAddress) {
  if (!IsReporterRunning() || IsReporterThread(GetCurrentThreadId())) return;
  uint8_t before[8];
  uintptr_t site = returnAddress;
  if (returnAddress > 4096 && CopyMemorySafely(reinterpret_cast<const void*>(returnAddress - 8), before, 8))
    if (const uintptr_t call = CallSiteOfReturnAddress(returnAddress, before)) site = call;
  TError error(CurrentZuroriZodOptions().GetExpandedText(text));
  TExceptNotifyParams params;
  params.StackPointer = CallerStackPosition();
  params.StackTop = GetThreadStackBounds().Top;
  HandleReportedException(TCheckedObject(&error), site, false, 0, ReporterModuleHandle(), 0, params);
}

void RaiseMemoryOverrun(uintptr_t returnAddress) { ReportBlockError<EMemoryOverrun>(155, returnAddress); }
void RaiseMultiFree(uintptr_t returnAddress) { ReportBlockError<EMultiFree>(154, returnAddress); }

// The file, and its folder unless another run's file is in it.
void DeleteLeakDataFile() {
  const char* file = LeakCallbacks().DataFileName;
  if (!*file) return;
  DeleteFile(file);
  RemoveDir(ExtractFilePath(file));
}

}  // namespace

std::string LeakReportMessage(const TZuroriZodModuleOptions& options, uint32_t size, uint32_t count) {
  return options.GetExpandedText(105) + ": " + options.GetExpandedText(108) + "=" + std::to_string(size) + " - " +
         options.GetExpandedText(109) + "=" + std::to_string(count);
}

void RegisterLeakCallbacks() {
  TLeakCallbacks callbacks;
  callbacks.OnLeaksBegin = Internal_ResetLeaks;
  callbacks.OnLeakAdd = Internal_AddLeak;
  callbacks.OnLeaksEnd = Internal_ShowLeaks;
  callbacks.OnLeakOverrun = RaiseMemoryOverrun;
  callbacks.OnLeakDoubleFree = RaiseMultiFree;
  callbacks.OnLeakTrackerDone = DeleteLeakDataFile;
  // The file's name comes with the file, at the shut-down: a run that never gets there (a fault
  // ends it) leaves nothing in the temporary folder.
  SetLeakCallbacks(callbacks);
}

void SaveOptionsForLeakReport() {
  const TZuroriZodModuleOptions* options = OwnRegisteredOptions();
  if (!options) return;
  // Without the file the report takes the program's own options; the rest of the shut-down
  // must not be lost to a full or broken temporary folder. The folder is shared with other runs
  // of the program, and the last one out removes it: one that does so between the making of the
  // folder and the writing of the file here is met by making the folder again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string file = LeakDataFileName();
    // A name that does not fit is no name: the report then takes the program's own options.
    if (file.empty() || file.size() >= sizeof(TLeakCallbacks::DataFileName)) return;
    try {
      options->SaveToFile(file);
    } catch (const Exception&) {
      continue;
    }
    TLeakCallbacks callbacks = LeakCallbacks();
    std::memcpy(callbacks.DataFileName, file.c_str(), file.size() + 1);
    SetLeakCallbacks(callbacks);
    return;
  }
}
