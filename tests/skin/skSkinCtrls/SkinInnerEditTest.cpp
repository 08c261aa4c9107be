// The inner edit of every skinned text control: its context menu opened through the skinned menu
// engine of the form's skin component, its own ReadOnly, Enter and Escape as dialog keys and its
// transparent mode. The form holds the reference skin; the menu's rows are plain.
#include <string>
#include <vector>

#include "platform/classlib/Clipbrd.h"
#include "skin/skSkinMenus.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinInnerEditTest : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    RegisterSkinMenuClasses();
    Edit = new TskCustomEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(20, 30, 100, 24);
    Edit->SetText("hello");
  }
  void TearDown() override {
    if (SkinForm->MenuEngine()->Visible()) SkinForm->MenuEngine()->CloseAll();
    SkinForm->MenuEngine()->FlushClosedWindows();
    SkinControlTest::TearDown();
  }
  TskSkinMenu* Engine() { return SkinForm->MenuEngine(); }
  void Select(int32_t start, int32_t length) {
    Edit->SetSelStart(start);
    Edit->SetSelLength(length);
  }
  // A request from the keyboard: no position.
  void AskFromKeyboard() { SendMessage(Edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Edit->Handle()), -1); }
  // The enabled marks of the rows Cut, Copy, Paste, Delete and Select All as "10110".
  std::string Enabled() {
    std::string marks;
    for (int row : {2, 3, 4, 5, 7}) marks += Edit->ContextMenu()->Items()->Items(row)->Enabled() ? '1' : '0';
    return marks;
  }
  void ClickRow(int32_t row) {
    ClickPopupRow(Engine()->Level(0), row);
    Clock.Run(10);
  }

  TTestClock Clock;
  TskCustomEdit* Edit = nullptr;
};

// Records the clicks of the dialog's buttons and the keys the edit's handler hears.
struct TDialogLog {
  std::vector<std::string> Lines;
  void Default(TObject*) { Lines.push_back("default"); }
  void Cancel(TObject*) { Lines.push_back("cancel"); }
  void Key(TObject*, char& key) {
    Lines.push_back("key " + std::to_string(static_cast<int>(key)));
    key = 'x';  // ignored: the edit's copy
  }
};

}  // namespace

