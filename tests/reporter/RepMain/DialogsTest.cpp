// The reporter's dialogs, run by a thread of their own as in a report while this (main) thread
// serves the window system, and driven by posted input: the classic dialog's results, its
// layout rules and address check, the message box, the send-progress window, and the shared
// timers and measures. Without the templates (REPORTER_WITHOUT_TEMPLATES), the failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Shapes.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Mailslots.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/ReportControls.h"
#include "platform/user/RtfReader.h"
#include "reporter/RepMain.h"
#include "tests/reporter/RepMain/DialogReport.h"
#include "tests/reporter/RepMain/RaisingWindow.h"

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

// Serves the window system until the condition holds; false after 30 s.
bool ServeUntil(const std::function<bool()>& condition) {
  // Generous: the dialogs' threads may wait long for the processor on a busy machine.
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (Clock::now() > end) return false;
    ServiceWindowSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ReportDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window system starts in the main thread, as the program's does.
    ServiceWindowSystem();
    Folder = std::filesystem::temp_directory_path() / ("dialogs-" + std::to_string(getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    setenv("XDG_DATA_HOME", Folder.c_str(), 1);
    PrepareDialogReport(2, RECT{0, 0, 1000, 700});
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // Shows the dialog of the report's kind in a thread of its own; `drive` runs here once it has
  // painted, and the call returns when the dialog thread has finished.
  void Run(const std::function<void(HWND dialog)>& drive) {
    std::atomic<bool> done{false};
    Report().DialogPainted = 0;
    std::thread dialogThread([&] {
      ShowExceptionDialog(Report(), false);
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

// The report's dialogs and message boxes that show. Only they are asked for their titles (by a
// message to their thread): a window of a thread that serves no messages would never answer.
std::vector<TTopWindow> ReportWindows() {
  std::vector<TTopWindow> found;
  EnumWindows(
      [](HWND w, LPARAM list) -> BOOL {
        if (!IsWindowVisible(w)) return TRUE;
        const std::string kind = GetClassName(w);
        if (kind == "#32770" || kind == "TarvolinMessageBox")
          reinterpret_cast<std::vector<TTopWindow>*>(list)->push_back({w, kind, GetWindowText(w)});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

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
    const TReport& r = Report();
    EXPECT_EQ(r.DialogKindInUse, c.kind) << c.name;
    EXPECT_EQ(r.SendChosen, c.send) << c.name;
    EXPECT_EQ(r.ReportDialogCancelled, c.cancelled) << c.name;
    EXPECT_EQ(ReportHistory().PostActionRequested.load(), c.postAction) << c.name;
    EXPECT_FALSE(ReporterDialogs().DialogFailed.load()) << c.name;
  }
}

// A fault's report holds the faulting thread in its signal handler: it waits while the dialog
// waits for the user, however long the user takes (45 s here, the clock moved by hand a second
// at a time and the dialog's loop woken to serve its timers), and gives up once no window has
// given a sign of life for the limit.
TEST_F(ReportDialogs, AFaultWaitsForItsDialogAsLongAsTheUserTakesAndNoLonger) {
  SetTestClock(true);
  KeepFaultHandlerWaiting();  // the fault reached the exception thread
  Run([](HWND dialog) {
    for (int second = 1; second <= 45; ++second) {
      AdvanceTestClock(1000);
      PostMessage(dialog, WM_NULL, 0, 0);
      if (!ServeUntil([] { return FaultHandlerWaitsOn(); })) {
        ADD_FAILURE() << "the faulting thread gave up " << second << " s after the fault";
        break;
      }
    }
    Click(dialog, 1001);
  });
  // The dialog has gone: the last sign came at the last second at the latest.
  AdvanceTestClock(kFaultReportLimitMs);
  EXPECT_FALSE(FaultHandlerWaitsOn());
  SetTestClock(false);
}

// The rich-edit control's library is held while a report's dialog shows, and only then.
TEST_F(ReportDialogs, TheRichEditLibraryIsHeldWhileADialogShows) {
  // A program has its windows, and with them the window system's libraries, before a report.
  DestroyWindow(CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(LibraryLoadCount("RICHED20.DLL"), 0);
  int whileShown = -1;
  Run([&](HWND dialog) {
    whileShown = LibraryLoadCount("RICHED20.DLL");
    Click(dialog, 1001);
  });
  EXPECT_EQ(whileShown, 1);
  EXPECT_EQ(LibraryLoadCount("RICHED20.DLL"), 0);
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
    RunDialogLoop(Report());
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

// The background send's progress window, started by a sending thread of its own while this
// thread serves the window system; null when it did not come. The start waits for the window
// only so long: on a busy machine it comes later, placed and focused once it is ready.
HWND StartBackgroundProgress() {
  ReportOptions().SendFlags = 1;
  std::atomic<bool> started{false};
  std::thread sender([&] {
    StartSendProgress(Report(), false);
    started = true;
  });
  const bool up = ServeUntil([&] { return started.load(); });
  sender.join();
  return up && ServeUntil([] { return ReporterDialogs().SendDialogReady.load(); })
             ? ReporterDialogs().SendDialogWindow.load()
             : nullptr;
}

// Ends it as the sending thread does, by sending to it.
bool CloseBackgroundProgress(HWND progress) {
  std::thread closer([progress] { SendMessage(progress, WM_CLOSE_SEND_PROGRESS, 0, 0); });
  const bool gone = ServeUntil([] { return ReporterDialogs().SendDialogWindow.load() == nullptr; });
  closer.join();
  return gone;
}

TEST_F(ReportDialogs, BackgroundProgressSitsBottomRightAndItsEndClearsTheWindow) {
  const HWND progress = StartBackgroundProgress();
  ASSERT_TRUE(progress);
  EXPECT_TRUE(ReporterDialogs().SendDialogReady.load());
  RECT r;
  GetWindowRect(progress, &r);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.bottom, 700);
  EXPECT_EQ(GetWindowText(progress), "Send.");
  // The sending thread reaches the window only by sending to it; its end clears the handle.
  ASSERT_TRUE(CloseBackgroundProgress(progress));
}

// The background window has the reporter's own caption with its title, "Send.", from the
// start. Frame offsets 3 and the small caption's 15 rows give the caption (4, 4)-(W - 4, 18):
// 14 rows, two bands, the outer (125, 149, 186) on rows 4 and 5, the inner (120, 143, 179) from
// row 6; the upper frame line (64, 64, 64) on row 17. The title is white, drawn from x = 8 over
// its shadow, inside the caption's rows.
TEST_F(ReportDialogs, BackgroundProgressShowsItsOwnCaptionWithItsTitle) {
  const HWND progress = StartBackgroundProgress();
  ASSERT_TRUE(progress);
  RECT r;
  GetWindowRect(progress, &r);
  const int w = r.right - r.left;
  auto pixel = [progress](int x, int y) {
    HDC dc = GetWindowDC(progress);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(progress, dc);
    return c;
  };
  auto titlePixels = [&] {
    int n = 0;
    for (int y = 4; y < 17; ++y)
      for (int x = 8; x < 60; ++x) n += pixel(x, y) == RGB(255, 255, 255);
    return n;
  };
  // The window's own thread paints it while this one reads: the whole caption is waited for.
  EXPECT_TRUE(ServeUntil([&] {
    return pixel(w - 6, 4) == RGB(125, 149, 186) && pixel(w - 6, 5) == RGB(125, 149, 186) &&
           pixel(w - 6, 10) == RGB(120, 143, 179) && pixel(w - 6, 17) == RGB(64, 64, 64) && titlePixels() > 10;
  }));
  EXPECT_EQ(pixel(w - 6, 4), RGB(125, 149, 186));
  EXPECT_EQ(pixel(w - 6, 5), RGB(125, 149, 186));
  EXPECT_EQ(pixel(w - 6, 10), RGB(120, 143, 179));
  EXPECT_EQ(pixel(w - 6, 17), RGB(64, 64, 64));
  EXPECT_GT(titlePixels(), 10);
  ASSERT_TRUE(CloseBackgroundProgress(progress));
}

// With the reporter running, as in the program: its thread registry knows the threads that
// thread objects run.
class ReportDialogsWithReporter : public ReportDialogs {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
};

// The background progress window's thread is one of the reporter's own: the thread registry
// never holds it, so a report made while the window is up neither shows nor freezes it. (The
// send thread is no such thread: it stays registered under its class.)
TEST_F(ReportDialogsWithReporter, TheBackgroundProgressThreadStaysOutOfTheThreadRegistry) {
  const HWND progress = StartBackgroundProgress();
  ASSERT_TRUE(progress);
  const TReportThreadFacts facts = ReportThreadFacts(GetWindowThreadProcessId(progress, nullptr));
  EXPECT_FALSE(facts.Registered);
  EXPECT_EQ(facts.ClassName, "");
  EXPECT_FALSE(facts.MainThread);
  ASSERT_TRUE(CloseBackgroundProgress(progress));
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

// ---- The detailed dialog ----

// The detailed dialog's options: a web method and the send offer (check row 20 pixels high),
// Details, no support page, no screenshot or copy box.
void UseDetailedDialog(uint16_t extraFlags, uint8_t logFlags = 0) {
  TZuroriZodModuleOptions& o = ReportOptions();
  o.DialogFlags = static_cast<uint16_t>((1 << 3) | (1 << 7) | extraFlags);
  o.LogFlags = logFlags;
  o.SendFlags = 0;
  o.SupportPage.clear();
  o.StartPage = 0;
  Report().DialogKindInUse = 3;
  Report().DialogReshown = 0;
}

std::string Stored(const char* key) { return ReadIniString(kDialogIniFile, "Coordinates", key, ""); }
void Store(const char* key, const std::string& value) { WriteIniString(kDialogIniFile, "Coordinates", key, value); }

RECT WindowRectOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

// The page the tab control shows: its only child dialog.
HWND ShownPage(HWND dialog) { return GetWindow(GetDlgItem(dialog, 1000), GW_CHILD); }

TEST_F(ReportDialogs, DetailedTerminateOrRestartOnlyAboveTheThresholdAndItsClickAsksForTheAction) {
  ReportOptions().TerminateButtonThreshold = 3;
  const struct {
    int32_t reportCount;
    bool shown;
  } cases[] = {{3, false}, {4, true}};
  for (const auto& c : cases) {
    UseDetailedDialog(0);
    ReportOptions().TerminateButtonThreshold = 3;
    ReportHistory().ReportCount = c.reportCount;
    Run([&](HWND dialog) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, 103)) != 0, c.shown) << c.reportCount;
      EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 103)), "&Restart");
      Click(dialog, c.shown ? 103 : 102);
    });
    EXPECT_EQ(Report().DialogKindInUse, 0);
    EXPECT_EQ(ReportHistory().PostActionRequested.load(), c.shown ? 1 : 0) << c.reportCount;
  }
}

TEST_F(ReportDialogs, DetailedNarrowDialogMovesOKRightOfHelpWhenRestartAndHelpAreShown) {
  // The compact dialog of a short message is at most a few hundred pixels wide: Restart at 5,
  // Help one button and 8 pixels further, and OK, which would sit in the middle over Help,
  // starts 8 pixels after Help's right edge.
  UseDetailedDialog(1 << 9);
  Run([&](HWND dialog) {
    auto rect = [&](int id) {
      RECT r;
      GetWindowRect(GetDlgItem(dialog, id), &r);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, 103)));
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, 105)));
    const RECT restart = rect(103), help = rect(105), ok = rect(102);
    EXPECT_EQ(restart.left, 5);
    EXPECT_EQ(help.left, restart.right + 8);
    EXPECT_EQ(ok.left, help.right + 8);
    EXPECT_EQ(ok.top, help.top);
    Click(dialog, 102);
  });
}

