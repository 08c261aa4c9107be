// Speed buttons, menu speed buttons, the tool bar's scrolling and the status bar's grip, mostly in
// the plain look (the reference skin has none of their descriptions unless named below).
#include <string>
#include <vector>

#include "platform/classlib/Menus.h"
#include "skin/skSkinMenus.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

constexpr int HTSCROLLLEFT = 119, HTSCROLLRIGHT = 120;

TBitmap* Solid(TBitmap& bitmap, int32_t w, int32_t h, TColor colour) {
  bitmap.SetSize(w, h);
  bitmap.Canvas()->Brush()->SetColor(colour);
  bitmap.Canvas()->FillRect({0, 0, w, h});
  return &bitmap;
}

// An image list of 16 x 16 solid pictures.
TCustomImageList* SolidImages(TComponent* owner, std::initializer_list<TColor> colours) {
  auto* list = new TCustomImageList(owner);
  list->SetWidth(16);
  list->SetHeight(16);
  for (TColor c : colours) {
    TBitmap b;
    list->Add(Solid(b, 16, 16, c));
  }
  return list;
}

// A windowless control that logs the menu messages it hears.
class TMenuOpener : public TGraphicControl {
 public:
  CLASS_INFO(TMenuOpener, TGraphicControl)
  using TGraphicControl::TGraphicControl;
  std::vector<std::string>* Log = nullptr;

 protected:
  void Dispatch(TMessage& message) override {
    if (message.Msg == SKM_MENUCLOSED) Log->push_back("closed");
    if (message.Msg == SKM_MENUCOMMANDDONE) Log->push_back("done");
    TGraphicControl::Dispatch(message);
  }
};

class SkinToolBarTest : public SkinControlTest {
 protected:
  TskSkinMenuSpeedButton* MenuButton(int width = 60) {
    auto* button = new TskSkinMenuSpeedButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 10, width, 25);
    button->OnClick = [this](TObject*) { Log.push_back("click"); };
    button->OnShowTrackMenu = [this](TObject*) { Log.push_back("show"); };
    button->OnHideTrackMenu = [this](TObject*) { Log.push_back("hide"); };
    return button;
  }
  TskSkinPopupMenu* Popup(TComponent* owner) {
    auto* menu = new TskSkinPopupMenu(owner);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Details");
    item->OnClick = [this](TObject*) { Log.push_back("command"); };
    menu->Items()->Add(item);
    menu->OnPopup = [this](TObject*) { Log.push_back("popup"); };
    return menu;
  }
  // Closes what the skinned form's menu engine shows, then any plain popup.
  static void CloseSkinMenus(TskSkinPopupMenu* menu) {
    if (menu && menu->Engine()) menu->Engine()->CloseAll();
    CloseMenus();
  }
  // Press and release at a point of the button (button coordinates).
  void Click(TControl* button, int x, int y) {
    PressMouse(Form, button->Left() + x, button->Top() + y);
    ReleaseMouse(Form, button->Left() + x, button->Top() + y);
  }
  std::vector<std::string> Log;
};

}  // namespace

// ---- the menu speed button and the stand-in menus

TEST_F(SkinToolBarTest, WithoutTrackModeAnyPressOpensAndOnlyTheCloseReleases) {
  TskSkinMenuSpeedButton* button = MenuButton();
  TskSkinPopupMenu* menu = Popup(Form);
  button->SetSkinPopupMenu(menu);
  for (int x : {1, 30, 44, 58}) {
    Log.clear();
    PressMouse(Form, 10 + x, 20);
    EXPECT_TRUE(button->Down()) << x;
    EXPECT_TRUE(button->MenuOpen()) << x;
    ASSERT_TRUE(menu->Engine() && menu->Engine()->IsOpen) << x;
    ReleaseMouse(Form, 10 + x, 20);
    EXPECT_TRUE(button->Down()) << "the release leaves it down while the menu is open, x " << x;
    CloseSkinMenus(menu);
    Application->ProcessMessages();
    EXPECT_FALSE(button->Down()) << x;
    EXPECT_FALSE(button->MenuOpen()) << x;
    EXPECT_EQ(Log, (std::vector<std::string>{"show", "popup", "hide"})) << "no click, x " << x;
  }
}

