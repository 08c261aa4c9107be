// The document parser's entry, top-level dispatcher and block-level elements, against the
// recording model. Positions in the logs are byte offsets into the page, counted by hand.
#include <cctype>
#include <string>

#include "html/HtmlParser.h"
#include "platform/runtime/TestProbes.h"
#include "tests/html/GeneratedPage.h"
#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

class ParserTest : public ParserFixture {};

// The elements of a page: its start tags.
double ElementsOf(const std::string& page) {
  double elements = 0;
  for (size_t at = page.find('<'); at != std::string::npos && at + 1 < page.size(); at = page.find('<', at + 1))
    elements += std::isalpha(static_cast<unsigned char>(page[at + 1])) != 0;
  return elements;
}

void ExpectLogs(ParserTest& test, const std::vector<Case>& cases, TLog (ParserTest::*parse)(const std::string&)) {
  for (const Case& c : cases) EXPECT_EQ((test.*parse)(c.Html), c.Log) << c.Name;
}

TEST_F(ParserTest, AnEmptyPageAndAMarkedUtf8PageKeepTheirStartingSection) {
  EXPECT_EQ(Parse(""), TLog{"add S1 to B1 @-1"});
  // The mark's three bytes are gone and count: "x" is byte 3.
  const TLog utf8 = {"code page 65001",     "B1 = TBodyBlock default in doc",
                     "add B1 to doc @2",    "S1 = TSection default indent",
                     "no link tab stops 0", "S1 << \"x\" @3",
                     "add S1 to B1 @3"};
  EXPECT_EQ(ParseWhole("\xEF\xBB\xBFx"), utf8);
}

TEST_F(ParserTest, ParagraphsTakeTheirOwnAttributesAndEndAtBlocks) {
  Watch({{Prop::TextAlign, "text-align"}});
  // "<p><p></p><p align=right>x": the tags at 0, 3, 6 and 10, "x" at 25. "<p>a<table></table>":
  // "a" at 3, TABLE at 4, /TABLE at 11. "<p id=a><img id=b>": IMG at 8, the last byte 17.
  // "<p>a</p>b": "a" at 3, /P at 4, "b" at 8.
  const std::vector<Case> cases = {
      {"a run of P and /P makes one paragraph with the last P's ALIGN",
       "<p><p></p><p align=right>x",
       {"add S1 to B1 @0", "B2 = TBlock p{text-align:right} [ALIGN=right] in B1", "add B2 to B1 @10",
        "S2 = TSection p{text-align:right} indent", "S2 << \"x\" @25", "add S2 to B2 @25"}},
      {"a paragraph ended by TABLE has no bottom margin",
       "<p>a<table></table>",
       {"add S1 to B1 @0", "B2 = TBlock p{text-align:left} in B1", "add B2 to B1 @0",
        "S2 = TSection p{text-align:left} indent", "S2 << \"a\" @3", "B2 margin-bottom 0", "add S2 to B2 @4",
        "T1 = ThtmlTable table{text-align:none}", "B3 = TTableBlock table{text-align:none} for T1 in B1",
        "add T1 to B3 @4", "B4 = TTableAndCaptionBlock table{text-align:none} for B3 in B1",
        "B4 registers the table's id", "free B4", "add B3 to B1 @11"}},
      {"the paragraph's block gets the P's attributes, not the IMG's",
       "<p id=a><img id=b>",
       {"add S1 to B1 @0", "B2 = TBlock p{text-align:left} [ID=a] in B1", "add B2 to B1 @8",
        "S2 = TSection p{text-align:left} indent", "I1 = image in S2 of B2 [ID=b] @8", "I1 style img{text-align:left}",
        "add S2 to B2 @17"}},
      {"/P ends the paragraph and is consumed",
       "<p>a</p>b",
       {"add S1 to B1 @0", "B2 = TBlock p{text-align:left} in B1", "add B2 to B1 @0",
        "S2 = TSection p{text-align:left} indent", "S2 << \"a\" @3", "add S2 to B2 @4",
        "S3 = TSection default{text-align:left} indent", "S3 << \"b\" @8", "add S3 to B1 @8"}},
  };
  ExpectLogs(*this, cases, &ParserTest::Parse);
}

