// The skinned form's caption object and what stands on it: the caption's pictures and text,
// the quick buttons (layout, looks, hot and pressed states, clicks, hints), the hints and glow
// of the frame's objects, and the client's logo. Pixels are read off the window's surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "skin/skSkinForm.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus.h"
#include "skin/skUtils.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/skSkinForm/SkinFormFixture.h"

namespace {

// The caption skin (FrameSkin.h) on a 200 x 100 form at (40, 40): the caption object stands at
// (20, 0, 80, 20) in window coordinates, on the frame picture's top middle (00FF00, inactive
// 20DF20); active, the caption draws its piece of 3060C0 over it.
class SkinFormCaptionTest : public SkinFormTestBase {
 protected:
  void SetUp() override {
    SkinFormTestBase::SetUp();
    // The main form: the application's hints are those of its hint component.
    Application->CreateForm(Form);
    Form->SetBounds(40, 40, 200, 100);
    Form->SetCaption("Sea");
    Skin = new TskSkinForm(Form);
    Form->Show();
    Data = frame_skin::GiveSkin(Skin, frame_skin::AddCaptionToList);
    Form->SetBounds(40, 40, 200, 100);
    SetActiveWindow(Form->Handle());
    Application->ProcessMessages();
    // The mouse is the test's: no timer looks for it.
    Skin->HoverTimer()->SetEnabled(false);
  }

