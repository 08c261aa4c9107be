#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/TestProbes.h"
#include "tests/AllocationCount.h"

namespace {
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// A font selected into a DC for the length of a test.
class TSelectedFont {
 public:
  TSelectedFont(HDC dc, const char* face, LONG height, BYTE underline = 0) : FDc(dc) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfUnderline = underline;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    FFont = CreateFontIndirect(&lf);
    FOld = SelectObject(dc, FFont);
  }
  ~TSelectedFont() {
    SelectObject(FDc, FOld);
    DeleteObject(FFont);
  }

 private:
  HDC FDc;
  HFONT FFont;
  HGDIOBJ FOld;
};

struct TBox {
  int Left = INT32_MAX, Top = INT32_MAX, Right = INT32_MIN, Bottom = INT32_MIN;  // inclusive
  bool Empty() const { return Left > Right; }
};

// Where pixels differ from the paper colour.
TBox InkBox(const TTestDib& dib, COLORREF paper = kPaper) {
  TBox box;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x)
      if (dib.ColorAt(x, y) != paper) {
        box.Left = std::min(box.Left, x);
        box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y);
        box.Bottom = std::max(box.Bottom, y);
      }
  return box;
}

void Prepare(TTestDib& dib) {
  dib.Fill(kPaper);
  SetBkMode(dib.Dc(), TRANSPARENT);
  SetTextColor(dib.Dc(), kInk);
}

SIZE Extent(HDC dc, const std::string& text) {
  SIZE size;
  EXPECT_TRUE(GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size));
  return size;
}
}  // namespace

TEST(TextTest, DrawnInkLiesInsideTheMeasuredBox) {
  const std::tuple<const char*, LONG, const char*> cases[] = {
      {"Arial", -16, "Hello, World"},  {"Times New Roman", -20, "Wave Mq"}, {"Courier New", -13, "x = 42;"},
      {"System", -13, "Phase 1 = 90"}, {"Arial", -11, "iiiiWWWW"},
  };
  for (const auto& [face, height, text] : cases) {
    SCOPED_TRACE(std::string(face) + " " + text);
    TTestDib dib(220, 40, 32);
    Prepare(dib);
    TSelectedFont font(dib.Dc(), face, height);
    const SIZE size = Extent(dib.Dc(), text);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dib.Dc(), &tm));
    EXPECT_EQ(size.cy, tm.tmHeight);
    ASSERT_TRUE(TextOut(dib.Dc(), 5, 3, text, static_cast<int>(std::strlen(text))));
    const TBox ink = InkBox(dib);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.Left, 5);
    EXPECT_LT(ink.Right, 5 + size.cx);
    EXPECT_GE(ink.Top, 3);
    EXPECT_LT(ink.Bottom, 3 + size.cy);
    // The last character ends the ink: it reaches into the last average character width.
    EXPECT_GT(ink.Right, 5 + size.cx - tm.tmMaxCharWidth);
  }
}

TEST(TextTest, ThirtyTwoBitTextLeavesTheAlphaByteAlone) {
  TTestDib dib(80, 24, 32);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) std::memcpy(dib.Row(y) + 4 * x, "\xF0\xF0\xF0\x5A", 4);
  SetBkMode(dib.Dc(), OPAQUE);
  SetBkColor(dib.Dc(), RGB(0, 0, 255));
  SetTextColor(dib.Dc(), RGB(255, 0, 0));
  TSelectedFont font(dib.Dc(), "Arial", -16);
  TextOut(dib.Dc(), 2, 2, "Alpha", 5);
  int red = 0, blue = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(dib.Pixel32(x, y) >> 24, 0x5Au) << x << "," << y;
      red += dib.ColorAt(x, y) == RGB(255, 0, 0);
      blue += dib.ColorAt(x, y) == RGB(0, 0, 255);
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 100);  // the opaque background of the text cell
}

TEST(TextTest, OpaqueBackgroundFillsExactlyTheTextCell) {
  TTestDib dib(100, 30, 24);
  dib.Fill(kPaper);
  SetBkMode(dib.Dc(), OPAQUE);
  SetBkColor(dib.Dc(), RGB(0, 255, 0));
  SetTextColor(dib.Dc(), kInk);
  TSelectedFont font(dib.Dc(), "Arial", -13);
  const SIZE size = Extent(dib.Dc(), "cell");
  TextOut(dib.Dc(), 10, 5, "cell", 4);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 10 && x < 10 + size.cx && y >= 5 && y < 5 + size.cy;
      const COLORREF c = dib.ColorAt(x, y);
      EXPECT_EQ(c != kPaper, inside) << x << "," << y;
    }
}