// A 60-pixel "toolbutton" in track mode: the menu part is (45, 0, 60, 25), edges included.
TEST_F(SkinToolBarTest, TrackModeOpensOnlyFromTheTrackPart) {
  TskSkinMenuSpeedButton* button = MenuButton();
  button->SkinDataName = "toolbutton";
  button->SetTrackButtonMode(true);
  button->SetSkinPopupMenu(Popup(Form));
  struct Case {
    int X;
    bool Menu;
  };
  for (const Case c : {Case{0, false}, Case{44, false}, Case{45, true}, Case{52, true}, Case{60, true}})
    EXPECT_EQ(button->IsInMenuPart(c.X, 12), c.Menu) << c.X;
  Click(button, 44, 12);
  EXPECT_EQ(Log, (std::vector<std::string>{"click"}));
  EXPECT_FALSE(button->Down());
  Log.clear();
  PressMouse(Form, 10 + 45, 22);
  EXPECT_TRUE(button->MenuOpen());
  EXPECT_EQ(Log, (std::vector<std::string>{"show", "popup"}));
  CloseSkinMenus(button->SkinPopupMenu());
  Application->ProcessMessages();
  ReleaseMouse(Form, 10 + 45, 22);
}

TEST_F(SkinToolBarTest, WithBothMenusThePopupOpensFirst) {
  TskSkinMenuSpeedButton* button = MenuButton();
  button->SetSkinPopupMenu(Popup(Form));
  auto* images = new TskSkinImagesMenu(Form);
  images->SetImages(SolidImages(Form, {clRed, clBlue}));
  images->Items = {{0, "Red"}, {1, "Blue"}};
  images->OnMenuPopup = [this](TObject*) { Log.push_back("images"); };
  button->SetSkinImagesMenu(images);
  PressMouse(Form, 20, 20);
  EXPECT_EQ(Log, (std::vector<std::string>{"show", "popup", "show", "images"}));
  EXPECT_TRUE(images->IsOpen());
  EXPECT_TRUE(button->Down()) << "down while the images menu is open";
  images->GridWindow()->ProcessKey(VK_ESCAPE);
  Application->ProcessMessages();
  ReleaseMouse(Form, 20, 20);
  EXPECT_FALSE(button->Down());
  EXPECT_EQ(Log.back(), "hide");
}

// A menu that does not open sends no close: the button must not stay down waiting for one.
TEST_F(SkinToolBarTest, AMenuThatDoesNotOpenReleasesTheButtonAtOnce) {
  struct Case {
    const char* Name;
    bool Popup;
  };
  for (const Case c : {Case{"popup menu without a skinned form", true}, Case{"images menu without images", false}}) {
    TskSkinMenuSpeedButton* button = MenuButton();
    TskSkinPopupMenu* popup = nullptr;
    TskSkinImagesMenu* images = nullptr;
    if (c.Popup) {
      popup = Popup(nullptr);
      button->SetSkinPopupMenu(popup);
    } else {
      images = new TskSkinImagesMenu(Form);
      images->Items = {{0, "Red"}};
      button->SetSkinImagesMenu(images);
    }
    Log.clear();
    PressMouse(Form, 20, 20);
    EXPECT_FALSE(button->Down()) << c.Name;
    EXPECT_FALSE(button->MenuOpen()) << c.Name;
    EXPECT_EQ(Log.back(), "hide") << c.Name;
    ReleaseMouse(Form, 20, 20);
    // And it still hears the mouse: a press on it opens (tries to open) again.
    Log.clear();
    PressMouse(Form, 20, 20);
    EXPECT_EQ(Log.front(), "show") << c.Name;
    ReleaseMouse(Form, 20, 20);
    delete button;
    delete popup;
  }
}

