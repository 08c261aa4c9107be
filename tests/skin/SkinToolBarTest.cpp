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
  images->PopupMenu()->ClosePopup();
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
  images->PopupMenu()->PopupWindow()->MenuKey(VK_DOWN);
  images->PopupMenu()->PopupWindow()->MenuKey(VK_DOWN);
  images->PopupMenu()->PopupWindow()->MenuKey(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(images->ItemIndex, 1);
  ASSERT_NE(images->GetSelectedItem(), nullptr);
  EXPECT_EQ(images->GetSelectedItem()->Caption, "Blue");
  EXPECT_EQ(Log, (std::vector<std::string>{"close", "selection", "change"}));
  images->ItemIndex = 7;
  EXPECT_EQ(images->GetSelectedItem(), nullptr);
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
