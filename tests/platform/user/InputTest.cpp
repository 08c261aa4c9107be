// Mouse and keyboard input, capture, focus and activation.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/UserInput.h"
#include "tests/platform/user/Recorder.h"

namespace {

class Input : public RecordingTest {};

TEST_F(Input, MouseMessagesCarryClientPointsAndKeyFlags) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {100, 50, 300, 250});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {20, 30, 120, 130}, top);
  Recorder::Get().Clear();
  DeliverKeyInput(VK_SHIFT, true);
  DeliverMouseInput({100 + 20 + 7, 50 + 30 + 9}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({100 + 20 + 8, 50 + 30 + 9}, TMouseInput::Move);
  DeliverMouseInput({100 + 20 + 8, 50 + 30 + 9}, TMouseInput::Up, VK_LBUTTON);
  DeliverKeyInput(VK_SHIFT, false);
  Pump();
  auto downs = Recorder::Get().All(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, child);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 7);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 9);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  auto moves = Recorder::Get().All(WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  auto ups = Recorder::Get().All(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>(MK_SHIFT));
  // Each message was preceded by a hit test and a cursor question to the window under the mouse.
  EXPECT_FALSE(Recorder::Get().All(WM_SETCURSOR).empty());
  EXPECT_EQ(Recorder::Get().All(WM_NCHITTEST).front().hwnd, child);
}

// A right button going down in a grandchild at screen (100 + 20 + 5 + 7, 50 + 30 + 6 + 9): the
// child at (20,30) of the top and the grandchild at (5,6) of the child. The child hears of it at
// (5 + 7, 6 + 9), then the top at (20 + 12, 30 + 15); a child with WS_EX_NOPARENTNOTIFY tells nobody.
TEST_F(Input, ButtonDownsInChildrenTellTheirParents) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {100, 50, 300, 250});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {20, 30, 120, 130}, top);
  HWND grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, {5, 6, 60, 60}, child);
  Recorder::Get().Clear();
  DeliverMouseInput({132, 95}, TMouseInput::Down, VK_RBUTTON);
  DeliverMouseInput({132, 95}, TMouseInput::Up, VK_RBUTTON);
  Pump();
  auto notes = Recorder::Get().All(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 2u);
  const struct {
    HWND Hwnd;
    int X, Y;
  } expected[] = {{child, 12, 15}, {top, 32, 45}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(notes[i].hwnd, expected[i].Hwnd) << i;
    EXPECT_EQ(LOWORD(notes[i].wParam), WM_RBUTTONDOWN) << i;
    EXPECT_EQ(GET_X_LPARAM(notes[i].lParam), expected[i].X) << i;
    EXPECT_EQ(GET_Y_LPARAM(notes[i].lParam), expected[i].Y) << i;
  }
  SetWindowLong(grandchild, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY);
  Recorder::Get().Clear();
  DeliverMouseInput({132, 95}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({132, 95}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_TRUE(Recorder::Get().All(WM_PARENTNOTIFY).empty());
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem) {
  struct Case {
    UINT classStyle;
    std::vector<UINT> expected;
  };
  for (const Case& c :
       {Case{0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}}, Case{CS_DBLCLKS, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}}}) {
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0, c.classStyle);
    Recorder::Get().Clear();
    Click({10, 10});
    Click({11, 10});
    EXPECT_EQ(Recorder::Get().Of(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), c.expected);
    DestroyWindow(w);
  }
}

