// The program's skinned dialogs under its first skin, each timed from the call that shows it to
// its first paint: the message box, the open dialog over a folder of 2,000 files in the list and
// the details style, and the chooser's switch of its preview to another skin.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/Main.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/FileUtils.h"
#include "skin/skDialogs.h"
#include "skin/skMessages.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"

namespace {

using Clock = std::chrono::steady_clock;

void MainForm() {
  if (HovedForm) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InitializeForms();
  RegisterMainClasses();
  RegisterSkinCtrlsClasses();
  Application->CreateForm(HovedForm);
  HovedForm->Show();
  HovedForm->skSkinData1->SetSkinIndex(0);
  Application->ProcessMessages();
}

void PaintNow(TWinControl* control) {
  RedrawWindow(control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Runs `shown` once, the first time a modal loop waits for input with a form other than the
// main window on the screen, and hands it that form.
void WhenShown(std::function<void(TCustomForm*)> shown) {
  Application->OnIdle = [shown = std::move(shown)](TObject*) mutable {
    if (!shown) return;
    for (int32_t i = Screen->FormCount() - 1; i >= 0; --i) {
      TCustomForm* form = Screen->Forms(i);
      if (form == HovedForm || !form->Visible()) continue;
      auto run = std::move(shown);
      shown = nullptr;
      run(form);
      PostMessage(form->Handle(), WM_NULL, 0, 0);
      return;
    }
  };
}

// Times one modal run from `open` to the end of the first paint of the form it shows.
template <typename Open>
void TimeFirstPaint(benchmark::State& state, Open open) {
  for (auto _ : state) {
    Clock::time_point start = Clock::now(), painted = start;
    WhenShown([&](TCustomForm* form) {
      PaintNow(form);
      painted = Clock::now();
      form->SetModalResult(mrCancel);
    });
    start = Clock::now();
    open();
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    Application->OnIdle = nullptr;
    Application->ProcessMessages();
  }
}

void BM_MessageDlgFirstPaint(benchmark::State& state) {
  MainForm();
  TimeFirstPaint(state,
                 [] { HovedForm->skSkinMessage1->MessageDlg("Invalid wavelength", mtError, MsgDlgButton(mbOK), 0); });
}
BENCHMARK(BM_MessageDlgFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// A folder of 2,000 small pictures, made once.
const std::string& Folder2000() {
  static const std::string folder = [] {
    const std::string made = CreateTempDir("opendialog2000");
    for (int i = 0; i < 2000; ++i) std::ofstream(made + "/picture" + std::to_string(i) + ".jpg") << "x";
    return made;
  }();
  return folder;
}

// Arg: the view style, 2 list or 3 details.
void BM_OpenDialogFirstPaint(benchmark::State& state) {
  MainForm();
  TskSkinOpenDialog dialog(HovedForm);
  dialog.SetSkinData(HovedForm->skSkinData1);
  dialog.SetCtrlSkinData(HovedForm->skSkinData1);
  dialog.SetFilter("JPEG|*.jpg");
  dialog.SetInitialDir(Folder2000());
  const int32_t style = static_cast<int32_t>(state.range(0));
  TimeFirstPaint(state, [&] {
    dialog.ViewStyle = style;
    dialog.Execute();
  });
}
BENCHMARK(BM_OpenDialogFirstPaint)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// In the running chooser, the next skin highlighted and previewed, and the preview painted.
void BM_ChooserPreviewSwitch(benchmark::State& state) {
  MainForm();
  TskSelectSkinDialog* chooser = HovedForm->skSelectSkinDialog1;
  WhenShown([&](TCustomForm*) {
    TskSelectSkinDlgForm* form = chooser->RunningForm();
    const int32_t count = form->ListBox()->Items()->Count();
    int32_t index = 0;
    for (auto _ : state) {
      index = (index + 1) % count;
      form->ListBox()->SetItemIndex(index);
      form->ListBoxClick(nullptr);
      PaintNow(form->PreviewForm());
    }
    if (form->PreviewSkinData()->SkinIndex() != index) state.SkipWithError("the preview did not follow");
    state.counters["skins"] = count;
    form->SetModalResult(mrCancel);
  });
  chooser->Execute(0);
  Application->OnIdle = nullptr;
}
BENCHMARK(BM_ChooserPreviewSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
