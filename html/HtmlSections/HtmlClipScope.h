// A clip to a rectangle for one scope of painting: within the canvas's present clip, scaled to
// the device when printing; the clip before comes back when the scope ends.
#pragma once

#include "platform/classlib/Graphics.h"

// Clips the canvas to a rectangle (within the present clip) for a scope; the clip before comes
// back at its end.
class TClipScope {
 public:
  TClipScope(TCanvas* canvas, const TRect& rect, bool printing);
  ~TClipScope();
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

 private:
  HDC FDc;
  HRGN FOld = nullptr, FNew = nullptr;
};
