// Reads any bytes as a page: every symbol up to the end, with the attributes' classes, IDs and
// inline styles asked for, in one of three code pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "platform/runtime/CodePages.h"
#include "tests/html/StartHtmlUnits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    StartHtmlUnits();
    Reader().OnInclude = [](TObject*, const std::string& command, TStringList*, std::string& text) {
      if (command == "inc") text = "<b class=\"x y\">in&amp;</b>";
    };
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  PropStack->Clear();
  auto* base = new TProperties;
  PropStack->Add(base);
  const int32_t pages[] = {1252, CP_UTF8, 932};
  base->CodePage = pages[data[0] % 3];
  InitTokenizer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    NextChar();
    do {
      NextSymbol();
      Token->GetString();
      if (Reader().Sy != TextSy && Reader().Sy != EofSy) {
        Attributes->GetClass();
        Attributes->GetID();
        Attributes->GetStyle();
      }
    } while (Reader().Sy != EofSy);
  } catch (const EParseError&) {
  }
  return 0;
}
