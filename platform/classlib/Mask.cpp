/*
 * Turns the mask text into a list with one entry per position and tests typed characters against
 * it. SetEditMask builds the list and limits the text to its length; KeyPress walks it from the
 * caret and asks Accepts about the position it reaches.
 */
#include "platform/classlib/Mask.h"

#include <cctype>
#include <cstring>

void TCustomMaskEdit::SetEditMask(const std::string& mask) {
  FEditMask = mask;
  FPositions.clear();
  // Without a ';' the whole mask is taken. "00/00;1" gives five positions, the third being the
  // literal '/'.
  std::string format = mask.substr(0, mask.find(';'));
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '\\' && i + 1 < format.size())
      FPositions.push_back({0, format[++i]});
    else if (std::strchr("09#LlAaCc", c))
      FPositions.push_back({c, 0});
    else
      FPositions.push_back({0, c});
  }
  SetMaxLength(static_cast<int32_t>(FPositions.size()));
}

bool TCustomMaskEdit::Accepts(char kind, char c) {
  // The character tests are undefined for negative values, hence the unsigned copy. Bytes from
  // 0x80 up count as letters.
  auto u = static_cast<unsigned char>(c);
  bool blank = c == ' ';
  switch (kind) {
    case '0':
      return std::isdigit(u);
    case '9':
      return std::isdigit(u) || blank;
    case '#':
      return std::isdigit(u) || blank || c == '+' || c == '-';
    case 'L':
      return std::isalpha(u) || u >= 0x80;
    case 'l':
      return std::isalpha(u) || u >= 0x80 || blank;
    case 'A':
      return std::isalnum(u) || u >= 0x80;
    case 'a':
      return std::isalnum(u) || u >= 0x80 || blank;
    default:  // C and c
      return true;
  }
}

// A typed character goes to the next position that takes it: literals on the way are typed
// for the user, and a character the position refuses is refused with a beep.
void TCustomMaskEdit::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || static_cast<unsigned char>(key) < 32) return;
  auto pos = static_cast<size_t>(SelStart());
  std::string literals;
  // With the mask "00/00" and the caret at 2, typing 3 collects "/" and stops at position 3, which
  // takes the digit. Typing '/' itself stops at once and is accepted as that literal.
  while (pos < FPositions.size() && FPositions[pos].Kind == 0 && FPositions[pos].Literal != key)
    literals += FPositions[pos++].Literal;
  bool fits = pos < FPositions.size() &&
              (FPositions[pos].Kind == 0 ? FPositions[pos].Literal == key : Accepts(FPositions[pos].Kind, key));
  if (!fits) {
    key = 0;
    MessageBeep(0);
    return;
  }
  if (!literals.empty()) SetSelText(literals);
}

const TPropertyTable& TCustomMaskEdit::StaticProperties() {
  using C = TCustomMaskEdit;
  static const TPropertyTable table =
      TPropertyTable(&TCustomEdit::StaticProperties()).String<C>("EditMask", &C::EditMask, &C::SetEditMask);
  return table;
}

void RegisterMaskClasses() { RegisterClasses<TMaskEdit>(); }
