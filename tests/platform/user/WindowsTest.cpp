// Windows, their creation and destruction sequences, subclassing and stale handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/runtime/TestProbes.h"
#include "platform/user/Siblings.h"
#include "tests/platform/user/Recorder.h"

namespace {

class Windows : public RecordingTest {
 protected:
  static size_t Index(const std::vector<UINT>& seq, UINT msg) {
    return static_cast<size_t>(std::find(seq.begin(), seq.end(), msg) - seq.begin());
  }
};

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
  HWND top = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 20, 310, 220});
  ASSERT_TRUE(IsWindow(top));
  auto seq = Recorder::Get().Of(top, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                      WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS});
  ASSERT_GE(seq.size(), 9u);
  EXPECT_EQ(
      std::vector<UINT>(seq.begin(), seq.begin() + 7),
      (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_LT(Index(seq, WM_SHOWWINDOW), Index(seq, WM_ACTIVATE));
  EXPECT_LT(Index(seq, WM_ACTIVATE), Index(seq, WM_SETFOCUS));
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), top);

  // The first WM_SIZE carries the client size the default frame leaves: 4-pixel borders and
  // a 19-pixel caption on a 300 x 200 window.
  auto sizes = Recorder::Get().All(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(LOWORD(sizes[0].lParam), 300 - 8);
  EXPECT_EQ(HIWORD(sizes[0].lParam), 200 - 8 - 19);
}

TEST_F(Windows, ChildCreationNotifiesTheParentAfterwards) {
  HWND parent = MakeWindow(WS_POPUP, {0, 0, 100, 100});
  Recorder::Get().Clear();
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {5, 5, 50, 50}, parent);
  ASSERT_TRUE(child);
  auto seq = Recorder::Get().Of(nullptr, {WM_CREATE, WM_PARENTNOTIFY});
  EXPECT_EQ(seq, (std::vector<UINT>{WM_CREATE, WM_PARENTNOTIFY}));
  auto notes = Recorder::Get().All(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].hwnd, parent);
  EXPECT_EQ(LOWORD(notes[0].wParam), WM_CREATE);
  EXPECT_EQ(reinterpret_cast<HWND>(notes[0].lParam), child);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
}

TEST_F(Windows, DestructionGoesDownForDestroyAndUpForNcDestroy) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, parent);
  HWND grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, child);
  Recorder::Get().Clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> seq;
  for (auto& r : Recorder::Get().log)
    if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) seq.push_back({r.hwnd, r.msg});
  std::vector<std::pair<HWND, UINT>> expected{{parent, WM_DESTROY},     {child, WM_DESTROY},
                                              {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
                                              {child, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
  EXPECT_EQ(seq, expected);
  for (HWND h : {parent, child, grandchild}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, RefusedCreationReturnsNoWindow) {
  struct Case {
    UINT refuse;
    LRESULT answer;
    std::vector<UINT> endMessages;
  };
  for (const Case& c : {Case{WM_NCCREATE, FALSE, {WM_NCDESTROY}}, Case{WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}}}) {
    Recorder::Get().Clear();
    Recorder::Get().answer = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
      if (msg != c.refuse) return false;
      result = c.answer;
      return true;
    };
    EXPECT_EQ(MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(Recorder::Get().Of(nullptr, {WM_DESTROY, WM_NCDESTROY}), c.endMessages);
    EXPECT_TRUE(Recorder::Get().Of(nullptr, {WM_SHOWWINDOW}).empty());
  }
}

// A subclass chain: each procedure does its part and calls the one it replaced.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
WNDPROC g_first = nullptr;
WNDPROC g_second = nullptr;
LRESULT FirstSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) Calls().push_back("first");
  LRESULT r = CallWindowProc(g_first, h, m, w, l);
  return m == WM_USER + 1 ? r + 10 : r;
}
LRESULT SecondSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) Calls().push_back("second");
  LRESULT r = CallWindowProc(g_second, h, m, w, l);
  return m == WM_USER + 1 ? r + 100 : r;
}

