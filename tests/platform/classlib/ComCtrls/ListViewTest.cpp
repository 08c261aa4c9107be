// The list view window under TListView: the four views' geometry and scroll numbers, the header
// child and its messages, owner data, selection and the notifications the class library turns
// into events; and a list made without bars, which keeps their numbers without showing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/CommCtrl.h"
#include "tests/platform/classlib/ControlTestKit.h"
#include "tests/platform/classlib/TypeKeys.h"

namespace {

using control_test::Pump;

// A list view made without scroll bars, as a view that shows bars of its own makes it.
class TBarlessListView : public TListView {
 public:
  using TListView::TListView;

 protected:
  void CreateParams(TCreateParams& params) override {
    TListView::CreateParams(params);
    params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
    params.ExStyle &= ~WS_EX_CLIENTEDGE;
  }
};

// Small pictures 20 pixels high make every row 22 pixels high whatever the font: the taller of
// the caption and the picture, and 2 pixels.
constexpr int kRow = 22;

class ListViewTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    Form = ShownForm();
    Images = new TImageList(Form);
    Images->SetWidth(20);
    Images->SetHeight(20);
  }
  template <typename T = TBarlessListView>
  T* Place(int width, int height, TViewStyle view) {
    auto* list = new T(Form);
    list->SetParent(Form);
    list->SetBounds(10, 10, width, height);
    list->SetSmallImages(Images);
    list->SetViewStyle(view);
    return list;
  }
  static void AddItems(TListView* list, int count) {
    for (int i = 0; i < count; ++i) list->Items()->Add()->SetCaption("Item " + std::to_string(i));
  }
  static void AddColumns(TListView* list, std::initializer_list<int> widths) {
    for (int w : widths) list->Columns()->Add()->SetWidth(w);
  }
  static LRESULT Send(TWinControl* c, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return SendMessage(c->Handle(), msg, w, l);
  }
  static RECT ItemRect(TWinControl* c, int index) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    Send(c, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  static int HeaderHeight(TWinControl* c) {
    RECT r;
    GetWindowRect(reinterpret_cast<HWND>(Send(c, LVM_GETHEADER)), &r);
    return r.bottom - r.top;
  }

  TForm* Form = nullptr;
  TImageList* Images = nullptr;
};

}  // namespace

// Report view, 30 items in a list 200 x 160 without a frame: the header on top (height h), rows
// of 22 from h on; (160 - h) div 22 rows fit whole. The vertical numbers count rows (0 .. 29,
// page the rows that fit), the horizontal ones pixels of the columns (0 .. 249, page 200).
TEST_F(ListViewTest, ReportRowsLieUnderTheHeaderAndScrollByRowsAndPixels) {
  auto* list = Place(200, 160, vsReport);
  AddColumns(list, {100, 150});
  AddItems(list, 30);
  const int h = HeaderHeight(list);
  ASSERT_GT(h, 0);
  const int perPage = (160 - h) / kRow;
  EXPECT_EQ(Send(list, LVM_GETITEMCOUNT), 30);
  EXPECT_EQ(list->VisibleRowCount(), perPage);
  EXPECT_EQ(ItemRect(list, 0).top, h);
  EXPECT_EQ(ItemRect(list, 2).top, h + 2 * kRow);
  EXPECT_EQ(ItemRect(list, 2).right, 250);  // the row spans the columns

  int min = -1, max = -1;
  EXPECT_TRUE(GetScrollRange(list->Handle(), SB_VERT, &min, &max));
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 29);
  SCROLLINFO v;
  v.fMask = SIF_PAGE;
  GetScrollInfo(list->Handle(), SB_VERT, &v);
  EXPECT_EQ(static_cast<int>(v.nPage), perPage);
  GetScrollRange(list->Handle(), SB_HORZ, &min, &max);
  EXPECT_EQ(max, 249);

  list->Scroll(0, 2 * kRow);
  EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), 2);
  EXPECT_EQ(ItemRect(list, 2).top, h);
  list->Scroll(30, 0);
  EXPECT_EQ(GetScrollPos(list->Handle(), SB_HORZ), 30);
  EXPECT_EQ(ItemRect(list, 2).left, -30);
  list->Scroll(0, 100 * kRow);  // stops where the last row is shown whole
  EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), 30 - perPage);

  // Made without bars: the numbers are kept, the client area keeps the whole window.
  RECT client;
  GetClientRect(list->Handle(), &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 160);
}

