// TCustomControlPrintJob: a bitmap print job whose bitmap is a copy of a control as the screen
// shows it, its client area or, with EntireWindow, the whole window with its frame.
#pragma once

#include "app/PJBitmap.h"
#include "platform/classlib/Controls.h"

class TCustomControlPrintJob : public TCustomBitmapPrintJob {
 public:
  CLASS_INFO(TCustomControlPrintJob, TCustomBitmapPrintJob)
  using TCustomBitmapPrintJob::TCustomBitmapPrintJob;

  TControl* Control() const { return FControl; }
  void SetControl(TControl* control);
  bool EntireWindow() const { return FEntireWindow; }
  void SetEntireWindow(bool entireWindow);

  void Capture() override { CaptureControl(); }
  void Loaded() override;

 protected:
  // Copies the control from the screen into the bitmap; without a control the bitmap is white.
  void CaptureControl();
  // Copies the top left w x h pixels of a window, with its frame or of its client area, as
  // the screen shows them; a window not yet on the screen gives white.
  static void CopyWindow(TWinControl* window, bool entireWindow, int32_t w, int32_t h, TBitmap* into);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TControl* FControl = nullptr;
  bool FEntireWindow = false;
};
