/*
 * Converts text between UTF-8 and UTF-16 one character at a time. The two decoders read the front
 * of a view and report how many units they took; the whole-text loops advance by that length and
 * pass the code point to an appender. A decoder takes at least one unit, so the loops end, and
 * they call it only while text remains, because it reads the first unit unchecked. No state is
 * kept between calls.
 */
#include "platform/runtime/Unicode.h"

namespace {

// The shortest form of a scalar value: code points below 0x80, 0x800 and 0x10000 take one, two
// and three bytes.
bool StrictlyFormed(char32_t code, size_t length) {
  // Indexed by sequence length. C0 80 decodes to 0, below the 0x80 that two bytes require, so it
  // is refused.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return code >= kLeast[length] && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
}

}  // namespace

TDecodedChar DecodeUtf8(std::string_view text, TUtf8Mode mode) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (length == 1) return {lead, 1, true};
  // Checked before the loop so that it can't read past the end of a cut sequence. Taking one unit
  // lets the caller resume at the next byte.
  if (length == 0 || length > text.size()) return {lead, 1, false};
  // The mask drops the lead's length bits: for E2 82 AC it leaves 2, and the continuations make
  // 0x82, then 0x20AC.
  char32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80) return {lead, 1, false};
    code = code << 6 | (c & 0x3F);
  }
  if (mode == TUtf8Mode::Strict && !StrictlyFormed(code, length)) return {lead, 1, false};
  return {code, length, true};
}

TDecodedChar DecodeUtf16(std::u16string_view text) {
  const char32_t unit = text[0];
  if (IsHighSurrogate(unit) && text.size() > 1 && IsLowSurrogate(text[1]))
    return {0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00), 2, true};
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return {unit, 1, false};
  return {unit, 1, true};
}

size_t Utf8Length(char32_t code) {
  // The last 3 is the length of U+FFFD, which AppendUtf8 writes instead.
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : code <= 0x10FFFF ? 4 : 3;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code > 0x10FFFF) code = kReplacementChar;
  const size_t length = Utf8Length(code);
  if (length == 1) {
    out += static_cast<char>(code);
    return;
  }
  static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLeadMarks[length] | code >> (6 * (length - 1)));
  for (size_t k = length - 1; k > 0; --k) out += static_cast<char>(0x80 | ((code >> (6 * (k - 1))) & 0x3F));
}

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
  // 0x1F600 becomes 0xF600, whose upper bits give D83D and lower ten DE00.
  code -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code >> 10));
  out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough without regrowth: four bytes give at most two units, shorter sequences one.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const TDecodedChar c = DecodeUtf8(text.substr(i));
    AppendUtf16(out, c.Code);
    i += c.Length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Only a starting size, as one unit can need three bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const TDecodedChar c = DecodeUtf16(text.substr(i));
    AppendUtf8(out, c.Valid ? c.Code : kReplacementChar);
    i += c.Length;
  }
  return out;
}

bool IsValidUtf8(std::string_view text, TUtf8Mode mode) {
  for (size_t i = 0; i < text.size();) {
    const TDecodedChar c = DecodeUtf8(text.substr(i), mode);
    if (!c.Valid) return false;
    i += c.Length;
  }
  return true;
}
