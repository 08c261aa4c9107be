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
// The index of the first enabled filter that matches, -1 when none does.
int32_t MatchFilter(const TObject* object, const TZuroriZodModuleOptions& options, bool handled);

// ---- Object records ----

void RecordLastReported(const TObject* object, uintptr_t address);
size_t InstanceSizeOf(const TObject* object);
// A copy of the object that its owner's end cannot touch: a new object of the same class with
// the same fields. Null for an object that is not valid and for a class that cannot be copied
// (only exception classes can).
std::unique_ptr<TObject> CloneObjectMemory(const TObject* object);
