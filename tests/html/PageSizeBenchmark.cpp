// Times pages that are large in one way each, loaded into the viewer from a file and painted, as
// a user opens them: a table of many cells, one long word, many links; tables of wide and of
// tall spans, many paragraphs, one paragraph of many links or bold words; elements closed out of
// order or left open, blocks nested deep by them, text areas and deep tables. Each should cost in
// proportion to its size. Beside them the program's own manual, from where it ships. The counters
// give the heap the loaded page holds and the process's peak resident size so far (run one
// benchmark alone, --benchmark_filter, for its own peak).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "html/HtmlViewUnit.h"
#include "tests/ProcessorTime.h"
#include "tests/TestFiles.h"
#include "tests/html/ControlsPageUse.h"
#include "tests/html/GeneratedPage.h"
#include "tests/html/HtmlOffscreen.h"

namespace {

THtmlPageView* Viewer() {
  static THtmlPageView* view = [] {
    StartHtmlOffscreen();
    auto* v = ControlOnShownForm<THtmlPageView>(1000, 700, true);
    Application->ProcessMessages();
    return v;
  }();
  return view;
}

double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string WritePage(const std::string& name, const std::string& page) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  WriteTextFile(file, page);
  return file.string();
}

// Loads the page and paints the viewer's window, as often as the library asks.
void LoadAndPaint(benchmark::State& state, const std::string& file, size_t bytes) {
  THtmlPageView* view = Viewer();
  // The heap the first load takes: later ones reuse the blocks the node pool keeps.
  double held = -1;
  for (auto _ : state) {
    view->EmptyDocument();
    const double before = HeapBytes();
    view->LoadFromFile(file);
    view->PaintPanel()->Invalidate();
    view->PaintPanel()->Update();
    Application->ProcessMessages();
    if (held < 0) held = HeapBytes() - before;
  }
  state.counters["heap MB"] = held / (1024.0 * 1024.0);
  state.counters["peak RSS MB"] = PeakResidentMB();
  state.counters["document height"] = view->DocHeight();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  view->EmptyDocument();
}

// A page written for the benchmark: loaded and painted, then removed.
void LoadAndPaintWritten(benchmark::State& state, const std::string& name, const std::string& page) {
  const std::string file = WritePage(name, page);
  LoadAndPaint(state, file, page.size());
  std::filesystem::remove(file);
}

// The manual as the program opens it: its file beside the style sheet it links to.
void LoadManual(benchmark::State& state) {
  const std::filesystem::path manual = std::filesystem::path(TARVOLIN_PAGES) / "Manual.htm";
  LoadAndPaint(state, manual.string(), static_cast<size_t>(std::filesystem::file_size(manual)));
}

// A table of the given number of cells, a hundred to a row.
void LoadTableCells(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const std::string page = TablePage(cells, 100);
  LoadAndPaintWritten(state, "tarvolin-cells.htm", page);
  state.counters["cells"] = cells;
  state.counters["heap bytes a cell"] = state.counters["heap MB"] * 1024.0 * 1024.0 / cells;
}

// One word of the given number of megabytes.
void LoadLongWord(benchmark::State& state) {
  const std::string page = LongWordPage(static_cast<size_t>(state.range(0)) << 20);
  LoadAndPaintWritten(state, "tarvolin-word.htm", page);
}

// Links of the given number of megabytes.
void LoadLinks(benchmark::State& state) {
  const std::string page = LinksPage(static_cast<size_t>(state.range(0)) << 20);
  LoadAndPaintWritten(state, "tarvolin-links.htm", page);
}

// The pages of links of 2 and 4 MB loaded in turn, so that on a shared machine both meet the same
// load: the counter is the median over the iterations of the longer page's processor time over
// the shorter's.
void LinksRatio(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  const std::string two = WritePage("tarvolin-links2.htm", LinksPage(size_t{2} << 20));
  const std::string four = WritePage("tarvolin-links4.htm", LinksPage(size_t{4} << 20));
  auto time = [view](const std::string& file) {
    view->EmptyDocument();
    const double start = ThreadSeconds();
    view->LoadFromFile(file);
    return ThreadSeconds() - start;
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    const double shorter = time(two);
    ratios.push_back(time(four) / shorter);
  }
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  view->EmptyDocument();
  std::filesystem::remove(two);
  std::filesystem::remove(four);
}

// The shapes of page whose cost grew faster than their size: each at a size in kilobytes.
std::string LinksInOneParagraph(size_t bytes) { return LinksPage(bytes, 0); }

using TMakePage = std::string (*)(size_t);

