// Scope guards for the window DC pairs: GetDC or GetWindowDC with ReleaseDC, BeginPaint with
// EndPaint.
// The drawing pairs inside them (selected and owned objects, saved states) are the guards of
// platform/gdi/GdiGuards.h.
#pragma once

#include "platform/user/User.h"

// A DC on a window's client area (or the whole screen for a null window) for the scope.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : FWindow(window), FDc(GetDC(window)) {}
  ~TWindowDC() {
    if (FDc) ReleaseDC(FWindow, FDc);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;

  HDC Dc() const { return FDc; }
  operator HDC() const { return FDc; }

 private:
  HWND FWindow;
  HDC FDc;
};

// A DC on the whole window, its frame and caption included (GetWindowDC), for the scope.
class TWholeWindowDC {
 public:
  explicit TWholeWindowDC(HWND window) : FWindow(window), FDc(GetWindowDC(window)) {}
  ~TWholeWindowDC() {
    if (FDc) ReleaseDC(FWindow, FDc);
  }
  TWholeWindowDC(const TWholeWindowDC&) = delete;
  TWholeWindowDC& operator=(const TWholeWindowDC&) = delete;

  operator HDC() const { return FDc; }

 private:
  HWND FWindow;
  HDC FDc;
};

// BeginPaint for the scope of a WM_PAINT handler, EndPaint afterwards.
class TPaintDC {
 public:
  explicit TPaintDC(HWND window) : FWindow(window), FDc(BeginPaint(window, &FPaint)) {}
  ~TPaintDC() { EndPaint(FWindow, &FPaint); }
  TPaintDC(const TPaintDC&) = delete;
  TPaintDC& operator=(const TPaintDC&) = delete;

  HDC Dc() const { return FDc; }
  operator HDC() const { return FDc; }
  const PAINTSTRUCT& Paint() const { return FPaint; }

 private:
  HWND FWindow;
  PAINTSTRUCT FPaint{};
  HDC FDc;
};
