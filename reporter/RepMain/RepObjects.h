// Tests of objects and class names that never fault on a bad pointer, the exception filters'
// matching, and the records kept of reported objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "reporter/RepCore.h"

// ---- Objects, class names and filters ----

// Stands for an exception of a foreign class system: its class name and its ancestors' names.
class TActiveXException : public Exception {
 public:
  CLASS_INFO(TActiveXException, Exception)
  TActiveXException(const std::string& message, std::string foreignClassName);
  // A copy has its own list of ancestors.
  TActiveXException(const TActiveXException& source);
  TActiveXException& operator=(const TActiveXException&) = delete;
  std::string ForeignClassName;
  std::unique_ptr<TStringList> Parents;
};

bool IsPrintableShortString(const char* text, size_t maxLength);
bool IsValidClass(const TClassInfo* classInfo);
bool IsValidObject(const TObject* object);
std::string ClassNameOf(const TObject* object);
bool InheritsFromClassName(const TClassInfo* classInfo, const std::string& name);
bool InheritsFromClassNameUnchecked(const TClassInfo* classInfo, const std::string& name);
bool ObjectInheritsFromName(const TObject* object, const std::string& name);
bool ObjectInheritsFromNameUnchecked(const TObject* object, const std::string& name);
bool InheritsFromClass(const TObject* object, const TClassInfo* classInfo);
bool InheritsFromAnyClass(const TObject* object, const std::vector<const TClassInfo*>& classes);
bool IsReportableObject(const TObject* object);
bool ParentsListContains(const std::string& name, const TStrings& list);
bool FilterMatches(const TObject* object, const TZuroriZodExceptionFilter& filter, bool handled);

// An exception object checked once, where a report takes it: it holds the object when the
// object is valid and nothing otherwise, so that the report's stages ask what it is without
// testing the pointer again.
class TCheckedObject {
 public:
  TCheckedObject() = default;
  explicit TCheckedObject(TObject* object);
  // The object, null when it was not valid.
  TObject* Get() const { return FObject; }
  explicit operator bool() const { return FObject != nullptr; }
  // The object as an exception of the class library; null for another object.
  Exception* AsException() const { return dynamic_cast<Exception*>(FObject); }
  bool InheritsFrom(const std::string& name) const { return ObjectInheritsFromNameUnchecked(FObject, name); }
  // Valid and not an abort, which is never reported.
  bool Reportable() const { return FObject && !InheritsFrom("EAbort"); }
  std::string ClassName() const { return FObject ? FObject->ClassName() : ""; }

 private:
  TObject* FObject = nullptr;
};

// The index of the first enabled filter that matches, -1 when none does.
int32_t MatchFilter(const TObject* object, const TZuroriZodModuleOptions& options, bool handled);
int32_t MatchFilter(const TCheckedObject& object, const TZuroriZodModuleOptions& options, bool handled);

// ---- Object records ----

void RecordLastReported(const TCheckedObject& object, uintptr_t address);
size_t InstanceSizeOf(const TObject* object);
// A copy of the object that its owner's end cannot touch: a new object of the same class with
// the same fields. Null for an object that is not valid and for a class that cannot be copied
// (only exception classes can).
std::unique_ptr<TObject> CloneObjectMemory(const TObject* object);
