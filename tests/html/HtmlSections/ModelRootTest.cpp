// The root: inline borders, links with their keyboard tab stops and fonts, the background
// picture, and finding sections by Y.
#include "html/GifAnimation.h"
#include "platform/classlib/Bitmap.h"
#include "platform/runtime/NodePool.h"
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/html/HtmlSections/ModelFixture.h"

namespace {

// Red within the rectangle's ring of one pixel, looked for on each side.
bool RedRing(const TCanvasPicture& picture, int left, int top, int right, int bottom) {
  auto red = [&](int x, int y) { return picture.Pixel(x, y) == 0xFF0000; };
  const int midY = (top + bottom) / 2, midX = (left + right) / 2;
  return red(left, midY) && red(right - 1, midY) && red(midX, top) && red(midX, bottom - 1);
}

TEST_F(ModelTest, AnInlineBorderFramesItsText) {
  Load("<p>aa <span style='border:1px solid red'>bb</span> cc</p>");
  Layout(300);
  Paint();
  TSection* s = Text(u"aa");
  const int32_t w = CharWidth();
  LineRec* line = s->Line(0);
  // Around "bb": from the right edge of "aa " to the left edge of " cc", one pixel out.
  const int left = line->DrawX + 3 * w - 1, right = line->DrawX + 5 * w + 1;
  EXPECT_TRUE(RedRing(*Picture, left, s->ContentTopY - 1 + 1, right, s->ContentTopY + line->TextHeight + 1));
  EXPECT_NE(Pixel(line->DrawX + w, s->ContentTopY), 0xFF0000u);
}

// A bordered element the page never closes keeps its border to the end of the text.
TEST_F(ModelTest, AnUnclosedInlineBorderReachesTheEnd) {
  Load("<p>aa <span style='border:1px solid red'>bb cc");
  Layout(300);
  Paint();
  ASSERT_EQ(Doc->InlineList->Count(), 1);
  EXPECT_EQ(Doc->InlineList->EndOf(0), Doc->DocumentPositions());
  TSection* s = Text(u"aa");
  LineRec* line = s->Line(0);
  const int32_t w = CharWidth();
  EXPECT_EQ(Pixel(line->DrawX + 3 * w - 1, s->ContentTopY + line->TextHeight / 2), 0xFF0000u);
}

// One focusable stand-in per link, whose focus marks every run of the link and whose Enter
// follows it.
TEST_F(ModelTest, ALinksTabStopFocusesItsRunsAndFollowsItOnEnter) {
  Load("<p>x <a href='go.htm' target=main>a<b>b</b></a> y</p>");
  Layout(300);
  TSection* s = Text(u"x");
  TFontObj* first = s->Fonts->Run(1);
  TFontObj* second = s->Fonts->Run(2);
  ASSERT_NE(first->TabControl, nullptr);
  EXPECT_EQ(second->TabControl, nullptr);
  EXPECT_EQ(first->TabControl->Left(), -4000);
  EXPECT_EQ(first->TabControl->Width(), 1);
  first->TabControl->OnEnter(first->TabControl);
  EXPECT_TRUE(first->Focused);
  EXPECT_TRUE(second->Focused);
  ASSERT_EQ(ModelViewer().ScrolledTo.size(), 1u);
  EXPECT_EQ(ModelViewer().ScrolledTo[0], first);
  WORD key = VK_DOWN;
  first->TabControl->OnKeyDown(first->TabControl, key, TShiftState{});
  EXPECT_EQ(ModelViewer().Keys, (std::vector<uint16_t>{VK_DOWN}));
  key = VK_RETURN;
  first->TabControl->OnKeyDown(first->TabControl, key, TShiftState{});
  ASSERT_EQ(ModelViewer().LinkActions.size(), 1u);
  EXPECT_EQ(ModelViewer().LinkActions[0].substr(0, 12), "go.htm|main|");
  first->TabControl->OnExit(first->TabControl);
  EXPECT_FALSE(second->Focused);
  EXPECT_EQ(SendMessage(first->TabControl->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(ModelTest, APageOfMoreThanFourHundredLinksMakesNoTabStops) {
  std::string page = "<p>";
  for (int i = 0; i < 401; ++i) page += "<a href=p" + std::to_string(i) + ".htm>l</a> ";
  Load(page);
  EXPECT_TRUE(Doc->NoLinkTabStops);
  for (int32_t i = 0; i < Doc->LinkFonts->Count(); ++i)
    EXPECT_EQ(static_cast<TFontObj*>(Doc->LinkFonts->Items(i))->TabControl, nullptr);
}

// The four link fonts: unvisited, visited, hover, hover over visited.
TEST_F(ModelTest, VisitedAndHoveredLinksTakeTheirFonts) {
  Doc->OverLinksActive = true;
  Load("<style>a:hover{font-weight:bold} a:visited{font-style:italic}</style><p><a href=x.htm>link</a></p>");
  Layout(300);
  TFontObj* run = Text(u"link")->Fonts->Run(0);
  ASSERT_NE(run->LinkFontInfo, nullptr);
  auto style = [&] { return run->Font()->Style(); };
  EXPECT_EQ(style(), TFontStyles::FromBits(run->LinkFontInfo->Fonts[0].Style));
  run->MarkVisited(true);
  EXPECT_TRUE(style().Contains(fsItalic));
  run->MarkHover(true);
  EXPECT_EQ(style(), TFontStyles::FromBits(run->LinkFontInfo->Fonts[3].Style));
  run->MarkHover(false);
  EXPECT_EQ(style(), TFontStyles::FromBits(run->LinkFontInfo->Fonts[1].Style));
}

// A background picture that comes later is listed once, and the root does not ask again.
TEST_F(ModelTest, APostponedBackgroundIsListedOnce) {
  int asked = 0;
  Doc->OnImageRequest = [&](TObject*, const std::string&, TStream*& stream) {
    ++asked;
    stream = PendingImageStream;
  };
  Load("<body background=later.gif><p>x</p>");
  Doc->LoadBackgroundImage();
  Doc->LoadBackgroundImage();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Doc->PendingImages->Count(), 1);
  EXPECT_TRUE(Doc->BackgroundFetched);
  EXPECT_EQ(Doc->BackgroundImage, nullptr);
}

TEST_F(ModelTest, SectionsAreFoundByY) {
  Load("<p>a</p><p>b</p>");
  Layout(300);
  int32_t top = 0, index = 0;
  TSectionBase* s = Doc->SectionAtY(Text(u"b")->LayoutY + 3, top, index);
  EXPECT_EQ(s, Text(u"b"));
  EXPECT_EQ(top, Text(u"b")->LayoutY);
  EXPECT_EQ(Doc->SectionAtY(-1, top, index), nullptr);
}

// The nodes come from a shared pool, where the leak checker cannot see one that is never deleted:
// emptying the root and dropping its printing copy must give every block back. The page reaches
// each kind of node and the buffers a text section owns (links, small capitals, a table with a
// caption, a list, a rule, a positioned block, preformatted text, a form).
TEST_F(ModelTest, EmptyingTheRootGivesBackEveryPooledBlock) {
  const size_t before = nodepool::LiveBlocks();
  Load(
      "<h1 id=top>Head</h1><p>Some <a href='#top'>linked</a> text with <span "
      "style='font-variant:small-caps'>Small Caps</span> and <b style='text-transform:uppercase'>bold</b>.</p>"
      "<table border=1><caption>Cap</caption><tr><td>a</td><td><p>b</p><ul><li>c<li>d</ul></td></tr></table>"
      "<ol><li>one</li><li>two</li></ol><hr><div style='position:absolute;left:5px'>away</div>"
      "<pre>line 1\n\nline 3</pre><form><input name=q><select name=s><option>x</select></form>");
  Layout(400);
  Paint();
  Copy = std::make_unique<TSectionList>(*Doc);
  EXPECT_GT(nodepool::LiveBlocks(), before + 40);
  Copy.reset();
  Doc->ClearDocument();
  EXPECT_EQ(nodepool::LiveBlocks(), before);
}

}  // namespace
