// A script that drives the program's modal windows from inside their message loops: its steps
// run on timer ticks, each at the first tick at which its condition holds. A step may open a
// modal window: the later steps then run inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/SysTime.h"

class TScript : public TComponent {
 public:
  // A condition that does not hold within `patience` ms of the step before fails the test, and
  // the script gives up: OnGiveUp runs, then every modal window that shows is closed, so that a
  // window deaf to the steps ends the test instead of hanging it.
  explicit TScript(uint32_t patience = 30000) : TComponent(nullptr), FPatience(patience) {
    auto* timer = new TTimer(this);
    timer->SetInterval(10);
    timer->OnTimer = TNotifyEvent::Bind<&TScript::Tick>(this);
  }
  void Then(std::function<bool()> ready, std::function<void()> action) {
    FSteps.push_back({std::move(ready), std::move(action)});
  }
  // A step that only waits: a window that should close after a click keeps the script watching
  // it, so that one that stays gives up instead of hanging.
  void ThenWait(std::function<bool()> until) { FSteps.push_back({std::move(until), nullptr}); }
  // Every step has run; waits still left count when what they wait for holds now (the loop that
  // would have run them has ended).
  bool Done() const {
    for (const Step& step : FSteps)
      if (step.Action || !step.Ready()) return false;
    return true;
  }
  // What closing a modal window would not end (a loop inside a button's handler).
  std::function<void()> OnGiveUp;

 private:
  struct Step {
    std::function<bool()> Ready;
    std::function<void()> Action;
  };
  void Tick(TObject*) {
    if (FSteps.empty()) return;
    if (!FSteps.front().Ready()) {
      if (GetTickCount() - FSince > FPatience) GiveUp();
      return;
    }
    Step step = std::move(FSteps.front());
    FSteps.pop_front();
    if (step.Action) step.Action();
    FSince = GetTickCount();
  }
  void GiveUp() {
    ADD_FAILURE() << "a step of the script waited more than " << FPatience << " ms; " << FSteps.size()
                  << " steps were left";
    FSteps.clear();
    if (OnGiveUp) OnGiveUp();
    for (int32_t i = 0; Screen && i < Screen->FormCount(); ++i) {
      TCustomForm* form = Screen->Forms(i);
      if (form->Visible() && (form->FormState & fsModal)) form->Close();
    }
  }
  std::deque<Step> FSteps;
  uint32_t FPatience;
  uint32_t FSince = GetTickCount();
};
