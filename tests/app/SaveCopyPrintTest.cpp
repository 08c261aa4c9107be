// Save, Copy and Print Active of the real main window on the offscreen backend: the JPEG file
// (baseline, quality 90, the window's size, with the click overlay), the clipboard picture and
// the page the PDF printer makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Child.h"
#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/PJForm.h"
#include "platform/classlib/Clipbrd.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Jpeg.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/user/UserInput.h"
#include "skin/skDialogs.h"
#include "skin/skSkinCtrls.h"
#include "tests/PdfProbe.h"
#include "tests/app/ProgramForms.h"

namespace {

namespace fs = std::filesystem;

// Keys wait in the queue until a dialog's modal loop takes them; "\r" is Enter, "\x1b" Esc.
void QueueKeys(const std::string& keys) {
  for (char c : keys) {
    const int key = c == '\r' ? VK_RETURN : c == 0x1B ? VK_ESCAPE : c >= 'a' && c <= 'z' ? c - 'a' + 'A' : VK_OEM_7;
    DeliverKeyInput(key, true, static_cast<uint8_t>(c));
    DeliverKeyInput(key, false);
  }
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Rgb = std::array<int, 3>;

Rgb PixelOf(TBitmap* bitmap, int32_t x, int32_t y) {
  const TColor c = bitmap->Canvas()->Pixels(x, y);
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

double Luma(const Rgb& p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// What the markers of a JPEG file say.
struct TJpegFacts {
  bool Baseline = false, Progressive = false;
  int Width = 0, Height = 0;
  std::array<std::vector<int>, 4> Tables;  // quantisation tables by number, in stream order
};

TJpegFacts ReadJpegMarkers(const std::vector<uint8_t>& data) {
  TJpegFacts facts;
  size_t at = 2;  // after the start-of-image marker
  while (at + 4 <= data.size() && data[at] == 0xFF) {
    const uint8_t marker = data[at + 1];
    const size_t length = static_cast<size_t>(data[at + 2] << 8 | data[at + 3]);
    const size_t body = at + 4, end = at + 2 + length;
    if (marker == 0xDA || end > data.size()) break;  // the scan: no more tables or frames
    if (marker == 0xC0 || marker == 0xC2) {
      (marker == 0xC0 ? facts.Baseline : facts.Progressive) = true;
      facts.Height = data[body + 1] << 8 | data[body + 2];
      facts.Width = data[body + 3] << 8 | data[body + 4];
    }
    for (size_t p = body; marker == 0xDB && p + 65 <= end; p += 65) {
      std::vector<int>& table = facts.Tables[data[p] & 0x0F];
      table.assign(data.begin() + static_cast<std::ptrdiff_t>(p + 1),
                   data.begin() + static_cast<std::ptrdiff_t>(p + 65));
    }
    at = end;
  }
  return facts;
}

// The example tables of the JPEG standard, row by row, scaled for a quality of 90 as the
// reference encoder does (quality q above 50 scales by 200 - 2q percent, rounded, limited to
// 1 .. 255) and written in zig-zag order.
std::vector<int> ExpectedTable(const std::array<int, 64>& natural) {
  std::vector<int> zigzag;
  for (int sum = 0; sum <= 14; ++sum)
    for (int i = 0; i <= sum; ++i) {
      const int row = sum % 2 == 0 ? sum - i : i, column = sum - row;
      if (row < 8 && column < 8) zigzag.push_back(std::clamp((natural[row * 8 + column] * 20 + 50) / 100, 1, 255));
    }
  return zigzag;
}

constexpr std::array<int, 64> kLuminance = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

class SaveCopyPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = CreateTempDir("save-copy-print-");
    setenv("XDG_DATA_HOME", (Folder + "/data").c_str(), 1);
    setenv("LC_PAPER", "C", 1);  // A4
    CreateProgramForms();
    Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(gdi::PdfPrinterName));
    // Intensity, wavelength 40, separation 3, equal phases: the column midway between the
    // sources is as bright as the field gets.
    Wavelength = 40;
    Separation = 3;
    Phase1 = Phase2 = 0;
    Displacement = 0;
    Window = HovedForm->CreateSimulation(true);
    Application->ProcessMessages();
  }
  static void TearDownTestSuite() {
    FinalizeForms();
    FinalizePrinters();
    fs::remove_all(Folder);
  }
  void SetUp() override {
    Saved = Folder + "/saved";
    fs::create_directories(Saved);
    HovedForm->LagreDialog->SetInitialDir(Saved);
    setenv("XDG_DOCUMENTS_DIR", Saved.c_str(), 1);  // where printouts to PDF are offered to go
  }
  void TearDown() override {
    unsetenv("XDG_DOCUMENTS_DIR");
    fs::remove_all(Saved);
  }

  // Saves through the menu command and the dialog, typing `keys` into the dialog.
  static void Save(const std::string& keys) {
    QueueKeys(keys);
    HovedForm->ActionLagreExecute(nullptr);
    Application->ProcessMessages();
  }
  // A click left of the field draws the cross-section through row `y`: a blue line across the
  // field with the intensity curve above it.
  static void ClickBesideTheField(int32_t y) {
    Window->FormMouseDown(Window, mbLeft, 0, 3, y);
    Application->ProcessMessages();
  }
  static int32_t MidColumn() { return (Window->Source1X() + Window->Source2X()) / 2; }

  static inline std::string Folder;
  static inline TChildForm* Window = nullptr;
  std::string Saved;
};

TEST_F(SaveCopyPrint, SavedJpegIsBaselineQuality90OfTheWindowsSizeWithTheOverlay) {
  const int32_t row = Window->SourceY() - 40;
  ClickBesideTheField(row);
  // At the middle column the curve stands 14 pixels above the line (intensity 2), so the line
  // itself is blue there.
  ASSERT_EQ(PixelOf(Window->Picture(), MidColumn(), row), (Rgb{0, 0, 255}));
  Save("pic.jpg\r");
  const std::string file = Saved + "/pic.jpg";
  ASSERT_TRUE(fs::exists(file));

  const TJpegFacts facts = ReadJpegMarkers(ReadFile(file));
  EXPECT_TRUE(facts.Baseline);
  EXPECT_FALSE(facts.Progressive);
  EXPECT_EQ(facts.Width, Window->ClientWidth());
  EXPECT_EQ(facts.Height, Window->ClientHeight());
  EXPECT_EQ(facts.Tables[0], ExpectedTable(kLuminance));
  EXPECT_EQ(facts.Tables[1], ExpectedTable(kChrominance));

  // The line survives compression in brightness (colour is averaged over 2 x 2 pixels): near
  // the blue's 29, far from the clean picture's bright field.
  TJPEGImage jpeg;
  jpeg.LoadFromFile(file);
  TBitmap decoded;
  decoded.Assign(&jpeg);
  const double saved = Luma(PixelOf(&decoded, MidColumn(), row));
  EXPECT_NEAR(saved, Luma({0, 0, 255}), 40);
  EXPECT_GT(Luma(PixelOf(Window->Snapshot(), MidColumn(), row)) - saved, 120);
}

TEST_F(SaveCopyPrint, SaveGivesTheFileTypesExtensionAndAsksBeforeReplacingAFile) {
  std::ofstream(Saved + "/old.jpg") << "x";
  struct Case {
    const char* name;
    const char* keys;
    const char* file;
    bool jpeg;
  } cases[] = {
      // The file type JPEG|*.jpg gives a name without an extension its .jpg.
      {"the file type's extension is added", "picture\r", "picture.jpg", true},
      {"replacing declined", "old.jpg\r\x1b\x1b", "old.jpg", false},
      {"replacing confirmed", "old.jpg\r\r", "old.jpg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Save(c.keys);
    const std::vector<uint8_t> data = ReadFile(Saved + "/" + c.file);
    if (c.jpeg) {
      ASSERT_GE(data.size(), 2u);
      EXPECT_TRUE(data[0] == 0xFF && data[1] == 0xD8);  // start of image
    } else {
      EXPECT_EQ(data, std::vector<uint8_t>{'x'});
    }
  }
  EXPECT_FALSE(fs::exists(Saved + "/picture"));
}

TEST_F(SaveCopyPrint, CopiedPictureEqualsTheWindowsPictureAndTheSavedOne) {
  ClickBesideTheField(Window->SourceY() + 25);
  HovedForm->ActionKopierExecute(nullptr);
  TBitmap copied;
  copied.Assign(Clipboard());
  TBitmap* picture = Window->Picture();
  ASSERT_EQ(copied.Width(), picture->Width());
  ASSERT_EQ(copied.Height(), picture->Height());
  int32_t differing = 0;
  for (int32_t y = 0; y < picture->Height(); ++y)
    for (int32_t x = 0; x < picture->Width(); ++x) differing += PixelOf(&copied, x, y) != PixelOf(picture, x, y);
  EXPECT_EQ(differing, 0);

  Save("same.jpg\r");
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Saved + "/same.jpg");
  TBitmap decoded;
  decoded.Assign(&jpeg);
  ASSERT_EQ(decoded.Width(), copied.Width());
  ASSERT_EQ(decoded.Height(), copied.Height());
  // Quality 90 keeps the brightness of every pixel close and the picture as a whole closer.
  double total = 0, worst = 0;
  for (int32_t y = 0; y < copied.Height(); ++y)
    for (int32_t x = 0; x < copied.Width(); ++x) {
      const double d = std::abs(Luma(PixelOf(&decoded, x, y)) - Luma(PixelOf(&copied, x, y)));
      total += d;
      worst = std::max(worst, d);
    }
  EXPECT_LT(total / (copied.Width() * copied.Height()), 3);
  EXPECT_LT(worst, 80);
}

// What the screen shows of the window is its picture; with EntireWindow the thin border comes
// along; without a window to copy the job's bitmap is white.
TEST_F(SaveCopyPrint, PrintJobCopiesItsWindowFromTheScreen) {
  TFormPrintJob* job = Window->FormPrintJob1;
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Control(), Window);
  TBitmap* picture = Window->Picture();
  struct Case {
    bool entire;
    int32_t width, height, dx, dy;
  } cases[] = {
      {false, Window->ClientWidth(), Window->ClientHeight(), 0, 0},
      {true, Window->Width(), Window->Height(), (Window->Width() - Window->ClientWidth()) / 2,
       (Window->Height() - Window->ClientHeight()) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entire ? "entire window" : "client area");
    job->SetEntireWindow(c.entire);
    job->RefreshBitmap();
    ASSERT_EQ(job->Bitmap()->Width(), c.width);
    ASSERT_EQ(job->Bitmap()->Height(), c.height);
    int32_t differing = 0;
    for (int32_t y = 0; y < picture->Height(); ++y)
      for (int32_t x = 0; x < picture->Width(); ++x)
        differing += PixelOf(job->Bitmap(), x + c.dx, y + c.dy) != PixelOf(picture, x, y);
    EXPECT_EQ(differing, 0);
  }
  job->SetEntireWindow(false);
  job->SetControl(nullptr);
  EXPECT_EQ(PixelOf(job->Bitmap(), 5, 5), (Rgb{255, 255, 255}));
  job->SetControl(Window);
}

