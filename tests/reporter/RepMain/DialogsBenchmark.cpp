// What the user waits for when a report shows: from ShowExceptionDialog, run by a thread of its
// own as in a report while this (main) thread serves the window system, to the dialog's first
// WM_PAINT; the classic dialog, and the detailed one opening expanded on the Call Stack page of a
// 2,000-row stack. And a 5,000-line assembler page built and streamed into the rich edit. Run in a
// Release build, offscreen.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/runtime/Resources.h"
#include "platform/user/ReportControls.h"
#include "reporter/RepMain.h"
#include "tests/reporter/RepMain/DialogReport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The ini file of the detailed dialog goes to a folder of the benchmark's own, fresh each run, so
// that every run opens at the default geometry.
void UseOwnDataFolder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dialogs-benchmark-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

// The dialog tests' report, in a larger work area, with no send options and shown for the first time.
void PrepareReport(uint8_t kind) {
  PrepareDialogReport(kind, RECT{0, 0, 1280, 800});
  ReportOptions().SendFlags = 0;
  Report().DialogReshown = 0;
}

// 2,000 rows with line numbers in 20 threads of 100 frames each, the first thread's the
// exception's live stack.
void UseCallStackOf2000Rows() {
  static TZuroriZodModuleInfo module;
  module.Name = "/opt/tarvolin/bin/wave";
  module.ModuleKind = 1;
  auto stack = std::make_unique<TZuroriZodStackList>();
  for (int i = 0; i < 2000; ++i) {
    auto item = std::make_unique<TCallStackItem>();
    item->DetailLevel = 4;
    item->Module = &module;
    item->ThreadId = 1000 + static_cast<uint32_t>(i / 100);
    item->LiveStack = i < 100 ? 1 : 0;
    item->ExceptionItem = i == 0 ? 1 : 0;
    item->Address = 0x401000 + static_cast<uintptr_t>(i) * 0x1c;
    item->UnitName = "WaveField";
    item->ClassName = "TWaveField";
    item->ProcedureName = "SumSources" + std::to_string(i % 37);
    item->Line = 100 + static_cast<uint32_t>(i);
    item->LineOffset = static_cast<uint32_t>(i % 9);
    stack->Add(std::move(item));
  }
  Report().CurrentCallStack = std::move(stack);
}

// One run of ShowExceptionDialog in its thread: the time to its first WM_PAINT, then closed.
// `rows` gets the row count of the page the detailed dialog shows.
double SecondsToFirstPaint(LRESULT* rows = nullptr) {
  std::atomic<bool> done{false};
  Report().DialogPainted = 0;
  ReporterDialogs().DialogWindow = nullptr;
  const Clock::time_point start = Clock::now();
  std::thread dialogThread([&] {
    ShowExceptionDialog(Report(), false);
    done = true;
  });
  double seconds = 0;
  while (!done && !Report().DialogPainted.load()) ServiceWindowSystem();
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (HWND dialog = ReporterDialogs().DialogWindow) {
    if (rows)
      *rows = SendMessage(GetDlgItem(GetWindow(GetDlgItem(dialog, 1000), GW_CHILD), 103), LVM_GETITEMCOUNT, 0, 0);
    PostMessage(dialog, WM_CLOSE, 0, 0);
  }
  while (!done) {
    ServiceWindowSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  dialogThread.join();
  return seconds;
}

void ClassicDialogToFirstPaint(benchmark::State& state) {
  ServiceWindowSystem();
  UseOwnDataFolder();
  for (auto _ : state) {
    PrepareReport(2);
    state.SetIterationTime(SecondsToFirstPaint());
  }
  if (Report().DialogKindInUse != 0 || ReporterDialogs().DialogFailed) state.SkipWithError("the dialog did not run");
}

void DetailedExpandedOn2000RowStackToFirstPaint(benchmark::State& state) {
  ServiceWindowSystem();
  UseOwnDataFolder();
  UseCallStackOf2000Rows();
  LRESULT rows = 0;
  for (auto _ : state) {
    PrepareReport(3);
    ReportOptions().DialogFlags |= 1 << 4;  // expanded at once
    ReportOptions().StartPage = 1;          // on the Call Stack page
    state.SetIterationTime(SecondsToFirstPaint(&rows));
  }
  // 2,000 frames under 20 thread headers.
  if (ReporterDialogs().DialogFailed || rows != 2020) state.SkipWithError("the Call Stack page did not show every row");
  Report().CurrentCallStack.reset();
}

// 5,000 lines as the assembler section writes them: a source line comment before every tenth
// instruction.
std::string AssemblerTextOf5000Lines() {
  std::string text;
  char line[128];
  for (int i = 0; i < 5000; ++i) {
    if (i % 10 == 0)
      std::snprintf(line, sizeof line, "; WaveField.TWaveField.SumSources (Line=%d)\r\n", 100 + i / 10);
    else
      std::snprintf(line, sizeof line, "%016llX  mov rax, qword ptr [rbp-%d]  ; 'x'\r\n",
                    static_cast<unsigned long long>(0x401000 + i * 4), 8 * (i % 16));
    text += line;
  }
  return text;
}

// The Assembler page made from its template, as the expanded dialog makes it: its rich edit
// takes the 5,000 lines coloured.
void AssemblerPageOf5000LinesIntoTheRichEdit(benchmark::State& state) {
  ServiceWindowSystem();
  PrepareReport(3);
  Report().ReportAssemblerText = AssemblerTextOf5000Lines();
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "AssemblerPageBenchmark";
  RegisterClass(wc);
  HWND parent =
      CreateWindowEx(0, "AssemblerPageBenchmark", "", WS_POPUP, 0, 0, 745, 468, nullptr, nullptr, nullptr, nullptr);
  CreateDialogFonts(parent);
  LRESULT lines = 0;
  for (auto _ : state) {
    HWND page =
        CreateDialogParam(HInstance, "ZZ_TAB_ASSEMBLER", parent, AssemblerTabProc, reinterpret_cast<LPARAM>(&Report()));
    lines = SendMessage(GetDlgItem(page, 103), EM_GETLINECOUNT, 0, 0);
    state.PauseTiming();
    DestroyWindow(page);
    state.ResumeTiming();
  }
  if (lines < 5000) state.SkipWithError("not every line arrived");
  FreeDialogFonts();
  DestroyWindow(parent);
}

}  // namespace

BENCHMARK(ClassicDialogToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DetailedExpandedOn2000RowStackToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AssemblerPageOf5000LinesIntoTheRichEdit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
