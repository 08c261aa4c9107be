// What the control windows share. The window manager's control classes (BUTTON, STATIC,
// EDIT, LISTBOX, COMBOBOX, track bar, up-down, progress) get their class registration, the font
// set by WM_SETFONT, the colours the parent picks through WM_CTLCOLOR..., notifications, paint
// scopes and the front of their window procedure here; the scroll steps at the end also serve
// the class library's scrolled controls.
#pragma once

#include <cstdint>
#include <string>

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

void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();

template <typename T>
T* ControlWindowState(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}
void SetControlWindowState(HWND hwnd, void* state);

DWORD WindowStyle(HWND hwnd);
RECT ClientRectOf(HWND hwnd);
// Marks the whole control to be painted again, background and all.
void InvalidateControl(HWND hwnd);

// WM_COMMAND with the window's id and `code` to `target` (nothing when there is none).
void NotifyCommand(HWND hwnd, HWND target, UINT code);
// Asks `target` (or the default answer) for the colours of `dc`; the brush to fill with.
HBRUSH AskControlColor(HWND hwnd, HWND target, UINT msg, HDC dc);
// Answers WM_ERASEBKGND: the client area filled with the brush `color` gives for the DC in wParam.
LRESULT EraseControlBackground(HWND hwnd, WPARAM wParam, HBRUSH (*color)(HWND, HDC));

// Selects a control's font (the default GUI font when null) into a DC while it lives.
class TFontDC {
 public:
  TFontDC(HDC dc, HFONT font);
  ~TFontDC();
  TFontDC(const TFontDC&) = delete;
  TFontDC& operator=(const TFontDC&) = delete;

 private:
  HDC FDC;
  HGDIOBJ FOld;
};

// A memory DC with a control's font, for measuring text.
class TMeasureDC {
 public:
  explicit TMeasureDC(HFONT font);
  ~TMeasureDC();
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  TFontDC FFont;
};

// The height of a line in the font selected into `dc` (at least 1).
int32_t LineHeight(HDC dc);
// The height of a line in the font (the default GUI font when null).
int32_t FontLineHeight(HFONT font);

// WM_GETTEXT: as much of `text` as the buffer of `size` bytes holds with its terminating zero;
// the answer is the number of bytes copied without it.
LRESULT CopyWindowText(const std::string& text, WPARAM size, LPARAM buffer);

// How many lines a turn of the mouse wheel (WM_MOUSEWHEEL's wParam) scrolls: down positive.
int32_t WheelScrollLines(WPARAM wParam);
// WM_LBUTTONUP ends a drag that `dragging` marks and lets the mouse go; WM_CAPTURECHANGED (the
// mouse taken away) only ends it.
void EndMouseDrag(UINT msg, bool& dragging);

// Answers WM_PAINT (into the DC in WParam when there is one) and WM_PRINTCLIENT with `paint(dc)`.
template <typename F>
void PaintControlWindow(HWND hwnd, UINT msg, WPARAM wParam, F&& paint) {
  if (wParam || msg == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wParam));
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(dc);
  EndPaint(hwnd, &ps);
}

// Whether a message may have changed what a control shows (painting itself changes nothing).
inline bool MayChangeView(UINT msg) { return msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCPAINT; }

// The procedure of a standard control window: Create makes its state at WM_NCCREATE, which is
// freed after WM_NCDESTROY; every message between goes to Handle, and after one that may have
// changed what the control shows, Sync (when given) brings its scroll bars up to date.
template <typename T, T* (*Create)(HWND, const CREATESTRUCT&), LRESULT (*Handle)(HWND, T&, UINT, WPARAM, LPARAM),
          void (*Sync)(HWND, T&) = nullptr>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetControlWindowState(hwnd, Create(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lParam)));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  T* state = ControlWindowState<T>(hwnd);
  if (!state) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetControlWindowState(hwnd, nullptr);
    delete state;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  LRESULT result = Handle(hwnd, *state, msg, wParam, lParam);
  if constexpr (Sync != nullptr) {
    if (MayChangeView(msg)) Sync(hwnd, *state);
  }
  return result;
}

}  // namespace user_internal

// The steps of a scrolled view, where its scroll bar's thumb is, and its first and last places.
struct TScrollSteps {
  int32_t Line, Page, Thumb, First, Last;
};
// Where a scroll bar's request (the code of WM_VSCROLL or WM_HSCROLL) moves a view that is at
// `current`: a line or a page either way, the thumb, the first or the last place; false for
// requests that move nothing.
bool ScrollRequestTarget(UINT code, int32_t current, const TScrollSteps& steps, int32_t& target);
// Where the user is dragging the thumb of a scroll bar (SB_HORZ, SB_VERT or SB_CTL).
int32_t ScrollTrackPosition(HWND hwnd, int bar);
