// Handles, records and numbers of the window manager, named as the system's code names them.
// Nothing here has behaviour; the functions are declared in User.h.
#pragma once

#include <cstdint>

#include "platform/gdi/Fonts.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/runtime/WinTypes.h"

// Supplies the shared vocabulary of the window manager: handle types, packing helpers, records
// passed by pointer, and the numeric codes for messages, styles, flags and keys. A message carries
// two plain integers, so the helpers pack coordinates or flags into them and unpack them again,
// while larger data travels as a pointer to one of the records. Most records start out zeroed, and
// those with a size field fill it in themselves. Constants are unnamed enums with a fixed
// underlying type, so they convert to integers freely and the compiler does not stop one family
// from being used in place of another. Several families reuse the same numbers, and the call or
// message decides the meaning.
TARVOLIN_DECLARE_HANDLE(HWND)
TARVOLIN_DECLARE_HANDLE(HMENU)
TARVOLIN_DECLARE_HANDLE(HICON)
TARVOLIN_DECLARE_HANDLE(HMONITOR)
using HCURSOR = HICON;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Signed coordinates packed into an LPARAM, as mouse messages carry them.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(lp & 0xFFFF); }
// The cast to int16_t restores the sign: from 0xFFF60005 the high word 0xFFF6 comes out as -10,
// not 65526. Screens left of or above the primary one give such negative coordinates.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }
// Each half goes through uint16_t first, so a negative low half cannot spill into the high one: lo
// = -1 and hi = 2 give 0x0002FFFF. Values beyond 16 bits are cut without notice, so 70000 becomes
// 4464.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
// The step through uint32_t keeps a negative high half from being sign-extended where WPARAM is
// wider than 32 bits.
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(static_cast<uint32_t>(MAKELPARAM(lo, hi))); }
// The high word is signed: 0xFF880000 gives -120, one notch toward the user.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<int16_t>((wp >> 16) & 0xFFFF); }
// The low word holds the MK_ flags and stays unsigned, unlike the wheel distance above it.
constexpr int GET_KEYSTATE_WPARAM(WPARAM wp) { return static_cast<int>(wp & 0xFFFF); }

// By Win32 convention hwnd is null for a message posted to a thread and not to a window, so a loop
// has to handle those before dispatching.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// The two names are plain pointers that the record does not own. They must stay valid at least
// until the registering call returns.
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  // Extra bytes are counted per class here and per window in the next field. Win32 reaches them
  // with indexes from 0 up, which is why the predefined indexes are negative.
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

// The record that lParam points to in WM_NCCREATE and WM_CREATE. lpCreateParams carries the last
// argument of CreateWindowEx.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  // Height comes before width and y before x, the reverse of CreateWindowEx's arguments, so
  // initialising by position needs care.
  int cy = 0, cx = 0, y = 0, x = 0;
  // Signed, unlike dwExStyle: with a 32-bit LONG, a style containing WS_POPUP reads as a negative
  // number. Test bits instead of comparing sizes.
  LONG style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// The SWP_ flags decide which fields count: SWP_NOMOVE makes x and y meaningless, SWP_NOSIZE does
// so for cx and cy, and SWP_NOZORDER for hwndInsertAfter. A handler of WM_WINDOWPOSCHANGING that
// edits a field must also clear its flag.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
  // In Win32, when wParam is TRUE, the first entry arrives as the proposed window rectangle and
  // must leave as the client rectangle. The other two arrive as the old window and old client
  // rectangles.
  RECT rgrc[3];
  WINDOWPOS* lppos = nullptr;
};

// WM_GETMINMAXINFO passes this already filled with defaults, and the window changes only the
// limits it cares about.
struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

// BeginPaint fills this and EndPaint needs the same record back. fErase set means that the
// background was not erased and the painter has to do it.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE, fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  // The default 0 equals SW_HIDE, so a freshly made record describes a hidden window until this is
  // set.
  UINT showCmd = 0;
  POINT ptMinPosition, ptMaxPosition;
  RECT rcNormalPosition;
};

