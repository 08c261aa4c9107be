// What a window keeps on the heap of its own, and that a handle names one window only: a page of
// thousands of controls pays every block of each of them, and a handle kept past its window's end
// must never reach the window made after it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/user/StdControls.h"
#include "platform/user/User.h"
#include "tests/AllocationCount.h"

namespace {

int g_delivered = 0;  // messages that reached the counting class's procedure

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++g_delivered;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The classes of the cases: a plain one, and control classes over the static control's procedure
// (which keeps the font as a property, as every control does) with extra bytes of their own, as
// the class library registers its controls.
void RegisterClasses() {
  static const bool registered = [] {
    WNDCLASS plain;
    plain.lpfnWndProc = &CountingProc;
    plain.lpszClassName = "RecordPlain";
    RegisterClass(plain);
    plain.lpszClassName = "RecordCounted";
    plain.cbWndExtra = 8;
    RegisterClass(plain);
    WNDCLASS control;
    EXPECT_TRUE(GetClassInfo(nullptr, "STATIC", control));
    control.lpszClassName = "RecordControl";
    control.cbWndExtra = 8;
    RegisterClass(control);
    control.lpszClassName = "RecordWideControl";
    control.cbWndExtra = 16;
    RegisterClass(control);
    control.lpszClassName = "RecordLargeControl";
    control.cbWndExtra = 40;
    RegisterClass(control);
    return true;
  }();
  (void)registered;
}

struct TRecordCase {
  const char* what;
  const char* cls;
  std::vector<const char*> props;
  bool font;
  ptrdiff_t blocks;  // kept while the window stands
};

class WindowRecord : public testing::TestWithParam<TRecordCase> {
 protected:
  void SetUp() override {
    RegisterClasses();
    parent = CreateWindowEx(0, "RecordPlain", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
  }
  void TearDown() override { DestroyWindow(parent); }

  HWND Make(const TRecordCase& c) {
    HWND w = CreateWindowEx(0, c.cls, "", WS_CHILD, 10, 10, 50, 20, parent, nullptr, nullptr, nullptr);
    EXPECT_TRUE(w);
    for (const char* name : c.props) SetProp(w, name, reinterpret_cast<HANDLE>(w));
    if (c.font) SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return w;
  }

  HWND parent = nullptr;
};

// Worked out from the record: the window and its counts share one block; up to two extra words
// and two properties live in it; a third word takes all of them to one block of their own, a
// third property on spills them to one growing array.
TEST_P(WindowRecord, KeepsOnlyTheBlocksItsRecordCannotHold) {
  const TRecordCase& c = GetParam();
  // Names, the window table's room and the parent's list of children grow once per process.
  DestroyWindow(Make(c));
  ptrdiff_t standing = 0, after = 0;
  {
    TAllocationCount count;
    HWND w = Make(c);
    standing = count.Kept();
    for (const char* name : c.props)
      if (GetProp(w, name) != reinterpret_cast<HANDLE>(w)) ADD_FAILURE() << c.what << ": lost " << name;
    DestroyWindow(w);
    after = count.Kept();
  }
  EXPECT_EQ(standing, c.blocks) << c.what;
  EXPECT_EQ(after, 0) << c.what << ": all of them go with it";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowRecord,
    testing::Values(TRecordCase{"a plain child", "RecordPlain", {}, false, 1},
                    TRecordCase{"a control with two extra words", "RecordWideControl", {}, false, 1},
                    TRecordCase{"a control with five extra words", "RecordLargeControl", {}, false, 2},
                    TRecordCase{"a control with its object and font", "RecordControl", {"RecordObject"}, true, 1},
                    TRecordCase{"five properties", "RecordPlain", {"P1", "P2", "P3", "P4", "P5"}, false, 2}));

class StaleHandles : public testing::Test {
 protected:
  void SetUp() override { RegisterClasses(); }
  static HWND Make() {
    HWND w = CreateWindowEx(0, "RecordCounted", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(w);
    return w;
  }
};

// A handle that names no window now is refused everywhere, and above all never reaches the window
// that was made in its place: that one's data and messages stay its own.
TEST_F(StaleHandles, AreRefusedAndNeverReachTheWindowMadeInTheirPlace) {
  HWND destroyed = Make();
  DestroyWindow(destroyed);
  HWND reused = Make();
  DestroyWindow(reused);
  HWND live = Make();  // made after `reused` went, where a table of slots puts it
  SetWindowLongPtr(live, 0, 7);
  SetProp(live, "RecordObject", reinterpret_cast<HANDLE>(live));
  const auto value = reinterpret_cast<uintptr_t>(live);
  struct {
    const char* what;
    HWND hwnd;
  } const cases[] = {
      {"destroyed", destroyed},
      {"destroyed, its place taken", reused},
      {"never made", reinterpret_cast<HWND>(0x7654321)},
      {"a live handle off by one", reinterpret_cast<HWND>(value + 1)},
      {"a live handle off by two", reinterpret_cast<HWND>(value + 2)},
      {"null", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.hwnd, live);
    EXPECT_FALSE(IsWindow(c.hwnd));
    EXPECT_EQ(GetProp(c.hwnd, "RecordObject"), nullptr);
    EXPECT_FALSE(SetProp(c.hwnd, "RecordObject", nullptr));
    EXPECT_EQ(SetWindowLongPtr(c.hwnd, 0, 99), 0);
    EXPECT_EQ(GetWindowLongPtr(c.hwnd, 0), 0);
    g_delivered = 0;
    EXPECT_EQ(SendMessage(c.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("stale")), 0);
    EXPECT_EQ(g_delivered, 0);
  }
  EXPECT_TRUE(IsWindow(live));
  EXPECT_EQ(GetWindowLongPtr(live, 0), 7);
  EXPECT_EQ(GetProp(live, "RecordObject"), reinterpret_cast<HANDLE>(live));
  EXPECT_EQ(GetWindowText(live), "");
  DestroyWindow(live);
}

// A property key answers as its name does: made before any window had the name, for a name a
// window has, after the name went, for another name, and for a handle of no window. Asking by
// key asks for no memory (the class library asks at every message).
TEST(PropertyKeys, AnswerAsTheirNamesDo) {
  RegisterClasses();
  const PROPKEY early = PropKey("KeyMadeFirst");
  HWND w = CreateWindowEx(0, "RecordPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND gone = CreateWindowEx(0, "RecordPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  auto* one = reinterpret_cast<HANDLE>(uintptr_t{1});
  auto* two = reinterpret_cast<HANDLE>(uintptr_t{2});
  SetProp(w, "KeyMadeFirst", one);
  SetProp(w, "KeyLater", two);
  SetProp(w, "KeyRemoved", two);
  RemoveProp(w, "KeyRemoved");
  struct {
    const char* what;
    HWND hwnd;
    PROPKEY key;
    HANDLE expected;
  } const cases[] = {
      {"made before the name was set", w, early, one},
      {"made after", w, PropKey("KeyLater"), two},
      {"of a removed name", w, PropKey("KeyRemoved"), nullptr},
      {"of a name the window never had", w, PropKey("KeyNeverSet"), nullptr},
      {"of no name", w, PROPKEY{}, nullptr},
      {"on a destroyed window", gone, early, nullptr},
  };
  for (const auto& c : cases) {
    size_t asked = 0;
    HANDLE answer = nullptr;
    {
      TAllocationCount count;
      answer = GetProp(c.hwnd, c.key);
      asked = count.Requests();
    }
    EXPECT_EQ(answer, c.expected) << c.what;
    EXPECT_EQ(asked, 0u) << c.what;
  }
  DestroyWindow(w);
}

// Extra bytes answer at every offset within the class's count and nowhere else, whether they
// live in the record or beyond it.
TEST(WindowExtraBytes, AnswerOnlyWithinTheClassCount) {
  RegisterClasses();
  HWND small = CreateWindowEx(0, "RecordCounted", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND wide = CreateWindowEx(0, "RecordWideControl", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  WNDCLASS big;
  big.lpfnWndProc = &CountingProc;
  big.lpszClassName = "RecordBigExtra";
  big.cbWndExtra = 40;
  RegisterClass(big);
  HWND large = CreateWindowEx(0, "RecordBigExtra", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  struct {
    HWND hwnd;
    int words;
  } const cases[] = {{small, 1}, {wide, 2}, {large, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    for (int word = 0; word < c.words; ++word) EXPECT_EQ(GetWindowLongPtr(c.hwnd, word * 8), 0) << "before any set";
    for (int word = 0; word < c.words; ++word) SetWindowLongPtr(c.hwnd, word * 8, 100 + word);
    for (int word = 0; word < c.words; ++word) EXPECT_EQ(GetWindowLongPtr(c.hwnd, word * 8), 100 + word);
    EXPECT_EQ(SetWindowLongPtr(c.hwnd, c.words * 8, 5), 0);
    EXPECT_EQ(GetWindowLongPtr(c.hwnd, c.words * 8), 0);
    EXPECT_EQ(GetWindowLongPtr(c.hwnd, c.words * 8 - 1), 100 + c.words - 1);
  }
  for (HWND w : {small, wide, large}) DestroyWindow(w);
}

// Properties past the two the record holds: set, overwritten and removed from the record and from
// the array in any order, every name still reads what was last set on it. The spilled ones share
// one block, which stays while the window does however many come and go, and goes with it.
TEST(WindowProperties, KeepTheirValuesPastTheRecord) {
  RegisterClasses();
  const char* const names[] = {"PropA", "PropB", "PropC", "PropD", "PropE", "PropF", "PropZ"};
  enum { A, B, C, D, E, F, Z };
  struct TStep {
    bool set;  // false: remove
    int name;
    uintptr_t value;   // set: the new value; remove: what it answers
    ptrdiff_t blocks;  // kept for the properties after the step
  } const steps[] = {
      {true, A, 1, 0},  {true, B, 2, 0},  {true, C, 3, 1},
      {true, D, 4, 1},  {true, E, 5, 1},  {true, C, 30, 1},  // a spilled one overwritten
      {false, B, 2, 1},                                      // from the record, with three spilled
      {false, Z, 0, 1},                                      // never set
      {false, D, 4, 1}, {false, A, 1, 1},                    // two left
      {false, A, 0, 1},                                      // removed already
      {true, F, 6, 1},  {true, A, 7, 1},  {false, C, 30, 1},
  };
  HWND parent = CreateWindowEx(0, "RecordPlain", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  auto make = [parent] {
    return CreateWindowEx(0, "RecordPlain", "", WS_CHILD, 10, 10, 50, 20, parent, nullptr, nullptr, nullptr);
  };
  {
    HWND first = make();  // the names, the window table's room and the parent's list, made once
    for (const char* name : names) SetProp(first, name, nullptr);
    DestroyWindow(first);
  }
  uintptr_t now[std::size(names)] = {};  // what each name should read: 0 for none
  {
    TAllocationCount count;  // nothing but the window is to ask for memory in here
    HWND w = make();
    ASSERT_TRUE(w);
    const ptrdiff_t window = count.Kept();
    for (size_t i = 0; i < std::size(steps); ++i) {
      const TStep& s = steps[i];
      if (s.set) {
        EXPECT_TRUE(SetProp(w, names[s.name], reinterpret_cast<HANDLE>(s.value))) << "step " << i;
        now[s.name] = s.value;
      } else {
        EXPECT_EQ(RemoveProp(w, names[s.name]), reinterpret_cast<HANDLE>(s.value)) << "step " << i;
        now[s.name] = 0;
      }
      EXPECT_EQ(count.Kept() - window, s.blocks) << "step " << i;
      for (size_t n = 0; n < std::size(names); ++n) {
        const auto value = reinterpret_cast<HANDLE>(now[n]);
        EXPECT_EQ(GetProp(w, names[n]), value) << "step " << i << ", " << names[n];
        EXPECT_EQ(GetProp(w, PropKey(names[n])), value) << "step " << i << ", " << names[n] << " by key";
      }
    }
    DestroyWindow(w);
    EXPECT_EQ(count.Kept(), 0) << "all of them go with the window";
  }
  DestroyWindow(parent);
}

}  // namespace

// A list box or a drop-down list of a few short items keeps its window and the control's state
// only: the items live in the state (texts this short inside the items). A fifth item moves them
// to an array of their own.
TEST(ListWindows, KeepAFewItemsInTheirState) {
  RegisterClasses();
  HWND parent = CreateWindowEx(0, "RecordPlain", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  const std::vector<const char*> three{"one", "two", "three"}, five{"one", "two", "three", "four", "five"};
  struct TCase {
    const char* what;
    const char* cls;
    DWORD style;
    UINT add, get;
    std::vector<const char*> items;
    ptrdiff_t blocks;
  } const cases[] = {
      {"a list box of three", "LISTBOX", LBS_NOTIFY, LB_ADDSTRING, LB_GETTEXT, three, 2},
      {"a multiple-selection list box of three", "LISTBOX", LBS_MULTIPLESEL, LB_ADDSTRING, LB_GETTEXT, three, 2},
      {"a drop-down list of three", "COMBOBOX", CBS_DROPDOWNLIST, CB_ADDSTRING, CB_GETLBTEXT, three, 2},
      {"a list box of five", "LISTBOX", LBS_NOTIFY, LB_ADDSTRING, LB_GETTEXT, five, 3},
      {"a drop-down list of five", "COMBOBOX", CBS_DROPDOWNLIST, CB_ADDSTRING, CB_GETLBTEXT, five, 3},
  };
  auto make = [parent](const TCase& c) {
    HWND w = CreateWindowEx(0, c.cls, "", WS_CHILD | c.style, 10, 10, 80, 60, parent, nullptr, nullptr, nullptr);
    EXPECT_TRUE(w);
    for (const char* item : c.items) SendMessage(w, c.add, 0, reinterpret_cast<LPARAM>(item));
    return w;
  };
  for (const TCase& c : cases) {
    DestroyWindow(make(c));  // what the class makes once per process
    ptrdiff_t standing = 0, after = 0;
    {
      TAllocationCount count;
      HWND w = make(c);
      standing = count.Kept();
      char text[16] = {};
      SendMessage(w, c.get, c.items.size() - 1, reinterpret_cast<LPARAM>(text));
      EXPECT_STREQ(text, c.items.back()) << c.what;
      DestroyWindow(w);
      after = count.Kept();
    }
    EXPECT_EQ(standing, c.blocks) << c.what;
    EXPECT_EQ(after, 0) << c.what << ": all of them go with it";
  }
  DestroyWindow(parent);
}
