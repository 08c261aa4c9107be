/*
 * Converts numbers to text and back, fills picture and Format patterns, rounds, and compares,
 * trims, edits and quotes strings. Finite floating point values are first turned into rounded
 * decimal digits and an exponent by FloatToDecimal; FloatToStrF and FormatFloat lay these digits
 * out, and Format passes its floating point arguments to FloatToStrF. The Try functions report bad
 * input through their result, and StrToInt, StrToInt64 and StrToFloat raise EConvertError on top
 * of them. Separators and currency settings are globals read at each conversion, so a change takes
 * effect with the next one.
 */
#include "platform/runtime/SysUtils.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Unicode.h"

char DecimalSeparator = '.';
char ThousandSeparator = ',';
uint8_t CurrencyFormat = 0;
uint8_t NegCurrFormat = 0;
uint8_t CurrencyDecimals = 2;

// A local static is built on first use, so other static initialisers may call this at start-up.
// The reference lets callers assign a new text.
std::string& CurrencyString() {
  static std::string value = "$";
  return value;
}

// ---- integers ----

namespace {

// Remainders come out lowest digit first, hence the reversal at the end. The loop body runs at
// least once, so 0 gives "0" and not an empty text.
std::string UnsignedToDigits(uint64_t value, unsigned base) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.push_back(kDigits[value % base]);
    value /= base;
  } while (value != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

std::string PadLeft(std::string s, size_t width, char fill) {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

// Reads an optionally signed decimal or hexadecimal ("$", "0x") number after leading blanks.
// `magnitudeLimit` bounds decimal magnitudes (with one more for a negative value); hexadecimal
// values may use all `hexBits` bits and wrap as two's complement.
std::optional<int64_t> ParseInteger(const std::string& s, uint64_t magnitudeLimit, int hexBits) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Nothing is left after the blanks, sign or prefix, as in "", "-" or "$".
  if (i == s.size()) return std::nullopt;
  uint64_t value = 0;
  const char* end = s.data() + s.size();
  // The whole rest must be digits: "12 " is refused for its trailing blank, and "--5" because an
  // unsigned parse takes no sign.
  auto [ptr, ec] = std::from_chars(s.data() + i, end, value, static_cast<int>(base));
  if (ec != std::errc() || ptr != end) return std::nullopt;
  if (base == 16) {
    if (hexBits < 64 && value >> hexBits != 0) return std::nullopt;
    // With 32 bits "$FFFFFFFF" becomes -1, while "$100000000" was refused above. The negation runs
    // in unsigned arithmetic, where the lowest value cannot overflow.
    int64_t wrapped = hexBits == 32 ? static_cast<int32_t>(static_cast<uint32_t>(value)) : static_cast<int64_t>(value);
    return negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(wrapped)) : wrapped;
  }
  // The extra one admits the lowest value: with the 32-bit limit "-2147483648" passes and
  // "2147483648" does not.
  if (value > magnitudeLimit + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

[[noreturn]] void RaiseInvalidInteger(const std::string& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

}  // namespace

std::string IntToStr(int32_t value) { return std::to_string(value); }
std::string IntToStr(int64_t value) { return std::to_string(value); }

// digits is a least width, never a limit: 255 with 4 digits gives "00FF", and a longer number is
// not cut.
std::string IntToHex(int64_t value, int32_t digits) {
  return PadLeft(UnsignedToDigits(static_cast<uint64_t>(value), 16), static_cast<size_t>(std::max(digits, 0)), '0');
}

// Going through uint32_t keeps the sign from spreading into the upper half, so -1 gives "FFFFFFFF"
// and not sixteen digits.
std::string IntToHex(int32_t value, int32_t digits) {
  return IntToHex(static_cast<int64_t>(static_cast<uint32_t>(value)), digits);
}

// On failure value is left untouched, so callers must look at the result before they use it.
bool TryStrToInt(const std::string& s, int32_t& value) {
  auto parsed = ParseInteger(s, std::numeric_limits<int32_t>::max(), 32);
  if (parsed) value = static_cast<int32_t>(*parsed);
  return parsed.has_value();
}

bool TryStrToInt64(const std::string& s, int64_t& value) {
  auto parsed = ParseInteger(s, std::numeric_limits<int64_t>::max(), 64);
  if (parsed) value = *parsed;
  return parsed.has_value();
}

int32_t StrToInt(const std::string& s) {
  int32_t value;
  if (!TryStrToInt(s, value)) RaiseInvalidInteger(s);
  return value;
}

int64_t StrToInt64(const std::string& s) {
  int64_t value;
  if (!TryStrToInt64(s, value)) RaiseInvalidInteger(s);
  return value;
}

int32_t StrToIntDef(const std::string& s, int32_t defaultValue) {
  int32_t value;
  return TryStrToInt(s, value) ? value : defaultValue;
}

// ---- floating point ----

namespace {

// A value as decimal digits: |value| = 0.Digits x 10^Exponent. Digits has no trailing zeros and
// is empty for zero.
struct TFloatDigits {
  // Stays false for zero and for values that round to zero, so no "-0.00" is ever written from it.
  bool Negative = false;
  // 123.45 is "12345" with Exponent 3; 0.05 is "5" with Exponent -1.
  int Exponent = 0;
  std::string Digits;
};

// Also the upper bound for the precision and for the number of decimals that FloatToStrF accepts.
constexpr int kMaxDigits = 18;

// The value rounded (halves away from zero, on its 18-digit decimal form) to at most `precision`
// significant digits and at most `decimals` digits after the decimal point.
TFloatDigits FloatToDecimal(double value, int precision, int decimals) {
  TFloatDigits d;
  if (value == 0) return d;
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, kMaxDigits - 1);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));  // d.ddd...e+XX
  size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  digits.erase(1, 1);  // the decimal point
  int exponentValue = 0;
  // from_chars reads a minus sign but no plus sign, so a plus is stepped over.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponentValue);
  // The text has one digit before its point and the record has none, which shifts the exponent by
  // one.
  d.Exponent = exponentValue + 1;
  // Counts the digits to retain. 12.375 with two decimals has Exponent 2, so 4 digits stay; the
  // next one is 5 and "1237" becomes "1238", that is 12.38. Limiting decimals keeps the sum within
  // int.
  int keep = std::min({precision, d.Exponent + std::min(decimals, 9999), kMaxDigits});
  // The first digit lies more than one place below the last one shown, so the value is zero. A
  // keep of 0 must go on: 0.06 with one decimal still rounds up to 0.1.
  if (keep < 0) return {};
  // With all 18 digits kept there is no next digit to look at.
  bool roundUp = keep < kMaxDigits && digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (roundUp) {
    // Carries leftwards through the nines.
    int i = keep - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      // Every kept digit was 9, or none was kept, so a new leading 1 moves the point: 9.99 with
      // one decimal turns "99" into "100" and Exponent 1 into 2, which is 10.
      digits.insert(0, 1, '1');
      ++d.Exponent;
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  // Returning a fresh record drops the exponent and sign of a value rounded to nothing.
  if (digits.empty()) return {};
  d.Digits = std::move(digits);
  d.Negative = value < 0;
  return d;
}

// Positions outside the stored digits read as '0'. This restores the stripped zeros of 1200, held
// as "12" with Exponent 4, and the zeros after the point in 0.05.
char DigitAt(const TFloatDigits& d, int index) {
  return index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(index)] : '0';
}

