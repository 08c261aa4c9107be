// The default frame: its geometry, hit testing, the caption buttons, the system commands and
// the modal move and size loop.
#include "platform/user/NonClient.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

// Right and bottom edges are exclusive, as PtInRect has it, and an empty rectangle contains no
// point, so a part that a frame lacks is never hit.
bool Inside(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

// The strongest style wins. A caption brings WS_DLGFRAME with it, so a captioned window without a
// sizing frame gets the dialog frame's width, not the thin border. The horizontal metric serves
// all four sides.
int BorderOf(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// These widths must agree with the edge that DrawDefaultFrame paints around the client area.
int EdgeOf(DWORD exStyle) {
  if (exStyle & WS_EX_CLIENTEDGE) return 2;
  if (exStyle & WS_EX_STATICEDGE) return 1;
  return 0;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. Testing for either alone would give
// every bordered window a caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

// Works from the outside inwards, in coordinates relative to the window's top left corner: border,
// caption, menu bar, edge, scroll bars, and what is left is the client area. Painting and hit
// testing both read this layout, so they agree on where each part is.
FrameLayout LayoutFrame(DWORD style, DWORD exStyle, bool menu, int width, int height) {
  FrameLayout f;
  f.border = BorderOf(style, exStyle);
  int top = f.border;
  if (HasCaption(style)) {
    bool tool = exStyle & WS_EX_TOOLWINDOW;
    // The metric counts the line under the caption, which is kept out of the caption rectangle.
    // With a border of 4 and a metric of 19, ch is 18, the caption spans 4 to 22, the line is row
    // 22 and the next part starts at 23.
    int ch = (tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION)) - 1;
    f.caption = {f.border, f.border, width - f.border, f.border + ch};
    top += ch + 1;
    if (style & WS_SYSMENU) {
      // With ch at 18 a button is 16 wide and 14 high, which leaves two pixels of caption above
      // and below it.
      int bw = ch - 2, bh = ch - 4, y = f.caption.top + 2;
      f.close = {f.caption.right - 2 - bw, y, f.caption.right - 2, y + bh};
      // Either box style lays out both buttons, so minimize keeps its place beside maximize.
      if (!tool && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        f.maximize = {f.close.left - 2 - bw, y, f.close.left - 2, y + bh};
        f.minimize = {f.maximize.left - bw, y, f.maximize.left, y + bh};
      }
      if (!tool && !(exStyle & WS_EX_DLGMODALFRAME)) {
        int icon = GetSystemMetrics(SM_CXSMICON);
        f.sysMenu = {f.caption.left + 1, f.caption.top + (ch - icon) / 2, f.caption.left + 1 + icon,
                     f.caption.top + (ch - icon) / 2 + icon};
      }
    }
  }
  // In the Windows API a child's menu handle carries its control id, so a child gets no menu bar
  // whatever the menu argument says.
  if (menu && !(style & WS_CHILD)) {
    f.menuBar = {f.border, top, width - f.border, top + GetSystemMetrics(SM_CYMENU)};
    top = f.menuBar.bottom;
  }
  int edge = EdgeOf(exStyle);
  RECT inner{f.border + edge, top + edge, width - f.border - edge, height - f.border - edge};
  // The vertical bar is cut off first, so the horizontal one ends at its left side. The vertical
  // bar is then shortened in turn, and the square where they would meet belongs to neither.
  if (style & WS_VSCROLL) {
    f.vscroll = {inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.top, inner.right, inner.bottom};
    inner.right = f.vscroll.left;
  }
  if (style & WS_HSCROLL) {
    f.hscroll = {inner.left, inner.bottom - GetSystemMetrics(SM_CYHSCROLL), inner.right, inner.bottom};
    inner.bottom = f.hscroll.top;
    if (style & WS_VSCROLL) f.vscroll.bottom = f.hscroll.top;
  }
  // A window smaller than its own frame gets an empty client area instead of an inverted one.
  inner.right = std::max(inner.right, inner.left);
  inner.bottom = std::max(inner.bottom, inner.top);
  f.client = inner;
  return f;
}

FrameLayout LayoutFrameOf(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return {};
  auto lock = Locked();
  return LayoutFrame(w->style, w->exStyle, w->menu != nullptr, Width(w->Rect()), Height(w->Rect()));
}

namespace user_internal {
// Takes and returns the same coordinate system: a window at (100, 50) whose client area starts at
// (4, 23) inside the frame gives a client corner of (104, 73).
RECT DefaultClientRect(DWORD style, DWORD exStyle, bool menu, RECT window) {
  FrameLayout f = LayoutFrame(style, exStyle, menu, Width(window), Height(window));
  return {window.left + f.client.left, window.top + f.client.top, window.left + f.client.right,
          window.top + f.client.bottom};
}
}  // namespace user_internal

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // The frame's thickness does not depend on the size, so a large probe gives it exactly.
  constexpr int kProbe = 10000;
  // Scroll bars are masked out, so the result leaves no room for them. With a border of 4, a
  // caption metric of 19 and no menu, the probe's client area is 4 to 9996 across and 23 to 9996
  // down, and {0, 0, 200, 100} becomes {-4, -23, 204, 104}.
  FrameLayout f = LayoutFrame(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE, kProbe, kProbe);
  rect->left -= f.client.left;
  rect->top -= f.client.top;
  rect->right += kProbe - f.client.right;
  rect->bottom += kProbe - f.client.bottom;
  return TRUE;
}

// Takes a screen point and tests the client area first, then the border, then the parts between
// them. The answer drives NcButtonDown and TrackCaptionButton.
int DefaultHitTest(HWND hwnd, POINT screen) {
  auto w = Find(hwnd);
  if (!w) return HTNOWHERE;
  POINT origin = WindowOriginOnScreen(*w);
  POINT p{screen.x - origin.x, screen.y - origin.y};
  DWORD style = w->style;
  int width = Width(w->Rect()), height = Height(w->Rect());
  w.reset();
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  // The whole strip of a minimized window acts as caption, so it can be dragged by any point.
  if (style & WS_MINIMIZE) return HTCAPTION;
  FrameLayout f = LayoutFrameOf(hwnd);
  if (Inside(f.client, p)) return HTCLIENT;
  bool inBorder = p.x < f.border || p.y < f.border || p.x >= width - f.border || p.y >= height - f.border;
  if (inBorder) {
    // A frame that cannot be sized, or is maximized, answers HTBORDER, which NcButtonDown ignores.
    if (!(style & WS_THICKFRAME) || (style & WS_MAXIMIZE)) return HTBORDER;
    // A corner reaches further along each side than the border is thick, to make it easier to
    // grab. With a caption of 19 and a border of 4 it is 23 pixels, so both (10, 2) and (2, 10)
    // answer HTTOPLEFT.
    int corner = GetSystemMetrics(SM_CYCAPTION) + f.border;
    bool left = p.x < corner, right = p.x >= width - corner, top = p.y < corner, bottom = p.y >= height - corner;
    if (p.y < f.border) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= height - f.border) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < f.border) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  RECT captionBand = f.caption;  // the line under the caption belongs to it
  if (captionBand.bottom > captionBand.top) captionBand.bottom += 1;
  if (Inside(captionBand, p)) {
    // The buttons lie inside the caption band, so they must be tested before the band itself
    // answers HTCAPTION.
    if (Inside(f.close, p)) return HTCLOSE;
    if (Inside(f.maximize, p)) return HTMAXBUTTON;
    if (Inside(f.minimize, p)) return HTMINBUTTON;
    if (Inside(f.sysMenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (Inside(f.menuBar, p)) return HTMENU;
  if (Inside(f.vscroll, p)) return HTVSCROLL;
  if (Inside(f.hscroll, p)) return HTHSCROLL;
  // What remains is the client edge and the square between two scroll bars.
  return HTBORDER;
}

namespace {

bool IsButtonUp(UINT m) { return m == WM_LBUTTONUP || m == WM_NCLBUTTONUP; }
bool IsMouseMove(UINT m) { return m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE; }

// Takes the next message of a modal tracking loop; false when the loop is to stop at once.
bool NextTrackingMessage(HWND hwnd, MSG& msg) {
  for (;;) {
    // Asked again on each pass, because a message dispatched below may have destroyed the window.
    if (!IsWindow(hwnd)) return false;
    // The quit message has been taken from the queue here, so it is posted again for the outer
    // message loop to end on.
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) || msg.message == WM_KEYDOWN)
      return true;
    // Painting, timers and the like go on during tracking. If a handler gave the capture away, the
    // tracking is over.
    DispatchMessage(&msg);
    if (GetCapture() != hwnd) return false;
  }
}

// SetWindowPos places a child relative to its parent's client area, while the move and size loop
// reckons in screen coordinates.
RECT ParentRelative(HWND hwnd, RECT screen) {
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  if (!parent) return screen;
  POINT o{};
  ClientToScreen(parent, &o);
  return {screen.left - o.x, screen.top - o.y, screen.right - o.x, screen.bottom - o.y};
}

// Computes from the starting rectangle and the whole distance moved, so limits met on the way
// leave no error behind. The opposite side stays put: with left 100, right 300 and dx 150 the
// wanted width is 50, and if TrackWidth answers 112, left becomes 188.
RECT Resized(RECT start, UINT edge, int dx, int dy, const MINMAXINFO& mmi) {
  RECT r = start;
  bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  if (left) r.left = r.right - TrackWidth(mmi, Width(start) - dx);
  if (right) r.right = r.left + TrackWidth(mmi, Width(start) + dx);
  if (top) r.top = r.bottom - TrackHeight(mmi, Height(start) - dy);
  if (bottom) r.bottom = r.top + TrackHeight(mmi, Height(start) + dy);
  return r;
}

}  // namespace

// Runs its own message loop and returns when the button is released, Escape is pressed, the
// capture is lost or the window is gone. The start point is the press in screen coordinates; for
// sizing, the low four bits of the command name the edge.
void MoveSizeLoop(HWND hwnd, UINT command, POINT start) {
  if (!IsWindow(hwnd) || (IsZoomed(hwnd) && (command & 0xFFF0) == SC_MOVE)) return;
  bool sizing = (command & 0xFFF0) == SC_SIZE;
  UINT edge = command & 0x000F;
  if (sizing && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)) return;
  RECT origin;
  GetWindowRect(hwnd, &origin);
  const MINMAXINFO mmi = WindowMinMaxInfo(hwnd);
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // The capture keeps mouse messages coming to this window when the pointer leaves it.
  SetCapture(hwnd);
  MSG msg;
  while (NextTrackingMessage(hwnd, msg)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      // Escape puts back the position and size from before the loop, then takes the normal way out
      // so that WM_EXITSIZEMOVE is still sent.
      RECT back = ParentRelative(hwnd, origin);
      SetWindowPos(hwnd, nullptr, back.left, back.top, Width(back), Height(back), SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    if (msg.message == WM_KEYDOWN) continue;
    // The release counts as a last move, so the window ends where the button was let go.
    if (IsMouseMove(msg.message) || IsButtonUp(msg.message)) {
      int dx = msg.pt.x - start.x, dy = msg.pt.y - start.y;
      RECT r;
      if (sizing) {
        r = Resized(origin, edge, dx, dy, mmi);
        // The handler may change the rectangle in place, and what it leaves there is applied below
        // without another check against the limits.
        SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
      } else {
        r = {origin.left + dx, origin.top + dy, origin.right + dx, origin.bottom + dy};
        SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      }
      // The window procedure may have destroyed the window while handling the message.
      if (!IsWindow(hwnd)) return;
      RECT local = ParentRelative(hwnd, r);
      SetWindowPos(hwnd, nullptr, local.left, local.top, Width(local), Height(local), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (IsButtonUp(msg.message)) break;
  }
  // If the loop ended because another window took the capture, that window must keep it.
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

namespace {

// A caption button acts when the button is released over it.
void TrackCaptionButton(HWND hwnd, int hit) {
  SetCapture(hwnd);
  MSG msg;
  int at = hit;
  while (NextTrackingMessage(hwnd, msg)) {
    if (msg.message == WM_KEYDOWN) continue;
    // Only the latest position counts: sliding off the button and back before the release still
    // presses it.
    at = DefaultHitTest(hwnd, msg.pt);
    if (IsButtonUp(msg.message)) break;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (at != hit || !IsWindow(hwnd)) return;
  UINT command = hit == HTCLOSE       ? SC_CLOSE
                 : hit == HTMINBUTTON ? SC_MINIMIZE
                 : IsZoomed(hwnd)     ? SC_RESTORE
                                      : SC_MAXIMIZE;
  // Sent as a system command, not carried out here, so that the window procedure can intercept it
  // before SysCommand does the default.
  SendMessage(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(msg.pt.x, msg.pt.y));
}

bool IsSizingCode(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

LRESULT NcButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  int hit = static_cast<int>(wParam);
  auto w = Find(hwnd);
  if (!w) return 0;
  DWORD style = w->style;
  bool child = (style & WS_CHILD) != 0;
  w.reset();
  if (hit == HTCAPTION) {
    if (!child) SetActiveWindow(hwnd);
    // The hit code in the low bits marks a move begun with the mouse; SysCommand drops a move
    // whose low bits are zero.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | UINT{HTCAPTION}, lParam);
    return 0;
  }
  if (IsSizingCode(hit)) {
    // The sizing hit codes and the WMSZ edges run in the same order. HTBOTTOMRIGHT is 17 and
    // HTLEFT 10, so 17 - 10 + 1 gives 8, WMSZ_BOTTOMRIGHT.
    UINT command = SC_SIZE | static_cast<UINT>(hit - HTLEFT + WMSZ_LEFT);
    // A size grip on a child without a sizing frame of its own sizes the top-level window.
    HWND target = (child && !(style & WS_THICKFRAME)) ? GetAncestor(hwnd, GA_ROOT) : hwnd;
    SendMessage(target, WM_SYSCOMMAND, command, lParam);
    return 0;
  }
  if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) TrackCaptionButton(hwnd, hit);
  if (hit == HTVSCROLL || hit == HTHSCROLL)
    TrackScrollBar(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The low four bits carry the edge or hit code and must be masked off before commands are
  // compared.
  UINT command = static_cast<UINT>(wParam) & 0xFFF0;
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (command == SC_MOVE || command == SC_SIZE) {
    if (!(wParam & 0xF)) return 0;  // keyboard moving is not offered
    // A zero lParam is taken as no point given, and the drag then starts from the cursor.
    if (!lParam) GetCursorPos(&at);
    MoveSizeLoop(hwnd, static_cast<UINT>(wParam), at);
    return 0;
  }
  switch (command) {
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    case SC_CLOSE:
      // A request the window procedure may refuse; nothing is destroyed here.
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

namespace {

// The Windows convention for a system colour in place of a brush handle. The added one keeps
// colour index 0 from becoming a null handle, and there is no brush to delete.
HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1)); }

void Fill(HDC dc, const RECT& r, int color) {
  // Callers pass parts the frame may lack, such as the menu bar, and rely on an empty rectangle
  // painting nothing.
  if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, SysBrush(color));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The glyphs of the caption buttons, drawn in the button text colour on a raised button.
void DrawCaptionButton(HDC dc, RECT r, int kind, bool zoomed) {
  if (r.right <= r.left) return;
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  TOwnedObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
  TSavedDC saved(dc);  // gives the pen and the hollow brush back before the pen goes
  SelectObject(dc, pen);
  // DrawEdge has already shrunk r to the inside of the raised edge. A 16 by 14 button leaves 12 by
  // 10, and so a glyph box of 8 by 8.
  int l = r.left + 2, t = r.top + 1, w = r.right - r.left - 4, h = r.bottom - r.top - 2;
  if (kind == HTCLOSE) {
    // Each diagonal is drawn twice, one pixel apart, to make the cross two pixels thick.
    for (int d = 0; d < 2; ++d) {
      Line(dc, l + 1 + d, t + 1, l + w - 1 + d, t + h - 1);
      Line(dc, l + w - 2 + d, t + 1, l + d, t + h - 1);
    }
  } else if (kind == HTMINBUTTON) {
    Fill(dc, {l + 1, t + h - 3, l + w - 3, t + h - 1}, COLOR_BTNTEXT);
  } else if (zoomed) {
    // The hollow brush keeps Rectangle from filling the button's face, so just the outlines of the
    // two overlapping windows are drawn.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, l + 3, t, l + w, t + h - 3);
    Rectangle(dc, l, t + 3, l + w - 3, t + h);
    Fill(dc, {l, t + 3, l + w - 3, t + 5}, COLOR_BTNTEXT);
  } else {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, l, t, l + w, t + h);
    Fill(dc, {l, t, l + w, t + 2}, COLOR_BTNTEXT);
  }
}

// The window's text in the caption font, between the system menu icon and the buttons.
void DrawCaptionText(HDC dc, HWND hwnd, const FrameLayout& f, bool active, bool tool) {
  std::string text = GetWindowText(hwnd);
  if (text.empty()) return;
  NONCLIENTMETRICS metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  TSelectOwned font(dc, CreateFontIndirect(tool ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT r = f.caption;
  r.left = (f.sysMenu.right > f.sysMenu.left ? f.sysMenu.right : f.caption.left) + 2;
  // Listed from left to right, so the first button present is the one that limits the text. With
  // none, the text may run to the caption's right end.
  for (const RECT& b : {f.minimize, f.maximize, f.close})
    if (b.right > b.left) {
      r.right = b.left - 2;
      break;
    }
  if (r.right > r.left)
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
}

}  // namespace

// The plain classic frame: a raised border, the caption bar in the active or inactive caption
// colour with its buttons, the menu bar space, the client edge and the scroll bars.
void DrawDefaultFrame(HWND hwnd, HDC dc) {
  auto w = Find(hwnd);
  if (!w || !dc) return;
  DWORD style = w->style, exStyle = w->exStyle;
  bool active = w->ncActive, zoomed = style & WS_MAXIMIZE;
  RECT whole{0, 0, w->Rect().right - w->Rect().left, w->Rect().bottom - w->Rect().top};
  w.reset();
  FrameLayout f = LayoutFrameOf(hwnd);
  // Saved before the clip region is changed, so that RestoreDC at the end hands the context back
  // with its own clipping.
  int saved = SaveDC(dc);
  // The client area belongs to the window's own painting.
  ExcludeClipRect(dc, f.client.left, f.client.top, f.client.right, f.client.bottom);
  RECT r = whole;
  if (f.border == 1) {
    FrameRect(dc, &r, SysBrush(COLOR_WINDOWFRAME));
  } else if (f.border > 1) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge accounts for two pixels and rings of face colour fill the rest: a border of
    // 4 gets two rings.
    for (int i = 2; i < f.border; ++i) {
      FrameRect(dc, &r, SysBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  }
  if (f.caption.right > f.caption.left) {
    Fill(dc, f.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    DrawCaptionText(dc, hwnd, f, active, exStyle & WS_EX_TOOLWINDOW);
    // The one-pixel line that LayoutFrame reserves between the caption and what follows.
    Fill(dc, {f.caption.left, f.caption.bottom, f.caption.right, f.caption.bottom + 1}, COLOR_BTNFACE);
    DrawCaptionButton(dc, f.close, HTCLOSE, zoomed);
    DrawCaptionButton(dc, f.maximize, HTMAXBUTTON, zoomed);
    DrawCaptionButton(dc, f.minimize, HTMINBUTTON, zoomed);
  }
  Fill(dc, f.menuBar, COLOR_MENU);
  if (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    int edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : 1;
    RECT e{f.client.left - edge, f.client.top - edge, f.client.right + edge, f.client.bottom + edge};
    // The sunken edge encloses the client area and its scroll bars together, so it is stretched to
    // the outer side of each bar present.
    if (f.vscroll.right > f.vscroll.left) e.right = f.vscroll.right + edge;
    if (f.hscroll.bottom > f.hscroll.top) e.bottom = f.hscroll.bottom + edge;
    DrawEdge(dc, &e, (exStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  DrawScrollBarOf(hwnd, SB_VERT, dc, f.vscroll);
  DrawScrollBarOf(hwnd, SB_HORZ, dc, f.hscroll);
  if (f.vscroll.right > f.vscroll.left && f.hscroll.bottom > f.hscroll.top)
    Fill(dc, {f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom}, COLOR_BTNFACE);
  RestoreDC(dc, saved);
}

namespace user_internal {

// Sets handled to false for messages it does not know; the returned 0 then means nothing and the
// caller has to go on.
LRESULT DefNonClient(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (msg) {
    case WM_NCCALCSIZE: {
      auto w = Find(hwnd);
      auto* r = reinterpret_cast<RECT*>(lParam);
      // The rectangle comes in as the window's and goes out as the client area's. In the Windows
      // API both forms of this message have that rectangle first at lParam, so one cast serves
      // both.
      if (w && r) *r = DefaultClientRect(w->style, w->exStyle, w->menu != nullptr, *r);
      return 0;
    }
    case WM_NCHITTEST:
      return DefaultHitTest(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
      return NcButtonDown(hwnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      // The second press of a quick pair on a scroll bar arrives as a double-click and must act
      // like any other press.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) return NcButtonDown(hwnd, wParam, lParam);
      // Without a maximize box a double-click on the caption does nothing, even on a minimized
      // window.
      if (wParam == HTCAPTION && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) || IsIconic(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      return SysCommand(hwnd, wParam, lParam);
    case WM_NCACTIVATE:
      // The flag is stored before the frame is invalidated, because DrawDefaultFrame picks the
      // caption colours from it.
      if (auto w = Find(hwnd)) w->ncActive = wParam != 0;
      InvalidateFrame(hwnd);
      return TRUE;
    default:
      handled = false;
      return 0;
  }
}

}  // namespace user_internal
