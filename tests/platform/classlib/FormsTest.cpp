#include <gtest/gtest.h>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/UserInput.h"

namespace {

// Each test gets a fresh application and screen.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeForms(); }
  void TearDown() override { FinalizeForms(); }

  static void Press(int key, uint32_t character = 0) {
    DeliverKeyInput(key, true, character);
    DeliverKeyInput(key, false);
  }
  static void PressWith(int modifier, int key) {
    DeliverKeyInput(modifier, true);
    Press(key);
    DeliverKeyInput(modifier, false);
  }
};

// Watches a component and says when it is freed.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  bool Freed = false;
  void Watch(TComponent* c) { c->FreeNotification(this); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component != this) Freed = true;
  }
};

class TDialogForm : public TForm {
 public:
  CLASS_INFO(TDialogForm, TForm)
  explicit TDialogForm(TComponent* owner) : TForm(owner) {
    SetBounds(50, 50, 300, 200);
    Edit1 = MakeField("Edit1", 8);
    Edit2 = MakeField("Edit2", 40);
    OkButton = Make("OkButton", 72);
    CancelButton = Make("CancelButton", 104);
    OkButton->SetCaption("&OK");
    OkButton->SetDefault(true);
    OkButton->SetModalResult(mrOk);
    CancelButton->SetCaption("Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    OnClose = TCloseEvent::Bind<&TDialogForm::FormClose>(this);
  }
  // A focusable control that is no button: Enter in it reaches the default button.
  TWinControl* MakeField(const char* name, int top) {
    auto* c = new TWinControl(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetTabStop(true);
    c->SetBounds(8, top, 75, 25);
    return c;
  }
  TButton* Make(const char* name, int top) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetBounds(8, top, 75, 25);
    return b;
  }
  void FormClose(TObject*, TCloseAction& action) {
    Log.push_back("close " + std::to_string(ModalResult()));
    action = CloseAction;
  }
  TWinControl *Edit1, *Edit2;
  TButton *OkButton, *CancelButton;
  std::vector<std::string> Log;
  TCloseAction CloseAction = caHide;
};

}  // namespace

TEST_F(FormsTest, TabMovesFocusInTabOrderAndBackWithShift) {
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  form->CancelButton->SetTabOrder(0);  // Cancel, Edit1, Edit2, OK
  form->Edit2->SetEnabled(false);      // skipped: cannot take the focus
  form->Show();
  form->CancelButton->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(form->CancelButton->Focused());
  struct Step {
    bool Back;
    TWinControl* Expected;
  };
  for (auto [back, expected] : {Step{false, form->Edit1}, Step{false, form->OkButton}, Step{false, form->CancelButton},
                                Step{true, form->OkButton}}) {
    if (back)
      PressWith(VK_SHIFT, VK_TAB);
    else
      Press(VK_TAB);
    Application->ProcessMessages();
    EXPECT_TRUE(expected->Focused()) << expected->Name();
    EXPECT_EQ(form->ActiveControl(), expected);
  }
}

TEST_F(FormsTest, EnterAndEscReachTheDefaultAndCancelButtonsAndCloseTheModalForm) {
  struct Case {
    int Key;
    uint32_t Char;
    int ModalResult;
  };
  for (auto [key, ch, expected] : {Case{VK_RETURN, '\r', mrOk}, Case{VK_ESCAPE, 0x1B, mrCancel}}) {
    auto* form = TCustomForm::Create<TDialogForm>(Application);
    int clicks = 0;
    form->OkButton->OnClick = [&](TObject*) { ++clicks; };
    form->CancelButton->OnClick = [&](TObject*) { ++clicks; };
    form->SetActiveControl(form->Edit1);
    Press(key, ch);  // waits in the queue until the modal loop runs
    EXPECT_EQ(form->ShowModal(), expected);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form->Visible());
    ASSERT_EQ(form->Log.size(), 1u);
    EXPECT_EQ(form->Log[0], "close " + std::to_string(expected));
    delete form;
  }
}

