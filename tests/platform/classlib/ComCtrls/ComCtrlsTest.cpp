#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/CommCtrl.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

class ComCtrlsTest : public ControlTestBase {};

// Keeps the codes of the scroll messages its parent hands back.
class TRecordingTrackBar : public TTrackBar {
 public:
  using TTrackBar::TTrackBar;
  std::vector<UINT> Codes;

 protected:
  void Dispatch(TMessage& message) override {
    if (message.Msg == CN_HSCROLL || message.Msg == CN_VSCROLL) Codes.push_back(LOWORD(message.WParam));
    TTrackBar::Dispatch(message);
  }
};

// The thumb's centre for a position: the channel runs from 13 pixels in to 14 pixels before
// the far end (an 11-pixel thumb and an 8-pixel margin), positions spread evenly, truncated.
int ThumbCentre(int length, int position, int min, int max) {
  int first = 8 + 5, last = length - 8 - 5 - 1;
  return first + (position - min) * (last - first) / (max - min);
}

TRecordingTrackBar* MakeTrackBar(TForm* form) {
  auto* bar = new TRecordingTrackBar(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 150, 40);
  bar->SetMax(10);
  bar->SetPageSize(3);
  bar->SetPosition(5);
  return bar;
}

}  // namespace

TEST_F(ComCtrlsTest, TrackBarKeysMoveThePositionAndTellTheScrollCodes) {
  TForm* form = ShownForm();
  TRecordingTrackBar* bar = MakeTrackBar(form);
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  bar->SetFocus();
  struct Case {
    int Key;
    int Position;
    UINT Code;
  };
  const Case cases[] = {{VK_RIGHT, 6, TB_LINEDOWN},  {VK_LEFT, 5, TB_LINEUP},  {VK_UP, 4, TB_LINEUP},
                        {VK_NEXT, 7, TB_PAGEDOWN},   {VK_PRIOR, 4, TB_PAGEUP}, {VK_END, 10, TB_BOTTOM},
                        {VK_RIGHT, 10, TB_LINEDOWN}, {VK_HOME, 0, TB_TOP},     {VK_LEFT, 0, TB_LINEUP}};
  int expectedChanges = 0, last = 5;
  for (const auto& [key, position, code] : cases) {
    bar->Codes.clear();
    Press(key);
    Application->ProcessMessages();
    EXPECT_EQ(bar->Position(), position) << key;
    EXPECT_EQ(SendMessage(bar->Handle(), TBM_GETPOS, 0, 0), position);
    EXPECT_EQ(bar->Codes, (std::vector<UINT>{code, TB_ENDTRACK})) << key;
    if (position != last) ++expectedChanges;
    last = position;
  }
  EXPECT_EQ(changes, expectedChanges);  // a key that cannot move the thumb changes nothing
  delete form;
}