TEST_F(Windows, SubclassChainCallsEachPredecessor) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != WM_USER + 1) return false;
    Calls().push_back("original");
    result = 1;
    return true;
  };
  g_first = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
  g_second = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass)));
  EXPECT_EQ(g_first, RecordingProc);
  EXPECT_EQ(g_second, FirstSubclass);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC)), SecondSubclass);
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 111);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"second", "first", "original"}));
  // Taking the outer subclass off restores the inner chain.
  SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_second));
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 11);
}

TEST_F(Windows, WindowDataAndText) {
  HWND parent = MakeWindow(WS_POPUP, {0, 0, 100, 100});
  HWND child = CreateWindowEx(0, RecordingClass(), "abc", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(42),
                              nullptr, nullptr);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetDlgItem(parent, 42), child);
  EXPECT_EQ(GetWindowText(child), "abc");
  SetWindowText(child, "longer text");
  char small[5];
  EXPECT_EQ(GetWindowText(child, small, sizeof small), 4);
  EXPECT_STREQ(small, "long");
  EXPECT_EQ(GetWindowTextLength(child), 11);
  SetWindowLongPtr(child, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetClassName(child), "Recording");
  SetWindowLongPtr(child, GWL_STYLE, WS_CHILD | WS_BORDER);
  EXPECT_EQ(Recorder::Get().Of(child, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_TRUE(GetWindowLongPtr(child, GWL_STYLE) & WS_BORDER);
}

TEST_F(Windows, StaleHandlesAreAnsweredHarmlessly) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 100, 100});
  DestroyWindow(w);
  HWND never = reinterpret_cast<HWND>(0x7654321);
  for (HWND h : {w, never}) {
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER, 1, 2), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 1, 2));
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE), 0);
    EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 5, 5, 0));
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetWindowText(h), "");
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    EXPECT_EQ(SetFocus(h), nullptr);
    EXPECT_EQ(SetCapture(h), nullptr);
  }
}

TEST_F(Windows, ZeroSizedWindowsWork) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 0, 0});
  ASSERT_TRUE(w);
  RECT r;
  GetClientRect(w, &r);
  EXPECT_EQ(r, (RECT{0, 0, 0, 0}));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 0, 0}, w);
  ASSERT_TRUE(child);
  EXPECT_TRUE(MoveWindow(w, 5, 5, 0, 0, TRUE));
  Pump();
  EXPECT_TRUE(DestroyWindow(w));
}

TEST_F(Windows, DestroyingAWindowFromItsOwnMessagesIsSafe) {
  Recorder::Get().answer = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg == WM_SIZE || msg == WM_USER) DestroyWindow(h);
    return false;
  };
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  EXPECT_EQ(w, nullptr);  // it destroyed itself during creation
  Recorder::Get().answer = nullptr;
  HWND v = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  Recorder::Get().answer = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg == WM_USER) DestroyWindow(h);
    return false;
  };
  PostMessage(v, WM_USER, 0, 0);
  PostMessage(v, WM_USER + 5, 0, 0);  // dropped: its window is gone
  Pump();
  EXPECT_FALSE(IsWindow(v));
  EXPECT_TRUE(Recorder::Get().All(WM_USER + 5).empty());
}

