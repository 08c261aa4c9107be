// The mouse as controls see it: the wheel offered to OnMouseWheel and passed up when unhandled,
// the system's wheel lines, the screen's cursors by number and the cursor each control shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/UserInput.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

using control_test::Pump;

struct TWheelSeen {
  std::string Who;
  TShiftState Shift;
  int32_t Delta;
  TPoint Pos;
  friend bool operator==(const TWheelSeen& a, const TWheelSeen& b) {
    return a.Who == b.Who && a.Shift == b.Shift && a.Delta == b.Delta && a.Pos.x == b.Pos.x && a.Pos.y == b.Pos.y;
  }
  friend std::ostream& operator<<(std::ostream& os, const TWheelSeen& w) {
    return os << w.Who << " shift " << static_cast<int>(w.Shift) << " delta " << w.Delta << " at (" << w.Pos.x << ","
              << w.Pos.y << ")";
  }
};

class MouseWheelTest : public ControlTestBase {
 protected:
  // A form holding Outer (at 10,10, 300x200), which holds Inner (at 20,30, 100x80); both record
  // the wheel they are offered, Inner handling it when InnerHandles says so.
  void SetUp() override {
    ControlTestBase::SetUp();
    Form = ShownForm();
    Outer = new TCustomControl(Form);
    Outer->SetBounds(10, 10, 300, 200);
    Outer->SetParent(Form);
    Inner = new TCustomControl(Form);
    Inner->SetBounds(20, 30, 100, 80);
    Inner->SetParent(Outer);
    Outer->OnMouseWheel = Recorder("outer", false);
    Inner->OnMouseWheel = Recorder("inner", true);
    Pump();
  }
  TMouseWheelEvent Recorder(const char* who, bool inner) {
    return [this, who, inner](TObject*, TShiftState shift, int32_t delta, TPoint pos, bool& handled) {
      Seen.push_back({who, shift, delta, pos});
      if (inner) handled = InnerHandles;
    };
  }
  // One turn of the wheel at a point of `over`, with the modifier keys held, all it causes handled.
  POINT Turn(TWinControl* over, POINT client, std::vector<int> modifiers, int delta) {
    POINT screen = client;
    ClientToScreen(over->Handle(), &screen);
    for (int m : modifiers) DeliverKeyInput(m, true);
    DeliverMouseInput(screen, TMouseInput::Wheel, 0, delta);
    Pump();
    for (int m : modifiers) DeliverKeyInput(m, false);
    Pump();
    return screen;
  }

  TForm* Form = nullptr;
  TCustomControl* Outer = nullptr;
  TCustomControl* Inner = nullptr;
  bool InnerHandles = false;
  std::vector<TWheelSeen> Seen;
};

TEST_F(MouseWheelTest, TheFocusedControlIsOfferedTheWheelFirstAndItsParentGetsWhatItLeaves) {
  // The wheel goes to the focused control (Inner), with the shift state of the keys held, the
  // delta as turned and the mouse's screen position; left unhandled, the parent is offered the
  // same. Deltas are not rounded to notches here: summing touchpad deltas is the scroller's job.
  struct Case {
    std::vector<int> Modifiers;
    int Delta;
    bool InnerHandles;
    TShiftState Shift;
    bool OuterSees;
  } cases[] = {
      {{}, -WHEEL_DELTA, true, 0, false},
      {{VK_SHIFT}, 2 * WHEEL_DELTA, false, ssShift, true},
      {{VK_CONTROL}, -40, false, ssCtrl, true},
      {{VK_SHIFT, VK_CONTROL}, WHEEL_DELTA, true, ssShift | ssCtrl, false},
  };
  Inner->SetFocus();
  Pump();
  ASSERT_EQ(GetFocus(), Inner->Handle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Delta);
    InnerHandles = c.InnerHandles;
    Seen.clear();
    const POINT at = Turn(Inner, {5, 7}, c.Modifiers, c.Delta);
    std::vector<TWheelSeen> expected{{"inner", c.Shift, c.Delta, {at.x, at.y}}};
    if (c.OuterSees) expected.push_back({"outer", c.Shift, c.Delta, {at.x, at.y}});
    EXPECT_EQ(Seen, expected);
  }
}

