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
#include "platform/user/DCGuards.h"
#include "platform/user/StdControls.h"

namespace user_internal {

// WM_SETFONT and WM_GETFONT for any control; false for other messages.
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
HFONT ControlFont(HWND hwnd);

// A control's paint scope on a DC: the DC's state saved, the control's font and the colours its
// parent gives selected; the background brush is Brush.
class TControlPaint {
 public:
  TControlPaint(HWND hwnd, HDC dc, UINT ctlColorMsg);
  ~TControlPaint();
  TControlPaint(const TControlPaint&) = delete;
  TControlPaint& operator=(const TControlPaint&) = delete;
  HDC DC() const { return FDC; }
  HBRUSH Brush() const { return FBrush; }
  RECT Client() const { return FClient; }

 private:
  HDC FDC;
  int FSaved;
  HBRUSH FBrush;
  RECT FClient;
};

// The default handling of a message that changes what a control shows (WM_SETTEXT),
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
void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterTabControlClass();
void RegisterRichEditClass();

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

// Fills `r` with a view's own background colour; text drawn after it leaves that colour showing.
void FillViewBackground(HDC dc, const RECT& r, COLORREF back);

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

// A memory DC with a control's font, for measuring text. Each thread keeps one for this, as
// making a DC for every measure was dear; it comes back as it was lent (state, objects, and the
// screen's present caps). A measure taken while the thread's DC is lent gets a DC of its own.
class TMeasureDC {
 public:
  explicit TMeasureDC(HFONT font);
  ~TMeasureDC();
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  HDC DC() const { return FDC; }

 private:
  bool FOwn = false;  // made for this measure, deleted after it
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
// The numbers of a view's bar (SB_VERT or SB_HORZ): shown in the frame when the window was made
// with that bar (`createdBars` holds WS_VSCROLL and WS_HSCROLL as made), only kept otherwise, for
// GetScrollInfo and an owner's bars of its own.
void SetViewScrollInfo(HWND hwnd, DWORD createdBars, int which, const SCROLLINFO& info);

// WM_LBUTTONUP ends a drag that `dragging` marks and lets the mouse go; WM_CAPTURECHANGED (the
// mouse taken away) only ends it.
void EndMouseDrag(UINT msg, bool& dragging);

// In-place caption edits of the list and tree views: an EDIT child of `view` over `r` (at least
// 40 wide) holding `text` all selected, with the focus. It wants every key, so a dialog never
// hears the Enter or Esc that ends it; it sends kEndLabelEdit to the view with wParam TRUE to
// keep the text (Enter, or the focus going elsewhere) or FALSE to drop it (Esc).
constexpr UINT kEndLabelEdit = 0x10F0;
HWND OpenLabelEdit(HWND view, const RECT& r, const std::string& text, HFONT font);
// Destroys a caption edit, the focus going back to its view when the edit had it, and gives the
// text it held.
std::string CloseLabelEdit(HWND view, HWND edit);

// Answers WM_PAINT (into the DC in WParam when there is one) and WM_PRINTCLIENT with `paint(dc)`.
template <typename F>
void PaintControlWindow(HWND hwnd, UINT msg, WPARAM wParam, F&& paint) {
  if (wParam || msg == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wParam));
    return;
  }
  TPaintDC dc(hwnd);
  paint(dc.Dc());
}

// Whether a message may have changed what a control shows (painting itself changes nothing).
inline bool MayChangeView(UINT msg) { return msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCPAINT; }

// A control class that keeps a state object per window.
template <class C>
concept TStatefulControl = requires {
  typename C::State;
};

// Whether a control class keeps the font WM_SETFONT gives it: unless it says otherwise.
template <class C>
constexpr bool KeepsFont() {
  if constexpr (requires { C::KeepsFont; })
    return C::KeepsFont;
  else
    return true;
}

