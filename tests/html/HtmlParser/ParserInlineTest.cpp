// Inline elements and fonts: pushes and pops of element styles, font sizes, links and anchors,
// text, images, page and line breaks, against the recording model.
#include <string>

#include "html/HtmlSections.h"
#include "platform/runtime/TestProbes.h"
#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

class ParserInlineTest : public ParserFixture {};

TEST_F(ParserInlineTest, AnEndTagClosesItsElementWhereverItStandsAndTheSetsAboveInheritAgain) {
  Watch({{Prop::FontWeight, "weight"}, {Prop::FontStyle, "style"}});
  // "<b><i>x</b>y</i>": "x" at 6, "y" at 11, the last byte 15. "y" is italic and no longer bold,
  // whether B is the first element above the base set or stands above BODY.
  EXPECT_EQ(Parse("<b><i>x</b>y</i>"),
            (TLog{"S1 font b{weight:bold;style:none}", "S1 font i{weight:bold;style:italic}", "S1 << \"x\" @6",
                  "S1 font i{weight:normal;style:italic}", "S1 << \"y\" @11",
                  "S1 font default{weight:normal;style:none}", "add S1 to B1 @15"}));
  EXPECT_EQ(Lines(Parse("<body><b><i>x</b>y</i>"), " font "),
            (TLog{"S2 font b{weight:bold;style:none}", "S2 font i{weight:bold;style:italic}",
                  "S2 font i{weight:normal;style:italic}", "S2 font body{weight:normal;style:none}"}));
}

