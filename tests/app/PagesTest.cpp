// The activity, manual and about windows of the running program, on the offscreen backend: where
// the page windows stand, the actions they switch, load failures, printing an activity and the
// about box's version line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Child.h"
#include "app/Hjelp.h"
#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/Om.h"
#include "app/Oppgaver.h"
#include "html/HtmlParser.h"
#include "html/HtmlShared.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/user/UserInput.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"
#include "tests/PdfProbe.h"
#include "tests/UnopenableFile.h"
#include "tests/app/ProgramForms.h"

namespace {

namespace fs = std::filesystem;

void Press(int key, uint32_t character = 0) {
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
}

class PagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramClasses();
    HtmlParserInitialization();
    Application->CreateForm(HovedForm);
    Application->CreateForm(Hjelpform);
    Application->CreateForm(InterferensForm2D);
    Application->CreateForm(InterferensForm3D);
    Application->CreateForm(OppgaveForm);
    Messages = new TNotingMessage(HovedForm);
    HovedForm->skSkinMessage1 = Messages;
    HovedForm->Show();
    Application->ProcessMessages();
  }
  static void TearDownTestSuite() {
    FinalizeForms();
    FinalizePrinters();
    HtmlParserFinalization();
  }
  void SetUp() override {
    Folder = CreateTempDir("pages-test-");
    ProgramFolder = IncludeTrailingPathDelimiter(Folder);
    Messages->Shown.clear();
  }
  void TearDown() override {
    if (OppgaveForm->Visible()) OppgaveForm->Close();
    if (Hjelpform->Visible()) Hjelpform->Close();
    HovedForm->ActionFjernAlleExecute(nullptr);
    Application->ProcessMessages();
    fs::remove_all(Folder);
  }
  std::string Write(const std::string& name, const std::string& html) {
    const std::string file = ProgramFolder + name;
    std::ofstream(file, std::ios::binary) << html;
    return file;
  }
  static TRect Bounds(TCustomForm* form) { return form->BoundsRect(); }
  // The right half of the screen from y = 55, 20 pixels narrower than half the screen.
  static TRect RightHalf(int32_t height) {
    const int32_t w = Screen->Width();
    return {w / 2 + 15, 55, w / 2 + 15 + w / 2 - 20, 55 + height};
  }
  struct TActivityActions {
    bool Open, Print, Close;
    bool operator==(const TActivityActions&) const = default;
  };
  static TActivityActions ActivityActions() {
    return {HovedForm->ActionApneOppgaver->Enabled(), HovedForm->ActionPrintActivity->Enabled(),
            HovedForm->ActionOppgaveLukk->Enabled()};
  }

  static inline TNotingMessage* Messages = nullptr;
  std::string Folder;
};

constexpr char kActivity[] =
    "<html><head><title>Task</title></head><body><h1>Path difference</h1>"
    "<p>Measure &Delta;s.</p></body></html>";

}  // namespace

TEST_F(PagesTest, OpeningAndClosingAnActivitySwitchesTheWindowAndTheActions) {
  const TActivityActions closed{true, false, false}, open{false, true, true};
  EXPECT_EQ(ActivityActions(), closed);
  for (bool byFrame : {false, true}) {
    SCOPED_TRACE(byFrame ? "closed by its frame" : "closed by Activity Close");
    const std::string file = Write("Task.htm", kActivity);
    OppgaveForm->OpenActivity(file);
    Application->ProcessMessages();
    EXPECT_TRUE(OppgaveForm->Visible());
    EXPECT_EQ(ActivityShown, 1);
    EXPECT_EQ(ActivityActions(), open);
    EXPECT_EQ(OppgaveForm->Caption(), "Task.htm");
    EXPECT_EQ(OppgaveForm->OppgaveHTML->DocumentText(), "Path difference\nMeasure \xCE\x94s.");
    EXPECT_EQ(Bounds(OppgaveForm), RightHalf(Screen->Height() * 2 / 3));
    EXPECT_EQ(OppgaveForm->FormStyle(), fsStayOnTop);

    if (byFrame)
      PostMessage(OppgaveForm->Handle(), WM_CLOSE, 0, 0);
    else
      EXPECT_TRUE(HovedForm->ActionOppgaveLukk->Execute());
    Application->ProcessMessages();
    EXPECT_FALSE(OppgaveForm->Visible());
    EXPECT_EQ(ActivityShown, 0);
    EXPECT_EQ(ActivityActions(), closed);
  }
  EXPECT_TRUE(Messages->Shown.empty());
}

