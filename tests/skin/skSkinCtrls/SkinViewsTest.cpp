// The skinned list and tree views: their own bars and border suppressed, skinned bars beside
// them following the scroll state, the column header taken over (wider, pressed sections).
#include <string>

#include "platform/user/CommCtrl.h"
#include "skin/skMessages.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class TSkinnedList : public TskSkinCustomListView {
 public:
  using TskSkinCustomListView::TskSkinCustomListView;
};
class TSkinnedTree : public TskSkinCustomTreeView {
 public:
  using TskSkinCustomTreeView::TskSkinCustomTreeView;
};

class SkinViewsTest : public SkinControlTest {
 protected:
  TskSkinScrollBar* Bar(TScrollBarKind kind) {
    auto* bar = new TskSkinScrollBar(Form);
    bar->SetKind(kind);
    bar->SetParent(Form);
    return bar;
  }
  // A report view 200 x 120 with two 80-wide columns and `rows` rows.
  TSkinnedList* Report(int rows) {
    auto* view = new TSkinnedList(Form);
    view->SetParent(Form);
    view->SetBounds(10, 10, 200, 120);
    view->SetViewStyle(vsReport);
    for (const char* caption : {"Name", "Size"}) {
      TListColumn* column = view->Columns()->Add();
      column->SetCaption(caption);
      column->SetWidth(80);
    }
    for (int i = 0; i < rows; ++i) view->Items()->Add()->SetCaption("Row " + std::to_string(i));
    Application->ProcessMessages();
    return view;
  }
};

}  // namespace

// Both views answer SKM_ISSKINNED and have no non-client area: client and window are one.
TEST_F(SkinViewsTest, NoBorderNoOwnBarsAndSkinnedAnswer) {
  TSkinnedList* list = Report(40);
  auto* tree = new TSkinnedTree(Form);
  tree->SetParent(Form);
  tree->SetBounds(220, 10, 150, 120);
  for (TWinControl* view : {static_cast<TWinControl*>(list), static_cast<TWinControl*>(tree)}) {
    EXPECT_EQ(SendMessage(view->Handle(), SKM_ISSKINNED, 0, 0), 0x3233);
    RECT client, window;
    GetClientRect(view->Handle(), &client);
    GetWindowRect(view->Handle(), &window);
    EXPECT_EQ(client.right, window.right - window.left);
    EXPECT_EQ(client.bottom, window.bottom - window.top);
  }
}

// The header the report view makes is taken over and is 25 pixels wider than the view asks
// (its client width, 200).
TEST_F(SkinViewsTest, TheHeaderIsTakenOverAndWider) {
  TSkinnedList* view = Report(3);
  ASSERT_NE(view->HeaderWindow(), nullptr);
  RECT r;
  GetWindowRect(view->HeaderWindow(), &r);
  EXPECT_EQ(r.right - r.left, 200 + 25);
  // A press on the second section (80..160) shows it pressed until the release.
  const int y = 5;
  SendMessage(view->HeaderWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, y));
  EXPECT_EQ(view->PressedSection(), 1);
  EXPECT_TRUE(view->SectionPressed());
  SendMessage(view->HeaderWindow(), WM_LBUTTONUP, 0, MAKELPARAM(120, y));
  EXPECT_EQ(view->PressedSection(), -1);
  EXPECT_FALSE(view->SectionPressed());
  // Plain sections: clBtnFace inside a clBtnShadow frame.
  HDC dc = GetDC(view->HeaderWindow());
  SendMessage(view->HeaderWindow(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(Rgb(GetPixel(dc, 0, 0)), RgbOf(clBtnShadow));
  EXPECT_EQ(Rgb(GetPixel(dc, 2, 2)), RgbOf(clBtnFace));
  ReleaseDC(view->HeaderWindow(), dc);
}

// More rows than fit show the vertical bar with a page of the rows per page; with both bars the
// horizontal one is in Both mode; deleting rows until all fit hides the vertical bar and ends it.
TEST_F(SkinViewsTest, TheReportViewDrivesItsBars) {
  TSkinnedList* view = Report(40);
  TskSkinScrollBar* vbar = Bar(sbVertical);
  TskSkinScrollBar* hbar = Bar(sbHorizontal);
  view->SetVScrollBar(vbar);
  view->SetHScrollBar(hbar);
  view->Columns()->Items(1)->SetWidth(300);
  Application->ProcessMessages();
  view->SyncScrollBars();
  EXPECT_TRUE(vbar->Visible());
  const auto perPage = static_cast<int32_t>(SendMessage(view->Handle(), LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_EQ(vbar->PageSize(), perPage);
  EXPECT_EQ(vbar->LargeChange, perPage);
  EXPECT_TRUE(hbar->Visible());
  EXPECT_TRUE(hbar->Both());
  // The bar scrolls the list by rows.
  vbar->SetPosition(5);
  EXPECT_EQ(GetScrollPos(view->Handle(), SB_VERT), 5);
  while (view->Items()->Count() > 2) view->Items()->Delete(view->Items()->Count() - 1);
  Application->ProcessMessages();
  view->SyncScrollBars();
  EXPECT_FALSE(vbar->Visible());
  EXPECT_FALSE(hbar->Both());
}

// The tree shows its vertical bar once its rows outnumber what fits, a page of its visible rows.
TEST_F(SkinViewsTest, TheTreeViewShowsItsVerticalBar) {
  auto* tree = new TSkinnedTree(Form);
  tree->SetParent(Form);
  tree->SetBounds(10, 10, 150, 100);
  TskSkinScrollBar* vbar = Bar(sbVertical);
  tree->SetVScrollBar(vbar);
  tree->Items()->Add(nullptr, "only");
  Application->ProcessMessages();
  tree->SyncScrollBars();
  EXPECT_FALSE(vbar->Visible());
  for (int i = 0; i < 30; ++i) tree->Items()->Add(nullptr, "Node " + std::to_string(i));
  Application->ProcessMessages();
  tree->SyncScrollBars();
  EXPECT_TRUE(vbar->Visible());
  EXPECT_EQ(vbar->PageSize(), static_cast<int32_t>(SendMessage(tree->Handle(), TVM_GETVISIBLECOUNT, 0, 0)));
}
