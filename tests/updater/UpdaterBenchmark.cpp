// Times the update wizard's Execute from the call to the moment page 0 is painted: the form is
// read from its resource, its texts applied and shown modally; a thread timer, which the loop
// delivers once no other message waits, closes it when no window of it is left to paint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "platform/classlib/Forms.h"
#include "platform/user/User.h"
#include "updater/NUpdate.h"
#include "updater/NUpdateWiz.h"
#include "updater/NuWizForm.h"

namespace {

std::chrono::steady_clock::time_point gStart;
double gPaintedSeconds = 0;

// True once the control and every window inside it have nothing left to paint.
bool Painted(TWinControl* control) {
  if (!control->HandleAllocated() || GetUpdateRect(control->Handle(), nullptr, false)) return false;
  for (int32_t i = 0; i < control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i)); child && child->Visible() && !Painted(child))
      return false;
  return true;
}

void CloseWhenPainted(HWND, UINT, UINT_PTR id, DWORD) {
  auto* form = dynamic_cast<TNUWIZ*>(Screen->ActiveForm());
  if (!form || !form->Visible() || !Painted(form)) return;
  gPaintedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
  KillTimer(nullptr, id);
  form->SetModalResult(mrCancel);
}

void ExecuteToTheFirstPaintOfPageZero(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InitializeForms();
  NUpdateInitialization();
  NUpdateWizInitialization();
  {
    TNetUpdate update(nullptr);
    TNetUpdateWizard wizard(nullptr);
    wizard.SetNetUpdate(&update);
    for (auto _ : state) {
      gStart = std::chrono::steady_clock::now();
      gPaintedSeconds = 0;
      SetTimer(nullptr, 0, 0, CloseWhenPainted);
      wizard.Execute();
      state.SetIterationTime(gPaintedSeconds);
    }
  }
  FinalizeForms();
}

}  // namespace

BENCHMARK(ExecuteToTheFirstPaintOfPageZero)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
