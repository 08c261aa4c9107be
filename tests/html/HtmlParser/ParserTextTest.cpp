// Form control content, preformatted text and plain-text documents against the recording model.
#include <string>

#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

class ParserTextTest : public ParserFixture {};

TEST_F(ParserTextTest, SelectReadsItsOptionsUpToItsEnd) {
  // "<select><option>a<option selected>b</select>": the last byte 43. "<select><option> a
  // </option>": trimmed. "<select><option>a<p>b": P at 17, "b" at 20.
  const Case cases[] = {
      {"the selected option",
       "<select><option>a<option selected>b</select>",
       {"X1 = select in S1 of B1 @0", "X1 option \"a\" cp 0", "X1 option \"b\" selected cp 0 [SELECTED=]", "X1 reset",
        "X1 style select", "add S1 to B1 @43"}},
      {"option text is trimmed and VALUE kept",
       "<select><option value=v> a </option></select>",
       {"X1 = select in S1 of B1 @0", "X1 option \"a\" cp 0 [VALUE=v]", "X1 reset", "X1 style select",
        "add S1 to B1 @44"}},
      {"P ends an open list and stays for the page",
       "<select><option>a<p>b",
       {"X1 = select in S1 of B1 @0", "X1 option \"a\" cp 0", "X1 reset", "X1 style select", "add S1 to B1 @17",
        "B2 = TBlock p in B1", "add B2 to B1 @17", "S2 = TSection p indent", "S2 << \"b\" @20", "add S2 to B2 @20"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Html), c.Log) << c.Name;
}

TEST_F(ParserTextTest, TextAreaContentIsReadAsItStands) {
  // "<textarea>x<b>y</b>\nz</textarea>": the last byte 31.
  EXPECT_EQ(Parse("<textarea>x<b>y</b>\nz</textarea>"),
            (TLog{"X1 = textarea in S1 of B1 @0", "X1 text \"x<b>y</b>\\r\\n\"", "X1 text \"z\"", "X1 reset",
                  "X1 style textarea", "add S1 to B1 @31"}));
  EXPECT_EQ(Lines(Parse("<textarea>a&lt;b<!-- c --></TEXTAREA >d"), "X1 text"), TLog{"X1 text \"a<b<!-- c -->\""});
  EXPECT_EQ(Lines(Parse("<textarea><!-- c --></textarea>"), "X1 text"), TLog{"X1 text \"<!-- c -->\""});
  // References resolve in the page's own code page: in a UTF-8 page "&eacute;" is one character
  // among the page's bytes.
  EXPECT_EQ(Lines(ParseWhole("\xEF\xBB\xBF<textarea>caf&eacute; \xC3\xA9</textarea>"), "X1 text"),
            TLog{"X1 text \"caf\u00E9 \u00E9\""});
}

TEST_F(ParserTextTest, PreformattedTextKeepsItsLinesAndBlanks) {
  // "<pre>a  b</pre>": "a  b" at 5..8, /PRE at 9. "<pre>a\nb</pre>": the line end at 6, "b" at 7.
  // "<pre>a<table>": TABLE at 6. "<pre><b>x</b>": "x" at 8, the last byte 12. "<pre>a<p>b</pre>":
  // P at 6, "b" at 9.
  const Case cases[] = {
      {"blanks kept",
       "<pre>a  b</pre>",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "S2 << \"a  b\" @5..8",
        "add S2 to B2 @9"}},
      {"a section per line",
       "<pre>a\nb</pre>",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "S2 << \"a\" @5",
        "add S2 to B2 @6", "S3 = TPreFormated pre", "S3 << \"b\" @7", "add S3 to B2 @8"}},
      {"TABLE ends the PRE and is left for the page",
       "<pre>a<table>",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "S2 << \"a\" @5",
        "add S2 to B2 @6", "T1 = ThtmlTable table", "B3 = TTableBlock table for T1 in B1", "add T1 to B3 @6",
        "B4 = TTableAndCaptionBlock table for B3 in B1", "B4 registers the table's id", "free B4", "add B3 to B1 @6"}},
      {"bold inside",
       "<pre><b>x</b>",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "S2 font b",
        "S2 << \"x\" @8", "S2 font pre", "add S2 to B2 @12"}},
      {"TT is ignored",
       "<pre><tt>x",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "S2 << \"x\" @9",
        "add S2 to B2 @9"}},
      {"a paragraph inside",
       "<pre>a<p>b</pre>",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "S2 << \"a\" @5",
        "add S2 to B2 @6", "B3 = TBlock p in B2", "add B3 to B2 @6", "S3 = TPreFormated p indent", "S3 << \"b\" @9",
        "add S3 to B3 @10"}},
      {"the text after an image map keeps its blanks and lines",
       "<pre><map name=m></map>a  b\nc</pre>",
       {"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre", "map M areas 0",
        "S2 << \"a  b\" @23..26", "add S2 to B2 @27", "S3 = TPreFormated pre", "S3 << \"c\" @28", "add S3 to B2 @29"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Html), c.Log) << c.Name;
}

