// What the skinned-control tests share: a shown form with a skinned-form component, a skin source
// over the reference skin and its variant (skin 0 and 1), pixels read off the screen as 0xRRGGBB,
// and a test clock for timers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/runtime/SysTime.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"
#include "tests/platform/classlib/ControlTestKit.h"
#include "tests/skin/ReferenceSkin.h"

// 0xRRGGBB of a platform colour.
inline uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline uint32_t RgbOf(TColor c) { return Rgb(ColorToRGB(c)); }

// A pixel of a window as it shows after its pending paints.
inline uint32_t WindowPixel(TWinControl* control, int x, int y) {
  HWND h = control->Handle();
  UpdateWindow(h);
  HDC dc = GetDC(h);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return Rgb(c);
}

// Whether a pixel of the colour shows in the rectangle of a window (text is found by its colour).
inline bool ShowsColour(TWinControl* control, const TRect& area, uint32_t rgb) {
  HWND h = control->Handle();
  UpdateWindow(h);
  HDC dc = GetDC(h);
  bool found = false;
  for (int y = area.top; y < area.bottom && !found; ++y)
    for (int x = area.left; x < area.right && !found; ++x) found = Rgb(GetPixel(dc, x, y)) == rgb;
  ReleaseDC(h, dc);
  return found;
}

// A pixel of a window's whole rectangle, its non-client part included.
inline uint32_t FramePixel(TWinControl* control, int x, int y) {
  HWND h = control->Handle();
  RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
  HDC dc = GetWindowDC(h);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return Rgb(c);
}

// The mouse at a client point of a control: moved there, pressed, released.
inline POINT ScreenPoint(TWinControl* control, int x, int y) {
  POINT p{x, y};
  ClientToScreen(control->Handle(), &p);
  return p;
}
inline void MoveMouse(TWinControl* control, int x, int y) {
  DeliverMouseInput(ScreenPoint(control, x, y), TMouseInput::Move);
  Application->ProcessMessages();
}
inline void PressMouse(TWinControl* control, int x, int y) {
  MoveMouse(control, x, y);
  DeliverMouseInput(ScreenPoint(control, x, y), TMouseInput::Down, VK_LBUTTON);
  Application->ProcessMessages();
}
inline void ReleaseMouse(TWinControl* control, int x, int y) {
  DeliverMouseInput(ScreenPoint(control, x, y), TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
}

// A click on a row of an open skinned popup, 5 px inside the row's top-left corner.
inline void ClickPopupRow(TskSkinPopupWindow* popup, int32_t row) {
  const TRect& r = popup->Rows[static_cast<size_t>(row)]->ObjectRect;
  const POINT p{popup->Left() + r.left + 5, popup->Top() + r.top + 5};
  DeliverMouseInput(p, TMouseInput::Move);
  DeliverMouseInput(p, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(p, TMouseInput::Up, VK_LBUTTON);
}

// The skinned controls' timers run on the stopped clock of the control tests.
using TTestClock = control_test::TStoppedClock;

class SkinControlTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    SkinFormsAccess() = PlatformFormsAccess();
    Form = ShownForm();
    SkinForm = new TskSkinForm(Form);
    List = new TskCompressedSkinList(Form);
    reference_skin::AddToList(*List);
    Data = new TskSkinData(Form);
    Data->SetSkinList(List);
    SkinForm->SetSkinData(Data);
  }
  void TearDown() override {
    ControlTestBase::TearDown();
    SkinFormsAccess() = {};
  }

  // A control of type T on the form (or on `parent`), skinned from the reference skin.
  template <typename T>
  T* Place(int left, int top, int width, int height, TWinControl* parent = nullptr) {
    auto* control = new T(Form);
    control->SetParent(parent ? parent : Form);
    control->SetSkinData(Data);
    control->SetBounds(left, top, width, height);
    return control;
  }
  // Skin 1 is the variant.
  void ChangeSkin(int32_t index) {
    Data->SetSkinIndex(index);
    Application->ProcessMessages();
  }

  TForm* Form = nullptr;
  TskSkinForm* SkinForm = nullptr;
  TskCompressedSkinList* List = nullptr;
  TskSkinData* Data = nullptr;
};
