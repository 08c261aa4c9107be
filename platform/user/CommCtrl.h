// The common control classes of the window manager: track bar, up-down and progress bar, the
// header, the list view and the tree view. They tell their parent through WM_HSCROLL/WM_VSCROLL
// and WM_NOTIFY. The list and tree views keep the numbers of their scroll bars even when made
// without them (WS_VSCROLL, WS_HSCROLL), so that an owner can show bars of its own.
#pragma once

#include <cstdint>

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

// ---- image lists as the views see them ---------------------------------------------------------

// Pictures of one size drawn by index: what the header, list view and tree view draw their
// images with. The class library's image lists are such pictures; a view keeps only the
// pointer, so the owner of a list takes it back from the view before the list goes.
class TImageListPictures {
 public:
  virtual int32_t ImageWidth() const = 0;
  virtual int32_t ImageHeight() const = 0;
  virtual int32_t ImageCount() const = 0;
  virtual void DrawImage(HDC dc, int32_t index, int32_t x, int32_t y) = 0;

 protected:
  ~TImageListPictures() = default;
};
using HIMAGELIST = TImageListPictures*;

// Notifications every common control sends.
constexpr UINT NM_CLICK = static_cast<UINT>(-2), NM_DBLCLK = static_cast<UINT>(-3), NM_RCLICK = static_cast<UINT>(-5);

// ---- header: a row of column captions whose dividers drag to size them ------------------------

constexpr const char* WC_HEADER = "SysHeader32";

enum : DWORD { HDS_BUTTONS = 0x2, HDS_DRAGDROP = 0x40 };
enum : UINT {
  HDM_GETITEMCOUNT = 0x1200,
  HDM_INSERTITEM = 0x1201,
  HDM_DELETEITEM = 0x1202,
  HDM_GETITEM = 0x1203,
  HDM_SETITEM = 0x1204,
  HDM_LAYOUT = 0x1205,
  HDM_HITTEST = 0x1206,
  HDM_GETITEMRECT = 0x1207,
  HDM_SETIMAGELIST = 0x1208,
  HDM_GETIMAGELIST = 0x1209,
  HDM_ORDERTOINDEX = 0x120F,
  HDM_GETORDERARRAY = 0x1211,
  HDM_SETORDERARRAY = 0x1212,
};
enum : UINT { HDI_WIDTH = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8, HDI_IMAGE = 0x20, HDI_ORDER = 0x80 };
enum : int { HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2, HDF_JUSTIFYMASK = 3, HDF_IMAGE = 0x800, HDF_STRING = 0x4000 };
// One column caption. pszText points at the caller's text (HDM_GETITEM copies into it).
struct HDITEM {
  UINT mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  int iOrder = 0;
};
// HDM_LAYOUT: the header takes its height from the top of prc and says where it goes in pwpos.
struct HDLAYOUT {
  RECT* prc = nullptr;
  WINDOWPOS* pwpos = nullptr;
};
enum : UINT {
  HHT_NOWHERE = 0x1,
  HHT_ONHEADER = 0x2,
  HHT_ONDIVIDER = 0x4,
  HHT_ABOVE = 0x100,
  HHT_BELOW = 0x200,
  HHT_TORIGHT = 0x400,
  HHT_TOLEFT = 0x800,
};
struct HDHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
};
constexpr UINT HDN_ITEMCHANGED = static_cast<UINT>(-301), HDN_ITEMCLICK = static_cast<UINT>(-302),
               HDN_ENDTRACK = static_cast<UINT>(-307), HDN_ENDDRAG = static_cast<UINT>(-311);
struct NMHEADER {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  HDITEM* pitem = nullptr;
};

// ---- list view: items with pictures in four views, columns of details under a header ----------

constexpr const char* WC_LISTVIEW = "SysListView32";

