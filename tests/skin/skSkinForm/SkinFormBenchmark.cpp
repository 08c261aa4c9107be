// The skinned frame at work, with Calm: the main window's frame painted at 1920 x 1080, one step
// of a full-window drag resize (the frame laid out, the region cut from the mask, the frame
// painted), and a skin change over ten framed forms that are open.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm.h"

namespace {

struct TBench {
  TskSkinData* Data = nullptr;
  TskCompressedStoredSkin* Calm = nullptr;
  TskCompressedStoredSkin* Night = nullptr;
};

TBench& Bench() {
  static TBench* bench = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitializeForms();
    auto* b = new TBench;
    b->Data = new TskSkinData(Application);
    b->Calm = new TskCompressedStoredSkin(Application);
    b->Calm->LoadFromCompressedFile(TARVOLIN_SKIN_PACKAGES "/calm.skn");
    b->Night = new TskCompressedStoredSkin(Application);
    b->Night->LoadFromCompressedFile(TARVOLIN_SKIN_PACKAGES "/night.skn");
    b->Data->LoadCompressedSkin(*b->Calm);
    return b;
  }();
  return *bench;
}

TForm* FramedForm(int w, int h) {
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, w, h);
  auto* skin = new TskSkinForm(form);
  skin->SetSkinData(Bench().Data);
  form->Show();
  Application->ProcessMessages();
  return form;
}

void BM_MainWindowFramePaint(benchmark::State& state) {
  TForm* form = FramedForm(1920, 1080);
  HWND h = form->Handle();
  for (auto _ : state) SendMessage(h, WM_NCPAINT, 1, 0);
  delete form;
}
BENCHMARK(BM_MainWindowFramePaint)->Unit(benchmark::kMillisecond);

// Each step proposes a rectangle one pixel wider or narrower at the right edge, as a drag does.
void BM_FullDragSizingStep(benchmark::State& state) {
  TForm* form = FramedForm(1000, 700);
  HWND h = form->Handle();
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  int width = 1000;
  for (auto _ : state) {
    width = width == 1000 ? 1001 : 1000;
    RECT r{0, 0, width, 700};
    SendMessage(h, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(h);
  }
  SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
  delete form;
}
BENCHMARK(BM_FullDragSizingStep)->Unit(benchmark::kMillisecond);

// Calm and Night in turn; every form lays out and paints its new frame before the next change.
void BM_SkinChangeOverTenForms(benchmark::State& state) {
  std::vector<TForm*> forms;
  for (int i = 0; i < 10; ++i) forms.push_back(FramedForm(400 + 20 * i, 300 + 10 * i));
  bool night = false;
  for (auto _ : state) {
    night = !night;
    Bench().Data->LoadCompressedSkin(night ? *Bench().Night : *Bench().Calm);
    for (TForm* f : forms) UpdateWindow(f->Handle());
  }
  Bench().Data->LoadCompressedSkin(*Bench().Calm);
  for (TForm* f : forms) delete f;
}
BENCHMARK(BM_SkinChangeOverTenForms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
