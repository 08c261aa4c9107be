// Painting and hit tests of text: positions under the mouse, points of positions, links and
// titles, selections, finds and source positions. Courier New: each character is CharWidth()
// wide; the body's text starts at X 10, Y 5, and the section of the page's only paragraph holds
// the document positions from 0.
#include <algorithm>
#include <vector>

#include "tests/html/HtmlSections/ModelFixture.h"

namespace {

class ModelPaintTest : public ModelTest {
 protected:
  // The Y of the middle of the section's first line.
  int32_t MiddleOfLine(TSection* s, int32_t line = 0) {
    int32_t top = s->ContentTopY;
    for (int32_t i = 0; i < line; ++i) top += s->Line(i)->Height();
    return top + s->Line(line)->Height() / 2;
  }
  int32_t PositionAt(int32_t x, int32_t y, bool& inText) {
    int32_t caretX = 0, caretY = 0, caretHeight = 0;
    return Doc->PositionAt(&Picture->Canvas, x, y, caretX, caretY, caretHeight, inText);
  }
  // The first inked column of each line painted: of each band of rows with ink, a blank row apart.
  std::vector<int> FirstInkOfLines() const {
    std::vector<int> lines;
    for (int y = 0; y < Picture->H;) {
      int first = Picture->W;
      for (; y < Picture->H; ++y) {
        int x = 0;
        while (x < Picture->W && Pixel(x, y) == 0xFFFFFF) ++x;
        if (x == Picture->W) break;
        first = std::min(first, x);
      }
      ++y;
      if (first < Picture->W) lines.push_back(first);
    }
    return lines;
  }
  // The page paints as the reference does, pixel for pixel, and shows something.
  void ExpectPaintsAs(const char* page, const char* reference) {
    Load(reference);
    Layout(300, 200);
    Paint();
    const std::unique_ptr<TCanvasPicture> expected = std::move(Picture);
    Load(page);
    Layout(300, 200);
    Paint();
    int differing = 0, inked = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        differing += Pixel(x, y) != expected->Pixel(x, y);
        inked += Pixel(x, y) != Pixel(0, 0);
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 20);
  }
};

TEST_F(ModelPaintTest, AClickFindsThePositionNearestTheCharacterEdge) {
  Load("<p>abcdef</p>");
  Layout(300);
  Paint();
  TSection* s = OfClass<TSection>().at(0);
  const int32_t w = CharWidth(), y = MiddleOfLine(s);
  struct TCase {
    int32_t X;
    int32_t Position;
    bool InText;
  } const cases[] = {
      {10 + 2 * w + 1, 2, true},          // the left half of "c": before it
      {10 + 2 * w + w / 2 + 1, 3, true},  // its right half: after it
      {10, 0, true},
      {10 - 10, 0, false},   // ten pixels left of the line: its first position
      {10 - 11, -1, false},  // further left: nothing
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.X);
    bool inText = !c.InText;
    EXPECT_EQ(PositionAt(c.X, y, inText), c.Position);
    if (c.Position >= 0) {
      EXPECT_EQ(inText, c.InText);
    }
  }
}

// On a justified line of several runs each character is painted where the point of its position
// says, and a click just right of that point gives the position back.
TEST_F(ModelPaintTest, JustifiedRunsPaintAndHitTestAlike) {
  Load("<p style='text-align:justify'>aa <b>bb</b> <big>cc</big> dd <b>e</b>e ff gg hh</p>");
  Layout(20 + 15 * CharWidth(), 200);
  Paint();
  TSection* s = OfClass<TSection>().at(0);
  ASSERT_GT(s->Lines->Count(), 1);
  LineRec* line = s->Line(0);
  ASSERT_GT(line->SpaceCount, 0);
  const int32_t y = MiddleOfLine(s);
  int32_t previous = -1;
  for (int32_t k = 0; k < line->CharCount - 1; ++k) {
    SCOPED_TRACE(k);
    int32_t x = 0, top = 0;
    ASSERT_TRUE(Doc->PositionToPoint(&Picture->Canvas, k, x, top));
    EXPECT_GT(x, previous);
    previous = x;
    bool inText = false;
    EXPECT_EQ(PositionAt(x + 1, y, inText), k);
    if (s->Text[static_cast<size_t>(k)] == u' ') continue;
    // Ink of the character within its own cell: the columns from x up to the next point.
    int32_t next = 0;
    ASSERT_TRUE(Doc->PositionToPoint(&Picture->Canvas, k + 1, next, top));
    bool ink = false;
    for (int32_t px = x; px < next && !ink; ++px)
      for (int32_t py = s->ContentTopY; py < s->ContentTopY + line->Height(); ++py)
        if (Pixel(px, py) != 0xFFFFFF) ink = true;
    EXPECT_TRUE(ink);
  }
}

