#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace user_internal {
bool NextPaintMessage(ThreadQueue&, HWND, MSG*) { return false; }
void DestroyPaintState(Window&) {}
void RepaintAfterPosChange(HWND, const RECT&, bool, UINT) {}
bool PointInWindowRegion(const Window&, POINT) { return true; }
LRESULT DefPaint(HWND, UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}
void InvertCaret(HWND, const RECT&) {}
bool WindowShape(const Window&, std::vector<RECT>&) { return false; }
void PresentSurface(HWND) {}
void PresentDirtySurfaces() {}
}  // namespace user_internal

BOOL RedrawWindow(HWND, const RECT*, HRGN, UINT) { return TRUE; }
