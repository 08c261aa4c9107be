// Times the viewer on the program's manual, offscreen: loading (parse and layout) of the page,
// a full repaint of a 1920 x 1080 viewer, and a one-line scroll by the Down key, which moves the
// panel's pixels and paints only the uncovered strip.
#include <benchmark/benchmark.h>

#include <string>

#include "html/HtmlViewUnit.h"
#include "tests/html/HtmlOffscreen.h"

namespace {

THtmlPageView* Viewer() {
  static THtmlPageView* view = [] {
    StartHtmlOffscreen();
    auto* v = ControlOnShownForm<THtmlPageView>(1920, 1080, true);
    Application->ProcessMessages();
    v->LoadFromFile(std::string(TARVOLIN_PAGES) + "/Manual.htm");
    Application->ProcessMessages();
    return v;
  }();
  return view;
}

void LoadManual(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  const std::string manual = std::string(TARVOLIN_PAGES) + "/Manual.htm";
  for (auto _ : state) {
    view->EmptyDocument();
    view->LoadFromFile(manual);
  }
  state.counters["document height"] = view->DocHeight();
}

void RepaintManual(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  for (auto _ : state) {
    view->PaintPanel()->Invalidate();
    view->PaintPanel()->Update();
  }
  state.counters["panel width"] = view->PaintPanel()->Width();
  state.counters["panel height"] = view->PaintPanel()->Height();
}

void ScrollOneLine(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  view->SetTopY(0);
  view->PaintPanel()->Update();
  for (auto _ : state) {
    WORD key = VK_DOWN;
    view->KeyDownHandler(key, 0);
    if (view->TopY() + view->PaintPanel()->Height() >= view->DocHeight()) {
      state.PauseTiming();
      view->SetTopY(0);
      view->PaintPanel()->Update();
      state.ResumeTiming();
    }
  }
}

BENCHMARK(LoadManual)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintManual)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollOneLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