TEST_F(PagesTest, AnActivityThatCannotBeLoadedIsReportedAndNothingChanges) {
  // A missing file, a folder named like a page and a page that cannot be opened.
  const std::string missing = ProgramFolder + "Missing.htm", folder = ProgramFolder + "Folder.htm",
                    unopenable = ProgramFolder + "Socket.htm";
  fs::create_directory(folder);
  const TUnopenableFile socketFile(unopenable);
  for (const std::string& file : {missing, folder, unopenable}) {
    Messages->Shown.clear();
    OppgaveForm->OpenActivity(file);
    Application->ProcessMessages();
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{"Error loading " + file});
    EXPECT_FALSE(OppgaveForm->Visible());
    EXPECT_EQ(ActivityShown, 0);
    EXPECT_EQ(ActivityActions(), (TActivityActions{true, false, false}));
  }
}

TEST_F(PagesTest, TheManualOpensFromTheProgramFolderAndAMissingOneIsReported) {
  EXPECT_TRUE(HovedForm->ActionBruksanvisning->Execute());
  Application->ProcessMessages();
  EXPECT_EQ(Messages->Shown, std::vector<std::string>{"Error loading Manual.htm"});
  EXPECT_FALSE(Hjelpform->Visible());
  EXPECT_TRUE(HovedForm->ActionBruksanvisning->Enabled());

  // F1 still works once the manual is there.
  Write("Manual.htm", "<h1>Tarvolin</h1><p>The manual.</p>");
  EXPECT_TRUE(HovedForm->ActionBruksanvisning->Execute());
  Application->ProcessMessages();
  EXPECT_TRUE(Hjelpform->Visible());
  EXPECT_EQ(Hjelpform->Caption(), "Manual");
  EXPECT_EQ(Hjelpform->HjelpHTML->DocumentText(), "Tarvolin\nThe manual.");
  EXPECT_EQ(Bounds(Hjelpform), RightHalf(Screen->Height() / 2 + 220));
  EXPECT_FALSE(HovedForm->ActionBruksanvisning->Enabled());

  Hjelpform->Close();
  Application->ProcessMessages();
  EXPECT_TRUE(HovedForm->ActionBruksanvisning->Enabled());
  EXPECT_EQ(Messages->Shown.size(), 1u);
}

TEST_F(PagesTest, ANewSimulationMovesThePageWindowsAsideWhileItIsDrawn) {
  struct Case {
    bool Is2D;
    int ActivityHidden, ManualHidden;
  };
  // A 3D window moves only the activity window aside.
  const Case cases[] = {{true, 1, 1}, {false, 1, 0}};
  Write("Manual.htm", "<p>The manual.</p>");
  HovedForm->ActionBruksanvisning->Execute();
  OppgaveForm->OpenActivity(Write("Task.htm", kActivity));
  Application->ProcessMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Is2D ? "2D" : "3D");
    int activityHidden = 0, manualHidden = 0;
    OppgaveForm->OnHide = [&](TObject*) { ++activityHidden; };
    Hjelpform->OnHide = [&](TObject*) { ++manualHidden; };
    HovedForm->CreateSimulation(c.Is2D);
    Application->ProcessMessages();
    OppgaveForm->OnHide = nullptr;
    Hjelpform->OnHide = nullptr;
    EXPECT_EQ(activityHidden, c.ActivityHidden);
    EXPECT_EQ(manualHidden, c.ManualHidden);
    EXPECT_TRUE(OppgaveForm->Visible());
    EXPECT_TRUE(Hjelpform->Visible());
    EXPECT_EQ(Bounds(OppgaveForm), RightHalf(Screen->Height() * 2 / 3));
    EXPECT_EQ(Bounds(Hjelpform), RightHalf(Screen->Height() / 2 + 220));
  }
  EXPECT_EQ(HovedForm->MDIChildCount(), 2);
}

