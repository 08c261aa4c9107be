// What the control tests share: a fresh application per test, and the user's keys and clicks
// delivered as the window system would deliver them.
#pragma once

#include <gtest/gtest.h>

#include "platform/classlib/Forms.h"
#include "platform/user/UserInput.h"

class ControlTestBase : public ::testing::Test {
 protected:
  void SetUp() override { InitializeForms(); }
  void TearDown() override { FinalizeForms(); }

  static void Press(int key, uint32_t character = 0) {
    DeliverKeyInput(key, true, character);
    DeliverKeyInput(key, false);
  }
  static void PressWithAlt(int key, uint32_t character) {
    DeliverKeyInput(VK_MENU, true);
    Press(key, character);
    DeliverKeyInput(VK_MENU, false);
  }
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
