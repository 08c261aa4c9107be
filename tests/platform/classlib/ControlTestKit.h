// What the control tests share: a fresh application per test, the user's keys and clicks
// delivered as the window system would deliver them, and a form holding the control under test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/UserInput.h"
#include "tests/platform/user/TestWindow.h"

class ControlTestBase : public ::testing::Test {
 protected:
  void SetUp() override { InitializeForms(); }
  void TearDown() override { FinalizeForms(); }

  static void Press(int key, uint32_t character = 0) {
    DeliverKeyInput(key, true, character);
    DeliverKeyInput(key, false);
  }
  // A key pressed while `modifier` (VK_SHIFT, VK_CONTROL, VK_MENU) is held.
  static void PressWith(int modifier, int key, uint32_t character = 0) {
    DeliverKeyInput(modifier, true);
    Press(key, character);
    DeliverKeyInput(modifier, false);
  }
  static void PressWithAlt(int key, uint32_t character) { PressWith(VK_MENU, key, character); }
  // A left click at a point of the control's client area.
  static void ClickAt(TWinControl* control, int x, int y) { Drag(control, {x, y}, {x, y}); }
  static void Drag(TWinControl* control, POINT from, POINT to) {
    POINT a = from, b = to;
    ClientToScreen(control->Handle(), &a);
    ClientToScreen(control->Handle(), &b);
    DeliverMouseInput(a, TMouseInput::Move);
    DeliverMouseInput(a, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(b, TMouseInput::Move);
    DeliverMouseInput(b, TMouseInput::Up, VK_LBUTTON);
  }
  // A form shown on the screen, owned by the application.
  static TForm* ShownForm() {
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, 400, 300);
    form->Show();
    return form;
  }
};

// The tests of the standard control windows handle what each key causes as it is pressed.
namespace control_test {

// Drains the queue, as the application's loop does between the user's actions.
inline void Pump() { Application->ProcessMessages(); }

// A key pressed and released, and all it causes handled.
inline void Press(int key, uint32_t character = 0) {
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
  Pump();
}

// Time on a clock that moves only when the test runs it; every message that falls due on the
// way (timer ticks among them) is handled at its millisecond.
class TStoppedClock {
 public:
  TStoppedClock() { SetTestClock(true); }
  ~TStoppedClock() { SetTestClock(false); }
  TStoppedClock(const TStoppedClock&) = delete;
  TStoppedClock& operator=(const TStoppedClock&) = delete;
  void Run(uint32_t milliseconds) {
    for (uint32_t i = 0; i < milliseconds; ++i) {
      AdvanceTestClock(1);
      ++FElapsed;
      Pump();
    }
  }
  // Milliseconds run since the clock was made.
  uint32_t Elapsed() const { return FElapsed; }

 private:
  uint32_t FElapsed = 0;
};

// The default button of a form (at 250, 10), counting its clicks in `clicks`: whether an Enter
// reached the form's buttons.
inline TButton* CountingDefaultButton(TWinControl* form, int& clicks) {
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(250, 10, 80, 25);
  button->SetDefault(true);
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  return button;
}

// Holds the modifiers ({VK_SHIFT, VK_CONTROL}...) while the key goes in.
inline void Chord(std::initializer_list<int> modifiers, int key, uint32_t character = 0) {
  for (int m : modifiers) DeliverKeyInput(m, true);
  Press(key, character);
  for (int m : modifiers) DeliverKeyInput(m, false);
  Pump();
}

// A fresh application and a form at (40, 40) of the given size with one control of type T at
// (10, 10): the test sets the control up, then shows the form with the control focused.
template <typename T>
class OneControlTest : public ::testing::Test {
 protected:
  void TearDown() override { FinalizeForms(); }

  T* PlaceControl(int formWidth, int formHeight, int width, int height) {
    InitializeForms();
    Form = TCustomForm::Create<TForm>(Application);
    Form->SetBounds(40, 40, formWidth, formHeight);
    auto* control = new T(Form);
    control->SetParent(Form);
    control->SetBounds(10, 10, width, height);
    return control;
  }
  void ShowFocused(TWinControl* control) {
    Form->Show();
    control->SetFocus();
    Pump();
  }

  TForm* Form = nullptr;
};

// A shown popup window of a class of its own whose procedure watches what the control windows
// made its children tell it.
inline HWND CreateTestParent(const char* className, WNDPROC proc, int width, int height) {
  return CreateTestWindow(className, "", proc, WS_POPUP | WS_VISIBLE, RECT{0, 0, width, height});
}

}  // namespace control_test
