/*
 * Supplies the default copy path: Assign passes the call on to the source's AssignTo, whose
 * default raises, and a null source raises at once as "nil".
 */
#include "platform/classlib/Persistent.h"

namespace {
[[noreturn]] void AssignError(const TPersistent* source, const TPersistent* dest) {
  throw EConvertError("Cannot assign a " + (source ? source->ClassName() : std::string("nil")) + " to a " +
                      dest->ClassName());
}
}  // namespace

void TPersistent::Assign(TPersistent* source) {
  if (!source) AssignError(nullptr, this);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) { AssignError(this, dest); }