  // Three 8 x 8 images: FF00FF, 00FFFF and 0080FF (as 0xRRGGBB).
  TImageList* Images() {
    auto* images = new TImageList(Form);
    images->SetWidth(8);
    images->SetHeight(8);
    for (TColor c : {TColor(0xFF00FF), TColor(0xFFFF00), TColor(0xFF8000)}) {
      TBitmap b;
      b.SetPixelFormat(pf24bit);
      b.SetSize(8, 8);
      b.Canvas()->Brush()->SetColor(c);
      b.Canvas()->FillRect({0, 0, 8, 8});
      images->Add(&b);
    }
    return images;
  }
  // Quick buttons showing the images of the list, in order; `clicks` hears which was clicked.
  void AddQuickButtons(std::vector<int32_t> imageIndexes) {
    Skin->SetQuickImageList(Images());
    for (int32_t index : imageIndexes) {
      auto* item = static_cast<TskQuickButtonItem*>(Skin->QuickButtons().Add());
      item->SetImageIndex(index);
      const int32_t number = item->Index();
      item->OnClick = [this, number](TObject* sender) {
        Clicks.push_back(number);
        Senders.push_back(sender);
      };
    }
  }
  TskQuickButtonItem* Quick(int32_t i) { return Skin->QuickButtons().GetItem(i); }
  TskSkinCaptionObject* Caption() {
    for (auto& o : Skin->Objects())
      if (auto* c = dynamic_cast<TskSkinCaptionObject*>(o.get())) return c;
    return nullptr;
  }
  TskActiveSkinObject* Object(const std::string& id) {
    for (auto& o : Skin->Objects())
      if (o->IDName == id) return o.get();
    return nullptr;
  }
  uint32_t Pixel(int x, int y) { return FramePixel(Form, x, y); }
  // Which pixels of the caption's band (20..80 x 2..18) are near white, row by row.
  std::vector<bool> TextPixels() {
    std::vector<bool> white;
    for (int y = 2; y < 18; ++y)
      for (int x = 20; x < 80; ++x) {
        const uint32_t p = Pixel(x, y);
        white.push_back((p >> 16 & 0xFF) > 0xD0 && (p >> 8 & 0xFF) > 0xD0 && (p & 0xFF) > 0xD0);
      }
    return white;
  }
  // The mouse at a point of the window, moved there, pressed or released.
  POINT At(int x, int y) {
    RECT w{};
    GetWindowRect(Form->Handle(), &w);
    return {w.left + x, w.top + y};
  }
  void Move(int x, int y) {
    DeliverMouseInput(At(x, y), TMouseInput::Move);
    Application->ProcessMessages();
  }
  void Press(int x, int y) {
    Move(x, y);
    DeliverMouseInput(At(x, y), TMouseInput::Down, VK_LBUTTON);
    Application->ProcessMessages();
  }
  void Release(int x, int y) {
    Move(x, y);
    DeliverMouseInput(At(x, y), TMouseInput::Up, VK_LBUTTON);
    Application->ProcessMessages();
  }
  LRESULT HitAt(int x, int y) {
    const POINT p = At(x, y);
    return SendMessage(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  }
  // The first and last column of near-white caption text in a row band of the caption.
  std::pair<int, int> TextColumns() {
    int first = -1, last = -1;
    for (int x = 20; x < 80; ++x)
      for (int y = 2; y < 18; ++y) {
        const uint32_t p = Pixel(x, y);
        if ((p >> 16 & 0xFF) > 0xD0 && (p >> 8 & 0xFF) > 0xD0 && (p & 0xFF) > 0xD0) {
          if (first < 0) first = x;
          last = x;
        }
      }
    return {first, last};
  }

  TForm* Form = nullptr;
  TskSkinForm* Skin = nullptr;
  TskSkinData* Data = nullptr;
  std::vector<int32_t> Clicks;
  std::vector<TObject*> Senders;
};

}  // namespace

// ---- the caption's pictures ----

// Active: the caption's own piece (3060C0) over the caption's place; inactive (another form
// active), no active look, morph or animation: the frame's inactive picture (00FF00 xor 202020)
// shows and only the white text is drawn on it. The text is there in both.
TEST_F(SkinFormCaptionTest, TheCaptionDrawsItsPieceWhenActiveAndOnlyItsTextWhenNot) {
  ASSERT_TRUE(Caption()->Active);
  EXPECT_EQ(Pixel(21, 1), 0x3060C0u);
  EXPECT_EQ(Pixel(79, 19), 0x3060C0u);
  EXPECT_EQ(Pixel(19, 1), 0xFF0000u) << "left of the caption the frame's corner";
  EXPECT_GE(TextColumns().first, 20);
  auto* other = new TForm(Application);
  other->SetBounds(400, 300, 100, 100);
  other->Show();
  SetActiveWindow(other->Handle());
  Application->ProcessMessages();
  ASSERT_FALSE(Caption()->Active);
  EXPECT_EQ(Pixel(21, 1), 0x20DF20u);
  EXPECT_EQ(Pixel(79, 19), 0x20DF20u);
  EXPECT_GE(TextColumns().first, 20);
}

// ---- quick buttons ----

// Images 8 x 8 on a caption 20 high at x 20: each button is 12 x 12 with its top at
// 0 + 20 div 2 - 8 div 2 - 2 = 4, one every 16 pixels; an invisible button takes no room; the
// image lies centred, 2 pixels inside.
TEST_F(SkinFormCaptionTest, QuickButtonsLineUpFromTheCaptionsLeft) {
  struct Case {
    const char* Name;
    std::vector<bool> Visible;
    std::vector<TRect> Rects;  // of the visible buttons, in order
  } cases[] = {
      {"one", {true}, {{20, 4, 32, 16}}},
      {"three", {true, true, true}, {{20, 4, 32, 16}, {36, 4, 48, 16}, {52, 4, 64, 16}}},
      {"the middle hidden", {true, false, true}, {{20, 4, 32, 16}, {36, 4, 48, 16}}},
  };
  for (const Case& c : cases) {
    Skin->QuickButtons().Clear();
    AddQuickButtons(std::vector<int32_t>(c.Visible.size(), 0));
    for (size_t i = 0; i < c.Visible.size(); ++i) Quick(static_cast<int32_t>(i))->SetVisible(c.Visible[i]);
    Pixel(0, 0);
    std::vector<TRect> got;
    for (size_t i = 0; i < c.Visible.size(); ++i)
      if (c.Visible[i]) got.push_back(Quick(static_cast<int32_t>(i))->ItemRect);
    EXPECT_EQ(got, c.Rects) << c.Name;
    for (const TRect& r : c.Rects) {
      EXPECT_EQ(Pixel(r.left + 2, r.top + 2), 0xFF00FFu) << c.Name;
      EXPECT_EQ(Pixel(r.right - 3, r.bottom - 3), 0xFF00FFu) << c.Name;
      EXPECT_EQ(Pixel(r.left, r.top), 0x3060C0u) << c.Name << ": a cold button has no look";
    }
  }
}

// The strip of quick buttons, 2 x (8 + 8) = 32 wide from the caption's left (20), is no caption:
// a press there reaches the buttons instead of moving the window. Right of it the caption is the
// caption. Without an image list there are no quick buttons in use.
TEST_F(SkinFormCaptionTest, TheQuickButtonStripIsNoCaption) {
  struct Case {
    int X;
    LRESULT WithButtons, Without;
  } cases[] = {
      {21, HTOBJECT, HTCAPTION},  {40, HTOBJECT, HTCAPTION},  {51, HTOBJECT, HTCAPTION},
      {52, HTCAPTION, HTCAPTION}, {79, HTCAPTION, HTCAPTION},
  };
  AddQuickButtons({0, 1});
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.X, 10), c.WithButtons) << c.X;
  Skin->SetQuickImageList(nullptr);
  Skin->TrackObjectUnderCursor(-1, -1, false);
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.X, 10), c.Without) << c.X;
}