// The opener hears the close first, then the command runs, then it hears that it is done; a menu
// closed without a choice sends the close alone.
TEST_F(SkinToolBarTest, ThePopupTellsItsOpenerAroundTheCommand) {
  auto* opener = new TMenuOpener(Form);
  opener->SetParent(Form);
  opener->Log = &Log;
  TskSkinPopupMenu* menu = Popup(Form);
  ASSERT_TRUE(menu->PopupForControl(opener, {10, 10, 50, 30}, false));
  menu->Engine()->TopWindow()->ProcessKey(VK_DOWN);
  menu->Engine()->TopWindow()->ProcessKey(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"popup", "closed", "command", "done"}));
  Log.clear();
  ASSERT_TRUE(menu->PopupForControl(opener, {10, 10, 50, 30}, false));
  menu->Engine()->TopWindow()->ProcessKey(VK_ESCAPE);
  CloseSkinMenus(menu);
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"popup", "closed"}));
}

TEST_F(SkinToolBarTest, TheImagesMenuReportsItsChoice) {
  auto* images = new TskSkinImagesMenu(Form);
  images->SetImages(SolidImages(Form, {clRed, clBlue}));
  images->Items = {{0, "Red"}, {1, "Blue"}};
  images->ItemIndex = 0;
  images->CloseNotify = [this](TObject*) { Log.push_back("close"); };
  images->SelectionChangedNotify = [this](TObject*) { Log.push_back("selection"); };
  images->OnChange = [this](TObject*) { Log.push_back("change"); };
  ASSERT_TRUE(images->PopupAtRect({0, 0, 20, 20}));
  // One column: Down goes to the first entry, then to the one below it.
  images->GridWindow()->ProcessKey(VK_DOWN);
  images->GridWindow()->ProcessKey(VK_DOWN);
  images->GridWindow()->ProcessKey(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(images->ItemIndex, 1);
  ASSERT_NE(images->GetSelectedItem(), nullptr);
  EXPECT_EQ(images->GetSelectedItem()->Caption, "Blue");
  EXPECT_EQ(Log, (std::vector<std::string>{"close", "selection", "change"}));
  images->ItemIndex = 7;
  EXPECT_EQ(images->GetSelectedItem(), nullptr);
}

// ---- the images menu's grid

// 16-pixel pictures: cells 26 x 26 with one pixel between rows; entries start at (5, 5). Three
// columns make a row 78 wide; eight cells fill rows at 5, 32 and 59 (two on the last), so the grid
// runs from 5 to 85 and the plain window is 78 + 10 by 80 + 10.
TEST_F(SkinToolBarTest, TheGridLaysCellsButtonsAndHeadersOut) {
  struct Case {
    const char* Name;
    std::vector<TskImagesMenuItem> Items;
    std::vector<TRect> Rects;
    int32_t Width, Height;
  };
  auto cell = [](int32_t i) { return TskImagesMenuItem{i % 2, "", false, false}; };
  auto button = [](const char* caption) { return TskImagesMenuItem{0, caption, true, false}; };
  auto header = [](const char* caption) { return TskImagesMenuItem{-1, caption, false, true}; };
  const Case cases[] = {
      {"eight cells in three columns",
       {cell(0), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(7)},
       {{5, 5, 31, 31},
        {31, 5, 57, 31},
        {57, 5, 83, 31},
        {5, 32, 31, 58},
        {31, 32, 57, 58},
        {57, 32, 83, 58},
        {5, 59, 31, 85},
        {31, 59, 57, 85}},
       88,
       90},
      // Two cells, then a button ends the unfinished row (y 5 + 27 = 32) and takes the row's
      // width; the header (no skin: a cell's height) and the next cell follow one pixel apart.
      {"a button and a header end the unfinished row",
       {cell(0), cell(1), button("More"), header("Recent"), cell(2)},
       {{5, 5, 31, 31}, {31, 5, 57, 31}, {5, 32, 83, 58}, {5, 59, 83, 85}, {5, 86, 31, 112}},
       88,
       117},
  };
  for (const Case& c : cases) {
    auto* images = new TskSkinImagesMenu(Form);
    images->SetImages(SolidImages(Form, {clRed, clBlue}));
    images->SetColumnsCount(3);
    images->Items = c.Items;
    ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120})) << c.Name;
    TskSkinImagesMenuPopupWindow* grid = images->GridWindow();
    for (size_t i = 0; i < c.Rects.size(); ++i) {
      const TRect& r = images->Items[i].ItemRect;
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                (std::vector<int32_t>{c.Rects[i].left, c.Rects[i].top, c.Rects[i].right, c.Rects[i].bottom}))
          << c.Name << " entry " << i;
    }
    EXPECT_EQ(grid->Width(), c.Width) << c.Name;
    EXPECT_EQ(grid->Height(), c.Height) << c.Name;
    // Below the rectangle, at its left.
    EXPECT_EQ(grid->Left(), 100) << c.Name;
    EXPECT_EQ(grid->Top(), 120) << c.Name;
    grid->ProcessKey(VK_ESCAPE);
    EXPECT_FALSE(images->IsOpen()) << c.Name;
    delete images;
  }
  TskSkinImagesMenu probe(nullptr);
  for (int32_t bad : {0, 51, -3}) probe.SetColumnsCount(bad);
  EXPECT_EQ(probe.ColumnsCount(), 1);
  probe.SetColumnsCount(50);
  EXPECT_EQ(probe.ColumnsCount(), 50);
}

