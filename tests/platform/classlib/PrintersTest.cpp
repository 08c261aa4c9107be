// The printer: the PDF printer's page geometry, documents checked with the system's PDF tools,
// cancelled and failing jobs, and the rules of the printing state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "tests/PdfProbe.h"

namespace {

namespace fs = std::filesystem;

// The sheet of the first page in millimetres ("595 x 842 pts (A4)": points of 1/72 inch).
std::pair<double, double> SheetMillimetres(const std::string& pdf) {
  double w = 0, h = 0;
  std::sscanf(PdfInfo(pdf, "Page size").c_str(), "%lf x %lf", &w, &h);
  return {w * 25.4 / 72, h * 25.4 / 72};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_PAPER", "C", 1);  // A4, whatever the machine's locale
    Folder = CreateTempDir("printer-test-");
    Output = Folder + "/out.pdf";
    setenv("TARVOLIN_PRINT_FILE", Output.c_str(), 1);
    Printer.SetPrinterIndex(Printer.Printers()->IndexOf(gdi::PdfPrinterName));
  }
  void TearDown() override {
    unsetenv("TARVOLIN_PRINT_FILE");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("LC_PAPER");
    fs::remove_all(Folder);
  }

  // A black rectangle from (left, top) inches, w x h inches, on the current page.
  void Block(double left, double top, double w, double h) {
    const int dpi = GetDeviceCaps(Printer.Handle(), LOGPIXELSX);
    TCanvas* canvas = Printer.Canvas();
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(Bounds(static_cast<int>(left * dpi), static_cast<int>(top * dpi), static_cast<int>(w * dpi),
                            static_cast<int>(h * dpi)));
  }

  TPrinter Printer;
  std::string Folder, Output;
};

TEST_F(PrinterTest, PdfPrinterIsAlwaysListedLastAndChosenWithoutSystemPrinters) {
  TStrings* names = Printer.Printers();
  ASSERT_GE(names->Count(), 1);
  EXPECT_EQ(names->Strings(names->Count() - 1), gdi::PdfPrinterName);
  Printer.SetPrinterIndex(-1);
  const int32_t chosen = Printer.PrinterIndex();
  ASSERT_GE(chosen, 0);
  ASSERT_LT(chosen, names->Count());
  if (names->Count() == 1) {
    EXPECT_EQ(chosen, 0);
  }
}

// A4 is 210 x 297 mm: 2480 x 3508 dots at 300 per inch; the PDF printer prints to the edges.
TEST_F(PrinterTest, DeviceCapsDescribeTheSheetInBothOrientations) {
  struct Case {
    TPrinterOrientation orientation;
    int width, height;
  } cases[] = {{poPortrait, 2480, 3508}, {poLandscape, 3508, 2480}};
  for (const Case& c : cases) {
    Printer.SetOrientation(c.orientation);
    HDC dc = Printer.Handle();
    SCOPED_TRACE(c.orientation);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(Printer.PageWidth(), c.width);
    EXPECT_EQ(Printer.PageHeight(), c.height);
  }
}

TEST_F(PrinterTest, TwoPageDocumentBecomesATwoPagePdfWithTheBlocksWhereDrawn) {
  Printer.SetTitle("Two pages");
  Printer.BeginDoc();
  EXPECT_TRUE(Printer.Printing());
  EXPECT_EQ(Printer.PageNumber(), 1);
  Block(1, 1, 2, 1);
  Printer.NewPage();
  EXPECT_EQ(Printer.PageNumber(), 2);
  Block(3, 5, 1, 2);
  EXPECT_FALSE(fs::exists(Output));  // nothing appears before the end
  Printer.EndDoc();
  EXPECT_FALSE(Printer.Printing());
  EXPECT_FALSE(Printer.Aborted());
  EXPECT_EQ(Printer.PageNumber(), 0);

  EXPECT_EQ(PdfInfo(Output, "Pages"), "2");
  const auto [width, height] = SheetMillimetres(Output);
  EXPECT_NEAR(width, 210, 0.5);  // A4
  EXPECT_NEAR(height, 297, 0.5);
  EXPECT_EQ(PdfInfo(Output, "Title"), "Two pages");
  // At 50 dots per inch one inch is 50 pixels; the new page starts white.
  struct Case {
    int page, left, top, right, bottom;
  } cases[] = {{1, 50, 50, 149, 99}, {2, 150, 250, 199, 349}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const TInk ink = InkOfPage(Output, c.page, 50);
    EXPECT_NEAR(ink.Left, c.left, 2);
    EXPECT_NEAR(ink.Top, c.top, 2);
    EXPECT_NEAR(ink.Right, c.right, 2);
    EXPECT_NEAR(ink.Bottom, c.bottom, 2);
  }
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"out.pdf", "out.pdf-page.pgm"}));  // no leftovers
}

// A 12-point font is 12/72 inch: 50 dots at 300 per inch.
TEST_F(PrinterTest, FontsKeepTheirPointSizeAtThePrintersResolution) {
  TFont* font = Printer.Canvas()->Font();
  font->SetName("Arial");
  font->SetSize(12);
  Printer.BeginDoc();
  EXPECT_EQ(font->Size(), 12);
  EXPECT_EQ(font->Height(), -50);
  const int32_t height = Printer.Canvas()->TextHeight("Wave");
  EXPECT_GE(height, 50);
  EXPECT_LE(height, 60);
  Printer.EndDoc();
}

TEST_F(PrinterTest, TextMeasuredBeforeTheDocumentHasThePrintersResolution) {
  TFont* font = Printer.Canvas()->Font();
  font->SetName("Arial");
  font->SetSize(12);
  ASSERT_NE(Printer.Handle(), nullptr);
  EXPECT_EQ(font->Height(), -50);
  const int32_t height = Printer.Canvas()->TextHeight("Wave");
  EXPECT_GE(height, 50);
  EXPECT_LE(height, 60);
}

