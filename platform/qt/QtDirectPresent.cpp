// Apart from the rest of the backend because Xlib's macros would clash with Qt's names there.
#include "platform/qt/QtDirectPresent.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <QGuiApplication>
#include <algorithm>

// Xlib after Qt: its macros (Bool, Status...) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace qtwin {
namespace {

struct TDirectDisplay {
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
};

// Errors of the probe's own requests are noted here instead of going to the process's handler.
bool& ProbeFailed() {
  static bool failed = false;
  return failed;
}

int NoteProbeError(Display*, XErrorEvent*) {
  ProbeFailed() = true;
  return 0;
}

// Surfaces are blue-green-red-x words: the default visual must be 24-bit true colour stored in
// 32 bits with red highest, as on every little-endian X server of today.
bool SurfaceLayout(Display* display, int screen) {
  Visual* visual = DefaultVisual(display, screen);
  if (DefaultDepth(display, screen) != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF || ImageByteOrder(display) != LSBFirst)
    return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool fits = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == 24) fits = formats[i].bits_per_pixel == 32;
  if (formats) XFree(formats);
  return fits;
}

// Puts one pixel through a segment made as the runtime makes surfaces (marked removed before the
// server attaches it) and reads it back: a server that is remote, or in another namespace of
// shared memory, fails here rather than on a window.
bool ProbeSharing(TDirectDisplay& d) {
  constexpr uint32_t kProbe = 0x5A3C96;
  const int segment = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (segment < 0) return false;
  void* memory = shmat(segment, nullptr, 0);
  shmctl(segment, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) return false;
  *static_cast<uint32_t*>(memory) = kProbe;
  XShmSegmentInfo info{};
  info.shmid = segment;
  info.shmaddr = static_cast<char*>(memory);
  info.readOnly = True;
  const Window root = DefaultRootWindow(d.display);
  XSync(d.display, False);
  ProbeFailed() = false;
  auto previous = XSetErrorHandler(NoteProbeError);
  bool shown = false;
  if (XShmAttach(d.display, &info)) {
    XImage* image = XShmCreateImage(d.display, d.visual, 24, ZPixmap, info.shmaddr, &info, 1, 1);
    const Pixmap pixmap = XCreatePixmap(d.display, root, 1, 1, 24);
    if (image) {
      XShmPutImage(d.display, pixmap, d.gc, image, 0, 0, 0, 0, 1, 1, False);
      XSync(d.display, False);
      if (!ProbeFailed())
        if (XImage* back = XGetImage(d.display, pixmap, 0, 0, 1, 1, AllPlanes, ZPixmap)) {
          shown = (XGetPixel(back, 0, 0) & 0xFFFFFF) == kProbe;
          XDestroyImage(back);
        }
      image->data = nullptr;
      XDestroyImage(image);
    }
    XFreePixmap(d.display, pixmap);
    XShmDetach(d.display, &info);
  }
  XSync(d.display, False);
  XSetErrorHandler(previous);
  shmdt(memory);
  return shown && !ProbeFailed();
}

static_assert(sizeof(XShmSegmentInfo) <= sizeof(TDirectPresent::TSegmentStorage) &&
              alignof(XShmSegmentInfo) <= alignof(TDirectPresent::TSegmentStorage));

XShmSegmentInfo* Info(TDirectPresent::TSegmentStorage& storage) {
  return reinterpret_cast<XShmSegmentInfo*>(storage.Bytes);
}

TDirectDisplay* Direct() {
  static TDirectDisplay direct;
  static const bool available = [] {
    if (!qGuiApp || QGuiApplication::platformName() != "xcb") return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || !XShmQueryExtension(display)) return false;
    const int screen = DefaultScreen(display);
    if (!SurfaceLayout(display, screen)) return false;
    direct = {display, DefaultVisual(display, screen), 24, XCreateGC(display, RootWindow(display, screen), 0, nullptr)};
    if (ProbeSharing(direct)) return true;
    XFreeGC(display, direct.gc);
    return false;
  }();
  return available ? &direct : nullptr;
}

}  // namespace

TDirectPresent::~TDirectPresent() { Detach(); }

void TDirectPresent::Detach() {
  TDirectDisplay* d = Direct();
  if (FImage) {
    auto* image = static_cast<XImage*>(FImage);
    image->data = nullptr;  // the surface's, not Xlib's
    if (d) XShmDetach(d->display, Info(FSegmentInfo));
    XDestroyImage(image);
  }
  FImage = nullptr;
  FShareId = -1;
  FPixels = nullptr;
}

bool TDirectPresent::Show(uintptr_t xid, const SurfacePixels& pixels, const std::vector<RECT>& rects) {
  TDirectDisplay* d = Direct();
  if (!d || pixels.alpha || pixels.shareId < 0 || !xid || pixels.stride != pixels.width * 4) return false;
  if (xid != FWindow) {
    XWindowAttributes attributes;
    FWindow = xid;
    FWindowFits = XGetWindowAttributes(d->display, xid, &attributes) && attributes.depth == d->depth;
  }
  if (!FWindowFits) return false;
  if (pixels.shareId != FShareId || pixels.pixels != FPixels || pixels.width != FWidth || pixels.height != FHeight) {
    // A new surface: the old segment goes after the server has shown what was asked of it, since
    // it handles requests in order.
    Detach();
    XShmSegmentInfo* info = Info(FSegmentInfo);
    *info = XShmSegmentInfo{};
    info->shmid = pixels.shareId;
    info->shmaddr = const_cast<char*>(reinterpret_cast<const char*>(pixels.pixels));
    info->readOnly = True;
    XImage* image =
        XShmCreateImage(d->display, d->visual, d->depth, ZPixmap, info->shmaddr, info, pixels.width, pixels.height);
    if (!image || image->bytes_per_line != pixels.stride || !XShmAttach(d->display, info)) {
      if (image) {
        image->data = nullptr;
        XDestroyImage(image);
      }
      return false;
    }
    FImage = image;
    FShareId = pixels.shareId;
    FPixels = pixels.pixels;
    FWidth = pixels.width;
    FHeight = pixels.height;
  }
  auto* image = static_cast<XImage*>(FImage);
  for (const RECT& r : rects) {
    const int left = std::max<int>(0, r.left), top = std::max<int>(0, r.top);
    const int right = std::min<int>(pixels.width, r.right), bottom = std::min<int>(pixels.height, r.bottom);
    if (right > left && bottom > top)
      XShmPutImage(d->display, xid, d->gc, image, left, top, left, top, static_cast<unsigned>(right - left),
                   static_cast<unsigned>(bottom - top), False);
  }
  XFlush(d->display);
  return true;
}

}  // namespace qtwin
