/*
 * Registers control classes whose extra window bytes hold the state pointer that
 * SetControlWindowState stores at offset 0, and gives controls a shared way to report commands,
 * get a background brush and measure a font.
 */
#include "platform/classlib/ControlWindows.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"

void RegisterControlWindowClass(const char* name, WNDPROC proc, const char* cursor) {
  WNDCLASS existing;
  // A class name can be registered once, so a later call leaves the class as it is, whatever
  // procedure and cursor it passes.
  if (GetClassInfo(nullptr, name, existing)) return;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClass(wc);
}

void SetControlWindowState(HWND hwnd, void* state) { SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state)); }

void NotifyCommand(HWND hwnd, HWND target, UINT code) {
  if (target)
    SendMessage(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), static_cast<int>(code)),
                reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH AskControlColor(HWND hwnd, HWND target, UINT msg, HDC dc) {
  auto w = reinterpret_cast<WPARAM>(dc);
  auto l = reinterpret_cast<LPARAM>(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(target ? SendMessage(target, msg, w, l) : DefWindowProc(hwnd, msg, w, l));
  bool textArea = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  // A null answer falls back to a system brush, so the caller has one to fill with.
  return brush ? brush : GetSysColorBrush(textArea ? COLOR_WINDOW : COLOR_BTNFACE);
}

int32_t FontLineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int32_t>(1, tm.tmHeight);
}
