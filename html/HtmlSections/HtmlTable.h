// Tables: cells with their spacing, borders and backgrounds, rows, column specifications and the
// table section that sizes its columns, lays out its rows and paints or prints them, with head and
// foot rows repeated on every printed page.
//
// A row holds only its own cells, each knowing the column it starts in and how many it spans:
// what a table costs follows its cells, however far they span.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlHeldColumns.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/Graphics.h"
#include "platform/runtime/NodePool.h"

class TBitmap;
class TImageObj;
class TSectionList;

class TCellObj : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(TCellObj, TObject)
  TCellObj(TSectionList* document, uint8_t defaultVAlign, TAttributeList* attributes, TProperties* properties);
  TCellObj(TSectionList* document, const TCellObj& source);
  ~TCellObj() override;
  void PrepareSpacing(int32_t cellPadding, bool tableBorder, const std::string& rowImage,
                      const BackgroundPosition& rowPosition);
  void LayoutContent(TCanvas* canvas, int32_t y, int32_t cellSpacing, int32_t& position);
  void PaintCell(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y, int32_t cellSpacing, bool border,
                 uint32_t light, uint32_t dark);

  int32_t ColSpan = 1, RowSpan = 1;
  // The column the cell starts in, once the table's grid is built.
  int32_t Column = 0;
  TLength Width = 0, Height = 0, ContentHeight = 0;
  int32_t SpecHeight = 0, SpecHeightPercent = 0;
  TLength VOffset = 0;
  uint8_t VAlign = 2;
  int32_t SpecWidth = 0;
  bool WidthIsPercent = false;
  int32_t EmSize = 0, ExSize = 0;
  BackgroundPosition BackgroundPos;
  int32_t PadTop = -1, PadRight = -1, PadBottom = -1, PadLeft = -1;
  int32_t BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
  TLength HPad = 0, VPad = 0;
  uint8_t BorderStyle = 0;
  TCellObjCell* Cell;
  bool BackgroundImageNew = false;
  TImageObj* BackgroundImage = nullptr;
  TObject* TiledImage = nullptr;
  TBitmap* TiledMask = nullptr;
  TBitmap* WorkBitmap = nullptr;
  // The CSS border's colours and styles, top, right, bottom, left: all a cell keeps of its box
  // values once it is made, which are read only while it is made.
  int32_t BorderColors[4] = {};
  int32_t BorderStyles[4] = {};
  bool BrushTiled = false;
  bool BreakBefore = false, BreakAfter = false, KeepTogether = false;
  TSectionList* Document;
};

// A row: a long table has one for every few cells, from the node pool as the cells.
class TCellList : public TFreeList, public TPooledStorage {
 public:
  CLASS_INFO(TCellList, TFreeList)
  TCellList(TAttributeList* attributes, TProperties* properties);
  TCellList(TSectionList* document, const TCellList& source);
  void AddCell(TCellObj* cell);
  TCellObj* Cell(int32_t index) const { return static_cast<TCellObj*>(Items(index)); }
  // Paints the row's cells, each at x + columnX[its column], or moves the page end while
  // printing; the Y below the row.
  int32_t PaintRow(TCanvas* canvas, TSectionList* document, const TRect& clip, const std::vector<TLength>& columnX,
                   int32_t x, int32_t y, int32_t cellSpacing, bool border, uint32_t light, uint32_t dark);

  TLength RowHeight = 0;
  int32_t SpecHeight = 0, SpecHeightPercent = 0;
  TLength RowSpanHeight = 0;
  bool HasBgColor = false;
  uint32_t BgColor = clNone;
  std::string BackgroundImageName;
  BackgroundPosition BackgroundPos;
  bool BreakBefore = false, BreakAfter = false, KeepTogether = false;
  uint8_t RowKind = 1;
  // The row group the row belongs to (a THEAD, TBODY or TFOOT, or the rows between them), by
  // number: a ROWSPAN ends with its group.
  int32_t Group = 0;
  // A cell of a row above reaches into this row.
  bool Spanned = false;
};

class TColObj : public TObject {
 public:
  CLASS_INFO(TColObj, TObject)
  int32_t ColWidth = 0;
  bool IsPercent = false;
};

