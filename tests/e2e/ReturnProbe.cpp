// Presses Return on the X server in DISPLAY (as a keyboard would, through the XTEST extension)
// and measures how long it takes until the screen shows a simulation picture at a point: a
// pixel whose blue is 40 above its equal green and red, as every pixel of the 2D picture is.
// Prints "picture MS", and with the program's process id also "cpu MS", the processor time the
// program used in between.
//   return_probe X Y [PID]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ProcessorTime.h"

namespace {

bool PictureAt(Display* d, Window root, int x, int y) {
  XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  const long r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r == g && b == g + 40 && b >= 115;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: return_probe X Y [PID]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const pid_t pid = argc == 4 ? static_cast<pid_t>(std::atoi(argv[3])) : 0;
  Display* d = nullptr;
  for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
  if (!d) return 2;
  const Window root = DefaultRootWindow(d);
  if (PictureAt(d, root, x, y)) {
    std::fprintf(stderr, "a picture shows there already\n");
    return 1;
  }
  const KeyCode ret = XKeysymToKeycode(d, XK_Return);
  const double cpuBefore = pid ? ProcessorMs(pid) : 0;
  const auto start = std::chrono::steady_clock::now();
  XTestFakeKeyEvent(d, ret, True, 0);
  XTestFakeKeyEvent(d, ret, False, 0);
  XFlush(d);
  for (;;) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (PictureAt(d, root, x, y)) {
      if (pid)
        std::printf("picture %.1f cpu %.1f\n", ms, ProcessorMs(pid) - cpuBefore);
      else
        std::printf("picture %.1f\n", ms);
      return 0;
    }
    if (ms > 20000) break;
    usleep(200);
  }
  std::fprintf(stderr, "no picture showed\n");
  return 1;
}
