// The print jobs: units and page geometry on printers described by hand, where a bitmap lands
// on the page in each stretch mode, the margin check, multi-page tiling, and the page loop on
// the PDF printer (progress, abort, failure).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PJForm.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "tests/PdfProbe.h"

namespace {

namespace fs = std::filesystem;

// A bitmap print job on a printer described by the test.
class TTestPrintJob : public TCustomBitmapPrintJob {
 public:
  explicit TTestPrintJob(const TPrinterFacts& facts) : TCustomBitmapPrintJob(nullptr), Facts(facts) {
    UpdatePageSize();
  }
  TPrinterFacts Facts;

 protected:
  TPrinterFacts PrinterFacts() override { return Facts; }
};

// A sheet of 4800 x 6600 pixels at 600 dots per inch (8 x 11 inches), printable all over
// unless offsets are given.
TPrinterFacts Sheet600(int32_t offsetX = 0, int32_t offsetY = 0) {
  TPrinterFacts f;
  f.Available = true;
  f.DpiX = f.DpiY = 600;
  f.PhysicalWidth = 4800;
  f.PhysicalHeight = 6600;
  f.OffsetX = offsetX;
  f.OffsetY = offsetY;
  f.PrintableWidth = 4800 - 2 * offsetX;
  f.PrintableHeight = 6600 - 2 * offsetY;
  return f;
}

TPrinterFacts Sheet300() {
  TPrinterFacts f = Sheet600();
  f.DpiX = f.DpiY = 300;
  return f;
}

void SetMargins(TCustomPrintJob& job, double left, double top, double right, double bottom) {
  TMargins m;
  m.Left = left, m.Top = top, m.Right = right, m.Bottom = bottom;
  job.SetMargins(&m);
}

void ExpectRect(const TRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(PrintJobUnits, ConversionsGoThroughMillimetresAndRoundForTheirTarget) {
  struct Case {
    TPrinterFacts facts;
    TUnits from, to;
    double pageSize, value, expected;
  } cases[] = {
      {Sheet600(), unMillimeters, unPixels, 0, 10, 236},              // 236.22
      {Sheet300(), unMillimeters, unPixels, 0, 10, 118},              // 118.11
      {Sheet300(), unInches, unMillimeters, 0, 1, 25.4},              //
      {Sheet300(), unPixels, unMillimeters, 0, 100, 8.47},            // 8.4666
      {Sheet300(), unPixels, unInches, 0, 100, 0.333},                // 0.3333
      {Sheet300(), unPercents, unPixels, 3000, 10, 300},              // a tenth of 3000 pixels
      {Sheet300(), unPixels, unPercents, 3000, 150, 5},               //
      {Sheet600(), unInches, unPixels, 0, 1.5, 900},                  //
      {Sheet600(), unMillimeters, unMillimeters, 0, 10.123, 10.123},  // no conversion, no rounding
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " from " << c.from << " to " << c.to);
    TTestPrintJob job(c.facts);
    EXPECT_DOUBLE_EQ(job.ConvertUnits(c.from, c.to, c.pageSize, false, c.value), c.expected);
  }
}

TEST(PrintJobGeometry, MarginsHeaderAndFooterCutThePageIntoItsAreas) {
  TTestPrintJob job(Sheet600(100, 50));
  // In pmDefault the printer's sheet comes back whatever is set.
  job.SetPageWidth(1234);
  EXPECT_DOUBLE_EQ(job.PageWidth(), 4800);
  EXPECT_DOUBLE_EQ(job.PageHeight(), 6600);
  job.SetPageCount(0);
  EXPECT_EQ(job.PageCount(), 1);

  job.SetMarginsUnits(unMillimeters);
  SetMargins(job, 10, 10, 10, 10);  // 236 pixels each
  job.CurrentTarget = dtPreview;
  ExpectRect(job.GetMarginsRect(), 0, 0, 4800, 6600);  // margins not in force yet
  job.SetOptions(JobBit(joMargins) | JobBit(joHeader) | JobBit(joFooter));
  job.SetHeaderUnits(unPercents);
  job.SetHeader(10);  // of the margins rectangle's 6128 pixels: 612.8
  job.SetFooterUnits(unMillimeters);
  job.SetFooter(5);  // 118.11

  // On the printer the coordinates start at the printable area, 100 and 50 pixels in.
  job.CurrentTarget = dtPrint;
  ExpectRect(job.GetMarginsRect(), 136, 186, 4464, 6314);
  ExpectRect(job.GetHeaderRect(), 136, 186, 4464, 186 + 613);
  ExpectRect(job.GetFooterRect(), 136, 6314 - 118, 4464, 6314);
  ExpectRect(job.GetBodyRect(), 136, 186 + 613, 4464, 6314 - 118);
  // Anywhere else the page's own coordinates.
  job.CurrentTarget = dtPreview;
  ExpectRect(job.GetMarginsRect(), 236, 236, 4564, 6364);
  ExpectRect(job.GetPrintableRect(), 0, 0, 4600, 6500);

  job.SetOptions(JobBit(joMargins));
  ExpectRect(job.GetHeaderRect(), 0, 0, 0, 0);
  ExpectRect(job.GetBodyRect(), 236, 236, 4564, 6364);
}

TEST(PrintJobGeometry, WithoutAPrinterThePageIs2000By3000) {
  TTestPrintJob job(TPrinterFacts{});
  job.SetPageMode(pmCustom);
  job.SetPageWidth(500);
  EXPECT_FALSE(job.PrinterAvailable());
  ExpectRect(job.GetPageRect(), 0, 0, 2000, 3000);
  EXPECT_DOUBLE_EQ(job.PageWidth(), 2000);
  EXPECT_EQ(job.PrinterDpiX(), 300);
}

// The printer's offsets are where the printable area starts on the sheet: a margin wider than
// the offset fits, whatever target the job last drew for.
TEST(PrintJobMargins, MarginsOutsideThePrintableAreaAreFixedAskedAboutOrRefused) {
  struct Case {
    const char* name;
    TMarginsError mode;
    double left, top, right, bottom;  // millimetres
    bool raises;
    double fixedLeft, fixedTop, fixedRight, fixedBottom;
  } cases[] = {
      {"10 mm fit beside offsets of 6.35 mm", meAutoFix, 10, 10, 10, 10, false, 10, 10, 10, 10},
      {"5 mm are fixed to the offsets", meAutoFix, 5, 10, 5, 3, false, 6.35, 10, 6.35, 6.35},
      {"refused", meException, 5, 10, 10, 10, true, 10, 10, 10, 10},
      {"left alone", meNone, 5, 10, 10, 10, false, 5, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestPrintJob job(Sheet600(150, 150));  // 6.35 mm all round
    job.SetOptions(JobBit(joMargins));
    job.SetMarginsUnits(unMillimeters);
    SetMargins(job, 10, 10, 10, 10);
    job.SetMarginsError(c.mode);
    job.CurrentTarget = dtPrint;
    TMargins m;
    m.Left = c.left, m.Top = c.top, m.Right = c.right, m.Bottom = c.bottom;
    if (c.raises) {
      try {
        job.SetMargins(&m);
        ADD_FAILURE() << "no exception";
      } catch (const EPrintJobException& e) {
        EXPECT_EQ(e.Message(), "One or more margins are set outside the printable area of the page.");
      }
    } else {
      job.SetMargins(&m);
    }
    EXPECT_DOUBLE_EQ(job.Margins()->Left, c.fixedLeft);
    EXPECT_DOUBLE_EQ(job.Margins()->Top, c.fixedTop);
    EXPECT_DOUBLE_EQ(job.Margins()->Right, c.fixedRight);
    EXPECT_DOUBLE_EQ(job.Margins()->Bottom, c.fixedBottom);
  }
}

TBitmap* NewBitmap(int32_t w, int32_t h) {
  auto* b = new TBitmap;
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  return b;
}

// Bitmaps of the screen (96 dots per inch) placed in a body of 4000 x 6000 pixels of a
// 600-dot printer that starts at (100, 200).
TEST(BitmapPrintJob, EachStretchModeAndAlignmentPlacesTheBitmapWhereWorkedOut) {
  struct Case {
    const char* name;
    TStretchMode mode;
    int32_t scale, w, h;
    TAlignHorizontal ah;
    TAlignVertical av;
    TRect expected;
  } cases[] = {
      // 800 x 600 is 4000 wide at the body's width, so 3000 high.
      {"fit to the width", smFit, 100, 800, 600, ahCenter, avTop, {100, 200, 4100, 3200}},
      // 600 x 1200 would be 8000 high: 6000 high and 3000 wide, centred.
      {"fit to the height", smFit, 100, 600, 1200, ahCenter, avTop, {600, 200, 3600, 6200}},
      {"original size, bottom right", smOriginalSize, 100, 800, 600, ahRight, avBottom, {3300, 5600, 4100, 6200}},
      // 96 to 600 dots per inch: 6.25 times the pixels, the same size on paper.
      {"1:1", sm1x1, 100, 800, 600, ahLeft, avTop, {100, 200, 5100, 3950}},
      {"50 %, centred", sm50, 100, 800, 600, ahCenter, avCenter, {850, 2262, 3350, 4137}},
      {"75 %, bottom left", sm75, 100, 800, 600, ahLeft, avBottom, {100, 3388, 3850, 6200}},
      {"200 %, top right", sm200, 100, 80, 60, ahRight, avTop, {4100 - 1000, 200, 4100, 950}},
      {"custom 40 %, top right", smCustom, 40, 800, 600, ahRight, avTop, {2100, 200, 4100, 1700}},
      {"stretched over the body", smStretch, 100, 800, 600, ahRight, avBottom, {100, 200, 4100, 6200}},
      {"fit to width keeps 1:1 on one page", smFitToWidth, 100, 800, 600, ahCenter, avCenter, {-400, 1325, 4600, 5075}},
  };
  TTestPrintJob job(Sheet600());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.SetStretchMode(c.mode);
    job.SetScale(c.scale);
    std::unique_ptr<TBitmap> bitmap(NewBitmap(c.w, c.h));
    const TRect r = job.BitmapPlacement(Rect(100, 200, 4100, 6200), c.av, c.ah, c.mode, bitmap.get());
    ExpectRect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
  }
}

TEST(BitmapPrintJob, FixedScalesSetScaleAndOnlyCustomTakesOne) {
  TTestPrintJob job(Sheet600());
  struct Step {
    TStretchMode mode;
    int32_t scaleSet, scaleAfter;
  } steps[] = {
      {sm75, 75, 75},    {sm75, 30, 75},  // not custom: the 30 is ignored
      {sm175, 175, 175}, {smFit, 10, 175}, {smCustom, 30, 30}, {smCustom, 0, 1}, {smCustom, -5, 1}, {sm1x1, 1, 100},
  };
  for (const Step& s : steps) {
    job.SetStretchMode(s.mode);
    if (s.mode != sm1x1) job.SetScale(s.scaleSet);
    EXPECT_EQ(job.Scale(), s.scaleAfter) << s.mode << " " << s.scaleSet;
  }
}

TColor ColorAt(TBitmap* b, int32_t x, int32_t y) { return b->Canvas()->Pixels(x, y); }

// A 500 x 300 bitmap, red left of x = 300 and blue right of it, tiled 1:1 over pages of 300 x
// 400 pixels: two pages across, one down; the second shows columns 300 .. 499 and then white.
TEST(BitmapPrintJob, MultiPageTilesTheBitmapOverThePages) {
  TPrinterFacts facts = Sheet300();
  facts.PhysicalWidth = facts.PrintableWidth = 300;
  facts.PhysicalHeight = facts.PrintableHeight = 400;
  TTestPrintJob job(facts);
  TBitmap* picture = job.Bitmap();
  picture->SetPixelFormat(pf24bit);
  picture->SetSize(500, 300);
  TCanvas* c = picture->Canvas();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 300, 300));
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(300, 0, 500, 300));

  struct Count {
    TStretchMode mode;
    int32_t pages;
  } counts[] = {{sm200, 8}, {smFitToHeight, 2}, {smFitToWidth, 1}, {smFit, 1}, {sm1x1, 2}};
  job.SetMultiPage(true);
  for (const Count& k : counts) {
    job.SetStretchMode(k.mode);
    EXPECT_EQ(job.PageCount(), k.pages) << k.mode;
  }
  ASSERT_EQ(job.PagesAcross(), 2);
  ASSERT_EQ(job.PagesDown(), 1);

  std::unique_ptr<TBitmap> page(NewBitmap(300, 400));
  struct Probe {
    int32_t page, x, y;
    TColor color;
  } probes[] = {{1, 5, 5, clRed},  {1, 295, 295, clRed},  {1, 150, 350, clWhite},  // below the bitmap
                {2, 5, 5, clBlue}, {2, 195, 295, clBlue}, {2, 205, 5, clWhite}};   // beyond its right edge
  for (const Probe& p : probes) {
    job.DrawPreviewPage(page->Canvas(), p.page);
    EXPECT_EQ(ColorAt(page.get(), p.x, p.y), p.color) << "page " << p.page << " at " << p.x << "," << p.y;
  }
}

