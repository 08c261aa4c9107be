/*
 * Encodes text as Base64 by cutting it into groups of three bytes and turning each into four
 * characters.
 */
#include "updater/NuBase64.h"

#include <algorithm>

std::string NuEncodeBase64Group(const uint8_t bytes[3], int count) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t group = static_cast<uint32_t>(bytes[0]) << 16;
  if (count > 1) group |= static_cast<uint32_t>(bytes[1]) << 8;
  if (count > 2) group |= bytes[2];
  std::string out(4, '=');
  // A group of n bytes fills n + 1 characters and leaves the rest as "=": the single byte "M"
  // (0x4D) gives the indexes 19 and 16, hence "TQ==".
  for (int i = 0; i <= count; ++i) out[static_cast<size_t>(i)] = alphabet[(group >> (18 - 6 * i)) & 0x3F];
  return out;
}

std::string NuEncodeBase64(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    uint8_t group[3] = {0, 0, 0};
    int count = static_cast<int>(std::min<size_t>(3, text.size() - i));
    for (int k = 0; k < count; ++k) group[k] = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
    out += NuEncodeBase64Group(group, count);
  }
  return out;
}
