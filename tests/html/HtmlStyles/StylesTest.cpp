/*
 * Checks the conversions beneath the HTML styles: property values that hold text, an integer, a
 * float or nothing, and the readers that turn CSS-like text into pixels, points and colours. Most
 * tests walk a table of inputs and expected results and name the failing row in the message. The
 * font and colour readers depend on process-wide settings, the default font size and the screen's
 * colour depth, so those tests set them before calling. The colour reader also remembers its last
 * text, which makes the order of calls matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"

namespace {

// Serves as the caller's default for "auto"; getting this unlikely number back shows that the
// default was returned untouched.
constexpr int32_t Auto = -12348765;

// A value copies as its bytes do, its text shared: every copy must read its own kind and text
// whatever happens to the value it was copied from.
TEST(PropertyValueTest, CopiesKeepTheirKindAndTextWhateverBecomesOfTheOriginal) {
  struct Case {
    const char* Name;
    TPropValue Value;
    // At most one flag is set; with none set the value must count as not given.
    bool Text, Int, Float;
  };
  const Case cases[] = {
      {"not given", TPropValue(), false, false, false},
      {"text", TPropValue("solid"), true, false, false},
      {"empty text", TPropValue(std::string()), true, false, false},
      {"integer", TPropValue(NotGiven), false, true, false},
      {"floating point", TPropValue(12.5), false, false, true},
  };
  for (const Case& c : cases) {
    // Held on the heap so that the reset below really ends its life before the copies are read.
    auto original = std::make_unique<TPropValue>(c.Value);
    TPropValue copy = *original;
    // Starts as text, so the assignment has to replace a text already held.
    TPropValue assigned = "other";
    assigned = copy;
    TPropValue moved = std::move(*original);
    original.reset();
    for (const TPropValue* v : {&copy, &assigned, &moved}) {
      // The integer row holds NotGiven and must still count as given: the kind decides, not the
      // number.
      EXPECT_EQ(IsGiven(*v), c.Text || c.Int || c.Float) << c.Name;
      EXPECT_EQ(IsText(*v), c.Text) << c.Name;
      EXPECT_EQ(IsInt(*v), c.Int) << c.Name;
      EXPECT_EQ(IsFloat(*v), c.Float) << c.Name;
      EXPECT_EQ(TextOf(*v), TextOf(c.Value)) << c.Name;
      EXPECT_TRUE(*v == c.Value) << c.Name;
    }
    // Overwriting one holder must leave the value assigned from it unchanged.
    copy = 7;
    EXPECT_EQ(IntOf(copy), 7) << c.Name;
    EXPECT_TRUE(assigned == c.Value) << c.Name;
  }
  // Equality needs the same kind as well as the same value, while texts compare by content,
  // wherever they are stored.
  EXPECT_FALSE(TPropValue("1") == TPropValue(1));
  EXPECT_FALSE(TPropValue(1) == TPropValue(1.0));
  EXPECT_TRUE(TPropValue(std::string("a") + "b") == TPropValue("ab"));
  // The number readers do not convert: another kind raises, even text that looks like a number.
  EXPECT_THROW(IntOf(TPropValue("1")), std::logic_error);
  EXPECT_THROW(FloatOf(TPropValue(1)), std::logic_error);
}

struct LengthCase {
  const char* Text;
  bool Relative;
  // Percentages are taken of Base, and with Relative a bare number multiplies it: "12" with Base 3
  // gives 36 instead of 12. Default comes back for text that is no length.
  int32_t Base, Em, Ex, Default, Expected;
};

TEST(LengthsTest, EveryUnitConvertsToPixelsAt96PixelsPerInch) {
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  // Halves round to the even pixel: 2.5 gives 2, 3.5 gives 4, 50% of 301 (150.5) gives 150 and
  // 1.5em of 13 (19.5) gives 20.
  const LengthCase cases[] = {
      {"1in", false, 0, 0, 0, 0, 96},
      {"0.5in", false, 0, 0, 0, 0, 48},
      {"2.54cm", false, 0, 0, 0, 0, 96},
      {"1cm", false, 0, 0, 0, 0, 38},  // 37.795...
      {"25.4mm", false, 0, 0, 0, 0, 96},
      {"12pt", false, 0, 0, 0, 0, 16},
      {"10px", false, 0, 0, 0, 0, 10},
      {"-2px", false, 0, 0, 0, 0, -2},
      {"1pc", false, 0, 0, 0, 0, 16},
      {"1.5em", false, 0, 13, 6, 0, 20},
      {"2ex", false, 0, 13, 7, 0, 14},
      {"50%", false, 301, 0, 0, 0, 150},
      {"51%", false, 300, 0, 0, 0, 153},
      {"12", false, 3, 0, 0, 0, 12},
      {"12", true, 3, 0, 0, 0, 36},
      {"2.5px", false, 0, 0, 0, 0, 2},
      {"3.5px", false, 0, 0, 0, 0, 4},
      {"auto", false, 0, 0, 0, Auto, Auto},
      {"3furlongs", false, 0, 0, 0, -1, -1},
      {"1e3px", false, 0, 0, 0, 7, 7},
      {"12 px", false, 0, 0, 0, 0, 12},
      // Lengths past the page's extent (2^27 = 134217728 pixels) are held at it; from 2 * 10^9 on, a
      // length is taken for a mistake and the default stands.
      {"3000000000px", false, 0, 0, 0, 7, 7},
      {"134217728px", false, 0, 0, 0, 0, 134217728},
      {"134217729px", false, 0, 0, 0, 0, 134217728},
      {"-1999999999px", false, 0, 0, 0, 0, -134217728},
      {"2000000in", false, 0, 0, 0, 0, 134217728},
      {"300000000%", false, 100, 0, 0, 0, 134217728},
      {"10000000em", false, 0, 16, 8, 0, 134217728},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(LengthToPixels(c.Text, c.Relative, c.Base, c.Em, c.Ex, c.Default), c.Expected) << c.Text;
  }
}

TEST(LengthsTest, FontSizesFromKeywordsUnitsAndPercentages) {
  // Keyword sizes scale from this default and ignore the parent: x-large is 24 for parents of 10
  // and 30. Unknown text yields the default itself.
  SetDefaultFontSize(12);
  struct Case {
    const char* Text;
    double Parent, Expected;
  };
  // Pixels become points at 72 / 96, so 16px is 12, and a bare number counts as pixels. An ex is
  // half the parent's size.
  const Case cases[] = {
      {"larger", 10, 12.5}, {"smaller", 16, 12},  {"x-large", 10, 24}, {"x-large", 30, 24}, {"xx-large", 10, 36},
      {"large", 10, 18},    {"medium", 10, 14.4}, {"small", 20, 12},   {"x-small", 10, 10}, {"xx-small", 10, 8},
      {"16px", 10, 12},     {"16", 10, 12},       {"12pt", 10, 12},    {"1in", 10, 72},     {"2.54cm", 10, 72},
      {"1pc", 10, 12},      {"2em", 10, 20},      {"1ex", 10, 5},      {"80%", 15, 12},     {"bogus", 10, 12},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(FontSizeToPoints(c.Text, c.Parent), c.Expected) << c.Text;
}

struct ColorCase {
  const char* Text;
  // When set, hex digits need their leading "#"; names are accepted either way.
  bool NeedSharp;
  bool Ok;
  uint32_t Expected;  // 0x00BBGGRR
};

TEST(ColorsTest, NamesHexAndRgbForms) {
  InitDisplayGlobals(24);
  // Three digits double each one, so "#abc" reads as AABBCC and is stored as 0xCCBBAA. In rgb(),
  // 300 is held to 255, -5 to 0, and 50% becomes 0x80.
  const ColorCase cases[] = {
      {"red", false, true, 0x0000FF},
      {"#f00", false, true, 0x0000FF},
      {"f00", false, true, 0x0000FF},
      {"#FF0000", true, true, 0x0000FF},
      {"#abc", true, true, 0xCCBBAA},
      {"#123456", true, true, 0x563412},
      {"  #00ff00  ", true, true, 0x00FF00},
      {"navy", true, true, 0x800000},
      {"CornflowerBlue", false, true, 0xED9564},
      {"lightgoldenrodyellow", false, true, 0xD2FAFA},
      {"darkslategrey", false, true, 0x4F4F2F},
      {"whitesmoke", false, true, 0xF5F5F5},
      {"Transparent", false, true, clNone},
      {"threedface", false, true, static_cast<uint32_t>(SystemColor(15))},
      {"threedhighlight", false, true, static_cast<uint32_t>(SystemColor(22))},
      {"threedlightshadow", false, true, static_cast<uint32_t>(SystemColor(20))},
      {"appworkspace", false, true, static_cast<uint32_t>(SystemColor(12))},
      {"scrollbar", false, true, static_cast<uint32_t>(SystemColor(0))},
      {"rgb(100%, 50%, 0)", false, true, 0x0080FF},
      {"rgb(300, -5, 10)", false, true, 0x0A00FF},
      {"rgb( 1 ,2, 3 )", false, true, 0x030201},
      {"rgb 1,2,3", false, false, 0},
      {"f01", true, false, 0},
      {"", false, false, 0},
      {"#ggg", true, false, 0},
      {"nosuchcolour", false, false, 0},
      {"red !important", false, false, 0},
  };
  for (const ColorCase& c : cases) {
    uint32_t color = 0;
    ASSERT_EQ(ColorFromString(c.Text, c.NeedSharp, color), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(color, c.Expected) << c.Text;
    }
  }
}

TEST(ColorsTest, HexColoursCarryThePaletteFlagOnPaletteScreensNamesDoNot) {
  InitDisplayGlobals(8);
  uint32_t color = 0;
  ASSERT_TRUE(ColorFromString("#fe0001", true, color));
  // The top byte 02 is the palette flag; below it the colour stands as blue 01, green 00, red FE.
  EXPECT_EQ(color, 0x020100FEu);
  ASSERT_TRUE(ColorFromString("maroon", true, color));
  EXPECT_EQ(color, 0x000080u);
  // The depth outlives this test, so it is put back for those that follow.
  InitDisplayGlobals(24);
}

TEST(ColorsTest, TheLastTextIsAnsweredFromTheCacheWhateverTheFlag) {
  uint32_t color = 0;
  ASSERT_TRUE(ColorFromString("ffe", false, color));
  EXPECT_EQ(color, 0xEEFFFFu);
  // Cleared so that the second call must write the colour itself. Read afresh, "ffe" without "#"
  // would be refused here, as "f01" is above; no other text may be looked up in between.
  color = 0;
  ASSERT_TRUE(ColorFromString("ffe", true, color));
  EXPECT_EQ(color, 0xEEFFFFu);
}

}  // namespace