TEST(TextTest, AlignmentPlacesTheReferencePoint) {
  // The same text drawn with an alignment and at the position worked out from the metrics must
  // give the same pixels.
  TTestDib reference(120, 50, 32), aligned(120, 50, 32);
  Prepare(reference);
  Prepare(aligned);
  TSelectedFont f1(reference.Dc(), "Arial", -16), f2(aligned.Dc(), "Arial", -16);
  const SIZE size = Extent(reference.Dc(), "Wg");
  TEXTMETRIC tm;
  GetTextMetrics(reference.Dc(), &tm);
  struct TCase {
    UINT Align;
    int Left, Top;  // where the cell's top-left corner goes for reference point (60, 30)
  };
  const TCase cases[] = {
      {TA_LEFT | TA_TOP, 60, 30},
      {TA_RIGHT | TA_TOP, 60 - size.cx, 30},
      {TA_CENTER | TA_TOP, 60 - size.cx / 2, 30},
      {TA_LEFT | TA_BASELINE, 60, 30 - tm.tmAscent},
      {TA_CENTER | TA_BOTTOM, 60 - size.cx / 2, 30 - tm.tmHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Align);
    reference.Fill(kPaper);
    aligned.Fill(kPaper);
    SetTextAlign(reference.Dc(), TA_LEFT | TA_TOP);
    TextOut(reference.Dc(), c.Left, c.Top, "Wg", 2);
    SetTextAlign(aligned.Dc(), c.Align);
    TextOut(aligned.Dc(), 60, 30, "Wg", 2);
    EXPECT_EQ(aligned.Mask(kInk), reference.Mask(kInk));
  }
  // With TA_UPDATECP the text starts at the current position and moves it on.
  SetTextAlign(aligned.Dc(), TA_UPDATECP);
  MoveToEx(aligned.Dc(), 7, 9, nullptr);
  TextOut(aligned.Dc(), 100, 100, "Wg", 2);
  TextOut(aligned.Dc(), 100, 100, "Wg", 2);
  POINT p;
  GetCurrentPositionEx(aligned.Dc(), &p);
  EXPECT_EQ(p.x, 7 + 2 * size.cx);
  EXPECT_EQ(p.y, 9);
}

TEST(TextTest, SpacingAndJustificationChangeMeasuringAndDrawingAlike) {
  TTestDib dib(300, 30, 32);
  Prepare(dib);
  TSelectedFont font(dib.Dc(), "Courier New", -13);
  const int w = Extent(dib.Dc(), "x").cx;
  const std::string text = "ab cd ef";
  struct TCase {
    int Extra, BreakExtra, BreakCount, Width;
  };
  const TCase cases[] = {{0, 0, 0, 8 * w}, {3, 0, 0, 8 * (w + 3)}, {0, 9, 2, 8 * w + 9}, {1, 5, 2, 8 * (w + 1) + 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Extra * 100 + c.BreakExtra);
    SetTextCharacterExtra(dib.Dc(), c.Extra);
    SetTextJustification(dib.Dc(), c.BreakExtra, c.BreakCount);
    EXPECT_EQ(Extent(dib.Dc(), text).cx, c.Width);
    dib.Fill(kPaper);
    TextOut(dib.Dc(), 0, 0, text.data(), static_cast<int>(text.size()));
    // 'f' is the last character: its ink starts after all the extra room.
    const TBox ink = InkBox(dib);
    EXPECT_GE(ink.Right, c.Width - c.Extra - w);
    EXPECT_LT(ink.Right, c.Width);
  }
  SetTextJustification(dib.Dc(), 0, 0);
  SetTextCharacterExtra(dib.Dc(), 0);
  int fit = -1;
  int dx[5];
  SIZE size;
  ASSERT_TRUE(GetTextExtentExPoint(dib.Dc(),
                                   "a\xCE\xBB"
                                   "bc",
                                   5, 2 * w + 1, &fit, dx, &size));
  EXPECT_EQ(fit, 3);  // 'a' and the two bytes of the lambda
  EXPECT_EQ(std::vector<int>(dx, dx + 5), (std::vector<int>{w, 2 * w, 2 * w, 3 * w, 4 * w}));
  EXPECT_EQ(size.cx, 4 * w);
}

