// The owner-drawn rows of the detailed dialog's list pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/UserTypes.h"

// The owner-drawn rows of the list pages: groups under bold parent rows that a sign opens and
// closes, a picture per row, columns drawn with the header's widths.
struct TListRow {
  std::vector<std::string> Cells;
  std::string Header;
  bool HasChildren = false, Empty = false, Expanded = true, Visible = true;
  int32_t Param = 0, Bmp = -1, IndentStep = 0;
  TListRow* PrevRow = nullptr;
};
class TListViewItems {
 public:
  explicit TListViewItems(HWND list);
  ~TListViewItems();
  TListViewItems(const TListViewItems&) = delete;
  TListViewItems& operator=(const TListViewItems&) = delete;
  void AddRow(const std::vector<std::string>& cells, const std::string& header, bool hasChildren, int32_t param,
              int32_t bmp);
  int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
  TListRow& RowAt(int32_t i) const { return *FRows[static_cast<size_t>(i)]; }
  TListRow* RowOfItem(int32_t index) const;
  // Opens or closes the group of the parent row at the control's item; with signOnly only when
  // the point (client coordinates) is on its sign.
  void ToggleRow(int32_t index, POINT point, bool signOnly);
  bool DrawItem(const DRAWITEMSTRUCT& item);
  int32_t Step() const { return FStep; }

 private:
  void MeasureColumns();
  void ShowRow(TListRow* row, int32_t index);
  HWND FList;
  std::vector<std::unique_ptr<TListRow>> FRows;
  std::vector<HBITMAP> FImages;  // the module, package, program and source-line pictures
  HBITMAP FPlus = nullptr, FMinus = nullptr;
  HFONT FBoldFont = nullptr;
  std::string FSpaces;
  std::vector<UINT> FAlign;
  int32_t FStep = 0, FLevel = 0;
  bool FMeasured = false;
  TListRow* FLastRow = nullptr;
};
// Whether the point (relative to the row) is on a group's sign: x from s + 2 to s + 12 (s the
// indent, 0 for the first row of a list) and y from 2 to 12.
bool HitsExpandSign(bool first, int32_t step, POINT point);
// The blanks that indent the rows of a nested group: the fewest that are 14 pixels wide or
// more in the font selected into the DC; `width` gets their width.
std::string IndentBlanks(HDC dc, int32_t& width);
// The line and offset of a Line cell: "123[4]" gives "123" and "4"; an offset without a closing
// character after its digits, or none, is "-1".
void LineCellPosition(const std::string& cell, std::string& line, std::string& offset);