// A dialog at (50,50)-(150,150) over a window at (0,0)-(200,200), both taking double clicks,
// and a double click at (100,100). The dialog closes on its first release (an OK button), on the
// double click (a file in a list), or hides on the first release: the rest of the double click
// reaches no window, above all not the one beneath, which never saw the first press. What the
// dialog got before it went is the double click's start. A later click, out of the double-click
// time, reaches the window beneath.
TEST_F(Input, TheRestOfAClickThatClosedAWindowReachesNoWindowBeneath) {
  struct Case {
    const char* Name;
    UINT ClosingMessage;
    bool Hide;
    std::vector<UINT> Dialog;
  } cases[] = {
      {"closed on the release", WM_LBUTTONUP, false, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"closed on the double click", WM_LBUTTONDBLCLK, false, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}},
      {"hidden on the release", WM_LBUTTONUP, true, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  const std::initializer_list<UINT> buttons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  SetTestClock(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HWND beneath = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0, CS_DBLCLKS);
    HWND dialog = MakeWindow(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150}, nullptr, 0, CS_DBLCLKS);
    Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
      if (h != dialog || msg != c.ClosingMessage) return false;
      if (c.Hide)
        ShowWindow(dialog, SW_HIDE);
      else
        DestroyWindow(dialog);
      return true;
    };
    Recorder::Get().Clear();
    for (int i = 0; i < 2; ++i) {
      AdvanceTestClock(100);
      DeliverMouseInput({100, 100}, TMouseInput::Down, VK_LBUTTON);
      Pump();
      AdvanceTestClock(50);
      DeliverMouseInput({100, 100}, TMouseInput::Up, VK_LBUTTON);
      Pump();
    }
    Recorder::Get().answer = nullptr;
    EXPECT_EQ(Recorder::Get().Of(dialog, buttons), c.Dialog);
    EXPECT_EQ(Recorder::Get().Of(beneath, buttons), std::vector<UINT>{});
    AdvanceTestClock(GetDoubleClickTime() + 1);
    Click({100, 100});
    EXPECT_EQ(Recorder::Get().Of(beneath, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    DestroyWindow(dialog);
    DestroyWindow(beneath);
  }
  SetTestClock(false);
}

// The next dialog, made in the place of one that a click closed, takes the next click at once: it
// was not there to be meant by the first. So does a window holding the capture.
TEST_F(Input, AWindowMadeAfterThePressOrHoldingTheCaptureTakesTheNextClick) {
  const std::initializer_list<UINT> buttons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  SetTestClock(true);
  HWND beneath = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0, CS_DBLCLKS);
  HWND first = MakeWindow(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150});
  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (h == first && msg == WM_LBUTTONUP) DestroyWindow(first);
    return false;
  };
  Click({100, 100});
  HWND next = MakeWindow(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150});
  Recorder::Get().Clear();
  AdvanceTestClock(100);
  Click({100, 100});
  EXPECT_EQ(Recorder::Get().Of(next, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (h == next && msg == WM_LBUTTONUP) DestroyWindow(next);
    return false;
  };
  AdvanceTestClock(GetDoubleClickTime() + 1);
  Click({100, 100});
  Recorder::Get().answer = nullptr;
  SetCapture(beneath);
  Recorder::Get().Clear();
  AdvanceTestClock(100);
  Click({100, 100});
  EXPECT_EQ(Recorder::Get().Of(beneath, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  ReleaseCapture();
  SetTestClock(false);
}

TEST_F(Input, WheelGoesToTheFocusWithItsSignedDelta) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
  SetFocus(child);
  Recorder::Get().Clear();
  DeliverMouseInput({80, 80}, TMouseInput::Wheel, 0, -240);
  Pump();
  auto wheels = Recorder::Get().All(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 2u);  // the child's default handling passes it to the parent
  EXPECT_EQ(wheels[0].hwnd, child);
  EXPECT_EQ(wheels[1].hwnd, top);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -240);
  EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 80);
}

TEST_F(Input, CaptureChangesAreAnnouncedAndCaptureTakesTheMouse) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  SetCapture(a);
  EXPECT_EQ(SetCapture(b), a);
  auto changed = Recorder::Get().All(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, a);
  EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), b);
  // Far outside b, the captured mouse still talks to b in b's client coordinates.
  Recorder::Get().Clear();
  DeliverMouseInput({20, 30}, TMouseInput::Move);
  Pump();
  auto moves = Recorder::Get().All(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, b);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 20 - 200);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  changed = Recorder::Get().All(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, b);
  EXPECT_EQ(changed[0].lParam, 0);
  // Destroying the capture window ends the capture.
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, FocusMovesWithKillAndSetMessages) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND one = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
  HWND two = MakeWindow(WS_CHILD | WS_VISIBLE, {20, 0, 30, 10}, top);
  SetFocus(one);
  Recorder::Get().Clear();
  EXPECT_EQ(SetFocus(two), one);
  std::vector<std::tuple<HWND, UINT, HWND>> seq;
  for (auto& r : Recorder::Get().log)
    if (r.msg == WM_KILLFOCUS || r.msg == WM_SETFOCUS)
      seq.emplace_back(r.hwnd, r.msg, reinterpret_cast<HWND>(r.wParam));
  EXPECT_EQ(seq, (std::vector<std::tuple<HWND, UINT, HWND>>{{one, WM_KILLFOCUS, two}, {two, WM_SETFOCUS, one}}));
  // Hiding or disabling the focus window takes the focus away from it.
  ShowWindow(two, SW_HIDE);
  EXPECT_NE(GetFocus(), two);
  SetFocus(one);
  EnableWindow(one, FALSE);
  EXPECT_NE(GetFocus(), one);
}

