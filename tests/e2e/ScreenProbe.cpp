// Reads the screen of the X server in DISPLAY as it is now, for the journeys' waits: a part of it
// as raw 8-bit red, green, blue, row by row (the bytes ImageMagick's "rgb:" gives of a screenshot,
// so that a fingerprint of either agrees), or one pixel as "#RRGGBB". A wait polls the screen many
// times; a screenshot written as a picture and read back by another program costs a busy machine
// a second or more each time, this a few milliseconds.
//   screen_probe area WIDTHxHEIGHT+X+Y    the part, cut to the screen, on standard output
//   screen_probe pixel X Y
// Exits 2 on a screen whose pixels are not 8 bits a channel (the caller then takes a screenshot),
// 1 when the screen cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The root window's image of the rectangle, clipped to the screen; null when nothing is left.
XImage* Read(Display* d, int x, int y, int width, int height) {
  const int screen = DefaultScreen(d);
  const int right = std::min(x + width, DisplayWidth(d, screen)),
            bottom = std::min(y + height, DisplayHeight(d, screen));
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (right <= x || bottom <= y) return nullptr;
  return XGetImage(d, RootWindow(d, screen), x, y, static_cast<unsigned>(right - x), static_cast<unsigned>(bottom - y),
                   AllPlanes, ZPixmap);
}

bool EightBitsAChannel(Display* d) {
  const Visual* v = DefaultVisual(d, DefaultScreen(d));
  return v->c_class == TrueColor && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  int width = 0, height = 0, x = 0, y = 0;
  if (what == "area" && argc == 3 && std::sscanf(argv[2], "%dx%d+%d+%d", &width, &height, &x, &y) == 4) {
  } else if (what == "pixel" && argc == 4) {
    x = std::atoi(argv[2]);
    y = std::atoi(argv[3]);
    width = height = 1;
  } else {
    std::fprintf(stderr, "usage: screen_probe area WxH+X+Y | screen_probe pixel X Y\n");
    return 1;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  if (!EightBitsAChannel(d)) return 2;
  XImage* image = Read(d, x, y, width, height);
  if (!image) return 1;
  if (what == "pixel") {
    std::printf("#%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
  } else {
    std::vector<unsigned char> row(static_cast<size_t>(image->width) * 3);
    for (int r = 0; r < image->height; ++r) {
      for (int c = 0; c < image->width; ++c) {
        const unsigned long p = XGetPixel(image, c, r);
        row[3 * c] = static_cast<unsigned char>(p >> 16);
        row[3 * c + 1] = static_cast<unsigned char>(p >> 8);
        row[3 * c + 2] = static_cast<unsigned char>(p);
      }
      std::fwrite(row.data(), 1, row.size(), stdout);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(d);
  return 0;
}
