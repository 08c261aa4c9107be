// The change-parameters dialog: sliders and spin edits for the separation and the two phases of
// the active 2D simulation window. OK writes them into the settings and the window and redraws it.
#pragma once

#include <cstdint>

#include "platform/classlib/Forms.h"

class TskSkinButton;
class TskSkinSlider;
class TskSkinSpinEdit;
class TskSkinStdLabel;

class TSliderForm : public TForm {
 public:
  CLASS_INFO(TSliderForm, TForm)
  using TForm::TForm;

  TskSkinSlider *SeparationSlider = nullptr, *Phase1Slider = nullptr, *Phase2Slider = nullptr;
  TskSkinSpinEdit *skSkinSpinEdit1 = nullptr, *skSkinSpinEdit2 = nullptr, *skSkinSpinEdit3 = nullptr;
  TskSkinStdLabel *skSkinStdLabel1 = nullptr, *skSkinStdLabel2 = nullptr, *skSkinStdLabel3 = nullptr;
  TskSkinButton *OKBtn = nullptr, *CancelBtn = nullptr;

  // The nearest multiple of 15 degrees (x / 15 rounded half to even): 100 gives 105, 7.5 gives 0.
  static int32_t RoundToPhaseStep(double x);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void OKBtnClick(TObject* Sender);
  void CancelBtnClick(TObject* Sender);
  void skSkinSpinEdit1Change(TObject* Sender);
  void skSkinSpinEdit2Change(TObject* Sender);
  void skSkinSpinEdit3Change(TObject* Sender);
  void SeparationSliderMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void SeparationSliderMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Phase1SliderMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Phase1SliderMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Phase2SliderMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Phase2SliderMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // A slider moved by the keys (arrows, Page Up and Down, Home and End) shows its value in its
  // spin edit, as a drag does.
  void SliderChanged(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;

 private:
  // The slider's value in the spin edit of its row.
  void ShowSliderValue(TskSkinSlider* slider);
};

extern TSliderForm* SliderForm;
void RegisterSlidersClasses();