// A Win32 tracking request is used up once its leave or hover message arrives, so a window asks
// again at the next mouse move. dwHoverTime matters only with TME_HOVER.
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};

struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  RECT rcMonitor, rcWork;
  DWORD dwFlags = 0;
};

// fMask names the fields that take part in a call, by SIF_ bits; left at 0 it selects none.
struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  // Both ends are inclusive, and the page shortens the reachable range: with 0 to 99 and nPage 10,
  // the last position is 99 - 10 + 1 = 90.
  int nMin = 0, nMax = 0;
  UINT nPage = 0;
  int nPos = 0, nTrackPos = 0;
};

// The pictures of an icon or cursor: a monochrome AND mask (twice as tall, with the XOR bits
// below, when there is no colour bitmap) and the colour bitmap.
struct ICONINFO {
  // FALSE makes it a cursor; the hotspot has meaning for cursors, while an icon's is taken as its
  // centre.
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0, yHotspot = 0;
  HBITMAP hbmMask = nullptr;
  HBITMAP hbmColor = nullptr;
};

struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  // Children get consecutive ids from here in the window menu, so the range must stay clear of the
  // frame's own command ids.
  UINT idFirstChild = 0;
};

// WM_MDICREATE carries this in lParam. In the child's WM_CREATE, lpCreateParams points to this
// record, so the caller's own value is one step further, in the lParam field here.
struct MDICREATESTRUCT {
  const char* szClass = nullptr;
  const char* szTitle = nullptr;
  HINSTANCE hOwner = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  LPARAM lParam = 0;
};

// The few non-client metrics the system's code reads; fonts are named, the font engine resolves them.
struct NONCLIENTMETRICS {
  // This is the size of the record as declared here, so it changes when a field is added.
  UINT cbSize = sizeof(NONCLIENTMETRICS);
  int iBorderWidth = 0, iScrollWidth = 0, iScrollHeight = 0, iCaptionWidth = 0, iCaptionHeight = 0;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth = 0, iSmCaptionHeight = 0;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth = 0, iMenuHeight = 0;
  LOGFONT lfMenuFont, lfStatusFont, lfMessageFont;
};

