// The page extent: how far any length of a laid-out page may reach. Lengths a page gives
// (pictures, controls, margins, paddings, spacings) are capped to it where they are read, and
// what would reach past it is laid out up to it. The model stores its lengths as TLength, whose
// every sum, difference and multiple is held within the extent as it is made, so a plain + between
// stored lengths is safe wherever it is written; a TPageLength sum is held once, where it is read,
// for the few sums whose terms may pass the extent on the way and come back. Neither converts
// back from a 64-bit value by itself: that way in is CapExtent, written out where it is needed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>
#include <vector>

#include "platform/gdi/TextLayout.h"

// The extent is the one text is measured within, so no run of a page's text reaches past it:
// 2^27 pixels, some 35 metres of screen, far past any real page.
constexpr int32_t kMaxPageExtent = static_cast<int32_t>(kMaxTextExtent);
static_assert(int64_t{kMaxPageExtent} == kMaxTextExtent, "the page extent is the text extent");
// Values read out of lengths into plain int32_t (parameters, a control's width) may still be
// added a few at a time: 15 capped lengths add up within 32 bits.
static_assert(15 * int64_t{kMaxPageExtent} <= std::numeric_limits<int32_t>::max());

// The length held within the extent on either side of zero.
constexpr int32_t CapExtent(int64_t length) {
  return static_cast<int32_t>(std::clamp<int64_t>(length, -kMaxPageExtent, kMaxPageExtent));
}

// A page length that adds and subtracts within the extent: read as an int32_t, a sum of such
// lengths (a + b - c ...) is held within it. The terms of one sum add exactly and the sum is held
// once, where it is read, so their order does not matter: y + height - y is height even where
// y + height would pass the extent. Each term may be any 32-bit value.
class TPageLength {
 public:
  constexpr TPageLength(int32_t length) : FSum(length) {}
  constexpr operator int32_t() const { return CapExtent(FSum); }

  friend constexpr TPageLength operator+(TPageLength a, TPageLength b) { return Held(a.FSum + b.FSum); }
  friend constexpr TPageLength operator-(TPageLength a, TPageLength b) { return Held(a.FSum - b.FSum); }
  // With a plain length on either side, so that the sum is the length's and not the built-in one.
  friend constexpr TPageLength operator+(TPageLength a, int32_t b) { return a + TPageLength(b); }
  friend constexpr TPageLength operator+(int32_t a, TPageLength b) { return TPageLength(a) + b; }
  friend constexpr TPageLength operator-(TPageLength a, int32_t b) { return a - TPageLength(b); }
  friend constexpr TPageLength operator-(int32_t a, TPageLength b) { return TPageLength(a) - b; }

 private:
  // A sum in the making is held far wider than the extent (so two never overflow when added),
  // and far past what any sum of 32-bit lengths written out reaches.
  static constexpr int64_t kMaxSum = int64_t{1} << 61;
  static constexpr TPageLength Held(int64_t sum) {
    TPageLength length(0);
    length.FSum = std::clamp(sum, -kMaxSum, kMaxSum);
    return length;
  }

  int64_t FSum;
};

// A plain value a length adds to, takes from or is multiplied by: an integer of 32 bits that
// stores as it is. A wider or unsigned 32-bit integer, or a double, takes the built-in operator
// instead, whose result has no way back into a length but a written cap, and a double stays a
// double rather than being cut to an integer first.
template <typename T>
concept PlainLength = std::is_integral_v<T> &&(sizeof(T) < sizeof(int32_t) || std::is_same_v<T, int32_t>);

// A length as the page's model stores it (tops, bottoms, heights, widths). It holds the 32-bit
// value it is given, markers such as NotLaidOutY included, and reads back as that value. Every
// sum, difference, negation and multiple it takes part in is held within the extent at once, so
// a plain + or - between lengths never overflows, in whatever order it is written. A wider value
// has no implicit way in: it is capped first (CapExtent), or summed as a TPageLength.
class TLength {
 public:
  constexpr TLength() = default;
  constexpr TLength(int32_t length) : FValue(length) {}
  constexpr TLength(TPageLength sum) : FValue(sum) {}
  TLength(int64_t) = delete;
  TLength(uint32_t) = delete;
  TLength(uint64_t) = delete;
  constexpr operator int32_t() const { return FValue; }

  friend constexpr TLength operator+(TLength a, TLength b) { return Held(int64_t{a.FValue} + b.FValue); }
  friend constexpr TLength operator-(TLength a, TLength b) { return Held(int64_t{a.FValue} - b.FValue); }
  friend constexpr TLength operator-(TLength a) { return Held(-int64_t{a.FValue}); }
  // With a plain length on either side, so that the sum is the length's and not the built-in one.
  template <PlainLength N>
  friend constexpr TLength operator+(TLength a, N b) {
    return a + TLength(b);
  }
  template <PlainLength N>
  friend constexpr TLength operator+(N a, TLength b) {
    return TLength(a) + b;
  }
  template <PlainLength N>
  friend constexpr TLength operator-(TLength a, N b) {
    return a - TLength(b);
  }
  template <PlainLength N>
  friend constexpr TLength operator-(N a, TLength b) {
    return TLength(a) - b;
  }
  // Widths spread over columns, or doubled for two sides.
  template <PlainLength N>
  friend constexpr TLength operator*(TLength a, N n) {
    return Held(int64_t{a.FValue} * n);
  }
  template <PlainLength N>
  friend constexpr TLength operator*(N n, TLength a) {
    return a * n;
  }
  // Within a sum held once, a length is one more term.
  friend constexpr TPageLength operator+(TPageLength a, TLength b) { return a + b.FValue; }
  friend constexpr TPageLength operator+(TLength a, TPageLength b) { return a.FValue + b; }
  friend constexpr TPageLength operator-(TPageLength a, TLength b) { return a - b.FValue; }
  friend constexpr TPageLength operator-(TLength a, TPageLength b) { return a.FValue - b; }

  constexpr TLength& operator+=(TLength b) { return *this = *this + b; }
  constexpr TLength& operator-=(TLength b) { return *this = *this - b; }
  constexpr TLength& operator++() { return *this += 1; }
  constexpr TLength& operator--() { return *this -= 1; }

 private:
  static constexpr TLength Held(int64_t sum) { return TLength(CapExtent(sum)); }

  int32_t FValue = 0;
};

// The sum of a list of lengths, or of plain values that are not lengths but must not wrap when
// added (shares in tenths of a percent, one a column), held once within the extent (as one
// TPageLength sum).
template <typename T>
requires std::is_same_v<T, TLength> || std::is_same_v<T, int32_t> T Sum(const std::vector<T>& values) {
  return std::accumulate(values.begin(), values.end(), TPageLength(0));
}
