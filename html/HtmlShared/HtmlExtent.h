// The page extent: how far any length of a laid-out page may reach. Lengths a page gives
// (pictures, controls, margins, paddings, spacings) are capped to it where they are read, and
// sums over many items (runs in a line, lines in a section, blocks in a cell, columns and rows of
// a table, the document's size) saturate at it. What would reach past it is laid out up to it.
// The extent leaves headroom in 32 bits, so a handful of capped lengths added at one place (an
// item's width and its two spaces, a row and the spacing under it) never overflow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <vector>

// 2^27 pixels: some 35 metres of screen, far past any real page, and 15 capped lengths still
// add up within 32 bits.
constexpr int32_t kMaxPageExtent = int32_t{1} << 27;

// The length held within the extent on either side of zero.
constexpr int32_t CapExtent(int64_t length) {
  return static_cast<int32_t>(std::clamp<int64_t>(length, -kMaxPageExtent, kMaxPageExtent));
}

// The sum of lengths, held within the extent; each length may be any 32-bit value.
constexpr int32_t AddExtent(std::initializer_list<int64_t> lengths) {
  int64_t sum = 0;
  for (int64_t length : lengths) sum += length;
  return CapExtent(sum);
}
constexpr int32_t AddExtent(int64_t a, int64_t b) { return CapExtent(a + b); }

// The sum of a list of lengths, held within the extent.
inline int32_t SumExtent(const std::vector<int32_t>& lengths) {
  return CapExtent(std::accumulate(lengths.begin(), lengths.end(), int64_t{0}));
}