// A line break right after <pre> belongs to the tag: "<pre>\na\n\nb</pre>" shows "a", an empty line
// and "b" ("a" at 6, the line ends at 7 and 8, "b" at 9, /PRE at 10); after CR LF "a" is at 7.
TEST_F(ParserTextTest, TheLineBreakAfterThePreTagIsNoLine) {
  EXPECT_EQ(Parse("<pre>\na\n\nb</pre>"),
            (TLog{"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre",
                  "S2 << \"a\" @6", "add S2 to B2 @7", "S3 = TPreFormated pre", "add S3 to B2 @8",
                  "S4 = TPreFormated pre", "S4 << \"b\" @9", "add S4 to B2 @10"}));
  EXPECT_EQ(Lines(Parse("<pre>\r\na</pre>"), "<<"), TLog{"S2 << \"a\" @7"});
}

// A tab stands for the blanks up to the next column of eight, counted from the line's start over
// the text of earlier font runs too; each blank carries the tab's position.
TEST_F(ParserTextTest, TabsOfPreformattedTextGoToEveryEighthColumn) {
  const Case cases[] = {
      // "a" at 5, the tab at 6, "b" at 7; the next line's tab at 9, "c" at 10.
      {"from the line's start",
       "<pre>a\tb\n\tc</pre>",
       {"S2 << \"a       b\" @5..6,6,6,6,6,6,6..7", "S3 << \"        c\" @9,9,9,9,9,9,9,9..10"}},
      // "ab" at 5..6 ends a run at <b>; "c" at 10 is the fourth column, the tab at 11 fills five.
      {"after another run",
       "<pre>ab<b>c\td</b></pre>",
       {"S2 << \"ab\" @5..6", "S2 << \"c     d\" @10..11,11,11,11,11..12"}},
      // Eight characters reach the stop: the tab goes on to the next.
      {"at a stop", "<pre>abcdefgh\ti</pre>", {"S2 << \"abcdefgh        i\" @5..13,13,13,13,13,13,13,13..14"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Parse(c.Html), "<<"), c.Log) << c.Name;
  EXPECT_EQ(Lines(ParseText("a\tb"), "<<"), TLog{"S2 << \"a       b\" @0..1,1,1,1,1,1,1..2"});
}

// The line end right before "</pre>" (or at the end of a plain-text file) ends the last line and
// starts none: the section it began is dropped, and a second line end makes one empty line.
// "<pre>a\n</pre>": "a" at 5, the line end at 6; "<pre>a\n\n</pre>": line ends at 6 and 7.
// "a\nb\n" as plain text: "a" at 0, "b" at 2, line ends at 1 and 3.
TEST_F(ParserTextTest, TheLineBreakBeforeTheEndMakesNoLine) {
  const TLog pre{"add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0",      "S2 = TPreFormated pre",
                 "S2 << \"a\" @5",  "add S2 to B2 @6",       "S3 = TPreFormated pre"};
  TLog one = pre, two = pre;
  one.insert(one.end(), {"detach S3", "free S3"});
  two.insert(two.end(), {"add S3 to B2 @7", "S4 = TPreFormated pre", "detach S4", "free S4"});
  EXPECT_EQ(Parse("<pre>a\n</pre>"), one);
  EXPECT_EQ(Parse("<pre>a\n\n</pre>"), two);
  EXPECT_EQ(ParseText("a\nb\n"),
            (TLog{"code page 0", "B1 = TBodyBlock default in doc", "add B1 to doc @-1", "S1 = TSection default indent",
                  "add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre",
                  "S2 << \"a\" @0", "add S2 to B2 @1", "S3 = TPreFormated pre", "S3 << \"b\" @2", "add S3 to B2 @3",
                  "S4 = TPreFormated pre", "detach S4", "free S4"}));
}

TEST_F(ParserTextTest, PlainTextIsOnePreformattedBlockOfItsBytes) {
  // "a", E9, CR LF, "b": the line ends at 2, "b" at 4. The byte E9 is U+00E9 whatever the code page.
  EXPECT_EQ(ParseText("a\xE9\r\nb<i>"),
            (TLog{"code page 0", "B1 = TBodyBlock default in doc", "add B1 to doc @-1", "S1 = TSection default indent",
                  "add S1 to B1 @0", "B2 = TBlock pre in B1", "add B2 to B1 @0", "S2 = TPreFormated pre",
                  "S2 << \"a\u00E9\" @0..1", "add S2 to B2 @2", "S3 = TPreFormated pre", "S3 << \"b<i>\" @4..7",
                  "add S3 to B2 @7"}));
}

}  // namespace
