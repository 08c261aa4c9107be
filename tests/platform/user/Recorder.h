// A window class whose procedure records every message, for the window manager's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/user/UserInput.h"

struct Received {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// What the recording procedure saw, and an optional override that answers before DefWindowProc.
struct Recorder {
  std::mutex mutex;
  std::vector<Received> log;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> answer;

  static Recorder& Get() {
    static Recorder recorder;
    return recorder;
  }
  void Clear() {
    std::lock_guard g(mutex);
    log.clear();
  }
  // The messages among `wanted` that `hwnd` (or any window, for null) received, in order.
  std::vector<UINT> Of(HWND hwnd, std::initializer_list<UINT> wanted) {
    std::lock_guard g(mutex);
    std::vector<UINT> out;
    for (auto& r : log)
      if ((!hwnd || r.hwnd == hwnd) && std::find(wanted.begin(), wanted.end(), r.msg) != wanted.end())
        out.push_back(r.msg);
    return out;
  }
  std::vector<Received> All(UINT msg) {
    std::lock_guard g(mutex);
    std::vector<Received> out;
    for (auto& r : log)
      if (r.msg == msg) out.push_back(r);
    return out;
  }
};

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Recorder& r = Recorder::Get();
  {
    std::lock_guard g(r.mutex);
    r.log.push_back({hwnd, msg, wParam, lParam});
  }
  LRESULT result = 0;
  if (r.answer && r.answer(hwnd, msg, wParam, lParam, result)) return result;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline const char* RecordingClass(UINT style = 0) {
  static const char* plain = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recording";
    RegisterClass(wc);
    return "Recording";
  }();
  static const char* doubleClicks = [] {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "RecordingDbl";
    RegisterClass(wc);
    return "RecordingDbl";
  }();
  return style & CS_DBLCLKS ? doubleClicks : plain;
}

inline HWND MakeWindow(DWORD style, RECT r, HWND parent = nullptr, DWORD exStyle = 0, UINT classStyle = 0) {
  return CreateWindowEx(exStyle, RecordingClass(classStyle), "test", style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

// A 32-bit top-down DIB section and its pixels.
inline HBITMAP MakeDib32(int width, int height, uint32_t** pixels) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (pixels) *pixels = static_cast<uint32_t*>(bits);
  return bitmap;
}

// Handles everything that is waiting, paint and timer messages included.
inline void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// Tests over recording windows: each starts with an empty log and leaves no window behind.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get().Clear();
    Recorder::Get().answer = nullptr;
  }
  void TearDown() override {
    Recorder::Get().answer = nullptr;
    ReleaseCapture();
    EnumWindows([](HWND h, LPARAM) { return DestroyWindow(h), TRUE; }, 0);
  }
  static void Click(POINT p, int button = VK_LBUTTON) {
    DeliverMouseInput(p, TMouseInput::Down, button);
    DeliverMouseInput(p, TMouseInput::Up, button);
    Pump();
  }
};