TEST_F(Windows, ZOrderKeepsTopmostWindowsFirst) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
  HWND topmost = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, nullptr, WS_EX_TOPMOST);
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), a);
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  EXPECT_TRUE(GetWindowLongPtr(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(WindowFromPoint({5, 5}), b);
}

// Minimized top-level windows are caption strips of SM_CXMINTRACK x (caption + 2 frames) in a row
// from the work area's bottom-left: X = left, left + cx, left + 2 cx; each can be clicked. The
// first one restored leaves its place to the next window minimized.
TEST_F(Windows, MinimizedWindowsLineUpAtTheBottomLeft) {
  RECT area{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  const int cx = GetSystemMetrics(SM_CXMINTRACK),
            cy = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  HWND w[3];
  for (int i = 0; i < 3; ++i) w[i] = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {200, 100, 400, 300});
  for (HWND h : w) ShowWindow(h, SW_MINIMIZE);
  for (int i = 0; i < 3; ++i) {
    RECT r{};
    GetWindowRect(w[i], &r);
    const RECT expected{area.left + i * cx, area.bottom - cy, area.left + (i + 1) * cx, area.bottom};
    EXPECT_EQ(r.left, expected.left) << i;
    EXPECT_EQ(r.top, expected.top) << i;
    EXPECT_EQ(r.right, expected.right) << i;
    EXPECT_EQ(r.bottom, expected.bottom) << i;
    EXPECT_EQ(WindowFromPoint({expected.left + 2, expected.top + 2}), w[i]) << i;
  }
  ShowWindow(w[0], SW_RESTORE);
  RECT r{};
  GetWindowRect(w[0], &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.bottom, 300);
  HWND next = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 100, 100});
  ShowWindow(next, SW_MINIMIZE);
  GetWindowRect(next, &r);
  EXPECT_EQ(r.left, area.left);
  EXPECT_EQ(r.top, area.bottom - cy);
}

// Composition follows the test hook; layered windows that are also transparent are skipped by
// WindowFromPoint, so the window below takes the point.
TEST_F(Windows, CompositionHookAndTransparentLayers) {
  SetCompositionForTesting(0);
  EXPECT_FALSE(DwmIsCompositionEnabled());
  SetCompositionForTesting(1);
  EXPECT_TRUE(DwmIsCompositionEnabled());
  SetCompositionForTesting(-1);
  HWND below = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  HWND layer = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr, WS_EX_LAYERED | WS_EX_TRANSPARENT);
  SetWindowPos(layer, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint({10, 10}), below);
  SetWindowLong(layer, GWL_EXSTYLE, WS_EX_LAYERED);
  EXPECT_EQ(WindowFromPoint({10, 10}), layer);
}

}  // namespace

// The window system reports a new resolution of the primary screen: the metrics and the work
// area follow, and each top-level window (a shown and a hidden one; no child) hears it once as
// WM_DISPLAYCHANGE with the bits per pixel and the new 640 x 480. A new work area alone (a task
// bar of 40 instead of 30) is read, but is no new resolution.
TEST_F(Windows, ANewScreenResolutionReachesEveryTopLevelWindow) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  RECT oldWork{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &oldWork, 0);
  HWND shown = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 210, 110});
  HWND hidden = MakeWindow(WS_OVERLAPPEDWINDOW, {10, 10, 210, 110});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, shown);
  const int depth = GetDeviceCaps(GetDC(nullptr), BITSPIXEL);
  Recorder::Get().Clear();

  ResizeScreenForTesting({0, 0, 640, 480}, {0, 0, 640, 450});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 450);
  auto changes = Recorder::Get().All(WM_DISPLAYCHANGE);
  ASSERT_EQ(changes.size(), 2u);
  for (const Received& r : changes) {
    EXPECT_TRUE(r.hwnd == shown || r.hwnd == hidden);
    EXPECT_NE(r.hwnd, child);
    EXPECT_EQ(r.wParam, static_cast<WPARAM>(depth));
    EXPECT_EQ(LOWORD(r.lParam), 640);
    EXPECT_EQ(HIWORD(r.lParam), 480);
  }
  EXPECT_NE(changes[0].hwnd, changes[1].hwnd);

  Recorder::Get().Clear();
  ResizeScreenForTesting({0, 0, 640, 480}, {0, 0, 640, 440});
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 440);
  EXPECT_TRUE(Recorder::Get().All(WM_DISPLAYCHANGE).empty());

  ResizeScreenForTesting({0, 0, width, height}, oldWork);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
}

