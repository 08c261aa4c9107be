// The animation dialog, the maker and the player inside the program's main window, run on the
// offscreen backend. Modal windows are driven by a script that acts on timer ticks once the
// window it waits for is up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/VisFilmen.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/SysTime.h"
#include "skin/skDialogs.h"
#include "skin/skMessages.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "tests/app/ModalScript.h"
#include "tests/app/ProgramForms.h"

namespace {

bool Showing(TCustomForm* form) { return form->Visible(); }

class AnimationWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HovedForm) return;
    RegisterProgramClasses();
    Application->CreateForm(HovedForm);
    Application->CreateForm(InterferensForm2D);
    Application->CreateForm(InterferensForm3D);
    Application->CreateForm(LFForm);
    Application->CreateForm(LFDialog);
    Application->CreateForm(VisFilmForm);
    HovedForm->Show();
    Application->ProcessMessages();
    MainBounds = HovedForm->BoundsRect();
    delete HovedForm->skSkinMessage1;
    Messages = new TNotingMessage(HovedForm);
    HovedForm->skSkinMessage1 = Messages;
    OpenDialog = new TChosenFile<TskSkinOpenDialog>(HovedForm);
    HovedForm->AapneFilmDialog = OpenDialog;
    FormSaveDialog = LFForm->LagreFilmDialog;
    SaveDialog = new TChosenFile<TskSkinSaveDialog>(LFForm);
    LFForm->LagreFilmDialog = SaveDialog;
  }
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("animation_windows_" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    Messages->Shown.clear();
    OpenDialog->Chosen.clear();
    SaveDialog->Chosen.clear();
  }
  void TearDown() override {
    HovedForm->SetBounds(MainBounds.left, MainBounds.top, MainBounds.right - MainBounds.left,
                         MainBounds.bottom - MainBounds.top);
    Application->ProcessMessages();
    std::filesystem::remove_all(Folder);
  }

  // A strip of 21 frames of w x h, frame f filled with index f, saved as `name`.
  // The file cut after its headers and colour table (54 + 1024 bytes).
  static std::string HeaderOnly(const std::string& file) {
    std::filesystem::resize_file(file, 54 + 1024);
    return file;
  }
  std::string SaveStrip(const std::string& name, int32_t w, int32_t h) {
    TBitmap strip;
    PrepareFrameStrip(strip, w, h);
    for (int32_t y = 0; y < h; ++y) {
      auto* row = static_cast<uint8_t*>(strip.ScanLine(y));
      for (int32_t x = 0; x < 21 * w; ++x) row[x] = static_cast<uint8_t>(50 + x / w);
    }
    const std::string file = (Folder / name).string();
    strip.SaveToFile(file);
    return file;
  }
  // The palette index the player's picture shows at (x, y).
  static int ShownIndex(int32_t x, int32_t y) {
    TBitmap* shown = VisFilmForm->FilmImage->Picture()->Bitmap();
    return static_cast<const uint8_t*>(shown->ScanLine(y))[x];
  }

  static inline TNotingMessage* Messages = nullptr;
  static inline TChosenFile<TskSkinOpenDialog>* OpenDialog = nullptr;
  static inline TChosenFile<TskSkinSaveDialog>* SaveDialog = nullptr;
  static inline TskSkinSaveDialog* FormSaveDialog = nullptr;
  static inline TRect MainBounds{};
  std::filesystem::path Folder;
};