TEST_F(ComCtrlsTest, TrackBarThumbFollowsTheMouseAndAClickBesideItPages) {
  TForm* form = ShownForm();
  TRecordingTrackBar* bar = MakeTrackBar(form);
  int from = ThumbCentre(150, 5, 0, 10), to = ThumbCentre(150, 8, 0, 10);
  Drag(bar, {from, 12}, {to, 12});
  Application->ProcessMessages();
  EXPECT_EQ(bar->Position(), 8);
  EXPECT_EQ(bar->Codes, (std::vector<UINT>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
  bar->Codes.clear();
  ClickAt(bar, ThumbCentre(150, 1, 0, 10), 12);  // left of the thumb: a page back
  Application->ProcessMessages();
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_EQ(bar->Codes, (std::vector<UINT>{TB_PAGEUP, TB_ENDTRACK}));
  delete form;
}

TEST_F(ComCtrlsTest, TrackBarPositionStaysInItsRange) {
  TForm* form = ShownForm();
  TRecordingTrackBar* bar = MakeTrackBar(form);
  bar->SetPosition(42);
  EXPECT_EQ(bar->Position(), 10);
  bar->SetMax(4);
  EXPECT_EQ(bar->Position(), 4);
  EXPECT_EQ(SendMessage(bar->Handle(), TBM_GETPOS, 0, 0), 4);
  delete form;
}

TEST_F(ComCtrlsTest, UpDownStepsItsAssociateWithinTheRange) {
  TForm* form = ShownForm();
  auto* buddy = new TEdit(form);
  buddy->SetParent(form);
  buddy->SetBounds(10, 10, 80, 24);
  auto* upDown = new TUpDown(form);
  upDown->SetParent(form);
  upDown->SetMin(0);
  upDown->SetMax(1500);
  upDown->SetIncrement(500);
  upDown->SetPosition(900);
  upDown->SetAssociate(buddy);
  std::vector<TUDBtnType> clicks;
  upDown->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
  // The up-down stands at the right of its associate, which gives up the room.
  EXPECT_EQ(upDown->Left() + upDown->Width(), 90);
  EXPECT_EQ(buddy->Width(), 80 - upDown->Width());
  EXPECT_EQ(buddy->Text(), "900");
  struct Step {
    bool Up;
    const char* Text;
  };
  for (auto [up, text] : {Step{true, "1,400"}, Step{true, "1,500"}, Step{false, "1,000"}}) {
    ClickAt(upDown, upDown->Width() / 2, up ? 2 : upDown->Height() - 3);
    Application->ProcessMessages();
    EXPECT_EQ(buddy->Text(), text);
  }
  EXPECT_EQ(upDown->Position(), 1000);
  EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btNext, btPrev}));
  // A number typed into the associate is where the next step starts.
  buddy->SetText("20");
  buddy->SetFocus();
  Press(VK_UP);
  Application->ProcessMessages();
  EXPECT_EQ(buddy->Text(), "520");
  // OnChanging may refuse a step.
  upDown->OnChanging = [](TObject*, bool& allow) { allow = false; };
  Press(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(buddy->Text(), "520");
  EXPECT_EQ(upDown->Position(), 520);
  delete form;
}

TEST_F(ComCtrlsTest, UpDownWrapsWhenAskedTo) {
  TForm* form = ShownForm();
  auto* upDown = new TUpDown(form);
  upDown->SetParent(form);
  upDown->SetMax(3);
  upDown->SetPosition(3);
  upDown->SetWrap(true);
  upDown->SetFocus();
  Press(VK_UP);
  Application->ProcessMessages();
  EXPECT_EQ(upDown->Position(), 0);
  Press(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(upDown->Position(), 3);
  delete form;
}

TEST_F(ComCtrlsTest, ProgressBarKeepsItsPositionInRangeAndStepsRound) {
  TForm* form = ShownForm();
  auto* bar = new TProgressBar(form);
  bar->SetParent(form);
  bar->SetMax(25);
  bar->SetPosition(30);
  EXPECT_EQ(bar->Position(), 25);
  bar->SetPosition(20);
  bar->StepIt();  // 30 is past the end: 5 beyond the start
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_EQ(SendMessage(bar->Handle(), PBM_GETPOS, 0, 0), 5);
  delete form;
}

namespace {

struct TPages {
  TPageControl* Control;
  std::vector<TTabSheet*> Sheets;
};

TPages MakePages(TForm* form, std::initializer_list<const char*> captions) {
  TPages p{new TPageControl(form), {}};
  p.Control->SetParent(form);
  p.Control->SetBounds(8, 8, 329, 265);
  for (const char* caption : captions) {
    auto* sheet = new TTabSheet(form);
    sheet->SetPageControl(p.Control);
    sheet->SetCaption(caption);
    p.Sheets.push_back(sheet);
  }
  return p;
}

// Which sheets show: the class library's view and the window's.
std::vector<bool> Shown(const TPages& p) {
  std::vector<bool> shown;
  for (TTabSheet* s : p.Sheets) {
    EXPECT_EQ(s->Visible(), IsWindowVisible(s->Handle()) != 0) << s->Caption();
    shown.push_back(s->Visible());
  }
  return shown;
}

}  // namespace

TEST_F(ComCtrlsTest, PageControlShowsThePageOfTheTabClickedOrSteppedTo) {
  TForm* form = ShownForm();
  TPages p = MakePages(form, {"Welcome", "Hidden", "Version", "Done"});
  p.Sheets[1]->SetTabVisible(false);
  std::vector<int32_t> changes;
  p.Control->OnChange = [&](TObject*) { changes.push_back(p.Control->ActivePageIndex()); };
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[0]);  // the first page shows at first
  EXPECT_EQ(Shown(p), (std::vector<bool>{true, false, false, false}));
  // Tab 1 is "Version": the hidden page has no tab.
  TRect tab = p.Control->TabRect(1);
  ClickAt(p.Control, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  Application->ProcessMessages();
  EXPECT_EQ(p.Control->ActivePageIndex(), 2);
  EXPECT_EQ(Shown(p), (std::vector<bool>{false, false, true, false}));
  p.Control->SetFocus();
  for (int key : {VK_RIGHT, VK_RIGHT, VK_LEFT}) Press(key);
  Application->ProcessMessages();
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 3, 0, 3}));
  // OnChanging may keep the page; a change in code tells nobody.
  p.Control->OnChanging = [](TObject*, bool& allow) { allow = false; };
  Press(VK_RIGHT);
  Application->ProcessMessages();
  EXPECT_EQ(p.Control->ActivePageIndex(), 3);
  p.Control->SetActivePageIndex(1);
  EXPECT_EQ(Shown(p), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(changes.size(), 4u);
  delete form;
}

