// The COMBOBOX window class: a selection field with a button that drops down a list of items.
// The drop-down style has an EDIT child to type into, the drop-down-list style shows the chosen
// item; the list is a LISTBOX in a popup window owned by the combo box. It tells its parent of
// selection, drop-down and close-up through WM_COMMAND, and passes its children's colour
// questions on as its own.
#pragma once

#include "platform/user/User.h"

// Combo box styles.
enum : DWORD {
  CBS_SIMPLE = 0x0001,
  CBS_DROPDOWN = 0x0002,
  CBS_DROPDOWNLIST = 0x0003,
  CBS_AUTOHSCROLL = 0x0040,
  CBS_SORT = 0x0100,
  CBS_HASSTRINGS = 0x0200,
  CBS_NOINTEGRALHEIGHT = 0x0400,
  CBS_UPPERCASE = 0x2000,
  CBS_LOWERCASE = 0x4000,
};

// Combo box messages.
enum : UINT {
  CB_GETEDITSEL = 0x0140,
  CB_LIMITTEXT = 0x0141,
  CB_SETEDITSEL = 0x0142,
  CB_ADDSTRING = 0x0143,
  CB_DELETESTRING = 0x0144,
  CB_GETCOUNT = 0x0146,
  CB_GETCURSEL = 0x0147,
  CB_GETLBTEXT = 0x0148,
  CB_GETLBTEXTLEN = 0x0149,
  CB_INSERTSTRING = 0x014A,
  CB_RESETCONTENT = 0x014B,
  CB_FINDSTRING = 0x014C,
  CB_SELECTSTRING = 0x014D,
  CB_SETCURSEL = 0x014E,
  CB_SHOWDROPDOWN = 0x014F,
  CB_GETITEMDATA = 0x0150,
  CB_SETITEMDATA = 0x0151,
  CB_GETDROPPEDCONTROLRECT = 0x0152,
  CB_SETITEMHEIGHT = 0x0153,
  CB_GETITEMHEIGHT = 0x0154,
  CB_GETDROPPEDSTATE = 0x0157,
  CB_FINDSTRINGEXACT = 0x0158,
  CB_SETMINVISIBLE = 0x1701,
  CB_GETMINVISIBLE = 0x1702,
};

constexpr LRESULT CB_OKAY = 0, CB_ERR = -1;

// Notifications in the high word of WM_COMMAND's WParam.
enum : UINT {
  CBN_SELCHANGE = 1,
  CBN_DBLCLK = 2,
  CBN_SETFOCUS = 3,
  CBN_KILLFOCUS = 4,
  CBN_EDITCHANGE = 5,
  CBN_EDITUPDATE = 6,
  CBN_DROPDOWN = 7,
  CBN_CLOSEUP = 8,
  CBN_SELENDOK = 9,
  CBN_SELENDCANCEL = 10,
};

// The window ids of a combo box's edit and list children.
constexpr int kComboEditId = 1001, kComboListId = 1000;

// Registers the "COMBOBOX" window class (and the list and edit classes it uses) once.
void RegisterComboBoxClass();