TEST_F(AnimationWindowsTest, TheWindowsShowTheTextsOfTheStringTable) {
  EXPECT_EQ(LFDialog->Caption(), "Animation Parameters");
  EXPECT_EQ(LFDialog->skSkinStdLabel1->Caption(), "Wavelength (5 - 100 pixels):");
  EXPECT_EQ(LFDialog->skSkinStdLabel2->Caption(), "Source Separation (0 - 10 wavelengths):");
  EXPECT_EQ(LFDialog->skSkinCheckRadioBox1->Caption(), "2D");
  EXPECT_EQ(LFDialog->skSkinCheckRadioBox2->Caption(), "3D");
  EXPECT_EQ(LFDialog->skSkinCheckRadioBox4->Caption(), "Two Sides");
  EXPECT_EQ(LFDialog->OkBtn->Caption(), "OK");
  EXPECT_EQ(LFDialog->AvbrytKnapp->Caption(), "Cancel");
  EXPECT_EQ(LFDialog->ClientWidth(), 313);
  EXPECT_EQ(LFDialog->ClientHeight(), 256);
  EXPECT_EQ(LFForm->Caption(), "Create Animation");
  EXPECT_EQ(LFForm->StaticText1->Caption(), "Width");
  EXPECT_EQ(LFForm->StaticText2->Caption(), "Height");
  EXPECT_EQ(LFForm->StaticText3->Caption(), "Please wait...");
  EXPECT_EQ(LFForm->StartBtn->Caption(), "Start");
  EXPECT_EQ(FormSaveDialog->Title(), "Save Animation");
  EXPECT_EQ(FormSaveDialog->Filter(), "Animation|*.asi");
  EXPECT_TRUE(FormSaveDialog->OverwritePromt());
  EXPECT_EQ(FormSaveDialog->DefaultExt(), "asi");
  EXPECT_EQ(VisFilmForm->StaticText1->Caption(), "Frames per Second:");
  EXPECT_EQ(VisFilmForm->SpillBtn->Caption(), "Play");
  EXPECT_EQ(VisFilmForm->StoppBtn->Caption(), "Stop");
  EXPECT_EQ(VisFilmForm->LukkBtn->Caption(), "Close");
}

TEST_F(AnimationWindowsTest, ThreeDimensionalAnimationsTakeAWavelengthOf60AndNoSides) {
  LFDialog->skSkinCheckRadioBox2->SetChecked(true);
  EXPECT_EQ(LFDialog->Edit1->Text(), "60");
  EXPECT_FALSE(LFDialog->Edit1->Enabled());
  EXPECT_FALSE(LFDialog->skSkinCheckRadioBox3->Enabled());
  EXPECT_FALSE(LFDialog->skSkinCheckRadioBox4->Enabled());
  EXPECT_EQ(LFForm->Settings.Is2D, 0);
  LFDialog->skSkinCheckRadioBox1->SetChecked(true);
  EXPECT_EQ(LFDialog->Edit1->Text(), "40");
  EXPECT_TRUE(LFDialog->Edit1->Enabled());
  EXPECT_TRUE(LFDialog->skSkinCheckRadioBox3->Enabled());
  EXPECT_EQ(LFForm->Settings.Is2D, 1);
}

TEST_F(AnimationWindowsTest, BadDialogEntriesShowTheirMessagesAndOpenNoMaker) {
  struct Case {
    std::string Entries[4];
    std::vector<std::string> Messages;
  } cases[] = {
      {{"4.99", "3", "0", "0"}, {"Invalid wavelength"}},
      {{"40", "10.01", "0", "0"}, {"Invalid distance between sources"}},
      {{"101", "3", "-1", "360.5"}, {"Invalid wavelength", "Invalid phase for source 1", "Invalid phase for source 2"}},
  };
  TskSkinEdit* edits[] = {LFDialog->Edit1, LFDialog->Edit2, LFDialog->Edit3, LFDialog->Edit4};
  LFForm->Settings.Wavelength = 33;
  for (const Case& c : cases) {
    Messages->Shown.clear();
    for (int i = 0; i < 4; ++i) edits[i]->SetText(c.Entries[i]);
    LFDialog->OkKnappClick(nullptr);
    EXPECT_EQ(Messages->Shown, c.Messages) << c.Entries[0];
    EXPECT_FALSE(LFForm->Visible());
    EXPECT_EQ(LFForm->Settings.Wavelength, 33);  // nothing stored from a refused dialog
  }
}

