// Dialogs from templates: placement in dialog units, the keyboard interface, the modal loop, and
// a dialog of another thread served by the waiting main thread, and a loop that a raise ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/qt/QtWindows.h"
#include "platform/runtime/Resources.h"
#include "platform/user/Dialogs.h"
#include "platform/user/UserInput.h"
#include "tools/dlgc/DialogText.h"

namespace {

// An edit box, a static, a button, a hidden button, and OK (the template's default push button)
// and Cancel, in tab order.
const char* const kKeysDialog = R"(dialog KEYS 0 0 200 100
style WS_POPUP WS_VISIBLE WS_CAPTION DS_MODALFRAME
font 8 400 "MS SANS SERIF"
caption "Keys"
control 10 EDIT "" 10 10 100 12 WS_TABSTOP WS_BORDER
control 11 STATIC "label" 10 30 100 8
control 12 BUTTON "Other" 7 50 50 14 WS_TABSTOP
control 13 BUTTON "Hidden" 10 70 50 14 WS_TABSTOP -WS_VISIBLE
control 1 BUTTON "OK" 80 80 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
control 2 BUTTON "Cancel" 140 80 50 14 WS_TABSTOP
)";

TDialogTemplate Compile(const char* text) { return CompileDialogText(text).Dialog; }

// Delivers a key press and lets the dialog's keyboard interface handle each message as it
// comes (the key state follows the delivery, so Shift is let go only after the key).
void Key(HWND dialog, int vk, bool shift = false) {
  auto handle = [dialog] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
  };
  if (shift) DeliverKeyInput(VK_SHIFT, true);
  DeliverKeyInput(vk, true);
  handle();
  DeliverKeyInput(vk, false);
  if (shift) DeliverKeyInput(VK_SHIFT, false);
  handle();
}

// The tests' dialog procedure: records the last button pressed and ends on OK and Cancel with the
// id plus 100, unless DWLP_USER asks it to stay; answers WM_USER + 7 with twice its wParam through DWLP_MSGRESULT.
std::atomic<int> gLastCommand{0};
std::atomic<LPARAM> gInitParam{0};
std::atomic<DWORD> gDialogThread{0};
std::atomic<HWND> gDialog{nullptr};
INT_PTR TestProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      gInitParam = lParam;
      gDialog = dialog;
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      gLastCommand = LOWORD(wParam);
      gDialogThread = GetCurrentThreadId();
      if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && !GetWindowLongPtr(dialog, DWLP_USER))
        EndDialog(dialog, LOWORD(wParam) + 100);
      return TRUE;
    case WM_USER + 7:
      gDialogThread = GetCurrentThreadId();
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, static_cast<LONG_PTR>(wParam) * 2);
      return TRUE;
    default:
      return FALSE;
  }
}

RECT ControlRect(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window system starts in the main thread, as the program's does.
    ServiceWindowSystem();
    gLastCommand = 0;
    gDialog = nullptr;
  }
};

