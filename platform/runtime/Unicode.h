// The program's one reader and writer of UTF-8 and UTF-16. Text is UTF-8 in std::string; the
// HTML control, the clipboard and the reporter's wide texts are UTF-16. Reading never fails:
// a malformed or cut sequence reads as one unit that is not Valid, and each caller decides what
// it stands for (the unit itself, or U+FFFD where the text is drawn).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr char32_t kReplacementChar = 0xFFFD;

// The two halves of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }

// One character read from the front of a text: its code point, the units it took, and whether
// they were well formed. A malformed UTF-8 lead or continuation, a cut sequence or an unpaired
// surrogate is one unit long, not Valid, and its Code is that unit's value.
struct TDecodedChar {
  char32_t Code = 0;
  size_t Length = 0;
  bool Valid = false;
};

// How strictly UTF-8 is read. Lenient takes a sequence's bits as they stand (texts of ours and
// older files may hold such forms); Strict, for what other programs read as UTF-8 (XML, mail),
// also refuses an overlong form, a surrogate (U+D800-DFFF) and anything beyond U+10FFFF.
enum class TUtf8Mode { Lenient, Strict };

// Reads the character at the front of a non-empty text. Leads C0-DF, E0-EF and F0-F7 start
// sequences of two, three and four bytes; a sequence that Strict refuses is malformed.
TDecodedChar DecodeUtf8(std::string_view text, TUtf8Mode mode = TUtf8Mode::Lenient);
TDecodedChar DecodeUtf16(std::u16string_view text);

// The bytes of a code point in UTF-8 (surrogates included, as they stand); above U+10FFFF the
// replacement character is written.
size_t Utf8Length(char32_t code);
void AppendUtf8(std::string& out, char32_t code);
// One unit below U+10000 (surrogates included), else a surrogate pair.
void AppendUtf16(std::u16string& out, char32_t code);

// Whole texts. A malformed UTF-8 byte stands for the character of its value; an unpaired
// surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Whether every sequence of the text is well formed.
bool IsValidUtf8(std::string_view text, TUtf8Mode mode = TUtf8Mode::Lenient);