// The same list with its own bars shows them: the client area loses a bar's breadth at the right.
TEST_F(ListViewTest, AListMadeWithBarsShowsThemWhenItsContentsDoNotFit) {
  auto* list = Place<TListView>(200, 160, vsReport);
  AddColumns(list, {100});
  AddItems(list, 3);
  RECT client;
  GetClientRect(list->Handle(), &client);
  const int fitting = client.right;
  AddItems(list, 30);
  GetClientRect(list->Handle(), &client);
  EXPECT_EQ(client.right, fitting - GetSystemMetrics(SM_CXVSCROLL));
}

// Three columns of 50, 60 and 70 under a header of height h; dividers answer 4 pixels either
// side of their line (x 46..53 for the first).
TEST_F(ListViewTest, TheHeaderAnswersItsCountRectanglesOrderAndDividers) {
  auto* list = Place(240, 120, vsReport);
  AddColumns(list, {50, 60, 70});
  auto header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(GetClassName(header), "SysHeader32");
  EXPECT_EQ(GetParent(header), list->Handle());
  const int h = HeaderHeight(list);
  EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 3);
  RECT r;
  ASSERT_TRUE(SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, h);

  struct Hit {
    int X;
    UINT Flags;
    int Item;
  };
  const Hit hits[] = {
      {46, HHT_ONDIVIDER, 0},  {53, HHT_ONDIVIDER, 0},  {54, HHT_ONHEADER, 1},  {45, HHT_ONHEADER, 0},
      {106, HHT_ONDIVIDER, 1}, {176, HHT_ONDIVIDER, 2}, {200, HHT_NOWHERE, -1}, {-1, HHT_TOLEFT, -1},
  };
  for (const Hit& hit : hits) {
    HDHITTESTINFO info;
    info.pt = {hit.X, h / 2};
    EXPECT_EQ(SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), hit.Item) << hit.X;
    EXPECT_EQ(info.flags, hit.Flags) << hit.X;
  }

  int order[3] = {2, 0, 1};
  ASSERT_TRUE(Send(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  int back[3] = {};
  ASSERT_TRUE(SendMessage(header, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
  EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>({2, 0, 1}));
  SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 70);  // the third column now comes first
  int wrong[3] = {0, 0, 1};
  EXPECT_FALSE(Send(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(wrong)));
}

TEST_F(ListViewTest, DraggingADividerSizesItsColumnAndACaptionMovesItsColumnWithFullDrag) {
  auto* list = Place(240, 120, vsReport);
  AddColumns(list, {50, 60, 70});
  auto header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER));
  const int y = HeaderHeight(list) / 2;
  POINT from{50, y}, to{80, y};
  ClientToScreen(header, &from);
  ClientToScreen(header, &to);
  DeliverMouseInput(from, TMouseInput::Move);
  DeliverMouseInput(from, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(to, TMouseInput::Move);
  DeliverMouseInput(to, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_EQ(list->Columns()->Items(0)->Width(), 80);

  // The first caption dropped past the middle of the last moves it to the end.
  list->SetFullDrag(true);
  POINT grab{20, y}, drop{200, y};
  ClientToScreen(header, &grab);
  ClientToScreen(header, &drop);
  DeliverMouseInput(grab, TMouseInput::Move);
  DeliverMouseInput(grab, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput(drop, TMouseInput::Move);
  DeliverMouseInput(drop, TMouseInput::Up, VK_LBUTTON);
  Pump();
  int order[3] = {};
  Send(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
  EXPECT_EQ(std::vector<int>(order, order + 3), std::vector<int>({1, 2, 0}));
}

TEST_F(ListViewTest, AHeaderClickIsAColumnClickUnlessColumnClicksAreOff) {
  auto* list = Place(240, 120, vsReport);
  AddColumns(list, {50, 60});
  std::vector<int> clicked;
  list->OnColumnClick = [&](TObject*, TListColumn* column) { clicked.push_back(column->Index()); };
  auto click = [&](int x) {
    auto header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER));
    POINT p{x, HeaderHeight(list) / 2};
    ClientToScreen(header, &p);
    DeliverMouseInput(p, TMouseInput::Move);
    DeliverMouseInput(p, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput(p, TMouseInput::Up, VK_LBUTTON);
    Pump();
  };
  click(70);
  click(20);
  EXPECT_EQ(clicked, std::vector<int>({1, 0}));
  list->SetColumnClick(false);
  click(70);
  EXPECT_EQ(clicked.size(), 2u);
}

// An owner-data list of 1000 rows asks OnData for what it shows: a painted page asks only for
// the rows on it, once per column.
TEST_F(ListViewTest, OwnerDataListsAskForTheRowsTheyShow) {
  auto* list = Place(200, 160, vsReport);
  list->SetOwnerData(true);
  AddColumns(list, {100, 100});
  std::vector<int> asked;
  list->OnData = [&](TObject*, TListItem* item) {
    asked.push_back(item->Index());
    item->SetCaption("Row " + std::to_string(item->Index()));
    item->SubItems()->Add("Detail " + std::to_string(item->Index()));
  };
  list->Items()->SetCount(1000);
  EXPECT_EQ(Send(list, LVM_GETITEMCOUNT), 1000);
  EXPECT_EQ(list->Items()->Item(500)->Caption(), "Row 500");
  char buffer[32] = {};
  LVITEM text;
  text.iSubItem = 1;
  text.pszText = buffer;
  text.cchTextMax = sizeof buffer;
  EXPECT_EQ(Send(list, LVM_GETITEMTEXT, 731, reinterpret_cast<LPARAM>(&text)), 10);
  EXPECT_STREQ(buffer, "Detail 731");

  asked.clear();
  RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int rows = (160 - HeaderHeight(list) + kRow - 1) / kRow;
  EXPECT_LE(static_cast<int>(asked.size()), rows * 3);  // caption, picture and detail of each row
  for (int row : asked) EXPECT_LT(row, rows);
}

// Filling an owner-data row is the window asking for it: no change event and no redraw follow,
// so a handler that measures the list (a skinned view syncing its bars) cannot start the whole
// measuring again for each row. Measuring the list-style layout asks for each of the 300 rows
// once.
TEST_F(ListViewTest, FillingOwnerDataRowsChangesNothing) {
  auto* list = Place(200, 100, vsList);
  list->SetOwnerData(true);
  int changes = 0, asked = 0;
  list->OnChange = [&](TObject*, TListItem*, TItemChange) { ++changes; };
  list->OnData = [&](TObject*, TListItem* item) {
    ++asked;
    item->SetCaption("Row " + std::to_string(item->Index()));
    item->SetImageIndex(0);
    item->SubItems()->Add("Detail");
  };
  list->Items()->SetCount(300);
  changes = 0;
  EXPECT_EQ(list->Items()->Item(7)->Caption(), "Row 7");
  EXPECT_EQ(changes, 0);
  asked = 0;
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  Send(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_LE(asked, 300);
  RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(changes, 0);
}

// List view, 20 items in 200 x 100: 100 div 22 = 4 items a column, 5 columns; the bar counts
// columns (0 .. 4) and LVM_SCROLL moves by whole columns.
TEST_F(ListViewTest, TheListViewRunsDownColumnsAndScrollsByColumns) {
  auto* list = Place(200, 100, vsList);
  Send(list, LVM_SETCOLUMNWIDTH, 0, 60);
  AddItems(list, 20);
  EXPECT_EQ(ItemRect(list, 4).left, 60);  // the second column
  EXPECT_EQ(ItemRect(list, 4).top, 0);
  EXPECT_EQ(ItemRect(list, 7).top, 3 * kRow);
  int min = -1, max = -1;
  GetScrollRange(list->Handle(), SB_HORZ, &min, &max);
  EXPECT_EQ(max, 4);
  EXPECT_EQ(list->VisibleRowCount(), 4 * (200 / 60));
  list->Scroll(1, 0);  // part of a column scrolls a whole one
  EXPECT_EQ(GetScrollPos(list->Handle(), SB_HORZ), 1);
  EXPECT_EQ(ItemRect(list, 4).left, 0);
}

// Icon view: cells 76 wide, as high as the large picture (32) + a line + 10; 200 div 76 = 2 a
// row. The bar counts pixels of the rows of cells.
TEST_F(ListViewTest, IconViewsLayCellsInRowsAndScrollByPixels) {
  auto* list = Place(200, 100, vsIcon);
  AddItems(list, 9);
  RECT first = ItemRect(list, 0), third = ItemRect(list, 2);
  const int cell = first.bottom - first.top;
  EXPECT_EQ(first.right - first.left, 76);
  EXPECT_EQ(third.left, 0);
  EXPECT_EQ(third.top, cell);
  int min = -1, max = -1;
  GetScrollRange(list->Handle(), SB_VERT, &min, &max);
  EXPECT_EQ(max, 5 * cell - 1);
  list->Scroll(0, 7);
  EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), 7);
  EXPECT_EQ(ItemRect(list, 0).top, -7);
}

TEST_F(ListViewTest, ClicksAndKeysSelectAndTellTheChange) {
  auto* list = Place(200, 160, vsReport);
  AddColumns(list, {150});
  AddItems(list, 5);
  std::vector<std::string> events;
  list->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
    events.push_back((selected ? "+" : "-") + item->Caption());
  };
  int changes = 0;
  list->OnChange = [&](TObject*, TListItem*, TItemChange change) { changes += change == ctState; };
  RECT r = ItemRect(list, 2);
  ClickAt(list, 20, (r.top + r.bottom) / 2);
  Pump();
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_TRUE(list->Items()->Item(2)->Focused());
  Press(VK_DOWN);
  Pump();
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_EQ(events, std::vector<std::string>({"+Item 2", "-Item 2", "+Item 3"}));
  EXPECT_GE(changes, 3);
  EXPECT_EQ(list->SelCount(), 1);

  // Selections made before the window exist come back with it.
  list->SetItemIndex(1);
  list->SetMultiSelect(true);  // a new window
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->Selected(), list->Items()->Item(1));
}

