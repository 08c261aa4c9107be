// The shell namespace over a temporary home with its own user-dirs.dirs: what each folder lists,
// names, attributes, renaming and find data; change notification and the waits it is used with.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/ShellChange.h"
#include "platform/shell/ShellFolders.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a small home of its own and points HOME and XDG_CONFIG_HOME at it, so that
// CurrentShellPlaces, called in a test's body after SetUp, describes this tree and not the account
// running the test.
class ShellHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests within one process
    // get the same path, so each relies on TearDown having removed the tree before it.
    Home = (fs::temp_directory_path() / ("shellhome-" + std::to_string(getpid()))).string();
    // The folders come first: an ofstream makes no missing folder, and its failure would pass
    // unnoticed here.
    fs::create_directories(Home + "/conf");
    fs::create_directories(Home + "/Papers/inner");
    fs::create_directories(Home + "/Pictures");
    // DESKTOP is home itself, as a fresh account has it: it is not listed twice.
    std::ofstream(Home + "/conf/user-dirs.dirs") << "# written by hand\n"
                                                    "XDG_DESKTOP_DIR=\"$HOME\"\n"
                                                    "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                    "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
                                                    "XDG_MUSIC_DIR=\"$HOME/Gone\"\n";
    // One file for each rule tested below: a document, an image, a dot name, two names with a
    // question mark and an archive, which must count as a file and not as a folder.
    std::ofstream(Home + "/Papers/b.txt") << "bb";
    std::ofstream(Home + "/Papers/A.jpg") << "a";
    std::ofstream(Home + "/Papers/.secret") << "s";
    std::ofstream(Home + "/Papers/?1abc") << "";
    std::ofstream(Home + "/Papers/?abc") << "";
    std::ofstream(Home + "/Papers/pack.zip") << "PK";
    // getenv gives null for an unset variable, which a std::string must not be built from. The
    // values are copied before setenv, which may invalidate the pointers getenv returned.
    SavedHome = getenv("HOME") ? getenv("HOME") : "";
    SavedConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("HOME", Home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home + "/conf").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", SavedHome.c_str(), 1);
    // An empty saved value stands for both unset and empty, and either way the variable ends up
    // unset. The XDG rules treat the two alike.
    if (SavedConfig.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", SavedConfig.c_str(), 1);
    fs::remove_all(Home);
  }
  // Lists a folder's shown names sorted by bytes, so that the expected lists do not hang on the
  // order of enumeration: ".secret", "1abc", "?abc", "A.jpg", "b.txt". The call to value() throws
  // when the folder could not be listed, so a failed listing cannot pass for an empty one.
  std::vector<std::string> Names(const TShellFolderInterface& folder, uint32_t flags) {
    std::vector<std::string> names;
    const std::vector<TItemIdList> children = folder.EnumObjects(flags).value();
    for (const TItemIdList& child : children) names.push_back(folder.GetDisplayNameOf(child, SHGDN_INFOLDER));
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Home, SavedHome, SavedConfig;
};

// Of the four folders in user-dirs.dirs two appear: the desktop entry is home again, and the music
// entry names "Gone", which SetUp never makes.
TEST_F(ShellHome, TheDesktopListsHomeTheUserFoldersThatExistAndTheComputer) {
  const TShellPlaces places = CurrentShellPlaces();
  EXPECT_EQ(places.Home, Home);
  TShellFolderInterface desktop(EmptyItemIdList(), places);
  EXPECT_EQ(Names(desktop, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS),
            (std::vector<std::string>{"Computer", "Home", "Papers", "Pictures"}));
  EXPECT_TRUE(Names(desktop, SHCONTF_NONFOLDERS).empty());
  TShellFolderInterface computer(MakeItemIdList({"VComputer"}), places);
  // The drives depend on the machine, so only the first is checked. "/" sorts ahead of every
  // longer path that begins with it.
  const std::vector<std::string> drives = Names(computer, SHCONTF_FOLDERS);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front(), "/");
}

