#include "platform/classlib/PrintDialogs.h"

#include "platform/runtime/SysUtils.h"

std::string CheckPageRange(int32_t from, int32_t to, int32_t minPage, int32_t maxPage) {
  if (from >= minPage && to <= maxPage && from <= to) return {};
  return Format("The pages must lie between %d and %d, and the first may not come after the last.", {minPage, maxPage});
}

std::string CheckCopies(int32_t copies) {
  if (copies >= 1 && copies <= 999) return {};
  return "The number of copies must lie between 1 and 999.";
}
