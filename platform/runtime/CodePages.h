// Code pages by number: the bytes of a page read as UTF-8 text, and UTF-8 text written in a page,
// through the system's character converters.
//
// What it promises:
// - The pages known are the 8-bit Windows pages 874 and 1250 to 1258, ISO 8859-2 (28592), the
//   double-byte pages 932, 936, 949, 950 and 1361, and UTF-8 (65001). Any other number, CP_ACP
//   included, is not known: the caller decides which page the system's page is.
// - Reading never stops at a bad byte: a byte the page does not define (or a cut double-byte or
//   UTF-8 sequence) becomes U+FFFD, except in an 8-bit page, where it stands for the character of
//   its own value, one character per byte.
// - Writing never stops either: a character the page cannot write, or a malformed UTF-8 sequence,
//   becomes the page's default character '?', once per UTF-16 unit it takes (twice for a character
//   beyond the basic plane), as the system's converter answers.
// - Both answer false, with `out` empty, for a page that is not known or that the system
//   cannot convert. A page's converter is opened once per thread and kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Code pages the program names by number: the system's page, and UTF-8.
constexpr int32_t CP_ACP = 0;
constexpr int32_t CP_UTF8 = 65001;

// Whether the page is one of the pages known.
bool CodePageKnown(int32_t codePage);
// The bytes of the page as UTF-8 text, in `out`.
bool CodePageToUtf8(int32_t codePage, std::string_view bytes, std::string& out);
// UTF-8 text as the bytes of the page, in `out`.
bool Utf8ToCodePage(int32_t codePage, std::string_view text, std::string& out);
