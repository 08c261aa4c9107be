// The rules of the skinned file controls: filter pairs and the mask handed on, what a mask lets
// into the list, the rows' order by column, the saved name's extension and the back history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skfilectrl.h"

namespace {

// Table-driven checks of the file controls' rules on plain strings and rows, with no window or
// folder opened. Most cases are independent calls; the row order and the back history are objects
// whose answer depends on the calls before, so their steps must stay in sequence.
TEST(SkinFileRules, AFilterGivesItsPairsAndTheSelectedMask) {
  struct Case {
    const char* filter;
    std::vector<std::pair<std::string, std::string>> entries;
    // A negative index stands for no selection and picks the last pair: with A and B present, -1
    // becomes 1 and hands on "*.b".
    int32_t index;       // selection before asking
    const char* mask;    // what is handed on
    int32_t indexAfter;  // selection after asking
  } cases[] = {
      {"A|*.a|B|*.b|C", {{"A", "*.a"}, {"B", "*.b"}}, 0, "*.a", 0},
      {"A|*.a|B|*.b|C", {{"A", "*.a"}, {"B", "*.b"}}, -1, "*.b", 1},
      {"JPEG|*.jpg;*.jpeg", {{"JPEG", "*.jpg;*.jpeg"}}, 0, "*.jpg;*.jpeg", 0},
      {"Empty mask|", {{"Empty mask", ""}}, -1, "", 0},
      {"", {}, -1, "*.*", -1},
      {"no bar", {}, 3, "*.*", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // A description with no bar after it, such as the final "C", makes no pair, while "Empty
    // mask|" makes one whose mask is empty.
    const auto entries = FilterEntries(c.filter);
    // Fatal on a mismatch, because the loop below indexes the expected pairs by the actual count.
    ASSERT_EQ(entries.size(), c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].Description, c.entries[i].first);
      EXPECT_EQ(entries[i].Mask, c.entries[i].second);
    }
    int32_t index = c.index;
    // The index is passed by reference and may be changed here, so it is compared only afterwards.
    // With no pairs the mask is "*.*" and the index stays as it was, even 3.
    EXPECT_EQ(FilterMask(entries, index), c.mask);
    EXPECT_EQ(index, c.indexAfter);
  }
}

