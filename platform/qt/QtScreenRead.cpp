// Reading the screen as the X server shows it: the root window, other programs' windows
// included. Over a connection of its own, so that any thread may read while the main thread
// (whose connection the windows use) is stopped, and so that an X error comes back as a reply
// instead of going to the process-wide error handler. Apart from the rest of the backend because
// Xlib's macros would clash with Qt's names there.
#include <QGuiApplication>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/qt/QtWindows.h"

// After Qt: Xlib defines macros that Qt's headers would trip over.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qtwin {

namespace {

std::mutex& DisplayLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// The X display the application object opened; empty on every other platform.
std::string& DisplayName() {
  static auto* name = new std::string;
  return *name;
}

// A channel of a pixel value by its visual's mask, widened or narrowed to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask), bits = std::popcount(mask);
  const uint32_t v = (value & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  const uint32_t top = (1u << bits) - 1;
  return (v * 255 + top / 2) / top;
}

struct TConnection {
  xcb_connection_t* Connection = nullptr;
  ~TConnection() {
    if (Connection) xcb_disconnect(Connection);
  }
};

}  // namespace

void RememberScreenDisplay() {
  if (QGuiApplication::platformName() != "xcb") return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  std::lock_guard lock(DisplayLock());
  DisplayName() = DisplayString(display);
}

bool ScreenReadable() {
  std::lock_guard lock(DisplayLock());
  return !DisplayName().empty();
}

bool ReadScreen(RECT area, uint32_t* pixels) {
  std::string name;
  {
    std::lock_guard lock(DisplayLock());
    name = DisplayName();
  }
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (name.empty() || width <= 0 || height <= 0 || !pixels) return false;
  int number = 0;
  TConnection c{xcb_connect(name.c_str(), &number)};
  if (xcb_connection_has_error(c.Connection)) return false;
  const xcb_setup_t* setup = xcb_get_setup(c.Connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < number && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return false;
  const xcb_screen_t* screen = screens.data;
  // The root window's visual says where red, green and blue lie in a pixel.
  const xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths))
    for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual) {
        visual = v.data;
        break;
      }
  int bitsPerPixel = 0, pad = 32;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == screen->root_depth) bitsPerPixel = f.data->bits_per_pixel, pad = f.data->scanline_pad;
  if (!visual || (bitsPerPixel != 32 && bitsPerPixel != 16) || pad % 8 != 0) return false;
  const bool mostFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  // Only the part of the area on the root window is read; the rest stays as the caller filled it.
  const int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
  const int right = std::min<int>(area.right, screen->width_in_pixels);
  const int bottom = std::min<int>(area.bottom, screen->height_in_pixels);
  if (right <= left || bottom <= top) return false;
  // In bands, so that a large screen never needs its whole image twice in memory.
  const int band = std::max(1, (1 << 22) / ((right - left) * 4));
  for (int y0 = top; y0 < bottom; y0 += band) {
    const int rows = std::min(band, bottom - y0);
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c.Connection,
        xcb_get_image(c.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(left),
                      static_cast<int16_t>(y0), static_cast<uint16_t>(right - left), static_cast<uint16_t>(rows), ~0u),
        &error);
    if (!reply) {
      free(error);
      return false;
    }
    const uint8_t* data = xcb_get_image_data(reply);
    const size_t stride = static_cast<size_t>(((right - left) * bitsPerPixel + pad - 1) / pad * (pad / 8));
    const size_t bytesPerPixel = static_cast<size_t>(bitsPerPixel / 8);
    if (static_cast<size_t>(xcb_get_image_data_length(reply)) < stride * static_cast<size_t>(rows)) {
      free(reply);
      return false;
    }
    for (int y = 0; y < rows; ++y) {
      const uint8_t* row = data + stride * static_cast<size_t>(y);
      uint32_t* out = pixels + static_cast<size_t>(y0 + y - area.top) * static_cast<size_t>(width) +
                      static_cast<size_t>(left - area.left);
      for (int x = 0; x < right - left; ++x) {
        const uint8_t* p = row + bytesPerPixel * static_cast<size_t>(x);
        uint32_t value = 0;
        for (size_t b = 0; b < bytesPerPixel; ++b)
          value |= static_cast<uint32_t>(p[mostFirst ? b : bytesPerPixel - 1 - b]) << (8 * (bytesPerPixel - 1 - b));
        out[x] = 0xFF000000u | Channel(value, visual->red_mask) << 16 | Channel(value, visual->green_mask) << 8 |
                 Channel(value, visual->blue_mask);
      }
    }
    free(reply);
  }
  return true;
}

}  // namespace qtwin