// The PDF printer's save dialog offers the page's title in the documents folder.
TEST_F(PagesTest, PrintingAnActivityWritesItsTextInsideTheMargins) {
  setenv("LC_PAPER", "C", 1);  // A4
  setenv("XDG_DOCUMENTS_DIR", ProgramFolder.c_str(), 1);
  const std::string pdf = ProgramFolder + "Task.pdf";
  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(gdi::PdfPrinterName));
  OppgaveForm->OpenActivity(Write("Task.htm", kActivity));
  Application->ProcessMessages();
  Press(VK_RETURN, '\r');  // confirms the print dialog
  Press(VK_RETURN, '\r');  // and the file the save dialog offers
  EXPECT_TRUE(HovedForm->ActionPrintActivity->Execute());
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("LC_PAPER");
  ASSERT_TRUE(FileExists(pdf));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  // The text's ink starts inside the 2 cm margins (78.7 dots at 100 dpi) and the page's own
  // margin of 10 screen pixels (10.4 dots), give or take the first letter's side bearing; the
  // heading and one paragraph end well above the middle of the sheet.
  const TInk ink = InkOfPage(pdf, 1, 100);
  EXPECT_GE(ink.Left, 88);
  EXPECT_LE(ink.Left, 94);
  EXPECT_GE(ink.Top, 78);
  EXPECT_LE(ink.Bottom, 200);
}

TEST_F(PagesTest, TheAboutBoxShowsTheProgramsVersionAndClosesWithOk) {
  {
    std::unique_ptr<TAboutBox> box(TCustomForm::Create<TAboutBox>(nullptr));
    EXPECT_EQ(box->Caption(), "About Tarvolin");
    EXPECT_EQ(box->skSkinStdLabel2->Caption(), "version 2.2.1.0");
    EXPECT_EQ(box->ClientWidth(), 396);
    EXPECT_EQ(box->ClientHeight(), 229);
    TGraphic* picture = box->ProgramIcon->Picture()->Graphic();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 200);
    EXPECT_EQ(picture->Height(), 150);
  }
  const int32_t forms = Screen->FormCount();
  Press(VK_RETURN, '\r');
  EXPECT_TRUE(HovedForm->ActionOm->Execute());
  Application->ProcessMessages();
  EXPECT_EQ(Screen->FormCount(), forms);
}

// The hourglass of a simulation's drawing does not outlast it: before any simulation, after a 2D
// and after a 3D one, the activity's text shows the I-beam and its link the link cursor (a
// stand-in hand here), on the screen and not only in the viewer's choice.
TEST_F(PagesTest, TheActivityKeepsItsCursorsOnceSimulationsAreDrawn) {
  Screen->SetCursors(LinkCursor, LoadCursor(nullptr, IDC_HAND));
  OppgaveForm->OpenActivity(Write("Cursors.htm", "<p>some text <a href=\"next.htm\">link</a></p>"));
  Application->ProcessMessages();
  THtmlPageView* view = OppgaveForm->OppgaveHTML;
  // Moves the mouse onto the character at a document position; the cursor the screen shows.
  const auto shownOver = [view](int32_t position) {
    int32_t x = 0, y = 0;
    view->Document()->PositionToPoint(view->MeasureCanvas(), position, x, y);
    POINT p{x + 2, y - view->TopY() + 4};
    ClientToScreen(view->PaintPanel()->Handle(), &p);
    DeliverMouseInput(p, TMouseInput::Move);
    Application->ProcessMessages();
    return GetCursor();
  };
  const int32_t text = 2, link = 11;  // "m" of "some", "i" of "link"
  for (const char* drawn : {"nothing", "2D", "3D"}) {
    SCOPED_TRACE(std::string("after ") + drawn);
    if (drawn != std::string("nothing")) HovedForm->CreateSimulation(drawn == std::string("2D"));
    Application->ProcessMessages();
    EXPECT_EQ(shownOver(text), LoadCursor(nullptr, IDC_IBEAM));
    EXPECT_EQ(shownOver(link), LoadCursor(nullptr, IDC_HAND));
  }
}