// Folders pass whatever the mask, even an empty one that shows no file. Case is ignored, and a
// pattern must match to the name's end, so "*.asi" refuses "film.asix".
TEST(SkinFileRules, AMaskLetsFoldersAndMatchingFilesIn) {
  struct Case {
    const char* mask;
    const char* name;
    bool folder;
    bool shown;
  } cases[] = {
      {"*.jpg;*.jpeg", "wave.jpg", false, true},
      {"*.jpg;*.jpeg", "wave.JPEG", false, true},
      {"*.jpg;*.jpeg", "wave.png", false, false},
      {"*.jpg;*.jpeg", "Simulations", true, true},
      {"*", "anything", false, true},
      {"*", "noext", false, true},
      {"", "wave.jpg", false, false},
      {"", "Simulations", true, true},
      {"*.asi", "film.asi", false, true},
      {"*.asi", "film.asix", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskShows(c.mask, c.name, c.folder), c.shown) << c.mask << " " << c.name;
}

TEST(SkinFileRules, FoldersComeFirstAndASecondClickReverses) {
  std::vector<TskFileRow> rows = {
      {"b.jpg", false, 300, "JPEG", 3}, {"Zeta", true, 0, "", 1},  {"a.jpg", false, 100, "JPEG", 2},
      {"c.asi", false, 200, "ASI", 1},  {"alpha", true, 0, "", 2},
  };
  // Holds the rows by reference, so each call reads the order the latest sort left.
  auto names = [&rows]() {
    std::vector<std::string> n;
    for (const TskFileRow& r : rows) n.push_back(r.Name);
    return n;
  };
  TskRowOrder order;
  struct Step {
    int32_t column;
    std::vector<std::string> names;
  } steps[] = {
      // Size: 100, 200, 300; twice: 300, 200, 100, the folders still first (by name, reversed).
      {1, {"alpha", "Zeta", "a.jpg", "c.asi", "b.jpg"}}, {1, {"Zeta", "alpha", "b.jpg", "c.asi", "a.jpg"}},
      {0, {"alpha", "Zeta", "a.jpg", "b.jpg", "c.asi"}}, {3, {"Zeta", "alpha", "c.asi", "a.jpg", "b.jpg"}},
      {2, {"alpha", "Zeta", "c.asi", "a.jpg", "b.jpg"}},
  };
  // Rows and order carry over between steps. Column 1 clicked twice reverses; a new column starts
  // ascending again. In the last step both folders have an empty type and arrive as Zeta, alpha,
  // so alpha coming first shows that ties go by name.
  for (const Step& s : steps) {
    order.ColumnClick(s.column);
    order.Sort(rows);
    EXPECT_EQ(names(), s.names) << "column " << s.column;
  }
}

TEST(SkinFileRules, OneExtensionRuleForTheSavedName) {
  struct Case {
    const char* name;
    const char* typed;
    const char* mask;
    const char* defaultExt;
    const char* saved;
  } cases[] = {
      {"the mask's extension", "pic", "*.jpg", "", "/data/Simulations/pic.jpg"},
      {"the first pattern's", "pic", "*.jpg;*.jpeg", "asi", "/data/Simulations/pic.jpg"},
      {"all files: the default", "pic", "*.*", "asi", "/data/Simulations/pic.asi"},
      {"own extension kept", "pic.png", "*.jpg", "asi", "/data/Simulations/pic.png"},
      {"no extension at all", "pic", "*", "", "/data/Simulations/pic"},
      {"an absolute path as given", "/tmp/x/pic", "*.jpg", "", "/tmp/x/pic.jpg"},
      {"a dotted folder", "../my.dir/pic", "*.jpg", "", "/data/Simulations/../my.dir/pic.jpg"},
  };
  // A typed extension wins, then the mask's first pattern, then the default. The dot in "my.dir"
  // belongs to a folder and does not count as an extension.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SavedFileName("/data/Simulations", c.typed, c.mask, c.defaultExt), c.saved);
  }
  struct Swap {
    const char* typed;
    const char* mask;
    const char* result;
  } swaps[] = {
      {"wave.jpg", "*.asi", "wave.asi"},
      {"wave", "*.asi", "wave.asi"},
      {"my.jpg.photo.jpg", "*.png", "my.jpg.photo.png"},
      {"wave.jpg", "*.*", "wave.jpg"},
      {"", "*.asi", ""},
  };
  // Only the last extension is replaced, and "*.*" names none to put in its place.
  for (const Swap& s : swaps) EXPECT_EQ(SwapMaskExtension(s.typed, s.mask), s.result) << s.typed;
  // Number 1 gives the bare name; the suffix starts at 2.
  EXPECT_EQ(NewFolderName("New Folder", 1), "New Folder");
  EXPECT_EQ(NewFolderName("New Folder", 2), "New Folder(2)");
}

TEST(SkinFileRules, BackReturnsThroughTheVisitedFolders) {
  TskFolderHistory history;
  EXPECT_EQ(history.Back(), std::nullopt);
  for (const char* folder : {"/1", "/2", "/3"}) history.Visit(folder);
  EXPECT_EQ(history.Back(), "/2");
  EXPECT_EQ(history.Back(), "/1");
  EXPECT_EQ(history.Back(), std::nullopt);
  // The failed Back kept "/1" as the current folder, so it is what lies behind "/4"; "/2" and "/3"
  // were dropped on the way back.
  history.Visit("/4");
  EXPECT_EQ(history.Back(), "/1");
}

}  // namespace
