#include <string>
#include <vector>

#include "platform/runtime/SysUtils.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

class SkinCtrlsTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    Form = ShownForm();
  }
  void TearDown() override {
    DecimalSeparator = '.';
    ControlTestBase::TearDown();
  }
  template <typename T>
  T* Place(int left, int top, int width, int height) {
    auto* control = new T(Form);
    control->SetParent(Form);
    control->SetBounds(left, top, width, height);
    return control;
  }
  TForm* Form = nullptr;
};

}  // namespace

TEST_F(SkinCtrlsTest, SpinEditClampsFormatsAndReportsEveryValueSet) {
  struct Case {
    TskValueType Type;
    uint8_t Decimal;
    double Min, Max, Set, Value;
    std::string Text;
  };
  const Case cases[] = {
      {vtFloat, 1, 0, 10, 3.5, 3.5, "3.5"},
      {vtFloat, 1, 0, 10, 6.5, 6.5, "6.5"},
      {vtFloat, 1, 0, 10, 11, 10, "10.0"},
      {vtFloat, 1, 0, 10, -0.5, 0, "0.0"},
      {vtFloat, 2, 0, 0, 1234.5, 1234.5, "1234.50"},  // equal limits: no range
      {vtInteger, 0, 0, 360, 105, 105, "105"},
      {vtInteger, 0, 0, 360, 2.7, 2.7, "3"},  // the value keeps its fraction, the text is rounded
      {vtInteger, 0, 0, 360, 2.5, 2.5, "2"},  // halves to even
      {vtInteger, 0, 0, 360, 3.5, 3.5, "4"},
      {vtInteger, 0, 0, 360, 400, 360, "360"},
  };
  for (const Case& c : cases) {
    auto* spin = Place<TskSkinSpinEdit>(10, 10, 80, 20);
    spin->SetValueType(c.Type);
    spin->SetDecimal(c.Decimal);
    spin->SetMinValue(c.Min);
    spin->SetMaxValue(c.Max);
    int changes = 0;
    spin->OnChange = [&](TObject*) { ++changes; };
    spin->SetValue(c.Set);
    EXPECT_DOUBLE_EQ(spin->Value(), c.Value) << c.Set;
    EXPECT_EQ(spin->EditText(), c.Text) << c.Set;
    spin->SetValue(c.Set);  // the same value again is reported again
    EXPECT_EQ(changes, 2) << c.Set;
    delete spin;
  }
}

TEST_F(SkinCtrlsTest, SpinEditTakesTheLocaleSeparatorAndAValueSetInsideOnChangeDoesNotRecurse) {
  DecimalSeparator = ',';
  auto* spin = Place<TskSkinSpinEdit>(10, 10, 80, 20);
  spin->SetValueType(vtFloat);
  spin->SetDecimal(1);
  spin->SetMaxValue(10);
  int changes = 0;
  spin->OnChange = [&](TObject*) {
    ++changes;
    spin->SetValue(spin->Value() / 2);  // a handler correcting the value
  };
  spin->SetValue(7);
  EXPECT_EQ(changes, 1);
  EXPECT_DOUBLE_EQ(spin->Value(), 3.5);
  EXPECT_EQ(spin->EditText(), "3,5");
}

TEST_F(SkinCtrlsTest, SpinEditStepsByItsIncrementFromTheKeysWithinTheRange) {
  auto* spin = Place<TskSkinSpinEdit>(10, 10, 80, 20);
  spin->SetValueType(vtFloat);
  spin->SetDecimal(1);
  spin->SetMaxValue(10);
  spin->SetIncrement(0.5);
  spin->SetEditorEnabled(false);
  spin->SetValue(9);
  std::vector<std::string> log;
  spin->OnChange = [&](TObject*) { log.push_back("change " + spin->EditText()); };
  spin->OnUpButtonClick = [&](TObject*) { log.push_back("up"); };
  spin->OnDownButtonClick = [&](TObject*) { log.push_back("down"); };
  spin->SetFocus();
  for (int key : {VK_UP, VK_UP, VK_UP, VK_DOWN}) Press(key);
  Press('7', '7');  // typing is off
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"change 9.5", "up", "change 10.0", "up", "change 10.0", "up", "change 9.5",
                                           "down"}));
  EXPECT_DOUBLE_EQ(spin->Value(), 9.5);
}

