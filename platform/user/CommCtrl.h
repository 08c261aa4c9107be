// The common control classes of the window manager: track bar, up-down and progress bar. Like
// BUTTON and STATIC they keep their state in window extra bytes and tell their parent through
// WM_HSCROLL/WM_VSCROLL and WM_NOTIFY.
#pragma once

#include "platform/user/StdControls.h"

constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";
constexpr const char* UPDOWN_CLASS = "msctls_updown32";
constexpr const char* PROGRESS_CLASS = "msctls_progress32";

// Track bar styles, messages and the codes of its scroll messages.
enum : DWORD {
  TBS_AUTOTICKS = 0x1,
  TBS_HORZ = 0x0,
  TBS_VERT = 0x2,
  TBS_TOP = 0x4,
  TBS_LEFT = 0x4,
  TBS_BOTH = 0x8,
  TBS_NOTICKS = 0x10,
};
enum : UINT {
  TBM_GETPOS = WM_USER,
  TBM_GETRANGEMIN = WM_USER + 1,
  TBM_GETRANGEMAX = WM_USER + 2,
  TBM_SETPOS = WM_USER + 5,
  TBM_SETRANGE = WM_USER + 6,
  TBM_SETRANGEMIN = WM_USER + 7,
  TBM_SETRANGEMAX = WM_USER + 8,
  TBM_SETTICFREQ = WM_USER + 20,
  TBM_SETPAGESIZE = WM_USER + 21,
  TBM_GETPAGESIZE = WM_USER + 22,
  TBM_SETLINESIZE = WM_USER + 23,
  TBM_GETLINESIZE = WM_USER + 24,
  TBM_GETTHUMBRECT = WM_USER + 25,
};
enum : UINT {
  TB_LINEUP = 0,
  TB_LINEDOWN = 1,
  TB_PAGEUP = 2,
  TB_PAGEDOWN = 3,
  TB_THUMBPOSITION = 4,
  TB_THUMBTRACK = 5,
  TB_TOP = 6,
  TB_BOTTOM = 7,
  TB_ENDTRACK = 8,
};

// Up-down styles, messages and its notification.
enum : DWORD {
  UDS_WRAP = 0x1,
  UDS_SETBUDDYINT = 0x2,
  UDS_ALIGNRIGHT = 0x4,
  UDS_ALIGNLEFT = 0x8,
  UDS_ARROWKEYS = 0x20,
  UDS_HORZ = 0x40,
  UDS_NOTHOUSANDS = 0x80,
};
enum : UINT {
  UDM_SETBUDDY = WM_USER + 105,
  UDM_GETBUDDY = WM_USER + 106,
  UDM_SETACCEL = WM_USER + 107,
  UDM_SETRANGE32 = WM_USER + 111,
  UDM_GETRANGE32 = WM_USER + 112,
  UDM_SETPOS32 = WM_USER + 113,
  UDM_GETPOS32 = WM_USER + 114,
};
struct UDACCEL {
  UINT nSec = 0;
  UINT nInc = 1;
};
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
// Sent before the position changes; a nonzero answer keeps it.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};
// The code of the scroll message an up-down sends after each step.
constexpr UINT UD_SCROLLPOSITION = 4;

// Progress bar styles and messages.
enum : DWORD { PBS_SMOOTH = 0x1, PBS_VERTICAL = 0x4 };
enum : UINT {
  PBM_SETRANGE = WM_USER + 1,
  PBM_SETPOS = WM_USER + 2,
  PBM_DELTAPOS = WM_USER + 3,
  PBM_SETSTEP = WM_USER + 4,
  PBM_STEPIT = WM_USER + 5,
  PBM_SETRANGE32 = WM_USER + 6,
  PBM_GETRANGE = WM_USER + 7,
  PBM_GETPOS = WM_USER + 8,
};
