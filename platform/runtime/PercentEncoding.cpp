/*
 * Copies kept bytes and spells out the rest: a refused 0x2F becomes "%2F", its high four bits
 * picking the first digit.
 */
#include "platform/runtime/PercentEncoding.h"

std::string PercentEncode(const std::string& text, const std::function<bool(unsigned char)>& keep) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (keep(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
