// What the reporter costs where the program runs without a report: a throw caught two frames
// up, with the reporter stopped and running; the object test with 400 mappings in the process;
// a filter search over four filters; the whole report text of a 30-frame stack with every
// section on. And what delivery costs for a 10 MB archive: the SMTP message and the multipart
// body. What a report of a fault costs before it is kept: the export table of the loaded
// library with the most functions (Qt's), read the first time a call stack names it. Run in a Release build.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Modules.h"
#include "reporter/RepMain.h"
#include "reporter/RepWebTools.h"

namespace {

__attribute__((noinline)) void Throws(int depth) {
  if (depth == 0) throw EConvertError("not a number");
  Throws(depth - 1);
  benchmark::DoNotOptimize(depth);
}

void CatchTwoFramesUp(benchmark::State& state) {
  for (auto _ : state) {
    try {
      Throws(1);
    } catch (const EConvertError& e) {
      benchmark::DoNotOptimize(&e);
    }
  }
}

void ThrowCaughtWithoutReporter(benchmark::State& state) { CatchTwoFramesUp(state); }

void ThrowCaughtWithReporter(benchmark::State& state) {
  static const bool started = (StartReporterUnits(), true);
  benchmark::DoNotOptimize(started);
  CatchTwoFramesUp(state);
}

// 400 mappings of their own: pages that alternate between readable and not, so none merge.
class TManyMappings {
 public:
  TManyMappings() {
    const size_t page = 4096;
    FBase = mmap(nullptr, 2 * 400 * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    for (size_t i = 0; i < 400; ++i) mprotect(static_cast<char*>(FBase) + (2 * i + 1) * page, page, PROT_NONE);
  }
  ~TManyMappings() { munmap(FBase, 2 * 400 * 4096); }

 private:
  void* FBase;
};

// An exception object, and a block of plain bytes: what the test meets when a pointer is no
// object at all.
void IsValidObjectWith400Mappings(benchmark::State& state) {
  const TManyMappings mappings;
  EConvertError object("x");
  std::vector<uint64_t> notAnObject(8, 0x1234567812345678ull);
  const TObject* candidate = state.range(0) ? &object : reinterpret_cast<const TObject*>(notAnObject.data());
  for (auto _ : state) benchmark::DoNotOptimize(IsValidObject(candidate));
}

// One word read through the kernel, the floor of any test of memory that may not be there.
void OneKernelRead(benchmark::State& state) {
  uint64_t word = 1, copy = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CopyMemorySafely(&word, &copy, sizeof copy));
}

void MatchFilterOfFour(benchmark::State& state) {
  TZuroriZodModuleOptions options("");
  options.Filters().Add({1, "EOSError", "", 1, 0, 0, 0});
  options.Filters().Add({1, "EAccessViolation", "", 0, 0, 0, 0});
  options.Filters().Add({1, "EAbort", "", 0, 0, 0, 0});
  options.Filters().Add({1, "Exception", "", 0, 0, 0, 0});
  EConvertError object("x");
  for (auto _ : state) benchmark::DoNotOptimize(MatchFilter(&object, options, false));
}

}  // namespace

// The report text of a 30-frame call stack of this program, every header item, the module and
// process tables and the assembler and CPU sections on, with 400 extra mappings in the process.
__attribute__((noinline)) uintptr_t CodeHere() { return reinterpret_cast<uintptr_t>(__builtin_return_address(0)); }

void BuildBugReportTextOf30Frames(benchmark::State& state) {
  static const bool started = (StartReporterUnits(), true);
  benchmark::DoNotOptimize(started);
  TManyMappings mappings;
  TReport& r = Report();
  ReportOptions().Assign(&CurrentZuroriZodOptions());
  ReportOptions().LogFlags = 0x30;
  ReportOptions().StackFlags = 3;
  ReportOptions().ReportFieldMask.fill(0xFF);
  const uintptr_t address = CodeHere();
  r.CurrentCallStack = std::make_unique<TZuroriZodStackList>();
  for (int i = 0; i < 30; ++i) {
    auto item = std::make_unique<TCallStackItem>();
    LookupAddressInfo(address + static_cast<uintptr_t>(i), GetModuleInfoOfAddress(address), 1, *item, i == 0, 1);
    r.CurrentCallStack->Add(std::move(item));
  }
  static TContext context;
  context.ContextFlags = 1;
  context.Rip = address;
  context.Rsp = reinterpret_cast<uintptr_t>(&context);
  r.CurrentExceptionRecord = TZuroriZodExceptionRecord{};
  r.CurrentExceptionRecord.ExceptionAddress = address;
  r.CurrentExceptionRecord.OsContext = &context;
  RefreshModuleList();
  RefreshProcessList();
  for (auto _ : state) {
    BuildBugReportText(r);
    benchmark::DoNotOptimize(r.BugReportText.data());
  }
  state.counters["bytes"] = static_cast<double>(r.BugReportText.size());
  r.CurrentCallStack.reset();
}

// A 10 MB archive of varied bytes in the temporary folder, made once.
const std::string& TenMegabyteArchive() {
  static const std::string path = [] {
    std::string name = "/tmp/delivery-benchmark.zip";
    std::string data(10 * 1024 * 1024, '\0');
    uint32_t x = 12345;
    for (char& c : data) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return name;
  }();
  return path;
}

void SmtpMessageWith10MbArchive(benchmark::State& state) {
  TStringList files;
  files.Add(TenMegabyteArchive());
  for (auto _ : state) {
    std::string text = SmtpMessageText("Sun, 13 Dec 2026 01:00:00 +0000", "\"O\" <a@b.c>", "Bug", "x@y.z", "Report",
                                       MimeAttachments(files, nullptr), 1);
    benchmark::DoNotOptimize(text.data());
  }
}

void MultipartBodyWith10MbArchive(benchmark::State& state) {
  TStringList files, names, fields;
  files.Add(TenMegabyteArchive());
  names.Add("BugReport.zip");
  fields.Add("product=Wave Lab");
  for (auto _ : state) {
    std::string body = BuildUploadBody(files, names, fields, MultipartBoundary());
    benchmark::DoNotOptimize(body.data());
  }
}

void ExportTableOfTheLargestLibrary(benchmark::State& state) {
  // The library with the most exported functions.
  TLoadedModule largest;
  size_t most = 0;
  for (const TLoadedModule& module : EnumProcessModules()) {
    TZuroriZodFunctionsList list;
    if (module.Handle != 0 && LoadExportTable(module.Handle, list) && list.Items.size() > most)
      largest = module, most = list.Items.size();
  }
  for (auto _ : state) {
    TZuroriZodFunctionsList list;
    LoadExportTable(largest.Handle, list);
    benchmark::DoNotOptimize(list.Items.data());
  }
  state.SetLabel(ExtractFileName(largest.FileName) + ", " + std::to_string(most) + " functions");
}

BENCHMARK(SmtpMessageWith10MbArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(MultipartBodyWith10MbArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(ThrowCaughtWithoutReporter);
BENCHMARK(ThrowCaughtWithReporter);
BENCHMARK(IsValidObjectWith400Mappings)->Arg(1)->Arg(0);
BENCHMARK(OneKernelRead);
BENCHMARK(MatchFilterOfFour);
BENCHMARK(BuildBugReportTextOf30Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTableOfTheLargestLibrary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