// Hot: the skin's quick-button look (border 0000AA, middle 00AA00) stretched around its client
// rectangle to 12 x 12, the border 2 wide; pressed: the down look (AA0000, AAAA00). A button
// without an image (index -1) shows the look's middle. A disabled button never gets hot.
TEST_F(SkinFormCaptionTest, HotAndPressedQuickButtonsStandOnTheSkinsLooks) {
  AddQuickButtons({-1, 1});
  Quick(1)->SetEnabled(false);
  Pixel(0, 0);
  EXPECT_EQ(Pixel(20, 4), 0x3060C0u);
  Move(25, 10);
  EXPECT_TRUE(Quick(0)->Hot);
  EXPECT_EQ(Caption()->HotQuickButton, 0);
  struct Spot {
    int X, Y;
    uint32_t Hot, Pressed;
  } spots[] = {
      {20, 4, 0x0000AA, 0xAA0000}, {21, 15, 0x0000AA, 0xAA0000}, {31, 15, 0x0000AA, 0xAA0000},
      {22, 6, 0x00AA00, 0xAAAA00}, {29, 13, 0x00AA00, 0xAAAA00}, {25, 9, 0x00AA00, 0xAAAA00},
  };
  for (const Spot& s : spots) EXPECT_EQ(Pixel(s.X, s.Y), s.Hot) << s.X << "," << s.Y;
  Press(25, 10);
  EXPECT_TRUE(Quick(0)->Pressed);
  for (const Spot& s : spots) EXPECT_EQ(Pixel(s.X, s.Y), s.Pressed) << s.X << "," << s.Y;
  Release(25, 10);
  Move(40, 10);
  EXPECT_FALSE(Quick(1)->Hot);
  EXPECT_EQ(Caption()->HotQuickButton, -1);
  EXPECT_EQ(Pixel(20, 4), 0x3060C0u) << "the button went cold";
  EXPECT_EQ(Pixel(36, 4), 0x3060C0u) << "the disabled one stays cold";
  EXPECT_NE(Pixel(40, 8), 0x00FFFFu) << "its image is greyed";
}

// A click is a press and a release on one enabled button; its OnClick hears the caption object.
// A release elsewhere, or a press on another place, clicks nothing, and every button comes up.
TEST_F(SkinFormCaptionTest, AQuickButtonClicksWhenPressedAndReleasedOnIt) {
  struct Case {
    const char* Name;
    POINT Down, Up;
    std::vector<int32_t> Clicked;
  } cases[] = {
      {"on the first", {25, 10}, {26, 11}, {0}},
      {"on the second", {41, 10}, {41, 10}, {1}},
      {"from the first to the second", {25, 10}, {41, 10}, {}},
      {"from the gap onto the first", {34, 10}, {25, 10}, {}},
      {"from the first into the client", {25, 10}, {100, 60}, {}},
      {"on the disabled third", {57, 10}, {57, 10}, {}},
  };
  AddQuickButtons({0, 1, 2});
  Quick(2)->SetEnabled(false);
  for (const Case& c : cases) {
    Clicks.clear();
    Senders.clear();
    Press(c.Down.x, c.Down.y);
    Release(c.Up.x, c.Up.y);
    Move(100, 60);
    EXPECT_EQ(Clicks, c.Clicked) << c.Name;
    for (TObject* sender : Senders) EXPECT_EQ(sender, Caption()) << c.Name;
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(Quick(i)->Pressed) << c.Name << " " << i;
  }
}

