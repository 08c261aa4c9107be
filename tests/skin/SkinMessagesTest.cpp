// The skinned message box: its layout from the label's and buttons' sizes, the default and
// cancel buttons, its texts from the skin or the program, and the box run modally.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "skin/skMessages.h"
#include "skin/skSkinData.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

constexpr TMsgDlgButtons kOK = MsgDlgButton(mbOK);

struct RectCase {
  // Expected places are given as width and height, as in the worked sums below, while TRect holds
  // right and bottom edges; ExpectBounds converts.
  int32_t left, top, width, height;
};
void ExpectBounds(const TRect& r, RectCase expected) {
  EXPECT_EQ(r.left, expected.left);
  EXPECT_EQ(r.top, expected.top);
  EXPECT_EQ(r.right - r.left, expected.width);
  EXPECT_EQ(r.bottom - r.top, expected.height);
}

// Width = max(row, 50 + label width) + 40, where row = n * 70 + (n - 1) * 10;
// height = button height + label height + 50; icon top = max(15 + label height / 2 - 16, 10);
// buttons from x = (width - row) / 2, 80 apart, at y = height - button height - 10.
// {OK}, 100 x 16: max(70, 150) + 40 = 190, 25 + 16 + 50 = 91, icon 15 + 8 - 16 = 7 -> 10,
//   OK at (190 - 70) / 2 = 60, 91 - 25 - 10 = 56.
// {OK}, 20 x 16: max(70, 70) + 40 = 110.  {OK}, 10 x 40: icon 15 + 20 - 16 = 19, height 115.
// {Abort, Retry, Ignore}, 100 x 16: row 230, width 270, buttons at 20, 100, 180.
// {Yes, No}, 100 x 16, 23-px buttons: row 150, width 190, height 89, buttons at 20, 100 y 56.
// {OK} with a 300-px check box caption: height 91 + 40 = 131, width 300 + 60 = 360,
//   check box at (5, 131 - 25 - 50 = 56), 355 x 30; OK at (360 - 70) / 2 = 145, 96.
TEST(SkinMessageLayout, SizesComeFromTheLabelAndTheButtons) {
  struct Case {
    const char* name;
    int32_t labelWidth, labelHeight, buttonHeight;
    TMsgDlgButtons buttons;
    // -1 means a box without the check box, which then adds nothing to width or height.
    int32_t checkTextWidth;
    int32_t clientWidth, clientHeight, iconTop;
    std::vector<int32_t> buttonLefts;
    // Not compared when buttonLefts is empty, as in the "no buttons" row. That row still has
    // height 91, because the button height counts even with no buttons: 25 + 16 + 50.
    int32_t buttonTop;
  } cases[] = {
      {"one line", 100, 16, 25, kOK, -1, 190, 91, 10, {60}, 56},
      {"short label", 20, 16, 25, kOK, -1, 110, 91, 10, {20}, 56},
      {"tall label", 10, 40, 25, kOK, -1, 110, 115, 19, {20}, 80},
      {"abort retry ignore", 100, 16, 25, mbAbortRetryIgnore, -1, 270, 91, 10, {20, 100, 180}, 56},
      {"yes no, 23-px buttons", 100, 16, 23, mbYesNo, -1, 190, 89, 10, {20, 100}, 56},
      {"with the check box", 100, 16, 25, kOK, 300, 360, 131, 10, {145}, 96},
      {"no buttons", 100, 16, 25, 0, -1, 190, 91, 10, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TskMessageBoxSize size =
        MessageBoxSize(c.labelWidth, c.labelHeight, c.buttonHeight, c.buttons, c.checkTextWidth);
    EXPECT_EQ(size.ClientWidth, c.clientWidth);
    EXPECT_EQ(size.ClientHeight, c.clientHeight);
    ExpectBounds(size.Icon, {5, c.iconTop, 32, 32});
    const auto places = MessageButtonPlaces(size.ClientWidth, size.ClientHeight, c.buttonHeight, c.buttons);
    // The loop below indexes buttonLefts by the places returned, so a different count must stop
    // the test here.
    ASSERT_EQ(places.size(), c.buttonLefts.size());
    for (size_t i = 0; i < places.size(); ++i)
      ExpectBounds(places[i].Bounds, {c.buttonLefts[i], c.buttonTop, 70, c.buttonHeight});
  }
  ExpectBounds(MessageBoxSize(100, 16, 25, kOK, 300).CheckBox, {5, 56, 355, 30});
}

TEST(SkinMessageLayout, DefaultAndCancelButtons) {
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    // The cancel kind need not be in the set, so a caller has to compare it with the buttons that
    // exist rather than look it up and expect a hit.
    TMsgDlgBtn defaultKind, cancelKind;
  } cases[] = {
      {"OK alone is both", kOK, mbOK, mbOK},
      {"yes no", mbYesNo, mbYes, mbNo},
      {"OK cancel", mbOKCancel, mbOK, mbCancel},
      // Retry is the default; the cancel choice falls back to OK, which the set lacks.
      {"abort retry ignore", mbAbortRetryIgnore, mbRetry, mbOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageDefaultKind(c.buttons), c.defaultKind);
    EXPECT_EQ(MessageCancelKind(c.buttons), c.cancelKind);
  }
  struct Named {
    TMsgDlgBtn kind;
    const char* name;
    // The results are written as plain numbers to pin the values themselves. The names matter
    // beyond display: TheBuiltFormFollowsTheLayout finds each button component by its
    // MessageButtonName.
    int32_t result;
  } names[] = {{mbYes, "Yes", 6},       {mbNo, "No", 7},       {mbOK, "OK", 1},
               {mbCancel, "Cancel", 2}, {mbRetry, "Retry", 4}, {mbYesToAll, "YesToAll", 10},
               {mbHelp, "Help", 0}};
  for (const Named& n : names) {
    EXPECT_STREQ(MessageButtonName(n.kind), n.name);
    EXPECT_EQ(MessageButtonResult(n.kind), n.result);
  }
}