TEST_F(ModelPaintTest, APositionPastTheEndLiesRightOfTheLastOne) {
  Load("<p>abc</p>");
  Layout(300);
  Paint();
  int32_t x = 0, y = 0, lastX = 0, lastY = 0;
  const int32_t end = Doc->DocumentPositions();
  ASSERT_EQ(end, 4);  // "abc" and its blank
  ASSERT_TRUE(Doc->PositionToPoint(&Picture->Canvas, end - 1, lastX, lastY));
  ASSERT_TRUE(Doc->PositionToPoint(&Picture->Canvas, end, x, y));
  EXPECT_EQ(x, lastX + 15);
  EXPECT_EQ(y, lastY);
  EXPECT_EQ(lastX, 10 + 3 * CharWidth());
}

TEST_F(ModelPaintTest, LinksAndTitlesUnderTheMouse) {
  Load("<p>xx <a href='go.htm' target=main title='Go there'>link</a> yy</p>");
  Layout(300);
  Paint();
  TSection* s = OfClass<TSection>().at(0);
  const int32_t w = CharWidth(), y = MiddleOfLine(s);
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  const uint8_t flags = Doc->LinkAt(&Picture->Canvas, 10 + 4 * w, y, target, control, title);
  std::unique_ptr<TUrlTarget> owned(target);
  EXPECT_EQ(flags, 1 | 4);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Url, "go.htm");
  EXPECT_EQ(target->Target, "main");
  EXPECT_EQ(title, "Go there");
  EXPECT_NE(Doc->HoverFont, nullptr);
  EXPECT_EQ(Doc->LinkAt(&Picture->Canvas, 10 + w, y, target, control, title), 0);
  EXPECT_EQ(Doc->HoverFont, nullptr);
}

