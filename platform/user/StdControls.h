// The window manager's own control classes, BUTTON and STATIC, and message boxes: their styles,
// messages and notifications. The controls keep their state in window extra bytes, so a window
// procedure that subclasses them (the class library's controls) calls the class's procedure
// for everything it does not handle itself.
#pragma once

#include <string>
#include <vector>

#include "platform/user/User.h"

// The notification of the common controls to their parent.
enum : UINT { WM_NOTIFY = 0x004E };

// WM_NOTIFY's header: lParam points at it.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// WM_GETDLGCODE answers.
enum : LRESULT {
  DLGC_WANTARROWS = 0x0001,
  DLGC_WANTTAB = 0x0002,
  DLGC_WANTALLKEYS = 0x0004,
  DLGC_HASSETSEL = 0x0008,
  DLGC_DEFPUSHBUTTON = 0x0010,
  DLGC_UNDEFPUSHBUTTON = 0x0020,
  DLGC_RADIOBUTTON = 0x0040,
  DLGC_WANTCHARS = 0x0080,
  DLGC_STATIC = 0x0100,
  DLGC_BUTTON = 0x2000,
};

// BUTTON styles: the kind in the low four bits, then text placement.
enum : DWORD {
  BS_PUSHBUTTON = 0x0,
  BS_DEFPUSHBUTTON = 0x1,
  BS_CHECKBOX = 0x2,
  BS_AUTOCHECKBOX = 0x3,
  BS_RADIOBUTTON = 0x4,
  BS_3STATE = 0x5,
  BS_AUTO3STATE = 0x6,
  BS_GROUPBOX = 0x7,
  BS_AUTORADIOBUTTON = 0x9,
  BS_TYPEMASK = 0xF,
  BS_LEFTTEXT = 0x20,
  BS_LEFT = 0x100,
  BS_RIGHT = 0x200,
  BS_CENTER = 0x300,
  BS_MULTILINE = 0x2000,
};

// BUTTON messages, check states and notifications.
enum : UINT {
  BM_GETCHECK = 0x00F0,
  BM_SETCHECK = 0x00F1,
  BM_GETSTATE = 0x00F2,
  BM_SETSTATE = 0x00F3,
  BM_SETSTYLE = 0x00F4,
  BM_CLICK = 0x00F5,
};
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8 };
enum : UINT { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };

// STATIC styles.
enum : DWORD {
  SS_LEFT = 0x0,
  SS_CENTER = 0x1,
  SS_RIGHT = 0x2,
  SS_TYPEMASK = 0x1F,
  SS_NOPREFIX = 0x80,
  SS_NOTIFY = 0x100,
  SS_CENTERIMAGE = 0x200,
  SS_SUNKEN = 0x1000,
  SS_ENDELLIPSIS = 0x4000,
};
enum : UINT { STN_CLICKED = 0 };

// The parent's control identifier travels in WM_COMMAND's low word, the code in the high word.
inline LRESULT NotifyParent(HWND control, UINT code) {
  return SendMessage(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), static_cast<int>(code)),
                     reinterpret_cast<LPARAM>(control));
}

// Message boxes: the button set in the low four bits, then the icon and the default button.
// Plain numbers, so that flags of both groups combine.
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr UINT MB_SERVICE_NOTIFICATION = 0x200000;

// What a message box answers: the button pressed.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The icon of a message box, as MB_ICON* values pick it.
enum class TMessageIcon { None, Error, Warning, Information, Question };

struct TMessageBoxButton {
  int Id = 0;
  std::string Caption;  // '&' marks the accelerator
};

// The one message box of the program: the text, the icon, a row of buttons; Enter presses the
// focused button (the default one at first), Esc presses the button with cancelId (none when
// cancelId is 0), Tab and the arrow keys move between buttons, a marked letter presses its
// button. Runs its own modal loop with every other window of the thread disabled and answers
// the Id of the button pressed.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, TMessageIcon icon,
                   const std::vector<TMessageBoxButton>& buttons, size_t defaultIndex, int cancelId);
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Draws a message box icon of 32 x 32 pixels with its top-left corner at (x, y).
void DrawMessageIcon(HDC dc, int x, int y, TMessageIcon icon);