std::string IntegerPart(const TFloatDigits& d) {
  if (d.Exponent <= 0) return "0";
  std::string s;
  for (int i = 0; i < d.Exponent; ++i) s.push_back(DigitAt(d, i));
  return s;
}

std::string FractionPart(const TFloatDigits& d, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(DigitAt(d, d.Exponent + i));
  return s;
}

std::string GroupThousands(const std::string& digits) {
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Expects bare digits without a sign: in "1234" the separator comes before index 1, where 3
    // digits remain.
    if (i > 0 && (digits.size() - i) % 3 == 0) s.push_back(ThousandSeparator);
    s.push_back(digits[i]);
  }
  return s;
}

// "E" and the exponent with at least minDigits digits; '+' only when asked.
std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string s = "E";
  if (exponent < 0)
    s.push_back('-');
  else if (plusSign)
    s.push_back('+');
  return s + PadLeft(std::to_string(std::abs(exponent)), static_cast<size_t>(minDigits), '0');
}

// Chooses plain notation while the integer digits fit the precision and the value is not below
// 0.0001. With precision 15, 0.0001 stays plain, 0.00001 becomes "1E-5" and 1e15 becomes "1E15".
std::string GeneralText(const TFloatDigits& d, int precision, int digits) {
  if (d.Digits.empty()) return "0";
  std::string sign = d.Negative ? "-" : "";
  int count = static_cast<int>(d.Digits.size());
  if (d.Exponent > precision || d.Exponent < -3) {
    std::string s = sign + d.Digits[0];
    if (count > 1) s += DecimalSeparator + d.Digits.substr(1);
    return s + ExponentText(d.Exponent - 1, digits, false);
  }
  std::string s = sign + IntegerPart(d);
  int fraction = count - d.Exponent;
  if (fraction > 0) s += DecimalSeparator + FractionPart(d, fraction);
  return s;
}

