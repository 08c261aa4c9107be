// Text sections: the finished text with its break flags, font and link runs, line breaking and
// line metrics. The default font is Courier New: every character is CharWidth() wide, so where a
// line breaks follows from counting. The body's content starts at X 10 and Y 5 and is as wide
// as the layout width less 20.
#include "tests/html/ModelFixture.h"

namespace {

std::vector<int32_t> LineStarts(TSection* s) {
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < s->Lines->Count(); ++i)
    if (s->Line(i)->CharCount > 0) starts.push_back(s->Line(i)->LineStart);
  return starts;
}

TEST_F(ModelTest, FinishedTextFoldsBlanksAndTurnsSoftHyphensIntoFlags) {
  struct TCase {
    const char* Html;
    std::u16string Text;
    std::string Flags;  // one per unit; the blank that finishing appends takes the last
  } const cases[] = {
      {"<p>a&shy;b</p>", u"ab ", "syy"},
      {"<p>a   b</p>", u"a b ", "yyyy"},
      {"<p><nobr>a   b</nobr></p>", u"a b ", "nnny"},
      {"<p>x<br></p>", u"x ", "yy"},
      {"<p>  lead</p>", u"lead ", "yyyyy"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    TSection* s = OfClass<TSection>().at(0);
    EXPECT_EQ(s->Text, c.Text);
    EXPECT_EQ(s->BreakFlags, c.Flags);
    EXPECT_EQ(s->PositionCount, static_cast<int32_t>(c.Text.size()));
  }
}

TEST_F(ModelTest, ALineBreakAloneStaysOneUnit) {
  Load("<p><br></p>");
  Layout(300);
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(s->Text, std::u16string(1, BrkCh));
  ASSERT_EQ(s->Lines->Count(), 1);
  EXPECT_EQ(s->Line(0)->CharCount, 1);
}

TEST_F(ModelTest, AFloatingImageLosesTheBlankAfterIt) {
  Load("<p><img align=left width=5 height=5> a<img width=5 height=5> b</p>");
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(s->Text, std::u16string({ImgPan, u'a', ImgPan, u' ', u'b', u' '}));
}

// Small capitals write the run upper-cased; a smaller "small" run starts at the first letter
// that was lower case and lasts to the run's end, and an empty run in the normal font follows.
TEST_F(ModelTest, SmallCapitalsSwitchToASmallFontAtLowerCaseLetters) {
  Load("<p style='font-variant:small-caps'>Ab c1</p>");
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(s->Text, u"AB C1 ");
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < s->Fonts->Count(); ++i) starts.push_back(s->Fonts->Run(i)->Pos);
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 1, 6}));
  EXPECT_LT(s->Fonts->Run(1)->FontHeight, s->Fonts->Run(0)->FontHeight);
  EXPECT_EQ(s->Fonts->Run(2)->FontHeight, s->Fonts->Run(0)->FontHeight);
}

TEST_F(ModelTest, ALinkOfSeveralRunsHasOneTabStop) {
  Load("<p>x <a href='next.htm'>a<b>b</b>c</a> y</p>");
  TSection* s = OfClass<TSection>().at(0);
  std::vector<std::pair<int32_t, bool>> runs;  // start, has a tab stop
  int32_t links = 0;
  for (int32_t i = 0; i < s->Fonts->Count(); ++i) {
    TFontObj* run = s->Fonts->Run(i);
    if (!run->UrlTarget->Url.empty()) {
      ++links;
      runs.push_back({run->Pos, run->TabControl != nullptr});
    }
  }
  EXPECT_EQ(links, 3);
  EXPECT_EQ(runs, (std::vector<std::pair<int32_t, bool>>{{2, true}, {3, false}, {4, false}}));
  EXPECT_EQ(Doc->LinkFonts->Count(), 3);
}

