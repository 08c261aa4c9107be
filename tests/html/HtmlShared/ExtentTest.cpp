#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "html/HtmlShared.h"

namespace {

constexpr int32_t E = 134217728;  // the page extent, 2^27
constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();

// Sums and differences of page lengths read within [-E, E]; the terms of one sum add exactly
// before it is held, so a sum that passes the extent on its way and comes back is the plain sum.
TEST(ExtentTest, SumsAndDifferencesOfLengthsHoldTheExtent) {
  struct TCase {
    const char* Sum;
    std::function<int32_t()> Read;
    int32_t Expected;
  } const cases[] = {
      {"1000 + 250 - 50", [] { return TPageLength(1000) + 250 - 50; }, 1200},
      {"(E - 1) + 1", [] { return TPageLength(E - 1) + 1; }, E},
      {"E + 1", [] { return TPageLength(E) + 1; }, E},
      {"-E - 1", [] { return TPageLength(-E) - 1; }, -E},
      {"3 x INT32_MAX", [] { return TPageLength(kMost) + kMost + kMost; }, E},
      {"INT32_MIN - INT32_MAX", [] { return TPageLength(kLeast) - kMost; }, -E},
      {"0 - INT32_MIN", [] { return TPageLength(0) - kLeast; }, E},
      {"INT32_MAX - INT32_MAX + 5", [] { return TPageLength(kMost) - kMost + 5; }, 5},
      {"(E - 10) + 100 - (E - 10)", [] { return TPageLength(E - 10) + 100 - (E - 10); }, 100},
      {"y + height - y past the extent", [] { return TPageLength(E) + E - E; }, E},
      {"(E - 3) + (2 + 2)", [] { return TPageLength(E - 3) + (TPageLength(2) + 2); }, E},
      {"(E - 3) - (2 - 6)", [] { return TPageLength(E - 3) - (TPageLength(2) - 6); }, E},
      {"10 - E", [] { return 10 - TPageLength(E); }, 10 - E},
      {"-5 - E", [] { return -5 - TPageLength(E); }, -E},
      {"-5 + (E + E)", [] { return -5 + (TPageLength(E) + E); }, E},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Read(), c.Expected) << c.Sum;
}

// A sum kept and added to itself without end reads the extent on its side, never a wrapped value.
TEST(ExtentTest, ASumDoubledWithoutEndStaysAtTheExtent) {
  for (const int32_t start : {kMost, kLeast, 1}) {
    TPageLength sum = start;
    for (int i = 0; i < 100; ++i) sum = sum + sum;
    EXPECT_EQ(int32_t{sum}, start > 0 ? E : -E) << "from " << start;
  }
}

// The sum of a list is held once: the same lists as above, and a long list of the largest lengths.
TEST(ExtentTest, AListOfLengthsSumsWithinTheExtent) {
  struct TCase {
    std::vector<int32_t> Lengths;
    int32_t Expected;
  } const cases[] = {
      {{}, 0},
      {{1, 2, 3}, 6},
      {{E, 1}, E},
      {{E - 10, 100, -(E - 10)}, 100},
      {{kLeast, kLeast}, -E},
      {std::vector<int32_t>(1 << 16, kMost), E},
  };
  for (const TCase& c : cases) EXPECT_EQ(Sum(c.Lengths), c.Expected) << c.Lengths.size() << " lengths";
}

// A stored length takes a 32-bit value as it is and nothing wider without a cap; what it adds up
// to is a length again, not a built-in sum that could wrap.
static_assert(std::is_convertible_v<int32_t, TLength> && std::is_convertible_v<TLength, int32_t>);
static_assert(!std::is_constructible_v<TLength, int64_t> && !std::is_constructible_v<TLength, uint64_t>);
static_assert(!std::is_constructible_v<TLength, uint32_t> && !std::is_constructible_v<TLength, double>);
static_assert(std::is_same_v<decltype(TLength() + 1), TLength> && std::is_same_v<decltype(1 - TLength()), TLength>);
static_assert(std::is_same_v<decltype(2 * TLength()), TLength> && std::is_same_v<decltype(-TLength()), TLength>);
static_assert(std::is_same_v<decltype(TPageLength(0) + TLength()), TPageLength>);
static_assert(TLength(E) + 1 == E, "a length adds in constant expressions");
// A wider or unsigned integer, or a double, is not cut to 32 bits to take part in a length's sum
// or multiple: the sum does not compile, and the multiple is the built-in one, a double or a
// wider integer that cannot be stored as a length without a cap.
template <typename A, typename B>
concept Adds = requires(A a, B b) {
  a + b;
};
template <typename A, typename B>
concept Subtracts = requires(A a, B b) {
  a - b;
};
static_assert(!Adds<TLength, int64_t> && !Adds<uint64_t, TLength> && !Adds<TLength, double>);
static_assert(!Subtracts<uint32_t, TLength> && !Subtracts<TLength, int64_t>);
static_assert(Adds<TLength, int16_t> && std::is_same_v<decltype(int16_t{1} * TLength()), TLength>);
static_assert(std::is_same_v<decltype(0.5 * TLength()), double>);
static_assert(!std::is_assignable_v<TLength&, decltype(TLength() * int64_t{2})>);

// Each operation on stored lengths is held within [-E, E] as it is made, so a length that passes
// the extent on the way stays at it (unlike one TPageLength sum). A marker past the extent reads
// back as given until it takes part in a sum.
TEST(ExtentTest, StoredLengthsHoldTheExtentAtEachOperation) {
  struct TCase {
    const char* Sum;
    std::function<TLength()> Read;
    int32_t Expected;
  } const cases[] = {
      {"1000 + 250 - 50", [] { return TLength(1000) + 250 - 50; }, 1200},
      {"(E - 1) + 1", [] { return TLength(E - 1) + 1; }, E},
      {"E + 1", [] { return TLength(E) + 1; }, E},
      {"-E - 1", [] { return TLength(-E) - 1; }, -E},
      {"INT32_MAX + INT32_MAX", [] { return TLength(kMost) + kMost; }, E},
      {"INT32_MIN - INT32_MAX", [] { return TLength(kLeast) - kMost; }, -E},
      {"0 - INT32_MIN", [] { return 0 - TLength(kLeast); }, E},
      {"-INT32_MIN", [] { return -TLength(kLeast); }, E},
      {"-E", [] { return -TLength(E); }, -E},
      {"E + E - E", [] { return TLength(E) + E - E; }, 0},
      {"(E - 10) + 100 - (E - 10)", [] { return TLength(E - 10) + 100 - (E - 10); }, 10},
      {"(E / 2) x 2", [] { return TLength(E / 2) * 2; }, E},
      {"(E / 2 + 1) x 2", [] { return TLength(E / 2 + 1) * 2; }, E},
      {"3 x -2", [] { return TLength(3) * -2; }, -6},
      {"-3 x E", [] { return -3 * TLength(E); }, -E},
      {"INT32_MAX x INT32_MAX", [] { return TLength(kMost) * kMost; }, E},
      {"999999999 as given", [] { return TLength(999999999); }, 999999999},
      {"999999999 - 0", [] { return TLength(999999999) - 0; }, E},
      {"(E - 5) += 10", [] { return TLength(E - 5) += 10; }, E},
      {"E -= 3E", [] { return TLength(E) -= 3 * E; }, -E},
      {"7 += 8, -= 20", [] { return (TLength(7) += 8) -= 20; }, -5},
      {"E + E - E in one held sum", [] { return TLength(TPageLength(E) + TLength(E) - TLength(E)); }, E},
      {"++(E - 1), twice", [] { return ++ ++TLength(E - 1); }, E},
      {"--(-E)", [] { return --TLength(-E); }, -E},
  };
  for (const TCase& c : cases) EXPECT_EQ(int32_t{c.Read()}, c.Expected) << c.Sum;
}

// A share of a length worked out in doubles keeps its fraction: 0.5 x 3 is 1.5, not 0 x 3.
TEST(ExtentTest, ALengthScaledByADoubleIsADouble) {
  struct TCase {
    double Factor;
    int32_t Length;
    double Expected;
  } const cases[] = {
      {0.5, 3, 1.5},
      {2.5, 4, 10.0},
      {-0.25, 8, -2.0},
      {0.5, E, E / 2.0},
  };
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(c.Factor * TLength(c.Length), c.Expected) << c.Factor << " x " << c.Length;
}

// A list of stored lengths sums as one held sum, so the terms may pass the extent on the way and
// come back, and a long list of the largest lengths stops at the extent.
TEST(ExtentTest, AListOfStoredLengthsSumsToALength) {
  struct TCase {
    std::vector<TLength> Lengths;
    int32_t Expected;
  } const cases[] = {
      {{}, 0},
      {{1, 2, 3}, 6},
      {{E, 1}, E},
      {{E, E, -E}, E},
      {{E - 10, 100, -(E - 10)}, 100},
      {{kLeast, kLeast}, -E},
      {std::vector<TLength>(1 << 16, kMost), E},
  };
  for (const TCase& c : cases) {
    const TLength sum = Sum(c.Lengths);
    EXPECT_EQ(int32_t{sum}, c.Expected) << c.Lengths.size() << " lengths";
  }
}

}  // namespace