std::string ExponentFormText(const TFloatDigits& d, int precision, int digits) {
  std::string mantissa = d.Digits;
  // Puts back the stripped zeros up to the precision: 1500 with precision 4 and 2 exponent digits
  // gives "1.500E+03". The precision must be at least 1 for mantissa[0] to exist, which
  // FloatToStrF ensures.
  mantissa.resize(static_cast<size_t>(precision), '0');
  std::string s = d.Negative ? "-" : "";
  s += mantissa[0];
  if (precision > 1) s += DecimalSeparator + mantissa.substr(1);
  return s + ExponentText(d.Digits.empty() ? 0 : d.Exponent - 1, digits, true);
}

// The class library's currency patterns: '$' stands for the currency text, '1' for the number.
std::string CurrencyText(const std::string& number, bool negative) {
  static constexpr const char* kPositive[] = {"$1", "1$", "$ 1", "1 $"};
  static constexpr const char* kNegative[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                              "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
  // The remainder keeps any setting inside its table. Negative patterns bring their own sign or
  // brackets, so the number must arrive without one.
  std::string_view pattern = negative ? kNegative[NegCurrFormat % 16] : kPositive[CurrencyFormat % 4];
  std::string text;
  for (char c : pattern) {
    if (c == '$')
      text += CurrencyString();
    else if (c == '1')
      text += number;
    else
      text.push_back(c);
  }
  return text;
}

}  // namespace

std::string FloatToStrF(double value, TFloatFormat format, int32_t precision, int32_t digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  precision = std::clamp(precision, 1, kMaxDigits);
  // For the general and exponent forms digits is the least number of exponent digits; for the
  // other three it is the number of decimals.
  switch (format) {
    case ffGeneral:
      return GeneralText(FloatToDecimal(value, precision, 9999), precision, std::clamp(digits, 0, 4));
    case ffExponent:
      return ExponentFormText(FloatToDecimal(value, precision, 9999), precision, std::clamp(digits, 0, 4));
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      break;
  }
  digits = std::clamp(digits, 0, kMaxDigits);
  // 12345 in fixed form with precision 3 has Exponent 5, so it comes out as "1.23E4".
  TFloatDigits d = FloatToDecimal(value, precision, digits);
  // Too many integer digits for the precision: the general form shows the value instead.
  if (d.Exponent > precision) return GeneralText(FloatToDecimal(value, precision, 9999), precision, 0);
  std::string integer = IntegerPart(d);
  if (format != ffFixed) integer = GroupThousands(integer);
  std::string number = digits > 0 ? integer + DecimalSeparator + FractionPart(d, digits) : integer;
  if (format == ffCurrency) return CurrencyText(number, d.Negative);
  return d.Negative ? "-" + number : number;
}

// Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3.
std::string FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

// ---- picture formats ----

namespace {

// One section of a FormatFloat picture, parsed.
struct TPicture {
  std::string Text;        // the section, quotes included
  int IntegerPlaces = 0;   // 0 and # before the decimal point
  int IntegerZeros = 0;    // places from the first 0 up to the decimal point
  int FractionPlaces = 0;  // 0 and # after the decimal point
  int FractionZeros = 0;   // places up to the last 0 after the decimal point
  // Set by a comma outside quotes before the exponent; where it stands does not matter.
  bool Thousands = false;
  bool Scientific = false;
  // Zeros after the exponent's sign: the least number of digits the exponent is written with.
  int ExponentDigits = 0;
};

// Splits at semicolons outside quotes. The quotes stay in the sections because ParsePicture and
// ApplyPicture must skip quoted text again. There is at least one section, and any may be empty.
std::vector<std::string> PictureSections(const std::string& picture) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : picture) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return sections;
}

