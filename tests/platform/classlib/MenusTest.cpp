// Plain menus: the bar and its cascading lists driven by keyboard and mouse, popup menus, and
// what the lists draw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/UserInput.h"

namespace {

void Press(int key, uint32_t character = 0) {
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
}

void AltWith(int key, uint32_t character) {
  DeliverKeyInput(VK_MENU, true);
  Press(key, character);
  DeliverKeyInput(VK_MENU, false);
}

void Click(TPoint screen) {
  DeliverMouseInput(screen, TMouseInput::Move);
  DeliverMouseInput(screen, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(screen, TMouseInput::Up, VK_LBUTTON);
}

// File: New, -, Export (Picture, Data), Exit; Edit: Copy; Help: About; and a button marked B.
class TMenuForm : public TForm {
 public:
  CLASS_INFO(TMenuForm, TForm)
  explicit TMenuForm(TComponent* owner) : TForm(owner) {
    SetBounds(40, 40, 400, 300);
    auto* menu = new TMainMenu(this);
    TMenuItem* file = Item(menu->Items(), "&File");
    Item(file, "&New");
    Item(file, "-");
    TMenuItem* exportItem = Item(file, "&Export");
    Item(exportItem, "&Picture");
    Item(exportItem, "&Data");
    Item(file, "E&xit");
    Item(Item(menu->Items(), "&Edit"), "&Copy");
    Item(Item(menu->Items(), "&Help"), "&About");
    SetMenu(menu);
    Button = new TButton(this);
    Button->SetParent(this);
    Button->SetBounds(10, 100, 75, 25);
    Button->SetCaption("&Button");
    Button->OnClick = [this](TObject*) { Log.push_back("Button"); };
  }
  TMenuItem* Item(TMenuItem* parent, const char* caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    item->OnClick = [this, item](TObject*) { Log.push_back(StripHotkey(item->Caption())); };
    parent->Add(item);
    return item;
  }
  TButton* Button;
  std::vector<std::string> Log;
};

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    form = TCustomForm::Create<TMenuForm>(Application);
    form->Show();
    Application->ProcessMessages();
    bar = form->MenuBar();
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    CloseMenus();
    FinalizeForms();
  }

  // "closed", or the highlighted bar item followed by the selected item of each open list.
  std::string State() const {
    if (!bar->InMenuMode()) return "closed";
    std::string s = StripHotkey(form->Menu()->Items()->Items(bar->SelectedIndex())->Caption());
    for (TMenuWindow* w = bar->DropDown(); w; w = w->SubMenu())
      s += ">" + (w->Selected() ? StripHotkey(w->Selected()->Caption()) : std::string("?"));
    return s;
  }

  TMenuForm* form = nullptr;
  TMenuBar* bar = nullptr;
};

TEST_F(MenusTest, TheKeyboardWalksTheBarAndTheCascade) {
  struct Step {
    int Key;
    const char* Expected;
  };
  const Step steps[] = {
      {VK_F10, "File"},
      {VK_RIGHT, "Edit"},
      {VK_LEFT, "File"},
      {VK_LEFT, "Help"},  // round the end
      {VK_RIGHT, "File"},
      {VK_DOWN, "File>New"},
      {VK_DOWN, "File>Export"},  // the separator is passed over
      {VK_RIGHT, "File>Export>Picture"},
      {VK_DOWN, "File>Export>Data"},
      {VK_DOWN, "File>Export>Picture"},
      {VK_LEFT, "File>Export"},
      {VK_UP, "File>New"},
      {VK_UP, "File>Exit"},
      {VK_RIGHT, "Edit>Copy"},  // an item without a list moves on along the bar
      {VK_LEFT, "File>New"},
      {VK_ESCAPE, "File"},
      {VK_ESCAPE, "closed"},
      {VK_F10, "File"},
      {VK_F10, "closed"},
  };
  for (const Step& step : steps) {
    Press(step.Key);
    Application->ProcessMessages();
    EXPECT_EQ(State(), step.Expected) << "after key " << step.Key;
  }
  EXPECT_TRUE(form->Log.empty());
}

