// The root of every class whose name matters at run time. The exception reporter and the
// skin engine decide by class name, so each class records its name and its parent's.
#pragma once

#include <string>
#include <string_view>

struct TClassInfo {
  const char* Name;
  const TClassInfo* Parent;
};

class TObject {
 public:
  static constexpr TClassInfo ClassInfoData{"TObject", nullptr};
  static const TClassInfo* StaticClassInfo() { return &ClassInfoData; }

  virtual ~TObject() = default;
  virtual const TClassInfo* ClassInfo() const { return &ClassInfoData; }

  std::string ClassName() const { return ClassInfo()->Name; }
  // Class names compare without regard to letter case, as the class library's do.
  bool ClassNameIs(std::string_view name) const;
  // True when this class or one of its ancestors is called `name`.
  bool InheritsFrom(std::string_view name) const;
  // The name of the parent class, empty for TObject.
  std::string ClassParentName() const;
};

bool ClassInfoInheritsFrom(const TClassInfo* info, std::string_view name);

// Put in the public part of every class derived from TObject: CLASS_INFO(TFoo, TBar).
#define CLASS_INFO(Name, Parent)                                            \
  static constexpr TClassInfo ClassInfoData{#Name, &Parent::ClassInfoData}; \
  static const TClassInfo* StaticClassInfo() { return &ClassInfoData; }     \
  const TClassInfo* ClassInfo() const override { return &ClassInfoData; }