TEST_F(Input, ActivationTellsBothWindowsAndClickingActivates) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  ASSERT_EQ(GetActiveWindow(), b);
  Recorder::Get().Clear();
  Click({50, 50});
  EXPECT_EQ(GetActiveWindow(), a);
  auto seq = Recorder::Get().Of(nullptr, {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN});
  EXPECT_EQ(seq, (std::vector<UINT>{WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATE,
                                    WM_LBUTTONDOWN}));
  auto activates = Recorder::Get().All(WM_ACTIVATE);
  ASSERT_EQ(activates.size(), 2u);
  EXPECT_EQ(activates[0].hwnd, b);
  EXPECT_EQ(LOWORD(activates[0].wParam), WA_INACTIVE);
  EXPECT_EQ(activates[1].hwnd, a);
  EXPECT_EQ(LOWORD(activates[1].wParam), WA_CLICKACTIVE);
}

// The system's code finds the permission to come to the front in the window manager's library
// by name. It grants nothing here (the window manager decides by the user's last action) but
// answers as the system does: any process, or one that runs, may be allowed; no process and an id
// beyond the largest the kernel gives may not.
TEST_F(Input, ThePermissionToComeToTheFrontIsFoundByNameAndChecksItsProcess) {
  MakeWindow(WS_POPUP, {0, 0, 10, 10});  // the window manager's libraries are there by now
  const TLoadedLibrary user32("user32.dll");
  const auto allow = user32.Entry<BOOL (*)(DWORD)>("AllowSetForegroundWindow");
  ASSERT_NE(allow, nullptr);
  constexpr DWORD kAnyProcess = 0xFFFFFFFF;
  const struct {
    DWORD process;
    BOOL allowed;
  } cases[] = {{kAnyProcess, TRUE}, {GetCurrentProcessId(), TRUE}, {0, FALSE}, {0x7FFFFFFE, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(allow(c.process), c.allowed) << c.process;
}

// The window in front is the one the program last activated, however it did: a box shown above
// another window, the focus moved into a window, a click. A program that keeps its own window in
// front by asking which window is in front must not be told of a window the user left.
TEST_F(Input, TheForegroundWindowIsTheLastOneActivated) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  HWND field = MakeWindow(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, b);
  SetForegroundWindow(a);
  ASSERT_EQ(GetForegroundWindow(), a);
  SetActiveWindow(b);
  EXPECT_EQ(GetForegroundWindow(), b) << "by SetActiveWindow";
  SetForegroundWindow(a);
  SetFocus(field);
  EXPECT_EQ(GetForegroundWindow(), b) << "by SetFocus";
  Click({50, 50});
  EXPECT_EQ(GetForegroundWindow(), a) << "by a click";
  HWND c = MakeWindow(WS_POPUP | WS_VISIBLE, {400, 0, 500, 100});
  EXPECT_EQ(GetActiveWindow(), c);
  EXPECT_EQ(GetForegroundWindow(), c) << "by showing";
}

TEST_F(Input, MouseActivateAnswersAreHonoured) {
  struct Case {
    LRESULT answer;
    bool activates;
    bool clickArrives;
  };
  for (const Case& c : {Case{MA_NOACTIVATE, false, true}, Case{MA_NOACTIVATEANDEAT, false, false},
                        Case{MA_ACTIVATEANDEAT, true, false}, Case{MA_ACTIVATE, true, true}}) {
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& result) {
      if (h != a || msg != WM_MOUSEACTIVATE) return false;
      result = c.answer;
      return true;
    };
    Recorder::Get().Clear();
    Click({50, 50});
    EXPECT_EQ(GetActiveWindow(), c.activates ? a : b) << c.answer;
    EXPECT_EQ(Recorder::Get().All(WM_LBUTTONDOWN).size(), c.clickArrives ? 1u : 0u) << c.answer;
    Recorder::Get().answer = nullptr;
    DestroyWindow(a);
    DestroyWindow(b);
  }
}