// An E without a sign behind it is ordinary text.
bool IsExponentMark(const std::string& s, size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Counts the placeholders of one section before any digit is written. "#,##0.0#" gives 4 integer
// places with 1 zero, 2 fraction places with 1 zero, and Thousands set.
TPicture ParsePicture(const std::string& text) {
  TPicture p;
  p.Text = text;
  bool afterPoint = false;
  bool seenZero = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++p.FractionPlaces;
        // Takes the place's number, not a count of zeros: "0.0#0" gives 3, so the # between is
        // always filled too.
        if (c == '0') p.FractionZeros = p.FractionPlaces;
      } else {
        ++p.IntegerPlaces;
        // From the first 0 on, each later place counts as a zero, so "0##" shows at least 3
        // digits.
        seenZero = seenZero || c == '0';
        if (seenZero) ++p.IntegerZeros;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      p.Thousands = true;
    } else if (IsExponentMark(text, i)) {
      p.Scientific = true;
      for (i += 2; i < text.size() && text[i] == '0'; ++i) ++p.ExponentDigits;
      break;
    }
  }
  return p;
}

// Writes the digits of `d` into the picture's placeholders.
std::string ApplyPicture(const TPicture& p, const TFloatDigits& d, int exponent) {
  std::string integer = IntegerPart(d);
  // A zero integer part vanishes unless the picture asks for zeros: 0.5 shows as ".5" with "#.##"
  // and as "0.5" with "0.##".
  if (integer == "0") integer.clear();
  integer = PadLeft(integer, static_cast<size_t>(p.IntegerZeros), '0');
  std::string fraction = FractionPart(d, p.FractionPlaces);
  while (static_cast<int>(fraction.size()) > p.FractionZeros && fraction.back() == '0') fraction.pop_back();

  int n = static_cast<int>(integer.size());
  int place = 0;
  int fractionPlace = 0;
  bool afterPoint = false;
  char quote = 0;
  std::string out;
  auto putIntegerDigit = [&](int index) {
    out.push_back(integer[static_cast<size_t>(index)]);
    int remaining = n - 1 - index;
    if (p.Thousands && remaining > 0 && remaining % 3 == 0) out.push_back(ThousandSeparator);
  };
  const std::string& t = p.Text;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out.push_back(c);
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      // Aligns the last digit with the last placeholder; the first placeholder also writes all
      // digits that have no place of their own. For 1234567 and "#,##0" it writes "1,234," and the
      // other three add "567". For 12 the first two placeholders have negative indexes and write
      // nothing.
      int index = n - p.IntegerPlaces + place;
      for (int k = place == 0 ? 0 : index; k <= index; ++k)
        if (k >= 0) putIntegerDigit(k);
      ++place;
    } else if ((c == '0' || c == '#') && afterPoint) {
      if (fractionPlace < static_cast<int>(fraction.size()))
        out.push_back(fraction[static_cast<size_t>(fractionPlace)]);
      ++fractionPlace;
    } else if (c == '.') {
      // No separator is written without digits behind it, so "0.##" shows 3 as "3".
      if (!afterPoint && !fraction.empty()) out.push_back(DecimalSeparator);
      afterPoint = true;
    } else if (c == ',') {
      // The separators come from the digits' positions.
    } else if (IsExponentMark(t, i)) {
      // The generated text starts with a capital E, which is replaced by the letter as the picture
      // spells it.
      out += ExponentText(exponent, p.ExponentDigits, t[i + 1] == '+').replace(0, 1, 1, c);
      for (i += 2; i < t.size() && t[i] == '0'; ++i) {
      }
      // Steps back because the outer loop advances once more.
      --i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The value rounded as the picture shows it, with the exponent the scientific form moves out.
TFloatDigits PictureDigits(const TPicture& p, double value, int& exponent) {
  exponent = 0;
  if (!p.Scientific) return FloatToDecimal(value, kMaxDigits, p.FractionPlaces);
  int integerPlaces = std::max(p.IntegerPlaces, 1);
  // Rounds to as many significant digits as the picture has places. 12345 in "0.00E+00" becomes
  // "123"; its Exponent 5 is split into 1 for the point and 4 for the exponent text, giving
  // "1.23E+04". Zero keeps the exponent 0.
  TFloatDigits d = FloatToDecimal(value, integerPlaces + p.FractionPlaces, 9999);
  if (!d.Digits.empty()) {
    exponent = d.Exponent - integerPlaces;
    d.Exponent = integerPlaces;
  }
  return d;
}

}  // namespace

