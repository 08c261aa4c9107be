#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Interf.h"
#include "app/Sliders.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Runs a test body with the given locale decimal separator and restores the point afterwards.
class SeparatorScope {
 public:
  explicit SeparatorScope(char separator) { DecimalSeparator = separator; }
  ~SeparatorScope() { DecimalSeparator = '.'; }
};

}  // namespace

TEST(FixDecimalSeparatorTest, NormalisesTheFirstForeignSeparatorAndTrims) {
  struct Case {
    char locale;
    std::string in, out;
  } cases[] = {
      {'.', "3,00", "3.00"},        // the dialog's stored text on a point locale
      {'.', "3.00", "3.00"},        // already the locale's
      {'.', "  42  ", "42"},        // spaces around go
      {'.', " 1,5 ", "1.5"},        // trimmed, then replaced
      {'.', "1,2,3", "1.2,3"},      // only the first is replaced
      {',', "3.00", "3,00"},        // the other way round on a comma locale
      {',', "1.234,5", "1,234,5"},  // first point only: the text stays no number
      {',', "7", "7"},
      {'.', "", ""},
  };
  for (const Case& c : cases) {
    SeparatorScope scope(c.locale);
    std::string text = c.in;
    FixDecimalSeparator(text);
    EXPECT_EQ(text, c.out) << "'" << c.in << "' with locale '" << c.locale << "'";
  }
}

TEST(StrToFloatInRangeTest, AcceptsTheRangeInclusiveAndKeepsTheValueOfNonNumbers) {
  // Wavelength range 5 .. 100, separation 0 .. 10 and 0 .. 6, phases 0 .. 360.
  struct Case {
    std::string text;
    double max, min;
    bool ok;
    double value;  // the value afterwards (start value 99 when the text is no number)
  } cases[] = {
      {"5", 100, 5, true, 5},         {"100", 100, 5, true, 100},
      {"4.99", 100, 5, false, 4.99},  {"100.01", 100, 5, false, 100.01},
      {"0", 10, 0, true, 0},          {"10", 10, 0, true, 10},
      {"10.01", 10, 0, false, 10.01}, {"6", 6, 0, true, 6},
      {"6.01", 6, 0, false, 6.01},    {"-1", 360, 0, false, -1},
      {"360", 360, 0, true, 360},     {"360.5", 360, 0, false, 360.5},
      {"abc", 100, 5, false, 99},     {"", 100, 5, false, 99},
      {"1,234,5", 100, 5, false, 99}, {"3,00", 10, 0, false, 99},  // on a point locale a comma is no separator
  };
  for (const Case& c : cases) {
    double value = 99;
    EXPECT_EQ(StrToFloatInRange(c.text, value, c.max, c.min), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

TEST(StrToFloatInRangeTest, BothSeparatorsReachTheSameNumberAfterNormalising) {
  for (char locale : {'.', ','}) {
    SeparatorScope scope(locale);
    for (std::string text : {"2.5", "2,5", " 2.5", "2,5 "}) {
      FixDecimalSeparator(text);
      double value = 0;
      EXPECT_TRUE(StrToFloatInRange(text, value, 10, 0)) << text << " locale " << locale;
      EXPECT_DOUBLE_EQ(value, 2.5) << text << " locale " << locale;
    }
  }
}

TEST(RoundToPhaseStepTest, NearestMultipleOf15WithHalvesToEven) {
  // x / 15 worked out by hand: 100 -> 6.67 -> 7; 7.5 -> 0.5 -> 0; 22.5 -> 1.5 -> 2; 37.5 -> 2.5 -> 2.
  struct Case {
    double x;
    int32_t step;
  } cases[] = {{100, 105}, {7.5, 0}, {22.5, 30}, {37.5, 30}, {52.5, 60}, {0, 0}, {360, 360}, {352.5, 360}, {14.9, 15}};
  for (const Case& c : cases) EXPECT_EQ(TSliderForm::RoundToPhaseStep(c.x), c.step) << c.x;
}
