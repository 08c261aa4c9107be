// The skinned button on the reference skin (tests/skin/ReferenceSkin.h): its looks by state,
// its clicks, repeat, groups, dialog keys and the hover morph and frames on the test clock.
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/Filer.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinButtonTest : public SkinControlTest {
 protected:
  TskSkinButton* PlaceButton(const char* name, int left = 10, int top = 10) {
    auto* button = Place<TskSkinButton>(left, top, 50, 30);
    button->SetSkinDataName(name);
    button->ApplySkinChange();
    Application->ProcessMessages();
    return button;
  }
  // The clicks a button makes, each with the test clock's time.
  std::vector<uint32_t> Clicks;
  void CountClicks(TskSkinButton* button, const TTestClock* clock = nullptr) {
    button->OnClick = [this, clock](TObject*) { Clicks.push_back(clock ? clock->Elapsed() : 0); };
  }
};

}  // namespace

// A 50 x 30 button; the pixel (2,2) lies in the left-top corner piece of the normal look
// (FF0000), and in the flat looks of the other states: active 800000, down 008000, disabled
// 000080, focused 808000. "activebutton" has no down, disabled or focused look, "oddlabel" only a
// normal one. Skin effects are off, so no morph or hover frame comes between.
TEST_F(SkinButtonTest, EachStateShowsItsLookAndMissingLooksFallBack) {
  Data->EnableSkinEffects = false;
  struct Case {
    const char* Name;
    bool Enabled, Hot, Down, Focused;
    int32_t Group;
    uint32_t Rgb;
  };
  const Case cases[] = {
      {"button", true, false, false, false, 0, 0xFF0000},
      {"button", true, true, false, false, 0, 0x800000},
      {"button", true, true, true, false, 0, 0x008000},
      {"button", true, false, true, false, 0, 0xFF0000},  // down, but neither hot nor focused
      {"button", true, false, true, false, 1, 0x008000},  // a grouped button shows its down state
      {"button", true, false, false, true, 0, 0x808000},
      {"button", true, false, true, true, 0, 0x008000},  // focused while the mouse is up
      {"button", false, true, true, false, 0, 0x000080},
      {"activebutton", true, true, true, false, 0, 0x800000},  // no down look: the active one
      {"activebutton", false, false, false, false, 0, 0xFF0000},
      {"oddlabel", true, true, true, false, 0, 0xFF0000},  // nor an active one: the normal one
  };
  for (const Case& c : cases) {
    TskSkinButton* button = PlaceButton(c.Name);
    TskSkinButton* other = PlaceButton("button", 200, 10);
    other->SetFocus();
    button->SetGroupIndex(c.Group);
    button->SetEnabled(c.Enabled);
    if (c.Hot) button->Perform(CM_MOUSEENTER);
    if (c.Down) button->SetDown(true);
    if (c.Focused) button->SetFocus();
    button->Invalidate();
    EXPECT_EQ(WindowPixel(button, 2, 2), c.Rgb)
        << c.Name << " enabled " << c.Enabled << " hot " << c.Hot << " down " << c.Down << " focused " << c.Focused;
    delete button;
    delete other;
  }
}

// Without a skin: a one-pixel frame around a fill, clBtnShadow on clBtnFace, navy on D2BDB6
// (red B6, green BD, blue D2) when lit, navy on B59385 when drawn down.
TEST_F(SkinButtonTest, ThePlainLookFramesAndFillsByState) {
  TskSkinButton* button = PlaceButton("no such look");
  TskSkinButton* other = PlaceButton("no such look", 200, 10);
  other->SetFocus();
  EXPECT_EQ(WindowPixel(button, 0, 0), RgbOf(clBtnShadow));
  EXPECT_EQ(WindowPixel(button, 5, 5), RgbOf(clBtnFace));
  button->Perform(CM_MOUSEENTER);
  EXPECT_EQ(WindowPixel(button, 0, 0), RgbOf(clNavy));
  EXPECT_EQ(WindowPixel(button, 5, 5), 0xB6BDD2u);
  button->SetDown(true);
  EXPECT_EQ(WindowPixel(button, 49, 29), RgbOf(clNavy));
  EXPECT_EQ(WindowPixel(button, 5, 5), 0x8593B5u);
}