// A page measures every word it lays out. A text of up to 128 units is decoded and measured
// without a request for memory (in the program each request passes the leak tracker), and
// measures exactly as the same units do within a longer text, which takes the heap: letters, a
// blank and characters of two UTF-16 units, in a plain face and in the symbol face, which shows
// other characters for the same codes.
TEST(TextTest, AShortTextIsMeasuredWithoutMemoryAndAsWithinALongerOne) {
  TTestDib dib(60, 30, 32);
  Prepare(dib);
  std::u16string text;
  for (int i = 0; text.size() < 200; ++i) text += i % 29 == 28 ? u"\U0001D400" : i % 9 == 8 ? u" " : u"x";
  ASSERT_FALSE(text[127] >= 0xD800 && text[127] < 0xDC00);  // no pair across the limit
  for (const char* face : {"Liberation Sans", "Symbol"}) {
    SCOPED_TRACE(face);
    TSelectedFont font(dib.Dc(), face, -13);
    int longFit = 0, longDx[200];
    SIZE longSize{};
    ASSERT_TRUE(GetTextExtentExPointW(dib.Dc(), text.data(), 200, 10000, &longFit, longDx, &longSize));
    for (const int maxExtent : {10000, longDx[60]}) {
      int fit = 0, dx[128];
      SIZE size{};
      size_t requests = 0;
      {
        TAllocationCount count;
        ASSERT_TRUE(GetTextExtentExPointW(dib.Dc(), text.data(), 128, maxExtent, &fit, dx, &size));
        requests = count.Requests();
      }
      EXPECT_EQ(requests, 0u);
      EXPECT_EQ(std::vector<int>(dx, dx + 128), std::vector<int>(longDx, longDx + 128));
      EXPECT_EQ(size.cx, longDx[127]);
      EXPECT_EQ(fit, maxExtent == 10000 ? 128 : 61);
    }
  }
}

// A page's words are measured one call at a time on the layout's DC: the DC is searched for in
// the table of drawing objects once, not once a word, whichever call measures.
TEST(TextTest, WordsMeasuredOnOneDcFindItInTheTableOnce) {
  TTestDib dib(60, 30, 32);
  Prepare(dib);
  const uint64_t before = TProbes::DcTableLookups;
  SIZE size{};
  int fit = 0, dx[8];
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(GetTextExtentPoint32W(dib.Dc(), u"word", 4, &size));
    ASSERT_TRUE(GetTextExtentExPointW(dib.Dc(), u"words", 5, 20, &fit, dx, &size));
  }
  EXPECT_LE(TProbes::DcTableLookups - before, 1u);
}

// A thread keeps the last DC it found: a DC deleted after that, by this thread or another,
// while something still holds the object, must not be found through its dead handle.
TEST(TextTest, ADcDeletedAfterItMeasuredIsNotFoundAgain) {
  const struct {
    const char* Name;
    bool OtherThread;
  } cases[] = {{"deleted by the thread that found it", false}, {"deleted by another thread", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"word", 4, &size));
    const std::shared_ptr<gdi::TDeviceContext> held = gdi::FindDC(dc);
    ASSERT_NE(held, nullptr);
    if (c.OtherThread) {
      std::thread([dc] { EXPECT_TRUE(DeleteDC(dc)); }).join();
    } else {
      EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_FALSE(gdi::FindDC(dc));
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"word", 4, &size));
    EXPECT_EQ(SetTextAlign(dc, TA_RIGHT), static_cast<UINT>(GDI_ERROR));
    EXPECT_EQ(held->State.TextAlign, 0u);
    // A DC made after it is found, whatever address it got.
    HDC next = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(GetTextExtentPoint32W(next, u"word", 4, &size));
    EXPECT_EQ(gdi::FindDC(next).get(), static_cast<void*>(next));
    EXPECT_TRUE(DeleteDC(next));
  }
}

