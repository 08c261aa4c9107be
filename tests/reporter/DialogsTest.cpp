// The reporter's dialogs, run by a thread of their own as in a report while this (main) thread
// serves the window system, and driven by posted input: the classic dialog's results, its
// layout rules and address check, the message box, the send-progress window, and the shared
// timers and measures. Without the templates (REPORTER_WITHOUT_TEMPLATES), the failure path.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepMain.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TTopWindow {
  HWND Handle;
  std::string ClassName, Text;
};

std::vector<TTopWindow> TopWindows() {
  std::vector<TTopWindow> found;
  EnumWindows(
      [](HWND w, LPARAM list) -> BOOL {
        if (IsWindowVisible(w))
          reinterpret_cast<std::vector<TTopWindow>*>(list)->push_back({w, GetClassName(w), GetWindowText(w)});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> MessageBoxes() {
  std::vector<HWND> boxes;
  for (const TTopWindow& w : TopWindows())
    if (w.ClassName == "TarvolinMessageBox") boxes.push_back(w.Handle);
  return boxes;
}

// Serves the window system until the condition holds; false after 10 s.
bool ServeUntil(const std::function<bool()>& condition) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (Clock::now() > end) return false;
    ServiceWindowSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

const char* const kHeader =
    "Header:\r\n-------\r\n  3.1 Computer Name     : desk\r\n  3.3 User Email        : \r\n  3.4 Other           : x\r\n";

class ReportDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window system starts in the main thread, as the program's does.
    ServiceWindowSystem();
    Folder = std::filesystem::temp_directory_path() / ("dialogs-" + std::to_string(getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    setenv("XDG_DATA_HOME", Folder.c_str(), 1);
    TZuroriZodModuleOptions& o = ReportOptions();
    o.SetDefaults();
    o.DialogCloseSeconds = 0;
    o.MailMethod = 0;
    o.WebMethod = 2;
    o.DialogFlags = (1 << 3) | (1 << 7);
    o.LogFlags = 2;
    o.TerminateButtonAction = 2;
    o.TerminateButtonThreshold = 0;
    o.ReproduceNotes.clear();
    TReportState& r = Report();
    r.DialogKindInUse = 2;
    r.SendChosen = 1;
    r.ReportDialogCancelled = 0;
    r.PostActionRequested = 0;
    r.ReportCount = 1;
    r.ReportRunsInline = 0;
    r.LastMessageText = "Access violation at address 0040 in module 'wave'.";
    r.ReportHeaderText = kHeader;
    r.BugReportText = std::string(kHeader) + "Call stack:\r\n";
    r.CurrentExceptionRecord.ReportText = r.BugReportText;
    ReporterDialogs().DialogWorkArea = RECT{0, 0, 1000, 700};
    ReporterDialogs().DialogFailed = 0;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // Shows the dialog of the report's kind in a thread of its own; `drive` runs here once it has
  // painted, and the call returns when the dialog thread has finished.
  void Run(const std::function<void(HWND dialog)>& drive) {
    std::atomic<bool> done{false};
    Report().DialogPainted = 0;
    std::thread dialogThread([&] {
      ShowExceptionDialog(false);
      done = true;
    });
    HWND dialog = nullptr;
    const bool up = ServeUntil([&] {
      dialog = ReporterDialogs().DialogWindow;
      return done || (dialog && Report().DialogPainted.load());
    });
    if (up && !done) drive(dialog);
    EXPECT_TRUE(ServeUntil([&] { return done.load(); }));
    dialogThread.join();
  }
  static void Click(HWND dialog, int id) {
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static void PressEscape(HWND dialog) { PostMessage(GetDlgItem(dialog, 109), WM_KEYDOWN, VK_ESCAPE, 0); }
  static void Type(HWND dialog, int id, const char* text) {
    SendMessage(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  std::filesystem::path Folder;
};

#ifndef REPORTER_WITHOUT_TEMPLATES

TEST_F(ReportDialogs, ClassicDialogResultsRowByRow) {
  enum TAction { Send, DontSend, Escape, Close, Link };
  const struct Case {
    const char* name;
    TAction action;
    bool restartTicked;
    uint8_t kind, send, cancelled, postAction;
  } cases[] = {
      {"Send", Send, false, 0, 1, 0, 0},
      {"Don't Send", DontSend, false, 0, 0, 0, 0},
      {"Escape, even with restart ticked", Escape, true, 0, 0, 1, 0},
      {"WM_CLOSE keeps the choices", Close, false, 0, 1, 0, 0},
      {"Send with restart ticked", Send, true, 0, 1, 0, 1},
      {"the link asks for the detailed dialog", Link, false, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Run([&](HWND dialog) {
      if (c.restartTicked) PostMessage(GetDlgItem(dialog, 104), BM_SETCHECK, BST_CHECKED, 0);
      switch (c.action) {
        case Send:
          Click(dialog, 1000);
          break;
        case DontSend:
          Click(dialog, 1001);
          break;
        case Escape:
          PressEscape(dialog);
          break;
        case Close:
          PostMessage(dialog, WM_CLOSE, 0, 0);
          break;
        case Link: {
          // The link follows text 31 on its own line; the mouse moves onto it and is let go.
          RECT label;
          GetWindowRect(GetDlgItem(dialog, 107), &label);
          MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&label), 2);
          const LPARAM at = MAKELPARAM(label.right + 4, label.top + 3);
          PostMessage(dialog, WM_MOUSEMOVE, 0, at);
          PostMessage(dialog, WM_LBUTTONUP, 0, at);
          break;
        }
      }
    });
    const TReportState& r = Report();
    EXPECT_EQ(r.DialogKindInUse, c.kind) << c.name;
    EXPECT_EQ(r.SendChosen, c.send) << c.name;
    EXPECT_EQ(r.ReportDialogCancelled, c.cancelled) << c.name;
    EXPECT_EQ(r.PostActionRequested.load(), c.postAction) << c.name;
    EXPECT_FALSE(ReporterDialogs().DialogFailed.load()) << c.name;
  }
}

TEST_F(ReportDialogs, ClassicDialogIs419PixelsWideCentredWithItsControlsForTheOptions) {
  Run([&](HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.right - r.left, 419);
    // Centred in the work area (0, 0, 1000, 700): left = (1000 - 419) / 2.
    EXPECT_EQ(r.left, 290);
    EXPECT_EQ(r.top, (700 - (r.bottom - r.top)) / 2);
    EXPECT_EQ(GetWindowText(dialog), "Error occurred");
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 1000)), "&Send Error Report");
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 1001)), "&Don't Send");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 111)));  // a web method: the address is asked for
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 104)));  // report 1 above threshold 0: restart choice
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 104)), "Restart application.");
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(1000, DC_HASDEFID));
    Click(dialog, 1001);
  });
}

