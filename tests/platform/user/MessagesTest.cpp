// Queues: sending across threads, posting, quitting, timers and runaway recursion.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "tests/platform/user/Recorder.h"

namespace {

class Messages : public RecordingTest {};

long ThreadId() { return syscall(SYS_gettid); }

TEST_F(Messages, SendFromAWorkerIsAnsweredOnTheWindowThread) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  std::atomic<long> handledOn{0};
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg != WM_USER) return false;
    handledOn = ThreadId();
    result = static_cast<LRESULT>(wParam) * 1000 + lParam;
    return true;
  };
  std::atomic<LRESULT> answer{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answer = SendMessage(w, WM_USER, 7, 42);
    done = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG m;
  while (!done && std::chrono::steady_clock::now() < deadline)
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  worker.join();
  EXPECT_EQ(answer, 7042);
  EXPECT_EQ(handledOn, ThreadId());
}

// A thread that asks with a time limit gets the answer when the window's thread pumps in time,
// and FALSE, without the answer, when it does not (it only pumps after the limit).
TEST_F(Messages, SendingWithATimeLimitGivesUpOnAThreadThatDoesNotAnswer) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
    if (msg != WM_USER) return false;
    result = static_cast<LRESULT>(wParam) + 1;
    return true;
  };
  for (const bool pumping : {true, false}) {
    std::atomic<LRESULT> sent{-1};
    DWORD_PTR answer = 99;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      // A generous limit where the thread pumps, so a loaded machine cannot make it miss; a short
      // one where it does not, since that case always waits the limit out.
      sent = SendMessageTimeout(w, WM_USER, 4, 0, SMTO_BLOCK, pumping ? 10000 : 200, &answer);
      done = true;
    });
    MSG m;
    if (pumping) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done && std::chrono::steady_clock::now() < deadline)
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    worker.join();
    EXPECT_EQ(sent, pumping ? TRUE : FALSE) << pumping;
    EXPECT_EQ(answer, pumping ? 5u : 99u) << pumping;
    // The message sent in vain is still answered once the thread pumps; nobody waits for it.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
}

// A message sent to a window whose thread destroys the window without answering, and then waits
// for something else without looking at its queue (as a report's dialog thread does once the
// dialog is closed), is answered 0 when the window goes: the sender does not wait for ever.
TEST_F(Messages, ASendToAWindowDestroyedBeforeItsThreadAnswersEndsWithZero) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  const UINT kAsk = WM_USER, kAreYouWaiting = WM_USER + 1;
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != kAsk && msg != kAreYouWaiting) return false;
    result = msg == kAsk ? 7 : 1;
    return true;
  };
  std::atomic<HWND> senderWindow{nullptr};
  std::atomic<LRESULT> answer{-1};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    HWND own = MakeWindow(WS_POPUP, {0, 0, 10, 10});
    senderWindow = own;
    answer = SendMessage(w, kAsk, 0, 0);
    done = true;
    DestroyWindow(own);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!senderWindow && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(senderWindow.load());
  // The sender answers this only while it waits for its own message, so once it is answered that
  // message is in this thread's queue. SMTO_BLOCK: this thread does not take its own queue meanwhile.
  DWORD_PTR waiting = 0;
  ASSERT_TRUE(SendMessageTimeout(senderWindow, kAreYouWaiting, 0, 0, SMTO_BLOCK, 10000, &waiting));
  ASSERT_EQ(waiting, 1u);
  DestroyWindow(w);
  while (!done && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(done.load());
  // Only now does this thread look at its queue again (which lets a sender still waiting go).
  MSG m;
  while (!done) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  sender.join();
  EXPECT_EQ(answer, 0);
  Recorder::Get().answer = nullptr;
}

TEST_F(Messages, PostedAndThreadMessagesArriveInOrderAcrossThreads) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  DWORD self = GetWindowThreadProcessId(w, nullptr);
  std::thread worker([&] {
    PostMessage(w, WM_USER + 1, 1, 0);
    PostThreadMessage(self, WM_USER + 2, 2, 0);
    PostMessage(w, WM_USER + 3, 3, 0);
  });
  worker.join();
  std::vector<std::pair<HWND, UINT>> got;
  MSG m;
  while (PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) got.push_back({m.hwnd, m.message});
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{w, WM_USER + 1}, {nullptr, WM_USER + 2}, {w, WM_USER + 3}}));
}

