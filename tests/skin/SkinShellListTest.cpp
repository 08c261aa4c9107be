// The file list over a temporary folder as its user works with it: renaming in place (a refused
// name shows the skinned message box and keeps the old one), typed letters that find a row, the
// item menu's Open, Rename and Move to Trash (nothing launched, the trash in a temporary data
// folder), and a list that follows the folder's changes by itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/shell/ShellApi.h"
#include "platform/user/CommCtrl.h"
#include "skin/skDialogs.h"
#include "skin/skMessages.h"
#include "skin/skSkinMenus.h"
#include "skin/skSkinShellCtrls.h"
#include "tests/platform/classlib/TypeKeys.h"
#include "tests/skin/ShellControlFixture.h"

namespace {

namespace fs = std::filesystem;

class ShellList : public ShellControlTest {
 protected:
  void SetUp() override {
    ShellControlTest::SetUp();
    StartSession("skshelllist-");
    fs::create_directories(Work + "/alpha");
    std::ofstream(Work + "/photo.jpg") << "photo";
    std::ofstream(Work + "/notes.txt") << "notes";
  }
  TskSkinFileListView* Place() {
    auto* list = new TskSkinFileListView(Form);
    list->SetParent(Form);
    list->SetBounds(0, 0, 300, 200);
    list->SetViewStyle(vsReport);
    list->SetRoot(Work);
    list->SetFocus();
    Application->ProcessMessages();
    return list;
  }
  static int32_t Row(TskSkinFileListView* list, const std::string& name) {
    for (int32_t i = 0; i < list->ItemCount(); ++i)
      if (list->ItemAt(i)->ShownName() == name) return i;
    return -1;
  }
  static std::vector<std::string> Shown(TskSkinFileListView* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list->ItemCount(); ++i) names.push_back(list->ItemAt(i)->ShownName());
    return names;
  }
  static std::string EditText(TskSkinFileListView* list) {
    return GetWindowText(reinterpret_cast<HWND>(SendMessage(list->Handle(), LVM_GETEDITCONTROL, 0, 0)));
  }
  void ClickMenuRow(int32_t row) {
    ClickPopupRow(SkinForm->MenuEngine()->Level(0), row);
    Clock.Run(10);
  }

  std::vector<std::string>& Boxes() { return Session->Boxes; }
};

}  // namespace