TEST_F(MouseWheelTest, AStandardListScrollsByTheSystemsLinesOnlyWhenOnMouseWheelLeavesTheWheel) {
  // 40 rows, a few in view: a notch toward the user (-120) moves the top row down by the
  // system's wheel lines, once; handled by OnMouseWheel it moves nothing. The list uses the wheel
  // either way, so its parent is never offered it.
  auto* list = new TListBox(Form);
  list->SetBounds(150, 10, 120, 80);
  list->SetParent(Outer);
  for (int i = 0; i < 40; ++i) list->Items()->Add("row " + std::to_string(i));
  bool handles = false;
  int offered = 0;
  list->OnMouseWheel = [&](TObject*, TShiftState, int32_t, TPoint, bool& handled) {
    ++offered;
    handled = handles;
  };
  list->SetFocus();
  Pump();
  ASSERT_EQ(Mouse->WheelScrollLines(), 3);
  struct Case {
    bool Handles;
    int TopAfter;
  } cases[] = {{true, 0}, {false, 3}, {false, 6}, {true, 6}};
  for (const Case& c : cases) {
    handles = c.Handles;
    const int before = offered;
    Turn(list, {10, 10}, {}, -WHEEL_DELTA);
    EXPECT_EQ(offered, before + 1);
    EXPECT_EQ(list->TopIndex(), c.TopAfter) << c.Handles;
  }
  EXPECT_EQ(Seen.size(), 0u);
}

TEST_F(MouseWheelTest, TheMousesWheelLinesAreTheSystemsSetting) {
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(Mouse->WheelScrollLines(), static_cast<int32_t>(lines));
}

class ScreenCursorsTest : public ControlTestBase {};

TEST_F(ScreenCursorsTest, StandardNumbersGiveTheSystemsCursorsRegisteredOnesTheirOwnAndOthersTheArrow) {
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  const HCURSOR upDown = LoadCursor(nullptr, IDC_SIZENS);
  // The viewer's link and pan cursors are registered under numbers of its own.
  Screen->SetCursors(10101, hand);
  Screen->SetCursors(10103, upDown);
  struct Case {
    TCursor Number;
    HCURSOR Expected;
  } cases[] = {
      {crDefault, arrow},
      {crArrow, arrow},
      {crCross, LoadCursor(nullptr, IDC_CROSS)},
      {crIBeam, LoadCursor(nullptr, IDC_IBEAM)},
      {crSizeNESW, LoadCursor(nullptr, IDC_SIZENESW)},
      {crSizeNS, upDown},
      {crSizeNWSE, LoadCursor(nullptr, IDC_SIZENWSE)},
      {crSizeWE, LoadCursor(nullptr, IDC_SIZEWE)},
      {crUpArrow, LoadCursor(nullptr, IDC_UPARROW)},
      {crHourGlass, LoadCursor(nullptr, IDC_WAIT)},
      {crNo, LoadCursor(nullptr, IDC_NO)},
      {crAppStart, LoadCursor(nullptr, IDC_APPSTARTING)},
      {crHelp, LoadCursor(nullptr, IDC_HELP)},
      {crHandPoint, hand},
      {crSizeAll, LoadCursor(nullptr, IDC_SIZEALL)},
      {10101, hand},
      {10103, upDown},
      // Numbers nobody registered.
      {10102, arrow},
      {-5, arrow},
      {1, arrow},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.Expected, nullptr) << c.Number;
    EXPECT_EQ(Screen->Cursors(c.Number), c.Expected) << c.Number;
  }
  // The standard cursors differ from each other, so the table above tells them apart.
  EXPECT_NE(hand, arrow);
  EXPECT_NE(upDown, arrow);
  EXPECT_NE(LoadCursor(nullptr, IDC_IBEAM), arrow);
}

// The cursor on the screen follows the mouse as a window's WM_SETCURSOR chooses it.
// Form at (40,40) 400x300 holds Outer (10,10 200x150, Cursor crIBeam), which holds Hand, a
// windowless box (20,20 50x40, crHandPoint), and Plain, one that leaves crDefault (100,20 50x40);
// Other (220,10 100x100) leaves crDefault too. Points below are in the form's client area.
class ControlCursorTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    Form = ShownForm();
    Outer = new TCustomControl(Form);
    Outer->SetBounds(10, 10, 200, 150);
    Outer->SetParent(Form);
    Outer->SetCursor(crIBeam);
    auto* hand = new TPaintBox(Form);
    hand->SetBounds(20, 20, 50, 40);
    hand->SetParent(Outer);
    hand->SetCursor(crHandPoint);
    auto* plain = new TPaintBox(Form);
    plain->SetBounds(100, 20, 50, 40);
    plain->SetParent(Outer);
    auto* other = new TCustomControl(Form);
    other->SetBounds(220, 10, 100, 100);
    other->SetParent(Form);
    Pump();
  }
  // The cursor on the screen once the mouse has moved to a point of the form.
  HCURSOR MoveTo(POINT p) {
    ClientToScreen(Form->Handle(), &p);
    DeliverMouseInput(p, TMouseInput::Move);
    Pump();
    return GetCursor();
  }
  TForm* Form = nullptr;
  TCustomControl* Outer = nullptr;
};

