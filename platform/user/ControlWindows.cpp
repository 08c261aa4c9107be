/*
 * Gives control windows their shared parts: the font, colours, painting, text measuring, drag
 * state, caption edits and scroll arithmetic. Painting goes through TControlPaint, which selects
 * the font ControlFont finds and lets the parent adjust the DC before the control draws. Measuring
 * goes through TMeasureDC, which borrows a DC kept per thread and hands it back in its destructor.
 * A caption edit runs from OpenLabelEdit, through LabelEditProc reporting its end to the view, to
 * CloseLabelEdit, which reads the text and destroys the window.
 */
#include "platform/user/ControlWindows.h"

#include <algorithm>

namespace {
constexpr const char* kFontProp = "TarvolinControlFont";

// Asked whenever a control measures or paints: the name is looked up once.
PROPKEY FontKey() {
  static const PROPKEY key = PropKey(kFontProp);
  return key;
}
}  // namespace

namespace user_internal {

// The font is stored as a window property and not owned: nothing here deletes it. WM_GETFONT
// answers null when none was set, while ControlFont falls back to the default GUI font. The write
// uses the name and the reads the key made from it, so both must stay on kFontProp.
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_SETFONT) {
    SetProp(hwnd, kFontProp, reinterpret_cast<HANDLE>(wParam));
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    result = reinterpret_cast<LRESULT>(GetProp(hwnd, FontKey()));
    return true;
  }
  return false;
}

HFONT ControlFont(HWND hwnd) {
  auto font = static_cast<HFONT>(GetProp(hwnd, FontKey()));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The DC is saved before anything is changed, so the destructor's single RestoreDC undoes the
// font, colours and mode together.
TControlPaint::TControlPaint(HWND hwnd, HDC dc, UINT ctlColorMsg) : FDC(dc), FSaved(SaveDC(dc)) {
  GetClientRect(hwnd, &FClient);
  SelectObject(FDC, ControlFont(hwnd));
  SetTextColor(FDC, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(FDC, GetSysColor(COLOR_BTNFACE));
  // Asked after the default colours are set, so that whatever the parent sets on the DC wins over
  // them.
  FBrush = reinterpret_cast<HBRUSH>(
      SendMessage(GetParent(hwnd), ctlColorMsg, reinterpret_cast<WPARAM>(FDC), reinterpret_cast<LPARAM>(hwnd)));
  if (!FBrush) FBrush = GetSysColorBrush(COLOR_BTNFACE);
  SetBkMode(FDC, TRANSPARENT);
}

TControlPaint::~TControlPaint() { RestoreDC(FDC, FSaved); }

LRESULT DefWindowProcAndRedraw(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL erase) {
  LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
  InvalidateRect(hwnd, nullptr, erase);
  return result;
}

// Disabled text is drawn twice: a highlight copy one pixel right and down, then the grey copy over
// it. For a rectangle at left 10, that is 11 and then 10. The DC's background mode must be
// transparent, as TControlPaint leaves it, or the second pass would paint over the highlight.
void DrawControlText(HDC dc, const std::string& text, RECT rect, UINT format, bool enabled) {
  if (enabled) {
    DrawText(dc, text.c_str(), -1, &rect, format);
    return;
  }
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  OffsetRect(&rect, 1, 1);
  DrawText(dc, text.c_str(), -1, &rect, format);
  OffsetRect(&rect, -1, -1);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), -1, &rect, format);
  SetTextColor(dc, old);
}

void RegisterControlClass(const char* name, WNDPROC proc, int slots, const char* cursor) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  // ExtraValue and SetExtraValue address a slot at slot * 8, so the two must agree: 3 slots take
  // 24 bytes, at offsets 0, 8 and 16.
  wc.cbWndExtra = slots * 8;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClass(wc);
}

// The state pointer occupies slot 0, so a class with a state object needs at least one slot and
// must not use slot 0 for a number.
void SetControlWindowState(HWND hwnd, void* state) { SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state)); }

