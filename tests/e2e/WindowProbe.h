// What the probes read of a window on the X server: the process that owns it and the colour of
// one of its pixels, and how long ago a moment was.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

using ProbeClock = std::chrono::steady_clock;

inline double Ms(ProbeClock::time_point from) {
  return std::chrono::duration<double, std::milli>(ProbeClock::now() - from).count();
}

// The owner's process id as the window names it; -1 when it names none.
inline long WindowPid(Display* d, Window w) {
  static Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// 0xRRGGBB; -1 when the window is gone or cannot be read.
inline long Pixel(Display* d, Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  const long p = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return p;
}

// The window a probe watches for: a process's first window of at least 400 x 300, its main one.
struct ProbeMainWindow {
  Window Id = 0;
  long Pid = -1;
  int Width = 0, Height = 0;
};

// Reads the events waiting (the root window's SubstructureNotifyMask selected); the first large
// window mapped by a process that `owner(pid)` accepts becomes `found`. True when it has just
// been found.
template <typename Owner>
bool TakeMainWindow(Display* d, Owner owner, ProbeMainWindow& found) {
  bool now = false;
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != MapNotify || found.Id) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, e.xmap.window, &a) || a.width < 400 || a.height < 300) continue;
    const long pid = WindowPid(d, e.xmap.window);
    if (!owner(pid)) continue;
    found = {e.xmap.window, pid, a.width, a.height};
    now = true;
  }
  return now;
}
