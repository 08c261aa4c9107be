// What the window manager does for a select box of a page: a drop-down list or a list box made
// as a child of the page's panel beyond its left edge (at X -4000), given its items and its size
// there, and later moved into view. A page has thousands of them, so each message and each
// region worked out for one counts thousands of times. Through the program's memory manager, so
// that a test can count the memory asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/StdControls.h"
#include "tests/AllocationCount.h"

namespace {

// The messages a control's window saw, by kind; its class-library procedure goes on as before.
// Counted in room taken beforehand, so that counting asks for no memory.
class TMessageTally {
 public:
  explicit TMessageTally(TControl* control) : FControl(control), FSaved(control->WindowProc) {
    control->WindowProc = [this](TMessage& message) {
      if (message.Msg < FSeen.size()) ++FSeen[message.Msg];
      FSaved(message);
    };
  }
  ~TMessageTally() { FControl->WindowProc = FSaved; }
  TMessageTally(const TMessageTally&) = delete;
  TMessageTally& operator=(const TMessageTally&) = delete;

  int Of(UINT msg) const { return FSeen.at(msg); }
  void Clear() { std::fill(FSeen.begin(), FSeen.end(), 0); }

 private:
  TControl* FControl;
  TControl::TWndMethod FSaved;
  std::vector<int> FSeen = std::vector<int>(0x10000);
};

class SelectBoxCost : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    Form = TCustomForm::Create<TForm>(Application);
    Form->SetBounds(40, 40, 500, 400);
    Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 480, 360);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { FinalizeForms(); }

  // A box as the page makes one: its style and font set before its window is made, parked
  // beyond the panel's left edge, then its three options, one chosen.
  TWinControl* MakeBox(bool dropDown) {
    TWinControl* box = nullptr;
    if (dropDown) {
      auto* combo = new TComboBox(Form);
      combo->SetStyle(csDropDownList);
      box = combo;
    } else {
      box = new TListBox(Form);
    }
    box->SetParentFont(false);
    box->Font()->SetSize(11);
    box->SetLeft(-4000);
    Tally = std::make_unique<TMessageTally>(box);  // from its window's making on
    box->SetParent(Panel);
    for (const char* option : {"one", "two", "three"}) Items(box)->Add(option);
    if (dropDown)
      static_cast<TComboBox*>(box)->SetItemIndex(1);
    else
      static_cast<TListBox*>(box)->SetItemIndex(1);
    return box;
  }
  static TStrings* Items(TWinControl* box) {
    if (auto* combo = dynamic_cast<TComboBox*>(box)) return combo->Items();
    return static_cast<TListBox*>(box)->Items();
  }

  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  std::unique_ptr<TMessageTally> Tally;
};

