// The LISTBOX window under TListBox and TCheckListBox: its messages, owner-drawn items,
// keyboard navigation and search, selection kinds, columns and the check boxes.
#include <gtest/gtest.h>

#include "platform/classlib/CheckLst.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

using control_test::Chord;
using control_test::Press;
using control_test::Pump;

// The modifier goes in as real key input and is pumped before the button messages, because those
// carry only MK_LBUTTON; the list can learn of Shift or Control only from the key state. The key
// is let go after the button is up, so it covers the whole click and does not leak into the next
// one. The point is in client coordinates.
void ClickAt(HWND h, POINT p, int modifier = 0) {
  if (modifier) DeliverKeyInput(modifier, true);
  Pump();
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  if (modifier) DeliverKeyInput(modifier, false);
  Pump();
}

// Gives each test a focused, empty list and a record of its clicks. OnClick stores the ItemIndex
// at that moment, so a test can compare the whole series of selection changes, not just the last
// one.
class ListBoxTest : public control_test::OneControlTest<TListBox> {
 protected:
  void SetUp() override {
    List = PlaceControl(320, 260, 150, 104);
    List->OnClick = [this](TObject*) { Clicks.push_back(List->ItemIndex()); };
    ShowFocused(List);
  }

  // Appends in the order given, so the positions in the braces are the item indexes as long as the
  // list is unsorted.
  void Fill(std::initializer_list<const char*> items) {
    for (const char* i : items) List->Items()->Add(i);
  }
  // The middle of item `index` as the list lays it out: rows of ItemHeight from the top.
  POINT Middle(int index) {
    // Counted from TopIndex, so the answer holds only until the list scrolls. With rows of 20 and
    // nothing scrolled, item 3 gives 3 * 20 + 10 = 70.
    int h = List->ItemHeight();
    return {20, (index - List->TopIndex()) * h + h / 2};
  }
  // Asked for afresh on each call, since some property changes make a new window and a handle kept
  // from before would be stale.
  HWND H() { return List->Handle(); }

  TListBox* List = nullptr;
  std::vector<int> Clicks;
};

}  // namespace