TEST_F(ListViewTest, ItemsAndColumnsLiveBeforeTheWindow) {
  auto* list = new TListView(Form);
  list->SetViewStyle(vsReport);
  list->Columns()->Add()->SetCaption("Name");
  TListItem* item = list->Items()->Add();
  item->SetCaption("one");
  item->SubItems()->Add("1");
  list->SetParent(Form);
  char buffer[16] = {};
  LVITEM text;
  text.iSubItem = 1;
  text.pszText = buffer;
  text.cchTextMax = sizeof buffer;
  Send(list, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&text));
  EXPECT_STREQ(buffer, "1");
  item->SubItems()->SetStrings(0, "one again");  // given to the window as it changes
  Send(list, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&text));
  EXPECT_STREQ(buffer, "one again");
  EXPECT_THROW(list->Items()->Item(1), EListError);
  list->Items()->Delete(0);
  EXPECT_EQ(Send(list, LVM_GETITEMCOUNT), 0);
}

namespace {

using control_test::TStoppedClock;
using control_test::Type;

}  // namespace

// F2 edits the focused caption (item 2 of five) in a form whose default button must not hear the
// Enter that ends the edit. Enter keeps what was typed over the selected caption, Esc keeps the
// old caption; a ReadOnly list and an OnEditing that says no open no edit.
TEST_F(ListViewTest, F2EditsTheFocusedCaptionAndEnterOrEscEndsTheEdit) {
  struct Case {
    const char* what;
    bool readOnly, allow;
    const char* keys;
    bool editing;                     // after F2
    const char* caption;              // of item 2 afterwards
    std::vector<std::string> edited;  // what OnEdited heard
    int clicks;                       // of the default button: Enter reaches it only without an edit
  } cases[] = {
      {"enter keeps the text", false, true, "pear\r", true, "pear", {"pear"}, 0},
      {"esc keeps the old caption", false, true, "pear\x1b", true, "Item 2", {}, 0},
      {"read only", true, true, "pear\r", false, "Item 2", {}, 1},
      {"editing refused", false, false, "pear\r", false, "Item 2", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int clicks = 0;
    TButton* button = control_test::CountingDefaultButton(Form, clicks);
    auto* list = new TBarlessListView(Form);
    list->ReadOnly = c.readOnly;
    list->SetParent(Form);
    list->SetBounds(10, 10, 200, 160);
    list->SetViewStyle(vsReport);
    AddColumns(list, {150});
    AddItems(list, 5);
    std::vector<std::string> edited;
    list->OnEditing = [&](TObject*, TListItem*, bool& allow) { allow = c.allow; };
    list->OnEdited = [&](TObject*, TListItem* item, std::string& text) {
      EXPECT_EQ(item->Index(), 2);
      edited.push_back(text);
    };
    list->SetItemIndex(2);
    list->SetFocus();
    Pump();
    control_test::Press(VK_F2);
    EXPECT_EQ(list->IsEditing(), c.editing);
    Type(c.keys);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->Items()->Item(2)->Caption(), c.caption);
    EXPECT_EQ(edited, c.edited);
    EXPECT_EQ(clicks, c.clicks);
    delete list;
    delete button;
  }
}

