// The skinned scroll bar in its plain look: geometry, values, the repeat on the test clock,
// events that replace a step, dragging.
#include <vector>

#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinScrollBarTest : public SkinControlTest {
 protected:
  TskSkinScrollBar* Bar(int width = 200, int height = 19, TScrollBarKind kind = sbHorizontal) {
    auto* bar = new TskSkinScrollBar(Form);
    bar->SetParent(Form);
    bar->SetKind(kind);
    bar->SetBounds(10, 10, width, height);
    bar->OnChange = [this](TObject*) { ++Changes; };
    return bar;
  }
  int Changes = 0;
};

}  // namespace

// Plain 200 x 19 bar, 0..100: buttons 16 wide inside a 1-pixel margin: down (1,1,17,18), up
// (183,1,199,18), track (17,1,183,18). No page: a 16-pixel thumb, half 8, travel 25..175;
// Position 50 puts its centre at 25 + Round(150 x 0.5) = 100: (92,1,108,18). Position 100: the
// thumb's end on the track's end, 183. Both with a 19-pixel corner: W' = 181, up (164,1,180,18),
// track 17..164, travel 25..156, centre 25 + Round(131 x 0.5) = 25 + 66 (halves to even) = 91.
// PageSize 50: length Round(166 x 50 / 101) = 82, half 41, travel 58..142; Position 51 is the
// highest (100 - 50 + 1): (101,1,183,18). Vertical 19 x 200: the same numbers down the bar.
TEST_F(SkinScrollBarTest, PlainGeometry) {
  struct Case {
    TScrollBarKind Kind;
    int32_t Position, PageSize;
    bool Both;
    TRect Down, Up, Thumb;
  };
  const Case cases[] = {
      {sbHorizontal, 50, 0, false, {1, 1, 17, 18}, {183, 1, 199, 18}, {92, 1, 108, 18}},
      {sbHorizontal, 0, 0, false, {1, 1, 17, 18}, {183, 1, 199, 18}, {17, 1, 33, 18}},
      {sbHorizontal, 100, 0, false, {1, 1, 17, 18}, {183, 1, 199, 18}, {167, 1, 183, 18}},
      {sbHorizontal, 50, 0, true, {1, 1, 17, 18}, {164, 1, 180, 18}, {83, 1, 99, 18}},
      {sbHorizontal, 51, 50, false, {1, 1, 17, 18}, {183, 1, 199, 18}, {101, 1, 183, 18}},
      {sbVertical, 50, 0, false, {1, 1, 18, 17}, {1, 183, 18, 199}, {1, 92, 18, 108}},
  };
  for (const Case& c : cases) {
    TskSkinScrollBar* bar = c.Kind == sbHorizontal ? Bar() : Bar(19, 200, sbVertical);
    bar->SetRange(0, 100, c.Position, c.PageSize);
    bar->SetBoth(c.Both);
    bar->CalcRects();
    EXPECT_EQ(bar->PartRect(TskSkinScrollBar::kDownButton), c.Down) << c.Position << " " << c.Both;
    EXPECT_EQ(bar->PartRect(TskSkinScrollBar::kUpButton), c.Up) << c.Position << " " << c.Both;
    EXPECT_EQ(bar->PartRect(TskSkinScrollBar::kThumb), c.Thumb) << c.Position << " " << c.Both;
    delete bar;
  }
  TskSkinScrollBar* bar = Bar();
  bar->SetPosition(50);
  bar->CalcRects();
  EXPECT_EQ(bar->ThumbMin(), 25);
  EXPECT_EQ(bar->ThumbMax(), 175);
  EXPECT_EQ(bar->TrackRect(), (TRect{17, 1, 183, 18}));
}

