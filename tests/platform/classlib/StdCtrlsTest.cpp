/*
 * Drives check boxes, radio buttons, labels, push buttons and a scroll bar with simulated mouse
 * and keyboard input, then compares the control objects with the windows behind them. Simulated
 * input waits in a queue, so a test runs Application->ProcessMessages, or a modal loop, before it
 * looks at the result; messages sent with SendMessage need no such step. The tests build their
 * controls on a form of their own and delete only that form at the end. Event handlers capture
 * local counters by reference, so those locals must outlive the input that fires them.
 */
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/StdControls.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

class StdCtrlsTest : public ControlTestBase {};

// The parent serves as both owner and parent window. Every control is 120 x 20 at left 10, so a
// click at (5, 10) lands inside at half height, and tops at least 20 apart keep controls from
// overlapping.
template <typename T>
T* Make(TWinControl* parent, const std::string& caption, int top) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetCaption(caption);
  c->SetBounds(10, top, 120, 20);
  return c;
}

}  // namespace

TEST_F(StdCtrlsTest, CheckBoxClicksCycleThroughItsStatesAndTheWindowShowsEach) {
  struct Case {
    bool AllowGrayed;
    // Expected state after each of three clicks, starting from unchecked. With grayed allowed the
    // cycle is unchecked, grayed, checked, unchecked; without it, the box just toggles.
    std::vector<TCheckBoxState> After;
  };
  for (const auto& [allowGrayed, after] :
       {Case{false, {cbChecked, cbUnchecked, cbChecked}}, Case{true, {cbGrayed, cbChecked, cbUnchecked}}}) {
    TForm* form = ShownForm();
    auto* box = Make<TCheckBox>(form, "&Full size", 10);
    box->SetAllowGrayed(allowGrayed);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // The space bar in the second step goes to whichever control has the focus.
    box->SetFocus();
    for (size_t i = 0; i < after.size(); ++i) {
      // By mouse, by the space bar and by the accelerator in turn.
      if (i == 0) ClickAt(box, 5, 10);
      if (i == 1) Press(VK_SPACE, ' ');
      if (i == 2) PressWithAlt('F', 'f');
      Application->ProcessMessages();
      EXPECT_EQ(box->State(), after[i]) << "step " << i << " grayed allowed " << allowGrayed;
      // The cast relies on TCheckBoxState having the same numbers as the window's check states: 0
      // unchecked, 1 checked, 2 grayed.
      EXPECT_EQ(SendMessage(box->Handle(), BM_GETCHECK, 0, 0), static_cast<LRESULT>(after[i]));
      EXPECT_EQ(clicks, static_cast<int>(i) + 1);
    }
    box->SetChecked(box->Checked());  // no change, no click
    EXPECT_EQ(clicks, 3);
    delete form;
  }
}

