// The skinned file dialogs: their two switches read from form data and what they change when the
// user picks a file; the skin chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/FileUtils.h"
#include "platform/user/UserInput.h"
#include "skin/skDialogs.h"
#include "skin/skSkinData.h"

namespace {

namespace fs = std::filesystem;

// The class names in the form text are looked up by the reader, so registration comes first. Each
// dialog sets just one switch and is checked for both, which catches a property wired to the wrong
// option.
TEST(SkinDialogs, SwitchesComeFromFormData) {
  RegisterSkinDialogsClasses();
  TComponent root(nullptr);
  TReader::ReadRootComponent(&root, R"(Root : TComponent {
    Open : TskSkinOpenDialog { CheckFileExists = True Title = "Open Animation" Filter = "Animation|*.asi" }
    Save : TskSkinSaveDialog { OverwritePromt = True }
  })");
  // Both pointers refer to components found through root, so they are used only while root is
  // alive.
  auto* open = dynamic_cast<TskSkinOpenDialog*>(root.FindComponent("Open"));
  auto* save = dynamic_cast<TskSkinSaveDialog*>(root.FindComponent("Save"));
  ASSERT_TRUE(open && save);
  EXPECT_TRUE(open->CheckFileExists());
  EXPECT_FALSE(open->OverwritePromt());
  EXPECT_EQ(open->Title(), "Open Animation");
  EXPECT_FALSE(save->CheckFileExists());
  EXPECT_TRUE(save->OverwritePromt());
  // The switches leave the other options alone.
  EXPECT_NE(save->Options() & OpenOptionBit(ofHideReadOnly), 0u);
}

// Keys wait in the queue until the dialog's modal loop takes them; "\r" is Enter, "\x1b" Esc.
void QueueKeys(const std::string& keys) {
  for (char c : keys) {
    // Letters map to their upper-case key code; anything else that is not Enter or Esc, such as
    // the dot in "new.asi", shares VK_OEM_7. The text typed therefore rests on the character
    // passed with the key press, not on the key code.
    const int key = c == '\r' ? VK_RETURN : c == 0x1B ? VK_ESCAPE : c >= 'a' && c <= 'z' ? c - 'a' + 'A' : VK_OEM_7;
    DeliverKeyInput(key, true, static_cast<uint8_t>(c));
    DeliverKeyInput(key, false);
  }
}

// Gives each test a folder holding old.asi and nothing else, so "old.asi" is a name that exists
// and "new.asi" one that does not. The process id keeps parallel runs out of each other's folders.
class SkinDialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeForms();
    Folder = (fs::temp_directory_path() / ("skdialogs-" + std::to_string(getpid()))).string();
    fs::create_directories(Folder);
    std::ofstream(Folder + "/old.asi") << "x";
  }
  void TearDown() override {
    FinalizeForms();
    fs::remove_all(Folder);
  }
  std::string Folder;
};

TEST_F(SkinDialogRun, SwitchesDecideWhatTheTypedNameDoes) {
  // The first Enter accepts the typed name, and what follows answers whatever that brings up. In
  // "old.asi\r\x1b\x1b" the first Esc declines the replacement and the second leaves the dialog,
  // so Execute returns false.
  struct Case {
    const char* name;
    bool save, checkExists, overwritePrompt;
    const char* keys;
    bool chosen;
  } cases[] = {
      {"open: missing file accepted without the check", false, false, false, "new.asi\r", true},
      {"open: missing file refused with the check", false, true, false, "new.asi\r\r\x1b", false},
      {"save: replaced without asking", true, false, false, "old.asi\r", true},
      {"save: asks, replacing declined", true, false, true, "old.asi\r\x1b\x1b", false},
      {"save: asks, replacing confirmed", true, false, true, "old.asi\r\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TskSkinOpenDialog> dialog(c.save ? new TskSkinSaveDialog(nullptr) : new TskSkinOpenDialog(nullptr));
    dialog->SetInitialDir(Folder);
    dialog->SetCheckFileExists(c.checkExists);
    dialog->SetOverwritePromt(c.overwritePrompt);
    // Must come before Execute, which does not return until the dialog closes; without a closing
    // key in the queue the test would hang.
    QueueKeys(c.keys);
    ASSERT_EQ(dialog->Execute(), c.chosen);
  }
}

}  // namespace

namespace {

void PressKeys(const std::vector<int>& keys) {
  for (int key : keys) {
    DeliverKeyInput(key, true);
    DeliverKeyInput(key, false);
  }
}

// The three skins have indexes 0 to 2, so a current index of 5 selects none, and Down on index 2
// stays there without wrapping to 0. One chooser serves all the cases: "cancelled" follows a run
// that ended with 2 and expects -1, so Execute must clear the earlier answer.
TEST_F(SkinDialogRun, TheSkinChooserAnswersTheSkinTakenWithOk) {
  RegisterSkinDialogsClasses();
  TskCompressedSkinList list(nullptr);
  for (int i = 0; i < 3; ++i) list.Skins().Add();
  TskSelectSkinDialog chooser(nullptr);
  chooser.SetSkinList(&list);
  struct Case {
    const char* name;
    int32_t current;
    std::vector<int> keys;
    bool chosen;
    int32_t index;
  } cases[] = {
      {"the current skin taken", 1, {VK_RETURN}, true, 1},
      {"two down", 0, {VK_DOWN, VK_DOWN, VK_RETURN}, true, 2},
      {"down from the last", 2, {VK_DOWN, VK_RETURN}, true, 2},
      {"cancelled", 0, {VK_DOWN, VK_ESCAPE}, false, -1},
      // With no skin selected OK takes nothing and the chooser stays open.
      {"nothing selected", 5, {VK_RETURN, VK_ESCAPE}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressKeys(c.keys);
    EXPECT_EQ(chooser.Execute(c.current), c.chosen);
    EXPECT_EQ(chooser.SelectedSkinIndex(), c.index);
  }
  // Freeing the list leaves the chooser without one.
  {
    // The inner scope destroys the list while the chooser still refers to it; the chooser must
    // drop its pointer by itself.
    TskCompressedSkinList gone(nullptr);
    chooser.SetSkinList(&gone);
  }
  EXPECT_EQ(chooser.SkinList(), nullptr);
}

}  // namespace
