// The HTML viewer over the real parser and document model: loading pages with and without a
// named position, the failures it reports, its property limits, scroll bars and scrolling by
// keys and wheel, links followed by clicks, history, painting, and printing to the PDF printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "html/GifAnimation.h"
#include "html/HtmlParser.h"
#include "html/HtmlPrint.h"
#include "html/HtmlSections.h"
#include "html/HtmlStyles.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/Unicode.h"
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/AllocationCount.h"
#include "tests/PdfProbe.h"
#include "tests/UnopenableFile.h"
#include "tests/html/ControlsPageUse.h"
#include "tests/html/GeneratedPage.h"
#include "tests/html/PdfPrintTarget.h"
#include "tests/html/TestGif.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    HtmlStylesInitialization();
    HtmlParserInitialization();
    HtmlSharedInitialization();
    Folder = CreateTempDir("html-view-test-");
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 400, 300);
    View = new THtmlPageView(Form);
    View->SetParent(Form);
    View->SetAlign(alClient);
    View->SetDefFontName("Courier New");
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    FinalizeForms();
    HtmlParserFinalization();
    fs::remove_all(Folder);
  }
  std::string Page(const std::string& name, const std::string& html) {
    const std::string file = Folder + "/" + name;
    WriteFile(file, html);
    return file;
  }
  // The windows that loading a form of one paragraph of `body` makes; the page is then emptied.
  uint64_t WindowsMadeByForm(const std::string& body) {
    const std::string file = Page("form.htm", "<form><p>x " + body + "</p></form>");
    const uint64_t before = WindowsMade();
    View->LoadFromFile(file);
    const uint64_t windows = WindowsMade() - before;
    View->EmptyDocument();
    return windows;
  }
  // A page of `count` numbered paragraphs with an anchor named "Part<n>" on every tenth.
  std::string LongPage(int count, const std::string& name = "long.htm") {
    std::string html = "<html><body>";
    for (int i = 0; i < count; ++i)
      html += (i % 10 == 0 ? "<h2><a name=\"Part" + std::to_string(i) + "\">Part " + std::to_string(i) + "</a></h2>"
                           : "<p>Paragraph " + std::to_string(i) + "</p>");
    return Page(name, html + "</body></html>");
  }
  // The Y of a named element in the document.
  int32_t NameY(const std::string& name) {
    TIDNameList* names = View->Document()->IDNameList;
    const int32_t i = names->IndexOf(name);
    return i < 0 ? -1 : static_cast<TIDObject*>(names->Objects(i))->GetYPosition();
  }
  // A click of the left button at a point of the paint panel, delivered as the user's.
  void ClickAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(View->PaintPanel()->Handle(), &p);
    DeliverMouseInput(p, TMouseInput::Move);
    DeliverMouseInput(p, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(p, TMouseInput::Up, VK_LBUTTON);
    Application->ProcessMessages();
  }
  // A left-button drag from one point of a control to another, the button let go at the end.
  void DragAcross(TWinControl* on, POINT from, POINT to) {
    ClientToScreen(on->Handle(), &from);
    ClientToScreen(on->Handle(), &to);
    DeliverMouseInput(from, TMouseInput::Move);
    DeliverMouseInput(from, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(to, TMouseInput::Move);
    DeliverMouseInput(to, TMouseInput::Up, VK_LBUTTON);
    Application->ProcessMessages();
  }
  // The picture painted at a document point, or none.
  TImageObj* ImageAt(int32_t x, int32_t y) {
    View->PaintPanel()->Update();
    TObject* obj = nullptr;
    int32_t objX = 0, objY = 0;
    return View->Document()->ObjectAt(x, y, obj, objX, objY) ? dynamic_cast<TImageObj*>(obj) : nullptr;
  }
  // The paint-panel point of a document position.
  POINT PointOf(int32_t position) {
    int32_t x = 0, y = 0;
    View->Document()->PositionToPoint(View->MeasureCanvas(), position, x, y);
    return {x + 2, y - View->TopY() + 4};
  }
  void Press(int key) {
    DeliverKeyInput(key, true);
    DeliverKeyInput(key, false);
    Application->ProcessMessages();
  }

  std::string Folder;
  TForm* Form = nullptr;
  THtmlPageView* View = nullptr;
};

}  // namespace

TEST_F(HtmlViewTest, LoadingAPageLaysItOutAndShowsItsText) {
  const std::string file = Page("page.htm", "<title>T</title><h1>Waves</h1><p>Two &amp; two</p>");
  View->LoadFromFile(file);
  EXPECT_EQ(View->DocumentText(), "Waves\nTwo & two");
  EXPECT_EQ(View->CurrentFile(), file);
  EXPECT_EQ(View->DocumentTitle(), "T");
  EXPECT_EQ(View->TopY(), 0);
  EXPECT_GT(View->DocHeight(), 30);
  EXPECT_FALSE(View->VScrollBar()->Visible());
}

TEST_F(HtmlViewTest, AMissingFileRaisesAndKeepsThePageShown) {
  View->LoadFromFile(Page("page.htm", "<p>kept</p>"));
  const std::string missing = Folder + "/missing.htm";
  try {
    View->LoadFromFile(missing + "#part");
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), ("Can't locate file: " + missing).c_str());
  }
  EXPECT_THROW(View->LoadFromFile(Folder), EInOutError);
  EXPECT_EQ(View->DocumentText(), "kept");
  EXPECT_FALSE(View->Processing());
}

TEST_F(HtmlViewTest, AFileThatCannotBeOpenedRaisesTheFileOpenErrorAndEmptiesTheView) {
  View->LoadFromFile(Page("page.htm", "<p>old</p>"));
  const std::string socketFile = Folder + "/socket.htm";
  const TUnopenableFile unopenable(socketFile);
  ASSERT_TRUE(FileExists(socketFile));
  EXPECT_THROW(View->LoadFromFile(socketFile), EFOpenError);
  EXPECT_EQ(View->DocumentText(), "");
}

TEST_F(HtmlViewTest, ANamedPositionScrollsItsElementToTheTop) {
  const std::string file = LongPage(100);
  View->LoadFromFile(file);
  const int32_t y40 = NameY("PART40"), y70 = NameY("PART70");
  ASSERT_GT(y40, 300);
  struct Case {
    std::string Fragment;
    int32_t Top;
  };
  const Case cases[] = {{"#Part40", y40}, {"#part70", y70}, {"#", 0}, {"#Nowhere", 0}};
  for (const Case& c : cases) {
    View->EmptyDocument();
    View->LoadFromFile(file + c.Fragment);
    EXPECT_EQ(View->TopY(), c.Top) << c.Fragment;
  }
}

TEST_F(HtmlViewTest, ReloadingTheShownFileKeepsItsPosition) {
  const std::string file = LongPage(100);
  View->LoadFromFile(file + "#Part40");
  const int32_t top = View->TopY();
  ASSERT_GT(top, 0);
  View->LoadFromFile(file);
  EXPECT_EQ(View->TopY(), top);
  // A name containing "#" that is itself a file is not cut.
  const std::string hashed = Page("a#b.htm", "<p>hashed</p>");
  View->LoadFromFile(hashed);
  EXPECT_EQ(View->CurrentFile(), hashed);
  EXPECT_EQ(View->DocumentText(), "hashed");
}

TEST_F(HtmlViewTest, PropertiesStayWithinTheirLimits) {
  struct Case {
    int32_t Given, Kept;
  };
  for (auto [given, kept] : {Case{25, 20}, Case{-3, 0}, Case{7, 7}}) {
    View->SetImageCacheCount(given);
    EXPECT_EQ(View->ImageCacheCount(), kept) << given;
  }
  const std::pair<double, double> scales[] = {{5, 4.0}, {0.1, 0.25}, {1.5, 1.5}, {0.25, 0.25}};
  for (auto [given, kept] : scales) {
    View->SetPrintScale(given);
    EXPECT_DOUBLE_EQ(View->PrintScale(), kept) << given;
  }
  View->SetServerRoot("  /srv/pages/ ");
  EXPECT_EQ(View->ServerRoot(), "/srv/pages");
}

TEST_F(HtmlViewTest, ARefreshMetaReportsItsDelayAndAddress) {
  struct Case {
    std::string Content;
    int32_t Delay;  // -1: no event
    std::string Url;
  };
  const Case cases[] = {
      {"0; url=x.htm", 1, "x.htm"}, {"5;URL=Next.htm", 5, "Next.htm"}, {"7", 7, ""}, {"soon", -1, ""}};
  for (const Case& c : cases) {
    int32_t delay = -1;
    std::string url;
    View->OnMetaRefresh = [&](TObject*, int32_t d, const std::string& u) {
      delay = d;
      url = u;
    };
    View->LoadFromFile(Page("meta.htm", "<meta http-equiv=\"Refresh\" content=\"" + c.Content + "\"><p>x"));
    EXPECT_EQ(delay, c.Delay) << c.Content;
    EXPECT_EQ(url, c.Url) << c.Content;
  }
}

TEST_F(HtmlViewTest, LinkNamesExpandAgainstTheShownPagesFolder) {
  View->LoadFromFile(Page("page.htm", "<p>x"));
  struct Case {
    std::string Link, Expanded;
  };
  const Case cases[] = {
      {"next.htm", Folder + "/next.htm"},
      {"sub/next.htm", Folder + "/sub/next.htm"},
      {"sub\\next.htm", Folder + "/sub/next.htm"},
      {"../up.htm", fs::path(Folder).parent_path().string() + "/up.htm"},
      {"/abs/a.htm", "/abs/a.htm"},
      {"http://example.org/a.htm", "http://example.org/a.htm"},
      {"file:///tmp/a%20b.htm", "/tmp/a b.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(View->ExpandLinkName(c.Link), c.Expanded) << c.Link;
}

// The control is 400 x 300 inside the form's client area; the paint panel has a 1-pixel border
// around it. A 7000-pixel-wide picture between the body's margins of 10 makes the page 7020 wide,
// and the horizontal bar's range all of it.
TEST_F(HtmlViewTest, ScrollBarsFollowTheDocumentsSize) {
  View->LoadFromFile(Page("wide.htm", "<img width=7000 height=20 src=none.png>"));
  EXPECT_EQ(View->DocWidth(), 7020);
  EXPECT_TRUE(View->HScrollBar()->Visible());
  EXPECT_EQ(View->HScrollBar()->Max(), 7020);
  View->LoadFromFile(LongPage(100));
  EXPECT_TRUE(View->VScrollBar()->Visible());
  EXPECT_FALSE(View->HScrollBar()->Visible());
  EXPECT_EQ(View->PaintPanel()->Width(), View->Width() - 2 - View->VScrollBar()->Width());
  View->SetScrollBars(ssNone);
  EXPECT_FALSE(View->VScrollBar()->Visible());
  EXPECT_FALSE(View->HScrollBar()->Visible());
  EXPECT_EQ(View->PaintPanel()->Width(), View->Width() - 2);
}

// With the horizontal bar at its far right, the page's right edge shows: a long word ends that far
// from the panel's right edge as the page keeps beside it. The body's margin is 10 (right and
// left); a table's cell spacing 4 and padding 3 add 7; the body's padding 30 adds 30, its border
// 6 adds 6; a paragraph's right margin 30 adds 30. A word of 800 letters (some 8000 pixels) is
// wider than any cap would allow; a preformatted line is painted past the window's width; a word
// pushed below a float, and one on a page long enough for the vertical bar, end at the margin too.
// The last dark pixel stands at most 3 pixels (the letter's side bearing) left of that end.
TEST_F(HtmlViewTest, AtTheFarRightOfTheBarThePagesRightEdgeShows) {
  const std::string word = std::string(60, 'x') + "WWW", wide = std::string(800, 'x') + "WWW";
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "<p>line</p>";
  const std::string plain = "<body bgcolor=white>";
  const struct {
    const char* Name;
    std::string Page;
    int32_t Gap;
  } cases[] = {
      {"a paragraph", plain + "<p>" + word + "</p>", 10},
      {"a word past any cap", plain + "<p>" + wide + "</p>", 10},
      {"preformatted", plain + "<pre>" + word + "</pre>", 10},
      {"a table cell", plain + "<table cellspacing=4 cellpadding=3><tr><td>" + word + "</td></tr></table>", 17},
      {"a paragraph's margin", plain + "<p style=\"margin-right:30px\">" + word + "</p>", 40},
      {"the body's padding", "<body bgcolor=white style=\"padding:30px\"><p>" + word + "</p>", 40},
      {"the body's border", "<body bgcolor=white style=\"border:6px solid red\"><p>" + word + "</p>", 16},
      {"below a float", plain + "<div style=\"float:left;width:50px;height:30px\"></div><p>" + word + "</p>", 10},
      {"with the vertical bar", plain + "<p>" + word + "</p>" + lines, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    View->LoadFromFile(Page("wide.htm", c.Page));
    ASSERT_TRUE(View->HScrollBar()->Visible());
    View->HScrollBar()->SetPosition(View->HScrollBar()->Max());
    View->PaintPanel()->Invalidate();
    View->PaintPanel()->Update();
    const int32_t width = View->PaintPanel()->Width();
    HDC dc = GetDC(View->PaintPanel()->Handle());
    int32_t last = -1;
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < 40; ++y) {
        const COLORREF p = GetPixel(dc, x, y);
        if (GetRValue(p) < 128 && GetGValue(p) < 128 && GetBValue(p) < 128) last = x;
      }
    ReleaseDC(View->PaintPanel()->Handle(), dc);
    const int32_t end = width - 1 - c.Gap;
    EXPECT_LE(last, end);
    EXPECT_GE(last, end - 3);
  }
}

TEST_F(HtmlViewTest, KeysAndTheWheelScrollByTheirSteps) {
  View->LoadFromFile(Page("wide.htm", "<img width=2000 height=3000 src=none.png>"));
  View->SetFocus();
  Application->ProcessMessages();
  struct Case {
    int Key;
    int32_t Top, Left;
  };
  // Up at the top stays at 0; Down moves 16, Left and Right 15.
  const Case cases[] = {{VK_DOWN, 16, 0},   {VK_DOWN, 32, 0},  {VK_UP, 16, 0},   {VK_RIGHT, 16, 15},
                        {VK_RIGHT, 16, 30}, {VK_LEFT, 16, 15}, {VK_HOME, 0, 15}, {VK_UP, 0, 15}};
  for (const Case& c : cases) {
    Press(c.Key);
    EXPECT_EQ(View->TopY(), c.Top) << c.Key;
    EXPECT_EQ(View->HScrollPos(), c.Left) << c.Key;
  }
  Press(VK_END);
  EXPECT_EQ(View->TopY(), View->DocHeight() - View->PaintPanel()->Height());
  Press(VK_HOME);
  // A notch toward the user with three wheel lines moves 48; touchpad deltas of 40 add up.
  POINT p{50, 50};
  ClientToScreen(View->PaintPanel()->Handle(), &p);
  DeliverMouseInput(p, TMouseInput::Move);
  DeliverMouseInput(p, TMouseInput::Wheel, 0, -WHEEL_DELTA);
  Application->ProcessMessages();
  EXPECT_EQ(View->TopY(), 48);
  for (int i = 0; i < 2; ++i) DeliverMouseInput(p, TMouseInput::Wheel, 0, -40);
  Application->ProcessMessages();
  EXPECT_EQ(View->TopY(), 48);
  DeliverMouseInput(p, TMouseInput::Wheel, 0, -40);
  Application->ProcessMessages();
  EXPECT_EQ(View->TopY(), 96);
}

TEST_F(HtmlViewTest, ThePagePaintsItsBlocksWhereTheyAreLaidOut) {
  View->LoadFromFile(Page("paint.htm",
                          "<body bgcolor=white style=\"margin:0\">"
                          "<div style=\"background:#FF0000;width:50px;height:40px\"></div>"
                          "<div style=\"background:#0000FF;width:50px;height:1000px\"></div>"));
  View->PaintPanel()->Update();
  HDC dc = GetDC(View->PaintPanel()->Handle());
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 50), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 80, 10), RGB(255, 255, 255));
  // A green mark the document does not paint: it travels with the pixels a move shifts and
  // vanishes with a repaint.
  SetPixel(dc, 80, 30, RGB(0, 255, 0));
  ReleaseDC(View->PaintPanel()->Handle(), dc);
  // One line down: the red block's last 24 rows remain at the top, moved, not painted again; the
  // uncovered strip at the bottom is painted.
  View->SetFocus();
  Press(VK_DOWN);
  ASSERT_EQ(View->TopY(), 16);
  View->PaintPanel()->Update();
  dc = GetDC(View->PaintPanel()->Handle());
  const int bottom = View->PaintPanel()->Height() - 1;
  EXPECT_EQ(GetPixel(dc, 10, 23), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 24), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 80, 14), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 10, bottom), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 80, bottom), RGB(255, 255, 255));
  // Page Down is no one-line move: the whole panel is painted, the mark goes.
  Press(VK_NEXT);
  View->PaintPanel()->Update();
  EXPECT_EQ(GetPixel(dc, 80, 14), RGB(255, 255, 255));
  ReleaseDC(View->PaintPanel()->Handle(), dc);
}