class SkinMessageBox : public SkinControlTest {
 protected:
  // Data is passed in every case; ctrl alone decides whether the controls are skinned, and null
  // gives plain buttons 25 high. The caller owns the returned form, which is why the tests hold it
  // in a unique_ptr.
  TskMessageForm* Build(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, TskSkinData* ctrl,
                        bool showAgain = false) {
    TFont font;
    font.SetName("Arial");
    font.SetHeight(14);
    return BuildMessageForm(message, type, buttons, Data, ctrl, "button", "stdlabel", &font, &font, true, false, false,
                            200, showAgain, false, -10001, -10001);
  }
  template <typename T>
  static T* Part(TComponent* form, const char* name) {
    // Gives null both when no component has the name and when it is of another type, so one null
    // check in the test covers both.
    return dynamic_cast<T*>(form->FindComponent(name));
  }
};

TEST_F(SkinMessageBox, TextsComeFromTheSkinOrTheProgram) {
  EXPECT_EQ(MessageButtonCaption(mbOK, nullptr), "OK");
  EXPECT_EQ(MessageButtonCaption(mbNoToAll, nullptr), "N&oToAll");
  EXPECT_EQ(MessageDialogCaption(mtError, nullptr), "Error");
  EXPECT_EQ(MessageDialogCaption(mtInformation, nullptr), "Information");
  EXPECT_EQ(MessageDialogCaption(mtConfirmation, nullptr), "Confirm");
  // A skin with a text source answers from it; a key it lacks gives an empty text.
  auto* texts = new TskResourceStrData(Form);
  // Emptied first so that the two keys added below are the only ones, which makes the lookups of
  // other keys sure misses.
  texts->ResStrings().Clear();
  texts->ResStrings().Add("MSG_BTN_OK=Fine");
  texts->ResStrings().Add("MSG_CAP_WARNING=Careful");
  Data->SetResourceStrData(texts);
  EXPECT_EQ(MessageButtonCaption(mbOK, Data), "Fine");
  EXPECT_EQ(MessageDialogCaption(mtWarning, Data), "Careful");
  // Once a text source is set, the built-in "Yes" is not used as a fallback.
  EXPECT_EQ(MessageButtonCaption(mbYes, Data), "");
  EXPECT_EQ(MessageDialogCaption(mtCustom, Data), "");
}

