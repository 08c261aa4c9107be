// The skinned combo box in the plain look: its parts, the drop-down list's rows and place, the
// mouse opening and taking, the keys and typed search, the edit style's completion and the fade.
#include <string>
#include <vector>

#include "skin/skSkinBoxCtrls.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

// Counts the change hook.
class TCountingComboBox : public TskSkinComboBox {
 public:
  using TskSkinComboBox::TskSkinComboBox;
  int Changes = 0;

 protected:
  void Change() override { ++Changes; }
};

class SkinComboBoxTest : public SkinControlTest {
 protected:
  TCountingComboBox* Combo(std::initializer_list<const char*> items, int left = 10, int top = 10) {
    auto* combo = new TCountingComboBox(Form);
    combo->SetParent(Form);
    combo->SetBounds(left, top, 120, 20);
    for (const char* item : items) combo->Items()->Add(item);
    Application->ProcessMessages();
    return combo;
  }
  TCountingComboBox* Numbered(int count) {
    TCountingComboBox* combo = Combo({});
    for (int i = 0; i < count; ++i) combo->Items()->Add("Item " + std::to_string(i));
    return combo;
  }
  // The item row y of the open list, in the list's inner client coordinates (rows 20 high).
  static int RowMiddle(int row) { return row * 20 + 10; }
  static BYTE Alpha(TWinControl* control) {
    BYTE alpha = 0;
    GetLayeredWindowAttributes(control->Handle(), nullptr, &alpha, nullptr);
    return alpha;
  }
};

}  // namespace

// Plain 120 x 20: the button (W - 19, 2, W - 2, H - 2) = (101, 2, 118, 18), the text area
// (2, 2, 100, 18); the arrow's middle column at 109 is black, clBtnShadow when disabled; the
// button's frame is clBtnShadow at rest.
TEST_F(SkinComboBoxTest, PlainPartsAndArrow) {
  TCountingComboBox* combo = Combo({"one"});
  EXPECT_EQ(combo->ButtonArea(), (TRect{101, 2, 118, 18}));
  EXPECT_EQ(combo->TextArea(), (TRect{2, 2, 100, 18}));
  EXPECT_EQ(WindowPixel(combo, 101, 2), RgbOf(clBtnShadow));
  EXPECT_TRUE(ShowsColour(combo, {102, 3, 117, 17}, 0x000000));
  combo->SetEnabled(false);
  Application->ProcessMessages();
  EXPECT_FALSE(ShowsColour(combo, {102, 3, 117, 17}, 0x000000));
}

// 3 items with DropDownCount 8 show 3 rows (3 x 20 + 4 = 64 high) and no bar; 20 items show 8
// (164 high) and a bar. The list opens under the combo box at its left edge.
TEST_F(SkinComboBoxTest, TheListShowsUpToDropDownCountRows) {
  struct Case {
    int Items, Height;
    bool Bar;
  };
  for (const Case c : {Case{3, 64, false}, Case{20, 164, true}}) {
    TCountingComboBox* combo = Numbered(c.Items);
    combo->DropDown();
    TskPopupListBox* list = combo->ListBox();
    ASSERT_TRUE(list->Visible()) << c.Items;
    EXPECT_TRUE(IsWindowVisible(list->Handle()));
    EXPECT_EQ(list->Height(), c.Height) << c.Items;
    EXPECT_EQ(list->VScrollBar() != nullptr, c.Bar) << c.Items;
    RECT r;
    GetWindowRect(list->Handle(), &r);
    const POINT under = ScreenPoint(combo, 0, 20);
    EXPECT_EQ(r.left, under.x);
    EXPECT_EQ(r.top, under.y);
    combo->CloseUp(false);
    EXPECT_FALSE(IsWindowVisible(list->Handle()));
    delete combo;
  }
}