// With quick buttons the caption's alignment is ignored: the text is centred in the part of the
// text rectangle right of them (2 buttons: 20 + 32 = 52 to 80). Without, the skin's left
// alignment puts it at the caption's left.
TEST_F(SkinFormCaptionTest, BesideQuickButtonsTheCaptionTextIsCentred) {
  Caption()->Alignment = taLeftJustify;
  Skin->RedrawObject(Caption());
  const auto [leftFirst, leftLast] = TextColumns();
  EXPECT_GE(leftFirst, 20);
  EXPECT_LE(leftFirst, 23);
  AddQuickButtons({0, 1});
  const auto [first, last] = TextColumns();
  ASSERT_GE(first, 52);
  EXPECT_LE(last, 79);
  EXPECT_NEAR((first + last) / 2.0, 66.0, 2.0);
  EXPECT_NEAR(last - first, leftLast - leftFirst, 1) << "the whole word";
}

// A change of a quick button repaints the caption: a new image shows at once.
TEST_F(SkinFormCaptionTest, ChangingAQuickButtonRepaintsTheCaption) {
  AddQuickButtons({0});
  EXPECT_EQ(Pixel(25, 9), 0xFF00FFu);
  Quick(0)->SetImageIndex(2);
  EXPECT_EQ(Pixel(25, 9), 0x0080FFu);
  Quick(0)->SetVisible(false);
  EXPECT_EQ(Pixel(25, 9), 0x3060C0u);
}

// Assigning one quick button to another copies its looks and its hint, not its OnClick.
TEST_F(SkinFormCaptionTest, AssigningAQuickButtonKeepsTheTargetsClick) {
  AddQuickButtons({0, 1});
  Quick(1)->Hint = "Second";
  Quick(1)->SetEnabled(false);
  Quick(0)->Assign(Quick(1));
  EXPECT_EQ(Quick(0)->ImageIndex(), 1);
  EXPECT_EQ(Quick(0)->Hint, "Second");
  EXPECT_FALSE(Quick(0)->Enabled());
  Quick(0)->SetEnabled(true);
  Press(25, 10);
  Release(25, 10);
  EXPECT_EQ(Clicks, (std::vector<int32_t>{0}));
}

// ---- hints ----

// With the form's hint component the quick buttons' hints show after the application's hint
// pause below the cursor (QuickButtonsShowHint), and the frame objects' hints likewise
// (ShowObjectHint: the close button's built-in "Close"); leaving hides them; without the flags
// nothing shows.
TEST_F(SkinFormCaptionTest, QuickButtonsAndFrameObjectsShowTheirHints) {
  TTestClock clock;
  auto* hint = new TskSkinHint(Form);
  Skin->SetSkinHint(hint);
  AddQuickButtons({0, 1});
  Quick(0)->Hint = "First";
  const TRect close = Object("close")->ObjectRect;
  struct Case {
    const char* Name;
    bool QuickHints, ObjectHints;
    POINT Over;
    const char* Shown;  // nullptr: none
  } cases[] = {
      {"a quick button", true, false, {25, 10}, "First"},
      {"a quick button without the flag", false, true, {25, 10}, nullptr},
      {"the close button", false, true, {close.left + 4, close.top + 4}, "Close"},
      {"the close button without the flag", true, false, {close.left + 4, close.top + 4}, nullptr},
  };
  for (const Case& c : cases) {
    Skin->QuickButtonsShowHint = c.QuickHints;
    Skin->ShowObjectHint = c.ObjectHints;
    Move(100, 60);
    Skin->TrackObjectUnderCursor(-1, -1, false);
    clock.Run(Application->HintPause + Application->HintHidePause + 10);
    ASSERT_FALSE(hint->OwnHintWindow()->Visible()) << c.Name;
    Move(c.Over.x, c.Over.y);
    clock.Run(Application->HintPause + 10);
    EXPECT_EQ(hint->OwnHintWindow()->Visible(), c.Shown != nullptr) << c.Name;
    if (c.Shown) {
      EXPECT_EQ(hint->PendingHintText, c.Shown) << c.Name;
    }
    Move(100, 60);
    Skin->TrackObjectUnderCursor(-1, -1, false);
    EXPECT_FALSE(hint->OwnHintWindow()->Visible()) << c.Name << ": leaving hides it";
  }
}

