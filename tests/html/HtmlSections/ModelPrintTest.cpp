// Printing: the printer object over the PDF printer, and how a printing copy of a page moves the
// page's end to keep blocks, lines, rows and tables whole.
#include <filesystem>

#include "html/HtmlPrint.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "tests/PdfProbe.h"
#include "tests/html/HtmlSections/ModelFixture.h"

namespace {

namespace fs = std::filesystem;

class ModelPrintTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Folder = CreateTempDir("html-print-test-");
    Output = Folder + "/out.pdf";
    setenv("TARVOLIN_PRINT_FILE", Output.c_str(), 1);
    Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(gdi::PdfPrinterName));
  }
  void TearDown() override {
    unsetenv("TARVOLIN_PRINT_FILE");
    fs::remove_all(Folder);
    ModelTest::TearDown();
  }
  static std::string MessageOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EPrinter& e) {
      return e.Message();
    }
    return "";
  }
  // A printing copy of the page laid out at 300, painted as the page from `top` of `height`.
  void PrintPage(int32_t top, int32_t height) {
    if (!Copy) {
      Copy = std::make_unique<TSectionList>(*Doc);
      Copy->Printing = true;
      int32_t max = 0, position = 0;
      Copy->Layout(&Picture->Canvas, 0, 300, height, 0, max, position);
    }
    Copy->ScrollY = top;
    Copy->Paint(&Picture->Canvas, Rect(0, 0, 300, height), 6000, 0, 0, 0, 0);
  }
  template <typename T>
  T* CopyFirst() {
    std::vector<TSectionBase*> list;
    std::function<void(TCellBasic*)> walk = [&](TCellBasic* cell) {
      for (int32_t i = 0; i < cell->Count(); ++i) {
        list.push_back(cell->Section(i));
        if (auto* block = dynamic_cast<TBlock*>(cell->Section(i))) walk(block->ContentCell);
      }
    };
    walk(Copy.get());
    for (TSectionBase* s : list)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }
  std::string Folder, Output;
};

TEST_F(ModelPrintTest, ALongTitleReachesTheJobAsItsFirst31Characters) {
  TvwPrinter printer;
  printer.Title = "A title of forty characters, every one!";
  printer.Title += "x";
  ASSERT_EQ(printer.Title.size(), 40u);
  printer.BeginDoc();
  EXPECT_EQ(printer.PageNumber, 1);
  printer.GetCanvas()->Rectangle(10, 10, 50, 50);
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber, 2);
  printer.EndDoc();
  EXPECT_EQ(printer.PageNumber, 0);
  EXPECT_EQ(PdfInfo(Output, "Title"), printer.Title.substr(0, 31));
  EXPECT_EQ(PdfInfo(Output, "Pages"), "2");
}

TEST_F(ModelPrintTest, CallsOutOfTurnRaise) {
  TvwPrinter printer;
  EXPECT_EQ(MessageOf([&] { printer.GetCanvas()->Rectangle(0, 0, 5, 5); }), "Printer is not currently printing");
  EXPECT_EQ(MessageOf([&] { printer.EndDoc(); }), "Printer is not currently printing");
  printer.BeginDoc();
  EXPECT_EQ(MessageOf([&] { printer.BeginDoc(); }), "Printing in progress");
  // Asking the page's size while printing keeps the device context.
  EXPECT_EQ(printer.PageWidth(), GetDeviceCaps(printer.DC, HORZRES));
  EXPECT_EQ(printer.State, 2);
  printer.EndDoc();
}

TEST_F(ModelPrintTest, AnAbortedJobLeavesNoFile) {
  TvwPrinter printer;
  printer.BeginDoc();
  printer.GetCanvas()->Rectangle(10, 10, 50, 50);
  printer.Abort();
  EXPECT_FALSE(printer.Printing);
  EXPECT_FALSE(printer.Aborted);
  EXPECT_EQ(printer.PageNumber, 0);
  EXPECT_FALSE(fs::exists(Output));
  // The printer can print again.
  printer.BeginDoc();
  printer.EndDoc();
  EXPECT_TRUE(fs::exists(Output));
}

TEST_F(ModelPrintTest, APrinterThatCannotBeOpenedLeavesNoContext) {
  TvwPrinter printer;
  printer.SetState(1);
  ASSERT_NE(printer.DC, nullptr);
  printer.DeviceName = "No such printer";
  EXPECT_EQ(MessageOf([&] { printer.SetState(2); }), "Printer selected is not valid");
  EXPECT_EQ(printer.State, 0);
  EXPECT_EQ(printer.DC, nullptr);
  EXPECT_EQ(MessageOf([&] { printer.SetState(1); }), "Printer selected is not valid");
  EXPECT_EQ(printer.State, 0);
}

