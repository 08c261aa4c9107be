// The reporter's dialogs and their shared machinery: fonts, the own-look caption, timers,
// placement and text measuring.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/Dialogs.h"
#include "platform/user/UserTypes.h"

class TZuroriZodModuleOptions;
struct TReport;

// ---- Dialogs ----
//
// The reporter's dialogs are dialog boxes from the program's templates, run by the thread that
// runs the report (never through the class library, which may be what failed): the classic
// dialog ("ZZ_MS_Dialog"), a system message box, the reproduce-steps box ("ZZ_Request") and the
// send-progress window ("ZZ_Server"). Their shared machinery: fonts made from the system's
// metrics, the own-look caption, the auto-close and keep-on-top timers, placement in the work
// area of the monitor the user worked on, and text measuring.

struct TReporterDialogs {
  std::atomic<uint8_t> DialogFailed{0};
  uint8_t SendOptionShown = 0, ScreenshotOptionShown = 0, CopyOptionShown = 0, SupportLinkShown = 0;
  std::atomic<uint8_t> CustomButtonCloses{0};
  RECT DialogWorkArea{0, 0, 0, 0};
  // The open dialog's machinery.
  uint8_t CaptionActive = 1, DialogTopMost = 0, DetailedMode = 0;
  int32_t CaptionMetric = 4, AutoCloseCount = 0, DialogFontSize = 8;
  HWND DialogWindow = nullptr;
  std::vector<HWND> RecordedWindows;
  HFONT DialogCaptionFont = nullptr, DialogBodyFont = nullptr, DialogBoldUnderlineFont = nullptr,
        DialogUnderlineFont = nullptr, DialogBoldFont = nullptr, DialogFixedFont = nullptr, DialogListFont = nullptr;
  std::string DialogBodyFace, DialogFixedFace, DialogListFace;
  // The send-progress window; SendDialogWindow is null when there is none. An inline
  // delivery's window is served by the delivery itself.
  std::atomic<HWND> SendDialogWindow{nullptr};
  std::atomic<uint8_t> SendDialogInline{0};
  std::atomic<uint8_t> SendDialogReady{0};
  // Which message of how many is going out, for the status line.
  std::atomic<int32_t> SendMessageNumber{0}, SendMessageTotal{0};
  // The e-mail address the classic dialog last accepted.
  std::string UserEmail;
};
TReporterDialogs& ReporterDialogs();

// The name of the per-user file that keeps the dialogs' geometry and the user's address.
inline const char* const kDialogIniFile = "ZuroriZod.ini";

// Each dialog is created with the report it shows as its parameter and keeps it in DWLP_USER:
// its window procedure reaches the report through its window.
void KeepDialogReport(HWND dialog, LPARAM report);
TReport& DialogReport(HWND dialog);

// Shows the dialog of the report's kind, modally, and returns when it closed.
void ShowExceptionDialog(TReport& r, bool beep);
// The pipeline's dialog step: ShowExceptionDialog again while a dialog switched the kind.
void RunDialogLoop(TReport& r);
// The reproduce-steps box, when the options ask for the user's notes.
void AskReproduceSteps(TReport& r);
// The action-notify events with action 8 after a dialog that asked for a restart or termination.
void DialogClosedAction(TReport& r);
INT_PTR MsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR RequestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR SendProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The private message that ends the send-progress window.
constexpr UINT WM_CLOSE_SEND_PROGRESS = 0x0400 + 1234;
// Before a transfer: the progress window, in this thread (inline) or in a thread of its own;
// returns once it has the focus (at most 2 s), or at once when no window is wanted.
void StartSendProgress(TReport& r, bool modal);
void RunSendProgressDialog(TReport& r, bool modal);
// The bottom-right corner of the work area for a window of the given size.
POINT SendDialogPosition(int width, int height);

// Shared machinery.
// The options of the report the dialogs show, its texts with their variables expanded, and a bit
// of its DialogFlags.
TZuroriZodModuleOptions& DialogOptions();
std::string DialogText(int32_t index);
bool DialogFlag(int bit);
void SetItemFont(HWND dialog, int id, HFONT font);
void CreateDialogFonts(HWND dialog);
// Makes a process's first dialog quick: connects to the display and loads and draws the
// dialogs' fonts with a dialog that is never shown.
void WarmUpDialogs();
void FreeDialogFonts();
// The own look is never that of the dialog of kind 2, which looks as the system's boxes do.
void PrepareDialogFrame(HWND dialog, uint8_t dialogKind, bool forceOwnLook);
bool OwnLookOn();
struct TCaptionRects {
  RECT Window, Inner, Caption, Upper;
};
TCaptionRects DialogCaptionRects(HWND dialog);
// True when it painted the own-look caption and frame (the dialog then answers TRUE).
// The detailed dialog's expanded caption centres its title one pixel lower.
bool PaintDialogCaption(UINT msg, WPARAM wParam, const std::string& title, HWND dialog, bool detailedDialog = false);
// The own-look caption's bands for a caption of that height, outermost first.
std::vector<COLORREF> CaptionBandColours(int32_t captionHeight, bool active);
void StartAutoClose(HWND dialog);
void AutoCloseTick(HWND dialog);
void ResetAutoClose();
void StopAutoClose(HWND dialog);
// User activity restarts the auto-close count; true for the messages that count as activity.
bool IsUserActivity(UINT msg, bool withKeys);
void StartKeepOnTop(HWND dialog);
void KeepOnTopTick();
void StopKeepOnTop(HWND dialog);
void CenterInRect(HWND window, const RECT& area);
RECT WorkAreaOfWindow(HWND window);
RECT WorkAreaOfActiveWindow();
void CenterOnActiveMonitor(HWND window, int width, int height);
void ExtendDialogHeight(HWND window, int delta);
int32_t TextWidth(HWND window, HFONT font, const std::string& text);
int32_t WrappedTextHeight(HWND window, HFONT font, const std::string& text, int32_t width);
std::string DialogItemText(HWND dialog, int id);
bool EscapeKeyDown();
// Draws the top-left width x height of the bitmap with its top-left pixel's colour left out.
void DrawBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, int width, int height);

// The classic dialog's pieces.
bool HasAtAndDot(const std::string& text);
// Puts the address as the value of header item 3.3 (User Email), when the text has that item.
void PatchUserEmailField(std::string& text, const std::string& email);
// The options' sender address.
void SetMailSender(const std::string& address);