TEST_F(ReportDialogs, DetailedExpandedOpensAt745By468CentredAndAStoredLeftPastTheAreaIsCentredToo) {
  // Work area (0, 0, 1000, 700), check row 20: defaults centre 745 x (468 + 20) at
  // ((1000 - 745) / 2, (700 - 468 - 20) / 2) = (127, 106). A stored Left of 900 ends at 1645,
  // past the area: centred again, this time without the check row: (700 - 468) / 2 = 116.
  const struct {
    const char* storedLeft;
    RECT expected;
  } cases[] = {{nullptr, {127, 106, 872, 594}}, {"900", {127, 116, 872, 604}}, {"abc", {127, 106, 872, 594}}};
  for (const auto& c : cases) {
    SetUp();
    UseDetailedDialog(1 << 4);
    if (c.storedLeft) Store("Left", c.storedLeft);
    Run([&](HWND dialog) {
      const RECT r = WindowRectOf(dialog);
      EXPECT_EQ(r.left, c.expected.left) << (c.storedLeft ? c.storedLeft : "none");
      EXPECT_EQ(r.top, c.expected.top);
      EXPECT_EQ(r.right, c.expected.right);
      EXPECT_EQ(r.bottom, c.expected.bottom);
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1000)));
      EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 104)), "<< &Details");
      Click(dialog, 102);
    });
    // Closed while expanded and normal: the geometry is written back, the check row left out.
    EXPECT_EQ(Stored("Width"), "745");
    EXPECT_EQ(Stored("Height"), "468");
    EXPECT_EQ(Stored("Left"), std::to_string(c.expected.left));
    EXPECT_EQ(Stored("WindowsState"), "1");
  }
}

