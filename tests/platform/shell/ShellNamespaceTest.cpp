// The shell namespace's pure core: identifier lists and their prefixes, absolute paths to lists
// and back, the user-dirs.dirs file, named roots and shown names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/shell/ShellNamespace.h"

namespace {

using Payloads = std::vector<std::string>;

// Fixed places, so these tests need neither the disk nor the environment. The folder names differ
// from their keys, which would expose a path built from the key, and there is no "MUSIC" entry,
// for the case of a folder that is lacking.
TShellPlaces Places() {
  TShellPlaces places;
  places.Home = "/home/ada";
  places.DataHome = "/home/ada/.local/share";
  places.UserDirs = {{"DESKTOP", "/home/ada/Skrivebord"}, {"DOCUMENTS", "/home/ada/Dokumenter"}};
  return places;
}

TEST(ShellIdLists, ItemsAreByteCountedAndEndWithAZeroCount) {
  // "Va" is 2 bytes: count 4; "Fbcd" 4 bytes: count 6; then 0 0. Size 4 + 6 + 2 = 12.
  const TItemIdList list = MakeItemIdList({"Va", "Fbcd"});
  // Each count takes two bytes, low byte first, and includes itself: 2 + 2 = 4 for "Va", 2 + 4 = 6
  // for "Fbcd".
  EXPECT_EQ(list, (TItemIdList{4, 0, 'V', 'a', 6, 0, 'F', 'b', 'c', 'd', 0, 0}));
  EXPECT_EQ(ItemIdCount(list), 2);
  EXPECT_EQ(ItemIdListSize(list), 12u);
  EXPECT_EQ(LastItemIdCopy(list), MakeItemIdList({"Fbcd"}));
  EXPECT_EQ(JoinItemIdLists(list, MakeItemIdList({"Fe"})), MakeItemIdList({"Va", "Fbcd", "Fe"}));
  EXPECT_EQ(JoinItemIdLists(EmptyItemIdList(), list), list);
  // CutLastItemId changes its argument in place, hence the copy.
  TItemIdList cut = list;
  CutLastItemId(cut);
  EXPECT_EQ(cut, MakeItemIdList({"Va"}));
  TItemIdList empty = EmptyItemIdList();
  // With no item to remove, the empty list stays as it is, and its last item is again the empty
  // list.
  CutLastItemId(empty);
  EXPECT_EQ(empty, EmptyItemIdList());
  EXPECT_EQ(LastItemIdCopy(empty), EmptyItemIdList());
}

// The list itself is not among its prefixes, so three items give three prefixes, the first being
// the empty list for the desktop. The empty list has no parent and gives none.
TEST(ShellIdLists, PrefixesRunFromTheDesktopToTheParent) {
  struct Case {
    const char* name;
    Payloads items;
    std::vector<Payloads> prefixes;
  } cases[] = {
      {"empty", {}, {}},
      {"one", {"Va"}, {{}}},
      {"three", {"Va", "Fb", "Fc"}, {{}, {"Va"}, {"Va", "Fb"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TItemIdList> expected;
    for (const Payloads& p : c.prefixes) expected.push_back(MakeItemIdList(p));
    EXPECT_EQ(ItemIdPrefixList(MakeItemIdList(c.items)), expected);
  }
}

// A count covers its own two bytes, so 1 is impossible, and 9 reaches past the five bytes given.
// In {3, 0, 'x', 0, 0, 9, 9} the 3 leaves one byte of payload, the zero count ends the list and
// the nines are never read.
TEST(ShellIdLists, ReadingBytesRefusesWhatIsNoList) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool valid;
    Payloads payloads;
  } cases[] = {
      {"empty list", {0, 0}, true, {}},
      {"bytes after the end ignored", {3, 0, 'x', 0, 0, 9, 9}, true, {"x"}},
      {"no bytes", {}, false, {}},
      {"no terminator", {3, 0, 'x'}, false, {}},
      {"count of one", {1, 0, 0, 0}, false, {}},
      {"count past the end", {9, 0, 'x', 0, 0}, false, {}},
      {"half a count", {0}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payloads = ItemIdPayloads(c.bytes);
    ASSERT_EQ(payloads.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(*payloads, c.payloads);
    }
  }
}

// Parsing tidies the path, so the way back may differ from the input. In "/home//ada/./x/../" the
// empty and "." steps vanish and ".." takes "x" away, leaving "/home/ada"; at the root ".." has
// nothing to remove. A drive letter in either case is dropped and backslashes separate like
// slashes.
TEST(ShellPaths, AbsolutePathsGoThroughComputerAndBack) {
  struct Case {
    const char* path;
    bool valid;
    Payloads items;
    const char* back;
  } cases[] = {
      {"/", true, {"VComputer", "V/"}, "/"},
      {"/home/ada/pic.jpg", true, {"VComputer", "V/", "Fhome", "Fada", "Fpic.jpg"}, "/home/ada/pic.jpg"},
      {"/home//ada/./x/../", true, {"VComputer", "V/", "Fhome", "Fada"}, "/home/ada"},
      {"/..", true, {"VComputer", "V/"}, "/"},
      {"C:\\Users\\ada", true, {"VComputer", "V/", "FUsers", "Fada"}, "/Users/ada"},
      {"c:", true, {"VComputer", "V/"}, "/"},
      {"relative/path", false, {}, ""},
      {"", false, {}, ""},
  };
  const TShellPlaces places = Places();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto list = ParseDisplayName(c.path);
    ASSERT_EQ(list.has_value(), c.valid);
    // A refused path has no list to read.
    if (!c.valid) continue;
    EXPECT_EQ(*list, MakeItemIdList(c.items));
    EXPECT_EQ(ItemIdListPath(*list, places), std::optional<std::string>(c.back));
  }
}

// An empty path and no path are different answers: the desktop and the computer are valid but lie
// nowhere on disk, while std::nullopt marks a list that names nothing. A segment needs a place
// above it and must be one plain name, so it cannot climb out of its folder.
TEST(ShellPaths, VirtualNodesTakeTheirPathsFromThePlaces) {
  struct Case {
    const char* name;
    Payloads items;
    std::optional<std::string> path;
  } cases[] = {
      {"desktop", {}, ""},
      {"computer", {"VComputer"}, ""},
      {"home", {"VHome", "Fpic.jpg"}, "/home/ada/pic.jpg"},
      {"a user folder", {"VDESKTOP", "Fa"}, "/home/ada/Skrivebord/a"},
      {"a folder the file lacks", {"VMUSIC"}, std::nullopt},
      {"a segment at the top", {"Fetc"}, std::nullopt},
      {"a segment with a slash", {"VHome", "Fa/b"}, std::nullopt},
      {"a step up", {"VHome", "F.."}, std::nullopt},
      {"a node below files", {"VHome", "VComputer"}, std::nullopt},
      {"an empty item", {"VHome", ""}, std::nullopt},
  };
  const TShellPlaces places = Places();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemIdListPath(MakeItemIdList(c.items), places), c.path);
  }
}