TEST_F(ListBoxTest, StringMessagesAddInsertFindAndDelete) {
  HWND h = H();
  // The result is the new item's index, which shows where the list put it.
  auto add = [&](const char* s) { return SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); };
  auto text = [&](int i) {
    char buffer[64] = {};
    // LB_GETTEXT is not told the buffer's size, so the texts here must stay under 64 characters.
    // LB_ERR is negative and is clamped to 0 below, which makes a bad index read as an empty
    // string.
    LRESULT n = SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer, static_cast<size_t>(std::max<LRESULT>(0, n)));
  };
  EXPECT_EQ(add("beta"), 0);
  EXPECT_EQ(add("Alpha"), 1);
  EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("gamma")), 1);
  // Index -1 means append, so the text lands at 3, after beta, gamma and Alpha. Index 9 on the
  // next line is past the end of four items and adds nothing.
  EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("alphabet")), 3);
  EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("late")), LB_ERR);
  ASSERT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 4);  // beta gamma Alpha alphabet
  EXPECT_EQ(text(1), "gamma");
  EXPECT_EQ(SendMessage(h, LB_GETTEXTLEN, 3, 0), 8);
  EXPECT_EQ(SendMessage(h, LB_GETTEXTLEN, 4, 0), LB_ERR);
  // The data is put on Alpha at index 2 and read again at index 1 once beta is deleted, which
  // shows that it travels with its item.
  SendMessage(h, LB_SETITEMDATA, 2, 0x1234);
  EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 2, 0), 0x1234);

  struct Find {
    UINT Msg;
    int Start;
    const char* Text;
    LRESULT Expected;
  };
  const Find finds[] = {
      {LB_FINDSTRING, -1, "alp", 2},         // a prefix, without regard to case
      {LB_FINDSTRING, 2, "alp", 3},          // searching after item 2
      {LB_FINDSTRING, 3, "alp", 2},          // and round from the end
      {LB_FINDSTRINGEXACT, -1, "ALPHA", 2},  // whole text only
      {LB_FINDSTRINGEXACT, -1, "alp", LB_ERR},
      {LB_FINDSTRING, -1, "delta", LB_ERR},
  };
  for (const Find& f : finds)
    EXPECT_EQ(SendMessage(h, f.Msg, static_cast<WPARAM>(f.Start), reinterpret_cast<LPARAM>(f.Text)), f.Expected)
        << f.Text << " after " << f.Start;
  // Finds by prefix like LB_FINDSTRING but also selects the match; gamma at index 1 is the
  // selection that the deletion of item 0 then shifts to 0.
  EXPECT_EQ(SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gam")), 1);
  EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(h, LB_DELETESTRING, 0, 0), 3);  // what remains
  EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 0);     // the selection moves with its item
  EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 1, 0), 0x1234);
  EXPECT_EQ(SendMessage(h, LB_DELETESTRING, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessage(h, LB_SETCURSEL, 5, 0), LB_ERR);  // a bad index clears the selection
  EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(h, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, ItemsLiveBeforeTheWindowAndThroughItsRecreation) {
  auto* late = new TListBox(Form);  // no parent yet: no window
  // Only its address matters: it identifies the item as it moves.
  TObject marker;
  late->Items()->AddObject("two", &marker);
  late->Items()->Insert(0, "one");
  // Set while there is no window, so the list must remember the index and hand it on when the
  // handle is created. The insert at 0 has already moved "two" to index 1.
  late->SetItemIndex(1);
  late->SetParent(Form);
  late->HandleNeeded();
  ASSERT_EQ(late->Items()->Count(), 2);
  EXPECT_EQ(late->Items()->Strings(0), "one");
  EXPECT_EQ(late->ItemIndex(), 1);
  // "one" and "two" are already in order, so sorting leaves the marker at index 1; "abc" then
  // sorts to the front and pushes it to 2.
  late->SetSorted(true);  // a new window, the same items
  EXPECT_EQ(late->Items()->Objects(1), &marker);
  late->Items()->Add("abc");
  EXPECT_EQ(late->Items()->Strings(0), "abc");
  // Replacing the text must keep the object. "zwei" still sorts last, so index 2 is right in
  // either case.
  late->Items()->SetStrings(2, "zwei");
  EXPECT_EQ(late->Items()->Objects(2), &marker);
  EXPECT_EQ(late->Items()->IndexOf("ZWEI"), 2);
  EXPECT_THROW(late->Items()->Strings(3), EStringListError);
}

TEST_F(ListBoxTest, OwnerDrawnItemsArePaintedByOnDrawItemInTheirRows) {
  Fill({"a", "b", "c", "d", "e", "f", "g", "h"});
  List->SetStyle(lbOwnerDrawFixed);
  List->SetItemHeight(20);
  List->SetItemIndex(1);
  List->SetTopIndex(0);
  struct Drawn {
    int Index;
    TRect Rect;
    TOwnerDrawState State;
  };
  std::vector<Drawn> drawn;
  List->OnDrawItem = [&](TWinControl*, int32_t index, TRect rect, TOwnerDrawState state) {
    drawn.push_back({index, rect, state});
    // The colour depends on the index, so a pixel read back later tells which item was painted
    // there: item 2 gives RGB(60, 200, 100).
    List->Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(30 * index, 200, 100)));
    List->Canvas()->FillRect(rect);
  };
  List->SetFocus();
  Pump();
  // Paints caused by the set-up and the focus change have been pumped through by now. Dropping
  // them leaves just the one full repaint that RDW_UPDATENOW carries out before RedrawWindow
  // returns, so the count can be exact.
  drawn.clear();
  RedrawWindow(H(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  int width = List->ClientWidth();
  int visible = (List->ClientHeight() + 19) / 20;  // 100 / 20: five rows
  ASSERT_EQ(static_cast<int>(drawn.size()), visible);
  HDC dc = GetDC(H());
  for (const Drawn& d : drawn) {
    EXPECT_EQ(d.Rect, (TRect{0, d.Index * 20, width, d.Index * 20 + 20})) << d.Index;
    EXPECT_EQ(d.State, d.Index == 1 ? TOwnerDrawState{odSelected | odFocused} : 0u) << d.Index;
    EXPECT_EQ(GetPixel(dc, width / 2, d.Index * 20 + 10), RGB(30 * d.Index, 200, 100)) << d.Index;
  }
  ReleaseDC(H(), dc);
  // 45 / 20 is row 2 and 99 / 20 is row 4, the last pixel line of the view. Once the list is
  // empty, the same kind of query gives -1.
  EXPECT_EQ(List->ItemAtPos({5, 45}, true), 2);
  EXPECT_EQ(List->ItemAtPos({5, 99}, true), 4);
  List->Items()->Clear();
  EXPECT_EQ(List->ItemAtPos({5, 5}, true), -1);
}

namespace {

std::vector<UINT> gHeights;  // the item heights WM_DRAWITEM saw
// Plays the owner of the list: it answers the height query with 25 and records the draw requests.
// The measure message still goes on to DefWindowProc, while a draw request ends here with TRUE.
LRESULT MeasuringParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 25;
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // What is kept is the top edge of the row, so the spacing of the values shows the height in
    // use and their order shows the order of painting.
    gHeights.push_back(static_cast<UINT>(dis->rcItem.top));
    EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(dis->itemData, dis->itemID + 100);
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(ListBoxWindowTest, AnOwnerDrawnListAsksItsParentForTheHeightAndTheDrawing) {
  InitializeForms();
  HWND parent = control_test::CreateTestParent("ListTestParent", MeasuringParent, 200, 200);
  // A fixed-height list asks for its item height while it is being created, so the parent with its
  // window procedure has to exist first.
  HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 100, 60, parent,
                             reinterpret_cast<HMENU>(3), nullptr, nullptr);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 25);
  for (int i = 0; i < 4; ++i) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    // The parent expects itemData to be itemID + 100, so the data must be in place before the
    // first paint, which UpdateWindow brings on below.
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 100 + i);
  }
  gHeights.clear();
  UpdateWindow(list);
  // The list is 60 high: rows start at 0, 25 and 50, the last with 10 pixels in view, and the
  // fourth would start at 75.
  EXPECT_EQ(gHeights, (std::vector<UINT>{0, 25, 50}));  // the third only partly shows
  // Takes the child list down too; the class can be unregistered only when no window uses it.
  DestroyWindow(parent);
  UnregisterClass("ListTestParent", nullptr);
  FinalizeForms();
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndTypingFindsItems) {
  Fill({"Apple", "Banana", "Blueberry", "Cherry", "Cranberry", "Date", "Elderberry", "Fig", "Grape", "Kiwi"});
  // Whole rows only. Page down from item 0 goes to the last of them, page - 1.
  int page = List->ClientHeight() / List->ItemHeight();
  struct Case {
    const char* Name;
    int Key;
    uint32_t Character;
    int Expected;
  };
  const Case cases[] = {
      {"Down from no selection", VK_DOWN, 0, 0},
      {"Down", VK_DOWN, 0, 1},
      {"End", VK_END, 0, 9},
      {"Up", VK_UP, 0, 8},
      {"Home", VK_HOME, 0, 0},
      {"Page down", VK_NEXT, 0, page - 1},
      {"b finds Banana", 'B', 'b', 1},
      {"b again steps to Blueberry", 'B', 'b', 2},
      {"b once more comes round to Banana", 'B', 'b', 1},
  };
  for (const Case& c : cases) {
    Press(c.Key, c.Character);
    EXPECT_EQ(List->ItemIndex(), c.Expected) << c.Name;
  }
  // Letters typed in a row make one prefix; a move by key starts afresh.
  Press(VK_HOME);
  // Home has ended the earlier run of b's, so "c" selects Cherry at 3 and "r" extends the prefix
  // to "cr", which selects Cranberry at 4. Both steps show up in Clicks.
  Press('C', 'c');
  Press('R', 'r');
  EXPECT_EQ(List->ItemIndex(), 4);
  EXPECT_EQ(List->Items()->Strings(List->ItemIndex()), "Cranberry");
  // Every move was a selection change, reported as a click.
  EXPECT_EQ(Clicks, (std::vector<int>{0, 1, 9, 8, 0, page - 1, 1, 2, 1, 0, 3, 4}));
  // The selection stays in view.
  Press(VK_END);
  EXPECT_EQ(List->TopIndex(), 10 - page);
}