// A box's window is made beyond the panel's edge with the font it was given before: it hears of
// its making once, of its font once, and of nothing a window of its kind has no use for (a
// drop-down list has no edit whose text could be limited); neither it nor the panel paints.
TEST_F(SelectBoxCost, MakingABoxSendsWhatItsWindowNeeds) {
  struct TCase {
    const char* What;
    bool DropDown;
  } const cases[] = {{"drop-down list", true}, {"list box", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMessageTally panel(Panel);
    TWinControl* box = MakeBox(c.DropDown);
    Application->ProcessMessages();
    struct TExpected {
      const char* Name;
      const TMessageTally& Tally;
      UINT Msg;
      int Count;
    } const expected[] = {
        {"box", *Tally, WM_NCCREATE, 1}, {"box", *Tally, WM_CREATE, 1},      {"box", *Tally, WM_SETFONT, 1},
        {"box", *Tally, WM_NCPAINT, 0},  {"box", *Tally, WM_ERASEBKGND, 0},  {"box", *Tally, WM_PAINT, 0},
        {"panel", panel, WM_NCPAINT, 0}, {"panel", panel, WM_ERASEBKGND, 0}, {"panel", panel, WM_PAINT, 0},
    };
    for (const TExpected& e : expected) EXPECT_EQ(e.Tally.Of(e.Msg), e.Count) << e.Name << " " << e.Msg;
    if (c.DropDown) {
      EXPECT_EQ(Tally->Of(CB_LIMITTEXT), 0) << "a drop-down list has no edit to limit";
    }
    Tally.reset();
    delete box;
    Application->ProcessMessages();
  }
}

// Beyond the panel's edges a box shows nowhere: sized there (as the page sizes it to its options)
// and left there while everything waiting is painted, neither it nor the panel gets a paint
// message of any kind, and the move works out no region, so it asks for no memory: the window
// manager keeps nothing for it and has nothing to repaint. Each box once had its frame painted
// there, and the panel its frame, for the place the box left beyond the edge; each move worked
// out the regions of both.
TEST_F(SelectBoxCost, ABoxBeyondThePanelsEdgesIsPaintedNowhere) {
  struct TCase {
    const char* What;
    bool DropDown;
    int Width, Height;
  } const cases[] = {
      {"drop-down list", true, 70, 0},
      {"list box with room for its three rows", false, 70, 80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWinControl* box = MakeBox(c.DropDown);
    TMessageTally panel(Panel);
    Application->ProcessMessages();
    Tally->Clear();
    panel.Clear();
    size_t asked = 0;
    {
      TAllocationCount count;
      box->SetBounds(-4000, 0, c.Width, c.Height ? c.Height : box->Height());
      asked = count.Requests();
    }
    EXPECT_EQ(Tally->Of(WM_WINDOWPOSCHANGED), 1) << "the size is a change the box hears of";
    EXPECT_EQ(asked, 0u) << "memory asked for by a move beyond the edges";
    box->Show();
    box->SetLeft(-4000);  // parked again, where it is: nothing to do
    Application->ProcessMessages();
    struct TWindow {
      const char* Name;
      const TMessageTally& Tally;
    } const windows[] = {{"box", *Tally}, {"panel", panel}};
    for (const TWindow& w : windows)
      for (UINT msg : {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}) EXPECT_EQ(w.Tally.Of(msg), 0) << w.Name << " " << msg;
    EXPECT_EQ(Tally->Of(WM_WINDOWPOSCHANGED), 1) << "parking where it is moves nothing";
    Tally.reset();
    delete box;
  }
}

// Moved into view, a box is told of the move once and paints itself once, frame, background and
// items; the panel uncovered nothing (the box came from beyond its edge) and paints nothing. The
// panel once had its frame painted again for the place the box left.
TEST_F(SelectBoxCost, ABoxMovedIntoViewPaintsItselfOnceAndThePanelNothing) {
  struct TCase {
    const char* What;
    bool DropDown;
  } const cases[] = {{"drop-down list", true}, {"list box", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWinControl* box = MakeBox(c.DropDown);
    box->SetBounds(-4000, 0, 70, c.DropDown ? box->Height() : 80);
    TMessageTally panel(Panel);
    Application->ProcessMessages();
    Tally->Clear();
    panel.Clear();
    box->Show();
    box->SetBounds(20, 30, box->Width(), box->Height());
    Application->ProcessMessages();
    struct TExpected {
      const char* Name;
      const TMessageTally& Tally;
      UINT Msg;
      int Count;
    } const expected[] = {
        {"box", *Tally, WM_WINDOWPOSCHANGING, 1},
        {"box", *Tally, WM_WINDOWPOSCHANGED, 1},
        {"box", *Tally, WM_MOVE, 1},
        {"box", *Tally, WM_SIZE, 0},
        {"box", *Tally, WM_NCPAINT, 1},
        {"box", *Tally, WM_ERASEBKGND, 1},
        {"box", *Tally, WM_PAINT, 1},
        {"panel", panel, WM_NCPAINT, 0},
        {"panel", panel, WM_ERASEBKGND, 0},
        {"panel", panel, WM_PAINT, 0},
    };
    for (const TExpected& e : expected) EXPECT_EQ(e.Tally.Of(e.Msg), e.Count) << e.Name << " " << e.Msg;
    Tally.reset();
    delete box;
    Application->ProcessMessages();
  }
}

}  // namespace