TEST_F(SkinButtonTest, AClickIsTheReleaseOverTheButtonAfterAPressOnIt) {
  TskSkinButton* button = PlaceButton("button");
  TTestClock clock;
  CountClicks(button);
  PressMouse(button, 20, 10);
  EXPECT_TRUE(button->Down());
  EXPECT_TRUE(Clicks.empty());
  ReleaseMouse(button, 20, 10);
  EXPECT_EQ(Clicks.size(), 1u);
  EXPECT_FALSE(button->Down());
  // Pressed, dragged out and released: no click, and the button is up again.
  PressMouse(button, 20, 10);
  MoveMouse(button, 120, 10);
  ReleaseMouse(button, 120, 10);
  EXPECT_EQ(Clicks.size(), 1u);
  EXPECT_FALSE(button->Down());
  clock.Run(100);                                   // the morph back from the active look
  EXPECT_EQ(WindowPixel(button, 2, 2), 0x808000u);  // up, with the focus the press gave it
}

// Every click of a focusable button gives its ModalResult to the form, also 0; a button that
// cannot take the focus gives nothing, and a button on no form clicks all the same.
TEST_F(SkinButtonTest, EveryClickGivesTheModalResultToTheForm) {
  TskSkinButton* button = PlaceButton("button");
  CountClicks(button);
  struct Case {
    bool CanFocused;
    TModalResult Result, FormBefore, FormAfter;
  };
  const Case cases[] = {
      {true, mrOk, mrNone, mrOk}, {true, mrNone, mrCancel, mrNone}, {false, mrOk, mrCancel, mrCancel}};
  for (const Case& c : cases) {
    button->SetCanFocused(c.CanFocused);
    button->ModalResult = c.Result;
    Form->SetModalResult(c.FormBefore);
    button->ButtonClick();
    EXPECT_EQ(Form->ModalResult(), c.FormAfter) << c.CanFocused << " " << c.Result;
  }
  EXPECT_EQ(Clicks.size(), 3u);
  TskSkinButton loose(nullptr);
  int clicks = 0;
  loose.OnClick = [&clicks](TObject*) { ++clicks; };
  loose.ModalResult = mrOk;
  loose.ButtonClick();
  EXPECT_EQ(clicks, 1);
}

// RepeatMode with RepeatInterval 100: the press starts a 500 ms delay whose tick only switches to
// the interval; then a click every 100 ms, and one more at the release over the button.
TEST_F(SkinButtonTest, AHeldRepeatButtonClicksEvery100MillisecondsAfterTheFirst500) {
  TskSkinButton* button = PlaceButton("button");
  button->RepeatMode = true;
  TTestClock clock;
  CountClicks(button, &clock);
  PressMouse(button, 20, 10);
  clock.Run(800);
  ReleaseMouse(button, 20, 10);
  EXPECT_EQ(Clicks, (std::vector<uint32_t>{600, 700, 800, 800}));
  // Leaving stops the repeat; coming back starts it again with the delay.
  Clicks.clear();
  PressMouse(button, 20, 10);
  clock.Run(300);  // 1100
  MoveMouse(button, 120, 10);
  clock.Run(500);  // 1600
  MoveMouse(button, 20, 10);
  clock.Run(650);  // 2250: the delay ends at 2100, the first click comes at 2200
  ReleaseMouse(button, 20, 10);
  EXPECT_EQ(Clicks, (std::vector<uint32_t>{2200, 2250}));
}

TEST_F(SkinButtonTest, AHeldSpaceClicksAtEveryKeyDownAndAtTheRelease) {
  TskSkinButton* button = PlaceButton("button");
  button->RepeatMode = true;
  CountClicks(button);
  button->SetFocus();
  for (int i = 0; i < 3; ++i) DeliverKeyInput(VK_SPACE, true, ' ');  // the keyboard's own repeat
  Application->ProcessMessages();
  EXPECT_EQ(Clicks.size(), 3u);
  EXPECT_TRUE(button->Down());
  DeliverKeyInput(VK_SPACE, false);
  Application->ProcessMessages();
  EXPECT_EQ(Clicks.size(), 4u);
  EXPECT_FALSE(button->Down());
}