TEST_F(ReportDialogs, WithoutMailOrWebMethodNoSendButtonAndOKIsTheDefault) {
  ReportOptions().WebMethod = 0;
  Run([&](HWND dialog) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1000)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 105)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 111)));
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 1001)), "&OK");
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(1001, DC_HASDEFID));
    EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, 1001), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // Enter in the address-less dialog presses OK.
    PostMessage(GetDlgItem(dialog, 1001), WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(Report().DialogKindInUse, 0);
  EXPECT_EQ(Report().ReportDialogCancelled, 0);
}

TEST_F(ReportDialogs, AnInvalidAddressKeepsTheDialogAValidOneGoesIntoTheReportAndTheIniFile) {
  Run([&](HWND dialog) {
    Type(dialog, 111, "abc");
    Click(dialog, 1000);
    ASSERT_TRUE(ServeUntil([] { return MessageBoxes().size() == 1; }));
    const HWND box = MessageBoxes().front();
    EXPECT_EQ(GetWindowText(box), "Error.");
    PostMessage(box, WM_CLOSE, 0, 0);
    ASSERT_TRUE(ServeUntil([] { return MessageBoxes().empty(); }));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays";
    Type(dialog, 111, " pupil@school.example ");
    Type(dialog, 109, "  Clicked Start twice  ");
    Click(dialog, 1000);
  });
  const std::string patched = "  3.3 User Email        : pupil@school.example\r\n";
  EXPECT_NE(Report().ReportHeaderText.find(patched), std::string::npos) << Report().ReportHeaderText;
  EXPECT_NE(Report().BugReportText.find(patched), std::string::npos);
  EXPECT_NE(Report().CurrentExceptionRecord.ReportText.find(patched), std::string::npos);
  EXPECT_EQ(Report().BugReportTextCopy, Report().BugReportText);
  EXPECT_EQ(ReportOptions().MailSender, "pupil@school.example");
  EXPECT_EQ(ReportOptions().ReproduceNotes, "Clicked Start twice");
  EXPECT_EQ(TIniFile((Folder / "ZuroriZod" / "ZuroriZod.ini").string()).ReadString("User", "Email", ""),
            "pupil@school.example");
  // The next dialog shows the address again.
  Run([&](HWND dialog) {
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 111)), "pupil@school.example");
    Click(dialog, 1001);
  });
}

