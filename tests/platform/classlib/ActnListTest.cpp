// Action links: what flows from an action to the controls and menu items that show it, and what
// a click on them runs.
#include <gtest/gtest.h>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"

namespace {

// Links one action to a button and a menu item, changes the action or clicks a client, then
// compares the clients' state or the log with what is expected. The handlers append words to log,
// so it shows both what ran and in which order. SetUp builds new objects for each test, with the
// action and its clients owned by the form. InitializeForms comes first because the form is
// created with Application as its owner.
class ActionLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    form = TCustomForm::Create<TForm>(Application);
    action = new TAction(form);
    action->OnExecute = [this](TObject*) { log.push_back("execute"); };
    button = new TButton(form);
    button->SetParent(form);
    item = new TMenuItem(form);
  }
  void TearDown() override { FinalizeForms(); }

  TForm* form = nullptr;
  TAction* action = nullptr;
  TButton* button = nullptr;
  TMenuItem* item = nullptr;
  std::vector<std::string> log;
};

TEST_F(ActionLinkTest, TheActionsStateFlowsToLinkedControlsAndMenuItems) {
  action->SetCaption("&Save");
  action->SetHint("Saves the picture");
  button->SetAction(action);  // linking takes the state as it is
  item->SetAction(action);
  EXPECT_EQ(button->Caption(), "&Save");
  EXPECT_EQ(button->Hint(), "Saves the picture");
  EXPECT_EQ(item->Caption(), "&Save");
  EXPECT_EQ(item->Hint, "Saves the picture");

  // Every later change follows.
  action->SetCaption("Save &as");
  action->SetEnabled(false);
  action->SetVisible(false);
  action->SetChecked(true);
  action->SetImageIndex(3);
  action->SetShortCut(ShortCut('S', ssCtrl));
  EXPECT_EQ(button->Caption(), "Save &as");
  EXPECT_FALSE(button->Enabled());
  EXPECT_FALSE(button->Visible());
  EXPECT_EQ(item->Caption(), "Save &as");
  EXPECT_FALSE(item->Enabled());
  EXPECT_FALSE(item->Visible());
  EXPECT_TRUE(item->Checked());
  EXPECT_EQ(item->ImageIndex(), 3);
  EXPECT_EQ(item->ShortCut(), ShortCut('S', ssCtrl));

  // Unlinked, the clients keep what they showed and follow no more.
  button->SetAction(nullptr);
  item->SetAction(nullptr);
  action->SetCaption("Other");
  EXPECT_EQ(button->Caption(), "Save &as");
  EXPECT_EQ(item->Caption(), "Save &as");
}

TEST_F(ActionLinkTest, AClickRunsTheActionUnlessTheClientHasAHandlerOfItsOwn) {
  struct Case {
    const char* Name;
    bool OwnHandler;
    bool Enabled;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"no handler: the action runs", false, true, {"execute"}},
      {"own handler: it runs instead", true, true, {"own"}},
      {"disabled action: nothing runs", false, false, {}},
  };
  for (const Case& c : cases) {
    // Both clients are linked in each round but only one is clicked, so a single "execute" also
    // shows that the handler ran just once.
    for (bool menu : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (menu ? " (menu item)" : " (button)"));
      log.clear();
      button->OnClick = item->OnClick = nullptr;
      if (c.OwnHandler) button->OnClick = item->OnClick = [this](TObject*) { log.push_back("own"); };
      // An unlinked client keeps its last state, so the disabled case leaves both clients
      // disabled. Linking them to an enabled action brings them back for the next round.
      action->SetEnabled(true);
      button->SetAction(action);
      item->SetAction(action);
      action->SetEnabled(c.Enabled);
      if (menu)
        item->Click();
      else
        button->Click();
      EXPECT_EQ(log, c.Expected);
      button->SetAction(nullptr);
      item->SetAction(nullptr);
    }
  }
}

TEST_F(ActionLinkTest, OnUpdateRunsBeforeTheClickAndMayRefuseIt) {
  button->SetAction(action);
  bool allow = false;
  action->OnUpdate = [&](TObject*) {
    log.push_back("update");
    action->SetEnabled(allow);
  };
  // The first click logs "update", which disables the action, so nothing is executed. The button
  // is then disabled through its link, yet the second click still runs OnUpdate, which enables the
  // action again and lets "execute" follow.
  button->Click();
  allow = true;
  button->Click();
  EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "execute"}));
  // The handler holds a reference to the local allow, while the action outlives this function
  // until TearDown.
  action->OnUpdate = nullptr;
}

TEST_F(ActionLinkTest, FormDataLinksAControlToAnActionByName) {
  // The reference is resolved once the whole text is read.
  const char* text = R"(Form1 : TForm {
  Save : TAction { Caption = "&Save" Enabled = False }
  Button1 : TButton { Action = &Save }
})";
  auto* loaded = new TForm(Application);
  // In the text the quoted "&Save" is a caption, while the bare &Save refers to the component
  // named Save.
  TReader::ReadRootComponent(loaded, text);
  auto* b = static_cast<TButton*>(loaded->FindComponent("Button1"));
  auto* a = static_cast<TAction*>(loaded->FindComponent("Save"));
  ASSERT_TRUE(b && a);
  EXPECT_EQ(b->Action(), a);
  EXPECT_EQ(b->Caption(), "&Save");
  EXPECT_FALSE(b->Enabled());
  delete a;  // the link goes with the action
  EXPECT_EQ(b->Action(), nullptr);
  delete loaded;
}

}  // namespace
