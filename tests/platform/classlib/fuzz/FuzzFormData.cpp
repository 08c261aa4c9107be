// Parses any text as form data; what parses is written out and must parse again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/classlib/Filer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFormObject root;
  try {
    root = ParseFormData(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const EReadError&) {
    return 0;
  }
  const std::string text = FormatFormData(root);
  if (FormatFormData(ParseFormData(text)) != text) std::abort();
  return 0;
}