// A window not made yet (a form being loaded) gives a white capture of its client size, held at
// one bit a pixel: 394 pixels are 50 bytes, 52 with the row padded to 4 bytes, times 294 rows is
// 15288 bytes. Capturing the simulation window afterwards into the same job gives its picture
// again in full colour, not in the two colours of that white one.
TEST_F(SaveCopyPrint, PrintJobOfAWindowNotYetMadeIsASmallWhiteCaptureAndTheNextCaptureHasColour) {
  TPanel unmade(nullptr);
  unmade.SetBounds(0, 0, 394, 294);
  ASSERT_FALSE(unmade.HandleAllocated());
  TFormPrintJob job(nullptr);
  job.SetControl(&unmade);
  TBitmap* capture = job.Bitmap();
  ASSERT_EQ(capture->Width(), 394);
  ASSERT_EQ(capture->Height(), 294);
  BITMAP facts{};
  ASSERT_NE(GetObject(capture->Handle(), sizeof facts, &facts), 0);
  EXPECT_EQ(static_cast<int64_t>(facts.bmWidthBytes) * facts.bmHeight, 15288);
  int32_t notWhite = 0;
  for (int32_t y = 0; y < 294; ++y)
    for (int32_t x = 0; x < 394; ++x) notWhite += PixelOf(capture, x, y) != (Rgb{255, 255, 255});
  EXPECT_EQ(notWhite, 0);
  EXPECT_FALSE(unmade.HandleAllocated()) << "the capture made the window";
  job.SetControl(Window);
  TBitmap* picture = Window->Picture();
  ASSERT_EQ(capture->Width(), picture->Width());
  ASSERT_EQ(capture->Height(), picture->Height());
  int32_t differing = 0;
  for (int32_t y = 0; y < picture->Height(); ++y)
    for (int32_t x = 0; x < picture->Width(); ++x) differing += PixelOf(capture, x, y) != PixelOf(picture, x, y);
  EXPECT_EQ(differing, 0);
  job.SetControl(nullptr);
}