TEST_F(ComCtrlsTest, PageFillsTheControlWhenFlatButtonTabsAreAllHidden) {
  TForm* form = ShownForm();
  TPages p = MakePages(form, {"One", "Two"});
  p.Control->SetStyle(tsFlatButtons);
  for (TTabSheet* s : p.Sheets) s->SetTabVisible(false);
  p.Control->SetActivePageIndex(1);
  EXPECT_EQ(p.Sheets[1]->BoundsRect(), Rect(0, 0, 329, 265));
  // With tabs the page lies below them, inside the frame of the tab style.
  p.Control->SetStyle(tsTabs);
  p.Sheets[0]->SetTabVisible(true);
  TRect tab = p.Control->TabRect(0);
  EXPECT_EQ(p.Sheets[1]->BoundsRect(), Rect(4, tab.bottom + 4, 329 - 4, 265 - 4));
  // Freeing the active page shows another.
  delete p.Sheets[1];
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[0]);
  EXPECT_EQ(p.Control->PageCount(), 1);
  delete form;
}

TEST_F(ComCtrlsTest, CopyAnimationCarriesTheSheetFromFolderToFolder) {
  TForm* form = ShownForm();
  form->SetColor(clBtnFace);
  auto* animate = new TAnimate(form);
  animate->SetParent(form);
  animate->SetCommonAVI(aviCopyFile);
  EXPECT_EQ(animate->FrameCount(), 8);
  // Folders 40 wide stand 20 pixels in from each side of the 272 x 60 frame, 14 from its top;
  // the sheet's centre moves from the first folder's centre (40) to the second's (232), rising
  // by up to 16 pixels on a half sine.
  struct Case {
    int32_t Frame;
    std::vector<std::pair<POINT, TColor>> Probes;
  };
  const Case cases[] = {
      {0, {{{40, 25}, clWhite}, {{25, 40}, static_cast<TColor>(0x00ADFF)}, {{122, 10}, clBtnFace}}},
      {3, {{{122, 10}, clWhite}, {{40, 25}, static_cast<TColor>(0x00ADFF)}}},
      {7, {{{232, 25}, clWhite}, {{122, 10}, clBtnFace}}},
  };
  for (const auto& [frame, probes] : cases) {
    animate->Seek(frame);
    TBitmap shot;
    shot.SetPixelFormat(pf24bit);
    shot.SetSize(animate->Width(), animate->Height());
    animate->PaintTo(shot.Canvas()->Handle(), 0, 0);
    for (const auto& [at, colour] : probes)
      EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels(at.x, at.y)), ColorToRGB(colour))
          << frame << ": " << at.x << "," << at.y;
  }
  // Played, the frames follow one another.
  animate->SetFrameInterval(5);
  animate->SetActive(true);
  for (int i = 0; i < 200 && animate->Frame() == 7; ++i) Application->HandleMessage();
  EXPECT_EQ(animate->Frame(), 0);
  animate->SetActive(false);
  delete form;
}
