// A canvas on a window's client area as the screen shows it (a window DC), for drawing outside a
// paint and for copying what the screen shows. The canvas lets go of the DC before the DC is
// released, also when the drawing fails.
#pragma once

#include "platform/classlib/Graphics.h"
#include "platform/user/DCGuards.h"

class TWindowCanvas {
 public:
  explicit TWindowCanvas(HWND window) : FDc(window) { FCanvas.SetHandle(FDc); }
  ~TWindowCanvas() { FCanvas.SetHandle(nullptr); }
  TWindowCanvas(const TWindowCanvas&) = delete;
  TWindowCanvas& operator=(const TWindowCanvas&) = delete;
  TCanvas* operator->() { return &FCanvas; }
  TCanvas* Canvas() { return &FCanvas; }

 private:
  TWindowDC FDc;  // declared first: released after the canvas has let go of it
  TCanvas FCanvas;
};