// F2 on a row, a name typed over the selected one, Enter. The rows run alpha, notes.txt,
// photo.jpg (folders first); the row being renamed keeps its place. A taken name or one that
// is no plain name shows "Rename to %s failed" in the skinned box and keeps the old name; Esc,
// and Enter on the same name, change nothing and show nothing. Backspace in the edit deletes a
// letter and does not go up a folder.
TEST_F(ShellList, RenamingInPlaceTakesAFreeNameAndShowsWhyAnotherIsRefused) {
  TskSkinFileListView* list = Place();
  ASSERT_EQ(Shown(list), (std::vector<std::string>{"alpha", "notes.txt", "photo.jpg"}));
  struct Case {
    const char* what;
    const char* keys;
    const char* name;  // of row 1 afterwards, which must exist in the folder
    std::vector<std::string> boxes;
  } cases[] = {
      {"a free name", "memo.txtt\b\r", "memo.txt", {}},
      {"a taken name", "photo.jpg\r", "memo.txt", {"Rename to photo.jpg failed"}},
      {"no plain name", "a/b\r", "memo.txt", {"Rename to a/b failed"}},
      {"esc", "zzz\x1b", "memo.txt", {}},
      {"the same name", "memo.txt\r", "memo.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    list->SetItemIndex(1);
    list->SetFocus();
    control_test::Press(VK_F2);
    ASSERT_TRUE(list->IsEditing());
    Type(c.keys);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(list->RootPath(), Work);
    EXPECT_EQ(list->ItemAt(1)->ShownName(), c.name);
    EXPECT_TRUE(fs::exists(Work + "/" + c.name));
  }
  EXPECT_FALSE(fs::exists(Work + "/notes.txt"));
  EXPECT_EQ(ReadTextFile(Work + "/memo.txt"), "notes");
  EXPECT_EQ(ReadTextFile(Work + "/photo.jpg"), "photo");
}

// Typed letters select the next row whose name begins with them, letter case ignored; the same
// letter again steps on, round past the last row; after a second's pause a new word starts.
// Rows: 0 alpha, 1 Beta.txt, 2 bravo.txt, 3 charlie.txt.
TEST_F(ShellList, TypedLettersSelectTheRowWhoseNameBeginsWithThem) {
  fs::remove(Work + "/photo.jpg");
  fs::remove(Work + "/notes.txt");
  for (const char* name : {"Beta.txt", "bravo.txt", "charlie.txt"}) std::ofstream(Work + "/" + name) << name;
  TskSkinFileListView* list = Place();
  ASSERT_EQ(Shown(list), (std::vector<std::string>{"alpha", "Beta.txt", "bravo.txt", "charlie.txt"}));
  struct Step {
    const char* keys;
    uint32_t pause;
    int32_t row;
  } steps[] = {{"b", 0, 1},     {"b", 100, 2},   {"b", 100, 1}, {"c", 1100, 3},
               {"al", 1100, 0}, {"br", 1100, 2}, {"x", 1100, 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    Clock.Run(step.pause);
    Type(step.keys);
    EXPECT_EQ(list->ItemIndex(), step.row);
  }
  LVFINDINFO find;
  find.flags = LVFI_STRING | LVFI_PARTIAL;
  find.psz = "CH";
  EXPECT_EQ(SendMessage(list->Handle(), LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 3);
  find.psz = "a";
  EXPECT_EQ(SendMessage(list->Handle(), LVM_FINDITEM, 0, reinterpret_cast<LPARAM>(&find)), -1);
  find.flags |= LVFI_WRAP;
  EXPECT_EQ(SendMessage(list->Handle(), LVM_FINDITEM, 0, reinterpret_cast<LPARAM>(&find)), 0);
}

// A right click on photo.jpg opens the skinned menu there with Open, Rename and Move to Trash.
// Open hands the file to the desktop's opener (recorded, not launched) and leaves the working
// folder as it was, also when the opener does not start; Rename edits the row's name; Move to
// Trash puts the file into the trash of the data folder with its info, and the row goes.
TEST_F(ShellList, TheItemMenuOpensRenamesAndMovesToTheTrash) {
  TskSkinFileListView* list = Place();
  const std::string before = GetCurrentDir();
  struct Case {
    const char* what;
    int32_t row;  // of the menu
    bool starts;  // whether the opener starts
  } cases[] = {
      {"open, the opener failing", 0, false}, {"open", 0, true}, {"rename", 1, true}, {"move to trash", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gStarted.clear();
    gStarts = c.starts;
    const int32_t photo = Row(list, "photo.jpg");
    ASSERT_GE(photo, 0);
    const TRect r = list->Items()->Item(photo)->DisplayRect(drBounds);
    const POINT p = ScreenPoint(list, r.left + 10, (r.top + r.bottom) / 2);
    RightClick(p);
    Clock.Run(10);
    ASSERT_NO_FATAL_FAILURE(ExpectItemMenu(list->ContextMenu(), p));
    ClickMenuRow(c.row);
    switch (c.row) {
      case 0:
        EXPECT_EQ(gStarted, (std::vector<std::vector<std::string>>{{"xdg-open", Work + "/photo.jpg"}}));
        EXPECT_EQ(GetCurrentDir(), before);
        break;
      case 1:
        EXPECT_TRUE(list->IsEditing());
        EXPECT_EQ(EditText(list), "photo.jpg");
        Type("\x1b");
        break;
      default:
        EXPECT_FALSE(fs::exists(Work + "/photo.jpg"));
        EXPECT_EQ(ReadTextFile(Folder + "/data/Trash/files/photo.jpg"), "photo");
        EXPECT_EQ(ReadTextFile(Folder + "/data/Trash/info/photo.jpg.trashinfo")
                      .rfind("[Trash Info]\nPath=" + Work + "/photo.jpg\n", 0),
                  0u);
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"alpha", "notes.txt"}));
        break;
    }
    EXPECT_EQ(gStarted.size(), c.row == 0 ? 1u : 0u);
  }
}

// With AutoRefresh the list follows its folder without F5: a file made, renamed and deleted
// appears, changes and goes. Row 0 (alpha) stays selected through the refreshes. A change while a
// name is being edited waits for the edit's end.
TEST_F(ShellList, AutoRefreshShowsTheFoldersChangesByThemselves) {
  TskSkinFileListView* list = Place();
  list->SetAutoRefresh(true);
  ASSERT_NE(list->Notifier(), nullptr);
  EXPECT_EQ(list->Notifier()->Root(), Work);
  list->SetItemIndex(0);
  // The watch opens on its thread a moment after it starts: the first change is made again on
  // fresh names until it shows.
  bool shown = false;
  for (int n = 0; n < 100 && !shown; ++n) {
    std::ofstream(Work + "/new" + std::to_string(n) + ".txt") << n;
    shown = PumpUntil([&] { return Row(list, "new0.txt") >= 0; }, 30);
  }
  ASSERT_TRUE(shown);
  for (const auto& entry : fs::directory_iterator(Work))
    if (entry.path().filename() != "new0.txt" && entry.path().filename().string().rfind("new", 0) == 0)
      fs::remove(entry);
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> shown;
  } steps[] = {
      {"rename",
       [&] { fs::rename(Work + "/new0.txt", Work + "/renamed.txt"); },
       {"alpha", "notes.txt", "photo.jpg", "renamed.txt"}},
      {"delete", [&] { fs::remove(Work + "/renamed.txt"); }, {"alpha", "notes.txt", "photo.jpg"}},
      {"create", [&] { std::ofstream(Work + "/made.txt") << "m"; }, {"alpha", "made.txt", "notes.txt", "photo.jpg"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_TRUE(PumpUntil([&] { return Shown(list) == step.shown; }, 3000));
    EXPECT_EQ(list->ItemIndex(), 0);
  }
  // Editing: the change waits; Esc ends the edit and the refresh comes.
  list->SetItemIndex(1);
  control_test::Press(VK_F2);
  ASSERT_TRUE(list->IsEditing());
  std::ofstream(Work + "/late.txt") << "l";
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(list->IsEditing());
  EXPECT_EQ(Row(list, "late.txt"), -1);
  Type("\x1b");
  EXPECT_TRUE(PumpUntil([&] { return Row(list, "late.txt") >= 0; }, 3000));
  // Into another folder: the watch goes along, also to one whose name differs in letter case only.
  fs::create_directories(Work + "/Alpha");
  for (const char* name : {"/alpha", "/Alpha", "/alpha"}) {
    list->OpenPath(Work + name);
    EXPECT_EQ(list->Notifier()->Root(), Work + name);
  }
  list->SetAutoRefresh(false);
  EXPECT_EQ(list->Notifier(), nullptr);
}

// A new folder made in the dialog goes straight into renaming under its new name.
TEST_F(ShellList, ANewFolderStartsRenamingItsRow) {
  TskOpenDlgForm form(Application, false, nullptr, false);
  form.Show();
  form.ListView()->SetRoot(Work + "/alpha");
  form.NewFolderClick(nullptr);
  Application->ProcessMessages();
  EXPECT_TRUE(fs::is_directory(Work + "/alpha/New Folder"));
  EXPECT_TRUE(form.ListView()->IsEditing());
  EXPECT_EQ(EditText(form.ListView()), "New Folder");
  Type("Drafts\r");
  EXPECT_TRUE(fs::is_directory(Work + "/alpha/Drafts"));
  EXPECT_FALSE(fs::exists(Work + "/alpha/New Folder"));
  form.Hide();
}
