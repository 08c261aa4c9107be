// Times the document model's layout of the program's manual at 1000 pixels, and of a page that
// holds the manual's body 50 times: the longer page is 50 times the content, so its layout
// should take about 50 times as long, not more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlParser.h"
#include "html/HtmlSections.h"
#include "platform/classlib/ExtCtrls.h"
#include "tests/TestFiles.h"
#include "tests/html/CanvasPicture.h"
#include "tests/html/GeneratedPage.h"
#include "tests/html/HtmlOffscreen.h"
#include "tests/html/HtmlSections/ModelViewer.h"

namespace {

std::string Manual() { return ReadTextFile(std::string(TARVOLIN_PAGES) + "/Manual.htm"); }

// The manual with its body's content repeated.
std::string Repeated(const std::string& page, int times) {
  const size_t open = page.find('>', page.find("<body")) + 1, close = page.find("</body>");
  const std::string body = page.substr(open, close - open);
  std::string result = page.substr(0, open);
  for (int i = 0; i < times; ++i) result += body;
  return result + page.substr(close);
}

TPanel* PaintPanel() {
  static TPanel* panel = [] {
    StartHtmlOffscreen();
    return ControlOnShownForm<TPanel>(1000, 700, false);
  }();
  return panel;
}

// The manual's model, parsed, ready for its first layout.
struct TManualModel {
  explicit TManualModel(int times) : Document(TestView(), PaintPanel()) {
    const std::string page = times == 1 ? Manual() : Repeated(Manual(), times);
    Document.ImageCache = &Cache;
    Document.SetDefaults(TDocumentDefaults{"Times New Roman", "Courier New"});
    ParseHtmlDocument(page, &Document, nullptr, nullptr, TestView(), nullptr, nullptr);
  }
  int32_t Layout(TCanvasPicture& picture) {
    int32_t max = 0, position = 0;
    return Document.Layout(&picture.Canvas, 0, 1000, 700, 0, max, position);
  }
  TStringBitmapList Cache;
  TSectionList Document;
};

// Re-layouts, as on a resize. The first layout is left out of the timing: it measures every word
// for the width ranges, and in only the first of the timed iterations it would make the figure
// depend on how many iterations the library picks (a few for the long page, thousands for the
// short one).
void LayoutManual(benchmark::State& state) {
  TManualModel model(static_cast<int>(state.range(0)));
  TCanvasPicture picture(1000, 700);
  int32_t height = model.Layout(picture);
  for (auto _ : state) {
    height = model.Layout(picture);
    benchmark::DoNotOptimize(height);
  }
  state.counters["document height"] = static_cast<double>(height);
  state.counters["sections"] = static_cast<double>(model.Document.SectionCount);
}

// The first layout of a freshly parsed model, as when a page is opened.
void FirstLayoutManual(benchmark::State& state) {
  TCanvasPicture picture(1000, 700);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<TManualModel>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(model->Layout(picture));
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}

// The two figures of the above in turn, some twenty milliseconds each, so that on a shared machine
// both meet the same load: the counter is the median, over the iterations, of the long page's
// time over the short page's. The short page is laid out once untimed before its fifty, since the
// long page's layout has just pushed it out of the caches.
void LayoutRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TManualModel one(1), fifty(50);
  TCanvasPicture picture(1000, 700);
  one.Layout(picture);
  fifty.Layout(picture);
  std::vector<double> ratios;
  for (auto _ : state) {
    one.Layout(picture);
    const auto start = Clock::now();
    for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(one.Layout(picture));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(fifty.Layout(picture));
    const auto end = Clock::now();
    ratios.push_back(50.0 * std::chrono::duration<double>(end - middle).count() /
                     std::chrono::duration<double>(middle - start).count());
  }
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// The generated page of the parser's benchmark parsed into the document model itself, as a page
// is loaded: the parser's work and the model's making of its blocks, sections and fonts.
void ParseIntoModel(benchmark::State& state) {
  PaintPanel();
  const std::string page = GeneratedPage(static_cast<size_t>(state.range(0)) * 1024);
  TStringBitmapList cache;
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<TSectionList>(TestView(), PaintPanel());
    document->ImageCache = &cache;
    document->SetDefaults(TDocumentDefaults{"Times New Roman", "Courier New"});
    state.ResumeTiming();
    ParseHtmlDocument(page, document.get(), nullptr, nullptr, TestView(), nullptr, nullptr);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

BENCHMARK(LayoutManual)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseIntoModel)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutRatio)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(FirstLayoutManual)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
