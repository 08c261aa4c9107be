/*
 * Checks the formatting, conversion, rounding and string functions of the runtime against tables
 * of inputs and exact results. A test usually loops over its rows and adds the row's input to the
 * failure message. The float functions depend on the global DecimalSeparator and
 * ThousandSeparator, so tests that need other separators set them through LocaleGuard and the
 * remaining rows count on '.' and ','. For input that must be refused, the tests compare the full
 * exception text, and for number parsing also that the output variable is left alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Restores the locale settings a test changes.
class LocaleGuard {
 public:
  LocaleGuard(char decimal, char thousand) {
    DecimalSeparator = decimal;
    ThousandSeparator = thousand;
  }
  // Sets the fixed pair '.' and ',', not the values found by the constructor. Guards should
  // therefore not be nested: the end of an inner one would also undo the outer one's separators.
  ~LocaleGuard() {
    DecimalSeparator = '.';
    ThousandSeparator = ',';
  }
};

struct FormatCase {
  const char* Format;
  std::vector<TFormatArg> Args;
  // Left empty in the tables of failing formats, where the expected message is built from Format
  // instead.
  const char* Expected;
};

}  // namespace

// Arguments are taken in turn, and an index moves that position: "%2:s %0:s %s" gives c, then a,
// and the plain %s goes on with b. A '*' consumes an argument as well, so "%*d|" with 5 and 42
// pads 42 to width 5.
TEST(FormatTest, SpecifiersWithWidthPrecisionAndIndex) {
  const void* pointer = reinterpret_cast<const void*>(uintptr_t{0x1A2B});
  const std::string yz = "yz";  // the arguments refer to their texts, so these outlive the table
  // The argument's type decides the width of %u and %x: -1 gives 8 hex digits as an int and 16 as
  // an int64_t. For %s the precision counts bytes, so 2 keeps one two-byte letter; for %e it
  // counts significant digits, so "%.3e" of 1234.5 is 1.23E+003. Halves go away from zero (2.5
  // gives 3), and a value that rounds to zero loses its minus sign.
  const std::vector<FormatCase> cases = {
      {"%d", {42}, "42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.5d", {42}, "00042"},
      {"%.3d", {-5}, "-005"},
      {"%0.2d:%0.2d", {7, 30}, "07:30"},
      {"%.5d%.3d", {3, 12}, "00003012"},
      {"%d", {int64_t{1000000000000}}, "1000000000000"},
      {"%d", {uint32_t{4000000000u}}, "4000000000"},
      {"%d", {int16_t{-300}}, "-300"},
      {"%u", {-1}, "4294967295"},
      {"%u", {int64_t{-1}}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%8.8x", {0x1234}, "00001234"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"%X|%4x", {171, 10}, "AB|   A"},
      {"%s", {"abc"}, "abc"},
      {"%5s|%-5s|", {"abc", "de"}, "  abc|de   |"},
      {"%.2s", {"abcd"}, "ab"},
      {"%.2s", {"\xC3\xA6\xC3\xB8"}, "\xC3\xA6"},
      {"%s%s", {'x', yz}, "xyz"},
      {"%2:s %0:s %s", {"a", "b", "c"}, "c a b"},
      {"%1:s-%1:s", {"a", "b"}, "b-b"},
      {"%*d|", {5, 42}, "   42|"},
      {"%-*d|", {4, 7}, "7   |"},
      {"%*.*f", {8, 3, 3.14159}, "   3.142"},
      {"%f", {3.14159}, "3.14"},
      {"%.1f", {1.25}, "1.3"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {-0.001}, "0.00"},
      {"%.3f", {-1e6 / 3}, "-333333.333"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {1234.5}, "1.23E+003"},
      {"%.2e", {-0.000123}, "-1.2E-004"},
      {"%g", {0.5}, "0.5"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%g", {0.00001}, "1E-5"},
      {"%g", {0.0001}, "0.0001"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {999.5}, "1,000"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-5.0}, "($5.00)"},
      {"%p", {pointer}, "0000000000001A2B"},
      {"100%% %s", {"sure"}, "100% sure"},
      {"%D %S", {5, "x"}, "5 x"},
      {"no specifiers", {}, "no specifiers"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.Format, c.Args), c.Expected) << c.Format;
}

TEST(FormatTest, BadFormatsAndWrongArgumentsRaiseConvertError) {
  // Arguments are not converted to suit the specifier: %f refuses the integer 5 and %d refuses
  // 1.5. "abc%" and "%5" end before a specifier letter, and %q and %c are not known ones.
  const std::vector<FormatCase> invalid = {
      {"%d", {1.5}, ""}, {"%u", {"7"}, ""}, {"%x", {2.0}, ""},     {"%f", {5}, ""},
      {"%e", {"x"}, ""}, {"%s", {5}, ""},   {"%p", {5}, ""},       {"%q", {5}, ""},
      {"abc%", {5}, ""}, {"%5", {5}, ""},   {"%*d", {"x", 5}, ""}, {"%c", {'a'}, ""},
  };
  for (const auto& c : invalid) {
    try {
      Format(c.Format, c.Args);
      // Reached if Format returns without raising.
      ADD_FAILURE() << c.Format;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("Format '") + c.Format + "' invalid or incompatible with argument");
    }
  }
  // Too few arguments have a message of their own. Index 3 counts from zero and lies beyond two
  // arguments; in "%*d" the lone 4 is taken as the width, which leaves nothing to print.
  const std::vector<FormatCase> missing = {{"%d %d", {1}, ""}, {"%3:d", {1, 2}, ""}, {"%*d", {4}, ""}};
  for (const auto& c : missing) {
    try {
      Format(c.Format, c.Args);
      ADD_FAILURE() << c.Format;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("No argument for format '") + c.Format + "'");
    }
  }
}

TEST(FormatTest, FloatsFollowTheLocaleSeparators) {
  // Swaps both separators until the end of the test, so a mix-up between them would show in
  // "1.234.567,50".
  LocaleGuard locale(',', '.');
  EXPECT_EQ(Format("%.1f", {1.2}), "1,2");
  EXPECT_EQ(Format("%n", {1234567.5}), "1.234.567,50");
  EXPECT_EQ(Format("%.2e", {1.5}), "1,5E+000");
}

TEST(IntegerTest, ConversionsToText) {
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not give an int.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  // This is 2^53 + 1, which a double cannot hold; a detour through floating point would end in 2.
  EXPECT_EQ(IntToStr(int64_t{9007199254740993}), "9007199254740993");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The digit count is a minimum: 0x12345 keeps its five digits although 2 were asked for.
  // Negative numbers show the full width of their type.
  EXPECT_EQ(IntToHex(0x12345, 2), "12345");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(IntegerTest, ReadingIntegers) {
  struct Case {
    const char* Text;
    int32_t Value;
  };
  // Hex digits may follow "$" or "0x", with a sign in front. They may fill all 32 bits, so
  // "$FFFFFFFF" is the bit pattern of -1, while a decimal number must stay within the signed
  // range.
  const Case valid[] = {{"42", 42},
                        {"  -17", -17},
                        {"+5", 5},
                        {"$FF", 255},
                        {"0x1f", 31},
                        {"-$10", -16},
                        {"$FFFFFFFF", -1},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"007", 7}};
  for (const auto& c : valid) EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
  // Blanks are accepted in front but not behind or after the sign, a bare prefix is no number, and
  // "$100000000" needs a 33rd bit.
  const char* invalid[] = {"", "12a", "2147483648", "-2147483649", "42 ", "$", "1.0", "$100000000", "- 1", "0x"};
  for (const char* text : invalid) {
    // A marker value: a failed TryStrToInt must leave it as it was.
    int32_t value = 99;
    EXPECT_FALSE(TryStrToInt(text, value)) << text;
    EXPECT_EQ(value, 99);
    EXPECT_EQ(StrToIntDef(text, 7), 7);
    try {
      StrToInt(text);
      ADD_FAILURE() << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  // The text that reads as -1 in 32 bits is a positive number here, as 64 bits have room for it.
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(FloatTest, FloatToStrIsShortestWithFifteenDigits) {
  struct Case {
    double Value;
    const char* Expected;
  };
  // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 is stored as slightly more
  // than 0.3 and prints as 0.3. Plain notation covers 0.0001 up to 15 integer digits; 1e15 and
  // 0.00001 switch to an exponent.
  const Case cases[] = {
      {0, "0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {100000000000000, "100000000000000"},
      {1e15, "1E15"},
      {1.2345678901234568e17, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.000123, "0.000123"},
      {0.00001, "1E-5"},
      {-1.5e-10, "-1.5E-10"},
      {std::nan(""), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Expected) << c.Expected;
}

TEST(FloatTest, FloatToStrFFormats) {
  struct Case {
    double Value;
    TFloatFormat Format;
    int32_t Precision, Digits;
    const char* Expected;
  };
  // Precision is the number of significant digits and is applied first: 1.23456789 with 3 becomes
  // 1.23 and is then filled to 1.23000. Digits counts decimals for the fixed, number and currency
  // formats, but for ffExponent and ffGeneral it is the least number of exponent digits, hence E5
  // and E05. Rounding works on the stored value: 0.125 is exact and goes up to 0.13, while the
  // double nearest to 2.675 lies just below it and gives 2.67.
  const Case cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {1234.5678, ffNumber, 15, 0, "1,235"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
      {1234.5678, ffExponent, 4, 2, "1.235E+03"},
      {-0.5, ffExponent, 2, 0, "-5.0E-1"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {123456, ffGeneral, 3, 0, "1.23E5"},
      {123456, ffGeneral, 3, 2, "1.23E05"},
      {1.23456789, ffFixed, 3, 5, "1.23000"},
      {1e20, ffFixed, 15, 2, "1E20"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {2.675, ffFixed, 15, 2, "2.67"},
      {999.996, ffFixed, 15, 2, "1000.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits), c.Expected) << c.Expected;
}

TEST(FloatTest, FormatFloatPictures) {
  struct Case {
    // Up to three sections split by ';' serve positive, negative and zero values. Quoted text is
    // copied as it stands, so the ';' in "x;" splits nothing.
    const char* Picture;
    double Value;
    const char* Expected;
  };
  // A '0' prints a digit even where the number has none, a '#' does not: 0.5 is ".5" with "#.##".
  // An empty negative section falls back to the first with a minus sign. The zero section is
  // chosen after rounding, so 0.001 with "0.00" counts as zero. The zeros before the point set the
  // digits before an exponent: "00.0E+0" turns 12345 into 12.3E+3. A carry may open a new group,
  // as 999999.5 becomes 1,000,000.
  const Case cases[] = {
      {"0.00", 1.5, "1.50"},
      {"0.00", -1.5, "-1.50"},
      {"0.00", 2.675, "2.67"},
      {"#,##0.0", 1234567.25, "1,234,567.3"},
      {"#,##0.0", 0.04, "0.0"},
      {"#,##0", 999999.5, "1,000,000"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1"},
      {"0.##", 12.3456, "12.35"},
      {"0.0#", 2.1, "2.1"},
      {"0.0#", 2, "2.0"},
      {"000", 7, "007"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.###E+00", 12345, "1.235E+04"},
      {"0.###E+00", 0.00012, "1.2E-04"},
      {"0.0e-0", 1500, "1.5e3"},
      {"0.0E-00", 0.015, "1.5E-02"},
      {"00.0E+0", 12345, "12.3E+3"},
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;(0.00)", 1.5, "1.50"},
      {"0.00;;'zero'", -1.5, "-1.50"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;(0.00);'zero'", 0.001, "zero"},
      {"'Value: '0", 42, "Value: 42"},
      {"\"x;\"#,##0", 1234, "x;1,234"},
      {"0 'cm'", 12.4, "12 cm"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Picture, c.Value), c.Expected) << c.Picture << " " << c.Value;
  LocaleGuard locale(',', '.');
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

TEST(FloatTest, StrToFloatWithEitherDecimalSeparator) {
  struct Case {
    char Separator;
    const char* Text;
    double Value;
  };
  // Blanks are allowed on both sides here, unlike for integers, where one behind the number is
  // refused. Digits may be missing on one side of the separator, as in ".5" and "5.".
  const Case valid[] = {
      {'.', "1.5", 1.5},      {'.', " -2.25 ", -2.25}, {'.', "+3", 3},     {'.', "1e3", 1000},
      {'.', "1.5E-2", 0.015}, {'.', ".5", 0.5},        {'.', "5.", 5},     {'.', "0", 0},
      {',', "1,5", 1.5},      {',', "-0,25", -0.25},   {',', "2,5e1", 25},
  };
  for (const auto& c : valid) {
    // Made anew for each row, so the separators are back to '.' and ',' before the next one sets
    // its own.
    LocaleGuard locale(c.Separator, c.Separator == '.' ? ',' : '.');
    EXPECT_DOUBLE_EQ(StrToFloat(c.Text), c.Value) << c.Text;
  }
  // Thousand separators are refused even where they stand correctly, as in "1,234.5", and so is a
  // '.' while ',' is the decimal separator. "1e400" is beyond the range of a double, and "nan"
  // cannot be read although FloatToStr writes NAN.
  const Case invalid[] = {
      {'.', "", 0},        {'.', "abc", 0},   {'.', "1,5", 0}, {'.', "1.2.3", 0}, {'.', "1e", 0},
      {'.', "1,234.5", 0}, {'.', "--1", 0},   {'.', "1 2", 0}, {'.', "0x10", 0},  {'.', ".", 0},
      {'.', "e5", 0},      {'.', "1e400", 0}, {'.', "nan", 0}, {',', "1.5", 0},   {',', "1.234,5", 0},
  };
  for (const auto& c : invalid) {
    LocaleGuard locale(c.Separator, c.Separator == '.' ? ',' : '.');
    double value = 7;
    EXPECT_FALSE(TryStrToFloat(c.Text, value)) << c.Text;
    EXPECT_EQ(value, 7);
    EXPECT_EQ(StrToFloatDef(c.Text, 9), 9);
    try {
      StrToFloat(c.Text);
      ADD_FAILURE() << c.Text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + c.Text + "' is not a valid floating point value");
    }
  }
}

TEST(RoundingTest, RoundSendsHalvesToEven) {
  struct Case {
    double Value;
    int64_t Expected;
  };
  // A tie goes to the even neighbour, so 1.5 and 2.5 both give 2, while 2.5000001 is no tie and
  // gives 3. The last row is a true tie, since doubles near 1e15 are spaced 0.125 apart. This
  // differs from Format, where "%.0f" of 2.5 is 3.
  const Case cases[] = {{0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {3.5, 4},
                        {-0.5, 0},
                        {-1.5, -2},
                        {-2.5, -2},
                        {2.4999, 2},
                        {2.5000001, 3},
                        {-2.6, -3},
                        {1e15 + 0.5, 1000000000000000}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.Value), c.Expected) << c.Value;
  // Neither value has an int64_t counterpart: 1e300 is too large and a NaN is no number, so both
  // raise instead of returning something arbitrary.
  EXPECT_THROW(Round(1e300), EInvalidOp);
  EXPECT_THROW(Round(std::nan("")), EInvalidOp);
}

TEST(RoundingTest, TruncIntAndFracGoTowardZero) {
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Trunc(-2.7), -2);
  // Int and Frac split a number into parts that add up again and share its sign: -2.75 is -2 and
  // -0.75.
  EXPECT_DOUBLE_EQ(Int(-2.75), -2);
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Frac(3.25), 0.25);
  EXPECT_THROW(Trunc(-1e19), EInvalidOp);
}

TEST(StringTest, TrimAndCase) {
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \x01"), "  a");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("\x01x\x7F"), "x\x7F");  // blank is up to the space; DEL stays
  EXPECT_EQ(TrimView(" [a] \r"), "[a]");
  EXPECT_EQ(TrimView("  "), "");
  EXPECT_EQ(UpperCase("abc\xC3\xA6z"), "ABC\xC3\xA6Z");  // æ untouched
  // The plain case functions change ASCII letters and pass other bytes through; the Ansi ones
  // below also map the two-byte letters æ, ø and å.
  EXPECT_EQ(LowerCase("ABC\xC3\x86"), "abc\xC3\x86");
  // The literals are split because a hex escape takes in all hex digits that follow: written
  // together, \xA5 and b would be read as one escape.
  EXPECT_EQ(AnsiUpperCase("bl\xC3\xA5"
                          "b\xC3\xA6r \xC3\xB8"),
            "BL\xC3\x85"
            "B\xC3\x86R \xC3\x98");
  EXPECT_EQ(AnsiLowerCase("\xC3\x86\xC3\x98\xC3\x85 ABC"), "\xC3\xA6\xC3\xB8\xC3\xA5 abc");
  EXPECT_EQ(AnsiUpperCase("a\xFF"
                          "b"),
            "A\xFF"
            "B");  // a malformed byte survives
}

TEST(StringTest, Comparisons) {
  struct Case {
    const char* A;
    const char* B;
    int Str, Text, AnsiText;  // signs of CompareStr, CompareText, AnsiCompareText
  };
  // The "_" row shows which way the letters are folded: '_' lies between 'Z' and 'a', so it sorts
  // after the "A" of CompareText but before the "a" of AnsiCompareText. In the last row the æ and
  // Æ differ until AnsiCompareText folds them.
  const Case cases[] = {
      {"abc", "abc", 0, 0, 0},
      {"abc", "ABC", 1, 0, 0},
      {"abc", "ABD", 1, -1, -1},
      {"a", "B", 1, -1, -1},
      {"ab", "a", 1, 1, 1},
      {"_", "a", -1, 1, -1},
      {"\xC3\xA6"
       "ble",
       "\xC3\x86"
       "BLE",
       1, 1, 0},
  };
  // Reduces a result to -1, 0 or 1, so the comparisons may return any number of the right sign.
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(CompareStr(c.A, c.B)), c.Str) << c.A << " " << c.B;
    EXPECT_EQ(sign(CompareText(c.A, c.B)), c.Text) << c.A << " " << c.B;
    EXPECT_EQ(sign(AnsiCompareText(c.A, c.B)), c.AnsiText) << c.A << " " << c.B;
    EXPECT_EQ(SameText(c.A, c.B), c.Text == 0);
  }
}

TEST(StringTest, StringReplace) {
  struct Case {
    const char* Text;
    const char* Old;
    const char* New;
    int Flags;
    const char* Expected;
  };
  // Searching goes on behind the replaced part: "aaa" with "aa" gives "ba", as matches do not
  // overlap, and "x" replaced by "xx" does not match its own result. An empty Old matches nothing.
  const Case cases[] = {
      {"a-b-c", "-", "+", 0, "a+b-c"},
      {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"Hello hello", "HELLO", "x", rfReplaceAll | rfIgnoreCase, "x x"},
      {"Hello hello", "HELLO", "x", rfReplaceAll, "Hello hello"},
      {"aaa", "aa", "b", rfReplaceAll, "ba"},
      {"abc", "", "x", rfReplaceAll, "abc"},
      {"abcb", "b", "", rfReplaceAll, "ac"},
      {"x", "x", "xx", rfReplaceAll, "xx"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringReplace(c.Text, c.Old, c.New, c.Flags), c.Expected) << c.Text;
}

TEST(StringTest, OneBasedPositions) {
  EXPECT_EQ(Pos("lo", "hello"), 4);
  EXPECT_EQ(Pos("h", "hello"), 1);
  EXPECT_EQ(Pos("x", "hello"), 0);
  EXPECT_EQ(Pos("", "hello"), 0);
  struct CopyCase {
    int32_t Index, Count;
    const char* Expected;
  };
  // An index below 1 counts as 1 and the count stops at the end of the text; a negative count
  // copies nothing.
  const CopyCase copies[] = {{2, 3, "ell"}, {0, 2, "he"}, {-5, 2, "he"}, {4, 100, "lo"}, {6, 1, ""}, {2, -1, ""}};
  for (const auto& c : copies) EXPECT_EQ(Copy("hello", c.Index, c.Count), c.Expected) << c.Index;
  // Unlike Copy, Delete does not move a bad index to the nearest valid one: index 0 removes
  // nothing.
  const CopyCase deletes[] = {{2, 2, "hlo"}, {0, 2, "hello"}, {4, 10, "hel"}, {6, 1, "hello"}, {1, 0, "hello"}};
  for (const auto& c : deletes) {
    std::string s = "hello";
    Delete(s, c.Index, c.Count);
    EXPECT_EQ(s, c.Expected) << c.Index;
  }
  // Count is not used in these rows. Insert places the text at the front for an index below 1 and
  // at the end for one past it.
  const CopyCase inserts[] = {
      {3, 0, "heXYllo"}, {1, 0, "XYhello"}, {0, 0, "XYhello"}, {6, 0, "helloXY"}, {99, 0, "helloXY"}};
  for (const auto& c : inserts) {
    std::string s = "hello";
    Insert("XY", s, c.Index);
    EXPECT_EQ(s, c.Expected) << c.Index;
  }
}

TEST(StringTest, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  struct Case {
    const char* Source;
    const char* Extracted;
    const char* Rest;
  };
  // Extraction needs the quote as the first character; "abc" yields nothing and stays whole. A
  // doubled quote stands for one, so "'a''" reads as a' with no closing quote, and an unclosed
  // text runs to the end.
  const Case cases[] = {
      {"'it''s' rest", "it's", " rest"}, {"abc", "", "abc"}, {"'open", "open", ""}, {"''", "", ""}, {"'a''", "a'", ""},
  };
  for (const auto& c : cases) {
    // A view of its own, because the function moves its start past the quoted part; what is left
    // in it is compared with Rest.
    std::string_view src = c.Source;
    EXPECT_EQ(AnsiExtractQuotedStr(src, '\''), c.Extracted) << c.Source;
    EXPECT_EQ(src, c.Rest) << c.Source;
  }
}