TEST_F(SkinMessageBox, TheBuiltFormFollowsTheLayout) {
  // The reference skin's "button" is 20 high; made 23 here.
  const int32_t index = Data->IndexOfControl("button");
  // A result of -1 would turn into a huge index in the cast below, so the test must stop here.
  ASSERT_GE(index, 0);
  // Has to happen before Build, which takes the button height from this rectangle: 23 - 0 = 23.
  // Being neither 20 nor the plain 25, it shows which height the layout used.
  Data->SkinControls[static_cast<size_t>(index)]->SkinRect = TRect{0, 0, 30, 23};
  struct Case {
    const char* name;
    TskSkinData* ctrl;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int32_t buttonHeight;
    const char* caption;
    bool icon;
  } cases[] = {
      {"plain, one button", nullptr, mtError, kOK, 25, "Error", true},
      {"skinned 23-px buttons", Data, mtConfirmation, mbYesNo, 23, "Confirm", true},
      {"custom", nullptr, mtCustom, mbAbortRetryIgnore, 25, "The title", false},
  };
  // The mtCustom case expects this title as its caption; the other kinds have captions of their
  // own.
  Application->SetTitle("The title");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TskMessageForm> form(Build("Wavelength must be a number", c.type, c.buttons, c.ctrl));
    EXPECT_EQ(form->Caption(), c.caption);
    auto* label = Part<TskSkinStdLabel>(form.get(), "Message");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Left(), 50);
    EXPECT_EQ(label->Top(), 15);
    EXPECT_GT(label->Width(), 100);
    // The label's size depends on the font, so the expected layout is worked out from the label as
    // built and not from fixed numbers. A label 16 high with plain buttons would give a client
    // height of 25 + 16 + 50 = 91.
    const TskMessageBoxSize size = MessageBoxSize(label->Width(), label->Height(), c.buttonHeight, c.buttons);
    EXPECT_EQ(form->ClientWidth(), size.ClientWidth);
    EXPECT_EQ(form->ClientHeight(), c.buttonHeight + label->Height() + 50);
    auto* image = Part<TImage>(form.get(), "Image");
    ASSERT_NE(image, nullptr);
    // A custom message still has its Image component, but with no graphic in it.
    EXPECT_EQ(image->Picture()->Graphic() != nullptr, c.icon);
    EXPECT_EQ(image->Left(), 5);
    EXPECT_EQ(image->Top(), size.Icon.top);
    const auto places = MessageButtonPlaces(size.ClientWidth, size.ClientHeight, c.buttonHeight, c.buttons);
    for (const TskMessageButtonPlace& place : places) {
      auto* button = Part<TskSkinButton>(form.get(), MessageButtonName(place.Kind));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->Left(), place.Bounds.left);
      EXPECT_EQ(button->Top(), place.Bounds.top);
      EXPECT_EQ(button->Width(), 70);
      EXPECT_EQ(button->Height(), c.buttonHeight);
      EXPECT_EQ(button->ModalResult, MessageButtonResult(place.Kind));
      EXPECT_EQ(button->Default(), place.Kind == MessageDefaultKind(c.buttons));
      // For abort, retry and ignore the cancel kind is mbOK, which matches none of the three, so
      // no button there may have Cancel set.
      EXPECT_EQ(button->Cancel, place.Kind == MessageCancelKind(c.buttons));
    }
  }
}

TEST_F(SkinMessageBox, TheCheckBoxStartsTickedWhenTheMessageIsNotToShowAgain) {
  std::unique_ptr<TskMessageForm> form(Build("Saved", mtInformation, kOK, nullptr, true));
  ASSERT_NE(form->CheckBox(), nullptr);
  EXPECT_TRUE(form->CheckBox()->Checked());
  EXPECT_EQ(form->CheckBox()->Caption(), "Do not display this message again");
  EXPECT_EQ(form->CheckBox()->Left(), 5);
  // 25 is the plain button height, as no control skin is passed. With a label 16 high the client
  // height is 131 and the check box sits at 131 - 25 - 50 = 56.
  EXPECT_EQ(form->CheckBox()->Top(), form->ClientHeight() - 25 - 50);
  // The caption's width can decide the width of the whole form: the check box starts at 5 and must
  // end inside it.
  EXPECT_GE(form->ClientWidth(), form->CheckBox()->Width() + 5);
}

TEST_F(SkinMessageBox, TheButtonPressedIsTheAnswer) {
  TskSkinMessage box(Form);
  box.SetSkinData(Data);
  box.SetCtrlSkinData(Data);
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    std::vector<int> keys;
    int32_t result;
  } cases[] = {
      {"enter on OK", kOK, {VK_RETURN}, mrOk},
      {"esc on OK", kOK, {VK_ESCAPE}, mrOk},
      {"esc on yes no", mbYesNo, {VK_ESCAPE}, mrNo},
      {"enter on yes no", mbYesNo, {VK_RETURN}, mrYes},
      // No cancel button: Esc does nothing, Enter takes Retry.
      {"abort retry ignore", mbAbortRetryIgnore, {VK_ESCAPE, VK_RETURN}, mrRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The keys are given before the call because MessageDlg is modal and returns only once the box
    // is answered. In the last row both are waiting: had Esc closed the box, the answer would not
    // be mrRetry.
    for (int key : c.keys) Press(key);
    EXPECT_EQ(box.MessageDlg("Invalid wavelength", mtError, c.buttons, 0), c.result);
  }
  // Left ticked, the check box keeps the message from showing again.
  box.ShowAgainFlag = true;
  Press(VK_RETURN);
  EXPECT_EQ(box.MessageDlg("Saved", mtInformation, kOK, 0), mrOk);
  // The flag comes back as the opposite of the tick: Enter leaves the check box ticked, as it
  // started, so the value is false.
  EXPECT_FALSE(box.ShowAgainFlagValue);
}

TEST_F(SkinMessageBox, TheSkinDataGoneLeavesTheBoxPlain) {
  auto* box = new TskSkinMessage(Form);
  auto* other = new TskSkinData(Form);
  box->SetSkinData(other);
  box->SetCtrlSkinData(other);
  // The box holds the same object through two separate references, and deleting it must clear
  // both. Clearing only one would leave the other pointing at a destroyed object.
  delete other;
  EXPECT_EQ(box->SkinData(), nullptr);
  EXPECT_EQ(box->CtrlSkinData(), nullptr);
}

}  // namespace