// COLSPAN is held to this many columns (ROWSPAN to MaxRowSpan rows).
constexpr int32_t MaxColSpan = 1000;

class ThtmlTable : public TSectionBase {
 public:
  CLASS_INFO(ThtmlTable, TSectionBase)
  ThtmlTable(TSectionList* document, TAttributeList* attributes, TProperties* properties);
  ThtmlTable(TSectionList* document, const ThtmlTable& source);
  ~ThtmlTable() override;

  TSectionBase* CreateClone(TSectionList* document) const override;
  void CopySelection() override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) override;
  int32_t PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY, int32_t& caretHeight,
                     bool& inText) override;
  int32_t FindTextForward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t DocToSourcePos(int32_t position) override;
  int32_t SourceToDocPos(int32_t sourcePosition, bool backward) override;
  bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) override;
  bool CharAt(int32_t position, char16_t& ch, TObject*& section) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;

  void AddColumnSpec(int32_t width, bool widthIsPercent);
  TCellList* Row(int32_t index) const { return static_cast<TCellList*>(Rows->Items(index)); }
  // Places the cells in columns: each row's cells from its left, past the columns that cells of
  // rows above hold with their row spans, a column span ending where such a column begins and a
  // row span with its row group. Columns in which no cell starts are not kept, and a span over
  // them counts the columns it still covers.
  void BuildGrid();
  // The table's cells, those of one column first, then those of two and so on; in the order of
  // the rows and columns among the same span.
  const std::vector<TCellObj*>& CellsBySpan();
  void ColumnMinMax(TCanvas* canvas, int32_t& totalMin, int32_t& totalMax);
  void SpecifiedColumnWidths(TCanvas* canvas, int32_t& totalMin, int32_t& totalMax, int32_t givenWidth);
  void DistributeWidth(TCanvas* canvas, int32_t width, bool stretch);
  void WidthsForGivenWidth(int32_t width);
  void WidthsWithPercentColumns(int32_t totalMin, int32_t totalMax, int32_t width);
  void ComputeRowHeights(TCanvas* canvas, int32_t availableHeight);
  // Paints every row; the Y below the table.
  int32_t PaintAllRows(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y);
  void PaintRows(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y);
  // The part rows (kind) painted from the first row of that kind.
  void PaintRowsOfKind(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y, uint8_t kind);

  std::unique_ptr<TTablePartRec> PartRec;
  TLength HeadHeight = 0;
  int32_t HeadRowCount = 0;
  TLength FootHeight = 0;
  int32_t FootStartRow = -1;
  TLength FootOffset = 0;
  TLength PartBottom = 0;
  bool HasHeadFoot = false;
  TFreeList* Rows;
  bool GridReady = false;
  int32_t BorderWidth = 0;
  bool Floating = false;
  int32_t ColumnCount = 0;
  TLength TableWidth = 0;
  int32_t GivenWidth = 0;
  bool HasPixelWidths = false;
  TLength TableHeight = 0;
  int32_t CellPadding = 1;
  TLength CellSpacing = 2;
  uint32_t BorderColorLight = clBtnHighlight, BorderColorDark = clBtnShadow;
  TLength TableLeftX = 0, TableTopY = 0;
  bool HasBackground = false;
  uint32_t BackgroundColor = clNone;
  TFreeList* ColSpecs = nullptr;
  std::vector<TLength> Widths, MaxWidths, MinWidths, RowHeights;
  // Each column's share of the table in tenths of a percent: a ratio, not a length, so it is
  // never added to one.
  std::vector<int32_t> Percents;
  // The X of each column's left from the table's left, and of the last one's right: ColumnCount
  // + 1 values, set by the layout.
  std::vector<TLength> ColumnX;
  // The column widths and available height the row heights were computed for.
  std::vector<TLength> RowHeightWidths;
  int32_t RowHeightAvailable = 0;
  // The top and bottom border widths of the table's block when it draws a bevel.
  int32_t BevelTop() const;
  int32_t BevelBottom() const;

 private:
  std::vector<TCellObj*> FCellsBySpan;
};
