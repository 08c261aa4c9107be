// The tests of objects and class records that the reporter makes before it trusts them, the
// class-name tests that read a class's ancestry without calling into it, and the exception filters.
#include "reporter/RepMain/RepObjects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TestProbes.h"
#include "platform/runtime/TypeInfo.h"
#include "reporter/RepMain/RepExceptionRecord.h"

// ---- Objects, class names and filters ----

TActiveXException::TActiveXException(const std::string& message, std::string foreignClassName)
    : Exception(message), ForeignClassName(std::move(foreignClassName)), Parents(std::make_unique<TStringList>()) {}

TActiveXException::TActiveXException(const TActiveXException& source)
    : Exception(source), ForeignClassName(source.ForeignClassName), Parents(std::make_unique<TStringList>()) {
  if (source.Parents) Parents->Assign(*source.Parents);
}

// The text is read through the kernel a page at a time, so that a name running into memory
// that cannot be read is refused without a fault.
bool IsPrintableShortString(const char* text, size_t maxLength) {
  if (!text) return false;
  constexpr uintptr_t kPage = 4096;
  char piece[kPage];
  for (size_t done = 0; done <= maxLength;) {
    const auto at = reinterpret_cast<uintptr_t>(text) + done;
    const size_t size = std::min<size_t>(kPage - at % kPage, maxLength + 1 - done);
    if (!CopyMemorySafely(reinterpret_cast<const void*>(at), piece, size)) return false;
    for (size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(piece[i]);
      if (c == 0) return done + i > 0;
      if (c < 32) return false;
    }
    done += size;
  }
  return false;
}

bool IsValidClass(const TClassInfo* classInfo) {
  TClassInfo copy{};
  return classInfo && CopyMemorySafely(classInfo, &copy, sizeof copy) && IsPrintableShortString(copy.Name, 255);
}

namespace {

// Virtual tables already found to be those of a TObject class with a sound class record, so
// that a later test of an object of that class reads one word through the kernel. Tables live
// as long as their module; the program unloads none.
std::array<std::atomic<uintptr_t>, 64> gValidTables;
std::atomic<uint32_t> gValidTablesNext{0};

bool KnownValidTable(uintptr_t table) {
  for (const std::atomic<uintptr_t>& known : gValidTables)
    if (known.load(std::memory_order_acquire) == table) return true;
  return false;
}

}  // namespace

// An object is plausible when its virtual table names a type record of the runtime whose
// ancestry, read and not called, holds TObject; only then is its own class record asked for.
bool IsValidObject(const TObject* object) {
  TV_PROBE_OBJECT_CHECK(object);
  uintptr_t table = 0;
  const auto address = reinterpret_cast<uintptr_t>(object);
  if (!address || address % alignof(void*) != 0 || !CopyMemorySafely(object, &table, sizeof table) || !table)
    return false;
  if (!KnownValidTable(table)) {
    if (!TableTypeDerivesFrom(table, typeid(TObject)) || !IsValidClass(object->ClassInfo())) return false;
    gValidTables[gValidTablesNext.fetch_add(1) % gValidTables.size()].store(table, std::memory_order_release);
  }
  const TClassInfo* info = object->ClassInfo();
  const size_t size = info->InstanceSize ? info->InstanceSize() : 0;
  return size <= 1024 || IsReadableMemory(object, size);
}

std::string ClassNameOf(const TObject* object) { return IsValidObject(object) ? object->ClassName() : ""; }

TCheckedObject::TCheckedObject(TObject* object) : FObject(IsValidObject(object) ? object : nullptr) {}

namespace {

bool InheritsByName(const TClassInfo* classInfo, const std::string& name, bool checked) {
  const std::string wanted = Trim(name);
  for (const TClassInfo* c = classInfo; c; c = c->Parent) {
    if (checked && !IsValidClass(c)) return false;
    if (SameText(c->Name, wanted)) return true;
  }
  return false;
}

}  // namespace