TEST_F(Input, DisabledWindowsGetNoClicks) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
  EXPECT_FALSE(EnableWindow(top, FALSE));
  EXPECT_EQ(Recorder::Get().All(WM_ENABLE).size(), 1u);
  Recorder::Get().Clear();
  Click({10, 10});
  EXPECT_TRUE(Recorder::Get().All(WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(EnableWindow(top, TRUE));
  Click({10, 10});
  ASSERT_EQ(Recorder::Get().All(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Recorder::Get().All(WM_LBUTTONDOWN)[0].hwnd, child);
}

TEST_F(Input, LeavingATrackedWindowPostsMouseLeave) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  MakeWindow(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  DeliverMouseInput({10, 10}, TMouseInput::Move);
  Pump();
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = a;
  ASSERT_TRUE(TrackMouseEvent(&track));
  Recorder::Get().Clear();
  DeliverMouseInput({20, 10}, TMouseInput::Move);
  Pump();
  EXPECT_TRUE(Recorder::Get().All(WM_MOUSELEAVE).empty());
  DeliverMouseInput({250, 10}, TMouseInput::Move);
  DeliverMouseInput({10, 10}, TMouseInput::Move);
  DeliverMouseInput({250, 10}, TMouseInput::Move);
  Pump();
  // Only once: tracking ends with the message.
  auto leaves = Recorder::Get().All(WM_MOUSELEAVE);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].hwnd, a);
}

TEST_F(Input, RestingOverATrackedWindowPostsOneHover) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200});
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {300, 100, 400, 200});
  auto waitForHovers = [](size_t count, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Recorder::Get().All(WM_MOUSEHOVER).size() < count && std::chrono::steady_clock::now() < until) {
      MSG m;
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  auto track = [](HWND h, DWORD flags) {
    TRACKMOUSEEVENT t;
    t.dwFlags = flags;
    t.hwndTrack = h;
    t.dwHoverTime = 40;
    return TrackMouseEvent(&t);
  };
  DeliverMouseInput({120, 130}, TMouseInput::Move);
  Pump();
  ASSERT_TRUE(track(a, TME_HOVER | TME_LEAVE));
  DeliverMouseInput({121, 131}, TMouseInput::Move);  // within the hover rectangle: the rest goes on
  waitForHovers(1, 2000);
  auto hovers = Recorder::Get().All(WM_MOUSEHOVER);
  ASSERT_EQ(hovers.size(), 1u);
  EXPECT_EQ(hovers[0].hwnd, a);
  EXPECT_EQ(hovers[0].lParam, MAKELPARAM(21, 31));
  waitForHovers(2, 150);  // tracking ended with the message
  EXPECT_EQ(Recorder::Get().All(WM_MOUSEHOVER).size(), 1u);
  // Leaving before the time is up gives a leave and no hover.
  Recorder::Get().Clear();
  ASSERT_TRUE(track(a, TME_HOVER | TME_LEAVE));
  DeliverMouseInput({350, 130}, TMouseInput::Move);
  waitForHovers(1, 150);
  EXPECT_TRUE(Recorder::Get().All(WM_MOUSEHOVER).empty());
  EXPECT_EQ(Recorder::Get().All(WM_MOUSELEAVE).size(), 1u);
  // A cancelled hover never comes.
  ASSERT_TRUE(track(b, TME_HOVER));
  ASSERT_TRUE(track(b, TME_HOVER | TME_CANCEL));
  waitForHovers(1, 150);
  EXPECT_TRUE(Recorder::Get().All(WM_MOUSEHOVER).empty());
}

TEST_F(Input, KeysGoToTheFocusAndTranslateToCharacters) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND edit = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, top);
  SetFocus(edit);
  Recorder::Get().Clear();
  DeliverKeyInput('A', true, 'a');
  EXPECT_LT(GetKeyState('A'), 0);
  EXPECT_LT(GetAsyncKeyState('A'), 0);
  DeliverKeyInput('A', false);
  EXPECT_GE(GetKeyState('A'), 0);
  DeliverKeyInput(VK_MENU, true);
  DeliverKeyInput('X', true, 'x');
  DeliverKeyInput('X', false);
  DeliverKeyInput(VK_MENU, false);
  Pump();
  std::vector<std::pair<UINT, WPARAM>> seq;
  for (auto& r : Recorder::Get().log)
    if (r.hwnd == edit && r.msg >= WM_KEYFIRST && r.msg <= WM_KEYLAST) seq.emplace_back(r.msg, r.wParam);
  std::vector<std::pair<UINT, WPARAM>> expected{{WM_KEYDOWN, 'A'},        {WM_CHAR, 'a'},        {WM_KEYUP, 'A'},
                                                {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'},  {WM_SYSCHAR, 'x'},
                                                {WM_SYSKEYUP, 'X'},       {WM_SYSKEYUP, VK_MENU}};
  EXPECT_EQ(seq, expected);
  // Key-ups say so in the top bit of lParam; Alt-held keys set bit 29.
  auto ups = Recorder::Get().All(WM_SYSKEYUP);
  ASSERT_FALSE(ups.empty());
  EXPECT_TRUE(static_cast<uint32_t>(ups[0].lParam) & 0x80000000u);
  EXPECT_TRUE(ups[0].lParam & (1 << 29));
}

