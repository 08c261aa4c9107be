/*
 * Lets the user edit the separation and the two phases of the active simulation window, each
 * through a slider paired with a spin edit. FormShow loads the window's values into both controls;
 * after that a change in either one is carried to its partner. OKBtnClick takes the spin edits'
 * values, so these, not the sliders, decide the result. It stores them, passes them to the window
 * and has the picture drawn again. The separation slider counts in halves, the phase sliders in
 * whole degrees.
 */
#include "app/Sliders.h"

#include "app/Child.h"
#include "app/Interf.h"
#include "app/ResStrings.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/WindowCanvas.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"

TSliderForm* SliderForm = nullptr;

namespace {

// The active simulation window of the main window, or null.
TChildForm* ActiveSimulation() {
  // The cast also gives null when the active child is another kind of window, so callers have one
  // test for both cases.
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  return main ? dynamic_cast<TChildForm*>(main->ActiveMDIChild()) : nullptr;
}

// Fills the window's client area on the screen with the simulation background.
void ClearOnScreen(TChildForm* window) {
  TWindowCanvas canvas(window->Handle());
  canvas->Brush()->SetColor(BackgroundColor);
  canvas->FillRect(window->ClientRect());
}

}  // namespace

int32_t TSliderForm::RoundToPhaseStep(double x) { return static_cast<int32_t>(Round(x / 15) * 15); }

void TSliderForm::FormCreate(TObject*) {
  // The component pointers start as null, so binding comes before the captions.
  BIND_COMPONENTS(SeparationSlider, Phase1Slider, Phase2Slider, skSkinSpinEdit1, skSkinSpinEdit2, skSkinSpinEdit3,
                  skSkinStdLabel1, skSkinStdLabel2, skSkinStdLabel3, OKBtn, CancelBtn);
  skSkinStdLabel1->SetCaption(LoadStr(sSeparationSliderLabel));
  skSkinStdLabel2->SetCaption(LoadStr(sPhase1EntryLabel));
  skSkinStdLabel3->SetCaption(LoadStr(sPhase2EntryLabel));
  CancelBtn->SetCaption(LoadStr(sCancel));
}

void TSliderForm::FormShow(TObject*) {
  TChildForm* window = ActiveSimulation();
  // Without a simulation the dialog keeps its position and the values it had.
  if (!window) return;
  SetLeft(window->Left() + (window->ClientWidth() - ClientWidth()) / 2);
  SetTop(window->Top() + (window->ClientHeight() - ClientHeight()) / 2);
  // A separation of 12.5 becomes slider position 25, and the spin edit then shows 25 / 2.0 = 12.5.
  // The spin edits are filled from the sliders, not from the window, so that both show the same
  // rounded value.
  SeparationSlider->SetValue(static_cast<int32_t>(Round(window->Separation() * 2)));
  skSkinSpinEdit1->SetValue(SeparationSlider->Value() / 2.0);
  Phase1Slider->SetValue(RoundToPhaseStep(window->Phase1()));
  Phase2Slider->SetValue(RoundToPhaseStep(window->Phase2()));
  skSkinSpinEdit2->SetValue(Phase1Slider->Value());
  skSkinSpinEdit3->SetValue(Phase2Slider->Value());
}

void TSliderForm::OKBtnClick(TObject*) {
  // The three values are stored before the window is looked up, so they are kept even when no
  // simulation is active.
  Separation = skSkinSpinEdit1->Value();
  Phase1 = skSkinSpinEdit2->Value();
  Phase2 = skSkinSpinEdit3->Value();
  SetModalResult(mrOk);
  Hide();
  // Handling the waiting messages after Hide lets the windows beneath repaint before the new
  // picture is drawn over them.
  Application->ProcessMessages();
  // The window is looked up only now, because the messages just handled may have changed which one
  // is active.
  TChildForm* window = ActiveSimulation();
  if (!window) return;
  ClearOnScreen(window);
  window->SetWaveParameters(Separation, Phase1, Phase2);
  RenderSimulation2D(window);
}

void TSliderForm::CancelBtnClick(TObject*) { Close(); }

void TSliderForm::skSkinSpinEdit1Change(TObject*) {
  // A typed 12.3 gives 24.6 and moves the slider to 25, the nearest half step.
  SeparationSlider->SetValue(static_cast<int32_t>(Round(skSkinSpinEdit1->Value() * 2)));
}

void TSliderForm::skSkinSpinEdit2Change(TObject*) {
  Phase1Slider->SetValue(static_cast<int32_t>(Round(skSkinSpinEdit2->Value())));
}

void TSliderForm::skSkinSpinEdit3Change(TObject*) {
  Phase2Slider->SetValue(static_cast<int32_t>(Round(skSkinSpinEdit3->Value())));
}

// Dividing by 2.0 rather than 2 keeps the half. A null slider, as SliderChanged passes for a
// sender of another class, matches none of the bound sliders and changes nothing.
void TSliderForm::ShowSliderValue(TskSkinSlider* slider) {
  if (slider == SeparationSlider) skSkinSpinEdit1->SetValue(SeparationSlider->Value() / 2.0);
  if (slider == Phase1Slider) skSkinSpinEdit2->SetValue(Phase1Slider->Value());
  if (slider == Phase2Slider) skSkinSpinEdit3->SetValue(Phase2Slider->Value());
}

void TSliderForm::SeparationSliderMouseMove(TObject*, TShiftState, int, int) { ShowSliderValue(SeparationSlider); }

void TSliderForm::SeparationSliderMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  ShowSliderValue(SeparationSlider);
}

void TSliderForm::Phase1SliderMouseMove(TObject*, TShiftState, int, int) { ShowSliderValue(Phase1Slider); }

void TSliderForm::Phase1SliderMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ShowSliderValue(Phase1Slider); }

void TSliderForm::Phase2SliderMouseMove(TObject*, TShiftState, int, int) { ShowSliderValue(Phase2Slider); }

void TSliderForm::Phase2SliderMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ShowSliderValue(Phase2Slider); }

void TSliderForm::SliderChanged(TObject* sender) { ShowSliderValue(dynamic_cast<TskSkinSlider*>(sender)); }

void TSliderForm::RegisterHandlers(THandlerTable& table) {
  BIND_HANDLERS(table, FormCreate, FormShow, OKBtnClick, CancelBtnClick, skSkinSpinEdit1Change, skSkinSpinEdit2Change,
                skSkinSpinEdit3Change, SeparationSliderMouseMove, SeparationSliderMouseUp, Phase1SliderMouseMove,
                Phase1SliderMouseUp, Phase2SliderMouseMove, Phase2SliderMouseUp, SliderChanged);
}

void RegisterSlidersClasses() {
  RegisterSkinFormClasses();
  RegisterClasses<TSliderForm>();
}
