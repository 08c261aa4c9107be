// The held columns of the rows of a table: runs of adjacent columns, split as spans end.
#include "html/HtmlShared/HtmlHeldColumns.h"

#include <algorithm>
#include <climits>
#include <iterator>

int64_t THeldColumns::FreeFrom(int64_t column) const {
  auto run = FRuns.upper_bound(column);
  if (run == FRuns.begin()) return column;
  --run;  // the last run that starts at or before the column
  return std::max(run->second, column);
}

int64_t THeldColumns::HeldAfter(int64_t column) const {
  auto run = FRuns.upper_bound(column);
  return run == FRuns.end() ? INT64_MAX : run->first;
}

void THeldColumns::Hold(int64_t first, int64_t last, int32_t lastRow) {
  FEnds.push({lastRow, first, last});
  if (auto after = FRuns.find(last); after != FRuns.end()) {
    last = after->second;
    FRuns.erase(after);
  }
  auto before = FRuns.lower_bound(first);
  if (before != FRuns.begin() && std::prev(before)->second == first)
    std::prev(before)->second = last;
  else
    FRuns.emplace(first, last);
}

void THeldColumns::Release(int32_t row) {
  while (!FEnds.empty() && FEnds.top().LastRow < row) {
    const TEnd end = FEnds.top();
    FEnds.pop();
    // The run holding the span is split around it.
    auto run = std::prev(FRuns.upper_bound(end.First));
    const int64_t runFirst = run->first, runLast = run->second;
    FRuns.erase(run);
    if (runFirst < end.First) FRuns.emplace(runFirst, end.First);
    if (end.Last < runLast) FRuns.emplace(end.Last, runLast);
  }
}

void THeldColumns::Clear() {
  FRuns.clear();
  FEnds = {};
}
