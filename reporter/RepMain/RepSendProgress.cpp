// Feedback of a delivery to its progress window, and the pieces of delivery shared by the
// channels.
#include "reporter/RepMain/RepSendProgress.h"

#include <cmath>

#include "platform/runtime/SysUtils.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/User.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepStartup.h"

// Turns the events of a delivery into a status line and a bar position in the progress window. The
// socket and HTTP callbacks convert byte counts or stages to a percentage and hand it to
// SetSendProgress, which keeps the last position in this variable. Messages are pumped before and
// after each window update, so an inline delivery stays responsive between steps.
std::atomic<int32_t> SendProgressPosition{0};

namespace {
HWND ProgressWindow() { return ReporterDialogs().SendDialogWindow; }
}  // namespace

std::string SendText(int32_t index) { return ReportOptions().GetExpandedText(index); }

void PumpMessages() {
  // An inline delivery owns its progress window: keep it painting and answering.
  if (!ProgressWindow() || !ReporterDialogs().SendDialogInline) return;
  try {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message is taken off the queue and dropped, so the loop goes on with the messages
      // behind it.
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    // A failing window must not stop the delivery.
  }
}

namespace {

void SetItemText(const std::string& text) {
  HWND dialog = ProgressWindow();
  if (!dialog) return;
  PumpMessages();
  if (HWND item = GetDlgItem(dialog, kSendStatusItem)) SetWindowText(item, text.c_str());
  PumpMessages();
}

}  // namespace

void SetSendStatus(const std::string& text) {
  SetItemText(Format("%s %d/%d: ", {SendText(111), ReporterDialogs().SendMessageNumber.load(),
                                    ReporterDialogs().SendMessageTotal.load()}) +
              text);
}

void SetSendStatusText(const std::string& text) { SetItemText(text); }

void SetSendProgress(int32_t position) {
  HWND dialog = ProgressWindow();
  if (!dialog) return;
  // A late 40 after 60 leaves the bar at 60, while 0 passes so that the next transfer can start
  // over.
  if (position != 0 && position < SendProgressPosition) return;
  SendProgressPosition = position;
  PumpMessages();
  if (HWND bar = GetDlgItem(dialog, kSendProgressItem)) SendMessage(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  PumpMessages();
}

void AddSendProgress(int32_t step) { SetSendProgress(SendProgressPosition + step); }

void CloseSendProgress() {
  HWND dialog = ProgressWindow();
  if (!dialog) return;
  PumpMessages();
  SendMessage(dialog, WM_CLOSE_SEND_PROGRESS, 0, 0);
  PumpMessages();
}

void SocketSentProgress(int32_t sent, int32_t total) {
  // The product is formed in 64 bits because sent * 100 would overflow 32 bits from about 21
  // million bytes on.
  if (total > 0) SetSendProgress(static_cast<int32_t>(int64_t(sent) * 100 / total));
}

void HttpSendProgress(int32_t stage, int32_t total, int32_t done) {
  if (!ProgressWindow()) return;
  if (stage == 0) {
    SetSendProgress(0);
    SetSendStatusText(SendText(114));
  } else if (stage == 1) {
    SetSendStatusText(SendText(115));
  } else if (stage == 2) {
    SetSendStatusText(SendText(116));
    // Rounds to the nearest percent, where SocketSentProgress cuts off: 2 of 3 gives 67 here and
    // 66 there.
    if (total > 0) SetSendProgress(static_cast<int32_t>(std::lround(double(done) / total * 100)));
  }
}