// Printing to the PDF printer asks for the file in the save dialog, which offers the job's title
// (none: "Document") in the documents folder, numbered when taken, and asks before it replaces
// a file. Each step: the keys after the print dialog's OK, the files then in the folder, and
// whether Document.pdf is the one the first print wrote.
TEST_F(SaveCopyPrint, PrintingToThePdfPrinterAsksWhereTheFileGoes) {
  struct Step {
    const char* Name;
    const char* Keys;
    std::vector<std::string> Files;
    bool FirstKept;
  };
  const Step steps[] = {
      {"the offered name", "\r", {"Document.pdf"}, true},
      {"the next offer is numbered", "\r", {"Document (2).pdf", "Document.pdf"}, true},
      {"replacing declined, then cancelled", "Document.pdf\r\x1b\x1b", {"Document (2).pdf", "Document.pdf"}, true},
      {"cancelled at once", "\x1b", {"Document (2).pdf", "Document.pdf"}, true},
      {"a name of its own gets .pdf", "class\r", {"Document (2).pdf", "Document.pdf", "class.pdf"}, true},
      {"replacing confirmed", "Document.pdf\r\r", {"Document (2).pdf", "Document.pdf", "class.pdf"}, false},
  };
  ino_t first = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    QueueKeys("\r" + std::string(step.Keys));
    HovedForm->ActionSkrivUtExecute(nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(FilesIn(Saved), step.Files);
    struct stat facts {};
    ASSERT_EQ(stat((Saved + "/Document.pdf").c_str(), &facts), 0);
    if (!first) first = facts.st_ino;
    EXPECT_EQ(facts.st_ino == first, step.FirstKept);
  }
  EXPECT_EQ(PdfInfo(Saved + "/Document.pdf", "Pages"), "1");
  EXPECT_EQ(PdfInfo(Saved + "/class.pdf", "Pages"), "1");
}

