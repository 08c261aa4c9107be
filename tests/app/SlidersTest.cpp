// The change-parameters dialog over a real main window and 2D simulation
// window.
#include <gtest/gtest.h>

#include "app/Child.h"
#include "app/Interf.h"
#include "app/Main.h"
#include "app/Sliders.h"
#include "platform/user/UserInput.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "tests/app/ProgramForms.h"

namespace {

void Press(int key, uint32_t character = 0) {
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
}

// The thumb's centre of the class library's track bar for a value (see its own
// tests).
int ThumbCentre(int length, int value, int min, int max) {
  int first = 8 + 5, last = length - 8 - 5 - 1;
  return first + (value - min) * (last - first) / (max - min);
}

class SliderFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HovedForm) return;
    RegisterProgramClasses();
    Application->CreateForm(HovedForm);
    Application->CreateForm(SliderForm);
    HovedForm->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    HovedForm->ActionFjernAlleExecute(nullptr);
    Application->ProcessMessages();
  }
  // A 2D window made from these settings, the active one.
  static TChildForm* Window(double separation, double phase1, double phase2) {
    Wavelength = 40;
    Separation = separation;
    Phase1 = phase1;
    Phase2 = phase2;
    Displacement = 1;
    TChildForm* child = HovedForm->CreateSimulation(true);
    Application->ProcessMessages();
    return child;
  }
};

}  // namespace

TEST_F(SliderFormTest, OpensWithTheWindowsValuesRoundedToTheSliderSteps) {
  struct Case {
    double Separation, Phase1, Phase2;
    int SeparationSlider, Phase1Slider, Phase2Slider;
    double SeparationShown;
  };
  // 100 / 15 = 6.67 -> 7; 22.5 / 15 = 1.5 -> 2; 7.5 / 15 = 0.5 -> 0 (halves to
  // even); 3.5 x 2 = 7.
  const Case cases[] = {
      {3.5, 100, 22.5, 7, 105, 30, 3.5},
      {3, 7.5, 360, 6, 0, 360, 3},
      {2.25, 0, 37.5, 4, 0, 30, 2},  // 4.5 rounds to the even 4
  };
  for (const Case& c : cases) {
    TChildForm* w = Window(c.Separation, c.Phase1, c.Phase2);
    Press(VK_ESCAPE, 0x1B);
    EXPECT_EQ(SliderForm->ShowModal(), mrCancel);
    EXPECT_EQ(SliderForm->SeparationSlider->Value(), c.SeparationSlider) << c.Separation;
    EXPECT_DOUBLE_EQ(SliderForm->skSkinSpinEdit1->Value(), c.SeparationShown);
    EXPECT_EQ(SliderForm->Phase1Slider->Value(), c.Phase1Slider) << c.Phase1;
    EXPECT_EQ(SliderForm->Phase2Slider->Value(), c.Phase2Slider) << c.Phase2;
    EXPECT_DOUBLE_EQ(SliderForm->skSkinSpinEdit2->Value(), c.Phase1Slider);
    EXPECT_DOUBLE_EQ(SliderForm->skSkinSpinEdit3->Value(), c.Phase2Slider);
    // Cancel changes neither the window nor the settings.
    EXPECT_DOUBLE_EQ(w->Separation(), c.Separation);
    EXPECT_DOUBLE_EQ(w->Phase1(), c.Phase1);
    EXPECT_DOUBLE_EQ(Phase1, c.Phase1);
    EXPECT_DOUBLE_EQ(Separation, c.Separation);
  }
}

TEST_F(SliderFormTest, OkWritesTheShownValuesIntoTheSettingsAndTheWindow) {
  TChildForm* w = Window(3.5, 100, 0);
  Press(VK_RETURN, '\r');
  EXPECT_EQ(SliderForm->ShowModal(), mrOk);
  EXPECT_DOUBLE_EQ(w->Separation(), 3.5);
  EXPECT_DOUBLE_EQ(w->Phase1(), 105);
  EXPECT_DOUBLE_EQ(w->Phase2(), 0);
  EXPECT_DOUBLE_EQ(Phase1, 105);
  EXPECT_DOUBLE_EQ(Separation, 3.5);
}

