// A page of form controls used as a reader uses it, timed by phase in processor seconds: opened
// and painted, twenty line steps down (each should cost what shows, not what the page holds),
// read to the end a screen at a time, closed. Shared by the tests and the benchmark that judge
// how these costs grow with the number of controls.
#pragma once

#include <algorithm>
#include <string>

#include "html/HtmlViewUnit.h"
#include "platform/classlib/Forms.h"
#include "tests/ProcessorTime.h"

struct TControlsPageTimes {
  double Open = 0, LineSteps = 0, ToTheEnd = 0, Close = 0;
  double Total() const { return Open + LineSteps + ToTheEnd + Close; }
  // Each phase's shorter time: what a busy machine adds to one use is no part of the page's cost.
  TControlsPageTimes Best(const TControlsPageTimes& other) const {
    return {std::min(Open, other.Open), std::min(LineSteps, other.LineSteps), std::min(ToTheEnd, other.ToTheEnd),
            std::min(Close, other.Close)};
  }
};

// What the message loop does when it has nothing else to do: paint what waits.
inline void PaintWaiting(THtmlPageView* view) {
  view->PaintPanel()->Update();
  Application->ProcessMessages();
}

inline TControlsPageTimes UseControlsPage(THtmlPageView* view, const std::string& file) {
  TControlsPageTimes times;
  double start = ThreadSeconds();
  auto lap = [&start](double& into) {
    const double now = ThreadSeconds();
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
