// The print dialogs: which page ranges and numbers of copies are accepted.
#include <gtest/gtest.h>

#include "platform/classlib/PrintDialogs.h"

namespace {

TEST(PrintDialogChecks, PageRangesMustLieWithinTheLimitsInOrder) {
  const std::string refused = "The pages must lie between 1 and 5, and the first may not come after the last.";
  struct Case {
    int from, to;
    bool accepted;
  } cases[] = {{1, 5, true},  {3, 3, true},  {2, 4, true},   {0, 3, false},
               {1, 6, false}, {4, 2, false}, {-1, 5, false}, {5, 5, true}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckPageRange(c.from, c.to, 1, 5), c.accepted ? "" : refused) << c.from << ".." << c.to;
}

TEST(PrintDialogChecks, CopiesRunFromOneTo999) {
  for (int copies : {1, 2, 999}) EXPECT_EQ(CheckCopies(copies), "") << copies;
  for (int copies : {0, -3, 1000}) EXPECT_EQ(CheckCopies(copies), "The number of copies must lie between 1 and 999.");
}

}  // namespace
