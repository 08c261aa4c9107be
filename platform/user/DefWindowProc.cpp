// The default answers to every message: what a window gets when its procedure passes a
// message on. The non-client and painting parts live with the frame and painting code.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

// With this bit in the flags, SendMoveAndSize leaves out WM_SIZE, unless SWP_FRAMECHANGED is set
// as well.
constexpr UINT kNoClientSize = 0x0800;
// With this bit in the flags, SendMoveAndSize leaves out WM_MOVE.
constexpr UINT kNoClientMove = 0x1000;

void SendMoveAndSize(HWND hwnd, const WINDOWPOS& wp) {
  auto w = Find(hwnd);
  if (!w) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // The client area's corner, not the window's: a window at (100, 50) whose client area starts at
  // (4, 23) reports (104, 73).
  POINT origin{w->Rect().left + w->Client().left, w->Rect().top + w->Client().top};
  WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  // Everything needed from the window is copied by now. It is let go before sending, because the
  // handlers can run any code, even destroy the window.
  w.reset();
  if (!(wp.flags & kNoClientMove)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (!(wp.flags & kNoClientSize) || (wp.flags & SWP_FRAMECHANGED))
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

// Keeps a window's new size within what WM_GETMINMAXINFO allows.
void ClampSize(HWND hwnd, WINDOWPOS& wp) {
  auto w = Find(hwnd);
  if (!w || (wp.flags & SWP_NOSIZE) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
  // Only windows without a parent are limited, and only in styles that keep tracking sizes; the
  // test above already leaves minimized and maximized ones alone.
  if (w->parent || !KeepsTrackingSizes(w->style)) return;
  w.reset();
  const MINMAXINFO mmi = WindowMinMaxInfo(hwnd);
  // Written into the caller's WINDOWPOS, which is how the sender of WM_WINDOWPOSCHANGING learns of
  // the corrected size.
  wp.cx = TrackWidth(mmi, wp.cx);
  wp.cy = TrackHeight(mmi, wp.cy);
}

// Messages that a child does not answer itself go up to its parent first.
LRESULT AskParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Returns 0 both when there is no parent to ask and when the parent answers 0. A parent that
  // passes the message on to DefWindowProc gets here again for its own parent, so the request
  // climbs the chain of child windows.
  auto w = Find(hwnd);
  if (!w || !w->parent || !(w->style & WS_CHILD)) return 0;
  HWND parent = w->parent;
  w.reset();
  return SendMessage(parent, msg, wParam, lParam);
}

// Null for hits that are not on a sizing border; DefSetCursor then shows the arrow.
HCURSOR SizingCursor(int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
      return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return LoadCursor(nullptr, IDC_SIZENESW);
    default:
      return nullptr;
  }
}

LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // A parent that answers nonzero has settled the cursor, so nothing below may change it.
  if (AskParent(hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // Hit codes can be negative: HTERROR is -2 and arrives as 0xFFFE, which would read as 65534
  // without the signed cast.
  int hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  if (hit == HTERROR) {
    UINT msg = HIWORD(static_cast<uintptr_t>(lParam));
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) MessageBeep(MB_OK);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    auto w = Find(hwnd);
    HCURSOR cursor = w ? w->cls->cursor : nullptr;
    if (cursor) SetCursor(cursor);
    // FALSE when the class has no cursor, which leaves the choice to the window.
    return cursor ? TRUE : FALSE;
  }
  HCURSOR sizing = SizingCursor(hit);
  SetCursor(sizing ? sizing : LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

// A context-menu request from the keyboard: no position, the window places the menu itself.
void KeyboardContextMenu(HWND hwnd) { SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1); }

// The high bit of GetKeyState means the key is down, as of the message being handled.
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

LRESULT DefSysKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  // Bit 29 of a key message's lParam is set while Alt is held.
  bool alt = (lParam & (1 << 29)) != 0;
  if (wParam == VK_F10 && ShiftDown() && !alt) {
    // Only the press opens the menu, but the release is consumed too; otherwise it would go on to
    // the F10 branch below, which can open the menu bar.
    if (msg == WM_SYSKEYDOWN) KeyboardContextMenu(hwnd);
    return 0;
  }
  if (msg == WM_SYSKEYDOWN && wParam == VK_F4 && alt) {
    // Posted, not sent, so the close runs after this key message has been dealt with.
    PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  }
  if (msg == WM_SYSKEYUP && (wParam == VK_MENU || wParam == VK_F10)) {
    // Only a menu key pressed here alone opens the menu bar.
    bool alone = false;
    {
      // Tested and cleared in one step under the lock, whether or not it matched. The lock's scope
      // ends before SendMessage, as the menu command can run other window procedures.
      auto lock = Locked();
      alone = ManagerState().menuKeyWindow == top;
      ManagerState().menuKeyWindow = nullptr;
    }
    if (alone) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
  }
  if (msg == WM_SYSCHAR && alt) {
    // Carries the typed character, so Alt+F asks for the menu item marked with F.
    SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
    return 0;
  }
  return 0;
}

// The classic colours of a standard control: text areas are window-coloured, the rest button-face.
LRESULT DefControlColor(UINT msg, HDC dc) {
  // Must pick the same background as the fallback brush in AskControlColor. The brush returned is
  // a shared system one, which the receiver must not delete.
  int background = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

}  // namespace

// Offers the message to DefNonClient, then DefPaint, and only then to the switch; the first to set
// `handled` ends the search, so a case here is not reached for a message either of them takes. A
// handle that is no longer a window gets 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return 0;
  bool handled = false;
  LRESULT result = DefNonClient(hwnd, msg, wParam, lParam, handled);
  if (handled) return result;
  result = DefPaint(hwnd, msg, wParam, lParam, handled);
  if (handled) return result;
  switch (msg) {
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // Stores the title directly instead of sending WM_SETTEXT, so the window's own procedure
      // does not see a text change while it is being created.
      if (cs && cs->lpszName) DefaultTextMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
      // FALSE here would make the window's creation fail.
      return TRUE;
    }
    case WM_SETTEXT: {
      LRESULT done = DefaultTextMessage(hwnd, msg, wParam, lParam);
      InvalidateFrame(hwnd);
      if (!GetAncestor(hwnd, GA_PARENT)) NativeWindowChanged(hwnd);  // the window system shows the title too
      return done;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return DefaultTextMessage(hwnd, msg, wParam, lParam);
    case WM_CLOSE:
      // A window that wants to ask before closing has to answer WM_CLOSE itself and not pass it
      // on.
      DestroyWindow(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGING:
      ClampSize(hwnd, *reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      SendMoveAndSize(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_ACTIVATE:
      // The high word is nonzero for a minimized window, which is not given the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE: {
      LRESULT parent = AskParent(hwnd, msg, wParam, lParam);
      // A parent's 0 means no decision, so the window is activated and the click kept.
      return parent ? parent : LRESULT{MA_ACTIVATE};
    }
    case WM_SETCURSOR:
      return DefSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEWHEEL:
      return AskParent(hwnd, msg, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return DefSysKey(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_F10) SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_APPS) KeyboardContextMenu(hwnd);
      return 0;
    case WM_RBUTTONUP: {
      // Signed, as the pointer may be left of or above the client area while the mouse is
      // captured: 0xFFFB is -5, not 65531.
      POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      ClientToScreen(hwnd, &p);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      // Not wanted here: the parent may offer a menu.
      return AskParent(hwnd, msg, wParam, lParam);
    case WM_CANCELMODE:
      // Capture held by another window is left alone.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return DefControlColor(msg, reinterpret_cast<HDC>(wParam));
    default:
      return 0;
  }
}
