// Text sections: the finished text with its break flags, font and link runs, line breaking and
// line metrics. The default font is Courier New: every character is CharWidth() wide, so where a
// line breaks follows from counting. The body's content starts at X 10 and Y 5 and is as wide
// as the layout width less 20.
#include <optional>

#include "tests/html/HtmlSections/ModelFixture.h"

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
    std::string Flags;             // one per unit; the blank that finishing appends takes the last
    std::vector<int32_t> Runs{0};  // where the font runs start
  } const cases[] = {
      {"<p>a&shy;b</p>", u"ab ", "syy"},
      {"<p>a   b</p>", u"a b ", "yyyy"},
      {"<p><nobr>a   b</nobr></p>", u"a b ", "nnny"},
      {"<p>x<br></p>", u"x ", "yy"},
      {"<p>  lead</p>", u"lead ", "yyyyy"},
      // Each hyphen marks the unit before it; the first unit has none before it.
      {"<p>&shy;a&shy;&shy;b&shy;</p>", u"ab ", "ssy"},
      // The bold run held only the hyphen: left empty, it gives way to the plain run after it.
      {"<p>x<b>&shy;</b>y</p>", u"xy ", "syy", {0, 1}},
      {"<p>a <b>b</b> c  d</p>", u"a b c d ", "yyyyyyyy", {0, 2, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    TSection* s = OfClass<TSection>().at(0);
    EXPECT_EQ(s->Text, c.Text);
    EXPECT_EQ(s->BreakFlags, c.Flags);
    EXPECT_EQ(s->PositionCount, static_cast<int32_t>(c.Text.size()));
    std::vector<int32_t> runs;
    for (int32_t i = 0; i < s->Fonts->Count(); ++i) runs.push_back(s->Fonts->Run(i)->Pos);
    EXPECT_EQ(runs, c.Runs);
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

// A font size no screen shows is held to 2048 pixels wherever a font is made, a link's fonts
// too: 2,900,000,000 pixels would wrap around 2^31 on its way to a font height and leave the
// font engine searching for a size it never reaches.
TEST_F(ModelTest, FontSizesPastAnyScreenAreHeldTo2048PixelsInLinksToo) {
  struct TCase {
    const char* Size;
    int32_t Height;
  } const cases[] = {
      {"2900000000px", -2048},
      {"30000000pt", -2048},
      {"-2900000000px", 2048},
      {"24px", -24},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Size);
    Load(std::string("<p style='font-size:") + c.Size + "'>text <a href='next.htm' style='font-size:" + c.Size +
         "'>link</a></p>");
    Layout(300);
    TSection* s = OfClass<TSection>().at(0);
    ASSERT_EQ(s->Fonts->Count(), 3);
    EXPECT_EQ(s->Fonts->Run(0)->Font()->Height(), c.Height);
    TFontObj* link = s->Fonts->Run(1);
    ASSERT_FALSE(link->UrlTarget->Url.empty());
    EXPECT_EQ(link->Font()->Height(), c.Height);
    // The visited and hover fonts of the link are made the same way.
    link->MarkVisited(true);
    EXPECT_EQ(link->Font()->Height(), c.Height);
  }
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

// Text beside left floats, all with no spaces around them; w is a character's width, h a line's
// height, and the content is 10 w wide.
// - A float 6 w wide and 40 high, then a word of 7 letters: the float stands alone on the first
//   line (the word needs 7 w, 4 w are left beside it), a spacer line 40 high takes the word
//   below the float, where all 8 units (the closing blank too) fit.
// - "aaa ", then a float 4 w wide and 40 high met after text on its line, "bbb" and a line
//   break: the float waits below that line, which starts at the content's left edge and reaches
//   40 below its text; "ccc" on the next line (a section of its own after the break) starts 4 w
//   further right, beside the float, which is drawn there, at the paragraph's left edge.
TEST_F(ModelTest, TextBesideFloatsWaitsInSpacerLinesAndALateFloatWaitsForItsLine) {
  const int32_t w = CharWidth(), h = LineHeight();
  auto image = [](int32_t width) {
    return "<img align=left width=" + std::to_string(width) + " height=40 hspace=0 vspace=0>";
  };
  struct TLine {
    int32_t Start, Count, TextHeight;
    bool operator==(const TLine&) const = default;
  };
  auto linesOf = [](TSection* s) {
    std::vector<TLine> lines;
    for (int32_t i = 0; i < s->Lines->Count(); ++i)
      lines.push_back({s->Line(i)->LineStart, s->Line(i)->CharCount, s->Line(i)->TextHeight});
    return lines;
  };
  Load("<p>" + image(6 * w) + "xxxxxxx</p>");
  Layout(20 + 10 * w);
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(linesOf(s), (std::vector<TLine>{{0, 1, 0}, {1, 0, 40}, {1, 8, h}}));
  EXPECT_EQ(s->Height, 40 + h);

  Load("<p>aaa " + image(4 * w) + "bbb<br>ccc</p>");
  Layout(20 + 10 * w);
  s = OfClass<TSection>().at(0);
  TSection* next = Text(u"ccc");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(linesOf(s), (std::vector<TLine>{{0, 9, h}}));
  EXPECT_EQ(linesOf(next), (std::vector<TLine>{{0, 4, h}}));
  EXPECT_EQ(next->LayoutY, s->LayoutY + h);
  EXPECT_EQ(next->Line(0)->LineIndent - s->Line(0)->LineIndent, 4 * w);
  EXPECT_EQ(s->Line(0)->LineImageHeight, h + 40);
  Paint();
  auto* late = dynamic_cast<TImageObj*>(s->Images->Obj(0));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->DrawnY, s->LayoutY + h);
  // The float stands at the paragraph's left edge, where its first line starts.
  EXPECT_EQ(late->DrawnX, s->Line(0)->DrawX);
  EXPECT_EQ(next->Line(0)->DrawX, late->DrawnX + 4 * w);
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

// Room between letters is held at the largest letter a page shows (2048 pixels), however much
// the page asks: three letters are 3 * (CharWidth() + 2048) wide.
TEST_F(ModelTest, LetterSpacingIsHeldAtTheLargestLetter) {
  for (const char* spacing : {"2048px", "20000px", "200000000"}) {
    SCOPED_TRACE(spacing);
    Load(std::string("<p style='letter-spacing:") + spacing + "'>xxx</p>");
    Layout(300);
    int32_t min = 0, max = 0;
    OfClass<TSection>().at(0)->WidthRange(&Picture->Canvas, min, max);
    EXPECT_EQ(max, 3 * (CharWidth() + 2048));
  }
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
  const int32_t pw = s->Fonts->Run(0)->Font()->tmAveCharWidth;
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

// Every source line of a PRE is a line on the page, an empty one inside the block too. As in a
// browser, the line end right after "<pre>" belongs to the tag, and the one right before "</pre>"
// ends the last line without starting another: two line ends there make one empty line. Each
// line is one line of PRE's font high, each below the one before, and "after" follows the last
// at the same distance in every case (the block ends with its last line).
TEST_F(ModelTest, EmptyPreformattedLinesKeepTheirHeight) {
  std::optional<int32_t> gap;
  const struct {
    const char* Name;
    std::string Html;
    std::vector<std::u16string> Lines;
  } cases[] = {
      {"LF", "\nline one\n\nline three\n", {u"line one ", u" ", u"line three "}},
      {"CR LF", "\r\nline one\r\n\r\nline three\r\n", {u"line one ", u" ", u"line three "}},
      {"no line end before the end tag", "line one\n\nline three", {u"line one ", u" ", u"line three "}},
      {"two line ends before the end tag", "\nline one\n\n", {u"line one ", u" "}},
      {"blanks after the last line end", "line one\n  ", {u"line one ", u"   "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Load("<p>before</p><pre>" + c.Html + "</pre><p>after</p>");
    Layout(300);
    const std::vector<TPreFormated*> lines = OfClass<TPreFormated>();
    ASSERT_EQ(lines.size(), c.Lines.size());
    const int32_t height = lines[0]->Fonts->Run(0)->FontHeight;
    EXPECT_GT(height, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[i]->Text, c.Lines[i]);
      EXPECT_EQ(lines[i]->Height, height);
      if (i > 0) {
        EXPECT_EQ(lines[i]->ContentTopY, lines[i - 1]->ContentTopY + height);
      }
    }
    const TSection* after = OfClass<TSection>().back();
    EXPECT_EQ(after->Text, u"after ");
    if (!gap) gap = after->ContentTopY - lines.back()->ContentTopY;
    EXPECT_EQ(after->ContentTopY - lines.back()->ContentTopY, *gap);
  }
}

// Runs of text in one style share one font: the runs of one element, and those of an element
// nested in one alike (a B in a B). A run that changes its font, as a link's states do, changes
// a copy of its own, and the runs that shared the font keep it as it was.
TEST_F(ModelTest, RunsOfOneStyleShareOneFontWhichARunChangesOnlyForItself) {
  Load("<p>a<i>b</i>c<b>d<b>e</b></b></p>");
  TSection* s = Text(u"abcde");
  ASSERT_NE(s, nullptr);
  auto run = [s](int32_t at) { return s->Fonts->GetFontObjAt(at); };
  EXPECT_EQ(run(0)->Font(), run(2)->Font());
  EXPECT_EQ(run(3)->Font(), run(4)->Font());
  EXPECT_NE(run(0)->Font(), run(1)->Font());
  EXPECT_NE(run(0)->Font(), run(3)->Font());
  EXPECT_TRUE(run(1)->Font()->Style().Contains(fsItalic));
  EXPECT_TRUE(run(4)->Font()->Style().Contains(fsBold));

  const TMyFont* shared = run(2)->Font();
  const TColor color = shared->Color();
  ASSERT_NE(color, static_cast<TColor>(0x0000FF));
  ThtFontInfo info;
  info.Name = shared->Name();
  info.Size = 20;
  info.Style = static_cast<uint8_t>(fsBoldBit | fsItalicBit);
  info.Color = 0x0000FF;
  info.Charset = shared->Charset();
  run(0)->SetFont(info);
  EXPECT_NE(run(0)->Font(), shared);
  EXPECT_EQ(run(0)->Font()->Style(), TFontStyles::FromBits(static_cast<uint8_t>(fsBoldBit | fsItalicBit)));
  EXPECT_EQ(run(0)->Font()->Color(), static_cast<TColor>(0x0000FF));
  EXPECT_GT(run(0)->FontHeight, run(2)->FontHeight);
  EXPECT_EQ(run(2)->Font(), shared);
  EXPECT_EQ(run(2)->Font()->Style().Bits(), 0);
  EXPECT_EQ(run(2)->Font()->Color(), color);
}

}  // namespace
