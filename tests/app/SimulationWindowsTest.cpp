// The main window and its simulation windows, run on the offscreen backend: the pictures they
// draw, where they go, how many may be open, and the click measurements.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "app/Child.h"
#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"
#include "platform/user/User.h"
#include "platform/user/UserInput.h"
#include "skin/skDialogs.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"
#include "skin/skSkinPrinter.h"
#include "tests/TestFiles.h"
#include "tests/app/ProgramForms.h"
#include "tests/platform/net/LoopbackServer.h"
#include "updater/NUpdate.h"

namespace {

using Bgr = std::array<int, 3>;

Bgr PixelOf(TBitmap* bitmap, int32_t x, int32_t y) {
  const auto* p = static_cast<const uint8_t*>(bitmap->ScanLine(y)) + 3 * x;
  return {p[0], p[1], p[2]};
}

// The program's main window, made once for the test program as the application's main form.
class SimulationWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HovedForm) return;
    CreateProgramForms();
  }
  void SetUp() override {
    Settings2D(40, 3, 0, 0, true);
    OneSide = 0;
    FullSize = 0;
  }
  void TearDown() override {
    HovedForm->ActionFjernAlleExecute(nullptr);
    Application->ProcessMessages();
  }
  static void Settings2D(double wavelength, double separation, double phase1, double phase2, bool displacement) {
    Wavelength = wavelength;
    Separation = separation;
    Phase1 = phase1;
    Phase2 = phase2;
    Displacement = displacement ? 1 : 0;
  }
  static TChildForm* New(bool is2D) {
    TChildForm* child = HovedForm->CreateSimulation(is2D);
    Application->ProcessMessages();
    return child;
  }
  // Where the tiled windows go: half the main window's client below the menu bar.
  static TPoint TileSize() {
    return {HovedForm->ClientWidth() / 2, (HovedForm->ClientHeight() - HovedForm->skSkinMainMenuBar1->Height()) / 2};
  }
  static std::vector<TPoint> Positions() {
    std::vector<TPoint> p;
    for (int32_t i = 0; i < HovedForm->MDIChildCount(); ++i)
      p.push_back({HovedForm->MDIChildren(i)->Left(), HovedForm->MDIChildren(i)->Top()});
    return p;
  }
  static void Click(TChildForm* w, TMouseButton button, int x, int y) { w->FormMouseDown(w, button, 0, x, y); }
};

bool SamePictures(TBitmap* a, TBitmap* b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int32_t y = 0; y < a->Height(); ++y)
    for (int32_t x = 0; x < a->Width(); ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return false;
  return true;
}

TEST_F(SimulationWindowsTest, TwoDimensionalPicturesHaveTheirKnownPixels) {
  // Intensity, wavelength 40, separation 3 (D = 120, even), equal phases: the column midway
  // between the sources has no path difference, c = 2, v = 254.
  Settings2D(40, 3, 0, 0, false);
  TChildForm* w = New(true);
  TBitmap* pic = w->Picture();
  EXPECT_EQ(w->Source2X() - w->Source1X(), 120);
  const int32_t mid = (w->Source1X() + w->Source2X()) / 2;
  EXPECT_EQ(PixelOf(pic, mid, w->FieldTop() + 5), (Bgr{254, 214, 214}));
  // The margins keep the background colour 0xF8EEE7.
  EXPECT_EQ(PixelOf(pic, 3, w->FieldTop() + 5), (Bgr{0xF8, 0xEE, 0xE7}));
  EXPECT_EQ(PixelOf(pic, w->ClientWidth() - 4, w->FieldTop() + 5), (Bgr{0xF8, 0xEE, 0xE7}));
  // The sources stand in the middle of the field's height.
  EXPECT_EQ(w->SourceY(), (20 + w->ClientHeight() - 20) / 2);
  EXPECT_EQ(w->Source1X(), 10 + (w->ClientWidth() - 20 - 120) / 2);

  // Displacement, phases 0: at a source both cosines are cos(-90 degrees) = 0 and
  // cos(6 pi - 90 degrees) = 0, so v = 185; the red circle is drawn over it, but 4 pixels
  // beside the source, outside the circle, the formula holds again.
  Settings2D(40, 3, 0, 0, true);
  TChildForm* d = New(true);
  pic = d->Picture();
  EXPECT_EQ(PixelOf(pic, d->Source1X(), d->SourceY()), (Bgr{0, 0, 255}));
  const double k = 2 * std::numbers::pi / 40, p = -std::numbers::pi / 2;
  const int32_t x = d->Source1X(), y = d->SourceY() - 4;
  const double s = std::cos(k * 4 + p) + std::cos(k * std::hypot(120.0, 4.0) + p);
  const int v = static_cast<int>(std::nearbyint(35 * s)) + 185;
  EXPECT_EQ(PixelOf(pic, x, y), (Bgr{v, v - 40, v - 40}));
}