TEST_F(SkinCtrlsTest, SpinEditTakesTypedNumbersAndShowsOnesThatCannotComeIntoRangeClamped) {
  struct Case {
    std::string Typed;
    double Value;
    std::string Shown;
  };
  // Range 10 .. 20, start 12; the text is emptied by two backspaces, passing through "1".
  const Case cases[] = {
      {"1", 10, "1"},    // on the way to 15: the value is the minimum, the text stays
      {"15", 15, "15"},  //
      {"25", 20, "20"},  // above the maximum: rewritten at once
      {"-", 10, "-"},    // no number: the value stays as "1" (on the way to the empty text) left it
      {"-3", 10, "10"},  // negative below a positive minimum
      {"1x", 10, "1"},   // the key filter refuses the letter
  };
  for (const Case& c : cases) {
    auto* spin = Place<TskSkinSpinEdit>(10, 10, 80, 20);
    spin->SetMinValue(10);
    spin->SetMaxValue(20);
    spin->SetValue(12);
    spin->SetFocus();
    Press(VK_END);
    for (int i = 0; i < 2; ++i) Press(VK_BACK, '\b');
    for (char ch : c.Typed)
      Press(ch == '-' ? VK_OEM_MINUS : ch >= 'a' ? ch - 'a' + 'A' : ch, static_cast<unsigned char>(ch));
    Application->ProcessMessages();
    EXPECT_DOUBLE_EQ(spin->Value(), c.Value) << c.Typed;
    EXPECT_EQ(spin->EditText(), c.Shown) << c.Typed;
    delete spin;
  }
}

TEST_F(SkinCtrlsTest, SliderKeepsItsValueInRangeAndRefusesAnEmptyRange) {
  auto* slider = Place<TskSkinSlider>(10, 10, 150, 33);
  EXPECT_EQ(slider->MaxValue(), 100);
  EXPECT_EQ(slider->Increment(), 10);
  slider->SetMaxValue(360);
  slider->SetIncrement(15);
  slider->SetValue(400);
  EXPECT_EQ(slider->Value(), 360);
  slider->SetValue(-5);
  EXPECT_EQ(slider->Value(), 0);
  slider->SetValue(7);  // values set by the program are not snapped
  EXPECT_EQ(slider->Value(), 7);
  slider->SetMinValue(360);  // would leave no range
  EXPECT_EQ(slider->MinValue(), 0);
  slider->SetMaxValue(5);  // a range narrower than the increment narrows it
  EXPECT_EQ(slider->Increment(), 5);
  EXPECT_EQ(slider->Value(), 5);
}

// 0 .. 360 by 15 on the default 150-pixel track (T = 129 from x 6): the thumb dragged by dx
// pixels stands for round(dx x 360 / 129), snapped to 15 unless smooth: 36 px give 100.47,
// 100 smooth or 105 snapped; 72 px give 200.93, 201, snapped 195.
TEST_F(SkinCtrlsTest, DraggedSliderSnapsToItsIncrementUnlessSmooth) {
  struct Case {
    bool Smooth;
    int DragBy;
    int Value;
  };
  const Case cases[] = {{false, 36, 105}, {false, 72, 195}, {true, 36, 100}};
  for (const Case& c : cases) {
    auto* slider = Place<TskSkinSlider>(10, 10, 150, 33);
    slider->SetMaxValue(360);
    slider->SetIncrement(15);
    TskSliderOptions options = (1u << soShowFocus) | (1u << soShowPoints);
    if (c.Smooth) options |= 1u << soSmooth;
    slider->SetOptions(options);
    std::vector<int> seen;
    slider->OnMouseMove = [&](TObject*, TShiftState, int, int) { seen.push_back(slider->Value()); };
    Drag(slider, {10, 12}, {10 + c.DragBy, 12});
    Application->ProcessMessages();
    EXPECT_EQ(slider->Value(), c.Value) << c.DragBy;
    // Mouse-move handlers already see the value of the thumb's new place.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), slider->Value());
    if (!c.Smooth) {
      for (int v : seen) EXPECT_EQ(v % 15, 0) << v;
    }
    delete slider;
  }
}

TEST_F(SkinCtrlsTest, RadioBoxesOfOneGroupExcludeEachOtherAndCheckBoxesToggle) {
  auto* a = Place<TskSkinCheckRadioBox>(10, 10, 100, 17);
  auto* b = Place<TskSkinCheckRadioBox>(10, 30, 100, 17);
  auto* other = Place<TskSkinCheckRadioBox>(10, 50, 100, 17);
  auto* check = Place<TskSkinCheckRadioBox>(10, 70, 100, 17);
  for (auto* radio : {a, b, other}) radio->SetRadio(true);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  other->SetGroupIndex(2);
  struct Step {
    TskSkinCheckRadioBox* Clicked;
    bool A, B, Other, Check;
  };
  const Step steps[] = {
      {a, true, false, false, false},    {b, false, true, false, false},
      {other, false, true, true, false}, {b, false, true, true, false},  // a checked radio stays checked
      {check, false, true, true, true},  {check, false, true, true, false},
  };
  for (const Step& s : steps) {
    ClickAt(s.Clicked, 5, 8);
    Application->ProcessMessages();
    EXPECT_EQ(a->Checked(), s.A);
    EXPECT_EQ(b->Checked(), s.B);
    EXPECT_EQ(other->Checked(), s.Other);
    EXPECT_EQ(check->Checked(), s.Check);
  }
}
