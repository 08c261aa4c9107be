/*
 * Swaps in a handler that records reports, then checks that only a broken invariant reaches it,
 * with its file, line and condition text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Invariant.h"

namespace {

std::string Seen;

void Record(const char* file, int line, const char* condition) {
  Seen = std::string(file).substr(std::string(file).rfind('/') + 1) + ":" + std::to_string(line) + " " + condition;
}

// The check must stay exactly three lines below this one, or the expected report names the wrong
// line.
constexpr int kCheckLine = __LINE__ + 3;

int ValueOrZero(const int* values, int count, int index) {
  if (!TV_INVARIANT(index >= 0 && index < count)) return 0;
  return values[index];
}

}  // namespace

TEST(InvariantTest, AHeldConditionReportsNothingAndABrokenOneNamesItsPlace) {
  Seen.clear();
  const TInvariantHandler previous = SetInvariantHandler(&Record);
  const int values[] = {7, 8};
  EXPECT_EQ(ValueOrZero(values, 2, 1), 8);
  EXPECT_EQ(Seen, "");
  EXPECT_EQ(ValueOrZero(values, 2, 2), 0);
  EXPECT_EQ(Seen, "InvariantTest.cpp:" + std::to_string(kCheckLine) + " index >= 0 && index < count");
  // Setting returns the handler being replaced, so this restores the earlier one too.
  EXPECT_EQ(SetInvariantHandler(previous), &Record);
}