TEST_F(ControlCursorTest, TheControlUnderTheMouseShowsItsCursor) {
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), ibeam = LoadCursor(nullptr, IDC_IBEAM);
  const struct {
    const char* Name;
    POINT At;
    HCURSOR Expected;
  } cases[] = {
      {"Outer beside its children", {150, 130}, ibeam},
      {"the windowless child's own", {40, 40}, LoadCursor(nullptr, IDC_HAND)},
      {"a windowless child without one shows its window's", {120, 40}, ibeam},
      {"a control without one shows its class's", {250, 50}, arrow},
      {"the form itself", {350, 250}, arrow},
  };
  for (const auto& c : cases) EXPECT_EQ(MoveTo(c.At), c.Expected) << c.Name;
}

TEST_F(ControlCursorTest, TheScreensCursorStandsOverEveryControlUntilItIsDefaultAgain) {
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT), ibeam = LoadCursor(nullptr, IDC_IBEAM);
  MoveTo({150, 130});
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(MoveTo({40, 40}), wait);
  EXPECT_EQ(MoveTo({150, 130}), wait);
  // Back to the default, the cursor of the control under the mouse shows without a move.
  Screen->SetCursor(crDefault);
  EXPECT_EQ(GetCursor(), ibeam);
}

TEST_F(ControlCursorTest, ACursorChangedUnderTheRestingMouseShowsAtOnce) {
  EXPECT_EQ(MoveTo({150, 130}), LoadCursor(nullptr, IDC_IBEAM));
  Outer->SetCursor(crCross);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
  // A control the mouse is not on leaves the cursor alone.
  MoveTo({250, 50});
  Outer->SetCursor(crSizeAll);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

// ---- drag and drop

// A form with Source (10,10 100x50), Target (150,10 100x50, takes drops right of x 10), Plain
// (10,100 100x50, no OnDragOver) and Box, a windowless paint box (150,100 100x50) that takes
// every drop. Every event is logged with its sender and client coordinates.
class DragTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    Form = ShownForm();
    Source = Make("Source", 10, 10);
    Target = Make("Target", 150, 10);
    Plain = Make("Plain", 10, 100);
    Box = new TPaintBox(Form);
    Box->SetName("Box");
    Box->SetBounds(150, 100, 100, 50);
    Box->SetParent(Form);
    Source->OnStartDrag = [this](TObject* s, TDragObject*&) { Log.push_back(NameOf(s) + " start"); };
    Source->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) {
      Log.push_back(NameOf(s) + " end on " + (t ? NameOf(t) : "nothing") + At(x, y));
    };
    for (TControl* c : {static_cast<TControl*>(Target), static_cast<TControl*>(Box)}) {
      c->OnDragOver = [this](TObject* s, TObject* source, int x, int y, TDragState state, bool& accept) {
        static const char* const states[] = {"enter", "leave", "move"};
        Log.push_back(NameOf(s) + " " + states[state] + " from " + NameOf(source) + At(x, y));
        if (s == Target) accept = x > 10;
      };
      c->OnDragDrop = [this](TObject* s, TObject* source, int x, int y) {
        Log.push_back(NameOf(s) + " drop from " + NameOf(source) + At(x, y));
      };
    }
    Source->OnClick = [this](TObject*) { Log.push_back("Source click"); };
    Pump();
  }
  TCustomControl* Make(const char* name, int left, int top) {
    auto* c = new TCustomControl(Form);
    c->SetName(name);
    c->SetBounds(left, top, 100, 50);
    c->SetParent(Form);
    return c;
  }
  static std::string NameOf(TObject* o) { return static_cast<TComponent*>(o)->Name(); }
  static std::string At(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }
  // The mouse at a point of the form's client area.
  void Mouse(TMouseInput what, int x, int y) {
    POINT p{x, y};
    ClientToScreen(Form->Handle(), &p);
    DeliverMouseInput(p, what, what == TMouseInput::Move ? 0 : VK_LBUTTON);
    Pump();
  }
  TForm* Form = nullptr;
  TCustomControl *Source = nullptr, *Target = nullptr, *Plain = nullptr;
  TPaintBox* Box = nullptr;
  std::vector<std::string> Log;
};

