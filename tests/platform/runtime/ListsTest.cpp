/*
 * Checks a list of raw pointers and the string lists built on TStrings: their order, searches,
 * text formats, error messages and change events. Each test builds its own lists, so the tests can
 * run in any order. Most steps change a list and then compare its whole content, which Items
 * copies out through Count and Strings, so the same check serves a bare TStrings subclass and
 * TStringList. ExpectMessage runs a call that must fail and compares the exact message.
 * TPlainStrings supplies only the required overrides, so what it can do beyond them comes from the
 * base class.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Lists.h"

namespace {

std::vector<std::string> Items(const TStrings& list) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
  return items;
}

// E is named by the caller and F is deduced. Only E and types derived from it are caught; another
// exception leaves the helper and fails the test through the framework.
template <typename E, typename F>
void ExpectMessage(F f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

using Strings = std::vector<std::string>;

// The least a control's item list gives: strings only, no objects, no sorting.
class TPlainStrings : public TStrings {
 public:
  int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }
  // A negative index becomes a huge size_t, so at() throws for it as well as for one past the end.
  std::string Strings(int32_t index) const override { return FItems.at(static_cast<size_t>(index)); }
  void Insert(int32_t index, const std::string& s) override {
    // Needs an index from 0 to Count(); Count() itself appends. Nothing here checks it.
    FItems.insert(FItems.begin() + index, s);
    ++FChanges;
  }
  void Delete(int32_t index) override {
    FItems.erase(FItems.begin() + index);
    ++FChanges;
  }
  void Clear() override { FItems.clear(); }
  int FChanges = 0;
  int FUpdates = 0;

 protected:
  // Counts only the start of an update, so a matched begin and end add 1, not 2.
  void SetUpdateState(bool updating) override { FUpdates += updating ? 1 : 0; }

 private:
  std::vector<std::string> FItems;
};

}  // namespace

TEST(TListTest, AddInsertDeleteAndSearch) {
  int a = 1, b = 2, c = 3, d = 4;
  TList list;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&b), 1);
  list.Insert(0, &c);  // c a b
  list.Insert(3, &d);  // c a b d
  EXPECT_EQ(list.Count(), 4);
  EXPECT_GE(list.Capacity(), 4);
  EXPECT_EQ(list.First(), &c);
  EXPECT_EQ(list.Last(), &d);
  EXPECT_EQ(list.IndexOf(&b), 2);
  EXPECT_EQ(list.Remove(&a), 1);  // c b d
  EXPECT_EQ(list.Remove(&a), -1);
  EXPECT_EQ(list.Extract(&d), &d);  // c b
  // An absent item gives nullptr here, where Remove gives -1, because Extract returns the item and
  // Remove its old index.
  EXPECT_EQ(list.Extract(&d), nullptr);
  list.Exchange(0, 1);  // b c
  EXPECT_EQ(list.Items(0), &b);
  list.Add(&a);
  list.Move(2, 0);  // a b c
  EXPECT_EQ(list.Items(0), &a);
  EXPECT_EQ(list.Items(2), &c);
  list.Delete(1);
  EXPECT_EQ(list.Items(1), &c);
  // Growing from two items to four fills the new places with null pointers.
  list.SetCount(4);
  EXPECT_EQ(list.Items(3), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TListTest, SortOrdersByTheCompareFunction) {
  int values[] = {5, 1, 4, 1, 3};
  TList list;
  for (int& v : values) list.Add(&v);
  // The difference gives the order: negative puts x first. With values this small it cannot
  // overflow.
  list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  std::vector<int> sorted;
  for (int32_t i = 0; i < list.Count(); ++i) sorted.push_back(*static_cast<int*>(list.Items(i)));
  EXPECT_EQ(sorted, (std::vector<int>{1, 1, 3, 4, 5}));
  // The two items of value 1 are values[1] and values[3]; the one added first must stay first, so
  // the sort has to be stable.
  EXPECT_EQ(list.Items(0), &values[1]);  // equal items keep their order
}

TEST(TListTest, BadIndexesRaiseListError) {
  TList list;
  int a = 0;
  // On an empty list the last index is Count() - 1 = -1, and the message shows that number.
  ExpectMessage<EListError>([&] { list.Last(); }, "List index out of bounds (-1)");
  list.Add(&a);
  ExpectMessage<EListError>([&] { list.Items(1); }, "List index out of bounds (1)");
  ExpectMessage<EListError>([&] { list.Delete(5); }, "List index out of bounds (5)");
  // With one item, index 1 would still append; 2 is the first index refused.
  ExpectMessage<EListError>([&] { list.Insert(2, &a); }, "List index out of bounds (2)");
  ExpectMessage<EListError>([&] { list.Exchange(0, -1); }, "List index out of bounds (-1)");
  // The capacity may not drop below the one item held.
  ExpectMessage<EListError>([&] { list.SetCapacity(0); }, "List capacity out of bounds (0)");
  EXPECT_EQ(list.Count(), 1);
}

TEST(TStringsTest, TheBaseClassBuildsEverythingOnInsertAndDelete) {
  TPlainStrings list;
  list.SetText("b=2\nA=1\nc");
  // SetText adds three lines here, yet the update state is switched on just once.
  EXPECT_EQ(list.FUpdates, 1);  // one update around the whole text
  EXPECT_EQ(list.IndexOf("C"), 2);
  EXPECT_EQ(list.Values("a"), "1");
  // From b=2, A=1, c the steps give b=2, A=1, d, then A=1, b=2, d, then d, A=1, b=2.
  list.SetStrings(2, "d");
  list.Exchange(0, 1);
  list.Move(2, 0);
  EXPECT_EQ(Items(list), (Strings{"d", "A=1", "b=2"}));
  // The name is matched without regard to case, but the line is rewritten with the name as given,
  // so b=2 becomes B=3.
  list.SetValues("B", "3");
  EXPECT_EQ(list.Strings(2), "B=3");
  EXPECT_EQ(list.Objects(0), nullptr);
  EXPECT_EQ(list.Text(), "d\r\nA=1\r\nB=3\r\n");
  TStringList copy;
  copy.Assign(list);
  EXPECT_TRUE(copy.Equals(list));
}

TEST(TStringListTest, SortedListsOrderWithOrWithoutCase) {
  struct Case {
    bool CaseSensitive;
    Strings Added;
    Strings Expected;
  };
  // With case, capitals come first, as in byte order. In the last row plain bytes would put \x98
  // before \xB8; the reverse is expected, so ignoring case must reach beyond ASCII letters.
  const Case cases[] = {
      {false, {"banana", "Apple", "cherry", "apple2"}, {"Apple", "apple2", "banana", "cherry"}},
      {true, {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
      {false, {"\xC3\x98ya", "zebra", "\xC3\xB8ks"}, {"zebra", "\xC3\xB8ks", "\xC3\x98ya"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetCaseSensitive(c.CaseSensitive);
    list.SetSorted(true);
    for (const auto& s : c.Added) list.Add(s);
    EXPECT_EQ(Items(list), c.Expected);
  }
}

TEST(TStringListTest, DuplicatesInSortedLists) {
  // Whether two strings are duplicates follows the case setting. Ignoring case, "apple" repeats
  // "Apple" and dupIgnore drops it, leaving 2; with case they differ, so even dupError accepts all
  // 3.
  struct Case {
    TDuplicates Duplicates;
    bool CaseSensitive;
    int32_t ExpectedCount;
  };
  // "apple" is added to {"Apple", "banana"}.
  const Case cases[] = {{dupIgnore, false, 2}, {dupAccept, false, 3}, {dupIgnore, true, 3}, {dupError, true, 3}};
  for (const auto& c : cases) {
    TStringList list;
    list.SetCaseSensitive(c.CaseSensitive);
    list.SetSorted(true);
    list.SetDuplicates(c.Duplicates);
    list.Add("banana");
    list.Add("Apple");
    list.Add("apple");
    EXPECT_EQ(list.Count(), c.ExpectedCount);
  }
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupError);
  list.Add("Apple");
  ExpectMessage<EStringListError>([&] { list.Add("APPLE"); }, "String list does not allow duplicates");
  // The refused string must not have been added before the exception.
  EXPECT_EQ(list.Count(), 1);
  // Duplicates are a sorted list's concern only.
  TStringList plain;
  plain.SetDuplicates(dupError);
  plain.Add("x");
  plain.Add("x");
  EXPECT_EQ(plain.Count(), 2);
}

TEST(TStringListTest, FindGivesTheFirstMatchOrTheInsertionPoint) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  for (const char* s : {"d", "b", "b", "f", "B"}) list.Add(s);  // b b B d f (case ignored)
  struct Case {
    const char* Text;
    bool Found;
    int32_t Index;
  };
  // "B" gives 0, the first of three equal strings, not 2 where that spelling stands. A miss gives
  // the place to insert: "c" goes between B and d at 3, and "z" at 5, the count.
  const Case cases[] = {{"B", true, 0}, {"a", false, 0}, {"c", false, 3}, {"D", true, 3}, {"z", false, 5}};
  for (const auto& c : cases) {
    // No case expects -1, so a Find that left the index unset on a miss would be noticed.
    int32_t index = -1;
    EXPECT_EQ(list.Find(c.Text, index), c.Found) << c.Text;
    EXPECT_EQ(index, c.Index) << c.Text;
  }
  EXPECT_EQ(list.IndexOf("F"), 4);
  EXPECT_EQ(list.IndexOf("e"), -1);
}

TEST(TStringListTest, SortedListsRefusePositionalChanges) {
  TStringList list;
  list.Add("b");
  list.Add("a");
  // Switching sorting on also sorts the strings already there.
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (Strings{"a", "b"}));
  const char* message = "Operation not allowed on sorted list";
  ExpectMessage<EStringListError>([&] { list.Insert(0, "c"); }, message);
  ExpectMessage<EStringListError>([&] { list.SetStrings(0, "z"); }, message);
  ExpectMessage<EStringListError>([&] { list.Exchange(0, 1); }, message);
  EXPECT_EQ(Items(list), (Strings{"a", "b"}));
}

TEST(TStringListTest, BadIndexesRaiseStringListError) {
  TStringList list;
  list.Add("a");
  ExpectMessage<EStringListError>([&] { list.Strings(1); }, "List index out of bounds (1)");
  ExpectMessage<EStringListError>([&] { list.Delete(-1); }, "List index out of bounds (-1)");
  ExpectMessage<EStringListError>([&] { list.Objects(3); }, "List index out of bounds (3)");
  // The list is not sorted, so the index check is what refuses this call, not the rule for sorted
  // lists.
  ExpectMessage<EStringListError>([&] { list.Insert(2, "x"); }, "List index out of bounds (2)");
}

TEST(TStringListTest, TextReadsEveryLineBreakAndWritesCrLf) {
  struct Case {
    const char* Text;
    Strings Lines;
  };
  // \r\n is one break, while \n\r is two with an empty line between them. A break at the very end
  // closes the last line and opens no new one, so "x\n\n" is two lines, not three.
  const Case cases[] = {
      {"a\r\nb\rc\nd\n\re", {"a", "b", "c", "d", "", "e"}},
      {"x\r\n", {"x"}},
      {"x\n\n", {"x", ""}},
      {"\r\n", {""}},
      {"", {}},
      {"one", {"one"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.Text);
    EXPECT_EQ(Items(list), c.Lines) << c.Text;
  }
  TStringList list;
  list.SetText("a\nb\r\rc");
  // The last line gets a break too, although the text read had none there.
  EXPECT_EQ(list.Text(), "a\r\nb\r\n\r\nc\r\n");
}

TEST(TStringListTest, CommaTextQuotesWhatNeedsIt) {
  TStringList list;
  for (const char* s : {"a", "b c", "", "d\"e", "f,g", "h"}) list.Add(s);
  // Blanks, commas, quotes and empty strings call for quoting, and an inner quote is doubled.
  // Unquoted, a lone empty string would read back as no items at all.
  EXPECT_EQ(list.CommaText(), "a,\"b c\",\"\",\"d\"\"e\",\"f,g\",h");
  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_TRUE(back.Equals(list));
}

TEST(TStringListTest, CommaTextReading) {
  struct Case {
    const char* Text;
    Strings Items;
  };
  // A blank separates as a comma does, so "d e" is two items, but blanks around a comma add none.
  // Two commas in a row, or one at the end, give an empty item, and an unclosed quote runs to the
  // end.
  const Case cases[] = {
      {"a, \"b c\" ,d e,,\"x\"\"y\",", {"a", "b c", "d", "e", "", "x\"y", ""}},
      {"  one,two  ", {"one", "two"}},
      {"\"unclosed, still", {"unclosed, still"}},
      {"", {}},
      {",", {"", ""}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetCommaText(c.Text);
    EXPECT_EQ(Items(list), c.Items) << c.Text;
  }
}

TEST(TStringListTest, DelimitedTextUsesTheListsDelimiterAndQuote) {
  TStringList list;
  list.Delimiter = ';';
  list.QuoteChar = '\'';
  list.SetDelimitedText("a b;'c;d';e,f");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c;d", "e,f"}));
  // A comma is ordinary text once the delimiter is ';', so "e,f" needs no quotes, while "c;d"
  // does.
  EXPECT_EQ(list.DelimitedText(), "a;b;'c;d';e,f");
}

TEST(TStringListTest, NamesAndValues) {
  TStringList list;
  // A line splits at its first '=', so Key has the value "a=b". Plain has no '=' and therefore
  // neither name nor value.
  list.SetText("Name=Ola\nAge=10\nPlain\nKey=a=b\n=empty name");
  EXPECT_EQ(list.Names(0), "Name");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Values("name"), "Ola");
  EXPECT_EQ(list.Values("Key"), "a=b");
  EXPECT_EQ(list.Values("Plain"), "");
  EXPECT_EQ(list.Values("missing"), "");
  EXPECT_EQ(list.ValueFromIndex(2), "");
  EXPECT_EQ(list.ValueFromIndex(4), "empty name");
  EXPECT_EQ(list.IndexOfName("AGE"), 1);
  list.SetValues("age", "11");
  list.SetValues("New", "x");
  // An empty value deletes the line, whereas an unknown name such as New is appended.
  list.SetValues("Name", "");
  EXPECT_EQ(Items(list), (Strings{"age=11", "Plain", "Key=a=b", "=empty name", "New=x"}));
}

TEST(TStringListTest, ValuesOfASortedListStayInOrder) {
  TStringList list;
  list.SetSorted(true);
  TObject marker;
  list.AddObject("b=2", &marker);
  list.Add("c=3");
  // The line cannot simply be overwritten, as SetStrings is refused on a sorted list; the new line
  // must still find its sorted place and keep the marker.
  list.SetValues("b", "9");
  list.SetValues("a", "1");
  EXPECT_EQ(Items(list), (Strings{"a=1", "b=9", "c=3"}));
  EXPECT_EQ(list.Objects(1), &marker);
}

TEST(TStringListTest, ObjectsTravelWithTheirStrings) {
  // The objects are locals, so the list must hold their pointers without deleting them.
  TObject x, y, z;
  TStringList list;
  list.AddObject("y", &y);
  list.AddObject("z", &z);
  list.InsertObject(0, "x", &x);
  list.Move(0, 2);  // y z x
  EXPECT_EQ(list.Objects(2), &x);
  list.Exchange(0, 1);  // z y x
  EXPECT_EQ(list.Objects(0), &z);
  list.Sort();
  EXPECT_EQ(Items(list), (Strings{"x", "y", "z"}));
  EXPECT_EQ(list.Objects(0), &x);
  EXPECT_EQ(list.Objects(2), &z);
  EXPECT_EQ(list.IndexOfObject(&y), 1);
  TStringList copy;
  copy.Add("old");
  copy.Assign(list);
  EXPECT_TRUE(copy.Equals(list));
  EXPECT_EQ(copy.Objects(1), &y);
  copy.SetStrings(0, "X");
  EXPECT_FALSE(copy.Equals(list));
}

TEST(TStringListTest, CustomSortSeesTheListByIndex) {
  TStringList list;
  list.SetCommaText("ccc,a,bb,dddd");
  list.CustomSort([](TStringList* l, int32_t i, int32_t j) {
    // A negative result puts i first: for "ccc" and "a" it is 1 - 3 = -2, so the longer string
    // leads. The casts come before the subtraction because unsigned sizes would wrap.
    return static_cast<int32_t>(l->Strings(j).size()) - static_cast<int32_t>(l->Strings(i).size());
  });
  EXPECT_EQ(Items(list), (Strings{"dddd", "ccc", "bb", "a"}));
}

TEST(TStringListTest, ChangeEventsComeOncePerUpdate) {
  int changes = 0, changings = 0;
  TStringList list;
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.OnChanging = [&](TObject*) { ++changings; };
  list.Add("a");
  list.Add("b");
  list.Delete(0);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(changings, 3);
  list.BeginUpdate();
  list.Add("c");
  list.BeginUpdate();
  list.Add("d");
  // This closes only the inner update, so the count stays at 3 until the outer one ends.
  list.EndUpdate();
  EXPECT_EQ(changes, 3);
  list.EndUpdate();
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(changings, 4);
  list.SetText("x\ny\nz");
  EXPECT_EQ(changes, 5);
}

TEST(TStringListTest, FilesAreReadWithAnyLineBreakAndWrittenWithCrLf) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("tv_lists_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
  // Binary mode keeps the mixed breaks as written. The temporary stream closes at the end of the
  // statement, so the file is complete before it is loaded.
  std::ofstream(in, std::ios::binary) << "x\ny\r\nz";
  TStringList list;
  list.LoadFromFile(in);
  EXPECT_EQ(Items(list), (Strings{"x", "y", "z"}));
  list.SaveToFile(out);
  std::ifstream saved(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "x\r\ny\r\nz\r\n");
  EXPECT_THROW(list.LoadFromFile((dir / "missing.txt").string()), EFOpenError);
  // A failed open must leave the earlier three lines in place.
  EXPECT_EQ(list.Count(), 3);
  fs::remove_all(dir);
}