// A 30 x 20 picture in a 100 x 50 rectangle at (0, 0) of an area as large: centred it stands at
// (100 / 2 - 15, 50 / 2 - 10) = (35, 15); at the far sides at (70, 30); 50% is (100 - 30) / 2 = 35.
// Scrolled 45 down, a repeated top tile starting at -45 is moved by whole tiles to -5; a length
// of 10 repeated starts one tile before it, at -20. Without repeat a tile beyond the rectangle
// (at 60) is none: its end equals its start.
TEST(BackgroundTileTest, TilesStartWhereTheirKindSaysAndRepeatFromTheRectanglesEdge) {
  auto rec = [](uint8_t kind, int32_t value, bool repeat) {
    TPositionRec p;
    p.Kind = kind;
    p.Value = value;
    p.Repeat = repeat;
    return p;
  };
  struct TCase {
    const char* Name;
    TPositionRec X, Y;
    int32_t XOffset, YOffset;
    TTilePlacement Expected;
  } const cases[] = {
      {"centre, once", rec(1, 0, false), rec(1, 0, false), 0, 0, {35, 15, 36, 16}},
      {"right and bottom, once", rec(4, 0, false), rec(2, 0, false), 0, 0, {70, 30, 71, 31}},
      {"percent", rec(5, 50, false), rec(5, 50, false), 0, 0, {35, 15, 36, 16}},
      {"left and top repeated, scrolled", rec(3, 0, true), rec(0, 0, true), 0, 45, {0, -5, 100, 50}},
      {"a length repeated", rec(6, 10, true), rec(6, 0, false), 0, 0, {-20, 0, 100, 1}},
      {"below the rectangle, none", rec(3, 0, false), rec(6, 60, false), 0, 0, {0, 60, 1, 60}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTilePlacement t =
        BackgroundTilePlacement({c.X, c.Y}, Rect(0, 0, 100, 50), c.XOffset, c.YOffset, 100, 50, 30, 20);
    EXPECT_EQ(std::vector<int32_t>({t.X, t.Y, t.XEnd, t.YEnd}),
              std::vector<int32_t>({c.Expected.X, c.Expected.Y, c.Expected.XEnd, c.Expected.YEnd}));
  }
  // A picture without width or height is never tiled.
  const TTilePlacement none =
      BackgroundTilePlacement({rec(3, 0, true), rec(0, 0, true)}, Rect(0, 0, 100, 50), 0, 0, 100, 50, 0, 20);
  EXPECT_EQ(none.XEnd - none.X, 0);
  EXPECT_EQ(none.YEnd - none.Y, 0);
}

// The body's picture is 10 x 10: rows 0 to 4 red, 5 to 9 blue, tiled over the whole page. It
// scrolls with the text; fixed, it stays where the window is.
TEST_F(HtmlViewTest, TheDocumentsBackgroundPictureIsTiledAndScrollsUnlessFixed) {
  TBitmap tile;
  tile.SetPixelFormat(pf24bit);
  tile.SetSize(10, 10);
  tile.Canvas()->Brush()->SetColor(clRed);
  tile.Canvas()->FillRect(Rect(0, 0, 10, 5));
  tile.Canvas()->Brush()->SetColor(clBlue);
  tile.Canvas()->FillRect(Rect(0, 5, 10, 10));
  tile.SaveToFile(Folder + "/tile.bmp");
  const std::string tall = "<div style=\"height:2000px\"></div>";
  for (bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "scrolling");
    View->LoadFromFile(Page(fixed ? "fixed.htm" : "tiled.htm", std::string("<body background=\"tile.bmp\" ") +
                                                                   (fixed ? "bgproperties=fixed " : "") +
                                                                   "style=\"margin:0\">" + tall));
    View->PaintPanel()->Update();
    HDC dc = GetDC(View->PaintPanel()->Handle());
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 7), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 300, 12), RGB(255, 0, 0));
    // One line down: document row 16 is now at the top, blue (16 mod 10 = 6), unless fixed.
    View->SetFocus();
    Press(VK_DOWN);
    View->PaintPanel()->Update();
    EXPECT_EQ(GetPixel(dc, 2, 0), fixed ? RGB(255, 0, 0) : RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 4), RGB(255, 0, 0));
    const int bottom = View->PaintPanel()->Height() - 1;
    EXPECT_EQ(GetPixel(dc, 2, bottom), ((bottom + (fixed ? 0 : 16)) % 10 < 5) ? RGB(255, 0, 0) : RGB(0, 0, 255));
    ReleaseDC(View->PaintPanel()->Handle(), dc);
  }
}

// Words of four letters, enough to fill several screens.
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "word ";
  return text;
}

TEST_F(HtmlViewTest, ClickedLinksAreFollowed) {
  const std::string picture = Folder + "/pic.JPEG";
  fs::copy_file(fs::path(TARVOLIN_PAGES) / "Activities" / "pictures" / "intensity.png", picture);
  const std::string target = Page("next.htmlx", "<p>next page");
  View->LoadFromFile(LongPage(100, "target.htm"));
  const std::string page = Page("links.htm",
                                "<p><a href=\"#nowhere\">none</a> <a href=\"#top\">top</a> "
                                "<a href=\"next.htmlx\">next</a> <a href=\"pic.JPEG\">pic</a> "
                                "<a href=\"http://example.org/\">web</a>"
                                "<a name=top></a>" +
                                    std::string(40, ' ') + "<p>" + Words(600));
  View->LoadFromFile(page);
  const std::u16string text = View->TextBetween(0, 40);
  auto positionOf = [&](const std::u16string& word) { return static_cast<int32_t>(text.find(word)); };
  // A link to a missing name does nothing; "web" has another scheme.
  for (const char16_t* word : {u"none", u"web"}) {
    const POINT p = PointOf(positionOf(word));
    ClickAt(p.x, p.y);
    EXPECT_EQ(View->CurrentFile(), page);
    EXPECT_EQ(View->TopY(), 0);
  }
  // "#top" names an anchor of the page: the page scrolls to it, and a double click right after
  // the followed link selects nothing.
  POINT p = PointOf(positionOf(u"top"));
  ClickAt(p.x, p.y);
  EXPECT_EQ(View->CurrentFile(), page);
  EXPECT_GT(View->TopY(), 0);
  EXPECT_EQ(View->TopY(), std::min(NameY("TOP"), View->DocHeight() - View->PaintPanel()->Height()));
  View->SelectWordAt(p.x, p.y);
  EXPECT_EQ(View->SelLength(), 0);
  View->ScrollToY(0);
  p = PointOf(positionOf(u"next"));
  ClickAt(p.x, p.y);
  EXPECT_EQ(View->CurrentFile(), target);
  EXPECT_EQ(View->DocumentText(), "next page");
  View->LoadFromFile(page);
  p = PointOf(positionOf(u"pic"));
  ClickAt(p.x, p.y);
  EXPECT_EQ(View->CurrentFile(), picture);
  EXPECT_EQ(View->CurrentKind(), 2);
}

