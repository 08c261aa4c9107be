// The skins' source files read as they are, without the skin engine: a pixel of a BMP picture
// and a value of a skin's INI text, for tests whose expected pixels come from the skin's data.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// 0xRRGGBB of a pixel of an uncompressed bottom-up BMP file of 1, 4, 8 or 24 bits a pixel.
inline uint32_t BmpPixel(const std::string& path, int x, int y) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  };
  const uint32_t offset = u32(10), header = u32(14);
  const auto width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
  const int bits = b[28] | b[29] << 8;
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t row = offset + stride * static_cast<size_t>(height - 1 - y);
  auto rgb = [](const uint8_t* p) { return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]; };
  if (bits == 24) return rgb(&b[row + static_cast<size_t>(x) * 3]);
  const size_t bit = static_cast<size_t>(x) * bits;
  const int index = (b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
  return rgb(&b[14 + header + static_cast<size_t>(index) * 4]);
}

// The text of `key` in section `section` of an INI text; empty when absent.
inline std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inside = line == "[" + section + "]";
    if (inside && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

// The left and top of the rectangle `key` of section `section` of an INI text; -1, -1 when absent.
inline std::pair<int, int> IniRectOrigin(const std::string& path, const std::string& section, const std::string& key) {
  const std::string v = IniValue(path, section, key);
  if (v.empty()) return {-1, -1};
  return {std::stoi(v), std::stoi(v.substr(v.find(',') + 1))};
}