DWORD WindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

RECT ClientRectOf(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}

void InvalidateControl(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

void NotifyCommand(HWND hwnd, HWND target, UINT code) {
  if (target)
    SendMessage(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), static_cast<int>(code)),
                reinterpret_cast<LPARAM>(hwnd));
}

// The fallback replaces only a null brush; text colours the target has set on the DC stay as they
// are.
HBRUSH AskControlColor(HWND hwnd, HWND target, UINT msg, HDC dc) {
  auto w = reinterpret_cast<WPARAM>(dc);
  auto l = reinterpret_cast<LPARAM>(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(target ? SendMessage(target, msg, w, l) : DefWindowProc(hwnd, msg, w, l));
  bool textArea = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  return brush ? brush : GetSysColorBrush(textArea ? COLOR_WINDOW : COLOR_BTNFACE);
}

LRESULT EraseControlBackground(HWND hwnd, WPARAM wParam, HBRUSH (*color)(HWND, HDC)) {
  auto dc = reinterpret_cast<HDC>(wParam);
  RECT client = ClientRectOf(hwnd);
  FillRect(dc, &client, color(hwnd, dc));
  // Nonzero tells the sender that the background is already erased.
  return 1;
}

void FillViewBackground(HDC dc, const RECT& r, COLORREF back) {
  TOwnedObject<HBRUSH> brush(CreateSolidBrush(back));
  FillRect(dc, &r, brush);
  SetBkMode(dc, TRANSPARENT);
}

TFontDC::TFontDC(HDC dc, HFONT font) : FDC(dc) {
  FOld = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
}

TFontDC::~TFontDC() { SelectObject(FDC, FOld); }

namespace {
struct TThreadMeasureDC {
  HDC DC = nullptr;
  bool Lent = false;
  int SavedLevel = 0;  // what the DC goes back to when it is returned
  ~TThreadMeasureDC() {
    if (DC) DeleteDC(DC);
  }
};
thread_local TThreadMeasureDC tMeasureDC;

HDC LendMeasureDC(bool& own) {
  TThreadMeasureDC& kept = tMeasureDC;
  // Writes TMeasureDC::FOwn while FDC is being initialised. FOwn must therefore stay declared
  // before FDC, or its own default initialiser would run later and overwrite this.
  own = kept.Lent;
  if (own) return CreateCompatibleDC(nullptr);
  if (!kept.DC) kept.DC = CreateCompatibleDC(nullptr);
  if (!kept.DC) return nullptr;
  // The screen may have changed since the DC was made.
  if (auto dc = gdi::FindDC(kept.DC)) dc->Caps = gdi::ScreenCaps();
  // Saved before TMeasureDC selects its font, so going back to this level drops the font too.
  kept.SavedLevel = SaveDC(kept.DC);
  kept.Lent = true;
  return kept.DC;
}
}  // namespace

TMeasureDC::TMeasureDC(HFONT font) : FDC(LendMeasureDC(FOwn)), FFont(FDC, font) {}

TMeasureDC::~TMeasureDC() {
  if (FOwn) {
    DeleteDC(FDC);
  } else if (FDC) {
    // Back as it was lent: what the measure selected or set goes. A DC whose saved state the
    // measure took is not lent again.
    TThreadMeasureDC& kept = tMeasureDC;
    // Restoring to an absolute level also discards saves the measure left above it. On failure the
    // DC is dropped, and the next LendMeasureDC makes a new one.
    if (!RestoreDC(FDC, kept.SavedLevel)) {
      DeleteDC(kept.DC);
      kept.DC = nullptr;
    }
    kept.Lent = false;
  }
}

int32_t LineHeight(HDC dc) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // Never 0, so a caller can divide by it.
  return std::max<int32_t>(1, tm.tmHeight);
}

int32_t FontLineHeight(HFONT font) {
  TMeasureDC m(font);
  return LineHeight(m.DC());
}

