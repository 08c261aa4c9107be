// Reads any bytes as a style sheet (linked or inside a page) and as a STYLE attribute, then
// runs the cascade for a few nested elements against the rules read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "html/CssParser.h"
#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "tests/html/FuzzWarmUp.h"
#include "tests/html/StartHtmlUnits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartHtmlUnits();
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte only chooses the settings and the rest is the text. Bit 0 means linked, bit 1
  // picks the web base, and bit 2 the file base only when bit 1 is clear: 5 gives a linked sheet
  // under /home/u/pages/.
  bool linked = data[0] & 1;
  std::string base = data[0] & 2 ? "http://h/css/" : data[0] & 4 ? "/home/u/pages/" : "";
  TStyleList styles(nullptr);
  styles.Initialize("Arial", "Courier New", 12, 0, 0xFF, 0x800080, 0xFF00, true, 0, 5, 10);
  size_t at = 0;
  char ch = ' ';
  // Past the end the reader keeps answering 0, however often it is asked.
  ParseStyleSheet(
      styles, ch, [&]() -> char { return at < text.size() ? text[at++] : 0; }, linked, base);

  TProperties inlineStyle;
  ParseInlineStyle(text, inlineStyle);
  // The stack is global, so it is emptied before use. The default set goes in first because the
  // first element needs a parent to inherit from.
  PropStack->Clear();
  auto* bottom = new TProperties;
  bottom->CopyDefaults(*styles.DefaultProperties());
  PropStack->Add(bottom);
  const char* const chain[][4] = {
      {"div", "a.b", "top", ""}, {"ul", "", "", ""}, {"li", "x", "", ""}, {"a", "b", "i", "link"}};
  for (const auto& e : chain) {
    auto* set = new TProperties;
    // Added before Inherit, so that Count() - 2 is the parent's set and not its own.
    PropStack->Add(set);
    set->Inherit(e[0], *PropStack->PropAt(PropStack->Count() - 2));
    set->Combine(styles, e[0], e[1], e[2], e[3], "", &inlineStyle);
    set->GetBoxValues();
    uint8_t clear;
    set->GetClear(clear);
    set->GetBackgroundPos(16, 8);
    set->GetLineHeight(16);
  }
  PropStack->Clear();
  return 0;
}