TEST_F(ModelPrintTest, ARefusedDocumentRaisesThePrintSystemsReason) {
  setenv("TARVOLIN_PRINT_FILE", (Folder + "/missing/out.pdf").c_str(), 1);
  TvwPrinter printer;
  const std::string message = MessageOf([&] { printer.BeginDoc(); });
  EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
  EXPECT_FALSE(printer.Printing);
  EXPECT_EQ(printer.PageNumber, 0);
}

TEST_F(ModelPrintTest, CurrentPrinterIsMadeOnceAndCanBeSwapped) {
  TvwPrinter* current = CurrentVwPrinter();
  EXPECT_EQ(CurrentVwPrinter(), current);
  TvwPrinter mine;
  EXPECT_EQ(SetCurrentVwPrinter(&mine), current);
  EXPECT_EQ(CurrentVwPrinter(), &mine);
  EXPECT_EQ(SetCurrentVwPrinter(current), &mine);
}

// Three paragraphs of one line each (18 pixels, 14 between): a page 40 high ends at the top of
// the second paragraph's line, which does not fit.
TEST_F(ModelPrintTest, APageEndsAboveTheFirstLineThatDoesNotFit) {
  Load("<p>a</p><p>b</p><p>c</p>");
  Layout(300);
  PrintPage(0, 40);
  EXPECT_EQ(Copy->PageBottom, CopyFirst<TSection>()->LayoutY + LineHeight() + 14);
}

TEST_F(ModelPrintTest, PageBreaksBeforeBlocksAndAtPageElements) {
  Load("<p>a</p><p style='page-break-before:always'>b</p><p>c</p>");
  Layout(300);
  PrintPage(0, 300);
  auto blocks = std::vector<TBlock*>();
  for (int32_t i = 0; i < Copy->Count(); ++i)
    if (auto* body = dynamic_cast<TBodyBlock*>(Copy->Section(i)))
      for (int32_t k = 0; k < body->ContentCell->Count(); ++k)
        blocks.push_back(dynamic_cast<TBlock*>(body->ContentCell->Section(k)));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(Copy->PageBottom, blocks[1]->LayoutY + blocks[1]->Box(Prop::MarginTop));
  Copy.reset();
  Load("<p>a</p><page><p>b</p>");
  Layout(300);
  PrintPage(0, 300);
  TPage* page = CopyFirst<TPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Copy->PageBottom, page->LayoutY);
}

// A table with a head row crosses the page end: the next page starts with the head rows
// (state 1), then the body goes on (state 2). With a foot row the foot rows come first, at the
// bottom of the page (state 5).
TEST_F(ModelPrintTest, ATableAcrossAPageEndRepeatsItsHeadAndFootRows) {
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "<tr><td>row " + std::to_string(i) + "</td></tr>";
  Load("<table><thead><tr><td>head</td></tr></thead>" + rows + "</table>");
  Layout(300, 1000);
  PrintPage(0, 200);
  ASSERT_NE(Copy->TablePart, nullptr);
  EXPECT_EQ(Copy->TablePart->PartType, 1);
  PrintPage(Copy->TablePart->PartStart, 200);
  EXPECT_EQ(Copy->TablePart->PartType, 2);
  Copy.reset();
  Load("<table><tfoot><tr><td>foot</td></tr></tfoot>" + rows + "</table>");
  Layout(300, 1000);
  PrintPage(0, 200);
  ASSERT_NE(Copy->TablePart, nullptr);
  EXPECT_EQ(Copy->TablePart->PartType, 5);
}

// A short row that does not fit goes to the next page whole; a row taller than 100 is cut.
TEST_F(ModelPrintTest, RowsUpToAHundredPixelsAreNotCut) {
  Load("<table cellspacing=0 cellpadding=0><tr height=60><td>a</td></tr><tr height=30><td>b</td></tr></table>");
  Layout(300, 1000);
  PrintPage(0, 80);
  ThtmlTable* table = CopyFirst<ThtmlTable>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Copy->PageBottom, table->LayoutY + 60);
  Copy.reset();
  Load("<table cellspacing=0 cellpadding=0><tr height=60><td>a</td></tr><tr height=150><td>b</td></tr></table>");
  Layout(300, 1000);
  PrintPage(0, 80);
  EXPECT_EQ(Copy->PageBottom, 80);
}

}  // namespace
