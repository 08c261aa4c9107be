/*
 * Checks what an object can tell about its own class while it is held through a base reference:
 * its name, its ancestry and, through ClassInfo(), a copy of itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/Exceptions.h"

TEST(ObjectTest, ClassNamesAndAncestryAreVisibleAtRunTime) {
  EFOpenError e("x");
  const TObject& o = e;
  EXPECT_EQ(o.ClassName(), "EFOpenError");
  EXPECT_EQ(o.ClassParentName(), "EFileStreamError");
  EXPECT_TRUE(o.ClassNameIs("efopenerror"));
  // The class counts as its own ancestor, and names match in any letter case, so "tobject" is
  // found as well.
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

namespace {

// Has class information of its own without being an exception, for the refusal to copy below.
class TPlainObject : public TObject {
 public:
  CLASS_INFO(TPlainObject, TObject)
};

}  // namespace

// Reached through the base only, as the exception reporter holds an object: an exception comes
// back whole, its own fields and its class; any other object is never copied.
TEST(ObjectTest, TheClassInfoCopiesExceptionsWholeAndNothingElse) {
  EInOutError error("disk gone", 5);
  error.SetHelpContext(7);
  const TObject& object = error;
  std::unique_ptr<TObject> copy(object.ClassInfo()->CopyInstance(object));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy.get(), &object);
  EXPECT_EQ(copy->ClassName(), "EInOutError");
  const auto& copied = dynamic_cast<const EInOutError&>(*copy);
  EXPECT_EQ(copied.Message(), "disk gone");
  EXPECT_EQ(copied.ErrorCode, 5);
  EXPECT_EQ(copied.HelpContext(), 7);

  TObject plain;
  // A refusal comes in two forms: TObject has no CopyInstance at all, TPlainObject has one that
  // returns null. A caller has to check the pointer before the call and the result after it.
  EXPECT_EQ(plain.ClassInfo()->CopyInstance, nullptr);
  TPlainObject derived;
  EXPECT_EQ(derived.ClassInfo()->CopyInstance(derived), nullptr);
}