// View and behaviour styles; the extended styles go through LVM_SETEXTENDEDLISTVIEWSTYLE.
enum : DWORD {
  LVS_ICON = 0x0,
  LVS_REPORT = 0x1,
  LVS_SMALLICON = 0x2,
  LVS_LIST = 0x3,
  LVS_TYPEMASK = 0x3,
  LVS_SINGLESEL = 0x4,
  LVS_SHOWSELALWAYS = 0x8,
  LVS_EDITLABELS = 0x200,  // F2 and a slow second click edit the focused item's caption in place
  LVS_OWNERDATA = 0x1000,
  LVS_NOCOLUMNHEADER = 0x4000,
  LVS_NOSORTHEADER = 0x8000,
};
enum : DWORD { LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20 };
enum : UINT {
  LVM_SETBKCOLOR = 0x1001,
  LVM_GETIMAGELIST = 0x1002,
  LVM_SETIMAGELIST = 0x1003,
  LVM_GETITEMCOUNT = 0x1004,
  LVM_GETITEM = 0x1005,
  LVM_SETITEM = 0x1006,
  LVM_INSERTITEM = 0x1007,
  LVM_DELETEITEM = 0x1008,
  LVM_DELETEALLITEMS = 0x1009,
  LVM_GETNEXTITEM = 0x100C,
  LVM_FINDITEM = 0x100D,
  LVM_GETITEMRECT = 0x100E,
  LVM_HITTEST = 0x1012,
  LVM_ENSUREVISIBLE = 0x1013,
  LVM_SCROLL = 0x1014,
  LVM_REDRAWITEMS = 0x1015,
  LVM_EDITLABEL = 0x1017,
  LVM_GETEDITCONTROL = 0x1018,
  LVM_GETCOLUMN = 0x1019,
  LVM_SETCOLUMN = 0x101A,
  LVM_INSERTCOLUMN = 0x101B,
  LVM_DELETECOLUMN = 0x101C,
  LVM_GETCOLUMNWIDTH = 0x101D,
  LVM_SETCOLUMNWIDTH = 0x101E,
  LVM_GETHEADER = 0x101F,
  LVM_SETTEXTCOLOR = 0x1024,
  LVM_SETTEXTBKCOLOR = 0x1026,
  LVM_GETTOPINDEX = 0x1027,
  LVM_GETCOUNTPERPAGE = 0x1028,
  LVM_SETITEMSTATE = 0x102B,
  LVM_GETITEMSTATE = 0x102C,
  LVM_GETITEMTEXT = 0x102D,
  LVM_SETITEMTEXT = 0x102E,
  LVM_SETITEMCOUNT = 0x102F,
  LVM_GETSELECTEDCOUNT = 0x1032,
  LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036,
  LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037,
  LVM_SETCOLUMNORDERARRAY = 0x103A,
  LVM_GETCOLUMNORDERARRAY = 0x103B,
};
enum : UINT { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8 };
enum : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
// One item, or one of its details (iSubItem above 0, text only).
struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};
enum : UINT {
  LVCF_FMT = 0x1,
  LVCF_WIDTH = 0x2,
  LVCF_TEXT = 0x4,
  LVCF_SUBITEM = 0x8,
  LVCF_IMAGE = 0x10,
  LVCF_ORDER = 0x20
};
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3, LVCFMT_IMAGE = 0x800 };
struct LVCOLUMN {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};
enum : int { LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2 };
enum : UINT { LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2 };
enum : int { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2 };
enum : UINT { LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4, LVHT_ONITEM = 0x6 };
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101), LVN_BEGINLABELEDIT = static_cast<UINT>(-105),
               LVN_ENDLABELEDIT = static_cast<UINT>(-106), LVN_COLUMNCLICK = static_cast<UINT>(-108),
               LVN_GETDISPINFO = static_cast<UINT>(-150), LVN_ODFINDITEM = static_cast<UINT>(-152);
// What LVM_FINDITEM looks for: a caption equal to psz, or (LVFI_PARTIAL) beginning with it, letter
// case ignored; LVFI_WRAP goes on from the first item after the last.
enum : UINT { LVFI_STRING = 0x2, LVFI_PARTIAL = 0x8, LVFI_WRAP = 0x20 };
struct LVFINDINFO {
  UINT flags = 0;
  const char* psz = nullptr;
  LPARAM lParam = 0;
};
// LVN_ODFINDITEM: an owner-data list asks its parent for the item LVFINDINFO describes, looking
// from iStart on; the answer is the index or -1.
struct NMLVFINDITEM {
  NMHDR hdr;
  int iStart = 0;
  LVFINDINFO lvfi;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};
// LVN_GETDISPINFO of an owner-data list: the parent fills in what item.mask asks for.
// LVN_BEGINLABELEDIT (an answer TRUE forbids the edit) and LVN_ENDLABELEDIT (item.pszText the new
// caption, nullptr when the edit was cancelled; an answer TRUE takes the caption into a list of
// its own) carry the item the same way.
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};