// Window messages.
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETREDRAW = 0x000B,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUERYENDSESSION = 0x0011,
  WM_QUIT = 0x0012,
  WM_ERASEBKGND = 0x0014,
  WM_SYSCOLORCHANGE = 0x0015,
  WM_SHOWWINDOW = 0x0018,
  WM_SETTINGCHANGE = 0x001A,
  WM_ACTIVATEAPP = 0x001C,
  WM_CANCELMODE = 0x001F,
  WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021,
  WM_CHILDACTIVATE = 0x0022,
  WM_GETMINMAXINFO = 0x0024,
  WM_SETFONT = 0x0030,
  WM_GETFONT = 0x0031,
  WM_DRAWITEM = 0x002B,
  WM_MEASUREITEM = 0x002C,
  WM_DELETEITEM = 0x002D,
  WM_VKEYTOITEM = 0x002E,
  WM_CHARTOITEM = 0x002F,
  WM_COMPAREITEM = 0x0039,
  WM_WINDOWPOSCHANGING = 0x0046,
  WM_WINDOWPOSCHANGED = 0x0047,
  WM_USERCHANGED = 0x0054,
  WM_CONTEXTMENU = 0x007B,
  WM_STYLECHANGING = 0x007C,
  WM_STYLECHANGED = 0x007D,
  WM_DISPLAYCHANGE = 0x007E,
  WM_GETICON = 0x007F,
  WM_SETICON = 0x0080,
  WM_NCCREATE = 0x0081,
  WM_NCDESTROY = 0x0082,
  WM_NCCALCSIZE = 0x0083,
  WM_NCHITTEST = 0x0084,
  WM_NCPAINT = 0x0085,
  WM_NCACTIVATE = 0x0086,
  WM_GETDLGCODE = 0x0087,
  WM_SYNCPAINT = 0x0088,
  // The non-client mouse messages run parallel to the client ones, 0x160 lower: WM_NCLBUTTONDOWN
  // 0x00A1 + 0x160 is WM_LBUTTONDOWN 0x0201. Keep both runs in the same order. Their wParam is a
  // hit-test code and their coordinates are screen ones.
  WM_NCMOUSEMOVE = 0x00A0,
  WM_NCLBUTTONDOWN = 0x00A1,
  WM_NCLBUTTONUP = 0x00A2,
  WM_NCLBUTTONDBLCLK = 0x00A3,
  WM_NCRBUTTONDOWN = 0x00A4,
  WM_NCRBUTTONUP = 0x00A5,
  WM_NCRBUTTONDBLCLK = 0x00A6,
  WM_NCMBUTTONDOWN = 0x00A7,
  WM_NCMBUTTONUP = 0x00A8,
  WM_NCMBUTTONDBLCLK = 0x00A9,
  // First and last markers bound the filter range for GetMessage and PeekMessage, so they share
  // numbers with real messages and cannot stand beside them in one switch.
  WM_KEYFIRST = 0x0100,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_KEYLAST = 0x0109,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112,
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_INITMENU = 0x0116,
  WM_INITMENUPOPUP = 0x0117,
  WM_MENUSELECT = 0x011F,
  WM_MENUCHAR = 0x0120,
  WM_ENTERIDLE = 0x0121,
  WM_CTLCOLORMSGBOX = 0x0132,
  WM_CTLCOLOREDIT = 0x0133,
  WM_CTLCOLORLISTBOX = 0x0134,
  WM_CTLCOLORBTN = 0x0135,
  WM_CTLCOLORDLG = 0x0136,
  WM_CTLCOLORSCROLLBAR = 0x0137,
  WM_CTLCOLORSTATIC = 0x0138,
  WM_MOUSEFIRST = 0x0200,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_MOUSEWHEEL = 0x020A,
  // Equals WM_MOUSEWHEEL, the highest mouse message here; one added above it would fall outside
  // the range unless this is raised.
  WM_MOUSELAST = 0x020A,
  WM_PARENTNOTIFY = 0x0210,
  WM_ENTERMENULOOP = 0x0211,
  WM_EXITMENULOOP = 0x0212,
  WM_SIZING = 0x0214,
  WM_CAPTURECHANGED = 0x0215,
  WM_MOVING = 0x0216,
  WM_MDICREATE = 0x0220,
  WM_MDIDESTROY = 0x0221,
  WM_MDIACTIVATE = 0x0222,
  WM_MDIRESTORE = 0x0223,
  WM_MDINEXT = 0x0224,
  WM_MDIMAXIMIZE = 0x0225,
  WM_MDITILE = 0x0226,
  WM_MDICASCADE = 0x0227,
  WM_MDIICONARRANGE = 0x0228,
  WM_MDIGETACTIVE = 0x0229,
  WM_MDISETMENU = 0x0230,
  WM_ENTERSIZEMOVE = 0x0231,
  WM_EXITSIZEMOVE = 0x0232,
  WM_MDIREFRESHMENU = 0x0234,
  WM_NCMOUSEHOVER = 0x02A0,
  WM_MOUSEHOVER = 0x02A1,
  WM_NCMOUSELEAVE = 0x02A2,
  WM_MOUSELEAVE = 0x02A3,
  WM_CUT = 0x0300,
  WM_COPY = 0x0301,
  WM_PASTE = 0x0302,
  WM_CLEAR = 0x0303,
  WM_UNDO = 0x0304,
  WM_PRINT = 0x0317,
  WM_PRINTCLIENT = 0x0318,
  // Numbers from here up to 0x7FFF are private to a window class, so the same one can mean
  // different things to different controls. WM_APP starts the application's own range.
  WM_USER = 0x0400,
  WM_APP = 0x8000,
};