// The maker opens at the largest frame for the main window: 600 x 440 on a client of 700 x 500.
TEST_F(AnimationWindowsTest, TheMakerOpensAtTheLargestFrameAndChecksTheSizes) {
  HovedForm->SetClientWidth(700);
  HovedForm->SetClientHeight(500);
  ASSERT_EQ(HovedForm->ClientWidth(), 700);
  ASSERT_EQ(HovedForm->ClientHeight(), 500);
  LFForm->FormCreate(nullptr);
  LFForm->LagreFilmDialog = SaveDialog;  // found again from the form data
  EXPECT_EQ(LFForm->EditW->Text(), "600");
  EXPECT_EQ(LFForm->EditH->Text(), "440");
  EXPECT_EQ(LFForm->ClientWidth(), 640);
  EXPECT_EQ(LFForm->ClientHeight(), 520);
  EXPECT_EQ(LFForm->Image1->Width(), 600);
  EXPECT_EQ(LFForm->Image1->Height(), 440);
  EXPECT_EQ(LFForm->Image1->Left(), 20);
  EXPECT_EQ(LFForm->Bevel1->Width(), 604);
  EXPECT_EQ(LFForm->Bevel1->Height(), 444);
  EXPECT_EQ(LFForm->Left(), (700 - 640) / 2);
  EXPECT_EQ(LFForm->Top(), (500 - 520) / 2 + 10);
  // The window is the frame + 40 wide, but at least 240 and at least as wide as the row below the
  // picture: the width edit's right end (72 + 48), 8, Start (75), 8, the height label (44), 8,
  // the height edit (48) and 20 make 331. Picture and Start are centred, and Start overlaps no
  // other control of the row.
  struct Width {
    const char* Frame;
    int32_t Client, ImageLeft, StartLeft;
  };
  for (const Width& c : {Width{"120", 331, 105, 128}, Width{"199", 331, 66, 128}, Width{"291", 331, 20, 128},
                         Width{"292", 332, 20, 128}, Width{"600", 640, 20, 282}}) {
    SCOPED_TRACE(c.Frame);
    LFForm->EditW->SetText(c.Frame);
    LFForm->ArrangeControls();
    EXPECT_EQ(LFForm->ClientWidth(), c.Client);
    EXPECT_EQ(LFForm->Image1->Left(), c.ImageLeft);
    EXPECT_EQ(LFForm->StartBtn->Left(), c.StartLeft);
    const TRect start = LFForm->StartBtn->BoundsRect();
    for (TControl* other : {static_cast<TControl*>(LFForm->StaticText1), static_cast<TControl*>(LFForm->EditW),
                            static_cast<TControl*>(LFForm->StaticText2), static_cast<TControl*>(LFForm->EditH)}) {
      const TRect r = other->BoundsRect();
      EXPECT_TRUE(r.right <= start.left || start.right <= r.left) << other->Name();
    }
  }

  struct Case {
    const char* Width;
    const char* Height;
    std::vector<std::string> Messages;
  } cases[] = {
      {"80", "60", {}},
      {"600", "440", {}},
      {"79", "60", {"Width must be a number between 80 and 600"}},
      {"80", "59", {"Height must be a number between 60 and 440"}},
      {"601", "x", {"Width must be a number between 80 and 600", "Height must be a number between 60 and 440"}},
  };
  for (const Case& c : cases) {
    Messages->Shown.clear();
    LFForm->EditW->SetText(c.Width);
    LFForm->EditH->SetText(c.Height);
    LFForm->EditW1Exit(nullptr);
    LFForm->EditH1Exit(nullptr);
    EXPECT_EQ(Messages->Shown, c.Messages) << c.Width << " " << c.Height;
  }

  // A bad size left in an edit is refused again by Start, before any frame is made.
  Messages->Shown.clear();
  LFForm->Strip()->Assign(nullptr);
  LFForm->EditW->SetText("601");
  LFForm->EditH->SetText("440");
  LFForm->StartBtnClick(nullptr);
  EXPECT_EQ(Messages->Shown, std::vector<std::string>{"Width must be a number between 80 and 600"});
  EXPECT_TRUE(LFForm->Strip()->Empty());
  EXPECT_TRUE(LFForm->StartBtn->Enabled());
}