// The same eight cells (indices 0..7, three columns): rows 0 1 2 / 3 4 5 / 6 7.
TEST_F(SkinToolBarTest, TheGridsKeysMoveOverTheEntries) {
  auto* images = new TskSkinImagesMenu(Form);
  images->SetImages(SolidImages(Form, {clRed, clBlue}));
  images->SetColumnsCount(3);
  for (int32_t i = 0; i < 8; ++i) images->Items.push_back({i % 2, "", false, false});
  struct Case {
    int32_t From;
    WORD Key;
    int32_t To;
  };
  const Case cases[] = {
      {-1, VK_DOWN, 0},  {0, VK_DOWN, 3},  {4, VK_DOWN, 7},  {5, VK_DOWN, 5},  // nothing lower in column 3
      {-1, VK_UP, 7},    {4, VK_UP, 1},    {1, VK_UP, 1},                      // nothing higher
      {-1, VK_RIGHT, 0}, {2, VK_RIGHT, 3}, {7, VK_RIGHT, 0},                   // the last wraps
      {-1, VK_LEFT, 7},  {0, VK_LEFT, 7},  {5, VK_LEFT, 4},
  };
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  TskSkinImagesMenuPopupWindow* grid = images->GridWindow();
  for (const Case& c : cases) {
    grid->HotIndex = c.From;
    grid->ProcessKey(c.Key);
    EXPECT_EQ(grid->HotIndex, c.To) << "from " << c.From << " key " << c.Key;
  }
  grid->ProcessKey(VK_ESCAPE);
  // Headers are never hot: the first entry of a grid that opens with a header is the second.
  images->Items.insert(images->Items.begin(), TskImagesMenuItem{-1, "Colours", false, true});
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  grid = images->GridWindow();
  grid->ProcessKey(VK_DOWN);
  EXPECT_EQ(grid->HotIndex, 1);
  grid->ProcessKey(VK_LEFT);
  EXPECT_EQ(grid->HotIndex, 8) << "left from the first past the header wraps to the last";
  const TRect& header = images->Items[0].ItemRect;
  EXPECT_EQ(grid->EntryAt(header.left + 3, header.top + 3), -1);
  grid->ProcessKey(VK_ESCAPE);
}

