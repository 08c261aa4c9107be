// Prints the cursor the X server in DISPLAY shows now, as the XFixes extension reads it back:
// "NAME WIDTH HEIGHT XHOT YHOT", NAME "-" for a cursor that has none (a picture of the program's
// own, or the server's default).
//   cursor_probe
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(d, &event, &error)) {
    std::fprintf(stderr, "the X server has no XFixes\n");
    return 2;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(d);
  if (!cursor) return 1;
  const char* name = cursor->name && *cursor->name ? cursor->name : "-";
  std::printf("%s %d %d %d %d\n", name, cursor->width, cursor->height, cursor->xhot, cursor->yhot);
  XFree(cursor);
  XCloseDisplay(d);
  return 0;
}