// dmAutomatic: the press starts the drag at once. Over Target left of x 10 the drop is refused
// (the no-drop cursor), right of it taken (the drag cursor); the release drops there.
TEST_F(DragTest, AnAutomaticDragDropsWhereTheTargetTakesIt) {
  Source->SetDragMode(dmAutomatic);
  Source->DragCursor = crHandPoint;
  Mouse(TMouseInput::Move, 20, 20);
  Mouse(TMouseInput::Down, 20, 20);
  EXPECT_TRUE(Source->Dragging());
  Mouse(TMouseInput::Move, 155, 20);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crNoDrop));
  Mouse(TMouseInput::Move, 170, 25);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
  Mouse(TMouseInput::Up, 170, 25);
  EXPECT_FALSE(Source->Dragging());
  const std::vector<std::string> expected = {
      "Source start",
      "Target enter from Source at 5,10",
      "Target move from Source at 20,15",
      "Target drop from Source at 20,15",
      "Source end on Target at 20,15",
  };
  EXPECT_EQ(Log, expected);
}

// Where the drag ends decides: a control without OnDragOver takes nothing, Escape cancels (the
// target hears it leave), a windowless control takes drops as a windowed one does.
TEST_F(DragTest, TheDragEndsNowhereUnlessATargetTakesIt) {
  struct Case {
    const char* Name;
    POINT To;
    bool Escape;
    std::vector<std::string> Log;
  } cases[] = {
      {"onto Plain", {30, 120}, false, {"Source start", "Source end on nothing at 0,0"}},
      {"Escape over Target",
       {170, 25},
       true,
       {"Source start", "Target enter from Source at 20,15", "Target leave from Source at 20,15",
        "Source end on nothing at 0,0"}},
      {"onto Box",
       {160, 110},
       false,
       {"Source start", "Box enter from Source at 10,10", "Box drop from Source at 10,10",
        "Source end on Box at 10,10"}},
  };
  Source->SetDragMode(dmAutomatic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Mouse(TMouseInput::Move, 20, 20);
    Mouse(TMouseInput::Down, 20, 20);
    Mouse(TMouseInput::Move, c.To.x, c.To.y);
    if (c.Escape) {
      DeliverKeyInput(VK_ESCAPE, true);
      DeliverKeyInput(VK_ESCAPE, false);
      Pump();
      EXPECT_FALSE(Source->Dragging());
    }
    Mouse(TMouseInput::Up, c.To.x, c.To.y);
    EXPECT_EQ(Log, c.Log);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// The drag kind is dkDrag, the drag and drop above, read from form data too; docking (dkDock)
// has no dock sites to go to and is refused, in code and in form data, leaving the kind as it was.
TEST_F(DragTest, ControlsAreDraggedAndNeverDocked) {
  EXPECT_EQ(Source->DragKind(), dkDrag);
  EXPECT_THROW(Source->SetDragKind(dkDock), EInvalidOperation);
  EXPECT_EQ(Source->DragKind(), dkDrag);
  RegisterControlClasses();
  auto* form = new TForm(Application);
  TReader::ReadRootComponent(form, "Root : TForm { C : TCustomControl { DragKind = dkDrag DragMode = dmAutomatic } }");
  auto* read = static_cast<TControl*>(form->FindComponent("C"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->DragKind(), dkDrag);
  delete form;
  form = new TForm(Application);
  try {
    TReader::ReadRootComponent(form, "Root : TForm { C : TCustomControl { DragKind = dkDock } }");
    ADD_FAILURE() << "dkDock was read";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("Docking is not supported"), std::string::npos) << e.Message();
  }
  delete form;
  Source->SetDragMode(dmAutomatic);
  Mouse(TMouseInput::Down, 20, 20);
  EXPECT_TRUE(Source->Dragging());
  Mouse(TMouseInput::Up, 20, 20);
}

// dmManual with BeginDrag(false) in OnMouseDown: a press that moves less than 5 pixels stays a
// click; one that moves 5 starts the drag there.
TEST_F(DragTest, AManualDragWaitsForTheMouseToMoveFivePixels) {
  Source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Source->BeginDrag(false); };
  Mouse(TMouseInput::Move, 20, 20);
  Mouse(TMouseInput::Down, 20, 20);
  Mouse(TMouseInput::Move, 24, 23);
  EXPECT_FALSE(Source->Dragging());
  Mouse(TMouseInput::Up, 24, 23);
  EXPECT_EQ(Log, (std::vector<std::string>{"Source click"}));
  Log.clear();
  Mouse(TMouseInput::Down, 20, 20);
  Mouse(TMouseInput::Move, 25, 20);
  EXPECT_TRUE(Source->Dragging());
  Mouse(TMouseInput::Up, 25, 20);
  EXPECT_EQ(Log, (std::vector<std::string>{"Source start", "Source end on nothing at 0,0"}));
}

}  // namespace

