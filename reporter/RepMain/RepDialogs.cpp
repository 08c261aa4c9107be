// The reporter's dialogs: the dialog loop of a report, the classic dialog, the message box, the
// reproduce-steps box and the send-progress window, with their shared fonts, frame, timers and
// placement. Everything here uses the window manager and GDI directly.
#include "reporter/RepMain/RepDialogs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "platform/user/DCGuards.h"
#include "reporter/RepMain/RepAppKind.h"
#include "reporter/RepMain/RepDetailedDialog.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepSendProgress.h"
#include "reporter/RepMain/RepStartup.h"

namespace {

// The paint check timer has no callback, so its WM_TIMER reaches MsDialogProc. The other two are
// set with callbacks, which DispatchMessage calls instead of the dialog procedure.
constexpr UINT_PTR kPaintCheckTimer = 1, kAutoCloseTimer = 2, kKeepOnTopTimer = 3;
constexpr UINT kErrorBoxType = 0x242010;  // error icon, task modal, top-most, service notification

// PrepareDialogFrame decides this for the dialog being set up, and PaintDialogCaption goes by it
// afterwards. There is one flag for the process, not one for each window.
bool gOwnLook = false;
// The classic dialog: an auto-close attempt met an invalid address once, and the box is open.
bool gClosingByTimer = false, gTimerWarnedOfEmail = false, gEmailBoxOpen = false;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Clearing the handle lets FreeDialogFonts run twice without deleting a font a second time.
void DeleteFont(HFONT& font) {
  if (font) DeleteObject(font);
  font = nullptr;
}

// Tells whether a line may break after the character at i, and gives that character's length in
// bytes, so that a caller steps over a two-byte sign as a whole.
bool IsDelimiter(const std::string& text, size_t i, size_t& length) {
  static const char* const kSingle = " !%()-?[]{}";
  length = 1;
  // strchr also finds the terminating zero of its list, so a zero byte in the text has to be ruled
  // out separately.
  if (std::strchr(kSingle, text[i]) && text[i] != 0) return true;
  // The section and degree signs, as UTF-8.
  if (i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
      (static_cast<unsigned char>(text[i + 1]) == 0xA7 || static_cast<unsigned char>(text[i + 1]) == 0xB0)) {
    length = 2;
    return true;
  }
  return false;
}

// CRLF, a lone CR and a lone LF each end one line. An empty text gives one empty line, and a text
// that ends in a line break gives an empty last line: "a\r\n" becomes "a" and "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CRLF pair is skipped and the LF after it ends the line; otherwise the pair would
    // count as two line ends.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  lines.push_back(line);
  return lines;
}

void AutoCloseTimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) { AutoCloseTick(hwnd); }
void KeepOnTopTimerProc(HWND, UINT, UINT_PTR, DWORD) { KeepOnTopTick(); }

// The list travels through the LPARAM as a pointer to the vector. Returning TRUE keeps EnumWindows
// going to the last window.
BOOL RecordWindow(HWND hwnd, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

}  // namespace

TZuroriZodModuleOptions& DialogOptions() { return ReportOptions(); }
std::string DialogText(int32_t index) { return DialogOptions().GetExpandedText(index); }
// Bits count from 0, so DialogFlag(6) tests the mask 0x40.
bool DialogFlag(int bit) { return (DialogOptions().DialogFlags >> bit) & 1; }

