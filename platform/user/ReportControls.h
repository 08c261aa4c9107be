// The controls of report-style dialogs: the tab control, the read-only rich-edit control that
// takes rich text from a stream, and the list view's owner-drawn report rows and activation.
#pragma once

#include "platform/user/CommCtrl.h"

// ---- list view: owner-drawn report rows --------------------------------------------------------

// The parent draws each report row (WM_DRAWITEM with ODT_LISTVIEW, itemData the item's lParam).
constexpr DWORD LVS_OWNERDRAWFIXED = 0x400;
constexpr UINT ODT_LISTVIEW = 102;
// Follows the NM_DBLCLK of a double click on an item (an NMLISTVIEW).
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);
// The button style of a flat-looking push button or check box (drawn as the others here).
constexpr DWORD BS_FLAT = 0x8000;

// ---- tab control: a row of tabs over a display area; the owner shows the page of the tab -------

constexpr const char* WC_TABCONTROL = "SysTabControl32";

enum : DWORD { TCS_HOTTRACK = 0x40, TCS_RAGGEDRIGHT = 0x800 };
enum : UINT {
  TCM_GETITEMCOUNT = 0x1304,
  TCM_GETITEMRECT = 0x130A,
  TCM_GETCURSEL = 0x130B,
  TCM_SETCURSEL = 0x130C,
  TCM_INSERTITEM = 0x1307,
  TCM_DELETEALLITEMS = 0x1309,
  TCM_ADJUSTRECT = 0x1328,
};
enum : UINT { TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8 };
struct TCITEM {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};
// A click on another tab: TCN_SELCHANGING first (a non-zero answer keeps the tab), then the
// selection moves and TCN_SELCHANGE follows.
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551), TCN_SELCHANGING = static_cast<UINT>(-552);

// ---- rich edit: read-only rich text taken from a stream (EM_STREAMIN), coloured and sized -----

constexpr const char* RICHEDIT_CLASS = "RichEdit20A";

enum : UINT { EM_SETBKGNDCOLOR = WM_USER + 67, EM_STREAMIN = WM_USER + 73 };
enum : WPARAM { SF_TEXT = 0x1, SF_RTF = 0x2 };
// The stream's callback fills `buffer` with up to `size` bytes and stores how many in `*read`;
// it answers 0, or anything else to end the stream with that as dwError. Zero bytes end it too.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read);
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};
