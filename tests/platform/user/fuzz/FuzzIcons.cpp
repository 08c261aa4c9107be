// Reads any bytes as an icon or cursor file, at its first image's size and at 16 x 16, and draws
// the icon: nothing may be read outside the file's images.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC dc = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, CreateCompatibleBitmap(memory, 32, 32));
    return memory;
  }();
  for (int side : {0, 16}) {
    HICON icon = CreateIconFromFileBytes(data, size, side, side);
    if (!icon) continue;
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  return 0;
}
