// UTF-16 string helpers: searching, case, trimming, and a search from a position.
#include "html/HtmlShared/HtmlWideStrings.h"

#include <locale.h>
#include <wctype.h>

#include "platform/runtime/Unicode.h"

namespace {
size_t WideLen(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Created on first use and kept. It is null when the locale can't be had, and MapCase then uses
// the process locale.
locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

std::u16string MapCase(std::u16string_view s, bool upper) {
  std::u16string out(s);
  locale_t loc = Utf8Locale();
  for (char16_t& c : out) {
    // Half of a surrogate pair is no character by itself, so characters beyond 0xFFFF keep their
    // case.
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
    wint_t w = loc ? (upper ? towupper_l(c, loc) : towlower_l(c, loc)) : (upper ? towupper(c) : towlower(c));
    if (w <= 0xFFFF) c = static_cast<char16_t>(w);
  }
  return out;
}
}  // namespace

const char16_t* WideStrPos(const char16_t* str, const char16_t* sub) {
  if (!str || !sub || !*sub) return nullptr;
  size_t n = WideLen(str), m = WideLen(sub);
  if (m > n) return nullptr;
  std::u16string_view hay(str, n);
  size_t p = hay.find(std::u16string_view(sub, m));
  return p == std::u16string_view::npos ? nullptr : str + p;
}

const char16_t* WideStrScan(const char16_t* str, char16_t ch) {
  for (const char16_t* p = str;; ++p) {
    // The match is tested before the terminator, so a search for 0 finds the end of the string.
    if (*p == ch) return p;
    if (!*p) return nullptr;
  }
}

const char16_t* WideStrRScan(const char16_t* str, char16_t ch) {
  const char16_t* found = nullptr;
  for (const char16_t* p = str;; ++p) {
    if (*p == ch) found = p;
    if (!*p) return found;
  }
}

int32_t WidePos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == std::u16string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
}

std::u16string UpperCaseW(std::u16string_view s) { return MapCase(s, true); }
std::u16string LowerCaseW(std::u16string_view s) { return MapCase(s, false); }

// Cuts units below 33, that is blanks and control characters; a no-break space (160) stays.
std::u16string WideTrim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] < 33) ++b;
  while (e > b && s[e - 1] < 33) --e;
  return std::u16string(s.substr(b, e - b));
}

// The search runs on the text from start on and its result is shifted back: "a" in "abcabc" from 3
// is found at 2 in "cabc", giving 2 + 3 - 1 = 4.
int32_t PosFrom(std::string_view sub, std::string_view s, int32_t start) {
  if (start <= 1) return Pos(std::string(sub), std::string(s));
  if (start > static_cast<int32_t>(s.size())) return 0;
  int32_t p = Pos(std::string(sub), std::string(s.substr(start - 1)));
  return p == 0 ? 0 : p + start - 1;
}