// A line counts only if its name has the XDG_ prefix and a part between that and _DIR, and its
// value is quoted, closed, free of text behind it and starts with $HOME or "/". The documents line
// shows what is tidied: leading blanks, escaped quotes, the final slash and the carriage return.
TEST(ShellUserDirs, TheFileNamesTheUserFolders) {
  const std::string text =
      "# written by the desktop\n"
      "XDG_DESKTOP_DIR=\"$HOME/Skrivebord\"\n"
      "  XDG_DOCUMENTS_DIR=\"$HOME/Mine \\\"docs\\\"/\"\r\n"
      "XDG_MUSIC_DIR=\"/srv/music\"\n"
      "XDG_PUBLICSHARE_DIR=\"$HOME\"\n"
      "XDG_VIDEOS_DIR=\"relative\"\n"        // neither $HOME nor absolute
      "XDG_PICTURES_DIR=\"$HOME/Pictures\n"  // unclosed
      "XDG_TEMPLATES_DIR=$HOME/Templates\n"  // unquoted
      "XDG_DOWNLOAD_DIR=\"$HOME/Down\" tail\n"
      "OTHER_DIR=\"$HOME/x\"\n"
      "XDG__DIR=\"$HOME/y\"\n"
      "garbage\n";
  const auto dirs = ParseUserDirs(text, "/home/ada");
  const std::map<std::string, std::string> expected = {
      {"DESKTOP", "/home/ada/Skrivebord"},
      {"DOCUMENTS", "/home/ada/Mine \"docs\""},
      {"MUSIC", "/srv/music"},
      {"PUBLICSHARE", "/home/ada"},
  };
  EXPECT_EQ(dirs, expected);
  EXPECT_TRUE(ParseUserDirs("", "/home/ada").empty());
}