// Window styles.
enum : DWORD {
  // Zero cannot be tested as a bit: a window is overlapped when it has neither WS_CHILD nor
  // WS_POPUP.
  WS_OVERLAPPED = 0x00000000,
  WS_TABSTOP = 0x00010000,
  // Shares its bit with WS_TABSTOP, as WS_MINIMIZEBOX does with WS_GROUP. Look at whether the
  // window is a child or has a caption before reading either.
  WS_MAXIMIZEBOX = 0x00010000,
  WS_GROUP = 0x00020000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_THICKFRAME = 0x00040000,
  WS_SIZEBOX = 0x00040000,
  WS_SYSMENU = 0x00080000,
  WS_HSCROLL = 0x00100000,
  WS_VSCROLL = 0x00200000,
  WS_DLGFRAME = 0x00400000,
  WS_BORDER = 0x00800000,
  // This is WS_BORDER and WS_DLGFRAME together, so test (style & WS_CAPTION) == WS_CAPTION; a
  // plain nonzero test also accepts a window with just a border.
  WS_CAPTION = 0x00C00000,
  WS_MAXIMIZE = 0x01000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_DISABLED = 0x08000000,
  WS_VISIBLE = 0x10000000,
  WS_MINIMIZE = 0x20000000,
  WS_CHILD = 0x40000000,
  WS_POPUP = 0x80000000,
  WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
  WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU,
  WS_CHILDWINDOW = WS_CHILD,
};

// Extended styles live in their own word and reuse bits of the ordinary styles: 0x00080000 is
// WS_EX_LAYERED here and WS_SYSMENU there.
enum : DWORD {
  WS_EX_DLGMODALFRAME = 0x00000001,
  WS_EX_NOPARENTNOTIFY = 0x00000004,
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_ACCEPTFILES = 0x00000010,
  WS_EX_TRANSPARENT = 0x00000020,
  WS_EX_MDICHILD = 0x00000040,
  WS_EX_TOOLWINDOW = 0x00000080,
  WS_EX_WINDOWEDGE = 0x00000100,
  WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_CONTROLPARENT = 0x00010000,
  WS_EX_STATICEDGE = 0x00020000,
  WS_EX_APPWINDOW = 0x00040000,
  WS_EX_LAYERED = 0x00080000,
  WS_EX_NOACTIVATE = 0x08000000,
};

// Class styles.
enum : UINT {
  CS_VREDRAW = 0x0001,
  CS_HREDRAW = 0x0002,
  CS_DBLCLKS = 0x0008,
  CS_OWNDC = 0x0020,
  CS_CLASSDC = 0x0040,
  CS_PARENTDC = 0x0080,
  CS_NOCLOSE = 0x0200,
  CS_SAVEBITS = 0x0800,
  CS_GLOBALCLASS = 0x4000,
  CS_DROPSHADOW = 0x00020000,
};

// Indexes of Get/SetWindowLongPtr and GetClassLongPtr.
enum : int {
  GWLP_WNDPROC = -4,
  GWLP_HINSTANCE = -6,
  GWLP_HWNDPARENT = -8,
  GWLP_ID = -12,
  GWL_STYLE = -16,
  GWL_EXSTYLE = -20,
  GWLP_USERDATA = -21,
  GWL_WNDPROC = GWLP_WNDPROC,
  GWL_ID = GWLP_ID,
  GWL_USERDATA = GWLP_USERDATA,
  GWL_HWNDPARENT = GWLP_HWNDPARENT,
  GCLP_HBRBACKGROUND = -10,
  // The same number as GWLP_ID: class and window indexes overlap, so each must go to its own
  // family of functions.
  GCLP_HCURSOR = -12,
  GCLP_HICON = -14,
  GCLP_WNDPROC = -24,
  GCL_STYLE = -26,
};

// GetWindow relations.
enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };
enum : UINT { GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3 };