std::string FormatFloat(const std::string& picture, double value) {
  if (std::isnan(value) || std::isinf(value)) return FloatToStr(value);
  std::vector<std::string> sections = PictureSections(picture);
  // Sections are for positive, negative and zero values in that order; a missing or empty one
  // falls back to the first.
  auto section = [&](size_t i) { return i < sections.size() && !sections[i].empty() ? sections[i] : sections[0]; };
  // A negative section shows the sign in its own way: "0.00;(0.00)" turns -1.5 into "(1.50)", with
  // no minus sign added.
  bool negativeSection = value < 0 && sections.size() > 1 && !sections[1].empty();
  TPicture p = ParsePicture(section(value < 0 ? 1 : 0));
  if (p.Text.empty()) return FloatToStr(value);
  int exponent;
  TFloatDigits d = PictureDigits(p, value, exponent);
  // Decided after rounding, so 0.001 with two decimals takes the zero section as well. The digits
  // are then made anew, since that section may have other places.
  if (d.Digits.empty() && sections.size() > 2 && !sections[2].empty()) {
    p = ParsePicture(sections[2]);
    d = PictureDigits(p, 0, exponent);
    negativeSection = true;  // the zero section carries its own signs
  }
  std::string text = ApplyPicture(p, d, exponent);
  return d.Negative && !negativeSection ? "-" + text : text;
}

// ---- reading numbers ----

bool TryStrToFloat(const std::string& s, double& value) {
  // Rebuilds the number in the form from_chars reads, with '.' in place of DecimalSeparator. value
  // changes only on success.
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  std::string text;
  size_t i = begin;
  // Copies a run of digits and returns its length, by which the callers notice a missing part.
  auto digits = [&]() {
    size_t start = i;
    while (i < end && s[i] >= '0' && s[i] <= '9') text.push_back(s[i++]);
    return i - start;
  };
  if (i < end && (s[i] == '+' || s[i] == '-')) text.push_back(s[i++]);
  size_t mantissaDigits = digits();
  if (i < end && s[i] == DecimalSeparator) {
    text.push_back('.');
    ++i;
    mantissaDigits += digits();
  }
  // Digits on one side of the separator are enough: ".5" and "5." pass, "." does not. Words such
  // as "INF" and "NAN", which FloatToStr can write, are refused here.
  if (mantissaDigits == 0) return false;
  if (i < end && (s[i] == 'e' || s[i] == 'E')) {
    text.push_back('e');
    ++i;
    if (i < end && (s[i] == '+' || s[i] == '-')) text.push_back(s[i++]);
    if (digits() == 0) return false;
  }
  if (i != end) return false;
  // from_chars takes no '+' sign.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double result;
  auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), result);
  // A number too large for a double, such as 1E400, is refused rather than read as infinity.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  value = result;
  return true;
}

