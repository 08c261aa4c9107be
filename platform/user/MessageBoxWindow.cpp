// Message boxes: a text, one of four icons drawn here, and a row of push buttons, run in a modal
// loop of their own so that any thread can ask the user (the exception reporter asks from its
// own thread).
#include <algorithm>
#include <cctype>

#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

// Shows a modal box with a text, an icon and buttons, and returns the id of the chosen button.
// ShowMessageBox disables the thread's other windows, has CreateBox lay out the box, runs RunModal
// until an answer is set and then puts activation and focus back. The shared state is one TBox on
// the caller's stack: clicks reach it through BoxProc, keys through HandleBoxKey, and both call
// Answer. MessageBox is a thin layer that turns the flag word into buttons, icon, default and
// cancel id.
constexpr const char* kBoxClass = "TarvolinMessageBox";
// Pixel sizes for the layout in CreateBox; kTextWidth is the width at which the text wraps.
constexpr int kMargin = 12, kIconSize = 32, kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6, kTextWidth = 420;

// Lives on the stack of ShowMessageBox while the window holds its address, so the window must be
// destroyed before that function returns.
struct TBox {
  // Runs parallel to Choices: the button at an index answers with the id of the choice at the same
  // index.
  std::vector<HWND> Buttons;
  std::vector<TMessageBoxButton> Choices;
  TMessageIcon Icon = TMessageIcon::None;
  // Zero means that the box cannot be cancelled, and Esc and the close command then do nothing.
  int CancelId = 0;
  // Stays 0 if the box window could not be created.
  int Result = 0;
  bool Done = false;
};