namespace {

// A form holding a windowed source (at 10,10, 40x40, whose press begins a drag that waits for the
// mouse to move), a painted source inside a panel, and a target (at 200,10, 100x100) that takes
// drops on its left half only. The test clock keeps one drag's press from making a double click
// with the last one's.
class DragAlongTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    SetTestClock(true);
    Form = ShownForm();
    Source = new TCustomControl(Form);
    Source->SetBounds(10, 10, 40, 40);
    Source->SetParent(Form);
    Source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Source->BeginDrag(false); };
    Holder = new TCustomControl(Form);
    Holder->SetBounds(10, 100, 100, 100);
    Holder->SetParent(Form);
    Painted = new TGraphicControl(Form);
    Painted->SetBounds(20, 20, 30, 30);
    Painted->SetParent(Holder);
    Painted->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Painted->BeginDrag(false); };
    Target = new TCustomControl(Form);
    Target->SetBounds(200, 10, 100, 100);
    Target->SetParent(Form);
    Target->OnDragOver = [this](TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
      Seen.push_back(std::string(source == Source ? "source" : "painted") + Names[state] + " " + std::to_string(x) +
                     "," + std::to_string(y));
      EXPECT_EQ(sender, Target);
      accept = x < 50;
    };
    Target->OnDragDrop = [this](TObject*, TObject*, int x, int y) {
      Seen.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
    };
    for (TControl* c : {static_cast<TControl*>(Source), static_cast<TControl*>(Painted)}) {
      c->OnEndDrag = [this](TObject*, TObject* target, int, int) {
        Seen.push_back(target == Target ? "end on target" : "end on nothing");
      };
      c->OnClick = [this](TObject*) { Seen.push_back("click"); };
    }
    Pump();
  }
  void TearDown() override {
    SetTestClock(false);
    ControlTestBase::TearDown();
  }
  // A press at `from` of `control`, moves through `path` (points of the form's client area) and
  // a release at the last of them.
  void DragAlong(TWinControl* control, POINT from, std::initializer_list<POINT> path) {
    AdvanceTestClock(1000);
    POINT a = from;
    ClientToScreen(control->Handle(), &a);
    DeliverMouseInput(a, TMouseInput::Move);
    DeliverMouseInput(a, TMouseInput::Down, VK_LBUTTON);
    Pump();
    POINT last = a;
    for (POINT p : path) {
      ClientToScreen(Form->Handle(), &p);
      DeliverMouseInput(p, TMouseInput::Move);
      Pump();
      last = p;
    }
    DeliverMouseInput(last, TMouseInput::Up, VK_LBUTTON);
    Pump();
  }

  const char* Names[3] = {" enters", " leaves", " moves"};
  TForm* Form = nullptr;
  TCustomControl *Source = nullptr, *Holder = nullptr, *Target = nullptr;
  TGraphicControl* Painted = nullptr;
  std::vector<std::string> Seen;
};

}  // namespace

// Moves of 5 pixels or less keep a press a click; past them the drag runs: the target hears of
// it entering and moving, takes the drop on its left half and refuses it on its right half, and
// the source hears where it ended. Points of the target are the form's less (200, 10).
TEST_F(DragAlongTest, ADragReachesTheControlUnderTheMouseWhichTakesOrRefusesTheDrop) {
  DragAlong(Source, {20, 20}, {{33, 33}});
  EXPECT_EQ(Seen, std::vector<std::string>{"click"});
  Seen.clear();
  DragAlong(Source, {20, 20}, {{40, 40}, {220, 40}, {230, 45}});
  EXPECT_EQ(Seen,
            (std::vector<std::string>{"source enters 20,30", "source moves 30,35", "drop 30,35", "end on target"}));
  Seen.clear();
  DragAlong(Source, {20, 20}, {{280, 40}});
  EXPECT_EQ(Seen, (std::vector<std::string>{"source enters 80,30", "source leaves 80,30", "end on nothing"}));
  Seen.clear();
  // Out of the target again before the release: it hears the drag leave, and nothing takes it.
  DragAlong(Source, {20, 20}, {{220, 40}, {150, 150}});
  EXPECT_EQ(Seen, (std::vector<std::string>{"source enters 20,30", "source leaves -50,140", "end on nothing"}));
  Seen.clear();
  // A painted control inside a panel drags the same way.
  DragAlong(Holder, {30, 30}, {{60, 150}, {210, 20}});
  EXPECT_EQ(Seen, (std::vector<std::string>{"painted enters 10,10", "drop 10,10", "end on target"}));
  EXPECT_FALSE(Source->Dragging());
  EXPECT_FALSE(Painted->Dragging());
}
