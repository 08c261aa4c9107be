// Blocks: margins collapsed when the page is built, clearance under floats, widths, list markers,
// rule blocks and the bevel of a bordered table.
#include "html/HtmlPrint.h"
#include "tests/html/HtmlSections/ModelFixture.h"

namespace {

// The distance from the bottom of the first text to the top of the second: the collapsed gap.
// Text sections take no margins of their own, so the gap is what the blocks around them left.
TEST_F(ModelTest, VerticalMarginsCollapseWhenThePageIsBuilt) {
  struct TCase {
    const char* Html;
    int32_t Gap;
  } const cases[] = {
      {"<p>a</p><p>b</p>", 14},  // two paragraph gaps make one
      {"<div style='margin-bottom:10px'>a</div><div style='margin-top:-4px'>b</div>", 6},
      {"<div style='margin-bottom:-3px'>a</div><div style='margin-top:-8px'>b</div>", -8},
      {"<div style='margin-bottom:10px'>a</div><div style='margin-top:20px'>b</div>", 20},
      {"<div style='margin-bottom:12px'>a</div><div>b</div>", 12},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    Layout(300);
    EXPECT_EQ(Text(u"b")->LayoutY - Text(u"a")->ContentBottomY, c.Gap);
  }
}

TEST_F(ModelTest, TheFirstBlockOfTheBodyDropsItsParagraphGap) {
  Load("<p>a</p>");
  Layout(300);
  // The body's own margin is the viewer's margin height, 5.
  EXPECT_EQ(Text(u"a")->LayoutY, 5);
}

// A left float 80 pixels high stands at the top of the body (Y 5); the block that clears both
// sides starts at the same Y in the flow and moves down by the float's whole height.
TEST_F(ModelTest, ClearBothMovesABlockBelowAFloat) {
  Load("<div style='float:left;width:50px;height:80px'></div><div style='clear:both'>x</div>");
  Layout(300);
  auto blocks = OfClass<TBlock>();
  ASSERT_EQ(blocks.size(), 3u);  // the body, the float, the clearing block
  TBlock* clearing = blocks[2];
  EXPECT_EQ(clearing->ClearanceOffset, 80);
  EXPECT_EQ(Text(u"x")->LayoutY, 5 + 80);
  // Without clear the text flows beside the float, right of it.
  Load("<div style='float:left;width:50px;height:80px'></div><div>x</div>");
  Layout(300);
  Paint();
  EXPECT_EQ(Text(u"x")->LayoutY, 5);
  EXPECT_EQ(Text(u"x")->Line(0)->DrawX, 10 + 50);
}

// The body's content is 280 wide at 300 (margins of 10); a 200-pixel DIV without margins is
// centred in it, one with a margin is not.
TEST_F(ModelTest, CentredTextAlignCentresABlockWithoutMargins) {
  Load(
      "<div style='text-align:center;width:200px'>x</div><div style='text-align:center;width:200px;margin-left:1px'>"
      "y</div>");
  Layout(300);
  auto blocks = OfClass<TBlock>();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1]->ContentLeftX, 10 + 40);
  EXPECT_EQ(blocks[2]->ContentLeftX, 10 + 1);
}

TEST_F(ModelTest, OverflowHiddenKeepsAGivenWidthAboveTwentyPixels) {
  // The word needs 100 pixels: ten characters of 10.
  Load(
      "<div style='overflow:hidden;width:10px'>xxxxxxxxxx</div><div style='overflow:hidden;width:21px'>"
      "yyyyyyyyyy</div>");
  Layout(300);
  auto blocks = OfClass<TBlock>();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1]->ContentWidth, 10 * CharWidth());
  EXPECT_FALSE(blocks[1]->KeepWidth);
  EXPECT_EQ(blocks[2]->ContentWidth, 21);
  EXPECT_TRUE(blocks[2]->KeepWidth);
}