// A control does not take over the font it is given, so the font has to live as long as the
// control draws with it. That is why the dialogs free their fonts in WM_DESTROY.
void SetItemFont(HWND dialog, int id, HFONT font) {
  SendMessage(GetDlgItem(dialog, id), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// The object is created at the first call and is not destroyed at exit, so it can still be used
// while static objects are being torn down.
TReporterDialogs& ReporterDialogs() {
  static auto* dialogs = new TReporterDialogs;
  return *dialogs;
}

// ---- Fonts, frame and caption ----

void CreateDialogFonts(HWND dialog) {
  TReporterDialogs& d = ReporterDialogs();
  // Frees the fonts of an earlier call first; overwriting the handles would leak them.
  FreeDialogFonts();
  if (GetDefaultCharset() != ANSI_CHARSET) {
    d.DialogFontSize = 10;
    d.DialogBodyFace = "MS Sans Serif";
    d.DialogFixedFace = d.DialogListFace = "Courier New";
  } else {
    d.DialogFontSize = 8;
    d.DialogBodyFace = "Verdana";
    d.DialogFixedFace = "Lucida Console";
    d.DialogListFace = "Tahoma";
  }
  NONCLIENTMETRICS metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // Takes only the height from the system's caption font. The weight is a fixed 700 and the face
  // is the one chosen above.
  d.DialogCaptionFont = CreateFont(metrics.lfCaptionFont.lfHeight, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET,
                                   OUT_TT_PRECIS, 0, DRAFT_QUALITY, 0x12, d.DialogBodyFace.c_str());
  LOGFONT body = metrics.lfMessageFont;
  d.DialogBodyFont = CreateFontIndirect(&body);
  // One LOGFONT is changed step by step for the three variants, so the order of the assignments
  // matters: each font inherits what the step before it left. A weight of 0 leaves the weight to
  // the font mapper.
  LOGFONT f = body;
  f.lfWeight = 700;
  f.lfUnderline = 1;
  d.DialogBoldUnderlineFont = CreateFontIndirect(&f);
  f.lfWeight = 0;
  d.DialogUnderlineFont = CreateFontIndirect(&f);
  f.lfWeight = 700;
  f.lfUnderline = 0;
  d.DialogBoldFont = CreateFontIndirect(&f);
  TWindowDC dc(dialog);
  // Points become pixels, and the minus sign asks for character height instead of cell height. At
  // 96 dots per inch, 8 points give MulDiv(8, 96, 72) = 11, so -11; 10 points give -13.
  const int height = -MulDiv(d.DialogFontSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
  d.DialogFixedFont = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, DRAFT_QUALITY, 0x31,
                                 d.DialogFixedFace.c_str());
  d.DialogListFont = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, DRAFT_QUALITY, 0x31,
                                d.DialogListFace.c_str());
}

void FreeDialogFonts() {
  TReporterDialogs& d = ReporterDialogs();
  for (HFONT* font : {&d.DialogCaptionFont, &d.DialogBodyFont, &d.DialogBoldUnderlineFont, &d.DialogUnderlineFont,
                      &d.DialogBoldFont, &d.DialogFixedFont, &d.DialogListFont})
    DeleteFont(*font);
}

bool OwnLookOn() { return gOwnLook; }

// The report's address is kept in the dialog's own user slot. It is stored, not copied, so the
// report must outlive the dialog.
void KeepDialogReport(HWND dialog, LPARAM report) { SetWindowLongPtr(dialog, DWLP_USER, report); }

// Dereferences the slot without a test, so KeepDialogReport has to come first in WM_INITDIALOG,
// before any code that asks for the report.
TReport& DialogReport(HWND dialog) { return *reinterpret_cast<TReport*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// Chooses between the self-drawn and the system's frame and fits the window to it. It must run
// before PaintDialogCaption or DialogCaptionRects, which rely on the caption metric and the look
// set here.
void PrepareDialogFrame(HWND dialog, uint8_t dialogKind, bool forceOwnLook) {
  TReporterDialogs& d = ReporterDialogs();
  d.CaptionActive = 1;
  // Kind 2, the classic dialog, keeps the system's frame even with flag 6 set; only forceOwnLook
  // overrides that.
  gOwnLook = (DialogFlag(6) && dialogKind != 2) || forceOwnLook;
  if (gOwnLook) {
    d.CaptionMetric = SM_CYSMCAPTION;
  } else {
    SetWindowLong(dialog, GWL_EXSTYLE, GetWindowLong(dialog, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_TOOLWINDOW));
    d.CaptionMetric = SM_CYCAPTION;
  }
  d.DialogTopMost = DialogFlag(5);
  if (d.DialogTopMost) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(dialog, &r);
  // The height changes by the difference between the caption metric and 18, so the client area
  // keeps its size: a metric of 23 makes the window 5 pixels higher. The position stays.
  SetWindowPos(dialog, nullptr, r.left, r.top, r.right - r.left,
               r.bottom - r.top - 18 + GetSystemMetrics(d.CaptionMetric), SWP_NOZORDER | SWP_NOACTIVATE);
}

// All rectangles are relative to the window's own corner, as the whole window's DC needs them.
// With frame metrics of 4, a caption metric of 16 and a window of 300 by 200, Inner is
// 3,3,297,197, Caption is 4,4,296,19 and Upper is 3,3,297,20.
TCaptionRects DialogCaptionRects(HWND dialog) {
  TCaptionRects c;
  GetWindowRect(dialog, &c.Window);
  OffsetRect(&c.Window, -c.Window.left, -c.Window.top);
  const int fx = GetSystemMetrics(SM_CXFRAME) - 1, fy = GetSystemMetrics(SM_CYFRAME) - 1;
  c.Inner = {c.Window.left + fx, c.Window.top + fy, c.Window.right - fx, c.Window.bottom - fy};
  c.Caption = {fx + 1, fy + 1, c.Window.right - fx - 1, fy + 1 + GetSystemMetrics(ReporterDialogs().CaptionMetric) - 1};
  c.Upper = c.Inner;
  c.Upper.bottom = c.Caption.bottom + 1;
  return c;
}

// Each rounded result is the start of the next step. An active caption 15 pixels high gets 15 / 5
// = 3 bands; the first is 125,149,186, and the next has red 125 * 0.96 = 120. A height below 5
// gives no band.
std::vector<COLORREF> CaptionBandColours(int32_t captionHeight, bool active) {
  // Nested bands, each darker by 4 %: the first is already darkened once.
  double red = active ? 130 : 151, green = active ? 155 : 151, blue = active ? 194 : 151;
  std::vector<COLORREF> bands;
  for (int32_t i = 0, n = captionHeight / 5; i < n; ++i) {
    red = std::min(255.0, std::round(red * 0.96));
    green = std::min(255.0, std::round(green * 0.96));
    blue = std::min(255.0, std::round(blue * 0.96));
    bands.push_back(RGB(static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue)));
  }
  return bands;
}

// Returns false when the system draws the frame, and the caller then leaves the message to the
// default handling. On true, the caller must report the message as handled.
bool PaintDialogCaption(UINT msg, WPARAM wParam, const std::string& title, HWND dialog, bool detailedDialog) {
  TReporterDialogs& d = ReporterDialogs();
  if (!gOwnLook) return false;
  // Only WM_NCACTIVATE carries the new state. It is remembered, so that a later WM_NCPAINT paints
  // the caption in the same state.
  if (msg == WM_NCACTIVATE) d.CaptionActive = wParam != 0;
  const bool active = d.CaptionActive;
  const TCaptionRects c = DialogCaptionRects(dialog);
  // The caption and frame lie outside the client area: the whole window's DC reaches them.
  TWholeWindowDC dc(dialog);
  RECT band = c.Caption;
  // Each band is painted over the last one, 2 pixels further in at top and bottom, which leaves a
  // strip of the earlier colour showing. A height of 15 gives bands of 15, 11 and 7 pixels. As
  // there is one band for 5 pixels and each takes 4, the rectangle cannot turn inside out.
  for (COLORREF colour : CaptionBandColours(c.Caption.bottom - c.Caption.top, active)) {
    TOwnedObject<HBRUSH> brush(CreateSolidBrush(colour));
    FillRect(dc, &band, brush);
    band.top += 2;
    band.bottom -= 2;
  }
  TOwnedObject<HBRUSH> line(CreateSolidBrush(active ? RGB(64, 64, 64) : RGB(48, 48, 48)));
  FrameRect(dc, &c.Window, line);
  if (d.DetailedMode) {
    FrameRect(dc, &c.Upper, line);
    FrameRect(dc, &c.Inner, line);
  } else {
    RECT upper = c.Upper;
    --upper.bottom;
    FrameRect(dc, &upper, line);
  }
  TOwnedObject<HBRUSH> border(CreateSolidBrush(active ? RGB(128, 128, 128) : RGB(96, 96, 96)));
  const RECT& R = c.Window;
  const RECT& I = c.Inner;
  // Four strips fill the ring between the outer line and Inner. They start one pixel inside the
  // window, so the line drawn just before stays visible.
  const RECT fills[] = {{R.left + 1, R.top + 1, I.left, R.bottom - 1},
                        {R.left + 1, R.top + 1, R.right - 1, I.top},
                        {R.left + 1, I.bottom, R.right - 1, R.bottom - 1},
                        {I.right, R.top + 1, R.right - 1, R.bottom - 1}};
  for (const RECT& f : fills) FillRect(dc, &f, border);
  SetBkMode(dc, TRANSPARENT);
  // Falls back to a stock font while no caption font exists, so the title is measured and drawn
  // with the same font in either case.
  TSelectedObject font(
      dc, d.DialogCaptionFont ? static_cast<HGDIOBJ>(d.DialogCaptionFont) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32(dc, title.c_str(), static_cast<int>(title.size()), &size);
  // The expanded detailed dialog centres its title on the caption itself.
  const int top = detailedDialog && d.DetailedMode ? c.Caption.top : c.Caption.top - 1;
  const int y = top + (c.Caption.bottom - top - size.cy) / 2;
  // The active title is drawn twice, first dark and one pixel to the right, then white on top,
  // which gives it a shadow. The inactive title is drawn once, in grey.
  if (active) {
    SetTextColor(dc, RGB(34, 34, 34));
    TextOut(dc, c.Caption.left + 5, y, title.c_str(), static_cast<int>(title.size()));
    SetTextColor(dc, RGB(255, 255, 255));
  } else {
    SetTextColor(dc, RGB(224, 224, 224));
  }
  TextOut(dc, c.Caption.left + 4, y, title.c_str(), static_cast<int>(title.size()));
  return true;
}

// ---- Timers ----

void StartAutoClose(HWND dialog) {
  // Zero or a negative number of seconds turns automatic closing off. StopAutoClose tests the same
  // option, so it kills the timer just when one was set.
  if (DialogOptions().DialogCloseSeconds <= 0) return;
  ReporterDialogs().AutoCloseCount = 0;
  SetTimer(dialog, kAutoCloseTimer, 1000, AutoCloseTimerProc);
}

// Called once a second. With a limit of 30, the thirtieth tick without user activity closes the
// dialog. The count is not reset here, so if the dialog refuses to close, each later tick tries
// again until the user does something.
void AutoCloseTick(HWND dialog) {
  TReporterDialogs& d = ReporterDialogs();
  if (++d.AutoCloseCount < DialogOptions().DialogCloseSeconds) return;
  // SendMessage returns only after the dialog has handled WM_CLOSE, so the flag covers just that
  // handling. CloseMsDialog reads it to tell the timer's close from the user's.
  gClosingByTimer = true;
  SendMessage(dialog, WM_CLOSE, 0, 0);
  gClosingByTimer = false;
}

void ResetAutoClose() { ReporterDialogs().AutoCloseCount = 0; }

void StopAutoClose(HWND dialog) {
  if (DialogOptions().DialogCloseSeconds > 0) KillTimer(dialog, kAutoCloseTimer);
}

// Messages that restart the auto-close count. Mere mouse movement is left out, so a pointer
// crossing the dialog does not keep it open. WM_COMMAND also covers what the controls report, such
// as typing in an edit field.
bool IsUserActivity(UINT msg, bool withKeys) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      return true;
    case WM_KEYDOWN:
      return withKeys;
    default:
      return false;
  }
}

