// Repainting skinned controls: a scrolled page of a 10,000-item list box.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinBoxCtrls.h"

namespace {

TForm* BenchForm() {
  static TForm* form = nullptr;
  if (!form) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitializeForms();
    form = new TForm(Application);
    form->SetBounds(0, 0, 400, 400);
    form->Show();
  }
  return form;
}

// One page (a 300-pixel list of 20-pixel rows) scrolled to the middle, painted whole each time.
void BM_ListBoxScrolledPageRepaint(benchmark::State& state) {
  TForm* form = BenchForm();
  auto* list = new TskSkinListBox(form);
  list->SetParent(form);
  list->SetBounds(0, 0, 200, 300);
  for (int i = 0; i < 10000; ++i) list->Items()->Add("Item number " + std::to_string(i));
  list->UpdateScrollBars();
  list->SetTopIndex(5000);
  list->SetItemIndex(5003);
  Application->ProcessMessages();
  HWND inner = list->ListBox()->Handle();
  for (auto _ : state) {
    InvalidateRect(inner, nullptr, TRUE);
    UpdateWindow(inner);
  }
  delete list;
}
BENCHMARK(BM_ListBoxScrolledPageRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
