// Multiple-document windows: the client window class that holds the children, its messages,
// and the default procedures of the frame and of the children. The children keep the order in
// which they were activated, the most recent first, as their z-order.
#include <algorithm>
#include <cmath>

#include "platform/gdi/Colors.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace user_internal {
// Runs a set of document windows inside one client window and keeps track of which of them is
// active. This record, made on the client's WM_CREATE and reached through StateOf, is what the
// client procedure and the default procedures of frame and children share. Focus, mouse, menu and
// keyboard events all end in Activate, which sets the active child first and then sends the
// messages about it. Front-to-back order doubles as activation history, so stepping, arranging and
// finding a successor rely on each activation raising its child. Creation, leaving and destruction
// of a child come in through separate hooks, which keep the record and the child ids in order.
struct MdiClientState {
  // This handle can outlive its window, so Activate and WM_MDIGETACTIVE test it with IsWindow
  // before using it.
  HWND active = nullptr;
  HMENU frameMenu = nullptr;
  HMENU windowMenu = nullptr;
  // The lowest child id. It stays 0 when the client was created without a CLIENTCREATESTRUCT, and
  // DefFrameProc then compares every command id with the children's.
  UINT idFirstChild = 0;
  // Counts creations and does not go down when a child is destroyed, so the default cascade places
  // keep moving on.
  UINT created = 0;
};
}  // namespace user_internal

