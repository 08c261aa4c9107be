// The dialog manager: windows of the class "#32770" made from templates, their modal loop and
// their keyboard interface.
#include "platform/user/Dialogs.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Resources.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/DCGuards.h"

namespace {

// The manager's own record of a dialog, in the window's fourth slot.
struct TDialogState {
  HFONT Font = nullptr;
  // True when MakeDialog created the font from the template, false when it took the stock one.
  bool OwnsFont = false;
  int BaseX = 0, BaseY = 0;  // pixels of 4 horizontal and 8 vertical dialog units
  // 0 stands for no default button; DM_GETDEFID then answers 0, without DC_HASDEFID.
  int DefId = 0;
  // Set by EndDialog and polled by the modal loop, which does the actual destroying.
  bool Ended = false;
  INT_PTR Result = 0;
  // The control that had the focus when the dialog was last deactivated. It may have been
  // destroyed since, so WM_ACTIVATE tests it before use.
  HWND SavedFocus = nullptr;
};
// Follows the three 8-byte DWLP_ slots at 0, 8 and 16; with its own 8 bytes the extra space comes
// to the 32 of kDialogExtra.
constexpr int kStateSlot = 24;
constexpr int kDialogExtra = 32;

// Null until MakeDialog has stored the record and again after WM_NCDESTROY, so message handlers
// must be ready for a dialog without one.
TDialogState* StateOf(HWND dialog) { return reinterpret_cast<TDialogState*>(GetWindowLongPtr(dialog, kStateSlot)); }

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

void EnsureDialogClass() {
  // The initializer of a local static runs once, also when several threads make their first dialog
  // together.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DialogWindowProc;
    wc.cbWndExtra = kDialogExtra;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(wc);
    return true;
  }();
  (void)registered;
}

// The base units of a font: the average width of the Latin letters and the cell height.
void BaseUnitsOf(HFONT font, int& baseX, int& baseY) {
  user_internal::TMeasureDC dc(font);
  SIZE size{};
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32(dc.DC(), letters, 52, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(dc.DC(), &tm);
  // Halving with the added 1 rounds the average of the 52 letters to the nearest pixel: a width of
  // 390 gives 15, then 16 / 2 = 8 for an average of 7.5. The minimum of 1 keeps dialog units from
  // collapsing to nothing.
  baseX = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  baseY = std::max(1, static_cast<int>(tm.tmHeight));
}

// A window of another class may keep something of its own at that offset, so the slot alone does
// not make it a dialog.
bool IsDialogWindow(HWND hwnd) { return hwnd && StateOf(hwnd) && GetClassName(hwnd) == WC_DIALOG; }

bool IsPushButton(HWND hwnd) {
  // The comparison is case-sensitive, and a template ordinal yields the upper-case spelling.
  if (GetClassName(hwnd) != "Button" && GetClassName(hwnd) != "BUTTON") return false;
  // Other kinds of button share the window class, so the type bits of the style decide.
  const auto type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The controls of the dialog in tab order: in the order they were made, and the children of a
// DS_CONTROL page in place of the page.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  // Children made later lie above the earlier ones here, so creation order is bottom to top.
  std::vector<HWND> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  // For a dialog made with A, a page holding P1 and P2, then B, the result is A, P1, P2, B.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    HWND c = *it;
    const auto style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    if (IsDialogWindow(c) && (style & DS_CONTROL)) {
      CollectControls(c, out);
      continue;
    }
    out.push_back(c);
  }
}

bool CanTakeFocus(HWND c) {
  const auto style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
  return (style & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c);
}

HWND DefaultButtonOf(HWND dialog) {
  // Asked by message rather than read from the record, so that a dialog procedure can give its own
  // answer.
  const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) != DC_HASDEFID) return nullptr;
  return GetDlgItem(dialog, LOWORD(def));
}