TEST_F(HtmlViewTest, ALinkToAMissingPageIsReportedAndThePageStays) {
  const std::string page = Page("links.htm", "<p><a href=\"gone.htm\">gone</a>");
  View->LoadFromFile(page);
  // The message box that reports it is closed by an Enter pressed while it waits.
  std::string shown;
  TTimer closer(nullptr);
  closer.SetInterval(10);
  closer.OnTimer = [&](TObject*) {
    for (HWND c = GetWindow(GetActiveWindow(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char text[512] = {};
      GetWindowText(c, text, sizeof text);
      shown += text;
    }
    closer.SetEnabled(false);
    DeliverKeyInput(VK_RETURN, true, '\r');
    DeliverKeyInput(VK_RETURN, false);
  };
  const POINT p = PointOf(1);
  ClickAt(p.x, p.y);
  EXPECT_NE(shown.find("Can't locate file: " + Folder + "/gone.htm"), std::string::npos) << shown;
  EXPECT_EQ(View->CurrentFile(), page);
  EXPECT_EQ(View->DocumentText(), "gone");
}

TEST_F(HtmlViewTest, ADragSelectsTextAndFollowsNoLink) {
  const std::string page = Page("links.htm", "<p><a href=\"next.htm\">abcdefgh</a> tail");
  Page("next.htm", "<p>next");
  View->LoadFromFile(page);
  const POINT from = PointOf(0), to = PointOf(5);
  DragAcross(View->PaintPanel(), from, to);
  EXPECT_EQ(View->CurrentFile(), page);
  EXPECT_EQ(View->SelectedText(), u"abcde");
}

TEST_F(HtmlViewTest, HistoryKeepsTheNewestPages) {
  View->SetHistoryMaxCount(3);
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) {
    files.push_back(Page("p" + std::to_string(i) + ".htm", "<p>page " + std::to_string(i)));
    View->LoadFromFile(files.back());
  }
  const std::vector<std::string> expected = {files[4], files[3], files[2]};
  EXPECT_EQ(View->History(), expected);
  View->SetHistoryIndex(2);
  EXPECT_EQ(View->CurrentFile(), files[2]);
  // Without a history count, nothing is kept.
  View->SetHistoryMaxCount(0);
  View->LoadFromFile(files[0]);
  EXPECT_TRUE(View->History().empty());
}

TEST_F(HtmlViewTest, LeavingTheControlOverALinkUncoversItAtTheNextHoverTick) {
  View->LoadFromFile(Page("links.htm", "<p><a href=\"next.htm\">abcdefgh</a> tail"));
  std::vector<std::string> covered;
  View->OnHotSpotCovered = [&](TObject*, const std::string& src) { covered.push_back(src); };
  SetTestClock(true);
  auto run = [](uint32_t milliseconds) {
    for (uint32_t i = 0; i < milliseconds; ++i) {
      AdvanceTestClock(1);
      Application->ProcessMessages();
    }
  };
  const POINT over = PointOf(2);
  POINT p = over;
  ClientToScreen(View->PaintPanel()->Handle(), &p);
  DeliverMouseInput(p, TMouseInput::Move);
  Application->ProcessMessages();
  EXPECT_EQ(covered, std::vector<std::string>{"next.htm"});
  // Out of the form altogether: no move reaches the control, the hover tick notices.
  DeliverMouseInput(POINT{Form->Left() + Form->Width() + 40, Form->Top() + 10}, TMouseInput::Move);
  run(150);
  EXPECT_EQ(covered.size(), 1u);
  run(100);
  EXPECT_EQ(covered, (std::vector<std::string>{"next.htm", ""}));
  SetTestClock(false);
}

// Tab walks the page's links and controls by TABINDEX: the second field (1), the link (2), the
// first field (3). Enter in a field submits its form through OnFormSubmit once the key's handling
// has ended.
TEST_F(HtmlViewTest, TabWalksLinksAndControlsInTabIndexOrderAndEnterSubmits) {
  View->LoadFromFile(Page("form.htm",
                          "<form action=\"go.htm\" method=get><input name=a tabindex=3>"
                          "<input name=b value=x tabindex=1></form><p><a href=\"next.htm\" tabindex=2>next</a>"));
  Application->ProcessMessages();
  std::vector<std::string> submitted;
  View->OnFormSubmit = [&](TObject*, const std::string& action, const std::string&, const std::string&,
                           const std::string& method, TStringList* results) {
    submitted.push_back(action + " " + method + " " + results->Text());
  };
  auto focusedClass = [] {
    TWinControl* c = TWinControl::FindControl(GetFocus());
    return c ? std::string(c->ClassName()) : std::string("none");
  };
  auto focusedName = [] {
    auto* edit = dynamic_cast<TCustomEdit*>(TWinControl::FindControl(GetFocus()));
    return edit ? edit->Text() : std::string("-");
  };
  View->SetFocus();
  Press(VK_TAB);
  EXPECT_EQ(focusedName(), "x");
  Press(VK_TAB);
  EXPECT_EQ(focusedClass(), "ThtTabcontrol");
  Press(VK_TAB);
  EXPECT_EQ(focusedName(), "");
  EXPECT_TRUE(submitted.empty());
  DeliverKeyInput(VK_RETURN, true, '\r');
  DeliverKeyInput(VK_RETURN, false);
  EXPECT_TRUE(submitted.empty());  // not from inside the key's handling
  Application->ProcessMessages();
  EXPECT_EQ(submitted, std::vector<std::string>{"go.htm get a=\r\nb=x\r\n"});
}

// A page in Courier New: "hello, " then a link "link", a blank and a missing 40 x 30 picture.
TEST_F(HtmlViewTest, ARightClickNamesTheWordLinkAndPictureUnderTheMouse) {
  View->LoadFromFile(Page("right.htm",
                          "<p>hello, <a href=\"next.htm\" target=side>link</a> "
                          "<img src=\"none.gif\" width=40 height=30></p>"));
  std::vector<std::string> seen;
  View->OnRightClick = [&](TObject*, TRightClickParameters* p) {
    seen.push_back(p->ClickUrl + "|" + p->ClickTarget + "|" + Utf16ToUtf8(p->WordUnderMouse) + "|" +
                   (p->ClickImage ? "picture " + std::to_string(p->ClickImageX) : std::string("no picture")));
  };
  std::vector<std::string> clicked;
  View->OnImageClick = [&](TObject*, TObject* obj, TMouseButton button, TShiftState, int32_t x, int32_t) {
    clicked.push_back(std::string(obj->ClassName()) + " " + std::to_string(button) + " " + std::to_string(x));
  };
  auto rightClickAt = [&](POINT p) {
    ClientToScreen(View->PaintPanel()->Handle(), &p);
    DeliverMouseInput(p, TMouseInput::Move);
    DeliverMouseInput(p, TMouseInput::Down, VK_RBUTTON);
    DeliverMouseInput(p, TMouseInput::Up, VK_RBUTTON);
    Application->ProcessMessages();
  };
  // The line is as high as the picture (Y 5 to 35); the text stands on its bottom, so text is
  // clicked 25 below the line's top and the picture 4 below it.
  View->PaintPanel()->Update();
  auto text = [&](int32_t position) { return POINT{PointOf(position).x, PointOf(position).y + 25}; };
  rightClickAt(text(1));      // in "hello"
  rightClickAt(text(5));      // on the comma
  rightClickAt(text(8));      // in the link
  rightClickAt(PointOf(12));  // two pixels into the picture
  EXPECT_EQ(seen, (std::vector<std::string>{"||hello|no picture", "|||no picture", "next.htm|side|link|no picture",
                                            "|||picture 2"}));
  EXPECT_EQ(clicked, std::vector<std::string>{"TImageObj 1 2"});
  // A left click on the picture is an image click too; the page stays.
  ClickAt(PointOf(12).x, PointOf(12).y);
  EXPECT_EQ(clicked.size(), 2u);
  EXPECT_EQ(clicked.back(), "TImageObj 0 2");
  EXPECT_EQ(View->CurrentFile(), Folder + "/right.htm");
}

// Timers run on the test clock: every 100 ms one step.
TEST_F(HtmlViewTest, PanModeAndDraggingPastTheEdgeScrollOnATimer) {
  View->LoadFromFile(LongPage(300));
  View->SetFocus();
  SetTestClock(true);
  auto run = [](uint32_t milliseconds) {
    for (uint32_t i = 0; i < milliseconds; ++i) {
      AdvanceTestClock(1);
      Application->ProcessMessages();
    }
  };
  auto at = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(View->PaintPanel()->Handle(), &p);
    return p;
  };
  auto middleClick = [&](int x, int y) {
    DeliverMouseInput(at(x, y), TMouseInput::Move);
    DeliverMouseInput(at(x, y), TMouseInput::Down, VK_MBUTTON);
    DeliverMouseInput(at(x, y), TMouseInput::Up, VK_MBUTTON);
    Application->ProcessMessages();
  };
  middleClick(100, 100);
  ASSERT_TRUE(View->PanScrolling());
  // 70 below the start: 32 a step; 30 below: 8; 10 below: no step, the timer stops.
  DeliverMouseInput(at(100, 170), TMouseInput::Move);
  Application->ProcessMessages();
  run(100);
  EXPECT_EQ(View->TopY(), 32);
  run(100);
  EXPECT_EQ(View->TopY(), 64);
  DeliverMouseInput(at(100, 130), TMouseInput::Move);
  Application->ProcessMessages();
  run(100);
  EXPECT_EQ(View->TopY(), 72);
  DeliverMouseInput(at(100, 110), TMouseInput::Move);
  Application->ProcessMessages();
  run(200);
  EXPECT_EQ(View->TopY(), 72);
  EXPECT_FALSE(View->AutoScrollRunning());
  EXPECT_TRUE(View->PanScrolling());
  // Any key only ends pan mode.
  Press(VK_DOWN);
  EXPECT_FALSE(View->PanScrolling());
  EXPECT_EQ(View->TopY(), 72);
  // So do a press of any button, the focus going elsewhere and hiding, mid-step too.
  middleClick(100, 100);
  DeliverMouseInput(at(100, 170), TMouseInput::Move);
  Application->ProcessMessages();
  run(100);
  EXPECT_EQ(View->TopY(), 104);
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(View->PanScrolling());
  EXPECT_FALSE(View->AutoScrollRunning());
  run(200);
  EXPECT_EQ(View->TopY(), 104);
  View->SetFocus();
  middleClick(100, 100);
  ASSERT_TRUE(View->PanScrolling());
  View->SetVisible(false);
  Application->ProcessMessages();
  EXPECT_FALSE(View->PanScrolling());
  View->SetVisible(true);
  Application->ProcessMessages();

  // A drag that leaves the top: 15 or more pixels above, 8 lines of 16 a step, while the button
  // is held; the selection follows.
  View->SetTopY(400);
  DeliverMouseInput(at(100, 100), TMouseInput::Move);
  DeliverMouseInput(at(100, 100), TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(at(100, 50), TMouseInput::Move);
  DeliverMouseInput(at(100, -20), TMouseInput::Move);
  Application->ProcessMessages();
  run(100);
  EXPECT_EQ(View->TopY(), 272);
  run(100);
  EXPECT_EQ(View->TopY(), 144);
  EXPECT_GT(View->SelLength(), 0);
  DeliverMouseInput(at(100, -20), TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
  run(300);
  EXPECT_EQ(View->TopY(), 144);
  EXPECT_FALSE(View->AutoScrollRunning());
  SetTestClock(false);
}

// A picture of w x h pixels: its first half (columns for a one-pixel-high picture, rows
// otherwise) red, the rest blue.
void SaveHalves(const std::string& file, int w, int h) {
  TBitmap tile;
  tile.SetPixelFormat(pf24bit);
  tile.SetSize(w, h);
  tile.Canvas()->Brush()->SetColor(clBlue);
  tile.Canvas()->FillRect(Rect(0, 0, w, h));
  tile.Canvas()->Brush()->SetColor(clRed);
  tile.Canvas()->FillRect(h == 1 ? Rect(0, 0, w / 2, 1) : Rect(0, 0, w, h / 2));
  tile.SaveToFile(file);
}

// One-pixel stripes are widened before tiling; the page must look as if each pixel were a tile.
// 1 x 10 (rows 0-4 red, 5-9 blue): row 2 red and row 7 blue at any X, row 12 red again.
// 10 x 1 (columns 0-4 red, 5-9 blue): column 2 red and column 7 blue at any Y, column 12 red.
TEST_F(HtmlViewTest, OnePixelBackgroundStripesTileLikeTheirPixels) {
  struct Case {
    int W, H;
    POINT Red[3], Blue[2];
  };
  const Case cases[] = {
      {1, 10, {{0, 2}, {300, 2}, {151, 12}}, {{0, 7}, {299, 7}}},
      {10, 1, {{2, 0}, {2, 200}, {12, 151}}, {{7, 0}, {7, 199}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    const std::string name = "stripe" + std::to_string(c.W) + ".bmp";
    SaveHalves(Folder + "/" + name, c.W, c.H);
    View->LoadFromFile(
        Page("stripe" + std::to_string(c.W) + ".htm",
             "<body background=\"" + name + "\" style=\"margin:0\"><div style=\"height:2000px\"></div>"));
    View->PaintPanel()->Invalidate();
    View->PaintPanel()->Update();
    HDC dc = GetDC(View->PaintPanel()->Handle());
    for (const POINT& p : c.Red) EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
    for (const POINT& p : c.Blue) EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 255)) << p.x << "," << p.y;
    ReleaseDC(View->PaintPanel()->Handle(), dc);
  }
}

// The vertical bar keeps its own 32-bit position, range and page. Document 3000 high in a
// panel of height P: the last top is 3000 - P. Requests from top 100: line 16, page the large
// change (P - 16), top 0, bottom 3000 - P; the code's high bits are ignored (0x81 is a line
// down); the track position is taken as it is, held to 0 .. 3000 - P.
TEST_F(HtmlViewTest, TheVerticalBarMovesByItsOwnThirtyTwoBitPosition) {
  View->LoadFromFile(Page("tall.htm", "<body style=\"margin:0\"><div style=\"height:3000px\"></div>"));
  T32ScrollBar* bar = View->VScrollBar();
  const int32_t panel = View->PaintPanel()->Height(), last = 3000 - panel;
  ASSERT_EQ(View->DocHeight(), 3000);
  EXPECT_EQ(bar->Max32(), 3000);
  EXPECT_EQ(bar->Page32(), panel + 1);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(bar->Handle(), SB_CTL, &info));
  EXPECT_EQ(info.nMax, 3000);
  EXPECT_EQ(static_cast<int32_t>(info.nPage), panel + 1);
  struct Case {
    uint32_t Code;
    int32_t Track, Expected;
  };
  const Case cases[] = {
      {SB_LINEDOWN, 0, 116},
      {SB_LINEUP, 0, 84},
      {SB_PAGEDOWN, 0, 100 + panel - 16},
      {SB_PAGEUP, 0, 0},
      {SB_TOP, 0, 0},
      {SB_BOTTOM, 0, last},
      {0x80 | SB_LINEDOWN, 0, 116},
      {SB_THUMBTRACK, 1234, 1234},
      {SB_THUMBTRACK, 5000, last},
      {SB_ENDSCROLL, 0, 100},
  };
  for (const Case& c : cases) {
    View->ScrollToY(100);
    EXPECT_EQ(bar->RequestedPosition(c.Code, c.Track), c.Expected) << c.Code << " " << c.Track;
  }
  // A bar request moves the page and the document's scroll position together, once.
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  View->ScrollToY(100);
  changes = 0;
  bar->Perform(CN_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(View->TopY(), 116);
  EXPECT_EQ(View->Document()->ScrollY, 116);
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(GetScrollInfo(bar->Handle(), SB_CTL, &info));
  EXPECT_EQ(info.nPos, 116);
  bar->OnChange = nullptr;
}

// Pages whose content reaches past 32 bits are laid out up to the page's extent, 2^27 =
// 134217728 pixels, and both its far edges are reached by scrolling. The view is 400 x 300: its
// page is 398 wide, 374 beside the vertical bar (24). Pictures without a source take their given
// size; a line of pictures only is as high as its tallest. Lengths past the extent are held at it
// where they are read (a picture 2^31 - 1 wide is 2^27 wide), and sums over many items stop at it.
// - the two pictures in a paragraph: one a line; 5 (the viewer's margin) + 14 (the paragraph's
//   gap; the one below goes at the page's end) + 2 x 5 + 5 high;
// - the other pages have no body margin: 22 pictures 10^8 wide (together 2.2 * 10^9), one a line
//   of 1 pixel; 17 tall pictures of 2^27 in blocks of their own; 11 lines 2 * 10^8 high by their
//   line height; a table row of 17 cells 2^27 wide, and a column of 17 rows 2^27 high; 17 floats
//   2^27 high, each below the last; a block whose margins, borders and paddings are 2 * 10^9 - 1.
TEST_F(HtmlViewTest, PagesPastThirtyTwoBitsStopAtThePageExtentAndScrollToItsEdges) {
  constexpr int32_t kExtent = 134217728, kBesideBar = 374;
  auto repeat = [](int n, const std::string& s) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string body = "<body style=\"margin:0\">";
  const struct {
    const char* Name;
    std::string Page;
    int32_t Width, Height;
  } cases[] = {
      {"two pictures 2^31 - 1 wide", "<p><img width=2147483647 height=5><img width=2147483647 height=5>", kExtent, 34},
      {"a paragraph of wide pictures", body + "<div>" + repeat(22, "<img width=100000000 height=1>"), 100000000, 22},
      {"tall pictures in blocks", body + repeat(17, "<div><img width=1 height=134217728></div>"), kBesideBar, kExtent},
      {"tall lines", body + "<div style=\"line-height:200000000px\">" + repeat(11, "a<br>"), kBesideBar, kExtent},
      {"a row of wide cells",
       body + "<table cellspacing=0 cellpadding=0><tr>" + repeat(17, "<td><img width=134217728 height=1></td>"),
       kExtent, 1},
      {"a column of tall cells",
       body + "<table cellspacing=0 cellpadding=0>" + repeat(17, "<tr><td><img width=1 height=134217728></td></tr>"),
       kBesideBar, kExtent},
      {"floats", body + repeat(17, "<img align=left width=300 height=134217728><br clear=all>"), kBesideBar, kExtent},
      {"huge margins, borders and paddings",
       body + "<div style=\"margin:1999999999px;padding:1999999999px;border:1999999999px solid\">a</div>", kExtent,
       kExtent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    View->LoadFromFile(Page("far.htm", c.Page));
    EXPECT_EQ(View->DocWidth(), c.Width);
    EXPECT_EQ(View->DocHeight(), c.Height);
    View->ScrollToY(View->DocHeight());
    EXPECT_EQ(View->TopY(), std::max(0, c.Height - View->PaintPanel()->Height()));
    // A bar's last position is its maximum less its page, plus one: the page's last column shows.
    View->HScrollBar()->SetPosition(View->HScrollBar()->Max());
    if (c.Width > kBesideBar) {
      EXPECT_EQ(View->HScrollPos(), c.Width - View->PaintPanel()->Width() + 1);
    }
    View->PaintPanel()->Invalidate();
    View->PaintPanel()->Update();
  }
}

// A top position deep inside a tall block (70000 pixels below its top, past 16 bits) survives a
// relayout that moves the block down: the paragraph above it wraps onto more lines when the view
// narrows. A position naming a section past the list moves nothing.
TEST_F(HtmlViewTest, ATopPositionDeepInsideASectionSurvivesARelayout) {
  View->LoadFromFile(Page("deep.htm", "<body style=\"margin:0\"><p style=\"margin:0\">" + Words(60) +
                                          "</p><div id=\"deep\" style=\"height:100000px\">"
                                          "<p>inside</p></div><p>end</p>"));
  const int32_t before = NameY("DEEP");
  View->ScrollToY(before + 70000);
  ASSERT_EQ(View->TopY(), before + 70000);
  const THtmlPageView::TTopPosition encoded = View->EncodedTopPosition();
  Form->SetBounds(0, 0, 250, 300);
  Application->ProcessMessages();
  const int32_t after = NameY("DEEP");
  ASSERT_GT(after, before);
  EXPECT_EQ(View->TopY(), after + 70000);
  View->ScrollToEncoded(THtmlPageView::TTopPosition{1 << 20, 5});
  EXPECT_EQ(View->TopY(), after + 70000);
  View->ScrollToEncoded(encoded);
  EXPECT_GE(View->TopY(), 70000);
}

// A picture shown as a page is named in the page's markup: quotes, ampersands and angle brackets
// in its file name are escaped, so the picture itself shows (20 x 10, red, below the margins).
TEST_F(HtmlViewTest, APictureWithMarkupInItsNameShowsAsAPage) {
  const std::string picture = Folder + "/a\"b&c<d>.bmp";
  TBitmap red;
  red.SetPixelFormat(pf24bit);
  red.SetSize(20, 10);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(Rect(0, 0, 20, 10));
  red.SaveToFile(picture);
  View->ShowImageFile(picture);
  EXPECT_EQ(View->CurrentKind(), 2);
  View->PaintPanel()->Update();
  HDC dc = GetDC(View->PaintPanel()->Handle());
  const int x = View->MarginWidth() + 10, y = View->MarginHeight() + 5;
  EXPECT_EQ(GetPixel(dc, x, y), RGB(255, 0, 0));
  ReleaseDC(View->PaintPanel()->Handle(), dc);
}

// Emptying the history forgets the way back, keeps the shown page, and says so only when there
// was something to forget; lowering the history count empties it too.
TEST_F(HtmlViewTest, EmptyingTheHistoryKeepsTheShownPage) {
  int changes = 0;
  View->OnHistoryChange = [&](TObject*) { ++changes; };
  View->SetHistoryMaxCount(3);
  for (int i = 0; i < 3; ++i) View->LoadFromFile(Page("h" + std::to_string(i) + ".htm", "<p>page"));
  const std::string shown = View->CurrentFile();
  ASSERT_FALSE(View->History().empty());
  changes = 0;
  View->EmptyHistory();
  EXPECT_TRUE(View->History().empty());
  EXPECT_EQ(View->CurrentFile(), shown);
  EXPECT_EQ(changes, 1);
  View->EmptyHistory();
  EXPECT_EQ(changes, 1);
  View->LoadFromFile(Page("h3.htm", "<p>page"));
  ASSERT_FALSE(View->History().empty());
  View->SetHistoryMaxCount(2);
  EXPECT_TRUE(View->History().empty());
  EXPECT_EQ(View->HistoryMaxCount(), 2);
}

// An OBJECT tag reaches the viewer's OnObjectTag with its attributes and PARAM lines; a handler
// that wants no panel lets the content after the PARAMs show, one that wants it hides it.
TEST_F(HtmlViewTest, AnObjectTagReachesTheHandlerWithItsParameters) {
  const std::string page = Page("object.htm",
                                "<p>before <object data=\"clip.bin\" width=\"40\"><param name=\"speed\" value=\"2\">"
                                "<param name=\"loop\">fallback</object> after");
  View->LoadFromFile(page);  // no handler: the content shows
  EXPECT_NE(View->DocumentText().find("fallback"), std::string::npos);
  for (bool want : {false, true}) {
    std::vector<std::string> attributes, params;
    View->OnObjectTag = [&](TObject* sender, ThvPanel*, TStringList* a, TStringList* p, bool& wantPanel) {
      EXPECT_EQ(sender, View);
      for (int i = 0; i < a->Count(); ++i) attributes.push_back(a->Strings(i));
      for (int i = 0; i < p->Count(); ++i) params.push_back(p->Strings(i));
      wantPanel = want;
    };
    View->LoadFromFile(page);
    EXPECT_EQ(params, (std::vector<std::string>{"speed=2", "loop"})) << want;
    EXPECT_NE(std::find(attributes.begin(), attributes.end(), "DATA=clip.bin"), attributes.end()) << want;
    EXPECT_EQ(View->DocumentText().find("fallback") != std::string::npos, !want);
  }
  View->OnObjectTag = nullptr;
}

// A load whose work after the parse fails reports it once the viewer is in order: a handler of
// OnParseEnd that raises, and a layout that fails (here OnProgress raises on the layout's share,
// past the parse's 75 percent). The viewer then shows nothing half laid out and takes the next
// load as usual.
TEST_F(HtmlViewTest, AFailureAfterTheParseReachesTheCallerOnceTheViewerIsInOrder) {
  const std::string small = Page("small.htm", "<p>text</p>");
  std::string paragraphs;
  for (int i = 0; i < 120; ++i) paragraphs += "<p>paragraph " + std::to_string(i) + "</p>";
  const std::string big = Page("big.htm", paragraphs);
  auto messageOf = [&](const std::string& file) {
    try {
      View->LoadFromFile(file);
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  View->OnParseEnd = [](TObject*) { throw Exception("the parse's end failed"); };
  EXPECT_EQ(messageOf(small), "the parse's end failed");
  EXPECT_FALSE(View->Processing());
  View->OnParseEnd = nullptr;
  View->OnProgress = [](TObject*, TProgressStage stage, int32_t percent) {
    if (stage == psRunning && percent > 75) throw Exception("the layout failed");
  };
  EXPECT_EQ(messageOf(big), "the layout failed");
  EXPECT_FALSE(View->Processing());
  EXPECT_EQ(View->DocumentText(), "");
  EXPECT_EQ(View->DocHeight(), 0);
  View->PaintPanel()->Repaint();
  View->OnProgress = nullptr;
  View->LoadFromFile(small);
  EXPECT_EQ(View->DocumentText(), "text");
}

// The end of a load raises OnProgress (psEnding) and OnProcessing (off). A handler that raises
// there reaches the caller once the viewer is out of Processing; when the load failed before (a
// missing file), that first failure is the one that passes on. A relayout ends the same way.
TEST_F(HtmlViewTest, AHandlerThatRaisesAtTheEndOfALoadReachesTheCaller) {
  const std::string page = Page("page.htm", "<p>text</p>");
  const std::string missing = Folder + "/missing.htm";
  auto messageOf = [&](const std::function<void()>& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  View->OnProgress = [](TObject*, TProgressStage stage, int32_t) {
    if (stage == psEnding) throw Exception("the end of progress failed");
  };
  EXPECT_EQ(messageOf([&] { View->LoadFromFile(page); }), "the end of progress failed");
  EXPECT_FALSE(View->Processing());
  EXPECT_EQ(View->DocumentText(), "text");
  EXPECT_EQ(messageOf([&] { View->LoadFromFile(missing); }), "Can't locate file: " + missing);
  EXPECT_FALSE(View->Processing());
  View->OnProgress = nullptr;
  View->OnProcessing = [](TObject*, bool on) {
    if (!on) throw Exception("processing off failed");
  };
  EXPECT_EQ(messageOf([&] { View->LoadFromFile(missing); }), "Can't locate file: " + missing);
  EXPECT_EQ(messageOf([&] { View->Relayout(); }), "processing off failed");
  EXPECT_FALSE(View->Processing());
  View->OnProcessing = nullptr;
  View->LoadFromFile(Page("other.htm", "<p>other</p>"));
  EXPECT_EQ(View->DocumentText(), "other");
}

// A link is followed only to a page (".htm", ".html", the first five letters deciding) or a
// picture; a link to the page shown moves to a name in it and loads nothing.
TEST_F(HtmlViewTest, OnlyLinksToPagesAndPicturesAreFollowedAndTheShownPageIsNotLoadedAgain) {
  fs::copy_file(fs::path(TARVOLIN_PAGES) / "Activities" / "pictures" / "intensity.png", Folder + "/pic.png");
  for (const char* name : {"other.php", "other.asp", "other.shtm", "notes.txt", "plain", "next.HTM", "next.htmx"})
    Page(name, "<p>elsewhere</p>");
  const std::string shown = LongPage(100, "links.htm");
  View->SetHistoryMaxCount(10);
  View->LoadFromFile(shown);
  int32_t parses = 0;
  View->OnParseEnd = [&](TObject*) { ++parses; };
  struct Case {
    const char* Link;
    std::string File;  // shown afterwards
    int32_t Parses;
    bool Moved;  // to the name "Part50"
  } const cases[] = {
      {"other.php", shown, 0, false},
      {"other.asp", shown, 0, false},
      {"other.shtm", shown, 0, false},
      {"notes.txt", shown, 0, false},
      {"plain", shown, 0, false},
      {"next.htmx", shown, 0, false},
      {"gone.php", shown, 0, false},
      {"links.htm", shown, 0, false},
      {"links.htm#Part50", shown, 0, true},
      {"next.HTM", Folder + "/next.HTM", 1, false},
      {"pic.png#ignored", Folder + "/pic.png", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    View->LoadFromFile(shown);
    View->ScrollToY(0);
    const size_t entries = View->History().size();
    parses = 0;
    View->FollowLink(c.Link);
    Application->ProcessMessages();
    EXPECT_EQ(View->CurrentFile(), c.File);
    EXPECT_EQ(parses, c.Parses);
    EXPECT_EQ(View->TopY() > 0, c.Moved);
    // A move within the page is a step of the history too.
    if (c.Moved) {
      EXPECT_EQ(View->History().size(), entries + 1);
    }
  }
}

// Following a link marks it visited at once, in the visited colour: a name in the page (the
// link "#far") and another page; back on the page both links show visited.
TEST_F(HtmlViewTest, AFollowedLinkShowsVisitedAtOnceAndOnTheNextLoad) {
  Page("next.htm", "<p>next</p>");
  const std::string page = Page("links.htm", "<p><a href=\"#far\">far</a> <a href=\"next.htm\">next</a>" +
                                                 std::string(40, ' ') + "<p>" + Words(600) + "<a name=far>end</a>");
  View->LoadFromFile(page);
  auto runOf = [&](const std::string& url) -> TFontObj* {
    TList* fonts = View->Document()->LinkFonts;
    for (int32_t i = 0; i < fonts->Count(); ++i)
      if (static_cast<TFontObj*>(fonts->Items(i))->LinkUrl() == url) return static_cast<TFontObj*>(fonts->Items(i));
    return nullptr;
  };
  const TColor unvisited = runOf("#far")->Font()->Color();
  EXPECT_EQ(unvisited, static_cast<TColor>(0xFF0000));
  View->FollowLink("#far");
  ASSERT_NE(runOf("#far"), nullptr);
  EXPECT_TRUE(runOf("#far")->Visited);
  EXPECT_EQ(runOf("#far")->Font()->Color(), static_cast<TColor>(0x800080));
  EXPECT_FALSE(runOf("next.htm")->Visited);
  EXPECT_EQ(View->VisitedList(), std::vector<std::string>{page + "#far"});
  View->FollowLink("next.htm");
  EXPECT_EQ(View->VisitedList(), (std::vector<std::string>{Folder + "/next.htm", page + "#far"}));
  View->LoadFromFile(page);
  EXPECT_TRUE(runOf("#far")->Visited);
  EXPECT_TRUE(runOf("next.htm")->Visited);
  // Following one again keeps one entry for it, the newest.
  View->FollowLink("#far");
  EXPECT_EQ(View->VisitedList(), (std::vector<std::string>{page + "#far", Folder + "/next.htm"}));
}

// The history keeps, newest first, each document's name, title, kind and the top position it
// was left at, with the values its forms held then; a move to a name is an entry of its own.
TEST_F(HtmlViewTest, HistoryEntriesKeepTitlesKindsPositionsAndFormValues) {
  fs::copy_file(fs::path(TARVOLIN_PAGES) / "Activities" / "pictures" / "intensity.png", Folder + "/pic.png");
  std::string body = "<title>One</title><form><input name=a value=x></form>";
  for (int i = 0; i < 100; ++i) body += "<p>" + std::string(i == 60 ? "<a name=far>" : "") + "line</p>";
  const std::string one = Page("one.htm", body);
  const std::string two = Page("two.htm", "<title>Two</title><p>two</p>");
  View->SetHistoryMaxCount(5);
  int32_t changes = 0;
  View->OnHistoryChange = [&](TObject*) { ++changes; };
  View->LoadFromFile(one);
  Application->ProcessMessages();
  auto* edit = dynamic_cast<TCustomEdit*>(
      static_cast<TFormControlObj*>(View->Document()->FormControls->Items(0))->WindowControl());
  ASSERT_NE(edit, nullptr);
  edit->SetText("typed");
  const TTopPosition top = View->EncodedTopPosition();
  View->FollowLink("#far");
  const TTopPosition far = View->EncodedTopPosition();
  ASSERT_FALSE(far == top);
  View->LoadFromFile(two);
  const TTopPosition twoTop = View->EncodedTopPosition();
  View->ShowImageFile(Folder + "/pic.png");
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(View->History(), (std::vector<std::string>{Folder + "/pic.png", two, one, one}));
  EXPECT_EQ(View->HistoryTitles(), (std::vector<std::string>{"", "Two", "One", "One"}));
  const uint8_t kinds[] = {2, 0, 0, 0};
  const TTopPosition positions[] = {TTopPosition{}, twoTop, far, top};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(View->HistoryEntry(i).DocKind, kinds[i]);
    if (i > 0) {
      EXPECT_TRUE(View->HistoryEntry(i).EncodedPosition == positions[i]);
    }
  }
  // The form values of page one as it was left for page two; none where nothing was left.
  const TFreeList* values = View->HistoryEntry(2).SavedFormValues;
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->Count(), 1);
  EXPECT_EQ(static_cast<TStringList*>(values->Items(0))->Text(), "a=typed\r\n");
  EXPECT_EQ(View->HistoryEntry(1).SavedFormValues, nullptr);
  EXPECT_EQ(View->HistoryEntry(3).SavedFormValues, nullptr);
}

// A picture input submits its form with the point clicked in it: 7 right and 4 down from its
// corner.
TEST_F(HtmlViewTest, AClickOnAPictureInputSubmitsItsFormWithThePoint) {
  View->LoadFromFile(Page("form.htm",
                          "<form action=\"go.htm\"><input type=image name=p src=\"none.gif\" "
                          "width=40 height=30 border=0></form>"));
  std::vector<std::string> submitted;
  View->OnFormSubmit = [&](TObject*, const std::string& action, const std::string&, const std::string&,
                           const std::string&,
                           TStringList* results) { submitted.push_back(action + " " + results->Text()); };
  TImageObj* image = ImageAt(20, 15);
  ASSERT_NE(image, nullptr);
  ClickAt(image->DrawnX + 7, image->DrawnY - View->TopY() + 4);
  EXPECT_EQ(submitted, std::vector<std::string>{"go.htm p.x=7\r\np.y=4\r\n"});
  EXPECT_EQ(View->CurrentFile(), Folder + "/form.htm");
}

// "abcdefgh" is a link: a drag over it from "a" to "f" selects "abcde" and follows nothing; with
// htNoLinkHilite a press on a link selects nothing, and its release over the link follows it.
TEST_F(HtmlViewTest, WithNoLinkHiliteAPressOnALinkSelectsNothing) {
  const std::string page = Page("links.htm", "<p><a href=\"next.htm\">abcdefgh</a> tail");
  const std::string next = Page("next.htm", "<p>next");
  struct Case {
    uint16_t Options;
    std::u16string Selected;
    std::string Shown;
  } const cases[] = {
      {0, u"abcde", page},
      {htNoLinkHilite, u"", next},
  };
  // A second press this soon at the same point would be a double click.
  SetTestClock(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options);
    AdvanceTestClock(1000);
    View->SethtOptions(c.Options);
    View->LoadFromFile(page);
    POINT a = PointOf(0), b = PointOf(5);
    ClientToScreen(View->PaintPanel()->Handle(), &a);
    ClientToScreen(View->PaintPanel()->Handle(), &b);
    DeliverMouseInput(a, TMouseInput::Move);
    DeliverMouseInput(a, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(b, TMouseInput::Move);
    Application->ProcessMessages();
    EXPECT_EQ(View->SelectedText(), c.Selected);
    DeliverMouseInput(b, TMouseInput::Up, VK_LBUTTON);
    Application->ProcessMessages();
    EXPECT_EQ(View->CurrentFile(), c.Shown);
  }
  SetTestClock(false);
}

// Shift+click selects from the caret (where the last click or drag ended) to the point, and its
// release follows no link. "alpha beta " then the link "gamma".
TEST_F(HtmlViewTest, ShiftClickSelectsFromTheCaretAndFollowsNoLink) {
  const std::string page = Page("text.htm", "<p>alpha beta <a href=\"next.htm\">gamma</a></p>");
  Page("next.htm", "<p>next");
  View->LoadFromFile(page);
  auto shiftClick = [&](int32_t position) {
    DeliverKeyInput(VK_SHIFT, true);
    const POINT p = PointOf(position);
    ClickAt(p.x, p.y);
    DeliverKeyInput(VK_SHIFT, false);
    Application->ProcessMessages();
  };
  ClickAt(PointOf(2).x, PointOf(2).y);
  shiftClick(13);  // in "gamma"
  EXPECT_EQ(View->SelectedText(), u"pha beta ga");
  EXPECT_EQ(View->CurrentFile(), page);
  // A drag from 0 to 5 leaves the caret at 5: Shift+click at 9 selects 5 to 9.
  DragAcross(View->PaintPanel(), PointOf(0), PointOf(5));
  EXPECT_EQ(View->CaretPosition(), 5);
  shiftClick(9);
  EXPECT_EQ(View->SelectedText(), u" bet");
}

// A double click selects its word and then raises OnMouseDouble with the panel point; right
// after a click that followed a link, it does neither.
TEST_F(HtmlViewTest, ADoubleClickSelectsItsWordAndRaisesOnMouseDouble) {
  const std::string page = Page("text.htm", "<p>alpha beta <a href=\"#end\">gamma</a><a name=end></a>");
  View->LoadFromFile(page);
  std::vector<std::string> doubles;
  View->OnMouseDouble = [&](TObject* sender, TMouseButton button, TShiftState, int x, int y) {
    EXPECT_EQ(sender, View);
    doubles.push_back(std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  const POINT beta = PointOf(7);
  ClickAt(beta.x, beta.y);
  ClickAt(beta.x, beta.y);
  EXPECT_EQ(View->SelectedText(), u"beta");
  EXPECT_EQ(doubles, std::vector<std::string>{"0 " + std::to_string(beta.x) + "," + std::to_string(beta.y)});
  const POINT gamma = PointOf(12);
  ClickAt(gamma.x, gamma.y);
  ClickAt(gamma.x, gamma.y);
  EXPECT_EQ(View->SelectedText(), u"");
  EXPECT_EQ(doubles.size(), 1u);
}

// The mouse over a form control's window: the control's title is the title under the mouse, or
// else the title of a link the control stands in; the viewer's OnMouseMove follows.
TEST_F(HtmlViewTest, TheMouseOverAFormControlNamesItsTitleOrItsLinksTitle) {
  View->LoadFromFile(Page("form.htm",
                          "<form><input name=a title=\"Your name\"> <a href=\"x.htm\" "
                          "title=\"Go on\"><input name=b></a></form>"));
  Application->ProcessMessages();
  int32_t moves = 0;
  View->OnMouseMove = [&](TObject* sender, TShiftState, int, int) {
    EXPECT_EQ(sender, View);
    ++moves;
  };
  TList* controls = View->Document()->FormControls;
  ASSERT_EQ(controls->Count(), 2);
  const char* titles[] = {"Your name", "Go on"};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TWinControl* window = static_cast<TFormControlObj*>(controls->Items(i))->WindowControl();
    POINT p{window->Width() / 2, window->Height() / 2};
    ClientToScreen(window->Handle(), &p);
    moves = 0;
    DeliverMouseInput(p, TMouseInput::Move);
    Application->ProcessMessages();
    EXPECT_EQ(View->TitleUnderMouse(), titles[i]);
    EXPECT_GE(moves, 1);
  }
}

// An ACTIVE picture of three frames shows its second frame while the mouse is over it, its third
// while the button is down on it, and its first again once the mouse has left the control (seen
// by the hover tick, every 200 ms).
TEST_F(HtmlViewTest, AnActivePictureShowsItsHoverAndPressedFrames) {
  using namespace testgif;
  const Bytes red = Uncompressed(Bytes(40 * 30, 0)), green = Uncompressed(Bytes(40 * 30, 1)),
              blue = Uncompressed(Bytes(40 * 30, 2));
  const Bytes gif = MakeGif(40, 30, {{0, 0, 40, 30, red}, {0, 0, 40, 30, green}, {0, 0, 40, 30, blue}});
  std::ofstream(Folder + "/three.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  View->LoadFromFile(Page("active.htm", "<img src=\"three.gif\" active>"));
  TImageObj* image = ImageAt(20, 15);
  ASSERT_NE(image, nullptr);
  auto* picture = dynamic_cast<TGIFImage*>(image->Image);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->FrameCount, 3);
  POINT over{image->DrawnX + 10, image->DrawnY - View->TopY() + 10};
  ClientToScreen(View->PaintPanel()->Handle(), &over);
  SetTestClock(true);
  DeliverMouseInput(over, TMouseInput::Move);
  Application->ProcessMessages();
  EXPECT_EQ(picture->CurrentFrame(), 2);
  DeliverMouseInput(over, TMouseInput::Down, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(picture->CurrentFrame(), 3);
  DeliverMouseInput(over, TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(picture->CurrentFrame(), 2);
  DeliverMouseInput(POINT{Form->Left() + Form->Width() + 40, Form->Top() + 10}, TMouseInput::Move);
  for (int i = 0; i < 250; ++i) {
    AdvanceTestClock(1);
    Application->ProcessMessages();
  }
  EXPECT_EQ(picture->CurrentFrame(), 1);
  SetTestClock(false);
}

// What a page holds reaches the viewer's events as it is read: the text itself first (a handler
// may add to it), the stop of any sound, META and LINK tags, a background sound and an include
// comment, whose answer is read in its place. Emptying the viewer stops the sound again.
TEST_F(HtmlViewTest, APagesMetaLinkSoundAndIncludeReachTheirEvents) {
  const std::string page =
      Page("events.htm",
           "<head><meta name=author content=\"Ada\"><link rel=next rev=made href=\"two.htm\">"
           "<bgsound src=\"wave.wav\" loop=2></head><body><p>before <!--#greet who=\"you\"--> after</p>");
  std::vector<std::string> seen;
  View->OnParseBegin = [&](TObject* sender, std::string& source) {
    EXPECT_EQ(sender, View);
    seen.push_back("parse");
    source += "<p>added</p>";
  };
  View->OnMeta = [&](TObject*, const std::string& httpEq, const std::string& name, const std::string& content) {
    seen.push_back("meta " + httpEq + "|" + name + "|" + content);
  };
  View->OnLink = [&](TObject*, const std::string& rel, const std::string& rev, const std::string& href) {
    seen.push_back("link " + rel + "|" + rev + "|" + href);
  };
  View->OnSoundRequest = [&](TObject*, const std::string& src, int32_t loop, bool terminate) {
    seen.push_back("sound " + src + " " + std::to_string(loop) + (terminate ? " stop" : ""));
  };
  View->OnInclude = [&](TObject*, const std::string& command, TStringList* params, std::string& text) {
    seen.push_back("include " + command + " " + params->Text());
    text = "<b>hello</b>";
  };
  View->LoadFromFile(page);
  EXPECT_EQ(seen, (std::vector<std::string>{"parse", "sound  0 stop", "meta |author|Ada", "link next|made|two.htm",
                                            "sound wave.wav 2", "include greet who=you\r\n"}));
  EXPECT_EQ(View->DocumentText(), "before hello after\nadded");
  seen.clear();
  View->EmptyDocument();
  EXPECT_EQ(seen, std::vector<std::string>{"sound  0 stop"});
}

// Events the document raises, set on the viewer before a load: as the page is read a SCRIPT
// hands over its text and a PANEL reports its making, then the layout asks for the picture's
// stream; emptying the page reports the panel's end. Each has the viewer as Sender.
TEST_F(HtmlViewTest, EventsSetOnTheViewerReachTheDocumentItLoads) {
  const std::string page = Page("forwarded.htm",
                                "<p><img src=\"pic.gif\" width=5 height=5><script name=s language=x>run()</script>"
                                "<panel name=p type=t src=\"u.dat\" width=20 height=10></p>");
  std::vector<std::string> seen;
  View->SetOnImageRequest([&](TObject* sender, const std::string& src, TStream*&) {
    EXPECT_EQ(sender, View);
    seen.push_back("image " + src);
  });
  View->SetOnScript(
      [&](TObject* sender, const std::string& name, const std::string& language, const std::string& script) {
        EXPECT_EQ(sender, View);
        seen.push_back("script " + name + "|" + language + "|" + script);
      });
  ThvPanel* made = nullptr;
  View->SetOnPanelCreate(
      [&](TObject* sender, const std::string& name, const std::string& type, const std::string& src, ThvPanel* panel) {
        EXPECT_EQ(sender, View);
        made = panel;
        seen.push_back("panel " + name + "|" + type + "|" + src);
      });
  View->SetOnPanelDestroy([&](TObject* sender, ThvPanel* panel) {
    EXPECT_EQ(sender, View);
    EXPECT_EQ(panel, made);
    seen.push_back("panel gone");
  });
  View->LoadFromFile(page);
  EXPECT_EQ(seen, (std::vector<std::string>{"script s|x|run()", "panel p|t|u.dat", "image pic.gif"}));
  ASSERT_NE(made, nullptr);
  seen.clear();
  View->EmptyDocument();
  EXPECT_EQ(seen, std::vector<std::string>{"panel gone"});
}

// OnPanelDestroy is raised for every panel of a page that goes, while its window still stands. A
// handler that raises stops neither the other panels' events nor the clearing: emptying the
// viewer or loading the next page passes the first failure on once the viewer is in order. An
// OBJECT panel that nobody wants goes during the parse, which a failure ends quietly where it
// stands, as any failure of the parse does. When the viewer itself goes, the failure reaches the
// application's exception handling.
TEST_F(HtmlViewTest, APanelDestroyHandlerThatRaisesReachesTheCallerOnceThePageIsGone) {
  const std::string panels =
      Page("panels.htm", "<p>a <panel name=one width=20 height=10> b <panel name=two width=20 height=10></p>");
  const std::string other = Page("other.htm", "<p>other</p>");
  std::vector<std::string> gone;
  View->SetOnPanelDestroy([&](TObject* sender, ThvPanel* panel) {
    EXPECT_EQ(sender, View);
    gone.push_back(panel->Name());
    throw Exception("panel " + panel->Name() + " failed");
  });
  auto messageOf = [&](const std::function<void()>& action) {
    gone.clear();
    try {
      action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  const std::vector<std::string> both{"one", "two"};
  View->LoadFromFile(panels);
  EXPECT_EQ(messageOf([&] { View->EmptyDocument(); }), "panel one failed");
  EXPECT_EQ(gone, both);
  EXPECT_EQ(View->DocumentText(), "");
  EXPECT_EQ(View->Document()->Panels->Count(), 0);

  View->LoadFromFile(panels);
  EXPECT_EQ(messageOf([&] { View->LoadFromFile(other); }), "panel one failed");
  EXPECT_EQ(gone, both);
  EXPECT_FALSE(View->Processing());
  EXPECT_EQ(View->DocumentText(), "other");
  EXPECT_GT(View->DocHeight(), 0);

  View->OnObjectTag = [](TObject*, ThvPanel* panel, TStringList*, TStringList*, bool& wantPanel) {
    panel->SetName("object");
    wantPanel = false;
  };
  EXPECT_EQ(messageOf([&] { View->LoadFromFile(Page("object.htm", "<p>before <object data=x>fallback</object>")); }),
            "no exception");
  EXPECT_EQ(gone, std::vector<std::string>{"object"});
  EXPECT_EQ(View->DocumentText(), "before");
  EXPECT_FALSE(View->Processing());
  View->OnObjectTag = nullptr;

  View->LoadFromFile(panels);
  std::vector<std::string> handled;
  Application->OnException = [&](TObject*, const std::exception& e) { handled.push_back(e.what()); };
  gone.clear();
  delete View;
  View = nullptr;
  Application->OnException = nullptr;
  EXPECT_EQ(gone, both);
  EXPECT_EQ(handled, std::vector<std::string>{"panel one failed"});
}

namespace {

// A form whose layout holds a viewer with its colours, options, character set and two events
// bound by name: one the viewer raises itself (OnMeta) and one the document raises
// (OnBitmapRequest, handed on to it).
// The paint panel's cursor under the mouse: the viewer's own Cursor over text (crIBeam unless set),
// the hand over a link, the arrow beside the line's end and below the document; the same cursor
// is the one on the screen.
TEST_F(HtmlViewTest, TheViewersCursorShowsOverTextTheHandOverLinksAndTheArrowElsewhere) {
  View->LoadFromFile(Page("cursor.htm", "<p>some text <a href=\"next.htm\">link</a></p>"));
  auto cursorAt = [&](POINT p) {
    ClientToScreen(View->PaintPanel()->Handle(), &p);
    DeliverMouseInput(p, TMouseInput::Move);
    Application->ProcessMessages();
    const TCursor cursor = View->PaintPanel()->Cursor();
    EXPECT_EQ(GetCursor(), Screen->Cursors(cursor)) << "the screen's cursor is not the panel's " << cursor;
    return cursor;
  };
  const POINT text = PointOf(2), link = PointOf(11);
  const POINT beside = {PointOf(14).x + 60, text.y}, below = {text.x, 250};
  EXPECT_EQ(View->Cursor(), crIBeam);
  EXPECT_EQ(cursorAt(text), crIBeam);
  EXPECT_EQ(cursorAt(link), static_cast<TCursor>(LinkCursor));
  EXPECT_EQ(cursorAt(beside), crArrow);
  EXPECT_EQ(cursorAt(below), crArrow);
  View->SetCursor(crCross);
  EXPECT_EQ(cursorAt(text), crCross);
  EXPECT_EQ(cursorAt(link), static_cast<TCursor>(LinkCursor));
  View->SetCursor(2);
  EXPECT_EQ(View->Cursor(), crIBeam);
}

// Tab onto a link outside the shown part brings its line into view: half-way down the panel when
// it lies below, at the top when above (Shift+Tab back to the first link, after the page moved).
TEST_F(HtmlViewTest, TabOntoALinkOutOfViewScrollsItsLineIntoView) {
  std::string html = "<p><a href=\"first.htm\">first</a></p>";
  for (int i = 0; i < 60; ++i) html += "<p>paragraph " + std::to_string(i) + "</p>";
  html += "<p><a href=\"second.htm\">second</a></p>";
  for (int i = 0; i < 60; ++i) html += "<p>paragraph " + std::to_string(i) + "</p>";
  View->LoadFromFile(Page("links.htm", html));
  auto lineY = [&](const std::u16string& word) {
    const int32_t position = View->Document()->FindTextForward(0, word, true);
    int32_t x = 0, y = 0;
    EXPECT_TRUE(View->Document()->PositionToPoint(View->MeasureCanvas(), position, x, y));
    return y;
  };
  const int32_t firstY = lineY(u"first"), secondY = lineY(u"second"), half = View->PaintPanel()->Height() / 2;
  ASSERT_GT(secondY, 2 * View->PaintPanel()->Height());
  auto focusedClass = [] {
    TWinControl* c = TWinControl::FindControl(GetFocus());
    return c ? std::string(c->ClassName()) : std::string("none");
  };
  View->SetFocus();
  Press(VK_TAB);
  EXPECT_EQ(focusedClass(), "ThtTabcontrol");
  EXPECT_EQ(View->TopY(), 0);
  Press(VK_TAB);
  EXPECT_EQ(focusedClass(), "ThtTabcontrol");
  EXPECT_EQ(View->TopY(), secondY - half);
  DeliverKeyInput(VK_SHIFT, true);
  Press(VK_TAB);
  DeliverKeyInput(VK_SHIFT, false);
  Application->ProcessMessages();
  EXPECT_EQ(View->TopY(), firstY);
}

// A click on a link makes the link's tab stop the active control, so that Tab goes on from there,
// and the page stays where it is although the link lies in the last 30 pixels of the panel (where
// Tab onto it would scroll). Here OnHotSpotClick keeps the link from being followed.
TEST_F(HtmlViewTest, AClickedLinkTakesTheFocusWithoutMovingThePage) {
  const int32_t linkTop = View->PaintPanel()->Height() - 25;
  View->LoadFromFile(
      Page("click.htm", "<body style=\"margin:0\"><div style=\"height:" + std::to_string(linkTop) +
                            "px\"></div><a href=\"next.htm\">next</a><div style=\"height:900px\"></div>"));
  std::vector<std::string> clicked;
  View->OnHotSpotClick = [&](TObject*, const std::string& src, bool& handled) {
    clicked.push_back(src);
    handled = true;
  };
  const int32_t position = View->Document()->FindTextForward(0, u"next", true);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(View->Document()->PositionToPoint(View->MeasureCanvas(), position, x, y));
  ASSERT_EQ(y, linkTop);
  View->PaintPanel()->Update();  // lines learn where they are drawn
  ClickAt(x + 2, y + 4);
  EXPECT_EQ(clicked, std::vector<std::string>{"next.htm"});
  TWinControl* focused = TWinControl::FindControl(GetFocus());
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->ClassName(), "ThtTabcontrol");
  EXPECT_EQ(View->TopY(), 0);
}

// The clicked link's tab stop has the focus when its page goes: the viewer takes it, and the keys
// scroll the page the link loaded.
TEST_F(HtmlViewTest, AfterALinkLoadsItsPageTheKeysScrollIt) {
  const std::string long_ = LongPage(100);
  View->LoadFromFile(Page("start.htm", "<p><a href=\"long.htm\">long</a></p>"));
  View->PaintPanel()->Update();
  ClickAt(PointOf(1).x, PointOf(1).y);
  ASSERT_EQ(View->CurrentFile(), long_);
  EXPECT_EQ(TWinControl::FindControl(GetFocus()), View);
  Press(VK_NEXT);
  EXPECT_GT(View->TopY(), 0);
}

// Asking for the word under the mouse (a right click does) puts the caret there: a Shift+click
// then selects from it.
TEST_F(HtmlViewTest, TheWordUnderTheMouseSetsTheCaret) {
  View->LoadFromFile(Page("words.htm", "<p>alpha beta gamma</p>"));
  std::vector<std::string> words;
  View->OnRightClick = [&](TObject*, TRightClickParameters* p) { words.push_back(Utf16ToUtf8(p->WordUnderMouse)); };
  POINT p = PointOf(12);  // in "gamma"
  ClientToScreen(View->PaintPanel()->Handle(), &p);
  DeliverMouseInput(p, TMouseInput::Move);
  DeliverMouseInput(p, TMouseInput::Down, VK_RBUTTON);
  DeliverMouseInput(p, TMouseInput::Up, VK_RBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(words, std::vector<std::string>{"gamma"});
  EXPECT_EQ(View->CaretPosition(), 12);
  DeliverKeyInput(VK_SHIFT, true);
  ClickAt(PointOf(2).x, PointOf(2).y);
  DeliverKeyInput(VK_SHIFT, false);
  Application->ProcessMessages();
  EXPECT_EQ(View->SelectedText(), u"pha beta g");
}

class TViewerHostForm : public TForm {
 public:
  CLASS_INFO(TViewerHostForm, TForm)
  using TForm::TForm;
  std::vector<std::string> Seen;
  void ViewMeta(TObject* sender, const std::string&, const std::string& name, const std::string& content) {
    Seen.push_back(std::string(sender->ClassName()) + " meta " + name + "=" + content);
  }
  void ViewBitmapRequest(TObject* sender, const std::string& src, TBitmap*&, uint32_t&) {
    Seen.push_back(std::string(sender->ClassName()) + " bitmap " + src);
  }
  void RegisterHandlers(THandlerTable& table) override {
    table.Add("ViewMeta", TMetaType::Bind<&TViewerHostForm::ViewMeta>(this));
    table.Add("ViewBitmapRequest", TGetBitmapEvent::Bind<&TViewerHostForm::ViewBitmapRequest>(this));
  }
};

}  // namespace

TEST_F(HtmlViewTest, FormDataSetsTheViewersColoursOptionsCharSetAndEvents) {
  RegisterHtmlViewClasses();
  TViewerHostForm host(nullptr);
  TReader::ReadRootComponent(&host, R"(Host : TViewerHostForm {
  View1 : THtmlPageView {
    Align = alClient
    DefBackground = 255
    DefFontColor = 65280
    DefHotSpotColor = 16711680
    DefVisitedLinkColor = 128
    DefOverLinkColor = 32768
    CharSet = 2
    htOptions = [htOverLinksActive, htNoLinkHilite]
    OnMeta = @ViewMeta
    OnBitmapRequest = @ViewBitmapRequest
  }
})");
  auto* view = dynamic_cast<THtmlPageView*>(host.FindComponent("View1"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->DefBackground(), 255u);
  EXPECT_EQ(view->DefFontColor(), 65280u);
  EXPECT_EQ(view->DefHotSpotColor(), 16711680u);
  EXPECT_EQ(view->DefVisitedLinkColor(), 128u);
  EXPECT_EQ(view->DefOverLinkColor(), 32768u);
  EXPECT_EQ(view->CharSet(), 2);
  EXPECT_EQ(view->htOptions(), htOverLinksActive | htNoLinkHilite);
  view->LoadFromFile(Page("page.htm", "<meta name=a content=b><p><img src=\"pic.gif\" width=5 height=5>"));
  EXPECT_EQ(host.Seen, (std::vector<std::string>{"THtmlPageView meta a=b", "THtmlPageView bitmap pic.gif"}));
  // Written back, the form data names what differs from the defaults.
  const std::string written = TWriter::WriteRootComponent(&host);
  for (const char* line : {"htOptions = [htOverLinksActive, htNoLinkHilite]", "CharSet = 2", "OnMeta = @ViewMeta",
                           "OnBitmapRequest = @ViewBitmapRequest"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
}

// The viewer's Cursor in form data: crIBeam is its default and is not written; 2 reads as crIBeam;
// another cursor is written once, as the viewer's.
TEST_F(HtmlViewTest, FormDataKeepsTheViewersCursor) {
  RegisterHtmlViewClasses();
  TViewerHostForm host(nullptr);
  TReader::ReadRootComponent(&host, R"(Host : TViewerHostForm {
  View1 : THtmlPageView {
    Cursor = 2
  }
})");
  auto* view = dynamic_cast<THtmlPageView*>(host.FindComponent("View1"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Cursor(), crIBeam);
  EXPECT_EQ(TWriter::WriteRootComponent(&host).find("Cursor"), std::string::npos);
  view->SetCursor(crArrow);
  const std::string written = TWriter::WriteRootComponent(&host);
  const size_t at = written.find("Cursor = -2");
  EXPECT_NE(at, std::string::npos) << written;
  EXPECT_EQ(written.find("Cursor", at + 1), std::string::npos) << written;
}

// A control dragged over the page: the viewer's OnDragOver hears of it with the viewer as Sender
// and the page's points, and its OnDragDrop takes the drop. The viewer stands at 100,0 of the
// form, the source at 10,10; the page's panel starts 1 pixel inside the viewer's border.
TEST_F(HtmlViewTest, ADragOverThePageReachesTheViewersDragEvents) {
  View->SetAlign(alNone);
  View->SetBounds(100, 0, 300, 300);
  View->LoadFromFile(Page("page.htm", "<p>text</p>"));
  auto* source = new TCustomControl(Form);
  source->SetBounds(10, 10, 40, 40);
  source->SetParent(Form);
  source->SetDragMode(dmAutomatic);
  Application->ProcessMessages();
  std::vector<std::string> seen;
  View->OnDragOver = [&](TObject* sender, TObject* from, int x, int y, TDragState state, bool& accept) {
    EXPECT_EQ(sender, View);
    EXPECT_EQ(from, source);
    seen.push_back("over " + std::to_string(state) + " " + std::to_string(x) + "," + std::to_string(y));
    accept = true;
  };
  View->OnDragDrop = [&](TObject* sender, TObject*, int x, int y) {
    EXPECT_EQ(sender, View);
    seen.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
  };
  const int32_t inset = View->PaintPanel()->Left();
  // Well apart from any click before, so that the press is no double click.
  SetTestClock(true);
  AdvanceTestClock(1000);
  DragAcross(Form, POINT{20, 20}, POINT{150, 60});
  SetTestClock(false);
  // The drag enters the page where it comes in (moves there may follow) and drops there.
  const std::string point = std::to_string(50 - inset) + "," + std::to_string(60 - inset);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), "over 0 " + point);
  EXPECT_EQ(seen.back(), "drop " + point);
  for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], "over 2 " + point);
}

class HtmlPrintTest : public HtmlViewTest {
 protected:
  void SetUp() override {
    HtmlViewTest::SetUp();
    Pdf.emplace(Folder);
    Output = Pdf->Output;
  }
  void TearDown() override {
    Pdf.reset();
    HtmlViewTest::TearDown();
  }
  std::optional<TPdfPrintTarget> Pdf;
  // A black 10 x 10 picture in the folder as "black.bmp".
  void WriteBlackTile() {
    TBitmap black;
    black.SetPixelFormat(pf24bit);
    black.SetSize(10, 10);
    black.Canvas()->Brush()->SetColor(clBlack);
    black.Canvas()->FillRect(Rect(0, 0, 10, 10));
    black.SaveToFile(Folder + "/black.bmp");
  }
  std::string Output;
};

TEST_F(HtmlPrintTest, ABlockOneScreenInchWidePrintsOneInchSquare) {
  const int32_t dpi = ScreenDpi();
  const std::string block = "<div style=\"background:#000000;width:" + std::to_string(dpi) +
                            "px;height:" + std::to_string(dpi) + "px\"></div>";
  View->LoadFromFile(Page("page.htm", "<body style=\"margin:0\">" + block));
  struct Case {
    double Scale;
    int Inches;
  };
  for (const Case& c : {Case{1.0, 1}, Case{2.0, 2}}) {
    View->SetPrintScale(c.Scale);
    View->PrintPages(1, 99);
    ASSERT_TRUE(FileExists(Output));
    // At 100 dots per inch: 2 cm margins are 78.7 dots, the block 100 dots per inch of scale.
    const TInk ink = InkOfPage(Output, 1, 100);
    EXPECT_NEAR(ink.Left, 79, 2) << c.Scale;
    EXPECT_NEAR(ink.Top, 79, 2) << c.Scale;
    EXPECT_NEAR(ink.Right - ink.Left, 100 * c.Inches, 3) << c.Scale;
    EXPECT_NEAR(ink.Bottom - ink.Top, 100 * c.Inches, 3) << c.Scale;
    fs::remove(Output);
  }
}

TEST_F(HtmlPrintTest, OnlyThePagesAskedForArePrinted) {
  View->LoadFromFile(LongPage(300));
  View->PrintPages(1, 99);
  const int pages = std::stoi(PdfInfo(Output, "Pages"));
  EXPECT_GE(pages, 3);
  EXPECT_EQ(View->PrintedPages(), pages);
  fs::remove(Output);

  View->PrintPages(2, 2);
  EXPECT_EQ(PdfInfo(Output, "Pages"), "1");
  fs::remove(Output);

  // A range beyond the document's last page leaves no file.
  View->PrintPages(pages + 1, 99);
  EXPECT_FALSE(FileExists(Output));
  EXPECT_FALSE(View->Processing());
}

TEST_F(HtmlPrintTest, AStopAskedAfterTheFirstPageEndsTheJobWithOnePage) {
  View->LoadFromFile(LongPage(300));
  std::vector<int32_t> headers;
  View->OnPrintHeader = [&](TObject*, TCanvas*, int32_t page, int32_t, int32_t, bool& stop) {
    headers.push_back(page);
    stop = true;
  };
  View->PrintPages(1, 99);
  EXPECT_EQ(headers, std::vector<int32_t>{1});
  ASSERT_TRUE(FileExists(Output));
  EXPECT_EQ(PdfInfo(Output, "Pages"), "1");
  fs::remove(Output);
  // Headers come only from the first page asked for.
  headers.clear();
  View->OnPrintHeader = [&](TObject*, TCanvas*, int32_t page, int32_t, int32_t, bool&) { headers.push_back(page); };
  View->PrintPages(2, 3);
  EXPECT_EQ(headers, (std::vector<int32_t>{2, 3}));
}

TEST_F(HtmlPrintTest, ProgressIsReportedBeforeAfterLayoutAndAfterEachPageAndCanStopThePrint) {
  View->LoadFromFile(LongPage(300));
  std::vector<int32_t> steps;
  int32_t stopAt = -1;
  View->OnPrintProgress = [&](TObject*, int32_t page, bool& done) {
    steps.push_back(page);
    done = page == stopAt;
  };
  View->PrintPages(1, 3);
  EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 1, 2, 3}));
  EXPECT_EQ(PdfInfo(Output, "Pages"), "3");
  fs::remove(Output);
  // Stopped before the print or before its first page: no job is left behind.
  for (int32_t at : {0, 1}) {
    SCOPED_TRACE(at);
    steps.clear();
    stopAt = at;
    View->PrintPages(1, 3);
    EXPECT_EQ(steps.back(), at);
    EXPECT_FALSE(FileExists(Output));
  }
  // Stopped after page 1 (the event's third call): one page, the job ended.
  steps.clear();
  stopAt = -1;
  int32_t calls = 0;
  View->OnPrintProgress = [&](TObject*, int32_t, bool& done) { done = ++calls == 3; };
  View->PrintPages(1, 3);
  EXPECT_EQ(PdfInfo(Output, "Pages"), "1");
}

// While a print runs, the viewer is processing: every load, a relayout, emptying and a second
// print asked from the print's own progress events are refused, so the shown page, its text
// and the job (three pages of the long page, one file) come out as if nothing had been asked.
TEST_F(HtmlPrintTest, LoadsRelayoutsAndASecondPrintAreRefusedWhileAPrintRuns) {
  const std::string shown = LongPage(300);
  const std::string other = Page("other.htm", "<p>Another page</p>");
  const std::string text = Page("notes.txt", "Plain notes");
  const std::string picture = Folder + "/red.bmp";
  TBitmap red;
  red.SetPixelFormat(pf24bit);
  red.SetSize(20, 10);
  red.SaveToFile(picture);
  View->LoadFromFile(shown);
  const std::string shownText = View->DocumentText();
  std::vector<bool> processingSeen;
  View->OnProcessing = [&](TObject*, bool on) { processingSeen.push_back(on); };

  using TAttempt = void (*)(THtmlPageView*, const std::string&);
  struct Case {
    const char* What;
    TAttempt Attempt;
    std::string Name;
  } cases[] = {
      {"LoadFromFile", [](THtmlPageView* v, const std::string& n) { v->LoadFromFile(n); }, other},
      {"LoadTextFile", [](THtmlPageView* v, const std::string& n) { v->LoadTextFile(n); }, text},
      {"ShowImageFile", [](THtmlPageView* v, const std::string& n) { v->ShowImageFile(n); }, picture},
      {"Relayout", [](THtmlPageView* v, const std::string&) { v->Relayout(); }, ""},
      {"EmptyDocument", [](THtmlPageView* v, const std::string&) { v->EmptyDocument(); }, ""},
      {"second print", [](THtmlPageView* v, const std::string&) { v->PrintPages(1, 1); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    processingSeen.clear();
    int32_t events = 0;
    View->OnPrintProgress = [&](TObject*, int32_t, bool&) {
      ++events;
      c.Attempt(View, c.Name);
      EXPECT_TRUE(View->Processing());
      EXPECT_EQ(View->CurrentFile(), shown);
      EXPECT_EQ(View->CurrentKind(), 0);
    };
    View->PrintPages(1, 3);
    EXPECT_EQ(events, 5);  // before the job, after the layout, after each of the three pages
    EXPECT_EQ(View->PrintedPages(), 3);
    ASSERT_TRUE(FileExists(Output));
    EXPECT_EQ(PdfInfo(Output, "Pages"), "3");
    fs::remove(Output);
    EXPECT_EQ(processingSeen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(View->Processing());
    EXPECT_EQ(View->CurrentFile(), shown);
    EXPECT_EQ(View->DocumentText(), shownText);
  }
  // Once the print is over, a load goes through.
  View->OnPrintProgress = nullptr;
  View->LoadFromFile(other);
  EXPECT_EQ(View->CurrentFile(), other);
}

// Header and footer pages hold a black block 20 screen pixels high and are laid out at the
// body's width. At 100 dots per inch the margins are 2 cm = 79 dots: the header's block stands
// just above the body (its last 2 cm show), the footer's at the top of the bottom margin, A4
// being 1169 dots high. The body itself has no ink.
TEST_F(HtmlPrintTest, HtmlHeadersAndFootersPrintInTheMargins) {
  const std::string block = Page("block.htm",
                                 "<body style=\"margin:0\"><div style=\"background:#000000;height:20px\">"
                                 "</div>");
  View->LoadFromFile(Page("body.htm", "<p style=\"color:white\">x</p>"));
  std::vector<std::string> calls;
  auto handler = [&](const char* kind) {
    return [&, kind](TObject*, THtmlPageView* viewer, int32_t page, bool last, int32_t&, int32_t&, bool&) {
      calls.push_back(std::string(kind) + " " + std::to_string(page) + (last ? " last" : ""));
      viewer->LoadFromFile(block);
    };
  };
  View->OnPrintHTMLHeader = handler("header");
  View->OnPrintHTMLFooter = handler("footer");
  View->PrintPages(1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"header 1 last", "footer 1 last"}));
  ASSERT_TRUE(FileExists(Output));
  const int32_t blockDots = 20 * 100 / ScreenDpi();
  const TInk ink = InkOfPage(Output, 1, 100);
  EXPECT_NEAR(ink.Top, 79 - blockDots, 2);
  EXPECT_NEAR(ink.Bottom, 1169 - 79 + blockDots, 2);
  EXPECT_NEAR(ink.Left, 79, 2);
  EXPECT_NEAR(ink.Right, 827 - 79, 2);
}

// An HTML header or footer prints on its own page's background: the header page, 40 screen
// pixels of nothing on black, fills the 40 pixels above the body (which begins at 2 cm, 79 dots
// at 100 per inch) across the body's width; the footer page, as high on a tiled black picture,
// the 40 below the body's end (1169 - 79 dots on A4).
TEST_F(HtmlPrintTest, HtmlHeadersAndFootersPrintOnTheirOwnBackground) {
  WriteBlackTile();
  const std::string header =
      Page("header.htm", "<body bgcolor=\"#000000\" style=\"margin:0\"><div style=\"height:40px\"></div>");
  const std::string footer =
      Page("footer.htm", "<body background=\"black.bmp\" style=\"margin:0\"><div style=\"height:40px\"></div>");
  View->LoadFromFile(Page("body.htm", "<p style=\"color:white\">x</p>"));
  View->OnPrintHTMLHeader = [&](TObject*, THtmlPageView* viewer, int32_t, bool, int32_t&, int32_t&, bool&) {
    viewer->LoadFromFile(header);
  };
  View->PrintPages(1, 1);
  const int32_t dots = 40 * 100 / ScreenDpi();
  TInk ink = InkOfPage(Output, 1, 100);
  EXPECT_NEAR(ink.Top, 79 - dots, 2);
  EXPECT_NEAR(ink.Bottom, 79, 2);
  EXPECT_NEAR(ink.Left, 79, 2);
  EXPECT_NEAR(ink.Right, 827 - 79, 2);
  fs::remove(Output);
  View->OnPrintHTMLHeader = nullptr;
  View->OnPrintHTMLFooter = [&](TObject*, THtmlPageView* viewer, int32_t, bool, int32_t&, int32_t&, bool&) {
    viewer->LoadFromFile(footer);
  };
  View->PrintPages(1, 1);
  ink = InkOfPage(Output, 1, 100);
  EXPECT_NEAR(ink.Top, 1169 - 79, 2);
  EXPECT_NEAR(ink.Bottom, 1169 - 79 + dots, 2);
  EXPECT_NEAR(ink.Left, 79, 2);
  EXPECT_NEAR(ink.Right, 827 - 79, 2);
}

TEST_F(HtmlPrintTest, ATableAcrossAPageEndRepeatsItsHeadRow) {
  std::string rows;
  for (int i = 0; i < 120; ++i) rows += "<tr><td>row " + std::to_string(i) + "</td></tr>";
  View->LoadFromFile(Page("table.htm",
                          "<table cellspacing=0 width=300><thead><tr><td style=\"background:#000000;height:30px\">"
                          "</td></tr></thead>" +
                              rows + "</table>"));
  View->PrintPages(1, 2);
  ASSERT_EQ(PdfInfo(Output, "Pages"), "2");
  // The black head row opens the body of both sheets: below the 2 cm margin (78.7 dots at 100
  // per inch) and the page's 5-pixel top margin on the first, at the body's top on the second.
  const TInk first = InkOfPage(Output, 1, 100), second = InkOfPage(Output, 2, 100);
  EXPECT_NEAR(first.Top, 79 + 5, 2);
  EXPECT_NEAR(second.Top, 79, 2);
  EXPECT_EQ(InkOfPage(Output, 2, 100, 40).Top, second.Top);
}

// The page background prints only with htPrintBackground: a black 10 x 10 picture tiled over the
// body fills it from the 2 cm margin (78.7 dots at 100 per inch) to the other margins of the
// A4 sheet (827 x 1169 dots); without the option the sheet stays white.
TEST_F(HtmlPrintTest, ThePageBackgroundPrintsOnlyWhenAskedFor) {
  WriteBlackTile();
  View->LoadFromFile(Page("page.htm", "<body background=\"black.bmp\"><p style=\"color:white\">x</p>"));
  View->PrintPages(1, 1);
  ASSERT_TRUE(FileExists(Output));
  EXPECT_LT(InkOfPage(Output, 1, 100).Right, 0);
  fs::remove(Output);
  View->SethtOptions(View->htOptions() | htPrintBackground);
  View->PrintPages(1, 1);
  ASSERT_TRUE(FileExists(Output));
  const TInk ink = InkOfPage(Output, 1, 100);
  EXPECT_NEAR(ink.Left, 79, 2);
  EXPECT_NEAR(ink.Top, 79, 2);
  EXPECT_NEAR(ink.Right, 827 - 79, 2);
  EXPECT_NEAR(ink.Bottom, 1169 - 79, 2);
}

// A top margin that an event changes during the print moves the body of the pages after it:
// from 2 cm (79 dots at 100 per inch) to 5 cm (197 dots) from the second page on; the page is
// black from its body's top. Once the print is over, the margin is 2 cm again.
TEST_F(HtmlPrintTest, ATopMarginChangedDuringThePrintMovesTheFollowingPagesBodies) {
  View->LoadFromFile(Page("tall.htm",
                          "<body style=\"margin:0\"><div style=\"background:#000000;height:3000px\">"
                          "</div>"));
  View->OnPrintHeader = [&](TObject*, TCanvas*, int32_t page, int32_t, int32_t, bool&) {
    if (page == 1) View->SetPrintMarginTop(5.0);
  };
  View->PrintPages(1, 3);
  ASSERT_EQ(PdfInfo(Output, "Pages"), "3");
  EXPECT_NEAR(InkOfPage(Output, 1, 100).Top, 79, 2);
  EXPECT_NEAR(InkOfPage(Output, 2, 100).Top, 197, 2);
  EXPECT_NEAR(InkOfPage(Output, 3, 100).Top, 197, 2);
  EXPECT_EQ(View->PrintMarginTop(), 2.0);
}

// What a header event does to the canvas's pen, brush and font is undone before the next page:
// each page's header finds the tools the first one found.
TEST_F(HtmlPrintTest, EachPagesHeaderFindsTheCanvasToolsOfTheJob) {
  View->LoadFromFile(LongPage(300));
  std::vector<std::string> found;
  View->OnPrintHeader = [&](TObject*, TCanvas* canvas, int32_t, int32_t, int32_t, bool&) {
    found.push_back(std::to_string(static_cast<int64_t>(canvas->Pen()->Color())) + " " +
                    std::to_string(canvas->Pen()->Width()) + " " +
                    std::to_string(static_cast<int64_t>(canvas->Brush()->Color())) + " " +
                    std::to_string(canvas->Brush()->Style()) + " " + std::to_string(canvas->Font()->Height()));
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetWidth(7);
    canvas->Brush()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetHeight(-99);
  };
  View->PrintPages(1, 3);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[1], found[0]);
  EXPECT_EQ(found[2], found[0]);
}

namespace {

// Where each form control's window stands on the paint panel, by the control's place in the page;
// those outside the panel count as away.
std::vector<TRect> ControlPlaces(THtmlPageView* view) {
  std::vector<TRect> places;
  const TRect panel = view->PaintPanel()->ClientRect();
  TList* controls = view->Document()->FormControls;
  for (int32_t i = 0; i < controls->Count(); ++i) {
    TWinControl* window = static_cast<TFormControlObj*>(controls->Items(i))->WindowControl();
    TRect r = window->BoundsRect();
    TRect common;
    places.push_back(window->Visible() && IntersectRect(&common, &r, &panel) ? r : TRect{});
  }
  return places;
}

}  // namespace

// What the paint panel is asked to paint: its update rectangle at each WM_PAINT.
struct TPaintRecorder {
  explicit TPaintRecorder(TControl* panel) : Panel(panel), Passed(panel->WindowProc) {
    panel->WindowProc = TControl::TWndMethod::Bind<&TPaintRecorder::Hear>(this);
  }
  ~TPaintRecorder() { Panel->WindowProc = Passed; }
  void Hear(TMessage& message) {
    if (message.Msg == WM_PAINT) {
      RECT r{};
      GetUpdateRect(static_cast<TWinControl*>(Panel)->Handle(), &r, FALSE);
      Painted.push_back(r);
    }
    Passed(message);
  }
  TControl* Panel;
  TControl::TWndMethod Passed;
  std::vector<RECT> Painted;
};

// Line steps move the page's pixels and the controls on it together and paint only the strip
// that comes into view: every control keeps the place a whole paint of that view gives it, and
// those scrolled out of view go.
TEST_F(HtmlViewTest, FormControlsKeepTheirPlacesWhileThePageScrolls) {
  std::string html = "<form>";
  for (int i = 0; i < 60; ++i) html += "<p>Line " + std::to_string(i) + " <input type=checkbox> <input size=3></p>";
  View->LoadFromFile(Page("controls.htm", html + "</form>"));
  View->SetFocus();
  Application->ProcessMessages();
  for (int key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_NEXT, VK_DOWN, VK_UP, VK_UP, VK_END, VK_UP, VK_HOME}) {
    Press(key);
    View->PaintPanel()->Update();
    const std::vector<TRect> scrolled = ControlPlaces(View);
    View->ScrollToY(View->TopY());
    View->PaintPanel()->Update();
    const std::vector<TRect> painted = ControlPlaces(View);
    EXPECT_EQ(scrolled, painted) << "after key " << key << " at " << View->TopY();
    EXPECT_GT(std::count_if(painted.begin(), painted.end(), [](const TRect& r) { return r.right > r.left; }), 10);
  }
  // A step of 16 pixels down, then up: one paint of the strip of 16 at the bottom, then at the top.
  const TRect panel = View->PaintPanel()->ClientRect();
  for (int key : {VK_DOWN, VK_UP}) {
    TPaintRecorder recorder(View->PaintPanel());
    Press(key);
    const RECT strip =
        key == VK_DOWN ? RECT{0, panel.bottom - 16, panel.right, panel.bottom} : RECT{0, 0, panel.right, 16};
    EXPECT_EQ(recorder.Painted, std::vector<RECT>{strip}) << key;
  }
}

// A page of check boxes, edits and buttons in one form, opened, scrolled and closed at two sizes,
// the second four times the first: each phase of its use does about four times as much work, and
// a line step does what it shows, about the same. Work is counted, not timed, so that a busy
// machine judges alike: the window manager's lookups of windows (the step of nearly all its work)
// and the children that realigning a parent looked at. These once grew far faster: each
// control's move realigned its parent over all its siblings, a window's visible part was found
// by looking at every sibling above it, the next window to paint was found by ordering all that
// waited, and each scroll step moved and repainted every control of the page. A count that grows
// with the square would be 16 times as large; in step with the controls, about 4 (reading to the
// end a screen at a time counts 4.8: the room above 4 is for that, not for such a fault).
TEST_F(HtmlViewTest, APageOfFormControlsCostsWhatItsSizeSays) {
  const std::string smaller = Page("controls1.htm", FormControlsPage(750));
  const std::string larger = Page("controls4.htm", FormControlsPage(3000));
  auto work = [] { return static_cast<double>(WindowLookups() + TWinControl::ChildrenRealigned()); };
  UseControlsPage(View, smaller, work);  // the first page pays for what every page shares
  const TControlsPageTimes once = UseControlsPage(View, smaller, work), twice = UseControlsPage(View, larger, work);
  struct TPhase {
    const char* Name;
    double Once, Twice, MostRatio;
  } const phases[] = {
      {"open", once.Open, twice.Open, 5.0},
      {"twenty line steps", once.LineSteps, twice.LineSteps, 1.25},
      {"to the end", once.ToTheEnd, twice.ToTheEnd, 5.5},
      {"close", once.Close, twice.Close, 5.0},
      {"all", once.Total(), twice.Total(), 5.0},
  };
  for (const TPhase& phase : phases) {
    EXPECT_GT(phase.Once, 0) << phase.Name;
    EXPECT_LT(phase.Twice / phase.Once, phase.MostRatio)
        << phase.Name << ": " << phase.Once << " steps, then " << phase.Twice;
  }
  EXPECT_EQ(View->Document()->FormControls->Count(), 0);
}

// Pages of select boxes (drop-down lists, each with a list window of its own beside the page's
// window, and list boxes) opened, painted and closed at two sizes, the second twice the first:
// the window manager looks windows up about twice as often, counted, not timed. Each window that
// went once looked through every top-level window for the windows it owned, and the drop-down
// lists of a page are many top-level windows. Their neighbours too: the same deep in nested
// blocks, one list of all the page's options, list boxes of five rows.
TEST_F(HtmlViewTest, APageOfSelectBoxesCostsWhatItsSizeSays) {
  auto lookups = [this](const std::string& file) {
    const uint64_t before = WindowLookups() + TWinControl::ChildrenRealigned();
    View->LoadFromFile(file);
    PaintWaiting(View);
    View->EmptyDocument();
    PaintWaiting(View);
    return static_cast<double>(WindowLookups() + TWinControl::ChildrenRealigned() - before);
  };
  struct TShape {
    const char* Name;
    std::string (*Make)(size_t);
  } const shapes[] = {
      {"select boxes", &SelectsPage},
      {"select boxes in 200 blocks", &SelectsInDivsPage},
      {"one list of every option", &ManyOptionsPage},
      {"list boxes", &ListBoxesPage},
  };
  for (const TShape& shape : shapes) {
    const std::string smaller = Page("selects1.htm", shape.Make(48 << 10));
    const std::string larger = Page("selects2.htm", shape.Make(96 << 10));
    lookups(smaller);  // the first page pays for what every page shares
    const double once = lookups(smaller), twice = lookups(larger);
    EXPECT_GT(once, 0) << shape.Name;
    EXPECT_LT(twice / once, 2.3) << shape.Name << ": " << once << " lookups, then " << twice;
    EXPECT_EQ(View->Document()->FormControls->Count(), 0) << shape.Name;
  }
}

// Each select box makes its windows once, and only its own: one, counted against the same page
// without it (loading a page makes windows of its own); a drop-down list makes its list's window
// when it first opens, not with the page. A style given after the window was made (a drop-down
// list's, a list box's multiple choice or border) made the window, and a drop-down list's edit,
// anew; every drop-down list of a page once made a list window that was never shown.
TEST_F(HtmlViewTest, ASelectBoxMakesItsWindowsOnce) {
  auto made = [this](const std::string& body) { return WindowsMadeByForm(body); };
  struct TCase {
    const char* Select;
    uint64_t Windows;
  } const cases[] = {
      {"<select><option>one<option>two</select>", 1},
      {"<select size=3><option>one<option>two</select>", 1},
      {"<select size=3 multiple><option>one<option>two</select>", 1},
      {"<select multiple><option>one<option>two</select>", 1},
      {"<select size=3 style=\"border: 1px solid\"><option>one<option>two</select>", 1},
  };
  for (const TCase& c : cases) {
    const uint64_t without = made("");
    EXPECT_EQ(made(c.Select) - without, c.Windows) << c.Select;
  }
}

// A text area's window is made once, with its scroll bars, wrapping and border: given after the
// window was made, the scroll bars made it again, for every text area of a page.
TEST_F(HtmlViewTest, ATextAreaMakesItsWindowOnce) {
  const char* const areas[] = {
      "<textarea rows=2 cols=8>text</textarea>",
      "<textarea wrap=off>text</textarea>",
      "<textarea wrap=hard readonly>text</textarea>",
      "<textarea style=\"border: 1px solid\">text</textarea>",
  };
  for (const char* area : areas) {
    const uint64_t without = WindowsMadeByForm("");
    EXPECT_EQ(WindowsMadeByForm(area) - without, 1u) << area;
  }
}

// Form controls measure their text for their size on one picture of the page's: each measure
// once made a picture and a device context of its own, two or more for every control of a page,
// and in the program every object passes the leak tracker. Counted as the GDI objects that sizing
// the controls of a page of 100 of a kind makes, once the page is shown.
TEST_F(HtmlViewTest, FormControlsMeasureTheirTextOnOnePictureOfThePage) {
  const char* const controls[] = {
      "<select><option>one<option>two</select>",
      "<select size=3 multiple><option>one<option>two</select>",
      "<input type=text value=x>",
      "<input type=submit value=Go>",
      "<textarea rows=2 cols=5>x</textarea>",
  };
  for (const char* control : controls) {
    std::string html = "<form><p>";
    for (int i = 0; i < 100; ++i) html += std::string(control) + " ";
    View->LoadFromFile(Page("measures.htm", html + "</p></form>"));
    PaintWaiting(View);
    ASSERT_EQ(View->Document()->Forms->Count(), 1) << control;
    auto* form = static_cast<ThtmlForm*>(View->Document()->Forms->Items(0));
    TBitmap canvas;
    canvas.SetSize(10, 10);
    const uint64_t before = gdi::ObjectsMade();
    form->SetSizes(canvas.Canvas());
    EXPECT_EQ(gdi::ObjectsMade() - before, 0u) << control;
  }
}

// What a select box keeps on the heap once its page is shown. In the program every block passes
// the leak tracker, which puts some 600 bytes in front of it: a page of 14,000 boxes paid for
// each block a box kept about 9 MB. Counted as the blocks a page of 200 boxes keeps beyond the
// same page with a word in each box's place, loaded after an empty document. A box of three
// options keeps 5 blocks: its form control and class-library control, the array of its options
// (their objects live in the list, up to four), its window and the window's state (which holds
// up to four items itself). Attributes of the box or of an option add a list and its array;
// options beyond the fourth a block each, and the window's items an array. Up to one more a box
// goes to the lists of the page that grow with it. A box kept 19-21 blocks when each window,
// font, option, option list and item list was a block of its own.
TEST_F(HtmlViewTest, ASelectBoxKeepsAFewHeapBlocks) {
  auto kept = [this](const std::string& each) {
    std::string html = "<form><p>";
    for (int i = 0; i < 200; ++i) html += each + " ";
    const std::string file = Page("blocks.htm", html + "</p></form>");
    View->EmptyDocument();
    PaintWaiting(View);
    TAllocationCount count;
    View->LoadFromFile(file);
    PaintWaiting(View);
    return static_cast<double>(count.Kept());
  };
  struct TCase {
    const char* Select;
    double Blocks;
  } const cases[] = {
      {"<select><option>one<option>two<option>three</select>", 5},
      {"<select size=3 multiple><option>one<option>two<option>three</select>", 7},
      {"<select><option>one<option selected>two<option>three</select>", 7},
      {"<select><option>1<option>2<option>3<option>4<option>5<option>6</select>", 8},
  };
  kept("word");  // the first page pays for what every page shares
  for (const TCase& c : cases) {
    const double words = kept("word");
    const double perBox = (kept(c.Select) - words) / 200;
    EXPECT_LE(perBox, c.Blocks + 1) << c.Select << ": " << words << " blocks for the words alone";
  }
}

// A page's select boxes wait beyond the page's panel while it is read and laid out: none of them
// waits for a paint then (each was once painted there for nothing, where it showed nothing), and
// the first paint places those in view and paints them there.
TEST_F(HtmlViewTest, SelectBoxesOutOfViewWaitForNoPaint) {
  View->LoadFromFile(Page("selects.htm", SelectsPage(16 << 10)));
  auto count = [this](bool inView) {
    const TRect panel = View->PaintPanel()->ClientRect();
    int32_t waiting = 0, shown = 0;
    for (int32_t i = 0; i < View->Document()->FormControls->Count(); ++i) {
      TWinControl* box = static_cast<TFormControlObj*>(View->Document()->FormControls->Items(i))->WindowControl();
      const TRect r = box->BoundsRect();
      if ((r.left < panel.right && r.right > 0 && r.top < panel.bottom && r.bottom > 0) != inView) continue;
      ++shown;
      if (GetUpdateRect(box->Handle(), nullptr, FALSE)) ++waiting;
    }
    return std::pair{shown, waiting};
  };
  const auto [parked, parkedWaiting] = count(false);
  EXPECT_GT(parked, 200);
  EXPECT_EQ(parkedWaiting, 0);
  PaintWaiting(View);
  const auto [inView, inViewWaiting] = count(true);
  EXPECT_GT(inView, 4);
  EXPECT_EQ(inViewWaiting, 0);
  EXPECT_EQ(count(false).second, 0);
  View->EmptyDocument();
}

// A drop-down list whose list window is not made yet still answers the keys, the program and the
// reset from the items it keeps; its list opens by the mouse and by the keyboard, made once, shows
// those items with the choice highlighted, and a click in it chooses.
TEST_F(HtmlViewTest, ADropDownListOpensItsListWhenFirstAskedAndChoosesFromIt) {
  View->LoadFromFile(Page("select.htm",
                          "<form><p><select name=s><option>one<option selected>two<option>three<option>four</select>"
                          "<input type=reset></p></form>"));
  Application->ProcessMessages();
  HWND combo = static_cast<TFormControlObj*>(View->Document()->FormControls->Items(0))->WindowControl()->Handle();
  auto chosen = [combo] {
    std::string text(32, '\0');
    text.resize(static_cast<size_t>(GetWindowText(combo, text.data(), static_cast<int>(text.size()))));
    return std::to_string(SendMessage(combo, CB_GETCURSEL, 0, 0)) + " " + text;
  };
  EXPECT_EQ(chosen(), "1 two");
  const uint64_t before = WindowsMade();
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(chosen(), "2 three");
  SendMessage(combo, WM_CHAR, 'f', 0);  // typing finds an item
  EXPECT_EQ(chosen(), "3 four");
  SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zero"));  // the choice stays with its item
  EXPECT_EQ(chosen(), "4 four");
  SendMessage(combo, CB_DELETESTRING, 0, 0);
  EXPECT_EQ(chosen(), "3 four");
  EXPECT_EQ(WindowsMade(), before) << "no list window before it opens";

  // Opened by a click on the field: one window, at the field's foot, highlighting the choice.
  SendMessage(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessage(combo, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(WindowsMade(), before + 1);
  RECT field{}, list{};
  GetWindowRect(combo, &field);
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  const auto height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(list.top, field.bottom);
  EXPECT_EQ(list.bottom - list.top, 4 * height + 2);  // four items and the border
  HWND shown = WindowFromPoint({list.left + 10, list.top + 1 + height / 2});
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(SendMessage(shown, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(shown, LB_GETCURSEL, 0, 0), 3);
  POINT second{list.left + 10, list.top + 1 + height + height / 2};
  ScreenToClient(combo, &second);
  SendMessage(combo, WM_MOUSEMOVE, 0, MAKELPARAM(second.x, second.y));
  SendMessage(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
  SendMessage(combo, WM_LBUTTONUP, 0, MAKELPARAM(second.x, second.y));
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(chosen(), "1 two");

  // Opened again by the keyboard: the same window; Esc keeps the choice, Enter takes the highlight.
  SendMessage(combo, WM_KEYDOWN, VK_F4, 0);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(WindowsMade(), before + 1);
  SendMessage(combo, WM_CHAR, 't', 0);  // the open list's highlight moves, not the choice
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  SendMessage(combo, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(chosen(), "1 two");
  SendMessage(combo, WM_KEYDOWN, VK_F4, 0);
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(combo, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(chosen(), "2 three");
  auto* select = static_cast<TFormControlObj*>(View->Document()->FormControls->Items(0));
  std::string pair;
  ASSERT_TRUE(select->GetSubmitPair(0, pair));
  EXPECT_EQ(pair, "s=three");
  select->MyForm->ResetAll();  // back to the option marked selected
  EXPECT_EQ(chosen(), "1 two");
  View->EmptyDocument();
}

// A select box is as wide as its widest option wherever that stands among the others: the
// options are measured together when the box is sized, the ones after the widest too.
TEST_F(HtmlViewTest, ASelectBoxIsAsWideAsItsWidestOption) {
  auto width = [this](const std::string& select) {
    View->LoadFromFile(Page("select.htm", "<form><p>" + select + "</p></form>"));
    Application->ProcessMessages();
    const int32_t w = static_cast<TFormControlObj*>(View->Document()->FormControls->Items(0))->WindowControl()->Width();
    View->EmptyDocument();
    return w;
  };
  for (const char* open : {"<select>", "<select size=3>", "<select size=3 multiple>"}) {
    const std::string start = open;
    const int32_t alone = width(start + "<option>a much wider option</select>");
    const int32_t narrow = width(start + "<option>i</select>");
    EXPECT_GT(alone, narrow) << open;
    for (const char* options :
         {"<option>a much wider option<option>i<option>ii", "<option>i<option>a much wider option<option>ii",
          "<option>i<option>ii<option>a much wider option"})
      EXPECT_EQ(width(start + options + "</select>"), alone) << open << options;
  }
}