// Keys typed ahead of the window, as into a dialog still opening, keep their own characters
// though they share a key: Shift+D, d and another key before any is taken.
TEST_F(Input, KeysTypedAheadKeepTheirCharacters) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  SetFocus(top);
  Recorder::Get().Clear();
  for (const auto& [key, ch] : std::vector<std::pair<int, uint32_t>>{{'D', 'D'}, {'D', 'd'}, {VK_OEM_PERIOD, '.'}}) {
    DeliverKeyInput(key, true, ch);
    DeliverKeyInput(key, false);
  }
  Pump();
  std::string typed;
  for (const Received& r : Recorder::Get().All(WM_CHAR)) typed += static_cast<char>(r.wParam);
  EXPECT_EQ(typed, "Dd.");
}

// The release of a menu key (Alt, F10) asks its top-level window for the menu bar
// (WM_SYSCOMMAND SC_KEYMENU with no letter) only when the key went down there and nothing else
// was pressed or clicked meanwhile: not after Alt+F4 closed a dialog over the window, Alt+X, or
// a click. Windows A and B side by side; each step names the window with the focus.
TEST_F(Input, OnlyAMenuKeyPressedAloneOpensTheMenuBar) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  struct Step {
    char Focus;  // 'A' or 'B': the window with the focus when the key goes
    int Key;     // a key pressed or released, or VK_LBUTTON: a click on A
    bool Down;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
    std::vector<HWND> Asked;  // the windows that got SC_KEYMENU without a letter
  };
  const Case cases[] = {
      {"Alt alone", {{'A', VK_MENU, true}, {'A', VK_MENU, false}}, {a}},
      {"F10 alone", {{'A', VK_F10, true}, {'A', VK_F10, false}}, {a}},
      {"Alt+F4 on B, Alt let go over A",
       {{'B', VK_MENU, true}, {'B', VK_F4, true}, {'B', VK_F4, false}, {'A', VK_MENU, false}},
       {}},
      {"Alt pressed on B, let go over A", {{'B', VK_MENU, true}, {'A', VK_MENU, false}}, {}},
      {"Alt+X", {{'A', VK_MENU, true}, {'A', 'X', true}, {'A', 'X', false}, {'A', VK_MENU, false}}, {}},
      {"Alt, a click, Alt let go", {{'A', VK_MENU, true}, {'A', VK_LBUTTON, true}, {'A', VK_MENU, false}}, {}},
  };
  // Alt+F4 asks B to close; B stays for the next cases.
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_CLOSE; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Recorder::Get().Clear();
    for (const Step& step : c.Steps) {
      SetFocus(step.Focus == 'A' ? a : b);
      if (step.Key == VK_LBUTTON)
        Click({50, 50});
      else
        DeliverKeyInput(step.Key, step.Down);
      Pump();
    }
    std::vector<HWND> asked;
    for (const Received& r : Recorder::Get().All(WM_SYSCOMMAND))
      if ((r.wParam & 0xFFF0) == SC_KEYMENU && r.lParam == 0) asked.push_back(r.hwnd);
    EXPECT_EQ(asked, c.Asked);
  }
}

// A shown caret blinks on a timer of its owner, every GetCaretBlinkTime(). Hidden or destroyed,
// it leaves no timer due for the window: one left behind would wake the program for ever.
TEST_F(Input, ACaretHiddenOrDestroyedLeavesNoBlinkTimerBehind) {
  const struct {
    const char* Name;
    void (*End)(HWND);
  } cases[] = {{"hidden", [](HWND w) { HideCaret(w); }}, {"destroyed", [](HWND) { DestroyCaret(); }}};
  SetTestClock(true);
  for (const auto& c : cases) {
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 40});
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 16));
    ASSERT_TRUE(ShowCaret(w));
    MSG m;
    AdvanceTestClock(GetCaretBlinkTime());
    EXPECT_TRUE(PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) << c.Name << ": the caret does not blink";
    c.End(w);
    AdvanceTestClock(10 * GetCaretBlinkTime());
    EXPECT_FALSE(PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) << c.Name;
    DestroyCaret();
    DestroyWindow(w);
  }
  SetTestClock(false);
}

}  // namespace