TEST_F(Dialogs, ControlsSitWhereTheirDialogUnitsSay) {
  // "MS SANS SERIF" 8 points at 96 pixels per inch is -11 pixels high; its 52 Latin letters
  // measure 322 pixels and its cell is 12 high, so the base units are bx = (322 / 26 + 1) / 2 = 6
  // and by = 12. A control at (x, y, cx, cy) units lies at (x * 6 / 4, y * 12 / 8) with size
  // (cx * 6 / 4, cy * 12 / 8), rounded half away from zero: 7 units across are 10.5 -> 11 pixels.
  HWND dialog = CreateDialogIndirectParam(nullptr, Compile(kKeysDialog), nullptr, TestProc, 0);
  ASSERT_TRUE(dialog);
  RECT units{4, 8, 200, 100};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.left, 6);
  EXPECT_EQ(units.top, 12);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 300);   // 200 * 6 / 4
  EXPECT_EQ(client.bottom, 150);  // 100 * 12 / 8
  struct Case {
    int id;
    RECT expected;
  } const cases[] = {
      {10, {15, 15, 165, 33}},    // (10, 10, 100, 12)
      {11, {15, 45, 165, 57}},    // (10, 30, 100, 8)
      {12, {11, 75, 86, 96}},     // (7, 50, 50, 14): 10.5 -> 11, width 75
      {1, {120, 120, 195, 141}},  // (80, 80, 50, 14)
      {2, {210, 120, 285, 141}},  // (140, 80, 50, 14)
  };
  for (const Case& c : cases) {
    const RECT r = ControlRect(dialog, c.id);
    EXPECT_EQ(r.left, c.expected.left) << c.id;
    EXPECT_EQ(r.top, c.expected.top) << c.id;
    EXPECT_EQ(r.right, c.expected.right) << c.id;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.id;
  }
  EXPECT_EQ(GetWindowText(dialog), "Keys");
  EXPECT_EQ(GetClassName(dialog), WC_DIALOG);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, TabWalksTheTabStopsEnterPressesTheDefaultEscapeCancels) {
  HWND dialog = CreateDialogIndirectParam(nullptr, Compile(kKeysDialog), nullptr, TestProc, 42);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(gInitParam.load(), 42);
  SetWindowLongPtr(dialog, DWLP_USER, 1);
  SetActiveWindow(dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));  // WM_INITDIALOG answered TRUE: the first tab stop
  // Tab skips the static (no tab stop) and the hidden button, and wraps around.
  const int forward[] = {12, 1, 2, 10, 12};
  for (int id : forward) {
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, id)) << id;
  }
  Key(dialog, VK_TAB, true);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
  // Enter in the edit box presses the default button; on a focused push button, that button.
  Key(dialog, VK_RETURN);
  EXPECT_EQ(gLastCommand.load(), IDOK);
  Key(dialog, VK_TAB);
  ASSERT_EQ(GetFocus(), GetDlgItem(dialog, 12));
  Key(dialog, VK_RETURN);
  EXPECT_EQ(gLastCommand.load(), 12);
  // The focused push button wears the default frame meanwhile, OK does not.
  EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, 12), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, 1), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  Key(dialog, VK_ESCAPE);
  EXPECT_EQ(gLastCommand.load(), IDCANCEL);
  // DM_SETDEFID moves the default; the answer of a message comes through DWLP_MSGRESULT.
  SendMessage(dialog, DM_SETDEFID, 2, 0);
  SetFocus(GetDlgItem(dialog, 10));
  Key(dialog, VK_RETURN);
  EXPECT_EQ(gLastCommand.load(), IDCANCEL);
  EXPECT_EQ(SendMessage(dialog, WM_USER + 7, 21, 0), 42);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ModalDialogRunsUntilEndDialogAndFindsItsTemplateWithoutRegardToCase) {
  // A posted Escape reaches the modal loop, which ends with the procedure's result.
  std::thread presser([] {
    while (!gDialog.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PostMessage(gDialog.load(), WM_COMMAND, IDOK, 0);
  });
  // The program's reproduce-steps template, embedded as "ZZ_REQUEST", found as "zz_Request".
  EXPECT_EQ(DialogBoxParam(nullptr, "zz_Request", nullptr, TestProc, 0), IDOK + 100);
  presser.join();
  EXPECT_EQ(DialogBoxParam(nullptr, "ZZ_NoSuchDialog", nullptr, TestProc, 0), -1);
  // A control of an unregistered class fails the whole dialog.
  EXPECT_EQ(CreateDialogIndirectParam(nullptr, Compile("dialog X 0 0 10 10\ncontrol 5 NoSuchClass \"\" 0 0 5 5\n"),
                                      nullptr, TestProc, 0),
            nullptr);
}

TEST_F(Dialogs, WorkerThreadsDialogShowsAndAnswersWhileTheMainThreadServices) {
  std::atomic<INT_PTR> result{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = DialogBoxIndirectParam(nullptr, Compile(kKeysDialog), nullptr, TestProc, 0);
    done = true;
  });
  // The main thread waits as the reporter's central handler does, servicing on every pass.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto key = [] { return reinterpret_cast<uintptr_t>(gDialog.load()); };
  while ((!gDialog.load() || !qtwin::HasNativeWindow(key())) && std::chrono::steady_clock::now() < deadline) {
    ServiceWindowSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(gDialog.load());
  EXPECT_TRUE(qtwin::HasNativeWindow(key()));
  // A message sent from here is answered by the dialog's own thread.
  std::atomic<LRESULT> answer{0};
  std::thread sender([&] { answer = SendMessage(gDialog.load(), WM_USER + 7, 5, 0); });
  sender.join();
  EXPECT_EQ(answer.load(), 10);
  EXPECT_NE(gDialogThread.load(), GetCurrentThreadId());
  // Input the window system gives the main thread goes to the dialog's thread.
  DeliverKeyInput(VK_ESCAPE, true);
  DeliverKeyInput(VK_ESCAPE, false);
  while (!done.load() && std::chrono::steady_clock::now() < deadline) {
    ServiceWindowSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  EXPECT_EQ(result.load(), IDCANCEL + 100);
  // The dialog's native window went with it.
  for (int i = 0; i < 20 && qtwin::HasNativeWindow(key()); ++i) ServiceWindowSystem();
  EXPECT_FALSE(qtwin::HasNativeWindow(key()));
}

// A dialog procedure that raises on the "Other" button.
INT_PTR RaisingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 12) throw std::runtime_error("raised by the dialog");
  return TestProc(dialog, msg, wParam, lParam);
}

// An exception of the dialog's procedure leaves the modal loop for the caller; the dialog's
// window goes all the same and its owner is enabled again.
TEST_F(Dialogs, AnExceptionLeavingTheModalLoopTakesTheDialogsWindowWithIt) {
  HWND owner =
      CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  std::thread presser([] {
    while (!gDialog.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PostMessage(gDialog.load(), WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), 0);
  });
  EXPECT_THROW(DialogBoxIndirectParam(nullptr, Compile(kKeysDialog), owner, RaisingProc, 0), std::runtime_error);
  presser.join();
  EXPECT_FALSE(IsWindow(gDialog.load()));
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

}  // namespace
