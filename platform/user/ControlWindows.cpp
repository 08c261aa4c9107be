#include "platform/user/ControlWindows.h"

namespace {
constexpr const char* kFontProp = "TarvolinControlFont";
}

namespace user_internal {

bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_SETFONT) {
    SetProp(hwnd, kFontProp, reinterpret_cast<HANDLE>(wParam));
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    result = reinterpret_cast<LRESULT>(GetProp(hwnd, kFontProp));
    return true;
  }
  return false;
}

HFONT ControlFont(HWND hwnd) {
  auto font = static_cast<HFONT>(GetProp(hwnd, kFontProp));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TControlPaint::TControlPaint(HWND hwnd, WPARAM wParam, UINT ctlColorMsg)
    : FHwnd(hwnd), FDC(reinterpret_cast<HDC>(wParam)), FOwnDC(!wParam) {
  if (FOwnDC) FDC = BeginPaint(hwnd, &FPaint);
  FSaved = SaveDC(FDC);
  GetClientRect(hwnd, &FClient);
  SelectObject(FDC, ControlFont(hwnd));
  SetTextColor(FDC, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(FDC, GetSysColor(COLOR_BTNFACE));
  FBrush = reinterpret_cast<HBRUSH>(
      SendMessage(GetParent(hwnd), ctlColorMsg, reinterpret_cast<WPARAM>(FDC), reinterpret_cast<LPARAM>(hwnd)));
  if (!FBrush) FBrush = GetSysColorBrush(COLOR_BTNFACE);
  SetBkMode(FDC, TRANSPARENT);
}

TControlPaint::~TControlPaint() {
  RestoreDC(FDC, FSaved);
  if (FOwnDC) EndPaint(FHwnd, &FPaint);
}

LRESULT DefWindowProcAndRedraw(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL erase) {
  LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
  InvalidateRect(hwnd, nullptr, erase);
  return result;
}

void DrawControlText(HDC dc, const std::string& text, RECT rect, UINT format, bool enabled) {
  if (enabled) {
    DrawText(dc, text.c_str(), -1, &rect, format);
    return;
  }
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  OffsetRect(&rect, 1, 1);
  DrawText(dc, text.c_str(), -1, &rect, format);
  OffsetRect(&rect, -1, -1);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), -1, &rect, format);
  SetTextColor(dc, old);
}

void RegisterControlClass(const char* name, WNDPROC proc, int slots, const char* cursor) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = slots * 8;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClass(wc);
}

}  // namespace user_internal