TEST_F(SkinButtonTest, GroupedButtonsClickAtThePressAndReleaseEachOther) {
  TskSkinButton* a = PlaceButton("button", 10, 10);
  TskSkinButton* b = PlaceButton("button", 70, 10);
  std::vector<std::string> log;
  a->OnClick = [&log](TObject*) { log.push_back("a"); };
  b->OnClick = [&log](TObject*) { log.push_back("b"); };
  for (TskSkinButton* button : {a, b}) button->SetGroupIndex(1);
  EXPECT_FALSE(a->TabStop());
  EXPECT_FALSE(a->CanFocused());
  PressMouse(a, 5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  ReleaseMouse(a, 5, 5);
  PressMouse(b, 5, 5);
  ReleaseMouse(b, 5, 5);
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  PressMouse(b, 5, 5);  // the down one again: nothing
  ReleaseMouse(b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // With AllowAllUp a press on another button leaves the first down (kept so: the group may then
  // hold several down buttons), and a down button pressed again goes up with a click at the release.
  a->AllowAllUp = b->AllowAllUp = true;
  PressMouse(a, 5, 5);
  ReleaseMouse(a, 5, 5);
  EXPECT_TRUE(a->Down());
  EXPECT_TRUE(b->Down());
  PressMouse(b, 5, 5);
  EXPECT_TRUE(b->Down());
  ReleaseMouse(b, 5, 5);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST_F(SkinButtonTest, EnterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(10, 100, 80, 20);
  TskSkinButton* ok = PlaceButton("button", 10, 10);
  TskSkinButton* cancel = PlaceButton("button", 70, 10);
  TskSkinButton* other = PlaceButton("button", 130, 10);
  ok->SetDefault(true);
  cancel->Cancel = true;
  std::vector<std::string> log;
  ok->OnClick = [&log](TObject*) { log.push_back("ok"); };
  cancel->OnClick = [&log](TObject*) { log.push_back("cancel"); };
  other->OnClick = [&log](TObject*) { log.push_back("other"); };
  edit->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(ok->Hot());  // the default button is lit while the focus rests on the edit
  control_test::Press(VK_RETURN, '\r');
  control_test::Press(VK_ESCAPE, 0x1B);
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(ok->Hot());
  control_test::Press(VK_RETURN, '\r');
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel", "other"}));
}

// "button" morphs with the plain blend: a pixel of the left-top corner goes from FF0000 to the
// active 800000 in five steps of 0.2, 20 ms apart: red 0.8 x 255 + 0.2 x 128 = 229.6, so E6;
// then 204.2 (CC), 178.8 (B3), 153.4 (99), 128 (80). Leaving runs back the same way.
TEST_F(SkinButtonTest, EnteringMorphsTowardTheActiveLookInFiveStepsOf20Milliseconds) {
  TskSkinButton* button = PlaceButton("button");
  TskSkinButton* other = PlaceButton("button", 200, 10);
  other->SetFocus();
  TTestClock clock;
  MoveMouse(button, 20, 10);
  std::vector<double> factors;
  std::vector<uint32_t> reds;
  for (int step = 0; step < 6; ++step) {
    factors.push_back(button->MorphFactor());
    reds.push_back(WindowPixel(button, 2, 2) >> 16);
    clock.Run(20);
  }
  EXPECT_EQ(factors, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
  EXPECT_EQ(reds, (std::vector<uint32_t>{0xFF, 0xE6, 0xCC, 0xB3, 0x99, 0x80}));
  MoveMouse(button, 120, 10);
  clock.Run(40);
  EXPECT_DOUBLE_EQ(button->MorphFactor(), 0.6);
  clock.Run(100);
  EXPECT_DOUBLE_EQ(button->MorphFactor(), 0);
  EXPECT_EQ(WindowPixel(button, 2, 2), 0xFF0000u);
}

// "framebutton" shows three hover frames of 30 ms (102030, 203040, 304050) on the way to its
// active look, and the frames backward on the way out.
TEST_F(SkinButtonTest, EnteringShowsTheHoverFramesOneAfterTheOther) {
  TskSkinButton* button = PlaceButton("framebutton");
  TskSkinButton* other = PlaceButton("button", 200, 10);
  other->SetFocus();
  TTestClock clock;
  MoveMouse(button, 20, 10);
  std::vector<uint32_t> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(WindowPixel(button, 2, 2));
    clock.Run(30);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x102030, 0x203040, 0x304050, 0x800000}));
  MoveMouse(button, 120, 10);
  EXPECT_EQ(WindowPixel(button, 2, 2), 0x304050u);
  clock.Run(90);
  EXPECT_EQ(WindowPixel(button, 2, 2), 0xFF0000u);
  EXPECT_EQ(button->AnimationFrame(), 0);
}

// A new button spaces its picture and caption by 1; form data that stores "Spacing = 1" brings
// back 1, and a written button stores its spacing.
TEST_F(SkinButtonTest, SpacingOneTravelsThroughFormData) {
  TskSkinButton fresh(nullptr);
  EXPECT_EQ(fresh.Spacing(), 1);
  EXPECT_EQ(fresh.Width(), 75);
  EXPECT_EQ(fresh.Height(), 25);
  EXPECT_EQ(fresh.SkinDataName(), "button");
  RegisterSkinCtrlsClasses();
  auto* root = new TForm(Application);
  TReader::ReadRootComponent(
      root, "Root : TForm {\n  B : TskSkinButton { Spacing = 1 }\n  C : TskSkinButton { Spacing = 6 }\n}\n");
  EXPECT_EQ(dynamic_cast<TskSkinButton*>(root->FindComponent("B"))->Spacing(), 1);
  EXPECT_EQ(dynamic_cast<TskSkinButton*>(root->FindComponent("C"))->Spacing(), 6);
  EXPECT_NE(TWriter::WriteRootComponent(root).find("Spacing = 1"), std::string::npos);
  delete root;
}

// The press and the release go alike on the push button and on the speed button: each 50 x 30
// at (10, 10) of the form, pressed at (20, 10) of the button and released there, or moved to
// (120, 10), outside, and released there. An ungrouped button clicks at a release over it; a
// grouped one clicks at the press and goes up again only with AllowAllUp, by a press while down
// and a release over it.
TEST_F(SkinButtonTest, BothButtonKindsGoDownUpAndClickAlikeUnderTheMouse) {
  struct Case {
    const char* What;
    int32_t Group;
    bool AllowAllUp, DownBefore, ReleaseOutside;
    size_t Clicks;
    bool DownAfter;
  };
  const Case cases[] = {
      {"a click", 0, false, false, false, 1, false},
      {"released outside", 0, false, false, true, 0, false},
      {"grouped: a click at the press", 1, false, false, false, 1, true},
      {"grouped and down already", 1, false, true, false, 0, true},
      {"grouped, down, AllowAllUp", 1, true, true, false, 1, false},
      {"grouped, down, AllowAllUp, released outside", 1, true, true, true, 0, true},
  };
  // Presses and releases as the case says; answers the clicks and Down afterwards.
  auto run = [](const Case& c, auto* button, TWinControl* surface, int x, int y) {
    size_t clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    button->AllowAllUp = c.AllowAllUp;
    if (c.DownBefore) button->SetDown(true);
    PressMouse(surface, x, y);
    if (c.ReleaseOutside) {
      x += 100;
      MoveMouse(surface, x, y);
    }
    ReleaseMouse(surface, x, y);
    return std::pair<size_t, bool>{clicks, button->Down()};
  };
  for (const Case& c : cases) {
    TskSkinButton* push = PlaceButton("button");
    push->SetGroupIndex(c.Group);
    EXPECT_EQ(run(c, push, push, 20, 10), std::make_pair(c.Clicks, c.DownAfter)) << "push button: " << c.What;
    delete push;
    auto* speed = new TskSkinSpeedButton(Form);
    speed->SetParent(Form);
    speed->SetBounds(10, 10, 50, 30);
    speed->GroupIndex = c.Group;
    EXPECT_EQ(run(c, speed, Form, 30, 20), std::make_pair(c.Clicks, c.DownAfter)) << "speed button: " << c.What;
    delete speed;
  }
}
