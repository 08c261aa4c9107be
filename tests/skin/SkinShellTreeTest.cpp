// The shell tree view over a temporary folder: the root node and its sorted folders, children
// listed once until refreshed, a path three levels down opened and selected, an archive opened
// with the desktop's opener, and which nodes a completed delete drops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "skin/skSkinShellCtrls.h"
#include "skin/skSkinShellTree.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

namespace fs = std::filesystem;

class ShellTree : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    Folder = (fs::temp_directory_path() / ("skshelltree-" + std::to_string(getpid()))).string();
    fs::create_directories(Folder + "/beta/inner");
    fs::create_directories(Folder + "/Alpha/one/two/three");
    fs::create_directories(Folder + "/gamma");
    std::ofstream(Folder + "/file.txt") << "text";
    std::ofstream(Folder + "/pack.zip") << "PK";
    Tree = Place<TskCustomShellTreeView>(10, 10, 200, 300);
  }
  void TearDown() override {
    SkinControlTest::TearDown();
    fs::remove_all(Folder);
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

  std::string Folder;
  TskCustomShellTreeView* Tree = nullptr;
};

TEST_F(ShellTree, TheRootIsOneOpenNodeWithItsFoldersInTheShellsOrder) {
  EXPECT_EQ(Tree->Root(), "rfDesktop");
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Top()->Text(), "Desktop");
  EXPECT_TRUE(Top()->Expanded());
  EXPECT_EQ(Tree->Selected(), Top());

  Tree->SetRoot(Folder);
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Tree->Items()->GetFirstNode()->Text(), fs::path(Folder).filename().string());
  EXPECT_TRUE(Top()->Expanded());
  // Letter case is ignored; files stay out of a tree of folders.
  EXPECT_EQ(Children(Top()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_TRUE(Child(Top(), "beta")->HasChildren());
  EXPECT_FALSE(Child(Top(), "gamma")->HasChildren());

  // A root that names nothing keeps the old one.
  EXPECT_THROW(Tree->SetRoot(Folder + "/missing"), Exception);
  EXPECT_EQ(Tree->Root(), Folder);
  EXPECT_EQ(Children(Top()).size(), 3u);
}

TEST_F(ShellTree, ANodeIsListedOnceUntilItIsRefreshed) {
  Tree->SetRoot(Folder);
  TTreeNode* beta = Child(Top(), "beta");
  ASSERT_TRUE(Tree->ExpandNode(beta));
  EXPECT_EQ(Children(beta), std::vector<std::string>{"inner"});
  fs::create_directories(Folder + "/beta/later");
  beta->SetExpanded(false);
  ASSERT_TRUE(Tree->ExpandNode(beta));
  EXPECT_EQ(Children(beta), std::vector<std::string>{"inner"});
  // A refresh lists it anew and keeps the opened child open.
  fs::create_directories(Folder + "/beta/inner/kid");
  Tree->ExpandNode(Child(beta, "inner"));
  Tree->RefreshNode(beta);
  EXPECT_EQ(Children(beta), (std::vector<std::string>{"inner", "later"}));
  EXPECT_TRUE(Child(beta, "inner")->Expanded());
}

TEST_F(ShellTree, SetPathOpensTheAncestorsAndSelectsTheFolder) {
  Tree->SetRoot(Folder);
  // Three levels below the root's child Alpha: Alpha, one, two open; three selected.
  Tree->SetPath(Folder + "/Alpha/one/two/three");
  ASSERT_NE(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->Selected()->Text(), "three");
  EXPECT_EQ(Tree->SelectedFolder()->FilePath(), Folder + "/Alpha/one/two/three");
  EXPECT_EQ(Tree->Path(), Folder + "/Alpha/one/two/three");
  for (TTreeNode* n = Tree->Selected()->Parent(); n; n = n->Parent()) EXPECT_TRUE(n->Expanded()) << n->Text();
  EXPECT_EQ(Tree->Selected()->Level(), 4);
  // A relative path names nothing.
  EXPECT_THROW(Tree->SetPath("Alpha/one"), Exception);
  EXPECT_EQ(Tree->Selected()->Text(), "three");
}

TEST_F(ShellTree, AnArchiveOpensWithTheDesktopsOpenerInsteadOfExpanding) {
  // A stand-in opener first in PATH writes down what it was asked to open.
  const std::string bin = Folder + "/bin", answer = Folder + "/opened";
  fs::create_directories(bin);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << answer << ".part'\nmv '" << answer
                                    << ".part' '" << answer << "'\n";
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  // The program is looked for along the process's own PATH.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + path).c_str(), 1);

  Tree->SetRoot(Folder);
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
  setenv("PATH", path.c_str(), 1);

  // The opener runs on its own; give it a few seconds.
  for (int i = 0; i < 500 && !fs::exists(answer); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(answer);
  std::string opened;
  std::getline(in, opened);
  EXPECT_EQ(opened, Folder + "/pack.zip");
}

TEST_F(ShellTree, ACompletedDeleteDropsTheNodeOnlyWhenNothingIsLeftAtItsPath) {
  struct Case {
    const char* name;
    const char* node;
    bool removeIt, succeeded, dropped;
  } cases[] = {
      {"file gone", "file.txt", true, true, true},
      {"folder gone", "gamma", true, true, true},
      {"folder still there", "beta", false, true, false},
      {"file still there", "pack.zip", false, true, false},
      {"the verb failed", "Alpha", true, false, false},
  };
  Tree->SetRoot(Folder);
  Tree->SetObjectTypes(ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTreeNode* node = Child(Top(), c.node);
    ASSERT_NE(node, nullptr);
    Tree->ExpandNode(node);
    Tree->SetSelected(node);
    if (c.removeIt) fs::remove_all(Folder + "/" + c.node);
    Tree->VerbCompleted("delete", c.succeeded);
    EXPECT_EQ(Child(Top(), c.node) == nullptr, c.dropped);
  }
}

TEST_F(ShellTree, TheLinkedListFollowsTheSelection) {
  auto* list = new TskSkinFileListView(Form);
  list->SetParent(Form);
  Tree->SetShellListView(list);
  Tree->SetRoot(Folder);
  Tree->SetSelected(Child(Top(), "beta"));
  EXPECT_EQ(list->RootPath(), Folder + "/beta");
  delete list;
  EXPECT_EQ(Tree->ShellListView(), nullptr);
}

}  // namespace
