// Skinned menus, hints and the menu bar: the Simulation menu (14 rows with icons) from Popup to
// painted, skinned with Calm and plain, no fade; a five-line skinned hint shown and painted; the
// bar's paint at 1920 wide.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus.h"

namespace {

// Times opening or painting of menus, a hint and the menu bar over one shared set of forms and
// controls. Bench builds that set on its first call, and each benchmark fetches it before its
// timed loop, so loading the skin and creating the controls is not measured. UpdateWindow makes
// each pass paint at once rather than when messages are next processed. The bar keeps the skin it
// was last given, so BarPaint sets it on each run.
struct TBench {
  TForm* Form = nullptr;
  TskSkinForm* Skin = nullptr;
  TskSkinData* Calm = nullptr;
  TskSkinMainMenu* Main = nullptr;
  TskSkinMainMenuBar* Bar = nullptr;
  TMenuItem* Simulation = nullptr;
};

// The static's initializer runs once; later calls return the same object, which is not deleted
// here. The library may call a benchmark function several times to settle its iteration count, and
// this keeps the setup from repeating.
TBench& Bench() {
  static TBench* bench = [] {
    // The final 0 keeps a platform already set in the environment. It comes before InitializeForms
    // so that the choice is in place when the forms start.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitializeForms();
    auto* b = new TBench;
    b->Form = new TForm(Application);
    b->Form->SetBounds(0, 0, 1920, 400);
    b->Skin = new TskSkinForm(b->Form);
    b->Calm = new TskSkinData(b->Form);
    auto* stored = new TskCompressedStoredSkin(b->Form);
    stored->LoadFromCompressedFile(TARVOLIN_SKIN_PACKAGES "/calm.skn");
    b->Calm->LoadCompressedSkin(*stored);
    b->Main = new TskSkinMainMenu(b->Form);
    auto* images = new TCustomImageList(b->Form);
    images->SetWidth(16);
    images->SetHeight(16);
    for (TColor c : {clRed, clGreen, clBlue, clNavy}) {
      TBitmap p;
      p.SetSize(16, 16);
      p.Canvas()->Brush()->SetColor(c);
      p.Canvas()->FillRect({0, 0, 16, 16});
      images->Add(&p);
    }
    b->Main->SetImages(images);
    for (const char* caption : {"&File", "&Simulation", "&Options", "&Window", "&Help"}) {
      auto* top = new TMenuItem(b->Form);
      top->SetCaption(caption);
      b->Main->Items()->Add(top);
    }
    // Index 1 is "&Simulation" in the caption list above, so reordering that list would fill
    // another menu.
    b->Simulation = b->Main->Items()->Items(1);
    for (int i = 0; i < 14; ++i) {
      auto* item = new TMenuItem(b->Form);
      // Rows 4 and 9 become separators, leaving twelve with text. The image index i % 4 stays
      // within the four pictures added above.
      item->SetCaption(i % 5 == 4 ? "-" : "Simulation command " + std::to_string(i));
      item->SetImageIndex(i % 4);
      // Rows 0, 3, 6, 9 and 12 get Ctrl+1, 4, 7, 1 and 4.
      if (i % 3 == 0) item->SetShortCut(ShortCut(static_cast<WORD>('1' + i % 9), ssCtrl));
      b->Simulation->Add(item);
    }
    b->Bar = new TskSkinMainMenuBar(b->Form);
    b->Bar->SetParent(b->Form);
    b->Bar->SetMainMenu(b->Main);
    b->Skin->SetMainMenuBar(b->Bar);
    b->Form->Show();
    Application->ProcessMessages();
    return b;
  }();
  return *bench;
}

void PopupToPainted(benchmark::State& state, bool skinned) {
  TBench& b = Bench();
  TskSkinData* data = skinned ? b.Calm : nullptr;
  TskSkinMenu* engine = b.Skin->MenuEngine();
  for (auto _ : state) {
    engine->Popup(nullptr, data, false, b.Simulation, {100, 30, 100, 30}, 0);
    UpdateWindow(engine->TopWindow()->Handle());
    // Closing is left out of the time, and flushing on each pass keeps closed windows from piling
    // up over the iterations.
    state.PauseTiming();
    engine->CloseAll();
    engine->FlushClosedWindows();
    state.ResumeTiming();
  }
}
void BM_SimulationMenuSkinned(benchmark::State& state) { PopupToPainted(state, true); }
void BM_SimulationMenuPlain(benchmark::State& state) { PopupToPainted(state, false); }
BENCHMARK(BM_SimulationMenuSkinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationMenuPlain)->Unit(benchmark::kMillisecond);

// The hint of the main window's skin (Calm), five lines, shown and painted.
void BM_FiveLineSkinnedHint(benchmark::State& state) {
  TBench& b = Bench();
  auto* hint = new TskSkinHint(b.Form);
  hint->SetSkinData(b.Calm);
  TskSkinHintWindow window(nullptr);
  const std::string text = "The first line@the second line@the third line@the fourth line@the fifth line";
  for (auto _ : state) {
    window.ActivateHint({200, 200, 200, 200}, text);
    UpdateWindow(window.Handle());
    state.PauseTiming();
    window.ReleaseHandle();
    state.ResumeTiming();
  }
  // The form is shared and outlives this run, so the hint component is removed from it here.
  delete hint;
}
BENCHMARK(BM_FiveLineSkinnedHint)->Unit(benchmark::kMillisecond);

void BarPaint(benchmark::State& state, bool skinned) {
  TBench& b = Bench();
  b.Bar->SetSkinData(skinned ? b.Calm : nullptr);
  b.Bar->SetBounds(0, 0, 1920, b.Bar->Height());
  // Handles messages left by the skin and size change before timing starts.
  Application->ProcessMessages();
  for (auto _ : state) {
    // Without an invalid area UpdateWindow would paint nothing, so the whole bar is marked on each
    // pass.
    InvalidateRect(b.Bar->Handle(), nullptr, FALSE);
    UpdateWindow(b.Bar->Handle());
  }
}
void BM_MenuBarPaint1920Skinned(benchmark::State& state) { BarPaint(state, true); }
void BM_MenuBarPaint1920Plain(benchmark::State& state) { BarPaint(state, false); }
BENCHMARK(BM_MenuBarPaint1920Skinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuBarPaint1920Plain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
