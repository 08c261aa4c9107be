// Tables: the grid with its spans, the three ways to widths, row heights, vertical alignment, and
// sizes that stay bounded. Cells of CELLSPACING=0 CELLPADDING=0 add nothing to their content,
// whose words are CharWidth() a character.
#include <string>
#include <vector>

#include "platform/runtime/Unicode.h"
#include "tests/html/HtmlSections/ModelFixture.h"

namespace {

// A table of the given columns' minimum and maximum widths and percents (tenths), for the width
// algorithms alone.
struct TColumnsCase {
  std::vector<TLength> Min, Max;
  std::vector<int32_t> Percents;
  int32_t GivenWidth, Width;
  std::vector<TLength> Widths;
};

class ModelTableTest : public ModelTest {
 protected:
  ThtmlTable* Table() { return First<ThtmlTable>(); }
  void Columns(ThtmlTable& table, const TColumnsCase& c) {
    table.ColumnCount = static_cast<int32_t>(c.Min.size());
    table.MinWidths = c.Min;
    table.MaxWidths = c.Max;
    table.Percents = c.Percents;
    table.Widths.assign(c.Min.size(), 0);
    table.GivenWidth = c.GivenWidth;
  }
};

// 30% and 70% with maxima of 100: the table needs the larger of 100 x 1000 / 300 = 333 and
// 100 x 1000 / 700 = 143, and with room it is 333 wide: 100 and 233.
TEST_F(ModelTableTest, PercentColumnsAskForTheWidthThatHoldsEveryMaximum) {
  const TColumnsCase cases[] = {
      {{10, 10}, {100, 100}, {300, 700}, 0, 500, {100, 233}},
      // A third column beside 100%: a 30000-pixel table would be needed; at 400 the percent
      // columns are scaled down until everything fits at its minimum or more.
      {{10, 10, 50}, {100, 100, 60}, {300, 700, 0}, 0, 400, {105, 245, 50}},
  };
  Load("<table><tr><td>x</td></tr></table>");
  ThtmlTable table(Doc.get(), nullptr, nullptr);
  for (const TColumnsCase& c : cases) {
    Columns(table, c);
    int32_t totalMin = 0, totalMax = 0;
    for (int32_t i = 0; i < table.ColumnCount; ++i) {
      totalMin += c.Min[static_cast<size_t>(i)];
      totalMax += c.Max[static_cast<size_t>(i)];
    }
    table.WidthsWithPercentColumns(totalMin, totalMax, c.Width);
    EXPECT_EQ(table.Widths, c.Widths);
  }
}

// WIDTH=500 and a 50% column whose content needs 300: 250 would be too narrow, so the column
// keeps 300 and the other column takes the rest.
TEST_F(ModelTableTest, APercentColumnNeverFallsBelowItsMinimum) {
  Load("<table width=500 cellspacing=0 cellpadding=0><tr><td width='50%'>" + std::string(300 / CharWidth(), 'x') +
       "</td><td>y</td></tr></table>");
  Layout(600);
  ThtmlTable* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Widths, (std::vector<TLength>{300, 200}));
  EXPECT_EQ(table->TableWidth, 500);
}

// Each row's cells, as "column/column span/row span" from the left.
std::vector<std::string> Placed(ThtmlTable& table) {
  std::vector<std::string> rows;
  for (int32_t r = 0; r < table.Rows->Count(); ++r) {
    std::string row;
    for (int32_t i = 0; i < table.Row(r)->Count(); ++i) {
      const TCellObj* cell = table.Row(r)->Cell(i);
      row += (i > 0 ? " " : "") + std::to_string(cell->Column) + "/" + std::to_string(cell->ColSpan) + "/" +
             std::to_string(cell->RowSpan);
    }
    rows.push_back(row);
  }
  return rows;
}