// Null until CreateBox has stored the address, so messages that arrive during CreateWindowEx find
// no box, and BoxProc has to test for that.
TBox* BoxOf(HWND hwnd) { return reinterpret_cast<TBox*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

// Only marks the box as answered. RunModal sees Done after the current message, and the window is
// destroyed later.
void Answer(TBox& box, int id) {
  box.Result = id;
  box.Done = true;
}

// The focused button shows the default frame, as Enter presses it.
void FocusButton(TBox& box, size_t index) {
  // All buttons are restyled, so that no earlier default frame remains.
  for (size_t i = 0; i < box.Buttons.size(); ++i)
    SendMessage(box.Buttons[i], BM_SETSTYLE, i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SetFocus(box.Buttons[index]);
}

// Falls back to the first button when the focus is on none of them, so Enter then answers with the
// first choice.
size_t FocusedIndex(const TBox& box) {
  auto it = std::find(box.Buttons.begin(), box.Buttons.end(), GetFocus());
  return it == box.Buttons.end() ? 0 : static_cast<size_t>(it - box.Buttons.begin());
}

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TBox* box = BoxOf(hwnd);
  switch (msg) {
    case WM_PAINT: {
      TPaintDC dc(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      if (box) DrawMessageIcon(dc, kMargin, kMargin, box->Icon);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased, as WM_PAINT fills the whole client area anyway.
      return 1;
    case WM_COMMAND:
      if (box && HIWORD(wParam) == BN_CLICKED) {
        auto from = reinterpret_cast<HWND>(lParam);
        // The sender is looked up by its handle, so only the box's own buttons can answer.
        auto it = std::find(box->Buttons.begin(), box->Buttons.end(), from);
        if (it != box->Buttons.end()) Answer(*box, box->Choices[static_cast<size_t>(it - box->Buttons.begin())].Id);
      }
      return 0;
    case WM_CLOSE:
      // The message is swallowed even without a cancel id, because the default handling would
      // destroy the window while RunModal still waits for an answer.
      if (box && box->CancelId) Answer(*box, box->CancelId);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Keys of the box's own windows: Tab and arrows move, Enter and Esc answer, letters pick.
bool HandleBoxKey(HWND boxWindow, TBox& box, const MSG& msg) {
  // Only the box and its direct children are served; messages for other windows of this thread are
  // dispatched as usual.
  if (msg.hwnd != boxWindow && GetParent(msg.hwnd) != boxWindow) return false;
  size_t n = box.Buttons.size(), at = FocusedIndex(box);
  if (msg.message == WM_KEYDOWN) {
    bool back = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
      case VK_TAB:
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with
        // three buttons, going back from 0 gives (0 + 2) % 3 = 2. There must be at least one
        // button, which ShowMessageBox ensures.
        FocusButton(box, back ? (at + n - 1) % n : (at + 1) % n);
        return true;
      case VK_RIGHT:
      case VK_DOWN:
        FocusButton(box, (at + 1) % n);
        return true;
      case VK_LEFT:
      case VK_UP:
        FocusButton(box, (at + n - 1) % n);
        return true;
      case VK_RETURN:
        Answer(box, box.Choices[at].Id);
        return true;
      case VK_ESCAPE:
        if (box.CancelId) Answer(box, box.CancelId);
        return true;
      default:
        return false;
    }
  }
  // WM_SYSCHAR is taken too, so a letter works with or without Alt.
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    int key = std::toupper(static_cast<int>(msg.wParam & 0xFF));
    // These keys act on WM_KEYDOWN, so their characters are dropped here.
    if (key == '\r' || key == 0x1B || key == '\t') return true;
    for (size_t i = 0; i < n; ++i) {
      const std::string& c = box.Choices[i].Caption;
      size_t amp = c.find('&');
      // The letter after the first '&' picks the button: "&Yes" answers to y and Y. A caption
      // without '&', or with one at its very end, has no letter.
      if (amp != std::string::npos && amp + 1 < c.size() &&
          std::toupper(static_cast<unsigned char>(c[amp + 1])) == key) {
        Answer(box, box.Choices[i].Id);
        return true;
      }
    }
  }
  return false;
}

// DT_CALCRECT draws nothing and only fits the rectangle to the wrapped text. The font must be the
// one the label is given later, or the text would not fit its window.
SIZE MeasureText(const std::string& text) {
  TWindowDC dc(nullptr);
  TSelectedObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, kTextWidth, 0};
  DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  return SIZE{r.right, r.bottom};
}

HWND CreateBox(HWND owner, const std::string& text, const std::string& caption, TBox& box) {
  // A function-local static is initialized once even when several threads open their first box
  // together, so the class is registered a single time.
  static const ATOM registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = BoxProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kBoxClass;
    return RegisterClass(wc);
  }();
  (void)registered;
  SIZE textSize = MeasureText(text);
  // With an icon the text starts at 12 + 32 + 12 = 56, without one at 12.
  int textLeft = kMargin + (box.Icon != TMessageIcon::None ? kIconSize + kMargin : 0);
  int top = kMargin;
  int body = std::max(static_cast<int>(textSize.cy), box.Icon != TMessageIcon::None ? kIconSize : 0);
  auto count = static_cast<int>(box.Choices.size());
  int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  // The wider of text and button row decides. Three buttons need 3 * 75 + 2 * 6 = 237, so the box
  // is at least 261 wide inside.
  int width = std::max(textLeft + static_cast<int>(textSize.cx) + kMargin, rowWidth + 2 * kMargin);
  int buttonTop = top + body + kMargin + 4;
  int height = buttonTop + kButtonHeight + kMargin;

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  RECT frame{0, 0, width, height};
  // Turns the wanted client size into the outer size that CreateWindowEx expects.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // The box is centred on the owner's top-level window, or on the screen if there is no owner.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
  HWND hwnd = CreateWindowEx(exStyle, kBoxClass, caption.c_str(), style, area.left + (area.right - area.left - w) / 2,
                             area.top + (area.bottom - area.top - h) / 2, w, h,
                             owner ? GetAncestor(owner, GA_ROOT) : nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  // A text lower than the icon is centred beside it: with a height of 13 it starts at 12 + (32 -
  // 13) / 2 = 21.
  int textTop = top + (body - static_cast<int>(textSize.cy)) / 2;
  HWND label =
      CreateWindowEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, textLeft, textTop,
                     static_cast<int>(textSize.cx), static_cast<int>(textSize.cy), hwnd, nullptr, nullptr, nullptr);
  SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  int left = (width - rowWidth) / 2;
  for (const TMessageBoxButton& choice : box.Choices) {
    HWND b = CreateWindowEx(0, "BUTTON", choice.Caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            left, buttonTop, kButtonWidth, kButtonHeight, hwnd,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(choice.Id)), nullptr, nullptr);
    SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    // Pushed in the order of Choices, which keeps the two lists parallel.
    box.Buttons.push_back(b);
    left += kButtonWidth + kButtonGap;
  }
  return hwnd;
}

