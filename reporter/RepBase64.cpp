#include "reporter/RepBase64.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = 255;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

// Characters outside the alphabet decode to wrong bits, never to an error or an overflow.
uint32_t SextetAt(const char* text, size_t i) { return kDecode[static_cast<uint8_t>(text[i])] & 63; }

}  // namespace

size_t Base64EncodedSize(size_t n) { return 4 * ((n + 2) / 3); }

size_t Base64DecodedSize(const char* text, size_t length) {
  if (length == 0 || length % 4 != 0) return 0;
  size_t size = 3 * length / 4;
  if (text[length - 2] == '=') return size - 2;
  if (text[length - 1] == '=') return size - 1;
  return size;
}

void EncodeBase64Into(const uint8_t* source, char* dest, size_t n) {
  for (size_t i = 0; i < n; i += 3, dest += 4) {
    const size_t left = n - i;
    const uint32_t b0 = source[i], b1 = left > 1 ? source[i + 1] : 0, b2 = left > 2 ? source[i + 2] : 0;
    dest[0] = kAlphabet[b0 >> 2];
    dest[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    dest[2] = left > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    dest[3] = left > 2 ? kAlphabet[b2 & 63] : '=';
  }
}

size_t DecodeBase64Into(const char* text, uint8_t* dest, size_t length) {
  size_t out = 0;
  for (size_t i = 0; i + 4 <= length; i += 4) {
    const uint32_t group =
        SextetAt(text, i) << 18 | SextetAt(text, i + 1) << 12 | SextetAt(text, i + 2) << 6 | SextetAt(text, i + 3);
    size_t count = 3;
    if (i + 8 > length) {  // only the last group honours padding
      if (text[i + 2] == '=')
        count = 1;
      else if (text[i + 3] == '=')
        count = 2;
    }
    for (size_t k = 0; k < count; ++k) dest[out++] = static_cast<uint8_t>(group >> (16 - 8 * k));
  }
  return out;
}

std::string Base64EncodeData(const void* buffer, size_t size) {
  std::string text(Base64EncodedSize(size), '\0');
  EncodeBase64Into(static_cast<const uint8_t*>(buffer), text.data(), size);
  return text;
}

std::string Base64EncodeString(std::string_view text) { return Base64EncodeData(text.data(), text.size()); }

std::string Base64DecodeString(std::string_view text) {
  std::string result(Base64DecodedSize(text.data(), text.size()), '.');
  // A text whose length is no multiple of 4 sizes the result 0 but still holds whole groups,
  // so the groups are decoded into room of their own and only the sized part is kept.
  std::string scratch(3 * (text.size() / 4), '.');
  const size_t written = DecodeBase64Into(text.data(), reinterpret_cast<uint8_t*>(scratch.data()), text.size());
  result.assign(scratch, 0, std::min(written, result.size()));
  return result;
}
