// Forms and their controls: submitting, radio groups, lists, text areas, image buttons, the tab
// order and the limits on sizes a page may give.
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/html/HtmlSections/ModelFixture.h"

namespace {

// Loads small pages and works their controls directly, through handlers and object methods rather
// than real mouse input. A test takes the controls by type from the document's own list, triggers
// one, and then reads either the control's state or the submission that ModelViewer() recorded.
// The fixture clears that record before each test, so the counts start from zero.
class ModelFormTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The handler itself does nothing; what was sent is read from ModelViewer().Submits.
    Doc->OnFormSubmit = [](TObject*, const std::string&, const std::string&, const std::string&, const std::string&,
                           TStringList*) {};
  }
  // Keeps the order of FormControls, so the tests can index the result by position in the page.
  // The cast also accepts derived classes: asking for list boxes returns combo boxes too.
  template <typename T>
  std::vector<T*> Controls() {
    std::vector<T*> found;
    for (int32_t i = 0; i < Doc->FormControls->Count(); ++i)
      if (auto* c = dynamic_cast<T*>(static_cast<TFormControlObj*>(Doc->FormControls->Items(i)))) found.push_back(c);
    return found;
  }
  // Calls the key handler directly, so the field needs neither the focus nor a layout beforehand.
  void PressEnter(TEditFormControlObj* edit) {
    char key = '\r';
    edit->Edit()->OnKeyPress(edit->Edit(), key);
  }
  // The result is empty both when nothing was submitted and when the last submission had no pairs;
  // where that difference matters, check the size of Submits as well.
  std::vector<std::string> LastPairs() {
    return ModelViewer().Submits.empty() ? std::vector<std::string>{} : ModelViewer().Submits.back().Pairs;
  }
};

TEST_F(ModelFormTest, EnterInAFieldOutsideAnyFormSubmitsAnImplicitForm) {
  Load("<p><input name=q value=waves></p>");
  Layout(400);
  auto edits = Controls<TEditFormControlObj>();
  ASSERT_EQ(edits.size(), 1u);
  PressEnter(edits[0]);
  ASSERT_EQ(ModelViewer().Submits.size(), 1u);
  const TModelViewer::TSubmit& submit = ModelViewer().Submits[0];
  // With no FORM tag to read from, the method is "Get" and the other attributes are empty.
  EXPECT_EQ(submit.Method, "Get");
  EXPECT_EQ(submit.Action, "");
  EXPECT_EQ(submit.Target, "");
  EXPECT_EQ(submit.EncType, "");
  EXPECT_EQ(submit.Pairs, (std::vector<std::string>{"q=waves"}));
}

TEST_F(ModelFormTest, TheMethodIsKeptAsWrittenToFourCharacters) {
  Load("<form method=POSTAL action=go.cgi target=t enctype=e><input name=q></form>");
  PressEnter(Controls<TEditFormControlObj>().at(0));
  ASSERT_EQ(ModelViewer().Submits.size(), 1u);
  // POSTAL is cut after its fourth letter, which leaves POST.
  EXPECT_EQ(ModelViewer().Submits[0].Method, "POST");
  EXPECT_EQ(ModelViewer().Submits[0].Action, "go.cgi");
}

TEST_F(ModelFormTest, TheSubmitButtonPressedAddsItsOwnPair) {
  Load(
      "<form><input name=a value=1><input type=submit name=go value=Yes><input type=submit name=stop value=No>"
      "<input type=submit value=Anon></form>");
  auto buttons = Controls<TButtonFormControlObj>();
  ASSERT_EQ(buttons.size(), 3u);
  buttons[1]->TheControl->Click();
  EXPECT_EQ(LastPairs(), (std::vector<std::string>{"a=1", "stop=No"}));
  // A button without a name adds no pair, and stop=No from the click before must not linger.
  buttons[2]->TheControl->Click();
  EXPECT_EQ(LastPairs(), (std::vector<std::string>{"a=1"}));
}

