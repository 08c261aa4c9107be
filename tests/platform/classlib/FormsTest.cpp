#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/UserInput.h"
#include "tests/platform/classlib/ControlTestKit.h"
#include "tests/platform/classlib/MdiForms.h"

namespace {

// Each test gets a fresh application and screen.
class FormsTest : public ControlTestBase {};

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

namespace {

// A form with two radio groups, each on a group box of its own, between a field and a button:
//   Edit1, Sides {One, Two (checked)}, Shape {Square, Round, Wave (none checked)}, OK.
class TRadioForm : public TForm {
 public:
  CLASS_INFO(TRadioForm, TForm)
  explicit TRadioForm(TComponent* owner) : TForm(owner) {
    SetBounds(50, 50, 300, 260);
    Edit1 = new TWinControl(this);
    Edit1->SetParent(this);
    Edit1->SetTabStop(true);
    Edit1->SetBounds(8, 8, 75, 25);
    auto* sides = Box(40);
    One = Radio(sides, "One", 0);
    Two = Radio(sides, "Two", 1);
    auto* shape = Box(110);
    Square = Radio(shape, "Square", 0);
    Round = Radio(shape, "Round", 1);
    Wave = Radio(shape, "Wave", 2);
    Ok = new TButton(this);
    Ok->SetParent(this);
    Ok->SetBounds(8, 200, 75, 25);
    Two->SetChecked(true);
    Clicks.clear();
  }
  TGroupBox* Box(int top) {
    auto* box = new TGroupBox(this);
    box->SetParent(this);
    box->SetBounds(8, top, 200, 66);
    return box;
  }
  TRadioButton* Radio(TGroupBox* box, const char* name, int row) {
    auto* radio = new TRadioButton(this);
    radio->SetName(name);
    radio->SetParent(box);
    radio->SetBounds(8, 14 + 16 * row, 100, 16);
    radio->OnClick = [this, radio](TObject*) { Clicks.push_back(radio->Name()); };
    return radio;
  }
  TWinControl* Edit1;
  TRadioButton *One, *Two, *Square, *Round, *Wave;
  TButton* Ok;
  std::vector<std::string> Clicks;
};

}  // namespace

// Tab stops once in each group, at its checked button or else its first; Shift+Tab comes back
// the same way. Tab does not check anything.
TEST_F(FormsTest, TabStopsOnceInEachRadioGroupAtItsCheckedButton) {
  auto* form = TCustomForm::Create<TRadioForm>(Application);
  form->Show();
  form->Edit1->SetFocus();
  Application->ProcessMessages();
  struct Step {
    bool Back;
    TWinControl* Expected;
  };
  for (auto [back, expected] :
       {Step{false, form->Two}, Step{false, form->Square}, Step{false, form->Ok}, Step{false, form->Edit1},
        Step{true, form->Ok}, Step{true, form->Square}, Step{true, form->Two}, Step{true, form->Edit1}}) {
    if (back)
      PressWith(VK_SHIFT, VK_TAB);
    else
      Press(VK_TAB);
    Application->ProcessMessages();
    EXPECT_TRUE(expected->Focused()) << expected->Name() << (back ? " (Shift+Tab)" : " (Tab)");
  }
  EXPECT_TRUE(form->Clicks.empty());
  EXPECT_FALSE(form->Square->Checked());
  // A checked button that cannot take the focus leaves the stop to the first that can.
  form->Two->SetEnabled(false);
  form->Edit1->SetFocus();
  Press(VK_TAB);
  Application->ProcessMessages();
  EXPECT_TRUE(form->One->Focused());
}

// The arrows move round the focused button's group and check the button they reach: Down and
// Right forward, Up and Left back; the other group stays as it was.
TEST_F(FormsTest, ArrowsMoveAndCheckWithinTheRadioGroup) {
  auto* form = TCustomForm::Create<TRadioForm>(Application);
  form->Show();
  form->Square->SetFocus();
  Application->ProcessMessages();
  struct Step {
    int Key;
    TRadioButton* Expected;
  };
  for (auto [key, expected] : {Step{VK_DOWN, form->Round}, Step{VK_RIGHT, form->Wave}, Step{VK_DOWN, form->Square},
                               Step{VK_UP, form->Wave}, Step{VK_LEFT, form->Round}}) {
    Press(key);
    Application->ProcessMessages();
    EXPECT_TRUE(expected->Focused()) << expected->Name();
    for (TRadioButton* r : {form->Square, form->Round, form->Wave})
      EXPECT_EQ(r->Checked(), r == expected) << r->Name() << " after the step to " << expected->Name();
  }
  EXPECT_EQ(form->Clicks, (std::vector<std::string>{"Round", "Wave", "Square", "Wave", "Round"}));
  EXPECT_TRUE(form->Two->Checked());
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

// A dialog handing over to a maker, as the animation dialog does: OK hides the dialog and shows
// the maker modally from inside the dialog's loop. The maker's window may exist already while it
// is hidden (a form that was sent a message, a skin change's say): either way a mouse click
// reaches its button, while the main window, which shows, waits until both have closed.
TEST_F(FormsTest, AFormShownModallyFromInsideAModalLoopAnswersTheMouse) {
  TForm* main = ShownForm();
  for (bool windowMadeBefore : {false, true}) {
    SCOPED_TRACE(windowMadeBefore ? "the maker's window made while it was hidden" : "the maker without a window");
    auto* dialog = TCustomForm::Create<TDialogForm>(Application);
    auto* maker = TCustomForm::Create<TDialogForm>(Application);
    maker->SetBounds(80, 80, 300, 200);
    if (windowMadeBefore) maker->HandleNeeded();
    int makerClicks = 0;
    bool mainWaited = false;
    maker->OkButton->OnClick = [&](TObject*) {
      ++makerClicks;
      mainWaited = !IsWindowEnabled(main->Handle());
    };
    int32_t makerResult = mrNone;
    dialog->OkButton->OnClick = [&](TObject*) {
      dialog->Hide();
      makerResult = maker->ShowModal();
    };
    // Each form shown is clicked on its OK once; a form that stays after its click did not hear
    // it and is closed, so that the test goes on.
    std::vector<TDialogForm*> clicked;
    Application->OnIdle = [&](TObject*) {
      for (TDialogForm* form : {maker, dialog}) {
        if (!form->Visible()) continue;
        if (std::find(clicked.begin(), clicked.end(), form) == clicked.end()) {
          clicked.push_back(form);
          ClickAt(form->OkButton, 10, 10);
        } else {
          form->SetModalResult(mrCancel);
          PostMessage(form->Handle(), WM_NULL, 0, 0);  // wakes the loop's wait
        }
        return;
      }
    };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    Application->OnIdle = nullptr;
    EXPECT_EQ(makerResult, mrOk);
    EXPECT_EQ(makerClicks, 1);
    EXPECT_TRUE(mainWaited);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    delete maker;
    delete dialog;
  }
}

// The top-level windows from the top of the stack down.
std::vector<HWND> Stack() {
  std::vector<HWND> stack;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) stack.push_back(h);
  return stack;
}
size_t Depth(HWND h) {
  const auto stack = Stack();
  return static_cast<size_t>(std::find(stack.begin(), stack.end(), h) - stack.begin());
}

TEST_F(FormsTest, AModalFormRunsAboveTheStayOnTopFormsAndStepsBackAfter) {
  auto* manual = new TForm(Application);
  manual->SetFormStyle(fsStayOnTop);
  manual->SetBounds(10, 10, 200, 200);
  manual->Show();
  auto* plain = new TForm(Application);
  plain->SetBounds(30, 30, 200, 200);
  plain->Show();
  ASSERT_LT(Depth(manual->Handle()), Depth(plain->Handle()));
  auto* dialog = TCustomForm::Create<TDialogForm>(Application);
  bool above = false;
  Application->OnIdle = [&](TObject*) {
    if (!dialog->Visible()) return;
    above = Depth(dialog->Handle()) < Depth(manual->Handle());
    dialog->SetModalResult(mrOk);
    PostMessage(dialog->Handle(), WM_NULL, 0, 0);  // wakes the loop's wait
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  Application->OnIdle = nullptr;
  EXPECT_TRUE(above);
  // Afterwards it is a plain window again: a stay-on-top form shown later lies above it.
  EXPECT_EQ(GetWindowLong(dialog->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // Without a stay-on-top form shown nothing is lifted.
  manual->Hide();
  bool topmost = true;
  Application->OnIdle = [&](TObject*) {
    if (!dialog->Visible()) return;
    topmost = (GetWindowLong(dialog->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    dialog->SetModalResult(mrOk);
    PostMessage(dialog->Handle(), WM_NULL, 0, 0);  // wakes the loop's wait
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  Application->OnIdle = nullptr;
  EXPECT_FALSE(topmost);
}

TEST_F(FormsTest, AFormInsideAnotherIsItsChildAndLeavesItActive) {
  TForm* outer = ShownForm();
  auto* inner = new TForm(outer);
  inner->SetParent(outer);
  inner->SetBounds(20, 30, 120, 90);
  inner->SetVisible(true);
  Application->ProcessMessages();
  EXPECT_EQ(GetParent(inner->Handle()), outer->Handle());
  EXPECT_NE(GetWindowLong(inner->Handle(), GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(GetActiveWindow(), outer->Handle());
  EXPECT_TRUE(outer->Active());
  EXPECT_FALSE(inner->Active());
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

TEST_F(FormsTest, TheMainFormsShortcutsWorkFromAnotherFormUnlessTheMainFormIsDisabled) {
  TActionForm* main = nullptr;
  Application->CreateForm(main);
  main->Show();
  auto* other = TCustomForm::Create<TDialogForm>(Application);
  other->Show();
  other->FocusControl(other->Edit1);
  Application->ProcessMessages();
  PressWith(VK_CONTROL, 'S');
  Application->ProcessMessages();
  EXPECT_EQ(main->Saves, 1);
  // A modal form disables the main form: its shortcuts wait until the modal form is gone.
  EnableWindow(main->Handle(), FALSE);
  PressWith(VK_CONTROL, 'S');
  Application->ProcessMessages();
  EXPECT_EQ(main->Saves, 1);
  EnableWindow(main->Handle(), TRUE);
}

// OnShortCut hears the key message (WM_KEYDOWN, or WM_SYSKEYDOWN with Alt) before the menu and
// the actions; what it handles goes no further. Ctrl+S is the action's, Alt+F4 the menu item's.
TEST_F(FormsTest, OnShortCutHearsTheKeyBeforeTheMenuAndTheActions) {
  auto* form = TCustomForm::Create<TActionForm>(Application);
  std::vector<std::string> heard;
  bool take = false;
  form->OnShortCut = [&](TMessage& msg, bool& handled) {
    heard.push_back((msg.Msg == WM_SYSKEYDOWN ? "sys "
                     : msg.Msg == WM_KEYDOWN  ? "key "
                                              : "other ") +
                    std::to_string(msg.WParam));
    handled = take;
  };
  form->Show();
  Application->ProcessMessages();
  struct Case {
    bool Take;
    int Saves, Exits;
  } cases[] = {{false, 1, 1}, {true, 0, 0}};
  for (const Case& c : cases) {
    take = c.Take;
    heard.clear();
    form->Saves = form->Exits = 0;
    PressWith(VK_CONTROL, 'S');
    PressWith(VK_MENU, VK_F4);
    Application->ProcessMessages();
    // Ctrl and Alt alone are keys too; the handler hears them and takes nothing from them.
    std::vector<std::string> expected{"key " + std::to_string(VK_CONTROL), "key 83", "sys " + std::to_string(VK_MENU),
                                      "sys " + std::to_string(VK_F4)};
    EXPECT_EQ(heard, expected) << c.Take;
    EXPECT_EQ(form->Saves, c.Saves) << c.Take;
    EXPECT_EQ(form->Exits, c.Exits) << c.Take;
  }
  form->OnShortCut = nullptr;
}

// The application's icon and each form's start empty and take a picture of their own.
TEST_F(FormsTest, TheApplicationAndEachFormHaveAnIconOfTheirOwn) {
  auto* form = new TForm(Application);
  EXPECT_TRUE(Application->Icon()->Empty());
  EXPECT_TRUE(form->Icon()->Empty());
  Application->Icon()->SetHandle(LoadIcon(nullptr, IDI_APPLICATION));
  EXPECT_FALSE(Application->Icon()->Empty());
  EXPECT_TRUE(form->Icon()->Empty());
  form->SetIcon(Application->Icon());
  EXPECT_FALSE(form->Icon()->Empty());
  EXPECT_NE(form->Icon()->Handle(), Application->Icon()->Handle());  // a copy
  form->SetIcon(nullptr);
  EXPECT_TRUE(form->Icon()->Empty());
  Application->Icon()->SetHandle(nullptr);
  delete form;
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

namespace {}  // namespace

// The frame with three children made in the order a, b, c.
class MDITest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    Application->CreateForm(frame);
    frame->Show();
    a = TCustomForm::Create<TMdiChildForm>(frame);
    b = TCustomForm::Create<TMdiChildForm>(frame);
    c = TCustomForm::Create<TMdiChildForm>(frame);
    Application->ProcessMessages();
  }
  std::vector<TCustomForm*> Order() const {
    std::vector<TCustomForm*> v;
    for (int i = 0; i < frame->MDIChildCount(); ++i) v.push_back(frame->MDIChildren(i));
    return v;
  }
  // The window manager's own answer, not the form's.
  HWND ActiveWindowOfClient() const {
    return reinterpret_cast<HWND>(SendMessage(frame->ClientHandle(), WM_MDIGETACTIVE, 0, 0));
  }
  TMdiFrameForm* frame = nullptr;
  TCustomForm *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(MDITest, TheChildListKeepsTheMostRecentlyFocusedFirst) {
  ASSERT_NE(frame->ClientHandle(), nullptr);
  EXPECT_EQ(GetClassName(frame->ClientHandle()), "MDICLIENT");
  EXPECT_EQ(GetParent(a->Handle()), frame->ClientHandle());
  EXPECT_EQ(Order(), (std::vector<TCustomForm*>{c, b, a}));
  EXPECT_EQ(ActiveWindowOfClient(), c->Handle());
  a->SetFocus();
  EXPECT_EQ(Order(), (std::vector<TCustomForm*>{a, c, b}));
  EXPECT_EQ(frame->ActiveMDIChild(), a);
  ::SetFocus(b->Handle());
  EXPECT_EQ(Order(), (std::vector<TCustomForm*>{b, a, c}));
  EXPECT_EQ(ActiveWindowOfClient(), b->Handle());
  delete b;  // the next in the list takes over
  EXPECT_EQ(Order(), (std::vector<TCustomForm*>{a, c}));
  EXPECT_EQ(frame->ActiveMDIChild(), a);
  a->Hide();
  EXPECT_EQ(frame->ActiveMDIChild(), c);
}

TEST_F(MDITest, FocusingAControlInsideAChildActivatesIt) {
  auto* button = new TButton(b);
  button->SetParent(b);
  button->SetFocus();
  EXPECT_EQ(Order().front(), b);
  EXPECT_TRUE(button->Focused());
}

TEST_F(MDITest, ClickingIntoAChildActivatesItAndMovesItToTheFront) {
  // Tiled, no child covers another: each can be clicked where it lies.
  frame->Tile();
  Application->ProcessMessages();
  for (TCustomForm* target : {a, b, c}) {
    TPoint centre = target->ClientToScreen({target->ClientWidth() / 2, target->ClientHeight() / 2});
    DeliverMouseInput(centre, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(centre, TMouseInput::Up, VK_LBUTTON);
    Application->ProcessMessages();
    EXPECT_EQ(Order().front(), target) << target->Name();
    EXPECT_EQ(ActiveWindowOfClient(), target->Handle());
  }
}

TEST_F(MDITest, ActivationReachesTheChildsOnActivateAndOnDeactivate) {
  std::vector<std::string> log;
  a->SetName("A");
  c->SetName("C");
  for (TCustomForm* f : {a, c}) {
    f->OnActivate = [&log, f](TObject*) { log.push_back("activate " + f->Name()); };
    f->OnDeactivate = [&log, f](TObject*) { log.push_back("deactivate " + f->Name()); };
  }
  a->SetFocus();
  c->SetFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"deactivate C", "activate A", "deactivate A", "activate C"}));
  for (TCustomForm* f : {a, c}) f->OnActivate = f->OnDeactivate = nullptr;  // the log goes before the forms
}

TEST_F(MDITest, TileCascadeAndNextGoThroughTheClient) {
  RECT area;
  GetClientRect(frame->ClientHandle(), &area);
  // Three children need a 2 x 2 grid, filled column by column in list order.
  frame->Tile();
  int w = area.right, h = area.bottom;
  EXPECT_EQ(c->BoundsRect(), Rect(0, 0, w / 2, h / 2));
  EXPECT_EQ(b->BoundsRect(), Rect(0, h / 2, w / 2, h));
  EXPECT_EQ(a->BoundsRect(), Rect(w / 2, 0, w, h / 2));
  // Each cascade step moves one caption and frame down and right; the active child is last.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  frame->Cascade();
  EXPECT_EQ(Order(), (std::vector<TCustomForm*>{c, b, a}));
  struct Place {
    TCustomForm* Child;
    int Offset;
  };
  for (auto [child, offset] : {Place{a, 0}, Place{b, step}, Place{c, 2 * step}}) {
    EXPECT_EQ(child->Left(), offset);
    EXPECT_EQ(child->Top(), offset);
    EXPECT_EQ(child->Width(), area.right * 3 / 4);
  }
  // Next activates the second and sends the one it left to the back.
  frame->Next();
  EXPECT_EQ(Order(), (std::vector<TCustomForm*>{b, a, c}));
  EXPECT_EQ(frame->ActiveMDIChild(), b);
}

// The frame's window menu lists its shown children in the order they were made, after a line
// below the menu's own items: "&1 A", "&2 B", "&3 C", the active one checked. It follows
// activation, captions, clicks, hiding and freeing; the line goes with the last child.
TEST_F(MDITest, TheWindowMenuListsTheChildrenAndActivatesTheClickedOne) {
  auto* menu = new TMainMenu(frame);
  auto* window = new TMenuItem(frame);
  window->SetCaption("&Window");
  auto* tile = new TMenuItem(frame);
  tile->SetCaption("&Tile");
  window->Add(tile);
  menu->Items()->Add(window);
  frame->SetMenu(menu);
  a->SetCaption("A");
  b->SetCaption("B");
  c->SetCaption("C");
  frame->SetWindowMenu(window);
  const auto listed = [&] {
    std::vector<std::string> v;
    for (int i = 0; i < window->Count(); ++i)
      v.push_back(window->Items(i)->Caption() + (window->Items(i)->Checked() ? " *" : ""));
    return v;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A", "&2 B", "&3 C *"}));
  a->SetFocus();
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A *", "&2 B", "&3 C"}));
  b->SetCaption("Bee");
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A *", "&2 Bee", "&3 C"}));
  window->Items(3)->Click();
  EXPECT_EQ(frame->ActiveMDIChild(), b);
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A", "&2 Bee *", "&3 C"}));
  // A minimized child comes back when chosen.
  ShowWindow(c->Handle(), SW_MINIMIZE);
  Application->ProcessMessages();
  window->Items(4)->Click();
  EXPECT_FALSE(IsIconic(c->Handle()));
  EXPECT_EQ(frame->ActiveMDIChild(), c);
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A", "&2 Bee", "&3 C *"}));
  delete b;
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A", "&2 C *"}));
  a->Hide();
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 C *"}));
  c->Hide();
  EXPECT_EQ(listed(), (L{"&Tile"}));
  a->Show();
  EXPECT_EQ(listed(), (L{"&Tile", "-", "&1 A *"}));
  // Taken away, the menu keeps only its own items; a menu of none lists without a line.
  frame->SetWindowMenu(nullptr);
  EXPECT_EQ(listed(), (L{"&Tile"}));
  auto* bare = new TMenuItem(frame);
  menu->Items()->Add(bare);
  frame->SetWindowMenu(bare);
  ASSERT_EQ(bare->Count(), 1);
  EXPECT_EQ(bare->Items(0)->Caption(), "&1 A");
  // The menu freed first: the frame forgets it.
  delete bare;
  EXPECT_EQ(frame->WindowMenu(), nullptr);
  c->Show();
}

TEST_F(MDITest, FreeingTheFrameFirstLeavesTheChildrenUsable) {
  auto* loose = TCustomForm::Create<TMdiChildForm>(Application);  // not owned by the frame
  ASSERT_EQ(GetParent(loose->Handle()), frame->ClientHandle());
  HWND old = loose->Handle();
  delete frame;
  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(loose->HandleAllocated());
  delete loose;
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

namespace {

// A form with a hinted panel holding a hinted button, and a button without a hint.
class THintForm : public TForm {
 public:
  CLASS_INFO(THintForm, TForm)
  explicit THintForm(TComponent* owner) : TForm(owner) {
    SetBounds(30, 30, 300, 200);
    Panel = new TCustomControl(this);
    Panel->SetParent(this);
    Panel->SetBounds(0, 0, 200, 100);
    Panel->SetHint("Panel hint");
    Inner = new TButton(this);
    Inner->SetParent(Panel);
    Inner->SetBounds(10, 10, 80, 30);
    Inner->SetHint("Starts the waves");
    Plain = new TButton(this);
    Plain->SetParent(this);
    Plain->SetBounds(10, 120, 80, 30);
  }
  TCustomControl* Panel;
  TButton *Inner, *Plain;
};

class HintTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form = TCustomForm::Create<THintForm>(Application);
    form->Show();
    Application->ProcessMessages();
  }
  void MoveOver(TControl* control) {
    DeliverMouseInput(control->ClientToScreen({5, 5}), TMouseInput::Move);
    Application->ProcessMessages();
  }
  bool HintShowing() const { return Application->HintWindow() && IsWindowVisible(Application->HintWindow()->Handle()); }
  // Runs the loop until the hint shows or hides (as `showing` asks), at most `limitMs`.
  void WaitForHint(bool showing, int limitMs) {
    auto start = std::chrono::steady_clock::now();
    while (HintShowing() != showing && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(limitMs)) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }
  THintForm* form = nullptr;
};

}  // namespace

TEST_F(HintTest, ShowHintFollowsTheParentUntilSetOnTheControl) {
  struct Step {
    const char* What;
    std::function<void()> Do;
    bool Panel, Inner, InnerParentShowHint;
  };
  const Step steps[] = {
      {"start", [] {}, false, false, true},
      {"panel on", [&] { form->Panel->SetShowHint(true); }, true, true, true},
      {"inner off", [&] { form->Inner->SetShowHint(false); }, true, false, false},
      {"panel off, inner keeps its own", [&] { form->Panel->SetShowHint(false); }, false, false, false},
      {"panel on, inner keeps its own", [&] { form->Panel->SetShowHint(true); }, true, false, false},
      {"inner follows again", [&] { form->Inner->SetParentShowHint(true); }, true, true, true},
  };
  for (const Step& s : steps) {
    s.Do();
    EXPECT_EQ(form->Panel->ShowHint(), s.Panel) << s.What;
    EXPECT_EQ(form->Inner->ShowHint(), s.Inner) << s.What;
    EXPECT_EQ(form->Inner->ParentShowHint(), s.InnerParentShowHint) << s.What;
  }
}

TEST_F(HintTest, TheHintShowsAfterHintPauseAndHidesAfterHintHidePause) {
  Application->HintPause = 150;
  Application->HintHidePause = 200;
  form->Inner->SetShowHint(true);
  auto start = std::chrono::steady_clock::now();  // before the pause can start
  MoveOver(form->Inner);
  WaitForHint(true, 5000);
  ASSERT_TRUE(HintShowing());
  EXPECT_GE(MsSince(start), 150);
  THintWindow* hint = Application->HintWindow();
  EXPECT_EQ(hint->Caption(), "Starts the waves");
  // It lies below the mouse, and its size is the text's with a small margin.
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_GT(hint->Top(), cursor.y);
  TRect expected = hint->CalcHintRect(300, "Starts the waves");
  OffsetRect(&expected, hint->Left(), hint->Top());
  EXPECT_EQ(hint->BoundsRect(), expected);
  // The hide pause starts as the hint shows: both pauses lie between the move and the hiding.
  WaitForHint(false, 5000);
  EXPECT_FALSE(HintShowing());
  EXPECT_GE(MsSince(start), 150 + 200);
}

TEST_F(HintTest, TheHintWindowDrawsItsTextOnTheHintColour) {
  THintWindow hint(nullptr);
  TRect r = hint.CalcHintRect(300, "Hint text");
  OffsetRect(&r, 10, 10);
  hint.ActivateHint(r, "Hint text");
  Application->ProcessMessages();
  HDC dc = GetDC(hint.Handle());
  int text = 0, background = 0, other = 0;
  for (int y = 0; y < hint.ClientHeight(); ++y)
    for (int x = 0; x < hint.ClientWidth(); ++x) {
      COLORREF c = GetPixel(dc, x, y);
      (c == GetSysColor(COLOR_INFOTEXT) ? text : c == GetSysColor(COLOR_INFOBK) ? background : other)++;
    }
  ReleaseDC(hint.Handle(), dc);
  EXPECT_GT(text, 20);  // nine letters' worth of strokes
  EXPECT_GT(background, text);
  // A longer text needs a wider window.
  EXPECT_GT(hint.CalcHintRect(300, "Hint text, longer").right, r.right - r.left);
  EXPECT_EQ(hint.CalcHintRect(40, "Hint text, longer").right, 40);
}

TEST_F(HintTest, AHintBreaksItsLinesAndShowsThemAll) {
  // A line of text is h pixels high: the one-line window is h + 4 high (2 above, 2 below). The
  // two lines of a text with a CR are 2h + 4 high, as wide as the wider line; a line longer than
  // the most the window may take is broken at words into more lines.
  THintWindow hint(nullptr);
  const int32_t h = hint.CalcHintRect(300, "Study the waves").bottom - 4;
  ASSERT_GT(h, 0);
  const struct {
    const char* Text;
    const char* WiderLine;
    int32_t Lines;
  } cases[] = {
      {"Study the cross-section\rfrom the sources", "Study the cross-section", 2},
      {"One\nTwo, the wider\r\nThree", "Two, the wider", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TRect r = hint.CalcHintRect(300, c.Text);
    EXPECT_EQ(r.bottom, c.Lines * h + 4);
    EXPECT_EQ(r.right, hint.CalcHintRect(300, c.WiderLine).right);
  }
  const std::string longLine = "a hint far longer than the hundred pixels it may take";
  const TRect narrow = hint.CalcHintRect(100, longLine);
  EXPECT_EQ(narrow.right, 100);
  EXPECT_GE(narrow.bottom, 3 * h + 4);

  // Shown, the window's client area (inside a 1-pixel border) has the second line's ink in its
  // rows 2 + h to 2 + 2h.
  TRect shown = hint.CalcHintRect(300, cases[0].Text);
  OffsetRect(&shown, 10, 10);
  hint.ActivateHint(shown, cases[0].Text);
  Application->ProcessMessages();
  HDC dc = GetDC(hint.Handle());
  int secondLineInk = 0;
  for (int y = 2 + h; y < 2 + 2 * h; ++y)
    for (int x = 0; x < hint.ClientWidth(); ++x) secondLineInk += GetPixel(dc, x, y) == GetSysColor(COLOR_INFOTEXT);
  ReleaseDC(hint.Handle(), dc);
  EXPECT_GT(secondLineInk, 20);
  // Shown again with a shorter text, the same window takes the smaller size.
  TRect shorter = hint.CalcHintRect(300, "Study");
  OffsetRect(&shorter, 10, 10);
  hint.ActivateHint(shorter, "Study");
  EXPECT_EQ(hint.BoundsRect(), shorter);

  // A window just wide enough for its line shows it on that one line: the last word's ink lies
  // in the right quarter of the text, which runs from x = 4 and is 8 pixels narrower than the window.
  THintWindow exactHint(nullptr);
  const std::string exact = "waves and sources";
  const TRect fit = exactHint.CalcHintRect(300, exact);
  ASSERT_EQ(exactHint.CalcHintRect(fit.right, exact), fit);
  TRect placed = fit;
  OffsetRect(&placed, 10, 10);
  exactHint.ActivateHint(placed, exact);
  Application->ProcessMessages();
  dc = GetDC(exactHint.Handle());
  const int textWidth = fit.right - 8;
  int lastWordInk = 0;
  for (int y = 2; y < 2 + h; ++y)
    for (int x = 4 + textWidth * 3 / 4; x < 4 + textWidth; ++x)
      lastWordInk += GetPixel(dc, x, y) == GetSysColor(COLOR_INFOTEXT);
  ReleaseDC(exactHint.Handle(), dc);
  EXPECT_GT(lastWordInk, 10);
}

TEST_F(HintTest, NoHintWithoutShowHintOrText) {
  Application->HintPause = 20;
  struct Case {
    const char* What;
    TControl* Over;
    bool ApplicationShowHint;
  };
  form->Inner->SetShowHint(true);
  form->Plain->SetShowHint(true);  // but it has no text
  const Case cases[] = {
      {"no text", form->Plain, true},
      {"application hints off", form->Inner, false},
  };
  for (const Case& c : cases) {
    Application->ShowHint = c.ApplicationShowHint;
    MoveOver(c.Over);
    WaitForHint(true, 150);
    EXPECT_FALSE(HintShowing()) << c.What;
    MoveOver(form);
  }
}

TEST_F(HintTest, AControlFreedDuringThePauseShowsNoHint) {
  Application->HintPause = 30;
  form->Inner->SetShowHint(true);
  MoveOver(form->Inner);
  delete form->Inner;
  WaitForHint(true, 150);
  EXPECT_FALSE(HintShowing());
}

namespace {

// What a message box showed while it was up: its caption, its text and its buttons.
struct TBoxSeen {
  std::string Caption, Text;
  int Buttons = 0;
};

}  // namespace

TEST_F(FormsTest, AnExceptionInAHandlerShowsAMessageBoxUnlessHandledOrAborted) {
  Application->SetTitle("Tarvolin");
  auto* form = TCustomForm::Create<TDialogForm>(Application);
  form->OkButton->SetModalResult(mrNone);
  form->Show();
  form->OkButton->SetFocus();
  Application->ProcessMessages();
  // While a box is up, the timer reads it and answers it with Enter.
  std::vector<TBoxSeen> boxes;
  TTimer reader(nullptr);
  reader.SetInterval(10);
  reader.OnTimer = [&](TObject*) {
    HWND box = GetActiveWindow();
    if (!box || box == form->Handle()) return;
    TBoxSeen seen{GetWindowText(box), "", 0};
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      GetClassName(c) == "STATIC" ? void(seen.Text = GetWindowText(c))
                                  : void(seen.Buttons += GetClassName(c) == "BUTTON");
    boxes.push_back(seen);
    Press(VK_RETURN, '\r');
  };
  struct Case {
    const char* What;
    std::function<void()> Throw;
    bool OwnHandler;
    size_t Boxes;
  };
  const Case cases[] = {
      {"a plain exception", [] { throw EConvertError("'abc' is not a valid number"); }, false, 1},
      {"an abort is silent", [] { throw EAbort("stopped"); }, false, 0},
      {"OnException takes it", [] { throw EConvertError("caught"); }, true, 0},
  };
  std::vector<std::string> handled;
  for (const Case& c : cases) {
    boxes.clear();
    form->OkButton->OnClick = [&c](TObject*) { c.Throw(); };
    Application->OnException = nullptr;
    if (c.OwnHandler)
      Application->OnException = [&](TObject*, const std::exception& e) { handled.push_back(e.what()); };
    reader.SetEnabled(true);
    Press(VK_SPACE, ' ');
    auto start = std::chrono::steady_clock::now();
    while (boxes.size() < c.Boxes && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Application->ProcessMessages();
    reader.SetEnabled(false);
    ASSERT_EQ(boxes.size(), c.Boxes) << c.What;
    if (boxes.empty()) continue;
    // The title, the text as it was raised, one button; the form is usable again.
    EXPECT_EQ(boxes[0].Caption, "Tarvolin");
    EXPECT_EQ(boxes[0].Text, "'abc' is not a valid number");
    EXPECT_EQ(boxes[0].Buttons, 1);
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  }
  EXPECT_EQ(handled, std::vector<std::string>{"caught"});
  Application->OnException = nullptr;
}

// A shown form whose frame changes gets a new window that shows as the old one did; a hidden
// form stays hidden.
TEST_F(FormsTest, ARecreatedFormKeepsShowing) {
  for (bool shown : {true, false}) {
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    if (shown) form->Show();
    form->HandleNeeded();
    HWND before = form->Handle();
    form->SetBorderStyle(bsDialog);
    EXPECT_NE(form->Handle(), before);
    EXPECT_EQ(IsWindowVisible(form->Handle()) != FALSE, shown);
    delete form;
  }
}
