// Shared building blocks of the HTML control: the text buffers through which the parser hands
// text to the document model, code-page conversions, UTF-16 helpers and the display facts that
// every drawing part reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/SysUtils.h"

// Colour values are 0x00BBGGRR; the high bit names a system colour by its low byte.
constexpr uint32_t clNone = 0x1FFFFFFF;
constexpr uint32_t SystemColorBit = 0x80000000;

// Code pages the control names by number.
constexpr int32_t CP_ACP = 0;
constexpr int32_t CP_UTF8 = 65001;
// The system's 8-bit code page, used wherever the control speaks of "ANSI" text.
constexpr int32_t SystemCodePage = 1252;

// Display facts, fixed when the picture unit starts (see InitDisplayGlobals).
extern uint8_t ScreenColorBits;
extern uint32_t PaletteColorFlag;
extern bool RunningWindows9x;
extern bool RunningWindows95;
// Sets the depth class and palette flag for a screen of the given bits per pixel times planes.
void InitDisplayGlobals(int32_t screenBits);

// Bytes of source text, each with the source position it came from.
class TCharCollection : public TObject {
 public:
  CLASS_INFO(TCharCollection, TObject)
  TCharCollection();
  void Add(uint8_t ch, int32_t position);
  void Concat(const TCharCollection& other);
  void Clear();
  std::string GetAsString() const { return FChars.substr(0, FCount); }
  int32_t GetSize() const { return FCount; }
  int32_t Capacity() const { return static_cast<int32_t>(FChars.size()); }
  const std::string& Chars() const { return FChars; }
  const std::vector<int32_t>& Positions() const { return FPositions; }

 private:
  std::string FChars;  // its length is the capacity
  std::vector<int32_t> FPositions;
  int32_t FCount = 0;
};

// UTF-16 text with one source position per character.
class TokenObj : public TObject {
 public:
  CLASS_INFO(TokenObj, TObject)
  TokenObj();
  void AddUnicodeChar(char16_t ch, int32_t position);
  void AddString(const TCharCollection& chars, int32_t codePage);
  void Clear();
  const std::u16string& GetString();
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  const char16_t* Chars() const { return FChars.data(); }
  const int32_t* Positions() const { return FPositions.data(); }

 private:
  std::u16string FCache;
  bool FCacheValid = true;
  std::vector<char16_t> FChars;
  std::vector<int32_t> FPositions;
  int32_t FCapacity = 300;
  int32_t FCount = 0;
};

// Code-page conversions. Unknown code pages and failed conversions fall back to the system's
// 8-bit code page.
std::u16string AnsiToWide(int32_t codePage, std::string_view text);
std::string WideToAnsi(int32_t codePage, std::u16string_view text);
// Bytes of the character that starts text; 0 at the end or at a zero byte.
int32_t CharByteLength(int32_t codePage, std::string_view text);

// UTF-16 helpers over zero-terminated strings.
const char16_t* WideStrPos(const char16_t* str, const char16_t* sub);
const char16_t* WideStrScan(const char16_t* str, char16_t ch);
const char16_t* WideStrRScan(const char16_t* str, char16_t ch);
// 1-based position of sub in s, 0 when absent.
int32_t WidePos(std::u16string_view sub, std::u16string_view s);
inline bool WideStrEqual(std::u16string_view a, std::u16string_view b) { return a == b; }
std::u16string UpperCaseW(std::u16string_view s);
std::u16string LowerCaseW(std::u16string_view s);
std::u16string WideTrim(std::u16string_view s);
// 1-based position of sub in s at or after start, 0 when absent.
int32_t PosFrom(std::string_view sub, std::string_view s, int32_t start);
inline int32_t SmallerInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t LargerInt(int32_t a, int32_t b) { return a > b ? a : b; }
// Nearest integer, halves to even, for values known to fit.
inline int32_t RoundInt(double v) { return static_cast<int32_t>(Round(v)); }