// Enter with nothing hot chooses the current entry again: a click, but no change. A click on a
// cell chooses it and tells of the change; the entry's own OnClick runs first.
TEST_F(SkinToolBarTest, TheGridReportsClicksAndChanges) {
  auto* images = new TskSkinImagesMenu(Form);
  images->SetImages(SolidImages(Form, {clRed, clBlue}));
  images->SetColumnsCount(3);
  for (int32_t i = 0; i < 8; ++i) images->Items.push_back({i % 2, "", false, false});
  images->Items[4].OnClick = [this](TObject*) { Log.push_back("entry"); };
  images->ItemIndex = 2;
  images->OnItemClick = [this](TObject*) { Log.push_back("item click"); };
  images->OnChange = [this](TObject*) { Log.push_back("change"); };
  images->OnMenuClose = [this](TObject*) { Log.push_back("close"); };
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  images->GridWindow()->ProcessKey(VK_RETURN);
  EXPECT_EQ(Log, (std::vector<std::string>{"close", "item click"}));
  EXPECT_EQ(images->ItemIndex, 2);
  Log.clear();
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  TskSkinImagesMenuPopupWindow* grid = images->GridWindow();
  // Entry 4 is the cell (31, 32)-(57, 58) of the grid at (100, 120).
  DeliverMouseInput({100 + 40, 120 + 40}, TMouseInput::Move);
  DeliverMouseInput({100 + 40, 120 + 40}, TMouseInput::Down, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_TRUE(grid->DownOnEntry);
  DeliverMouseInput({100 + 40, 120 + 40}, TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(images->ItemIndex, 4);
  EXPECT_FALSE(images->IsOpen());
  EXPECT_EQ(Log, (std::vector<std::string>{"close", "entry", "item click", "change"}));
  // A press anywhere else closes the grid without a choice.
  Log.clear();
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  DeliverMouseInput({400, 400}, TMouseInput::Move);
  DeliverMouseInput({400, 400}, TMouseInput::Down, VK_LBUTTON);
  Application->ProcessMessages();
  DeliverMouseInput({400, 400}, TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_FALSE(images->IsOpen());
  EXPECT_EQ(Log, (std::vector<std::string>{"close"}));
  EXPECT_EQ(images->ItemIndex, 4);
}

// The plain look: the selected cell (5, 5)-(31, 31) is framed in navy and filled with the active
// colour; its picture lies at (10, 10); the window's edge is the shadow colour.
TEST_F(SkinToolBarTest, ThePlainGridFramesTheSelectedCell) {
  auto* images = new TskSkinImagesMenu(Form);
  images->SetImages(SolidImages(Form, {clRed, clBlue}));
  images->SetColumnsCount(2);
  images->Items = {{1, "", false, false}, {0, "", false, false}};
  images->ItemIndex = 0;
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  TskSkinImagesMenuPopupWindow* grid = images->GridWindow();
  EXPECT_EQ(WindowPixel(grid, 0, 0), RgbOf(clBtnShadow));
  EXPECT_EQ(WindowPixel(grid, 5, 5), 0x000080u) << "navy frame";
  EXPECT_EQ(WindowPixel(grid, 7, 7), 0x8593B5u) << "active fill";
  EXPECT_EQ(WindowPixel(grid, 12, 12), RgbOf(clBlue)) << "picture 1 of the first cell";
  EXPECT_EQ(WindowPixel(grid, 40, 12), RgbOf(clRed)) << "picture 0 of the second cell";
  EXPECT_EQ(WindowPixel(grid, 33, 7), RgbOf(clWindow)) << "the second cell is neither hot nor selected";
  grid->ProcessKey(VK_ESCAPE);
}

// The grid hooks the application's messages while open; it gives the handler back only while the
// handler is still its own, and a handler hooked after it keeps its place.
TEST_F(SkinToolBarTest, TheGridGivesTheMessageHandlerBackOnlyWhileItIsItsOwn) {
  auto* images = new TskSkinImagesMenu(Form);
  images->SetImages(SolidImages(Form, {clRed}));
  images->Items = {{0, "", false, false}};
  int32_t seen = 0;
  const TMessageEvent before = [&seen](MSG&, bool&) { ++seen; };
  Application->OnMessage = before;
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  EXPECT_NE(Application->OnMessage, before);
  images->GridWindow()->ProcessKey(VK_ESCAPE);
  EXPECT_EQ(Application->OnMessage, before);
  ASSERT_TRUE(images->PopupAtRect({100, 100, 120, 120}));
  const TMessageEvent later = [](MSG&, bool&) {};
  Application->OnMessage = later;
  images->GridWindow()->ProcessKey(VK_ESCAPE);
  EXPECT_EQ(Application->OnMessage, later);
  Application->OnMessage = nullptr;
}

// ---- the speed button

// A 25 x 25 plain speed button with an empty caption: a 16 x 16 picture lies at (4, 4)-(20, 20),
// so (12, 12) shows it. A source without the index passes on to the next.
TEST_F(SkinToolBarTest, PicturesComeFromTheFirstSourceThatHoldsTheIndex) {
  auto* bar = new TskSkinToolBar(Form);
  bar->SetParent(Form);
  bar->SetBounds(0, 0, 200, 40);
  TCustomImageList* own = SolidImages(Form, {clRed, clBlue});
  TCustomImageList* barImages = SolidImages(Form, {clLime});
  struct Case {
    bool BarImages;
    int32_t Index;
    TColor Expected;
  };
  const Case cases[] = {
      {false, 0, clRed},    // no bar images: the button's own list
      {true, 0, clLime},    // the bar's list first
      {true, 1, clBlue},    // not in the bar's list: the own list
      {true, 5, clYellow},  // in neither: the glyph
  };
  for (const Case& c : cases) {
    auto* button = new TskSkinSpeedButton(Form);
    button->SetParent(bar);
    button->SetBounds(10, 5, 25, 25);
    button->SetImageList(own);
    bar->SetImages(c.BarImages ? barImages : nullptr);
    button->SetImageIndex(c.Index);
    TBitmap glyph;
    Solid(glyph, 16, 16, clYellow);
    glyph.Canvas()->SetPixels(0, 15, clBlack);  // the glyph's transparent colour
    button->SetGlyph(&glyph);
    if (c.Index != 5) button->Glyph()->Assign(nullptr);
    bar->Repaint();
    EXPECT_EQ(WindowPixel(bar, button->Left() + 12, button->Top() + 12), RgbOf(c.Expected)) << c.Index;
    delete button;
  }
}

TEST_F(SkinToolBarTest, HidingTheCaptionTakesItsWidth) {
  auto* button = new TskSkinSpeedButton(Form);
  button->SetParent(Form);
  button->SetBounds(0, 0, 60, 25);
  button->WidthWithCaption = 60;
  button->WidthWithoutCaption = 25;
  button->SetShowCaption(false);
  EXPECT_EQ(button->Width(), 25);
  button->SetShowCaption(true);
  EXPECT_EQ(button->Width(), 60);
  button->WidthWithCaption = 0;
  button->SetShowCaption(false);
  EXPECT_EQ(button->Width(), 60) << "with one width 0 only the caption goes";
}

// RepeatMode with RepeatInterval 100 on a 25 x 25 button at (10, 10) of the form: the press
// starts a 500 ms delay whose tick only switches to the interval, then a click every 100 ms and
// one more at the release over the button. Leaving stops the repeat; coming back starts it again
// with the whole delay.
TEST_F(SkinToolBarTest, AHeldRepeatSpeedButtonClicksEvery100MillisecondsAfterTheFirst500) {
  auto* button = new TskSkinSpeedButton(Form);
  button->SetParent(Form);
  button->SetBounds(10, 10, 25, 25);
  button->RepeatMode = true;
  TTestClock clock;
  std::vector<uint32_t> clicks;
  button->OnClick = [&](TObject*) { clicks.push_back(clock.Elapsed()); };
  PressMouse(Form, 20, 20);
  clock.Run(800);
  ReleaseMouse(Form, 20, 20);
  EXPECT_EQ(clicks, (std::vector<uint32_t>{600, 700, 800, 800}));
  clicks.clear();
  PressMouse(Form, 20, 20);
  clock.Run(300);  // 1100
  MoveMouse(Form, 120, 20);
  clock.Run(500);  // 1600
  MoveMouse(Form, 20, 20);
  clock.Run(650);  // 2250: the delay ends at 2100, the first click comes at 2200
  ReleaseMouse(Form, 20, 20);
  EXPECT_EQ(clicks, (std::vector<uint32_t>{2200, 2250}));
}

// ---- the tool bar's scrolling

// A tool bar 300 wide whose four 100-pixel buttons end at x 400: the two 12-pixel scroll buttons
// show and the client is 300 - 24 = 276 wide; the content's right is 399, so the last step
// stops at ScrollPos 399 - 276 + 1 = 124.
class SkinToolBarScrollTest : public SkinToolBarTest {
 protected:
  void SetUp() override {
    SkinToolBarTest::SetUp();
    Form->SetClientWidth(300);
    Bar = new TskSkinToolBar(Form);
    Bar->CanScroll = true;
    Bar->SetParent(Form);
    Bar->SetAlign(alTop);
    for (int i = 0; i < 4; ++i) {
      Buttons[i] = new TskSkinSpeedButton(Form);
      Buttons[i]->SetParent(Bar);
      Buttons[i]->SetBounds(i * 100, 0, 100, 25);
    }
    Bar->SetBounds(0, 0, 300, 25);
    Application->ProcessMessages();
  }
  LRESULT HitAt(int windowX) {
    RECT r;
    GetWindowRect(Bar->Handle(), &r);
    return SendMessage(Bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(r.left + windowX, r.top + 5));
  }
  void Scroll(int hit, bool down) {
    SendMessage(Bar->Handle(), down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, static_cast<WPARAM>(hit), 0);
  }
  TskSkinToolBar* Bar = nullptr;
  TskSkinSpeedButton* Buttons[4] = {};
};

TEST_F(SkinToolBarScrollTest, ButtonsShowWhenTheContentPassesTheBar) {
  EXPECT_TRUE(Bar->ScrollButtonsShown());
  EXPECT_EQ(Bar->Width(), 300);
  EXPECT_EQ(Bar->ClientWidth(), 276);
  EXPECT_EQ(Bar->ContentRight(), 399);
  EXPECT_EQ(Bar->VisibleWidth(), 276);
  EXPECT_EQ(HitAt(5), HTSCROLLLEFT);
  EXPECT_EQ(HitAt(295), HTSCROLLRIGHT);
  EXPECT_EQ(HitAt(150), HTCLIENT);
  // Everything fits again: the buttons go.
  Buttons[3]->SetVisible(false);
  Buttons[2]->SetVisible(false);
  Bar->SetBounds(0, 0, 300, 25);
  EXPECT_FALSE(Bar->ScrollButtonsShown());
  EXPECT_EQ(Bar->ClientWidth(), 300);
}

// Each click steps on its release, by the client width, until the content's right edge meets
// the client's; widening the bar by 50 brings the content back by 50.
TEST_F(SkinToolBarScrollTest, ClicksStepOnReleaseAndWideningBringsTheContentBack) {
  Scroll(HTSCROLLRIGHT, true);
  EXPECT_EQ(Bar->ScrollPos(), 0);
  Scroll(HTSCROLLRIGHT, false);
  EXPECT_EQ(Bar->ScrollPos(), 124);
  EXPECT_EQ(Buttons[0]->Left(), -124);
  EXPECT_EQ(Buttons[3]->Left() + Buttons[3]->Width(), 276);
  Scroll(HTSCROLLRIGHT, true);
  Scroll(HTSCROLLRIGHT, false);
  EXPECT_EQ(Bar->ScrollPos(), 124) << "at the end";
  Form->SetClientWidth(350);
  Application->ProcessMessages();
  EXPECT_EQ(Bar->ScrollPos(), 74);
  EXPECT_EQ(Buttons[0]->Left(), -74);
  Scroll(HTSCROLLLEFT, true);
  Scroll(HTSCROLLLEFT, false);
  EXPECT_EQ(Bar->ScrollPos(), 0);
  EXPECT_EQ(Buttons[0]->Left(), 0);
}

// With ScrollOffset 10 a held button steps every 50 ms and once more at the release.
TEST_F(SkinToolBarScrollTest, AHeldButtonStepsEveryIntervalAndOnceAtTheRelease) {
  Bar->SetScrollOffset(10);
  Bar->SetScrollOffset(-5);
  Bar->SetScrollTimerInterval(0);
  TTestClock clock;
  Scroll(HTSCROLLRIGHT, true);
  EXPECT_EQ(Bar->ScrollTimerMode(), 2);
  clock.Run(49);
  EXPECT_EQ(Bar->ScrollPos(), 0);
  clock.Run(1);
  EXPECT_EQ(Bar->ScrollPos(), 10);
  clock.Run(100);
  EXPECT_EQ(Bar->ScrollPos(), 30);
  Scroll(HTSCROLLRIGHT, false);
  EXPECT_EQ(Bar->ScrollPos(), 40);
  EXPECT_EQ(Bar->ScrollTimerMode(), 0);
  clock.Run(200);
  EXPECT_EQ(Bar->ScrollPos(), 40);
}

// Skinned tool bar children are centred in the bar's client area: a 30-high bar, a 20-high edit-like
// plain child is placed at top 5.
TEST_F(SkinToolBarTest, PlainChildrenAreCentred) {
  auto* bar = new TskSkinToolBar(Form);
  bar->SetParent(Form);
  bar->SetBounds(0, 0, 200, 30);
  auto* child = new TPanel(Form);
  child->SetParent(bar);
  child->SetBounds(10, 0, 40, 20);
  bar->CenterChildren();
  EXPECT_EQ(child->Top(), 5);
}

// ---- the status bar's grip

// A plain status bar 21 high on a form W wide: its children's area is (0, 0, W - 21, 21) and the
// grip square (W - 21 + 2, 0, W, 19), edges included in the hit test.
TEST_F(SkinToolBarTest, TheGripAnswersTheSizingCornerOnlyWhileItCounts) {
  auto* bar = new TskSkinStatusBar(Form);
  bar->SetParent(Form);
  bar->SetSizeGrip(true);
  Application->ProcessMessages();
  const int W = bar->Width();
  ASSERT_EQ(bar->Height(), 21);
  EXPECT_EQ(bar->AdjustedClientArea(), (TRect{0, 0, W - 21, 21}));
  EXPECT_EQ(bar->GripRect(), (TRect{W - 19, 0, W, 19}));
  auto hit = [bar](int x, int y) {
    POINT p{x, y};
    ClientToScreen(bar->Handle(), &p);
    return SendMessage(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  };
  struct Case {
    int X, Y;
    LRESULT Hit;
  };
  const Case cases[] = {
      {W - 19, 0, HTBOTTOMRIGHT}, {W - 1, 19, HTBOTTOMRIGHT}, {W - 10, 10, HTBOTTOMRIGHT},
      {W - 20, 10, HTCLIENT},     {W - 1, 20, HTCLIENT},      {5, 5, HTCLIENT},
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.X, c.Y), c.Hit) << c.X << "," << c.Y;
  bar->SetSizeGripVisible(false);
  EXPECT_EQ(hit(W - 10, 10), HTCLIENT);
  EXPECT_EQ(bar->AdjustedClientArea(), (TRect{0, 0, W, 21}));
}

// The reference skin's "resizebutton" is a label description: the scroll buttons of a skinned
// tool bar do not read it as a button's pictures but take the plain look (face colour inside a
// shadow frame).
TEST_F(SkinToolBarTest, AResizeButtonOfAnotherKindGivesPlainScrollButtons) {
  Form->SetClientWidth(200);
  auto* bar = new TskSkinToolBar(Form);
  bar->CanScroll = true;
  bar->SetParent(Form);
  bar->SetSkinData(Data);
  bar->SetAlign(alTop);
  auto* button = new TskSkinSpeedButton(Form);
  button->SetParent(bar);
  button->SetBounds(0, 0, 300, 25);
  bar->SetBounds(0, 0, 200, 25);
  Application->ProcessMessages();
  ASSERT_NE(bar->SkinIndex(), -1);
  ASSERT_TRUE(bar->ScrollButtonsShown());
  EXPECT_EQ(FramePixel(bar, 0, 0), RgbOf(clBtnShadow));
  EXPECT_EQ(FramePixel(bar, 2, 2), RgbOf(clBtnFace));
  EXPECT_EQ(FramePixel(bar, 197, 2), RgbOf(clBtnFace));
}
