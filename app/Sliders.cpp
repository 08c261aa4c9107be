#include "app/Sliders.h"

#include "app/Child.h"
#include "app/Interf.h"
#include "app/Main.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skSkinCtrls.h"

TSliderForm* SliderForm = nullptr;

namespace {

// Fills the window's client area on the screen with the simulation background.
void ClearOnScreen(TChildForm* window) {
  TCanvas canvas;
  canvas.SetHandle(GetDC(window->Handle()));
  canvas.Brush()->SetColor(BackgroundColor);
  canvas.FillRect(window->ClientRect());
  ReleaseDC(window->Handle(), canvas.Handle());
  canvas.SetHandle(nullptr);
}

}  // namespace

int32_t TSliderForm::RoundToPhaseStep(double x) { return static_cast<int32_t>(Round(x / 15) * 15); }

void TSliderForm::FormCreate(TObject*) {
  SeparationSlider = dynamic_cast<TskSkinSlider*>(FindComponent("SeparationSlider"));
  Phase1Slider = dynamic_cast<TskSkinSlider*>(FindComponent("Phase1Slider"));
  Phase2Slider = dynamic_cast<TskSkinSlider*>(FindComponent("Phase2Slider"));
  skSkinSpinEdit1 = dynamic_cast<TskSkinSpinEdit*>(FindComponent("skSkinSpinEdit1"));
  skSkinSpinEdit2 = dynamic_cast<TskSkinSpinEdit*>(FindComponent("skSkinSpinEdit2"));
  skSkinSpinEdit3 = dynamic_cast<TskSkinSpinEdit*>(FindComponent("skSkinSpinEdit3"));
  skSkinStdLabel1 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel1"));
  skSkinStdLabel2 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel2"));
  skSkinStdLabel3 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel3"));
  OKBtn = dynamic_cast<TskSkinButton*>(FindComponent("OKBtn"));
  CancelBtn = dynamic_cast<TskSkinButton*>(FindComponent("CancelBtn"));
  skSkinStdLabel1->SetCaption(LoadStr(65109));
  skSkinStdLabel2->SetCaption(LoadStr(65110));
  skSkinStdLabel3->SetCaption(LoadStr(65111));
  CancelBtn->SetCaption(LoadStr(65168));
}

void TSliderForm::FormShow(TObject*) {
  auto* window = dynamic_cast<TChildForm*>(HovedForm->ActiveMDIChild());
  if (!window) return;
  SetLeft(window->Left() + (window->ClientWidth() - ClientWidth()) / 2);
  SetTop(window->Top() + (window->ClientHeight() - ClientHeight()) / 2);
  SeparationSlider->SetValue(static_cast<int32_t>(Round(window->FSeparation * 2)));
  skSkinSpinEdit1->SetValue(SeparationSlider->Value() / 2.0);
  Phase1Slider->SetValue(RoundToPhaseStep(window->FPhase1));
  Phase2Slider->SetValue(RoundToPhaseStep(window->FPhase2));
  skSkinSpinEdit2->SetValue(Phase1Slider->Value());
  skSkinSpinEdit3->SetValue(Phase2Slider->Value());
}

void TSliderForm::OKBtnClick(TObject*) {
  Separation = skSkinSpinEdit1->Value();
  Phase1 = skSkinSpinEdit2->Value();
  Phase2 = skSkinSpinEdit3->Value();
  SetModalResult(mrOk);
  Hide();
  Application->ProcessMessages();
  auto* window = dynamic_cast<TChildForm*>(HovedForm->ActiveMDIChild());
  if (!window) return;
  ClearOnScreen(window);
  window->FPhase1 = Phase1;
  window->FPhase2 = Phase2;
  window->FSeparation = Separation;
  RenderSimulation2D(window);
}

void TSliderForm::CancelBtnClick(TObject*) { Close(); }

void TSliderForm::skSkinSpinEdit1Change(TObject*) {
  SeparationSlider->SetValue(static_cast<int32_t>(Round(skSkinSpinEdit1->Value() * 2)));
}

void TSliderForm::skSkinSpinEdit2Change(TObject*) {
  Phase1Slider->SetValue(static_cast<int32_t>(Round(skSkinSpinEdit2->Value())));
}

void TSliderForm::skSkinSpinEdit3Change(TObject*) {
  Phase2Slider->SetValue(static_cast<int32_t>(Round(skSkinSpinEdit3->Value())));
}

void TSliderForm::SeparationSliderMouseMove(TObject*, TShiftState, int, int) {
  skSkinSpinEdit1->SetValue(SeparationSlider->Value() / 2.0);
}

void TSliderForm::SeparationSliderMouseUp(TObject* sender, TMouseButton, TShiftState shift, int x, int y) {
  SeparationSliderMouseMove(sender, shift, x, y);
}

void TSliderForm::Phase1SliderMouseMove(TObject*, TShiftState, int, int) {
  skSkinSpinEdit2->SetValue(Phase1Slider->Value());
}

void TSliderForm::Phase1SliderMouseUp(TObject* sender, TMouseButton, TShiftState shift, int x, int y) {
  Phase1SliderMouseMove(sender, shift, x, y);
}

void TSliderForm::Phase2SliderMouseMove(TObject*, TShiftState, int, int) {
  skSkinSpinEdit3->SetValue(Phase2Slider->Value());
}

void TSliderForm::Phase2SliderMouseUp(TObject* sender, TMouseButton, TShiftState shift, int x, int y) {
  Phase2SliderMouseMove(sender, shift, x, y);
}

void TSliderForm::RegisterHandlers(THandlerTable& table) {
  using F = TSliderForm;
  table.Add("FormCreate", TNotifyEvent::Bind<&F::FormCreate>(this));
  table.Add("FormShow", TNotifyEvent::Bind<&F::FormShow>(this));
  table.Add("OKBtnClick", TNotifyEvent::Bind<&F::OKBtnClick>(this));
  table.Add("CancelBtnClick", TNotifyEvent::Bind<&F::CancelBtnClick>(this));
  table.Add("skSkinSpinEdit1Change", TNotifyEvent::Bind<&F::skSkinSpinEdit1Change>(this));
  table.Add("skSkinSpinEdit2Change", TNotifyEvent::Bind<&F::skSkinSpinEdit2Change>(this));
  table.Add("skSkinSpinEdit3Change", TNotifyEvent::Bind<&F::skSkinSpinEdit3Change>(this));
  table.Add("SeparationSliderMouseMove", TMouseMoveEvent::Bind<&F::SeparationSliderMouseMove>(this));
  table.Add("SeparationSliderMouseUp", TMouseEvent::Bind<&F::SeparationSliderMouseUp>(this));
  table.Add("Phase1SliderMouseMove", TMouseMoveEvent::Bind<&F::Phase1SliderMouseMove>(this));
  table.Add("Phase1SliderMouseUp", TMouseEvent::Bind<&F::Phase1SliderMouseUp>(this));
  table.Add("Phase2SliderMouseMove", TMouseMoveEvent::Bind<&F::Phase2SliderMouseMove>(this));
  table.Add("Phase2SliderMouseUp", TMouseEvent::Bind<&F::Phase2SliderMouseUp>(this));
}

void RegisterSlidersClasses() { RegisterClasses<TSliderForm>(); }