TEST_F(ParserTest, BodyTakesItsAttributesOnlyWhileTheBodyIsEmpty) {
  Watch({{Prop::MarginLeft, "margin-left"}, {Prop::MarginTop, "margin-top"}});
  // "<body marginwidth=500 topmargin=-5>" is 35 bytes: "x" at 35. Margins are clamped to 0..200.
  // "<p>x</p><body marginwidth=1>y": the body already holds a paragraph. "<body>x<body>y": the
  // waiting "x" is content too, and stays.
  const std::vector<Case> cases = {
      {"margins clamped",
       "<body marginwidth=500 topmargin=-5>x",
       {"clear control lists", "detach S1", "free S1", "remove B1 from doc", "free B1",
        "B2 = TBodyBlock body{margin-left:200;margin-top:0} [MARGINWIDTH=500 TOPMARGIN=-5] in doc", "add B2 to doc @0",
        "S2 = TSection body{margin-left:200;margin-top:0} indent", "S2 << \"x\" @35", "add S2 to B2 @35"}},
      {"the viewer's margins where the tag gives none",
       "<body leftmargin=7>",
       {"clear control lists", "detach S1", "free S1", "remove B1 from doc", "free B1",
        "B2 = TBodyBlock body{margin-left:7;margin-top:5} [LEFTMARGIN=7] in doc", "add B2 to doc @0",
        "S2 = TSection body{margin-left:7;margin-top:5} indent", "add S2 to B2 @18"}},
      {"after a paragraph",
       "<p>x</p><body marginwidth=1>y",
       {"add S1 to B1 @0", "B2 = TBlock p{margin-left:-12345678;margin-top:-12348766} in B1", "add B2 to B1 @0",
        "S2 = TSection p{margin-left:-12345678;margin-top:-12348766} indent", "S2 << \"x\" @3", "add S2 to B2 @4",
        "S3 = TSection default{margin-left:10;margin-top:5} indent", "S3 << \"y\" @28", "add S3 to B1 @28"}},
  };
  ExpectLogs(*this, cases, &ParserTest::Parse);
  EXPECT_EQ(Lines(Parse("<body>x<body marginwidth=1>y"), "TBodyBlock body"),
            TLog{"B2 = TBodyBlock body{margin-left:10;margin-top:5} in doc"});
}

TEST_F(ParserTest, BodyColoursGoToTheSetAndTheLinkRules) {
  Watch({{Prop::Color, "color"}, {Prop::BackgroundColor, "background-color"}, {Prop::BackgroundImage, "image"}});
  const TLog log = Parse("<body text=red bgcolor=#00ff00 background=back.png link=blue olink=lime bgproperties=FIXED>");
  // Colours are 0x00BBGGRR: red 255, green 0x00FF00.
  EXPECT_EQ(Lines(log, "TBodyBlock body"),
            TLog{"B2 = TBodyBlock body{color:255;background-color:65280;image:url(back.png)} [TEXT=red "
                 "BGCOLOR=#00ff00 BACKGROUND=back.png LINK=blue OLINK=lime BGPROPERTIES=FIXED] in doc"});
  EXPECT_EQ(Lines(log, "over links"), TLog{"over links active 1"});
  int32_t link, hover;
  ASSERT_TRUE(Model->StyleList->Find("::link", link));
  ASSERT_TRUE(Model->StyleList->Find("::hover", hover));
  EXPECT_EQ(IntOf(Model->StyleList->Rule(link)->Values[Prop::Color]), 0xFF0000);
  EXPECT_EQ(IntOf(Model->StyleList->Rule(hover)->Values[Prop::Color]), 0x00FF00);
}

TEST_F(ParserTest, MoreThanFourHundredLinksTakeTheTabStopsAway) {
  std::string links;
  for (int i = 0; i < 400; ++i) links += "<a href=x>" + std::to_string(i) + "</a>";
  EXPECT_EQ(Lines(ParseWhole(links + "<a name=n>"), "tab stops"), TLog{"no link tab stops 0"});
  EXPECT_EQ(Lines(ParseWhole(links + "<a href=y>"), "tab stops"), TLog{"no link tab stops 1"});
}

TEST_F(ParserTest, TheFirstHundredZeroBytesReadAsBlanksAndTheNextEndsThePage) {
  // "a", a zero, "b", then 149 zeros and "c": 100 zeros become blanks ("a b" and 99 blanks, one
  // blank in the text), the 101st (byte 102) ends the page before "c"; the last byte is 101.
  std::string page = std::string("a") + '\0' + "b" + std::string(149, '\0') + "c";
  EXPECT_EQ(Parse(page), (TLog{"S1 << \"a b \" @0..3", "add S1 to B1 @101"}));
}