TEST_F(ReportDialogs, DetailedMaximizedThenClosedWritesWindowsState3AndKeepsTheNormalGeometry) {
  UseDetailedDialog(1 << 4);
  Store("Width", "700");
  Store("Height", "400");
  Store("Left", "50");
  Store("Top", "60");
  Run([&](HWND dialog) {
    EXPECT_EQ(WindowRectOf(dialog).right, 750);
    PostMessage(dialog, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(ServeUntil([&] { return IsZoomed(dialog) != 0; }));
    Click(dialog, 102);
  });
  EXPECT_EQ(Stored("WindowsState"), "3");
  EXPECT_EQ(Stored("Width"), "700");
  EXPECT_EQ(Stored("Height"), "400");
  EXPECT_EQ(Stored("Left"), "50");
  EXPECT_EQ(Stored("Top"), "60");
}

TEST_F(ReportDialogs, DetailedCompactDetailsExpandsAndTheStartPageSkipsAbsentTabs) {
  // LogFlags bit 5 without bit 4: tabs General, Call Stack, Assembler, CPU; page 4 (Assembler)
  // is the third tab.
  UseDetailedDialog(0, 0x20);
  ReportOptions().StartPage = 4;
  Report().ReportAssemblerText = "0000000000401000  mov rax, rbx\r\n";
  Run([&](HWND dialog) {
    HWND tabs = GetDlgItem(dialog, 1000);
    EXPECT_FALSE(IsWindowVisible(tabs));  // compact
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 104)), "&Details >>");
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    HWND page = ShownPage(dialog);
    ASSERT_TRUE(page);
    EXPECT_EQ(GetWindowText(GetDlgItem(page, 102)), "Assembler Information");
    EXPECT_EQ(GetWindowText(GetDlgItem(page, 103)), "0000000000401000  mov rax, rbx\r\n");
    Click(dialog, 104);
    // The tabs show first, then the dialog takes its expanded size.
    EXPECT_TRUE(ServeUntil([&] {
      const RECT r = WindowRectOf(dialog);
      return IsWindowVisible(tabs) && r.right - r.left == 745;
    }));
    Click(dialog, 102);
  });
}

// A new size lays the dialog out again and has it repaint around the tab page only, which
// repaints itself: the page's rectangle (6, 80)-(cw - 10, ch - 52 - the check row's 20) is left
// out of what is invalidated. The dialog here runs in this thread, so nothing paints between.
TEST_F(ReportDialogs, DetailedLayoutRepaintsAroundThePageOnly) {
  UseDetailedDialog(1 << 4);
  HWND dialog =
      CreateDialogParam(HInstance, "ZZ_Dialog", nullptr, ExceptionDialogProc, reinterpret_cast<LPARAM>(&Report()));
  ASSERT_TRUE(dialog);
  RECT client;
  GetClientRect(dialog, &client);
  const int cw = client.right, ch = client.bottom;
  ValidateRect(dialog, nullptr);
  SendMessage(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(dialog, update, FALSE);
  const struct {
    int x, y;
    bool invalid;
  } points[] = {{2, 2, true},
                {5, ch / 2, true},
                {cw / 2, 79, true},
                {cw - 9, ch / 2, true},
                {cw / 2, ch - 51 - 20, true},
                {6, 80, false},
                {cw / 2, ch / 2, false},
                {cw - 11, ch - 53 - 20, false}};
  for (const auto& p : points) EXPECT_EQ(PtInRegion(update, p.x, p.y) != 0, p.invalid) << p.x << "," << p.y;
  DeleteObject(update);
  DestroyWindow(dialog);
}

TEST_F(ReportDialogs, DetailedModulesPageKeepsTheModifiedWidthUnderColMod6) {
  UseDetailedDialog(1 << 4, 0x10);
  ReportOptions().StartPage = 2;
  Run([&](HWND dialog) {
    HWND page = ShownPage(dialog);
    ASSERT_TRUE(page);
    HWND list = GetDlgItem(page, 103);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 5, 0), 80);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 6, 0), 712);
    SendMessage(list, LVM_SETCOLUMNWIDTH, 5, 123);
    Click(dialog, 102);
  });
  EXPECT_EQ(Stored("ColMod6"), "123");
  EXPECT_EQ(Stored("ColMod5"), "712");
  EXPECT_EQ(Stored("ColMod1"), "96");
}

