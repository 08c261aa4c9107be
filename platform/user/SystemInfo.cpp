// System facts: metrics of the classic frame and controls, the screens and their work areas,
// the display's colour depth, and the beep.
#include <algorithm>
#include <cstring>

#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

// Starts from the first screen and widens it, so the list must hold at least one. With screens
// 0..1920 and -1280..0 across, left becomes -1280 and right stays 1920.
RECT Union(const std::vector<NativeScreen>& screens) {
  RECT r = screens.front().bounds;
  for (auto& s : screens) {
    r.left = std::min(r.left, s.bounds.left);
    r.top = std::min(r.top, s.bounds.top);
    r.right = std::max(r.right, s.bounds.right);
    r.bottom = std::max(r.bottom, s.bounds.bottom);
  }
  return r;
}

// Monitor handles are 1-based screen numbers.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

// Squared distance in pixels, enough for comparing and without a root. Right and bottom are
// exclusive, hence the + 1: with r.right 100, x = 100 is 1 away and x = 102 is 3 away. The result
// is 0 exactly when the point is inside, which MonitorFromPoint relies on.
long Distance(const RECT& r, POINT p) {
  long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

long Overlap(const RECT& a, const RECT& b) {
  long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both extents must be positive before multiplying, since two negative ones, from rectangles
  // apart both ways, would give a positive area.
  return w > 0 && h > 0 ? w * h : 0;
}

// Sets just these three fields; the rest of the font stays as the caller had it. The copy stops
// one byte short of the array, so a name that fills it needs that last byte to be zero already.
void SetFace(LOGFONT& font, const char* face, int height, int weight) {
  std::strncpy(font.lfFaceName, face, sizeof(font.lfFaceName) - 1);
  font.lfHeight = height;
  font.lfWeight = weight;
}

}  // namespace

// The first native screen serves as the primary one. Screen figures are read anew on each call, so
// they follow a change of display; the frame and control sizes are constants. An unknown index
// gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return NativeScreens().front().bounds.right - NativeScreens().front().bounds.left;
    case SM_CYSCREEN:
      return NativeScreens().front().bounds.bottom - NativeScreens().front().bounds.top;
    case SM_CXFULLSCREEN: {
      RECT w = NativeScreens().front().work;
      return w.right - w.left;
    }
    case SM_CYFULLSCREEN: {
      RECT w = NativeScreens().front().work;
      // The client height of a maximized window: a work area 1040 high less the caption's 19 gives
      // 1021.
      return w.bottom - w.top - GetSystemMetrics(SM_CYCAPTION);
    }
    case SM_XVIRTUALSCREEN:
      // Negative when a screen lies left of the first one; callers must not take the origin to be
      // 0.
      return Union(NativeScreens()).left;
    case SM_YVIRTUALSCREEN:
      return Union(NativeScreens()).top;
    case SM_CXVIRTUALSCREEN: {
      RECT r = Union(NativeScreens());
      return r.right - r.left;
    }
    case SM_CYVIRTUALSCREEN: {
      RECT r = Union(NativeScreens());
      return r.bottom - r.top;
    }
    case SM_CMONITORS:
      return static_cast<int>(NativeScreens().size());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
      return 12;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXMAXIMIZED: {
      RECT w = NativeScreens().front().work;
      // The 8 is twice the SM_CXFRAME value of 4, one frame on either side: a work area 1920 wide
      // gives 1928.
      return w.right - w.left + 8;
    }
    case SM_CYMAXIMIZED: {
      RECT w = NativeScreens().front().work;
      return w.bottom - w.top + 8;
    }
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEWHEELPRESENT:
      return 1;
    case SM_SWAPBUTTON:
      return 0;
    default:
      return 0;
  }
}