namespace {

// A parent of a hundred overlapping children, worked with as a program does, beside a list of
// the order it should keep (topmost first): the z-order reads the same both ways, and the window
// at each point is the topmost child there. A parent of many children finds them by place and
// keeps their order in numbered slots, which moves, removals and their gaps must not upset.
// The windows a window owns go before it, the topmost first, each with those it owns in turn;
// owned windows given to another owner go with that one, and one made a child window stays.
TEST_F(Windows, OwnedWindowsGoBeforeTheirOwnerTopmostFirst) {
  HWND a = MakeWindow(WS_POPUP, {0, 0, 100, 100});
  HWND b = MakeWindow(WS_POPUP, {0, 0, 100, 100});
  HWND p1 = MakeWindow(WS_POPUP, {0, 0, 10, 10}, a);
  HWND q = MakeWindow(WS_POPUP, {0, 0, 10, 10}, p1);  // owned by p1
  HWND p2 = MakeWindow(WS_POPUP, {0, 0, 10, 10}, a);
  SetWindowLongPtr(p2, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(b));  // now b's
  HWND p3 = MakeWindow(WS_POPUP, {0, 0, 10, 10}, b);
  SetWindowLongPtr(p3, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(a));  // now a's
  HWND c = MakeWindow(WS_POPUP, {0, 0, 10, 10}, a);
  SetParent(c, b);  // a child of b now, no longer a top-level window
  SetWindowPos(p1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // above p3 again
  ASSERT_EQ(GetWindow(p3, GW_OWNER), a);
  Recorder::Get().Clear();
  DestroyWindow(a);
  std::vector<HWND> destroyed;
  for (const Received& r : Recorder::Get().All(WM_DESTROY)) destroyed.push_back(r.hwnd);
  EXPECT_EQ(destroyed, (std::vector<HWND>{q, p1, p3, a}));
  for (HWND kept : {b, p2, c}) EXPECT_TRUE(IsWindow(kept));
  DestroyWindow(b);
  for (HWND gone : {b, p2, c}) EXPECT_FALSE(IsWindow(gone));
}

class ManyChildren : public Windows {
 protected:
  // Child i stands at column i % 10, row i / 10: 40 x 30 pixels every 30 x 20, so that each
  // overlaps its right and lower neighbours by 10 pixels.
  static RECT CellOf(int i) {
    const LONG x = (i % 10) * 30, y = (i / 10) * 20;
    return {x, y, x + 40, y + 30};
  }
  void Make(int i) {
    HWND c = MakeWindow(WS_CHILD | WS_VISIBLE, CellOf(i), Parent);
    Order.insert(Order.begin(), c);
    Rects[c] = CellOf(i);
  }
  void Destroy(HWND c) {
    DestroyWindow(c);
    Order.erase(std::find(Order.begin(), Order.end(), c));
  }
  // The expected order after SetWindowPos put `c` on top, at the bottom, or right below `after`.
  void Restacked(HWND c, HWND after) {
    Order.erase(std::find(Order.begin(), Order.end(), c));
    if (after == HWND_TOP)
      Order.insert(Order.begin(), c);
    else if (after == HWND_BOTTOM)
      Order.push_back(c);
    else
      Order.insert(std::find(Order.begin(), Order.end(), after) + 1, c);
  }
  void ExpectAsTheList() {
    std::vector<HWND> down, up;
    for (HWND c = GetWindow(Parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) down.push_back(c);
    EXPECT_EQ(down, Order);
    if (!Order.empty())
      for (HWND c = Order.back(); c; c = GetWindow(c, GW_HWNDPREV)) up.insert(up.begin(), c);
    EXPECT_EQ(up, Order);
    int wrong = 0;
    for (LONG y = 1; y < 240; y += 7)
      for (LONG x = 1; x < 340; x += 7) {
        HWND expected = Parent;
        for (HWND c : Order)
          if (const RECT& r = Rects[c]; x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            expected = c;
            break;
          }
        wrong += WindowFromPoint({x, y}) != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
  HWND Parent = nullptr;
  std::vector<HWND> Order;
  std::map<HWND, RECT> Rects;
};

}  // namespace

TEST_F(ManyChildren, KeepTheirOrderAndAreFoundWhereTheyStand) {
  Parent = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
  for (int i = 0; i < 100; ++i) Make(i);
  ExpectAsTheList();
  // Placed as SetWindowPos places it: on top, at the bottom, or right below `after`.
  auto move = [&](HWND c, HWND after) {
    SetWindowPos(c, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Restacked(c, after);
  };
  const std::vector<HWND> made = Order;  // topmost (the last made) first
  move(made[99], HWND_TOP);              // the first made, from the bottom to the top
  move(made[0], HWND_BOTTOM);            // the last made, from the top to the bottom
  move(made[10], made[50]);              // from near the top to the middle
  move(made[70], made[5]);               // from low down to near the top
  ExpectAsTheList();
  // One moved across others: found at its new place, not at its old one.
  SetWindowPos(made[60], nullptr, 200, 150, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  Rects[made[60]] = {200, 150, 240, 180};
  ExpectAsTheList();
  // Most go, leaving gaps in the middle of the order and then too few children for an index.
  for (int i = 20; i < 90; ++i) Destroy(made[i]);
  ExpectAsTheList();
  for (int i = 0; i < 15; ++i) Destroy(Order[Order.size() / 2]);
  ExpectAsTheList();
  for (int i = 0; i < 80; ++i) Make(i);
  move(Order.back(), Order[5]);
  ExpectAsTheList();
}

// A child put elsewhere in the order keeps its rectangle, and so its entries in the parent's
// index: the hundred children are indexed (from 64 on), and no restack writes there. A child
// moved is written again in its own cells alone: the fortieth made, at (270,60)-(310,90), reaches
// the 64-pixel cells (4,0) and (4,1), and at (200,150)-(240,180) the cell (3,2): two entries out,
// one in.
TEST_F(ManyChildren, ARestackLeavesTheIndexAloneAndAMoveRewritesOnlyItsCells) {
  using user_internal::TSiblings;
  Parent = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
  for (int i = 0; i < 100; ++i) Make(i);
  const std::vector<HWND> made = Order;  // topmost (the last made) first
  struct TCase {
    int Child, After;  // indexes into `made`; -1 for the top, -2 for the bottom
  } const cases[] = {{99, -1}, {0, -2}, {10, 50}, {70, 5}, {40, 41}, {41, -1}, {41, -1}};
  for (const TCase& c : cases) {
    const HWND child = made[static_cast<size_t>(c.Child)];
    const HWND after = c.After == -1 ? HWND_TOP : c.After == -2 ? HWND_BOTTOM : made[static_cast<size_t>(c.After)];
    const uint64_t writes = TProbes::IndexWrites, changes = TSiblings::OrderChanges();
    SetWindowPos(child, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(TProbes::IndexWrites, writes) << c.Child << " below " << c.After;
    EXPECT_GT(TSiblings::OrderChanges(), changes) << c.Child << " below " << c.After;
    Restacked(child, after);
  }
  ExpectAsTheList();
  // Placed where it stands: nothing to write either.
  const uint64_t before = TProbes::IndexWrites;
  ASSERT_EQ(Rects[made[60]], (RECT{270, 60, 310, 90}));
  SetWindowPos(made[60], nullptr, 270, 60, 40, 30, SWP_NOZORDER);
  EXPECT_EQ(TProbes::IndexWrites, before);
  SetWindowPos(made[60], nullptr, 200, 150, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  EXPECT_EQ(TProbes::IndexWrites, before + 3);
  Rects[made[60]] = {200, 150, 240, 180};
  ExpectAsTheList();
}