// A combo box whose bottom lies 10 pixels above the work area's bottom opens its 8-row list
// above itself: the list's bottom is the combo box's top.
TEST_F(SkinComboBoxTest, NearTheBottomTheListOpensAbove) {
  TRect work;
  GetMonitorArea(Form->Handle(), true, work);
  Form->SetBounds(40, work.bottom - 200, 400, 180);
  Application->ProcessMessages();
  TCountingComboBox* combo = Numbered(20);
  const POINT top = ScreenPoint(combo, 0, 0);
  combo->SetTop(combo->Top() + (work.bottom - 30) - top.y);
  Application->ProcessMessages();
  ASSERT_EQ(ScreenPoint(combo, 0, 20).y, work.bottom - 10);
  combo->DropDown();
  RECT r;
  GetWindowRect(combo->ListBox()->Handle(), &r);
  EXPECT_EQ(r.bottom, ScreenPoint(combo, 0, 0).y);
}

// Pressing the button and releasing over the third row takes it; releasing without having
// entered the list leaves it open, and a later click on a row takes that row.
TEST_F(SkinComboBoxTest, PressDragAndReleaseTakesAnItem) {
  TCountingComboBox* combo = Combo({"alpha", "beta", "gamma", "delta"});
  TskListBox* inner = combo->ListBox()->ListBox();
  PressMouse(combo, 110, 10);
  ASSERT_TRUE(combo->ListBox()->Visible());
  const POINT over = ScreenPoint(inner, 20, RowMiddle(2));
  DeliverMouseInput(over, TMouseInput::Move);
  Application->ProcessMessages();
  DeliverMouseInput(over, TMouseInput::Up, VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_FALSE(combo->ListBox()->Visible());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "gamma");
  EXPECT_EQ(combo->Changes, 1);

  PressMouse(combo, 110, 10);
  ReleaseMouse(combo, 110, 10);
  EXPECT_TRUE(combo->ListBox()->Visible()) << "a click on the button leaves the list open";
  PressMouse(inner, 20, RowMiddle(1));
  ReleaseMouse(inner, 20, RowMiddle(1));
  EXPECT_FALSE(combo->ListBox()->Visible());
  EXPECT_EQ(combo->Text(), "beta");
}