TEST_F(MenusTest, EnterAndMarkedLettersChooseAndCloseEverything) {
  struct Key {
    int Code;
    uint32_t Char;
  };
  constexpr Key F10{VK_F10, 0}, Down{VK_DOWN, 0}, Up{VK_UP, 0}, Right{VK_RIGHT, 0}, Enter{VK_RETURN, '\r'};
  struct Case {
    std::vector<Key> Keys;
    const char* Chosen;
  };
  const Case cases[] = {
      {{F10, Down, Down, Right, Enter}, "Picture"},
      {{F10, Down, Up, Enter}, "Exit"},
      {{F10, Right, Enter, Enter}, "Copy"},
      {{F10, Enter, {'E', 'e'}, {'D', 'd'}}, "Data"},  // E opens Export, D chooses in its list
      {{F10, {'H', 'h'}, Enter}, "About"},             // H opens Help with About selected
  };
  for (const Case& c : cases) {
    form->Log.clear();
    for (Key key : c.Keys) Press(key.Code, key.Char);
    Application->ProcessMessages();
    EXPECT_EQ(form->Log, std::vector<std::string>{c.Chosen});
    EXPECT_EQ(State(), "closed") << c.Chosen;
  }
}

TEST_F(MenusTest, AltAloneEntersTheBarAndAltWithALetterOpensOrClicks) {
  DeliverKeyInput(VK_MENU, true);
  DeliverKeyInput(VK_MENU, false);
  Application->ProcessMessages();
  EXPECT_EQ(State(), "File");
  DeliverKeyInput(VK_MENU, true);
  DeliverKeyInput(VK_MENU, false);
  Application->ProcessMessages();
  EXPECT_EQ(State(), "closed");

  AltWith('E', 'e');  // the released Alt keeps the list open
  Application->ProcessMessages();
  EXPECT_EQ(State(), "Edit>Copy");
  Press('C', 'c');
  Application->ProcessMessages();
  EXPECT_EQ(form->Log, std::vector<std::string>{"Copy"});

  // A letter that a button marks clicks it and leaves the menu alone.
  form->Button->SetFocus();
  AltWith('B', 'b');
  Application->ProcessMessages();
  EXPECT_EQ(form->Log, (std::vector<std::string>{"Copy", "Button"}));
  EXPECT_EQ(State(), "closed");
  // A letter nobody marks does nothing.
  AltWith('Q', 'q');
  Application->ProcessMessages();
  EXPECT_EQ(State(), "closed");
}

TEST_F(MenusTest, TheMouseOpensListsAndCascadesBesideTheirRow) {
  TRect file = bar->ItemRect(0);
  Click(bar->ClientToScreen({file.left + 4, file.top + 4}));
  Application->ProcessMessages();
  TMenuWindow* list = bar->DropDown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Selected(), nullptr);  // nothing selected until the mouse points
  // The list hangs below its bar item.
  EXPECT_EQ(list->Left(), bar->ClientToScreen({file.left, 0}).x);
  EXPECT_EQ(list->Top(), bar->ClientToScreen({0, file.bottom}).y);

  TMenuItem* exportItem = form->Menu()->Items()->Items(0)->Items(2);
  TRect row = list->ItemRect(exportItem);
  DeliverMouseInput(list->ClientToScreen({20, row.top + 4}), TMouseInput::Move);
  Application->ProcessMessages();
  TMenuWindow* sub = list->SubMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Items(), exportItem);
  // The cascade opens at the list's right edge with its first row level with the item's row.
  EXPECT_EQ(sub->Left(), list->Left() + list->Width());
  TMenuItem* picture = exportItem->Items(0);
  EXPECT_EQ(sub->ClientToScreen({0, sub->ItemRect(picture).top}).y, list->ClientToScreen({0, row.top}).y);

  Click(sub->ClientToScreen({20, sub->ItemRect(picture).top + 4}));
  Application->ProcessMessages();
  EXPECT_EQ(form->Log, std::vector<std::string>{"Picture"});
  EXPECT_EQ(State(), "closed");
  EXPECT_FALSE(IsWindowVisible(list->Handle()));
  EXPECT_FALSE(IsWindowVisible(sub->Handle()));

  // A click elsewhere closes an open list and reaches what it fell on.
  Click(bar->ClientToScreen({file.left + 4, file.top + 4}));
  Application->ProcessMessages();
  ASSERT_NE(bar->DropDown(), nullptr);
  Click(form->Button->ClientToScreen({10, 10}));
  Application->ProcessMessages();
  EXPECT_EQ(State(), "closed");
  EXPECT_EQ(form->Log, (std::vector<std::string>{"Picture", "Button"}));
}