// The action decides what param points to, so the caller must pass the matching type. A null param
// is refused for all actions, and an unknown action returns FALSE with param untouched.
BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
  if (!param) return FALSE;
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(param) = NativeScreens().front().work;
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto& m = *static_cast<NONCLIENTMETRICS*>(param);
      m.iBorderWidth = 1;
      m.iScrollWidth = m.iScrollHeight = 16;
      // The caption, small caption and menu heights here are one less than SM_CYCAPTION,
      // SM_CYSMCAPTION and SM_CYMENU above (18, 14 and 18 against 19, 15 and 19).
      m.iCaptionWidth = m.iCaptionHeight = 18;
      m.iSmCaptionWidth = m.iSmCaptionHeight = 14;
      m.iMenuWidth = m.iMenuHeight = 18;
      // A negative height asks GDI for the character height, not the cell height; 700 is bold and
      // 400 normal.
      SetFace(m.lfCaptionFont, "Tahoma", -11, 700);
      SetFace(m.lfSmCaptionFont, "Tahoma", -11, 700);
      SetFace(m.lfMenuFont, "Tahoma", -11, 400);
      SetFace(m.lfStatusFont, "Tahoma", -11, 400);
      SetFace(m.lfMessageFont, "Tahoma", -11, 400);
      return TRUE;
    }
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETMENUANIMATION:
    case SPI_GETDROPSHADOW:
      *static_cast<BOOL*>(param) = TRUE;
      return TRUE;
    case SPI_GETFLATMENU:
      *static_cast<BOOL*>(param) = FALSE;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      *static_cast<UINT*>(param) = 3;
      return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      *static_cast<UINT*>(param) = 4;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
      *static_cast<UINT*>(param) = 400;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      *static_cast<int*>(param) = 1;
      return TRUE;
    default:
      return FALSE;
  }
}

// A screen that contains the point wins whatever the flags say. Otherwise best follows the nearest
// screen, and the strict comparison leaves a tie with the lower number.
HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  const auto& screens = NativeScreens();
  size_t best = 0;
  for (size_t i = 0; i < screens.size(); ++i) {
    if (Distance(screens[i].bounds, point) == 0) return MonitorHandle(i);
    if (Distance(screens[i].bounds, point) < Distance(screens[best].bounds, point)) best = i;
  }
  // Reached only for a point outside all screens: null, the first screen or the nearest one, as
  // the flags ask.
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  return MonitorHandle(flags == MONITOR_DEFAULTTOPRIMARY ? 0 : best);
}

// Picks the screen sharing the largest area with the rectangle, the lower number on a tie. A null
// rectangle gives null even when the flags ask for a default.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (!rect) return nullptr;
  const auto& screens = NativeScreens();
  size_t best = 0;
  long bestOverlap = 0;
  for (size_t i = 0; i < screens.size(); ++i) {
    long o = Overlap(screens[i].bounds, *rect);
    if (o > bestOverlap) best = i, bestOverlap = o;
  }
  if (bestOverlap > 0) return MonitorHandle(best);
  // No shared area, either because the rectangle is off all screens or because it is empty. Its
  // centre still finds the screen an empty rectangle lies on, and the flags settle the rest.
  POINT centre{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
  return MonitorFromPoint(centre, flags);
}

// Works from the root window, so a child gives the monitor of its top-level window. If the
// rectangle can't be had, the result is null or the first screen.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  if (!GetWindowRect(GetAncestor(hwnd, GA_ROOT), &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  // A minimized window is judged by its normal position, the place it restores to, not by where
  // its icon stands.
  if (IsIconic(GetAncestor(hwnd, GA_ROOT))) {
    WINDOWPLACEMENT wp;
    GetWindowPlacement(GetAncestor(hwnd, GA_ROOT), &wp);
    r = wp.rcNormalPosition;
  }
  return MonitorFromRect(&r, flags);
}

// Turns the 1-based handle back into an index: handle 2 reads screens[1]. Null and numbers past
// the current count are refused, so a handle kept from a time with more screens fails here.
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  auto index = reinterpret_cast<uintptr_t>(monitor);
  const auto& screens = NativeScreens();
  if (!info || index == 0 || index > screens.size()) return FALSE;
  info->rcMonitor = screens[index - 1].bounds;
  info->rcWork = screens[index - 1].work;
  info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetDisplayColorDepth() { return NativeScreens().front().depth; }

// The kind of beep is ignored: all kinds sound the same.
BOOL MessageBeep(UINT) {
  NativeBeep();
  return TRUE;
}
