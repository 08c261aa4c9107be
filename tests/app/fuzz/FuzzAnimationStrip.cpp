// Reads any bytes as an animation file, as Open Animation does (a strip higher than the main
// window's client area is refused unread), and plays it once: every frame is copied out of the
// strip onto the player's picture, a copy of the strip, and must land there unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/MakeMovie.h"
#include "app/VisFilmen.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/BmpFile.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int32_t kClientHeight = 1000;  // a main window on a large screen
  TMemoryStream file;
  if (size > 0) file.WriteBuffer(data, static_cast<int32_t>(size));
  file.SetPosition(0);
  TBitmap strip;
  try {
    if (kClientHeight - 50 < ReadBmpSize(file).Height) return 0;
    strip.LoadFromStream(file);
  } catch (const Exception&) {
    return 0;
  }
  TBitmap picture;
  picture.Assign(&strip);
  const int32_t w = strip.Width() / kStripSlots, h = strip.Height();
  for (int32_t frame = 1; frame <= kAnimationFrames; ++frame) {
    CopyStripFrame(strip, frame, *picture.Canvas());
    if (w > 0 && h > 0 &&
        (picture.Canvas()->Pixels(0, 0) != strip.Canvas()->Pixels(frame * w, 0) ||
         picture.Canvas()->Pixels(w - 1, h - 1) != strip.Canvas()->Pixels(frame * w + w - 1, h - 1)))
      std::abort();
  }
  return 0;
}
