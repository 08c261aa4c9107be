// Pages of a tracker come from the network: the form scanner must read any text without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepWebTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string html(reinterpret_cast<const char*>(data), size);
  std::string value;
  for (const char* name : {"summary", "bug_id", "status", "x"}) {
    HtmlInputValue(html, name, value);
    HtmlTextAreaValue(html, name, value);
    HtmlTextAreaFormValue(html, name, value);
    HtmlSelectValue(html, name, value);
    HtmlSelectValueByText(html, name, "major", value);
  }
  HtmlTextAfterMarker(html, "id=", 1, value);
  std::string text = html;
  DecodeNumericEntities(text);
  return 0;
}