TEST(TextTest, CalcRectGivesTheRectangleThatWordBreakFills) {
  TTestDib dib(200, 120, 32);
  Prepare(dib);
  TSelectedFont font(dib.Dc(), "Arial", -13);
  TEXTMETRIC tm;
  GetTextMetrics(dib.Dc(), &tm);
  const char* text = "Study the cross-section of the two waves along the lines from the sources";
  RECT calc{10, 10, 130, 10};
  const int height = DrawText(dib.Dc(), text, -1, &calc, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(calc.left, 10);
  EXPECT_EQ(calc.top, 10);
  EXPECT_LE(calc.right, 130);
  EXPECT_EQ(height, calc.bottom - calc.top);
  EXPECT_EQ(height % tm.tmHeight, 0);
  EXPECT_GE(height / tm.tmHeight, 3);

  RECT fill = calc;
  EXPECT_EQ(DrawText(dib.Dc(), text, -1, &fill, DT_WORDBREAK), height);
  const TBox ink = InkBox(dib);
  EXPECT_GE(ink.Left, calc.left);
  EXPECT_LT(ink.Right, calc.right);
  EXPECT_GE(ink.Top, calc.top);
  EXPECT_LT(ink.Bottom, calc.bottom);
  EXPECT_GE(ink.Bottom, calc.bottom - tm.tmHeight);      // the last line is there
  EXPECT_GE(ink.Right, calc.right - tm.tmMaxCharWidth);  // the widest line reaches the edge
}

TEST(TextTest, DrawTextAlignsLikeTextOutAtTheWorkedOutPlace) {
  TTestDib drawn(160, 60, 32), placed(160, 60, 32);
  Prepare(drawn);
  Prepare(placed);
  TSelectedFont f1(drawn.Dc(), "Arial", -13), f2(placed.Dc(), "Arial", -13);
  const SIZE size = Extent(drawn.Dc(), "Please");
  const RECT box{20, 10, 140, 51};
  struct TCase {
    UINT Format;
    int X, Y;
  };
  const TCase cases[] = {
      {DT_LEFT | DT_SINGLELINE, 20, 10},
      {DT_RIGHT | DT_SINGLELINE, 140 - size.cx, 10},
      {DT_CENTER | DT_SINGLELINE | DT_VCENTER, 20 + (120 - size.cx) / 2, 10 + (41 - size.cy) / 2},
      {DT_SINGLELINE | DT_BOTTOM, 20, 51 - size.cy},
      {DT_VCENTER, 20, 10},  // only single lines centre vertically
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    drawn.Fill(kPaper);
    placed.Fill(kPaper);
    RECT r = box;
    const int result = DrawText(drawn.Dc(), "Please", 6, &r, c.Format);
    EXPECT_EQ(result,
              (c.Format & (DT_VCENTER | DT_BOTTOM)) && (c.Format & DT_SINGLELINE) ? c.Y + size.cy - 10 : size.cy);
    TextOut(placed.Dc(), c.X, c.Y, "Please", 6);
    EXPECT_EQ(drawn.Mask(kInk), placed.Mask(kInk));
  }
}

TEST(TextTest, PrefixUnderlinesTheMarkedCharacter) {
  TTestDib marked(80, 30, 32), plain(80, 30, 32);
  Prepare(marked);
  Prepare(plain);
  TSelectedFont f1(marked.Dc(), "Arial", -16), f2(plain.Dc(), "Arial", -16);
  const int a = Extent(plain.Dc(), "A").cx;
  const int ab = Extent(plain.Dc(), "Ab").cx;
  RECT r1{4, 4, 80, 30}, r2 = r1;
  DrawText(marked.Dc(), "&Ab", -1, &r1, DT_SINGLELINE);
  DrawText(plain.Dc(), "Ab", -1, &r2, DT_SINGLELINE);
  // The pictures differ only by a horizontal bar under the A, below the baseline.
  TEXTMETRIC tm;
  GetTextMetrics(plain.Dc(), &tm);
  int bar = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      if (marked.ColorAt(x, y) == plain.ColorAt(x, y)) continue;
      EXPECT_GE(x, 4);
      EXPECT_LT(x, 4 + a);
      EXPECT_GE(y, 4 + tm.tmAscent);
      EXPECT_LT(y, 4 + tm.tmHeight);
      ++bar;
    }
  EXPECT_GE(bar, a - 1);
  EXPECT_LT(ab, 80);

  // "&&" is one ampersand; DT_NOPREFIX shows the text as it is; DT_HIDEPREFIX drops the bar.
  const std::tuple<const char*, UINT, const char*, UINT> same[] = {
      {"A&&b", DT_SINGLELINE, "A&b", DT_SINGLELINE | DT_NOPREFIX},
      {"&Ab", DT_SINGLELINE | DT_HIDEPREFIX, "Ab", DT_SINGLELINE},
  };
  for (const auto& [t1, fl1, t2, fl2] : same) {
    marked.Fill(kPaper);
    plain.Fill(kPaper);
    r1 = r2 = RECT{4, 4, 80, 30};
    DrawText(marked.Dc(), t1, -1, &r1, fl1);
    DrawText(plain.Dc(), t2, -1, &r2, fl2);
    EXPECT_EQ(marked.Mask(kInk), plain.Mask(kInk)) << t1;
  }
}

