// Times what a small repaint costs on the screen: a 100 x 20 rectangle drawn on a top-level
// window of 640 x 480 and of 1920 x 1080, then shown (the damage handed to the window system
// and painted by it), as skinned windows do for hover frames and fades. The cost is to follow
// the rectangle, not the window. Runs on whatever platform Qt is given (Xvfb for real figures).
#include <benchmark/benchmark.h>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindow.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    FillRect(dc, &ps.rcPaint, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void PresentDamage(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  HWND window = CreateTestWindow("PresentBenchmark", "Present", PlainProc, WS_POPUP | WS_VISIBLE, RECT{0, 0, w, h});
  Pump();
  HBRUSH brushes[2] = {CreateSolidBrush(RGB(200, 40, 40)), CreateSolidBrush(RGB(40, 40, 200))};
  const RECT damaged{w / 2 - 50, h / 2 - 10, w / 2 + 50, h / 2 + 10};
  int k = 0;
  for (auto _ : state) {
    HDC dc = GetDC(window);
    FillRect(dc, &damaged, brushes[k ^= 1]);
    ReleaseDC(window, dc);
    Pump();  // the present and the window system's paint, which comes on the loop's next turn
  }
  for (HBRUSH b : brushes) DeleteObject(b);
  DestroyWindow(window);
  Pump();
}

}  // namespace

BENCHMARK(PresentDamage)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
