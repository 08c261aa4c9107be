// What tests and probe programs that make plain windows of their own share: a window of a class
// registered for it, and the message loop that runs a probe until it quits.
#pragma once

#include "platform/user/User.h"

// Registers the class (with `proc` and `classStyle`) and makes a top-level window of it.
inline HWND CreateTestWindow(const char* className, const char* title, WNDPROC proc, DWORD style, RECT bounds,
                             UINT classStyle = 0) {
  WNDCLASS wc;
  wc.style = classStyle;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(wc);
  return CreateWindowEx(0, className, title, style, bounds.left, bounds.top, bounds.right - bounds.left,
                        bounds.bottom - bounds.top, nullptr, nullptr, nullptr, nullptr);
}

// Handles the messages until WM_QUIT, then destroys the window; the program's exit code.
inline int RunProbe(HWND w) {
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  DestroyWindow(w);
  return 0;
}