// Create Animation from the menu: the dialog's entries go to the maker, Start makes the frames
// and the save dialog's file holds the strip.
TEST_F(AnimationWindowsTest, CreateMakesTheStripAndSavesIt) {
  const std::string file = (Folder / "made.asi").string();
  SaveDialog->Chosen = file;
  LFDialog->skSkinCheckRadioBox1->SetChecked(true);
  LFDialog->skSkinCheckRadioBox4->SetChecked(true);
  LFDialog->Edit1->SetText("40");
  LFDialog->Edit2->SetText("2");
  LFDialog->Edit3->SetText("90");
  LFDialog->Edit4->SetText("0");
  TScript script;
  script.Then([] { return Showing(LFDialog); }, [] { LFDialog->OkBtn->Click(); });
  script.Then([] { return Showing(LFForm); },
              [] {
                LFForm->EditW->SetText("100");
                LFForm->EditH->SetText("80");
                LFForm->StartBtn->Click();
              });
  HovedForm->ActionLageFilmExecute(nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(LFForm->Visible());
  EXPECT_TRUE(Messages->Shown.empty());
  EXPECT_EQ(LFForm->Settings.Wavelength, 40);
  EXPECT_EQ(LFForm->Settings.Separation, 2);
  EXPECT_EQ(LFForm->Settings.Phase1, 90);
  EXPECT_EQ(LFForm->Settings.OneSide, 0);
  EXPECT_EQ(LFForm->Settings.FrameWidth, 100);
  EXPECT_EQ(LFForm->Settings.FrameHeight, 80);
  ASSERT_TRUE(std::filesystem::exists(file));
  // 54 bytes of headers, 1024 of colour table, 80 rows of 2100 bytes.
  EXPECT_EQ(std::filesystem::file_size(file), 54u + 1024u + 80u * 2100u);
  EXPECT_TRUE(LFForm->StartBtn->Enabled());
}

// A maker made as at the program's start, before its window exists, and shown: the client it
// shows is the one it laid out (600 + 40 by 440 + 80 on a main client of 700 x 500), framed by
// the skin's frame, and the window keeps its place and size when Start makes the frames and its
// save dialog opens over it.
TEST_F(AnimationWindowsTest, TheMakerKeepsItsSizeUpToItsSaveDialog) {
  // The save dialog notes the maker's window as it opens over it, and is cancelled.
  class TNotingSaveDialog : public TskSkinSaveDialog {
   public:
    using TskSkinSaveDialog::TskSkinSaveDialog;
    HWND Maker = nullptr;
    RECT MakerAtOpening{};
    bool Execute() override {
      GetWindowRect(Maker, &MakerAtOpening);
      return false;
    }
  };
  HovedForm->SetClientWidth(700);
  HovedForm->SetClientHeight(500);
  ASSERT_EQ(HovedForm->ClientWidth(), 700);
  ASSERT_EQ(HovedForm->ClientHeight(), 500);
  auto* maker = TCustomForm::Create<TLFForm>(HovedForm);
  auto* saving = new TNotingSaveDialog(maker);
  maker->LagreFilmDialog = saving;
  RECT shown{}, client{};
  TScript script;
  script.Then([&] { return Showing(maker); },
              [&] {
                saving->Maker = maker->Handle();
                GetWindowRect(maker->Handle(), &shown);
                GetClientRect(maker->Handle(), &client);
                maker->StartBtn->Click();
              });
  maker->ShowModal();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 520);
  EXPECT_EQ(saving->MakerAtOpening, shown)
      << "shown " << shown.right - shown.left << " x " << shown.bottom - shown.top << ", at the save dialog "
      << saving->MakerAtOpening.right - saving->MakerAtOpening.left << " x "
      << saving->MakerAtOpening.bottom - saving->MakerAtOpening.top;
  delete maker;
}

TEST_F(AnimationWindowsTest, OpenAnimationRefusesWhatItCannotShow) {
  const int32_t room = HovedForm->ClientHeight() - 50;
  struct Case {
    std::string File;
    std::string Message;
  } cases[] = {
      {(Folder / "missing.asi").string(), "Error loading " + (Folder / "missing.asi").string()},
      {SaveStrip("tall.asi", 80, room + 1),
       "The animation is too large to show.\rTry increasing the screen resolution."},
      // Its header says too tall and its rows are not there: refused by the header, never decoded.
      {HeaderOnly(SaveStrip("header.asi", 80, room + 1)),
       "The animation is too large to show.\rTry increasing the screen resolution."},
  };
  for (const Case& c : cases) {
    Messages->Shown.clear();
    OpenDialog->Chosen = c.File;
    HovedForm->ActionApneFilmExecute(nullptr);
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{c.Message});
    EXPECT_FALSE(AnimationStrip);
    EXPECT_FALSE(VisFilmForm->Visible());
  }
  // Exactly as tall as the room is shown.
  Messages->Shown.clear();
  OpenDialog->Chosen = SaveStrip("fits.asi", 80, room);
  TScript script;
  script.Then([] { return Showing(VisFilmForm); }, [] { VisFilmForm->LukkBtn->Click(); });
  HovedForm->ActionApneFilmExecute(nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Messages->Shown, std::vector<std::string>{});
}