// A keyboard request (-1, -1) opens the eight rows at the edit's centre: the client origin
// (form client + (20, 30)) plus (100 div 2, 24 div 2) = + (50, 12).
TEST_F(SkinInnerEditTest, AKeyboardRequestOpensTheEightRowsAtTheEditsCentre) {
  AskFromKeyboard();
  ASSERT_NE(Edit->ContextMenu(), nullptr);
  const TPoint origin = Edit->ClientToScreen({0, 0});
  EXPECT_EQ(Edit->ContextMenu()->PopupPoint(), (TPoint{origin.x + 50, origin.y + 12}));
  ASSERT_EQ(Engine()->LevelCount(), 1);
  EXPECT_EQ(Engine()->Level(0)->Rows.size(), 8u);
  std::vector<std::string> captions;
  for (int32_t i = 0; i < Edit->ContextMenu()->Items()->Count(); ++i)
    captions.push_back(Edit->ContextMenu()->Items()->Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
}

// The menu key and Shift+F10 ask from the keyboard: the menu opens at the edit's centre.
TEST_F(SkinInnerEditTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheCentre) {
  Edit->SetFocus();
  Application->ProcessMessages();
  const TPoint origin = Edit->ClientToScreen({0, 0});
  for (bool shiftF10 : {false, true}) {
    if (shiftF10)
      control_test::Chord({VK_SHIFT}, VK_F10);
    else
      control_test::Press(VK_APPS);
    ASSERT_NE(Edit->ContextMenu(), nullptr) << shiftF10;
    EXPECT_EQ(Edit->ContextMenu()->PopupPoint(), (TPoint{origin.x + 50, origin.y + 12})) << shiftF10;
    Engine()->CloseAll();
    Application->ProcessMessages();
    SendMessage(Edit->Handle(), SKM_MENUCOMMANDDONE, 0, 0);
    EXPECT_EQ(Edit->ContextMenu(), nullptr);
  }
}

// A click of the right button asks for the menu at the clicked point.
TEST_F(SkinInnerEditTest, ARightClickOpensTheMenuWhereItWasClicked) {
  const POINT p = ScreenPoint(Edit, 7, 5);
  DeliverMouseInput(p, TMouseInput::Move);
  DeliverMouseInput(p, TMouseInput::Down, VK_RBUTTON);
  DeliverMouseInput(p, TMouseInput::Up, VK_RBUTTON);
  Application->ProcessMessages();
  ASSERT_NE(Edit->ContextMenu(), nullptr);
  EXPECT_EQ(Edit->ContextMenu()->PopupPoint(), (TPoint{p.x, p.y}));
}

// Which rows are enabled, by selection, ReadOnly and clipboard ("hello" in the edit):
// Cut and Delete need a selection and no ReadOnly, Copy a selection, Paste clipboard text and no
// ReadOnly, Select All a text not already wholly selected.
TEST_F(SkinInnerEditTest, TheRowsAreEnabledBySelectionReadOnlyAndClipboard) {
  struct Case {
    const char* Text;
    bool ReadOnly;
    int32_t Start, Length;
    const char* Clipboard;
    const char* Enabled;  // Cut Copy Paste Delete SelectAll
  };
  const Case cases[] = {
      {"hello", false, 1, 2, "x", "11111"}, {"hello", true, 1, 2, "x", "01001"}, {"hello", false, 0, 5, "", "11010"},
      {"hello", false, 2, 0, "x", "00101"}, {"", false, 0, 0, "x", "00100"},     {"hello", true, 0, 0, "", "00001"},
  };
  for (const Case& c : cases) {
    Edit->SetText(c.Text);
    Edit->SetReadOnly(c.ReadOnly);
    Select(c.Start, c.Length);
    Clipboard()->SetAsText(c.Clipboard);
    AskFromKeyboard();
    ASSERT_NE(Edit->ContextMenu(), nullptr);
    EXPECT_EQ(Enabled(), c.Enabled) << c.Text << " " << c.ReadOnly << " " << c.Start << "+" << c.Length;
    Engine()->CloseAll();
    Application->ProcessMessages();
  }
}

// A chosen row's command runs on the edit; once it is done the menu is freed.
TEST_F(SkinInnerEditTest, AChosenRowRunsOnTheEditAndTheMenuIsFreedAfterwards) {
  Select(1, 0);
  AskFromKeyboard();
  ASSERT_NE(Edit->ContextMenu(), nullptr);
  ClickRow(7);  // Select All
  EXPECT_EQ(Edit->SelStart(), 0);
  EXPECT_EQ(Edit->SelLength(), 5);
  EXPECT_EQ(Edit->ContextMenu(), nullptr);
  EXPECT_EQ(Engine()->LevelCount(), 0);
}

// ReadOnly refuses typing, Delete, cut, paste, clear and undo (Undo stays enabled while the edit
// can undo, and changes nothing); selecting and copying still work.
TEST_F(SkinInnerEditTest, AReadOnlyEditRefusesEditingButNotSelectingOrCopying) {
  Select(5, 0);
  SendMessage(Edit->Handle(), WM_CHAR, '!', 0);
  ASSERT_EQ(Edit->Text(), "hello!");
  Edit->SetReadOnly(true);
  Select(0, 2);
  Clipboard()->SetAsText("zz");
  SendMessage(Edit->Handle(), WM_CHAR, 'q', 0);
  SendMessage(Edit->Handle(), WM_KEYDOWN, VK_DELETE, 0);
  for (UINT msg : {WM_CUT, WM_PASTE, WM_CLEAR, WM_UNDO}) SendMessage(Edit->Handle(), msg, 0, 0);
  EXPECT_EQ(Edit->Text(), "hello!");
  EXPECT_EQ(Clipboard()->AsText(), "zz");
  SendMessage(Edit->Handle(), WM_COPY, 0, 0);
  EXPECT_EQ(Clipboard()->AsText(), "he");
  AskFromKeyboard();
  ASSERT_NE(Edit->ContextMenu(), nullptr);
  EXPECT_TRUE(Edit->ContextMenu()->Items()->Items(0)->Enabled());
  ClickRow(0);  // Undo
  EXPECT_EQ(Edit->Text(), "hello!");
}

// Enter and Escape go to the form as dialog keys, clicking its default or cancel button; the
// edit's handler hears a copy; the text gets no line break.
TEST_F(SkinInnerEditTest, EnterAndEscapeAreTheDialogsKeys) {
  TDialogLog log;
  auto* ok = new TButton(Form);
  ok->SetParent(Form);
  ok->SetBounds(20, 100, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent::Bind<&TDialogLog::Default>(&log);
  auto* cancel = new TButton(Form);
  cancel->SetParent(Form);
  cancel->SetBounds(120, 100, 75, 25);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent::Bind<&TDialogLog::Cancel>(&log);
  Edit->OnKeyPress = TKeyPressEvent::Bind<&TDialogLog::Key>(&log);
  Edit->SetFocus();
  Application->ProcessMessages();
  SendMessage(Edit->Handle(), WM_CHAR, 13, 0);
  SendMessage(Edit->Handle(), WM_CHAR, 27, 0);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"key 13", "default", "key 27", "cancel"}));
  log.Lines.clear();
  control_test::Press(VK_RETURN, '\r');
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"default"}));
  EXPECT_EQ(Edit->Text(), "hello");
}