namespace {

// Hands out a shared reference, so the record stays alive for a caller even if a message it sends
// destroys the client. Null means that the window is gone or is not a client.
std::shared_ptr<MdiClientState> StateOf(HWND client) {
  auto w = Find(client);
  return w ? w->mdi : nullptr;
}

// The extended style alone is not enough: the parent must hold a client record as well. Callers
// may therefore use StateOf on the parent of a confirmed child without testing for null.
bool IsMdiChild(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->parent && (w->exStyle & WS_EX_MDICHILD) && StateOf(w->parent);
}

// Returns a copy in z-order, front first, so that callers can activate, move or restore windows
// while they walk it.
std::vector<HWND> Children(HWND client) {
  auto w = Find(client);
  std::vector<HWND> out;
  if (!w) return out;
  auto lock = Locked();
  for (HWND c : w->children)
    if (IsMdiChild(c)) out.push_back(c);
  return out;
}

void SendActivate(HWND to, HWND deactivated, HWND activated) {
  SendMessage(to, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(deactivated), reinterpret_cast<LPARAM>(activated));
}

// Makes child the active one; null only deactivates the old one. A window that is not an MDI child
// is ignored, and so is the child that is active already, which ends the recursion when a handler
// calls back in here.
void Activate(HWND client, HWND child) {
  auto state = StateOf(client);
  if (!state || (child && !IsMdiChild(child))) return;
  HWND old = IsWindow(state->active) ? state->active : nullptr;
  if (old == child) return;
  // A maximized child hands its state on to the one that takes its place.
  if (old && child && IsZoomed(old)) {
    if (!IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
    ShowWindow(old, SW_RESTORE);
  }
  // Set before the messages go out: SetFocus below brings WM_SETFOCUS to DefMDIChildProc, which
  // would activate again if the record still named the old child.
  state->active = child;
  if (old) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendActivate(old, old, child);
  }
  if (!child) return;
  // Raising the child is what records the activation, as Children and Successor read the z-order
  // as the history.
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  bool frameActive = GetActiveWindow() == GetAncestor(client, GA_ROOT);
  SendMessage(child, WM_NCACTIVATE, frameActive, 0);
  SendActivate(child, old, child);
  HWND focus = GetFocus();
  // The focus moves only when it is nowhere, on the client, or on or inside the old child. If it
  // sits elsewhere in the frame, as in a tool bar, it stays there.
  if (frameActive && (!focus || focus == client || focus == old || IsChild(old, focus))) SetFocus(child);
}

// The next child to activate when `leaving` goes: the most recently active other one.
HWND Successor(HWND client, HWND leaving) {
  // Hidden children are passed over; null means that no visible one is left.
  for (HWND c : Children(client))
    if (c != leaving && IsWindowVisible(c)) return c;
  return nullptr;
}

RECT CascadePlace(HWND client, UINT index) {
  RECT area;
  GetClientRect(client, &area);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int width = std::max(area.right * 3 / 4, 1), height = std::max(area.bottom * 3 / 4, 1);
  // With a client of 800 by 600 and a step of 30, a child is 600 by 450 and room is 150 / 30 + 1 =
  // 6. Index 7 then wraps to slot 1, at offset 30. The lower limits of 1 keep an empty client or a
  // zero step from causing a division by zero.
  int room = std::max(1, (area.bottom - height) / std::max(step, 1) + 1);
  int offset = static_cast<int>(index % static_cast<UINT>(room)) * step;
  return {offset, offset, offset + width, offset + height};
}

HWND CreateChild(HWND client, const MDICREATESTRUCT& mcs) {
  auto state = StateOf(client);
  if (!state) return nullptr;
  DWORD style = mcs.style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                WS_MAXIMIZEBOX;
  // Read before the window exists, because activating the new child changes which one is active.
  bool maximize = state->active && IsZoomed(state->active);
  RECT place = CascadePlace(client, state->created);
  // A default x decides for both coordinates: y is then ignored, whatever it holds. The width does
  // the same for the height below.
  int x = mcs.x == CW_USEDEFAULT ? place.left : mcs.x, y = mcs.x == CW_USEDEFAULT ? place.top : mcs.y;
  int cx = mcs.cx == CW_USEDEFAULT ? place.right - place.left : mcs.cx;
  int cy = mcs.cx == CW_USEDEFAULT || mcs.cy == CW_USEDEFAULT ? place.bottom - place.top : mcs.cy;
  // The children's ids run on from idFirstChild without gaps, as the window menu lists them.
  auto id = reinterpret_cast<HMENU>(static_cast<uintptr_t>(state->idFirstChild + Children(client).size()));
  // The child is created hidden and unmaximized, and the wanted state is applied afterwards by
  // ShowWindow. The MDICREATESTRUCT travels along as the creation parameter, so the child's
  // WM_CREATE can reach it.
  HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs.szClass, mcs.szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE), x, y, cx,
                              cy, client, id, mcs.hOwner, const_cast<MDICREATESTRUCT*>(&mcs));
  if (!child) return nullptr;
  if (maximize || (mcs.style & WS_MAXIMIZE))
    ShowWindow(child, SW_SHOWMAXIMIZED);
  else if (mcs.style & WS_VISIBLE)
    ShowWindow(child, SW_SHOWNOACTIVATE);
  if (IsWindowVisible(child)) Activate(client, child);
  // Handlers run by the calls above may have destroyed the child, in which case the caller gets
  // null instead of a dead handle.
  return IsWindow(child) ? child : nullptr;
}