TEST_F(ReportDialogs, KindOneIsOneMessageBoxWithTheMessage) {
  Report().DialogKindInUse = 1;
  std::atomic<bool> done{false};
  std::thread dialogThread([&] {
    RunDialogLoop();
    done = true;
  });
  ASSERT_TRUE(ServeUntil([] { return !MessageBoxes().empty(); }));
  const std::vector<HWND> boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(GetWindowText(boxes[0]), "Error occurred");
  PostMessage(boxes[0], WM_CLOSE, 0, 0);
  ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
  dialogThread.join();
  EXPECT_EQ(Report().DialogKindInUse, 0);
  EXPECT_FALSE(ReporterDialogs().DialogFailed.load());
}

TEST_F(ReportDialogs, BackgroundProgressSitsBottomRightAndItsEndClearsTheWindow) {
  ReportOptions().SendFlags = 1;
  std::atomic<bool> started{false};
  std::thread sender([&] {
    StartSendProgress(false);
    started = true;
  });
  ASSERT_TRUE(ServeUntil([&] { return started.load(); }));
  sender.join();
  const HWND progress = ReporterDialogs().SendDialogWindow;
  ASSERT_TRUE(progress);
  EXPECT_TRUE(ReporterDialogs().SendDialogReady.load());
  RECT r;
  GetWindowRect(progress, &r);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.bottom, 700);
  EXPECT_EQ(GetWindowText(progress), "Send.");
  // The sending thread reaches the window only by sending to it; its end clears the handle.
  std::thread closer([progress] { SendMessage(progress, WM_CLOSE_SEND_PROGRESS, 0, 0); });
  ASSERT_TRUE(ServeUntil([] { return ReporterDialogs().SendDialogWindow.load() == nullptr; }));
  closer.join();
}