TEST_F(SimulationWindowsTest, NewCommandsCreateAWindowOnlyWhenTheDialogIsAccepted) {
  struct Case {
    bool Is2D;
    int Key;  // Return presses OK, Esc cancels
    uint32_t Character;
    int32_t Windows;
  };
  const Case cases[] = {
      {true, VK_RETURN, '\r', 1},
      {true, VK_ESCAPE, 0x1B, 0},
      {false, VK_RETURN, '\r', 1},
      {false, VK_ESCAPE, 0x1B, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.Is2D ? "2D" : "3D") << " key " << c.Key);
    Settings2D(11, 7, 33, 44, true);
    // The dialog's own entries, which only an accepted dialog hands to the new window.
    InterferensForm2D->Edit1->SetText("25");
    InterferensForm2D->Edit2->SetText("2");
    InterferensForm2D->Edit3->SetText("0");
    InterferensForm2D->Edit4->SetText("90");
    InterferensForm3D->Edit2->SetText("2");
    InterferensForm3D->Edit3->SetText("0");
    InterferensForm3D->Edit4->SetText("90");
    TCustomForm* dialog = c.Is2D ? static_cast<TCustomForm*>(InterferensForm2D) : InterferensForm3D;
    dialog->SetActiveControl(c.Is2D ? static_cast<TWinControl*>(InterferensForm2D->Edit1) : InterferensForm3D->Edit2);
    DeliverKeyInput(c.Key, true, c.Character);
    DeliverKeyInput(c.Key, false);
    EXPECT_TRUE((c.Is2D ? HovedForm->ActionNy2D : HovedForm->ActionNy3D)->Execute());
    Application->ProcessMessages();
    ASSERT_EQ(HovedForm->MDIChildCount(), c.Windows);
    EXPECT_EQ(DialogCancelled, c.Windows == 0 ? 1 : 0);
    if (c.Windows == 0) {
      EXPECT_DOUBLE_EQ(Separation, 7);
      EXPECT_DOUBLE_EQ(Phase2, 44);
      continue;
    }
    auto* child = dynamic_cast<TChildForm*>(HovedForm->MDIChildren(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Is2D(), c.Is2D ? 1 : 0);
    EXPECT_DOUBLE_EQ(child->Separation(), 2);
    EXPECT_DOUBLE_EQ(child->Phase1(), 0);
    EXPECT_DOUBLE_EQ(child->Phase2(), 90);
    if (c.Is2D) {
      EXPECT_DOUBLE_EQ(child->Wavelength(), 25);
    }
    HovedForm->ActionFjernAlleExecute(nullptr);
    Application->ProcessMessages();
  }
}

// Alt+F4 is Exit's, with the main window at the keys (no simulation open) or a simulation window.
// The menu bar's Simulation item carries Alt+F4 too but only opens its list: Exit below it runs
// its action (which asks its OnUpdate first), closes every simulation window and then asks the
// main window to close (refused here, so that the test program keeps its window). The window
// system's own close would neither run the action nor close the simulations first.
TEST_F(SimulationWindowsTest, AltF4RunsExit) {
  std::vector<std::string> heard;
  HovedForm->ActionAvslutt->OnUpdate = [&heard](TObject*) { heard.push_back("Exit"); };
  HovedForm->OnCloseQuery = [&heard](TObject*, bool& canClose) {
    heard.push_back("close with " + std::to_string(HovedForm->MDIChildCount()) + " simulations");
    canClose = false;
  };
  for (int simulations : {0, 2}) {
    SCOPED_TRACE(simulations ? "a simulation window at the keys" : "the main window at the keys");
    heard.clear();
    TChildForm* last = nullptr;
    for (int i = 0; i < simulations; ++i) last = New(i == 0);
    ASSERT_EQ(HovedForm->MDIChildCount(), simulations);
    SetActiveWindow(HovedForm->Handle());
    ::SetFocus(last ? last->Handle() : HovedForm->Handle());
    DeliverKeyInput(VK_MENU, true);
    DeliverKeyInput(VK_F4, true);
    DeliverKeyInput(VK_F4, false);
    DeliverKeyInput(VK_MENU, false);
    Application->ProcessMessages();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "Exit");
    EXPECT_EQ(heard.back(), "close with 0 simulations");
    EXPECT_EQ(HovedForm->MDIChildCount(), 0);
    EXPECT_TRUE(HovedForm->Visible());
  }
  HovedForm->ActionAvslutt->OnUpdate = nullptr;
  HovedForm->OnCloseQuery = nullptr;
}

TEST_F(SimulationWindowsTest, OneSidePutsTheSourcesOnTheFieldsLastRow) {
  OneSide = 1;
  TChildForm* w = New(true);
  // The hourglass of the computation gives the screen's cursor back: each window chooses its own.
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(w->SourceY(), w->ClientHeight() - 20);
  EXPECT_EQ(PixelOf(w->Picture(), w->Source2X(), w->SourceY()), (Bgr{0, 0, 255}));
}