// Elements closed out of order, several deep: each end tag takes its element out from under the
// others, which keep what they set themselves and take the rest from what is below them now.
// Weight, style, decoration and colour of every font run, worked out by hand from the default
// sheet (b bold, i italic, u underline) and the font's colour (red, 255).
TEST_F(ParserInlineTest, MisNestedEndTagsLeaveTheElementsAboveWithTheirOwnStyleOnly) {
  Watch({{Prop::FontWeight, "w"}, {Prop::FontStyle, "s"}, {Prop::TextDecoration, "d"}, {Prop::Color, "c"}});
  const Case cases[] = {
      {"the middle one closes first, then the lowest",
       "<i><b><u>x</i>y</b>z",
       {"S1 font i{w:normal;s:italic;d:none;c:0}", "S1 font b{w:bold;s:italic;d:none;c:0}",
        "S1 font u{w:bold;s:italic;d:underline;c:0}", "S1 font u{w:bold;s:none;d:underline;c:0}",
        "S1 font u{w:normal;s:none;d:underline;c:0}"}},
      {"a colour leaves with its font",
       "<font color=red><b>x</font>y",
       {"S1 font font{w:normal;s:none;d:none;c:255}", "S1 font b{w:bold;s:none;d:none;c:255}",
        "S1 font b{w:bold;s:none;d:none;c:0}"}},
      {"what a span handed down leaves with it",
       "<span style='color:red'><i>x</span>y",
       {"S1 font span{w:normal;s:none;d:none;c:255}", "S1 font i{w:normal;s:italic;d:none;c:255}",
        "S1 font i{w:normal;s:italic;d:none;c:0}"}},
      {"an element opened after the end tag inherits what is left",
       "<b><i>x</b><u>y",
       {"S1 font b{w:bold;s:none;d:none;c:0}", "S1 font i{w:bold;s:italic;d:none;c:0}",
        "S1 font i{w:normal;s:italic;d:none;c:0}", "S1 font u{w:normal;s:italic;d:underline;c:0}"}},
      {"the nearest of two alike closes, and nothing above it changes",
       "<b><i><b>x</b>y",
       {"S1 font b{w:bold;s:none;d:none;c:0}", "S1 font i{w:bold;s:italic;d:none;c:0}",
        "S1 font b{w:bold;s:italic;d:none;c:0}", "S1 font i{w:bold;s:italic;d:none;c:0}"}},
      {"of two fonts each end tag closes the nearer",
       "<font color=red><font color=blue><b>x</font>y</font>z",
       {"S1 font font{w:normal;s:none;d:none;c:255}", "S1 font font{w:normal;s:none;d:none;c:16711680}",
        "S1 font b{w:bold;s:none;d:none;c:16711680}", "S1 font b{w:bold;s:none;d:none;c:255}",
        "S1 font b{w:bold;s:none;d:none;c:0}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Parse(c.Html), " font "), c.Log) << c.Name;
}

// The end of a paragraph, a DIV or a list item closes the SPAN (and the CITE, VAR, KBD, SAMP,
// LABEL, SUB and SUP) opened in it and left open, as a browser does; the blocks after it no longer
// stand inside it, so they take neither its colour nor the box values a block takes from a span
// around it (those the span took again from the set below when the block under it ended: the base
// set's margin of 10, a list's padding of 35). An I, a B or a FONT left open goes on in the next
// block. Colour, font style, left margin and padding of each block and font run, worked out from
// the default sheet (i italic, ul padded 35) and the span's colour (red, 255); a block's box values
// are its own, most not given (-12345678). The blocks, the sections and their font runs:
TEST_F(ParserInlineTest, ABlocksEndClosesTheSpansOpenedInItAndNotTheFontStyles) {
  Watch({{Prop::Color, "c"}, {Prop::FontStyle, "s"}, {Prop::MarginLeft, "ml"}, {Prop::PaddingLeft, "pl"}});
  const std::string box = "ml:-12345678;pl:-12345678}";
  const std::string p = "p{c:0;s:none;" + box, red = "{c:255;s:none;" + box;
  const std::string div = "div{c:0;s:none;" + box, li = "li{c:0;s:none;" + box;
  const Case cases[] = {
      {"a span in a paragraph",
       "<p><span style='color:red'>one</p><p>two</p><p>three</p>",
       {"B2 = TBlock " + p + " in B1", "S2 = TSection span" + red + " indent", "B3 = TBlock " + p + " in B1",
        "S3 = TSection " + p + " indent", "B4 = TBlock " + p + " in B1", "S4 = TSection " + p + " indent"}},
      {"a span in a DIV",
       "<div><span style='color:red'>one</div><div>two</div>",
       {"B2 = TBlock " + div + " in B1", "S2 = TSection " + div + " indent", "S2 font span" + red,
        "S3 = TSection default{c:0;s:none;ml:10;pl:-12345678} indent", "B3 = TBlock " + div + " in B1",
        "S4 = TSection " + div + " indent", "S5 = TSection default{c:0;s:none;ml:10;pl:-12345678} indent"}},
      {"a span in a list item",
       "<ul><li><span style='color:red'>one<li>two</ul>",
       {"B2 = TBlock ul{c:0;s:none;ml:-12345678;pl:35} in B1",
        "B3 = TBlockLI " + li + " ul type 1 number 1 level 1 in B2", "S2 = TSection " + li + " indent",
        "S2 font span" + red, "B4 = TBlockLI " + li + " ul type 1 number 2 level 1 in B2",
        "S3 = TSection " + li + " indent"}},
      {"a span under a B, which goes on",
       "<p><span style='color:red'><b>one</p><p>two</p>",
       {"B2 = TBlock " + p + " in B1", "S2 = TSection b" + red + " indent", "B3 = TBlock " + p + " in B1",
        "S3 = TSection " + p + " indent"}},
      {"an I goes on",
       "<p><i>one</p><p>two</p>",
       {"B2 = TBlock " + p + " in B1", "S2 = TSection i{c:0;s:italic;" + box + " indent",
        "B3 = TBlock p{c:0;s:italic;" + box + " in B1", "S3 = TSection p{c:0;s:italic;" + box + " indent"}},
      {"a span opened before the paragraph stays open",
       "<span style='color:red'>a<p>one</p><p>two</p>",
       {"S1 font span" + red, "B2 = TBlock p" + red + " in B1", "S2 = TSection p" + red + " indent",
        "B3 = TBlock p" + red + " in B1", "S3 = TSection p" + red + " indent"}},
  };
  for (const Case& c : cases) {
    TLog lines;
    for (const std::string& line : Parse(c.Html))
      for (const char* kind : {"TBlock", "TSection", " font "})
        if (line.find(kind) != std::string::npos) {
          lines.push_back(line);
          break;
        }
    EXPECT_EQ(lines, c.Log) << c.Name;
  }
}

// A SPAN left above an element closed under it takes again from below only what it would have
// taken from its new parent at the start: the base set's box values (its margin of 10) and a
// FONT's background stay where they are, so a paragraph opened inside the span, which takes the
// span's box values, is not indented by the body's margin twice and has no background, as in a
// browser. Colour (red 255), left margin (not given -12345678) and background (lime 65280) of each
// font run and block, worked out from the default sheet:
TEST_F(ParserInlineTest, ASpanLeftAboveAClosedElementKeepsNoValuesItDoesNotInherit) {
  Watch({{Prop::Color, "c"}, {Prop::MarginLeft, "ml"}, {Prop::BackgroundColor, "bg"}});
  const std::string none = "ml:-12345678;bg:-}";
  const Case cases[] = {
      {"a span above a font",
       "<font color=red><span>x</font><p>y</p>",
       {"S1 font font{c:255;" + none, "S1 font span{c:255;" + none, "S1 font span{c:0;" + none,
        "B2 = TBlock p{c:0;" + none + " in B1"}},
      {"a span above a B, under a font with a background",
       "<font style='background-color:lime'><b><span>x</b><p>y</p>",
       {"S1 font font{c:0;ml:-12345678;bg:65280}", "S1 font b{c:0;" + none, "S1 font span{c:0;" + none,
        "S1 font span{c:0;" + none, "B2 = TBlock p{c:0;" + none + " in B1"}},
      {"spans in a row",
       "<font><span><span><span>x</font><p>y</p>",
       {"S1 font font{c:0;" + none, "S1 font span{c:0;" + none, "S1 font span{c:0;" + none, "S1 font span{c:0;" + none,
        "S1 font span{c:0;" + none, "B2 = TBlock p{c:0;" + none + " in B1"}},
  };
  for (const Case& c : cases) {
    TLog lines;
    for (const std::string& line : Parse(c.Html))
      if (line.find("TBlock") != std::string::npos || line.find(" font ") != std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines, c.Log) << c.Name;
  }
}

// M FONT elements, N SPAN elements above them, and then M times "</font>x": each end tag takes a
// FONT out from under all the spans, and the text reads the top span again, whose values not
// inherited come through the spans below it from no set under them. Four times the elements take
// about four times the steps, and every paragraph after them stands at the left.
TEST_F(ParserInlineTest, SpansAboveFontsClosedUnderThemCostAsTheyGrow) {
  Watch({{Prop::MarginLeft, "ml"}});
  auto steps = [&](int n) {
    std::string page;
    for (int i = 0; i < n; ++i) page += "<font>";
    for (int i = 0; i < n; ++i) page += "<span>";
    for (int i = 0; i < n; ++i) page += "</font>x";
    const uint64_t before = TProbes::ModelSteps;
    const TLog blocks = Lines(Parse(page + "<p>y</p>"), "TBlock");
    const double taken = static_cast<double>(TProbes::ModelSteps - before);
    EXPECT_EQ(blocks, TLog{"B2 = TBlock p{ml:-12345678} in B1"}) << n;
    return taken;
  };
  const double few = steps(25000), many = steps(100000);
  EXPECT_LT(many / few, 4.5) << few << " steps, then " << many;
}

TEST_F(ParserInlineTest, FontSizesCountFromTheBaseSizeAndComeFromTheirTable) {
  Watch({{Prop::FontSize, "size"}, {Prop::Color, "color"}});
  // At the default size of 12 points the normal table is 8 10 12 14 18 24 36 and the
  // preformatted one 7 8 10 12 15 20 30; the base size is 3.
  const Case cases[] = {
      {"+2 from 3 is 5", "<font size=+2>x", {"S1 font font{size:18;color:0}"}},
      {"9 is 7 at most", "<font size=9>x", {"S1 font font{size:36;color:0}"}},
      {"a lone sign is no number", "<font size=+>x", {"S1 font font{size:8;color:0}"}},
      {"BASEFONT moves the base",
       "<basefont size=5><font size=-1>x",
       {"S1 font font{size:18;color:0}", "S1 font font{size:14;color:0}"}},
      {"inside PRE the other table", "<pre><font size=3>x", {"S2 font font{size:10;color:0}"}},
      {"a colour", "<font color=red>x", {"S1 font font{size:12;color:255}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Parse(c.Html), " font font"), c.Log) << c.Name;
}

TEST_F(ParserInlineTest, FontCharsetNamesACharacterSetButNeverConvertsThePage) {
  // B0 A1 is a kanji in EUC-JP (Shift-JIS 88 9F, U+4E9C); read in the system's code page it is
  // a degree sign and an inverted exclamation mark.
  EXPECT_EQ(Lines(Parse("<font charset=euc-jp>\xB0\xA1"), "<<"), TLog{"S1 << \"\u00B0\u00A1\" @21..22"});
  EXPECT_EQ(Lines(Parse("<meta http-equiv=content-type content=\"charset=euc-jp\">\xB0\xA1"), "<<"),
            TLog{"S1 << \"\u4E9C\" @55"});
}

TEST_F(ParserInlineTest, AnchorsNameTheirPlaceAndLinksRunUntilTheirEnd) {
  // "<a name="#top">x</a>": "x" at 15, the last byte 19.
  EXPECT_EQ(Parse("<a name=\"#top\">x</a>"),
            (TLog{"S1 font a", "S1 anchor", "S1 << \"x\" @15", "S1 <link default", "add S1 to B1 @19"}));
  int32_t top = Model->IDNameList->IndexOf("TOP");
  ASSERT_GE(top, 0);
  EXPECT_EQ(dynamic_cast<TChPosObj*>(Model->IDNameList->Objects(top))->SourcePosition, 15);

  // A second link closes the first.
  EXPECT_EQ(
      Parse("<a href=x target=_top tabindex=3><a href=y>"),
      (TLog{"S1 font a", "S1 link> \"x\" a", "S1 <link default", "S1 font a", "S1 link> \"y\" a", "add S1 to B1 @42"}));
  ASSERT_EQ(Model->LinkRuns().size(), 2u);
  EXPECT_EQ(Model->LinkRuns()[0]->Target, "_top");
  EXPECT_EQ(Model->LinkRuns()[0]->TabIndex, 3);

  // "<a href=x>a<b>b</b>c</a>d": the link starts at "a" (10); its end, read at "d" (24), reaches
  // every run of it: the one at "a", the bold one and the one after it.
  Parse("<a href=x>a<b>b</b>c</a>d");
  ASSERT_EQ(Model->LinkRuns().size(), 3u);
  for (const TUrlTarget* run : Model->LinkRuns()) {
    EXPECT_EQ(run->Url, "x");
    EXPECT_EQ(run->GetStart(), 10);
    EXPECT_EQ(run->GetLast(), 24);
  }
}

TEST_F(ParserInlineTest, TextMakesASectionUnlessItIsABlankBetweenBlocks) {
  // "<p>a</p> <p>b</p>": the blank at 8, the second P at 9, "b" at 12. "<p>a</p>x y": "x y" at 8.
  const Case cases[] = {
      {"a blank between blocks",
       "<p>a</p> <p>b</p>",
       {"add S1 to B1 @0", "B2 = TBlock p in B1", "add B2 to B1 @0", "S2 = TSection p indent", "S2 << \"a\" @3",
        "add S2 to B2 @4", "B3 = TBlock p in B1", "add B3 to B1 @9", "S3 = TSection p indent", "S3 << \"b\" @12",
        "add S3 to B3 @13"}},
      {"text after a block",
       "<p>a</p>x y",
       {"add S1 to B1 @0", "B2 = TBlock p in B1", "add B2 to B1 @0", "S2 = TSection p indent", "S2 << \"a\" @3",
        "add S2 to B2 @4", "S3 = TSection default indent", "S3 << \"x y\" @8..10", "add S3 to B1 @10"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Html), c.Log) << c.Name;
}

TEST_F(ParserInlineTest, SmallElementsBreaksAndNoBreakRegions) {
  // "<p>a</p><sub>2</sub>": SUB at 8, "2" at 13, the last byte 19. "<p>a</p><b>2</b>": "2" at 11.
  // "a<page>b": PAGE at 1, "b" at 7. "a<wbr>b": "b" at 6. "<nobr>a b</nobr>c": "a b" at 6..8, "c" at 16.
  // "<pre wrap>a</pre>b": "a" at 10, /PRE at 11, "b" at 17.
  const Case cases[] = {
      {"SUB makes its section itself",
       "<p>a</p><sub>2</sub>",
       {"add S1 to B1 @0", "B2 = TBlock p in B1", "add B2 to B1 @0", "S2 = TSection p indent", "S2 << \"a\" @3",
        "add S2 to B2 @4", "S3 = TSection default indent", "S3 font sub", "S3 << \"2\" @13", "S3 font default",
        "add S3 to B1 @19"}},
      {"B leaves it to the text",
       "<p>a</p><b>2</b>",
       {"add S1 to B1 @0", "B2 = TBlock p in B1", "add B2 to B1 @0", "S2 = TSection p indent", "S2 << \"a\" @3",
        "add S2 to B2 @4", "S3 = TSection b indent", "S3 << \"2\" @11", "S3 font default", "add S3 to B1 @15"}},
      {"a page break",
       "a<page>b",
       {"S1 << \"a\" @0", "add S1 to B1 @1", "Pg1 = TPage", "add Pg1 to B1 @1", "S2 = TSection default indent",
        "S2 << \"b\" @7", "add S2 to B1 @7"}},
      {"a break point", "a<wbr>b", {"S1 << \"a\" @0", "S1 wbr", "S1 << \"b\" @6", "add S1 to B1 @6"}},
      {"no break point without a section",
       "<p>a</p><wbr>",
       {"add S1 to B1 @0", "B2 = TBlock p in B1", "add B2 to B1 @0", "S2 = TSection p indent", "S2 << \"a\" @3",
        "add S2 to B2 @4"}},
      {"no breaks inside NOBR",
       "<nobr>a b</nobr>c",
       {"S1 << \"a b\" @6..8 nobr", "S1 << \"c\" @16", "add S1 to B1 @16"}},
      {"PRE WRAP flows in the pre style until /PRE",
       "<pre wrap>a</pre>b",
       {"add S1 to B1 @0", "S2 = TSection pre indent", "S2 << \"a\" @10", "S2 font default", "S2 << \"b\" @17",
        "add S2 to B1 @17"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Html), c.Log) << c.Name;
}

TEST_F(ParserInlineTest, ImagesAndBorderedElementsStandAtTheirTags) {
  // The IMG tag is 36 bytes. "<span style="border-style: solid">" is 34: "x" at 34, the last
  // byte 41; the border opens where the content starts and closes where the end tag was read.
  EXPECT_EQ(Parse("<img src=a.png width=320 height=200>"),
            (TLog{"I1 = image in S1 of B1 [SRC=a.png WIDTH=320 HEIGHT=200] @0", "I1 style img", "add S1 to B1 @35"}));
  EXPECT_EQ(Parse("<span style=\"border-style: solid\">x</span>"),
            (TLog{"border open span @34", "S1 font span", "S1 << \"x\" @34", "border close span @41", "S1 font default",
                  "add S1 to B1 @41"}));
}

}  // namespace
