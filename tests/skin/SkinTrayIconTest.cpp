// The notification-area icon: clicks told apart by the double-click time, the tip, the icon
// cycle, minimizing to the tray, and the platform's notify-icon layer beneath it. Timers run on
// the test clock; the notification messages are sent to the icon's window as the shell sends them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/shell/ShellNotify.h"
#include "skin/skTrayIcon.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class TLoggedTrayIcon : public TskTrayIcon {
 public:
  using TskTrayIcon::TskTrayIcon;
  std::vector<std::string>* Log = nullptr;

 protected:
  void DoMinimizeToTray() override { Log->push_back("to tray"); }
};

class SkinTrayIconTest : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    Tray = new TLoggedTrayIcon(Form);
    Tray->Log = &Log;
    Tray->OnClick = [this](TObject*) { Log.push_back("click"); };
    Tray->OnDblClick = [this](TObject*) { Log.push_back("double"); };
    Tray->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
      Log.push_back(b == mbLeft ? "down" : b == mbRight ? "right down" : "middle down");
    };
    Tray->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) {
      Log.push_back(b == mbLeft ? "up" : b == mbRight ? "right up" : "middle up");
    };
  }
  void Notify(LPARAM mouse) { SendMessage(Tray->WindowHandle(), SKM_TRAYCALLBACK, 1, mouse); }
  TLoggedTrayIcon* Tray = nullptr;
  std::vector<std::string> Log;
};

}  // namespace

// A single click fires OnClick one double-click time after the press (or at the release when the
// button was held longer); a double click fires OnDblClick only. Disabled, nothing is heard.
TEST_F(SkinTrayIconTest, ClicksAreToldApartByTheDoubleClickTime) {
  const uint32_t t = GetDoubleClickTime();
  struct Step {
    LPARAM Mouse;  // 0: let time pass
    uint32_t Wait;
  };
  struct Case {
    const char* Name;
    bool Enabled;
    std::vector<Step> Steps;
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases = {
      {"single click", true, {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {0, t - 10}}, {"down", "up"}},
      {"single click, time run out",
       true,
       {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {0, t + 10}},
       {"down", "up", "click"}},
      {"held past the time", true, {{WM_LBUTTONDOWN, 0}, {0, t + 10}, {WM_LBUTTONUP, 0}}, {"down", "click", "up"}},
      {"double click",
       true,
       {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, 0}, {WM_LBUTTONUP, 0}, {0, t + 10}},
       {"down", "up", "double", "up"}},
      {"right and middle",
       true,
       {{WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}, {WM_MBUTTONDOWN, 0}},
       {"right down", "right up", "middle down"}},
      {"disabled", false, {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {0, t + 10}}, {}},
  };
  for (const Case& c : cases) {
    TTestClock clock;
    Log.clear();
    Tray->Enabled = c.Enabled;
    for (const Step& s : c.Steps) {
      if (s.Mouse)
        Notify(s.Mouse);
      else
        clock.Run(s.Wait);
    }
    EXPECT_EQ(Log, c.Expected) << c.Name;
    clock.Run(t + 10);  // whatever is pending runs out before the next case
  }
}

// The tip holds the first 127 characters of the hint, and nothing while ShowHint is off.
TEST_F(SkinTrayIconTest, TheTipIsCutTo127Characters) {
  struct Case {
    size_t Length;
    bool ShowHint;
    size_t Expected;
  };
  for (const Case c :
       {Case{0, true, 0}, Case{20, true, 20}, Case{127, true, 127}, Case{300, true, 127}, Case{20, false, 0}}) {
    Tray->SetShowHint(c.ShowHint);
    Tray->SetHint(std::string(c.Length, 'w'));
    EXPECT_EQ(std::string(Tray->NotifyData().szTip).size(), c.Expected) << c.Length;
  }
  EXPECT_EQ(Tray->NotifyData().uCallbackMessage, SKM_TRAYCALLBACK);
  EXPECT_EQ(Tray->NotifyData().uID, 1u);
  EXPECT_EQ(Tray->NotifyData().uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_NE(Tray->NotifyData().hIcon, nullptr) << "the application's icon by default";
  EXPECT_EQ(Tray->TaskbarCreatedMessage(), RegisterWindowMessage("TaskbarCreated"));
}

// Three icons cycle 0, 1, 2, 0 ... and OnCycle hears the index each tick moves to: 1, 2, 0, 1.
TEST_F(SkinTrayIconTest, CyclingShowsTheIconsInTurn) {
  auto* list = new TCustomImageList(Form);
  list->SetWidth(16);
  list->SetHeight(16);
  for (TColor c : {clRed, clLime, clBlue}) {
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect({0, 0, 16, 16});
    list->Add(&b);
  }
  std::vector<std::pair<int32_t, int32_t>> seen;
  Tray->OnCycle = [&](TObject*, int32_t next) { seen.emplace_back(Tray->IconIndex(), next); };
  Tray->SetIconList(list);
  Tray->SetIconIndex(7);
  EXPECT_EQ(Tray->IconIndex(), 2) << "clamped to the last";
  TTestClock clock;
  Tray->SetAnimateTimerInterval(100);
  Tray->SetCycleIcons(true);
  clock.Run(405);
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}, {2, 0}, {0, 1}}));
  Tray->SetCycleIcons(false);
  // The shown icon is the list's picture at the index.
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  ASSERT_TRUE(IconPixels(Tray->NotifyData().hIcon, argb, w, h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(argb[0], 0xFF000000u | Rgb(ColorToRGB(clRed))) << "the fourth tick shows icon 0";
}

// Minimizing the application reaches the tray icon through the application's window.
TEST_F(SkinTrayIconTest, MinimizingTheApplicationHidesItToTheTray) {
  SendMessage(Application->Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"to tray"}));
  Tray->MinimizeToTray = false;
  SendMessage(Application->Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(Log.size(), 1u);
  delete Tray;
  Tray = nullptr;
  // The application's window keeps working once the icon is gone.
  EXPECT_EQ(SendMessage(Application->Handle(), WM_SIZE, SIZE_MINIMIZED, 0), 0);
}

// Without a notification area (the headless backend has none) every call answers FALSE; the
// backend's activations stand for these mouse messages.
TEST(ShellNotifyTest, NoNotificationAreaAnswersFalseAndActivationsMapToMouseMessages) {
  HWND window = AllocateHWnd([](TMessage&) {});
  NOTIFYICONDATA data;
  data.hWnd = window;
  data.uID = 3;
  data.uFlags = NIF_TIP;
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &data), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_DELETE, &data), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, nullptr), FALSE);
  DeallocateHWnd(window);
  struct Case {
    int Reason;
    std::vector<LPARAM> Messages;
  };
  for (const Case& c : {Case{1, {WM_LBUTTONDOWN, WM_LBUTTONUP}}, Case{2, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
                        Case{3, {WM_RBUTTONDOWN, WM_RBUTTONUP}}, Case{4, {WM_MBUTTONDOWN, WM_MBUTTONUP}}, Case{9, {}}})
    EXPECT_EQ(TrayActivationMessages(c.Reason), c.Messages) << c.Reason;
}

// A hidden window made for a method hands it every message and answers its result.
TEST(AllocateHWndTest, MessagesReachTheMethod) {
  std::vector<UINT> seen;
  HWND window = AllocateHWnd([&seen](TMessage& m) {
    seen.push_back(m.Msg);
    m.Result = 42;
  });
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessage(window, WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_USER + 5));
  DeallocateHWnd(window);
  EXPECT_FALSE(IsWindow(window));
}