// Hidden and minimized children keep their places, and disabled ones do too under
// MDITILE_SKIPDISABLED.
void Arrange(HWND client, bool tile, UINT how) {
  std::vector<HWND> list;
  for (HWND c : Children(client))
    if (IsWindowVisible(c) && !IsIconic(c) && !((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(c))) list.push_back(c);
  if (list.empty()) return;
  // Maximized children are restored first, so that the places given below apply to normal windows.
  for (HWND c : list)
    if (IsZoomed(c)) ShowWindow(c, SW_RESTORE);
  RECT area;
  GetClientRect(client, &area);
  int n = static_cast<int>(list.size());
  if (!tile) {
    // The most recent ends on top, at the far end of the cascade.
    for (int i = 0; i < n; ++i) {
      // The list runs front first, so of three children the front one gets slot 2 and the rearmost
      // slot 0.
      RECT r = CascadePlace(client, static_cast<UINT>(n - 1 - i));
      SetWindowPos(list[static_cast<size_t>(i)], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  // Five children give ceil(2.24) = 3 across and (5 + 2) / 3 = 2 down, leaving one cell empty.
  // MDITILE_HORIZONTAL swaps this to 2 across and 3 down and fills column by column.
  int across = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  int down = (n + across - 1) / across;
  if (how & MDITILE_HORIZONTAL) std::swap(across, down);
  for (int i = 0; i < n; ++i) {
    int col = (how & MDITILE_HORIZONTAL) ? i / down : i % across;
    int row = (how & MDITILE_HORIZONTAL) ? i % down : i / across;
    // Both edges come from the same formula, so neighbours share an edge and rounding leaves no
    // gap: a width of 100 in three columns gives 0-33, 33-66 and 66-100.
    int x0 = area.right * col / across, x1 = area.right * (col + 1) / across;
    int y0 = area.bottom * row / down, y1 = area.bottom * (row + 1) / down;
    SetWindowPos(list[static_cast<size_t>(i)], nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto state = StateOf(hwnd);
  switch (msg) {
    case WM_CREATE: {
      auto w = Find(hwnd);
      if (!w) return -1;
      // From here on StateOf finds a record, which is what makes this window a client. The state
      // fetched at the top is still null for this message.
      w->mdi = std::make_shared<MdiClientState>();
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        w->mdi->windowMenu = ccs->hWindowMenu;
        w->mdi->idFirstChild = ccs->idFirstChild;
      }
      return 0;
    }
    case WM_MDICREATE: {
      auto* mcs = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
      return mcs ? reinterpret_cast<LRESULT>(CreateChild(hwnd, *mcs)) : 0;
    }
    case WM_MDIDESTROY:
      if (IsMdiChild(reinterpret_cast<HWND>(wParam))) DestroyWindow(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIACTIVATE:
      Activate(hwnd, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIGETACTIVE: {
      HWND active = state && IsWindow(state->active) ? state->active : nullptr;
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active);
      return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDIMAXIMIZE:
      if (IsMdiChild(reinterpret_cast<HWND>(wParam))) ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      if (IsMdiChild(reinterpret_cast<HWND>(wParam))) ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
      return 0;
    case WM_MDINEXT: {
      auto list = Children(hwnd);
      std::erase_if(list, [](HWND c) { return !IsWindowVisible(c); });
      if (list.size() < 2) return 0;
      // Without a starting window the step begins at the front child.
      HWND from = wParam ? reinterpret_cast<HWND>(wParam) : list.front();
      auto at = std::find(list.begin(), list.end(), from);
      if (at == list.end()) return 0;
      // Forward goes to the next in the order and sends the one left to the back; backward
      // takes the last.
      HWND to = lParam ? list.back() : (at + 1 == list.end() ? list.front() : *(at + 1));
      Activate(hwnd, to);
      // Sending the left child to the back makes repeated steps visit all of them: A B C becomes B
      // C A, then C A B. Without it, two children would just trade places.
      if (!lParam && IsWindow(from) && from != to)
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MDITILE:
      Arrange(hwnd, true, static_cast<UINT>(wParam));
      return TRUE;
    case WM_MDICASCADE:
      Arrange(hwnd, false, static_cast<UINT>(wParam));
      return TRUE;
    case WM_MDIICONARRANGE:
      return 0;
    // A null menu leaves the stored one as it is; the answer is the previous frame menu.
    case WM_MDISETMENU: {
      if (!state) return 0;
      HMENU old = state->frameMenu;
      if (wParam) state->frameMenu = reinterpret_cast<HMENU>(wParam);
      if (lParam) state->windowMenu = reinterpret_cast<HMENU>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      return state ? reinterpret_cast<LRESULT>(state->frameMenu) : 0;
    case WM_SIZE:
      if (state && IsWindow(state->active) && IsZoomed(state->active)) {
        // The maximized child follows the client's new size.
        ShowWindow(state->active, SW_RESTORE);
        ShowWindow(state->active, SW_MAXIMIZE);
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
      if (state && IsWindow(state->active) && !IsIconic(state->active)) SetFocus(state->active);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

namespace user_internal {

void RegisterMdiClientClass() {
  WNDCLASS wc;
  wc.lpfnWndProc = MdiClientProc;
  wc.lpszClassName = "MDICLIENT";
  // A class background may be a system colour index plus one, which keeps colour 0 distinct from
  // no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_APPWORKSPACE + 1));
  RegisterClass(wc);
}

// Does nothing unless the child is the active one. Activate tells both windows when a successor
// exists; otherwise the record is cleared first and only the leaving child hears of it.
void MdiChildLeaving(HWND child) {
  if (!IsMdiChild(child)) return;
  HWND client = GetAncestor(child, GA_PARENT);
  auto state = StateOf(client);
  if (!state || state->active != child) return;
  HWND next = Successor(client, child);
  if (next) {
    Activate(client, next);
  } else {
    state->active = nullptr;
    SendActivate(child, child, nullptr);
  }
}

bool InInactiveMdiChild(HWND hwnd) {
  // Climbs from the window itself upwards, and the nearest MDI child decides the answer.
  for (HWND w = hwnd; w; w = GetParent(w))
    if (IsMdiChild(w)) return StateOf(GetAncestor(w, GA_PARENT))->active != w;
  return false;
}

// Keeps the ids free of gaps. With 100 to 103 in use, destroying 101 gives that id to the child
// that had 103, so the next creation, which takes the first id plus the count, can use 103 again.
void MdiChildDestroying(HWND child) {
  if (!IsMdiChild(child)) return;
  LONG_PTR freed = GetWindowLongPtr(child, GWLP_ID);
  HWND last = nullptr;
  LONG_PTR lastId = freed;
  for (HWND c : Children(GetAncestor(child, GA_PARENT)))
    if (c != child && GetWindowLongPtr(c, GWLP_ID) > lastId) last = c, lastId = GetWindowLongPtr(c, GWLP_ID);
  if (last) SetWindowLongPtr(last, GWLP_ID, freed);  // the last one fills the gap
}

void MdiChildCreated(HWND child) {
  if (!IsMdiChild(child)) return;
  HWND client = GetAncestor(child, GA_PARENT);
  ++StateOf(client)->created;
  // CreateChild strips WS_VISIBLE and activates its child later itself; this serves children that
  // are visible from the start.
  if (IsWindowVisible(child)) Activate(client, child);
}

}  // namespace user_internal

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetAncestor(hwnd, GA_PARENT);
  switch (msg) {
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
      if (IsMdiChild(hwnd) && StateOf(client)->active != hwnd) Activate(client, hwnd);
      return msg == WM_SETFOCUS ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
    case WM_MOUSEACTIVATE: {
      // The default handling runs first, since its result may refuse the activation.
      LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
      if (IsMdiChild(hwnd) && StateOf(client)->active != hwnd && result != MA_NOACTIVATE &&
          result != MA_NOACTIVATEANDEAT)
        Activate(client, hwnd);
      return result;
    }
    case WM_CLOSE:
      // The client does the destroying, so a client procedure that wraps this one can step in on
      // WM_MDIDESTROY.
      SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system itself and must be masked off
      // before comparing.
      if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW) {
        SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hwnd), (wParam & 0xFFF0) == SC_PREVWINDOW);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto state = StateOf(client);
  switch (msg) {
    // The client gets the whole client area of the frame. A frame that needs room for other bars
    // has to place the client itself instead of passing WM_SIZE on.
    case WM_SIZE:
      if (state)
        MoveWindow(client, 0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (state) SetFocus(client);
      return 0;
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      // A command in the child range that matches no child's id still goes on to the default
      // handling.
      if (state && id >= state->idFirstChild)
        for (HWND c : Children(client))
          if (GetDlgCtrlID(c) == static_cast<int>(id)) {
            Activate(client, c);
            if (IsIconic(c)) ShowWindow(c, SW_RESTORE);
            return 0;
          }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_NCACTIVATE:
      // The active child's caption follows the frame's, so both look active or inactive together.
      if (state && IsWindow(state->active)) SendMessage(state->active, WM_NCACTIVATE, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SYSCOMMAND:
      if (state && (wParam & 0xFFF0) == SC_NEXTWINDOW) {
        SendMessage(client, WM_MDINEXT, 0, 0);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