// ShowWindow commands.
enum : int {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_NORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_MAXIMIZE = 3,
  SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_SHOWMINNOACTIVE = 7,
  SW_SHOWNA = 8,
  SW_RESTORE = 9,
  SW_SHOWDEFAULT = 10,
};
// WM_SHOWWINDOW status and WM_SIZE kinds.
enum : UINT { SW_PARENTCLOSING = 1, SW_PARENTOPENING = 3 };
// The wParam of WM_SIZE, numbered differently from the SW_ commands: maximized is 2 here but 3
// there.
enum : UINT { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// SetWindowPos flags.
enum : UINT {
  // Most of these flags suppress a step, so passing 0 moves, sizes, restacks and activates the
  // window.
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  // Makes the client area be calculated anew even when the size stays the same, which a change of
  // frame styles needs to take effect.
  SWP_FRAMECHANGED = 0x0020,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
  SWP_NOCOPYBITS = 0x0100,
  SWP_NOOWNERZORDER = 0x0200,
  SWP_NOSENDCHANGING = 0x0400,
  SWP_DEFERERASE = 0x2000,
  SWP_ASYNCWINDOWPOS = 0x4000,
  SWP_DRAWFRAME = SWP_FRAMECHANGED,
  SWP_NOREPOSITION = SWP_NOOWNERZORDER,
};
// Special insert-after handles of SetWindowPos.
inline HWND const HWND_TOP = nullptr;
// These small and negative values are markers and not windows, so they must be recognised before a
// handle is looked up. HWND_TOP and HWND_DESKTOP are both null, and the parameter tells which is
// meant.
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(-3);
inline HWND const HWND_DESKTOP = nullptr;
// The smallest 32-bit int, -2147483648, which no real coordinate is expected to use. Check for it
// before doing arithmetic on a position or size.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Placement flags and window-rectangle kinds.
enum : UINT { WPF_SETMINPOSITION = 1, WPF_RESTORETOMAXIMIZED = 2 };

// Hit-test codes.
enum : int {
  HTERROR = -2,
  // Negative, so the result of WM_NCHITTEST has to be read as signed. It passes the point on to a
  // window underneath in the same thread.
  HTTRANSPARENT = -1,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTGROWBOX = 4,
  HTSIZE = 4,
  HTMENU = 5,
  HTHSCROLL = 6,
  HTVSCROLL = 7,
  HTMINBUTTON = 8,
  HTMAXBUTTON = 9,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTBORDER = 18,
  HTOBJECT = 19,
  HTCLOSE = 20,
  HTHELP = 21,
};

// WM_SYSCOMMAND commands (the low four bits are the system's own and ignored).
enum : UINT {
  // Mask the command before comparing: 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE.
  SC_SIZE = 0xF000,
  SC_MOVE = 0xF010,
  SC_MINIMIZE = 0xF020,
  SC_MAXIMIZE = 0xF030,
  SC_NEXTWINDOW = 0xF040,
  SC_PREVWINDOW = 0xF050,
  SC_CLOSE = 0xF060,
  SC_KEYMENU = 0xF100,
  SC_RESTORE = 0xF120,
};

// WM_SIZING edges.
enum : UINT {
  // The edges follow the order of the hit-test codes, each 9 lower: HTLEFT 10 becomes 1 and
  // HTBOTTOMRIGHT 17 becomes 8. Reordering either list breaks that relation.
  WMSZ_LEFT = 1,
  WMSZ_RIGHT = 2,
  WMSZ_TOP = 3,
  WMSZ_TOPLEFT = 4,
  WMSZ_TOPRIGHT = 5,
  WMSZ_BOTTOM = 6,
  WMSZ_BOTTOMLEFT = 7,
  WMSZ_BOTTOMRIGHT = 8,
};

// Activation.
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// Answers to WM_MOUSEACTIVATE; the two ANDEAT forms also discard the click, so the window gets no
// button message for it.
enum : int { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4 };

// Key-state flags of mouse messages.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };
// Fine-grained wheels report fractions of a notch, so a receiver adds up deltas until they reach
// 120 and keeps the rest.
constexpr int WHEEL_DELTA = 120;

// TrackMouseEvent.
enum : DWORD {
  TME_HOVER = 0x1,
  TME_LEAVE = 0x2,
  TME_NONCLIENT = 0x10,
  TME_QUERY = 0x40000000,
  // Combined with TME_HOVER or TME_LEAVE to say which request to withdraw.
  TME_CANCEL = 0x80000000
};
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// PeekMessage.
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2 };

