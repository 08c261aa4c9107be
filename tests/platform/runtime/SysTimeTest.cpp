#include <gtest/gtest.h>

#include <type_traits>

#include "platform/runtime/SysTime.h"

// Callers compute elapsed times as "GetTickCount() - earlier"; that only works across the wrap
// when the count is an unsigned 32-bit number.
static_assert(std::is_same_v<decltype(GetTickCount()), uint32_t>);

TEST(SysTimeTest, TickDifferencesSurviveTheWrap) {
  struct Case {
    uint64_t start, elapsed;
  } cases[] = {
      {0xFFFFFFFDull, 10},             // wraps to 7
      {0xFFFFFFFFull, 1},              // exactly onto 0
      {0x1FFFFFFF0ull, 0x20},          // the second wrap
      {0xFFFFFF00ull, 0x7FFFFFFFull},  // half the range
      {1000, 6},                       // no wrap at all
  };
  for (const Case& c : cases) {
    uint32_t before = TickCountFromMilliseconds(c.start);
    uint32_t after = TickCountFromMilliseconds(c.start + c.elapsed);
    EXPECT_EQ(static_cast<uint32_t>(after - before), c.elapsed) << std::hex << c.start;
  }
  EXPECT_EQ(TickCountFromMilliseconds(0xFFFFFFFDull + 10), 7u);
  EXPECT_EQ(TickCountFromMilliseconds(0x100000000ull), 0u);
}

TEST(SysTimeTest, TickCountFollowsSleep) {
  uint64_t start = GetTickCount64();
  uint32_t start32 = GetTickCount();
  Sleep(30);
  uint64_t elapsed = GetTickCount64() - start;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
  EXPECT_GE(static_cast<uint32_t>(GetTickCount() - start32), 30u);
  // The short count is the low half of the long one.
  uint64_t before = GetTickCount64();
  uint32_t shortCount = GetTickCount();
  uint64_t after = GetTickCount64();
  EXPECT_LE(static_cast<uint32_t>(shortCount - static_cast<uint32_t>(before)), after - before);
}

TEST(SysTimeTest, RandomFollowsTheLinearCongruentialSequence) {
  // seed := seed * 134775813 + 1 (mod 2^32); Random(n) := seed * n div 2^32.
  // From seed 0 the generator gives 1, 134775814, 3698175007, 870078620, 1172187917.
  RandSeed = 0;
  const int32_t expected[] = {0, 3, 86, 20, 27};
  for (int32_t value : expected) EXPECT_EQ(Random(100), value);
  EXPECT_EQ(static_cast<uint32_t>(RandSeed), 1172187917u);

  RandSeed = 0;
  EXPECT_DOUBLE_EQ(Random(), 1.0 / 4294967296.0);
  EXPECT_DOUBLE_EQ(Random(), 134775814.0 / 4294967296.0);
}

TEST(SysTimeTest, RandomStaysInRange) {
  RandSeed = -123456789;
  for (int i = 0; i < 1000; ++i) {
    int32_t value = Random(7);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 7);
    double f = Random();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
  }
  for (int32_t range : {0, -5}) EXPECT_EQ(Random(range), 0);
  RandSeed = 0;
  Randomize();
  int32_t first = RandSeed;
  Sleep(2);
  Randomize();
  EXPECT_NE(RandSeed, first);
}
