// Skinned controls at work: a scrolled page of a 10,000-item list box repainted, a 1,000-item
// combo box opening its list (no fade), a 1,000-row report view repainted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"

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

// Opening shows the list of DropDownCount rows at the selection; closing is not measured.
void BM_ComboBoxOpensItsList(benchmark::State& state) {
  TForm* form = BenchForm();
  auto* combo = new TskSkinComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(0, 0, 150, 20);
  for (int i = 0; i < 1000; ++i) combo->Items()->Add("Entry number " + std::to_string(i));
  combo->SetItemIndex(500);
  Application->ProcessMessages();
  for (auto _ : state) {
    combo->DropDown();
    UpdateWindow(combo->ListBox()->ListBox()->Handle());
    state.PauseTiming();
    combo->CloseUp(false);
    state.ResumeTiming();
  }
  delete combo;
}
BENCHMARK(BM_ComboBoxOpensItsList)->Unit(benchmark::kMillisecond);

// A 300 x 300 report view of three columns scrolled into the middle of 1,000 rows.
void BM_ReportViewRepaint(benchmark::State& state) {
  TForm* form = BenchForm();
  auto* view = new TskSkinCustomListView(form);
  view->SetParent(form);
  view->SetBounds(0, 0, 300, 300);
  view->SetViewStyle(vsReport);
  for (const char* caption : {"Name", "Size", "Type"}) view->Columns()->Add()->SetCaption(caption);
  for (int i = 0; i < 1000; ++i) {
    TListItem* item = view->Items()->Add();
    item->SetCaption("File " + std::to_string(i));
    item->SubItems()->Add(std::to_string(i * 17) + " KB");
    item->SubItems()->Add("Document");
  }
  Application->ProcessMessages();
  view->Scroll(0, 500 * 16);
  for (auto _ : state) {
    InvalidateRect(view->Handle(), nullptr, TRUE);
    UpdateWindow(view->Handle());
  }
  delete view;
}
BENCHMARK(BM_ReportViewRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