// SendMessageTimeout.
enum : UINT { SMTO_NORMAL = 0, SMTO_BLOCK = 1, SMTO_ABORTIFHUNG = 2 };

// RedrawWindow.
enum : UINT {
  // RDW_ERASE and RDW_FRAME take effect only together with this flag in Win32.
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};

// GetDCEx.
enum : DWORD {
  DCX_WINDOW = 0x1,
  DCX_CACHE = 0x2,
  DCX_PARENTCLIP = 0x20,
  DCX_CLIPSIBLINGS = 0x10,
  DCX_CLIPCHILDREN = 0x8,
  DCX_EXCLUDERGN = 0x40,
  DCX_INTERSECTRGN = 0x80,
  DCX_LOCKWINDOWUPDATE = 0x400,
  DCX_VALIDATE = 0x200000,
};

// WM_PRINT flags.
enum : LPARAM {
  PRF_CHECKVISIBLE = 0x1,
  PRF_NONCLIENT = 0x2,
  PRF_CLIENT = 0x4,
  PRF_ERASEBKGND = 0x8,
  PRF_CHILDREN = 0x10,
  PRF_OWNED = 0x20,
};

// Layered windows.
enum : DWORD { LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2 };
enum : DWORD { ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4 };

// Monitors.
enum : DWORD { MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2 };
constexpr DWORD MONITORINFOF_PRIMARY = 1;

// WM_ACTIVATEAPP / WM_NCCALCSIZE answers.
enum : UINT { WVR_ALIGNTOP = 0x10, WVR_REDRAW = 0x300 };

// Scroll bars: which bar, what WM_VSCROLL / WM_HSCROLL report, what SCROLLINFO carries, which
// arrows are disabled, the scroll-bar control's styles and ScrollWindowEx's flags.
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  // WM_VSCROLL and WM_HSCROLL carry the thumb position in 16 bits of wParam, so for ranges above
  // 65535 ask GetScrollInfo with SIF_TRACKPOS.
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};
enum : UINT {
  SIF_RANGE = 0x1,
  SIF_PAGE = 0x2,
  SIF_POS = 0x4,
  SIF_DISABLENOSCROLL = 0x8,
  SIF_TRACKPOS = 0x10,
  // Adds up to 0x17 and leaves out SIF_DISABLENOSCROLL, which is a behaviour and not a field; add
  // it separately to grey an unneeded bar instead of hiding it.
  SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS,
};
enum : UINT {
  ESB_ENABLE_BOTH = 0,
  ESB_DISABLE_LTUP = 1,
  ESB_DISABLE_LEFT = 1,
  ESB_DISABLE_UP = 1,
  ESB_DISABLE_RTDN = 2,
  ESB_DISABLE_RIGHT = 2,
  ESB_DISABLE_DOWN = 2,
  ESB_DISABLE_BOTH = 3,
};
enum : DWORD { SBS_HORZ = 0, SBS_VERT = 1 };
// Despite the prefix these are bits for ScrollWindowEx, not ShowWindow commands: SW_INVALIDATE has
// the value of SW_SHOWMINIMIZED.
enum : UINT { SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4 };

// MDI.
enum : UINT { MDITILE_VERTICAL = 0, MDITILE_HORIZONTAL = 1, MDITILE_SKIPDISABLED = 2 };