TEST_F(MenusTest, TheSelectedRowIsHighlightedAndItemsWithAListShowAnArrow) {
  Press(VK_F10);
  Press(VK_DOWN);
  Application->ProcessMessages();
  TMenuWindow* list = bar->DropDown();
  ASSERT_NE(list, nullptr);
  TMenuItem* file = form->Menu()->Items()->Items(0);
  auto pixel = [&](TMenuItem* item, int x) {
    TRect r = list->ItemRect(item);
    HDC dc = GetDC(list->Handle());
    COLORREF c = GetPixel(dc, x, (r.top + r.bottom) / 2);
    ReleaseDC(list->Handle(), dc);
    return c;
  };
  EXPECT_EQ(pixel(file->Items(0), 3), GetSysColor(COLOR_HIGHLIGHT));  // New, selected
  EXPECT_EQ(pixel(file->Items(3), 3), GetSysColor(COLOR_MENU));       // Exit
  auto darkAtRight = [&](TMenuItem* item) {
    int count = 0;
    for (int x = list->ClientWidth() - 16; x < list->ClientWidth(); ++x)
      count += pixel(item, x) == GetSysColor(COLOR_MENUTEXT);
    return count;
  };
  EXPECT_GT(darkAtRight(file->Items(2)), 0);  // Export has a list
  EXPECT_EQ(darkAtRight(file->Items(3)), 0);
}

// Items find the menu that holds their images, however deep they lie.
TEST_F(MenusTest, EveryItemFindsItsMenu) {
  TMainMenu* menu = form->Menu();
  TMenuItem* file = menu->Items()->Items(0);
  EXPECT_EQ(menu->Items()->GetParentMenu(), menu);
  EXPECT_EQ(file->GetParentMenu(), menu);
  EXPECT_EQ(file->Items(2)->Items(1)->GetParentMenu(), menu);
  TPopupMenu popup(nullptr);
  auto* loose = new TMenuItem(nullptr);
  EXPECT_EQ(loose->GetParentMenu(), nullptr);
  popup.Items()->Add(loose);
  EXPECT_EQ(loose->GetParentMenu(), &popup);
}

TEST_F(MenusTest, APopupMenuTakesTheKeyboardUntilItCloses) {
  auto* popup = new TPopupMenu(form);
  TMenuItem* zoom = form->Item(popup->Items(), "&Zoom");
  form->Item(zoom, "&In");
  form->Item(zoom, "&Out");
  form->Item(popup->Items(), "&Reset");
  TPoint at = form->ClientToScreen({50, 50});
  popup->Popup(at.x, at.y);
  Application->ProcessMessages();
  TMenuWindow* window = popup->PopupWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Left(), at.x);
  EXPECT_EQ(window->Top(), at.y);
  for (int key : {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}) Press(key);
  Application->ProcessMessages();
  EXPECT_EQ(form->Log, std::vector<std::string>{"Out"});
  EXPECT_FALSE(IsWindowVisible(window->Handle()));

  // Esc closes it, and keys then reach the form again.
  popup->Popup(at.x, at.y);
  Press(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(window->Handle()));
  Press(VK_F10);
  Application->ProcessMessages();
  EXPECT_EQ(State(), "File");
}

TEST_F(MenusTest, FreeingAnItemOfAnOpenListClosesTheMenu) {
  struct Case {
    const char* What;
    std::vector<int> Keys;
    std::function<TMenuItem*()> Victim;
  };
  TMenuItem* file = form->Menu()->Items()->Items(0);
  const std::vector<int> toPicture{VK_F10, VK_DOWN, VK_DOWN, VK_RIGHT};
  const Case cases[] = {
      {"an item of the list", toPicture, [file] { return file->Items(3); }},             // Exit
      {"the item whose cascade is open", toPicture, [file] { return file->Items(2); }},  // Export
      {"the bar item whose list is open", {VK_F10, VK_DOWN}, [file] { return file; }},
  };
  for (const Case& c : cases) {
    for (int key : c.Keys) Press(key);
    Application->ProcessMessages();
    ASSERT_NE(bar->DropDown(), nullptr) << c.What;
    delete c.Victim();
    Application->ProcessMessages();  // paints whatever is still shown
    EXPECT_EQ(State(), "closed") << c.What;
  }
}

