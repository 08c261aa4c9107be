// The root of every class whose name matters at run time. The exception reporter and the
// skin engine decide by class name, so each class records its name and its parent's.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

class TObject;

struct TClassInfo {
  const char* Name;
  const TClassInfo* Parent;
  // The size of an object of exactly this class.
  size_t (*InstanceSize)() = nullptr;
  // A new object of exactly this class with the fields of the given one, which must be of this
  // class; null where the class cannot be copied.
  TObject* (*CopyInstance)(const TObject& object) = nullptr;
};

// The copy entry of class T. Only exception classes are copied: they are thrown by value, so a
// copy is sound for them, while other classes own windows, files or other objects.
template <typename T>
TObject* CopyInstanceOf(const TObject& object) {
  if constexpr (std::is_base_of_v<std::exception, T> && std::is_copy_constructible_v<T>)
    return new T(dynamic_cast<const T&>(object));
  else
    return nullptr;
}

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
#define CLASS_INFO(Name, Parent)                                                                 \
  static size_t InstanceSizeOfClass() { return sizeof(Name); }                                   \
  static constexpr TClassInfo ClassInfoData{#Name, &Parent::ClassInfoData, &InstanceSizeOfClass, \
                                            &CopyInstanceOf<Name>};                              \
  static const TClassInfo* StaticClassInfo() { return &ClassInfoData; }                          \
  const TClassInfo* ClassInfo() const override { return &ClassInfoData; }
