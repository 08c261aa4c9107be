// A page of form controls used as a reader uses it, measured by phase: opened and painted, twenty
// line steps down (each should cost what shows, not what the page holds), read to the end a
// screen at a time, closed. The measure is processor seconds for the benchmark, a count of work
// for the tests, which must judge alike on a busy machine. Shared by the tests and the benchmark
// that judge how these costs grow with the number of controls.
#pragma once

#include <string>

#include "html/HtmlViewUnit.h"
#include "platform/classlib/Forms.h"
#include "tests/ProcessorTime.h"

struct TControlsPageTimes {
  double Open = 0, LineSteps = 0, ToTheEnd = 0, Close = 0;
  double Total() const { return Open + LineSteps + ToTheEnd + Close; }
};

// What the message loop does when it has nothing else to do: paint what waits.
inline void PaintWaiting(THtmlPageView* view) {
  view->PaintPanel()->Update();
  Application->ProcessMessages();
}

// `meter()` gives the measure so far: each phase gets what it grew by.
template <typename TMeter>
TControlsPageTimes UseControlsPage(THtmlPageView* view, const std::string& file, TMeter meter) {
  TControlsPageTimes times;
  double start = meter();
  auto lap = [&start, &meter](double& into) {
    const double now = meter();
    into = now - start;
    start = now;
  };
  auto press = [view](WORD key) {
    view->KeyDownHandler(key, 0);
    PaintWaiting(view);
  };
  view->LoadFromFile(file);
  view->PaintPanel()->Invalidate();
  PaintWaiting(view);
  lap(times.Open);
  for (int i = 0; i < 20; ++i) press(VK_DOWN);
  lap(times.LineSteps);
  for (int32_t top = -1; view->TopY() != top;) {
    top = view->TopY();
    press(VK_NEXT);
  }
  lap(times.ToTheEnd);
  view->EmptyDocument();
  PaintWaiting(view);
  lap(times.Close);
  return times;
}

// Timed in processor seconds.
inline TControlsPageTimes UseControlsPage(THtmlPageView* view, const std::string& file) {
  return UseControlsPage(view, file, ThreadSeconds);
}
