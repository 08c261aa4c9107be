/*
 * Checks the functions that work from run-time type information: seeing a thrown value as a
 * TObject or std::exception, given only its address and type, naming a type and its bases, and
 * telling whether raw memory holds an object of a given hierarchy. The local types supply the
 * awkward shapes, such as an object part at an offset and a type without a virtual table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TypeInfo.h"

namespace {

// A class of the program that holds the class library's object behind another base, so that
// the object part does not start where the value does.
struct TLeading {
  virtual ~TLeading() = default;
  int64_t Payload[3] = {1, 2, 3};
};
// The order of the bases matters: with TLeading first, the EConvertError part lies at a nonzero
// offset.
class TBehind : public TLeading, public EConvertError {
 public:
  TBehind() : EConvertError("behind") {}
};

struct TPlainValue {
  int X = 1;
};

TEST(TypeInfo, ThrownValuesAreSeenAsWhatTheirTypesMake) {
  TBehind behind;
  EConvertError direct("direct");
  std::out_of_range range("range");
  int number = 5;
  EXPECT_EQ(ThrownAsTObject(&behind, &typeid(TBehind)), static_cast<TObject*>(&behind));
  // Compared as raw addresses, to prove that the pointer was really adjusted; otherwise returning
  // it unchanged could pass.
  EXPECT_NE(static_cast<void*>(ThrownAsTObject(&behind, &typeid(TBehind))), static_cast<void*>(&behind));
  EXPECT_EQ(ThrownAsTObject(&direct, &typeid(EConvertError)), static_cast<TObject*>(&direct));
  EXPECT_EQ(ThrownAsTObject(&range, &typeid(std::out_of_range)), nullptr);
  EXPECT_EQ(ThrownAsTObject(&number, &typeid(int)), nullptr);
  EXPECT_EQ(ThrownAsTObject(nullptr, &typeid(EConvertError)), nullptr);
  EXPECT_EQ(ThrownAsStdException(&range, &typeid(std::out_of_range)), &range);
  EXPECT_STREQ(ThrownAsStdException(&behind, &typeid(TBehind))->what(), "behind");
  EXPECT_EQ(ThrownAsStdException(&number, &typeid(int)), nullptr);
}

TEST(TypeInfo, TypesAreNamedWithTheirBases) {
  EXPECT_EQ(DemangledTypeName(typeid(std::out_of_range)), "std::out_of_range");
  EXPECT_EQ(DemangledTypeName(typeid(int)), "int");
  // The type itself is left out and the nearest base comes first.
  EXPECT_EQ(BaseTypeNames(typeid(std::out_of_range)), (std::vector<std::string>{"std::logic_error", "std::exception"}));
  EXPECT_EQ(BaseTypeNames(typeid(TBehind)),
            (std::vector<std::string>{"(anonymous namespace)::TLeading", "EConvertError", "Exception", "TObject",
                                      "std::exception"}));
  EXPECT_TRUE(BaseTypeNames(typeid(TPlainValue)).empty());
}

TEST(TypeInfo, MemoryOfUnknownOriginIsTestedWithoutFaulting) {
  EConvertError error("x");
  TBehind behind;
  std::out_of_range range("r");
  TPlainValue plain;
  auto junk = std::make_unique<uint64_t[]>(4);
  junk[0] = reinterpret_cast<uintptr_t>(junk.get());  // points at itself: a heap address as a table
  // The refused cases differ in kind: another hierarchy, plain data without a table, a table
  // pointer leading to heap data, null, a low address, and a real object addressed one byte off.
  const struct {
    const void* Memory;
    bool IsObject;
  } cases[] = {
      {&error, true},
      {static_cast<TObject*>(&behind), true},
      {&range, false},  // polymorphic, but of another hierarchy
      {&plain, false},
      {junk.get(), false},
      {nullptr, false},
      {reinterpret_cast<const void*>(16), false},
      {reinterpret_cast<const char*>(&error) + 1, false},  // not aligned
  };
  for (const auto& c : cases) EXPECT_EQ(ObjectTypeDerivesFrom(c.Memory, typeid(TObject)), c.IsObject) << c.Memory;
  // Asked again, a known type gives the same answer.
  EXPECT_TRUE(ObjectTypeDerivesFrom(&error, typeid(TObject)));
  EXPECT_TRUE(ObjectTypeDerivesFrom(&error, typeid(EConvertError)));
  // The same object has just answered true for two other types, so an answer must belong to the
  // pair of types, not to the object's type alone.
  EXPECT_FALSE(ObjectTypeDerivesFrom(&error, typeid(EAbort)));
}

}  // namespace