void LoadShape(benchmark::State& state, TMakePage make) {
  const std::string page = make(static_cast<size_t>(state.range(0)) << 10);
  LoadAndPaintWritten(state, "tarvolin-shape.htm", page);
}

// The shape's page of the given size and of twice that loaded in turn: the counter is the median
// over the iterations of the larger page's processor time over the smaller's, 2 where the cost
// follows the size.
void ShapeRatio(benchmark::State& state, TMakePage make) {
  THtmlPageView* view = Viewer();
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  const std::string smaller = WritePage("tarvolin-shape1.htm", make(bytes));
  const std::string larger = WritePage("tarvolin-shape2.htm", make(2 * bytes));
  auto time = [view](const std::string& file) {
    view->EmptyDocument();
    const double start = ThreadSeconds();
    view->LoadFromFile(file);
    view->PaintPanel()->Invalidate();
    view->PaintPanel()->Update();
    Application->ProcessMessages();
    return ThreadSeconds() - start;
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    const double first = time(smaller);
    ratios.push_back(time(larger) / first);
  }
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  view->EmptyDocument();
  std::filesystem::remove(smaller);
  std::filesystem::remove(larger);
}

// A form of the given number of check boxes, edits and buttons, opened, scrolled and closed.
void FormControls(benchmark::State& state) {
  const int controls = static_cast<int>(state.range(0));
  const std::string file = WritePage("tarvolin-controls.htm", FormControlsPage(controls));
  TControlsPageTimes sum;
  for (auto _ : state) {
    const TControlsPageTimes t = UseControlsPage(Viewer(), file);
    sum.Open += t.Open;
    sum.LineSteps += t.LineSteps;
    sum.ToTheEnd += t.ToTheEnd;
    sum.Close += t.Close;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["open s"] = sum.Open / n;
  state.counters["line step ms"] = sum.LineSteps / n / 20 * 1000;
  state.counters["to the end s"] = sum.ToTheEnd / n;
  state.counters["close s"] = sum.Close / n;
  state.counters["peak RSS MB"] = PeakResidentMB();
  std::filesystem::remove(file);
}

// A page of one shape at the given kilobytes and at twice as many, each used in turn (opened,
// stepped, read to the end, closed): the medians over the iterations of the larger one's processor
// time over the smaller one's, 2 for the whole use where the cost follows the size, 1 for the line
// steps where a step costs what shows.
void UseRatio(benchmark::State& state, TMakePage make) {
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  const std::string smaller = WritePage("tarvolin-use1.htm", make(bytes));
  const std::string larger = WritePage("tarvolin-use2.htm", make(2 * bytes));
  std::vector<double> ratios, stepRatios;
  for (auto _ : state) {
    const TControlsPageTimes once = UseControlsPage(Viewer(), smaller), twice = UseControlsPage(Viewer(), larger);
    ratios.push_back(twice.Total() / once.Total());
    stepRatios.push_back(twice.LineSteps / once.LineSteps);
  }
  auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["line step ratio"] = median(stepRatios);
  std::filesystem::remove(smaller);
  std::filesystem::remove(larger);
}

BENCHMARK(LoadManual)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTableCells)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLongWord)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLinks)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(LinksRatio)->Iterations(5)->Unit(benchmark::kMillisecond);
// The span pages at the sizes first reported, and every shape at 512 KB and 1 MB.
BENCHMARK_CAPTURE(LoadShape, ColSpanRows, &ColSpanRowsPage)
    ->Arg(320)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, RowSpanStairs, &RowSpanStairsPage)
    ->Arg(300)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, Paragraphs, &ParagraphsPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, LinksInOneParagraph, &LinksInOneParagraph)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, BoldWords, &BoldWordsPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, ColSpanRows, &ColSpanRowsPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, RowSpanStairs, &RowSpanStairsPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, Paragraphs, &ParagraphsPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, LinksInOneParagraph, &LinksInOneParagraph)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, BoldWords, &BoldWordsPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