// A click on the item that has the focus edits it once the double-click time has passed; the
// first click (which only selects) and a double click do not.
TEST_F(ListViewTest, ASlowSecondClickEditsTheCaptionAndADoubleClickDoesNot) {
  auto* list = Place(200, 160, vsReport);
  AddColumns(list, {150});
  AddItems(list, 5);
  TStoppedClock clock;
  const RECT r = ItemRect(list, 1);
  const int y = (r.top + r.bottom) / 2;
  ClickAt(list, 20, y);
  clock.Run(GetDoubleClickTime() + 10);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_FALSE(list->IsEditing()) << "the first click selects only";
  ClickAt(list, 20, y);
  clock.Run(GetDoubleClickTime() / 2);
  EXPECT_FALSE(list->IsEditing()) << "a double click may still come";
  clock.Run(GetDoubleClickTime());
  EXPECT_TRUE(list->IsEditing());
  Type("\x1b");
  clock.Run(GetDoubleClickTime() + 10);
  ClickAt(list, 20, y);
  clock.Run(20);
  ClickAt(list, 20, y);
  clock.Run(GetDoubleClickTime() * 2);
  EXPECT_FALSE(list->IsEditing()) << "a double click";
}

// Typed letters move to the next caption that begins with them (case ignored), going round after
// the last; the same letter again steps on; a pause of more than a second starts a new word.
// Items: 0 apple, 1 Banana, 2 berry, 3 cherry, 4 Blue.
TEST_F(ListViewTest, TypedLettersFindTheNextCaptionThatBeginsWithThem) {
  auto* list = Place(200, 160, vsReport);
  AddColumns(list, {150});
  for (const char* caption : {"apple", "Banana", "berry", "cherry", "Blue"}) list->Items()->Add()->SetCaption(caption);
  TStoppedClock clock;
  list->SetFocus();
  Pump();
  struct Step {
    const char* keys;
    uint32_t pauseBefore;
    int index;
  } steps[] = {{"b", 0, 1},     {"b", 100, 2},  {"b", 100, 4},  {"b", 100, 1},  {"ch", 1100, 3},
               {"bl", 1100, 4}, {"z", 1100, 4}, {"a", 1100, 0}, {"be", 1100, 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    clock.Run(step.pauseBefore);
    Type(step.keys);
    EXPECT_EQ(list->ItemIndex(), step.index);
  }
  // LVM_FINDITEM looks after the start item, exactly or by beginning.
  LVFINDINFO find;
  find.flags = LVFI_STRING;
  find.psz = "BERRY";
  EXPECT_EQ(Send(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
  find.psz = "ber";
  EXPECT_EQ(Send(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), -1);
  find.flags = LVFI_STRING | LVFI_PARTIAL;
  EXPECT_EQ(Send(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
  EXPECT_EQ(Send(list, LVM_FINDITEM, 2, reinterpret_cast<LPARAM>(&find)), -1);
  find.flags |= LVFI_WRAP;
  EXPECT_EQ(Send(list, LVM_FINDITEM, 2, reinterpret_cast<LPARAM>(&find)), 2);
}