TEST_F(ReportDialogs, DetailedAddressColumnsShowSixteenDigitsUnlessTheUserKeptAWidth) {
  // The list font is "Tahoma" 8 points, -11 pixels at 96 pixels per inch; without it, Liberation
  // Sans. Its widest hexadecimal digits are C and D, 1479 / 2048 of the em: 7.9, so 8 pixels;
  // the blank is 569 / 2048: 3 pixels, so five blanks (15 pixels) are the first 14 or more that
  // indent a nested group's rows. A column of addresses: the picture's 20 pixels, 16 x 8, 2
  // after: 150; the Call Stack's rows can be indented: 165.
  const struct {
    const char* name;
    int32_t page;
    uint8_t logFlags;
    const char *key, *stored;
    LRESULT width;
  } cases[] = {{"Call Stack", 1, 0, "Col0", nullptr, 165},
               {"Call Stack, kept width", 1, 0, "Col0", "120", 120},
               {"Modules' handles", 2, 0x10, "ColMod0", nullptr, 150}};
  for (const auto& c : cases) {
    SetUp();
    UseDetailedDialog(1 << 4, c.logFlags);
    ReportOptions().StartPage = c.page;
    if (c.stored) Store(c.key, c.stored);
    Run([&](HWND dialog) {
      HWND page = ShownPage(dialog);
      ASSERT_TRUE(page);
      EXPECT_EQ(SendMessage(GetDlgItem(page, 103), LVM_GETCOLUMNWIDTH, 0, 0), c.width) << c.name;
      Click(dialog, 102);
    });
    EXPECT_EQ(Stored(c.key), std::to_string(c.width)) << c.name;
  }
}

// Activating a call-stack row with a line sends its source position as one record to the
// development environment's mailslot: "ZuroriZod" and the number of the environment that started
// the program, 0 here (the test's parent shows no environment window). The row below: thread
// 100's group header is row 0, the item row 1. Its record: unit at 90, class at 180, procedure at
// 270, line 215 at 360, offset 3 at 364 and no module's compile date (0.0) at 368.
TEST_F(ReportDialogs, DetailedCallStackRowWithALineGoesToTheDevelopmentEnvironment) {
  setenv("TMPDIR", Folder.c_str(), 1);
  TMailslot slot("\\\\.\\mailslot\\ZuroriZod0");
  ASSERT_TRUE(slot.Valid());
  UseDetailedDialog(1 << 4, 0);
  ReportOptions().StartPage = 1;
  auto stack = std::make_unique<TZuroriZodStackList>();
  auto item = std::make_unique<TCallStackItem>();
  item->DetailLevel = 4, item->ThreadId = 100, item->LiveStack = 1, item->Address = 0x10;
  item->UnitName = "Body.cpp", item->ClassName = "TWave", item->ProcedureName = "Step";
  item->Line = 215, item->LineOffset = 3;
  stack->Add(std::move(item));
  Report().CurrentCallStack = std::move(stack);
  auto activate = [](HWND page, int row) {
    HWND list = GetDlgItem(page, 103);
    LVITEM state;
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    NMHDR hdr;
    hdr.hwndFrom = list, hdr.idFrom = 103, hdr.code = LVN_ITEMACTIVATE;
    SendMessage(page, WM_NOTIFY, 103, reinterpret_cast<LPARAM>(&hdr));
  };
  std::string message;
  Run([&](HWND dialog) {
    HWND page = ShownPage(dialog);
    ASSERT_TRUE(page);
    activate(page, 1);
    EXPECT_TRUE(slot.Read(message, 5000));
    // The group's header has no line: it opens or closes its group and sends nothing.
    activate(page, 0);
    EXPECT_EQ(SendMessage(GetDlgItem(page, 103), LVM_GETITEMCOUNT, 0, 0), 1);
    Click(dialog, 102);
  });
  Report().CurrentCallStack.reset();
  std::string expected(376, '\0');
  expected.replace(90, 8, "Body.cpp");
  expected.replace(180, 5, "TWave");
  expected.replace(270, 4, "Step");
  expected.replace(360, 8, std::string("\xD7\0\0\0\x03\0\0\0", 8));
  EXPECT_EQ(message, expected);
  std::string more;
  EXPECT_FALSE(slot.Read(more, 50));
  unsetenv("TMPDIR");
}

TEST_F(ReportDialogs, DetailedEscapeClearsTheChoicesAndTheNextReportsSendBox) {
  const struct {
    const char* name;
    bool escape;
    uint8_t send, cancelled, flagBit0;
  } cases[] = {{"OK keeps the ticked send box", false, 1, 0, 1}, {"Escape", true, 0, 1, 0}};
  for (const auto& c : cases) {
    SetUp();
    UseDetailedDialog(1 << 0);
    Run([&](HWND dialog) {
      EXPECT_EQ(IsDlgButtonChecked(dialog, 3000), BST_CHECKED) << c.name;
      if (c.escape)
        PostMessage(GetDlgItem(dialog, 102), WM_KEYDOWN, VK_ESCAPE, 0);
      else
        Click(dialog, 102);
    });
    const TReport& r = Report();
    EXPECT_EQ(r.DialogKindInUse, 0) << c.name;
    EXPECT_EQ(r.SendChosen, c.send) << c.name;
    EXPECT_EQ(r.ReportDialogCancelled, c.cancelled) << c.name;
    EXPECT_EQ(r.CopyToClipboardChosen, 0) << c.name;
    EXPECT_EQ(ReportOptions().DialogFlags & 1, c.flagBit0) << c.name;
  }
}

// ---- The whole report ----