// Names match whatever their letter case, and other text is tried as an absolute path. Templates
// has no entry in Places(), so it falls back to the folder under home, while application data and
// the recycle bin lie under DataHome.
TEST(ShellRoots, NamesMapToPlacesAndOthersRaise) {
  struct Case {
    const char* text;
    bool valid;
    Payloads items;
  } cases[] = {
      {"rfDesktop", true, {}},
      {"rfdesktop", true, {}},
      {"RFMYCOMPUTER", true, {"VComputer"}},
      {"rfDesktopDirectory", true, {"VDESKTOP"}},
      {"rfPersonal", true, {"VDOCUMENTS"}},
      {"rfTemplates", true, {"VComputer", "V/", "Fhome", "Fada", "FTemplates"}},
      {"rfAppData", true, {"VComputer", "V/", "Fhome", "Fada", "F.local", "Fshare"}},
      {"rfRecycleBin", true, {"VComputer", "V/", "Fhome", "Fada", "F.local", "Fshare", "FTrash", "Ffiles"}},
      {"/tmp", true, {"VComputer", "V/", "Ftmp"}},
      {"rfPrinters", false, {}},
      {"rfControlPanel", false, {}},
      {"", false, {}},
      {"nowhere", false, {}},
  };
  const TShellPlaces places = Places();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.valid) {
      EXPECT_EQ(RootItemIdList(c.text, places), MakeItemIdList(c.items));
      // Only the refused texts go on to the try block.
      continue;
    }
    try {
      RootItemIdList(c.text, places);
      // Without this a call that raises nothing would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // The message quotes the text just as it was given, even when it is empty.
      EXPECT_EQ(e.Message(), std::string("Error setting path: \"") + c.text + "\"");
    }
  }
  EXPECT_EQ(RootFolderByName("rfTemplates"), rfTemplates);
  EXPECT_EQ(RootFolderByName("rfDesktop"), rfDesktop);
  // Pins the number itself, so a value slipped in ahead of this one in the enumeration fails here.
  EXPECT_EQ(static_cast<int>(rfTemplates), 22);
  // A path is no root name; RootItemIdList handles it separately.
  EXPECT_EQ(RootFolderByName("/home"), std::nullopt);
  // Without a user-dirs entry the desktop folder is the one under home.
  TShellPlaces bare = places;
  bare.UserDirs.clear();
  EXPECT_EQ(RootItemIdList("rfDesktopDirectory", bare), *ParseDisplayName("/home/ada/Desktop"));
  // The two fallbacks differ: the desktop becomes a real path below the computer, the documents
  // folder the virtual home item.
  EXPECT_EQ(RootItemIdList("rfPersonal", bare), MakeItemIdList({"VHome"}));
}

// A leading "?" goes only when a digit follows, and then later ones go too: "?1a?b" becomes "1ab",
// while "?abc" and "a?1" stay whole. Order ignores letter case first, so "apple" precedes
// "Banana", and bytes settle a tie: 'S' (83) comes before 's' (115).
TEST(ShellNames, ShownNamesAndTheirOrder) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"?1abc", "1abc"}, {"?abc", "?abc"}, {"?1a?b", "1ab"}, {"?", "?"}, {"a?1", "a?1"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(CleanDisplayName(c.name), c.shown) << c.name;
  struct Order {
    const char *a, *b;
    int order;
  } orders[] = {{"apple", "Banana", -1}, {"Banana", "apple", 1}, {"same", "same", 0}, {"Same", "same", -1}};
  for (const Order& o : orders) EXPECT_EQ(CompareShellNames(o.a, o.b), o.order) << o.a << " " << o.b;
}

}  // namespace
