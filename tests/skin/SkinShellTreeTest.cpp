// The shell tree view over a temporary folder on a temporary home: the root node and its sorted
// folders, children listed once until refreshed, a path three levels down opened and selected,
// an archive opened with the desktop's opener (recorded, not launched), which nodes a completed
// delete drops; renaming in place, the item menu, a tree that follows its selected folder's
// changes by itself, and the system's icons on its window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ImgList.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/user/CommCtrl.h"
#include "skin/skSkinShellCtrls.h"
#include "skin/skSkinShellTree.h"
#include "tests/platform/classlib/TypeKeys.h"
#include "tests/skin/ShellControlFixture.h"

namespace {

namespace fs = std::filesystem;

class ShellTree : public ShellControlTest {
 protected:
  void SetUp() override {
    ShellControlTest::SetUp();
    StartSession("skshelltree-");
    fs::create_directories(Work + "/beta/inner");
    fs::create_directories(Work + "/Alpha/one/two/three");
    fs::create_directories(Work + "/gamma");
    std::ofstream(Work + "/file.txt") << "text";
    std::ofstream(Work + "/pack.zip") << "PK";
    Tree = Place<TskCustomShellTreeView>(10, 10, 200, 300);
  }
  static std::vector<std::string> Children(TTreeNode* node) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->Count(); ++i) names.push_back(node->Item(i)->Text());
    return names;
  }
  TTreeNode* Child(TTreeNode* node, const std::string& text) {
    for (int32_t i = 0; i < node->Count(); ++i)
      if (node->Item(i)->Text() == text) return node->Item(i);
    return nullptr;
  }
  TTreeNode* Top() { return Tree->Items()->GetFirstNode(); }
  // The tree on the work folder, focused, with `selected` (a child of the top node) selected.
  TTreeNode* Select(const std::string& selected) {
    if (Tree->Root() != Work) Tree->SetRoot(Work);
    Tree->SetFocus();
    Tree->SetSelected(Child(Top(), selected));
    Application->ProcessMessages();
    return Tree->Selected();
  }
  std::string EditText() {
    return GetWindowText(reinterpret_cast<HWND>(SendMessage(Tree->Handle(), TVM_GETEDITCONTROL, 0, 0)));
  }
  // The middle of a node's caption on the screen.
  POINT CaptionPoint(TTreeNode* node) {
    const TRect r = node->DisplayRect(true);
    return ScreenPoint(Tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  TskCustomShellTreeView* Tree = nullptr;
};

TEST_F(ShellTree, TheRootIsOneOpenNodeWithItsFoldersInTheShellsOrder) {
  EXPECT_EQ(Tree->Root(), "rfDesktop");
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Top()->Text(), "Desktop");
  EXPECT_TRUE(Top()->Expanded());
  EXPECT_EQ(Tree->Selected(), Top());

  Tree->SetRoot(Work);
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Tree->Items()->GetFirstNode()->Text(), "work");
  EXPECT_TRUE(Top()->Expanded());
  // Letter case is ignored; files stay out of a tree of folders.
  EXPECT_EQ(Children(Top()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_TRUE(Child(Top(), "beta")->HasChildren());
  EXPECT_FALSE(Child(Top(), "gamma")->HasChildren());

  // A root that names nothing keeps the old one.
  EXPECT_THROW(Tree->SetRoot(Work + "/missing"), Exception);
  EXPECT_EQ(Tree->Root(), Work);
  EXPECT_EQ(Children(Top()).size(), 3u);
}

TEST_F(ShellTree, ANodeIsListedOnceUntilItIsRefreshed) {
  Tree->SetRoot(Work);
  TTreeNode* beta = Child(Top(), "beta");
  ASSERT_TRUE(Tree->ExpandNode(beta));
  EXPECT_EQ(Children(beta), std::vector<std::string>{"inner"});
  fs::create_directories(Work + "/beta/later");
  beta->SetExpanded(false);
  ASSERT_TRUE(Tree->ExpandNode(beta));
  EXPECT_EQ(Children(beta), std::vector<std::string>{"inner"});
  // A refresh lists it anew and keeps the opened child open.
  fs::create_directories(Work + "/beta/inner/kid");
  Tree->ExpandNode(Child(beta, "inner"));
  Tree->RefreshNode(beta);
  EXPECT_EQ(Children(beta), (std::vector<std::string>{"inner", "later"}));
  EXPECT_TRUE(Child(beta, "inner")->Expanded());
}

// Thirty folders f10..f39 under "many", more than the 300-px tree shows: with f20 at the top and
// f25 selected, a new folder f00 adds a row above them; after the refresh f20 is still the top row
// and f25 still selected.
TEST_F(ShellTree, ARefreshKeepsTheTopFolderAndTheSelection) {
  for (int i = 10; i < 40; ++i) fs::create_directories(Work + "/many/f" + std::to_string(i));
  Tree->SetRoot(Work + "/many");
  ASSERT_EQ(Top()->Count(), 30);
  SendMessage(Tree->Handle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE,
              reinterpret_cast<LPARAM>(Child(Top(), "f20")->ItemId()));
  Tree->SetSelected(Child(Top(), "f25"));
  ASSERT_EQ(Tree->TopItem()->Text(), "f20");
  fs::create_directories(Work + "/many/f00");
  Tree->RefreshNode(Top());
  ASSERT_EQ(Top()->Count(), 31);
  ASSERT_NE(Tree->TopItem(), nullptr);
  EXPECT_EQ(Tree->TopItem()->Text(), "f20");
  EXPECT_EQ(Tree->Selected()->Text(), "f25");
}

TEST_F(ShellTree, SetPathOpensTheAncestorsAndSelectsTheFolder) {
  Tree->SetRoot(Work);
  // Three levels below the root's child Alpha: Alpha, one, two open; three selected.
  Tree->SetPath(Work + "/Alpha/one/two/three");
  ASSERT_NE(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->Selected()->Text(), "three");
  EXPECT_EQ(Tree->SelectedFolder()->FilePath(), Work + "/Alpha/one/two/three");
  EXPECT_EQ(Tree->Path(), Work + "/Alpha/one/two/three");
  for (TTreeNode* n = Tree->Selected()->Parent(); n; n = n->Parent()) EXPECT_TRUE(n->Expanded()) << n->Text();
  EXPECT_EQ(Tree->Selected()->Level(), 4);
  // A relative path names nothing.
  EXPECT_THROW(Tree->SetPath("Alpha/one"), Exception);
  EXPECT_EQ(Tree->Selected()->Text(), "three");
}

TEST_F(ShellTree, AnArchiveOpensWithTheDesktopsOpenerInsteadOfExpanding) {
  Tree->SetRoot(Work);
  Tree->SetObjectTypes(ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders));
  TTreeNode* pack = Child(Top(), "pack.zip");
  ASSERT_NE(pack, nullptr);
  EXPECT_TRUE(pack->HasChildren());
  EXPECT_FALSE(Child(Top(), "file.txt")->HasChildren());
  EXPECT_FALSE(Tree->ExpandNode(pack));
  EXPECT_FALSE(pack->Expanded());
  EXPECT_EQ(pack->Count(), 0);
  // A plain file opens nothing.
  EXPECT_FALSE(Tree->ExpandNode(Child(Top(), "file.txt")));
  EXPECT_EQ(gStarted, (std::vector<std::vector<std::string>>{{"xdg-open", Work + "/pack.zip"}}));
}

