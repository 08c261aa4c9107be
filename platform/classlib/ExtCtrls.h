// TTimer: runs OnTimer every Interval milliseconds on the window thread while Enabled.
#pragma once

#include <cstdint>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/runtime/Events.h"
#include "platform/user/User.h"

class TTimer : public TComponent {
 public:
  CLASS_INFO(TTimer, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t v);
  TNotifyEvent OnTimer;

 protected:
  void Loaded() override;

 private:
  static LRESULT TimerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void UpdateTimer();

  bool FEnabled = true;
  uint32_t FInterval = 1000;
  HWND FWindow = nullptr;
};

void RegisterExtCtrlsClasses();