// A page whose end tags close elements out of order, or leave them open, paints as the page
// written out in full does: an end tag takes its element out from under those opened after it,
// which keep only what they set themselves (the text background an element starts with stays
// with it), and elements left open go on across paragraphs, blocks and rules that look at them.
TEST_F(ModelPaintTest, MisNestedPagesPaintAsTheirPagesWrittenOutInFull) {
  struct TCase {
    const char* MisNested;
    const char* InFull;
  } const cases[] = {
      {"<p><b><i>x</b>y</i>z", "<p><b><i>x</i></b><i>y</i>z"},
      {"<p><i><b><u>x</i>y</b>z", "<p><i><b><u>x</u></b></i><b><u>y</u></b><u>z</u>"},
      {"<p><font color=red><b>x</font>y", "<p><font color=red><b>x</b></font><b>y</b>"},
      {"<p><span style='background-color:yellow'><b>x</span>y",
       "<p><span style='background-color:yellow'><b>xy</b></span>"},
      {"<p><font color=red>a<p><i>b<p>c",
       "<p><font color=red>a</font><p><font color=red><i>b</i></font><p><font color=red><i>c</i></font>"},
      {"<div><div><b>x</div>y</div>z", "<div><div><b>x</b></div><b>y</b></div><b>z</b>"},
      {"<p><b><a href=#t>x</b>y</a>z", "<p><b><a href=#t>x</a></b><a href=#t>y</a>z"},
      {"<p><a href=#t><b>x</a>y</b>", "<p><a href=#t><b>x</b></a><b>y</b>"},
      {"<style>div p {color:red}</style><div><font size=5><p>x</div>",
       "<div><font size=5><p style='color:red'>x</font></div>"},
      {"<pre>a<font size=5><p>b</pre>", "<pre>a<font size=5><p style='margin-top:0'>b</font></pre>"},
      {"<p><i><b>x<b>y</i>z", "<p><i><b>x<b>y</b></b></i><b>z</b>"},
      {"<p><b><b>x</b>y<i><b>z</b>w", "<p><b>xy<i>zw</i></b>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.MisNested);
    ExpectPaintsAs(c.MisNested, c.InFull);
  }
}

// The same with seventy elements of a kind, more than the stack lists side by side in one run:
// end tags take elements out from under many listed above them, and an element read again after
// one is put back among them.
TEST_F(ModelPaintTest, LongMisNestedPagesPaintAsTheirPagesWrittenOutInFull) {
  auto times = [](const char* tag) {
    std::string tags;
    for (int i = 0; i < 70; ++i) tags += tag;
    return tags;
  };
  struct TCase {
    std::string MisNested;
    const char* InFull;
  } const cases[] = {
      {"<p><i><u>" + times("<b>") + "x</i>y" + times("<s>") + "z</u>w",
       "<p><i><u><b>x</b></u></i><u><b>y<s>z</s></b></u><b><s>w</s></b>"},
      {"<p>" + times("<span style='color:red'>") + times("<font color=blue>") + "x" + times("</span>") + "y",
       "<p><font color=blue>xy</font>"},
      {"<p>" + times("<font color=red>") + times("<i>") + "x" + times("</font>") + "y",
       "<p><font color=red><i>x</i></font><i>y</i>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.InFull);
    ExpectPaintsAs(c.MisNested.c_str(), c.InFull);
  }
}

// Elements alike in every value, far apart on the page, keep one copy of their values and font
// between them; the text background an element inherits is no value, so of two alike the one
// under a coloured element keeps a font of its own. Styles written alike on many elements are
// kept once, and styles that differ stay apart. Each page paints as one in which the element
// read after the sharing stands alone, or whose colours come from fonts.
TEST_F(ModelPaintTest, ElementsAlikeFarApartPaintAsEachAlone) {
  struct TCase {
    const char* Shared;
    const char* Alone;
  } const cases[] = {
      {"<p><i style='background-color:yellow'>a<b>b<u>c</u>d</b></i> <i>e<b>f<u>g</u>h</b></i>",
       "<p><i style='background-color:yellow'>a<b>b<u>c</u>d</b></i> <i>e<b>f<u>g</u></b><b>h</b></i>"},
      {"<p><i>e<b>f<u>g</u>h</b></i> <i style='background-color:yellow'>a<b>b<u>c</u>d</b></i>",
       "<p><i>e<b>f<u>g</u>h</b></i> <i style='background-color:yellow'>a<b>b<u>c</u></b><b>d</b></i>"},
      {"<p><u>a<s>b<u>c<s>d</u>e", "<p><u>a<s>b<u>c<s>d</s></u><s>e</s></s></u>"},
      {"<p><span style='color:red'>a<span style='color:blue'>b<span style='color:red'>c<b>d</b></span>e</span>f",
       "<p><font color=red>a<font color=blue>b<font color=red>c<b>d</b></font>e</font>f</font>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shared);
    ExpectPaintsAs(c.Shared, c.Alone);
  }
}

// A SPAN (or a SUB, a CITE, ...) left open in a paragraph or a DIV ends with its block, as in a
// browser: the blocks after it show neither its colour, nor its border, nor an indent. (Each once stood inside the
// span, and a block inside a span takes its box values, which the span had taken from the body
// when the paragraph's end took the paragraph out from under it: the body's 10 pixel margin.) An
// I, a B, a FONT or a link left open goes on in every block after it, and "<b><i>x</b>y" shows y
// in italics. Each page paints as the page written out in full; every line of the span pages
// outside lists begins at the body's margin, X 10, within the width of its first character.
TEST_F(ModelPaintTest, ABlocksEndClosesItsSpansWhileFontStylesGoOn) {
  struct TCase {
    const char* LeftOpen;
    const char* InFull;
    bool AtTheLeftEdge;  // every line: the span pages but the list and the border
  } const cases[] = {
      {"<body><p><span style='color:red'>one</p><p>two</p><p>three</p>",
       "<body><p><span style='color:red'>one</span></p><p>two</p><p>three</p>", true},
      {"<p><span style='color:red'>one</p><p>two</p><p>three</p>",
       "<p><span style='color:red'>one</span></p><p>two</p><p>three</p>", true},
      {"<body><p><span>one</p><p>two</p>", "<body><p><span>one</span></p><p>two</p>", true},
      {"<body><div><span style='color:red'>one</div><div>two</div><div>three</div>",
       "<body><div><span style='color:red'>one</span></div><div>two</div><div>three</div>", true},
      {"<body><p><sub>one</p><p>two</p>", "<body><p><sub>one</sub></p><p>two</p>", true},
      {"<body><p><span style='border:1px solid red'>one</p><p>two</p>",
       "<body><p><span style='border:1px solid red'>one</span></p><p>two</p>", false},
      {"<body><ul><li><span style='color:red'>one<li>two</ul>",
       "<body><ul><li><span style='color:red'>one</span><li>two</ul>", false},
      {"<body><p><i>one</p><p>two</p>", "<body><p><i>one</i></p><p><i>two</i></p>", false},
      {"<body><p><font color=red>one</p><p>two</p>",
       "<body><p><font color=red>one</font></p><p><font color=red>two</font></p>", false},
      {"<body><p><a href=#x>one</p><p>two</p>", "<body><p><a href=#x>one</a></p><p><a href=#x>two</a></p>", false},
      {"<body><p><span style='color:red'><b>one</p><p>two</p>",
       "<body><p><span style='color:red'><b>one</b></span></p><p><b>two</b></p>", true},
      {"<body><b><i>x</b>y", "<body><b><i>x</i></b><i>y</i>", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.LeftOpen);
    ExpectPaintsAs(c.LeftOpen, c.InFull);
    if (!c.AtTheLeftEdge) continue;
    const std::vector<int> lines = FirstInkOfLines();
    for (size_t line = 0; line < lines.size(); ++line) {
      EXPECT_GE(lines[line], 10) << "line " << line + 1;
      EXPECT_LT(lines[line], 10 + CharWidth()) << "line " << line + 1;
    }
    EXPECT_GE(lines.size(), 2u);
  }
}

// A SPAN left above a FONT or a B closed under it, and the paragraphs after it inside the span,
// stand at the body's margin, as in a browser: the span keeps none of the body's box values when it
// inherits again, so the paragraphs, which take a span's box values, are not indented by the
// margin a second time. Each line of text begins at X 10, within the width of its first character.
TEST_F(ModelPaintTest, ParagraphsInASpanLeftAboveAClosedElementStandAtTheMargin) {
  struct TCase {
    const char* Page;
    size_t Lines;
  } const cases[] = {
      {"<body><font><span>x</font><p>y</p><p>z</p>", 3},
      {"<font><span>x</font><p>y", 2},
      {"<body><b><span>x</b><p>y</p>", 2},
      {"<body><font color=red><span><span><span>x</font><p>y</p><p>z</p>", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    Load(c.Page);
    Layout(300, 200);
    Paint();
    const std::vector<int> lines = FirstInkOfLines();
    EXPECT_EQ(lines.size(), c.Lines);
    for (size_t line = 0; line < lines.size(); ++line) {
      EXPECT_GE(lines[line], 10) << "line " << line + 1;
      EXPECT_LT(lines[line], 10 + CharWidth()) << "line " << line + 1;
    }
  }
}

// Text under an element that changes nothing of its font goes on in the run below, yet is
// measured and drawn in pieces as text in runs of its own is: an italic piece's overhang counts
// once a piece (a line aligned right stands as far left), and a justified line gives its extra
// room to the first blanks of each piece.
TEST_F(ModelPaintTest, TextGoingOnInARunPaintsAsTextInRunsOfItsOwn) {
  struct TCase {
    const char* GoingOn;
    const char* RunsApart;
  } const cases[] = {
      {"<p align=right><i>ab<i>cd<i>ef", "<p align=right><i>ab</i><i>cd</i><i>ef</i>"},
      {"<p style='text-align:justify'>a <b>b c <b>d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k "
       "l m n",
       "<p style='text-align:justify'>a <b>b c </b><b>d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i "
       "j k "
       "l m n</b>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.GoingOn);
    ExpectPaintsAs(c.GoingOn, c.RunsApart);
  }
}

TEST_F(ModelPaintTest, SelectedTextIsPaintedInverse) {
  Load("<p>abcdef</p>");
  Layout(300);
  Doc->SelectionStart = 2;
  Doc->SelectionEnd = 4;
  Paint();
  TSection* s = OfClass<TSection>().at(0);
  const int32_t w = CharWidth(), top = s->ContentTopY;
  // The top row of a character cell is background: black where selected, white elsewhere.
  EXPECT_EQ(Pixel(10 + 1 * w + 1, top), 0xFFFFFFu);
  EXPECT_EQ(Pixel(10 + 2 * w + 1, top), 0x000000u);
  EXPECT_EQ(Pixel(10 + 3 * w + 1, top), 0x000000u);
  EXPECT_EQ(Pixel(10 + 4 * w + 1, top), 0xFFFFFFu);
}

TEST_F(ModelPaintTest, TheSelectedTextCountsAndCopies) {
  Load("<p>abcdef</p><p>gh</p>");
  Layout(300);
  Doc->SelectionStart = Doc->SelectionEnd = 3;
  EXPECT_EQ(Doc->SelectionLength(), 0);
  char16_t buffer[32] = {u'?'};
  EXPECT_EQ(Doc->CopySelectedText(buffer, 32), 1);
  EXPECT_EQ(buffer[0], 0);
  Doc->SelectionStart = 2;
  Doc->SelectionEnd = 9;  // "cdef", the end of the text and of the paragraph, "gh"
  EXPECT_EQ(Doc->SelectionLength(), 10);
  EXPECT_EQ(Doc->CopySelectedText(buffer, 32), 11);
  EXPECT_EQ(std::u16string(buffer), u"cdef\r\n\r\ngh");
}

TEST_F(ModelPaintTest, FindsAndSourcePositions) {
  const std::string page = "<p>Alpha beta</p><p>gamma Beta</p>";
  Load(page);
  Layout(300);
  EXPECT_EQ(Doc->FindTextForward(0, u"beta", false), 6);
  EXPECT_EQ(Doc->FindTextForward(7, u"beta", false), 17);
  EXPECT_EQ(Doc->FindTextForward(0, u"Beta", true), 17);
  EXPECT_EQ(Doc->FindTextBackward(16, u"beta", false), 6);
  // Source positions: "Alpha" begins at byte 3 of the page.
  EXPECT_EQ(Doc->DocToSourcePos(0), 3);
  EXPECT_EQ(Doc->DocToSourcePos(6), static_cast<int32_t>(page.find("beta")));
  EXPECT_EQ(Doc->SourceToDocPos(static_cast<int32_t>(page.find("gamma"))), 11);
}

// The one remembered answer of CountCharsInWidth belongs to its section, start, width, limit and
// layout: another limit asks again, and no answer runs past the text.
TEST_F(ModelPaintTest, CountingCharactersInAWidthNeverReusesAnotherQuestion) {
  Load("<p>abcdefghij</p><p>xy</p>");
  Layout(300);
  TSection* s = OfClass<TSection>().at(0);
  TSection* t = OfClass<TSection>().at(1);
  const int32_t w = CharWidth();
  EXPECT_EQ(s->CountCharsInWidth(&Picture->Canvas, 10 * w, 0, 3), 3);
  EXPECT_EQ(s->CountCharsInWidth(&Picture->Canvas, 10 * w, 0, 8), 8);
  EXPECT_EQ(t->CountCharsInWidth(&Picture->Canvas, 10 * w, 0, 8), 3);
  EXPECT_EQ(s->CountCharsInWidth(&Picture->Canvas, 100 * w, 0, 99), 11);
}

TEST_F(ModelPaintTest, TheDummyCaretStandsBeforeTheSelectionStart) {
  Doc->ShowDummyCaret = true;
  Load("<p>abc def</p>");
  Layout(300);
  Doc->SelectionStart = Doc->SelectionEnd = 4;
  Paint();
  TSection* s = OfClass<TSection>().at(0);
  const int32_t x = 10 + 4 * CharWidth(), middle = MiddleOfLine(s);
  EXPECT_EQ(Pixel(x, middle), 0x000000u);
  EXPECT_EQ(Pixel(x - 1, s->ContentTopY + 1), 0xFFFFFFu);
}

}  // namespace
