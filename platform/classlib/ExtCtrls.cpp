#include "platform/classlib/ExtCtrls.h"

#include "platform/runtime/Resources.h"

namespace {
constexpr const char* kTimerClass = "TarvolinTimerWindow";
}

LRESULT TTimer::TimerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (timer && timer->FEnabled && timer->OnTimer) timer->OnTimer(timer);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  WNDCLASS existing;
  if (!GetClassInfo(HInstance, kTimerClass, existing)) {
    WNDCLASS wc;
    wc.lpfnWndProc = &TTimer::TimerWndProc;
    wc.hInstance = HInstance;
    wc.lpszClassName = kTimerClass;
    RegisterClass(wc);
  }
  // A window that is never shown: it only receives the timer's messages.
  FWindow = CreateWindowEx(0, kTimerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, HInstance, nullptr);
  SetWindowLongPtr(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTimer::~TTimer() {
  KillTimer(FWindow, 1);
  DestroyWindow(FWindow);
}

void TTimer::SetEnabled(bool v) {
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t v) {
  FInterval = v;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  KillTimer(FWindow, 1);
  if (FEnabled && FInterval > 0 && !ComponentState().Contains(csLoading)) SetTimer(FWindow, 1, FInterval, nullptr);
}

const TPropertyTable& TTimer::StaticProperties() {
  using C = TTimer;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
                                          .Integer<C>("Interval", &C::Interval, &C::SetInterval, 1000)
                                          .Event<C>("OnTimer", &C::OnTimer);
  return table;
}

void RegisterExtCtrlsClasses() { RegisterClasses<TTimer>(); }
