// The rich text of the detailed dialog's General, Assembler and CPU pages, and its loading into
// a rich-edit control.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user/UserTypes.h"

// The pages' rich text: the font's face, charset and size, and for the CPU page the pixel
// width of the titles' first column (37 characters of the fixed font).
struct TRtfLook {
  int32_t Charset = 0;
  std::string FaceName = "Courier New";
  int32_t FontSize = 8;
  int32_t TitleColumnWidth = 0;
};
// "\" "{" "}" escaped, CRLF ends as "\par" CRLF.
std::string RtfEscape(const std::string& text);
std::string GeneralTabRtf(const std::string& text, const TRtfLook& look);
std::string AssemblerTabRtf(const std::string& text, const TRtfLook& look);
std::string CpuTabRtf(const std::string& text, const TRtfLook& look);
void RichEditSetRtf(HWND control, const std::string& rtf);
// A colour with the top bit set is a system colour (0x80000000 + its index), as the class
// library writes them.
void RichEditSetBackground(HWND control, COLORREF colour);