TEST_F(FormsTest, AltAndTheMarkedLetterClicksTheButton) {
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  form->OkButton->SetModalResult(mrNone);
  int clicks = 0;
  form->OkButton->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  form->Edit1->SetFocus();
  DeliverKeyInput(VK_MENU, true);
  Press('O', 'o');
  Press('C', 'c');  // "Cancel" marks no letter
  DeliverKeyInput(VK_MENU, false);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormsTest, ClosingAModalFormOnlySetsModalResultAndOnCloseRunsAfterTheHandler) {
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  form->OkButton->SetModalResult(mrNone);
  form->OkButton->OnClick = [&](TObject*) {
    form->Close();
    form->Log.push_back("handler done, visible " + std::to_string(form->Visible()));
  };
  form->SetActiveControl(form->OkButton);
  Press(VK_SPACE, ' ');
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(form->Log, (std::vector<std::string>{"handler done, visible 1", "close 2"}));
  delete form;
}

TEST_F(FormsTest, OnCloseWithCaNoneKeepsTheModalFormOpen) {
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  form->CloseAction = caNone;
  form->SetActiveControl(form->Edit1);
  int escapes = 0;
  form->CancelButton->OnClick = [&](TObject*) {
    if (++escapes == 2) form->CloseAction = caHide;
  };
  Press(VK_ESCAPE, 0x1B);
  Press(VK_ESCAPE, 0x1B);
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(escapes, 2);
  EXPECT_EQ(form->Log.size(), 2u);
  delete form;
}

TEST_F(FormsTest, ReleaseFreesTheFormOnlyAfterItsHandlerReturned) {
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  TWatcher watcher(nullptr);
  watcher.Watch(form);
  bool freedInHandler = true;
  form->OkButton->OnClick = [&](TObject*) {
    form->Release();
    freedInHandler = watcher.Freed;
    form->Log.push_back("still usable");
  };
  form->Show();
  form->OkButton->Click();
  EXPECT_FALSE(freedInHandler);
  EXPECT_FALSE(watcher.Freed);
  Application->ProcessMessages();
  EXPECT_TRUE(watcher.Freed);
  EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(FormsTest, CloseWithCaFreeReleasesAndCaHideHides) {
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  TWatcher watcher(nullptr);
  watcher.Watch(form);
  form->Show();
  form->Close();
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(watcher.Freed);
  form->Show();
  form->CloseAction = caFree;
  form->Close();
  Application->ProcessMessages();
  EXPECT_TRUE(watcher.Freed);
}

namespace {

class TActionForm : public TForm {
 public:
  CLASS_INFO(TActionForm, TForm)
  explicit TActionForm(TComponent* owner) : TForm(owner) {
    auto* list = new TActionList(this);
    Save = new TAction(this);
    Save->SetActionList(list);
    Save->SetShortCut(ShortCut('S', ssCtrl));
    Save->OnExecute = [this](TObject*) { ++Saves; };
    MainMenu1 = new TMainMenu(this);
    auto* file = new TMenuItem(this);
    MainMenu1->Items()->Add(file);
    Exit = new TMenuItem(this);
    Exit->SetShortCut(ShortCut(VK_F4, ssAlt));
    Exit->OnClick = [this](TObject*) { ++Exits; };
    file->Add(Exit);
    SaveItem = new TMenuItem(this);
    SaveItem->SetAction(Save);
    file->Add(SaveItem);
    SetMenu(MainMenu1);
  }
  TAction* Save;
  TMainMenu* MainMenu1;
  TMenuItem *Exit, *SaveItem;
  int Saves = 0, Exits = 0;
};

}  // namespace

TEST_F(FormsTest, ShortcutsReachActionsAndMenuItemsButNotWhenDisabled) {
  auto* form = TCustomForm::Create<TActionForm>(Application);
  form->Show();
  Application->ProcessMessages();
  PressWith(VK_CONTROL, 'S');
  PressWith(VK_MENU, VK_F4);
  Press('S', 's');  // without Ctrl: no shortcut
  Application->ProcessMessages();
  EXPECT_EQ(form->Saves, 1);
  EXPECT_EQ(form->Exits, 1);

  form->Save->OnUpdate = [form](TObject*) { form->Save->SetEnabled(false); };
  PressWith(VK_CONTROL, 'S');
  Application->ProcessMessages();
  EXPECT_EQ(form->Saves, 1);
  // The linked menu item follows the action.
  EXPECT_FALSE(form->SaveItem->Enabled());
  EXPECT_EQ(form->SaveItem->ShortCut(), ShortCut('S', ssCtrl));
}

TEST(ShortCutTextTest, TextAndShortcutsConvertBothWays) {
  struct Case {
    TShortCut Value;
    const char* Text;
  };
  for (auto [value, text] : {Case{0x4053, "Ctrl+S"}, Case{0x8073, "Alt+F4"}, Case{0x002E, "Del"},
                             Case{0x402E, "Ctrl+Del"}, Case{0x6032, "Shift+Ctrl+2"}, Case{0x0070, "F1"}}) {
    EXPECT_EQ(ShortCutToText(value), text);
    EXPECT_EQ(TextToShortCut(text), value) << text;
  }
  EXPECT_EQ(TextToShortCut("ctrl+s"), 0x4053);
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
  EXPECT_EQ(TextToShortCut(""), 0);
}

namespace {

class TFrameForm : public TForm {
 public:
  CLASS_INFO(TFrameForm, TForm)
  explicit TFrameForm(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIForm);
    SetBounds(0, 0, 640, 480);
  }
};

class TChildForm : public TForm {
 public:
  CLASS_INFO(TChildForm, TForm)
  explicit TChildForm(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIChild);
    SetBounds(0, 0, 200, 150);
  }
};

}  // namespace

