#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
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
  for (const TCase& c : cases) EXPECT_EQ(SumExtent(c.Lengths), c.Expected) << c.Lengths.size() << " lengths";
}

}  // namespace