// ---- tree view: items in a hierarchy whose branches open and close ----------------------------

constexpr const char* WC_TREEVIEW = "SysTreeView32";

struct TTreeItemTag;
using HTREEITEM = TTreeItemTag*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(-0xFFFF);
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(-0xFFFE);

enum : DWORD {
  TVS_HASBUTTONS = 0x1,
  TVS_HASLINES = 0x2,
  TVS_LINESATROOT = 0x4,
  TVS_EDITLABELS = 0x8,  // F2 and a slow second click edit the selected item's caption in place
  TVS_SHOWSELALWAYS = 0x20,
};
enum : UINT {
  TVM_INSERTITEM = 0x1100,
  TVM_DELETEITEM = 0x1101,
  TVM_EXPAND = 0x1102,
  TVM_GETITEMRECT = 0x1104,
  TVM_GETCOUNT = 0x1105,
  TVM_GETINDENT = 0x1106,
  TVM_SETINDENT = 0x1107,
  TVM_GETIMAGELIST = 0x1108,
  TVM_SETIMAGELIST = 0x1109,
  TVM_GETNEXTITEM = 0x110A,
  TVM_SELECTITEM = 0x110B,
  TVM_GETITEM = 0x110C,
  TVM_SETITEM = 0x110D,
  TVM_EDITLABEL = 0x110E,       // lParam the item: its caption edit, nullptr when refused
  TVM_GETEDITCONTROL = 0x110F,  // the caption edit, nullptr when none
  TVM_GETVISIBLECOUNT = 0x1110,
  TVM_HITTEST = 0x1111,
  TVM_ENSUREVISIBLE = 0x1114,
  TVM_ENDEDITLABELNOW = 0x1116,  // wParam TRUE drops the text, FALSE keeps it
  TVM_GETITEMHEIGHT = 0x111C,
  TVM_SETBKCOLOR = 0x111D,
  TVM_SETTEXTCOLOR = 0x111E,
};
enum : UINT {
  TVIF_TEXT = 0x1,
  TVIF_IMAGE = 0x2,
  TVIF_PARAM = 0x4,
  TVIF_STATE = 0x8,
  TVIF_HANDLE = 0x10,
  TVIF_SELECTEDIMAGE = 0x20,
  TVIF_CHILDREN = 0x40,
};
enum : UINT { TVIS_SELECTED = 0x2, TVIS_EXPANDED = 0x20 };
enum : UINT { TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3 };
enum : UINT {
  TVGN_ROOT = 0x0,
  TVGN_NEXT = 0x1,
  TVGN_PREVIOUS = 0x2,
  TVGN_PARENT = 0x3,
  TVGN_CHILD = 0x4,
  TVGN_FIRSTVISIBLE = 0x5,
  TVGN_NEXTVISIBLE = 0x6,
  TVGN_PREVIOUSVISIBLE = 0x7,
  TVGN_CARET = 0x9,
};
enum : int { TVSIL_NORMAL = 0, TVSIL_STATE = 2 };
struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;  // 1: shown with a button before its children are known
  LPARAM lParam = 0;
};
struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;
  HTREEITEM hInsertAfter = nullptr;
  TVITEM item;
};
enum : UINT {
  TVHT_NOWHERE = 0x1,
  TVHT_ONITEMICON = 0x2,
  TVHT_ONITEMLABEL = 0x4,
  TVHT_ONITEM = 0x6,
  TVHT_ONITEMINDENT = 0x8,
  TVHT_ONITEMBUTTON = 0x10,
  TVHT_ONITEMRIGHT = 0x20,
};
struct TVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};
// TVN_ITEMEXPANDING comes before a branch opens or closes (an answer TRUE keeps it as it is),
// TVN_ITEMEXPANDED after.
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402), TVN_DELETEITEM = static_cast<UINT>(-403),
               TVN_ITEMEXPANDING = static_cast<UINT>(-405), TVN_ITEMEXPANDED = static_cast<UINT>(-406),
               TVN_BEGINLABELEDIT = static_cast<UINT>(-410), TVN_ENDLABELEDIT = static_cast<UINT>(-411);
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag{};
};
// TVN_BEGINLABELEDIT (an answer TRUE forbids the edit) and TVN_ENDLABELEDIT (item.pszText the new
// caption, nullptr when the edit was dropped; an answer TRUE makes it the item's caption).
struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