TEST_F(Messages, GetMessageEndsTheLoopOnQuitAfterPendingMessages) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  PostMessage(w, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Messages, NestedLoopsSeeTheSameQueue) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  std::vector<UINT> order;
  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg < WM_USER || msg > WM_USER + 10) return false;
    order.push_back(msg);
    if (msg == WM_USER) {
      // A modal loop inside a message handler, as dialogs and menus run them.
      PostMessage(h, WM_USER + 2, 0, 0);
      MSG m;
      while (GetMessage(&m, nullptr, 0, 0)) {
        DispatchMessage(&m);
        if (m.message == WM_USER + 2) break;
      }
    }
    return true;
  };
  PostMessage(w, WM_USER, 0, 0);
  PostMessage(w, WM_USER + 1, 0, 0);
  Pump();
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));
}

std::vector<UINT_PTR>& CallbackTicks() {
  static std::vector<UINT_PTR> ticks;
  return ticks;
}
void TimerCallback(HWND, UINT, UINT_PTR id, DWORD) { CallbackTicks().push_back(id); }

TEST_F(Messages, TimersFireInOrderOfTheirDueTimes) {
  HWND w = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  Pump();  // starts the window system first, so that its start-up does not delay the timers
  std::vector<WPARAM> fired;
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
    if (msg == WM_TIMER) fired.push_back(wParam);
    return false;
  };
  SetTimer(w, 1, 150, nullptr);
  SetTimer(w, 2, 40, nullptr);
  SetTimer(w, 3, 100, nullptr);
  SetTimer(w, 4, 30, TimerCallback);
  // Wait until the slowest timer has fired once. Whatever stalls the machine, due timers come out
  // in the order of their due times, so the first firings are 2 (40 ms), 3 (100 ms), 1 (150 ms).
  MSG m;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::find(fired.begin(), fired.end(), WPARAM(1)) == fired.end() &&
         std::chrono::steady_clock::now() < deadline && GetMessage(&m, nullptr, 0, 0))
    DispatchMessage(&m);
  KillTimer(w, 1);
  KillTimer(w, 2);
  KillTimer(w, 3);
  KillTimer(w, 4);
  std::vector<WPARAM> firstFirings;
  for (WPARAM id : fired)
    if (std::find(firstFirings.begin(), firstFirings.end(), id) == firstFirings.end()) firstFirings.push_back(id);
  EXPECT_EQ(firstFirings, (std::vector<WPARAM>{2, 3, 1}));
  ASSERT_FALSE(CallbackTicks().empty());
  EXPECT_EQ(CallbackTicks()[0], 4u);
  // Killed timers stay quiet.
  fired.clear();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(170);
  while (std::chrono::steady_clock::now() < until) Pump();
  EXPECT_TRUE(fired.empty());
}

TEST_F(Messages, RunawaySendRecursionStopsWithoutACrash) {
  HWND a = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  HWND b = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  std::atomic<int> calls{0};
  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != WM_USER) return false;
    ++calls;
    result = SendMessage(h == a ? b : a, WM_USER, 0, 0) + 1;
    return true;
  };
  LRESULT depth = SendMessage(a, WM_USER, 0, 0);
  EXPECT_GT(depth, 10);
  EXPECT_LT(calls.load(), 10000);
  // The window manager still works afterwards.
  Recorder::Get().answer = nullptr;
  EXPECT_EQ(SendMessage(a, WM_GETTEXTLENGTH, 0, 0), 4);
}

// A message sent to a window of the sending thread finds the window once, its thread and its
// procedure both; one to a handle of no window finds nothing, once, and is answered 0. Every
// message a window gets goes this way, and each lookup takes the window manager's lock: a message
// once looked its window up twice, the thread first, then the procedure. The procedure here
// answers without asking the window manager anything.
TEST_F(Messages, ASendOnTheWindowsOwnThreadLooksTheWindowUpOnce) {
  HWND live = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  HWND gone = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  DestroyWindow(gone);
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
    if (msg != WM_USER) return false;
    result = static_cast<LRESULT>(wParam) + 1;
    return true;
  };
  struct {
    const char* what;
    HWND hwnd;
    LRESULT answer;  // to a WM_USER of 41
  } const cases[] = {{"a live window", live, 42}, {"a destroyed window", gone, 0}};
  for (const auto& c : cases) {
    const uint64_t before = WindowLookups();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SendMessage(c.hwnd, WM_USER, 41, 0), c.answer) << c.what;
    EXPECT_EQ(WindowLookups() - before, 10u) << c.what;
  }
  DestroyWindow(live);
}

TEST_F(Messages, RegisteredMessagesAreSharedByName) {
  UINT a = RegisterWindowMessage("Tarvolin.Ping");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("tarvolin.ping"), a);
  EXPECT_NE(RegisterWindowMessage("Tarvolin.Pong"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

}  // namespace
