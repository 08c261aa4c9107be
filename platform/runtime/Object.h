// The root of every class whose name matters at run time. The exception reporter and the
// skin engine decide by class name, so each class records its name and its parent's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TClassInfo {
  const char* Name;
  const TClassInfo* Parent;
  // The size of an object of exactly this class.
  size_t (*InstanceSize)() = nullptr;
};

class TObject {
 public:
  static size_t InstanceSizeOfClass() { return sizeof(TObject); }
  static constexpr TClassInfo ClassInfoData{"TObject", nullptr, &InstanceSizeOfClass};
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
#define CLASS_INFO(Name, Parent)                                                                  \
  static size_t InstanceSizeOfClass() { return sizeof(Name); }                                    \
  static constexpr TClassInfo ClassInfoData{#Name, &Parent::ClassInfoData, &InstanceSizeOfClass}; \
  static const TClassInfo* StaticClassInfo() { return &ClassInfoData; }                           \
  const TClassInfo* ClassInfo() const override { return &ClassInfoData; }
