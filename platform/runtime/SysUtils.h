// The class library's formatting and conversion routines and string helpers. Numbers are written
// and read with the mutable locale settings below; errors raise EConvertError with the class
// library's texts.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Locale settings, changed by the program as the class library's globals are. Texts are
// reached through functions so that they need no start-up code.
extern char DecimalSeparator;   // '.'
extern char ThousandSeparator;  // ','
extern uint8_t CurrencyFormat;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
extern uint8_t
    NegCurrFormat;  // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$" ... 15, as numbered by the class library
extern uint8_t CurrencyDecimals;  // 2
std::string& CurrencyString();    // "$"

// One argument of Format: an integer of any width, a floating-point value, a text, a character or
// a pointer. 32-bit integers keep their width so that %u and %x show them as 32-bit values.
// A text argument refers to the caller's string, as the braced argument list of a call does.
class TFormatArg {
 public:
  enum class TKind { Integer, Int64, Float, String, Char, Pointer };

  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TFormatArg(T value) : FInt(static_cast<int64_t>(value)) {
    FKind = (sizeof(T) < 4 || (sizeof(T) == 4 && std::signed_integral<T>)) ? TKind::Integer : TKind::Int64;
  }
  TFormatArg(bool) = delete;
  TFormatArg(char value) : FKind(TKind::Char), FChar(value) {}
  TFormatArg(double value) : FKind(TKind::Float), FFloat(value) {}
  TFormatArg(const std::string& value) : FKind(TKind::String), FString(value) {}
  TFormatArg(std::string_view value) : FKind(TKind::String), FString(value) {}
  TFormatArg(const char* value) : FKind(TKind::String), FString(value ? value : "") {}
  TFormatArg(const void* value) : FKind(TKind::Pointer), FPointer(value) {}
  TFormatArg(std::nullptr_t) : FKind(TKind::Pointer) {}

  TKind Kind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  std::string_view AsString() const { return FKind == TKind::Char ? std::string_view(&FChar, 1) : FString; }
  const void* AsPointer() const { return FPointer; }

 private:
  TKind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  char FChar = 0;
  std::string_view FString;
  const void* FPointer = nullptr;
};

// "%" [index ":"] ["-"] [width] ["." precision] type, with type one of d u x e f g n m p s and
// "*" for a number taken from the arguments. Raises EConvertError for a bad format, a wrong
// argument kind or a missing argument.
std::string Format(const std::string& format, std::span<const TFormatArg> args);
inline std::string Format(const std::string& format, std::initializer_list<TFormatArg> args) {
  return Format(format, std::span<const TFormatArg>(args.begin(), args.size()));
}

// ---- integers ----

std::string IntToStr(int32_t value);
std::string IntToStr(int64_t value);
inline std::string IntToStr(uint32_t value) { return IntToStr(static_cast<int64_t>(value)); }
// Upper-case hexadecimal with at least `digits` digits; a negative 32-bit value shows its 32 bits.
std::string IntToHex(int64_t value, int32_t digits);
std::string IntToHex(int32_t value, int32_t digits);
inline std::string IntToHex(uint32_t value, int32_t digits) { return IntToHex(static_cast<int64_t>(value), digits); }
// Decimal or hexadecimal ("$1F", "0x1F") with optional sign and leading blanks; EConvertError
// "'%s' is not a valid integer value" for anything else or a value out of range.
int32_t StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int32_t StrToIntDef(const std::string& s, int32_t defaultValue);
bool TryStrToInt(const std::string& s, int32_t& value);
bool TryStrToInt64(const std::string& s, int64_t& value);

// ---- floating point ----

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The shortest text with 15 significant digits: "1.5", "1E20", "1E-5".
std::string FloatToStr(double value);
std::string FloatToStrF(double value, TFloatFormat format, int32_t precision, int32_t digits);
// A picture of up to three sections (positive;negative;zero) of 0 # . , E+ E- e+ e- and quoted text.
std::string FormatFloat(const std::string& picture, double value);
// Optional sign, digits with DecimalSeparator, optional exponent, blanks around; the thousand
// separator is not accepted. EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const std::string& s);
bool TryStrToFloat(const std::string& s, double& value);
double StrToFloatDef(const std::string& s, double defaultValue);

// Nearest integer, halves to even.
int64_t Round(double value);
// Toward zero.
int64_t Trunc(double value);
double Int(double value);
double Frac(double value);

// ---- strings ----

std::string Trim(const std::string& s);         // removes characters up to and including blank
std::string_view TrimView(std::string_view s);  // the same, without a copy
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
// ASCII letters only.
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
// All letters of the UTF-8 text.
std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);
// <0, 0, >0. CompareStr is byte order; CompareText ignores ASCII case; AnsiCompareText ignores the
// case of every letter.
int32_t CompareStr(const std::string& a, const std::string& b);
int32_t CompareText(std::string_view a, std::string_view b);
int32_t AnsiCompareText(const std::string& a, const std::string& b);
bool SameText(std::string_view a, std::string_view b);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          int flags);

// Positions here are 1-based, as the class library counts them.
// 1-based position of the first `sub` in `s`, 0 when absent.
int32_t Pos(const std::string& sub, const std::string& s);
// `count` characters from 1-based `index`; clipped to the text.
std::string Copy(const std::string& s, int32_t index, int32_t count);
// Removes `count` characters from 1-based `index`; nothing when index is outside the text.
void Delete(std::string& s, int32_t index, int32_t count);
// Inserts `source` before 1-based `index` (appends past the end).
void Insert(const std::string& source, std::string& s, int32_t index);

// 'text' with inner quotes doubled.
std::string QuotedStr(const std::string& s);
std::string AnsiQuotedStr(const std::string& s, char quote);
// Reads a quoted text from the start of `src` (undoubling inner quotes) and advances `src` past
// it; empty when `src` does not start with `quote`. An unclosed quote takes the rest.
std::string AnsiExtractQuotedStr(std::string_view& src, char quote);

// "-1"/"0" or, with useBoolStrs, "True"/"False".
std::string BoolToStr(bool value, bool useBoolStrs = false);
