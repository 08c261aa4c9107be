// What the window manager's control classes share: the font set by WM_SETFONT, the colours
// the parent picks through WM_CTLCOLOR..., and a paint scope that honours a DC in wParam
// (the class library paints controls into a DC of its own).
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/user/StdControls.h"

namespace user_internal {

// WM_SETFONT and WM_GETFONT for any control; false for other messages.
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
HFONT ControlFont(HWND hwnd);

// Paints a control: the DC from wParam when there is one, else BeginPaint; the control's font
// and the colours its parent gives are selected, the background brush is Brush.
class TControlPaint {
 public:
  TControlPaint(HWND hwnd, WPARAM wParam, UINT ctlColorMsg);
  ~TControlPaint();
  TControlPaint(const TControlPaint&) = delete;
  TControlPaint& operator=(const TControlPaint&) = delete;
  HDC DC() const { return FDC; }
  HBRUSH Brush() const { return FBrush; }
  RECT Client() const { return FClient; }

 private:
  HWND FHwnd;
  HDC FDC;
  bool FOwnDC;
  int FSaved;
  HBRUSH FBrush;
  RECT FClient;
  PAINTSTRUCT FPaint;
};

// The procedure of a control class: WM_PAINT goes to Paint (with wParam, where the class library
// passes a DC of its own), the background is left to Paint (WM_ERASEBKGND), and with KeepsFont
// the control keeps the font WM_SETFONT gives; every other message goes to Handle.
template <void (*Paint)(HWND, WPARAM), LRESULT (*Handle)(HWND, UINT, WPARAM, LPARAM), bool KeepsFont = true>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (KeepsFont && HandleFontMessage(hwnd, msg, wParam, lParam, result)) return result;
  if (msg == WM_PAINT) {
    Paint(hwnd, wParam);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return Handle(hwnd, msg, wParam, lParam);
}

// The default handling of a message that changes what a control shows (WM_ENABLE, WM_SETTEXT),
// then the control marked to be painted again.
LRESULT DefWindowProcAndRedraw(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL erase);

// Draws a caption with its '&' marks in the rectangle; grey and embossed when disabled.
void DrawControlText(HDC dc, const std::string& text, RECT rect, UINT format, bool enabled);

// Extra bytes of a window as a number.
inline LONG_PTR ExtraValue(HWND hwnd, int slot) { return GetWindowLongPtr(hwnd, slot * 8); }
inline void SetExtraValue(HWND hwnd, int slot, LONG_PTR v) { SetWindowLongPtr(hwnd, slot * 8, v); }

// Registers a control class once; the class keeps `slots` numbers per window.
void RegisterControlClass(const char* name, WNDPROC proc, int slots, const char* cursor = IDC_ARROW);
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterTrackBarClass();
void RegisterUpDownClass();
void RegisterProgressClass();

}  // namespace user_internal
