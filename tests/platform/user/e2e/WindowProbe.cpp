// A small program for the end-to-end check of the window manager on a real X server: it shows
// a framed window whose client area is red on the left half and blue on the right half, says
// "ready" once that is on the screen (its title then becomes "Probe ready"), prints each client
// point pressed with the left button ("click X Y", or "double X Y" for the second press of a
// double click), and ends at a press of the right button.
#include <cstdio>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindow.h"

namespace {

constexpr int kLeft = 100, kTop = 80, kWidth = 240, kHeight = 180;

LRESULT ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      RECT left{0, 0, client.right / 2, client.bottom}, right{client.right / 2, 0, client.right, client.bottom};
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
      FillRect(dc, &left, red);
      FillRect(dc, &right, blue);
      DeleteObject(red);
      DeleteObject(blue);
      EndPaint(hwnd, &ps);
      // Shown a moment later, once the window system has put it on the screen.
      SetTimer(hwnd, 1, 700, nullptr);
      return 0;
    }
    case WM_TIMER:
      KillTimer(hwnd, 1);
      SetWindowText(hwnd, "Probe ready");  // the native title follows
      std::printf("ready client-origin %d %d\n", kLeft + 4, kTop + 4 + 19);
      std::fflush(stdout);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      std::printf("%s %d %d\n", msg == WM_LBUTTONDOWN ? "click" : "double", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      std::fflush(stdout);
      return 0;
    case WM_RBUTTONDOWN:
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main() {
  HWND w = CreateTestWindow("WindowProbe", "Probe", ProbeProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight}, CS_DBLCLKS);
  if (!w) return 1;
  return RunProbe(w);
}