// The player sizes itself to one frame, plays frames 1 .. 20 from the strip and stops.
TEST_F(AnimationWindowsTest, ThePlayerShowsTheFramesInTurnUntilStop) {
  OpenDialog->Chosen = SaveStrip("frames.asi", 200, 100);  // frame f is index 50 + f
  std::vector<int> seen;
  TScript script;
  script.Then([] { return Showing(VisFilmForm); },
              [&] {
                EXPECT_EQ(VisFilmForm->Caption(), "View Animation frames.asi");
                EXPECT_EQ(VisFilmForm->FilmImage->Width(), 200);
                EXPECT_EQ(VisFilmForm->FilmImage->Height(), 100);
                EXPECT_EQ(VisFilmForm->ClientWidth(), 350);  // 200 + 40 is less than 350
                EXPECT_EQ(VisFilmForm->FilmImage->Left(), 75);
                EXPECT_FALSE(VisFilmForm->StoppBtn->Enabled());
                VisFilmForm->SpinEdit1->SetValue(60);
                VisFilmForm->SpillBtn->Click();
              });
  // While playing, each tick notes the frame shown.
  for (int i = 0; i < 30; ++i) script.Then([] { return true; }, [&] { seen.push_back(ShownIndex(10, 10) - 50); });
  script.Then([] { return true; },
              [] {
                EXPECT_FALSE(VisFilmForm->SpillBtn->Enabled());
                EXPECT_FALSE(VisFilmForm->LukkBtn->Enabled());
                VisFilmForm->StoppBtn->Click();
              });
  script.Then([] { return VisFilmForm->SpillBtn->Enabled(); }, [] { VisFilmForm->LukkBtn->Click(); });
  HovedForm->ActionApneFilmExecute(nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(FrameInterval, 16);
  // Only frames 1 .. 20 are shown, never the drawing slot 0, and more than one of them.
  std::set<int> frames(seen.begin(), seen.end());
  EXPECT_GT(frames.size(), 1u);
  for (int f : frames) EXPECT_TRUE(f >= 1 && f <= 20) << f;
  EXPECT_FALSE(AnimationStrip);
}

// The wait per frame is 1000 div the rate; a rate typed out of the spin edit's range is taken back
// into it.
TEST_F(AnimationWindowsTest, TheFrameDelayFollowsTheRate) {
  struct Case {
    std::string Typed;
    int32_t Rate, Delay;
  } cases[] = {{"24", 24, 41}, {"60", 60, 16}, {"1", 1, 1000}, {"0", 1, 1000}, {"150", 60, 16}};
  AnimationStrip = std::make_unique<TBitmap>();
  PrepareFrameStrip(*AnimationStrip, 80, 60);
  VisFilmForm->Show();
  VisFilmForm->SetModalResult(mrNone);
  for (const Case& c : cases) {
    VisFilmForm->SpinEdit1->SetValue(24);
    // The text as the user types it into the number field.
    dynamic_cast<TWinControl*>(VisFilmForm->SpinEdit1->Controls(0))->SetText(c.Typed);
    Application->ProcessMessages();
    EXPECT_EQ(VisFilmForm->FramesPerSecond(), c.Rate) << c.Typed;
    TScript script;
    script.Then([] { return true; }, [] { VisFilmForm->StoppBtn->Click(); });
    const uint32_t start = GetTickCount();
    VisFilmForm->SpillBtn->Click();
    EXPECT_EQ(FrameInterval, c.Delay) << c.Typed;
    EXPECT_GE(GetTickCount() - start, static_cast<uint32_t>(c.Delay));
  }
  VisFilmForm->Hide();
  AnimationStrip.reset();
}

// Closing the player while it plays ends the playing before the strip goes: nothing reads the
// freed strip (the sanitizer would say so), and the next showing starts stopped.
TEST_F(AnimationWindowsTest, ClosingThePlayerWhilePlayingStopsFirst) {
  OpenDialog->Chosen = SaveStrip("closed.asi", 100, 80);
  TScript script;
  script.Then([] { return Showing(VisFilmForm); }, [] { VisFilmForm->SpillBtn->Click(); });
  script.Then([] { return VisFilmForm->PlaybackStopped == 0; }, [] { VisFilmForm->Close(); });
  HovedForm->ActionApneFilmExecute(nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(AnimationStrip);
  EXPECT_EQ(VisFilmForm->PlaybackStopped, 1);
  EXPECT_TRUE(VisFilmForm->SpillBtn->Enabled());
  EXPECT_TRUE(VisFilmForm->LukkBtn->Enabled());
  EXPECT_FALSE(VisFilmForm->StoppBtn->Enabled());
}

}  // namespace
