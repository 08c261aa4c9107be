// The default frame's hit testing, system commands and the modal move and size loop.
#include <gtest/gtest.h>

#include "platform/user/UserInput.h"
#include "tests/platform/user/Recorder.h"

namespace {

// Puts windows with the default frame through sent messages and injected mouse and key input, then
// compares hit codes, rectangles, window states and recorded messages. A handler set in Recorder's
// answer stands in for the window's own procedure: true makes its result the reply, false lets
// default handling go on. In the input tests the handler comes first, then the whole gesture, then
// Pump, so the modal loop started by the press finds its moves and release already waiting.
// Results are read only after Pump.
class NonClient : public RecordingTest {
 protected:
  // GetWindowRect gives screen coordinates for child windows too, so a child's expected rectangle
  // is not relative to its parent.
  static RECT Rect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }
};

// A 300 x 200 overlapped window at (100, 100): 4-pixel sizing borders, an 18-pixel caption
// from y 4 to 22 with a line below it, caption buttons 16 x 14 from y 6 (close at x 278-294,
// maximize 260-276, minimize 244-260) and the 16-pixel system menu icon from x 5.
TEST_F(NonClient, DefaultFrameHitTestCodes) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  struct Case {
    int x, y, code;
  };
  // Points are relative to the window's corner. Right edges are exclusive, so x 300 is already
  // outside. The client area starts at (4, 23): 4 of border, 18 of caption and the line, which
  // itself counts as caption at y 22. Corner zones reach along the sides past the border's
  // thickness: (2, 20) is still top left, (2, 60) only left.
  const Case cases[] = {{1, 1, HTTOPLEFT},      {150, 1, HTTOP},        {298, 1, HTTOPRIGHT}, {1, 100, HTLEFT},
                        {298, 100, HTRIGHT},    {1, 198, HTBOTTOMLEFT}, {150, 198, HTBOTTOM}, {298, 198, HTBOTTOMRIGHT},
                        {150, 10, HTCAPTION},   {150, 100, HTCLIENT},   {4, 23, HTCLIENT},    {285, 12, HTCLOSE},
                        {268, 12, HTMAXBUTTON}, {250, 12, HTMINBUTTON}, {10, 12, HTSYSMENU},  {-1, 50, HTNOWHERE},
                        {300, 50, HTNOWHERE},   {150, 22, HTCAPTION},   {2, 20, HTTOPLEFT},   {2, 60, HTLEFT}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 100 + c.y)), c.code) << c.x << "," << c.y;
  // Without a sizing frame the border only says it is a border.
  HWND dialog = MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {500, 100, 700, 200});
  // Screen x 501 is one pixel into the dialog, on its border; y 105 below is five down, past the
  // border and in the caption.
  EXPECT_EQ(SendMessage(dialog, WM_NCHITTEST, 0, MAKELPARAM(501, 150)), HTBORDER);
  EXPECT_EQ(SendMessage(dialog, WM_NCHITTEST, 0, MAKELPARAM(600, 105)), HTCAPTION);
}

TEST_F(NonClient, CustomHitCodesPassThroughToTheMouseMessages) {
  HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != WM_NCHITTEST) return false;
    result = HTOBJECT;
    return true;
  };
  DeliverMouseInput({10, 10}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({10, 10}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  auto downs = Recorder::Get().All(WM_NCLBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, w);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(HTOBJECT));
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10);  // screen coordinates
  EXPECT_EQ(Recorder::Get().All(WM_NCLBUTTONUP).size(), 1u);
  // A hit code other than HTCLIENT turns the press into a non-client message, so no client one may
  // come as well.
  EXPECT_TRUE(Recorder::Get().All(WM_LBUTTONDOWN).empty());
}