double StrToFloat(const std::string& s) {
  double value;
  if (!TryStrToFloat(s, value)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return value;
}

double StrToFloatDef(const std::string& s, double defaultValue) {
  double value;
  return TryStrToFloat(s, value) ? value : defaultValue;
}

// ---- rounding ----

namespace {
// The test is a negated "less than" so that NaN, for which every such comparison is false, raises
// as well.
void CheckIntegral(double value) {
  // 2^63 is the first value out of range on either side.
  if (!(std::fabs(value) < 9223372036854775808.0)) throw EInvalidOp("Invalid floating point operation");
}
}  // namespace

int64_t Round(double value) {
  double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
  // Must come before the cast, which is undefined for a value outside the integer's range. By the
  // rounding above, 2.5 gives 2 and 3.5 gives 4.
  CheckIntegral(rounded);
  return static_cast<int64_t>(rounded);
}

int64_t Trunc(double value) {
  double truncated = std::trunc(value);
  CheckIntegral(truncated);
  return static_cast<int64_t>(truncated);
}

double Int(double value) { return std::trunc(value); }
// The fraction keeps the value's sign: -1.25 gives -0.25.
double Frac(double value) { return value - std::trunc(value); }

// ---- Format ----

namespace {

// Walks the format once. Run copies plain text, Specifier reads index, alignment, width, precision
// and type in that order, and Convert makes the text. They share FPos and FArgIndex, so the order
// of their calls decides which argument each one gets.
class TFormatter {
 public:
  TFormatter(const std::string& format, std::span<const TFormatArg> args) : FFormat(format), FArgs(args) {}

  std::string Run() {
    while (FPos < FFormat.size()) {
      char c = FFormat[FPos++];
      if (c != '%') {
        FOut.push_back(c);
      } else if (Peek() == '%') {
        FOut.push_back('%');
        ++FPos;
      } else {
        Specifier();
      }
    }
    return FOut;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + FFormat + "' invalid or incompatible with argument");
  }

  // The '\0' at the end matches no character that callers look for, so they need no end check of
  // their own.
  char Peek() const { return FPos < FFormat.size() ? FFormat[FPos] : '\0'; }

  const TFormatArg& NextArg() {
    if (FArgIndex >= FArgs.size()) throw EConvertError("No argument for format '" + FFormat + "'");
    return FArgs[FArgIndex++];
  }

  // A number of the specifier, or "*" for one taken from the arguments.
  std::optional<int> Number() {
    if (Peek() == '*') {
      ++FPos;
      const TFormatArg& arg = NextArg();
      if (arg.Kind() != TFormatArg::TKind::Integer && arg.Kind() != TFormatArg::TKind::Int64) Invalid();
      // A negative width or precision from the arguments counts as 0.
      return static_cast<int>(std::clamp<int64_t>(arg.AsInt(), 0, std::numeric_limits<int16_t>::max()));
    }
    if (Peek() < '0' || Peek() > '9') return std::nullopt;
    int value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      // Capped after each digit, so a long run of digits cannot overflow the int.
      value = std::min(value * 10 + (FFormat[FPos++] - '0'), int{std::numeric_limits<int16_t>::max()});
    }
    return value;
  }

  void Specifier() {
    // Whether this number is an argument index or the width shows only at the ':' behind it. In
    // "%1:5d" it is the index and 5 is the width.
    std::optional<int> first = Number();
    if (Peek() == ':') {
      ++FPos;
      // Later specifiers go on from here: in "%0:d %d" the second one takes argument 1.
      FArgIndex = static_cast<size_t>(first.value_or(0));
      first.reset();
    }
    bool left = false;
    if (!first) {
      if (Peek() == '-') {
        left = true;
        ++FPos;
      }
      first = Number();
    }
    int width = first.value_or(0);
    std::optional<int> precision;
    if (Peek() == '.') {
      ++FPos;
      // A point without a number means precision 0, not the default.
      precision = Number().value_or(0);
    }
    if (FPos >= FFormat.size()) Invalid();
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(FFormat[FPos++])));
    // The value is fetched after any "*" arguments, so "%*d" with 5 and 42 uses 5 as the width.
    std::string text = Convert(type, NextArg(), precision);
    // The width counts bytes, so a text with multi-byte characters gets fewer blanks than its
    // character count suggests.
    if (static_cast<int>(text.size()) < width) {
      std::string pad(static_cast<size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    FOut += text;
  }

  std::string Convert(char type, const TFormatArg& arg, std::optional<int> precision) {
    using K = TFormatArg::TKind;
    bool integer = arg.Kind() == K::Integer || arg.Kind() == K::Int64;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        if (!integer) Invalid();
        uint64_t bits = static_cast<uint64_t>(arg.AsInt());
        // A 32-bit argument shows only its own 32 bits: -1 with %x gives "FFFFFFFF".
        if (arg.Kind() == K::Integer && type != 'd') bits &= 0xFFFFFFFFu;
        bool negative = type == 'd' && arg.AsInt() < 0;
        // The magnitude is taken in unsigned arithmetic, which holds even for the lowest 64-bit
        // value.
        std::string digits = UnsignedToDigits(negative ? 0 - bits : bits, type == 'x' ? 16 : 10);
        // Precision is the least number of digits and leaves out the sign: "%.3d" turns -5 into
        // "-005".
        digits = PadLeft(std::move(digits), static_cast<size_t>(precision.value_or(0)), '0');
        return negative ? "-" + digits : digits;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        if (arg.Kind() != K::Float) Invalid();
        return FloatText(type, arg.AsFloat(), precision);
      }
      case 'p':
        if (arg.Kind() != K::Pointer) Invalid();
        return PadLeft(UnsignedToDigits(reinterpret_cast<uintptr_t>(arg.AsPointer()), 16), sizeof(void*) * 2, '0');
      case 's': {
        if (arg.Kind() != K::String && arg.Kind() != K::Char) Invalid();
        std::string_view s = arg.AsString();
        // The precision counts bytes. A cut inside a UTF-8 character moves back to its first byte:
        // "aé" with precision 2 gives "a".
        if (precision && static_cast<size_t>(*precision) < s.size()) {
          size_t cut = static_cast<size_t>(*precision);
          while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // keep characters whole
          s = s.substr(0, cut);
        }
        return std::string(s);
      }
      default:
        Invalid();
    }
  }

  // The precision means significant digits for e and g but decimals for f, n and m, which keep the
  // full 18 significant digits.
  static std::string FloatText(char type, double value, std::optional<int> precision) {
    switch (type) {
      case 'e':
        return FloatToStrF(value, ffExponent, precision.value_or(15), 3);
      case 'g':
        return FloatToStrF(value, ffGeneral, precision.value_or(15), 0);
      case 'n':
        return FloatToStrF(value, ffNumber, kMaxDigits, precision.value_or(2));
      case 'm':
        return FloatToStrF(value, ffCurrency, kMaxDigits, precision.value_or(CurrencyDecimals));
      default:
        return FloatToStrF(value, ffFixed, kMaxDigits, precision.value_or(2));
    }
  }

  // Neither the format nor the arguments are copied; both must outlive the formatter, which exists
  // only within one Format call.
  const std::string& FFormat;
  std::span<const TFormatArg> FArgs;
  size_t FPos = 0;
  size_t FArgIndex = 0;
  std::string FOut;
};

}  // namespace