TEST_F(ShellTree, ACompletedDeleteDropsTheNodeOnlyWhenNothingIsLeftAtItsPath) {
  struct Case {
    const char* name;
    const char* node;
    bool removeIt, succeeded, dropped;
  } cases[] = {
      {"file gone", "file.txt", true, true, true},        {"folder gone", "gamma", true, true, true},
      {"folder still there", "beta", false, true, false}, {"file still there", "pack.zip", false, true, false},
      {"the verb failed", "Alpha", true, false, false},
  };
  Tree->SetRoot(Work);
  Tree->SetObjectTypes(ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTreeNode* node = Child(Top(), c.node);
    ASSERT_NE(node, nullptr);
    Tree->ExpandNode(node);
    Tree->SetSelected(node);
    if (c.removeIt) fs::remove_all(Work + "/" + c.node);
    Tree->VerbCompleted("delete", c.succeeded);
    EXPECT_EQ(Child(Top(), c.node) == nullptr, c.dropped);
  }
}

TEST_F(ShellTree, TheLinkedListFollowsTheSelection) {
  auto* list = new TskSkinFileListView(Form);
  list->SetParent(Form);
  Tree->SetShellListView(list);
  Tree->SetRoot(Work);
  Tree->SetSelected(Child(Top(), "beta"));
  EXPECT_EQ(list->RootPath(), Work + "/beta");
  delete list;
  EXPECT_EQ(Tree->ShellListView(), nullptr);
}

