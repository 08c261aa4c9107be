// Pages with half-transparent PNG pictures in the viewer, as a user opens them: pictures in the
// text, block and cell backgrounds and the page's own background blend with the colour under
// them, on the screen and on paper (the PDF printer's output read back). Half red (255, 0, 0,
// alpha 128) over blue gives S * a + D * (1 - a) = (128, 0, 127); over white (255, 127, 127).
// Without the library the control's own codec reads the picture, which keeps no alpha.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "html/GdiPlusBinding.h"
#include "html/HtmlParser.h"
#include "html/HtmlPrint.h"
#include "html/HtmlStyles.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "tests/PdfProbe.h"
#include "tests/PngBytes.h"
#include "tests/html/PdfPrintTarget.h"

namespace {

namespace fs = std::filesystem;

constexpr COLORREF HalfRedOverBlue = RGB(128, 0, 127), HalfRedOverWhite = RGB(255, 127, 127), Blue = RGB(0, 0, 255);

class GdiPlusViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    HtmlStylesInitialization();
    HtmlParserInitialization();
    HtmlSharedInitialization();
    Folder = CreateTempDir("gdiplus-view-test-");
    // An 8 x 8 picture, every pixel half red.
    const std::vector<uint8_t> png = RgbaPng(8, 8, std::vector<uint32_t>(64, 0x80FF0000));
    std::ofstream(Folder + "/half.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  void TearDown() override {
    FinalizeForms();
    HtmlParserFinalization();
    SetLibraryMissing("GdiPlus.dll", false);
    fs::remove_all(Folder);
  }
  // A viewer on a shown form, showing the page.
  void Show(const std::string& html) {
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 400, 300);
    View = new THtmlPageView(Form);
    View->SetParent(Form);
    View->SetAlign(alClient);
    Form->Show();
    Application->ProcessMessages();
    const std::string file = Folder + "/page.htm";
    std::ofstream(file) << html;
    View->LoadFromFile(file);
    View->PaintPanel()->Update();
  }
  COLORREF PanelPixel(int x, int y) {
    HDC dc = GetDC(View->PaintPanel()->Handle());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(View->PaintPanel()->Handle(), dc);
    return c;
  }
  std::string Folder;
  TForm* Form = nullptr;
  THtmlPageView* View = nullptr;
};

