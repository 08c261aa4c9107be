// What the standard control windows (EDIT, LISTBOX, COMBOBOX) share: their class registration,
// the state each window keeps behind its first extra word, notifications and colour questions
// to the window they report to, and painting into the DC a message brings or a paint DC.
#pragma once

#include <cstdint>

#include "platform/user/User.h"

// Registers a standard control class once (later calls do nothing): double clicks, one pointer
// of window memory for the state, the given cursor.
void RegisterControlWindowClass(const char* name, WNDPROC proc, const char* cursor);

template <typename T>
T* ControlWindowState(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}
void SetControlWindowState(HWND hwnd, void* state);

// WM_COMMAND with the window's id and `code` to `target` (nothing when there is none).
void NotifyCommand(HWND hwnd, HWND target, UINT code);
// Asks `target` (or the default answer) for the colours of `dc`; the brush to fill with.
HBRUSH AskControlColor(HWND hwnd, HWND target, UINT msg, HDC dc);
// The height of a line in the font (the default GUI font when null).
int32_t FontLineHeight(HFONT font);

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

// The procedure of a standard control window: Create makes its state at WM_NCCREATE, which is
// freed after WM_NCDESTROY; every message between goes to Handle.
template <typename T, T* (*Create)(HWND, const CREATESTRUCT&), LRESULT (*Handle)(HWND, T&, UINT, WPARAM, LPARAM)>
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
  return Handle(hwnd, *state, msg, wParam, lParam);
}

// Whether a message may have changed what a control shows (painting itself changes nothing).
inline bool MayChangeView(UINT msg) { return msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCPAINT; }