// ---- The page loop on the PDF printer

class PrintJobRun : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    setenv("LC_PAPER", "C", 1);
    Folder = CreateTempDir("printjob-test-");
    Output = Folder + "/job.pdf";
    setenv("TARVOLIN_PRINT_FILE", Output.c_str(), 1);
    Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(gdi::PdfPrinterName));
  }
  void TearDown() override {
    FinalizePrinters();
    FinalizeForms();
    unsetenv("TARVOLIN_PRINT_FILE");
    unsetenv("LC_PAPER");
    fs::remove_all(Folder);
  }
  std::string Folder, Output;
};

struct TProgress {
  std::vector<std::array<int32_t, 3>> Calls;
  std::vector<int32_t> Started;
  int32_t AbortAfter = 0;
  TCustomPrintJob* Job = nullptr;
  void Progress(TObject*, int32_t pos, int32_t min, int32_t max) { Calls.push_back({pos, min, max}); }
  void StartPage(TObject*, int32_t page) {
    Started.push_back(page);
    if (page == AbortAfter) Job->Abort();
  }
};

TEST_F(PrintJobRun, PagesThreeToFiveReportProgressOutOfThreeAndMakeThreePages) {
  TCustomBitmapPrintJob job(nullptr);
  TProgress seen;
  job.OnPrintProgress = TPSProgressEvent::Bind<&TProgress::Progress>(&seen);
  job.PrintPages(3, 5);
  const std::vector<std::array<int32_t, 3>> expected = {{1, 1, 3}, {2, 1, 3}, {3, 1, 3}};
  EXPECT_EQ(seen.Calls, expected);
  EXPECT_EQ(PdfInfo(Output, "Pages"), "3");
  EXPECT_EQ(InkOfPage(Output, 1, 30, 250).Left, -1);  // an empty bitmap prints a white page
}