// A main menu whose top item Simulation carries Alt+F4 itself over an Exit item whose action has
// Alt+F4 too. An item that only opens its list runs nothing: it leaves its key to the items below
// it, and when none has it the menu takes nothing (so the form's actions may). A list item with a
// click of its own, and a leaf, still take their keys.
//   Simulation  Alt+F4, no click   > New Ctrl+N, Exit (action, Alt+F4)
//   Tools       Ctrl+T, a click    > Zoom Ctrl+T
//   View        Ctrl+Q, no click   > Grid
//   Mark        Ctrl+M, no click, no list
TEST_F(MenusTest, AListItemThatRunsNothingLeavesItsShortcutToWhatRuns) {
  auto* actions = new TActionList(form);
  auto* exitAction = new TAction(form);
  exitAction->SetActionList(actions);
  exitAction->SetShortCut(ShortCut(VK_F4, ssAlt));
  exitAction->OnExecute = [this](TObject*) { form->Log.push_back("Exit action"); };
  auto* menu = new TMainMenu(form);
  const auto item = [&](TMenuItem* parent, const char* caption, TShortCut key, bool clicks) {
    TMenuItem* i = form->Item(parent, caption);
    i->SetShortCut(key);
    if (!clicks) i->OnClick = nullptr;
    return i;
  };
  TMenuItem* simulation = item(menu->Items(), "Simulation", ShortCut(VK_F4, ssAlt), false);
  item(simulation, "New", ShortCut('N', ssCtrl), true);
  auto* exit = new TMenuItem(form);
  exit->SetAction(exitAction);
  simulation->Add(exit);
  item(item(menu->Items(), "Tools", ShortCut('T', ssCtrl), true), "Zoom", ShortCut('T', ssCtrl), true);
  item(item(menu->Items(), "View", ShortCut('Q', ssCtrl), false), "Grid", 0, true);
  item(menu->Items(), "Mark", ShortCut('M', ssCtrl), false);
  struct Case {
    TShortCut Key;
    bool Taken;
    std::vector<std::string> Log;
  } cases[] = {
      {ShortCut(VK_F4, ssAlt), true, {"Exit action"}},
      {ShortCut('T', ssCtrl), true, {"Tools"}},
      {ShortCut('Q', ssCtrl), false, {}},
      {ShortCut('M', ssCtrl), true, {}},
  };
  for (const Case& c : cases) {
    form->Log.clear();
    EXPECT_EQ(menu->IsShortCut(c.Key), c.Taken) << ShortCutToText(c.Key);
    EXPECT_EQ(form->Log, c.Log) << ShortCutToText(c.Key);
  }
}

// A modal form whose OK button (the default, so Return presses it) closes it, optionally after
// hiding it and opening a second such form in its place, as a dialog that hands over to a maker.
TForm* ModalForm(bool handsOver) {
  auto* form = new TForm(Application);
  form->SetBounds(100, 100, 200, 100);
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->SetBounds(10, 10, 75, 25);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  if (handsOver)
    ok->OnClick = [form](TObject*) {
      form->Hide();
      std::unique_ptr<TForm> next(ModalForm(false));
      Press(VK_RETURN, '\r');
      next->ShowModal();
    };
  return form;
}

TEST_F(MenusTest, AfterAModalCommandTheMenuAnswersTheFirstClickAndKey) {
  TMenuItem* about = form->Menu()->Items()->Items(2)->Items(0);
  for (bool handsOver : {false, true}) {
    SCOPED_TRACE(handsOver ? "a modal form handing over to another" : "a modal form");
    about->OnClick = [handsOver](TObject*) {
      std::unique_ptr<TForm> dialog(ModalForm(handsOver));
      Press(VK_RETURN, '\r');
      dialog->ShowModal();
    };
    TRect help = bar->ItemRect(2);
    Click(bar->ClientToScreen({help.left + 4, help.top + 4}));
    Application->ProcessMessages();
    ASSERT_NE(bar->DropDown(), nullptr);
    Click(bar->DropDown()->ClientToScreen({20, bar->DropDown()->ItemRect(about).top + 4}));
    Application->ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), form->Handle());

    // The keyboard reaches the bar at once...
    Press(VK_F10);
    Application->ProcessMessages();
    EXPECT_EQ(State(), "File");
    Press(VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_EQ(State(), "closed");
    // ...and one click on a title opens its list, which the keyboard then walks.
    TRect file = bar->ItemRect(0);
    Click(bar->ClientToScreen({file.left + 4, file.top + 4}));
    Press(VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(State(), "File>New");
    CloseMenus();
  }
}

}  // namespace
