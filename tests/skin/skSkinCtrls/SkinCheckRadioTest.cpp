// Check and radio boxes on the reference skin (tests/skin/ReferenceSkin.h): what every value
// change reports, radio groups, the mouse and the space bar, the flat and framed looks, the fade.
#include <string>
#include <vector>

#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinCheckRadioTest : public SkinControlTest {
 protected:
  TskSkinCheckRadioBox* Box(const std::string& name, bool radio, int32_t group, int top,
                            TWinControl* parent = nullptr) {
    auto* box = Place<TskSkinCheckRadioBox>(10, top, 100, 20, parent);
    box->SetName(name);
    box->SetRadio(radio);
    box->SetGroupIndex(group);
    box->OnClick = [this, box](TObject*) { Log.push_back(box->Name()); };
    return box;
  }
  std::vector<std::string> Log;
};

}  // namespace

// (control, action, events): a check box reports every assignment of Checked, also of the value
// it has; a radio button only when it becomes checked, and a sibling unchecked by the group not
// at all; checking through State is checking.
TEST_F(SkinCheckRadioTest, EachValueChangeReportsWhatItShould) {
  TskSkinCheckRadioBox* check = Box("check", false, 0, 10);
  TskSkinCheckRadioBox* a = Box("a", true, 1, 40);
  TskSkinCheckRadioBox* b = Box("b", true, 1, 70);
  struct Step {
    TskSkinCheckRadioBox* Box;
    std::string Action;
    std::vector<std::string> Events;
    bool A, B;
  };
  const Step steps[] = {
      {check, "checked", {"check"}, false, false},
      {check, "checked", {"check"}, false, false},
      {check, "unchecked", {"check"}, false, false},
      {a, "checked", {"a"}, true, false},
      {a, "checked", {"a"}, true, false},
      {b, "checked", {"b"}, false, true},  // a is unchecked without a report
      {b, "unchecked", {}, false, false},
      {a, "state checked", {"a"}, true, false},
      {b, "state checked", {"b"}, false, true},  // the group follows, as through Checked
  };
  for (const Step& s : steps) {
    Log.clear();
    if (s.Action == "checked") s.Box->SetChecked(true);
    if (s.Action == "unchecked") s.Box->SetChecked(false);
    if (s.Action == "state checked") s.Box->SetState(cbChecked);
    EXPECT_EQ(Log, s.Events) << s.Box->Name() << " " << s.Action;
    EXPECT_EQ(a->Checked(), s.A) << s.Box->Name() << " " << s.Action;
    EXPECT_EQ(b->Checked(), s.B) << s.Box->Name() << " " << s.Action;
  }
  // Clearing Checked leaves a grayed state grayed.
  check->SetState(cbGrayed);
  check->SetChecked(false);
  EXPECT_EQ(check->State(), cbGrayed);
}

TEST_F(SkinCheckRadioTest, ClicksCycleThroughGrayedAndRadioGroupsStayAmongSiblings) {
  TskSkinCheckRadioBox* check = Box("check", false, 0, 10);
  check->SetAllowGrayed(true);
  std::vector<TCheckBoxState> states;
  for (int i = 0; i < 3; ++i) {
    ClickAt(check, 50, 10);
    Application->ProcessMessages();
    states.push_back(check->State());
  }
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  EXPECT_EQ(Log, (std::vector<std::string>{"check", "check", "check"}));

  auto* other = new TPanel(Form);
  other->SetParent(Form);
  other->SetBounds(200, 10, 150, 100);
  TskSkinCheckRadioBox* a = Box("a", true, 1, 40);
  TskSkinCheckRadioBox* b = Box("b", true, 1, 70);
  TskSkinCheckRadioBox* c = Box("c", true, 2, 100);
  TskSkinCheckRadioBox* d = Box("d", true, 1, 10, other);
  for (auto* box : {a, c, d}) box->SetChecked(true);
  ClickAt(b, 50, 10);
  Application->ProcessMessages();
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked());
  EXPECT_TRUE(d->Checked());
  ClickAt(b, 50, 10);  // a checked radio button stays checked
  Application->ProcessMessages();
  EXPECT_TRUE(b->Checked());
}

TEST_F(SkinCheckRadioTest, TheSpaceBarTogglesOnItsReleaseAndOnlyWithTheFocus) {
  TskSkinCheckRadioBox* check = Box("check", false, 0, 10);
  TskSkinCheckRadioBox* other = Box("other", false, 0, 40);
  other->SetFocus();
  control_test::Press(VK_SPACE, ' ');
  EXPECT_FALSE(check->Checked());
  EXPECT_TRUE(other->Checked());
  check->SetFocus();
  DeliverKeyInput(VK_SPACE, true, ' ');
  Application->ProcessMessages();
  EXPECT_FALSE(check->Checked());
  DeliverKeyInput(VK_SPACE, false);
  Application->ProcessMessages();
  EXPECT_TRUE(check->Checked());
}