// Virtual keys.
enum : int {
  // Letters and digits have no names here; their key codes are the characters 'A' to 'Z' and '0'
  // to '9'.
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_CANCEL = 0x03,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  VK_LWIN = 0x5B,
  VK_RWIN = 0x5C,
  VK_APPS = 0x5D,
  // The other keypad digits follow on, so VK_NUMPAD0 + 7 = 0x67 is keypad 7.
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F5 = 0x74,
  VK_F6 = 0x75,
  VK_F7 = 0x76,
  VK_F8 = 0x77,
  VK_F9 = 0x78,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
  // F13 to F23 fill the gap: VK_F1 + 23 = 0x87.
  VK_F24 = 0x87,
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3,
  VK_LMENU = 0xA4,
  VK_RMENU = 0xA5,
  // The character on an OEM key depends on the keyboard layout, so text should come from WM_CHAR.
  VK_OEM_1 = 0xBA,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF,
  VK_OEM_3 = 0xC0,
  VK_OEM_4 = 0xDB,
  VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD,
  VK_OEM_7 = 0xDE,
};

// System metrics.
enum : int {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXCURSOR = 13,
  SM_CYCURSOR = 14,
  SM_CYMENU = 15,
  SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17,
  SM_CYVSCROLL = 20,
  SM_CXHSCROLL = 21,
  SM_SWAPBUTTON = 23,
  SM_CXMIN = 28,
  SM_CYMIN = 29,
  SM_CXSIZE = 30,
  SM_CYSIZE = 31,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35,
  SM_CXDOUBLECLK = 36,
  SM_CYDOUBLECLK = 37,
  SM_CXSMICON = 49,
  SM_CYSMICON = 50,
  SM_CYSMCAPTION = 51,
  SM_CXSMSIZE = 52,
  SM_CYSMSIZE = 53,
  SM_CXMENUSIZE = 54,
  SM_CYMENUSIZE = 55,
  SM_CXMAXIMIZED = 61,
  SM_CYMAXIMIZED = 62,
  SM_CXDRAG = 68,
  SM_CYDRAG = 69,
  SM_CXMENUCHECK = 71,
  SM_CYMENUCHECK = 72,
  SM_MOUSEWHEELPRESENT = 75,
  // The origin of the area spanning all screens; it is negative when a screen lies left of the
  // primary one.
  SM_XVIRTUALSCREEN = 76,
  SM_YVIRTUALSCREEN = 77,
  SM_CXVIRTUALSCREEN = 78,
  SM_CYVIRTUALSCREEN = 79,
  SM_CMONITORS = 80,
  SM_CXFIXEDFRAME = SM_CXDLGFRAME,
  SM_CYFIXEDFRAME = SM_CYDLGFRAME,
  SM_CXSIZEFRAME = SM_CXFRAME,
  SM_CYSIZEFRAME = SM_CYFRAME,
};

// SystemParametersInfo actions.
enum : UINT {
  // The action decides what pvParam must point to: a RECT here, a NONCLIENTMETRICS for the next
  // one.
  SPI_GETWORKAREA = 0x0030,
  SPI_GETNONCLIENTMETRICS = 0x0029,
  SPI_GETDRAGFULLWINDOWS = 0x0026,
  SPI_GETMENUANIMATION = 0x1002,
  SPI_GETWHEELSCROLLLINES = 0x0068,
  SPI_GETKEYBOARDDELAY = 0x0016,
  SPI_GETFLATMENU = 0x1022,
  SPI_GETDROPSHADOW = 0x1024,
  SPI_GETMOUSEHOVERWIDTH = 0x0062,
  SPI_GETMOUSEHOVERHEIGHT = 0x0064,
  SPI_GETMOUSEHOVERTIME = 0x0066,
};