TEST_F(SimulationWindowsTest, FlatSurfaceIsEvenlyLitAnd3DWindowsCannotBeChanged) {
  // Phases 0 and 180 with separation 0 cancel: z = 0, N = (0, 0, 1), N.L = sin 115 degrees,
  // |N.H| = 0.9878: blue round((0.36 * 0.9063 + 0.25 + 0.35 * 0.8318) * 255) = 221, green and
  // red 189.
  Separation = 0;
  Phase1 = 0;
  Phase2 = 180;
  TChildForm* w = New(false);
  EXPECT_EQ(w->Is2D(), 0);
  EXPECT_EQ(PixelOf(w->Picture(), w->ClientWidth() / 2, w->ClientHeight() / 2), (Bgr{221, 189, 189}));
  EXPECT_FALSE(HovedForm->ActionChangeParams->Enabled());
  EXPECT_TRUE(w->Hint().empty());
  // A click on a 3D window draws nothing.
  TBitmap before;
  before.Assign(w->Picture());
  Click(w, mbLeft, w->ClientWidth() / 2, w->ClientHeight() / 2);
  EXPECT_TRUE(SamePictures(&before, w->Picture()));
}

TEST_F(SimulationWindowsTest, FourTiledWindowsFillTheGridAndDisableNew) {
  const TPoint t = TileSize();
  std::vector<TChildForm*> made;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(HovedForm->ActionNy2D->Enabled()) << i;
    made.push_back(New(i % 2 == 0));
    EXPECT_EQ(SimulationCount, i + 1);
  }
  const TPoint slots[] = {{0, 0}, {t.x, 0}, {0, t.y}, {t.x, t.y}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(made[i]->Left(), slots[i].x) << i;
    EXPECT_EQ(made[i]->Top(), slots[i].y) << i;
    EXPECT_EQ(made[i]->Width(), t.x) << i;
  }
  EXPECT_FALSE(HovedForm->ActionNy2D->Enabled());
  EXPECT_FALSE(HovedForm->ActionNy3D->Enabled());
  for (TAction* a : {HovedForm->ActionLagre, HovedForm->ActionKopier, HovedForm->ActionSkrivUt,
                     HovedForm->ActionPrintScreen, HovedForm->ActionFjernAlle, HovedForm->ActionDeleteActive})
    EXPECT_TRUE(a->Enabled()) << a->Name();

  // Delete Active closes the newest (the active one) and packs the rest into the first slots
  // in the order of the window list; New is possible again.
  HovedForm->ActionDeleteActiveExecute(nullptr);
  EXPECT_EQ(HovedForm->MDIChildCount(), 3);
  EXPECT_TRUE(HovedForm->ActionNy2D->Enabled());
  EXPECT_TRUE(HovedForm->ActionNy3D->Enabled());
  std::vector<TPoint> placed = Positions();
  std::sort(placed.begin(), placed.end(), [](TPoint a, TPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  const std::vector<TPoint> expected = {{0, 0}, {t.x, 0}, {0, t.y}};
  ASSERT_EQ(placed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(placed[i].x, expected[i].x) << i;
    EXPECT_EQ(placed[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(SimulationCount, 3);
}

// The manual the program ships says what four tiled windows do: New 2D and New 3D are greyed
// out until one is deleted; no window is replaced by the next.
TEST_F(SimulationWindowsTest, TheManualSaysWhatFourWindowsDo) {
  for (int i = 0; i < 4; ++i) New(true);
  ASSERT_FALSE(HovedForm->ActionNy2D->Enabled());
  ASSERT_FALSE(HovedForm->ActionNy3D->Enabled());
  const std::string manual = ReadTextFile(std::string(TARVOLIN_PAGES) + "/Manual.htm");
  const size_t four = manual.find("When four are open");
  ASSERT_NE(four, std::string::npos);
  const std::string rest = manual.substr(four, manual.find("</p>", four) - four);
  for (const char* said : {"<b>New 2D...</b> and <b>New 3D...</b> are greyed out", "<b>Delete Active</b>"})
    EXPECT_NE(rest.find(said), std::string::npos) << said << " in: " << rest;
  EXPECT_EQ(rest.find("replaced"), std::string::npos) << rest;
}

TEST_F(SimulationWindowsTest, AFifthTiledWindowNeverLandsOnAnother) {
  std::vector<TChildForm*> made;
  for (int i = 0; i < 4; ++i) made.push_back(New(true));
  // Focus a window in the first slot: it is the first of the list and goes for the new one.
  made[0]->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(HovedForm->MDIChildren(0), made[0]);
  New(true);
  ASSERT_EQ(HovedForm->MDIChildCount(), 4);
  std::vector<TPoint> p = Positions();
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = i + 1; j < p.size(); ++j)
      EXPECT_FALSE(p[i].x == p[j].x && p[i].y == p[j].y) << i << " and " << j << " share a slot";
}

TEST_F(SimulationWindowsTest, FullSizeRequestClosesEverythingFirstAndATiledOneClosesIt) {
  New(true);
  New(false);
  FullSize = 1;
  TChildForm* full = New(true);
  EXPECT_EQ(HovedForm->MDIChildCount(), 1);
  EXPECT_EQ(FullSizeShown, 1);
  EXPECT_EQ(SimulationCount, 0);
  EXPECT_EQ(full->Left(), 0);
  EXPECT_EQ(full->Width(), HovedForm->ClientWidth());
  FullSize = 0;
  TChildForm* tiled = New(true);
  EXPECT_EQ(HovedForm->MDIChildCount(), 1);
  EXPECT_EQ(FullSizeShown, 0);
  EXPECT_EQ(SimulationCount, 1);
  EXPECT_EQ(tiled->Left(), 0);
  EXPECT_EQ(tiled->Top(), 0);
}

// While the dialog waits, memory for the next window's picture and clean copy is made ready;
// the window then draws in it instead of in fresh memory. A full-size 24-bit picture of the
// test screen takes more than the megabyte from which pictures take such memory.
TEST_F(SimulationWindowsTest, TheNextWindowsPicturesAreMadeReadyAndTakeTheirMemoryFromThere) {
  FullSize = 1;
  PrepareSimulationWindow(HovedForm, HovedForm->MenuBarHeight());
  const size_t ready = LargeBlockBytesKept();
  TChildForm* full = New(true);
  const auto picture = static_cast<size_t>((full->ClientWidth() * 3 + 3) / 4 * 4) * full->ClientHeight();
  ASSERT_GE(picture, size_t(1) << 20);
  EXPECT_GE(ready, 2 * picture) << "both pictures fit in what was made ready";
  EXPECT_LE(LargeBlockBytesKept() + 2 * picture, ready) << "both pictures took their memory from there";
  HovedForm->ActionFjernAlleExecute(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(LargeBlockBytesKept(), ready) << "a closed window's pictures are kept for the next one";
  ReserveLargeBlocks(0, 0);
}

TEST_F(SimulationWindowsTest, DeletingTheLastWindowsSwitchesTheSimulationActionsOff) {
  New(true);
  HovedForm->ActionDeleteActiveExecute(nullptr);
  EXPECT_EQ(HovedForm->MDIChildCount(), 0);
  EXPECT_FALSE(HovedForm->ActionDeleteActive->Enabled());
  EXPECT_FALSE(HovedForm->ActionChangeParams->Enabled());
  New(true);
  New(true);
  HovedForm->ActionFjernAlleExecute(nullptr);
  EXPECT_EQ(DeletingAll, 1);
  Application->ProcessMessages();
  EXPECT_EQ(HovedForm->MDIChildCount(), 0);
  EXPECT_EQ(SimulationCount, 0);
  EXPECT_FALSE(HovedForm->ActionFjernAlle->Enabled());
  EXPECT_TRUE(HovedForm->ActionNy2D->Enabled());
  New(true);
  EXPECT_EQ(DeletingAll, 0);
}

TEST_F(SimulationWindowsTest, AClosedWindowNeitherPaintsNorMeasuresBeforeItIsFreed) {
  TChildForm* w = New(true);
  New(true);
  w->Close();
  // Not yet released: painting and clicking find the bitmaps gone and do nothing.
  EXPECT_EQ(w->Picture(), nullptr);
  w->Repaint();
  Click(w, mbLeft, w->ClientWidth() / 2, w->ClientHeight() / 2);
  // A second close before the release does not count the window out twice.
  w->Close();
  EXPECT_EQ(SimulationCount, 1);
  Application->ProcessMessages();
  EXPECT_EQ(HovedForm->MDIChildCount(), 1);
}

TEST_F(SimulationWindowsTest, PhaseDifferencesFoldIntoZeroTo180Degrees) {
  struct Case {
    double s1, s2, phase1, phase2;
    int32_t expected;
  } cases[] = {
      {3.2, 3.2, 0, 0, 0},      // the bisector of in-phase sources
      {3.2, 3.2, 0, 180, 180},  // the bisector of opposite sources
      {2.0, 2.5, 0, 0, 180},    // half a wavelength between in-phase sources
      {2.0, 2.25, 0, 0, 90},    // a quarter
      {2.25, 2.0, 0, 0, 90},    // the other way round: frac keeps the sign, the result does not
      {1.0, 1.9, 0, 0, 36},     // 324 degrees is 36 the short way
      {0.5, 0.5, 300, 10, 70},  // 290 degrees folds to 70
      {0.0, 0.0, 90, 45, 45},   // the phases alone
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhaseDifference(c.s1, c.s2, c.phase1, c.phase2), c.expected) << c.s1 << " " << c.s2;
}

TEST_F(SimulationWindowsTest, FieldClickOnTheBisectorMeasuresNoDifference) {
  TChildForm* w = New(true);
  const int32_t mid = (w->Source1X() + w->Source2X()) / 2;
  const int32_t y = w->FieldTop() + 30;
  TBitmap clean;
  clean.Assign(w->Picture());
  Click(w, mbLeft, mid, y);
  // The result line: s1 = s2, so "Δs = 0.00 λ" and "Δφ = 0°" ("D", "l", "Df" and "o" show as
  // Greek letters and a degree mark in their fonts).
  const double s = std::hypot(mid - w->Source1X(), y - w->SourceY()) / 40;
  TBitmap scratch;
  scratch.SetSize(10, 10);
  std::vector<std::string> texts;
  for (const TTextPiece& p : MeasurementLinePieces(scratch.Canvas(), w->ClientWidth(), 0, s, s))
    texts.push_back(p.Font + ":" + p.Text);
  const std::string sText = FloatToStrF(s, ffFixed, 7, 2);
  const std::vector<std::string> expected = {
      "System:s", "System:1", "System: = " + sText, "Symbol:l", "System:s",     "System:2", "System: = " + sText,
      "Symbol:l", "Symbol:D", "System:s = 0.00",    "Symbol:l", "Symbol:Df = ", "System:0", "System:o"};
  EXPECT_EQ(texts, expected);
  // The paths are drawn in black from both sources to the point, into the picture; the snapshot
  // keeps the clean picture.
  TBitmap* pic = w->Picture();
  EXPECT_FALSE(SamePictures(&clean, pic));
  EXPECT_TRUE(SamePictures(&clean, w->Snapshot()));
  EXPECT_EQ(w->Hint(), LoadStr(65102));
  // A right click changes nothing.
  TBitmap measured;
  measured.Assign(pic);
  Click(w, mbRight, mid, y + 40);
  EXPECT_TRUE(SamePictures(&measured, w->Picture()));
  EXPECT_EQ(w->Hint(), LoadStr(65102));
}

// Where a piece of the result line leaves ink, drawn alone in red on white: its columns and rows.
struct TInkBox {
  int32_t Left = INT32_MAX, Top = INT32_MAX, Right = -1, Bottom = -1;
};
TInkBox InkOf(const TTextPiece& piece, int32_t width) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(width, 30);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect({0, 0, width, 30});
  b.Canvas()->Brush()->SetStyle(bsClear);
  b.Canvas()->Font()->SetName(piece.Font);
  b.Canvas()->Font()->SetSize(piece.Size);
  b.Canvas()->Font()->SetColor(clRed);
  b.Canvas()->TextOut(piece.X, piece.Y, piece.Text);
  TInkBox ink;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (PixelOf(&b, x, y) != Bgr{255, 255, 255}) {
        ink.Left = std::min(ink.Left, x);
        ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

// s₁ and s₂ of the result line: the letter, its subscript and " = ..." each keep their ink within
// their own advance (from their x to the next piece's), the subscript sits lower than the letter,
// within the 20 rows above the field, and is drawn tall enough to read (a digit of 7 rows or more).
TEST_F(SimulationWindowsTest, TheResultLinesSubscriptsStandClearOfTheirNeighbours) {
  TBitmap scratch;
  scratch.SetSize(10, 10);
  const std::vector<TTextPiece> pieces = MeasurementLinePieces(scratch.Canvas(), 506, 170, 4.52, 4.00);
  ASSERT_GE(pieces.size(), 7u);
  for (size_t s : {size_t{0}, size_t{4}}) {  // "s", its subscript, " = 4.52" (" = 4.00")
    SCOPED_TRACE(pieces[s + 1].Text);
    const TInkBox letter = InkOf(pieces[s], 506), subscript = InkOf(pieces[s + 1], 506),
                  rest = InkOf(pieces[s + 2], 506);
    EXPECT_EQ(pieces[s].Text, "s");
    EXPECT_GE(letter.Left, pieces[s].X);
    EXPECT_LT(letter.Right, pieces[s + 1].X);
    EXPECT_GE(subscript.Left, pieces[s + 1].X);
    EXPECT_LT(subscript.Right, pieces[s + 2].X);
    EXPECT_GT(rest.Left, subscript.Right);
    EXPECT_GT(subscript.Bottom, letter.Bottom);
    EXPECT_LT(subscript.Bottom, 20);
    EXPECT_GE(subscript.Bottom - subscript.Top + 1, 7);
  }
}

// The window's client area as the screen shows it.
void CopyScreen(TChildForm* w, TBitmap& into) {
  into.SetPixelFormat(pf24bit);
  into.SetSize(w->ClientWidth(), w->ClientHeight());
  HDC dc = GetDC(w->Handle());
  BitBlt(into.Canvas()->Handle(), 0, 0, w->ClientWidth(), w->ClientHeight(), dc, 0, 0, SRCCOPY);
  ReleaseDC(w->Handle(), dc);
}

// The top margin (the rows above the field) as the result line for these values leaves it on
// the clean picture.
void ExpectedTopMargin(TChildForm* w, int32_t deltaPhi, double s1, double s2, TBitmap& into) {
  HDC dc = GetDC(w->Handle());
  BitBlt(dc, 0, 0, w->ClientWidth(), w->ClientHeight(), w->Snapshot()->Canvas()->Handle(), 0, 0, SRCCOPY);
  ReleaseDC(w->Handle(), dc);
  DrawMeasurementLine(w, deltaPhi, s1, s2);
  CopyScreen(w, into);
}

bool SameRows(TBitmap* a, TBitmap* b, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < a->Width(); ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return false;
  return true;
}

// Wavelength 40, separation 0.75: the sources stand D = 30 pixels apart on row ys. A click 40
// pixels straight above or below one source is 40 pixels from it and sqrt(30^2 + 40^2) = 50 from
// the other, 1.00 and 1.25 wavelengths. The phase difference is round(frac(s2 - s1) * 360 - phase2
// + phase1) mod 360, folded into 0 .. 180:
//   above source 1, phases 30 and 0:  0.25 * 360 + 30 = 120
//   above source 2, phases 30 and 0:  -0.25 * 360 + 30 = -60, so 60
//   below source 2, phases 0 and 90:  -0.25 * 360 - 90 = -180, so 180
TEST_F(SimulationWindowsTest, AFieldClickMeasuresThePathsAndThePhaseDifferenceOfThePoint) {
  struct Case {
    int Source;  // the source the point is above or below
    int32_t Dy;
    double Phase1, Phase2;
    double S1, S2;
    int32_t DeltaPhi;
  } cases[] = {
      {1, -40, 30, 0, 1.00, 1.25, 120},
      {2, -40, 30, 0, 1.25, 1.00, 60},
      {2, 40, 0, 90, 1.25, 1.00, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << c.Source << " dy " << c.Dy);
    Settings2D(40, 0.75, c.Phase1, c.Phase2, true);
    TChildForm* w = New(true);
    ASSERT_EQ(w->Source2X() - w->Source1X(), 30);
    // The paths and their waves (10 pixels across) stay below the top margin.
    ASSERT_GT(w->SourceY() - 60, w->FieldTop());
    Click(w, mbLeft, c.Source == 1 ? w->Source1X() : w->Source2X(), w->SourceY() + c.Dy);
    TBitmap measured;
    measured.Assign(w->Picture());
    TBitmap expected;
    ExpectedTopMargin(w, c.DeltaPhi, c.S1, c.S2, expected);
    EXPECT_TRUE(SameRows(&measured, &expected, w->FieldTop()));
    // The comparison tells the values apart: one degree more is another line.
    ExpectedTopMargin(w, c.DeltaPhi + 1, c.S1, c.S2, expected);
    EXPECT_FALSE(SameRows(&measured, &expected, w->FieldTop()));
    HovedForm->ActionFjernAlleExecute(nullptr);
    Application->ProcessMessages();
  }
}

TEST_F(SimulationWindowsTest, SideFrameClickDrawsTheLineAndTheProfile) {
  Settings2D(40, 3, 0, 0, false);
  TChildForm* w = New(true);
  const int32_t y = w->SourceY();
  // One pixel above the field nothing is drawn; on the field's top row the line is.
  TBitmap clean;
  clean.Assign(w->Picture());
  Click(w, mbLeft, 3, w->FieldTop() - 1);
  EXPECT_TRUE(SamePictures(&clean, w->Picture()));
  Click(w, mbLeft, 3, y);
  EXPECT_EQ(w->Hint(), LoadStr(65072));
  // Intensity profile on the sources' row: f(x) = round(y - (cos(k (r2 - r1)) + 1) * 7) with
  // equal phases (p2 - p1 = 0). Between the sources r2 - r1 changes, outside it is 120 pixels,
  // three whole wavelengths, so the profile sits 14 pixels above the line there.
  TBitmap* pic = w->Picture();
  const int32_t left = w->FieldLeft() + 2;
  EXPECT_EQ(PixelOf(pic, left, y - 14), (Bgr{0, 255, 255}));
  EXPECT_EQ(PixelOf(pic, left, y), (Bgr{255, 0, 0}));
  const int32_t mid = (w->Source1X() + w->Source2X()) / 2;
  EXPECT_EQ(PixelOf(pic, mid, y - 14), (Bgr{0, 255, 255}));
  // A second click wipes the first overlay: a line on another row leaves none on this one.
  Click(w, mbLeft, w->ClientWidth() - 3, y + 60);
  EXPECT_NE(PixelOf(pic, left, y), (Bgr{255, 0, 0}));
  EXPECT_EQ(PixelOf(pic, left, y + 60), (Bgr{255, 0, 0}));
}

TEST_F(SimulationWindowsTest, MainWindowTextsComeFromTheStringTable) {
  struct Case {
    TAction* action;
    const char* caption;
    const char* hint;
  } cases[] = {
      {HovedForm->ActionNy2D, "New &2D...", "Create a new 2-dimensional simulation"},
      {HovedForm->ActionApneFilm, "&Open...", "Open a simulation animation"},
      {HovedForm->ActionApneOppgaver, "&Open...", "Open an activity"},
      {HovedForm->ActionSkrivUt, "&Print Active...", ""},
      {HovedForm->ActionPrintScreen, "Print S&creen...", "Print all simulations"},
      {HovedForm->ActionAvslutt, "&Exit", "Exit Tarvolin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.action->Caption(), c.caption);
    EXPECT_EQ(c.action->Hint(), c.hint);
  }
  EXPECT_EQ(HovedForm->MenySimulering->Caption(), "Simulation");
  EXPECT_EQ(HovedForm->MenyHjelp->Caption(), "Help");
  EXPECT_EQ(HovedForm->ActionDeleteActive->ShortCut(), TShortCut(0x2E));
  EXPECT_EQ(HovedForm->ActionFjernAlle->ShortCut(), TShortCut(scCtrl | 0x2E));
  EXPECT_EQ(HovedForm->ActionBruksanvisning->ShortCut(), TShortCut(0x70));
  // The printer that writes PDF files is always there.
  EXPECT_TRUE(THovedForm::HasPrinter());
}

// The file dialogs take their texts from the string table; saving starts in the user's own
// "Simulations" folder (the main window makes it), activities in the program's.
TEST_F(SimulationWindowsTest, FileDialogsHaveTheirTextsAndFolders) {
  struct Case {
    TOpenDialog* dialog;
    const char* title;
    const char* filter;
    bool checkExists;
  } cases[] = {
      {HovedForm->AapneFilmDialog, "Open Animation", "Animation|*.asi", true},
      {HovedForm->ApneOppgaveDialog, "Open Activity", "HTML|*.htm", true},
      {HovedForm->LagreDialog, "Save Simulation", "JPEG|*.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.dialog->Title(), c.title);
    EXPECT_EQ(c.dialog->Filter(), c.filter);
    EXPECT_EQ(dynamic_cast<TskSkinOpenDialog*>(c.dialog)->CheckFileExists(), c.checkExists);
  }
  EXPECT_EQ(HovedForm->LagreDialog->InitialDir(), UserDataFolder() + "Simulations");
  EXPECT_EQ(HovedForm->AapneFilmDialog->InitialDir(), UserDataFolder() + "Animations");
  const std::string activities = ProgramFolder + "Activities";
  EXPECT_EQ(HovedForm->ApneOppgaveDialog->InitialDir(), DirectoryExists(activities) ? activities : ProgramFolder);
}

// Every skinned dialog of the main window draws its frame and its controls in the program's skin.
TEST_F(SimulationWindowsTest, SkinnedDialogsTakeTheProgramsSkin) {
  struct Case {
    const char* name;
    TskSkinData* frame;
    TskSkinData* controls;
  } cases[] = {
      {"message box", HovedForm->skSkinMessage1->SkinData(), HovedForm->skSkinMessage1->CtrlSkinData()},
      {"open animation", HovedForm->AapneFilmDialog->SkinData(), HovedForm->AapneFilmDialog->CtrlSkinData()},
      {"open activity", HovedForm->ApneOppgaveDialog->SkinData(), HovedForm->ApneOppgaveDialog->CtrlSkinData()},
      {"save", HovedForm->LagreDialog->SkinData(), HovedForm->LagreDialog->CtrlSkinData()},
      {"chooser", HovedForm->skSelectSkinDialog1->SkinData(), HovedForm->skSelectSkinDialog1->CtrlSkinData()},
      {"print settings", HovedForm->SkrivUtDialog1->SkinData(), HovedForm->SkrivUtDialog1->CtrlSkinData()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.frame, HovedForm->skSkinData1);
    EXPECT_EQ(c.controls, HovedForm->skSkinData1);
  }
  EXPECT_EQ(HovedForm->SkrivUtDialog1->Copies(), 0);
}

}  // namespace

namespace {

TEST_F(SimulationWindowsTest, MenuFontsGrowWithTheScreenWidth) {
  struct Case {
    int32_t width;
    bool skinFont;
    int32_t height;
  } cases[] = {{1280, true, 14},  {1281, false, 16}, {1600, false, 16},
               {1601, false, 18}, {1920, false, 18}, {1921, false, 20}};
  const TRect old = HovedForm->BoundsRect();
  // A window keeps to the screen's size: the screen is made wide enough for every case.
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  ResizeScreenForTesting({0, 0, 2400, 1200}, {0, 0, 2400, 1200});
  for (const Case& c : cases) {
    HovedForm->skSkinForm1->SetUseSkinFontInMenu(true);
    HovedForm->skSkinMainMenuBar1->SetUseSkinFont(true);
    HovedForm->skSkinForm1->GetDefMenuItemFont()->SetHeight(14);
    HovedForm->skSkinMainMenuBar1->DefItemFont()->SetHeight(14);
    HovedForm->SetBounds(0, 0, c.width, 700);
    HovedForm->ApplyMenuFonts();
    EXPECT_EQ(HovedForm->skSkinForm1->UseSkinFontInMenu(), c.skinFont) << c.width;
    EXPECT_EQ(HovedForm->skSkinMainMenuBar1->UseSkinFont(), c.skinFont) << c.width;
    EXPECT_EQ(HovedForm->skSkinForm1->GetDefMenuItemFont()->Height(), c.height) << c.width;
    EXPECT_EQ(HovedForm->skSkinMainMenuBar1->DefItemFont()->Height(), c.height) << c.width;
  }
  ResizeScreenForTesting(screen, work);
  HovedForm->SetBoundsRect(old);
}

TEST(UserDataFolderTest, FollowsTheDataFolderAndIsEmptyWithoutOne) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(UserDataFolder(), "/srv/data/Dravik/Kestrund/");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(UserDataFolder(), "");
  oldXdg ? setenv("XDG_DATA_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace

namespace {

TEST(UpdateCheckTest, AnUnreachableServerIsNotTheLatestRelease) {
  const std::filesystem::path served =
      std::filesystem::temp_directory_path() / ("tarvolin-update-" + std::to_string(getpid()));
  std::filesystem::create_directories(served);
  const std::string local = (served / "abc.dat").string();
  std::ofstream(local) << "abc";
  TLoopbackServer server("http", served.string());
  TNetUpdate engine(nullptr);
  // Without the program's host: once a test has made the main window, the engine would show its
  // own error in a modal box that nobody closes.
  struct THostless {
    TNetUpdateHost* Saved = NuHost();
    THostless() { NuSetHost(nullptr); }
    ~THostless() { NuSetHost(Saved); }
  } hostless;
  // The program's folder; with a journal that cannot be read, its last update was not finished.
  const std::string program = (served / "program").string();
  std::filesystem::create_directories(program);
  struct Case {
    std::string url, control;
    bool unfinished;
    int notice;  // 0: the wizard follows
  } cases[] = {
      {server.Base() + "/tarvolin.inf", "[update]\nunconditional=1\n", false, 0},
      {server.Base() + "/tarvolin.inf", "[update]\nnewchecksum=293\nlocalversion=" + local + "\n", false, 65076},
      {server.Base() + "/missing.inf", "", false, 65183},
      {"http://127.0.0.1:1/tarvolin.inf", "", false, 65183},
      // The wizard tells why no update can be installed, whatever the server says.
      {server.Base() + "/tarvolin.inf", "[update]\nnewchecksum=293\nlocalversion=" + local + "\n", true, 0},
      {"http://127.0.0.1:1/tarvolin.inf", "", true, 0},
  };
  for (const Case& c : cases) {
    std::ofstream(served / "tarvolin.inf") << c.control;
    std::filesystem::remove(program + "/.nusetup-journal");
    if (c.unfinished) std::ofstream(program + "/.nusetup-journal") << "nusetup journal 2\nprocess 12\n";
    engine.URL = c.url;
    EXPECT_EQ(UpdateCheckNotice(&engine, program), c.notice ? LoadStr(c.notice) : "")
        << c.url << " " << c.control << " " << c.unfinished;
  }
  std::filesystem::remove_all(served);
}

}  // namespace

namespace {

// What the restart question box showed, read while its own modal loop runs.
struct TQuestionSeen {
  bool Shown = false;
  std::string Text;
  RECT Label{};   // the label, in the box's client coordinates
  RECT Client{};  // the box's client area
  int Ink = 0;    // dark pixels inside the label on the screen
};
TQuestionSeen gQuestion;

BOOL NoteBoxChild(HWND child, LPARAM lParam) {
  auto* no = reinterpret_cast<HWND*>(lParam);
  if (GetClassName(child) == "BUTTON" && GetWindowText(child) == "&No") *no = child;
  if (GetClassName(child) != "STATIC") return TRUE;
  gQuestion.Text = GetWindowText(child);
  GetWindowRect(child, &gQuestion.Label);
  RECT screen = gQuestion.Label;
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&gQuestion.Label), 2);
  HDC dc = GetDC(nullptr);
  for (LONG y = screen.top; y < screen.bottom; ++y)
    for (LONG x = screen.left; x < screen.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      gQuestion.Ink += GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60;
    }
  ReleaseDC(nullptr, dc);
  return TRUE;
}

// Reads the box once it is up and answers No, so that the update goes no further.
void ReadRestartQuestion(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = FindWindow("TarvolinMessageBox", nullptr);
  if (!box || !IsWindowVisible(box)) return;
  KillTimer(nullptr, id);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  gQuestion.Shown = true;
  GetClientRect(box, &gQuestion.Client);
  HWND no = nullptr;
  EnumChildWindows(box, NoteBoxChild, reinterpret_cast<LPARAM>(&no));
  if (no) SendMessage(no, BM_CLICK, 0, 0);
}

// The question before the program ends for its new files comes from the updater's own texts,
// which the program carries: the box shows it in a label inside the box, drawn in dark ink.
// The text has 43 letters and marks besides its spaces; each leaves at least one dark pixel.
TEST_F(SimulationWindowsTest, TheRestartQuestionShowsItsText) {
  TNetUpdate* update = HovedForm->NetUpdate1;
  update->SilentRestart = false;
  gQuestion = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 0, ReadRestartQuestion);
  update->DoRestart();
  KillTimer(nullptr, timer);
  ASSERT_TRUE(gQuestion.Shown);
  EXPECT_EQ(gQuestion.Text, "Shutdown application to update executable files ?");
  const RECT& l = gQuestion.Label;
  EXPECT_GT(l.right - l.left, 0);
  EXPECT_GT(l.bottom - l.top, 0);
  EXPECT_TRUE(l.left >= 0 && l.top >= 0 && l.right <= gQuestion.Client.right && l.bottom <= gQuestion.Client.bottom)
      << l.left << "," << l.top << " " << l.right << "," << l.bottom;
  EXPECT_GE(gQuestion.Ink, 43);
}

}  // namespace
