// Dialog templates in the extended binary layout that RT_DIALOG resources hold: a header (version
// 1, signature 0xFFFF, help id, extended style, style, item count, rectangle in dialog units,
// menu, class, title, and with DS_SETFONT the font's point size, weight, italic, character set
// and face), then the items, each starting on a 4-byte boundary (help id, extended style, style,
// rectangle, 32-bit id, class, text, extra bytes). Names and texts are zero-terminated UTF-16;
// a name may be an ordinal (0xFFFF and a number). Reading checks every length against the bytes
// it has and refuses anything else with EReadError; writing gives the bytes reading takes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A name or an ordinal; an ordinal has Ordinal set and Text empty.
struct TDialogName {
  std::string Text;
  uint16_t Ordinal = 0;
  bool IsOrdinal() const { return Ordinal != 0; }
};

struct TDialogItem {
  uint32_t HelpId = 0, ExStyle = 0, Style = 0;
  int16_t X = 0, Y = 0, Cx = 0, Cy = 0;
  uint32_t Id = 0;
  TDialogName ClassName;  // ordinals 0x80..0x85: button, edit, static, list box, scroll bar, combo box
  TDialogName Text;
  std::vector<uint8_t> Extra;
};

struct TDialogTemplate {
  uint32_t HelpId = 0, ExStyle = 0, Style = 0;
  int16_t X = 0, Y = 0, Cx = 0, Cy = 0;
  TDialogName Menu, ClassName;
  std::string Title;
  // Only with DS_SETFONT in Style.
  uint16_t PointSize = 0, Weight = 0;
  uint8_t Italic = 0, CharSet = 0;
  std::string FaceName;
  std::vector<TDialogItem> Items;
};

constexpr uint32_t DS_SETFONT = 0x40;

// Raises EReadError for bytes that are not a whole extended template.
TDialogTemplate ReadDialogTemplate(const void* bytes, size_t size);
std::vector<uint8_t> WriteDialogTemplate(const TDialogTemplate& dialog);
// The class name of a predefined ordinal ("BUTTON" for 0x80 ...), empty for others.
std::string DialogClassOfOrdinal(uint16_t ordinal);