TEST_F(ModelFormTest, RadioButtonsOfOneNameAreExclusive) {
  Load(
      "<form><input type=radio name=r value=1><input type=radio name=r value=2 checked>"
      "<input type=radio name=R value=3></form>");
  auto radios = Controls<TRadioButtonFormControlObj>();
  ASSERT_EQ(radios.size(), 3u);
  // Writes two characters for each button: x or o for checked or not, then t or - for whether Tab
  // stops there.
  auto state = [&] {
    std::string s;
    for (auto* radio : radios)
      s += std::string(radio->Checked() ? "x" : "o") + (radio->TheControl->TabStop() ? "t" : "-");
    return s;
  };
  // Only the checked button of a group is a tab stop. The third, named R, is not one, because
  // names are compared without regard to case and it belongs to the group of r.
  EXPECT_EQ(state(), "o-xto-");
  static_cast<TFormRadioButton*>(radios[2]->TheControl)->SetChecked(true);  // as a click does
  // Checking the third button clears the second and takes the tab stop along with it.
  EXPECT_EQ(state(), "o-o-xt");
}

// A radio button is not checked while Tab is held down: moving the focus onto it by Tab must
// not change the group's choice.
TEST_F(ModelFormTest, ARadioButtonIgnoresCheckingWhileTabIsDown) {
  Load("<form><input type=radio name=r value=1 checked><input type=radio name=r value=2></form>");
  auto radios = Controls<TRadioButtonFormControlObj>();
  auto* second = static_cast<TFormRadioButton*>(radios[1]->TheControl);
  DeliverKeyInput(VK_TAB, true);
  // Without this the test could pass for the wrong reason: the key state must really report Tab as
  // down before the check is tried.
  ASSERT_LT(GetKeyState(VK_TAB), 0);
  second->SetChecked(true);
  DeliverKeyInput(VK_TAB, false);
  EXPECT_FALSE(radios[1]->Checked());
  EXPECT_TRUE(radios[0]->Checked());
  // The same call succeeds once Tab is up, which shows that the key alone held it back.
  second->SetChecked(true);
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
  // The window shows the object's own state, also when it is made again.
  second->RecreateWnd();
  // A newly made button window starts unchecked, so BST_CHECKED can only have been set again from
  // the object's state.
  EXPECT_EQ(SendMessage(second->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ModelFormTest, DisabledControlsAreSavedButNotSubmitted) {
  Load("<form><input name=a value=1 disabled><input name=b value=2 disabled=no><input name=c value=3></form>");
  auto edits = Controls<TEditFormControlObj>();
  EXPECT_FALSE(edits[0]->TheControl->Enabled());
  // DISABLED=no leaves the field enabled, unlike the bare attribute.
  EXPECT_TRUE(edits[1]->TheControl->Enabled());
  PressEnter(edits[2]);
  EXPECT_EQ(LastPairs(), (std::vector<std::string>{"b=2", "c=3"}));
  // The caller owns the returned list, which holds one string list for the page's single form.
  std::unique_ptr<TFreeList> saved(Doc->SaveFormData());
  ASSERT_EQ(saved->Count(), 1);
  // The disabled field a, left out of the submission above, is kept here so that its value is not
  // lost.
  EXPECT_EQ(static_cast<TStringList*>(saved->Items(0))->Text(), "a=1\r\nb=2\r\nc=3\r\n");
}

TEST_F(ModelFormTest, ASelectOfManyOptionsShowsEightLinesAsAList) {
  std::string options;
  for (int i = 0; i < 12; ++i)
    options += "<option value=" + std::to_string(i) + (i == 3 ? " selected" : "") + ">o" + std::to_string(i);
  Load("<form><select name=m multiple>" + options + "</select><select name=c>" + options + "</select></form>");
  Layout(400);
  // The combo box is found as a list box too, because its class derives from that one; the order
  // is that of the page.
  auto lists = Controls<TListBoxFormControlObj>();
  ASSERT_EQ(lists.size(), 2u);
  auto* list = lists[0];
  auto* combo = dynamic_cast<TComboFormControlObj*>(lists[1]);
  ASSERT_NE(combo, nullptr);
  // Twelve options and no SIZE give eight visible lines; without MULTIPLE the same options become
  // a combo box.
  EXPECT_EQ(list->ListSize, 8);
  EXPECT_NE(dynamic_cast<TListBox*>(list->TheControl), nullptr);
  EXPECT_NE(dynamic_cast<TComboBox*>(combo->TheControl), nullptr);
}

TEST_F(ModelFormTest, AnImageButtonSendsItsClickPointOnce) {
  Load("<form><input type=image name=go src=none.gif width=40 height=20></form>");
  Layout(400);
  auto* button = Controls<TImageFormControlObj>().at(0);
  // The click point is set by hand here; LinkAt fills in these two fields when the mouse is over
  // the picture.
  button->XTmp = 10;
  button->YTmp = 5;
  button->TheControl->Click();
  EXPECT_EQ(LastPairs(), (std::vector<std::string>{"go.x=10", "go.y=5"}));
  // The click used up its point, so a submission made without another click carries no
  // coordinates. The list before had two pairs, so an empty one proves that a second submission
  // arrived.
  button->MyForm->Submit("");
  EXPECT_EQ(LastPairs(), (std::vector<std::string>{}));
}

// The link run and the picture under the mouse both lead to the image button.
TEST_F(ModelFormTest, TheMouseOverAnImageButtonNamesItsControlAndPoint) {
  Load("<form><input type=image name=go src=none.gif width=40 height=20></form>");
  Layout(400);
  Paint();
  auto* button = Controls<TImageFormControlObj>().at(0);
  TImageObj* image = button->MyImage;
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  // The point asked for lies 10 right and 5 down from where the picture was drawn, and the button
  // must receive just that offset, not the position on the canvas.
  const uint8_t flags = Doc->LinkAt(&Picture->Canvas, image->DrawnX + 10, image->DrawnY + 5, target, control, title);
  // Only this bit is tested; others may be set as well.
  EXPECT_EQ(flags & 2, 2);
  EXPECT_EQ(control, button);
  EXPECT_EQ(button->XTmp, 10);
  EXPECT_EQ(button->YTmp, 5);
}

TEST_F(ModelFormTest, TabIndexesOrderTheControlsByNumber) {
  // The numbers differ in length on purpose: sorted as text, 100000 would come before 3 and 99999.
  Load("<form><input name=a tabindex=100000><input name=b tabindex=99999><input name=c tabindex=3></form>");
  Layout(400);
  auto edits = Controls<TEditFormControlObj>();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[2]->TheControl->TabOrder(), 0);
  EXPECT_EQ(edits[1]->TheControl->TabOrder(), 1);
  EXPECT_EQ(edits[0]->TheControl->TabOrder(), 2);
}

// Sizes from the page are held so that no product of them leaves 32 bits.
TEST_F(ModelFormTest, HugeSizesAreHeld) {
  // 2000000000 still fits in a signed 32-bit integer, but multiplied by a character width of 10 it
  // would not.
  Load(
      "<form><textarea rows=2000000000 cols=2000000000>x</textarea><input size=2000000000>"
      "<select size=2000000000 multiple><option>a</select></form>");
  Layout(400);
  auto* area = Controls<TTextAreaFormControlObj>().at(0);
  EXPECT_EQ(area->Rows, MaxControlRows);
  EXPECT_EQ(area->Cols, MaxControlCols);
  // A product that wrapped round could come out negative, so the control's real size is checked
  // besides the held counts.
  EXPECT_GT(area->TheControl->Width(), 0);
  EXPECT_GT(area->TheControl->Height(), 0);
  auto* edit = Controls<TEditFormControlObj>().at(0);
  EXPECT_EQ(edit->EditSize, MaxControlSize);
  EXPECT_GT(edit->TheControl->Width(), 0);
  // The lines of a list are held to the same limit as the rows of a text area.
  EXPECT_EQ(Controls<TListBoxFormControlObj>().at(0)->ListSize, MaxControlRows);
}

TEST_F(ModelFormTest, ACssWidthAboveAHundredPercentIsIgnored) {
  Load("<form><input name=a style='width:150%'><input name=b style='width:50%'></form>");
  Layout(400);
  auto edits = Controls<TEditFormControlObj>();
  // A width of 150% is not cut down to 100%; the control is simply not sized by percentage.
  EXPECT_FALSE(edits[0]->PercentWidth);
  EXPECT_TRUE(edits[1]->PercentWidth);
  EXPECT_EQ(edits[1]->TheControl->Width(), 190);  // half of the body's 380, less no spaces
}

TEST_F(ModelFormTest, AHardWrappedTextAreaSubmitsItsLinesAsShown) {
  Load("<form><textarea name=t cols=6 wrap=hard>aaaa bbbb cccc</textarea></form>");
  // The layout comes first because the submitted line breaks follow from the width the control is
  // given.
  Layout(400);
  auto* area = Controls<TTextAreaFormControlObj>().at(0);
  std::string pair;
  ASSERT_TRUE(area->GetSubmitPair(0, pair));
  // "aaaa bbbb" is nine characters and the area has six columns, so a break must fall after aaaa.
  // The text in the page has no line break of its own.
  EXPECT_NE(pair.find("\r\n"), std::string::npos) << pair;
  EXPECT_EQ(pair.rfind("t=aaaa", 0), 0u) << pair;
}

// The printing copy shares the controls, has lists of its own for the rest, lays out and goes
// without touching the shown document's lists.
TEST_F(ModelFormTest, ThePrintingCopyLaysOutAndGoesOnListsOfItsOwn) {
  Load(
      "<form><input name=a tabindex=2><input type=checkbox name=c checked></form><p><a href=x.htm tabindex=1>"
      "link</a></p><p><panel name=p width=30 height=20></panel></p>");
  Layout(400);
  Paint();
  // Counted before the copy exists, to be compared once it has been destroyed.
  const int32_t links = Doc->LinkFonts->Count(), controls = Doc->FormControls->Count();
  Copy = std::make_unique<TSectionList>(*Doc);
  // Set before the layout, so that both layout and painting run as for a printout.
  Copy->Printing = true;
  int32_t max = 0, position = 0;
  Copy->Layout(&Picture->Canvas, 0, 400, 300, 0, max, position);
  Copy->Paint(&Picture->Canvas, Rect(0, 0, 400, 300), 6000, 0, 0, 0, 0);
  // The copy's panel stands for the printout: it never shows on the screen.
  TPanelObj* copied = nullptr;
  // All() walks only the shown document, so the copy is searched here: through a block in the root
  // and a block within it to the sections, whose Images hold the panel.
  for (int32_t i = 0; i < Copy->Count(); ++i)
    if (auto* block = dynamic_cast<TBlock*>(Copy->Section(i)))
      for (int32_t k = 0; k < block->ContentCell->Count(); ++k)
        for (int32_t j = 0; j < block->ContentCell->Count(); ++j)
          if (auto* inner = dynamic_cast<TBlock*>(block->ContentCell->Section(j)))
            for (int32_t m = 0; m < inner->ContentCell->Count(); ++m)
              if (auto* s = dynamic_cast<TSection*>(inner->ContentCell->Section(m)))
                for (int32_t n = 0; n < s->Images->Count(); ++n)
                  if (auto* panel = dynamic_cast<TPanelObj*>(s->Images->Obj(n))) copied = panel;
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->Panel->Visible());
  EXPECT_EQ(copied->Panel->Parent(), nullptr);
  // Destroyed before the counts are compared, so that the check covers what the copy's destructor
  // does to the lists as well.
  Copy.reset();
  EXPECT_EQ(Doc->LinkFonts->Count(), links);
  EXPECT_EQ(Doc->FormControls->Count(), controls);
}

}  // namespace

