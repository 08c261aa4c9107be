/*
 * Drives the 2D and 3D parameter dialogs by keyboard and checks what reaches the settings they
 * share, such as Wavelength, Separation, Phase1 and DialogCancelled. Key input is delivered before
 * ShowModal is called, so it waits until the modal loop reads it; a test must therefore queue the
 * whole conversation, answers to message boxes and the final Esc included, before it opens the
 * dialog. The fixture builds a fresh main window and both dialogs for each test and gives the
 * settings known starting values. Message texts are noted on their way to the real box, so a test
 * can compare which refusals came and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/UserInput.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"

namespace {

// The main window's message box, noting each message before the real box shows it.
class TNotingMessage : public TskSkinMessage {
 public:
  using TskSkinMessage::TskSkinMessage;
  // Message texts in the order they were raised. Tests that run a dialog several times clear it
  // before each run.
  std::vector<std::string> Shown;
  // The base call still opens the real box, which waits for an answer. Each expected message
  // therefore needs its own key press in the queue, which Run supplies.
  int32_t MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                     int32_t helpContext) override {
    Shown.push_back(message);
    return TskSkinMessage::MessageDlg(message, type, buttons, helpContext);
  }
};

// The character goes with the key-down only, so one press enters one character. Keys that enter no
// text, such as the arrows, leave it at 0.
void Press(int key, uint32_t character = 0) {
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
}

// A digit's character code is also its virtual key code, so '4' passes unchanged. The three marks
// need mapping because their codes belong to other keys: '.' is 0x2E, which is VK_DELETE, ',' is
// VK_SNAPSHOT and '-' is VK_INSERT. Lower-case letters have the same problem and are not mapped
// here.
void Type(const std::string& text) {
  for (char c : text) {
    int key = c;
    if (c == '.') key = VK_OEM_PERIOD;
    if (c == ',') key = VK_OEM_COMMA;
    if (c == '-') key = VK_OEM_MINUS;
    Press(key, static_cast<unsigned char>(c));
  }
}

// Compared for equality with the noted messages, so these must match the dialogs' texts letter for
// letter.
constexpr const char* kWavelength = "Invalid wavelength";
constexpr const char* kDistance = "Invalid distance between sources";
constexpr const char* kPhase1 = "Invalid phase for source 1";
constexpr const char* kPhase2 = "Invalid phase for source 2";

// A main window holding the message box, and the two parameter dialogs made from their form data.
class ParameterDialogTest : public ::testing::Test {
 protected:
  // The form classes are registered before the dialogs are created from their form data, and the
  // main window comes before the message box, which is constructed on it.
  void SetUp() override {
    InitializeForms();
    RegisterSkinCtrlsClasses();
    RegisterInterfClasses();
    RegisterInterf3dClasses();
    Application->CreateForm(Main);  // the first form: the main window
    Messages = new TNotingMessage(Main);
    Main->SetBounds(0, 0, 640, 480);
    Main->Show();
    Dialog2D = TCustomForm::Create<TInterferensForm2D>(Application);
    Dialog3D = TCustomForm::Create<TInterferensForm3D>(Application);
    Displacement = OneSide = FullSize = 0;
    // Starting values that no accepted row of the 2D table stores, so a setting that was wrongly
    // left alone or wrongly overwritten shows up.
    Wavelength = 11, Separation = 2, Phase1 = 33, Phase2 = 44;
    DialogCancelled = 0;
  }
  void TearDown() override {
    // The separator is shared by the whole program and outlives the fixture, so a comma set by one
    // test would change how the next one reads numbers.
    DecimalSeparator = '.';
    FinalizeForms();
  }

  // Shows the dialog with the entries set and presses OK with Enter; each message box is answered
  // with Enter, and a dialog still open afterwards is left with Esc.
  int32_t Run(TCustomForm* dialog, TWinControl* focus, size_t messages, bool accepted) {
    // The number of messages must be exact. With two messages and a refusal the queue holds Enter
    // for OK, Enter for each of the two boxes, then Esc for the dialog. One Enter too few would
    // let Esc answer a box and leave the dialog waiting.
    dialog->SetActiveControl(focus);
    Press(VK_RETURN, '\r');
    for (size_t i = 0; i < messages; ++i) Press(VK_RETURN, '\r');
    if (!accepted) Press(VK_ESCAPE, 0x1B);
    return dialog->ShowModal();
  }

  TForm* Main = nullptr;
  TNotingMessage* Messages = nullptr;
  TInterferensForm2D* Dialog2D = nullptr;
  TInterferensForm3D* Dialog3D = nullptr;
};

}  // namespace

TEST_F(ParameterDialogTest, TheDialogsShowTheTextsOfTheStringTable) {
  EXPECT_EQ(Dialog2D->Caption(), "2D Interference");
  EXPECT_EQ(Dialog2D->skSkinStdLabel1->Caption(), "Wavelength (5 - 100 pixels):");
  EXPECT_EQ(Dialog2D->skSkinStdLabel2->Caption(), "Source Separation (0 - 10 wavelengths):");
  EXPECT_EQ(Dialog2D->skSkinStdLabel3->Caption(), "Phase of Source 1 (0 - 360):");
  EXPECT_EQ(Dialog2D->skSkinStdLabel5->Caption(), "Phase of Source 2 (0 - 360):");
  EXPECT_EQ(Dialog2D->skSkinCheckRadioBox1->Caption(), "Displacement");
  EXPECT_EQ(Dialog2D->skSkinCheckRadioBox2->Caption(), "Intensity");
  EXPECT_EQ(Dialog2D->skSkinCheckRadioBox3->Caption(), "One Side");
  EXPECT_EQ(Dialog2D->skSkinCheckRadioBox4->Caption(), "Two Sides");
  EXPECT_EQ(Dialog2D->CheckBox1->Caption(), "Full Size");
  EXPECT_EQ(Dialog2D->OkBtn->Caption(), "OK");
  EXPECT_EQ(Dialog2D->AvbrytKnapp->Caption(), "Cancel");
  EXPECT_EQ(Dialog2D->ClientWidth(), 343);
  EXPECT_EQ(Dialog2D->ClientHeight(), 259);
  EXPECT_EQ(Dialog3D->Caption(), "3D Interference");
  EXPECT_EQ(Dialog3D->skSkinStdLabel2->Caption(), "Source Separation (0 - 6 wavelengths):");
  EXPECT_EQ(Dialog3D->OkBtn->Caption(), "OK");
  EXPECT_EQ(Dialog3D->ClientWidth(), 313);
  EXPECT_EQ(Dialog3D->ClientHeight(), 178);
  // The stored entries and choices.
  EXPECT_EQ(Dialog2D->Edit1->Text(), "40");
  // The stored text keeps its comma here; it is only rewritten when OK checks the entries.
  EXPECT_EQ(Dialog2D->Edit2->Text(), "3,00");
  EXPECT_TRUE(Dialog2D->skSkinCheckRadioBox1->Checked());
  EXPECT_TRUE(Dialog2D->skSkinCheckRadioBox3->Checked());
  EXPECT_FALSE(Dialog2D->CheckBox1->Checked());
}

// All four entries are checked even after one is refused, so a run can raise several messages and
// the focus ends on the last refused edit: 4.99 with 361 gives the wavelength message, then the
// phase 2 message, and edit 4 focused. Both decimal marks are accepted in either locale because
// the other mark is turned into the current one. With a comma locale "2.5" becomes "2,5", but
// "1.234,5" becomes "1,234,5", which is no number.
TEST_F(ParameterDialogTest, The2DEntriesAreCheckedInOrderAndOnlyAFullyValidDialogStoresThem) {
  struct Case {
    char Locale;
    std::string Entries[4];
    std::vector<std::string> Messages;
    int Focused;  // edit 1..4 focused at the end; 0 when the dialog closed with OK
    // Read only for accepted rows; refused rows leave it empty.
    double Stored[4];
  };
  const Case cases[] = {
      {'.', {"5", "0", "0", "0"}, {}, 0, {5, 0, 0, 0}},
      {'.', {"100", "10", "360", "360"}, {}, 0, {100, 10, 360, 360}},
      {'.', {"40", "3,00", "0", "0"}, {}, 0, {40, 3, 0, 0}},  // the stored text on a point locale
      {',', {"40", "3,00", "0", "0"}, {}, 0, {40, 3, 0, 0}},  // and on a comma locale
      {',', {"40", "2.5", " 90 ", "7,5"}, {}, 0, {40, 2.5, 90, 7.5}},
      {'.', {"4.99", "3", "0", "0"}, {kWavelength}, 1, {}},
      {'.', {"100.01", "3", "0", "0"}, {kWavelength}, 1, {}},
      {',', {"4,99", "3", "0", "0"}, {kWavelength}, 1, {}},
      {'.', {"abc", "3", "0", "0"}, {kWavelength}, 1, {}},
      {'.', {"40", "10.01", "0", "0"}, {kDistance}, 2, {}},
      {'.', {"40", "3", "-1", "0"}, {kPhase1}, 3, {}},
      {'.', {"40", "3", "0", "360.5"}, {kPhase2}, 4, {}},
      {',', {"40", "1.234,5", "0", "0"}, {kDistance}, 2, {}},  // only the first point is replaced
      {'.', {"4.99", "3", "0", "361"}, {kWavelength, kPhase2}, 4, {}},
      {'.', {"", "-3", "x", "400"}, {kWavelength, kDistance, kPhase1, kPhase2}, 4, {}},
  };
  // In the order of Entries and Stored, so Focused - 1 is the index of the edit that ends with the
  // focus.
  TskSkinEdit* edits[] = {Dialog2D->Edit1, Dialog2D->Edit2, Dialog2D->Edit3, Dialog2D->Edit4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entries[0] + " " + c.Entries[1] + " " + c.Entries[2] + " " + c.Entries[3]);
    DecimalSeparator = c.Locale;
    // The rows share one dialog and one set of settings, so everything is put back first.
    // Otherwise an accepted row's values would still be there when a refused row checks that
    // nothing changed.
    Messages->Shown.clear();
    Wavelength = 11, Separation = 2, Phase1 = 33, Phase2 = 44;
    Displacement = OneSide = FullSize = 0;
    DialogCancelled = 0;
    for (int i = 0; i < 4; ++i) edits[i]->SetText(c.Entries[i]);
    const bool accepted = c.Focused == 0;
    EXPECT_EQ(Run(Dialog2D, Dialog2D->OkBtn, c.Messages.size(), accepted), accepted ? mrOk : mrCancel);
    EXPECT_EQ(Messages->Shown, c.Messages);
    if (accepted) {
      EXPECT_EQ(DialogCancelled, 0);
      EXPECT_DOUBLE_EQ(Wavelength, c.Stored[0]);
      EXPECT_DOUBLE_EQ(Separation, c.Stored[1]);
      EXPECT_DOUBLE_EQ(Phase1, c.Stored[2]);
      EXPECT_DOUBLE_EQ(Phase2, c.Stored[3]);
      // The choices are taken over with the entries.
      EXPECT_EQ(Displacement, 1);
      EXPECT_EQ(OneSide, 1);
    } else {
      EXPECT_EQ(Dialog2D->ActiveControl(), edits[c.Focused - 1]);
      // A refused and then cancelled dialog leaves every setting as it was.
      EXPECT_EQ(DialogCancelled, 1);
      EXPECT_DOUBLE_EQ(Wavelength, 11);
      EXPECT_DOUBLE_EQ(Separation, 2);
      EXPECT_DOUBLE_EQ(Phase1, 33);
      EXPECT_DOUBLE_EQ(Phase2, 44);
      EXPECT_EQ(Displacement, 0);
      EXPECT_EQ(OneSide, 0);
    }
  }
}

TEST_F(ParameterDialogTest, TheEntriesAreNormalisedInTheirEdits) {
  Dialog2D->Edit1->SetText(" 40 ");
  Dialog2D->Edit2->SetText("3,00");
  Dialog2D->Edit3->SetText("1.234,5");  // refused, but normalised all the same
  // One message is expected, for edit 3 alone; edit 4 keeps its stored text. Edits 1 and 2 are
  // rewritten although the dialog as a whole is refused.
  Run(Dialog2D, Dialog2D->OkBtn, 1, false);
  EXPECT_EQ(Dialog2D->Edit1->Text(), "40");
  EXPECT_EQ(Dialog2D->Edit2->Text(), "3.00");
  EXPECT_EQ(Dialog2D->Edit3->Text(), "1.234.5");
}

// The limit is 6 here, not the 2D dialog's 10, so "10" is refused. Both ends, 0 and 6, are
// accepted.
TEST_F(ParameterDialogTest, The3DDialogHasItsOwnSeparationRange) {
  struct Case {
    std::string Separation;
    bool Accepted;
  } cases[] = {{"0", true}, {"6", true}, {"6,0", true}, {"6.01", false}, {"-0.5", false}, {"10", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Separation);
    Messages->Shown.clear();
    Separation = 2;
    Dialog3D->Edit2->SetText(c.Separation);
    EXPECT_EQ(Run(Dialog3D, Dialog3D->OkBtn, c.Accepted ? 0 : 1, c.Accepted), c.Accepted ? mrOk : mrCancel);
    if (c.Accepted) {
      EXPECT_TRUE(Messages->Shown.empty());
      // The edit is read after OK has normalised it, so "6,0" has become "6.0" and can be parsed
      // with the point locale.
      EXPECT_DOUBLE_EQ(Separation, StrToFloat(Dialog3D->Edit2->Text()));
      EXPECT_EQ(DialogCancelled, 0);
    } else {
      EXPECT_EQ(Messages->Shown, std::vector<std::string>{kDistance});
      EXPECT_EQ(Dialog3D->ActiveControl(), Dialog3D->Edit2);
      EXPECT_DOUBLE_EQ(Separation, 2);
    }
  }
}

TEST_F(ParameterDialogTest, TypedEntriesAndTheChoicesReachTheSettings) {
  // Tab from the wavelength edit selects each following edit's text, so typing replaces it.
  Dialog2D->SetActiveControl(Dialog2D->Edit1);
  Dialog2D->skSkinCheckRadioBox2->SetChecked(true);  // intensity
  Dialog2D->skSkinCheckRadioBox4->SetChecked(true);  // two sides
  Dialog2D->CheckBox1->SetChecked(true);
  // Edit 1 is the starting control and is not reached by Tab, so its text is emptied by hand
  // before typing.
  Dialog2D->Edit1->SetText("");
  Type("25");
  Press(VK_TAB, '\t');
  Type("4,5");
  Press(VK_TAB, '\t');
  Type("90");
  Press(VK_TAB, '\t');
  Type("180");
  // Enter is pressed while edit 4 has the focus and still ends the dialog with OK.
  Press(VK_RETURN, '\r');
  EXPECT_EQ(Dialog2D->ShowModal(), mrOk);
  EXPECT_DOUBLE_EQ(Wavelength, 25);
  EXPECT_DOUBLE_EQ(Separation, 4.5);
  EXPECT_DOUBLE_EQ(Phase1, 90);
  EXPECT_DOUBLE_EQ(Phase2, 180);
  EXPECT_EQ(Displacement, 0);
  EXPECT_EQ(OneSide, 0);
  EXPECT_EQ(FullSize, 1);
  EXPECT_FALSE(Dialog2D->skSkinCheckRadioBox1->Checked());
  EXPECT_FALSE(Dialog2D->skSkinCheckRadioBox3->Checked());
}

// Tab goes through the four edits, each radio group once (at its checked button), the full-size
// box and the two buttons; in a group the arrows choose. The whole dialog works by keys.
TEST_F(ParameterDialogTest, TabReachesBothRadioGroupsAndTheArrowsChooseInThem) {
  Dialog2D->Show();
  Dialog2D->Edit1->SetFocus();
  Application->ProcessMessages();
  TInterferensForm2D* d = Dialog2D;
  for (TWinControl* expected :
       std::vector<TWinControl*>{d->Edit2, d->Edit3, d->Edit4, d->skSkinCheckRadioBox1, d->CheckBox1,
                                 d->skSkinCheckRadioBox3, d->OkBtn, d->AvbrytKnapp, d->Edit1}) {
    Press(VK_TAB, '\t');
    // No modal loop runs while the dialog is merely shown, so each Tab has to be processed here
    // before the active control is read.
    Application->ProcessMessages();
    EXPECT_EQ(d->ActiveControl(), expected) << expected->Name();
  }
  Dialog2D->Hide();
  Dialog2D->SetActiveControl(Dialog2D->Edit1);
  // Three Tabs lead from edit 1 to edit 4 and the fourth to the first radio group, where Down
  // moves the choice from button 1 to button 2. The last Tab reaches the full-size box.
  for (int key : {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_DOWN, VK_TAB}) Press(key, key == VK_TAB ? '\t' : 0);
  Press(VK_SPACE, ' ');  // full size
  // Tab enters the second group at its checked button 3, Up moves the choice to button 4, and Tab
  // goes on to OK.
  for (int key : {VK_TAB, VK_UP, VK_TAB}) Press(key, key == VK_TAB ? '\t' : 0);
  Press(VK_RETURN, '\r');  // OK, which has the focus
  EXPECT_EQ(Dialog2D->ShowModal(), mrOk);
  EXPECT_EQ(Displacement, 0);
  EXPECT_EQ(OneSide, 0);
  EXPECT_EQ(FullSize, 1);
  EXPECT_TRUE(Dialog2D->skSkinCheckRadioBox2->Checked());
  EXPECT_TRUE(Dialog2D->skSkinCheckRadioBox4->Checked());
}

TEST_F(ParameterDialogTest, CancelEscAndTheWindowsCloseCommandLeaveTheSettingsAsTheyWere) {
  enum Ending { CancelButton, EscKey, CloseCommand };
  for (Ending ending : {CancelButton, EscKey, CloseCommand}) {
    SCOPED_TRACE(ending);
    // Cleared for each ending, so that each one has to set the mark itself.
    DialogCancelled = 0;
    Dialog2D->Edit1->SetText("60");  // valid: closing by the window must still not take it over
    Dialog2D->CheckBox1->SetChecked(true);
    Dialog2D->SetActiveControl(ending == CancelButton ? static_cast<TWinControl*>(Dialog2D->AvbrytKnapp)
                                                      : Dialog2D->Edit1);
    if (ending == CancelButton) Press(VK_SPACE, ' ');
    if (ending == EscKey) Press(VK_ESCAPE, 0x1B);
    // Posted rather than sent, so the close command waits in the queue and is handled by
    // ShowModal's own loop.
    if (ending == CloseCommand) PostMessage(Dialog2D->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Dialog2D->ShowModal(), mrCancel);
    EXPECT_EQ(DialogCancelled, 1);
    EXPECT_DOUBLE_EQ(Wavelength, 11);
    EXPECT_EQ(FullSize, 0);
    // The dialog keeps what was entered for its next showing.
    EXPECT_EQ(Dialog2D->Edit1->Text(), "60");
  }
  // The same for the 3D dialog's close command.
  DialogCancelled = 0;
  // 5 lies within the 3D range, so Separation staying at 2 comes from the closing and not from a
  // refused entry.
  Dialog3D->Edit2->SetText("5");
  PostMessage(Dialog3D->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(Dialog3D->ShowModal(), mrCancel);
  EXPECT_EQ(DialogCancelled, 1);
  EXPECT_DOUBLE_EQ(Separation, 2);
}

TEST_F(ParameterDialogTest, OkAfterACancelClearsTheCancelledMark) {
  DialogCancelled = 1;
  EXPECT_EQ(Run(Dialog3D, Dialog3D->Edit3, 0, true), mrOk);
  EXPECT_EQ(DialogCancelled, 0);
  // The 3D dialog's separation entry is not touched in this test, so the 3 comes from its stored
  // text and replaces the starting value 2.
  EXPECT_DOUBLE_EQ(Separation, 3);
}