TEST_F(PrintJobRun, AnAbortedOrFailingJobLeavesNoDocumentAndAFreePrinter) {
  {
    TCustomBitmapPrintJob job(nullptr);
    TProgress seen;
    seen.Job = &job;
    seen.AbortAfter = 1;
    job.OnStartPrintPage = TPageNotifyEvent::Bind<&TProgress::StartPage>(&seen);
    job.PrintPages(1, 3);
    EXPECT_EQ(seen.Started, std::vector<int32_t>{1});
    EXPECT_FALSE(job.AbortRequested);
  }
  EXPECT_FALSE(fs::exists(Output));
  EXPECT_FALSE(Printer()->Printing());
  {
    TCustomBitmapPrintJob job(nullptr);
    job.OnDraw = [](TObject*, TCanvas*, int32_t, const TRect&, TDrawArea, TDrawTarget) {
      throw EPrintJobException("the drawing failed");
    };
    job.DrawAreas = 0;  // every area goes to OnDraw
    EXPECT_THROW(job.PrintPages(1, 2), EPrintJobException);
  }
  EXPECT_FALSE(fs::exists(Output));
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_TRUE(fs::is_empty(Folder));
}

// The application's settings in form data: the A4 sheet of the PDF printer (2480 x 3508
// pixels at 300 dots per inch) replaces the stored page size, and 10 mm are 118 pixels.
TEST_F(PrintJobRun, FormDataSettingsGiveABodyTenMillimetresInside) {
  RegisterPJFormClasses();
  TComponent root(nullptr);
  TReader::ReadRootComponent(&root, R"(Root : TComponent {
    FormPrintJob1 : TFormPrintJob {
      StretchMode = smFit AlignHorizontal = ahCenter
      Margins.Left = 10 Margins.Top = 10 Margins.Right = 10 Margins.Bottom = 10
      MarginsUnits = unMillimeters HeaderUnits = unMillimeters FooterUnits = unMillimeters
      PageWidth = 4960 PageHeight = 7015 Options = [joMargins]
    }
  })");
  auto* job = dynamic_cast<TFormPrintJob*>(root.FindComponent("FormPrintJob1"));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->StretchMode(), smFit);
  EXPECT_EQ(job->AlignHorizontal(), ahCenter);
  EXPECT_EQ(job->AlignVertical(), avTop);
  EXPECT_EQ(job->MarginsError(), meAutoFix);
  EXPECT_DOUBLE_EQ(job->PageWidth(), 2480);
  EXPECT_DOUBLE_EQ(job->PageHeight(), 3508);
  EXPECT_DOUBLE_EQ(job->Margins()->Bottom, 10);
  ExpectRect(job->GetBodyRect(), 118, 118, 2362, 3390);
  // Its owner is no form: the bitmap is white and the job prints one page.
  EXPECT_EQ(job->Control(), nullptr);
  EXPECT_EQ(job->PageCount(), 1);
}