// Gathers only windows that are enabled now, so one that was disabled before the box stays so
// afterwards. TRUE keeps the enumeration going.
BOOL CollectEnabled(HWND hwnd, LPARAM lParam) {
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

// Runs until the box is answered; a quit message ends it as cancelled and stays for the caller.
void RunModal(HWND hwnd, TBox& box) {
  MSG msg;
  while (!box.Done) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // GetMessage has taken the quit flag away, so it is set again for the loop outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      // A box without a cancel id answers with its first choice here.
      Answer(box, box.CancelId ? box.CancelId : box.Choices.front().Id);
      break;
    }
    // A key handled here does not reach TranslateMessage, so it produces no character message.
    if (HandleBoxKey(hwnd, box, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, TMessageIcon icon,
                   const std::vector<TMessageBoxButton>& buttons, size_t defaultIndex, int cancelId) {
  if (buttons.empty()) return 0;
  TBox box;
  box.Choices = buttons;
  box.Icon = icon;
  box.CancelId = cancelId;
  // Noted before any window is disabled or the box is shown, since both can move activation and
  // focus.
  HWND previousActive = GetActiveWindow(), previousFocus = GetFocus();
  std::vector<HWND> disabled;
  // Done before the box is created, so the box itself is not among the windows disabled.
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
  for (HWND w : disabled) EnableWindow(w, FALSE);
  HWND hwnd = CreateBox(owner, text, caption, box);
  if (hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    SetActiveWindow(hwnd);
    // A default index past the end selects the last button.
    FocusButton(box, std::min(defaultIndex, buttons.size() - 1));
    RunModal(hwnd, box);
  }
  // The windows are enabled again before the box goes, since a disabled window is no fit place for
  // activation to return to. Some may have been destroyed while the box ran, hence the IsWindow
  // test.
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (hwnd) DestroyWindow(hwnd);
  if (previousActive && IsWindow(previousActive)) SetActiveWindow(previousActive);
  if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
  return box.Result;
}

namespace {

struct TButtonSet {
  std::vector<TMessageBoxButton> Buttons;
  int CancelId;
};

// Abort/Retry/Ignore and Yes/No come with a cancel id of 0, so those boxes insist on a button.
TButtonSet ButtonsFor(UINT type) {
  const TMessageBoxButton ok{IDOK, "OK"}, cancel{IDCANCEL, "Cancel"}, abort{IDABORT, "&Abort"},
      retry{IDRETRY, "&Retry"}, ignore{IDIGNORE, "&Ignore"}, yes{IDYES, "&Yes"}, no{IDNO, "&No"};
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{ok, cancel}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {{abort, retry, ignore}, 0};
    case MB_YESNOCANCEL:
      return {{yes, no, cancel}, IDCANCEL};
    case MB_YESNO:
      return {{yes, no}, 0};
    case MB_RETRYCANCEL:
      return {{retry, cancel}, IDCANCEL};
    default:
      // A lone OK answers Esc as well.
      return {{ok}, IDOK};
  }
}

TMessageIcon IconFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return TMessageIcon::Error;
    case MB_ICONQUESTION:
      return TMessageIcon::Question;
    case MB_ICONEXCLAMATION:
      return TMessageIcon::Warning;
    case MB_ICONASTERISK:
      return TMessageIcon::Information;
    default:
      return TMessageIcon::None;
  }
}

void DrawCircleWithText(HDC dc, int x, int y, COLORREF ink, const char* mark) {
  TSelectOwned pen(dc, CreatePen(PS_SOLID, 2, ink));
  TSelectedObject brush(dc, GetStockObject(WHITE_BRUSH));
  Ellipse(dc, x + 1, y + 1, x + 31, y + 31);
  TSelectOwned font(dc, CreateFont(24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman"));
  SetBkMode(dc, TRANSPARENT);
  COLORREF oldText = SetTextColor(dc, ink);
  RECT r{x, y + 1, x + 32, y + 32};
  DrawText(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldText);
}

void DrawErrorIcon(HDC dc, int x, int y) {
  TSelectOwned red(dc, CreateSolidBrush(RGB(220, 0, 0)));
  TOwnedObject<HPEN> cross(CreatePen(PS_SOLID, 3, RGB(255, 255, 255)));
  TSelectOwned rim(dc, CreatePen(PS_SOLID, 1, RGB(128, 0, 0)));  // gives the pen before it back, after the cross
  Ellipse(dc, x, y, x + 32, y + 32);
  SelectObject(dc, cross);
  MoveToEx(dc, x + 10, y + 10, nullptr);
  LineTo(dc, x + 22, y + 22);
  // LineTo leaves out its end point, so the first stroke covers 10 to 21. This one therefore
  // starts at 21 and aims at 9 to cover the same square.
  MoveToEx(dc, x + 21, y + 10, nullptr);
  LineTo(dc, x + 9, y + 22);
}

void DrawWarningIcon(HDC dc, int x, int y) {
  TSelectOwned yellow(dc, CreateSolidBrush(RGB(255, 220, 0)));
  TSelectedObject pen(dc, GetStockObject(BLACK_PEN));
  const POINT triangle[] = {{x + 16, y + 1}, {x + 31, y + 30}, {x + 1, y + 30}};
  Polygon(dc, triangle, 3);
  RECT bar{x + 14, y + 10, x + 18, y + 21}, dot{x + 14, y + 23, x + 18, y + 27};
  FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

void DrawMessageIcon(HDC dc, int x, int y, TMessageIcon icon) {
  TSavedDC saved(dc);
  switch (icon) {
    case TMessageIcon::Error:
      DrawErrorIcon(dc, x, y);
      break;
    case TMessageIcon::Warning:
      DrawWarningIcon(dc, x, y);
      break;
    case TMessageIcon::Information:
      DrawCircleWithText(dc, x, y, RGB(0, 0, 200), "i");
      break;
    case TMessageIcon::Question:
      DrawCircleWithText(dc, x, y, RGB(0, 0, 200), "?");
      break;
    case TMessageIcon::None:
      break;
  }
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  TButtonSet set = ButtonsFor(type);
  // The default button sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100, which gives index 1.
  size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  return ShowMessageBox(owner, text ? text : "", caption ? caption : "Error", IconFor(type), set.Buttons, defaultIndex,
                        set.CancelId);
}