namespace {

TEST_F(ModelFormTest, ArrowKeysMoveAlongTheRadioButtonsOfOneName) {
  Load(
      "<form><input type=radio name=r value=1 checked><input type=radio name=q value=x>"
      "<input type=radio name=r value=2><input type=radio name=r value=3></form>");
  Layout(400);
  Paint();
  auto radios = Controls<TRadioButtonFormControlObj>();
  // The arrow keys move the focus on from the control that has it, so the first button is given
  // it.
  radios[0]->TheControl->SetFocus();
  WORD key = VK_RIGHT;
  radios[0]->MyForm->ArrowKeyDown(radios[0]->TheControl, key, TShiftState{});
  // The button named q stands between the two and is skipped.
  EXPECT_TRUE(radios[2]->TheControl->Focused());
  key = VK_DOWN;
  radios[2]->MyForm->ArrowKeyDown(radios[2]->TheControl, key, TShiftState{});
  EXPECT_TRUE(radios[3]->TheControl->Focused());
  radios[3]->MyForm->ArrowKeyDown(radios[3]->TheControl, key, TShiftState{});
  EXPECT_TRUE(radios[3]->TheControl->Focused());  // never past the end
  key = VK_LEFT;
  radios[3]->MyForm->ArrowKeyDown(radios[3]->TheControl, key, TShiftState{});
  EXPECT_TRUE(radios[2]->TheControl->Focused());
  key = 'A';
  radios[2]->MyForm->ArrowKeyDown(radios[2]->TheControl, key, TShiftState{});
  // A key other than an arrow goes on to the viewer. It is the only one recorded, so none of the
  // arrow keys before it was passed on.
  EXPECT_EQ(ModelViewer().Keys, (std::vector<uint16_t>{'A'}));
}

// The history gives back what the user had: the values saved are restored into a fresh page.
TEST_F(ModelFormTest, SavedValuesComeBack) {
  const std::string page =
      "<form><input name=e value=start><input type=checkbox name=c value=on><select name=s multiple>"
      "<option value=a>A<option value=b>B<option value=c>C</select><textarea name=t>old</textarea></form>";
  Load(page);
  auto* edit = Controls<TEditFormControlObj>().at(0);
  auto* box = Controls<TCheckBoxFormControlObj>().at(0);
  auto* list = Controls<TListBoxFormControlObj>().at(0);
  auto* area = Controls<TTextAreaFormControlObj>().at(0);
  edit->RestoreValue(0, "typed");
  // The value matches without regard to case, and is saved below as the page spells it, "on".
  box->RestoreValue(0, "ON");
  // The first argument numbers the values of one control: a multiple list gets a call for each
  // selected option, and saves a line for each.
  list->RestoreValue(0, "b");
  list->RestoreValue(1, "c");
  area->RestoreValue(0, "new");
  std::unique_ptr<TFreeList> saved(Doc->SaveFormData());
  EXPECT_EQ(static_cast<TStringList*>(saved->Items(0))->Text(), "e=typed\r\nc=on\r\ns=b\r\ns=c\r\nt=new\r\n");
  box->ClearForRestore();
  EXPECT_FALSE(box->Checked());
  box->MyForm->ResetAll();
  std::unique_ptr<TFreeList> reset(Doc->SaveFormData());
  // Back at the page's own values, the unchecked box and the list without a selection leave no
  // line at all.
  EXPECT_EQ(static_cast<TStringList*>(reset->Items(0))->Text(), "e=start\r\nt=old\r\n");
}

}  // namespace