TEST_F(ModelTest, WordsBreakAtBlanksAndLongWordsOverflow) {
  const int32_t w = CharWidth();
  struct TCase {
    const char* Html;
    int32_t Width;  // of the body's content
    std::vector<int32_t> Starts;
  } const cases[] = {
      {"<p>aaa bbb ccc</p>", 6 * w, {0, 4, 8}},
      {"<p>aaa bbb ccc</p>", 7 * w, {0, 8}},  // "aaa bbb" fits exactly, its blank joins it
      {"<p><nobr>aaa bbb ccc</nobr></p>", 5 * w, {0}},
      // A word longer than the line keeps its line and overflows.
      {"<p>aa xxxxxxxxxx bb</p>", 5 * w, {0, 3, 14}},
      {"<p style='word-wrap:break-word'>xxxxxxxxxx</p>", 4 * w, {0, 4, 8}},
      // Characters above 2FFF may be split anywhere.
      {"<p>\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80</p>", 0, {}},
      // After a hyphen.
      {"<p>aaaa-bbbb</p>", 6 * w, {0, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load("<meta http-equiv=content-type content='text/html; charset=utf-8'>" + std::string(c.Html));
    if (c.Width == 0) {
      Layout(20 + 3 * w);
      TSection* s = OfClass<TSection>().at(0);
      EXPECT_GT(s->Lines->Count(), 1);
      continue;
    }
    Layout(20 + c.Width);
    EXPECT_EQ(LineStarts(OfClass<TSection>().at(0)), c.Starts);
  }
}

TEST_F(ModelTest, AnOverflowingWordWidensTheDocument) {
  Load("<p>aa xxxxxxxxxxxxxxxxxxxx bb</p>");
  Layout(20 + 5 * CharWidth());
  EXPECT_EQ(MaxWidth, 10 + 20 * CharWidth() + 10);
}

// "aabbcc" with soft hyphens after "aa" and "bb": four characters fit in 4.5 characters' width,
// but "aabb" with its hyphen would not, so the line breaks after "aa" and shows the hyphen there.
TEST_F(ModelTest, ASoftHyphenBreakNeedsRoomForTheHyphen) {
  Load("<p>aa&shy;bb&shy;cc</p>");
  Layout(20 + 4 * CharWidth() + CharWidth() / 2);
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(LineStarts(s), (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(s->Line(0)->EndsInSoftHyphen);
  EXPECT_FALSE(s->Line(1)->EndsInSoftHyphen);
}

// The halves of a surrogate pair are both above 2FFF, and each may stand at a break; the line
// still never breaks between the two halves of one character.
TEST_F(ModelTest, LinesNeverBreakInsideASurrogatePair) {
  std::string page = "<meta http-equiv=content-type content='text/html; charset=utf-8'><p>";
  for (int i = 0; i < 12; ++i) page += "\xF0\x9D\x90\x80";  // U+1D400
  Load(page + "</p>");
  TSection* s = OfClass<TSection>().at(0);
  ASSERT_EQ(s->Text.size(), 25u);
  for (int32_t width : {1, 2, 3, 5, 7}) {
    Layout(20 + width * CharWidth());
    for (int32_t start : LineStarts(s)) EXPECT_EQ(start % 2, 0) << width << " " << start;
  }
}

// Letter spacing widens every character: ten characters of CharWidth() + 10 need more than the
// line gives, however narrow the font's widest character is.
TEST_F(ModelTest, LetterSpacingCountsWhenAllTextMightFitAtOnce) {
  Load("<p style='letter-spacing:10px'>xxxx xxxx</p>");
  TSection* s = OfClass<TSection>().at(0);
  // Ten units at the font's widest character would fit, but not with 10 more each.
  Layout(20 + 10 * s->Fonts->Run(0)->MaxCharWidth);
  EXPECT_EQ(LineStarts(s), (std::vector<int32_t>{0, 5}));
  // A later run in a wider font counts too.
  Load("<p>ab <font size=7>WWWW WWWW</font></p>");
  s = OfClass<TSection>().at(0);
  Layout(20 + 13 * s->Fonts->Run(0)->MaxCharWidth);
  EXPECT_GT(s->Lines->Count(), 1);
}

TEST_F(ModelTest, TextIndentInPercentOfTheAvailableWidth) {
  Load("<p style='text-indent:10%'>xxxx yyyy</p>");
  Layout(520);
  Paint();
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(s->FirstLineIndent, 50);
  EXPECT_EQ(s->Line(0)->DrawX, 10 + 50);
  int32_t min = 0, max = 0;
  s->WidthRange(&Picture->Canvas, min, max);
  // The whole text, 9 characters without the final blank, as the 90% that remain.
  EXPECT_EQ(max, 9 * CharWidth() * 100 / 90);
  EXPECT_EQ(min, 4 * CharWidth() * 100 / 90);
}

// line-height 12 for a font 18 high: the line takes 12, the 6 pixels less split into -3 and -3;
// with an odd difference the extra pixel goes below.
TEST_F(ModelTest, LineHeightSplitsTheDifferenceAboveAndBelow) {
  const int32_t h = LineHeight();
  for (int32_t lineHeight : {h - 6, h - 5, h + 7}) {
    SCOPED_TRACE(lineHeight);
    Load("<p style='line-height:" + std::to_string(lineHeight) + "px'>a</p>");
    Layout(300);
    LineRec* line = OfClass<TSection>().at(0)->Line(0);
    const int32_t diff = lineHeight - h;
    EXPECT_EQ(line->SpaceBefore, diff / 2);
    EXPECT_EQ(line->SpaceAfter, diff - diff / 2);
    EXPECT_EQ(line->Height(), lineHeight);
  }
}

TEST_F(ModelTest, JustifiedTextStretchesEveryLineButTheLast) {
  Load("<p style='text-align:justify'>aa bb cc dd ee</p>");
  Layout(20 + 9 * CharWidth());
  TSection* s = OfClass<TSection>().at(0);
  ASSERT_EQ(s->Lines->Count(), 2);
  // "aa bb cc " on 9 characters: 8 drawn, one pixel column of 10 left over for 2 blanks.
  EXPECT_EQ(s->Line(0)->SpaceCount, 2);
  EXPECT_EQ(s->Line(0)->ExtraSpace, CharWidth());
  EXPECT_EQ(s->Line(1)->SpaceCount, 0);
}

}  // namespace

namespace {

// Preformatted text keeps every blank, takes each source line as one line however long, and
// reports its whole width as both widths (the minimum held to 6000). PRE's own font is
// monospaced too, pw wide a character.
TEST_F(ModelTest, PreformattedLinesKeepTheirBlanksAndNeverWrap) {
  Load("<pre>a   b  " + std::string(30, 'x') + "</pre>");
  Layout(20 + 10 * CharWidth());
  TSection* s = OfClass<TSection>().at(0);
  const int32_t pw = s->Fonts->Run(0)->Font->tmAveCharWidth;
  EXPECT_EQ(s->Text.substr(0, 6), u"a   b ");
  EXPECT_EQ(LineStarts(s), (std::vector<int32_t>{0}));
  int32_t min = 0, max = 0;
  s->WidthRange(&Picture->Canvas, min, max);
  EXPECT_EQ(max, (6 + 1 + 30) * pw);
  EXPECT_EQ(min, max);
  Load("<pre>" + std::string(1000, 'x') + "</pre>");
  s = OfClass<TSection>().at(0);
  s->WidthRange(&Picture->Canvas, min, max);
  EXPECT_EQ(max, 1000 * pw);
  EXPECT_EQ(min, 6000);
  Load("<pre style='word-wrap:break-word'>" + std::string(30, 'x') + "</pre>");
  Layout(20 + 10 * pw);
  EXPECT_EQ(LineStarts(OfClass<TSection>().at(0)), (std::vector<int32_t>{0, 10, 20}));
}

}  // namespace
