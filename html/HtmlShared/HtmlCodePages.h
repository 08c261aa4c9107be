// Code pages of the HTML control: the system's page, page bytes to UTF-16 text and back (through
// the runtime's code pages, which also name CP_ACP and CP_UTF8), and how many bytes a page's
// character takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/CodePages.h"

// The system's 8-bit code page, used wherever the control speaks of "ANSI" text.
constexpr int32_t SystemCodePage = 1252;

// Code-page conversions. Unknown code pages and failed conversions fall back to the system's
// 8-bit code page.
std::u16string AnsiToWide(int32_t codePage, std::string_view text);
std::string WideToAnsi(int32_t codePage, std::u16string_view text);
// Bytes of the character that starts text; 0 at the end or at a zero byte.
int32_t CharByteLength(int32_t codePage, std::string_view text);
// The byte table that converts text of the code page, nullptr when it takes the converter. A
// page the system cannot convert is read in the system's page, as AnsiToWide does; without even
// that, nothing comes out.
const std::u16string* ByteTableOf(int32_t codePage);