TEST(TextTest, SymbolFaceDrawsGreekLetters) {
  TTestDib symbol(60, 30, 32), greek(60, 30, 32), latin(60, 30, 32);
  for (TTestDib* d : {&symbol, &greek, &latin}) Prepare(*d);
  TSelectedFont f1(symbol.Dc(), "Symbol", -13), f2(greek.Dc(), "Liberation Sans", -13),
      f3(latin.Dc(), "Liberation Sans", -13);
  TextOut(symbol.Dc(), 3, 3, "lDf", 3);
  TextOut(greek.Dc(), 3, 3, "\xCE\xBB\xCE\x94\xCF\x86", 6);  // λΔφ
  TextOut(latin.Dc(), 3, 3, "lDf", 3);
  EXPECT_EQ(symbol.Mask(kInk), greek.Mask(kInk));
  EXPECT_NE(symbol.Mask(kInk), latin.Mask(kInk));
  EXPECT_EQ(Extent(symbol.Dc(), "l").cx, Extent(greek.Dc(), "\xCE\xBB").cx);
}

TEST(TextTest, EightBitSurfacesGetPaletteIndexes) {
  std::vector<RGBQUAD> colors(256, RGBQUAD{200, 160, 160, 0});
  colors[0] = RGBQUAD{0, 0, 255, 0};  // red
  colors[140] = RGBQUAD{140, 100, 100, 0};
  TTestDib dib(60, 24, 8, false, colors);
  std::memset(dib.Bits(), 200, static_cast<size_t>(dib.Stride()) * 24);
  SetBkMode(dib.Dc(), TRANSPARENT);
  SetTextColor(dib.Dc(), RGB(255, 0, 0));
  TSelectedFont font(dib.Dc(), "Arial", -16);
  TextOut(dib.Dc(), 2, 2, "Hi", 2);
  int ink = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint8_t index = dib.Index8(x, y);
      EXPECT_TRUE(index == 0 || index == 200) << int(index);
      ink += index == 0;
    }
  EXPECT_GT(ink, 10);
}

TEST(TextTest, ClippingKeepsInkInsideTheRectangleAndTheClipRegion) {
  TTestDib dib(120, 30, 32);
  Prepare(dib);
  TSelectedFont font(dib.Dc(), "Arial", -16);
  SetBkColor(dib.Dc(), RGB(0, 0, 255));
  const RECT clip{10, 5, 40, 20};
  ExtTextOut(dib.Dc(), 5, 2, ETO_CLIPPED | ETO_OPAQUE, &clip, "WWWWWW", 6, nullptr);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 5 && y < 20;
      if (!inside) {
        EXPECT_EQ(dib.ColorAt(x, y), kPaper) << x << "," << y;
      }
    }
  EXPECT_EQ(dib.ColorAt(39, 19) == kPaper, false);

  dib.Fill(kPaper);
  HRGN region = CreateRectRgn(0, 0, 30, 30);
  SelectClipRgn(dib.Dc(), region);
  DeleteObject(region);
  TextOut(dib.Dc(), 5, 2, "WWWWWW", 6);
  const TBox ink = InkBox(dib);
  EXPECT_FALSE(ink.Empty());
  EXPECT_LT(ink.Right, 30);
  SelectClipRgn(dib.Dc(), nullptr);
}