std::string Format(const std::string& format, std::span<const TFormatArg> args) {
  return TFormatter(format, args).Run();
}

// ---- strings ----

namespace {

// Covers all control characters too. The unsigned cast keeps bytes from 0x80 up, parts of UTF-8
// characters, from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The character at s[i], advancing i; a malformed byte stands for itself.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  const TDecodedChar c = DecodeUtf8(std::string_view(s).substr(i));
  i += c.Length;
  return c.Code;
}

// Letter case of any character comes from the built-in UTF-8 character table, whatever locale
// the program runs in.
locale_t Utf8Locale() {
  // Created once and kept for the whole run. If it cannot be created it is null, and FoldCase then
  // leaves characters outside ASCII as they are.
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t FoldCase(char32_t cp, bool upper) {
  if (cp < 0x80)
    return static_cast<char32_t>(upper ? AsciiUpper(static_cast<char>(cp)) : AsciiLower(static_cast<char>(cp)));
  locale_t locale = Utf8Locale();
  if (!locale) return cp;
  wint_t c = static_cast<wint_t>(cp);
  return static_cast<char32_t>(upper ? towupper_l(c, locale) : towlower_l(c, locale));
}

// A malformed byte is kept as it is rather than being encoded as a character.
std::string MapCase(const std::string& s, bool upper) {
  std::string out;
  // Only a first guess, because a character's other case can take a different number of bytes.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const TDecodedChar c = DecodeUtf8(std::string_view(s).substr(i));
    if (c.Valid)
      AppendUtf8(out, FoldCase(c.Code, upper));
    else
      out.push_back(s[i]);
    i += c.Length;
  }
  return out;
}

int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