// The Escape that closes the edit's menu is the menu's: the dialog's Cancel button hears nothing
// of it, and the next Escape, with the menu gone, cancels as always.
TEST_F(SkinInnerEditTest, TheEscapeThatClosesTheMenuDoesNotCancelTheDialog) {
  Edit->SetFocus();
  Application->ProcessMessages();
  // The class library's cancel button and the skinned one.
  for (bool skinned : {false, true}) {
    TDialogLog log;
    TControl* cancel = nullptr;
    if (skinned) {
      auto* button = new TskSkinButton(Form);
      button->Cancel = true;
      button->OnClick = TNotifyEvent::Bind<&TDialogLog::Cancel>(&log);
      cancel = button;
    } else {
      auto* button = new TButton(Form);
      button->SetCancel(true);
      button->OnClick = TNotifyEvent::Bind<&TDialogLog::Cancel>(&log);
      cancel = button;
    }
    cancel->SetParent(Form);
    cancel->SetBounds(120, 100, 75, 25);
    control_test::Press(VK_APPS);
    ASSERT_EQ(Engine()->LevelCount(), 1) << skinned;
    control_test::Press(VK_ESCAPE, 27);
    EXPECT_EQ(Engine()->LevelCount(), 0) << skinned;
    EXPECT_EQ(log.Lines, std::vector<std::string>{}) << skinned;
    control_test::Press(VK_ESCAPE, 27);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"cancel"})) << skinned;
    delete cancel;
  }
}

// The program's own PopupMenu replaces the skinned one: a right click opens it and builds none.
TEST_F(SkinInnerEditTest, TheProgramsPopupMenuComesInsteadOfTheEditsOwn) {
  auto* own = new TskSkinPopupMenu(Form);
  auto* item = new TMenuItem(own);
  item->SetCaption("Own");
  own->Items()->Add(item);
  Edit->SetPopupMenu(own);
  const POINT p = ScreenPoint(Edit, 7, 5);
  DeliverMouseInput(p, TMouseInput::Down, VK_RBUTTON);
  DeliverMouseInput(p, TMouseInput::Up, VK_RBUTTON);
  Application->ProcessMessages();
  AskFromKeyboard();
  EXPECT_EQ(Edit->ContextMenu(), nullptr);
  ASSERT_EQ(Engine()->LevelCount(), 1);
  EXPECT_EQ(Engine()->Level(0)->Rows[0]->MenuItem, item);
}

// In transparent mode the window is WS_EX_TRANSPARENT and a change has the form repaint the
// area under the edit's client: (20, 30) to (120, 54) of the form.
TEST_F(SkinInnerEditTest, ATransparentEditHasTheAreaBeneathRepaintedAtAChange) {
  EXPECT_EQ(GetWindowLong(Edit->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  Edit->SetTransparentMode(true);
  EXPECT_NE(GetWindowLong(Edit->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  UpdateWindow(Form->Handle());
  Edit->SetText("changed");
  RECT r{};
  ASSERT_TRUE(GetUpdateRect(Form->Handle(), &r, FALSE));
  EXPECT_EQ((TRect{r.left, r.top, r.right, r.bottom}), (TRect{20, 30, 120, 54}));
}
