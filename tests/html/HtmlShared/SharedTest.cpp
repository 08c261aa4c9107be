#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlShared.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Text.h"
#include "tests/html/CanvasPicture.h"

namespace {

void AddAttr(TAttributeList& list, uint8_t symbol, const std::string& text) {
  list.Add(new TAttribute(symbol, "", 0, text, 1252));
}

// Bytes of a page in its code page, as UTF-16: the characters from the code pages' charts. An
// 8-bit page gives one character per byte, a byte the page leaves undefined keeps its value; a
// UTF-8 or double-byte character is one unit from several bytes, a cut one U+FFFD.
TEST(SharedTest, PageBytesBecomeTheCharactersOfTheirCodePage) {
  struct TCase {
    int32_t CodePage;
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {1252, "caf\xE9 \x80 \x93x\x94", u"caf\u00E9 \u20AC \u201Cx\u201D"},
      {1252, "\x81\x8D", u"\u0081\u008D"},  // undefined in Windows-1252
      {0, "\xE9", u"\u00E9"},               // the system's page is Windows-1252
      {437, "\xE9", u"\u00E9"},             // a page the control does not know reads as the system's
      {1251, "\xC0\xE0", u"\u0410\u0430"},
      {1250, "\x8A\xE8", u"\u0160\u010D"},
      {28592, "\xA9\xE8", u"\u0160\u010D"},
      {1253, "\xC1\xE1", u"\u0391\u03B1"},
      // The Vietnamese page's converter holds each letter back for a mark that may follow: the
      // last one of a run is still there.
      {1258, "ba", u"ba"},
      {1258, "\xE2", u"\u00E2"},
      {65001, "a\xC3\xA9\xE2\x82\xAC", u"a\u00E9\u20AC"},
      {65001, "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {65001, "a\xC3", u"a\uFFFD"},
      {932, "\x82\xA0\x61", u"\u3042a"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AnsiToWide(c.CodePage, c.Bytes), c.Text) << "code page " << c.CodePage << ": " << c.Bytes;
}

// UTF-16 text as page bytes: a character the page lacks is '?' once per unit (twice beyond the
// basic plane), an unpaired surrogate is one '?', and a page the control does not know writes
// as the system's.
TEST(SharedTest, TextBecomesTheBytesOfItsCodePage) {
  struct TCase {
    int32_t CodePage;
    std::u16string Text;
    std::string Bytes;
  } cases[] = {
      {1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
      {1252, u"a\u4E2Db", "a?b"},
      {1252, u"\xD83D\xDE00", "??"},
      {0, u"\u00E9", "\xE9"},
      {437, u"\u00E9", "\xE9"},
      {1251, u"\u0410", "\xC0"},
      {932, u"\u3042a",
       "\x82\xA0"
       "a"},
      {65001, u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
      {65001, u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {65001,
       u"a\xD800"
       u"b",
       "a?b"},
  };
  for (const TCase& c : cases) EXPECT_EQ(WideToAnsi(c.CodePage, c.Text), c.Bytes) << "code page " << c.CodePage;
}

// A run of page bytes goes into the token with each character at the position of its first byte;
// both units of a character beyond the basic plane carry it.
TEST(SharedTest, TokenKeepsTheSourcePositionOfEachCharacter) {
  struct TCase {
    int32_t CodePage;
    std::string Bytes;
    std::u16string Text;
    std::vector<int32_t> Positions;
  } cases[] = {
      {1252, "d\xE9j\xE0", u"d\u00E9j\u00E0", {10, 11, 12, 13}},
      {65001, "d\xC3\xA9j", u"d\u00E9j", {10, 11, 13}},
      {65001, "\xF0\x9F\x98\x80!", u"\xD83D\xDE00!", {10, 10, 14}},
      {932, "\x82\xA0\x61", u"\u3042a", {10, 12}},
      {1258, "ba", u"ba", {10, 11}},
  };
  for (const TCase& c : cases) {
    TCharCollection bytes;
    bytes.AddRun(c.Bytes, 10);
    TokenObj token;
    token.AddUnicodeChar(u' ', 9);
    token.AddString(bytes, c.CodePage);
    EXPECT_EQ(token.GetString(), u" " + c.Text) << "code page " << c.CodePage;
    std::vector<int32_t> positions(token.Positions() + 1, token.Positions() + token.Count());
    EXPECT_EQ(positions, c.Positions) << "code page " << c.CodePage;
  }
}

// The names of a document: found whatever their letter case, a name added again points where
// the later one does, and deleting one leaves the others found where they are.
TEST(SharedTest, DocumentNamesAreFoundByTheirLatestPlace) {
  TObject table, form;  // elements with IDs, which the list does not own
  TIDNameList names(nullptr);
  names.AddChPosObject("TOP", 5);
  names.AddObject("Table", &table);
  names.AddChPosObject("Intro", 20);
  names.AddObject("form", &form);
  names.AddChPosObject("ende", 40);
  names.AddChPosObject("intro", 70);  // the same name as "Intro"
  ASSERT_EQ(names.Count(), 5);
  names.Delete(names.IndexOf("TABLE"));
  struct TCase {
    const char* Name;
    int32_t Position;  // -1: not found; 0: the form
  } cases[] = {{"top", 5}, {"table", -1}, {"INTRO", 70}, {"intro", 70}, {"Ende", 40}, {"FORM", 0}, {"missing", -1}};
  for (const TCase& c : cases) {
    const int32_t i = names.IndexOf(c.Name);
    if (c.Position < 0) {
      EXPECT_EQ(i, -1) << c.Name;
      continue;
    }
    ASSERT_GE(i, 0) << c.Name;
    if (c.Position == 0) {
      EXPECT_EQ(names.Objects(i), &form) << c.Name;
    } else {
      auto* at = dynamic_cast<TChPosObj*>(names.Objects(i));
      ASSERT_NE(at, nullptr) << c.Name;
      EXPECT_EQ(at->SourcePosition, c.Position) << c.Name;
    }
  }
  EXPECT_EQ(names.Count(), 4);
}

// A page with a name every few hundred bytes: eight times the names cost about eight times the
// time (the names in the order "N0", "N1", ... fall in the middle of the sorted ones, so a list
// kept sorted by inserting moves half of itself for each and takes some 64 times as long).
TEST(SharedTest, DocumentNamesCostTimeInProportionToTheirNumber) {
  auto seconds = [](int32_t count) {
    const std::clock_t start = std::clock();
    TIDNameList names(nullptr);
    for (int32_t i = 0; i < count; ++i) names.AddChPosObject("N" + std::to_string(i), i);
    EXPECT_EQ(names.Count(), count);
    EXPECT_GE(names.IndexOf("n" + std::to_string(count / 2)), 0);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  };
  double small = seconds(5000);
  for (int i = 0; i < 2; ++i) small = std::min(small, seconds(5000));
  const double large = seconds(40000);
  EXPECT_LT(large, 24 * std::max(small, 1e-3)) << small << " s for 5,000 names, " << large << " s for 40,000";
}

TEST(SharedTest, ImageMapAreasAndTheirLinks) {
  TMapItem map;
  auto area = [&map](std::initializer_list<std::pair<uint8_t, const char*>> attrs) {
    TAttributeList list;
    for (auto [sy, text] : attrs) AddAttr(list, sy, text);
    map.AddArea(list);
  };
  area({{ShapeSy, "CIRCLE"}, {CoordsSy, "10,10,5"}, {HrefSy, "circle.htm"}, {TitleSy, "round"}});
  area({{ShapeSy, "circle"}, {CoordsSy, "10,10"}, {HrefSy, "short.htm"}});  // too few numbers
  area({{HrefSy, "x.htm"}, {NoHrefSy, ""}, {CoordsSy, "1, 2 ,3  4"}});
  area({{CoordsSy, "0,0,40,40"}, {HrefSy, "big.htm"}, {TargetSy, "_top"}});
  area({{ShapeSy, "polygon"}, {CoordsSy, "50,50,60,50,50,60,7"}, {HrefSy, "tri.htm"}});
  ASSERT_EQ(map.AreaCount(), 4);
  struct Case {
    int32_t X, Y;
    const char* Url;  // nullptr: no link
  };
  const Case cases[] = {{10, 10, "circle.htm"}, {5, 10, "circle.htm"}, {15, 10, "circle.htm"}, {10, 15, "circle.htm"},
                        {4, 10, "big.htm"},     {2, 3, nullptr},       {3, 4, nullptr},        {5, 6, "big.htm"},
                        {40, 40, "big.htm"},    {41, 40, nullptr},     {52, 52, "tri.htm"},    {59, 59, nullptr}};
  for (const Case& c : cases) {
    TUrlTarget* target = nullptr;
    std::string title;
    bool hit = map.GetURL(c.X, c.Y, target, title);
    std::unique_ptr<TUrlTarget> owned(target);
    EXPECT_EQ(hit, c.Url != nullptr) << c.X << "," << c.Y;
    if (hit && c.Url) {
      EXPECT_EQ(target->Url, c.Url) << c.X << "," << c.Y;
    }
  }
  TUrlTarget* target = nullptr;
  std::string title;
  ASSERT_TRUE(map.GetURL(10, 10, target, title));
  EXPECT_EQ(title, "round");
  delete target;
  ASSERT_TRUE(map.GetURL(30, 30, target, title));
  EXPECT_EQ(target->Target, "_top");
  delete target;
}

TEST(SharedTest, LinkTargetsShareTheirLastPosition) {
  TAttributeList attrs;
  attrs.Add(new TAttribute(HrefSy, "HREF", 0, "a.htm", 1252));
  attrs.Add(new TAttribute(TargetSy, "TARGET", 0, "f", 1252));
  TUrlTarget link;
  link.Assign("a.htm", "f", attrs, 7);
  EXPECT_EQ(link.AttributeText, "HREF=a.htm\r\nTARGET=f\r\n");
  EXPECT_EQ(link.GetStart(), 7);
  TUrlTarget other, sameA, sameB;
  other.Assign("b.htm", "", attrs, 0);
  sameA.Copy(link);
  sameB.Copy(link);
  // The runs of the list, as the text runs answer them: this link's two runs last.
  TList runs;
  runs.Add(&other);
  runs.Add(&sameA);
  runs.Add(&sameB);
  link.SetLast(runs, 20);
  EXPECT_EQ(link.GetLast(), 20);
  EXPECT_EQ(sameA.GetLast(), 20);
  EXPECT_EQ(sameB.GetLast(), 20);
  EXPECT_EQ(other.GetLast(), -1);
  link.Clear();
  EXPECT_EQ(link.GetStart(), -1);
  EXPECT_EQ(link.Serial, 0);
}

TEST(SharedTest, SelectedTextIsCountedThenCopied) {
  const char16_t run[] = {u'a', FmCtl, u'b', BrkCh, ImgPan, u'c', u'd', u'e', u'f', u'g', u'h'};
  SelTextCount counter;
  counter.AddTextCR(run, 11);
  EXPECT_EQ(counter.Terminate(), 11 - 2 + 2);
  char16_t buffer[5];
  SelTextBuf copy(buffer, 5);
  copy.AddText(run, 11);
  EXPECT_EQ(copy.Terminate(), 5);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
}

TEST(SharedTest, FloatsNarrowTheLinesBesideThem) {
  IndentManager im;
  im.Init(10, 500);
  EXPECT_EQ(im.LeftIndent(0), 10);
  EXPECT_EQ(im.RightSide(0), 500);
  int32_t left = im.AddLeft(100, 10);
  static_cast<IndentRec*>(im.Lefts.Items(left))->Bottom = 50;
  EXPECT_EQ(im.LeftIndent(10), 110);
  EXPECT_EQ(im.LeftIndent(49), 110);
  EXPECT_EQ(im.LeftIndent(50), 10);
  EXPECT_EQ(im.GetNextWiderY(20), 50);
  int32_t right = im.AddRight(300, 0);
  static_cast<IndentRec*>(im.Rights.Items(right))->Bottom = 25;
  EXPECT_EQ(im.RightSide(5), 310);
  EXPECT_EQ(im.GetNextWiderY(20), 25);
  EXPECT_EQ(im.ImageBottom(), 50);
  int32_t cl = 0, cr = 0;
  im.GetClearY(cl, cr);
  EXPECT_EQ(cl, 51);
  EXPECT_EQ(cr, 26);
  // A float of another cell does not count here.
  TObject cell;
  im.CurrentOwner = &cell;
  im.AddLeft(200, 0);
  im.CurrentOwner = nullptr;
  EXPECT_EQ(im.LeftIndent(30), 110);
  im.Clear();
  EXPECT_EQ(im.GetNextWiderY(20), 20);
}

}  // namespace

namespace {

TEST(SharedTest, TextIsMeasuredAndFittedInTheSelectedFont) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONT lf;
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Courier New");  // one width for every character
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  const char16_t text[] = u"abcdefghij";
  int32_t one = TextWidthW(dc, text, 1);
  ASSERT_GT(one, 0);
  EXPECT_EQ(TextWidthW(dc, text, 10), 10 * one);
  int32_t width = -1;
  EXPECT_EQ(FitText(dc, text, 10, 3 * one + one / 2, width), 3);
  EXPECT_EQ(width, 3 * one);
  EXPECT_EQ(FitText(dc, text, 10, 0, width), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(FitText(dc, text, 0, 100, width), 0);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(SharedTest, WrappedTextBreaksBetweenWords) {
  // The same lines written one by one with TextOutW, each a line height below the last.
  auto useFont = [](TCanvasPicture& p) {
    p.Canvas.Font()->SetName("Courier New");
    p.Canvas.Font()->SetHeight(-16);
    p.Canvas.Brush()->SetStyle(bsClear);
    return p.Canvas.Handle();
  };
  TCanvasPicture wrapped(160, 80), expected(160, 80);
  HDC dc = useFont(wrapped), reference = useFont(expected);
  const int32_t fits = TextWidthW(dc, u"aaa bbb", 7);
  SetTextAlign(dc, TA_BASELINE);
  DrawWrappedTextW(&wrapped.Canvas, 0, 0, fits + 4, 80, u"aaa bbb ccc dd");
  EXPECT_EQ(GetTextAlign(dc), TA_BASELINE);  // given back
  TEXTMETRIC tm;
  GetTextMetrics(reference, &tm);
  TextOutW(reference, 0, 0, u"aaa bbb", 7);
  TextOutW(reference, 0, tm.tmHeight, u"ccc dd", 6);
  int inked = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      ASSERT_EQ(wrapped.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
      inked += expected.Pixel(x, y) != 0xFFFFFF;
    }
  EXPECT_GT(inked, 50);
}

TEST(SharedTest, FillsAndClipsKeepTheCanvasSettings) {
  TCanvasPicture p(10, 10);
  p.Canvas.Brush()->SetColor(clBlue);
  p.Canvas.Brush()->SetStyle(bsClear);
  FillRectColor(&p.Canvas, 2, 2, 5, 4, clRed);
  EXPECT_EQ(p.Pixel(2, 2), 0xFF0000u);
  EXPECT_EQ(p.Pixel(4, 3), 0xFF0000u);
  EXPECT_EQ(p.Pixel(5, 3), 0xFFFFFFu);
  EXPECT_EQ(p.Canvas.Brush()->Color(), clBlue);
  EXPECT_EQ(p.Canvas.Brush()->Style(), bsClear);

  // Clipping within an earlier clip (device columns 0 .. earlier - 1); when printing the rectangle
  // is scaled to the device: (3, 3, 8, 8) at two device pixels a unit is (6, 6, 16, 16).
  struct Case {
    bool Printing;
    int Earlier;
    std::vector<POINT> Inside, Outside;
  };
  const Case cases[] = {{false, 5, {{3, 3}, {4, 7}}, {{5, 5}, {2, 5}, {4, 8}}},
                        {true, 12, {{6, 6}, {11, 15}}, {{5, 6}, {12, 10}, {11, 16}}}};
  for (const Case& c : cases) {
    TCanvasPicture page(20, 20);
    HDC dc = page.Canvas.Handle();
    HRGN earlier = CreateRectRgn(0, 0, c.Earlier, 20);
    SelectClipRgn(dc, earlier);
    DeleteObject(earlier);
    if (c.Printing) {
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowExtEx(dc, 1, 1, nullptr);
      SetViewportExtEx(dc, 2, 2, nullptr);
    }
    {
      TClipScope scope(dc);
      scope.Intersect(TOwnedObject<HRGN>(ClipRegionOf(&page.Canvas, RECT{3, 3, 8, 8}, c.Printing)));
      HBRUSH black = CreateSolidBrush(0);
      RECT all{0, 0, 20, 20};
      FillRect(dc, &all, black);
      DeleteObject(black);
      for (POINT q : c.Inside) EXPECT_EQ(page.Pixel(q.x, q.y), 0u) << q.x << "," << q.y;
      for (POINT q : c.Outside) EXPECT_EQ(page.Pixel(q.x, q.y), 0xFFFFFFu) << q.x << "," << q.y;
    }
    // The earlier clip is back.
    HRGN back = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(dc, back), 1);
    RECT box{};
    GetRgnBox(back, &box);
    EXPECT_EQ(box.right, c.Earlier);
    DeleteObject(back);
  }
  // Without an earlier clip the canvas is left without one.
  TCanvasPicture plain(4, 4);
  {
    TClipScope scope(plain.Canvas.Handle());
    scope.Intersect(TOwnedObject<HRGN>(ClipRegionOf(&plain.Canvas, RECT{1, 1, 2, 2}, false)));
  }
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(plain.Canvas.Handle(), none), 0);
  DeleteObject(none);
}

}  // namespace