TEST_F(ReportDialogs, AutoCloseWithAnInvalidAddressShowsOneBoxNotOneEverySecond) {
  ReportOptions().DialogCloseSeconds = 1;
  Run([&](HWND dialog) {
    Type(dialog, 111, "abc");
    ASSERT_TRUE(ServeUntil([] { return MessageBoxes().size() == 1; }));
    // Three more seconds of ticks: still the one box.
    const auto until = Clock::now() + std::chrono::milliseconds(3200);
    ServeUntil([&] { return Clock::now() > until; });
    EXPECT_EQ(MessageBoxes().size(), 1u);
    PostMessage(MessageBoxes().front(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(ServeUntil([] { return MessageBoxes().empty(); }));
    const auto later = Clock::now() + std::chrono::milliseconds(2200);
    ServeUntil([&] { return Clock::now() > later; });
    EXPECT_TRUE(MessageBoxes().empty()) << "the timer does not ask again";
    Type(dialog, 111, "");
  });
  EXPECT_EQ(Report().DialogKindInUse, 0);
}

#else

TEST_F(ReportDialogs, AMissingTemplateIsRecordedAndNoProgressWindowFollows) {
  std::atomic<bool> done{false};
  std::thread dialogThread([&] {
    ShowExceptionDialog(false);
    done = true;
  });
  // The plain message box stands in for the dialog.
  ASSERT_TRUE(ServeUntil([] { return !MessageBoxes().empty(); }));
  PostMessage(MessageBoxes().front(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
  dialogThread.join();
  EXPECT_TRUE(ReporterDialogs().DialogFailed.load());
  EXPECT_EQ(LastReporterErrorMessage(), "Cannot show the DialogBox window.");
  EXPECT_EQ(LastReporterErrorCode(), eeShowError);
  EXPECT_EQ(static_cast<int>(eeShowError), 1);
  ReportOptions().SendFlags = 1;
  StartSendProgress(true);
  EXPECT_EQ(ReporterDialogs().SendDialogWindow.load(), nullptr);
}

TEST_F(ReportDialogs, TheWaitForTheProgressWindowIsBounded) {
  // No template, so no window ever takes the focus: the wait gives up after 2 s.
  ReportOptions().SendFlags = 1;
  const auto start = Clock::now();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    StartSendProgress(false);
    done = true;
  });
  ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
  sender.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(ReporterDialogs().SendDialogWindow.load(), nullptr);
}

#endif

// ---- Shared machinery, with or without templates ----

TEST_F(ReportDialogs, WrappedTextHeightCountsWrappedLinesAndTakesANarrowWidth) {
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int line = WrappedTextHeight(nullptr, font, "O", 356);
  ASSERT_GT(line, 0);
  const int word = TextWidth(nullptr, font, "wave ");
  struct Case {
    std::string text;
    int width, lines;
  } const cases[] = {
      {"", 356, 1},                       // an empty text counts as one blank line
      {"a\r\nb\r\n", 356, 3},             // each line, the last empty one too
      {"wave wave wave", 3 * word + 6, 1},  // fits: the room is the width less 6
      {"wave wave wave", 2 * word + 6, 2},  // the third word starts a second line
      {"wave wave", 6, 2},                // no room at all: a line per piece, no division by 0
      {"wave wave", 0, 2},
      {"wave wave", -5, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WrappedTextHeight(nullptr, font, c.text, c.width), c.lines * line) << c.text;
}

TEST_F(ReportDialogs, PatchUserEmailFieldReplacesOnlyTheValueOfItem3Point3) {
  struct Case {
    std::string text, expected;
  } const cases[] = {
      {"a\r\n  3.3 User Email : old@x.y\r\nb", "a\r\n  3.3 User Email : new@x.y\r\nb"},
      {"a\r\n  3.3 User Email : \r\n", "a\r\n  3.3 User Email : new@x.y\r\n"},
      {"a\r\n  3.4 Other : v\r\n", "a\r\n  3.4 Other : v\r\n"},           // no item 3.3
      {"a\r\n  3.3 User Email : v", "a\r\n  3.3 User Email : v"},         // no line end after it
      {"  3.3 User Email : v\r\n", "  3.3 User Email : v\r\n"},           // not after a line end
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    PatchUserEmailField(text, "new@x.y");
    EXPECT_EQ(text, c.expected);
  }
  EXPECT_TRUE(HasAtAndDot("a@b.c"));
  EXPECT_FALSE(HasAtAndDot("abc"));
  EXPECT_FALSE(HasAtAndDot("a@bc"));
}

// A plain dialog of the test's own that counts the WM_CLOSE it is sent.
std::atomic<int> gCloses{0};
INT_PTR CountingProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) ++gCloses;
  return msg == WM_CLOSE || msg == WM_INITDIALOG;
}

TEST_F(ReportDialogs, AutoCloseSendsWMCloseAtTheFifthIdleTickAndEachLaterOne) {
  TDialogTemplate plain;
  plain.Style = WS_POPUP;
  plain.Cx = plain.Cy = 50;
  SetTestClock(true);
  auto pumpSeconds = [](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      AdvanceTestClock(1000);
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
  };
  const struct Case {
    int seconds;
    int activityAfter;  // a click after this many ticks (0: none)
    std::vector<int> closesAfterEachTick;
  } cases[] = {
      {5, 0, {0, 0, 0, 0, 1, 2, 3}},
      {5, 3, {0, 0, 0, 0, 0, 0, 0, 1}},  // the click at tick 3 starts the count again
      {0, 0, {0, 0, 0, 0, 0, 0, 0}},     // no timer at all
  };
  for (const Case& c : cases) {
    ReportOptions().DialogCloseSeconds = c.seconds;
    HWND dialog = CreateDialogIndirectParam(nullptr, plain, nullptr, CountingProc, 0);
    ASSERT_TRUE(dialog);
    gCloses = 0;
    StartAutoClose(dialog);
    for (size_t tick = 0; tick < c.closesAfterEachTick.size(); ++tick) {
      pumpSeconds(1);
      if (c.activityAfter && static_cast<int>(tick) + 1 == c.activityAfter) ResetAutoClose();
      EXPECT_EQ(gCloses.load(), c.closesAfterEachTick[tick]) << c.seconds << " tick " << tick + 1;
    }
    StopAutoClose(dialog);
    DestroyWindow(dialog);
  }
  SetTestClock(false);
  EXPECT_TRUE(IsUserActivity(WM_LBUTTONDOWN, false));
  EXPECT_TRUE(IsUserActivity(WM_NCRBUTTONDBLCLK, false));
  EXPECT_FALSE(IsUserActivity(WM_KEYDOWN, false));  // the classic dialog does not count keys
  EXPECT_TRUE(IsUserActivity(WM_KEYDOWN, true));
  EXPECT_FALSE(IsUserActivity(WM_MOUSEMOVE, true));
}

}  // namespace