TEST_F(FormsTest, TheMDIChildListKeepsTheMostRecentlyFocusedFirst) {
  TFrameForm* frame;
  Application->CreateForm(frame);
  frame->Show();
  ASSERT_NE(frame->ClientHandle(), nullptr);
  auto* a = TCustomForm::Create<TChildForm>(frame);
  auto* b = TCustomForm::Create<TChildForm>(frame);
  auto* c = TCustomForm::Create<TChildForm>(frame);
  Application->ProcessMessages();
  auto order = [&] {
    std::vector<TCustomForm*> v;
    for (int i = 0; i < frame->MDIChildCount(); ++i) v.push_back(frame->MDIChildren(i));
    return v;
  };
  EXPECT_EQ(order(), (std::vector<TCustomForm*>{c, b, a}));
  EXPECT_EQ(GetParent(a->Handle()), frame->ClientHandle());
  a->SetFocus();
  EXPECT_EQ(order(), (std::vector<TCustomForm*>{a, c, b}));
  EXPECT_EQ(frame->ActiveMDIChild(), a);
  ::SetFocus(b->Handle());
  EXPECT_EQ(order(), (std::vector<TCustomForm*>{b, a, c}));
  delete a;
  EXPECT_EQ(order(), (std::vector<TCustomForm*>{b, c}));
  frame->Cascade();
  EXPECT_EQ(c->Left(), 0);  // the least recent lies at the back, first in the cascade
  EXPECT_EQ(b->Left(), 24);
}

TEST_F(FormsTest, AnOwnerFreesWhatItOwnsAndReferencesToAFreedComponentAreCleared) {
  auto* form = TCustomForm::Create<TActionForm>(Application);
  TWatcher watcher(nullptr);
  watcher.Watch(form->Exit);
  auto* button = new TButton(form);
  button->SetParent(form);
  auto* popup = new TPopupMenu(form);
  button->SetPopupMenu(popup);
  button->SetAction(form->Save);
  delete popup;
  EXPECT_EQ(button->PopupMenu(), nullptr);
  delete form->Save;
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(form->SaveItem->Action(), nullptr);
  delete form->MainMenu1;
  EXPECT_EQ(form->Menu(), nullptr);
  delete form;
  EXPECT_TRUE(watcher.Freed);
  EXPECT_EQ(Screen->FormCount(), 0);
}
