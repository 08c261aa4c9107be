/*
 * Looks up class names by walking the parent-linked records that each object's virtual ClassInfo
 * gives.
 */
#include "platform/runtime/Object.h"

#include <strings.h>

namespace {
bool SameName(const char* a, std::string_view b) {
  // The lengths are compared first, so "TObj" does not match "TObject" and strncasecmp never reads
  // past the view's end.
  return std::string_view(a).size() == b.size() && strncasecmp(a, b.data(), b.size()) == 0;
}
}  // namespace

bool ClassInfoInheritsFrom(const TClassInfo* info, std::string_view name) {
  for (; info; info = info->Parent)
    if (SameName(info->Name, name)) return true;
  return false;
}

bool TObject::ClassNameIs(std::string_view name) const { return SameName(ClassInfo()->Name, name); }

bool TObject::InheritsFrom(std::string_view name) const { return ClassInfoInheritsFrom(ClassInfo(), name); }

std::string TObject::ClassParentName() const {
  const TClassInfo* parent = ClassInfo()->Parent;
  return parent ? parent->Name : "";
}