// With the glow on, the caption's text is drawn from its 16-bit characters: "λλλ" (three Greek
// letters, each two bytes of UTF-8) shows the letters the plain caption shows, not the six
// Latin-1 letters "Î»Î»Î»" of its bytes. The glow is black, so the white of the text alone is
// near white, in the same places as without the glow (give or take an edge pixel or two).
TEST_F(SkinFormCaptionTest, AGlowingCaptionShowsItsLettersAsThePlainOneDoes) {
  Form->SetCaption("\u03bb\u03bb\u03bb");
  Application->ProcessMessages();
  const std::vector<bool> plain = TextPixels();
  const auto inked = std::count(plain.begin(), plain.end(), true);
  ASSERT_GT(inked, 20);
  TskSkinCaptionObject* caption = Caption();
  caption->GlowEffect = true;
  caption->GlowSize = 2;
  caption->GlowColor = caption->GlowActiveColor = clBlack;
  SendMessage(Form->Handle(), WM_NCPAINT, 0, 0);
  const std::vector<bool> glowing = TextPixels();
  int differing = 0;
  for (size_t i = 0; i < plain.size(); ++i) differing += plain[i] != glowing[i] ? 1 : 0;
  EXPECT_LE(differing, inked / 10);
}

// ---- glow ----

// Where layered windows show, the close button's glow (24 x 24, reaching 4 left and above the
// button) comes up in the form's glow layer while the mouse is over it, fading in by 200 div 10
// per 25 ms tick to 200, and goes when it leaves. Without a compositor nothing is made.
TEST_F(SkinFormCaptionTest, TheGlowOfAHoveredCaptionButtonShowsOnlyWithLayeredWindows) {
  TTestClock clock;
  TskActiveSkinObject* close = Object("close");
  ASSERT_NE(close, nullptr);
  const TRect r = close->ObjectRect;
  SetCompositionForTesting(0);
  Skin->TrackObjectUnderCursor(r.left + 4, r.top + 4, true);
  EXPECT_FALSE(Skin->GlowLayer()->LayerVisible);
  EXPECT_EQ(Skin->GlowLayer()->LayerWindow(), nullptr);
  Skin->TrackObjectUnderCursor(-1, -1, false);

  SetCompositionForTesting(1);
  Skin->TrackObjectUnderCursor(r.left + 4, r.top + 4, true);
  ASSERT_TRUE(Skin->GlowLayer()->LayerVisible);
  TskLayerWindow* glow = Skin->GlowLayer()->LayerWindow();
  ASSERT_NE(glow, nullptr);
  RECT g{};
  GetWindowRect(glow->Handle(), &g);
  EXPECT_EQ(g.left, 40 + r.left - 4);
  EXPECT_EQ(g.top, 40 + r.top - 4);
  EXPECT_EQ(g.right - g.left, 24);
  EXPECT_EQ(g.bottom - g.top, 24);
  EXPECT_TRUE(IsWindowVisible(glow->Handle()));
  clock.Run(25 * 10 + 5);
  EXPECT_EQ(Skin->GlowLayer()->CurrentAlpha(), 200);
  EXPECT_FALSE(Skin->GlowLayer()->FadeTimer()->Enabled());
  Skin->TrackObjectUnderCursor(100, 60, true);
  EXPECT_FALSE(Skin->GlowLayer()->LayerVisible);
  EXPECT_EQ(Skin->GlowLayer()->LayerWindow(), nullptr);
}