// Only the part of a line that can show is drawn, and it is the same ink the whole line leaves
// there. Reference: the underlined line at (130, 110) on a 400 x 260 picture, wholly inside. The
// same line at (30, 10) on a 70 x 50 picture, which cuts it at the right and the bottom, then at
// (-40, -25) which also cuts the top and the left; each pixel (x, y) must be reference pixel
// (x + 100, y + 100) or (x + 170, y + 135). Then cut further by a clip rectangle (8, 6, 50, 40)
// and by a clip region (12, 4, 44, 30): paper outside them, the reference inside.
TEST(TextTest, ALineCutByThePictureOrAClipShowsTheInkOfTheWholeLine) {
  TTestDib reference(400, 260, 32);
  Prepare(reference);
  TSelectedFont referenceFont(reference.Dc(), "Arial", -72, 1);
  TextOut(reference.Dc(), 130, 110, "Wavy gj", 7);
  struct Case {
    int X, Y;
    RECT Clip;
    bool Region;
  };
  const RECT all{0, 0, 70, 50};
  for (const Case c : {Case{30, 10, all, false}, Case{-40, -25, all, false}, Case{-40, -25, {8, 6, 50, 40}, false},
                       Case{-40, -25, {12, 4, 44, 30}, true}}) {
    TTestDib dib(70, 50, 32);
    Prepare(dib);
    TSelectedFont font(dib.Dc(), "Arial", -72, 1);
    if (c.Region) {
      HRGN region = CreateRectRgnIndirect(&c.Clip);
      SelectClipRgn(dib.Dc(), region);
      DeleteObject(region);
    }
    ExtTextOut(dib.Dc(), c.X, c.Y, c.Region ? 0 : ETO_CLIPPED, c.Region ? nullptr : &c.Clip, "Wavy gj", 7, nullptr);
    int ink = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 70; ++x) {
        const bool inside = x >= c.Clip.left && x < c.Clip.right && y >= c.Clip.top && y < c.Clip.bottom;
        const COLORREF expected = inside ? reference.ColorAt(x + 130 - c.X, y + 110 - c.Y) : kPaper;
        EXPECT_EQ(dib.ColorAt(x, y), expected) << c.X << "," << c.Y << " at " << x << "," << y;
        ink += dib.ColorAt(x, y) != kPaper;
      }
    EXPECT_GT(ink, 50) << c.X << "," << c.Y;
  }
}

TEST(TextTest, ExplicitAdvancesAndTabStopsPlaceEachCharacter) {
  TTestDib dib(200, 24, 32), reference(200, 24, 32);
  Prepare(dib);
  Prepare(reference);
  TSelectedFont f1(dib.Dc(), "Arial", -13), f2(reference.Dc(), "Arial", -13);
  const int dx[] = {30, 30, 30};
  ExtTextOut(dib.Dc(), 0, 0, 0, nullptr, "abc", 3, dx);
  for (int i = 0; i < 3; ++i) TextOut(reference.Dc(), 30 * i, 0, &"abc"[i], 1);
  EXPECT_EQ(dib.Mask(kInk), reference.Mask(kInk));

  dib.Fill(kPaper);
  reference.Fill(kPaper);
  const int stops[] = {50, 120};
  const LONG result = TabbedTextOut(dib.Dc(), 10, 0, "a\tb\tc", 5, 2, stops, 0);
  TextOut(reference.Dc(), 10, 0, "a", 1);
  TextOut(reference.Dc(), 50, 0, "b", 1);
  TextOut(reference.Dc(), 120, 0, "c", 1);
  EXPECT_EQ(dib.Mask(kInk), reference.Mask(kInk));
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(result)), 120 + Extent(reference.Dc(), "c").cx - 10);
}

// Spacing and advances of any size measure and draw without passing the reach of a run (2^27
// pixels from its start): the first letter at its place, the others out of sight.
TEST(TextTest, SpacingPastAnyDeviceStopsAtTheReachOfARun) {
  TTestDib dib(100, 24, 32), reference(100, 24, 32);
  Prepare(dib);
  Prepare(reference);
  TSelectedFont f1(dib.Dc(), "Arial", -13), f2(reference.Dc(), "Arial", -13);
  const int bound = 1 << 27;
  SetTextCharacterExtra(dib.Dc(), INT32_MAX);
  int fit = -1, dx[3];
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPoint(dib.Dc(), "abc", 3, INT32_MAX, &fit, dx, &size));
  EXPECT_EQ(std::vector<int>(dx, dx + 3), (std::vector<int>{bound, bound, bound}));
  EXPECT_EQ(size.cx, bound);
  EXPECT_EQ(fit, 3);
  TextOut(dib.Dc(), 0, 0, "abc", 3);
  SetTextCharacterExtra(dib.Dc(), 0);
  const int huge[] = {INT32_MAX, INT32_MAX, INT32_MAX};
  ExtTextOut(dib.Dc(), 0, 0, 0, nullptr, "abc", 3, huge);
  TextOut(reference.Dc(), 0, 0, "a", 1);
  EXPECT_EQ(dib.Mask(kInk), reference.Mask(kInk));
}