// A row's cells take the columns from the left that no row span of a row above holds.
TEST_F(ModelTableTest, SpansPlaceTheCellsOfTheRowsBelowAndAreHeldToTheTable) {
  struct TCase {
    const char* Name;
    std::string Html;
    int32_t Columns;
    std::vector<std::string> Rows;
  } const cases[] = {
      {"a COLSPAN=3 over a row of three gives three columns",
       "<tr><td colspan=3>a<tr><td>b<td>c<td>d",
       3,
       {"0/3/1", "0/1/1 1/1/1 2/1/1"}},
      {"ROWSPAN=5 in a table of three rows spans three",
       "<tr><td rowspan=5>a<td>b<tr><td>c<tr><td>d",
       2,
       {"0/1/3 1/1/1", "1/1/1", "1/1/1"}},
      {"a row span in the middle of a row is stepped over",
       "<tr><td>a<td rowspan=2>b<td>c<tr><td>d<td>e",
       3,
       {"0/1/1 1/1/2 2/1/1", "0/1/1 2/1/1"}},
      {"a last column of spans goes, and the span that made it shrinks",
       "<tr><td colspan=2>a<tr><td>b",
       1,
       {"0/1/1", "0/1/1"}},
      {"a ROWSPAN ends with its row group",
       "<tbody><tr><td rowspan=3>a<td>b<tr><td>c</tbody><tbody><tr><td>d<td>e",
       2,
       {"0/1/2 1/1/1", "1/1/1", "0/1/1 1/1/1"}},
      {"each row's cell of a staircase stands right of those above",
       "<tr><td rowspan=9>a<tr><td rowspan=9>b<tr><td rowspan=9>c",
       3,
       {"0/1/3", "1/1/2", "2/1/1"}},
      {"a column span ends where a row span from above holds the column",
       "<tr><td>a<td rowspan=2>b<tr><td colspan=3>c<td>d",
       3,
       {"0/1/1 1/1/2", "0/1/1 2/1/1"}},
      // Columns 0 to 3 of the page: b and c start in 0 and 1, x in 3; no cell starts in 2.
      {"a column no cell starts in is not kept",
       "<tr><td colspan=3>a<td>x<tr><td>b<td>c",
       3,
       {"0/2/1 2/1/1", "0/1/1 1/1/1"}},
      {"a COLSPAN beyond the last column spans to it",
       "<tr><td colspan=2000000000>a<td>b<tr><td>c",
       2,
       {"0/1/1 1/1/1", "0/1/1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load("<table>" + c.Html + "</table>");
    Layout(400);
    ThtmlTable* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ColumnCount, c.Columns);
    EXPECT_EQ(Placed(*table), c.Rows);
  }
  // Huge spans are held to what a page may ask for.
  Load("<table><tr><td colspan=2000000000 rowspan=2000000000>a</td></tr></table>");
  EXPECT_EQ(ColSpan(Table()->Row(0)->Cell(0)), MaxColSpan);
  EXPECT_EQ(RowSpan(Table()->Row(0)->Cell(0)), MaxRowSpan);
}

// Rows 40 and 50 high, no spacing or padding: b spans both rows (90 high) at the right of the two
// columns a spans, and c and d below a each take one of them.
TEST_F(ModelTableTest, ASpanningCellCoversTheColumnsAndRowsItSpans) {
  Load(
      "<table cellspacing=0 cellpadding=0><tr height=40><td colspan=2>a<td rowspan=2>b<tr height=50><td>c<td>dd"
      "</table>");
  Layout(400);
  Paint();
  ThtmlTable* table = Table();
  ASSERT_EQ(table->Widths.size(), 3u);
  const int32_t w0 = table->Widths[0], w1 = table->Widths[1], w2 = table->Widths[2];
  EXPECT_EQ(table->RowHeights, (std::vector<TLength>{40, 50}));
  TCellObj* a = table->Row(0)->Cell(0);
  TCellObj* b = table->Row(0)->Cell(1);
  TCellObj* d = table->Row(1)->Cell(1);
  EXPECT_EQ(a->Width, w0 + w1);
  EXPECT_EQ(a->Height, 40);
  EXPECT_EQ(b->Height, 90);
  EXPECT_EQ(b->Width, w2);
  EXPECT_EQ(b->Cell->CellRect.left, table->TableLeftX + w0 + w1);
  EXPECT_EQ(d->Cell->CellRect.left, table->TableLeftX + w0);
  EXPECT_EQ(d->Cell->CellRect.right, table->TableLeftX + w0 + w1);
  EXPECT_EQ(table->Row(1)->RowSpanHeight, 50);
  EXPECT_EQ(table->Row(0)->RowSpanHeight, 90);
}

// HEIGHT=400 on the table with two rows and CELLSPACING=2: a 50% cell asks for
// 50% of 400 - 2 - 2 x 2 = 197 pixels, its row for 199 with the spacing, and the other row takes
// the rest of the 398.
TEST_F(ModelTableTest, PercentHeightsShareTheTablesHeight) {
  Load("<table height=400 cellspacing=2><tr><td height='50%'>a</td></tr><tr><td>b</td></tr></table>");
  Layout(400, 600);
  EXPECT_EQ(Table()->RowHeights, (std::vector<TLength>{199, 199}));
}

// A row 28 high (HEIGHT) around a cell of one 18-pixel line leaves 10 pixels spare. VALIGN
// baseline reads as top.
TEST_F(ModelTableTest, VerticalAlignmentOffsetsTheCellContent) {
  const int32_t spare = 28 - LineHeight();
  struct TCase {
    const char* Align;
    int32_t Offset;
  } const cases[] = {{"top", 0}, {"middle", spare / 2}, {"bottom", spare}, {"baseline", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Align);
    Load(std::string("<table cellspacing=0 cellpadding=0><tr height=28><td valign=") + c.Align +
         ">a</td></tr></table>");
    Layout(300);
    TCellObj* cell = Table()->Row(0)->Cell(0);
    EXPECT_EQ(cell->Height, 28);
    EXPECT_EQ(cell->VOffset, c.Offset);
    EXPECT_EQ(Text(u"a")->LayoutY, Table()->LayoutY + c.Offset);
  }
}

// COL gives its column's cells their alignment, unless a cell has its own: two columns of 150
// (WIDTH=300 at the page's left, no spacing or padding) in rows 28 high. Column 1 right-aligns
// its one character to 150 - CharWidth(); column 2 puts its line at the bottom, 28 - LineHeight()
// down, where cells are otherwise centred. A cell's own ALIGN beats its column's, and so does its
// style's vertical-align (a VALIGN attribute does not).
TEST_F(ModelTableTest, ColumnsGiveTheirCellsTheirAlignment) {
  Load(
      "<body style='margin:0'><table width=300 cellspacing=0 cellpadding=0><col width=150 align=right><col width=150 "
      "valign=bottom>"
      "<tr height=28><td>a</td><td>b</td></tr><tr height=28><td align=left>c</td><td "
      "style='vertical-align:top'>d</td></tr>"
      "</table>");
  Layout(400);
  Paint();  // lines learn where they are drawn
  const int32_t rowY[2] = {Table()->LayoutY, Table()->LayoutY + 28};
  const int32_t middle = (28 - LineHeight()) / 2;
  struct TCase {
    const char16_t* Text;
    int32_t X, Y;
  } const cases[] = {{u"a", 150 - CharWidth(), rowY[0] + middle},
                     {u"b", 150, rowY[0] + 28 - LineHeight()},
                     {u"c", 0, rowY[1] + middle},
                     {u"d", 150, rowY[1]}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    TSection* section = Text(c.Text);
    ASSERT_NE(section, nullptr);
    ASSERT_GT(section->Lines->Count(), 0);
    EXPECT_EQ(section->Line(0)->DrawX, c.X);
    EXPECT_EQ(section->LayoutY, c.Y);
  }
}

// Laid out again at another width, a top-level table measures its rows again: the text that
// wrapped onto three lines in the narrow table takes one line in the wide one.
TEST_F(ModelTableTest, ATableLaidOutAtAnotherWidthMeasuresItsRowsAgain) {
  Load("<table cellspacing=0 cellpadding=0><tr><td>aaa bbb ccc</td></tr></table>");
  Layout(20 + 4 * CharWidth());
  EXPECT_EQ(Table()->RowHeights[0], 3 * LineHeight());
  Layout(400);
  EXPECT_EQ(Table()->RowHeights[0], LineHeight());
  EXPECT_EQ(Table()->Height, LineHeight());
}

// Three rows that each ask for a third of a 1-pixel table: every share rounds to nothing, and the
// rows still divide the pixel without dividing by zero.
TEST_F(ModelTableTest, RowsThatAskForNothingShareTheHeightWithoutDividingByZero) {
  Load(
      "<table height=1 cellspacing=0 cellpadding=0><tr><td height='33%'></td></tr><tr><td height='33%'></td></tr>"
      "<tr><td height='33%'></td></tr></table>");
  Layout(300);
  const std::vector<TLength>& rows = Table()->RowHeights;
  ASSERT_EQ(rows.size(), 3u);
  for (int32_t h : rows) EXPECT_GE(h, 0);
  EXPECT_EQ(rows[0] + rows[1] + rows[2], 1);
}

TEST_F(ModelTableTest, ACellLinkAnswersAnywhereInTheCellButItsContentsLinkWins) {
  Load("<table cellspacing=0 cellpadding=4><tr><td href='cell.htm'>xx <a href='text.htm'>yy</a></td></tr></table>");
  Layout(300);
  Paint();
  TCellObj* cell = Table()->Row(0)->Cell(0);
  const TRect r = cell->Cell->CellRect;
  TSection* s = Text(u"xx");
  auto urlAt = [&](int32_t x, int32_t y) {
    TUrlTarget* target = nullptr;
    TFormControlObj* control = nullptr;
    std::string title;
    Doc->LinkAt(&Picture->Canvas, x, y, target, control, title);
    std::unique_ptr<TUrlTarget> owned(target);
    return target ? target->Url : std::string();
  };
  const int32_t textY = s->ContentTopY + LineHeight() / 2;
  EXPECT_EQ(urlAt(s->Line(0)->DrawX + 4 * CharWidth(), textY), "text.htm");
  EXPECT_EQ(urlAt(s->Line(0)->DrawX + CharWidth() / 2, textY), "cell.htm");
  EXPECT_EQ(urlAt(r.right - 2, r.bottom - 2 + Doc->ScrollY), "cell.htm");
  EXPECT_EQ(urlAt(r.right + 5, textY), "");
}

TEST_F(ModelTableTest, AnEmptyCellOfABorderedTableHasNoBevelButKeepsItsColour) {
  Load("<table border=1 cellspacing=4 cellpadding=2><tr><td bgcolor=red></td><td>x</td></tr></table>");
  Layout(300);
  Paint();
  TCellObj* empty = Table()->Row(0)->Cell(0);
  TCellObj* full = Table()->Row(0)->Cell(1);
  const TRect e = empty->Cell->CellRect, f = full->Cell->CellRect;
  const uint32_t shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF;
  EXPECT_EQ(Pixel(f.left, (f.top + f.bottom) / 2), shadow);  // sunken: dark at the left
  EXPECT_EQ(Pixel(e.left + 1, (e.top + e.bottom) / 2), 0xFF0000u);
  EXPECT_NE(Pixel(e.left, (e.top + e.bottom) / 2), shadow);
}

}  // namespace