TEST_F(NonClient, SizingLoopHonoursAChangedSizingRectangle) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  // The window only takes widths in steps of 50 pixels.
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
    if (msg != WM_SIZING) return false;
    // lParam points at the proposed screen rectangle; the loop takes its size from what is written
    // back here.
    auto* r = reinterpret_cast<RECT*>(lParam);
    // Integer division rounds the width down: 380 / 50 * 50 is 350. Left stays put because the
    // right edge is the one dragged.
    r->right = r->left + (r->right - r->left) / 50 * 50;
    result = TRUE;
    return true;
  };
  Recorder::Get().Clear();
  // Two pixels inside the bottom right corner, which hit-tests as HTBOTTOMRIGHT and so starts
  // sizing by both edges.
  DeliverMouseInput({398, 298}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({430, 310}, TMouseInput::Move);
  DeliverMouseInput({478, 325}, TMouseInput::Move);
  DeliverMouseInput({478, 325}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  // Dragged by (80, 27): 380 x 227 asked, the width cut to 350.
  EXPECT_EQ(Rect(w), (RECT{100, 100, 450, 327}));
  auto seq = Recorder::Get().Of(w, {WM_ENTERSIZEMOVE, WM_SIZING, WM_EXITSIZEMOVE});
  // One enter, at least one sizing and one exit; how many WM_SIZING two moves cause is left open.
  ASSERT_GE(seq.size(), 3u);
  EXPECT_EQ(seq.front(), static_cast<UINT>(WM_ENTERSIZEMOVE));
  EXPECT_EQ(seq.back(), static_cast<UINT>(WM_EXITSIZEMOVE));
  auto sizing = Recorder::Get().All(WM_SIZING);
  ASSERT_FALSE(sizing.empty());
  EXPECT_EQ(sizing[0].wParam, static_cast<WPARAM>(WMSZ_BOTTOMRIGHT));
  // The loop holds the mouse capture while it runs and must give it up at the end.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(NonClient, MovingLoopHonoursAChangedMovingRectangleAndEscapeRestores) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  // Snaps the window's left edge to multiples of 100.
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
    if (msg == WM_MOVING) {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // Taken before left changes, since moving only one edge would resize the window.
      int width = r->right - r->left;
      r->left = (r->left + 50) / 100 * 100;
      r->right = r->left + width;
    }
    return false;
  };
  // Ten pixels below the window's top, in the caption, so the press starts a move; the drag is
  // (165, 30).
  DeliverMouseInput({200, 110}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({365, 140}, TMouseInput::Move);
  DeliverMouseInput({365, 140}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_EQ(Rect(w), (RECT{300, 130, 600, 330}));  // left 265 snapped to 300, top moved by 30

  // The window is now at (300, 130), so this is the caption again. The drag would take left to
  // 350, snapped to 400, so a move that Escape failed to undo would show.
  DeliverMouseInput({400, 140}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({450, 190}, TMouseInput::Move);
  DeliverKeyInput(VK_ESCAPE, true);
  DeliverKeyInput(VK_ESCAPE, false);
  DeliverMouseInput({450, 190}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_EQ(Rect(w), (RECT{300, 130, 600, 330}));
}

TEST_F(NonClient, AChildAnsweringBottomRightSizesItsTopLevelWindow) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
  HWND grip = MakeWindow(WS_CHILD | WS_VISIBLE, {180, 80, 200, 100}, top);
  // Only the grip gives this code; the popup has no sizing frame of its own to start the loop.
  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (h != grip || msg != WM_NCHITTEST) return false;
    result = HTBOTTOMRIGHT;
    return true;
  };
  DeliverMouseInput({190, 90}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({250, 130}, TMouseInput::Move);
  DeliverMouseInput({250, 130}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  // The drag of (60, 40) is added to the parent's 200 x 100. The grip keeps its place, as nothing
  // here moves it on a resize.
  EXPECT_EQ(Rect(top), (RECT{0, 0, 260, 140}));
  EXPECT_EQ(Rect(grip), (RECT{180, 80, 200, 100}));
}

TEST_F(NonClient, MinMaxInfoLimitsSizing) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
    if (msg == WM_GETMINMAXINFO) {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      // Only the tracking limits are replaced; the other fields keep the values they came with.
      mmi->ptMinTrackSize = {250, 150};
      mmi->ptMaxTrackSize = {400, 260};
    }
    return false;
  };
  // Dragged by (202, -178): 502 x 22 asked, held to the largest width 400 and the smallest height
  // 150.
  DeliverMouseInput({298, 198}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({500, 20}, TMouseInput::Move);
  DeliverMouseInput({500, 20}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_EQ(Rect(w), (RECT{0, 0, 400, 150}));
  // The limits bind SetWindowPos as well as dragging: 10 is raised to 250 and 1000 cut to 260.
  SetWindowPos(w, nullptr, 0, 0, 10, 1000, SWP_NOZORDER);
  EXPECT_EQ(Rect(w), (RECT{0, 0, 250, 260}));
}

TEST_F(NonClient, DefaultSizeLimitsFollowTheWindowsOwnFrame) {
  // Without answers of the window's own: at least the minimum tracking size (112 x 27), at most
  // the virtual screen with the window's borders on both sides (4 pixels for a sizing frame, 3
  // for a dialog frame), so that the largest window is the maximized one.
  const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const struct {
    DWORD style;
    int border;
  } cases[] = {{WS_OVERLAPPEDWINDOW, 4}, {WS_POPUP | WS_CAPTION, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.border);
    HWND w = MakeWindow(c.style | WS_VISIBLE, {0, 0, 300, 200});
    SetWindowPos(w, nullptr, 0, 0, 100000, 100000, SWP_NOZORDER);
    EXPECT_EQ(Rect(w), (RECT{0, 0, screenWidth + 2 * c.border, screenHeight + 2 * c.border}));
    SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOZORDER);
    EXPECT_EQ(Rect(w), (RECT{0, 0, 112, 27}));
    DestroyWindow(w);
  }
}

TEST_F(NonClient, SystemCommandsChangeTheWindowState) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 310, 210});
  SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(w));
  MONITORINFO info;
  GetMonitorInfo(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info);
  // Maximized, the borders hang outside the work area and the caption stays on it.
  RECT r = Rect(w);
  EXPECT_EQ(r.left, info.rcWork.left - 4);
  EXPECT_EQ(r.right, info.rcWork.right + 4);
  auto sizes = Recorder::Get().All(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Rect(w), (RECT{10, 10, 310, 210}));
  SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  WINDOWPLACEMENT wp;
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  // The normal rectangle is kept while the window is minimized, and restoring returns to it.
  EXPECT_EQ(wp.rcNormalPosition, (RECT{10, 10, 310, 210}));
  ShowWindow(w, SW_RESTORE);
  EXPECT_EQ(Rect(w), (RECT{10, 10, 310, 210}));
  // SC_CLOSE leads to WM_CLOSE, which by default destroys the window.
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(NonClient, AdjustWindowRectMatchesTheDefaultFrame) {
  struct Case {
    DWORD style, exStyle;
    RECT expected;
  };
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, {-4, -23, 104, 54}},
      {WS_POPUP | WS_CAPTION, 0, {-3, -22, 103, 53}},
      {WS_POPUP | WS_BORDER, 0, {-1, -1, 101, 51}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {-2, -2, 102, 52}},
      {WS_CHILD, 0, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 100, 50};
    AdjustWindowRectEx(&r, c.style, FALSE, c.exStyle);
    EXPECT_EQ(r, c.expected) << std::hex << c.style;
  }
}

}  // namespace
