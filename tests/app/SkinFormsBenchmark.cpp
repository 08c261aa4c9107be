// The skinned dialogs under Calm: the 2D dialog's first paint, one morph tick of a 75 x 25
// button, and the skin-change walk over the seven dialogs with their repaint.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Om.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "platform/runtime/Memory.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm.h"
#include "tests/app/ProgramForms.h"

namespace {

TAboutBox* About = nullptr;

// The program's main window under Calm (the compiled-in skin 0) and its seven dialogs, made once.
void ProgramForms() {
  if (HovedForm) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  About = CreateProgramDialogs();
  HovedForm->skSkinData1->SetSkinIndex(0);
  Application->ProcessMessages();
}

void PaintNow(TWinControl* control) {
  RedrawWindow(control->Handle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A new 2D dialog, from its form data, shown and painted whole for the first time: the time
// from Show to the last control painted, and to the main window's frame repainted inactive.
void BM_Dialog2DFirstPaint(benchmark::State& state) {
  ProgramForms();
  for (auto _ : state) {
    state.PauseTiming();
    auto* dialog = TCustomForm::Create<TInterferensForm2D>(Application);
    state.ResumeTiming();
    dialog->Show();
    RedrawWindow(dialog->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    UpdateWindow(HovedForm->Handle());
    state.PauseTiming();
    delete dialog;
    Application->ProcessMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Dialog2DFirstPaint)->Unit(benchmark::kMillisecond);

// A 75 x 25 button of Calm's look (morphing) stepped through its morph on hover and back: ten
// ticks an iteration, each a step of the blend and its paint. Items are ticks.
void BM_ButtonMorphTick(benchmark::State& state) {
  ProgramForms();
  InterferensForm2D->Show();
  auto* button = new TskSkinButton(InterferensForm2D);
  button->SetParent(InterferensForm2D);
  button->SetSkinData(HovedForm->skSkinData1);
  button->SetBounds(4, 4, 75, 25);
  Application->ProcessMessages();
  constexpr WPARAM kMorphTimer = 2;
  for (auto _ : state) {
    for (UINT hover : {CM_MOUSEENTER, CM_MOUSELEAVE}) {
      button->Perform(hover);
      for (int tick = 0; tick < 5; ++tick) SendMessage(button->Handle(), WM_TIMER, kMorphTimer, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10);
  delete button;
  InterferensForm2D->Hide();
}
BENCHMARK(BM_ButtonMorphTick)->Unit(benchmark::kMicrosecond);

// The walk a skin change makes over the seven shown dialogs (every skinned control prepared,
// then applied: looked up again, refitted, recoloured) and the repaint that follows. The skin's
// loading itself is not part of it.
void BM_SkinChangeWalk(benchmark::State& state) {
  ProgramForms();
  const std::vector<TForm*> dialogs{
      InterferensForm2D, InterferensForm3D, SliderForm, LFDialog, LFForm, VisFilmForm, About};
  for (TForm* dialog : dialogs) dialog->Show();
  Application->ProcessMessages();
  TskSkinData* data = HovedForm->skSkinData1;
  for (auto _ : state) {
    for (TForm* dialog : dialogs) PrepareControlsSkinChange(dialog, data);
    for (TForm* dialog : dialogs) ApplyControlsSkinChange(dialog, data);
    for (TForm* dialog : dialogs) PaintNow(dialog);
  }
  for (TForm* dialog : dialogs) dialog->Hide();
}
BENCHMARK(BM_SkinChangeWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The heap as the program keeps it.
  KeepFreedHeapMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