// Radio buttons of one GroupIndex on one parent are one Tab stop, at the checked one or else the
// first; the arrows move round the group and check the button they reach. Two groups on the
// same parent stay apart: "a" "b" (group 1, b checked), "x" "y" (group 2, none), a check box.
TEST_F(SkinCheckRadioTest, TabStopsOnceInEachGroupAndTheArrowsCheckWithinIt) {
  TskSkinCheckRadioBox* a = Box("a", true, 1, 10);
  TskSkinCheckRadioBox* b = Box("b", true, 1, 35);
  TskSkinCheckRadioBox* x = Box("x", true, 2, 60);
  TskSkinCheckRadioBox* y = Box("y", true, 2, 85);
  TskSkinCheckRadioBox* check = Box("check", false, 0, 110);
  b->SetChecked(true);
  Log.clear();
  check->SetFocus();
  struct Step {
    int Key;
    bool Shift;
    TskSkinCheckRadioBox* Focused;
  };
  const Step steps[] = {{VK_TAB, false, b}, {VK_TAB, false, x},  {VK_TAB, false, check},
                        {VK_TAB, true, x},  {VK_DOWN, false, y}, {VK_RIGHT, false, x},
                        {VK_UP, false, y},  {VK_TAB, true, b},   {VK_LEFT, false, a}};
  for (const Step& step : steps) {
    if (step.Shift)
      PressWith(VK_SHIFT, step.Key);
    else
      Press(step.Key);
    Application->ProcessMessages();
    EXPECT_TRUE(step.Focused->Focused()) << step.Focused->Name();
  }
  // Tab checked nothing; each arrow checked the button it reached, in its own group only.
  EXPECT_EQ(Log, (std::vector<std::string>{"y", "x", "y", "a"}));
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
  EXPECT_TRUE(y->Checked());
  EXPECT_FALSE(x->Checked());
}

// A flat box without a skin, 100 x 20: the box B = (3, 20 div 2 - 7, 17, 20 div 2 + 7), framed in
// clBtnShadow, navy while the mouse is over it; the check mark inside; around it the form.
TEST_F(SkinCheckRadioTest, AFlatPlainBoxDrawsItsFrameOverTheParent) {
  Form->SetColor(0x123456);
  TskSkinCheckRadioBox* check = Box("check", false, 0, 10);
  check->SetSkinDataName("no such look");
  check->Invalidate();
  const uint32_t ground = Rgb(ColorToRGB(0x123456));
  EXPECT_EQ(WindowPixel(check, 3, 3), RgbOf(clBtnShadow));
  EXPECT_EQ(WindowPixel(check, 16, 16), RgbOf(clBtnShadow));
  EXPECT_EQ(WindowPixel(check, 2, 3), ground);
  EXPECT_EQ(WindowPixel(check, 10, 10), ground);
  check->Perform(CM_MOUSEENTER);
  EXPECT_EQ(WindowPixel(check, 3, 3), 0x000080u);
  check->SetChecked(true);
  EXPECT_TRUE(ShowsColour(check, {4, 4, 16, 16}, 0x000000));
  // Across a skin change a flat box keeps its size.
  check->SetSkinDataName("checkbox");
  ChangeSkin(1);
  EXPECT_EQ(check->Width(), 100);
  EXPECT_EQ(check->Height(), 20);
}

// A flat skinned box shows the check picture at (3, 20 div 2 - 10 div 2) = (3, 5) without its
// bottom row (FF00FF, the picture's transparent colour), and its caption in FrameFontColor
// (506070), or DefaultFont's colour with UseSkinFontColor off.
TEST_F(SkinCheckRadioTest, AFlatSkinnedBoxDrawsTheCheckPictureAndTheFrameFontColour) {
  Form->SetColor(0x123456);
  TskSkinCheckRadioBox* check = Box("check", false, 0, 10);
  check->SetCaption("WWWW");
  EXPECT_EQ(WindowPixel(check, 3, 5), 0x222222u);  // unchecked
  EXPECT_EQ(WindowPixel(check, 5, 14), Rgb(ColorToRGB(0x123456)));
  check->SetChecked(true);
  EXPECT_EQ(WindowPixel(check, 3, 5), 0x111111u);
  EXPECT_TRUE(ShowsColour(check, {17, 0, 100, 20}, 0x506070));
  check->UseSkinFontColor = false;
  check->DefaultFont()->SetColor(0x00C000);
  check->Invalidate();
  EXPECT_TRUE(ShowsColour(check, {17, 0, 100, 20}, 0x00C000));
  EXPECT_FALSE(ShowsColour(check, {17, 0, 100, 20}, 0x506070));
}

// A framed box fades from its field (E0E0FF) to its active field (E0FFE0) in steps of 0.2, 20 ms
// apart: at 0.2 green 0.8 x 224 + 0.2 x 255 = 230.2 (E6), blue 0.8 x 255 + 0.2 x 224 = 248.8 (F9).
TEST_F(SkinCheckRadioTest, AFramedBoxFadesToItsHotLookInFiveSteps) {
  TskSkinCheckRadioBox* check = Box("check", false, 0, 10);
  check->SetFlat(false);
  check->SetBounds(10, 10, 40, 16);
  TskSkinCheckRadioBox* other = Box("other", false, 0, 60);
  other->SetFocus();
  TTestClock clock;
  MoveMouse(check, 30, 8);
  std::vector<double> levels;
  for (int i = 0; i < 6; ++i) {
    levels.push_back(check->FadeLevel());
    if (i == 1) {
      EXPECT_EQ(WindowPixel(check, 30, 1), 0xE0E6F9u);
    }
    clock.Run(20);
  }
  EXPECT_EQ(levels, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
  EXPECT_EQ(WindowPixel(check, 30, 1), 0xE0FFE0u);
  MoveMouse(check, 300, 8);
  clock.Run(100);
  EXPECT_DOUBLE_EQ(check->FadeLevel(), 0);
  EXPECT_EQ(WindowPixel(check, 30, 1), 0xE0E0FFu);
}