// A button that opens a menu keeps its glow in the menu's layer and stays down while the menu is
// open; when the menu closes the glow goes and the button comes up.
TEST_F(SkinFormCaptionTest, AButtonsMenuKeepsItsGlowUntilItCloses) {
  SetCompositionForTesting(1);
  auto* menu = new TPopupMenu(Form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("One");
  menu->Items()->Add(item);
  auto* button = static_cast<TskSkinButtonObject*>(Object("close"));
  button->MenuItem = menu->Items();
  const TRect r = button->ObjectRect;
  Skin->TrackObjectUnderCursor(r.left + 4, r.top + 4, true);
  EXPECT_TRUE(Skin->MenuGlowLayer()->LayerVisible);
  // As a push button with a menu does on the press.
  button->SetDown(true);
  button->OpenMenu();
  Application->ProcessMessages();
  ASSERT_TRUE(Skin->MenuEngine()->Visible());
  EXPECT_TRUE(button->Down);
  EXPECT_TRUE(Skin->InSkinMenu());
  EXPECT_TRUE(Skin->MenuGlowLayer()->LayerVisible);
  EXPECT_FALSE(Skin->GlowLayer()->LayerVisible);
  Skin->MenuEngine()->CloseAll();
  Application->ProcessMessages();
  EXPECT_FALSE(button->Down);
  EXPECT_FALSE(Skin->InSkinMenu());
  EXPECT_FALSE(Skin->MenuGlowLayer()->LayerVisible);
}

// An animated button that opened a menu rests on its last frame; when the menu closes it plays
// back to frame 1, a frame every 75 ms (interval 60), and stops.
TEST_F(SkinFormCaptionTest, AnAnimatedButtonPlaysBackWhenItsMenuCloses) {
  TTestClock clock;
  auto* menu = new TPopupMenu(Form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("One");
  menu->Items()->Add(item);
  auto* anim = static_cast<TskSkinAnimateObject*>(Object("anim"));
  ASSERT_EQ(anim->CountFrames, 3);
  anim->MenuItem = menu->Items();
  anim->OpenMenu();
  Application->ProcessMessages();
  ASSERT_TRUE(anim->MenuOpen);
  Skin->MenuEngine()->CloseAll();
  Application->ProcessMessages();
  EXPECT_FALSE(anim->MenuOpen);
  EXPECT_EQ(anim->FrameIndex, 3);
  EXPECT_FALSE(anim->Forward);
  EXPECT_TRUE(Skin->AnimateTimer()->Enabled());
  clock.Run(76);
  EXPECT_EQ(anim->FrameIndex, 2);
  clock.Run(75);
  EXPECT_EQ(anim->FrameIndex, 1);
  EXPECT_FALSE(anim->Active);
  clock.Run(200);
  EXPECT_EQ(anim->FrameIndex, 1);
}

// ---- the logo ----

// A 20 x 10 logo of 0000FF (0xRRGGBB) lies centred on the client: without a skin the client is
// 300 - 6 = 294 by 200 - 25 = 175 of clBtnFace, so the logo starts at (147 - 10, 87 - 5) =
// (137, 82); with the frame skin the client is 200 - 8 = 192 by 100 - 24 = 76 of the client piece
// C0C0C0, the logo at (96 - 10, 38 - 5) = (86, 33). A logo of 400 x 300 starts at (0, 0) and is
// cut. Transparent, its bottom-left colour (00FF00 here) lets the background through.
TEST(SkinFormLogoTest, TheLogoLiesCentredOnTheClient) {
  InitializeForms();
  SkinFormsAccess() = PlatformFormsAccess();
  struct Case {
    const char* Name;
    bool Skinned;
    int W, H;
    bool Transparent;
    TPoint Start;
    uint32_t Ground;
  } cases[] = {
      {"plain", false, 20, 10, false, {137, 82}, RgbOf(clBtnFace)},
      {"skinned", true, 20, 10, false, {86, 33}, 0xC0C0C0},
      {"too large", false, 400, 300, false, {0, 0}, RgbOf(clBtnFace)},
      {"transparent", false, 20, 10, true, {137, 82}, RgbOf(clBtnFace)},
  };
  for (const Case& c : cases) {
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, c.Skinned ? 200 : 300, c.Skinned ? 100 : 200);
    auto* skin = new TskSkinForm(form);
    TBitmap* logo = skin->LogoBitMap();
    logo->SetPixelFormat(pf24bit);
    logo->SetSize(c.W, c.H);
    logo->Canvas()->Brush()->SetColor(TColor(0xFF0000));
    logo->Canvas()->FillRect({0, 0, c.W, c.H});
    logo->Canvas()->SetPixels(0, c.H - 1, TColor(0x00FF00));
    skin->LogoBitMapTransparent = c.Transparent;
    form->Show();
    if (c.Skinned) {
      frame_skin::GiveSkin(skin, frame_skin::AddToList);
      form->SetBounds(40, 40, 200, 100);
    }
    Application->ProcessMessages();
    form->Invalidate();
    const int x = c.Start.x, y = c.Start.y;
    EXPECT_EQ(WindowPixel(form, x + 1, y), 0x0000FFu) << c.Name;
    EXPECT_EQ(WindowPixel(form, x + std::min(c.W, 50) - 1, y + std::min(c.H, 20) - 1), 0x0000FFu) << c.Name;
    if (x > 0) {
      EXPECT_EQ(WindowPixel(form, x - 1, y + 1), c.Ground) << c.Name;
    }
    if (c.W < 100) {
      EXPECT_EQ(WindowPixel(form, x + c.W, y + 1), c.Ground) << c.Name;
    }
    if (c.H < 100) {
      EXPECT_EQ(WindowPixel(form, x, y + c.H - 1), c.Transparent ? c.Ground : 0x00FF00u) << c.Name;
    }
    delete form;
  }
  SkinFormsAccess() = {};
  FinalizeForms();
}
