// Tables: a TABLE becomes a table block holding the table, its rows of cells (each parsed like a
// small document), the formats of its columns and, with a CAPTION, a caption-and-table block.
#include "html/HtmlParser/HtmlParserTables.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "html/HtmlParser/HtmlParserBody.h"
#include "html/HtmlParser/HtmlParserInline.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/SysUtils.h"

// ---- the cell manager ----

TCellManager::TCellManager(int32_t columns) : FColumns(columns) {}

// Moving forward to a new row starts again at column 0 and lets go of the spans that no longer
// reach it; asking again for the same row keeps its progress, so a lookup and the placement after
// it agree.
void TCellManager::MoveTo(int32_t row) {
  TV_INVARIANT(row >= FRowIndex);
  if (row == FRowIndex) return;
  FRowIndex = row;
  FNext = 0;
  FHeld.Release(row);
}

// The lookup itself moves the manager on to the row, so it must not be asked about a later row
// while cells of this one are still to be placed.
int32_t TCellManager::FindColNum(int32_t row) {
  MoveTo(row);
  const int64_t free = FHeld.FreeFrom(FNext);
  return free < FColumns ? static_cast<int32_t>(free) : -1;
}

// A cell that finds no free column takes none and keeps its spans. Otherwise the span stops at the
// next held column or the last one: with 5 columns, column 3 held and a cell of span 4 starting in
// column 1, end is 3, placed is 2 and the cell's span becomes 2.
void TCellManager::AddCell(int32_t row, TCellObj* cell) {
  const int32_t column = FindColNum(row);
  if (column < 0) return;
  // Columns that are taken or missing are no longer spanned; a cell keeps at least its own.
  const int64_t end = std::min<int64_t>(FHeld.HeldAfter(column), FColumns);
  const int32_t placed = static_cast<int32_t>(std::min<int64_t>(ColSpan(cell), end - column));
  if (placed < ColSpan(cell)) SetColSpan(cell, std::max(1, placed));
  FNext = column + placed;
  const int32_t rows = std::min(RowSpan(cell), MaxRowSpan);
  // The last argument is the last row held: a ROWSPAN of 3 starting in row 2 holds its columns
  // through row 4.
  if (rows > 1) FHeld.Hold(column, FNext, row + rows - 1);
}

namespace {

// Where the content of a cell or caption ends; row groups too, which are never cell content, so
// that a group after a cell whose end tags were left out still groups its rows.
constexpr TSymbolSet CellContent = {TableEndSy, TDSy,      TDEndSy,      TRSy,       TREndSy,    THSy,
                                    THEndSy,    CaptionSy, CaptionEndSy, ColSy,      ColGroupSy, THeadSy,
                                    TBodySy,    TFootSy,   THeadEndSy,   TBodyEndSy, TFootEndSy};
// These are all in CellContent too, so that ParseBody stops at them and Loop can hand them to
// RowGroup.
constexpr TSymbolSet RowGroups = {THeadSy, TBodySy, TFootSy, THeadEndSy, TBodyEndSy, TFootEndSy};

// What a COL or COLGROUP says of its columns.
struct TColumnFormat {
  // Tenths of a percent when WidthIsPercent is set, so 25% is kept as 250; 0 when no width was
  // given.
  int32_t Width = 0;
  bool WidthIsPercent = false;
  std::string Align;
  // 0 means the column says nothing, and StartCell then keeps the alignment of the cell or its
  // row.
  uint8_t VAlign = 0;
};

// VALIGN of the tag just read: 1 top (or baseline), 2 middle, 4 bottom; else the default.
uint8_t GetVAlignAttribute(uint8_t defaultAlign) {
  TAttribute* a;
  if (!Attributes->Find(VAlignSy, a)) return defaultAlign;
  // Nine characters are one more than "baseline" has, so a longer value still fails to match while
  // little of it is copied.
  const std::string v = LowerCase(a->Text.substr(0, 9));
  if (v == "top" || v == "baseline") return 1;
  if (v == "middle") return 2;
  if (v == "bottom") return 4;
  return defaultAlign;
}

// ALIGN, VALIGN, WIDTH and SPAN of a COL or COLGROUP over the column.
void ReadColAttributes(TColumnFormat& column, int32_t& span) {
  // Only attributes that are present change the column, so a COL that starts as a copy of its
  // COLGROUP's format keeps the rest of it.
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    const TAttribute* a = Attributes->Attr(i);
    switch (a->Symbol) {
      case AlignSy: {
        const ElementAlign align = AlignmentFromString(LowerCase(a->Text));
        if (align == AMiddle || align == ALeft || align == ARight || align == AJustify)
          column.Align = align == AMiddle ? "center" : LowerCase(a->Text);
        break;
      }
      case VAlignSy: {
        const ElementAlign align = AlignmentFromString(LowerCase(a->Text));
        if (align >= ATop && align <= ABottom) column.VAlign = static_cast<uint8_t>(align);
        break;
      }
      case WidthSy:
        if (a->Text.find('%') == std::string::npos) {
          column.Width = CapExtent(a->Value);
          column.WidthIsPercent = false;
        } else {
          column.WidthIsPercent = true;
          if (a->Value >= 1 && a->Value <= 100) column.Width = a->Value * 10;
        }
        break;
      case SpanSy:
        // A zero or negative SPAN counts as one column; ColumnGroups sets the upper limit.
        span = std::max(1, a->Value);
        break;
      default:
        break;
    }
  }
}

