// Tables: captions, column groups, row groups, rows and cells, and the cell manager that places
// cells in the columns their COL elements give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCellObj;

void ParseTable();
// Tables nest at most this deep; a deeper table's structure is not read.
constexpr int32_t MaxTableDepth = 10;

// Which columns of the table's rows the cells so far take, for a table whose COL elements give
// its columns: a cell takes the alignment of the column it starts in, and a column span over
// taken or missing columns is cut. A row is made only when a cell reaches it, so that a huge
// ROWSPAN costs nothing; the rows are asked for in increasing order.
class TCellManager {
 public:
  explicit TCellManager(int32_t columns);
  // The first free column of the row, -1 when all are taken.
  int32_t FindColNum(int32_t row);
  // The cell takes columns from the first free one of its row, in each row it spans.
  void AddCell(int32_t row, TCellObj* cell);
  // The rows from the next on form a new row group, which no span of an earlier group reaches.
  void EndRowGroup() { FSpans.clear(); }

 private:
  struct TSpan {
    int32_t FirstRow, LastRow, Column;
    TCellObj* Cell;
  };
  std::string& RowAt(int32_t row);
  void Place(int32_t column, TCellObj* cell);

  int32_t FColumns;
  int32_t FRowIndex = -1;
  std::string FRow;           // "o" free, "x" taken, one per column
  std::vector<TSpan> FSpans;  // cells reaching into rows not made yet
};
// The cell manager follows a ROWSPAN this far.
constexpr int32_t MaxManagedRowSpan = 65534;
