// Code pages of the HTML control: the pages it names by number, page bytes to UTF-16 text and
// back, and how many bytes a page's character takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Code pages the control names by number.
constexpr int32_t CP_ACP = 0;
constexpr int32_t CP_UTF8 = 65001;
// The system's 8-bit code page, used wherever the control speaks of "ANSI" text.
constexpr int32_t SystemCodePage = 1252;

// Code-page conversions. Unknown code pages and failed conversions fall back to the system's
// 8-bit code page.
std::u16string AnsiToWide(int32_t codePage, std::string_view text);
std::string WideToAnsi(int32_t codePage, std::u16string_view text);
// Bytes of the character that starts text; 0 at the end or at a zero byte.
int32_t CharByteLength(int32_t codePage, std::string_view text);
