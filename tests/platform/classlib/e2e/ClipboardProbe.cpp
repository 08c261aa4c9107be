// A small program for the end-to-end check of the clipboard on a real X server: it puts a
// 40 x 30 picture on the clipboard (left half red, right half blue, the top-left pixel green),
// says "ready", and serves the clipboard to other programs until it has run for 30 seconds.
#include <cstdio>

#include "platform/classlib/Clipbrd.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindow.h"

namespace {

LRESULT ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  HWND w = CreateTestWindow("ClipboardProbe", "Probe", ProbeProc, WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100});
  if (!w) return 1;
  {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(40, 30);
    TCanvas* canvas = picture.Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 20, 30));
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(Rect(20, 0, 40, 30));
    canvas->SetPixels(0, 0, clLime);
    Clipboard()->Assign(&picture);
  }
  SetTimer(w, 1, 30000, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  return RunProbe(w);
}