// Print Active prints the simulation window's client area, Print Screen the main window's, each
// onto A4 (210 x 297 mm) inside 10 mm margins: 190 mm wide from 10 mm, at the top, as high as
// its proportions make it (or 277 mm high and centred, were it taller than that).
TEST_F(SaveCopyPrint, PrintActiveAndPrintScreenMakeOnePageWithTheWindowInsideTenMillimetreMargins) {
  struct Case {
    const char* name;
    void (THovedForm::*action)(TObject*);
    TControl* window;
  } cases[] = {
      {"Print Active", &THovedForm::ActionSkrivUtExecute, Window},
      {"Print Screen", &THovedForm::ActionPrintScreenExecute, HovedForm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = Saved + "/" + c.name + ".pdf";
    // The print dialog's OK, then the name typed into the save dialog, which starts in the
    // documents folder.
    QueueKeys("\r" + std::string(c.name) + "\r");
    (HovedForm->*c.action)(nullptr);
    Application->ProcessMessages();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");

    const double aspect = static_cast<double>(c.window->ClientHeight()) / c.window->ClientWidth();
    const double width = std::min(190.0, 277 / aspect), left = 10 + (190 - width) / 2;
    constexpr int dpi = 100;
    constexpr double pixelsPerMm = dpi / 25.4;
    // The picture's background (0xF8EEE7) is grey 237 on the white page, the main window's
    // client grey or darker.
    const TInk ink = InkOfPage(pdf, 1, dpi, 250);
    EXPECT_NEAR(ink.Left, left * pixelsPerMm, 2);
    EXPECT_NEAR(ink.Top, 10 * pixelsPerMm, 2);
    EXPECT_NEAR(ink.Right + 1, (left + width) * pixelsPerMm, 2);
    EXPECT_NEAR(ink.Bottom + 1, (10 + width * aspect) * pixelsPerMm, 2);
  }
}

}  // namespace
