// What the standard control windows (EDIT, LISTBOX, COMBOBOX) share: their class registration,
// the state each window keeps behind its first extra word, notifications and colour questions
// to the window they report to, and painting into the DC a message brings or a paint DC; and
// what a scroll bar's requests move a scrolled view to, for them and the class library's controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user/User.h"

// Registers a standard control class once (later calls do nothing): double clicks, one pointer
// of window memory for the state, the given cursor.
void RegisterControlWindowClass(const char* name, WNDPROC proc, const char* cursor);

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