TEST(TextTest, FontObjectsDescribeThemselvesAndReportTheirFace) {
  LOGFONT lf;
  lf.lfHeight = -17;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  std::strcpy(lf.lfFaceName, "Tahoma");
  HFONT font = CreateFontIndirect(&lf);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  LOGFONT back;
  EXPECT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, -17);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  EXPECT_STREQ(back.lfFaceName, "Tahoma");
  TTestDib dib(10, 10);
  HGDIOBJ old = SelectObject(dib.Dc(), font);
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFace(dib.Dc(), sizeof face, face), 6);
  EXPECT_STREQ(face, "Tahoma");
  TEXTMETRIC tm;
  GetTextMetrics(dib.Dc(), &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 17);
  EXPECT_EQ(tm.tmItalic, 1);
  SelectObject(dib.Dc(), old);
  EXPECT_TRUE(DeleteObject(font));
}

// A height past any use is held to 16384 pixels where the face is made: a cell of 1,394,967,296
// (a font size past 2^31 pixels, wrapped around) or the most negative height is made at once
// rather than searched for pixel by pixel, and measures no taller than that limit (an em
// height, negative, takes its ascent and descent on top of the em).
TEST(TextTest, HeightsPastAnyUseAreHeldWhereTheFaceIsMade) {
  struct Case {
    LONG Height;
    int32_t MaxCell;
  } const cases[] = {
      {1394967296, 16384},
      {INT32_MIN, 2 * 16384},
      {-16384, 2 * 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Height);
    TTestDib dib(10, 10);
    TSelectedFont font(dib.Dc(), "Arial", c.Height);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dib.Dc(), &tm));
    EXPECT_GT(tm.tmHeight, 16384 / 2);
    EXPECT_LE(tm.tmHeight, c.MaxCell);
  }
}

TEST(TextTest, StockFontsExistBeforeAnyFontIsMade) {
  HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(GetObjectType(stock), OBJ_FONT);
  TTestDib dib(40, 20);
  Prepare(dib);
  HGDIOBJ old = SelectObject(dib.Dc(), stock);
  TEXTMETRIC tm;
  GetTextMetrics(dib.Dc(), &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
  TextOut(dib.Dc(), 1, 1, "Ok", 2);
  EXPECT_FALSE(InkBox(dib).Empty());
  SelectObject(dib.Dc(), old);
}

TEST(TextTest, ScalingDcsDrawAndMeasureTheFontAtDeviceSize) {
  // Two device pixels per logical unit: a 10-pixel font draws about as a 20-pixel one and
  // measures half its device width.
  TTestDib scaled(200, 60, 32), plain(200, 60, 32);
  Prepare(scaled);
  Prepare(plain);
  TSelectedFont f1(scaled.Dc(), "Arial", -10), f2(plain.Dc(), "Arial", -20);
  SetMapMode(scaled.Dc(), MM_ANISOTROPIC);
  SetWindowExtEx(scaled.Dc(), 1, 1, nullptr);
  SetViewportExtEx(scaled.Dc(), 2, 2, nullptr);
  const SIZE logical = Extent(scaled.Dc(), "Waves");
  const SIZE device = Extent(plain.Dc(), "Waves");
  EXPECT_NEAR(logical.cx, device.cx / 2, 1);
  TextOut(scaled.Dc(), 5, 5, "Waves", 5);
  TextOut(plain.Dc(), 10, 10, "Waves", 5);
  const TBox a = InkBox(scaled), b = InkBox(plain);
  ASSERT_FALSE(a.Empty());
  EXPECT_NEAR(a.Left, b.Left, 1);
  EXPECT_NEAR(a.Right, b.Right, 2);
  EXPECT_EQ(a.Top, b.Top);
  EXPECT_EQ(a.Bottom, b.Bottom);
}