TEST_F(ModelTest, AHiddenBlockKeepsItsPlaceButPaintsNothing) {
  Load("<div style='visibility:hidden'>xxx</div><div>y</div>");
  Layout(200);
  Paint();
  EXPECT_EQ(Text(u"y")->LayoutY, 5 + LineHeight());
  for (int x = 0; x < 60; ++x)
    for (int y = 5; y < 5 + LineHeight(); ++y) ASSERT_EQ(Pixel(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(ModelTest, ListMarkersCountInTheirKind) {
  struct TCase {
    const char* Html;
    const char* Marker;
  } const cases[] = {
      {"<ol type=a start=27><li>x</ol>", "z."},   // past z the letter stays z
      {"<ol type=i start=21><li>x</ol>", "xx."},  // the numerals go to 20
      {"<ol type=I start=3><li>x</ol>", "III."},
      {"<ol type=A start=2><li>x</ol>", "B."},
      {"<ol start=0><li>x</ol>", "0."},
      // A list may start at 0: below 1 letters and numerals have nothing to show, the number does.
      {"<ol type=a start=0><li>x</ol>", "0."},
      {"<ol type=i start=0><li>x</ol>", "0."},
      {"<ul><li>x</ul>", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    Layout(300);
    TBlockLI* item = First<TBlockLI>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->BulletText(), c.Marker);
  }
}

TEST_F(ModelTest, NestedUnorderedListsTakeSquareDiscAndCircleByLevel) {
  Load("<ul><li>a<ul><li>b<ul><li>c<ul><li>d</ul></ul></ul></ul>");
  Layout(400);
  std::vector<uint8_t> styles;
  for (TBlockLI* item : OfClass<TBlockLI>()) styles.push_back(item->ListStyle);
  // Levels 1, 2, 3, 4: disc, circle, square, disc.
  EXPECT_EQ(styles, (std::vector<uint8_t>{3, 1, 7, 3}));
}

// The disc of a list item fills the box (x - 15, y - 6) .. (x - 10, y - 1), right and bottom
// edges excluded, with x the content's left edge and y the first line's baseline.
TEST_F(ModelTest, ADiscMarkerFillsItsBoxLeftOfTheFirstLine) {
  Load("<ul><li>x</ul>");
  Layout(300);
  Paint();
  TBlockLI* item = First<TBlockLI>();
  ASSERT_NE(item, nullptr);
  const int x = item->ContentLeftX, y = item->FirstLineY;
  ASSERT_GT(y, 0);
  EXPECT_EQ(y, Text(u"x")->LayoutY + LineHeight() - Text(u"x")->Line(0)->Descent);
  EXPECT_EQ(Pixel(x - 13, y - 4), 0x000000u);  // the middle
  for (auto [px, py] : {std::pair{x - 16, y - 4}, {x - 10, y - 4}, {x - 13, y - 7}, {x - 13, y - 1}})
    EXPECT_EQ(Pixel(px, py), 0xFFFFFFu) << px - x << "," << py - y;
}

// The bevel of BORDER=2 fills the ring between the table block's border box and padding box:
// silver (on a white page) at the left and top, the button shadow at the right and bottom.
TEST_F(ModelTest, TableBorderTwoDrawsARaisedTwoPixelBevel) {
  Load("<table border=2><tr><td>x</td></tr></table>");
  Layout(300);
  Paint();
  auto* block = First<TTableBlock>();
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->Bevel);
  const TRect r = block->BorderRect;
  const uint32_t light = 0xC0C0C0, dark = ColorToRGB(clBtnShadow) & 0xFFFFFF;
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  EXPECT_EQ(Pixel(r.left, midY), light);
  EXPECT_EQ(Pixel(r.left + 1, midY), light);
  EXPECT_EQ(Pixel(midX, r.top + 1), light);
  EXPECT_EQ(Pixel(r.right - 1, midY), dark);
  EXPECT_EQ(Pixel(r.right - 2, midY), dark);
  EXPECT_EQ(Pixel(midX, r.bottom - 1), dark);
  EXPECT_EQ(Pixel(r.left + 2, midY), 0xFFFFFFu);  // inside: no ring
}

TEST_F(ModelTest, ARuleTakesTheWholeWidthAndKeepsSizesUpToTwenty) {
  struct TCase {
    const char* Html;
    int32_t Size;
  } const cases[] = {{"<hr>", 2}, {"<hr size=20>", 20}, {"<hr size=30>", 2}, {"<hr size=0>", 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    Layout(300);
    THorzLine* line = First<THorzLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Size, c.Size);
    EXPECT_EQ(line->Height, c.Size);
    EXPECT_EQ(line->RuleWidth, 280);
  }
}

TEST_F(ModelTest, ZIndexOrdersPaintingNegativesZeroThenPositives) {
  Load(
      "<div style='position:relative;z-index:2'>a</div><div>b</div><div style='position:relative;z-index:-1'>c"
      "</div><div style='float:left'>d</div><div style='position:relative;z-index:1'>e</div>");
  Layout(300);
  TBodyBlock* body = First<TBodyBlock>();
  std::vector<char16_t> order;
  for (int32_t i = 0; i < body->ZOrderList()->Count(); ++i) {
    auto* block = static_cast<TBlock*>(body->ZOrderList()->Items(i));
    order.push_back(static_cast<TSection*>(block->ContentCell->Section(0))->Text[0]);
  }
  // z-index -1; the flow (z 0) in document order; the float (z-order 1); z-index 1; z-index 2.
  EXPECT_EQ(order, (std::vector<char16_t>{u'c', u'b', u'd', u'e', u'a'}));
}

}  // namespace
