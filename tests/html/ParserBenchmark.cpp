// Times the document parser over generated pages of 0.5 and 1 MB (lists six deep, tables, and
// a link every 203 bytes, 5164 in the longer page) into the recording model, which only counts
// the calls. The parser's work grows with the page: the longer page takes about twice as long.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "tests/html/RecordingModel.h"

namespace {

// A page of at least the given size, built of the same piece over and over.
std::string GeneratedPage(size_t bytes) {
  std::string page = "<html><head><title>Generated</title></head><body>\n";
  for (int i = 0; page.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    for (int depth = 0; depth < 6; ++depth)
      page += "<ul><li>Item " + n + " of level " + std::to_string(depth) +
              (depth % 2 == 0 ? ": <a href=\"#p" + n + "\">go</a>\n" : ", no link here\n");
    page += "</ul></ul></ul></ul></ul></ul>\n<table border=1 cellpadding=2>\n";
    for (int row = 0; row < 3; ++row) {
      page += "<tr>";
      for (int cell = 0; cell < 4; ++cell) page += "<td>cell <b>" + std::to_string(row * 4 + cell) + "</b></td>";
      page += "</tr>\n";
    }
    page += "</table>\n<p><a name=\"p" + n + "\">Paragraph " + n +
            "</a> holds plain words, <i>italic words</i>, an entity &amp; a <a href=\"page" + n +
            ".htm\">link to another page</a>, and more words.</p>\n";
  }
  return page + "</body></html>\n";
}

void ParseGeneratedPage(benchmark::State& state) {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HtmlStylesInitialization();
    HtmlParserInitialization();
    return true;
  }();
  (void)started;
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

BENCHMARK(ParseGeneratedPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