// Standard cursors, asked for by number.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);
// The pointer holds a number, not an address, so it must not be read as a string. Win32 tells the
// two apart by the value being below 0x10000.
inline const char* const IDC_IBEAM = reinterpret_cast<const char*>(32513);
inline const char* const IDC_WAIT = reinterpret_cast<const char*>(32514);
inline const char* const IDC_CROSS = reinterpret_cast<const char*>(32515);
inline const char* const IDC_UPARROW = reinterpret_cast<const char*>(32516);
inline const char* const IDC_SIZENWSE = reinterpret_cast<const char*>(32642);
inline const char* const IDC_SIZENESW = reinterpret_cast<const char*>(32643);
inline const char* const IDC_SIZEWE = reinterpret_cast<const char*>(32644);
inline const char* const IDC_SIZENS = reinterpret_cast<const char*>(32645);
inline const char* const IDC_SIZEALL = reinterpret_cast<const char*>(32646);
inline const char* const IDC_NO = reinterpret_cast<const char*>(32648);
inline const char* const IDC_HAND = reinterpret_cast<const char*>(32649);
inline const char* const IDC_APPSTARTING = reinterpret_cast<const char*>(32650);
inline const char* const IDC_HELP = reinterpret_cast<const char*>(32651);

// Standard icons, asked for by number.
inline const char* const IDI_APPLICATION = reinterpret_cast<const char*>(32512);
// Icons reuse the cursor numbers: 32513 is also IDC_IBEAM, and the loading function decides which
// is meant.
inline const char* const IDI_HAND = reinterpret_cast<const char*>(32513);
inline const char* const IDI_QUESTION = reinterpret_cast<const char*>(32514);
inline const char* const IDI_EXCLAMATION = reinterpret_cast<const char*>(32515);
inline const char* const IDI_ASTERISK = reinterpret_cast<const char*>(32516);
inline const char* const IDI_WINLOGO = reinterpret_cast<const char*>(32517);
inline const char* const IDI_ERROR = IDI_HAND;
inline const char* const IDI_WARNING = IDI_EXCLAMATION;
inline const char* const IDI_INFORMATION = IDI_ASTERISK;

// LoadImage and CopyImage.
enum : UINT { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };
enum : UINT {
  LR_DEFAULTCOLOR = 0x0000,
  LR_MONOCHROME = 0x0001,
  LR_COPYRETURNORG = 0x0004,
  LR_COPYDELETEORG = 0x0008,
  LR_LOADFROMFILE = 0x0010,
  LR_LOADTRANSPARENT = 0x0020,
  LR_DEFAULTSIZE = 0x0040,
  LR_CREATEDIBSECTION = 0x2000,
  LR_COPYFROMRESOURCE = 0x4000,
  LR_SHARED = 0x8000,
};
// DrawIconEx.
enum : UINT { DI_MASK = 0x1, DI_IMAGE = 0x2, DI_NORMAL = 0x3, DI_COMPAT = 0x4, DI_DEFAULTSIZE = 0x8 };

// MessageBeep kinds.
enum : UINT {
  // The icon kinds are values of one field, not separate bits: 0x30 contains both 0x10 and 0x20.
  // Mask with 0xF0 and compare.
  MB_OK = 0,
  MB_ICONHAND = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONASTERISK = 0x40
};

// Clipboard formats.
enum : UINT { CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13 };

// Owner-drawn controls: what WM_MEASUREITEM asks and WM_DRAWITEM tells the parent.
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
// State bits combine, so a selected item with the focus has 0x0001 | 0x0010 = 0x0011.
enum : UINT {
  ODS_SELECTED = 0x0001,
  ODS_GRAYED = 0x0002,
  ODS_DISABLED = 0x0004,
  ODS_CHECKED = 0x0008,
  ODS_FOCUS = 0x0010,
  ODS_DEFAULT = 0x0020,
  ODS_COMBOBOXEDIT = 0x1000,
};

// The owner reads the identifying fields and writes itemWidth and itemHeight back before it
// returns from WM_MEASUREITEM.
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  // For an empty list box or combo box Win32 passes -1 here, which reads as the largest UINT;
  // check it before using it as an index.
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  // With ODT_MENU, Win32 puts the menu's handle here, so it is not a window in that case.
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  RECT rcItem;
  ULONG_PTR itemData = 0;
};