// F2 on a folder, a name typed over the selected one, Enter. The work folder holds Alpha, beta
// (open, with inner) and gamma, shown in that order (letter case ignored). A free name renames the
// folder on disk and its node takes its new place among its siblings, keeping its selection and,
// when it was open, its open state; a taken name or one that is no plain name shows "Rename to %s
// failed" in the skinned box and keeps the old name; Esc, and Enter on the same name, change
// nothing. The form's default button never hears the Enter that ends an edit.
TEST_F(ShellTree, RenamingAFolderInPlaceTakesAFreeNameAndShowsWhyAnotherIsRefused) {
  int clicks = 0;
  control_test::CountingDefaultButton(Form, clicks);
  Tree->SetRoot(Work);
  Tree->ExpandNode(Child(Top(), "beta"));
  struct Case {
    const char* what;
    const char* from;  // the node renamed
    const char* keys;
    const char* name;  // of the selected node afterwards, a folder on disk
    std::vector<std::string> shown, kids, boxes;
  } cases[] = {
      {"a free name takes its place", "gamma", "Aardvark\r", "Aardvark", {"Aardvark", "Alpha", "beta"}, {}, {}},
      {"an open folder stays open", "beta", "Bravo\r", "Bravo", {"Aardvark", "Alpha", "Bravo"}, {"inner"}, {}},
      {"a taken name",
       "Bravo",
       "Alpha\r",
       "Bravo",
       {"Aardvark", "Alpha", "Bravo"},
       {"inner"},
       {"Rename to Alpha failed"}},
      {"no plain name", "Aardvark", "a/b\r", "Aardvark", {"Aardvark", "Alpha", "Bravo"}, {}, {"Rename to a/b failed"}},
      {"esc", "Aardvark", "zzz\x1b", "Aardvark", {"Aardvark", "Alpha", "Bravo"}, {}, {}},
      {"the same name", "Aardvark", "Aardvark\r", "Aardvark", {"Aardvark", "Alpha", "Bravo"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session->Boxes.clear();
    ASSERT_NE(Select(c.from), nullptr);
    control_test::Press(VK_F2);
    ASSERT_TRUE(Tree->IsEditing());
    EXPECT_EQ(EditText(), c.from);
    Type(c.keys);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(Session->Boxes, c.boxes);
    EXPECT_EQ(Children(Top()), c.shown);
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_EQ(Tree->Selected()->Text(), c.name);
    EXPECT_EQ(Tree->SelectedFolder()->FilePath(), Work + "/" + c.name);
    EXPECT_TRUE(fs::is_directory(Work + "/" + c.name));
    EXPECT_EQ(Children(Tree->Selected()), c.kids);
    EXPECT_EQ(Tree->Selected()->Expanded(), !c.kids.empty());
  }
  EXPECT_FALSE(fs::exists(Work + "/gamma"));
  EXPECT_FALSE(fs::exists(Work + "/beta"));
  EXPECT_TRUE(fs::is_directory(Work + "/Bravo/inner"));
  EXPECT_EQ(clicks, 0);
}

// A right click on gamma selects it and opens the skinned menu there with Open, Rename and Move
// to Trash; the menu key opens it at the middle of the selected caption. Open hands the folder to
// the desktop's opener (recorded, not launched) and leaves the working folder as it was, also
// when the opener does not start; Rename edits the node's name; Move to Trash puts the folder
// into the trash of the data folder with its info, and the node goes.
TEST_F(ShellTree, TheItemMenuOpensRenamesAndMovesToTheTrash) {
  std::ofstream(Work + "/gamma/kept.txt") << "kept";
  Select("Alpha");
  const std::string before = GetCurrentDir();
  struct Case {
    const char* what;
    bool byKey;
    int32_t row;  // of the menu, -1 none
    bool starts;  // whether the opener starts
  } cases[] = {{"the menu key", true, -1, true},
               {"open, the opener failing", false, 0, false},
               {"open", false, 0, true},
               {"rename", false, 1, true},
               {"move to trash", false, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gStarted.clear();
    gStarts = c.starts;
    TTreeNode* gamma = Child(Top(), "gamma");
    ASSERT_NE(gamma, nullptr);
    const POINT p = CaptionPoint(gamma);
    if (c.byKey) {
      Tree->SetSelected(gamma);
      control_test::Press(VK_APPS);
    } else {
      RightClick(p);
    }
    Clock.Run(10);
    EXPECT_EQ(Tree->Selected(), gamma);
    ASSERT_NO_FATAL_FAILURE(ExpectItemMenu(Tree->ContextMenu(), p));
    if (c.row < 0) {
      SkinForm->MenuEngine()->CloseAll();
      Clock.Run(10);
      continue;
    }
    ClickPopupRow(SkinForm->MenuEngine()->Level(0), c.row);
    Clock.Run(10);
    EXPECT_EQ(Tree->ContextMenu(), nullptr);
    switch (c.row) {
      case 0:
        EXPECT_EQ(gStarted, (std::vector<std::vector<std::string>>{{"xdg-open", Work + "/gamma"}}));
        EXPECT_EQ(GetCurrentDir(), before);
        break;
      case 1:
        EXPECT_TRUE(Tree->IsEditing());
        EXPECT_EQ(EditText(), "gamma");
        Type("\x1b");
        break;
      default:
        EXPECT_FALSE(fs::exists(Work + "/gamma"));
        EXPECT_EQ(ReadTextFile(Folder + "/data/Trash/files/gamma/kept.txt"), "kept");
        EXPECT_EQ(ReadTextFile(Folder + "/data/Trash/info/gamma.trashinfo")
                      .rfind("[Trash Info]\nPath=" + Work + "/gamma\n", 0),
                  0u);
        EXPECT_EQ(Children(Top()), (std::vector<std::string>{"Alpha", "beta"}));
        break;
    }
    EXPECT_EQ(gStarted.size(), c.row == 0 ? 1u : 0u);
  }
}

// With AutoRefresh the selected folder follows its changes without a refresh: a folder made,
// renamed and deleted in beta appears, changes and goes, beta staying selected and open. A change
// while a name is being edited waits for the edit's end. The watch follows the selection, to the
// folder that holds a selected file too; off frees it.
TEST_F(ShellTree, AutoRefreshShowsTheSelectedFoldersChangesByThemselves) {
  Tree->SetObjectTypes(ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders));
  TTreeNode* beta = Select("beta");
  ASSERT_NE(beta, nullptr);
  Tree->ExpandNode(beta);
  Tree->SetAutoRefresh(true);
  ASSERT_NE(Tree->Notifier(), nullptr);
  EXPECT_EQ(Tree->Notifier()->Root(), Work + "/beta");
  // The watch opens on its thread a moment after it starts: the first change is made again on
  // fresh names until it shows.
  bool shown = false;
  for (int n = 0; n < 100 && !shown; ++n) {
    fs::create_directories(Work + "/beta/new" + std::to_string(n));
    shown = PumpUntil([&] { return Child(Tree->Selected(), "new0") != nullptr; }, 30);
  }
  ASSERT_TRUE(shown);
  for (const auto& entry : fs::directory_iterator(Work + "/beta"))
    if (entry.path().filename() != "new0" && entry.path().filename().string().rfind("new", 0) == 0) fs::remove(entry);
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> shown;
  } steps[] = {
      {"rename", [&] { fs::rename(Work + "/beta/new0", Work + "/beta/zinc"); }, {"inner", "zinc"}},
      {"create", [&] { fs::create_directories(Work + "/beta/made"); }, {"inner", "made", "zinc"}},
      {"delete", [&] { fs::remove(Work + "/beta/zinc"); }, {"inner", "made"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_TRUE(PumpUntil([&] { return Tree->Selected() && Children(Tree->Selected()) == step.shown; }, 3000));
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_EQ(Tree->Selected()->Text(), "beta");
    EXPECT_TRUE(Tree->Selected()->Expanded());
  }
  // Editing: the change waits; Esc ends the edit and the refresh comes.
  control_test::Press(VK_F2);
  ASSERT_TRUE(Tree->IsEditing());
  fs::create_directories(Work + "/beta/late");
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(Tree->IsEditing());
  EXPECT_EQ(Child(Tree->Selected(), "late"), nullptr);
  Type("\x1b");
  EXPECT_TRUE(PumpUntil([&] { return Child(Tree->Selected(), "late") != nullptr; }, 3000));
  // The watch goes along with the selection; a file stands for its folder.
  const struct {
    const char* node;
    std::string watched;
  } moves[] = {{"Alpha", Work + "/Alpha"}, {"file.txt", Work}, {"beta", Work + "/beta"}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.node);
    Tree->SetSelected(Child(Top(), move.node));
    EXPECT_EQ(Tree->Notifier()->Root(), move.watched);
  }
  Tree->SetAutoRefresh(false);
  EXPECT_EQ(Tree->Notifier(), nullptr);
}

// A node the user opens (the Right key) is filled as it opens; the tree's OnExpanding may keep it
// closed and unfilled; an archive opens with the desktop's opener and stays closed.
TEST_F(ShellTree, OpeningANodeByKeyFillsItFirst) {
  Tree->SetObjectTypes(ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders));
  Tree->OnExpanding = [](TObject*, TTreeNode* node, bool& allow) { allow = node->Text() != "Alpha"; };
  struct Case {
    const char* node;
    bool expanded;
    std::vector<std::string> kids;
    size_t started;
  } cases[] = {{"beta", true, {"inner"}, 0}, {"Alpha", false, {}, 0}, {"pack.zip", false, {}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    gStarted.clear();
    TTreeNode* node = Select(c.node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Count(), 0);
    control_test::Press(VK_RIGHT);
    EXPECT_EQ(node->Expanded(), c.expanded);
    EXPECT_EQ(Children(node), c.kids);
    EXPECT_EQ(gStarted.size(), c.started);
  }
}

// Without Images of its own the tree's window shows the system's small icons, a folder's node
// the folder icon; whoever sets the window's list (the class library on a new window among them)
// gets the tree's choice: its Images when set, else the system list unless UseShellImages is off.
TEST_F(ShellTree, TheWindowShowsTheSystemsIconsUnlessTheTreeHasImagesOfItsOwn) {
  auto* images = new TImageList(Form);
  HIMAGELIST system = ShellSystemImageList(true), own = static_cast<HIMAGELIST>(images);
  const auto shown = [&] {
    return reinterpret_cast<HIMAGELIST>(SendMessage(Tree->Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  };
  EXPECT_EQ(shown(), system);
  Select("beta");
  TVITEM item;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = Tree->Selected()->ItemId();
  ASSERT_TRUE(SendMessage(Tree->Handle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.iImage, sikFolder);
  EXPECT_EQ(item.iSelectedImage, sikFolder);
  struct Step {
    const char* what;
    std::function<void()> change;
    HIMAGELIST shown;
  } steps[] = {
      {"a new window", [&] { Tree->SetShowLines(false); }, system},
      {"images of its own", [&] { Tree->SetImages(images); }, own},
      {"images gone", [&] { Tree->SetImages(nullptr); }, system},
      {"no shell icons", [&] { Tree->SetUseShellImages(false); }, nullptr},
      {"shell icons again", [&] { Tree->SetUseShellImages(true); }, system},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(shown(), step.shown);
  }
}

}  // namespace