bool InheritsFromClassName(const TClassInfo* classInfo, const std::string& name) {
  return InheritsByName(classInfo, name, true);
}

bool InheritsFromClassNameUnchecked(const TClassInfo* classInfo, const std::string& name) {
  return InheritsByName(classInfo, name, false);
}

// A valid object's class records are the program's own: its ancestry needs no more tests.
bool ObjectInheritsFromName(const TObject* object, const std::string& name) {
  return IsValidObject(object) && InheritsFromClassNameUnchecked(object->ClassInfo(), name);
}

bool ObjectInheritsFromNameUnchecked(const TObject* object, const std::string& name) {
  return object && InheritsFromClassNameUnchecked(object->ClassInfo(), name);
}

bool InheritsFromClass(const TObject* object, const TClassInfo* classInfo) {
  return IsValidClass(classInfo) && ObjectInheritsFromName(object, classInfo->Name);
}

bool InheritsFromAnyClass(const TObject* object, const std::vector<const TClassInfo*>& classes) {
  return std::any_of(classes.begin(), classes.end(), [&](const TClassInfo* c) { return InheritsFromClass(object, c); });
}

bool IsReportableObject(const TObject* object) {
  return IsValidObject(object) && !ObjectInheritsFromNameUnchecked(object, "EAbort");
}

bool ParentsListContains(const std::string& name, const TStrings& list) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Strings(i) == name) return true;
  return false;
}

namespace {

bool ValidObjectMatches(const TObject* object, bool valid, const TZuroriZodExceptionFilter& filter, bool handled) {
  if (valid && object->ClassNameIs("TActiveXException")) {
    const auto* foreign = dynamic_cast<const TActiveXException*>(object);
    return foreign && foreign->Parents && ParentsListContains(filter.ExceptionClass, *foreign->Parents);
  }
  if (filter.ScopeKind == 1 && !handled) return false;
  if (filter.ScopeKind == 2 && handled) return false;
  return valid && InheritsFromClassNameUnchecked(object->ClassInfo(), filter.ExceptionClass);
}

}  // namespace

bool FilterMatches(const TObject* object, const TZuroriZodExceptionFilter& filter, bool handled) {
  return ValidObjectMatches(object, IsValidObject(object), filter, handled);
}

namespace {

int32_t MatchFilterOf(const TObject* object, bool valid, const TZuroriZodModuleOptions& options, bool handled) {
  const TZuroriZodExceptionsFilters& filters = options.Filters();
  for (int32_t i = 0; i < filters.Count(); ++i)
    if (filters.Items(i).Enabled && ValidObjectMatches(object, valid, filters.Items(i), handled)) return i;
  return -1;
}

}  // namespace

// The object is tested once for all filters.
int32_t MatchFilter(const TObject* object, const TZuroriZodModuleOptions& options, bool handled) {
  return MatchFilterOf(object, IsValidObject(object), options, handled);
}

int32_t MatchFilter(const TCheckedObject& object, const TZuroriZodModuleOptions& options, bool handled) {
  return MatchFilterOf(object.Get(), static_cast<bool>(object), options, handled);
}

// ---- Object records ----

void RecordLastReported(const TCheckedObject& object, uintptr_t address) {
  ThreadRaiseState().LastReportedClassName = object.ClassName().substr(0, 64);
  ThreadRaiseState().LastReportedAddress = address;
}

size_t InstanceSizeOf(const TObject* object) {
  if (!IsValidObject(object)) return 0;
  const TClassInfo* info = object->ClassInfo();
  return info->InstanceSize ? info->InstanceSize() : 0;
}

std::unique_ptr<TObject> CloneObjectMemory(const TObject* object) {
  if (!IsValidObject(object)) return nullptr;
  const TClassInfo* info = object->ClassInfo();
  if (!info->CopyInstance) return nullptr;
  try {
    return std::unique_ptr<TObject>(info->CopyInstance(*object));
  } catch (...) {
    return nullptr;  // no memory for the copy: the events see no object rather than a freed one
  }
}
