// The up-down and the spin edit on the reference skin (tests/skin/ReferenceSkin.h): "spinedit"
// is 50 x 20 of 2020A0 (active look A02020) with its client (3,3,35,17) of F0F0F0 and its
// buttons in control coordinates, up (36,2,48,10) A0A020 and down (36,10,48,18) 20A0A0; the
// right edge starts at x 35, so at width 80 the buttons move right by 30: up (66,2,78,10),
// down (66,10,78,18). The hot looks are FFFF40 and 40FFFF, the pressed ones 808010 and 108080.
// "vupdown" is 12 x 16 with up (0,0,12,8) and down (0,8,12,16) in the same colours.
#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "skin/skSkinBoxCtrls.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinBoxCtrlsTest : public SkinControlTest {
 public:
  void Changed(TObject*) { ++Changes; }
  void UpClicked(TObject*) { ++UpClicks; }
  void DownClicked(TObject*) { ++DownClicks; }

 protected:
  TskSkinSpinEdit* Spin(bool skinned) {
    auto* spin = new TskSkinSpinEdit(Form);
    spin->SetParent(Form);
    if (skinned) spin->SetSkinData(Data);
    spin->SetBounds(10, 10, 80, 20);
    spin->OnChange = TNotifyEvent::Bind<&SkinBoxCtrlsTest::Changed>(this);
    spin->OnUpButtonClick = TNotifyEvent::Bind<&SkinBoxCtrlsTest::UpClicked>(this);
    Application->ProcessMessages();
    return spin;
  }
  int Changes = 0, UpClicks = 0, DownClicks = 0;
};

}  // namespace

