// The tree view window under TTreeView: counts, rows of open branches, the scroll numbers kept
// without bars, opening and closing by button, keys and double click, selection events; and the
// focused control hearing CM_CANCELMODE when another is pressed or focused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/CommCtrl.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

using control_test::Pump;

class TBarlessTreeView : public TTreeView {
 public:
  using TTreeView::TTreeView;

 protected:
  void CreateParams(TCreateParams& params) override {
    TTreeView::CreateParams(params);
    params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
    params.ExStyle &= ~WS_EX_CLIENTEDGE;
  }
};

// Pictures 20 high make rows of 22 pixels: the taller of caption and picture, and 2.
constexpr int kRow = 22;

class TreeViewTest : public ControlTestBase {
 protected:
  // Three top items a, b, c with four children each (a1 .. c4), in a tree 150 x 100 without a
  // frame: 100 div 22 = 4 rows show whole.
  void SetUp() override {
    ControlTestBase::SetUp();
    Form = ShownForm();
    auto* images = new TImageList(Form);
    images->SetHeight(20);
    Tree = new TBarlessTreeView(Form);
    Tree->SetParent(Form);
    Tree->SetBounds(10, 10, 150, 100);
    Tree->SetImages(images);
    for (const char* top : {"a", "b", "c"}) {
      TTreeNode* node = Tree->Items()->AddChild(nullptr, top);
      for (int i = 1; i <= 4; ++i) Tree->Items()->AddChild(node, top + std::to_string(i));
    }
  }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(Tree->Handle(), msg, w, l); }
  std::pair<int, int> VerticalRange() {
    int min = -1, max = -1;
    GetScrollRange(Tree->Handle(), SB_VERT, &min, &max);
    return {min, max};
  }
  // The top items as the window links them.
  std::vector<TTreeNode*> TopNodes() {
    std::vector<TTreeNode*> out;
    HTREEITEM h = Tree->Items()->GetFirstNode()->ItemId();
    while (h) {
      out.push_back(Tree->Items()->GetNode(h));
      h = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)));
    }
    return out;
  }

  TForm* Form = nullptr;
  TBarlessTreeView* Tree = nullptr;
};

}  // namespace

TEST_F(TreeViewTest, CountsRowsAndScrollNumbersFollowTheOpenBranches) {
  EXPECT_EQ(Send(TVM_GETCOUNT), 15);
  EXPECT_EQ(Tree->Items()->Count(), 15);
  EXPECT_EQ(Send(TVM_GETVISIBLECOUNT), 4);
  EXPECT_EQ(Send(TVM_GETITEMHEIGHT), kRow);
  EXPECT_EQ(VerticalRange(), std::make_pair(0, 2));  // three rows
  TTreeNode* a = TopNodes()[0];
  a->SetExpanded(true);
  EXPECT_EQ(VerticalRange(), std::make_pair(0, 6));  // a, a1 .. a4, b, c
  EXPECT_TRUE(a->Expanded());
  SendMessage(Tree->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(Tree->Handle(), SB_VERT), 1);
  EXPECT_EQ(Tree->TopItem()->Text(), "a1");
  SendMessage(Tree->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(GetScrollPos(Tree->Handle(), SB_VERT), 3);  // the last four rows show
  a->SetExpanded(false);
  EXPECT_EQ(GetScrollPos(Tree->Handle(), SB_VERT), 0);
  RECT client;
  GetClientRect(Tree->Handle(), &client);
  EXPECT_EQ(client.right, 150);  // no bar takes room
}

// Rows: a at 0, b at 22, c at 44. With lines at the root the button of a top item sits in the
// first indent (19 wide): x 5 .. 13.
TEST_F(TreeViewTest, TheButtonOpensABranchAndClicksAndKeysSelect) {
  std::vector<std::string> changes;
  Tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node ? node->Text() : "-"); };
  int expanded = 0;
  Tree->OnExpanded = [&](TObject*, TTreeNode*) { ++expanded; };
  ClickAt(Tree, 9, kRow + kRow / 2);  // b's button
  Pump();
  TTreeNode* b = TopNodes()[1];
  EXPECT_TRUE(b->Expanded());
  EXPECT_EQ(expanded, 1);
  EXPECT_TRUE(changes.empty());  // the button opens, it does not select

  ClickAt(Tree, 60, kRow / 2);  // a's caption
  Pump();
  ASSERT_NE(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->Selected()->Text(), "a");
  Press(VK_DOWN);
  Press(VK_RIGHT);  // b is open: to its first child
  Pump();
  EXPECT_EQ(Tree->Selected()->Text(), "b1");
  Press(VK_LEFT);  // back to the parent
  Press(VK_LEFT);  // closes it
  Pump();
  EXPECT_FALSE(b->Expanded());
  EXPECT_EQ(changes, std::vector<std::string>({"a", "b", "b1", "b"}));

  TVHITTESTINFO hit;
  hit.pt = {9, 2 * kRow + 3};
  EXPECT_EQ(Tree->Items()->GetNode(reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))))
                ->Text(),
            "c");
  EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
}

TEST_F(TreeViewTest, ItemsKeepTheirStateThroughANewWindowAndDeleting) {
  TTreeNode* c = TopNodes()[2];
  c->SetExpanded(true);
  Tree->SetSelected(c->Item(1));
  Tree->SetShowLines(false);  // a new window
  c = TopNodes()[2];
  EXPECT_TRUE(c->Expanded());
  EXPECT_EQ(Tree->Selected()->Text(), "c2");
  Tree->Items()->Delete(c);
  EXPECT_EQ(Send(TVM_GETCOUNT), 10);
  EXPECT_EQ(Tree->Selected(), nullptr);
  Tree->Items()->Clear();
  EXPECT_EQ(Send(TVM_GETCOUNT), 0);
  EXPECT_EQ(Tree->Items()->Count(), 0);
}

namespace {

// Counts what CM_CANCELMODE tells it.
class TCancelWatcher : public TEdit {
 public:
  using TEdit::TEdit;
  std::vector<intptr_t> Senders;

 protected:
  void Dispatch(TMessage& message) override {
    if (message.Msg == CM_CANCELMODE) Senders.push_back(message.LParam);
    TEdit::Dispatch(message);
  }
};

}  // namespace

TEST_F(TreeViewTest, TheFocusedControlHearsCancelModeWhenAnotherIsPressedOrFocused) {
  auto* watcher = new TCancelWatcher(Form);
  watcher->SetParent(Form);
  watcher->SetBounds(200, 10, 80, 24);
  watcher->SetFocus();
  Pump();
  ClickAt(Tree, 60, kRow / 2);
  Pump();
  ASSERT_FALSE(watcher->Senders.empty());
  EXPECT_EQ(watcher->Senders.front(), reinterpret_cast<intptr_t>(Tree));
  watcher->Senders.clear();
  watcher->SetFocus();
  Pump();
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(200, 40, 80, 24);
  other->SetFocus();
  Pump();
  ASSERT_EQ(watcher->Senders.size(), 1u);
  EXPECT_EQ(watcher->Senders.front(), reinterpret_cast<intptr_t>(other));
}