// Records the process's top-level windows as they are at this moment. KeepOnTopTick pushes only
// these behind the dialog, so a window opened later, such as a message box of the dialog itself,
// may stay in front.
void StartKeepOnTop(HWND dialog) {
  TReporterDialogs& d = ReporterDialogs();
  d.RecordedWindows.clear();
  EnumWindows(RecordWindow, reinterpret_cast<LPARAM>(&d.RecordedWindows));
  d.DialogWindow = dialog;
  SetTimer(dialog, kKeepOnTopTimer, 10, KeepOnTopTimerProc);
}

void KeepOnTopTick() {
  TReporterDialogs& d = ReporterDialogs();
  HWND front = GetForegroundWindow();
  // A top-most dialog needs no help, and without a foreground window there is nothing to move
  // behind it.
  if (d.DialogTopMost || !front || front == d.DialogWindow) return;
  DWORD process = 0;
  GetWindowThreadProcessId(front, &process);
  // Windows of other programs keep the foreground, so the user can still switch away from the
  // dialog.
  if (process != GetCurrentProcessId()) return;
  if (std::find(d.RecordedWindows.begin(), d.RecordedWindows.end(), front) == d.RecordedWindows.end()) return;
  SetForegroundWindow(d.DialogWindow);
}

void StopKeepOnTop(HWND dialog) {
  KillTimer(dialog, kKeepOnTopTimer);
  ReporterDialogs().DialogWindow = nullptr;
}

// ---- Placement ----

