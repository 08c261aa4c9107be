// The tree view window under TTreeView: counts, rows of open branches, the scroll numbers kept
// without bars, opening and closing by button, keys and double click (asked first), selection
// events, captions edited in place; and the focused control hearing CM_CANCELMODE when another is
// pressed or focused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/CommCtrl.h"
#include "tests/platform/classlib/ControlTestKit.h"
#include "tests/platform/classlib/TypeKeys.h"

namespace {

using control_test::Pump;
using control_test::TStoppedClock;
using control_test::Type;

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
    Images = new TImageList(Form);
    Images->SetHeight(20);
    NewTree(false);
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

  // The tree, made anew (ReadOnly counts only before the window is made).
  void NewTree(bool readOnly) {
    delete Tree;
    Tree = new TBarlessTreeView(Form);
    Tree->ReadOnly = readOnly;
    Tree->SetParent(Form);
    Tree->SetBounds(10, 10, 150, 100);
    Tree->SetImages(Images);
    for (const char* top : {"a", "b", "c"}) {
      TTreeNode* node = Tree->Items()->AddChild(nullptr, top);
      for (int i = 1; i <= 4; ++i) Tree->Items()->AddChild(node, top + std::to_string(i));
    }
  }
  bool Editing() { return Send(TVM_GETEDITCONTROL) != 0; }

  TForm* Form = nullptr;
  TImageList* Images = nullptr;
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
  EXPECT_EQ(
      Tree->Items()->GetNode(reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))))->Text(),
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

// Opening a branch asks first: an OnExpanding that says no keeps it closed and OnExpanded
// unheard, whether the button (a's, x 5 .. 13 of row 0), the Right key (on b) or the program
// (c) opens it; closing asks nothing.
TEST_F(TreeViewTest, OpeningABranchAsksFirstAndANoKeepsItClosed) {
  for (const bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "allowed" : "refused");
    NewTree(false);
    std::vector<std::string> asked, expanded;
    Tree->OnExpanding = [&](TObject*, TTreeNode* node, bool& allowed) {
      asked.push_back(node->Text());
      allowed = allow;
    };
    Tree->OnExpanded = [&](TObject*, TTreeNode* node) { expanded.push_back(node->Text()); };
    const std::vector<TTreeNode*> top = TopNodes();
    ClickAt(Tree, 9, kRow / 2);
    Pump();
    Tree->SetSelected(top[1]);
    Tree->SetFocus();
    Press(VK_RIGHT);
    Pump();
    top[2]->SetExpanded(true);
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(expanded, allow ? asked : std::vector<std::string>());
    for (TTreeNode* node : top) EXPECT_EQ(node->Expanded(), allow) << node->Text();
    for (TTreeNode* node : top) node->SetExpanded(false);
    EXPECT_EQ(asked.size(), 3u);
    for (TTreeNode* node : top) EXPECT_FALSE(node->Expanded()) << node->Text();
  }
}

// F2 edits the selected caption (b of a, b, c) in a form whose default button must not hear the
// Enter that ends the edit. Enter keeps what was typed over the selected caption, Esc keeps the
// old caption; a ReadOnly tree and an OnEditing that says no open no edit.
TEST_F(TreeViewTest, F2EditsTheSelectedCaptionAndEnterOrEscEndsTheEdit) {
  struct Case {
    const char* what;
    bool readOnly, allow;
    const char* keys;
    bool editing;                     // after F2
    const char* caption;              // of b afterwards
    std::vector<std::string> edited;  // what OnEdited heard
    int clicks;                       // of the default button: Enter reaches it only without an edit
  } cases[] = {
      {"enter keeps the text", false, true, "pear\r", true, "pear", {"pear"}, 0},
      {"esc keeps the old caption", false, true, "pear\x1b", true, "b", {}, 0},
      {"read only", true, true, "pear\r", false, "b", {}, 1},
      {"editing refused", false, false, "pear\r", false, "b", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int clicks = 0;
    TButton* button = control_test::CountingDefaultButton(Form, clicks);
    NewTree(c.readOnly);
    std::vector<std::string> edited;
    Tree->OnEditing = [&](TObject*, TTreeNode*, bool& allow) { allow = c.allow; };
    Tree->OnEdited = [&](TObject*, TTreeNode* node, std::string& text) {
      EXPECT_EQ(node, TopNodes()[1]);
      edited.push_back(text);
    };
    Tree->SetSelected(TopNodes()[1]);
    Tree->SetFocus();
    Pump();
    control_test::Press(VK_F2);
    EXPECT_EQ(Tree->IsEditing(), c.editing);
    EXPECT_EQ(Editing(), c.editing);
    Type(c.keys);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(TopNodes()[1]->Text(), c.caption);
    EXPECT_EQ(edited, c.edited);
    EXPECT_EQ(clicks, c.clicks);
    delete button;
  }
}

// A click on the caption of the selected item edits it once the double-click time has passed;
// the first click (which only selects), a click beside the caption and a double click do not.
// b's caption starts after the first indent (19) and the picture (16 + 2): x 37 on row 1.
TEST_F(TreeViewTest, ASlowSecondClickOnTheCaptionEditsItAndADoubleClickDoesNot) {
  TStoppedClock clock;
  const int y = kRow + kRow / 2;
  struct Step {
    const char* what;
    int x;           // of the click, 0 none
    uint32_t pause;  // afterwards
    bool editing;
  } steps[] = {
      {"the first click selects only", 39, GetDoubleClickTime() + 10, false},
      {"a double click may still come", 39, GetDoubleClickTime() / 2, false},
      {"the double-click time has passed", 0, GetDoubleClickTime(), true},
      {"beside the caption", 140, GetDoubleClickTime() * 2, false},
      {"a double click, first click", 39, 20, false},
      {"a double click, second click", 39, GetDoubleClickTime() * 2, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.x) ClickAt(Tree, step.x, y);
    clock.Run(step.pause);
    EXPECT_EQ(Tree->IsEditing(), step.editing);
    EXPECT_EQ(Tree->Selected(), TopNodes()[1]);
    if (Tree->IsEditing()) {
      Type("\x1b");
      clock.Run(GetDoubleClickTime() + 10);
    }
  }
}
