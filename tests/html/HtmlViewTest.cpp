// The plain HTML viewer: the text it takes from pages, loading files with and without a named
// position, the failures it reports, and printing the text to the PDF printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "html/HtmlParser.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/user/StdControls.h"
#include "tests/PdfProbe.h"
#include "tests/UnopenableFile.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    HtmlParserInitialization();
    Folder = CreateTempDir("html-view-test-");
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 400, 300);
    View = new THtmlPageView(Form);
    View->SetParent(Form);
    View->SetAlign(alClient);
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
  std::string LongPage(int count) {
    std::string html = "<html><body>";
    for (int i = 0; i < count; ++i)
      html += (i % 10 == 0 ? "<h2><a name=\"Part" + std::to_string(i) + "\">Part " + std::to_string(i) + "</a></h2>"
                           : "<p>Paragraph " + std::to_string(i) + "</p>");
    return Page("long.htm", html + "</body></html>");
  }

  std::string Folder;
  TForm* Form = nullptr;
  THtmlPageView* View = nullptr;
};

}  // namespace

TEST(PlainPageTest, TheTextOfAPageIsItsParagraphsWithTagsDroppedAndReferencesDecoded) {
  HtmlParserInitialization();
  struct Case {
    const char* Html;
    std::vector<std::string> Paragraphs;
  };
  const Case cases[] = {
      {"<p>a &amp; b</p><p>c &lt;d&gt;</p>", {"a & b", "c <d>"}},
      {"<html><head><title>Title</title><style>p { color: red }</style>"
       "<script>if (a < b) x();</script></head><body><h1>Head</h1>text</body></html>",
       {"Head", "text"}},
      {"&lambda; = 40&#160;px, &#x3C6;", {"\xCE\xBB = 40\xC2\xA0px, \xCF\x86"}},
      {"one<br>two<ul><li>x<li>y</ul>after", {"one", "two", "x", "y", "after"}},
      {"  a \r\n\r\n  <b>b</b>  <!-- c --> ", {"a b"}},
      {"<table><tr><td>a<td>b</tr><tr><td>c</table>", {"a b", "c"}},
      {"\xEF\xBB\xBF<p>\xC3\xA6\xC3\xB8</p>", {"\xC3\xA6\xC3\xB8"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainPageOf(c.Html).Paragraphs, c.Paragraphs) << c.Html;
  HtmlParserFinalization();
}

TEST(PlainPageTest, AnchorsNameTheParagraphTheyStandAt) {
  HtmlParserInitialization();
  const TPlainPage page = PlainPageOf("<p>x</p><h2><a name=\"sec\">S</a></h2><p id=\"p3\">z</p>");
  const std::vector<std::pair<std::string, size_t>> anchors = {{"sec", 1}, {"p3", 2}};
  EXPECT_EQ(page.Anchors, anchors);
  HtmlParserFinalization();
}

TEST_F(HtmlViewTest, LoadingAPageShowsItsText) {
  const std::string file = Page("page.htm", "<h1>Waves</h1><p>Two &amp; two</p>");
  View->LoadFromFile(file);
  EXPECT_EQ(View->DocumentText(), "Waves\nTwo & two");
  EXPECT_EQ(View->CurrentFile(), file);
  EXPECT_EQ(View->TopLine(), 0);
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
  // A folder is no file either.
  EXPECT_THROW(View->LoadFromFile(Folder), EInOutError);
  EXPECT_EQ(View->DocumentText(), "kept");
}

TEST_F(HtmlViewTest, AFileThatCannotBeOpenedRaisesTheFileOpenErrorAndEmptiesTheView) {
  View->LoadFromFile(Page("page.htm", "<p>old</p>"));
  const std::string socketFile = Folder + "/socket.htm";
  const TUnopenableFile unopenable(socketFile);
  ASSERT_TRUE(FileExists(socketFile));
  EXPECT_THROW(View->LoadFromFile(socketFile), EFOpenError);
  EXPECT_EQ(View->DocumentText(), "");
}

TEST_F(HtmlViewTest, ANamedPositionScrollsItsParagraphToTheTop) {
  const std::string file = LongPage(100);
  struct Case {
    std::string Fragment;
    int Paragraph;  // the paragraph expected at the top
  };
  const Case cases[] = {{"#Part40", 40}, {"#part70", 70}, {"#", 0}, {"#Nowhere", 0}, {"", 0}};
  for (const Case& c : cases) {
    View->LoadFromFile(file + c.Fragment);
    // Paragraph n begins after n paragraphs and n empty-line breaks of four characters.
    int32_t start = 0;
    for (int i = 0; i < c.Paragraph; ++i)
      start += static_cast<int32_t>(((i % 10 == 0 ? "Part " : "Paragraph ") + std::to_string(i)).size()) + 4;
    const HWND text = GetWindow(View->Handle(), GW_CHILD);
    EXPECT_EQ(SendMessage(text, EM_LINEINDEX, View->TopLine(), 0), start) << c.Fragment;
  }
}

TEST_F(HtmlViewTest, PrintScaleStaysWithinAQuarterAndFour) {
  EXPECT_EQ(View->DefFontName(), "Times New Roman");
  EXPECT_EQ(View->DefPreFontName(), "Courier New");
  EXPECT_DOUBLE_EQ(View->PrintMarginLeft(), 2.0);
  EXPECT_DOUBLE_EQ(View->PrintScale(), 1.0);
  const std::pair<double, double> cases[] = {{5, 4.0}, {0.1, 0.25}, {1.5, 1.5}, {0.25, 0.25}};
  for (auto [given, kept] : cases) {
    View->SetPrintScale(given);
    EXPECT_DOUBLE_EQ(View->PrintScale(), kept) << given;
  }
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
    FinalizePrinters();
    HtmlViewTest::TearDown();
  }
  std::string Output;
};

TEST_F(HtmlPrintTest, TheTextStandsInsideTheMarginsOfTheSheet) {
  View->LoadFromFile(Page("page.htm", "<p>Interference</p>"));
  View->PrintPages(1, 99);
  ASSERT_TRUE(FileExists(Output));
  EXPECT_EQ(PdfInfo(Output, "Pages"), "1");
  // At 100 dots per inch the margins of 2 cm are 78.7 dots; the first letter's ink begins
  // there, give or take its side bearing.
  const TInk ink = InkOfPage(Output, 1, 100);
  EXPECT_GE(ink.Left, 78);
  EXPECT_LE(ink.Left, 84);
  EXPECT_GE(ink.Top, 78);
  EXPECT_LE(ink.Top, 100);
  // The single line ends well before the right margin, 21 cm - 2 cm = 748 dots.
  EXPECT_LT(ink.Right, 748);
}

TEST_F(HtmlPrintTest, OnlyThePagesAskedForArePrinted) {
  View->LoadFromFile(LongPage(300));
  View->PrintPages(1, 99);
  const int pages = std::stoi(PdfInfo(Output, "Pages"));
  EXPECT_GE(pages, 3);
  fs::remove(Output);

  View->PrintPages(2, 3);
  EXPECT_EQ(PdfInfo(Output, "Pages"), "2");
  fs::remove(Output);

  // A range beyond the text's last page prints nothing at all.
  View->PrintPages(pages + 1, 99);
  EXPECT_FALSE(FileExists(Output));
}
