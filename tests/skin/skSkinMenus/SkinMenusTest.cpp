// The skinned menu engine, its popup windows and rows, the popup menu component and the main
// menu bar, all plain (no skin) unless a case says otherwise; timers run on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"
#include "tests/platform/classlib/MdiForms.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

// Records what reaches a control: the menu messages in order, and clicks of items.
class TRecorder : public TCustomControl {
 public:
  explicit TRecorder(TComponent* owner) : TCustomControl(owner) {}
  std::vector<std::string>* Log = nullptr;

 protected:
  void Dispatch(TMessage& m) override {
    if (m.Msg == SKM_MENUCLOSED && Log) Log->push_back("closed");
    if (m.Msg == SKM_MENUCOMMANDDONE && Log) Log->push_back("done");
    TCustomControl::Dispatch(m);
  }
};

class SkinMenusTest : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    RegisterSkinMenuClasses();
    SkinForm->SetSkinData(nullptr);
    Form->SetBounds(100, 100, 600, 400);
    Menu = new TPopupMenu(Form);
  }
  void TearDown() override {
    if (SkinForm->MenuEngine()->Visible()) SkinForm->MenuEngine()->CloseAll();
    SkinForm->MenuEngine()->FlushClosedWindows();
    SkinControlTest::TearDown();
  }
  TMenuItem* Add(TMenuItem* parent, const std::string& caption, const std::string& name = "") {
    auto* item = new TMenuItem(Form);
    item->SetCaption(caption);
    if (!name.empty()) item->SetName(name);
    parent->Add(item);
    return item;
  }
  void Click(TObject* sender) { Log.push_back("click " + static_cast<TMenuItem*>(sender)->Caption()); }
  TNotifyEvent Clicker() { return TNotifyEvent::Bind<&SkinMenusTest::Click>(this); }
  TskSkinMenu* Engine() { return SkinForm->MenuEngine(); }
  void Open(TMenuItem* root, const TRect& r = {200, 150, 200, 150}, TControl* opener = nullptr) {
    Engine()->Popup(opener, nullptr, false, root, r, 0);
  }
  // The cursor over a row of a level, then the poll.
  void Hover(int32_t level, int32_t row) {
    TskSkinPopupWindow* w = Engine()->Level(level);
    const TRect& r = w->Rows[static_cast<size_t>(row)]->ObjectRect;
    SetCursorPos(w->Left() + r.left + 5, w->Top() + r.top + 5);
    Clock.Run(60);
  }

  TTestClock Clock;
  TPopupMenu* Menu = nullptr;
  std::vector<std::string> Log;
};

TEST_F(SkinMenusTest, PopupOpensOnlyThroughASkinComponent) {
  TForm plain(nullptr);
  TComponent* holder = new TComponent(Form);
  struct Case {
    const char* what;
    TComponent* owner;
    TCustomForm* componentForm;
    bool opens;
  } cases[] = {
      {"owner without a skin component", &plain, nullptr, false},
      {"owner with a skin component", Form, nullptr, true},
      {"the component form's skin component", &plain, Form, true},
      {"the owner's owner's skin component", holder, nullptr, true},
  };
  for (const Case& c : cases) {
    auto* menu = new TskSkinPopupMenu(c.owner);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Item");
    menu->Items()->Add(item);
    menu->SetComponentForm(c.componentForm);
    int popups = 0;
    struct Counter {
      int* Count;
      void Popup(TObject*) { ++*Count; }
    } counter{&popups};
    menu->OnPopup = TNotifyEvent::Bind<&Counter::Popup>(&counter);
    const bool opened = menu->PopupForControl(&plain, {30, 40, 30, 40}, false);
    EXPECT_EQ(popups, 1) << c.what;  // fired once, also when nothing opens
    EXPECT_EQ(opened, c.opens) << c.what;
    EXPECT_EQ(Engine()->Visible(), c.opens) << c.what;
    const TPoint at = menu->PopupPoint();
    EXPECT_EQ(at.x, c.opens ? 30 : -1) << c.what;
    EXPECT_EQ(at.y, c.opens ? 40 : -1) << c.what;
    if (Engine()->Visible()) Engine()->CloseAll();
    delete menu;
  }
}