TEST_F(ParserTest, LineBreaksEndSectionsAndMayBreakPages) {
  // "a<br>b": BR at 1, "b" at 5. "<br clear=all>x": "x" at 14. "a<br style=...>b": the tag is
  // bytes 1..37, "b" at 38.
  const std::vector<Case> cases = {
      {"a line break",
       "a<br>b",
       {"S1 << \"a\" @0", "S1 << #8 @1", "add S1 to B1 @1", "S2 = TSection default", "S2 << \"b\" @5",
        "add S2 to B1 @5"}},
      {"CLEAR starts a section with the setting",
       "<br clear=all>x",
       {"add S1 to B1 @0", "S2 = TSection default [CLEAR=all]", "S2 << \"x\" @14", "add S2 to B1 @14"}},
      {"a page break after",
       "a<br style=\"page-break-after: always\">b",
       {"S1 << \"a\" @0", "S1 << #8 @1", "add S1 to B1 @1", "Pg1 = TPage", "add Pg1 to B1 @1",
        "S2 = TSection default [STYLE=page-break-after: always]", "S2 << \"b\" @38", "add S2 to B1 @38"}},
  };
  ExpectLogs(*this, cases, &ParserTest::Parse);
}

TEST_F(ParserTest, HeadingsHoldInlineContentUntilABlockEndsThem) {
  Watch({{Prop::TextAlign, "text-align"}});
  // "<h2><center>Title</h2>": CENTER at 4, "Title" at 12, /H at 17. "<h1>a<table>": TABLE at 5.
  const std::vector<Case> cases = {
      {"H7 is no heading", "<h7>x", {"S1 << \"x\" @4", "add S1 to B1 @4"}},
      {"a CENTER right after the tag centres the heading",
       "<h2><center>Title</h2>",
       {"add S1 to B1 @0", "B2 = TBlock h2{text-align:center} in B1", "add B2 to B1 @4",
        "S2 = TSection h2{text-align:center} indent", "S2 << \"Title\" @12..16", "add S2 to B2 @17"}},
      {"a table ends the heading",
       "<h1 id=t>a<table></table>",
       {"add S1 to B1 @0", "B2 = TBlock h1{text-align:left} [ID=t] in B1", "add B2 to B1 @0",
        "S2 = TSection h1{text-align:left} indent [ID=t]", "S2 << \"a\" @9", "add S2 to B2 @10",
        "T1 = ThtmlTable table{text-align:none}", "B3 = TTableBlock table{text-align:none} for T1 in B1",
        "add T1 to B3 @10", "B4 = TTableAndCaptionBlock table{text-align:none} for B3 in B1",
        "B4 registers the table's id", "free B4", "add B3 to B1 @17"}},
  };
  ExpectLogs(*this, cases, &ParserTest::Parse);
}

TEST_F(ParserTest, ARuleStandsInABlockOfItsOwn) {
  EXPECT_EQ(Parse("<hr align=left>"),
            (TLog{"add S1 to B1 @0", "L1 = THorzLine hr [ALIGN=left]", "B2 = THRBlock hr [ALIGN=left] in B1",
                  "add B2 to B1 @0", "add L1 to B2 @0", "B2 line L1", "B2 align 1"}));
}

TEST_F(ParserTest, ContainersTakeTheTrailingGapOfTheirContent) {
  // "<div><p>a</p></div>": P at 5, "a" at 8, /P at 9, /DIV at 13, last byte 18.
  // "<form action=x><input></form>": INPUT at 15, /FORM at 22.
  // "<center>x</center>y": "x" at 8, /CENTER at 9, "y" at 18.
  // "<blockquote>q</blockquote>": "q" at 12, the end tag at 13.
  const std::vector<Case> cases = {
      {"DIV",
       "<div><p>a</p></div>",
       {"add S1 to B1 @0", "B2 = TBlock div in B1", "add B2 to B1 @0", "S2 = TSection div indent", "add S2 to B2 @5",
        "B3 = TBlock p in B2", "add B3 to B2 @5", "S3 = TSection p indent", "S3 << \"a\" @8", "add S3 to B3 @9",
        "drop trailing margin of B2: dropped", "B2 margin-bottom 14", "B2 gap 1", "S4 = TSection default indent",
        "add S4 to B1 @18"}},
      {"FORM",
       "<form action=x><input></form>",
       {"add S1 to B1 @0", "B2 = TBlock form [ACTION=x] in B1", "add B2 to B1 @0", "F1 = form [ACTION=x]",
        "S2 = TSection form indent", "X1 = input in S2 of B2 @15", "X1 style input", "add S2 to B2 @22",
        "drop trailing margin of B2: none"}},
      {"CENTER makes no block",
       "<center>x</center>y",
       {"add S1 to B1 @0", "S2 = TSection center indent", "S2 << \"x\" @8", "add S2 to B1 @9",
        "S3 = TSection default indent", "S3 << \"y\" @18", "add S3 to B1 @18"}},
      {"BLOCKQUOTE is read as a list",
       "<blockquote>q</blockquote>",
       {"add S1 to B1 @0", "B2 = TBlock blockquote in B1", "add B2 to B1 @0", "S2 = TSection blockquote indent",
        "S2 << \"q\" @12", "add S2 to B2 @13", "drop trailing margin of B2: none"}},
  };
  ExpectLogs(*this, cases, &ParserTest::Parse);
}

