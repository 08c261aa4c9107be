// Times the document parser over generated pages of 0.5 to 4 MB (lists six deep, tables, and a
// link every 203 bytes, 5164 in the page of 1 MB) into the recording model, which only counts the
// calls. The parser's work grows with the page: a page twice as long takes about twice as long.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "tests/html/GeneratedPage.h"
#include "tests/html/RecordingModel.h"
#include "tests/html/StartHtmlUnits.h"

namespace {

void ParseGeneratedPage(benchmark::State& state) {
  StartHtmlUnits();
  const std::string page = GeneratedPage(static_cast<size_t>(state.range(0)) * 1024);
  int64_t calls = 0;
  for (auto _ : state) {
    TRecordingModel model;
    model.CountOnly = true;
    ParseHtmlDocument(page, model.Document(), nullptr, nullptr, model.Viewer(), nullptr, nullptr);
    calls = model.Calls;
    benchmark::DoNotOptimize(calls);
  }
  state.counters["model calls"] = static_cast<double>(calls);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

BENCHMARK(ParseGeneratedPage)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