// Reads one table, from its start tag to its /TABLE or the end of the text. Loop acts on one
// symbol at a time; cells, rows and groups stay open until a later tag or Finish closes them, so
// that left-out end tags need no handling of their own. Between cells the parser's current cell is
// nullptr, and the table joins the outer cell only in Finish.
class TTableParse {
 public:
  void Parse();

 private:
  void Start();
  void Loop();
  void StartCell();
  void StartRow();
  void Caption();
  void ColumnGroups();
  void RowGroup();
  void ContentBefore();
  void FinishCell();
  void FinishRow();
  void CloseLink();
  // Steps that run also when an exception passes: the open cell and row end, the foot rows go to
  // the end, the table goes where it belongs and the state comes back.
  void Finish();
  // Counts the foot rows held aside as well, so the numbers given to the cell manager keep rising
  // in source order. The open row is in neither count, which makes this its index: after two body
  // rows and one foot row the open row is 3.
  int32_t RowsMade() const { return RowCount(FTable) + static_cast<int32_t>(FFootRows.size()); }

  TCellBasic* FOuter = nullptr;
  bool FSavedNoBreak = false;
  int32_t FSavedListLevel = 0;
  ThtmlTable* FTable = nullptr;
  TTableBlock* FTableBlock = nullptr;
  // Made for every table, but kept only if a caption turned up; Finish frees it otherwise.
  TTableAndCaptionBlock* FCombined = nullptr;
  TBlock* FCaption = nullptr;
  bool FCaptionOnTop = true;
  std::vector<TColumnFormat> FColumns;
  std::unique_ptr<TCellManager> FManager;
  // True until the first cell starts; COL and COLGROUP tags after that are read but not applied.
  bool FFirstRowGroup = true;
  // Rows of TFOOT wait here, since body rows may still follow them in the page.
  std::vector<TCellList*> FFootRows;
  TCellList* FRow = nullptr;
  uint8_t FRowVAlign = 2;
  TCellObj* FCell = nullptr;
  // 0 for head, 1 for body and 2 for foot rows.
  uint8_t FRowKind = 1;
  int32_t FRowGroup = 0;  // every row-group tag, start or end, begins the next
  // The top index of the property stack before the row's own set was pushed, to which FinishRow
  // pops back.
  int32_t FRowLevel = 0;
  // The same for the open row group, -1 before the first group tag.
  int32_t FGroupLevel = -1;
  bool FFinished = false;
};

void TTableParse::CloseLink() {
  if (Parser().LinkOpen) EndAnchor();
}

