// The columns of a table that cells of rows above hold in the row being placed, through their row
// spans: where a row's next cell may start and how far it may span. Kept as runs of adjacent held
// columns, so that each answer takes a few steps however many spans reach down side by side.
// The rows are placed in increasing order; spans never overlap (a cell only takes free columns).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <vector>

// A ROWSPAN is held to this many rows, by the table and by the parser's cell manager alike, so
// that the columns the manager holds are those the table's cells span.
constexpr int32_t MaxRowSpan = 65534;

class THeldColumns {
 public:
  // The first column at or after `column` that no span holds.
  int64_t FreeFrom(int64_t column) const;
  // The first held column after the free `column`; INT64_MAX when none.
  int64_t HeldAfter(int64_t column) const;
  // The free columns [first, last) are held from the next row through `lastRow`.
  void Hold(int64_t first, int64_t last, int32_t lastRow);
  // Lets go of the spans that end above `row`.
  void Release(int32_t row);
  // Lets go of every span.
  void Clear();
  bool Any() const { return !FRuns.empty(); }

 private:
  struct TEnd {
    int32_t LastRow;
    int64_t First, Last;
    bool operator>(const TEnd& other) const { return LastRow > other.LastRow; }
  };
  std::map<int64_t, int64_t> FRuns;  // first column of a run, one past its last; runs that touch are one
  std::priority_queue<TEnd, std::vector<TEnd>, std::greater<>> FEnds;
};
