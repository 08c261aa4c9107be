// Tables: captions, column groups, row groups, rows and cells, and the cell manager that places
// cells in the columns their COL elements give.
#pragma once

#include <cstdint>

#include "html/HtmlShared/HtmlHeldColumns.h"

class TCellObj;

void ParseTable();
// Tables nest at most this deep; a deeper table's structure is not read.
constexpr int32_t MaxTableDepth = 10;

// Which columns of the table's rows the cells so far take, for a table whose COL elements give
// its columns: a cell takes the alignment of the column it starts in, and a column span over
// taken or missing columns is cut. Only the row being read and the spans reaching down from rows
// above are kept, so that a huge ROWSPAN, and many columns, cost nothing row by row; the rows are
// asked for in increasing order.
class TCellManager {
 public:
  explicit TCellManager(int32_t columns);
  // The first free column of the row, -1 when all are taken.
  int32_t FindColNum(int32_t row);
  // The cell takes columns from the first free one of its row, in each row it spans.
  void AddCell(int32_t row, TCellObj* cell);
  // The rows from the next on form a new row group, which no span of an earlier group reaches.
  void EndRowGroup() { FHeld.Clear(); }

 private:
  void MoveTo(int32_t row);

  int32_t FColumns;
  int32_t FRowIndex = -1;
  int32_t FNext = 0;   // the row's cells so far take the free columns before this one
  THeldColumns FHeld;  // the columns spans of rows above hold in the row
};
