// The feedback of a delivery in its progress window, and the reporter's texts it shows.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The progress window of a delivery is the dialogs' send-progress window
// (ReporterDialogs().SendDialogWindow, null when none is shown): item 100 the status line, item
// 101 the bar. The routines below do nothing without it; from a send thread they reach it only
// by sending it messages.
extern std::atomic<int32_t> SendProgressPosition;
constexpr int kSendStatusItem = 100;
constexpr int kSendProgressItem = 101;
void PumpMessages();
void SetSendStatus(const std::string& text);
void SetSendStatusText(const std::string& text);
// The bar only moves forward; 0 starts it afresh.
void SetSendProgress(int32_t position);
void AddSendProgress(int32_t step);
void CloseSendProgress();
void SocketSentProgress(int32_t sent, int32_t total);
void HttpSendProgress(int32_t stage, int32_t total, int32_t done);
// One of the reporter's texts of the options in force.
std::string SendText(int32_t index);
