#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"

TEST(ObjectTest, ClassNamesAndAncestryAreVisibleAtRunTime) {
  EFOpenError e("x");
  const TObject& o = e;
  EXPECT_EQ(o.ClassName(), "EFOpenError");
  EXPECT_EQ(o.ClassParentName(), "EFileStreamError");
  EXPECT_TRUE(o.ClassNameIs("efopenerror"));
  for (const char* ancestor : {"EFOpenError", "EStreamError", "Exception", "TObject", "tobject"})
    EXPECT_TRUE(o.InheritsFrom(ancestor)) << ancestor;
  EXPECT_FALSE(o.InheritsFrom("EReadError"));
}

TEST(ObjectTest, ExceptionsCarryTheirMessageAndCatchByBase) {
  try {
    throw EConvertError("'x' is not a valid integer value");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    EXPECT_EQ(e.ClassName(), "EConvertError");
  }
}