RECT WorkAreaOfWindow(HWND window) {
  // A system without monitors of its own to name has the one work area.
  const TLoadedLibrary user32("user32.dll");
  // Both functions are looked up at run time. If either is missing, or the monitor's data cannot
  // be read, the code falls through to the system's single work area.
  const auto monitorOf = user32.Entry<HMONITOR (*)(HWND, DWORD)>("MonitorFromWindow");
  const auto monitorInfo = user32.Entry<BOOL (*)(HMONITOR, MONITORINFO*)>("GetMonitorInfoA");
  MONITORINFO info;
  // GetMonitorInfo fails unless the size is filled in beforehand.
  info.cbSize = sizeof info;
  if (monitorOf && monitorInfo)
    if (HMONITOR monitor = monitorOf(window, MONITOR_DEFAULTTONEAREST); monitor && monitorInfo(monitor, &info))
      return info.rcWork;
  RECT area{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT WorkAreaOfActiveWindow() {
  HWND front = GetForegroundWindow();
  return WorkAreaOfWindow(front ? front : GetDesktopWindow());
}

namespace {
// An empty or inverted DialogWorkArea counts as not set, and the monitor of the foreground window
// is used instead.
RECT DialogArea() {
  const RECT& a = ReporterDialogs().DialogWorkArea;
  return a.right > a.left && a.bottom > a.top ? a : WorkAreaOfActiveWindow();
}
}  // namespace

// Sets the size and the position together. In a work area 1920 pixels wide, a window of 419 starts
// at (1920 - 419) / 2 = 750 from the left edge.
void CenterOnActiveMonitor(HWND window, int width, int height) {
  const RECT area = DialogArea();
  MoveWindow(window, area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2,
             width, height, TRUE);
}

// Unlike CenterOnActiveMonitor, this keeps the window's size, so any resizing has to be done
// first.
void CenterInRect(HWND window, const RECT& area) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ExtendDialogHeight(HWND window, int delta) {
  RECT r;
  GetWindowRect(window, &r);
  MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top + delta, TRUE);
}

// ---- Measuring and drawing ----

int32_t TextWidth(HWND window, HFONT font, const std::string& text) {
  TWindowDC dc(window);
  // Text has to be measured in the font it will be drawn with; a null font stands for the stock
  // one.
  TSelectedObject selected(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Works out the height a text needs when wrapped to a width, by cutting each line into pieces and
// filling rows with them. The dialogs place their controls by it, so it has to use the font the
// control will have.
int32_t WrappedTextHeight(HWND window, HFONT font, const std::string& text, int32_t width) {
  TWindowDC dc(window);
  TSelectedObject selected(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  // A width of 6 or less leaves no room: every piece then takes a line of its own.
  const int32_t room = width - 6;
  int32_t height = 0;
  for (std::string line : SplitLines(text)) {
    // An empty line is measured as a space; otherwise it would add no height and the blank line
    // would be lost.
    if (line.empty()) line = " ";
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0, n = 1; i < line.size(); i += n) {
      // The delimiter stays at the end of its piece: "a b-c" gives "a ", "b-" and "c". IsDelimiter
      // also sets n, which moves the loop past a two-byte sign.
      if (IsDelimiter(line, i, n)) {
        pieces.push_back(line.substr(start, i + n - start));
        start = i + n;
      }
    }
    if (start < line.size()) pieces.push_back(line.substr(start));
    int32_t used = 0;
    for (const std::string& piece : pieces) {
      SIZE size{};
      GetTextExtentPoint32(dc, piece.c_str(), static_cast<int>(piece.size()), &size);
      if (room <= 0) {
        height += size.cy;
        continue;
      }
      if (used == 0) height += size.cy;
      used += size.cx;
      // With a room of 100, a piece of 60 opens a row, and one of 50 brings the sum to 110; 110 /
      // 100 = 1 adds a row, which starts with that 50. A sum equal to the room already counts as
      // overflow.
      for (int32_t n = used / room; n > 0; --n) {
        height += size.cy;
        used = size.cx;
      }
    }
  }
  return height;
}

// A missing control gives an empty text, the same as an empty control.
std::string DialogItemText(HWND dialog, int id) {
  HWND item = Item(dialog, id);
  if (!item) return "";
  const auto length = static_cast<size_t>(SendMessage(item, WM_GETTEXTLENGTH, 0, 0));
  // The extra byte is for the terminating zero that WM_GETTEXT writes. The text is then cut to
  // what was really copied, because the announced length may be too large.
  std::string text(length + 1, '\0');
  const auto got =
      static_cast<size_t>(SendMessage(item, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(got, length));
  return text;
}

// The top bit of a key's state means that the key is down; the lowest bit is only the toggle
// state.
bool EscapeKeyDown() {
  BYTE keys[256] = {};
  return GetKeyboardState(keys) && (keys[VK_ESCAPE] & 0x80);
}

void DrawBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
  if (!bitmap) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  SetMapMode(source, GetMapMode(dc));
  // The colour of the top left pixel becomes the transparent one, so a bitmap drawn here needs
  // background in that corner.
  const COLORREF key = GetPixel(source, 0, 0);
  TransparentBlt(dc, x, y, width, height, source, 0, 0, width, height, key);
  // The bitmap has to be selected out before the DC goes, because a bitmap still selected cannot
  // be deleted later by its owner.
  SelectObject(source, old);
  DeleteDC(source);
}

// ---- The classic dialog's pieces ----

bool HasAtAndDot(const std::string& text) {
  // A rough test only: both characters have to occur somewhere, in either order, so "@." passes as
  // well.
  return text.find('@') != std::string::npos && text.find('.') != std::string::npos;
}

// Replaces the value of the report's item 3.3, which runs from after ": " to the end of its line.
// "\r\n  3.3 x: old\r\n" becomes "\r\n  3.3 x: new\r\n". If the item, the colon or the line end is
// not found, the text stays as it is.
void PatchUserEmailField(std::string& text, const std::string& email) {
  const size_t item = text.find("\r\n  3.3 ");
  if (item == std::string::npos) return;
  const size_t colon = text.find(": ", item);
  if (colon == std::string::npos) return;
  const size_t value = colon + 2;
  const size_t end = text.find("\r\n", value);
  if (end == std::string::npos) return;
  text.replace(value, end - value, email);
}

void SetMailSender(const std::string& address) { DialogOptions().Set(&TZuroriZodModuleOptions::MailSender, address); }

namespace {

// State of the classic dialog between its messages. There is one copy for the process, reset when
// the dialog starts and when it is destroyed. Link is in client coordinates and stays empty when
// the details link is not shown.
struct TMsDialog {
  RECT Link{0, 0, 0, 0};
  bool LinkHot = false;
  HBITMAP ErrorBitmap = nullptr;
  HBRUSH DialogBrush = nullptr;
};
TMsDialog gMs;

// Sets a label's text and font and gives it the height the wrapped text needs. With advance, y
// moves down by the text's height, so the caller can go on with the next control.
void PlaceMsLabel(HWND dialog, int x, int& y, HFONT font, bool advance, const std::string& text, int id, int width) {
  SetDlgItemText(dialog, id, text.c_str());
  SetItemFont(dialog, id, font);
  const int h = WrappedTextHeight(dialog, font, text, width);
  MoveWindow(Item(dialog, id), x, y, width, h + 1, TRUE);
  if (advance) y += h;
}

// The "&" marks the shortcut letter and is not drawn, so it must not count in the width. With a
// border metric of 1, a text of 70 pixels gives 70 + 16 + 4 = 90; one of 40 gives 60 and is raised
// to 75.
int FitButtonText(HWND dialog, const std::string& caption) {
  std::string plain = caption;
  plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
  return std::max(75,
                  TextWidth(dialog, ReporterDialogs().DialogBodyFont, plain) + 16 + 4 * GetSystemMetrics(SM_CYBORDER));
}

void PlaceMsButton(HWND dialog, int id, int x, int y, const std::string& caption, int height) {
  SetDlgItemText(dialog, id, caption.c_str());
  MoveWindow(Item(dialog, id), x, y, FitButtonText(dialog, caption), height, TRUE);
}

void DrawDetailsLink(HDC dc) {
  if (!DialogFlag(3)) return;
  TReporterDialogs& d = ReporterDialogs();
  TSelectedObject font(dc, d.DialogUnderlineFont);
  SetTextColor(dc, RGB(0, 0, 255));
  // The cursor is set while painting: WM_MOUSEMOVE invalidates the link whenever the pointer is
  // over it, so each move there ends here and brings the hand back.
  if (gMs.LinkHot) SetCursor(LoadCursor(nullptr, IDC_HAND));
  SetBkMode(dc, TRANSPARENT);
  // The link is invalidated without erasing, so its background has to be filled before the text is
  // drawn over it again.
  FillRect(dc, &gMs.Link, gMs.DialogBrush);
  const std::string link = DialogText(32);
  TextOut(dc, gMs.Link.left, gMs.Link.top, link.c_str(), static_cast<int>(link.size()));
}

// The way out for the buttons, the link, the timers and WM_CLOSE. Callers set SendChosen and
// DialogKindInUse first. An empty address is accepted, but one without "@" and "." brings up a box
// and leaves the dialog open.
void CloseMsDialog(HWND dialog) {
  TReport& r = DialogReport(dialog);
  TReporterDialogs& d = ReporterDialogs();
  // While the "Invalid email." box is open, a timer's or a second close waits for it.
  if (gEmailBoxOpen) return;
  d.UserEmail = Trim(DialogItemText(dialog, 111));
  if (HasAtAndDot(d.UserEmail)) {
    SetMailSender(d.UserEmail);
    PatchUserEmailField(r.ReportHeaderText, d.UserEmail);
    PatchUserEmailField(r.BugReportText, d.UserEmail);
    PatchUserEmailField(r.CurrentExceptionRecord.ReportText, d.UserEmail);
    // The copy has to be taken after the patch, or it would keep the old address.
    r.BugReportTextCopy = r.BugReportText;
    // MsInitDialog reads this entry back to fill in the address for the next report.
    WriteIniString(kDialogIniFile, "User", "Email", d.UserEmail);
  } else if (!d.UserEmail.empty()) {
    // The auto-close timer asks only once; the user may still be typing.
    if (gClosingByTimer && gTimerWarnedOfEmail) return;
    if (gClosingByTimer) gTimerWarnedOfEmail = true;
    gEmailBoxOpen = true;
    MessageBox(nullptr, DialogText(157).c_str(), DialogText(2).c_str(), kErrorBoxType);
    gEmailBoxOpen = false;
    return;
  }
  DialogOptions().ReproduceNotes = Trim(DialogItemText(dialog, 109));
  // A request already made stays, and the check box 104 can add one. A cancelled dialog clears
  // both.
  ReportHistory().PostActionRequested =
      (ReportHistory().PostActionRequested.load() || IsDlgButtonChecked(dialog, 104) == BST_CHECKED) &&
      !r.ReportDialogCancelled;
  EndDialog(dialog, 0);
}

// Builds the dialog from top to bottom: y is the next free row, and each optional part either
// moves it down or hides its controls. The report and the fonts have to be in place first, because
// the texts and their measuring depend on them.
void MsInitDialog(HWND dialog, LPARAM report) {
  KeepDialogReport(dialog, report);
  TReporterDialogs& d = ReporterDialogs();
  const TReport& r = DialogReport(dialog);
  const TZuroriZodModuleOptions& o = DialogOptions();
  gTimerWarnedOfEmail = false;
  PrepareDialogFrame(dialog, r.DialogKindInUse, false);
  CreateDialogFonts(dialog);
  gMs = TMsDialog{};
  gMs.ErrorBitmap = LoadBitmap(HInstance, "ZZ_Error");
  SetItemFont(dialog, 102, d.DialogBoldFont);
  SetItemFont(dialog, 105, d.DialogBoldFont);
  SetItemFont(dialog, 109, d.DialogFixedFont);
  for (int id : {103, 104, 106, 107, 108, 110, 111, 1000, 1001, 1002}) SetItemFont(dialog, id, d.DialogBodyFont);
  SetDlgItemText(dialog, 109, o.ReproduceNotes.c_str());
  SetDlgItemText(dialog, 111, ReadIniString(kDialogIniFile, "User", "Email", "").c_str());
  SetWindowText(dialog, DialogText(3).c_str());
  // Sending is offered only if a mail or web method is set, the report is not already logged and
  // flag 7 is on.
  d.SendOptionShown = (o.MailMethod != 0 || o.WebMethod != 0) && !r.AlreadyLogged && DialogFlag(7);
  if (!d.SendOptionShown) {
    ShowWindow(Item(dialog, 1000), SW_HIDE);
    EnableWindow(Item(dialog, 1000), FALSE);
    // With the send button gone, 1001 takes over as default button and gets the focus.
    // MsDialogProc then returns FALSE from WM_INITDIALOG, so that the dialog manager leaves this
    // focus alone.
    SendMessage(Item(dialog, 1000), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessage(Item(dialog, 1001), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SendMessage(dialog, DM_SETDEFID, 1001, 0);
    SetFocus(Item(dialog, 1001));
  }
  const std::string title = DialogText(26);
  const int titleHeight = WrappedTextHeight(dialog, d.DialogBoldFont, title, 356);
  // Centres the title in the banner, which is 51 pixels high: a title of 13 starts at 19. It has
  // its own variable, since the rows below start at a fixed 59.
  int top = (51 - titleHeight) / 2;
  PlaceMsLabel(dialog, 8, top, d.DialogBoldFont, false, title, 102, 356);
  int y = 59;
  PlaceMsLabel(dialog, 8, y, d.DialogBodyFont, true, ReportMessageText(r), 103, 397);
  // The count must exceed the threshold: with a threshold of 2, the check box first appears at a
  // count of 3.
  if (o.TerminateButtonAction != 0 && ReportHistory().ReportCount > o.TerminateButtonThreshold) {
    y += 10;
    PlaceMsLabel(dialog, 8, y, d.DialogBodyFont, true, DialogText(o.TerminateButtonAction == 1 ? 28 : 27), 104, 397);
  } else {
    ShowWindow(Item(dialog, 104), SW_HIDE);
  }
  if (d.SendOptionShown) {
    y += 10;
    PlaceMsLabel(dialog, 8, y, d.DialogBoldFont, true, DialogText(29), 105, 397);
    y += 2;
    PlaceMsLabel(dialog, 8, y, d.DialogBodyFont, true, DialogText(30), 106, 397);
  } else {
    ShowWindow(Item(dialog, 105), SW_HIDE);
    ShowWindow(Item(dialog, 106), SW_HIDE);
  }
  if (DialogFlag(3)) {
    y += 12;
    const std::string label = Trim(DialogText(31)) + " ";
    // The label's width, including its trailing space, decides where the link starts. The link is
    // drawn by DrawDetailsLink and is not a control, so its rectangle has to be worked out here
    // for painting and for mouse hits.
    const int lw = TextWidth(dialog, d.DialogBodyFont, label);
    gMs.Link.left = lw + 8;
    gMs.Link.top = y;
    PlaceMsLabel(dialog, 8, y, d.DialogBodyFont, true, label, 107, lw);
    gMs.Link.right = gMs.Link.left + TextWidth(dialog, d.DialogUnderlineFont, DialogText(32));
    gMs.Link.bottom = gMs.Link.top + WrappedTextHeight(dialog, d.DialogUnderlineFont, DialogText(32), 356);
  } else {
    ShowWindow(Item(dialog, 107), SW_HIDE);
  }
  // u is the height of one text line. The parts below measure it again in their own font, and the
  // last value also sets the height of the buttons.
  int u = WrappedTextHeight(dialog, d.DialogBodyFont, "O", 356);
  const int border = GetSystemMetrics(SM_CYBORDER);
  if (o.LogFlags & 2) {
    y += 12;
    PlaceMsLabel(dialog, 8, y, d.DialogBodyFont, true, DialogText(33), 108, 397);
    y += 2;
    u = WrappedTextHeight(dialog, d.DialogFixedFont, "O", 356);
    // Room for four lines of the fixed font plus the edit field's borders.
    const int h = 8 * border + 4 * u;
    MoveWindow(Item(dialog, 109), 8, y, 397, h, TRUE);
    y += h - 4;
  } else {
    ShowWindow(Item(dialog, 108), SW_HIDE);
    ShowWindow(Item(dialog, 109), SW_HIDE);
  }
  if (d.SendOptionShown && (o.MailMethod != 1 || o.WebMethod != 0)) {
    y += 12;
    const std::string label = DialogText(34) + " ";
    const int a = TextWidth(dialog, d.DialogBodyFont, label);
    u = WrappedTextHeight(dialog, d.DialogBodyFont, "O", 356);
    MoveWindow(Item(dialog, 111), a + 8, y, 397 - a, u + 8 * border, TRUE);
    // Lowers the label by four border widths against the edit field, which was placed first at the
    // old y.
    y += 4 * border;
    PlaceMsLabel(dialog, 8, y, d.DialogBodyFont, true, label, 110, a);
  } else {
    ShowWindow(Item(dialog, 110), SW_HIDE);
    ShowWindow(Item(dialog, 111), SW_HIDE);
  }
  y += 12;
  // With a border metric of 1 and a line height of 13, the buttons are 4 + 13 + 6 = 23 pixels
  // high.
  const int bh = 4 * border + u + 6;
  PlaceMsButton(dialog, 1002, 8, y, DialogText(21), bh);
  if (!DialogFlag(9)) ShowWindow(Item(dialog, 1002), SW_HIDE);
  const int cw = FitButtonText(dialog, DialogText(36));
  PlaceMsButton(dialog, 1001, 405 - cw, y, r.SendChosen && d.SendOptionShown ? DialogText(36) : DialogText(17), bh);
  const int dw = FitButtonText(dialog, DialogText(35));
  // Ends at 397 - cw, 8 pixels left of where button 1001 starts.
  PlaceMsButton(dialog, 1000, 397 - cw - dw, y, DialogText(35), bh);
  // The window's height is known only now, from the last row, the buttons, the caption and the
  // frame, so the centring has to come after the whole layout.
  CenterOnActiveMonitor(dialog, 419, GetSystemMetrics(SM_CYFRAME) + bh + 10 + GetSystemMetrics(SM_CYCAPTION) + y);
  gMs.DialogBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  gMs.LinkHot = false;
  // Fires right after the start. If WM_PAINT has not been handled by then, MsDialogProc closes the
  // dialog and ShowExceptionDialog shows a message box instead.
  SetTimer(dialog, kPaintCheckTimer, 1, nullptr);
  StartAutoClose(dialog);
  StartKeepOnTop(dialog);
}

// The flags have to be set before WM_CLOSE is sent, because CloseMsDialog reads
// ReportDialogCancelled to drop a requested action.
void MsCancel(HWND dialog) {
  TReport& r = DialogReport(dialog);
  r.SendChosen = 0;
  r.ReportDialogCancelled = 1;
  r.DialogKindInUse = 0;
  SendMessage(dialog, WM_CLOSE, 0, 0);
}

}  // namespace

INT_PTR MsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  TReporterDialogs& d = ReporterDialogs();
  if (IsUserActivity(msg, false)) ResetAutoClose();
  switch (msg) {
    case WM_INITDIALOG:
      MsInitDialog(dialog, lParam);
      return d.SendOptionShown ? TRUE : FALSE;
    case WM_PAINT: {
      // This flag is the proof that the dialog appeared; both the paint check timer and
      // ShowExceptionDialog go by it.
      DialogReport(dialog).DialogPainted = 1;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      RECT banner{0, 0, 413, 51};
      FillRect(dc, &banner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      FrameRect(dc, &banner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DrawBitmapKeyed(dc, gMs.ErrorBitmap, 372, 9, 32, 32);
      DrawDetailsLink(dc);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The title label lies on the white banner, so it gets a white background instead of the
      // dialog's colour.
      if (reinterpret_cast<HWND>(lParam) == Item(dialog, 102)) {
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
      }
      return FALSE;
    case WM_MOUSEMOVE: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      gMs.LinkHot = DialogFlag(3) && PtInRect(&gMs.Link, p);
      if (gMs.LinkHot) InvalidateRect(dialog, &gMs.Link, FALSE);
      return TRUE;
    }
    case WM_LBUTTONUP:
      if (gMs.LinkHot) {
        // Kind 3 is left behind on purpose of the loop: RunDialogLoop finds it after this dialog
        // has closed and shows the detailed dialog next.
        DialogReport(dialog).DialogKindInUse = 3;
        CloseMsDialog(dialog);
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // An edit field that loses the focus while Escape is down counts as a cancel too, beside the
      // usual IDCANCEL.
      if (id == IDCANCEL || (HIWORD(wParam) == EN_KILLFOCUS && (id == 103 || id == 109) && EscapeKeyDown())) {
        MsCancel(dialog);
      } else if (id == 1000 && HIWORD(wParam) == BN_CLICKED) {
        TReport& r = DialogReport(dialog);
        r.SendChosen = 1;
        r.DialogKindInUse = 0;
        CloseMsDialog(dialog);
      } else if (id == 1001 && HIWORD(wParam) == BN_CLICKED) {
        TReport& r = DialogReport(dialog);
        // With the send button on show, choosing this button means not sending. Without it the
        // user had no such choice, so the earlier setting stays.
        r.SendChosen = r.SendChosen && !d.SendOptionShown;
        r.DialogKindInUse = 0;
        CloseMsDialog(dialog);
      } else if (id == 1002 && HIWORD(wParam) == BN_CLICKED) {
        TReport& r = DialogReport(dialog);
        // The custom button closes the dialog only if its handler's result asks for it.
        if (DispatchCustomButtonClick(r)) {
          r.DialogKindInUse = 0;
          CloseMsDialog(dialog);
        }
      }
      return TRUE;
    }
    case WM_TIMER:
      if (wParam != kPaintCheckTimer) return FALSE;
      KillTimer(dialog, kPaintCheckTimer);
      if (!DialogReport(dialog).DialogPainted) {
        DialogReport(dialog).DialogKindInUse = 0;
        CloseMsDialog(dialog);
      }
      return TRUE;
    case WM_CLOSE:
      DialogReport(dialog).DialogKindInUse = 0;
      CloseMsDialog(dialog);
      return TRUE;
    case WM_DESTROY:
      // The timers go first, then the fonts and drawing objects. The final reset clears the
      // deleted handles, so that nothing can use them again.
      StopAutoClose(dialog);
      StopKeepOnTop(dialog);
      FreeDialogFonts();
      if (gMs.ErrorBitmap) DeleteObject(gMs.ErrorBitmap);
      if (gMs.DialogBrush) DeleteObject(gMs.DialogBrush);
      gMs = TMsDialog{};
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- The dialog loop ----

void DialogClosedAction(TReport& r) {
  bool execute = ReportHistory().PostActionRequested.load() != 0;
  // The lambda works on locals by reference. The flag is stored again after the dispatch, and
  // ShowExceptionDialog reads it there to see whether the request still stands.
  RunInRaisingThread([&] { DispatchActionNotify(r, 8, execute); });
  ReportHistory().PostActionRequested = execute;
}

// Shows one dialog of the kind in DialogKindInUse: 3 is the detailed one, 2 the classic one, 1 a
// message box, and other values show nothing. The dialog may leave a new kind behind, which
// RunDialogLoop handles.
void ShowExceptionDialog(TReport& r, bool beep) {
  TReporterDialogs& d = ReporterDialogs();
  d.DialogFailed = 0;
  // The detailed dialog's pages are rich-edit controls.
  const TLoadedLibrary richEdit("RICHED20.DLL");
  HWND foreground = GetForegroundWindow();
  d.DialogWindow = nullptr;
  // A plain message box with the error icon brings its own sound, so kind 1 gets no extra beep.
  if (beep && r.DialogKindInUse != 1) MessageBeep(MB_ICONHAND);
  // A faulting thread waits for as long as the user takes, and no longer than the window lives.
  const TFaultReportSigns signs;
  auto messageBox = [&] {
    r.DialogPainted = 1;
    MessageBox(nullptr, ReportMessageText(r).c_str(), DialogText(3).c_str(), kErrorBoxType);
  };
  bool done = false;
  while (!done) {
    done = true;
    r.DialogPainted = 0;
    if (r.DialogKindInUse == 3) {
      DialogBoxParam(HInstance, "ZZ_Dialog", nullptr, ExceptionDialogProc, reinterpret_cast<LPARAM>(&r));
    } else if (r.DialogKindInUse == 2) {
      DialogBoxParam(HInstance, "ZZ_MS_Dialog", nullptr, MsDialogProc, reinterpret_cast<LPARAM>(&r));
    } else if (r.DialogKindInUse == 1) {
      messageBox();
      r.DialogKindInUse = 0;
    } else {
      r.DialogPainted = 1;
    }
    // Read before the fallback box, which sets DialogPainted itself; the failure still has to be
    // recorded further down.
    const bool painted = r.DialogPainted.load() != 0;
    if (!painted) messageBox();
    if (ReportHistory().PostActionRequested.load()) {
      ClearLastReporterError();
      DialogClosedAction(r);
      // If the request is withdrawn, the loop goes round once more with the kind the dialog left.
      // With kind 0 that round shows nothing and ends.
      done = ReportHistory().PostActionRequested.load() != 0;
    }
    if (!painted) {
      // Kind 0 stops RunDialogLoop from trying again, and DialogFailed keeps AskReproduceSteps and
      // StartSendProgress from opening windows in their turn.
      SetLastReporterError(eeShowError, "Cannot show the DialogBox window.");
      r.DialogKindInUse = 0;
      d.DialogFailed = 1;
    }
  }
  // The window that had the foreground before may have been closed meanwhile, so it is tested
  // first.
  if (foreground && IsWindow(foreground)) SetForegroundWindow(foreground);
}

// ---- Ready before the first report ----

namespace {

// Sets up the dialog's frame and fonts and measures and draws text with each font where
// nothing shows: the dialog itself is never shown.
INT_PTR WarmUpDialogProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  TReporterDialogs& d = ReporterDialogs();
  // This dialog has no report stored with it, so nothing called here may use DialogReport; the
  // kind is passed as a plain 0.
  PrepareDialogFrame(dialog, 0, false);
  CreateDialogFonts(dialog);
  const std::string sample = "Error occurred 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz.:,-()";
  {
    TWindowDC screen(dialog);
    TMemoryDC memory;
    TOwnedObject<HBITMAP> picture(CreateCompatibleBitmap(screen, 512, 32));
    TSelectedObject drawnInto(memory, picture.Get());
    for (HFONT font : {d.DialogBodyFont, d.DialogBoldFont, d.DialogUnderlineFont, d.DialogFixedFont}) {
      WrappedTextHeight(dialog, font, sample, 300);
      TSelectedObject withFont(memory, font);
      RECT area{0, 0, 512, 32};
      DrawText(memory, sample.c_str(), -1, &area, DT_LEFT | DT_NOPREFIX);
    }
  }
  // The block above has ended by now, so no font is still selected into a DC when it is deleted.
  FreeDialogFonts();
  return FALSE;
}

}  // namespace

// Goes through creating a dialog once ahead of time. It uses the shared fonts and frame settings
// and frees the fonts again, so it must not run while another dialog is open.
void WarmUpDialogs() {
  HRSRC resource = FindResource(HInstance, "ZZ_MS_Dialog", RT_DIALOG);
  if (!resource) return;
  TDialogTemplate hidden =
      ReadDialogTemplate(LockResource(LoadResource(HInstance, resource)), SizeofResource(HInstance, resource));
  // The template's visible style is cleared before creation; otherwise the window would flash up.
  hidden.Style &= ~static_cast<uint32_t>(WS_VISIBLE);
  if (HWND dialog = CreateDialogIndirectParam(HInstance, hidden, nullptr, WarmUpDialogProc, 0)) DestroyWindow(dialog);
  TOwnedObject<HBITMAP> picture(LoadBitmap(HInstance, "ZZ_Error"));
}

// ---- The reproduce-steps box ----

namespace {
constexpr int kRequestCaption = 123;
}  // namespace

// Asks for the steps that led to the error and keeps them in ReproduceNotes, which also fills the
// field at the start, so earlier notes can be continued.
INT_PTR RequestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  TReporterDialogs& d = ReporterDialogs();
  if (IsUserActivity(msg, true)) ResetAutoClose();
  switch (msg) {
    case WM_INITDIALOG: {
      KeepDialogReport(dialog, lParam);
      PrepareDialogFrame(dialog, DialogReport(dialog).DialogKindInUse, false);
      CreateDialogFonts(dialog);
      SetWindowText(dialog, DialogText(kRequestCaption).c_str());
      SetDlgItemText(dialog, 100, DialogText(124).c_str());
      SetDlgItemText(dialog, 2, DialogText(125).c_str());
      SetItemFont(dialog, kSendStatusItem, d.DialogBodyFont);
      SetItemFont(dialog, 2, d.DialogBodyFont);
      SetItemFont(dialog, 101, d.DialogFixedFont);
      SetDlgItemText(dialog, 101, DialogOptions().ReproduceNotes.c_str());
      RECT r;
      GetWindowRect(dialog, &r);
      const int w = (r.right - r.left) - 27;
      const int h = WrappedTextHeight(dialog, d.DialogBodyFont, DialogText(124), w);
      // Taken from the height before the window is extended. With w 400, h 26 and a height of 300,
      // b is 191: the edit field runs from 40 to 231, and the button from 237 to 260. The button
      // ends at w + 10, in line with the field's right edge.
      const int b = (r.bottom - r.top) - h - 83;
      ExtendDialogHeight(dialog, h - 10);
      MoveWindow(Item(dialog, 100), 10, 10, w, h, TRUE);
      MoveWindow(Item(dialog, 101), 10, h + 14, w, b, TRUE);
      MoveWindow(Item(dialog, 2), w - 65, h + b + 20, 75, 23, TRUE);
      StartAutoClose(dialog);
      CenterInRect(dialog, DialogArea());
      StartKeepOnTop(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      // The button has the id 2, which is IDCANCEL, so a click, Escape and WM_CLOSE all end here.
      // Each of them keeps the text.
      if (LOWORD(wParam) == IDCANCEL) {
        DialogOptions().ReproduceNotes = Trim(DialogItemText(dialog, 101));
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_CLOSE:
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_PAINT:
      DialogReport(dialog).DialogPainted = 1;
      // Only the flag is needed; returning FALSE leaves the painting itself to the system.
      return FALSE;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      if (!PaintDialogCaption(msg, wParam, DialogText(kRequestCaption), dialog)) return FALSE;
      // A dialog procedure passes its result for these messages through this slot. For
      // WM_NCACTIVATE, TRUE lets the change of activation go ahead.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_DESTROY:
      StopAutoClose(dialog);
      StopKeepOnTop(dialog);
      FreeDialogFonts();
      return TRUE;
    default:
      return FALSE;
  }
}

// Opens the box only if notes are enabled, a user is present, the report is new and will be sent
// or written to a file, and no dialog has failed before. The painted flag is cleared on both
// sides, so it says nothing about the next dialog.
void AskReproduceSteps(TReport& r) {
  const TZuroriZodModuleOptions& o = DialogOptions();
  r.DialogPainted = 0;
  if ((o.LogFlags & 2) && IsInteractiveApp() && !r.AlreadyLogged && (r.SendChosen || o.WriteLogFile) &&
      !ReporterDialogs().DialogFailed) {
    // A faulting thread waits while the user writes.
    const TFaultReportSigns signs;
    DialogBoxParam(HInstance, "ZZ_Request", nullptr, RequestDialogProc, reinterpret_cast<LPARAM>(&r));
  }
  r.DialogPainted = 0;
}

// ---- The send-progress window ----

namespace {
// Shared between the code that starts the window and its procedure. Report has to be set before
// the window is created, because the creation parameter carries only the modal flag.
struct TSendDialog {
  HBITMAP Picture = nullptr;
  bool Modal = false;
  // The report being sent, for the window of a thread of its own.
  TReport* Report = nullptr;
};
TSendDialog gSend;
constexpr int kSendCaption = 110;
}  // namespace

POINT SendDialogPosition(int width, int height) {
  const RECT area = DialogArea();
  return POINT{area.right - width, area.bottom - height};
}

INT_PTR SendProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  TReporterDialogs& d = ReporterDialogs();
  switch (msg) {
    case WM_INITDIALOG: {
      KeepDialogReport(dialog, reinterpret_cast<LPARAM>(gSend.Report));
      gSend.Modal = lParam != 0;
      // A window that is not modal gets the self-drawn frame whatever the dialog flags say.
      PrepareDialogFrame(dialog, DialogReport(dialog).DialogKindInUse, !gSend.Modal);
      CreateDialogFonts(dialog);
      d.SendDialogInline = DialogReport(dialog).ReportRunsInline.load();
      d.SendDialogWindow = dialog;
      SetWindowText(dialog, DialogText(kSendCaption).c_str());
      SetItemFont(dialog, kSendStatusItem, d.DialogBodyFont);
      gSend.Picture = LoadBitmap(HInstance, "ZZ_Send");
      // A modal window is centred and kept in front. The other one goes to the lower right corner
      // of the work area without being activated by the move.
      if (gSend.Modal) {
        CenterInRect(dialog, DialogArea());
        StartKeepOnTop(dialog);
      } else {
        RECT r;
        GetWindowRect(dialog, &r);
        const POINT at = SendDialogPosition(r.right - r.left, r.bottom - r.top);
        SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return TRUE;
    }
    case WM_SETFOCUS:
      // Getting the focus is the sign StartSendProgress waits for before it lets the sending go
      // on.
      d.SendDialogReady = 1;
      return FALSE;
    case WM_PAINT: {
      DialogReport(dialog).DialogPainted = 1;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      DrawBitmapKeyed(dc, gSend.Picture, 8, 8, 32, 32);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      if (!PaintDialogCaption(msg, wParam, DialogText(kSendCaption), dialog)) return FALSE;
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_CLOSE_SEND_PROGRESS:
      EndDialog(dialog, 0);
      // A modeless window (inline sending) goes with its end.
      if (!gSend.Modal || DialogReport(dialog).ReportRunsInline) DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      // Matches WM_INITDIALOG, where only a modal window started this timer.
      if (gSend.Modal) StopKeepOnTop(dialog);
      FreeDialogFonts();
      if (gSend.Picture) DeleteObject(gSend.Picture);
      gSend.Picture = nullptr;
      // Nothing may reach a window that is gone.
      d.SendDialogWindow = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

void RunSendProgressDialog(TReport& r, bool modal) {
  r.DialogPainted = 0;
  gSend.Report = &r;
  const LPARAM param = modal ? 1 : 0;
  // An inline report creates the window and returns at once, with the messages left to the
  // caller's thread. Otherwise the call lasts until the window is closed, so it needs a thread of
  // its own.
  if (r.ReportRunsInline)
    CreateDialogParam(HInstance, "ZZ_Server", nullptr, SendProgressDialogProc, param);
  else
    DialogBoxParam(HInstance, "ZZ_Server", nullptr, SendProgressDialogProc, param);
  r.DialogPainted = 0;
}

namespace {

// The background send's progress window runs in a thread object of its own. It is one of the
// reporter's own threads, which the thread registry never holds: a report made meanwhile
// neither shows nor freezes it.
class TSendDialogThread : public TThread {
 public:
  CLASS_INFO(TSendDialogThread, TThread)
  TSendDialogThread(TReport& report, bool modal) : TThread(true), FReport(report), FModal(modal) {}

 protected:
  // The thread lives exactly as long as its dialog.
  void Execute() override { RunSendProgressDialog(FReport, FModal); }

 private:
  // Held by reference, so the report must not go away before the progress window has closed.
  TReport& FReport;
  bool FModal;
};

}  // namespace

void StartSendProgress(TReport& r, bool modal) {
  TReporterDialogs& d = ReporterDialogs();
  const TZuroriZodModuleOptions& o = DialogOptions();
  // Cleared before the window is started, because the wait below would otherwise end on the
  // readiness of an earlier one.
  d.SendDialogWindow = nullptr;
  d.SendDialogReady = 0;
  d.SendMessageNumber = d.SendMessageTotal = 0;
  if (!(o.SendFlags & 1) || (o.MailMethod == 0 && o.WebMethod == 0) || !IsInteractiveApp() || d.DialogFailed) {
    // No window is wanted here, so the flag is set by hand and does not look like a dialog that
    // failed to paint.
    r.DialogPainted = 1;
    return;
  }
  if (r.ReportRunsInline) {
    RunSendProgressDialog(r, modal);
  } else {
    TSendDialogThread* thread = nullptr;
    {
      const TCreatingOwnThread own;
      thread = new TSendDialogThread(r, modal);
    }
    // The thread was created suspended, so these settings are in place before it runs. After
    // Resume it may finish and free itself at any time, so the pointer is not used again.
    thread->SetFreeOnTerminate(true);
    thread->SetPriority(tpHighest);
    thread->Resume();
  }
  // Bounded, and with this thread's messages flowing, so that a window that never takes the
  // focus cannot hold the sending up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!d.SendDialogReady && std::chrono::steady_clock::now() < end) {
    MSG msg;
    // An inline window belongs to this very thread and could not receive the focus message without
    // this pumping.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    ServiceWindowSystem();
    Sleep(10);
  }
}

// Shows the report's dialog again while a dialog leaves another kind to show; a failure of the
// dialogs is the reporter's error of the section "GUI" and does not stop the report. A report
// given up meanwhile is no failure of the dialogs: it ends the report, dialog and all.
void RunDialogLoop(TReport& r) {
  try {
    r.DialogReshown = 0;
    bool beep = true;
    for (;;) {
      ShowExceptionDialog(r, beep);
      // Following the details link of the classic dialog leaves kind 3, so the detailed dialog
      // comes next; kind 0 ends the loop. Only the first dialog beeps.
      if (r.DialogKindInUse == 0) break;
      beep = false;
      r.DialogReshown = 1;
    }
  } catch (const TReportAbandoned&) {
    // This handler has to stand before the others, since the last one would swallow the exception
    // and the report would carry on.
    throw;
  } catch (const Exception& e) {
    // Actions are off only while the error is recorded; the last line of the function turns them
    // on again.
    r.ActionAllowed = 0;
    SetLastReporterError(eeShowError, "[GUI] " + e.Message());
  } catch (...) {
    r.ActionAllowed = 0;
    SetLastReporterError(eeShowError, "[GUI] ");
  }
  r.ActionAllowed = 1;
}
