// The report's screenshot on a real X server, taken as the reporter takes it: a window of ours
// (30, 60, 200) at (40, 40), 200 x 120, with a focused edit at (20, 30) in it, 100 x 24, and the
// arrow cursor at (500, 60). It says "ready" once the window is made, then waits until the file
// GO exists (the journey sees the window on the screen first) and saves the picture as PNG.
//   screenshot_probe PNG GO
#include <cstdio>
#include <string>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"
#include "reporter/RepMain.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ShotProbe";
  wc.hbrBackground = CreateSolidBrush(RGB(30, 60, 200));
  RegisterClass(wc);
  HWND window = CreateWindowEx(0, "ShotProbe", "screenshot probe", WS_POPUP | WS_VISIBLE, 40, 40, 200, 120, nullptr,
                               nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 20, 30, 100, 24, window, nullptr, nullptr, nullptr);
  SetFocus(edit);
  SetCursorPos(500, 60);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (!FileExists(argv[2])) {
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    Sleep(50);
  }
  // As at an error: the focus and the cursor noted, then the picture taken.
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  GetFocusedControlClass();
  TakeScreenshot();
  const bool saved = SaveScreenshotFile(argv[1]);
  ReleaseScreenshot();
  std::printf("%s\n", saved ? "saved" : "not saved");
  DestroyWindow(window);
  return saved ? 0 : 1;
}
