// The dialog manager: dialog boxes made from templates (RT_DIALOG resources or template bytes),
// run modally in a loop of their own or kept modeless, with the dialog procedure answering
// before the default dialog behaviour of the class "#32770". Template rectangles are in dialog
// units of the template's font: a horizontal unit is a quarter of the font's average character
// width, a vertical one an eighth of its height. The keyboard interface: Tab and Shift+Tab walk
// the tab stops, Enter presses the focused push button or else the default one, Escape is
// IDCANCEL. Any thread may run a dialog; it belongs to that thread and its messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user/DialogTemplate.h"
#include "platform/user/StdControls.h"
#include "platform/user/User.h"

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline const char* const WC_DIALOG = "#32770";

enum : DWORD {
  DS_3DLOOK = 0x0004,
  DS_MODALFRAME = 0x0080,
  DS_CONTROL = 0x0400,
  DS_CENTER = 0x0800,
};

// Slots of the dialog window (GetWindowLongPtr / SetWindowLongPtr).
enum : int { DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16 };

enum : UINT {
  WM_NEXTDLGCTL = 0x0028,
  DM_GETDEFID = 0x0400,
  DM_SETDEFID = 0x0401,
  DC_HASDEFID = 0x534B,
};

// Modal: the owner (when given) is disabled while the dialog runs; the answer is EndDialog's
// result, -1 when the template is missing or the dialog could not be made.
INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const TDialogTemplate& dialog, HWND owner, DLGPROC proc,
                               LPARAM param);
// Modeless; null when the template is missing or a control's class is not registered.
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, const TDialogTemplate& dialog, HWND parent, DLGPROC proc,
                               LPARAM param);
// Ends a modal dialog once its procedure returns; a modeless one is hidden.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Handles the keyboard interface for messages of the dialog's windows, dispatching them; false
// for messages of other windows.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

BOOL MapDialogRect(HWND dialog, RECT* rect);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
std::string GetDlgItemText(HWND dialog, int id);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
