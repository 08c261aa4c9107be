// The HTML viewer over the real parser and document model: loading pages with and without a
// named position, the failures it reports, its property limits, scroll bars and scrolling by
// keys and wheel, links followed by clicks, history, painting, and printing to the PDF printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "html/HtmlParser.h"
#include "html/HtmlPrint.h"
#include "html/HtmlStyles.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/Unicode.h"
#include "platform/user/UserInput.h"
#include "tests/PdfProbe.h"
#include "tests/UnopenableFile.h"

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
  const Case cases[] = {{"0; url=x.htm", 1, "x.htm"}, {"5;URL=Next.htm", 5, "Next.htm"}, {"7", 7, ""}, {"soon", -1, ""}};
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
// around it. A 7000-pixel-wide picture is held to 6000.
TEST_F(HtmlViewTest, ScrollBarsFollowTheDocumentsSize) {
  View->LoadFromFile(Page("wide.htm", "<img width=7000 height=20 src=none.png>"));
  EXPECT_EQ(View->DocWidth(), 6000);
  EXPECT_TRUE(View->HScrollBar()->Visible());
  EXPECT_EQ(View->HScrollBar()->Max(), 6000);
  View->LoadFromFile(LongPage(100));
  EXPECT_TRUE(View->VScrollBar()->Visible());
  EXPECT_FALSE(View->HScrollBar()->Visible());
  EXPECT_EQ(View->PaintPanel()->Width(), View->Width() - 2 - View->VScrollBar()->Width());
  View->SetScrollBars(ssNone);
  EXPECT_FALSE(View->VScrollBar()->Visible());
  EXPECT_FALSE(View->HScrollBar()->Visible());
  EXPECT_EQ(View->PaintPanel()->Width(), View->Width() - 2);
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
  const Case cases[] = {{VK_DOWN, 16, 0}, {VK_DOWN, 32, 0}, {VK_UP, 16, 0}, {VK_RIGHT, 16, 15},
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
    const TTilePlacement t = BackgroundTilePlacement({c.X, c.Y}, Rect(0, 0, 100, 50), c.XOffset, c.YOffset, 100, 50,
                                                     30, 20);
    EXPECT_EQ(std::vector<int32_t>({t.X, t.Y, t.XEnd, t.YEnd}),
              std::vector<int32_t>({c.Expected.X, c.Expected.Y, c.Expected.XEnd, c.Expected.YEnd}));
  }
  // A picture without width or height is never tiled.
  const TTilePlacement none = BackgroundTilePlacement({rec(3, 0, true), rec(0, 0, true)}, Rect(0, 0, 100, 50), 0, 0,
                                                      100, 50, 0, 20);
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
    View->LoadFromFile(Page(fixed ? "fixed.htm" : "tiled.htm",
                            std::string("<body background=\"tile.bmp\" ") + (fixed ? "bgproperties=fixed " : "") +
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
  POINT a = from, b = to;
  ClientToScreen(View->PaintPanel()->Handle(), &a);
  ClientToScreen(View->PaintPanel()->Handle(), &b);
  DeliverMouseInput(a, TMouseInput::Move);
  DeliverMouseInput(a, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(b, TMouseInput::Move);
  DeliverMouseInput(b, TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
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
  View->LoadFromFile(Page("right.htm", "<p>hello, <a href=\"next.htm\" target=side>link</a> "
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
    View->LoadFromFile(Page("stripe" + std::to_string(c.W) + ".htm",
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
      {SB_LINEDOWN, 0, 116},     {SB_LINEUP, 0, 84},        {SB_PAGEDOWN, 0, 100 + panel - 16},
      {SB_PAGEUP, 0, 0},         {SB_TOP, 0, 0},            {SB_BOTTOM, 0, last},
      {0x80 | SB_LINEDOWN, 0, 116}, {SB_THUMBTRACK, 1234, 1234}, {SB_THUMBTRACK, 5000, last},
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

// A top position deep inside a tall block (70000 pixels below its top, past 16 bits) survives a
// relayout that moves the block down: the paragraph above it wraps onto more lines when the view
// narrows. A position naming a section past the list moves nothing.
TEST_F(HtmlViewTest, ATopPositionDeepInsideASectionSurvivesARelayout) {
  View->LoadFromFile(Page("deep.htm", "<body style=\"margin:0\"><p style=\"margin:0\">" + Words(60) + "</p><div id=\"deep\" style=\"height:100000px\">"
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

class HtmlPrintTest : public HtmlViewTest {
 protected:
  void SetUp() override {
    HtmlViewTest::SetUp();
    setenv("LC_PAPER", "C", 1);  // A4, whatever the machine's locale
    Output = Folder + "/out.pdf";
    setenv("TARVOLIN_PRINT_FILE", Output.c_str(), 1);
    Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(gdi::PdfPrinterName));
  }
  void TearDown() override {
    unsetenv("TARVOLIN_PRINT_FILE");
    unsetenv("LC_PAPER");
    HtmlPrintFinalization();
    FinalizePrinters();
    HtmlViewTest::TearDown();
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
  const std::string block = Page("block.htm", "<body style=\"margin:0\"><div style=\"background:#000000;height:20px\">"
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
  TBitmap black;
  black.SetPixelFormat(pf24bit);
  black.SetSize(10, 10);
  black.Canvas()->Brush()->SetColor(clBlack);
  black.Canvas()->FillRect(Rect(0, 0, 10, 10));
  black.SaveToFile(Folder + "/black.bmp");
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
