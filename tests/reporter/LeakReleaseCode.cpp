// Code built as the released program is (its optimisation, none of the sanitizers'
// instrumentation), for the leak tests: what it leaks is reported as the program's leaks are.
#include <cstdint>

#include "platform/runtime/Lists.h"

// Makes a string list and uses it, as program code does before it loses one (the program leaks
// no object it never used: an optimising build would not even make one); line: where it is made.
__attribute__((noinline)) TStringList* MakeAUsedListAsReleaseCodeDoes(uint32_t& line) {
  line = __LINE__ + 1;
  TStringList* list = new TStringList;
  list->SetSorted(true);
  return list;
}