// The pictures' places, margins 0: an IMG at (0, 0); an 8 x 8 tile centred without repeat in a
// 40 x 20 block, so at (16, 6); a cell's background tiled from its padding box's corner; the
// page's own background tiled over all of it.
TEST_F(GdiPlusViewTest, HalfTransparentPicturesBlendWithThePageOnTheScreen) {
  struct Case {
    const char* Name;
    const char* Html;
    POINT Blended, Untouched;
  } const cases[] = {
      {"picture in the text",
       "<body bgcolor=\"#0000FF\" style=\"margin:0\"><img src=\"half.png\"></body>",
       {3, 3},
       {12, 3}},
      {"block background, centred once",
       "<body bgcolor=white style=\"margin:0\"><div style=\"background:#0000FF url(half.png) no-repeat center "
       "center;width:40px;height:20px\"></div></body>",
       {20, 10},
       {3, 3}},
      {"cell background",
       "<body bgcolor=white style=\"margin:0\"><table cellspacing=0 cellpadding=0><tr><td "
       "style=\"background:#0000FF url(half.png)\" width=40 height=20></td></tr></table></body>",
       {20, 10},
       {60, 10}},
      {"page background",
       "<body bgcolor=\"#0000FF\" background=\"half.png\" style=\"margin:0\"></body>",
       {300, 150},
       {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Html);
    EXPECT_TRUE(GdiPlusActive);
    EXPECT_EQ(PanelPixel(c.Blended.x, c.Blended.y), HalfRedOverBlue);
    if (c.Untouched.x >= 0) {
      EXPECT_NE(PanelPixel(c.Untouched.x, c.Untouched.y), HalfRedOverBlue);
    }
    delete Form;
  }
}

// Where the system has no GDI+ the picture goes through the control's own codec, as before.
TEST_F(GdiPlusViewTest, WithoutTheLibraryThePictureIsTheOwnCodecs) {
  SetLibraryMissing("GdiPlus.dll", true);
  Show("<body bgcolor=\"#0000FF\" style=\"margin:0\"><img src=\"half.png\"></body>");
  EXPECT_FALSE(GdiPlusActive);
  EXPECT_EQ(PanelPixel(3, 3), RGB(255, 0, 0));
}

// The first page rendered in colour at 100 dots per inch: 0x00BBGGRR of each dot.
struct TRendered {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  COLORREF At(int x, int y) const {
    const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
  // The bounds (left, top, right, bottom, inclusive) of the dots within 6 of a colour in each part.
  // Blends differ by at least 127 in some part from the white and blue around them.
  std::vector<int> Bounds(COLORREF color) const {
    std::vector<int> b{-1, -1, -1, -1};
    auto near = [](int a, int c) { return std::abs(a - c) <= 6; };
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const COLORREF c = At(x, y);
        if (!near(GetRValue(c), GetRValue(color)) || !near(GetGValue(c), GetGValue(color)) ||
            !near(GetBValue(c), GetBValue(color)))
          continue;
        if (b[0] < 0 || x < b[0]) b[0] = x;
        if (b[1] < 0) b[1] = y;
        b[2] = std::max(b[2], x);
        b[3] = y;
      }
    return b;
  }
};

TRendered RenderFirstPage(const std::string& pdf) {
  TPdfPage rendered = RenderPdfPage(pdf, 1, 100, true);
  return TRendered{rendered.Width, rendered.Height, std::move(rendered.Pixels)};
}

class GdiPlusPrintTest : public GdiPlusViewTest {
 protected:
  void SetUp() override {
    GdiPlusViewTest::SetUp();
    Pdf.emplace(Folder);
    Output = Pdf->Output;
  }
  void TearDown() override {
    Pdf.reset();
    GdiPlusViewTest::TearDown();
  }
  std::optional<TPdfPrintTarget> Pdf;
  std::string Output;
};

// On paper at 100 dots per inch the body starts 2 cm (79 dots) from the sheet's left and top, and
// a picture one screen inch wide is 100 dots wide. Over the paper a picture in the text lies over
// white; over the printed page background or, positioned, over a printed block it blends with
// their blue, drawn through the print scales (at 1 it would be 3 inches: the printer's page unit
// is a hundredth of an inch, 3 of its dots); a block's background tiles blend with its colour,
// and without a colour lie over the paper.
TEST_F(GdiPlusPrintTest, HalfTransparentPicturesPrintBlendedAtTheirSize) {
  const std::string inch = std::to_string(ScreenDpi());
  const std::string picture = "<img src=\"half.png\" width=" + inch + " height=" + inch + ">";
  const std::string box = "width:" + inch + "px;height:" + inch + "px";
  struct Case {
    const char* Name;
    std::string Html;
    int Options;
    COLORREF Colour;
  } const cases[] = {
      {"picture over the paper", "<body style=\"margin:0\">" + picture, 0, HalfRedOverWhite},
      {"picture over the page background", "<body bgcolor=\"#0000FF\" style=\"margin:0\">" + picture, htPrintBackground,
       HalfRedOverBlue},
      {"positioned picture over a block",
       "<body style=\"margin:0\"><div style=\"background:#0000FF;" + box +
           "\"></div><div style=\"position:absolute;left:0;top:0\">" + picture + "</div>",
       htPrintTableBackground, HalfRedOverBlue},
      {"block background over its colour",
       "<body style=\"margin:0\"><div style=\"background:#0000FF url(half.png);" + box + "\"></div>",
       htPrintTableBackground, HalfRedOverBlue},
      {"block background over the paper",
       "<body style=\"margin:0\"><div style=\"background:url(half.png);" + box + "\"></div>", htPrintTableBackground,
       HalfRedOverWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Html);
    View->SethtOptions(static_cast<uint16_t>(View->htOptions() | c.Options));
    View->PrintPages(1, 1);
    ASSERT_TRUE(FileExists(Output));
    const TRendered page = RenderFirstPage(Output);
    const std::vector<int> b = page.Bounds(c.Colour);
    EXPECT_NEAR(b[0], 79, 2);
    EXPECT_NEAR(b[1], 79, 2);
    EXPECT_NEAR(b[2] - b[0] + 1, 100, 3);
    EXPECT_NEAR(b[3] - b[1] + 1, 100, 3);
    // The file's picture of the page comes back within a step or two of each colour.
    const COLORREF middle = page.At(79 + 50, 79 + 50);
    EXPECT_NEAR(GetRValue(middle), GetRValue(c.Colour), 3);
    EXPECT_NEAR(GetGValue(middle), GetGValue(c.Colour), 3);
    EXPECT_NEAR(GetBValue(middle), GetBValue(c.Colour), 3);
    fs::remove(Output);
    delete Form;
  }
}

// The page's own picture printed with its background: every tile through GDI+ over the page's
// colour, so the whole body (79 to 827 - 79 across at 100 dots per inch) is blended blue.
TEST_F(GdiPlusPrintTest, ThePagesBackgroundPicturePrintsBlendedWithItsColour) {
  Show("<body bgcolor=\"#0000FF\" background=\"half.png\"><p>x</p>");
  View->SethtOptions(static_cast<uint16_t>(View->htOptions() | htPrintBackground));
  View->PrintPages(1, 1);
  ASSERT_TRUE(FileExists(Output));
  const TRendered page = RenderFirstPage(Output);
  const std::vector<int> b = page.Bounds(HalfRedOverBlue);
  EXPECT_NEAR(b[0], 79, 2);
  EXPECT_NEAR(b[1], 79, 2);
  EXPECT_NEAR(b[2], 827 - 79, 2);
  EXPECT_NEAR(b[3], 1169 - 79, 2);
}

// An HTML header's picture prints through the print scales of the job as well: half a screen
// inch wide is 50 dots at 100 per inch, from the body's left (79), in the top margin, blended
// with the header page's own background, which prints under it.
TEST_F(GdiPlusPrintTest, AnHtmlHeadersPicturePrintsAtItsSize) {
  const std::string half = std::to_string(ScreenDpi() / 2);
  const std::string header = Folder + "/header.htm";
  std::ofstream(header) << "<body bgcolor=\"#0000FF\" style=\"margin:0\"><img src=\"half.png\" width=" + half +
                               " height=" + half + ">";
  Show("<body><p>x</p>");
  View->OnPrintHTMLHeader = [&](TObject*, THtmlPageView* viewer, int32_t, bool, int32_t&, int32_t&, bool&) {
    viewer->LoadFromFile(header);
  };
  View->PrintPages(1, 1);
  ASSERT_TRUE(FileExists(Output));
  const TRendered page = RenderFirstPage(Output);
  const std::vector<int> b = page.Bounds(HalfRedOverBlue);
  EXPECT_NEAR(b[0], 79, 2);
  EXPECT_NEAR(b[2] - b[0] + 1, 50, 3);
  EXPECT_LT(b[3], 79);
  const COLORREF beside = page.At(b[2] + 10, (b[1] + b[3]) / 2);
  EXPECT_NEAR(GetBValue(beside), 255, 3);
  EXPECT_NEAR(GetRValue(beside), 0, 3);
}

// A PNG file GDI+ cannot read is a picture that cannot be had: the page shows, with the
// missing-picture sign in its place.
TEST_F(GdiPlusViewTest, APngGdiPlusCannotReadShowsAsMissing) {
  std::ofstream(Folder + "/broken.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(40, 'x');
  Show("<body style=\"margin:0\"><img src=\"broken.png\"><p>after</p>");
  ASSERT_GT(View->Document()->Count(), 0);
  TObject* obj = nullptr;
  int32_t objX = 0, objY = 0;
  ASSERT_TRUE(View->Document()->ObjectAt(5, 5, obj, objX, objY));
  auto* image = dynamic_cast<TImageObj*>(obj);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Image, MissingImageBitmap);
}

}  // namespace
