// The STATIC class: a text in the parent's colours, left, centred or right, wrapped at words.
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

void Paint(HWND hwnd, HDC target) {
  TControlPaint paint(hwnd, target, WM_CTLCOLORSTATIC);
  HDC dc = paint.DC();
  RECT r = paint.Client();
  auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  FillRect(dc, &r, paint.Brush());
  // The fill comes first or it would cover the edge; BF_ADJUST then shrinks r, so the text stays
  // inside the edge.
  if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  UINT format = DT_WORDBREAK | DT_EXPANDTABS;
  // The type is a number, not flags, so it is compared whole: 3 holds the bits of both SS_CENTER
  // and SS_RIGHT but matches neither.
  if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
  if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so wrapping is given up.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS;
  DrawControlText(dc, GetWindowText(hwnd), r, format, IsWindowEnabled(hwnd));
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse passes through to the window underneath in the same thread,
      // such as the parent.
      return (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_SETTEXT:
      return DefWindowProcAndRedraw(hwnd, msg, wParam, lParam, TRUE);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct TStaticClass {
  // The leading :: reaches the function above; a plain Paint here would name this member itself.
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &StaticProc;
};

}  // namespace

namespace user_internal {
void RegisterStaticClass() { RegisterControlClass("STATIC", ControlProc<TStaticClass>, 0); }
}  // namespace user_internal
