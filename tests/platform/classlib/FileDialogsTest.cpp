// The file dialogs: filters, what OK does with a typed name, and a dialog run by the keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/FileUtils.h"
#include "platform/user/UserInput.h"

namespace {

namespace fs = std::filesystem;

TEST(FileFilter, DescriptionsAndMasksComeInPairs) {
  // Masks are split at semicolons, with blanks trimmed and empty pieces dropped: "*.bmp; *.jpg ;"
  // gives two masks, not three.
  struct Case {
    const char* filter;
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
  } cases[] = {
      {"Text|*.txt|All|*", {{"Text", {"*.txt"}}, {"All", {"*"}}}},
      {"Pictures|*.bmp; *.jpg ;|JPEG|*.jpg", {{"Pictures", {"*.bmp", "*.jpg"}}, {"JPEG", {"*.jpg"}}}},
      {"Everything", {{"Everything", {"*"}}}},                    // no masks: every file
      {"Text|*.txt|Odd", {{"Text", {"*.txt"}}, {"Odd", {"*"}}}},  // a trailing description
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const std::vector<TFileFilter> parsed = ParseFilter(c.filter);
    // Stops here when the counts differ, because the loop indexes the expected list with the
    // parsed one's positions.
    ASSERT_EQ(parsed.size(), c.expected.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(parsed[i].Description, c.expected[i].first);
      EXPECT_EQ(parsed[i].Masks, c.expected[i].second);
    }
  }
}

TEST(FileFilter, MasksMatchWithoutRegardToCase) {
  // The dotted filter is there because "*.*" has to accept every file, even "notes", which has no
  // dot.
  const TFileFilter pictures{"Pictures", {"*.bmp", "*.jpg"}}, all{"All", {"*"}}, dotted{"All", {"*.*"}};
  struct Case {
    const char* name;
    const TFileFilter& filter;
    bool matches;
  } cases[] = {{"wave.jpg", pictures, true},  {"WAVE.JPG", pictures, true}, {"wave.jpeg", pictures, false},
               {"wave.bmp", pictures, true},  {"notes", all, true},         {"notes", dotted, true},
               {"a.jpg.txt", pictures, false}};
  // A mask has to cover the whole name: "a.jpg.txt" contains ".jpg" but does not end with it, so
  // "*.jpg" rejects it.
  for (const Case& c : cases) EXPECT_EQ(MatchesFilter(c.name, c.filter), c.matches) << c.name;
}

class FileDecision : public ::testing::Test {
 protected:
  // Each test gets its own folder with one file that has an extension, one that has none, and a
  // subfolder. The cases count on "new.txt" and "gone" not being there.
  void SetUp() override {
    Folder = CreateTempDir("file-dialog-");
    // The stream is a temporary, so the file is closed and on disk by the end of the statement.
    std::ofstream(Folder + "/old.txt") << "x";
    std::ofstream(Folder + "/plain") << "x";
    fs::create_directory(Folder + "/sub");
  }
  void TearDown() override { fs::remove_all(Folder); }
  std::string Folder;
};

TEST_F(FileDecision, TypedNamesAreCheckedByTheOptions) {
  // Options are bit masks; with none set, a missing file is accepted when opening and an existing
  // one when saving.
  const TOpenOptions none = 0, mustExist = OpenOptionBit(ofFileMustExist),
                     pathMustExist = OpenOptionBit(ofPathMustExist), overwrite = OpenOptionBit(ofOverwritePrompt);
  // The rows also fix which rule wins. "sub" with the default extension "txt" is an existing
  // folder and is navigated to, not turned into "sub.txt"; a name with * or ? becomes a filter and
  // is not looked up as a file. The default extension is added before the existence checks, so
  // "old" is found as "old.txt" and asks before replacing it.
  struct Case {
    const char* typed;
    const char* defaultExt;
    TOpenOptions options;
    bool save;
    TFileAction action;
    std::string path;  // relative to the folder; "/" alone: the folder itself
    // Messages show the last part of the name only: "gone/new.txt" is reported as "new.txt".
    const char* message;
  } cases[] = {
      {"  ", "", none, false, TFileAction::Ignore, "", ""},
      {"old.txt", "", mustExist, false, TFileAction::Accept, "old.txt", ""},
      {"new.txt", "", mustExist, false, TFileAction::Refuse, "new.txt",
       "new.txt\nFile not found.\nCheck the file name and try again."},
      {"new.txt", "", none, false, TFileAction::Accept, "new.txt", ""},
      {"old", "txt", mustExist, false, TFileAction::Accept, "old.txt", ""},  // the default extension
      {"plain.", "txt", none, true, TFileAction::Accept, "plain.", ""},      // an extension of its own
      {"old.txt", "", overwrite, true, TFileAction::Confirm, "old.txt",
       "old.txt already exists.\nDo you want to replace it?"},
      {"old", "txt", overwrite, true, TFileAction::Confirm, "old.txt",
       "old.txt already exists.\nDo you want to replace it?"},
      {"old.txt", "", none, true, TFileAction::Accept, "old.txt", ""},  // no prompt asked for
      {"new.txt", "", overwrite, true, TFileAction::Accept, "new.txt", ""},
      {"gone/new.txt", "", pathMustExist, true, TFileAction::Refuse, "gone/new.txt",
       "new.txt\nThe folder does not exist.\nCheck the path and try again."},
      {"sub", "txt", mustExist, false, TFileAction::Navigate, "sub", ""},
      {"sub/../sub/", "", none, false, TFileAction::Navigate, "sub", ""},
      {"..", "", none, false, TFileAction::Navigate, "..", ""},
      {"*.txt", "", none, false, TFileAction::Filter, "*.txt", ""},
      {"sub/a?.txt", "", none, false, TFileAction::Filter, "sub/a?.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TFileDecision d = DecideFileName(Folder, c.typed, c.defaultExt, c.options, c.save);
    EXPECT_EQ(d.Action, c.action);
    // For blank input the action is all that counts; path and message are not checked.
    if (c.action == TFileAction::Ignore) continue;
    std::string expected = c.path == ".." ? ExtractFileDir(Folder) : Folder + "/" + c.path;
    // Paths are compared in expanded form, so "sub/../sub/" has to come back as plain "sub". A
    // wildcard path is compared as folder plus typed text.
    if (c.action != TFileAction::Filter) expected = ExpandFileName(expected);
    EXPECT_EQ(d.Path, expected);
    EXPECT_EQ(d.Message, c.message);
  }
  // An absolute name ignores the folder.
  EXPECT_EQ(DecideFileName("/nowhere", Folder + "/old.txt", "", mustExist, false).Action, TFileAction::Accept);
}

TEST_F(FileDecision, ListShowsFoldersThenTheFilesTheFilterLetsThrough) {
  std::ofstream(Folder + "/B.TXT") << "x";
  std::ofstream(Folder + "/.hidden.txt") << "x";
  fs::create_directory(Folder + "/Alpha");
  // Folders come first and are not subject to the masks. B.TXT passes "*.txt" because case does
  // not count, and the name starting with a dot is left out here and under "*" below.
  EXPECT_EQ(FolderEntries(Folder, {"Text", {"*.txt"}}),
            (std::vector<std::string>{"../", "Alpha/", "sub/", "B.TXT", "old.txt"}));
  EXPECT_EQ(FolderEntries(Folder, {"All", {"*"}}),
            (std::vector<std::string>{"../", "Alpha/", "sub/", "B.TXT", "old.txt", "plain"}));
  // The mask is meant to match no file, so the first entry has to be a folder. The check needs the
  // root to hold at least one, as front() on an empty list is undefined.
  EXPECT_EQ(FolderEntries("/", {"None", {"*.none-such"}}).front().back(), '/');  // no "../" at the root
  EXPECT_NE(FolderEntries("/", {"None", {"*.none-such"}}).front(), "../");
}

// Keys wait in the queue until the dialog's modal loop takes them.
void Queue(int key, uint32_t character = 0) {
  // The character goes with the press; the release carries none, so one call types it once.
  DeliverKeyInput(key, true, character);
  DeliverKeyInput(key, false);
}
// "\r" is Enter and "\x1b" Esc; other characters are typed.
void QueueKeys(const std::string& keys) {
  for (char c : keys) {
    // Letters use their upper-case code as the key, 'o' giving 'O'. Anything else, such as '.',
    // shares one key code, and the character passed along tells them apart.
    const int key = c == '\r' ? VK_RETURN : c == 0x1B ? VK_ESCAPE : c >= 'a' && c <= 'z' ? c - 'a' + 'A' : VK_OEM_7;
    // Going through uint8_t keeps a char above 127 from being sign-extended into a huge code.
    Queue(key, static_cast<uint8_t>(c));
  }
}

class FileDialogRun : public FileDecision {
 protected:
  void SetUp() override {
    // The folder is made before the forms start up, and TearDown undoes the two in reverse order.
    FileDecision::SetUp();
    InitializeForms();
  }
  void TearDown() override {
    FinalizeForms();
    FileDecision::TearDown();
  }
};

// Open dialogs want an existing file, save dialogs ask before replacing one; message boxes
// take Enter (OK, Yes) and Esc (No) like the dialog.
TEST_F(FileDialogRun, TypedNameAndEnterChooseTheFile) {
  struct Case {
    const char* name;
    bool save;
    // Every box the keys open must also be closed by them. "none.txt\r\r\x1b" enters the name,
    // dismisses the refusal and cancels the dialog; in "old.txt\r\x1b\x1b" the first Esc answers
    // No and the second cancels. After "sub\r" the dialog stays open in that folder, and the next
    // name is typed afresh.
    const char* keys;
    bool chosen;
    const char* file;  // relative to the folder
  } cases[] = {
      {"existing file", false, "old.txt\r", true, "old.txt"},
      {"missing file refused", false, "none.txt\r\r\x1b", false, ""},
      {"default extension", true, "report\r", true, "report.txt"},
      {"replacing confirmed", true, "old.txt\r\r", true, "old.txt"},
      {"replacing declined", true, "old.txt\r\x1b\x1b", false, ""},
      {"into a folder first", true, "sub\rinner.txt\r", true, "sub/inner.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both kinds are held as a TOpenDialog, so one set of calls prepares either.
    std::unique_ptr<TOpenDialog> dialog(c.save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    dialog->SetInitialDir(Folder);
    dialog->SetFilter("Text|*.txt|All|*");
    // Given with its dot here and without it in the DecideFileName cases; both must give one dot,
    // "report" becoming "report.txt".
    dialog->SetDefaultExt(".txt");
    dialog->SetOptions(c.save ? OpenOptionBit(ofOverwritePrompt) : OpenOptionBit(ofFileMustExist));
    // The keys have to be queued first, because Execute does not return until the dialog has
    // closed.
    QueueKeys(c.keys);
    ASSERT_EQ(dialog->Execute(), c.chosen);
    // No name was set beforehand, so a cancelled dialog still reports an empty one.
    EXPECT_EQ(dialog->FileName(), c.chosen ? ExpandFileName(Folder + "/" + c.file) : "");
    // Filter numbers start at 1, which is the "Text" pair.
    EXPECT_EQ(dialog->FilterIndex(), 1);
  }
}

TEST_F(FileDialogRun, EscapeCancelsAndChangesNothing) {
  TSaveDialog dialog(nullptr);
  dialog.SetInitialDir(Folder);
  dialog.SetFileName("kept.txt");
  dialog.SetFilterIndex(2);
  // Text is typed before Esc to show that it does not reach FileName when the dialog is cancelled.
  QueueKeys("other.txt\x1b");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "kept.txt");
  EXPECT_EQ(dialog.FilterIndex(), 2);
}

}  // namespace