// The symbol after /TABLE is read only once Finish is done, because Finish places its blocks at
// the reader's current tag position.
void TTableParse::Parse() {
  Start();
  try {
    NextSymbol();
    Loop();
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
  NextSymbol();
}

void TTableParse::Start() {
  TParserState& p = Parser();
  CloseLink();
  FinishSection();
  FOuter = p.Cell;
  FSavedNoBreak = p.NoBreak;
  FSavedListLevel = p.ListLevel;
  p.Cell = nullptr;
  // Read before the table's set is pushed, so this is the alignment of the surroundings: it moves
  // the table as a whole, unless the table centers itself or floats.
  const std::string& align = TextOf(PropStack->TopProp()->Values[Prop::TextAlign]);
  const uint8_t justify = align == "center" ? 2 : align == "right" ? 3 : 0;
  TProperties* top = PushElement("table");
  FTable = CreateHtmlTable(p.Document, Attributes, top);
  FTableBlock = CreateTableBlock(p.Document, top, FOuter, FTable, Attributes);
  if (justify != 0 && TableJustify(FTableBlock) != 2 && Float(AsBlock(FTableBlock)) == 0)
    SetTableJustify(FTableBlock, justify);
  AddSection(ContentCell(AsBlock(FTableBlock)), AsSectionBase(FTable), Reader().TagPos);
  // Built now because the tag's attributes last only until the next tag is read.
  FCombined = CreateTableAndCaptionBlock(p.Document, top, FOuter, Attributes, FTableBlock);
}

void TTableParse::Loop() {
  TReaderState& r = Reader();
  // /TABLE stays the current symbol here; Parse reads past it.
  while (r.Sy != TableEndSy && r.Sy != EofSy) {
    DispatchRound([this, &r] {
      switch (r.Sy) {
        case TDSy:
        case THSy:
          StartCell();
          return;
        case TDEndSy:
        case THEndSy:
          FinishCell();
          NextSymbol();
          return;
        case TRSy:
          StartRow();
          return;
        case TREndSy:
          FinishRow();
          NextSymbol();
          return;
        case CaptionSy:
          Caption();
          return;
        case CaptionEndSy:  // a /CAPTION that closes nothing
        case OtherSy:
          NextSymbol();
          return;
        case ColSy:
        case ColGroupSy:
          ColumnGroups();
          return;
        default:
          break;
      }
      // A single blank between the tags of a table is dropped; as content it would make a section
      // before the table.
      if (RowGroups.Has(r.Sy))
        RowGroup();
      else if (r.Sy == TextSy && Token->Count() == 1 && Token->Chars()[0] == u' ')
        NextSymbol();
      else
        ContentBefore();
    });
  }
}

void TTableParse::StartCell() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  const uint8_t sy = r.Sy;
  FFirstRowGroup = false;
  CloseLink();
  // Lists in a cell start at level 0 whatever lists surround the table; Finish restores the outer
  // level.
  p.ListLevel = 0;
  if (FRow) {
    FinishCell();
    // Leaves the row's set on top and drops the previous cell's with whatever was left open in it:
    // with FRowLevel 4 the row's set is at 5, and all above it goes.
    PopTo(FRowLevel + 1);
  } else {
    // A cell without a TR opens a row of its own, with no attributes and middle alignment.
    FRowVAlign = 2;
    FRowLevel = PropStackTopIndex();
    FRow = CreateCellList(nullptr, PushElementProperties("tr", "", "", nullptr, "", ""));
  }
  TProperties* top = PushElement(sy == TDSy ? "td" : "th");
  uint8_t vAlign = GetVAlignAttribute(FRowVAlign);
  if (FManager) {
    // Nothing is placed between this lookup and the AddCell in FinishCell, so both find the same
    // starting column.
    const int32_t column = FManager->FindColNum(RowsMade());
    if (column >= 0 && column < static_cast<int32_t>(FColumns.size())) {
      const TColumnFormat& format = FColumns[static_cast<size_t>(column)];
      // The column's alignment yields to the cell's own ALIGN.
      if (!format.Align.empty()) top->Values[Prop::TextAlign] = format.Align;
      if (format.VAlign != 0) vAlign = format.VAlign;
    }
  }
  ApplyAlignAttribute();
  // Neither a style, the column nor ALIGN set an alignment: header cells are centered and data
  // cells go left.
  if (TextOf(top->Values[Prop::TextAlign]) == "none")
    top->Values[Prop::TextAlign] = std::string(sy == THSy ? "center" : "left");
  FCell = CreateCellObj(p.Document, vAlign, Attributes, top);
  p.Cell = ContentCell(FCell);
  TAttribute* noWrap;
  // NOWRAP counts only for a cell without a fixed width; one with a pixel width still breaks its
  // lines.
  p.NoBreak = Attributes->Find(NoWrapSy, noWrap) && (SpecWidth(FCell) == 0 || WidthIsPercent(FCell));
  SkipSpaces();
  NextSymbol();
  // Returns at a symbol of CellContent and leaves the cell open; Loop acts on that symbol, and
  // FinishCell closes the cell.
  ParseBody(CellContent);
}