// The result points into the caller's text and is valid only as long as that text; Trim makes a
// copy of it.
std::string_view TrimView(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

// Only ASCII letters change, so the length and all other bytes stay the same; StringReplace
// depends on that.
std::string UpperCase(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
  return out;
}

std::string LowerCase(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
  return out;
}

std::string AnsiUpperCase(const std::string& s) { return MapCase(s, true); }
std::string AnsiLowerCase(const std::string& s) { return MapCase(s, false); }

int32_t CompareStr(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

int32_t CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folds to upper case, while AnsiCompareText folds to lower case, so the two can order texts
    // differently: "_" sorts after "a" here and before it there. Do not search with one a list
    // sorted by the other.
    auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

int32_t AnsiCompareText(const std::string& a, const std::string& b) {
  // Plain ASCII, most texts, compares byte by byte with letters folded as FoldCase folds them;
  // the first other byte takes the general road from there.
  size_t i = 0;
  for (const size_t n = std::min(a.size(), b.size()); i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 0x80 || cb >= 0x80) break;
    const auto la = static_cast<unsigned char>(AsciiLower(static_cast<char>(ca)));
    const auto lb = static_cast<unsigned char>(AsciiLower(static_cast<char>(cb)));
    if (la != lb) return la < lb ? -1 : 1;
  }
  // Up to here both texts matched byte for byte. From here equal characters may differ in length,
  // so each text needs its own index.
  size_t j = i;
  while (i < a.size() && j < b.size()) {
    char32_t ca = FoldCase(NextCodePoint(a, i), false);
    char32_t cb = FoldCase(NextCodePoint(b, j), false);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text is the beginning of the other, the shorter one sorts first.
  return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          int flags) {
  if (oldPattern.empty()) return s;
  // Case is ignored for ASCII letters, which keeps every match the pattern's length.
  const std::string text = flags & rfIgnoreCase ? UpperCase(s) : s;
  const std::string pattern = flags & rfIgnoreCase ? UpperCase(oldPattern) : oldPattern;
  std::string out;
  size_t from = 0;
  while (true) {
    size_t at = text.find(pattern, from);
    if (at == std::string::npos) break;
    // The match is found in the folded text but copied from s, whose positions agree, so the parts
    // between matches keep their case.
    out.append(s, from, at - from).append(newPattern);
    // Goes on behind the match, and inserted text is not searched again: replacing all "aa" by "a"
    // in "aaaa" gives "aa".
    from = at + pattern.size();
    if (!(flags & rfReplaceAll)) break;
  }
  return out.append(s, from, std::string::npos);
}

// Positions count bytes from 1, so "b" in "abc" gives 2 and 0 means not found. An empty sub is
// never found.
int32_t Pos(const std::string& sub, const std::string& s) {
  if (sub.empty()) return 0;
  size_t at = s.find(sub);
  return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

std::string Copy(const std::string& s, int32_t index, int32_t count) {
  // An index below 1 counts as 1 without shortening count: "hello" with index 0 and count 2 gives
  // "he". A count past the end is cut by substr.
  int64_t start = std::max<int64_t>(index, 1) - 1;
  if (count <= 0 || start >= static_cast<int64_t>(s.size())) return {};
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

void Delete(std::string& s, int32_t index, int32_t count) {
  // Unlike Copy, an index below 1 removes nothing. A count past the end removes the rest.
  if (index < 1 || index > static_cast<int64_t>(s.size()) || count <= 0) return;
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const std::string& source, std::string& s, int32_t index) {
  // The index is pulled into range: 0 inserts at the front, and anything past the end appends.
  size_t at = static_cast<size_t>(std::clamp<int64_t>(index, 1, static_cast<int64_t>(s.size()) + 1) - 1);
  s.insert(at, source);
}

std::string AnsiQuotedStr(const std::string& s, char quote) {
  std::string out(1, quote);
  for (char c : s) {
    out.push_back(c);
    // Doubling each inner quote lets AnsiExtractQuotedStr tell it from the closing one: it's
    // becomes 'it''s'.
    if (c == quote) out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

std::string QuotedStr(const std::string& s) { return AnsiQuotedStr(s, '\''); }

// Takes a quoted text off the front of src and leaves src just behind the closing quote: 'a''b',c
// gives a'b and leaves ",c". Without an opening quote src stays as it is, which tells that case
// from an empty quoted text. If the closing quote is absent, everything up to the end is taken.
std::string AnsiExtractQuotedStr(std::string_view& src, char quote) {
  if (src.empty() || src[0] != quote) return {};
  std::string out;
  size_t i = 1;
  while (i < src.size()) {
    if (src[i] == quote) {
      if (i + 1 < src.size() && src[i + 1] == quote) {
        out.push_back(quote);
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    out.push_back(src[i++]);
  }
  src.remove_prefix(i);
  return out;
}

std::string BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? "True" : "False";
  // Both numbers read back through StrToInt, where any value but 0 can be taken as true.
  return value ? "-1" : "0";
}