// While printer queries wait, jobs work on the substitute sheet of 2000 x 3000 pixels and never
// ask the printer; once settled, each holds what it would have learned at once: the PDF
// printer's A4 sheet of 2480 x 3508 pixels, margins of 118 pixels, one page. A job that prints
// before the settling settles first; a job freed before it is forgotten.
TEST_F(PrintJobRun, JobsMadeWhilePrinterQueriesWaitLearnWhatTheyWouldHaveWhenSettled) {
  RegisterPJFormClasses();
  const char* data = R"(Root : TComponent {
    FormPrintJob1 : TFormPrintJob {
      StretchMode = smFit AlignHorizontal = ahCenter
      Margins.Left = 10 Margins.Top = 10 Margins.Right = 10 Margins.Bottom = 10
      MarginsUnits = unMillimeters HeaderUnits = unMillimeters FooterUnits = unMillimeters
      PageWidth = 4960 PageHeight = 7015 Options = [joMargins]
    }
  })";
  TComponent eagerRoot(nullptr), deferredRoot(nullptr);
  TReader::ReadRootComponent(&eagerRoot, data);
  TCustomPrintJob::DeferPrinterQueries();
  TReader::ReadRootComponent(&deferredRoot, data);
  { TCustomBitmapPrintJob freedFirst(nullptr); }
  auto* eager = dynamic_cast<TFormPrintJob*>(eagerRoot.FindComponent("FormPrintJob1"));
  auto* deferred = dynamic_cast<TFormPrintJob*>(deferredRoot.FindComponent("FormPrintJob1"));
  ASSERT_NE(eager, nullptr);
  ASSERT_NE(deferred, nullptr);
  EXPECT_FALSE(deferred->PrinterAvailable());
  EXPECT_DOUBLE_EQ(deferred->PageWidth(), 2000);
  EXPECT_DOUBLE_EQ(deferred->PageHeight(), 3000);
  ExpectRect(deferred->GetPageRect(), 0, 0, 2000, 3000);

  TCustomPrintJob::SettlePrinterQueries();
  for (TFormPrintJob* job : {eager, deferred}) {
    SCOPED_TRACE(job == eager ? "asked at once" : "settled");
    EXPECT_TRUE(job->PrinterAvailable());
    EXPECT_DOUBLE_EQ(job->PageWidth(), 2480);
    EXPECT_DOUBLE_EQ(job->PageHeight(), 3508);
    EXPECT_DOUBLE_EQ(job->Margins()->Left, 10);
    ExpectRect(job->GetBodyRect(), 118, 118, 2362, 3390);
    EXPECT_EQ(job->PageCount(), 1);
  }

  TCustomPrintJob::DeferPrinterQueries();
  TCustomBitmapPrintJob printedFirst(nullptr);
  EXPECT_FALSE(printedFirst.PrinterAvailable());
  printedFirst.PrintPages(1, 1);
  EXPECT_TRUE(printedFirst.PrinterAvailable());
  EXPECT_DOUBLE_EQ(printedFirst.PageWidth(), 2480);
  EXPECT_EQ(PdfInfo(Output, "Pages"), "1");
}

}  // namespace
