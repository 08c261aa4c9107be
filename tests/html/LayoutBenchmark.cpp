// Times the document model's layout of the program's manual at 1000 pixels, and of a page that
// holds the manual's body 50 times: the longer page is 50 times the content, so its layout
// should take about 50 times as long, not more.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlSections.h"
#include "platform/classlib/ExtCtrls.h"
#include "tests/html/CanvasPicture.h"
#include "tests/html/HtmlOffscreen.h"
#include "tests/html/ModelViewer.h"

namespace {

std::string Manual() {
  std::ifstream in(std::string(TARVOLIN_PAGES) + "/Manual.htm", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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

void LayoutManual(benchmark::State& state) {
  TPanel* panel = PaintPanel();
  const int times = static_cast<int>(state.range(0));
  const std::string page = times == 1 ? Manual() : Repeated(Manual(), times);
  TStringBitmapList cache;
  TSectionList document(TestView(), panel);
  document.ImageCache = &cache;
  document.SetDefaults(TDocumentDefaults{"Times New Roman", "Courier New"});
  ParseHtmlDocument(page, &document, nullptr, nullptr, TestView(), nullptr, nullptr);
  TCanvasPicture picture(1000, 700);
  int32_t height = 0;
  for (auto _ : state) {
    int32_t max = 0, position = 0;
    height = document.Layout(&picture.Canvas, 0, 1000, 700, 0, max, position);
    benchmark::DoNotOptimize(height);
  }
  state.counters["document height"] = static_cast<double>(height);
  state.counters["sections"] = static_cast<double>(document.SectionCount);
}

BENCHMARK(LayoutManual)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