TEST_F(PrinterTest, LandscapeDocumentHasLandscapeSheets) {
  Printer.SetOrientation(poLandscape);
  Printer.BeginDoc();
  Block(1, 1, 1, 1);
  Printer.EndDoc();
  const auto [width, height] = SheetMillimetres(Output);
  EXPECT_NEAR(width, 297, 0.5);
  EXPECT_NEAR(height, 210, 0.5);
  const TInk ink = InkOfPage(Output, 1, 50);
  EXPECT_NEAR(ink.Left, 50, 2);
  EXPECT_NEAR(ink.Top, 50, 2);
}

TEST_F(PrinterTest, AbortedDocumentLeavesNoFileAndIsReportedAsCancelled) {
  Printer.BeginDoc();
  Block(1, 1, 1, 1);
  Printer.NewPage();
  Printer.Abort();
  EXPECT_TRUE(Printer.Aborted());
  EXPECT_FALSE(Printer.Printing());
  EXPECT_EQ(Printer.PageNumber(), 0);
  Printer.EndDoc();  // the document is over already: nothing happens
  EXPECT_TRUE(Printer.Aborted());
  EXPECT_TRUE(FilesIn(Folder).empty());
  // The next document starts afresh.
  Printer.BeginDoc();
  EXPECT_FALSE(Printer.Aborted());
  Printer.EndDoc();
  EXPECT_EQ(PdfInfo(Output, "Pages"), "1");
}

TEST_F(PrinterTest, PrinterDroppedWhilePrintingPrintsNothing) {
  {
    TPrinter printer;
    printer.SetPrinterIndex(printer.Printers()->IndexOf(gdi::PdfPrinterName));
    printer.BeginDoc();
  }
  EXPECT_TRUE(FilesIn(Folder).empty());
}

TEST_F(PrinterTest, StateRulesRaiseClearErrors) {
  auto message = [](auto&& action) {
    try {
      action();
    } catch (const EPrinter& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  // Measuring needs no document; drawing does.
  EXPECT_GT(Printer.Canvas()->TextWidth("Wave"), 0);
  EXPECT_EQ(message([&] { Printer.Canvas()->FillRect(Rect(0, 0, 10, 10)); }), "Printer is not currently printing");
  EXPECT_EQ(message([&] { Printer.NewPage(); }), "Printer is not currently printing");
  EXPECT_EQ(message([&] { Printer.EndDoc(); }), "Printer is not currently printing");
  EXPECT_EQ(message([&] { Printer.Abort(); }), "Printer is not currently printing");
  EXPECT_EQ(message([&] { Printer.SetPrinterIndex(Printer.Printers()->Count()); }), "Printer index out of range");
  Printer.BeginDoc();
  EXPECT_EQ(message([&] { Printer.BeginDoc(); }), "Printing in progress");
  EXPECT_EQ(message([&] { Printer.SetOrientation(poLandscape); }), "Printing in progress");
  EXPECT_EQ(message([&] { Printer.SetPrinterIndex(-1); }), "Printing in progress");
  EXPECT_EQ(Printer.Orientation(), poPortrait);
  Printer.EndDoc();
}

TEST_F(PrinterTest, UnwritableFolderFailsAtTheStartWithItsName) {
  const std::string missing = Folder + "/missing/out.pdf";
  setenv("TARVOLIN_PRINT_FILE", missing.c_str(), 1);
  try {
    Printer.BeginDoc();
    FAIL() << "no error";
  } catch (const EPrinter& e) {
    EXPECT_NE(e.Message().find(Folder + "/missing"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(Printer.Printing());
  EXPECT_TRUE(FilesIn(Folder).empty());
}

// Without a named file, documents go to the documents folder under their title, never over
// an earlier one.
TEST_F(PrinterTest, DocumentsFolderGetsNumberedFilesNamedAfterTheTitle) {
  unsetenv("TARVOLIN_PRINT_FILE");
  setenv("XDG_DOCUMENTS_DIR", Folder.c_str(), 1);
  Printer.SetTitle("Waves/2D");
  for (int i = 0; i < 2; ++i) {
    Printer.BeginDoc();
    Printer.EndDoc();
  }
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"Waves_2D (2).pdf", "Waves_2D.pdf"}));
}

// A file named for the printer takes the next document, replacing a file of that name, and only
// that one: the document after it goes where the printer chooses, beside it. PdfFileFor names
// the choice beforehand.
TEST_F(PrinterTest, ANamedFileTakesTheNextDocumentOnly) {
  unsetenv("TARVOLIN_PRINT_FILE");
  setenv("XDG_DOCUMENTS_DIR", Folder.c_str(), 1);
  const std::string chosen = Folder + "/chosen.pdf";
  std::ofstream(chosen) << "old";
  Printer.SetTitle("Waves");
  EXPECT_EQ(gdi::PdfFileFor("Waves"), Folder + "/Waves.pdf");
  EXPECT_EQ(gdi::PdfFileFor(""), Folder + "/Document.pdf");
  Printer.SetFileName(chosen);
  for (int i = 0; i < 2; ++i) {
    Printer.BeginDoc();
    Block(1, 1, 1, 1);
    Printer.EndDoc();
  }
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"Waves.pdf", "chosen.pdf"}));
  EXPECT_EQ(PdfInfo(chosen, "Pages"), "1");
  EXPECT_TRUE(Printer.FileName().empty());
  EXPECT_EQ(gdi::PdfFileFor("Waves"), Folder + "/Waves (2).pdf");
}

}  // namespace