void TTableParse::StartRow() {
  FinishRow();
  // Taken after FinishRow has popped the previous row's sets, and before this row's is pushed.
  FRowLevel = PropStackTopIndex();
  TProperties* top = PushElement("tr");
  ApplyAlignAttribute();
  FRow = CreateCellList(Attributes, top);
  FRowVAlign = GetVAlignAttribute(2);
  NextSymbol();
}

void TTableParse::Caption() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  CloseLink();
  p.NoBreak = false;
  FinishCell();
  TAttribute* align;
  if (Attributes->Find(AlignSy, align)) FCaptionOnTop = LowerCase(align->Text) != "bottom";
  TProperties* top = PushElement("caption");
  // A further caption adds its content to the first one's block, while the last ALIGN given
  // decides the side.
  if (!FCaption) FCaption = CreateBlock(p.Document, top, FOuter, Attributes);
  p.Cell = ContentCell(FCaption);
  NextSymbol();
  ParseBody(CellContent);
  FinishSection();
  PopElementProperties("caption");
  p.Cell = nullptr;
  // Any other symbol that ended the caption is left for Loop.
  if (r.Sy == CaptionEndSy) NextSymbol();
}

void TTableParse::ColumnGroups() {
  TReaderState& r = Reader();
  const bool take = FFirstRowGroup;
  // Stays at its defaults for a COL outside a COLGROUP, and is the starting point of each COL
  // inside one.
  TColumnFormat group;
  if (r.Sy == ColGroupSy) {
    int32_t span = 1;
    if (take) ReadColAttributes(group, span);
    SkipSpaces();
    NextSymbol();
  }
  while (r.Sy == ColSy) {
    if (take) {
      TColumnFormat column = group;
      int32_t span = 1;
      ReadColAttributes(column, span);
      // At most 100 columns come from one COL, so a SPAN of 5000 adds 100.
      for (int32_t i = 0; i < std::min(span, 100); ++i) {
        AddColumnSpec(FTable, column.Width, column.WidthIsPercent);
        FColumns.push_back(column);
      }
    }
    // Blanks between COL tags would otherwise arrive as text and end the loop.
    SkipSpaces();
    NextSymbol();
  }
  if (r.Sy == ColGroupEndSy) NextSymbol();
  // Without COL elements there is no manager, and StartCell and FinishCell skip the placement.
  if (!FManager && !FColumns.empty()) FManager = std::make_unique<TCellManager>(static_cast<int32_t>(FColumns.size()));
}

void TTableParse::RowGroup() {
  const uint8_t sy = Reader().Sy;
  // The open row must be finished before the kind and group number change, as it still belongs to
  // the old group.
  FinishRow();
  ++FRowGroup;
  if (FManager) FManager->EndRowGroup();
  if (FGroupLevel >= 0) PopTo(FGroupLevel);
  FGroupLevel = PropStackTopIndex();
  // A THEAD after a row has been added to the table falls through to the last branch: its rows are
  // body rows and it pushes no set. The end tags of groups go there too.
  if (sy == THeadSy && RowCount(FTable) == 0) {
    FRowKind = 0;
    PushElement("thead");
  } else if (sy == TBodySy) {
    FRowKind = 1;
    PushElement("tbody");
  } else if (sy == TFootSy) {
    FRowKind = 2;
    PushElement("tfoot");
  } else {
    FRowKind = 1;
  }
  NextSymbol();
}