LRESULT CopyWindowText(const std::string& text, WPARAM size, LPARAM buffer) {
  // Without this test, size - 1 would wrap round and the terminator would be written to a buffer
  // with no room. With size 5, "Hello!" is copied as "Hell" plus the zero, and the answer is 4.
  if (size == 0) return 0;
  size_t n = std::min<size_t>(size - 1, text.size());
  auto* out = reinterpret_cast<char*>(buffer);
  text.copy(out, n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

int32_t WheelScrollLines(WPARAM wParam) {
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // The wheel turned away from the user gives a positive delta, hence the minus: a delta of 240 at
  // 3 lines gives -6, which is up.
  return -(GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA) * static_cast<int32_t>(lines);
}

void EndMouseDrag(UINT msg, bool& dragging) {
  bool wasDragging = dragging;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so can bring the window back
  // here before this call returns.
  dragging = false;
  if (msg == WM_LBUTTONUP && wasDragging) ReleaseCapture();
}

namespace {

WNDPROC gEditProc = nullptr;  // the edit class's own procedure, under the caption edits

// The caption edit keeps Enter and Esc from the dialog and ends the edit with them.
LRESULT LabelEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE:
      return CallWindowProc(gEditProc, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        SendMessage(GetParent(edit), kEndLabelEdit, wParam == VK_RETURN, 0);
        return 0;
      }
      break;
    case WM_CHAR:
      // Swallows the characters that follow the Enter and Esc key presses handled above, which
      // would otherwise reach the edit as input.
      if (wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit finishes its own handling first, because the view may destroy it in answer to the
      // message below; after that only the saved result is used.
      const LRESULT result = CallWindowProc(gEditProc, edit, msg, wParam, lParam);
      SendMessage(GetParent(edit), kEndLabelEdit, TRUE, 0);
      return result;
    }
    default:
      break;
  }
  return CallWindowProc(gEditProc, edit, msg, wParam, lParam);
}

}  // namespace

HWND OpenLabelEdit(HWND view, const RECT& r, const std::string& text, HFONT font) {
  HWND edit = CreateWindowEx(0, "EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                             std::max<int>(r.right - r.left, 40), r.bottom - r.top, view, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  // Replaced before SetFocus, so the focus and key messages from then on pass through
  // LabelEditProc. What is returned is the EDIT class's procedure, which the caption edits share.
  gEditProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)));
  SendMessage(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

std::string CloseLabelEdit(HWND view, HWND edit) {
  // Read first, since the window is gone at the end. Moving the focus sends the edit WM_KILLFOCUS,
  // so the view gets another kEndLabelEdit with TRUE inside this call, even when Esc ended the
  // edit; it must be ready for that.
  std::string text = GetWindowText(edit);
  if (GetFocus() == edit) SetFocus(view);
  DestroyWindow(edit);
  return text;
}

}  // namespace user_internal

// The target is not clamped: at 2 with a Line of 5, SB_LINEUP gives -3, so limiting it to First
// and Last is left to the caller. When the answer is false, target is untouched.
bool ScrollRequestTarget(UINT code, int32_t current, const TScrollSteps& steps, int32_t& target) {
  switch (code) {
    case SB_LINEUP:
      target = current - steps.Line;
      return true;
    case SB_LINEDOWN:
      target = current + steps.Line;
      return true;
    case SB_PAGEUP:
      target = current - steps.Page;
      return true;
    case SB_PAGEDOWN:
      target = current + steps.Page;
      return true;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      target = steps.Thumb;
      return true;
    case SB_TOP:
      target = steps.First;
      return true;
    case SB_BOTTOM:
      target = steps.Last;
      return true;
    default:
      return false;
  }
}

// Reads the full 32-bit position; the scroll message itself carries only 16 bits of it.
int32_t ScrollTrackPosition(HWND hwnd, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(hwnd, bar, &info);
  return info.nTrackPos;
}