// Without a skin the buttons are 15 wide inside the 2-pixel frame: up (63,2,78,10), down
// (63,10,78,18); skinned they are the description's, moved with the right edge.
TEST_F(SkinBoxCtrlsTest, TheSpinEditsButtonsLieInsideItsFrameOrWhereTheSkinPutsThem) {
  TskSkinSpinEdit* plain = Spin(false);
  EXPECT_EQ(plain->ButtonRect(0), (TRect{63, 2, 78, 10}));
  EXPECT_EQ(plain->ButtonRect(1), (TRect{63, 10, 78, 18}));
  EXPECT_EQ(WindowPixel(plain, 0, 0), RgbOf(clBtnShadow));
  EXPECT_EQ(WindowPixel(plain, 1, 1), RgbOf(clBtnFace));
  TskSkinSpinEdit* skinned = Spin(true);
  EXPECT_EQ(skinned->ButtonRect(0), (TRect{66, 2, 78, 10}));
  EXPECT_EQ(skinned->ButtonRect(1), (TRect{66, 10, 78, 18}));
  EXPECT_EQ(skinned->Height(), 20);
  struct Case {
    int X, Y;
    uint32_t Rgb;
  };
  const Case cases[] = {{0, 0, 0x2020A0}, {79, 19, 0x2020A0}, {70, 5, 0xA0A020}, {70, 14, 0x20A0A0}};
  for (const Case& c : cases) EXPECT_EQ(WindowPixel(skinned, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
  // The inner field lies in the client, (3,3) .. (65,17) at width 80.
  TskSkinNumEdit* edit = skinned->InnerEdit();
  EXPECT_EQ(edit->Left(), 3);
  EXPECT_EQ(edit->Width(), 62);
}

// The up button lights up under the mouse, shows pressed while held over it and steps once at a
// short click; the variant skin refits the control to its 24 pixels.
TEST_F(SkinBoxCtrlsTest, ASkinnedSpinButtonShowsHotAndPressedAndAShortClickStepsOnce) {
  TskSkinSpinEdit* spin = Spin(true);
  MoveMouse(spin, 70, 5);
  EXPECT_EQ(WindowPixel(spin, 70, 5), 0xFFFF40u);
  PressMouse(spin, 70, 5);
  EXPECT_EQ(WindowPixel(spin, 70, 5), 0x808010u);
  ReleaseMouse(spin, 70, 5);
  EXPECT_EQ(spin->Value(), 1);
  EXPECT_EQ(UpClicks, 1);
  EXPECT_EQ(spin->EditText(), "1");
  ChangeSkin(1);
  EXPECT_EQ(spin->Height(), 24);
}

// Held 800 ms: nothing at the 500-ms tick, steps at 600, 700 and 800, one more at the release;
// only the release is a click. Off the button the repeat pauses; back on it, it resumes at 50 ms
// (its first delay having passed).
TEST_F(SkinBoxCtrlsTest, AHeldSpinButtonRepeatsFrom600MillisecondsEvery100) {
  TskSkinSpinEdit* spin = Spin(true);
  TTestClock clock;
  PressMouse(spin, 70, 5);
  const int changes = Changes;
  clock.Run(599);
  EXPECT_EQ(spin->Value(), 0);
  clock.Run(1);
  EXPECT_EQ(spin->Value(), 1);
  clock.Run(200);
  EXPECT_EQ(spin->Value(), 3);
  EXPECT_EQ(Changes - changes, 3);
  EXPECT_EQ(UpClicks, 0);
  MoveMouse(spin, 79, 19);
  clock.Run(300);
  EXPECT_EQ(spin->Value(), 3);
  MoveMouse(spin, 70, 5);
  clock.Run(100);
  EXPECT_EQ(spin->Value(), 5);
  ReleaseMouse(spin, 70, 5);
  EXPECT_EQ(spin->Value(), 6);
  EXPECT_EQ(UpClicks, 1);
}

// Range 10 .. 100: typing 5 makes the value 10 and leaves the text, 0 next gives 50; back at
// "5" the value is 10 again, and leaving the field shows "10".
TEST_F(SkinBoxCtrlsTest, TypingOnTheWayIntoTheRangeKeepsTheTextUntilTheFieldIsLeft) {
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(10, 100, 50, 20);
  TskSkinSpinEdit* spin = Spin(true);
  spin->SetMinValue(10);
  spin->SetMaxValue(100);
  spin->SetValue(20);
  spin->InnerEdit()->SetFocus();
  Press(VK_END);
  for (int i = 0; i < 2; ++i) Press(VK_BACK, '\b');
  struct Step {
    int Key;
    char Character;
    double Value;
    std::string Shown;
  };
  const Step steps[] = {{'5', '5', 10, "5"}, {'0', '0', 50, "50"}, {VK_BACK, '\b', 10, "5"}};
  for (const Step& s : steps) {
    Press(s.Key, static_cast<unsigned char>(s.Character));
    Application->ProcessMessages();
    EXPECT_DOUBLE_EQ(spin->Value(), s.Value) << s.Shown;
    EXPECT_EQ(spin->EditText(), s.Shown);
  }
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(spin->EditText(), "10");
}

// A value set inside OnChange writes the field only; the busy state the handler runs in stays,
// so a second set in the same handler does not recurse either.
TEST_F(SkinBoxCtrlsTest, SettingTheValueInsideOnChangeNeverRecurses) {
  TskSkinSpinEdit* spin = Spin(false);
  struct THandler {
    TskSkinSpinEdit* Spin;
    int Calls = 0;
    void Run(TObject*) {
      ++Calls;
      Spin->SetValue(7);
      Spin->SetValue(8);
    }
  } handler{spin};
  spin->OnChange = TNotifyEvent::Bind<&THandler::Run>(&handler);
  spin->SetValue(3);
  EXPECT_EQ(handler.Calls, 1);
  EXPECT_EQ(spin->Value(), 8);
  EXPECT_EQ(spin->EditText(), "8");
}

// "-" followed by the separator, and integers beyond 32 bits, pass the text test but are no
// number: the value keeps its last good state.
TEST_F(SkinBoxCtrlsTest, TextsThatLookLikeNumbersButAreNoneLeaveTheValue) {
  TskSkinSpinEdit* spin = Spin(false);
  spin->SetValueType(vtFloat);
  spin->SetValue(4);
  spin->InnerEdit()->SetText("-.");
  EXPECT_EQ(spin->Value(), 4);
  spin->SetValueType(vtInteger);
  spin->InnerEdit()->SetText("99999999999");
  EXPECT_EQ(spin->Value(), 4);
  spin->InnerEdit()->SetText("-2147483648");
  EXPECT_EQ(spin->Value(), -2147483648.0);
}

// The up-down: (control, action) -> Position and events.
TEST_F(SkinBoxCtrlsTest, TheUpDownStepsOnReleasesOverTheButtonPressed) {
  auto* updown = new TskSkinUpDown(Form);
  updown->SetParent(Form);
  updown->SetSkinDataName("vupdown");
  updown->SetOrientation(udVertical);
  updown->SetSkinData(Data);
  updown->SetBounds(10, 10, 40, 40);
  updown->OnChange = TNotifyEvent::Bind<&SkinBoxCtrlsTest::Changed>(this);
  updown->OnUpButtonClick = TNotifyEvent::Bind<&SkinBoxCtrlsTest::UpClicked>(this);
  updown->OnDownButtonClick = TNotifyEvent::Bind<&SkinBoxCtrlsTest::DownClicked>(this);
  Application->ProcessMessages();
  EXPECT_EQ(updown->Width(), 12);
  EXPECT_EQ(updown->Height(), 16);
  EXPECT_EQ(WindowPixel(updown, 5, 3), 0xA0A020u);
  // A click on up; on up, moved to down and released there: nothing.
  PressMouse(updown, 5, 3);
  EXPECT_EQ(WindowPixel(updown, 5, 3), 0x808010u);
  ReleaseMouse(updown, 5, 3);
  EXPECT_EQ(updown->Position(), 1);
  PressMouse(updown, 5, 3);
  MoveMouse(updown, 5, 12);
  EXPECT_EQ(WindowPixel(updown, 5, 12), 0x20A0A0u);
  ReleaseMouse(updown, 5, 12);
  EXPECT_EQ(updown->Position(), 1);
  EXPECT_EQ(UpClicks, 1);
  // Increment 0: the click event, no step.
  updown->Increment = 0;
  PressMouse(updown, 5, 12);
  ReleaseMouse(updown, 5, 12);
  EXPECT_EQ(updown->Position(), 1);
  EXPECT_EQ(DownClicks, 1);
  // The same position again fires OnChange; Min above it moves it silently; beyond Max is ignored.
  const int changes = Changes;
  updown->SetPosition(1);
  EXPECT_EQ(Changes, changes + 1);
  updown->SetMin(5);
  EXPECT_EQ(updown->Position(), 5);
  EXPECT_EQ(Changes, changes + 1);
  updown->SetPosition(101);
  EXPECT_EQ(updown->Position(), 5);
  EXPECT_EQ(Changes, changes + 1);
}

// Decided: the text rounds exact halves away from zero as the runtime's FloatToStrF does (2.25
// with one decimal shows 2.3) while Value keeps 2.25; a change to integers rounds Increment
// half to even (2.5 gives 2) and 0.4, rounding to 0, gives 1.
TEST_F(SkinBoxCtrlsTest, AFloatValueKeepsItsDigitsAndIntegerIncrementsRoundHalfToEven) {
  TskSkinSpinEdit* spin = Spin(false);
  spin->SetValueType(vtFloat);
  spin->SetDecimal(1);
  spin->SetValue(2.25);
  EXPECT_EQ(spin->EditText(), "2.3");
  EXPECT_DOUBLE_EQ(spin->Value(), 2.25);
  struct Case {
    double Increment, Integer;
  };
  for (const Case& c : {Case{2.5, 2}, Case{0.4, 1}, Case{3.5, 4}}) {
    spin->SetValueType(vtFloat);
    spin->SetIncrement(c.Increment);
    spin->SetValueType(vtInteger);
    EXPECT_DOUBLE_EQ(spin->Increment(), c.Integer) << c.Increment;
  }
}

namespace {

// A form whose handlers log what the spin edit reports, with the sender's name.
class TSpinEventForm : public TForm {
 public:
  CLASS_INFO(TSpinEventForm, TForm)
  using TForm::TForm;
  std::vector<std::string> Log;

 protected:
  void RegisterHandlers(THandlerTable& t) override {
    t.Add("KeyDown", TKeyEvent([this](TObject* s, WORD& key, TShiftState) { Note(s, "down ", key); }));
    t.Add("KeyUp", TKeyEvent([this](TObject* s, WORD& key, TShiftState) { Note(s, "up ", key); }));
    t.Add("KeyPress", TKeyPressEvent([this](TObject* s, char& key) {
            Log.push_back(Name(s) + "press " + key);
            if (key == '9') key = '8';  // the key is the edit's: a change here is what it types
          }));
    t.Add("Enter", TNotifyEvent([this](TObject* s) { Log.push_back(Name(s) + "enter"); }));
    t.Add("Exit", TNotifyEvent([this](TObject* s) { Log.push_back(Name(s) + "exit"); }));
  }

 private:
  static std::string Name(TObject* s) { return static_cast<TComponent*>(s)->Name() + ": "; }
  void Note(TObject* s, const char* what, WORD key) { Log.push_back(Name(s) + what + std::to_string(key)); }
};

}  // namespace

// The spin edit's published forwarders reach its inner edit: the key and focus events of the
// edit come back with the spin edit as Sender (the press's key by reference), and MaxLength is
// the edit's. Tabbed into from Other, typed 1, 9 (made 8 by the handler), 3 (beyond MaxLength
// 2), tabbed out.
TEST_F(SkinBoxCtrlsTest, TheEditsEventsAndMaxLengthAreForwarded) {
  RegisterSkinCtrlsClasses();
  auto* form = new TSpinEventForm(Application);
  TReader::ReadRootComponent(form,
                             "Root : TSpinEventForm {\n"
                             "  Spin : TskSkinSpinEdit { MaxLength = 2 OnEditKeyDown = @KeyDown OnEditKeyUp = @KeyUp\n"
                             "    OnEditKeyPress = @KeyPress OnEditEnter = @Enter OnEditExit = @Exit }\n"
                             "  Other : TskSkinSpinEdit { Top = 40 }\n"
                             "}\n");
  form->SetBounds(40, 40, 300, 200);
  form->Show();
  auto* spin = static_cast<TskSkinSpinEdit*>(form->FindComponent("Spin"));
  auto* other = static_cast<TskSkinSpinEdit*>(form->FindComponent("Other"));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->InnerEdit()->MaxLength(), 2);
  spin->SetMaxLength(3);
  EXPECT_EQ(spin->InnerEdit()->MaxLength(), 3);
  spin->InnerEdit()->SetMaxLength(2);
  EXPECT_EQ(spin->MaxLength(), 2);
  spin->InnerEdit()->SetText("");
  other->SetFocus();
  Application->ProcessMessages();
  form->Log.clear();
  Press(VK_TAB);  // from Other round to Spin
  Application->ProcessMessages();
  for (char c : {'1', '9', '3'}) Press(c, static_cast<uint8_t>(c));
  Application->ProcessMessages();
  Press(VK_TAB);
  Application->ProcessMessages();
  // The Tab that brought the focus is released in the edit (up 9); the one that takes it away
  // is the form's before the edit hears it.
  const std::vector<std::string> expected = {
      "Spin: enter",   "Spin: up 9",  "Spin: down 49", "Spin: press 1", "Spin: up 49", "Spin: down 57",
      "Spin: press 9", "Spin: up 57", "Spin: down 51", "Spin: press 3", "Spin: up 51", "Spin: exit",
  };
  EXPECT_EQ(form->Log, expected);
  EXPECT_EQ(spin->EditText(), "18");
  EXPECT_EQ(spin->Value(), 18);
  delete form;
}
