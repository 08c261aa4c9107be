// Lists and list items against the recording model.
#include <string>

#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

// Parses short lists and checks the blocks, sections and item markers that the recording model
// logs. The tests compare either the whole log after the shared start, where the order of making,
// adding and closing matters, or just the lines that hold a given text. Block and section numbers
// start again with each parse: B1 and S1 belong to the body, so the first list is B2 and its first
// item B3.
class ParserListTest : public ParserFixture {};

// The position in an "add S" line is that of the tag that ended the section. In the first case the
// second LI at 17 closes the first item, so S2 is added to B3 @17, and the count goes from 5 to 6.
// A list without items gets no section, whereas an empty item gets character 160 so that its line
// exists.
TEST_F(ParserListTest, ListsAndTheirItemsAreBlocks) {
  // "<ol start=5><li>a<li>b</ol>": the LIs at 12 and 17, "a" at 16, "b" at 21, /OL at 22.
  // "<ul></ol>x": "x" at 9. "<li></li>": the last byte 8. "<ul><li>text<pre>x</pre></ul>": "text"
  // at 8, PRE at 12, "x" at 17, /PRE at 18. "<li>a<p>b": "a" at 4, P at 5, "b" at 8.
  const Case cases[] = {
      {"numbered from START",
       "<ol start=5><li>a<li>b</ol>",
       {"add S1 to B1 @0", "B2 = TBlock ol [START=5] in B1", "add B2 to B1 @0",
        "B3 = TBlockLI li ol type 1 number 5 level 1 in B2", "add B3 to B2 @12", "S2 = TSection li indent",
        "S2 << \"a\" @16", "add S2 to B3 @17", "drop trailing margin of B3: none",
        "B4 = TBlockLI li ol type 1 number 6 level 1 in B2", "add B4 to B2 @17", "S3 = TSection li indent",
        "S3 << \"b\" @21", "add S3 to B4 @22", "drop trailing margin of B4: none", "drop trailing margin of B4: none",
        "drop trailing margin of B2: none"}},
      {"an empty list", "<ul></ul>", {"add S1 to B1 @0", "B2 = TBlock ul in B1", "add B2 to B1 @0"}},
      {"a foreign end tag closes the empty list, whose own set goes",
       "<ul></ol>x",
       {"add S1 to B1 @0", "B2 = TBlock ul in B1", "add B2 to B1 @0", "S2 = TSection default indent", "S2 << \"x\" @9",
        "add S2 to B1 @9"}},
      {"an empty item keeps a line for its marker",
       "<li></li>",
       {"add S1 to B1 @0", "B2 = TBlockLI li alone type 1 number 1 level 0 in B1", "add B2 to B1 @0",
        "S2 = TSection li indent", "S2 << #160 @0", "add S2 to B2 @8", "drop trailing margin of B2: none"}},
      {"PRE ends the item and stands in the list",
       "<ul><li>text<pre>x</pre></ul>",
       {"add S1 to B1 @0", "B2 = TBlock ul in B1", "add B2 to B1 @0",
        "B3 = TBlockLI li ul type 1 number 1 level 1 in B2", "add B3 to B2 @4", "S2 = TSection li indent",
        "S2 << \"text\" @8..11", "add S2 to B3 @12", "drop trailing margin of B3: none", "B4 = TBlock pre in B2",
        "add B4 to B2 @12", "S3 = TPreFormated pre", "S3 << \"x\" @17", "add S3 to B4 @18",
        "drop trailing margin of B2: none"}},
      {"P ends an item outside a list",
       "<li>a<p>b",
       {"add S1 to B1 @0", "B2 = TBlockLI li alone type 1 number 1 level 0 in B1", "add B2 to B1 @0",
        "S2 = TSection li indent", "S2 << \"a\" @4", "add S2 to B2 @5", "drop trailing margin of B2: none",
        "B3 = TBlock p in B1", "add B3 to B1 @5", "S3 = TSection p indent", "S3 << \"b\" @8", "add S3 to B3 @8"}},
  };
  // Parse also expects an empty PropStack afterwards, so a list closed by a foreign end tag, or
  // left open at the end of the page, must still give back its style set.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Html), c.Log) << c.Name;
}

TEST_F(ParserListTest, ItemsTakeTheirNumberTypeAndLevel) {
  // A list uses up a block number of its own, so in the row of three lists the items are B3, B5
  // and B7. VALUE=10 makes the next item 11, while VALUE=0 leaves the count running from 1 to 2. A
  // DD outside its list starts again at 1 and stands in B1.
  const Case cases[] = {
      {"VALUE restarts the count",
       "<ol><li>a<li value=10>b<li>c</ol>",
       {"B3 = TBlockLI li ol type 1 number 1 level 1 in B2",
        "B4 = TBlockLI li ol type 1 number 10 level 1 [VALUE=10] in B2",
        "B5 = TBlockLI li ol type 1 number 11 level 1 in B2"}},
      {"VALUE 0 is no value",
       "<ol><li>a<li value=0>b</ol>",
       {"B3 = TBlockLI li ol type 1 number 1 level 1 in B2",
        "B4 = TBlockLI li ol type 1 number 2 level 1 [VALUE=0] in B2"}},
      {"the type letter as written", "<ol type=i><li>a</ol>", {"B3 = TBlockLI li ol type i number 1 level 1 in B2"}},
      {"TYPE none and PLAIN draw no markers",
       "<ul type=None><li>a</ul><ul plain><li>b</ul><ul type=disc><li>c</ul>",
       {"B3 = TBlockLI li ul plain type 1 number 1 level 1 in B2",
        "B5 = TBlockLI li ul plain type 1 number 1 level 1 in B4",
        "B7 = TBlockLI li ul type 1 number 1 level 1 in B6"}},
      {"nested lists count their level",
       "<ul><li>a<dir><li>b</dir></ul>",
       {"B3 = TBlockLI li ul type 1 number 1 level 1 in B2", "B5 = TBlockLI li dir type 1 number 1 level 2 in B4"}},
      {"definition lists count DT and DD alike",
       "<dl><dt>t<dd>d</dl><dd>x",
       {"B3 = TBlockLI dt dl type 1 number 1 level 0 in B2", "B4 = TBlockLI dd dl type 1 number 2 level 0 in B2",
        "B5 = TBlockLI dd dl type 1 number 1 level 0 in B1"}},
  };
  // The filter drops the lines of the lists themselves; they show just as the parent after "in".
  for (const Case& c : cases) EXPECT_EQ(Lines(Parse(c.Html), "TBlockLI"), c.Log) << c.Name;
}

TEST_F(ParserListTest, AListInATableCellLeavesTheCellsEndToTheTable) {
  // The cell ends while LI and UL are still open, so the list has to stop at the cell's end tag
  // without consuming it.
  const TLog log = Parse("<table><tr><td><ul><li>a</td><td>b</table>");
  // Both cells belong to R1: the second TD is read by the table and not swallowed by the open
  // list.
  EXPECT_EQ(Lines(log, "R1 cell"), (TLog{"R1 cell C1", "R1 cell C2"}));
  EXPECT_EQ(Lines(log, "<<"), (TLog{"S2 << \"a\" @23", "S3 << \"b\" @33"}));
}

}  // namespace