// The messages every control answers alike; the rest goes to the class's Handle. `state` is the
// window's state object for a stateful class, nothing for the others.
template <class C, class... TState>
LRESULT AnswerControlMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TState&... state) {
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintControlWindow(hwnd, msg, wParam, [&](HDC dc) { C::Paint(hwnd, state..., dc); });
      return 0;
    case WM_ERASEBKGND:
      if constexpr (requires { C::Background; }) return EraseControlBackground(hwnd, wParam, C::Background);
      return 1;
    case WM_ENABLE:
      if constexpr (requires { C::Enabled(hwnd, state..., true); }) C::Enabled(hwnd, state..., wParam != 0);
      InvalidateControl(hwnd);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if constexpr (requires { C::Focus(hwnd, state..., true); }) {
        C::Focus(hwnd, state..., msg == WM_SETFOCUS);
        return 0;
      } else if constexpr (requires { C::Focused; }) {
        ((state.*C::Focused = msg == WM_SETFOCUS), ...);
        InvalidateControl(hwnd);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if constexpr (requires { C::MouseDown(hwnd, state..., lParam, true); }) {
        C::MouseDown(hwnd, state..., lParam, msg == WM_LBUTTONDBLCLK);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if constexpr (requires { C::MouseMove(hwnd, state..., lParam); }) {
        C::MouseMove(hwnd, state..., lParam);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if constexpr (requires { C::MouseUp(hwnd, state..., lParam); }) {
        if (msg == WM_LBUTTONUP) {
          C::MouseUp(hwnd, state..., lParam);
          return 0;
        }
      }
      if constexpr (requires { C::Dragging; }) {
        (EndMouseDrag(msg, state.*C::Dragging), ...);
        return 0;
      }
      break;
    case WM_SETFONT:
    case WM_GETFONT:
      if constexpr (KeepsFont<C>()) {
        LRESULT result = 0;
        HandleFontMessage(hwnd, msg, wParam, lParam, result);
        if constexpr (requires { C::FontChanged(hwnd, state..., HFONT{}, lParam); }) {
          if (msg == WM_SETFONT) C::FontChanged(hwnd, state..., reinterpret_cast<HFONT>(wParam), lParam);
        }
        return result;
      }
      break;
    default:
      if constexpr (requires { C::ClassMessage; }) {
        if (msg >= C::FirstClassMessage && msg <= C::LastClassMessage)
          return C::ClassMessage(hwnd, state..., msg, wParam, lParam);
      }
      break;
  }
  return C::Handle(hwnd, state..., msg, wParam, lParam);
}

// The front of every control class's procedure. The class C is a struct of static members:
//   Paint(hwnd, dc)                    WM_PAINT (into the DC in wParam when there is one) and
//                                      WM_PRINTCLIENT
//   Handle(hwnd, msg, wParam, lParam)  every message the front does not answer
// A class that keeps a state object per window names its type `State` and makes it in
// Create(hwnd, const CREATESTRUCT&) (a class without Create gets a State made by its default
// constructor); the state lives behind the window's first extra word from
// WM_NCCREATE until WM_NCDESTROY, and Paint, Handle and the hooks below take it after the window.
// The front answers for every class: WM_SETFONT and WM_GETFONT (unless KeepsFont is false),
// WM_ENABLE (the control is painted again) and WM_ERASEBKGND (filled with the brush Background
// gives, or left to Paint when the class has no Background). Hooks a class may have:
//   FontChanged(hwnd, font, lParam)  after WM_SETFONT (lParam: whether to redraw)
//   Enabled(hwnd, enabled)           on WM_ENABLE, before the control is painted again
//   Focus(hwnd, focused)             answers WM_SETFOCUS and WM_KILLFOCUS
//   Focused                          the state's flag of having the focus, for a class without
//                                    Focus: WM_SETFOCUS and WM_KILLFOCUS set it and the control
//                                    is painted again
//   Sync(hwnd)                       after every message that may have changed what it shows
//   MouseDown(hwnd, lParam, double)  answers WM_LBUTTONDOWN and WM_LBUTTONDBLCLK (double true)
//   MouseMove(hwnd, lParam)          answers WM_MOUSEMOVE
//   MouseUp(hwnd, lParam)            answers WM_LBUTTONUP
//   Dragging                         the state's flag of a drag by the mouse: WM_LBUTTONUP (when
//                                    there is no MouseUp) and WM_CAPTURECHANGED end it
//   ClassMessage(hwnd, msg, wParam, lParam)  answers the class's own messages, from
//                                    FirstClassMessage to LastClassMessage
template <class C>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if constexpr (TStatefulControl<C>) {
    using TState = typename C::State;
    if (msg == WM_NCCREATE) {
      if constexpr (requires { C::Create; })
        SetControlWindowState(hwnd, C::Create(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lParam)));
      else
        SetControlWindowState(hwnd, new TState);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    TState* state = ControlWindowState<TState>(hwnd);
    if (!state) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      SetControlWindowState(hwnd, nullptr);
      delete state;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    LRESULT result = AnswerControlMessage<C>(hwnd, msg, wParam, lParam, *state);
    if constexpr (requires { C::Sync(hwnd, *state); }) {
      if (MayChangeView(msg)) C::Sync(hwnd, *state);
    }
    return result;
  } else {
    return AnswerControlMessage<C>(hwnd, msg, wParam, lParam);
  }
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