// Their neighbours.
BENCHMARK_CAPTURE(LoadShape, NestedSpans, &NestedSpansPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ManyTables, &ManyTablesPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, Spans, &SpansPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, Breaks, &BreaksPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, HugeCell, &HugeCellPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, SoftHyphens, &SoftHyphensPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, Pictures, &PicturesPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ColumnFormats, &ColumnFormatsPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, DeepTables, &DeepTablesPage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, NestedSpans, &NestedSpansPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, ManyTables, &ManyTablesPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, Spans, &SpansPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, Breaks, &BreaksPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, HugeCell, &HugeCellPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, SoftHyphens, &SoftHyphensPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, Pictures, &PicturesPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, ColumnFormats, &ColumnFormatsPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, DeepTables, &DeepTablesPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, CheckBoxes, &CheckBoxesPage)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);
// Elements closed out of order or left open, at 256 KB, 512 KB and 1 MB (bold words at 2 MB too),
// the ratios at 512 KB; then their neighbours.
BENCHMARK_CAPTURE(LoadShape, EndsOutOfOrder, &EndsOutOfOrderPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, UnclosedInDivs, &UnclosedInDivsPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, FontPerParagraph, &FontPerParagraphPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, TenKindsUnclosed, &TenKindsUnclosedPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, UnclosedBold, &UnclosedBoldPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, EndsOutOfOrder, &EndsOutOfOrderPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, UnclosedInDivs, &UnclosedInDivsPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, FontPerParagraph, &FontPerParagraphPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, TenKindsUnclosed, &TenKindsUnclosedPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, UnclosedBold, &UnclosedBoldPage)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, FontEndsOutOfOrder, &FontEndsOutOfOrderPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, OtherInlineUnclosed, &OtherInlineUnclosedPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, BlocksClosingInline, &BlocksClosingInlinePage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, TablesInOpenInline, &TablesInOpenInlinePage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ListsLeftOpen, &ListsLeftOpenPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, FontEndsOutOfOrder, &FontEndsOutOfOrderPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, OtherInlineUnclosed, &OtherInlineUnclosedPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, BlocksClosingInline, &BlocksClosingInlinePage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, TablesInOpenInline, &TablesInOpenInlinePage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, ListsLeftOpen, &ListsLeftOpenPage)
    ->Arg(512)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// The parser's stack on long pages: elements closed out of order and left open in blocks, and
// spans each paragraph's end closes, from 1 MB to 4 MB; the ratios from 1 to 2 MB and 2 to 4 MB.
BENCHMARK_CAPTURE(LoadShape, EndsOutOfOrderToFourMB, &EndsOutOfOrderPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, UnclosedInDivsToFourMB, &UnclosedInDivsPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, SpanPerParagraph, &SpanPerParagraphPage)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, EndsOutOfOrderToFourMB, &EndsOutOfOrderPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, UnclosedInDivsToFourMB, &UnclosedInDivsPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, SpanPerParagraph, &SpanPerParagraphPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// Form controls: a form of check boxes, edits and buttons at 2,000 to 16,000 controls (run one
// size alone for its own peak), and their neighbours.
BENCHMARK(FormControls)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
// 4,000 controls and 8,000.
BENCHMARK_CAPTURE(UseRatio, FormControls, &FormControlsBytesPage)
    ->Arg(117)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UseRatio, Selects, &SelectsPage)->Arg(128)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UseRatio, TextAreas, &TextAreasPage)->Arg(128)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UseRatio, ControlsInCells, &ControlsInCellsPage)
    ->Arg(128)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, FormControls, &FormControlsBytesPage)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, Selects, &SelectsPage)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
// The select boxes' neighbours: the same deep in nested blocks, one of very many options, list boxes.
BENCHMARK_CAPTURE(LoadShape, SelectsInDivs, &SelectsInDivsPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ManyOptions, &ManyOptionsPage)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ListBoxes, &ListBoxesPage)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, TextAreas, &TextAreasPage)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ControlsInCells, &ControlsInCellsPage)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, FormControls, &FormControlsBytesPage)
    ->Arg(128)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, Selects, &SelectsPage)->Arg(128)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, TextAreas, &TextAreasPage)->Arg(128)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, ControlsInCells, &ControlsInCellsPage)
    ->Arg(128)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Blocks nested deep by tags left open, paragraphs and items left open, text areas and deep
// tables: each at 1, 2 and 4 MB, and the ratios from 1 MB to 2 MB.
BENCHMARK_CAPTURE(LoadShape, NestingTenKinds, &NestingTenKindsPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, OpenParagraphs, &OpenParagraphsPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, OpenListItems, &OpenListItemsPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, DeepQuotes, &DeepQuotesPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, ManyTextAreas, &TextAreasPage)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadShape, DeeperTables, &DeepTablesPage)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, NestingTenKinds, &NestingTenKindsPage)
    ->Arg(1024)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, OpenParagraphs, &OpenParagraphsPage)
    ->Arg(1024)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, OpenListItems, &OpenListItemsPage)
    ->Arg(1024)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, DeepQuotes, &DeepQuotesPage)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, ManyTextAreas, &TextAreasPage)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShapeRatio, DeeperTables, &DeepTablesPage)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