// The text width in the plain rows' font (Arial, 14 pixels).
int32_t PlainTextWidth(const std::string& text) {
  TBitmap b;
  b.SetSize(1, 1);
  b.Canvas()->Font()->SetName("Arial");
  b.Canvas()->Font()->SetHeight(14);
  RECT r{};
  DrawText(b.Canvas()->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return r.right - r.left;
}

TEST_F(SkinMenusTest, AHoveredParentOpensAfterHalfASecondAndALeafCancelsIt) {
  TMenuItem* root = Menu->Items();
  TMenuItem* leaf = Add(root, "Leaf");
  TMenuItem* parent = Add(root, "Parent");
  parent->OnClick = Clicker();
  Add(parent, "Child");
  Open(root);
  ASSERT_EQ(Engine()->LevelCount(), 1);
  // The first row is selected from the keyboard side and opens nothing.
  EXPECT_TRUE(Engine()->Level(0)->Rows[0]->KeyboardSelected);
  // The poll sees the cursor on the parent 50 ms into the hover: the delay ends at 550.
  Hover(0, 1);
  Clock.Run(430);  // 490
  EXPECT_EQ(Engine()->LevelCount(), 1);
  EXPECT_TRUE(Log.empty());
  Clock.Run(70);  // 560
  ASSERT_EQ(Engine()->LevelCount(), 2);
  EXPECT_EQ(Log, (std::vector<std::string>{"click Parent"}));  // fired when it opened
  // The submenu's first row stands level with its parent row, at the parent window's right + 1.
  TskSkinPopupWindow* top = Engine()->Level(0);
  TskSkinPopupWindow* sub = Engine()->Level(1);
  EXPECT_EQ(sub->Left(), top->Left() + top->Rows[1]->ObjectRect.right + 1);
  EXPECT_EQ(sub->Top() + sub->Rows[0]->ObjectRect.top, top->Top() + top->Rows[1]->ObjectRect.top);
  // Back to the leaf: the submenu closes; hovering the parent again and leaving within the
  // delay opens nothing.
  Hover(0, 0);
  EXPECT_EQ(Engine()->LevelCount(), 1);
  Hover(0, 1);
  Clock.Run(100);
  Hover(0, 0);
  Clock.Run(600);
  EXPECT_EQ(Engine()->LevelCount(), 1);
  EXPECT_EQ(Log.size(), 1u);
  (void)leaf;
}

TEST_F(SkinMenusTest, ALeafClickTellsTheOpenerBeforeAndAfterItsCommand) {
  auto* opener = new TRecorder(Form);
  opener->SetParent(Form);
  opener->Log = &Log;
  struct FormClose {
    std::vector<std::string>* Log;
    void Closed(TObject*) { Log->push_back("form closed"); }
  } formClose{&Log};
  SkinForm->OnSkinMenuClose = TNotifyEvent::Bind<&FormClose::Closed>(&formClose);
  Add(Menu->Items(), "First");
  Add(Menu->Items(), "Run")->OnClick = Clicker();
  SkinForm->BeginSkinMenu();
  Open(Menu->Items(), {200, 150, 200, 150}, opener);
  TskSkinPopupWindow* w = Engine()->Level(0);
  const TRect& r = w->Rows[1]->ObjectRect;
  DeliverMouseInput({w->Left() + r.left + 5, w->Top() + r.top + 5}, TMouseInput::Move);
  DeliverMouseInput({w->Left() + r.left + 5, w->Top() + r.top + 5}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({w->Left() + r.left + 5, w->Top() + r.top + 5}, TMouseInput::Up, VK_LBUTTON);
  Clock.Run(10);
  EXPECT_EQ(Log, (std::vector<std::string>{"closed", "form closed", "click Run", "done"}));
  EXPECT_EQ(Engine()->LevelCount(), 0);
  EXPECT_FALSE(SkinForm->InSkinMenu());
  EXPECT_FALSE(SkinForm->AppHookInstalled());
}

TEST_F(SkinMenusTest, EscapeAtTheFirstLevelEndsTheMenuLeftDoesNothing) {
  TMenuItem* parent = Add(Menu->Items(), "Parent");
  Add(parent, "Child");
  Add(Menu->Items(), "Other");
  SkinForm->BeginSkinMenu();
  Open(Menu->Items());
  SkinForm->HandleMenuKey(VK_LEFT);
  EXPECT_EQ(Engine()->LevelCount(), 1);
  SkinForm->HandleMenuKey(VK_RIGHT);  // opens the selected parent
  ASSERT_EQ(Engine()->LevelCount(), 2);
  SkinForm->HandleMenuKey(VK_LEFT);  // back to the first level
  EXPECT_EQ(Engine()->LevelCount(), 1);
  EXPECT_FALSE(Engine()->Level(0)->Rows[0]->Down);
  SkinForm->HandleMenuKey(VK_ESCAPE);
  EXPECT_EQ(Engine()->LevelCount(), 0);
  EXPECT_FALSE(Engine()->IsOpen);
  EXPECT_FALSE(SkinForm->InSkinMenu());
}

// A row's command that frees the very menu it came from: the rows and windows are gone or
// retired before it runs, so nothing touches freed memory (this runs under ASan).
TEST_F(SkinMenusTest, ACommandMayFreeItsOwnMenu) {
  auto* popup = new TskSkinPopupMenu(Form);
  auto* item = new TMenuItem(popup);
  item->SetCaption("Free me");
  popup->Items()->Add(item);
  struct Freer {
    TskSkinPopupMenu** Popup;
    void Click(TObject*) {
      delete *Popup;
      *Popup = nullptr;
    }
  } freer{&popup};
  item->OnClick = TNotifyEvent::Bind<&Freer::Click>(&freer);
  ASSERT_TRUE(popup->PopupForControl(Form, {200, 150, 200, 150}, false));
  SkinForm->HandleMenuKey(VK_RETURN);
  EXPECT_EQ(popup, nullptr);
  Clock.Run(10);
  EXPECT_EQ(Engine()->LevelCount(), 0);
}

// A clicked row's command that runs a modal loop (a dialog): the engine's flush of closed windows
// fires inside it while the clicked window is still handling its button-up, and must leave that
// window alone until the handler returns (this runs under ASan).
TEST_F(SkinMenusTest, AClickedWindowOutlivesTheModalLoopOfItsCommand) {
  struct Modal {
    TTestClock* Clock;
    int Runs = 0;
    void Click(TObject*) {
      ++Runs;
      Clock->Run(300);
    }
  } modal{&Clock};
  Add(Menu->Items(), "Dialog...")->OnClick = TNotifyEvent::Bind<&Modal::Click>(&modal);
  SkinForm->BeginSkinMenu();
  Open(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  const TPoint at{w->Left() + w->Rows[0]->ObjectRect.left + 5, w->Top() + w->Rows[0]->ObjectRect.top + 5};
  DeliverMouseInput(at, TMouseInput::Move);
  DeliverMouseInput(at, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(at, TMouseInput::Up, VK_LBUTTON);
  Clock.Run(300);
  EXPECT_EQ(modal.Runs, 1);
  EXPECT_EQ(Engine()->LevelCount(), 0);
}

// Plain rows are 20 high and separators 4; the window is 2 + 2 larger than its rows, and its
// width is the widest text ("  " and the short-cut included) + 2, the image column 19, the
// arrow margin 19 and 10 for the frame.
TEST_F(SkinMenusTest, APlainWindowIsSizedFromItsRows) {
  Add(Menu->Items(), "Open");
  Add(Menu->Items(), "-");
  TMenuItem* save = Add(Menu->Items(), "Save as");
  save->SetShortCut(ShortCut('S', ssCtrl));
  Add(Menu->Items(), "Close");
  Open(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  ASSERT_EQ(w->Rows.size(), 4u);
  const int32_t heights[] = {20, 4, 20, 20};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(HeightOfRect(w->Rows[i]->ObjectRect), heights[i]) << i;
  EXPECT_EQ(w->Height(), 64 + 4);
  const int32_t widest = std::max({PlainTextWidth("Open"), PlainTextWidth("Save as  Ctrl+S"), PlainTextWidth("Close")});
  EXPECT_EQ(w->Width(), widest + 2 + 19 + 19 + 10);
  // Merged with a second list the frame takes 6.
  TPopupMenu second(nullptr);
  auto* more = new TMenuItem(&second);
  more->SetCaption("More");
  second.Items()->Add(more);
  Engine()->PopupMerged(nullptr, nullptr, false, Menu->Items(), second.Items(), {200, 150, 200, 150}, 0);
  EXPECT_EQ(Engine()->Level(0)->Rows.size(), 5u);
  EXPECT_EQ(Engine()->Level(0)->Height(), 84 + 6);
}

// MaxMenuItemsInWindow 5 with 12 rows: 5 x 20 + 24 = 124 high, 10-pixel scroll areas; resting on
// the lower one scrolls a row every 100 ms until the last row shows. Up on the first row wraps
// to the last page.
TEST_F(SkinMenusTest, ALimitedWindowScrolls) {
  SkinForm->SetMaxMenuItemsInWindow(5);
  for (int i = 0; i < 12; ++i) Add(Menu->Items(), "Row " + std::to_string(i));
  Open(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  EXPECT_EQ(w->Height(), 124);
  EXPECT_TRUE(w->Scrolling);
  EXPECT_EQ(w->VisibleCount, 5);
  EXPECT_EQ(w->Rows[0]->ObjectRect.top, 2 + 10);
  SetCursorPos(w->Left() + 30, w->Top() + w->Height() - 6);
  Clock.Run(60);  // the poll sees the cursor in the lower area
  EXPECT_EQ(w->ScrollDirection, 2);
  Clock.Run(100);
  EXPECT_EQ(w->TopIndex, 1);
  Clock.Run(100);
  EXPECT_EQ(w->TopIndex, 2);
  Clock.Run(1000);
  EXPECT_EQ(w->TopIndex, 7);  // rows 7..11 show
  EXPECT_EQ(w->ScrollDirection, 0);
  SetCursorPos(w->Left() + 30, w->Top() + 60);
  Clock.Run(60);
  SkinForm->MenuEngine();
  // Back to the first row, then Up: the last page with the last row selected.
  w->TopIndex = 0;
  w->ScrollUp(false);
  while (w->ItemIndex != 0) w->SelectPrevItem();
  w->SelectPrevItem();
  EXPECT_EQ(w->ItemIndex, 11);
  EXPECT_EQ(w->TopIndex, 7);
}

// A submenu near the work area's right edge opens left of its parent row: right edge 1 pixel
// left of the row's left.
TEST_F(SkinMenusTest, ASubmenuWithoutRoomOnTheRightOpensOnTheLeft) {
  TMenuItem* parent = Add(Menu->Items(), "Parent");
  Add(parent, "Child");
  TRect work;
  GetMonitorArea(Form->Handle(), true, work);
  Open(Menu->Items(), {work.right - 60, 150, work.right - 60, 150});
  SkinForm->HandleMenuKey(VK_RIGHT);
  ASSERT_EQ(Engine()->LevelCount(), 2);
  TskSkinPopupWindow* top = Engine()->Level(0);
  TskSkinPopupWindow* sub = Engine()->Level(1);
  EXPECT_EQ(sub->Left() + sub->Width(), top->Left() + top->Rows[0]->ObjectRect.left - 1);
}

// Plain glyphs of a row 20 high at the window's (2, 2): I = (2, 2, w - 2, 18) in the row, the mark
// at x = I.Left + 3 = 5, y = I.Top + 8 - 4 = 6 in the row, so (7, 8) in the window. The check's
// three polylines (x, y+5-i) - (x+2, y+7-i) - (x+7, y+2-i) set (7, 13), (9, 15) and (13, 11) but
// not (14, 10), the left-out end point; the radio dot fills the ellipse in (7, 8, 13, 14), so
// (9, 11) and (10, 10) but neither (13, 11) nor (10, 14).
TEST_F(SkinMenusTest, PlainMarksAndHeadersAreDrawnExactly) {
  struct Case {
    const char* what;
    bool radio;
    std::vector<std::pair<TPoint, bool>> probes;
  } cases[] = {
      {"check", false, {{{7, 13}, true}, {{9, 15}, true}, {{13, 11}, true}, {{14, 10}, false}}},
      {"radio", true, {{{9, 11}, true}, {{10, 10}, true}, {{13, 11}, false}, {{10, 14}, false}}},
  };
  for (const Case& c : cases) {
    TPopupMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    item->SetCaption("Mark");
    item->SetChecked(true);
    item->RadioItem = c.radio;
    menu.Items()->Add(item);
    Add(menu.Items(), "Other");
    Engine()->Popup(nullptr, nullptr, false, menu.Items(), {200, 150, 200, 150}, 0);
    TskSkinPopupWindow* w = Engine()->Level(0);
    w->Rows[0]->Active = false;  // the unhighlighted look: text colour clWindowText
    w->Invalidate();
    for (const auto& [p, set] : c.probes)
      EXPECT_EQ(WindowPixel(w, p.x, p.y) == RgbOf(clWindowText), set) << c.what << " " << p.x << "," << p.y;
    Engine()->CloseAll();
  }
  // A disabled "-Files-" is a header: the whole row clBtnShadow, "Files" in clBtnHighlight.
  TMenuItem* header = Add(Menu->Items(), "-Files-");
  header->SetEnabled(false);
  Add(Menu->Items(), "Open");
  Open(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  EXPECT_EQ(WindowPixel(w, 3, 3), RgbOf(clBtnShadow));
  EXPECT_TRUE(ShowsColour(w, w->Rows[0]->ObjectRect, RgbOf(clBtnHighlight)));
  Engine()->CloseAll();
}

// An item named "SKF_CLOSE" without an image shows the close glyph at (I.Left + 2, mid - 4) =
// (4, 6) in the row, the same pixels DrawCloseGlyph sets at (6, 8) of the window.
TEST_F(SkinMenusTest, TheCloseItemShowsTheCloseGlyph) {
  TMenuItem* close = Add(Menu->Items(), "&Close", "SKF_CLOSE");
  (void)close;
  Open(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  w->Rows[0]->Active = false;
  w->Invalidate();
  TBitmap expected;
  expected.SetSize(10, 10);
  expected.Canvas()->Brush()->SetColor(clWhite);
  expected.Canvas()->FillRect({0, 0, 10, 10});
  DrawCloseGlyph(expected.Canvas(), 0, 0, clBlack);
  int set = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool on = Rgb(expected.Canvas()->Pixels(x, y)) == 0;
      set += on;
      EXPECT_EQ(WindowPixel(w, 6 + x, 8 + y) == RgbOf(clWindowText), on) << x << "," << y;
    }
  EXPECT_GT(set, 10);
}

// A plain bar over a four-item menu, each item with one child.
class SkinMenuBarTest : public SkinMenusTest {
 protected:
  void SetUp() override {
    SkinMenusTest::SetUp();
    Main = new TskSkinMainMenu(Form);
    for (const char* c : {"&File", "&Edit", "&View", "&Help"}) {
      TMenuItem* top = Add(Main->Items(), c);
      Add(top, std::string("Sub of ") + c)->OnClick = Clicker();
    }
    Bar = new TskSkinMainMenuBar(Form);
    Bar->SetParent(Form);
    Bar->SetMainMenu(Main);
    SkinForm->SetMainMenuBar(Bar);
    Application->ProcessMessages();
  }
  TskSkinMainMenu* Main = nullptr;
  TskSkinMainMenuBar* Bar = nullptr;
};

TEST_F(SkinMenuBarTest, AClickOnAnItemOpensItsList) {
  const TskMenuBarObject* file = Bar->Objects(0);
  UpdateWindow(Bar->Handle());
  PressMouse(Bar, file->ObjectRect.left + 3, file->ObjectRect.top + 3);
  ASSERT_EQ(Engine()->LevelCount(), 1);
  EXPECT_TRUE(Engine()->Level(0)->Visible());
  EXPECT_EQ(Engine()->Level(0)->Rows[0]->MenuItem->Caption(), "Sub of &File");
  ReleaseMouse(Bar, file->ObjectRect.left + 3, file->ObjectRect.top + 3);
  EXPECT_EQ(Engine()->LevelCount(), 1);
}

// Without a skin the bar is 22 high, its items lie in (2, 2, W - 2, H - 2) and each is its
// caption's width + 12 wide, one after the other.
TEST_F(SkinMenuBarTest, APlainBarLaysItsItemsOutFromTheLeft) {
  EXPECT_EQ(Bar->Height(), 22);
  UpdateWindow(Bar->Handle());
  const int32_t W = Bar->Width();
  EXPECT_TRUE(RectsEqual(Bar->ItemsBounds, {2, 2, W - 2, 20}));
  int32_t x = 2;
  const char* captions[] = {"&File", "&Edit", "&View", "&Help"};
  for (int i = 0; i < 4; ++i) {
    const TRect& r = Bar->Objects(i)->ObjectRect;
    const int32_t w = PlainTextWidth(captions[i]);
    EXPECT_TRUE(RectsEqual(r, {x, 2, x + w + 12, 20})) << captions[i];
    x += w + 12;
  }
}

// A bar too narrow for its items: an item whose right edge passes ItemsBounds.Right - 5 is
// hidden and disabled, the arrow takes (Right - 5, Top, Right, Bottom), and its menu lists the
// missing items exactly.
TEST_F(SkinMenuBarTest, TheOverflowArrowListsExactlyTheHiddenItems) {
  const int32_t two = PlainTextWidth("&File") + PlainTextWidth("&Edit") + 24;
  Bar->SetAlign(alNone);
  Bar->SetBounds(0, 0, 2 + two + 5 + 2 + 3, 22);
  UpdateWindow(Bar->Handle());
  Bar->Invalidate();
  UpdateWindow(Bar->Handle());
  EXPECT_TRUE(Bar->Overflow);
  const bool fits[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    auto* item = static_cast<TskSkinMainMenuBarItem*>(Bar->Objects(i));
    EXPECT_EQ(item->Fits, fits[i]) << i;
    EXPECT_EQ(item->Enabled, fits[i]) << i;
  }
  const TRect a = Bar->ArrowRect();
  EXPECT_TRUE(RectsEqual(a, {Bar->ItemsBounds.right - 5, 2, Bar->ItemsBounds.right, 20}));
  PressMouse(Bar, a.left + 2, 10);
  ASSERT_EQ(Engine()->LevelCount(), 1);
  TskSkinPopupWindow* w = Engine()->Level(0);
  ASSERT_EQ(w->Rows.size(), 2u);
  EXPECT_EQ(w->Rows[0]->MenuItem->Caption(), "&View");
  EXPECT_EQ(w->Rows[1]->MenuItem->Caption(), "&Help");
  ReleaseMouse(Bar, a.left + 2, 10);
}

// The menu key enters the bar at its first item; Right on the last wraps to the first, Left on
// the first to the last; the menu key again leaves.
TEST_F(SkinMenuBarTest, TheMenuKeyEntersAndLeavesTheBarAndArrowsWrap) {
  HWND h = Form->Handle();
  SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
  ASSERT_TRUE(SkinForm->InMenuBarMode());
  EXPECT_TRUE(SkinForm->AppHookInstalled());
  auto selected = [&] { return Bar->SelectedItem() ? Bar->SelectedItem()->MenuItem->Caption() : ""; };
  EXPECT_EQ(selected(), "&File");
  SkinForm->HandleMenuKey(VK_LEFT);
  EXPECT_EQ(selected(), "&Help");
  SkinForm->HandleMenuKey(VK_RIGHT);
  EXPECT_EQ(selected(), "&File");
  for (int i = 0; i < 3; ++i) SkinForm->HandleMenuKey(VK_RIGHT);
  EXPECT_EQ(selected(), "&Help");
  SkinForm->HandleMenuKey(VK_DOWN);  // opens Help's list
  ASSERT_EQ(Engine()->LevelCount(), 1);
  SkinForm->HandleMenuKey(VK_RIGHT);  // a leaf is selected: on to File's list
  ASSERT_EQ(Engine()->LevelCount(), 1);
  EXPECT_EQ(Engine()->Level(0)->Rows[0]->MenuItem->Caption(), "Sub of &File");
  SkinForm->HandleMenuKey(VK_RETURN);
  EXPECT_EQ(Log, (std::vector<std::string>{"click Sub of &File"}));
  EXPECT_FALSE(SkinForm->InMenuBarMode());
  SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_TRUE(SkinForm->InMenuBarMode());
  SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_FALSE(SkinForm->InMenuBarMode());
  EXPECT_FALSE(SkinForm->AppHookInstalled());
  EXPECT_EQ(Bar->SelectedItem(), nullptr);
  // Alt with an item's letter opens that item.
  SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 'v');
  ASSERT_EQ(Engine()->LevelCount(), 1);
  EXPECT_EQ(Engine()->Level(0)->Rows[0]->MenuItem->Caption(), "Sub of &View");
}

// Keys pressed on the form reach its bar's menu: a shortcut runs its item, Alt with a bar item's
// letter opens that item's list. &File carries Alt+F4 itself but only opens its list, so Alt+F4
// runs Quit below Help, which has it too. Alt+F7's key code is 'v' and opens nothing; Alt+Q marks
// no item and runs none.
TEST_F(SkinMenuBarTest, TheFormsKeysRunTheBarsShortcutsAndOpenItemsByTheirLetter) {
  Main->Items()->Items(0)->SetShortCut(ShortCut(VK_F4, ssAlt));
  Main->Items()->Items(0)->Items(0)->SetShortCut(ShortCut('S', ssCtrl));
  TMenuItem* quit = Add(Main->Items()->Items(3), "Quit");
  quit->SetShortCut(ShortCut(VK_F4, ssAlt));
  quit->OnClick = Clicker();
  struct Case {
    const char* Keys;
    int Modifier, Key;
    uint32_t Character;
    std::vector<std::string> Log;
    const char* Opened;  // the first row of the list that opened
  } cases[] = {
      {"Ctrl+S", VK_CONTROL, 'S', 0, {"click Sub of &File"}, ""},
      {"Alt+F4", VK_MENU, VK_F4, 0, {"click Quit"}, ""},
      {"Alt+V", VK_MENU, 'V', 'v', {}, "Sub of &View"},
      {"Alt+F7", VK_MENU, VK_F7, 0, {}, ""},
      {"Alt+Q", VK_MENU, 'Q', 'q', {}, ""},
  };
  for (const Case& c : cases) {
    Log.clear();
    SetActiveWindow(Form->Handle());
    ::SetFocus(Form->Handle());
    PressWith(c.Modifier, c.Key, c.Character);
    Application->ProcessMessages();
    EXPECT_EQ(Log, c.Log) << c.Keys;
    EXPECT_EQ(Engine()->Visible() ? Engine()->Level(0)->Rows[0]->MenuItem->Caption() : "", c.Opened) << c.Keys;
    if (Engine()->Visible()) Engine()->CloseAll();
    if (SkinForm->InMenuBarMode()) SkinForm->ExitMainMenu();
    Application->ProcessMessages();
  }
  EXPECT_TRUE(Form->Visible());
}

// A top item without subitems runs on the mouse press and leaves menu-bar mode.
TEST_F(SkinMenuBarTest, ACommandItemRunsOnThePress) {
  TMenuItem* run = Add(Main->Items(), "Run");
  run->OnClick = Clicker();
  Bar->RebuildItems();
  Bar->Invalidate();
  UpdateWindow(Bar->Handle());
  SendMessage(Form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
  const TRect r = Bar->Objects(4)->ObjectRect;
  PressMouse(Bar, r.left + 3, r.top + 3);
  EXPECT_EQ(Log, (std::vector<std::string>{"click Run"}));
  EXPECT_FALSE(SkinForm->InMenuBarMode());
  ReleaseMouse(Bar, r.left + 3, r.top + 3);
  EXPECT_EQ(Log.size(), 1u);
}

// The frame skin with a menu bar: "mainmenubar" over picture 0 (64 x 16), skinrect (0,0,64,16),
// itemsrect (2,2,62,14), its items drawn from the object "baritem": skinrect (0,0,32,16),
// textrect (4,0,28,16), Arial 12.
std::string MenuBarSkinText(const std::string& itemRect = "0,0,32,16") {
  std::string text = frame_skin::SkinText();
  const std::string objects = "[SKINOBJECTS]\r\ncount=4\r\n";
  const std::string controls = "[SKINCONTROLS]\r\ncount=0\r\n";
  text.replace(text.find(objects), objects.size(), "[SKINOBJECTS]\r\ncount=5\r\n4=baritem:mainmenubaritem\r\n");
  text.replace(text.find(controls), controls.size(),
               "[SKINCONTROLS]\r\ncount=1\r\n0=mainmenubar:mainmenubar\r\n"
               "[baritem]\r\nskinrectinapicture=1\r\nactivepictureindex=0\r\nskinrect=" +
                   itemRect +
                   "\r\n"
                   "activeskinrect=32,0,64,16\r\ntextrect=4,0,28,16\r\nitemleftoffset=4\r\nitemrightoffset=4\r\n"
                   "fontname=Arial\r\nfontheight=12\r\n"
                   "[mainmenubar]\r\npictureindex=0\r\nskinrect=0,0,64,16\r\nitemsrect=2,2,62,14\r\n"
                   "menubaritem=baritem\r\n");
  return text;
}

// Adds the frame skin with its menu bar to the skin list; answers its index.
int32_t AddMenuBarSkin(TskCompressedSkinList& list, const std::string& itemRect = "0,0,32,16") {
  TTempFolder folder("menu-bar-skin");
  frame_skin::WriteSkin(folder.Path());
  WriteTextFile(folder.Path() / "frame.ini", MenuBarSkinText(itemRect));
  const int32_t index = list.Skins().Count();
  static_cast<TskSkinListItem*>(list.Skins().Add())
      ->StoredSkin()
      .LoadFromSkinFile((folder.Path() / "frame.ini").string());
  return index;
}

// Skinned, an item is width(SkinRect) - width(TextRect) + caption + 2 = 32 - 24 + caption + 2
// wide and SkinRect's 16 high, from ItemsBounds' left (2, 2) on, one after the other.
TEST_F(SkinMenuBarTest, ASkinnedItemIsItsPieceLessItsTextPlaceAroundItsCaption) {
  ChangeSkin(AddMenuBarSkin(*List));
  Bar->SetSkinData(Data);
  Application->ProcessMessages();
  Bar->Invalidate();
  UpdateWindow(Bar->Handle());
  ASSERT_TRUE(static_cast<TskSkinMainMenuBarItem*>(Bar->Objects(0))->FromSkin);
  ASSERT_EQ(Bar->ItemsBounds.left, 2);
  ASSERT_EQ(Bar->ItemsBounds.top, 2);
  TBitmap b;
  b.SetSize(1, 1);
  b.Canvas()->Font()->SetName("Arial");
  b.Canvas()->Font()->SetHeight(12);
  int32_t x = 2;
  for (int i = 0; i < 4; ++i) {
    const std::string caption = Main->Items()->Items(i)->Caption();
    RECT m{};
    DrawText(b.Canvas()->Handle(), caption.c_str(), -1, &m, DT_CALCRECT | DT_SINGLELINE);
    const TRect& r = Bar->Objects(i)->ObjectRect;
    EXPECT_TRUE(RectsEqual(r, {x, 2, x + 32 - 24 + (m.right - m.left) + 2, 18}))
        << caption << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    x = r.right;
  }
}

// An item piece reaching below its 64 x 16 picture (a damaged skin's 0,0,32,100000) is no look of
// the skin: the items keep the plain layout, caption + 12 wide and ItemsBounds' 12 high.
TEST_F(SkinMenuBarTest, AnItemPieceOutsideItsPictureKeepsThePlainLook) {
  ChangeSkin(AddMenuBarSkin(*List, "0,0,32,100000"));
  Bar->SetSkinData(Data);
  Application->ProcessMessages();
  Bar->Invalidate();
  UpdateWindow(Bar->Handle());
  ASSERT_EQ(Bar->ItemsBounds.top, 2);
  ASSERT_EQ(Bar->ItemsBounds.bottom, 14);
  auto* file = static_cast<TskSkinMainMenuBarItem*>(Bar->Objects(0));
  EXPECT_FALSE(file->FromSkin);
  EXPECT_TRUE(RectsEqual(file->ObjectRect, {2, 2, 2 + PlainTextWidth("&File") + 12, 14}));
}

// A bar skinned from a source that is not its form's: reloading that source frees the pictures
// the bar's items were cut from, so the bar drops them first and paints from the new ones (under
// the address sanitizer a stale picture is a finding).
TEST_F(SkinMenuBarTest, ABarLetsGoOfItsPicturesWhenItsSkinReloadsUnderAnotherFormSkin) {
  ChangeSkin(AddMenuBarSkin(*List));
  SkinForm->SetSkinData(nullptr);
  Bar->SetSkinData(Data);
  Application->ProcessMessages();
  UpdateWindow(Bar->Handle());
  ASSERT_TRUE(static_cast<TskSkinMainMenuBarItem*>(Bar->Objects(0))->FromSkin);
  TskCompressedStoredSkin& stored = List->Skins().GetItem(Data->SkinIndex())->StoredSkin();
  for (int i = 0; i < 2; ++i) {
    Data->LoadCompressedSkin(stored);
    Application->ProcessMessages();
    Bar->Invalidate();
    UpdateWindow(Bar->Handle());
  }
  ASSERT_GT(Bar->ObjectCount(), 0);
  EXPECT_TRUE(static_cast<TskSkinMainMenuBarItem*>(Bar->Objects(0))->FromSkin);
  // The bar's first item shows the item piece's colour (picture 0 at x < 16: 112233).
  const TRect r = Bar->Objects(0)->ObjectRect;
  EXPECT_EQ(WindowPixel(Bar, r.left + 1, r.top + 1), 0x112233u);
}

// A maximized child's buttons without a skin, from the right: close, maximize (restore),
// minimize; the system-menu button at the left. Each is a square of ItemsBounds' height.
TEST_F(SkinMenuBarTest, PlainChildButtonsStandCloseMaximizeMinimizeFromTheRight) {
  Bar->ShowChildButtons();
  Bar->Invalidate();
  UpdateWindow(Bar->Handle());
  ASSERT_EQ(Bar->ChildButtonCount, 4);
  const int32_t W = Bar->Width();
  struct Expect {
    TskSkinButtonCommand command;
    TRect rect;
  } expected[] = {{cmSysMenu, {2, 2, 20, 20}},
                  {cmClose, {W - 2 - 18, 2, W - 2, 20}},
                  {cmMaximize, {W - 22 - 18, 2, W - 22, 20}},
                  {cmMinimize, {W - 42 - 18, 2, W - 42, 20}}};
  for (int i = 0; i < 4; ++i) {
    auto* b = static_cast<TskSkinMainMenuBarButton*>(Bar->Objects(i));
    EXPECT_EQ(b->Command, expected[i].command) << i;
    EXPECT_TRUE(RectsEqual(b->ObjectRect, expected[i].rect)) << i;
  }
  EXPECT_EQ(Bar->Objects(4)->ObjectRect.left, 22);
}

// ---- a maximized MDI child's buttons on the bar

// Maximizing a child puts its buttons on the frame's bar; the bar's restore button gives the
// child its frame back and takes the buttons away. W is the bar's width.
// Reference skin: the bar is 20 high, its items in (2, 2, W - 2, 18); each button is its 12 x 12
// piece centred in that height (top 2 + 16 div 2 - 6 = 4): the system menu at the left (2..14),
// then from the right close (W - 14..W - 2), minimize (W - 28..W - 16), maximize (W - 42..W - 30),
// 2 apart; the items start at 14 + 2 = 16. Each piece shows its own colour of picture 4.
// Plain: the bar is 22 high, its items in (2, 2, W - 2, 20); buttons are 18-pixel squares: the
// system menu (2..20), then close (W - 20..W - 2), maximize (W - 40..W - 22), minimize
// (W - 60..W - 42); the items start at 22.
TEST_F(SkinMenusTest, AMaximizedChildsButtonsStandOnTheFramesBar) {
  struct Button {
    TskSkinButtonCommand Command;
    int32_t Left, Right;  // Right < 0: counted from W
    uint32_t Rgb;         // 0: the plain look, not probed
  };
  struct Case {
    const char* Name;
    bool Skinned;
    int32_t Height, Top, Bottom, ItemsLeft;
    std::vector<Button> Buttons;
  };
  const Case cases[] = {
      {"plain",
       false,
       22,
       2,
       20,
       22,
       {{cmSysMenu, 2, 20, 0}, {cmClose, -20, -2, 0}, {cmMaximize, -40, -22, 0}, {cmMinimize, -60, -42, 0}}},
      {"reference skin",
       true,
       20,
       4,
       16,
       16,
       {{cmSysMenu, 2, 14, 0xC0C000},
        {cmClose, -14, -2, 0xC00000},
        {cmMinimize, -28, -16, 0x00C000},
        {cmMaximize, -42, -30, 0x0000C0}}},
  };
  TMdiFrameForm* frame = nullptr;
  Application->CreateForm(frame);
  auto* frameSkin = new TskSkinForm(frame);
  frame->Show();
  Application->ProcessMessages();
  ASSERT_EQ(Application->MainForm(), frame);
  auto* main = new TskSkinMainMenu(frame);
  for (const char* c : {"&File", "&Help"}) Add(Add(main->Items(), c), "Sub");
  auto* bar = new TskSkinMainMenuBar(frame);
  bar->SetParent(frame);
  bar->SetMainMenu(main);
  frameSkin->SetMainMenuBar(bar);
  for (const Case& c : cases) {
    frameSkin->SetSkinData(nullptr);  // only the bar takes the skin
    bar->SetSkinData(c.Skinned ? Data : nullptr);
    Application->ProcessMessages();
    ASSERT_EQ(bar->Height(), c.Height) << c.Name;
    auto* child = TCustomForm::Create<TMdiChildForm>(frame);
    auto* childSkin = new TskSkinForm(child);
    child->Show();
    Application->ProcessMessages();
    EXPECT_EQ(bar->ChildButtonCount, 0) << c.Name;
    childSkin->SetWindowState(swsMaximized);
    Application->ProcessMessages();
    ASSERT_EQ(bar->ChildButtonCount, 4) << c.Name;
    bar->Invalidate();
    UpdateWindow(bar->Handle());
    const int32_t W = bar->Width();
    for (size_t i = 0; i < c.Buttons.size(); ++i) {
      const Button& e = c.Buttons[i];
      auto* b = static_cast<TskSkinMainMenuBarButton*>(bar->Objects(static_cast<int32_t>(i)));
      const TRect want{e.Left < 0 ? W + e.Left : e.Left, c.Top, e.Right < 0 ? W + e.Right : e.Right, c.Bottom};
      EXPECT_EQ(b->Command, e.Command) << c.Name << " button " << i;
      EXPECT_EQ(b->FromSkin, c.Skinned) << c.Name << " button " << i;
      EXPECT_TRUE(RectsEqual(b->ObjectRect, want))
          << c.Name << " button " << i << ": " << b->ObjectRect.left << "," << b->ObjectRect.top << ","
          << b->ObjectRect.right << "," << b->ObjectRect.bottom;
      if (e.Rgb) {
        EXPECT_EQ(WindowPixel(bar, (want.left + want.right) / 2, 10), e.Rgb) << c.Name << " button " << i;
      }
    }
    EXPECT_EQ(bar->Objects(4)->ObjectRect.left, c.ItemsLeft) << c.Name;
    // The restore button (the maximize command) of the bar.
    const TRect restore = bar->Objects(c.Skinned ? 3 : 2)->ObjectRect;
    PressMouse(bar, restore.left + 3, restore.top + 3);
    ReleaseMouse(bar, restore.left + 3, restore.top + 3);
    EXPECT_EQ(childSkin->SkinWindowState(), swsNormal) << c.Name;
    EXPECT_EQ(bar->ChildButtonCount, 0) << c.Name;
    EXPECT_EQ(bar->Objects(0)->ObjectRect.left, 2) << c.Name << ": the first item at the left again";
    child->Release();
    Application->ProcessMessages();
  }
}

// The active MDI child's own menu is merged into the frame's bar: while the child has the keyboard
// its shortcuts run its items, and so do the frame menu's; Alt with the child's bar item letter
// opens that item's list.
TEST_F(SkinMenusTest, AMergedChildMenuAnswersItsShortcutsAndItsLetter) {
  TMdiFrameForm* frame = nullptr;
  Application->CreateForm(frame);
  auto* frameSkin = new TskSkinForm(frame);
  frame->Show();
  auto* main = new TskSkinMainMenu(frame);
  TMenuItem* news = Add(Add(main->Items(), "&File"), "New");
  news->SetShortCut(ShortCut('N', ssCtrl));
  news->OnClick = Clicker();
  auto* bar = new TskSkinMainMenuBar(frame);
  bar->SetParent(frame);
  bar->SetMainMenu(main);
  frameSkin->SetMainMenuBar(bar);
  auto* child = TCustomForm::Create<TMdiChildForm>(frame);
  new TskSkinForm(child);
  auto* childMenu = new TMainMenu(child);
  TMenuItem* window = Add(childMenu->Items(), "&Window");
  window->GroupIndex = 1;
  TMenuItem* tile = Add(window, "Tile");
  tile->SetShortCut(ShortCut('T', ssCtrl));
  tile->OnClick = Clicker();
  child->SetMenu(childMenu);
  child->Show();
  // The menu came after the child was made and activated: the bar is told it changed.
  bar->RebuildItems();
  Application->ProcessMessages();
  ASSERT_EQ(bar->GetChildMainMenu(), childMenu);
  ASSERT_TRUE(bar->Merged);
  struct Case {
    const char* Keys;
    int Modifier, Key;
    uint32_t Character;
    std::vector<std::string> Log;
    const char* Opened;
  } cases[] = {
      {"Ctrl+T", VK_CONTROL, 'T', 0, {"click Tile"}, ""},
      {"Ctrl+N", VK_CONTROL, 'N', 0, {"click New"}, ""},
      {"Alt+W", VK_MENU, 'W', 'w', {}, "Tile"},
  };
  for (const Case& c : cases) {
    Log.clear();
    ::SetFocus(child->Handle());
    PressWith(c.Modifier, c.Key, c.Character);
    Application->ProcessMessages();
    EXPECT_EQ(Log, c.Log) << c.Keys;
    TskSkinMenu* engine = frameSkin->MenuEngine();
    EXPECT_EQ(engine->Visible() ? engine->Level(0)->Rows[0]->MenuItem->Caption() : "", c.Opened) << c.Keys;
    if (engine->Visible()) engine->CloseAll();
    Application->ProcessMessages();
  }
}

}  // namespace

// ---- the menus on the reference skin

namespace {

// The reference skin's menu window and rows: rows 16 high (separators 4), in (3, 3, W - 3, H - 3)
// of the window; the normal row piece C8DCF0, the active one 32468C.
class SkinnedMenusTest : public SkinMenusTest {
 protected:
  void SetUp() override {
    SkinMenusTest::SetUp();
    SetCursorPos(0, 0);  // away from the menus: the poll must not move the selection
  }
  void OpenSkinned(TMenuItem* root) { Engine()->Popup(nullptr, Data, false, root, {200, 150, 200, 150}, 0); }
  // A pixel of a row, in row coordinates.
  uint32_t RowPixel(int32_t row, int32_t x, int32_t y) {
    TskSkinPopupWindow* w = Engine()->Level(0);
    const TRect& r = w->Rows[static_cast<size_t>(row)]->ObjectRect;
    return WindowPixel(w, r.left + x, r.top + y);
  }
};

// Width: the widest caption + 2, the image column 19 and the arrow margin 19, the row piece less
// its text place (40 - 32 = 8) and the window picture less its rows' place (40 - 34 = 6). Height:
// 16 + 4 + 16 + 16 rows + 6. The frame is picture 5's edge, the divider row picture 4's 708090.
TEST_F(SkinnedMenusTest, ASkinnedWindowIsSizedFromItsPieces) {
  for (const char* c : {"Open", "-", "Save As", "Close"}) Add(Menu->Items(), c);
  OpenSkinned(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  ASSERT_TRUE(w->WindowRecord != nullptr);
  TBitmap b;
  b.SetSize(1, 1);
  b.Canvas()->Font()->SetName("Arial");
  b.Canvas()->Font()->SetHeight(14);
  int32_t widest = 0;
  for (const char* c : {"Open", "Save As", "Close"}) {
    RECT m{};
    DrawText(b.Canvas()->Handle(), c, -1, &m, DT_CALCRECT | DT_SINGLELINE);
    widest = std::max<int32_t>(widest, m.right - m.left);
  }
  EXPECT_EQ(w->Width(), widest + 2 + 19 + 19 + 8 + 6);
  EXPECT_EQ(w->Height(), 16 + 4 + 16 + 16 + 6);
  const int32_t W = w->Width();
  const int32_t tops[] = {3, 19, 23, 39};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(
        RectsEqual(w->Rows[static_cast<size_t>(i)]->ObjectRect, {3, tops[i], W - 3, tops[i] + (i == 1 ? 4 : 16)}))
        << i;
  EXPECT_EQ(WindowPixel(w, 1, 1), 0x202060u);
  EXPECT_EQ(WindowPixel(w, W - 2, 56), 0x202060u);
  EXPECT_EQ(WindowPixel(w, 4, 20), 0x708090u);
  EXPECT_EQ(RowPixel(2, 1, 1), 0xC8DCF0u);
  Engine()->CloseAll();
}

// A row that takes the highlight blends from the normal piece (200, 220, 240) to the active one
// (50, 70, 140) by a fifth on each 20 ms tick: (-30, -30, -20) a tick; the row that loses it goes
// back the same way. After five ticks the timer runs once more, finds nothing to do and stops.
TEST_F(SkinnedMenusTest, ARowMorphsInFiveTicksOfTwentyMilliseconds) {
  for (const char* c : {"One", "Two", "Three"}) Add(Menu->Items(), c);
  OpenSkinned(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  Clock.Run(200);  // the first row, selected on opening, is fully lit
  ASSERT_EQ(w->Rows[0]->MorphFactor, 1.0);
  ASSERT_FALSE(w->AnimationTimer->Enabled());
  EXPECT_EQ(RowPixel(0, 1, 1), 0x32468Cu);
  w->ProcessKey(VK_DOWN);
  struct Tick {
    double Factor;
    uint32_t Rising, Falling;
  };
  const Tick ticks[] = {{0.2, 0xAABEDC, 0x5064A0},
                        {0.4, 0x8CA0C8, 0x6E82B4},
                        {0.6, 0x6E82B4, 0x8CA0C8},
                        {0.8, 0x5064A0, 0xAABEDC},
                        {1.0, 0x32468C, 0xC8DCF0}};
  for (const Tick& t : ticks) {
    EXPECT_TRUE(w->AnimationTimer->Enabled()) << t.Factor;
    Clock.Run(19);
    EXPECT_NEAR(w->Rows[1]->MorphFactor, t.Factor - 0.2, 1e-9) << "not before the 20th millisecond";
    Clock.Run(1);
    EXPECT_NEAR(w->Rows[1]->MorphFactor, t.Factor, 1e-9);
    EXPECT_NEAR(w->Rows[0]->MorphFactor, 1 - t.Factor, 1e-9);
    EXPECT_EQ(RowPixel(1, 1, 1), t.Rising) << t.Factor;
    EXPECT_EQ(RowPixel(0, 1, 1), t.Falling) << t.Factor;
  }
  Clock.Run(20);
  EXPECT_FALSE(w->AnimationTimer->Enabled());
  EXPECT_EQ(RowPixel(2, 1, 1), 0xC8DCF0u) << "the third row never moved";
  Engine()->CloseAll();
}

// Checked rows draw their skin mark: the 8 x 8 piece (its bottom row taken out by the
// transparency) centred in the mark cell (T.Left + 2, T.Top, T.Left + 16, T.Bottom) =
// (6, 0, 20, 16) of the row: x = 6 + 14 div 2 - 4 = 9, y = 0 + 16 div 2 - 4 = 4, so (9..16, 4..10)
// show the mark and row 11 the row's piece. The lit row takes the active mark.
TEST_F(SkinnedMenusTest, CheckedRowsShowTheSkinsRadioAndCheckMarks) {
  TMenuItem* radio = Add(Menu->Items(), "Radio");
  radio->RadioItem = true;
  radio->SetChecked(true);
  Add(Menu->Items(), "Check")->SetChecked(true);
  OpenSkinned(Menu->Items());
  TskSkinPopupWindow* w = Engine()->Level(0);
  struct Probe {
    int32_t Row, X, Y;
    uint32_t Rgb;
  };
  struct Case {
    const char* Name;
    std::vector<Probe> Probes;
  };
  const Case cases[] = {
      {"the radio row lit",
       {{0, 9, 4, 0xFFA0FF},
        {0, 16, 10, 0xFFA0FF},
        {0, 9, 11, 0x32468C},
        {0, 8, 4, 0x32468C},
        {0, 17, 10, 0x32468C},
        {1, 9, 4, 0x006000},
        {1, 16, 10, 0x006000},
        {1, 9, 11, 0xC8DCF0}}},
      {"the check row lit",
       {{0, 9, 4, 0x600060},
        {0, 16, 10, 0x600060},
        {0, 9, 11, 0xC8DCF0},
        {0, 9, 3, 0xC8DCF0},
        {1, 9, 4, 0xA0FFA0},
        {1, 16, 10, 0xA0FFA0},
        {1, 9, 11, 0x32468C}}},
  };
  for (const Case& c : cases) {
    Clock.Run(200);
    for (const Probe& p : c.Probes)
      EXPECT_EQ(RowPixel(p.Row, p.X, p.Y), p.Rgb) << c.Name << ": row " << p.Row << " at " << p.X << "," << p.Y;
    w->ProcessKey(VK_DOWN);
  }
  Engine()->CloseAll();
}

// The images menu on the reference skin's popup window: entries start at its rows' place (3, 3);
// 16-pixel pictures make cells 26 x 26 and three columns a row 78 wide. The header is the "label"
// control's 14 high. Entries: a header (3, 3, 81, 17), then y 18: cells at x 3, 29, 55; y 45: two
// cells; the grid is 3..71 high, d = 68. Window: 40 + 78 - 34 = 84 wide, 40 + 68 - 34 = 74 high.
TEST_F(SkinnedMenusTest, TheImagesMenuLaysItsGridInTheSkinsWindow) {
  auto* images = new TskSkinImagesMenu(Form);
  auto* list = new TImageList(Form);
  list->SetWidth(16);
  list->SetHeight(16);
  TBitmap picture;
  picture.SetSize(16, 16);
  picture.Canvas()->Brush()->SetColor(clRed);
  picture.Canvas()->FillRect({0, 0, 16, 16});
  list->Add(&picture);
  images->SetImages(list);
  images->SetSkinData(Data);
  images->SetColumnsCount(3);
  images->Items.push_back({-1, "Colours", false, true});
  for (int i = 0; i < 5; ++i) images->Items.push_back({0, "", false, false});
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  TskSkinImagesMenuPopupWindow* grid = images->GridWindow();
  EXPECT_TRUE(grid->Skinned);
  const TRect want[] = {{3, 3, 81, 17},   {3, 18, 29, 44}, {29, 18, 55, 44},
                        {55, 18, 81, 44}, {3, 45, 29, 71}, {29, 45, 55, 71}};
  for (size_t i = 0; i < 6; ++i) {
    const TRect& r = images->Items[i].ItemRect;
    EXPECT_TRUE(RectsEqual(r, want[i])) << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  EXPECT_EQ(grid->Width(), 84);
  EXPECT_EQ(grid->Height(), 74);
  EXPECT_EQ(WindowPixel(grid, 1, 1), 0x202060u) << "the window picture's edge";
  EXPECT_EQ(WindowPixel(grid, 4, 4), 0x9090A0u) << "the header on the label's piece";
  EXPECT_EQ(WindowPixel(grid, 3 + 5 + 8, 18 + 5 + 8), 0xFF0000u) << "the first cell's picture at (8, 23)";
  grid->ProcessKey(VK_ESCAPE);
}

}  // namespace

// ---- the MDI tabs bar (plain)

class SkinMDITabsTest : public SkinMenusTest {
 protected:
  TskSkinMDITabsBar* MakeBar(int32_t width, int32_t tabs) {
    auto* bar = new TskSkinMDITabsBar(Form);
    bar->SetParent(Form);
    bar->SetBounds(0, 0, width, 21);
    for (int32_t i = 0; i < tabs; ++i) {
      // Owned by the bar; shown (a press shows its child) away from the bar.
      auto* child = new TForm(bar);
      child->SetBounds(0, 0, 50, 50);
      child->SetName("Child" + std::to_string(i));
      child->SetCaption("Picture " + std::to_string(i));
      child->OnClose = [this, i](TObject*, TCloseAction& action) {
        Log.push_back("close " + std::to_string(i));
        action = caNone;
      };
      bar->AddTab(child);
    }
    return bar;
  }
};

// W = min((Width - 15) div n, 100); tab i spans 15 + i * W .. 15 + (i + 1) * W; below 100 the last
// runs to the bar's right edge. With MinTabWidth above W, (Width - 30) div MinTabWidth tabs fit.
TEST_F(SkinMDITabsTest, TabsShareTheBarAndTheRestHide) {
  struct Case {
    int32_t Width, Tabs, MinTabWidth;
    std::vector<std::pair<int32_t, int32_t>> Spans;  // left, right of each visible tab
    int32_t Hidden;
  };
  const Case cases[] = {
      {500, 3, 0, {{15, 115}, {115, 215}, {215, 315}}, 0},            // 485 / 3 = 161, capped at 100
      {300, 4, 0, {{15, 86}, {86, 157}, {157, 228}, {228, 300}}, 0},  // 285 / 4 = 71, the last to 300
      {300, 4, 80, {{15, 95}, {95, 175}, {175, 255}}, 1},             // 270 / 80 = 3 fit
      {300, 20, 0, {}, 0},                                            // 285 / 20 = 14: all shown
  };
  for (const Case& c : cases) {
    TskSkinMDITabsBar* bar = MakeBar(c.Width, c.Tabs);
    bar->MinTabWidth = c.MinTabWidth;
    bar->CalcTabs();
    for (size_t i = 0; i < c.Spans.size(); ++i) {
      const TskMDITab* t = bar->Tabs(static_cast<int32_t>(i));
      EXPECT_TRUE(t->Visible) << c.Width << "/" << c.Tabs << " tab " << i;
      EXPECT_EQ(std::make_pair(t->ObjectRect.left, t->ObjectRect.right), c.Spans[i])
          << c.Width << "/" << c.Tabs << " tab " << i;
      EXPECT_EQ(t->ObjectRect.bottom, 21);
    }
    EXPECT_EQ(bar->HiddenTabCount(), c.Hidden);
    if (c.Tabs == 20) {
      EXPECT_EQ(bar->Tabs(19)->ObjectRect.left, 15 + 19 * 14);
    }
    // The hit test holds the right and bottom edges.
    EXPECT_EQ(bar->TabIndexAt(bar->Tabs(0)->ObjectRect.right, 21), 0);
    if (c.Hidden > 0) {
      bar->FillTabsMenu(true);
      ASSERT_EQ(bar->HiddenTabsMenu()->Items()->Count(), 1);
      EXPECT_EQ(bar->HiddenTabsMenu()->Items()->Items(0)->Name(), "Child3_SKFCHILDITEMBARHIDE");
      EXPECT_EQ(bar->HiddenTabsMenu()->Items()->Items(0)->Caption(), "Picture 3");
      UpdateWindow(bar->Handle());
      ASSERT_NE(bar->HiddenTabsButton(), nullptr);
      EXPECT_TRUE(bar->HiddenTabsButton()->Visible());
      bar->FillTabsMenu(false);
      EXPECT_EQ(bar->AllTabsMenu()->Items()->Count(), 4);
      EXPECT_EQ(bar->AllTabsMenu()->Items()->Items(0)->Name(), "Child0_SKFCHILDITEMBAR");
    }
    delete bar;
  }
}

// Three tabs of 100 at 15, 115, 215. A close button (14 x 14) sits at the right end of a tab's
// text area (2 .. 100 - 14 - 5): x 81 .. 95 in the tab, y 3 .. 17. Dragging the first tab by 120
// puts its right edge at 235, past the second tab's centre (165) but not the third's (265).
TEST_F(SkinMDITabsTest, CloseButtonsCloseAndDragsReorder) {
  TskSkinMDITabsBar* bar = MakeBar(500, 3);
  bar->ShowCloseButtons = true;
  UpdateWindow(bar->Handle());
  // Pressed on the close button, released off it: nothing closes.
  PressMouse(bar, 15 + 85, 10);
  MoveMouse(bar, 15 + 60, 10);
  ReleaseMouse(bar, 15 + 60, 10);
  EXPECT_TRUE(Log.empty());
  PressMouse(bar, 115 + 85, 10);
  ReleaseMouse(bar, 115 + 85, 10);
  EXPECT_EQ(Log, (std::vector<std::string>{"close 1"}));
  bar->ShowCloseButtons = false;
  PressMouse(bar, 50, 10);
  MoveMouse(bar, 170, 10);
  ReleaseMouse(bar, 170, 10);
  EXPECT_EQ(bar->Tabs(0)->ChildForm->Name(), "Child1");
  EXPECT_EQ(bar->Tabs(1)->ChildForm->Name(), "Child0");
  EXPECT_EQ(bar->Tabs(2)->ChildForm->Name(), "Child2");
  // A drag that ends on its own place changes nothing.
  PressMouse(bar, 50, 10);
  MoveMouse(bar, 60, 10);
  ReleaseMouse(bar, 60, 10);
  EXPECT_EQ(bar->Tabs(0)->ChildForm->Name(), "Child1");
  // Removing the hovered tab tells of the leave first.
  bar->OnTabMouseLeave = [this](TskMDITab* tab) { Log.push_back("leave " + tab->ChildForm->Name()); };
  MoveMouse(bar, 250, 10);
  TCustomForm* third = bar->Tabs(2)->ChildForm;
  bar->RemoveTab(third);
  EXPECT_EQ(Log.back(), "leave Child2");
  EXPECT_EQ(bar->TabCount(), 2);
  while (bar->TabCount() > 0) bar->RemoveTab(bar->Tabs(0)->ChildForm);
  EXPECT_EQ(bar->AllTabsButton(), nullptr);
}

// Plain colours: the active tab 0xB59385, a hovered one 0xD2BDB6, the others the button face.
TEST_F(SkinMDITabsTest, ThePlainLookMarksTheActiveAndHoveredTabs) {
  TskSkinMDITabsBar* bar = MakeBar(500, 3);
  bar->Tabs(0)->Active = true;
  MoveMouse(bar, 118, 3);
  MoveMouse(bar, 120, 3);
  EXPECT_TRUE(bar->Tabs(1)->Hovered);
  bar->Invalidate();
  EXPECT_EQ(WindowPixel(bar, 20, 2), 0x8593B5u);
  EXPECT_EQ(WindowPixel(bar, 120, 2), 0xB6BDD2u);
  EXPECT_EQ(WindowPixel(bar, 220, 2), RgbOf(clBtnFace));
}