TEST_F(SliderFormTest, SlidersAndSpinEditsFollowEachOther) {
  Window(1, 0, 0);
  SliderForm->Show();
  Application->ProcessMessages();
  // Dragging the separation slider to 13 shows 6.5.
  TskSkinSlider* slider = SliderForm->SeparationSlider;
  POINT from{ThumbCentre(slider->Width(), slider->Value(), 0, 20), slider->Height() / 2};
  POINT to{ThumbCentre(slider->Width(), 13, 0, 20), slider->Height() / 2};
  ClientToScreen(slider->Handle(), &from);
  ClientToScreen(slider->Handle(), &to);
  DeliverMouseInput(from, TMouseInput::Move);
  DeliverMouseInput(from, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(to, TMouseInput::Move);
  DeliverMouseInput(to, TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(slider->Value(), 13);
  EXPECT_DOUBLE_EQ(SliderForm->skSkinSpinEdit1->Value(), 6.5);
  // A spin edit's step moves its slider.
  SliderForm->skSkinSpinEdit2->StepUp();
  EXPECT_EQ(SliderForm->Phase1Slider->Value(), 15);
  SliderForm->skSkinSpinEdit1->StepDown();
  EXPECT_EQ(slider->Value(), 12);
  SliderForm->Hide();
}

// The keys move a focused slider as a drag does: its spin edit follows, so that a spin step
// later goes on from the new value and OK applies it. The window starts at separation 2.5
// (slider 5 of 0 .. 20, step 1) and phase 1 at 100 (slider 105 of 0 .. 360, step 15); a step
// up from v goes to step + step x round(v / step), a step down to step x round(v / step) - step.
TEST_F(SliderFormTest, KeysMoveASliderAndItsSpinEditFollows) {
  struct Case {
    const char* Name;
    TskSkinSlider* TSliderForm::*Slider;
    int Key;
    int Value;
    double Shown;
  };
  const Case cases[] = {
      {"Right", &TSliderForm::SeparationSlider, VK_RIGHT, 6, 3.0},
      {"Left", &TSliderForm::SeparationSlider, VK_LEFT, 4, 2.0},
      {"Page Up", &TSliderForm::SeparationSlider, VK_PRIOR, 6, 3.0},
      {"Page Down", &TSliderForm::SeparationSlider, VK_NEXT, 4, 2.0},
      {"Home", &TSliderForm::SeparationSlider, VK_HOME, 0, 0.0},
      {"End", &TSliderForm::SeparationSlider, VK_END, 20, 10.0},
      {"Right", &TSliderForm::Phase1Slider, VK_RIGHT, 120, 120},
      {"Page Down", &TSliderForm::Phase1Slider, VK_NEXT, 90, 90},
      {"End", &TSliderForm::Phase1Slider, VK_END, 360, 360},
  };
  Window(2.5, 100, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SliderForm->Show();
    Application->ProcessMessages();
    TskSkinSlider* slider = SliderForm->*c.Slider;
    slider->SetFocus();
    Press(c.Key);
    Application->ProcessMessages();
    EXPECT_EQ(slider->Value(), c.Value);
    TskSkinSpinEdit* shown =
        slider == SliderForm->SeparationSlider ? SliderForm->skSkinSpinEdit1 : SliderForm->skSkinSpinEdit2;
    EXPECT_DOUBLE_EQ(shown->Value(), c.Shown);
    SliderForm->Hide();
  }
}

TEST_F(SliderFormTest, ASeparationChosenByKeysIsWhatSpinStepsAndOkGoOnFrom) {
  TChildForm* w = Window(2.5, 0, 0);
  SliderForm->Show();
  Application->ProcessMessages();
  SliderForm->SeparationSlider->SetFocus();
  Press(VK_RIGHT);
  Application->ProcessMessages();
  SliderForm->skSkinSpinEdit1->StepUp();  // 3.0 + 0.5, not 2.5 + 0.5
  EXPECT_EQ(SliderForm->SeparationSlider->Value(), 7);
  SliderForm->Hide();
  // The dialog opens with the separation slider focused: Right, then Enter for OK.
  Press(VK_RIGHT);
  Press(VK_RETURN, '\r');
  EXPECT_EQ(SliderForm->ShowModal(), mrOk);
  EXPECT_DOUBLE_EQ(w->Separation(), 3.0);
  EXPECT_DOUBLE_EQ(Separation, 3.0);
}