// With a page of 10 on 0..100 the highest position is 91. The Max and PageSize setters count the
// position from Min: on 10..100 with a page of 10, Position 85 fits and stays.
TEST_F(SkinScrollBarTest, PositionsStayInsideTheRange) {
  TskSkinScrollBar* bar = Bar();
  bar->SetRange(0, 100, 0, 10);
  EXPECT_EQ(Changes, 0) << "SetRange never reports";
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 91);
  EXPECT_EQ(Changes, 1);
  bar->SetPosition(91);
  EXPECT_EQ(Changes, 1) << "no move, no report";
  bar->SetPosition(-4);
  EXPECT_EQ(bar->Position(), 0);

  struct Case {
    int32_t Min, Max, Position, Page;  // before
    int32_t NewPage, NewMax;           // then set
    int32_t PageAfter, PositionAfter;
  };
  const Case cases[] = {
      {10, 100, 85, 0, 10, 100, 10, 85},  // 100 - 10 + 1 >= 10 + 75: the page fits, 85 stays
      {10, 100, 85, 0, 10, 90, 10, 81},   // Max 90: the highest is 81
      {0, 100, 95, 0, 10, 100, 0, 95},    // 101 < 10 + 95: the page is refused
      {0, 100, 95, 0, 0, 50, 0, 50},      // no page: down to Max
      {10, 100, 85, 0, 10, 12, 10, 10},   // never below Min
  };
  for (const Case& c : cases) {
    bar->SetRange(c.Min, c.Max, c.Position, c.Page);
    bar->SetPageSize(c.NewPage);
    bar->SetMax(c.NewMax);
    EXPECT_EQ(bar->PageSize(), c.PageAfter) << c.Position << " " << c.NewMax;
    EXPECT_EQ(bar->Position(), c.PositionAfter) << c.Position << " " << c.NewMax;
  }
}

// A held up button steps at the press, again at 550 ms, then every 50 ms; off the button the
// steps pause and back on they resume 50 ms later; the release stops them.
TEST_F(SkinScrollBarTest, AHeldButtonRepeats) {
  TskSkinScrollBar* bar = Bar();
  Application->ProcessMessages();
  TTestClock clock;
  PressMouse(bar, 190, 9);
  EXPECT_EQ(bar->Position(), 1);
  EXPECT_EQ(bar->TimerMode(), 2);
  clock.Run(549);
  EXPECT_EQ(bar->Position(), 1);
  clock.Run(1);
  EXPECT_EQ(bar->Position(), 2);
  clock.Run(100);
  EXPECT_EQ(bar->Position(), 4);
  MoveMouse(bar, 100, 9);
  clock.Run(200);
  EXPECT_EQ(bar->Position(), 4) << "paused off the button";
  MoveMouse(bar, 190, 9);
  clock.Run(49);
  EXPECT_EQ(bar->Position(), 4);
  clock.Run(1);
  EXPECT_EQ(bar->Position(), 5);
  ReleaseMouse(bar, 190, 9);
  EXPECT_EQ(bar->TimerMode(), 0);
  clock.Run(300);
  EXPECT_EQ(bar->Position(), 5);
}

TEST_F(SkinScrollBarTest, ButtonEventsReplaceTheStep) {
  TskSkinScrollBar* bar = Bar();
  Application->ProcessMessages();
  std::vector<const char*> log;
  bar->OnUpButtonClick = [&log](TObject*) { log.push_back("up"); };
  bar->OnDownButtonClick = [&log](TObject*) { log.push_back("down"); };
  TTestClock clock;
  PressMouse(bar, 190, 9);
  clock.Run(600);
  ReleaseMouse(bar, 190, 9);
  PressMouse(bar, 5, 9);
  ReleaseMouse(bar, 5, 9);
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_EQ(log, (std::vector<const char*>{"up", "up", "up", "down"}));
  EXPECT_EQ(Changes, 0);
}

// Dragging the thumb from its centre at 25 (Position 0) by 75 pixels, half the travel of 150,
// gives Position 50; the release reports the last change.
TEST_F(SkinScrollBarTest, DraggingTheThumbSetsThePositionAndTheReleaseReportsIt) {
  TskSkinScrollBar* bar = Bar();
  Application->ProcessMessages();
  int last = 0;
  bar->OnLastChange = [&last](TObject*) { ++last; };
  PressMouse(bar, 25, 9);
  MoveMouse(bar, 100, 9);
  EXPECT_EQ(bar->Position(), 50);
  MoveMouse(bar, 400, 9);
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_EQ(last, 0);
  ReleaseMouse(bar, 400, 9);
  EXPECT_EQ(last, 1);
}

// Keys and the wheel belong to a bar that can take the focus.
TEST_F(SkinScrollBarTest, KeysMoveOnlyAFocusableBar) {
  TskSkinScrollBar* bar = Bar();
  bar->SetPosition(10);
  WORD key = VK_RIGHT;
  bar->Perform(WM_KEYDOWN, key, 0);
  EXPECT_EQ(bar->Position(), 10);
  bar->SetCanFocused(true);
  bar->SetFocus();
  bar->Perform(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(bar->Position(), 11);
  bar->Perform(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(bar->Position(), 10);
  bar->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(bar->Position(), 11);
}
