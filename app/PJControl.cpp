#include "app/PJControl.h"

void TCustomControlPrintJob::SetControl(TControl* control) {
  if (control == FControl) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = control;
  if (FControl) FControl->FreeNotification(this);
  RefreshBitmap();
}

void TCustomControlPrintJob::SetEntireWindow(bool entireWindow) {
  if (entireWindow == FEntireWindow) return;
  FEntireWindow = entireWindow;
  RefreshBitmap();
}

void TCustomControlPrintJob::Loaded() {
  TCustomBitmapPrintJob::Loaded();
  RefreshBitmap();
}

void TCustomControlPrintJob::Notification(TComponent* component, TOperation operation) {
  TCustomBitmapPrintJob::Notification(component, operation);
  if (operation == opRemove && component == FControl) FControl = nullptr;
}

void TCustomControlPrintJob::CopyWindow(TWinControl* window, bool entireWindow, int32_t w, int32_t h, TBitmap* into) {
  if (!window->HandleAllocated()) {
    // A form being loaded has no window yet: its capture is white. At one bit a pixel that takes
    // a thirty-second of a screen picture's memory, and loading the form no fresh pages for it.
    into->Assign(nullptr);
    into->SetPixelFormat(pf1bit);
    into->SetSize(w, h);
    TCanvas* canvas = into->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, w, h));
    return;
  }
  // A capture of the window has the screen's depth again after that white one.
  if (into->PixelFormat() == pf1bit) {
    into->Assign(nullptr);
    into->SetPixelFormat(pfDevice);
  }
  HWND handle = window->Handle();
  // A window not on the screen yet (a form being loaded) has drawn nothing: its capture is the
  // black of an undrawn window, made without making the window's pixels for it.
  if (!IsWindowVisible(handle)) {
    into->Assign(nullptr);
    into->SetSize(w, h);
    return;
  }
  into->SetSize(w, h);
  HDC dc = entireWindow ? GetWindowDC(handle) : GetDC(handle);
  BitBlt(into->Canvas()->Handle(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
  ReleaseDC(handle, dc);
}

void TCustomControlPrintJob::CaptureControl() {
  if (ComponentState().Contains(csDesigning)) return;
  if (!FControl) {
    ClearBitmap();
    return;
  }
  const int32_t w = FEntireWindow ? FControl->Width() : FControl->ClientWidth();
  const int32_t h = FEntireWindow ? FControl->Height() : FControl->ClientHeight();
  if (auto* window = dynamic_cast<TWinControl*>(FControl)) {
    CopyWindow(window, FEntireWindow, w, h, Bitmap());
    return;
  }
  // A control without a window of its own shows in its parent's.
  Bitmap()->SetSize(w, h);
  TWinControl* parent = FControl->Parent();
  if (!parent || !parent->HandleAllocated()) {
    ClearBitmap();
    return;
  }
  const TRect bounds = FControl->BoundsRect();
  HDC dc = GetDC(parent->Handle());
  BitBlt(Bitmap()->Canvas()->Handle(), 0, 0, w, h, dc, bounds.left, bounds.top, SRCCOPY);
  ReleaseDC(parent->Handle(), dc);
}
