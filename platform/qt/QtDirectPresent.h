// Showing a window straight from its own pixels: where the X server runs on this machine and
// shares memory with its clients, it copies the window's damaged rectangles out of the shared
// memory that holds the window's surface. The window then needs no second full-size buffer of
// its own, which the window system would otherwise fill for every paint: at start-up alone that
// is megabytes of fresh memory less to fault in. Everywhere else (the offscreen platform, a
// remote server, a window with alpha) the backend paints through Qt as before.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/qt/QtWindows.h"

namespace qtwin {

// One native window's link to the server's copy of its surface's segment.
class TDirectPresent {
 public:
  TDirectPresent() = default;
  ~TDirectPresent();
  TDirectPresent(const TDirectPresent&) = delete;
  TDirectPresent& operator=(const TDirectPresent&) = delete;

  // Shows `rects` (window coordinates) of the pixels on the X window `xid`. False, with nothing
  // shown, when this window cannot be shown so: a display that cannot (asked once, by putting a
  // test pixel through a segment made as surfaces are made and reading it back), no shared
  // pixels, or a window whose depth or layout differs from the surface's. The caller then paints
  // it another way.
  bool Show(uintptr_t xid, const SurfacePixels& pixels, const std::vector<RECT>& rects);

  struct TSegmentStorage {
    alignas(8) unsigned char Bytes[32] = {};
  };

 private:
  void Detach();
  int FShareId = -1;
  const void* FPixels = nullptr;
  int FWidth = 0, FHeight = 0;
  void* FImage = nullptr;  // Xlib's image over the attached segment, nullptr when none
  // Xlib's record of the segment, held here rather than on the heap: windows still open when the
  // program ends are never taken down one by one.
  TSegmentStorage FSegmentInfo;
  uintptr_t FWindow = 0;  // the X window whose depth was checked
  bool FWindowFits = false;
};

}  // namespace qtwin