TEST_F(ListBoxTest, ExtendedSelectionTakesShiftRangesAndControlToggles) {
  Fill({"a", "b", "c", "d", "e", "f"});
  List->SetMultiSelect(true);
  ClickAt(H(), Middle(1));
  // The clicks build up as {1}, then {1, 2, 3} by the Shift range, {1, 2, 3, 5} by the first
  // Control click, and {1, 3, 5} when the second one turns item 2 off.
  ClickAt(H(), Middle(3), VK_SHIFT);
  ClickAt(H(), Middle(5), VK_CONTROL);
  ClickAt(H(), Middle(2), VK_CONTROL);
  std::vector<bool> selected;
  for (int i = 0; i < 6; ++i) selected.push_back(List->Selected(i));
  EXPECT_EQ(selected, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_EQ(List->SelCount(), 3);
  Chord({VK_SHIFT}, VK_DOWN);  // from the focused item 2, a range from the anchor
  // The last Control click left the anchor on item 2, although it deselected it. The range 2 to 3
  // replaces the old selection, so items 1 and 5 are off.
  EXPECT_EQ(List->SelCount(), 2);
  EXPECT_TRUE(List->Selected(2));
  EXPECT_TRUE(List->Selected(3));
  List->SetSelected(0, true);
  EXPECT_TRUE(List->Selected(0));
  EXPECT_THROW(List->Selected(6), EListError);
  EXPECT_EQ(SendMessage(H(), LB_SETSEL, FALSE, -1), LB_OKAY);  // all off
  EXPECT_EQ(List->SelCount(), 0);
}

TEST_F(ListBoxTest, MultiColumnListsRunDownEachColumnThenAcross) {
  Fill({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"});
  List->SetColumns(2);
  // Taken after SetColumns, so that it is the handle of the window with columns.
  HWND h = H();
  int rows = List->ClientHeight() / List->ItemHeight();
  int columnWidth = (List->ClientWidth() + 1) / 2;
  RECT r{};
  // Items fill a column before the next one starts, so item rows + 1 is the second row of the
  // second column.
  ASSERT_EQ(SendMessage(h, LB_GETITEMRECT, static_cast<WPARAM>(rows + 1), reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(r.left, columnWidth);
  EXPECT_EQ(r.top, List->ItemHeight());
  // Three pixels into the second column and one into its third row, hence item rows + 2. A high
  // word of 0 means that the point lies inside the client area.
  LRESULT at = SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(columnWidth + 3, List->ItemHeight() * 2 + 1));
  EXPECT_EQ(LOWORD(at), rows + 2);
  EXPECT_EQ(HIWORD(at), 0);
  List->SetItemIndex(13);  // beyond the two columns in view
  // Scrolling goes by whole columns, so the top item is the first of a column. With 5 rows, for
  // example, a top of 5 or 10 would bring item 13 into view.
  EXPECT_EQ(List->TopIndex() % rows, 0);
  EXPECT_LE(List->TopIndex(), 13);
  EXPECT_GT(List->TopIndex() + 2 * rows, 13);
}

TEST_F(ListBoxTest, CheckBoxesToggleByClickAndSpaceUnlessTheItemIsDisabled) {
  auto* checks = new TCheckListBox(Form);
  checks->SetParent(Form);
  checks->SetBounds(170, 10, 120, 100);
  int clickChecks = 0;
  checks->OnClickCheck = [&](TObject*) { ++clickChecks; };
  TObject first, second;
  checks->Items()->AddObject("mandatory", &first);
  checks->Items()->AddObject("optional", &second);
  checks->Items()->Add("third");
  checks->SetChecked(0, true);
  checks->SetItemEnabled(0, false);
  checks->SetFocus();
  Pump();
  HWND h = checks->Handle();
  int rowHeight = checks->ItemHeight();
  ClickAt(h, {6, rowHeight / 2});              // the box of the disabled item: no change
  ClickAt(h, {6, rowHeight + rowHeight / 2});  // the box of the second
  ClickAt(h, {80, 2 * rowHeight + 2});         // the text of the third selects only
  EXPECT_TRUE(checks->Checked(0));
  EXPECT_TRUE(checks->Checked(1));
  EXPECT_FALSE(checks->Checked(2));
  EXPECT_EQ(checks->ItemIndex(), 2);
  Press(VK_SPACE, ' ');
  EXPECT_TRUE(checks->Checked(2));
  // The click on the second box and the Space key count. Setting a check from code, clicking the
  // disabled box and clicking a text do not.
  EXPECT_EQ(clickChecks, 2);
  // The caller's objects sit beside the check state and survive a new window.
  checks->SetSorted(true);
  EXPECT_EQ(checks->Items()->Objects(0), &first);
  EXPECT_EQ(checks->Items()->Objects(1), &second);
  EXPECT_TRUE(checks->Checked(2));
  EXPECT_FALSE(checks->ItemEnabled(0));
  checks->Items()->Delete(1);
  EXPECT_EQ(checks->Items()->Count(), 2);
  EXPECT_THROW(checks->Checked(5), EListError);
}

TEST_F(ListBoxTest, TheScrollBarFollowsTheItemsAndScrollsTheList) {
  for (int i = 0; i < 20; ++i) List->Items()->Add("item " + std::to_string(i));
  HWND h = H();
  int page = List->ClientHeight() / List->ItemHeight();
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, &si);
  // The range runs over item indexes, 0 to 19, with a page of whole rows. The furthest top item is
  // therefore 19 - page + 1 = 20 - page, which SB_BOTTOM reaches below.
  EXPECT_EQ(si.nMax, 19);
  EXPECT_EQ(static_cast<int>(si.nPage), page);
  SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(List->TopIndex(), 1);
  // The high word carries the thumb position, which becomes the top item directly.
  SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
  EXPECT_EQ(List->TopIndex(), 5);
  SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(List->TopIndex(), 20 - page);
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 20 - page);
  SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);  // away from the user: up
  EXPECT_LT(List->TopIndex(), 20 - page);
}