// Focus to a control; push buttons show the default frame while they have the focus, the
// dialog's default button otherwise.
void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  HWND def = DefaultButtonOf(dialog);
  std::vector<HWND> all;
  CollectControls(dialog, all);
  const bool buttonFocus = IsPushButton(control);
  for (HWND c : all) {
    if (!IsPushButton(c)) continue;
    // When the focus goes from Cancel to a text field in a dialog whose default is OK, Cancel
    // loses the frame and OK gets it back.
    const bool isDefault = buttonFocus ? c == control : c == def;
    const auto type = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & BS_TYPEMASK;
    // Buttons that already have the right style get no message and so no needless redraw.
    if (isDefault != (type == BS_DEFPUSHBUTTON))
      SendMessage(c, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  SetFocus(control);
  // Selects the whole text, so that typing replaces it.
  if (GetClassName(control) == "Edit" || GetClassName(control) == "EDIT") SendMessage(control, EM_SETSEL, 0, -1);
}

// Without a starting control the search begins at the first control in tab order.
HWND FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

void PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  // A disabled button swallows the press, but a missing one does not: the command is still sent,
  // with a null handle, so Escape works in a dialog that has no Cancel button.
  if (button && !IsWindowEnabled(button)) return;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

std::string ClassOf(const TDialogItem& item) {
  return item.ClassName.IsOrdinal() ? DialogClassOfOrdinal(item.ClassName.Ordinal) : item.ClassName.Text;
}

// The order matters: the font comes first because its base units scale the rectangles, the state
// must be in its slot before the controls are made, and WM_INITDIALOG sees the finished set of
// controls before the window is shown. Null means that the dialog could not be made or was
// destroyed while setting itself up.
HWND MakeDialog(HINSTANCE instance, const TDialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  EnsureDialogClass();
  auto state = std::make_unique<TDialogState>();
  if (t.Style & DS_SETFONT) {
    TWindowDC screen(nullptr);
    // A negative height asks for the character height without internal leading. 8 points at 96
    // pixels per inch are 8 * 96 / 72 = 10.67, so -11.
    const int height = -MulDiv(t.PointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    state->Font = CreateFont(height, 0, 0, 0, t.Weight, t.Italic, 0, 0, t.CharSet, 0, 0, 0, 0, t.FaceName.c_str());
    state->OwnsFont = state->Font != nullptr;
  }
  if (!state->Font) state->Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  BaseUnitsOf(state->Font, state->BaseX, state->BaseY);
  const int baseX = state->BaseX, baseY = state->BaseY;
  // MulDiv rounds to nearest: with baseX 7, 50 units are 87.5 and become 88 pixels.
  auto px = [baseX](int v) { return MulDiv(v, baseX, 4); };
  auto py = [baseY](int v) { return MulDiv(v, baseY, 8); };

  // Held back so that controls and WM_INITDIALOG changes are in place before anything appears; the
  // last step shows the window from t.Style.
  DWORD style = t.Style & ~WS_VISIBLE;
  DWORD exStyle = t.ExStyle;
  if (t.Style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  const bool child = style & WS_CHILD;
  // The template's size is that of the client area. Adjusting moves left and top below 0, so the
  // window size is taken as a difference of edges.
  RECT frame{0, 0, px(t.Cx), py(t.Cy)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int x = px(t.X), y = py(t.Y);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  if (!child) {
    if (t.Style & DS_CENTER) {
      RECT area;
      SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
      // Centres over the owner's top-level window, or in the work area without one. In an area
      // 1000 wide, a dialog 300 wide lands 350 from its left edge.
      if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
      x = area.left + (area.right - area.left - w) / 2;
      y = area.top + (area.bottom - area.top - h) / 2;
    } else if (parent) {
      // The template's position counts from the parent's client area, but a window that is not a
      // child is placed in screen coordinates.
      POINT origin{0, 0};
      ClientToScreen(parent, &origin);
      x += origin.x;
      y += origin.y;
    }
  }
  const std::string className =
      t.ClassName.IsOrdinal() || t.ClassName.Text.empty() ? std::string(WC_DIALOG) : t.ClassName.Text;
  HWND dialog =
      CreateWindowEx(exStyle, className.c_str(), t.Title.c_str(), style, x, y, w, h,
                     child ? parent : (parent ? GetAncestor(parent, GA_ROOT) : nullptr), nullptr, instance, nullptr);
  if (!dialog) {
    // The record never reached a window, so no WM_NCDESTROY will free the font.
    if (state->OwnsFont) DeleteObject(state->Font);
    return nullptr;
  }
  TDialogState* s = state.release();
  // From here the window owns the record, and DefDlgProc deletes it on WM_NCDESTROY.
  SetWindowLongPtr(dialog, kStateSlot, reinterpret_cast<LONG_PTR>(s));
  // Attached after creation, so the procedure misses the creation messages; WM_SETFONT below is
  // the first one sent to it from here.
  SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(s->Font), FALSE);
  // Template order becomes creation order, and CollectControls makes that the tab order.
  for (const TDialogItem& item : t.Items) {
    const std::string itemClass = ClassOf(item);
    const std::string text = item.Text.IsOrdinal() ? std::string() : item.Text.Text;
    HWND control = CreateWindowEx(item.ExStyle, itemClass.c_str(), text.c_str(), item.Style | WS_CHILD, px(item.X),
                                  py(item.Y), px(item.Cx), py(item.Cy), dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(item.Id)), instance, nullptr);
    // A control whose class is not registered fails the whole dialog.
    if (!control) {
      // This frees the record through WM_NCDESTROY, so s must not be used afterwards.
      DestroyWindow(dialog);
      return nullptr;
    }
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(s->Font), FALSE);
    // The template's default push button stays the default while the focus moves the frame.
    if (!s->DefId && IsPushButton(control) && (item.Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      s->DefId = static_cast<int>(item.Id);
  }
  HWND first = FirstTabStop(dialog);
  if (!IsWindow(dialog)) return nullptr;
  // The procedure answers nonzero to have the focus put on first, and 0 when it has placed the
  // focus itself. It may also destroy the dialog, hence the check that follows.
  const INT_PTR focus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  if (focus && first && IsWindow(first)) FocusControl(dialog, first);
  // A dialog ended during WM_INITDIALOG is not shown.
  if ((t.Style & WS_VISIBLE) && !StateOf(dialog)->Ended) {
    ShowWindow(dialog, child ? SW_SHOWNA : SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

bool FindTemplate(HINSTANCE instance, const char* name, TDialogTemplate& out) {
  if (!name) return false;
  HRSRC res = FindResource(instance, name, RT_DIALOG);
  if (!res) return false;
  const void* bytes = LockResource(LoadResource(instance, res));
  try {
    // A malformed template raises before the assignment, so out keeps its value, and the caller
    // sees the same false as for a missing resource.
    out = ReadDialogTemplate(bytes, SizeofResource(instance, res));
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const TDialogTemplate& dialog, HWND owner, DLGPROC proc,
                               LPARAM param) {
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Remembered so that an owner which was already disabled, say by an outer modal dialog, is not
  // enabled when this one ends.
  const bool ownerWasEnabled = top && IsWindowEnabled(top);
  TDialogTemplate t = dialog;
  // A modal dialog must be a top-level window; the changes go to a copy, as the caller's template
  // is const.
  t.Style &= ~WS_CHILD;
  t.Style |= WS_POPUP;
  HWND previousActive = GetActiveWindow();
  HWND hwnd = MakeDialog(instance, t, top, proc, param);
  if (!hwnd) return -1;
  // Done after the dialog exists, so a failed creation leaves the owner as it was.
  if (ownerWasEnabled) EnableWindow(top, FALSE);
  // The dialog's window goes and its owner comes back also when a message of the loop raises:
  // the exception goes on to the caller, the window does not stay behind.
  auto end = [&] {
    // The owner is enabled before the dialog goes: a disabled window cannot take over the
    // activation, and another program's window could come to the front.
    if (ownerWasEnabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (previousActive && IsWindow(previousActive)) SetActiveWindow(previousActive);
  };
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  try {
    // IsWindow comes first because a destroyed dialog has no record to look into.
    while (IsWindow(hwnd) && !StateOf(hwnd)->Ended) {
      if (!IsWindowVisible(hwnd)) {
        // A template without WS_VISIBLE shows once its dialog has set itself up.
        ShowWindow(hwnd, SW_SHOWNORMAL);
      }
      // The null filter takes messages for the thread's other windows too, so they stay alive
      // while the dialog runs. A zero answer is WM_QUIT.
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      if (!IsDialogMessage(hwnd, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  } catch (...) {
    end();
    throw;
  }
  // Read before end() destroys the window and its record. A dialog destroyed without EndDialog
  // gives 0.
  const INT_PTR result = IsWindow(hwnd) ? StateOf(hwnd)->Result : 0;
  end();
  // The loop consumed the quit message, so it is posted again for the caller's own loop.
  if (quit) PostQuitMessage(quitCode);
  return result;
}

INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param) {
  TDialogTemplate t;
  if (!FindTemplate(instance, templateName, t)) return -1;
  return DialogBoxIndirectParam(instance, t, owner, proc, param);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const TDialogTemplate& dialog, HWND parent, DLGPROC proc,
                               LPARAM param) {
  return MakeDialog(instance, dialog, parent, proc, param);
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc, LPARAM param) {
  TDialogTemplate t;
  if (!FindTemplate(instance, templateName, t)) return nullptr;
  return MakeDialog(instance, t, parent, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  TDialogState* s = IsDialogWindow(dialog) ? StateOf(dialog) : nullptr;
  if (!s) return FALSE;
  // Destroys nothing: the call usually comes from the dialog procedure, which still has to return
  // through this window.
  s->Ended = true;
  s->Result = result;
  ShowWindow(dialog, SW_HIDE);
  // The modal loop looks at the flag after each message; this one wakes it.
  PostMessage(dialog, WM_NULL, 0, 0);
  return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  if (proc) {
    // Cleared so that a procedure which handles a message without setting a result returns 0, not
    // the value left by an earlier message.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR answered = proc(dialog, msg, wParam, lParam);
    // The procedure may have destroyed the dialog, and its record with it.
    if (!IsWindow(dialog)) return answered;
    if (answered) {
      switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_COMPAREITEM:
          // For these messages the procedure's own return value is the result, such as a brush or
          // the focus answer; for the others it just says "handled", and the result lies in the
          // slot.
          return answered;
        default:
          return GetWindowLongPtr(dialog, DWLP_MSGRESULT);
      }
    }
  }
  TDialogState* s = StateOf(dialog);
  switch (msg) {
    case WM_ERASEBKGND: {
      auto dc = reinterpret_cast<HDC>(wParam);
      // Sent to the dialog itself, so that its procedure can supply the background brush.
      auto brush =
          reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_SETFONT:
      if (s) s->Font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return s ? reinterpret_cast<LRESULT>(s->Font) : 0;
    case WM_CLOSE:
      // Closing is a request: the procedure receives IDCANCEL and decides, and nothing is
      // destroyed here.
      PressButton(dialog, IDCANCEL);
      return 0;
    case DM_GETDEFID:
      return s && s->DefId ? MAKELONG(static_cast<WORD>(s->DefId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (s) s->DefId = static_cast<int>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      // With lParam set, wParam is the handle of the control; otherwise a nonzero wParam means the
      // previous tab stop and 0 the next.
      HWND to = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      FocusControl(dialog, to);
      return 0;
    }
    case WM_ACTIVATE:
      if (s && LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) s->SavedFocus = focus;
      } else if (s) {
        // Coming back, the focus returns to where it was, or to the first tab stop if that control
        // is gone.
        HWND to = s->SavedFocus && IsWindow(s->SavedFocus) ? s->SavedFocus : FirstTabStop(dialog);
        if (to)
          SetFocus(to);
        else
          DefWindowProc(dialog, msg, wParam, lParam);
      }
      return 0;
    case WM_NCDESTROY:
      if (s) {
        // The slot is cleared before the delete, so that StateOf gives null rather than a dangling
        // pointer.
        SetWindowLongPtr(dialog, kStateSlot, 0);
        if (s->OwnsFont) DeleteObject(s->Font);
        delete s;
      }
      return DefWindowProc(dialog, msg, wParam, lParam);
    default:
      return DefWindowProc(dialog, msg, wParam, lParam);
  }
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!dialog || !msg || !msg->hwnd || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The control says which keys it wants for itself; those leave the switch and are dispatched
    // like ordinary messages.
    const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    const bool wantsAll = code & DLGC_WANTALLKEYS;
    switch (msg->wParam) {
      case VK_TAB:
        if (code & DLGC_WANTTAB) break;
        FocusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
        return TRUE;
      case VK_RETURN: {
        if (wantsAll) break;
        HWND focus = GetFocus();
        // A focused push button wins over the default one. With neither, Enter sends IDOK.
        if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
          PressButton(dialog, GetDlgCtrlID(focus));
        } else {
          const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
          PressButton(dialog, HIWORD(def) == DC_HASDEFID ? static_cast<int>(LOWORD(def)) : static_cast<int>(IDOK));
        }
        return TRUE;
      }
      case VK_ESCAPE:
        PressButton(dialog, IDCANCEL);
        return TRUE;
      default:
        break;
    }
  }
  // Other messages of the dialog are dispatched here as well, so a caller that gets TRUE must not
  // dispatch them again.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  TDialogState* s = IsDialogWindow(dialog) ? StateOf(dialog) : nullptr;
  if (!s || !rect) return FALSE;
  // With base units 7 and 13, a left of 8 becomes 14 and a top of 16 becomes 26.
  rect->left = MulDiv(rect->left, s->BaseX, 4);
  rect->right = MulDiv(rect->right, s->BaseX, 4);
  rect->top = MulDiv(rect->top, s->BaseY, 8);
  rect->bottom = MulDiv(rect->bottom, s->BaseY, 8);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dialog, all);
  if (all.empty()) return nullptr;
  const auto n = static_cast<int>(all.size());
  auto it = std::find(all.begin(), all.end(), control);
  // An unknown or null control starts one place outside the order, so the first step lands on the
  // first control going forward and on the last going back.
  int at = it == all.end() ? (previous ? 0 : n - 1) : static_cast<int>(it - all.begin());
  // The n-th step returns to the starting control, so a lone tab stop finds itself.
  for (int step = 1; step <= n; ++step) {
    // C++ remainders can be negative: with 3 controls, one step back from 0 gives -1, and adding 3
    // makes it 2.
    const int i = ((previous ? at - step : at + step) % n + n) % n;
    if (CanTakeFocus(all[static_cast<size_t>(i)])) return all[static_cast<size_t>(i)];
  }
  return nullptr;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text ? text : "") : FALSE;
}

std::string GetDlgItemText(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? GetWindowText(c) : std::string();
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The value 0xFFFFFFFF is written as -1 when signed and as 4294967295 otherwise.
  const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  const std::string text = GetDlgItemText(dialog, id);
  try {
    size_t used = 0;
    const long long v = std::stoll(text, &used, 10);
    // The number must run to the end of the text, so "12a" is refused; text without a number
    // raises and ends in the handler. As 0 is also a valid value, translated tells the two apart.
    if (used != text.size() || (!isSigned && v < 0)) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
  } catch (const std::exception&) {
    return 0;
  }
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
