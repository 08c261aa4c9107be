// Tables against the recording model: rows, cells, row groups, captions, column formats
// and the cell manager, nesting and repairs.
#include <string>

#include "tests/ProcessorTime.h"
#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

class ParserTableTest : public ParserFixture {};

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST_F(ParserTableTest, ATableIsABlockWithRowsOfCells) {
  // "<table><td>a</table>": TD at 7, "a" at 11, /TABLE at 12. "<table>x<tr><td>1</table>": "x" at
  // 7, TR at 8, "1" at 16, /TABLE at 17. With a caption: "c" at 29, /CAPTION at 30, "a" at 48,
  // /TABLE at 49. "<table><td>a<!--" ends in an open comment while the cell is read (TD at 7);
  // "<table>x<!--" while the text after the tag is read.
  const Case cases[] = {
      {"a cell without a row starts one",
       "<table><td>a</table>",
       {"add S1 to B1 @0", "T1 = ThtmlTable table", "B2 = TTableBlock table for T1 in B1", "add T1 to B2 @0",
        "B3 = TTableAndCaptionBlock table for B2 in B1", "R1 = TCellList tr", "C1 = TCellObj td valign 2",
        "S2 = TSection td indent", "S2 << \"a\" @11", "add S2 to C1 @12", "drop trailing margin of C1: none",
        "R1 cell C1", "T1 row R1", "R1 kind 1", "R1 group 0", "B3 registers the table's id", "free B3",
        "add B2 to B1 @12"}},
      {"content outside the cells stands before the table",
       "<table>x<tr><td>1</table>",
       {"add S1 to B1 @0",
        "T1 = ThtmlTable table",
        "B2 = TTableBlock table for T1 in B1",
        "add T1 to B2 @0",
        "B3 = TTableAndCaptionBlock table for B2 in B1",
        "S2 = TSection table indent",
        "S2 << \"x\" @7",
        "add S2 to B1 @8",
        "R1 = TCellList tr",
        "C1 = TCellObj td valign 2",
        "S3 = TSection td indent",
        "S3 << \"1\" @16",
        "add S3 to C1 @17",
        "drop trailing margin of C1: none",
        "R1 cell C1",
        "T1 row R1",
        "R1 kind 1",
        "R1 group 0",
        "B3 registers the table's id",
        "free B3",
        "add B2 to B1 @17"}},
      {"a caption below",
       "<table><caption align=bottom>c</caption><tr><td>a</table>",
       {"add S1 to B1 @0",
        "T1 = ThtmlTable table",
        "B2 = TTableBlock table for T1 in B1",
        "add T1 to B2 @0",
        "B3 = TTableAndCaptionBlock table for B2 in B1",
        "B4 = TBlock caption [ALIGN=bottom] in B1",
        "S2 = TSection caption indent",
        "S2 << \"c\" @29",
        "add S2 to B4 @30",
        "R1 = TCellList tr",
        "C1 = TCellObj td valign 2",
        "S3 = TSection td indent",
        "S3 << \"a\" @48",
        "add S3 to C1 @49",
        "drop trailing margin of C1: none",
        "R1 cell C1",
        "T1 row R1",
        "R1 kind 1",
        "R1 group 0",
        "B3 caption on top 0",
        "B3 caption B4",
        "add B2 to B3 @49",
        "add B4 to B3 @49",
        "add B3 to B1 @49",
        "B2 in B3"}},
      {"an error inside a cell still leaves the table in the page",
       "<table><td>a<!--",
       {"add S1 to B1 @0", "T1 = ThtmlTable table", "B2 = TTableBlock table for T1 in B1", "add T1 to B2 @0",
        "B3 = TTableAndCaptionBlock table for B2 in B1", "R1 = TCellList tr", "C1 = TCellObj td valign 2",
        "drop trailing margin of C1: none", "R1 cell C1", "T1 row R1", "R1 kind 1", "R1 group 0",
        "B3 registers the table's id", "free B3", "add B2 to B1 @7"}},
      {"an error in the first symbol after the TABLE tag too",
       "<table>x<!--",
       {"add S1 to B1 @0", "T1 = ThtmlTable table", "B2 = TTableBlock table for T1 in B1", "add T1 to B2 @0",
        "B3 = TTableAndCaptionBlock table for B2 in B1", "B3 registers the table's id", "free B3", "add B2 to B1 @0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Html), c.Log) << c.Name;
}

TEST_F(ParserTableTest, CellsAlignByTheirKindTheirColumnAndTheirOwnAlign) {
  Watch({{Prop::TextAlign, "align"}});
  const Case cases[] = {
      {"TH centred, TD left",
       "<table><tr><th>a<td>b</table>",
       {"C1 = TCellObj th{align:center} valign 2", "C2 = TCellObj td{align:left} valign 2"}},
      {"a column's ALIGN yields to the cell's",
       "<table><col align=right><col align=right><tr><td>a<td align=left>b</table>",
       {"C1 = TCellObj td{align:right} valign 2", "C2 = TCellObj td{align:left} valign 2 [ALIGN=left]"}},
      {"a column's VALIGN, and the row's",
       "<table><col valign=bottom><col><tr valign=top><td>a<td>b</table>",
       {"C1 = TCellObj td{align:left} valign 4", "C2 = TCellObj td{align:left} valign 1"}},
      // Three columns: left, center, right. The first cell spans two rows, so the next row's first
      // free column is the second.
      {"a ROWSPAN takes its column in the next row",
       "<table><col align=left><col align=center><col align=right><tr><td rowspan=2>a<td>b<tr><td>c</table>",
       {"C1 = TCellObj td{align:left} valign 2 [ROWSPAN=2]", "C2 = TCellObj td{align:center} valign 2",
        "C3 = TCellObj td{align:center} valign 2"}},
      {"any ROWSPAN costs only the rows that come",
       "<table><col align=left><col align=right><tr><td rowspan=2147483647>a<td>b<tr><td>c<tr><td>d</table>",
       {"C1 = TCellObj td{align:left} valign 2 [ROWSPAN=2147483647]", "C2 = TCellObj td{align:right} valign 2",
        "C3 = TCellObj td{align:right} valign 2", "C4 = TCellObj td{align:right} valign 2"}},
      {"a ROWSPAN ends with its row group",
       "<table><col align=left><col align=right><tbody><tr><td rowspan=2>a<td>b<tbody><tr><td>c</table>",
       {"C1 = TCellObj td{align:left} valign 2 [ROWSPAN=2]", "C2 = TCellObj td{align:right} valign 2",
        "C3 = TCellObj td{align:left} valign 2"}},
      {"a COLGROUP's ALIGN and VALIGN for its COLs, which may say otherwise",
       "<table><colgroup align=center valign=bottom><col><col align=right valign=top></colgroup><tr><td>a<td>b</table>",
       {"C1 = TCellObj td{align:center} valign 4", "C2 = TCellObj td{align:right} valign 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Parse(c.Html), "TCellObj"), c.Log) << c.Name;
}

TEST_F(ParserTableTest, ARowSpanReachesAtMost65534Rows) {
  // Two columns, left and right. The first cell asks for 70000 rows but holds its column for
  // 65534: rows 2 to 65534 find only the right column free, row 65535 the left one again.
  const std::string page =
      "<table><col align=left><col align=right><tr><td rowspan=70000>a<td>b" + Repeat("<tr><td>c", 65534) + "</table>";
  Watch({{Prop::TextAlign, "align"}});
  const TLog cells = Lines(Parse(page), "TCellObj");
  ASSERT_EQ(cells.size(), 65536u);
  EXPECT_EQ(cells[cells.size() - 2], "C65535 = TCellObj td{align:right} valign 2");
  EXPECT_EQ(cells.back(), "C65536 = TCellObj td{align:left} valign 2");
}

// A row costs what its cells take, not what the table's columns are: a hundred thousand rows of a
// million columns find their first column free at once.
TEST_F(ParserTableTest, TheCellManagerGoesThroughRowsWithoutGoingThroughTheirColumns) {
  TCellManager manager(1000000);
  const double start = ThreadSeconds();
  for (int32_t row = 0; row < 100000; ++row) ASSERT_EQ(manager.FindColNum(row), 0);
  EXPECT_LT(ThreadSeconds() - start, 0.5);
}

TEST_F(ParserTableTest, ColumnSpecificationsComeBeforeTheFirstCell) {
  // With three columns a COLSPAN of 5 in the first one finds only three.
  EXPECT_EQ(Lines(Parse("<table><col><col><col><tr><td colspan=5>a</table>"), "colspan"), TLog{"C1 colspan 3"});
  EXPECT_EQ(Lines(Parse("<table><colgroup width=20% align=center><col><col span=2 width=7></colgroup><td>a</table>"),
                  "T1 col"),
            (TLog{"T1 col 200%", "T1 col 7", "T1 col 7"}));
  EXPECT_EQ(Lines(Parse("<table><col span=500></table>"), "T1 col").size(), 100u);
  EXPECT_EQ(Lines(Parse("<table><tr><td>a<col></table>"), "T1 col"), TLog{});
}

TEST_F(ParserTableTest, RowGroupsGiveTheRowKindAndFootRowsComeLast) {
  // Cells and rows whose end tags were left out end at the next group.
  const TLog foot = Parse("<table><tfoot><tr><td>f<tbody><tr><td>b</table>");
  EXPECT_EQ(Lines(foot, "T1 row"), (TLog{"T1 row R2", "T1 row R1"}));
  EXPECT_EQ(Lines(foot, " kind "), (TLog{"R1 kind 2", "R2 kind 1"}));
  EXPECT_EQ(Lines(Parse("<table><thead><tr><td>h</thead><tr><td>b</table>"), " kind "),
            (TLog{"R1 kind 0", "R2 kind 1"}));
  EXPECT_EQ(Lines(Parse("<table><tr><td>b<thead><tr><td>h</table>"), " kind "), (TLog{"R1 kind 1", "R2 kind 1"}));
  // Every row-group tag, start or end, begins the next group; foot rows keep theirs.
  EXPECT_EQ(
      Lines(Parse("<table><tr><td>a<tbody><tr><td>b<tr><td>c</tbody><tr><td>d<tfoot><tr><td>f</table>"), " group "),
      (TLog{"R1 group 0", "R2 group 1", "R3 group 1", "R4 group 2", "R5 group 3"}));
}

TEST_F(ParserTableTest, NoWrapCellsKeepTheirLinesUnlessTheyHaveAPixelWidth) {
  const TLog log = Parse("<table><tr><td nowrap>a b<td nowrap width=50>c d<td nowrap width=50%>e f</table>");
  EXPECT_EQ(Lines(log, "<<"),
            (TLog{"S2 << \"a b\" @22..24 nobr", "S3 << \"c d\" @45..47", "S4 << \"e f\" @69..71 nobr"}));
}

TEST_F(ParserTableTest, TablesNestTenDeepAndTheTenthKeepsItsCells) {
  // Ten tables, each in the first cell of the one around it; in the tenth's cell an eleventh
  // table with two cells, then the tenth's second cell.
  const std::string page = Repeat("<table><tr><td>", 10) + "<table><tr><td>a<td>b</table><td>c" +
                           Repeat("</table>", 10) + "<table><td>z</table>";
  const TLog log = Parse(page);
  EXPECT_EQ(Lines(log, "R10 cell"), (TLog{"R10 cell C10", "R10 cell C11"}));
  EXPECT_EQ(Lines(log, "R9 cell"), TLog{"R9 cell C9"});
  // The eleventh table's text stays in the tenth's first cell; a later table parses as usual.
  // "a" at 165 (ten times 15 bytes of tags, then 15 more), "b" at 170, "c" at 183, "z" at 275.
  EXPECT_EQ(Lines(log, "<<"), (TLog{"S2 << \"a\" @165", "S2 << \"b\" @170", "S3 << \"c\" @183", "S4 << \"z\" @275"}));
  EXPECT_EQ(Lines(log, "ThtmlTable").size(), 11u);
}

TEST_F(ParserTableTest, AStrayCaptionEndTagIsIgnored) {
  EXPECT_EQ(Lines(Parse("<table><tr><td>a</caption><td>b</table>"), "R1 cell"), (TLog{"R1 cell C1", "R1 cell C2"}));
}

}  // namespace