TEST_F(ParserTest, BlockContainersNestAtMostTwoHundredDeep) {
  // Each of these pages would need a recursion as deep as the page is long.
  // CENTER makes no block of its own: its depth shows in the DIVs between the CENTERs.
  struct Depth {
    std::string Open;
    const char* Made;
    size_t Expected;
  };
  const Depth depths[] = {{"<div>", "= TBlock div", 200},
                          {"<blockquote>", "= TBlock blockquote", 200},
                          {"<ul><li>", "= TBlock ul", 100},
                          {"<ul><li>", "= TBlockLI", 100},
                          {"<center><div>", "= TBlock div", 100}};
  for (const Depth& d : depths) {
    std::string page;
    for (int i = 0; i < 100000; ++i) page += d.Open;
    const TLog log = Parse(page + "x");
    EXPECT_EQ(Lines(log, d.Made).size(), d.Expected) << d.Open;
    EXPECT_EQ(Lines(log, "<< \"x\"").size(), 1u) << d.Open;
  }
}

// An element of an ordinary page (lists, tables, links, all of them closed) looks at few of the
// 60 values of the set below it to find whether they are alike: those up to the first that
// differs. Each such set once had all its values hashed and compared with those of a set alike
// listed before, anywhere on the stack, for some hundred values an element and most of the
// parse's work; only a stack holding many sets at once gains from sharing them.
TEST_F(ParserTest, AnElementOfAnOrdinaryPageLooksAtFewValues) {
  const std::string page = GeneratedPage(128 << 10);
  const double elements = ElementsOf(page);
  Prepare = [](TRecordingModel& model) { model.CountOnly = true; };
  const uint64_t before = ValuesLookedAt;
  ParseWhole(page);
  EXPECT_LT(static_cast<double>(ValuesLookedAt - before) / elements, 15) << elements << " elements";
}

// An element of the same page starts from its parent's inherited values and from box and other
// values not given, none of them copied, and copies only the kind of values it writes: a B its
// fonts and colours, a list its box values. Each element once copied all 60 values as soon as it
// wrote one or inherited from a set with box values: 43 an element on this page.
TEST_F(ParserTest, AnElementOfAnOrdinaryPageCopiesFewValues) {
  const std::string page = GeneratedPage(128 << 10);
  const double elements = ElementsOf(page);
  Prepare = [](TRecordingModel& model) { model.CountOnly = true; };
  const uint64_t before = ValuesCopied;
  ParseWhole(page);
  EXPECT_LT(static_cast<double>(ValuesCopied - before) / elements, 25) << elements << " elements";
}

// The sets below the top of the same page are put in the stack's indexes only when an end tag out
// of order or a rule on ancestors needs them. Each set an element was opened above was once listed
// by its tag, by each value it set itself and more, to be taken out again at its end: two entries
// an element on this page.
TEST_F(ParserTest, AnElementOfAnOrdinaryPageIsListedWhenAskedOnly) {
  const std::string page = GeneratedPage(128 << 10);
  const double elements = ElementsOf(page);
  Prepare = [](TRecordingModel& model) { model.CountOnly = true; };
  const uint64_t before = TProbes::OrderIndexEntries;
  ParseWhole(page);
  EXPECT_LT(static_cast<double>(TProbes::OrderIndexEntries - before) / elements, 0.25) << elements << " elements";
}

// Progress goes to the viewer every 4096 bytes, whatever the reader takes in one step there: a
// word, a quoted value, an over-long tag name, spaces or short lines across the reports, and the
// report at the last byte of the page. Each page is 12,288 bytes, so 75 shares of progress come
// as 25, 50 and 75.
TEST_F(ParserTest, ProgressIsReportedEvery4096BytesWhateverRunsCrossThem) {
  constexpr size_t Size = 12288;
  auto padded = [](std::string head, char fill, const std::string& tail) {
    head.append(Size - head.size() - tail.size(), fill);
    return head + tail;
  };
  std::string lines;
  while (lines.size() < Size) lines += "ab\n";
  lines.resize(Size);
  const Case cases[] = {
      {"one word to the end", padded("<p>", 'x', ""), {}},
      {"a quoted value", padded("<a href=\"", 'y', "\">z</a>"), {}},
      {"a tag name", padded("<", 'q', ">z"), {}},
      {"spaces", padded("<p>a", ' ', "b"), {}},
      {"short lines", lines, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.Html.size(), Size) << c.Name;
    EXPECT_EQ(Lines(ParseWhole(c.Html), "progress"), (TLog{"progress 25", "progress 50", "progress 75"})) << c.Name;
  }
}

}  // namespace