TEST_F(StdCtrlsTest, CheckingARadioButtonUnchecksItsSiblingsOnly) {
  TForm* form = ShownForm();
  auto* group = new TGroupBox(form);
  group->SetParent(form);
  group->SetBounds(0, 0, 200, 120);
  auto* r1 = Make<TRadioButton>(group, "One", 20);
  auto* r2 = Make<TRadioButton>(group, "Two", 45);
  auto* r3 = Make<TRadioButton>(group, "Three", 70);
  // Sits on the form, not in the group box, so it belongs to another set of siblings and must stay
  // checked through everything below.
  auto* other = Make<TRadioButton>(form, "Elsewhere", 150);
  std::vector<std::string> clicks;
  // r is captured by value because the loop variable is gone by the time a click arrives; the list
  // is shared by reference.
  for (TRadioButton* r : {r1, r2, r3, other}) r->OnClick = [&, r](TObject*) { clicks.push_back(r->Caption()); };
  r1->SetChecked(true);
  other->SetChecked(true);
  ClickAt(r2, 5, 10);
  Application->ProcessMessages();
  // Asks the windows, not the objects, in the order r1, r2, r3, other.
  auto states = [&] {
    std::vector<LRESULT> s;
    for (TRadioButton* r : {r1, r2, r3, other}) s.push_back(SendMessage(r->Handle(), BM_GETCHECK, 0, 0));
    return s;
  };
  EXPECT_EQ(states(), (std::vector<LRESULT>{0, 1, 0, 1}));
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  // The arrow keys move the check to the next radio button on the parent, wrapping round.
  Press(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(states(), (std::vector<LRESULT>{0, 0, 1, 1}));
  EXPECT_TRUE(r3->Focused());
  // From r3, the last in the group, this wraps to r1; the VK_UP below wraps back from r1 to r3.
  Press(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(states(), (std::vector<LRESULT>{1, 0, 0, 1}));
  Press(VK_UP);
  Application->ProcessMessages();
  EXPECT_EQ(states(), (std::vector<LRESULT>{0, 0, 1, 1}));
  // Only a radio button becoming checked clicks.
  EXPECT_EQ(clicks, (std::vector<std::string>{"One", "Elsewhere", "Two", "Three", "One", "Three"}));
  delete form;
}

// Code that mirrors a state into a button checks it without the click a user's check makes.
TEST_F(StdCtrlsTest, CheckingByCodeWithClicksDisabledClicksNothing) {
  TForm* form = ShownForm();
  auto* box = Make<TCheckBox>(form, "Box", 10);
  auto* radio = Make<TRadioButton>(form, "Radio", 40);
  int clicks = 0;
  box->OnClick = radio->OnClick = [&](TObject*) { ++clicks; };
  box->ClicksDisabled = radio->ClicksDisabled = true;
  box->SetChecked(true);
  radio->SetChecked(true);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(SendMessage(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(radio->Checked());
  box->ClicksDisabled = radio->ClicksDisabled = false;
  // Unchecking a check box counts as a click, unlike a radio button losing its check. The count of
  // 1 also shows that the two silent changes above were not saved up and delivered late.
  box->SetChecked(false);
  EXPECT_EQ(clicks, 1);
  delete form;
}

TEST_F(StdCtrlsTest, LabelAcceleratorFocusesItsControl) {
  struct Case {
    bool ShowAccelChar;
    bool WithFocusControl;
    bool Focuses;
  };
  // The accelerator works only when the label both treats & as a mark and has a control to focus;
  // the other two cases each take one condition away.
  for (auto [showAccel, withTarget, focuses] :
       {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    TForm* form = ShownForm();
    auto* first = Make<TButton>(form, "First", 10);
    auto* target = Make<TButton>(form, "Target", 40);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption("&Wavelength:");
    label->SetShowAccelChar(showAccel);
    if (withTarget) label->SetFocusControl(target);
    int clicks = 0;
    target->OnClick = [&](TObject*) { ++clicks; };
    // A known starting focus makes both outcomes visible: it either moves to target or stays here.
    first->SetFocus();
    PressWithAlt('W', 'w');
    Application->ProcessMessages();
    EXPECT_EQ(target->Focused(), focuses) << showAccel << withTarget;
    EXPECT_EQ(first->Focused(), !focuses);
    EXPECT_EQ(clicks, 0);  // the label only hands the focus on
    delete form;
  }
}

TEST_F(StdCtrlsTest, AutoSizedLabelTakesTheSizeOfItsTextWithoutTheMark) {
  TForm* form = ShownForm();
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->Font()->SetName("Arial");
  label->Font()->SetSize(12);
  label->SetCaption("&Phase 1");
  // An independent measure: the same font on a bitmap's canvas, with the text as it appears once
  // the & is dropped.
  TBitmap measure;
  measure.Canvas()->Font()->Assign(label->Font());
  SIZE text = measure.Canvas()->TextExtent("Phase 1");
  EXPECT_EQ(label->Width(), text.cx);
  EXPECT_EQ(label->Height(), text.cy);
  // A right-aligned label keeps its right edge.
  label->SetAlignment(taRightJustify);
  label->SetLeft(200);
  int right = label->Left() + label->Width();
  // The shorter caption narrows the label, so Left must grow by the same amount for the right edge
  // to stay put.
  label->SetCaption("Phase");
  EXPECT_EQ(label->Left() + label->Width(), right);
  EXPECT_EQ(label->Width(), measure.Canvas()->TextWidth("Phase"));
  delete form;
}

// A word-wrapped label given 104 pixels breaks its caption in them and takes the width of its
// widest line. Fonts and captions that wrap it otherwise for a while (a larger font, a short
// caption that fits one line) do not narrow the width it breaks in: with its first font and
// caption again, it stands where it stood at first.
TEST_F(StdCtrlsTest, WordWrappedLabelBreaksInTheWidthItWasGivenWhateverCameBefore) {
  const std::string caption = "Phase of Source 1 (0 - 360):";
  struct Step {
    const char* FontName;
    int32_t FontHeight;
    std::string Caption;
  };
  // The third case mixes both disturbances: a larger font first, then a short caption in a small
  // font, then the long caption in that small font.
  const std::vector<std::vector<Step>> cases = {
      {{"Times New Roman", 15, caption}},
      {{"Arial", 14, "Phase 1:"}},
      {{"Times New Roman", 20, caption}, {"Arial", 10, "Phase 1:"}, {"Arial", 10, caption}},
  };
  for (const std::vector<Step>& steps : cases) {
    TForm* form = ShownForm();
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetWordWrap(true);
    label->Font()->SetName("Arial");
    label->Font()->SetHeight(14);
    label->SetBounds(8, 14, 104, 17);
    label->SetCaption(caption);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(label->Font());
    RECT lines{0, 0, 104, 0};
    // DT_CALCRECT draws nothing: it breaks the text within 104 pixels and writes the widest line's
    // width to lines.right and the total height to lines.bottom.
    DrawText(measure.Canvas()->Handle(), caption.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK);
    // If the caption fitted on one line, the rest of the test would prove nothing about wrapping.
    ASSERT_GT(lines.bottom, measure.Canvas()->TextHeight(caption));  // more than one line
    const TRect first{8, 14, 8 + lines.right, 14 + lines.bottom};
    EXPECT_EQ(label->BoundsRect(), first);
    for (const Step& step : steps) {
      label->Font()->SetName(step.FontName);
      label->Font()->SetHeight(step.FontHeight);
      label->SetCaption(step.Caption);
    }
    label->Font()->SetName("Arial");
    label->Font()->SetHeight(14);
    label->SetCaption(caption);
    EXPECT_EQ(label->BoundsRect(), first) << "after " << steps.size() << " steps, first " << steps[0].FontName << " "
                                          << steps[0].Caption << ": " << label->Width() << " x " << label->Height();
    delete form;
  }
}

TEST_F(StdCtrlsTest, EnterClicksTheFocusedButtonEvenWhenAnotherIsTheDefault) {
  auto* form = new TForm(Application);
  form->SetBounds(40, 40, 300, 200);
  auto* ok = Make<TButton>(form, "OK", 10);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Make<TButton>(form, "Cancel", 40);
  cancel->SetModalResult(mrCancel);
  form->SetActiveControl(cancel);
  // Queued before the form is shown, because ShowModal returns only once a modal result is set;
  // its own loop picks up the key.
  Press(VK_RETURN, '\r');
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // A mouse click on a button with a modal result ends the modal form too.
  form->SetActiveControl(nullptr);
  // The click below needs an existing window to aim at, and it too is queued before ShowModal
  // runs.
  ok->HandleNeeded();
  ClickAt(ok, 10, 10);
  EXPECT_EQ(form->ShowModal(), mrOk);
  delete form;
}

TEST_F(StdCtrlsTest, ButtonWindowNotifiesItsParentOnlyWhenReleasedOverIt) {
  TForm* form = ShownForm();
  auto* button = Make<TButton>(form, "Go", 10);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  // Coordinates are relative to the 120 x 20 button, so x = 300 is far outside, while (20, 12)
  // below is still inside.
  Drag(button, {10, 10}, {300, 10});  // pressed, then let go outside
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 0);
  Drag(button, {10, 10}, {20, 12});
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  SendMessage(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);
  button->SetEnabled(false);
  SendMessage(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);
  delete form;
}

TEST_F(StdCtrlsTest, ScrollBarArrowsAndTrackMoveThePositionByTheirSteps) {
  TForm* form = ShownForm();
  auto* bar = new TScrollBar(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 200, GetSystemMetrics(SM_CYHSCROLL));
  bar->SetPageSize(10);
  bar->SetSmallChange(2);
  bar->SetLargeChange(10);
  // Set before OnChange is assigned, so the count further down covers only the four clicks.
  bar->SetPosition(50);
  std::vector<TScrollCode> codes;
  bar->OnScroll = [&](TObject*, TScrollCode code, int32_t&) { codes.push_back(code); };
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  int arrow = GetSystemMetrics(SM_CXHSCROLL), middle = bar->Height() / 2;
  struct Case {
    int X;
    int32_t Position;
    TScrollCode Code;
  };
  // The cases share one bar and depend on their order: 50 + 2 = 52, 52 - 2 = 50, 50 + 10 = 60, 60
  // - 10 = 50. Half an arrow width from an end hits the arrow; 2 pixels past the arrow hits the
  // track beside it.
  for (auto [x, position, code] : {Case{200 - arrow / 2, 52, scLineDown}, Case{arrow / 2, 50, scLineUp},
                                   Case{200 - arrow - 2, 60, scPageDown}, Case{arrow + 2, 50, scPageUp}}) {
    codes.clear();
    ClickAt(bar, x, middle);
    Application->ProcessMessages();
    EXPECT_EQ(bar->Position(), position) << x;
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), code);
    // A single click reports several codes: the move first, and scEndScroll last when the button
    // is let go.
    EXPECT_EQ(codes.back(), scEndScroll);
  }
  EXPECT_EQ(changes, 4);
  // The last position leaves a whole page in view.
  bar->SetPosition(1000);
  // With positions 0 to 100 and a page of 10, the last position is 100 - 10 + 1 = 91.
  EXPECT_EQ(bar->Position(), 91);
  SCROLLINFO info;
  info.fMask = SIF_POS;
  GetScrollInfo(bar->Handle(), SB_CTL, &info);
  EXPECT_EQ(info.nPos, 91);
  // OnScroll may say where the move ends.
  bar->OnScroll = [](TObject*, TScrollCode, int32_t& pos) { pos = 0; };
  ClickAt(bar, arrow / 2, middle);
  Application->ProcessMessages();
  EXPECT_EQ(bar->Position(), 0);
  delete form;
}
