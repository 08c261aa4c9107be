// A window of the main thread that raises when another thread sends it a message: the main
// thread, waiting for its report, serves the message and its wait fails, so that the report is
// given up.
#pragma once

#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/user/User.h"

class TRaisingWindow {
 public:
  explicit TRaisingWindow(const char* className) : FClassName(className) {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = className;
    RegisterClass(wc);
    FWindow = CreateWindowEx(0, className, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~TRaisingWindow() {
    DestroyWindow(FWindow);
    UnregisterClass(FClassName.c_str(), nullptr);
  }
  TRaisingWindow(const TRaisingWindow&) = delete;
  TRaisingWindow& operator=(const TRaisingWindow&) = delete;
  bool Made() const { return FWindow != nullptr; }
  // From another thread: back once the window has raised, or after a second.
  void MakeItRaise() const {
    DWORD_PTR answer = 0;
    SendMessageTimeout(FWindow, WM_USER + 1, 0, 0, SMTO_BLOCK, 1000, &answer);
  }

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) throw EConvertError("raised by a window while a report ran");
    return DefWindowProc(window, message, wParam, lParam);
  }
  std::string FClassName;
  HWND FWindow = nullptr;
};