TEST_F(ShellHome, AFolderListsItsEntriesAndDotNamesOnlyWhenAskedFor) {
  TShellFolderInterface papers(*ParseDisplayName(Home + "/Papers"), CurrentShellPlaces());
  struct Case {
    uint32_t flags;
    std::vector<std::string> names;
  } cases[] = {
      // "?1abc" is shown as "1abc"; "?abc" keeps its question mark.
      {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, {"1abc", "?abc", "A.jpg", "b.txt", "inner", "pack.zip"}},
      {SHCONTF_FOLDERS, {"inner"}},
      {SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, {".secret", "1abc", "?abc", "A.jpg", "b.txt", "pack.zip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(Names(papers, c.flags), c.names);
  }
  // An unreadable folder lists nothing at all rather than a part.
  TShellFolderInterface missing(*ParseDisplayName(Home + "/nothing"), CurrentShellPlaces());
  // Parsing a path does not need it to exist. Its absence shows only here, as no value, which is
  // distinct from the empty list of an empty folder.
  EXPECT_FALSE(missing.EnumObjects(SHCONTF_FOLDERS).has_value());
}

TEST_F(ShellHome, NamesAttributesAndOrder) {
  const TShellPlaces places = CurrentShellPlaces();
  TShellFolderInterface papers(*ParseDisplayName(Home + "/Papers"), places);
  // Children are named relative to the folder asked. The first letter of an item gives its kind:
  // "F" for a path segment, "V" for a virtual node.
  const TItemIdList inner = MakeItemIdList({"Finner"}), zip = MakeItemIdList({"Fpack.zip"}),
                    secret = MakeItemIdList({"F.secret"}), b = MakeItemIdList({"Fb.txt"}),
                    a = MakeItemIdList({"FA.jpg"});
  // The parsing name of an item is its path, and that path parses to the same list.
  const std::string path = papers.GetDisplayNameOf(b, SHGDN_FORPARSING);
  EXPECT_EQ(path, Home + "/Papers/b.txt");
  EXPECT_EQ(*ParseDisplayName(path), JoinItemIdLists(papers.AbsoluteIdList(), b));
  EXPECT_NE(papers.GetAttributesOf(inner) & SFGAO_FOLDER, 0u);
  EXPECT_EQ(papers.GetAttributesOf(zip) & SFGAO_FOLDER, 0u);
  EXPECT_NE(papers.GetAttributesOf(secret) & SFGAO_HIDDEN, 0u);
  EXPECT_EQ(papers.GetAttributesOf(b) & SFGAO_HIDDEN, 0u);
  EXPECT_NE(papers.GetAttributesOf(b) & SFGAO_FILESYSTEM, 0u);
  // A name with nothing behind it has no attributes at all, not even the file system one that
  // b.txt has.
  EXPECT_EQ(papers.GetAttributesOf(MakeItemIdList({"Fnone"})), 0u);
  // Letter case is ignored: A.jpg before b.txt.
  EXPECT_EQ(papers.CompareIDs(a, b), -1);
  EXPECT_EQ(papers.CompareIDs(b, a), 1);
  EXPECT_EQ(papers.BindToObject(zip), nullptr);
  // The assertion ends the test on null, since the next line uses the folder that comes back.
  ASSERT_NE(papers.BindToObject(inner), nullptr);
  EXPECT_EQ(papers.BindToObject(inner)->Path(), Home + "/Papers/inner");
  // Virtual folders keep their own names and have the paths of their places.
  TShellFolderInterface desktop(EmptyItemIdList(), places);
  // The item stays "VDOCUMENTS" while its shown name is the last part of the path user-dirs.dirs
  // gives it. The computer has no path, so its name also serves for parsing.
  EXPECT_EQ(desktop.GetDisplayNameOf(MakeItemIdList({"VDOCUMENTS"}), SHGDN_INFOLDER), "Papers");
  EXPECT_EQ(desktop.GetDisplayNameOf(MakeItemIdList({"VDOCUMENTS"}), SHGDN_FORPARSING), Home + "/Papers");
  EXPECT_EQ(desktop.GetDisplayNameOf(MakeItemIdList({"VComputer"}), SHGDN_FORPARSING), "Computer");
}

// The rows share one folder and depend on their order: the first turns b.txt into c.txt, which is
// why the second finds that name taken. The others fail on a slash, a step up, an empty name and a
// virtual item.
TEST_F(ShellHome, RenamingGivesTheNewListAndRefusesWhatIsNoPlainFreeName) {
  TShellFolderInterface papers(*ParseDisplayName(Home + "/Papers"), CurrentShellPlaces());
  struct Case {
    const char* from;
    const char* to;
    bool renamed;
  } cases[] = {
      {"Fb.txt", "c.txt", true}, {"FA.jpg", "c.txt", false},  // taken
      {"FA.jpg", "x/y", false},  {"FA.jpg", "..", false},    {"FA.jpg", "", false}, {"VHome", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const auto list = papers.SetNameOf(MakeItemIdList({c.from}), c.to);
    EXPECT_EQ(list.has_value(), c.renamed);
    if (list) {
      // The answer holds the renamed child alone, relative to its folder, not the absolute list.
      EXPECT_EQ(*list, MakeItemIdList({std::string("F") + c.to}));
    }
  }
  // The disk is checked as well: a refused rename must leave its file where it was.
  EXPECT_TRUE(fs::exists(Home + "/Papers/c.txt"));
  EXPECT_FALSE(fs::exists(Home + "/Papers/b.txt"));
  EXPECT_TRUE(fs::exists(Home + "/Papers/A.jpg"));
}

// The size must not pass through 32 bits: cut to them, 5368709120 would show as 5368709120 -
// 4294967296 = 1073741824. resize_file needs an existing file, so the left side of the comma
// creates it and the right side hands over its path.
TEST_F(ShellHome, ASparseFileBeyondFourGigabytesShowsItsWholeSize) {
  const std::string big = Home + "/big.bin";
  // 5 GiB = 5 x 2^30 = 5368709120 bytes, made sparse so that it takes no room.
  fs::resize_file((std::ofstream(big), big), 5368709120ull);
  const auto data = ShellFindData(big);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->Size, 5368709120ull);
  EXPECT_FALSE(data->Directory);
  EXPECT_FALSE(ShellFindData(Home + "/none").has_value());
}

// "VComputer" alone is the computer, and with "V/" below it a drive. Among real files, the
// extension decides between image, document and plain file.
TEST_F(ShellHome, IconsByKind) {
  const TShellPlaces places = CurrentShellPlaces();
  struct Case {
    TItemIdList list;
    TShellIconKind kind;
  } cases[] = {
      {EmptyItemIdList(), sikDesktop},
      {MakeItemIdList({"VComputer"}), sikComputer},
      {MakeItemIdList({"VComputer", "V/"}), sikDrive},
      {MakeItemIdList({"VHome"}), sikHome},
      {*ParseDisplayName(Home + "/Papers"), sikFolder},
      {*ParseDisplayName(Home + "/Papers/A.jpg"), sikImage},
      {*ParseDisplayName(Home + "/Papers/b.txt"), sikDocument},
      {*ParseDisplayName(Home + "/Papers/pack.zip"), sikFile},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellIconKindOf(c.list, places), c.kind);
  // True asks for the small images, false for the large ones.
  EXPECT_EQ(ShellSystemImageList(true)->ImageWidth(), 16);
  EXPECT_EQ(ShellSystemImageList(false)->ImageWidth(), 32);
  EXPECT_EQ(ShellSystemImageList(true)->ImageCount(), sikCount);
}

// Waits on {event, notification} as the change thread does; 2000 ms is a bound, never reached
// when the change arrives.
uint32_t WaitBoth(HANDLE event, HANDLE notification, uint32_t timeout = 2000) {
  // The position in the array is the answer: WAIT_OBJECT_0 means the event and WAIT_OBJECT_0 + 1
  // the notification. Swapping them would turn round every check below. The false asks for either
  // handle, not both.
  HANDLE handles[2] = {event, notification};
  return WaitForMultipleObjects(2, handles, false, timeout);
}

TEST_F(ShellHome, ANotificationSignalsNamingChangesInItsSubtreeAndNewFoldersBelow) {
  // An automatic event that starts unset, so that it cannot end a wait before SetEvent is called.
  HANDLE wake = CreateEvent(false, false);
  HANDLE note =
      FindFirstChangeNotification(Home + "/Papers", true, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  ASSERT_NE(note, INVALID_HANDLE_VALUE);
  // With a timeout of 0 the wait only polls. What SetUp made before the watch began must not count
  // as a change.
  EXPECT_EQ(WaitBoth(wake, note, 0), WAIT_TIMEOUT);
  // The steps build on each other: the file created is the one renamed and then deleted, and the
  // last step writes into the folder made just before it.
  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"create", [&] { std::ofstream(Home + "/Papers/new.txt") << "n"; }},
      {"rename", [&] { fs::rename(Home + "/Papers/new.txt", Home + "/Papers/renamed.txt"); }},
      {"delete", [&] { fs::remove(Home + "/Papers/renamed.txt"); }},
      {"in a subfolder", [&] { std::ofstream(Home + "/Papers/inner/x") << "x"; }},
      {"a new folder", [&] { fs::create_directory(Home + "/Papers/later"); }},
      // The folder made after the watch began is watched too.
      {"in the new folder", [&] { std::ofstream(Home + "/Papers/later/y") << "y"; }},
  };
  // Each step acts, waits for the signal, arms the notification again and then drains it until 50
  // ms pass in silence. Without the draining, a late event of one step could satisfy the wait of
  // the next.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(WaitBoth(wake, note), WAIT_OBJECT_0 + 1);
    ASSERT_TRUE(FindNextChangeNotification(note));
    // Events of the same change may still be queued; take them before the next step.
    while (WaitBoth(wake, note, 50) == WAIT_OBJECT_0 + 1) FindNextChangeNotification(note);
  }
  // A write is no naming change.
  std::ofstream(Home + "/Papers/b.txt", std::ios::app) << "more";
  // Here the wait is expected to run out, so its 100 ms are always spent; a short bound keeps the
  // test quick.
  EXPECT_EQ(WaitBoth(wake, note, 100), WAIT_TIMEOUT);
  // The event wakes the wait at once, and an automatic event only once.
  ASSERT_TRUE(SetEvent(wake));
  EXPECT_EQ(WaitBoth(wake, note), WAIT_OBJECT_0);
  // The wait above consumed the signal, so a poll finds the event unset again.
  EXPECT_EQ(WaitBoth(wake, note, 0), WAIT_TIMEOUT);
  // As in Win32, each kind of handle has its own closing call.
  EXPECT_TRUE(FindCloseChangeNotification(note));
  EXPECT_TRUE(CloseHandle(wake));
  EXPECT_EQ(FindFirstChangeNotification(Home + "/nothing", false, FILE_NOTIFY_CHANGE_FILE_NAME), INVALID_HANDLE_VALUE);
  HANDLE none[1] = {INVALID_HANDLE_VALUE};
  // A bad handle must fail at once. A plain timeout would look to the caller like a folder where
  // nothing changed.
  EXPECT_EQ(WaitForMultipleObjects(1, none, false, 0), WAIT_FAILED);
}

}  // namespace
