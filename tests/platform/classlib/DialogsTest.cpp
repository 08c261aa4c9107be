/*
 * Runs message dialogs and message boxes to their end with simulated keys, and checks the drawn
 * message icons pixel by pixel. The dialogs are modal and return only once answered, so each test
 * puts the keys in the queue first and then opens the dialog, whose own loop picks them up. For
 * that reason every list of keys has to finish with one that closes the dialog.
 */
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Dialogs.h"
#include "platform/user/StdControls.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

class DialogsTest : public ControlTestBase {};

struct TKey {
  int Key;
  uint32_t Char;
};
constexpr TKey kEnter{VK_RETURN, '\r'}, kEsc{VK_ESCAPE, 0x1B}, kRight{VK_RIGHT, 0}, kTab{VK_TAB, '\t'};

}  // namespace

TEST_F(DialogsTest, MessageDlgAnswersWithTheButtonTheKeysPress) {
  struct Case {
    TMsgDlgButtons Buttons;
    std::vector<TKey> Keys;
    int32_t Result;
  };
  // With Yes, No and Cancel, focus starts on Yes, so two Tabs pass No and reach Cancel before
  // Enter presses it. Where Cancel is missing, Esc gives No, or OK if that is the only button.
  const Case cases[] = {
      {MsgDlgButton(mbOK), {kEnter}, mrOk},
      {MsgDlgButton(mbOK), {kEsc}, mrOk},
      {mbYesNoCancel, {kEnter}, mrYes},
      {mbYesNoCancel, {kEsc}, mrCancel},
      {mbYesNoCancel, {kRight, kEnter}, mrNo},
      {mbYesNoCancel, {kTab, kTab, kEnter}, mrCancel},
      {mbYesNo, {kEsc}, mrNo},
      {mbOKCancel, {{'C', 'c'}, kEnter}, mrOk},  // Cancel marks no letter
      {mbYesNoCancel, {{'N', 'n'}}, mrNo},
      {mbAbortRetryIgnore, {kEsc, kEnter}, mrRetry},  // no cancelling button: Esc does nothing
  };
  for (const auto& [buttons, keys, result] : cases) {
    // This Press only queues the key and handles nothing, so the keys are still waiting when the
    // dialog opens.
    for (auto [key, ch] : keys) Press(key, ch);
    EXPECT_EQ(MessageDlg("Overwrite the file?", mtConfirmation, buttons, 0), result) << buttons;
  }
}

TEST_F(DialogsTest, MessageBoxGivesTheDefaultButtonToEnterAndWaitsModally) {
  TForm* form = ShownForm();
  struct Case {
    UINT Type;
    std::vector<TKey> Keys;
    int Result;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, {kEnter}, IDOK},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {kEnter}, IDNO},
      {MB_OKCANCEL, {kEsc}, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {kEnter}, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONWARNING, {{'R', 'r'}}, IDRETRY},
      {MB_ABORTRETRYIGNORE, {{'I', 'i'}}, IDIGNORE},
  };
  for (const auto& [type, keys, result] : cases) {
    for (auto [key, ch] : keys) Press(key, ch);
    EXPECT_EQ(Application->MessageBox("Invalid wavelength", "", type), result) << type;
    // The box has to leave the form enabled again when it returns.
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  }
  delete form;
}

TEST(MessageIconTest, TheFourIconsAreDrawnInTheirColours) {
  struct Probe {
    TMessageIcon Icon;
    POINT At;
    COLORREF Colour;
  };
  // A colour none of the icons is expected to show, so reading it back means the pixel was left
  // untouched.
  const COLORREF paper = RGB(1, 2, 3);
  const Probe probes[] = {
      {TMessageIcon::Error, {16, 5}, RGB(220, 0, 0)},        // the red disc
      {TMessageIcon::Error, {16, 16}, RGB(255, 255, 255)},   // the white cross through its centre
      {TMessageIcon::Warning, {16, 15}, RGB(0, 0, 0)},       // the mark's bar
      {TMessageIcon::Warning, {8, 27}, RGB(255, 220, 0)},    // the yellow triangle
      {TMessageIcon::Information, {16, 1}, RGB(0, 0, 200)},  // the blue ring
      {TMessageIcon::Question, {1, 16}, RGB(0, 0, 200)},
      {TMessageIcon::Question, {0, 0}, paper},  // corners stay as they were
      {TMessageIcon::Error, {31, 31}, paper},
  };
  for (const auto& [icon, at, colour] : probes) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(40, 40);
    bitmap.Canvas()->Brush()->SetColor(static_cast<TColor>(paper));
    bitmap.Canvas()->FillRect(Rect(0, 0, 40, 40));
    // Drawn 4 pixels in from the corner, so the probe at 16,5 is read from the bitmap at 20,9.
    DrawMessageIcon(bitmap.Canvas()->Handle(), 4, 4, icon);
    EXPECT_EQ(static_cast<COLORREF>(bitmap.Canvas()->Pixels(4 + at.x, 4 + at.y)), colour)
        << static_cast<int>(icon) << " at " << at.x << "," << at.y;
  }
}
