// The layout half of text output, apart from any device: decoding, advances with extra spacing
// and justification, tab expansion, prefix marks, line breaking and ellipses for DrawText.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Fonts.h"

// DrawText formats.
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
               DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100,
               DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000,
               DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
               DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000,
               DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000;

// Characters decoded from UTF-8 or UTF-16, with how many source units each took.
struct TTextUnits {
  std::vector<char32_t> Chars;
  std::vector<int32_t> Units;
};
TTextUnits DecodeText(const char* text, int32_t count);      // count < 0: up to the NUL
TTextUnits DecodeText(const char16_t* text, int32_t count);  // likewise
// The same into buffers of the caller, each of count entries (count >= 0), which is as many as
// the text can hold; the number of characters.
size_t DecodeTextInto(const char* text, int32_t count, char32_t* chars, int32_t* units);
size_t DecodeTextInto(const char16_t* text, int32_t count, char32_t* chars, int32_t* units);
std::string EncodeUtf8(std::span<const char32_t> chars);

// What measuring needs of a device context besides the font.
struct TTextSpacing {
  int32_t Extra = 0;       // SetTextCharacterExtra
  int32_t BreakExtra = 0;  // SetTextJustification
  int32_t BreakCount = 0;
};

// Text is measured in 32-bit coordinates. So that no sum over one run's advances can overflow,
// whatever its length or spacing, a run reaches no further than kMaxTextExtent either way from
// its start: an advance that would take it further is cut at the bound. No device is that wide.
constexpr int64_t kMaxTextExtent = int64_t{1} << 27;
class TTextReach {
 public:
  // The advance that moves the run on by wanted, cut where it would pass the bound.
  int32_t Advance(int64_t wanted);
  int64_t At() const { return FAt; }

 private:
  int64_t FAt = 0;
};

// The advance of every character: the font's width plus the extra spacing, plus the share of
// the justification that falls on each break character (the first breakExtra mod breakCount
// breaks take one pixel more); the run bounded as TTextReach says.
std::vector<int32_t> TextAdvances(const TFontFace& face, std::span<const char32_t> chars, const TTextSpacing& spacing);
// The same into out, which holds as many entries as chars.
void TextAdvances(const TFontFace& face, std::span<const char32_t> chars, const TTextSpacing& spacing,
                  std::span<int32_t> out);

// One line laid out by DrawText.
struct TTextLine {
  std::vector<char32_t> Chars;
  std::vector<int32_t> Advances;  // tabs already expanded
  int32_t PrefixIndex = -1;       // the character under the '&' mark, or -1
  int32_t Width = 0;
};

struct TDrawTextLayout {
  std::vector<TTextLine> Lines;
  int32_t LineHeight = 0;
  int32_t Width = 0;  // of the widest line
};

// Lays text out for DrawText within a width: prefix marks, line breaks, word wrapping, tabs
// (tabWidth pixels apart) and ellipses, as the format flags ask.
TDrawTextLayout LayoutDrawText(const TFontFace& face, const TTextSpacing& spacing, std::span<const char32_t> chars,
                               int32_t width, uint32_t format, int32_t tabWidth);