// A report through the central handler with the reporter running, as a raise in the program
// makes one: the dialog kind decides which windows the user meets. A watcher closes each
// window as it shows and writes down its title.
class WholeReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
  static void ReportStub() {}
  std::vector<std::string> WindowsOfAReport() {
    std::vector<std::string> titles;
    std::atomic<bool> stop{false}, ended{false};
    std::thread watcher([&] {
      std::vector<HWND> closed;
      while (!stop) {
        for (const TTopWindow& w : ReportWindows())
          if (std::find(closed.begin(), closed.end(), w.Handle) == closed.end()) {
            closed.push_back(w.Handle);
            titles.push_back(w.Text);
            PostMessage(w.Handle, WM_CLOSE, 0, 0);
          }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ended = true;
    });
    EConvertError error("bad number");
    TExceptNotifyParams params;
    HandleReportedException(TCheckedObject(&error), reinterpret_cast<uintptr_t>(&ReportStub), true, 0,
                            ReporterModuleHandle(), 0, params);
    stop = true;
    // The watcher reads each window's title by a message to the window's thread, which may be this
    // one: this thread answers until the watcher has ended.
    while (!ended) {
      MSG msg;
      PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    watcher.join();
    return titles;
  }
};

TEST_F(WholeReport, KindOneIsOneMessageBoxAndNoReproduceDialogWhereKindThreeAsksForTheSteps) {
  // Both ask for the steps (LogFlags bit 1) and write the log, nothing is sent.
  struct TFolder {
    std::filesystem::path Path = std::filesystem::temp_directory_path() / ("whole-report-" + std::to_string(getpid()));
    TFolder() { std::filesystem::create_directories(Path); }
    ~TFolder() { std::filesystem::remove_all(Path); }
  } own;
  const std::filesystem::path& folder = own.Path;
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  const struct {
    uint8_t kind;
    std::vector<std::string> titles;
  } cases[] = {{1, {"Error occurred"}}, {3, {"Error occurred", "Request"}}};
  for (const auto& c : cases) {
    TZuroriZodModuleOptions& o = CurrentZuroriZodOptions();
    o.Set(&TZuroriZodModuleOptions::DialogKind, c.kind);
    o.Set(&TZuroriZodModuleOptions::LogFlags, uint8_t{2});
    o.Set(&TZuroriZodModuleOptions::WriteLogFile, uint8_t{1});
    o.Set(&TZuroriZodModuleOptions::LogFolder, folder.string());
    o.Set(&TZuroriZodModuleOptions::MailMethod, uint8_t{0});
    o.Set(&TZuroriZodModuleOptions::WebMethod, uint8_t{0});
    o.Set(&TZuroriZodModuleOptions::DialogCloseSeconds, 0);
    EXPECT_EQ(WindowsOfAReport(), c.titles) << int{c.kind};
  }
}

// A report given up while its dialog is open (its raising thread's wait failed) ends at the
// dialog's next event, here its Help button: the dialog's window goes with it, and no error of
// the dialogs ("[GUI]") is recorded, for none failed.
TEST_F(WholeReport, AReportGivenUpWhileItsDialogIsOpenEndsAtTheDialogsNextEventWithoutAnError) {
  const TRaisingWindow window("RaisingWhileDialogOpen");
  ASSERT_TRUE(window.Made());
  TZuroriZodModuleOptions& o = CurrentZuroriZodOptions();
  TZuroriZodModuleOptions saved{""};
  saved.Assign(&o);
  o.Set(&TZuroriZodModuleOptions::DialogKind, uint8_t{2});
  o.Set(&TZuroriZodModuleOptions::DialogFlags, static_cast<uint16_t>((1 << 3) | (1 << 9)));
  o.Set(&TZuroriZodModuleOptions::LogFlags, uint8_t{0});
  o.Set(&TZuroriZodModuleOptions::WriteLogFile, uint8_t{0});
  o.Set(&TZuroriZodModuleOptions::MailMethod, uint8_t{0});
  o.Set(&TZuroriZodModuleOptions::WebMethod, uint8_t{0});
  o.Set(&TZuroriZodModuleOptions::DialogCloseSeconds, 0);
  ClearLastReporterError();
  std::atomic<HWND> dialog{nullptr};
  std::thread user([&] {
    // A report on a busy machine takes a while to collect: nothing else would end it.
    const auto end = Clock::now() + std::chrono::seconds(120);
    HWND found = nullptr;
    while (!found && Clock::now() < end) {
      for (const TTopWindow& w : ReportWindows())
        if (w.ClassName == "#32770") found = w.Handle;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    dialog = found;
    if (!found) return;
    // The main thread gives the report up, then the user asks for help: a click answered before
    // would leave the dialog open. A raise that the waiting thread's input pump takes ends only
    // the pumping, for good, so that the next raise fails the wait itself.
    for (int raise = 0; raise < 2 && !GivenUpReportRuns(); ++raise) {
      window.MakeItRaise();
      const auto givenUpBy = Clock::now() + std::chrono::seconds(15);
      while (!GivenUpReportRuns() && Clock::now() < givenUpBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PostMessage(found, WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(found, 1002)));
  });
  EConvertError error("bad number");
  TExceptNotifyParams params;
  EXPECT_EQ(HandleReportedException(TCheckedObject(&error), reinterpret_cast<uintptr_t>(&ReportStub), true, 0,
                                    ReporterModuleHandle(), 0, params),
            1)
      << "given up";
  EXPECT_TRUE(ServeUntil([] { return !GivenUpReportRuns(); }));
  user.join();
  ASSERT_NE(dialog.load(), nullptr);
  EXPECT_FALSE(IsWindow(dialog.load()));
  EXPECT_EQ(LastReporterErrorMessage(), "");
  o.Assign(&saved);
}

#else

TEST_F(ReportDialogs, AMissingTemplateIsRecordedAndNoProgressWindowFollows) {
  std::atomic<bool> done{false};
  std::thread dialogThread([&] {
    ShowExceptionDialog(Report(), false);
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
  StartSendProgress(Report(), true);
  EXPECT_EQ(ReporterDialogs().SendDialogWindow.load(), nullptr);
}

TEST_F(ReportDialogs, TheWaitForTheProgressWindowIsBounded) {
  // No template, so no window ever takes the focus: the wait gives up after 2 s.
  ReportOptions().SendFlags = 1;
  const auto start = Clock::now();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    StartSendProgress(Report(), false);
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
      {"", 356, 1},                         // an empty text counts as one blank line
      {"a\r\nb\r\n", 356, 3},               // each line, the last empty one too
      {"wave wave wave", 3 * word + 6, 1},  // fits: the room is the width less 6
      {"wave wave wave", 2 * word + 6, 2},  // the third word starts a second line
      {"wave wave", 6, 2},                  // no room at all: a line per piece, no division by 0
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
      {"a\r\n  3.4 Other : v\r\n", "a\r\n  3.4 Other : v\r\n"},    // no item 3.3
      {"a\r\n  3.3 User Email : v", "a\r\n  3.3 User Email : v"},  // no line end after it
      {"  3.3 User Email : v\r\n", "  3.3 User Email : v\r\n"},    // not after a line end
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

namespace {

// The runs of a builder's document as the rich-edit control reads them.
struct TRun {
  std::string Text;
  COLORREF Colour;
  bool Bold;
};
std::vector<TRun> Runs(const std::string& rtf) {
  std::vector<TRun> runs;
  for (const TRtfRun& r : ReadRtf(rtf).Runs) runs.push_back({r.Text, r.Automatic ? RGB(0, 0, 0) : r.Color, r.Bold});
  return runs;
}
void ExpectRuns(const std::string& rtf, const std::vector<TRun>& expected) {
  const std::vector<TRun> got = Runs(rtf);
  ASSERT_EQ(got.size(), expected.size()) << rtf;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Text, expected[i].Text);
    EXPECT_EQ(got[i].Colour, expected[i].Colour) << got[i].Text;
    EXPECT_EQ(got[i].Bold, expected[i].Bold) << got[i].Text;
  }
}

constexpr COLORREF kTeal = RGB(0, 100, 100), kBlack = RGB(0, 0, 0), kDark = RGB(40, 40, 40), kBlue = RGB(0, 0, 160),
                   kRed = RGB(160, 0, 0), kGrey = RGB(80, 80, 80), kGreen = RGB(0, 100, 0);

}  // namespace

TEST(ReportRtf, GeneralPageColoursTitlesUnderlinesNumbersLabelsAndValuesAndKeepsBracesAndBackslashes) {
  TRtfLook look;
  look.FontSize = 10;
  const std::string rtf =
      GeneralTabRtf("Application:\r\n------------\r\n  1.1 Start Date : {x}\\y\r\nException:\r\n", look);
  EXPECT_NE(rtf.find("\\f0\\fs20\r\n"), std::string::npos);  // DialogFontSize 10 gives \fs20
  ExpectRuns(rtf, {{"Application:\n", kTeal, true},
                   {"------------\n", kDark, false},
                   {"  1.1", kRed, false},
                   {" Start Date :", kBlack, false},
                   {" {x}\\y\n", kBlue, false},
                   {"Exception:\n", kDark, true}});
  for (const TRtfRun& run : ReadRtf(rtf).Runs) EXPECT_EQ(run.HalfPoints, 20);
  EXPECT_EQ(ReadRtf(rtf).FaceName, "Courier New");
}

TEST(ReportRtf, AssemblerPageColoursAddressInstructionOperandsAndComments) {
  const std::string rtf = AssemblerTabRtf(
      "; Wave.Draw (Line=12)\r\n0000000000401000  mov rax, rbx  ; 'abc'\r\n0000000000401003  ret\r\n", TRtfLook{});
  ExpectRuns(rtf, {{"; Wave.Draw (Line=12)\n", kGrey, false},
                   {"0000000000401000 ", kRed, false},
                   {" mov", kBlue, true},
                   {" rax, rbx  ", kGreen, false},
                   {"; 'abc'\n", kGrey, false},
                   {"0000000000401003 ", kRed, false},
                   {" ret\n", kBlue, true}});
}

TEST(ReportRtf, CpuPageColoursRegistersAndDumpRowsAndSetsTheTitlesTabStop) {
  std::string text = "CPU Information:\r\n" + std::string(45, '-') + "\r\n";
  const char* names[][2] = {{"RAX", "RDI"}, {"RBX", "RSI"}, {"RCX", "RSP"}, {"RDX", "RIP"},
                            {"RBP", " R8"}, {" R9", "R10"}, {"R11", "R12"}, {"R13", "R14"}};
  for (auto& n : names) text += std::string(n[0]) + ": 0000000000000001   " + n[1] + ": 0000000000000002\r\n";
  text += "R15: 0000000000000003\r\n\r\n";
  text += std::string("Stack:") + std::string(31, ' ') + "Memory Dump:\r\n" + std::string(34, '-') + "   " +
          std::string(83, '-') + "\r\n";
  text += "00007FFC00001000: 0000000000000042   0000000000401000: ";
  for (int i = 0; i < 16; ++i) text += "48 ";
  text += " HHHHHHHHHHHHHHHH\r\n";
  TRtfLook look;
  look.TitleColumnWidth = 300;
  const TRtfDocument doc = ReadRtf(CpuTabRtf(text, look));
  EXPECT_EQ(doc.TabStops, std::vector<int32_t>{4500});  // 300 pixels as twips at 15 a pixel
  auto colourOf = [&](const std::string& piece) {
    for (const TRtfRun& r : doc.Runs)
      if (r.Text.find(piece) != std::string::npos) return r.Automatic ? kBlack : r.Color;
    return RGB(1, 2, 3);
  };
  EXPECT_EQ(colourOf("0000000000000001"), kBlue);
  EXPECT_EQ(colourOf("0000000000000002"), kBlue);
  EXPECT_EQ(colourOf("0000000000000003"), kBlue);
  EXPECT_EQ(colourOf("RDI: "), kBlack);
  EXPECT_EQ(colourOf("0000000000000042"), kBlue);
  EXPECT_EQ(colourOf("0000000000401000: "), kBlack);
  EXPECT_EQ(colourOf("48 48"), kBlue);
  EXPECT_EQ(colourOf("HHHH"), kRed);
  EXPECT_EQ(colourOf("Memory Dump:"), kDark);
  std::string all;
  for (const TRtfRun& r : doc.Runs) all += r.Text;
  EXPECT_NE(all.find("Stack:\tMemory Dump:"), std::string::npos);
  EXPECT_NE(all.find(std::string(34, '-') + "\t" + std::string(83, '-')), std::string::npos);
  EXPECT_NE(all.find("0000000000000042\t0000000000401000"), std::string::npos);
  // A short text is no CPU section: it stays uncoloured.
  for (const TRtfRun& r : ReadRtf(CpuTabRtf("CPU Information:\r\n-----\r\nRAX: 1\r\n", look)).Runs)
    EXPECT_TRUE(r.Automatic) << r.Text;
}

TEST(ReportCaption, AnOwnLookCaptionOf20PixelsHasFourBandsStartingOnceDarkened) {
  // 130 x 0.96 = 124.8, 155 x 0.96 = 148.8, 194 x 0.96 = 186.24, then 4 % darker each band.
  EXPECT_EQ(CaptionBandColours(20, true),
            (std::vector<COLORREF>{RGB(125, 149, 186), RGB(120, 143, 179), RGB(115, 137, 172), RGB(110, 132, 165)}));
  EXPECT_EQ(CaptionBandColours(14, false), (std::vector<COLORREF>{RGB(145, 145, 145), RGB(139, 139, 139)}));
  EXPECT_TRUE(CaptionBandColours(4, true).empty());
}

// The own look paints the caption of the window itself (the dialogs have no frame of the window
// system's, so all of the window is theirs). A 300 x 100 window: frame offsets 3, the
// small caption's 15 rows give the caption (4, 4)-(296, 18), 14 rows high, so two bands, the
// outer on rows 4..17 and the inner on rows 6..15; the upper frame line (3, 3)-(297, 18) then
// covers rows 3 and 17 in the line colour.
TEST_F(ReportDialogs, TheOwnLookCaptionShowsItsBandsAndFrameLinesOnTheWindow) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "OwnLookCaptionTest";
  RegisterClass(wc);
  HWND window = CreateWindowEx(0, "OwnLookCaptionTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  PrepareDialogFrame(window, 0, true);
  const struct {
    bool active;
    int y;
    COLORREF colour;
  } cases[] = {
      {true, 3, RGB(64, 64, 64)},    {true, 4, RGB(125, 149, 186)},  {true, 5, RGB(125, 149, 186)},
      {true, 6, RGB(120, 143, 179)}, {true, 15, RGB(120, 143, 179)}, {true, 16, RGB(125, 149, 186)},
      {true, 17, RGB(64, 64, 64)},   {false, 4, RGB(145, 145, 145)}, {false, 10, RGB(139, 139, 139)},
      {false, 17, RGB(48, 48, 48)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PaintDialogCaption(WM_NCACTIVATE, c.active ? TRUE : FALSE, "", window));
    HDC dc = GetWindowDC(window);
    EXPECT_EQ(GetPixel(dc, 150, c.y), c.colour) << c.active << " row " << c.y;
    ReleaseDC(window, dc);
  }
  PrepareDialogFrame(window, 0, false);
  DestroyWindow(window);
}

// ---- The list pages' rows ----

class ListRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceWindowSystem();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ListRowsTest";
    RegisterClass(wc);
    Window = CreateWindowEx(0, "ListRowsTest", "rows", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    List = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0, 400, 300,
                          Window, reinterpret_cast<HMENU>(103), nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
      LVCOLUMN column;
      column.mask = LVCF_WIDTH | LVCF_SUBITEM;
      column.cx = 150;
      column.iSubItem = i;
      SendMessage(List, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    Rows = std::make_unique<TListViewItems>(List);
    // Group 1 (the exception's live stack, Param 1) of two rows, an empty row, group 2 (Param 0)
    // of one row.
    Rows->AddRow({"", ""}, "Main thread", true, 1, -1);
    Rows->AddRow({"0000000000401000", "wave"}, "", false, 0, 3);
    Rows->AddRow({"0000000000401010", "wave"}, "", false, 0, 3);
    Rows->AddRow({"", ""}, "", false, 0, -1);
    Rows->AddRow({"", ""}, "Other thread", true, 0, -1);
    Rows->AddRow({"0000000000402000", "wave"}, "", false, 0, 3);
  }
  void TearDown() override {
    Rows.reset();
    DestroyWindow(Window);
  }
  int Items() const { return static_cast<int>(SendMessage(List, LVM_GETITEMCOUNT, 0, 0)); }
  RECT ItemRect(int i) const {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessage(List, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  HWND Window = nullptr, List = nullptr;
  std::unique_ptr<TListViewItems> Rows;
};

TEST_F(ListRows, TheSignTogglesItsGroupOnlyInsideItsSquare) {
  ASSERT_EQ(Items(), 6);
  EXPECT_TRUE(Rows->RowAt(3).Empty);
  EXPECT_EQ(Rows->RowAt(4).PrevRow, nullptr);  // after an empty row a group starts afresh
  const RECT first = ItemRect(0);
  // 5 pixels right of the square (x 17): nothing; inside (x 7, y 7): the group closes.
  Rows->ToggleRow(0, {first.left + 17, first.top + 7}, true);
  EXPECT_EQ(Items(), 6);
  Rows->ToggleRow(0, {first.left + 7, first.top + 7}, true);
  EXPECT_EQ(Items(), 4);
  EXPECT_FALSE(Rows->RowAt(0).Expanded);
  Rows->ToggleRow(0, {first.left + 12, first.top + 2}, true);
  EXPECT_EQ(Items(), 6);
  // Not a parent: nothing; without signOnly any point of a parent toggles.
  Rows->ToggleRow(1, {first.left + 7, first.top + 7}, false);
  EXPECT_EQ(Items(), 6);
  Rows->ToggleRow(4, {300, 5}, false);
  EXPECT_EQ(Items(), 5);

  const int step = Rows->Step();
  EXPECT_GE(step, 14);
  const struct {
    bool first;
    POINT p;
    bool hits;
  } cases[] = {{true, {2, 2}, true},   {true, {12, 12}, true},       {true, {1, 5}, false},
               {true, {13, 5}, false}, {true, {5, 13}, false},       {true, {17, 7}, false},
               {false, {2, 2}, false}, {false, {step + 2, 2}, true}, {false, {step + 12, 12}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(HitsExpandSign(c.first, step, c.p), c.hits) << c.first << " " << c.p.x << "," << c.p.y;
}

TEST_F(ListRows, ParentRowsAreColouredByTheirParamAndParam0IsOneStepRight) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 18);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A parent row of height 18: its bottom line in (123, 164, 224) from left + 2 (Param 0: one
  // Step further right), its header text in the Param's colour.
  auto draw = [&](int32_t param) {
    Rows->RowAt(0).Param = param;
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_LISTVIEW;
    d.itemID = 0;
    d.hDC = dc;
    d.rcItem = {0, 0, 300, 18};
    RECT all{0, 0, 300, 18};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Rows->DrawItem(d);
  };
  auto count = [&](bool (*match)(int, int, int)) {
    int n = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 300; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        n += match(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    return n;
  };
  const int step = Rows->Step();
  draw(1);
  EXPECT_GT(count([](int r, int g, int b) { return r < 40 && g < 40 && b > 90 && b < 170; }), 10);  // (0, 0, 128)
  EXPECT_EQ(GetPixel(dc, 2, 17), RGB(123, 164, 224));
  draw(3);
  EXPECT_GT(count([](int r, int g, int b) { return r > 90 && r < 170 && g < 40 && b < 40; }), 10);  // (128, 0, 0)
  draw(0);
  EXPECT_GT(count([](int r, int g, int b) { return r == g && g == b && r > 60 && r < 140; }), 10);  // (96, 96, 96)
  EXPECT_EQ(GetPixel(dc, step + 2, 17), RGB(123, 164, 224));
  EXPECT_EQ(GetPixel(dc, step + 1, 17), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST(ReportPages, LineCellsGiveLineAndOffset) {
  const struct {
    const char* cell;
    const char* line;
    const char* offset;
  } cases[] = {
      {"123[4]", "123", "4"}, {"123", "123", "-1"}, {"12[3", "12", "-1"}, {" 7[15] ", "7", "15"}, {"", "", "-1"}};
  for (const auto& c : cases) {
    std::string line, offset;
    LineCellPosition(c.cell, line, offset);
    EXPECT_EQ(line, c.line) << c.cell;
    EXPECT_EQ(offset, c.offset) << c.cell;
  }
}

// A record's names have 89 characters of room and a NUL; an empty offset is -1; no line, no
// record. Offsets as the record lays them out: line at 360, offset at 364, date at 368.
TEST(ReportPages, SourceRecordsCutLongNamesAndEndEachNameWithANul) {
  const std::string longName(120, 'u');
  const TIdeSourceRecord record = IdeSourceRecord(" 42 ", longName, "TWave", 40000.5, "", "Step");
  const std::string bytes(record.begin(), record.end());
  EXPECT_EQ(bytes.substr(0, 90), std::string(90, '\0'));
  EXPECT_EQ(bytes.substr(90, 90), std::string(89, 'u') + '\0');
  EXPECT_EQ(bytes.substr(180, 6), std::string("TWave\0", 6));
  EXPECT_EQ(bytes.substr(270, 5), std::string("Step\0", 5));
  int32_t line = 0, offset = 0;
  double date = 0;
  std::memcpy(&line, record.data() + 360, 4);
  std::memcpy(&offset, record.data() + 364, 4);
  std::memcpy(&date, record.data() + 368, 8);
  EXPECT_EQ(line, 42);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(date, 40000.5);
}

TEST_F(ReportDialogs, OnlyAProcessWithTheEnvironmentsMainWindowIsTheEnvironment) {
  setenv("TMPDIR", Folder.c_str(), 1);
  EXPECT_FALSE(ProcessHasIdeWindow(0));
  EXPECT_FALSE(ProcessHasIdeWindow(GetCurrentProcessId()));
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kIdeMainWindowClass;
  RegisterClass(wc);
  HWND ide =
      CreateWindowEx(0, kIdeMainWindowClass, "studio", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(ide);
  EXPECT_TRUE(ProcessHasIdeWindow(GetCurrentProcessId()));
  EXPECT_FALSE(ProcessHasIdeWindow(GetCurrentProcessId() + 1));
  DestroyWindow(ide);
  // No line: nothing goes out.
  TMailslot slot("ZuroriZod0");
  ASSERT_TRUE(slot.Valid());
  SendSourcePositionToIde(" ", "Body.cpp", "", 0, "", "Step");
  std::string message;
  EXPECT_FALSE(slot.Read(message, 50));
  unsetenv("TMPDIR");
}

// A page's background may be given as a system colour, as the class library writes them: the
// top bit and the colour's index.
TEST_F(ReportDialogs, RichTextBackgroundsTakeSystemColours) {
  HWND edit = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit);
  const struct {
    COLORREF given, shown;
  } cases[] = {{RGB(1, 2, 3), RGB(1, 2, 3)},
               {0x80000000u | COLOR_BTNFACE, GetSysColor(COLOR_BTNFACE)},
               {0x80000000u | COLOR_WINDOW, GetSysColor(COLOR_WINDOW)}};
  for (const auto& c : cases) {
    RichEditSetBackground(edit, c.given);
    // Setting another colour answers the one before.
    EXPECT_EQ(static_cast<COLORREF>(SendMessage(edit, EM_SETBKGNDCOLOR, 0, RGB(9, 9, 9))), c.shown) << c.given;
  }
  DestroyWindow(edit);
}

// The work area comes from the window manager's library by name: the monitor it names for the
// window, here one whose work area is (40, 30)-(840, 630); without the library, the system's one
// work area.
HMONITOR OneMonitorOf(HWND, DWORD) { return reinterpret_cast<HMONITOR>(7); }
BOOL OneMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (monitor != reinterpret_cast<HMONITOR>(7) || info->cbSize != sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = {0, 0, 900, 700};
  info->rcWork = {40, 30, 840, 630};
  return TRUE;
}

TEST_F(ReportDialogs, TheWorkAreaIsTheMonitorsTheWindowManagersLibraryNames) {
  // The window system's own libraries are registered with its first window: before ours.
  DestroyWindow(CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  auto entries = [](void* of, void* info) {
    RegisterSystemLibrary("user32.dll", {{"MonitorFromWindow", of}, {"GetMonitorInfoA", info}});
  };
  entries(reinterpret_cast<void*>(&OneMonitorOf), reinterpret_cast<void*>(&OneMonitorInfo));
  const RECT named = WorkAreaOfWindow(GetDesktopWindow());
  SetLibraryMissing("user32.dll", true);
  const RECT without = WorkAreaOfWindow(GetDesktopWindow());
  SetLibraryMissing("user32.dll", false);
  entries(reinterpret_cast<void*>(&MonitorFromWindow), reinterpret_cast<void*>(&GetMonitorInfo));
  EXPECT_EQ(named.left, 40);
  EXPECT_EQ(named.top, 30);
  EXPECT_EQ(named.right, 840);
  EXPECT_EQ(named.bottom, 630);
  RECT system{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &system, 0);
  EXPECT_EQ(without.left, system.left);
  EXPECT_EQ(without.top, system.top);
  EXPECT_EQ(without.right, system.right);
  EXPECT_EQ(without.bottom, system.bottom);
}