// Moving over other rows and pressing Escape gives the list back the item it had; the arrow and
// page keys select at once (Page Up by DropDownCount + 1, Page Down by DropDownCount - 1).
TEST_F(SkinComboBoxTest, KeysSelectAndEscapeDropsTheListsChoice) {
  TCountingComboBox* combo = Numbered(30);
  combo->SetItemIndex(3);
  combo->SetFocus();
  combo->DropDown();
  combo->ListBox()->SetItemIndex(6);
  Press(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(combo->ListBox()->Visible());
  EXPECT_EQ(combo->ItemIndex(), 3);
  EXPECT_EQ(combo->Text(), "Item 3");
  struct Case {
    int From, Key, To;
  };
  for (const Case c : {Case{20, VK_PRIOR, 11}, Case{0, VK_NEXT, 7}, Case{5, VK_UP, 4}, Case{0, VK_UP, 0},
                       Case{5, VK_DOWN, 6}, Case{29, VK_DOWN, 29}, Case{3, VK_PRIOR, 0}, Case{27, VK_NEXT, 29}}) {
    combo->SetItemIndex(c.From);
    Press(c.Key);
    Application->ProcessMessages();
    EXPECT_EQ(combo->ItemIndex(), c.To) << c.From << " " << c.Key;
  }
  PressWithAlt(VK_DOWN, 0);
  Application->ProcessMessages();
  EXPECT_TRUE(combo->ListBox()->Visible());
}

// Typed letters on the test clock: b, then b 400 ms later searches "bb"; b 600 ms later starts
// over and steps to the next item that begins with b.
TEST_F(SkinComboBoxTest, TypedLettersSearchByPrefix) {
  TCountingComboBox* combo = Combo({"apple", "banana", "bbq", "berry", "cherry"});
  combo->SetFocus();
  TTestClock clock;
  clock.Run(1000);
  Press('B', 'b');
  clock.Run(1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  clock.Run(400);
  Press('B', 'b');
  clock.Run(1);
  EXPECT_EQ(combo->ItemIndex(), 2) << "bb";
  clock.Run(600);
  Press('B', 'b');
  clock.Run(1);
  EXPECT_EQ(combo->ItemIndex(), 3) << "the b-item after bbq";
}

// Setting ItemIndex fires OnClick and Change; CM_CANCELMODE from another control closes the
// list, from the list itself it does not.
TEST_F(SkinComboBoxTest, SelectionEventsAndCancelMode) {
  TCountingComboBox* combo = Combo({"one", "two"});
  int clicks = 0;
  combo->OnClick = [&clicks](TObject*) { ++clicks; };
  combo->SetItemIndex(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo->Changes, 1);
  combo->DropDown();
  combo->Perform(CM_CANCELMODE, 0, reinterpret_cast<intptr_t>(combo->ListBox()->ListBox()));
  EXPECT_TRUE(combo->ListBox()->Visible());
  combo->Perform(CM_CANCELMODE, 0, reinterpret_cast<intptr_t>(Form));
  EXPECT_FALSE(combo->ListBox()->Visible());
  EXPECT_EQ(combo->ItemIndex(), 1);
}

// AlphaBlendValue 200 with the fade: 0, then 13, 26, ... 195, 200 every 6 ms; 10: steps of 1;
// 0: the list stays fully transparent. Without the fade the value is applied at once.
TEST_F(SkinComboBoxTest, TheListFadesInByTimer) {
  struct Case {
    uint8_t Value;
    bool Animation;
    std::vector<int> Alphas;
  };
  std::vector<int> by13;
  for (int a = 13; a <= 195; a += 13) by13.push_back(a);
  by13.push_back(200);
  std::vector<int> byOne;
  for (int a = 1; a <= 10; ++a) byOne.push_back(a);
  for (const Case& c : {Case{200, true, by13}, Case{10, true, byOne}, Case{0, true, {0}}, Case{150, false, {150}}}) {
    TCountingComboBox* combo = Numbered(3);
    combo->AlphaBlend = true;
    combo->AlphaBlendValue = c.Value;
    combo->AlphaBlendAnimation = c.Animation;
    TTestClock clock;
    combo->DropDown();
    std::vector<int> seen{Alpha(combo->ListBox())};
    for (int ms = 0; ms < 200; ++ms) {
      clock.Run(1);
      if (Alpha(combo->ListBox()) != seen.back()) seen.push_back(Alpha(combo->ListBox()));
    }
    EXPECT_EQ(seen, c.Alphas) << int(c.Value);
    EXPECT_FALSE(combo->ListBox()->Fading());
    delete combo;
  }
}

// A list freed while it fades stops fading with it: nothing runs on a freed window.
TEST_F(SkinComboBoxTest, AFreedComboStopsItsFade) {
  TCountingComboBox* combo = Numbered(3);
  combo->AlphaBlend = true;
  combo->AlphaBlendValue = 200;
  combo->AlphaBlendAnimation = true;
  TTestClock clock;
  combo->DropDown();
  clock.Run(10);
  delete combo;
  clock.Run(200);
}

// Switching the layered style off and on shows the list at its alpha again.
TEST_F(SkinComboBoxTest, ALayeredListAgainGetsItsAlpha) {
  TCountingComboBox* combo = Numbered(3);
  combo->AlphaBlend = true;
  combo->AlphaBlendValue = 180;
  combo->DropDown();
  combo->CloseUp(false);
  combo->AlphaBlend = false;
  combo->DropDown();
  combo->CloseUp(false);
  SetLayeredWindowAttributes(combo->ListBox()->Handle(), 0, 0, LWA_ALPHA);
  combo->AlphaBlend = true;
  combo->DropDown();
  EXPECT_EQ(Alpha(combo->ListBox()), 180);
}

// The edit style with apple and apricot: typing a then p (over 200 ms apart) ends with apple
// shown and its last three letters selected; typing only a selects apricot (a selects apple in
// the list, and the one-letter search starts after it).
TEST_F(SkinComboBoxTest, TheEditStyleCompletesTypedText) {
  TCountingComboBox* combo = Combo({"apple", "apricot"});
  combo->SetStyle(skcbEditStyle);
  combo->SetStyle(skcbEditStyle);
  int edits = 0;
  for (int i = 0; i < combo->ComponentCount(); ++i)
    edits += dynamic_cast<TskCustomEdit*>(combo->Components(i)) != nullptr;
  EXPECT_EQ(edits, 1) << "a second edit style makes no second edit";
  TskCustomEdit* edit = combo->InnerEdit();
  ASSERT_NE(edit, nullptr);
  edit->SetFocus();
  TTestClock clock;
  clock.Run(1000);
  Press('A', 'a');
  clock.Run(1);
  EXPECT_EQ(combo->Text(), "apricot");
  clock.Run(300);
  Press('P', 'p');
  clock.Run(1);
  EXPECT_EQ(combo->Text(), "apple");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 3);
}

// Without a skin the edit style's field is the inner edit's own: opaque, in DefaultColor (clWindow
// unless the program sets another), the text in the combo box's font colour (clWindowText). The
// edit spans the text area (2, 2, 100, 18), 98 wide, as high as its font's text (13) and centred
// in it; its pixel (90, 2) lies right of the text.
TEST_F(SkinComboBoxTest, ThePlainEditStyleShowsItsTextOnItsOwnField) {
  struct Case {
    TColor Colour;
    uint32_t Rgb;
  };
  for (const Case c : {Case{clWindow, RgbOf(clWindow)}, Case{0x00FFFF, 0xFFFF00}}) {
    TCountingComboBox* combo = Combo({"apple"});
    combo->SetDefaultColor(c.Colour);
    combo->SetStyle(skcbEditStyle);
    combo->SetItemIndex(0);
    Application->ProcessMessages();
    TskCustomEdit* edit = combo->InnerEdit();
    EXPECT_FALSE(edit->TransparentMode());
    EXPECT_EQ(WindowPixel(edit, 90, 2), c.Rgb);
    EXPECT_TRUE(ShowsColour(edit, {0, 0, 40, edit->Height()}, RgbOf(clWindowText)));
    delete combo;
  }
}

// An accepted close in the edit style runs Change once.
TEST_F(SkinComboBoxTest, AnAcceptedCloseInTheEditStyleChangesOnce) {
  TCountingComboBox* combo = Combo({"apple", "apricot"});
  combo->SetStyle(skcbEditStyle);
  combo->DropDown();
  combo->ListBox()->SetItemIndex(1);
  combo->Changes = 0;
  combo->CloseUp(true);
  EXPECT_EQ(combo->Text(), "apricot");
  EXPECT_EQ(combo->InnerEdit()->Text(), "apricot");
  EXPECT_EQ(combo->Changes, 1);
}

// Records the clicks of a dialog's default and cancel buttons.
struct TDialogButtons {
  std::vector<std::string> Clicks;
  void Default(TObject*) { Clicks.push_back("default"); }
  void Cancel(TObject*) { Clicks.push_back("cancel"); }
};

// In the edit style the inner edit is the skinned inner edit. Escape and Enter that close the
// open list are the list's, in both styles: the dialog's buttons hear nothing of them; with the
// list closed they are the dialog's keys again.
TEST_F(SkinComboBoxTest, TheKeyThatClosesTheListIsNotTheDialogs) {
  TDialogButtons log;
  auto key = [](int k, uint32_t c) {
    Press(k, c);
    Application->ProcessMessages();
  };
  auto* ok = new TButton(Form);
  ok->SetParent(Form);
  ok->SetBounds(20, 200, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent::Bind<&TDialogButtons::Default>(&log);
  auto* cancel = new TButton(Form);
  cancel->SetParent(Form);
  cancel->SetBounds(120, 200, 75, 25);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent::Bind<&TDialogButtons::Cancel>(&log);
  TCountingComboBox* combo = Combo({"apple", "apricot"});
  combo->SetStyle(skcbEditStyle);
  ASSERT_NE(dynamic_cast<TskCustomEdit*>(combo->InnerEdit()), nullptr);
  combo->InnerEdit()->SetFocus();
  Application->ProcessMessages();
  combo->DropDown();
  key(VK_ESCAPE, 27);
  EXPECT_FALSE(combo->ListBox()->Visible());
  combo->DropDown();
  combo->ListBox()->SetItemIndex(1);
  key(VK_RETURN, '\r');
  EXPECT_FALSE(combo->ListBox()->Visible());
  EXPECT_EQ(combo->Text(), "apricot");
  EXPECT_EQ(log.Clicks, std::vector<std::string>{});
  key(VK_ESCAPE, 27);
  key(VK_RETURN, '\r');
  EXPECT_EQ(log.Clicks, (std::vector<std::string>{"cancel", "default"}));
  // The fixed style, the combo box itself focused.
  log.Clicks.clear();
  TCountingComboBox* fixed = Combo({"one", "two"}, 10, 60);
  fixed->SetFocus();
  Application->ProcessMessages();
  fixed->DropDown();
  key(VK_ESCAPE, 27);
  EXPECT_FALSE(fixed->ListBox()->Visible());
  EXPECT_EQ(log.Clicks, std::vector<std::string>{});
}

// Skinned on the reference skin's combo looks, 120 wide: the 40 x 20 look keeps its height, its
// client (3,3,23,17) widens by 120 - 40 = 80 to the text area (3,3,103,17), 100 x 14, and the
// button (24,3,37,17) lies in the right edge (24 >= 40 - 24), so it moves to (104,3,117,17). The
// shown item's strip is as high as the item picture (12), else the focused item's (10), else
// the text area (14, never its width 100). Without an item picture the strip is the frame's own
// white client, and the frame's 404080 edges stay round it.
TEST_F(SkinComboBoxTest, TheItemStripIsAsHighAsItsPictureElseAsTheTextArea) {
  struct Case {
    const char* Name;
    int StripHeight;
  };
  const Case cases[] = {{"itemcombobox", 12}, {"focuscombobox", 10}, {"combobox", 14}};
  for (const Case& c : cases) {
    auto* combo = new TskSkinComboBox(Form);
    combo->SetParent(Form);
    combo->SetSkinDataName(c.Name);
    combo->SetSkinData(Data);
    combo->SetBounds(10, 10, 120, 30);
    combo->Items()->Add("one");
    combo->SetItemIndex(0);
    int width = -1, height = -1;
    combo->OnComboBoxDrawItem = [&](TCanvas*, int32_t, int32_t w, int32_t h, TRect, TOwnerDrawState) {
      width = w;
      height = h;
    };
    combo->Invalidate();
    UpdateWindow(combo->Handle());
    EXPECT_EQ(combo->Height(), 20) << c.Name;
    EXPECT_EQ(combo->TextArea(), (TRect{3, 3, 103, 17})) << c.Name;
    EXPECT_EQ(combo->ButtonArea(), (TRect{104, 3, 117, 17})) << c.Name;
    EXPECT_EQ(width, 100) << c.Name;
    EXPECT_EQ(height, c.StripHeight) << c.Name;
    if (c.StripHeight == 14) {
      struct PixelCase {
        int X, Y;
        uint32_t Rgb;
      };
      const PixelCase pixels[] = {{3, 3, 0xFFFFFF},  {102, 16, 0xFFFFFF}, {50, 10, 0xFFFFFF}, {2, 10, 0x404080},
                                  {50, 2, 0x404080}, {50, 17, 0x404080},  {119, 19, 0x404080}};
      for (const PixelCase& p : pixels) EXPECT_EQ(WindowPixel(combo, p.X, p.Y), p.Rgb) << p.X << "," << p.Y;
    }
    delete combo;
  }
}