// Content outside any cell stands before the table.
void TTableParse::ContentBefore() {
  TParserState& p = Parser();
  TCellBasic* current = p.Cell;
  // The table's block joins FOuter only in Finish, so whatever is added here comes ahead of it.
  p.Cell = FOuter;
  ParseBody(CellContent);
  FinishSection();
  p.Cell = current;
}

// Does nothing when neither a cell nor a caption is open, so each caller may call it without
// checking. The cell's property sets stay on the stack; StartCell or FinishRow pops them.
void TTableParse::FinishCell() {
  TParserState& p = Parser();
  if (p.Cell) FinishSection();
  if (FCell) {
    DropTrailingMargin(ContentCell(FCell));
    AddCell(FRow, FCell);
    // Must run before the row is added to the table, while RowsMade is still this row's index.
    if (FManager) FManager->AddCell(RowsMade(), FCell);
    FCell = nullptr;
  }
  p.Cell = nullptr;
}

void TTableParse::FinishRow() {
  CloseLink();
  if (!FRow) return;
  FinishCell();
  if (FRowKind == 2)
    FFootRows.push_back(FRow);
  else
    AddRow(FTable, FRow);
  SetRowKind(FRow, FRowKind);
  SetRowGroup(FRow, FRowGroup);
  FRow = nullptr;
  // Removes the row's set together with those of its last cell and of elements left open in it.
  PopTo(FRowLevel);
}

void TTableParse::Finish() {
  // The work is done once only; a second call returns here.
  if (std::exchange(FFinished, true)) return;
  TParserState& p = Parser();
  CloseLink();
  // An exception within a caption can leave a current cell with no row open, where FinishRow alone
  // would return without closing it.
  FinishCell();
  FinishRow();
  if (FGroupLevel >= 0) PopTo(FGroupLevel);
  // The foot rows follow all others, in the order they were read.
  for (TCellList* row : FFootRows) AddRow(FTable, row);
  FFootRows.clear();
  if (FCaption) {
    SetCaptionOnTop(FCombined, FCaptionOnTop);
    SetCaption(FCombined, FCaption);
    TCellBasic* content = ContentCell(AsBlock(FCombined));
    const int32_t position = Reader().TagPos;
    if (FCaptionOnTop) AddSection(content, AsSectionBase(FCaption), position);
    AddSection(content, AsSectionBase(AsBlock(FTableBlock)), position);
    if (!FCaptionOnTop) AddSection(content, AsSectionBase(FCaption), position);
    AddSection(FOuter, AsSectionBase(AsBlock(FCombined)), position);
    // The table block was created with FOuter as its containing cell, but now stands inside the
    // combined block.
    SetContainingCell(AsBlock(FTableBlock), content);
  } else {
    // Needs the combined block, so it comes before that block is freed.
    RegisterTableID(FCombined);
    FreeSection(AsSectionBase(AsBlock(FCombined)));
    AddSection(FOuter, AsSectionBase(AsBlock(FTableBlock)), Reader().TagPos);
  }
  PopElementProperties("table");
  p.NoBreak = FSavedNoBreak;
  p.ListLevel = FSavedListLevel;
  // Takes back the count ParseTable added, also when an exception ended the table.
  --p.TableDepth;
  FManager.reset();
  p.Cell = FOuter;
  p.Section = nullptr;
}

}  // namespace

void ParseTable() {
  TParserState& p = Parser();
  // With a limit of 10, the eleventh table inside one another is the first not read as a table.
  if (p.TableDepth >= MaxTableDepth) {
    // Too deep: the table's structure is not read up to its own /TABLE, so that its rows and cells
    // flow into the enclosing cell instead of ending it; the enclosing table keeps its cells.
    Reader().DroppedTables = 1;
    NextSymbol();
    return;
  }
  ++p.TableDepth;
  TTableParse().Parse();
}
