// The display facts the pictures are prepared for: the screen's colour depth and, on a palette
// screen, the shared palette of a colour cube between the static colours.
#include "html/HtmlShared/HtmlDisplay.h"

#include <vector>

#include "html/Dither.h"
#include "platform/user/User.h"

uint8_t ScreenColorBits = 24;
uint32_t PaletteColorFlag = 0;
bool RunningWindows9x = false;
bool RunningWindows95 = false;

HPALETTE SharedPalette = nullptr;

void InitDisplayGlobals(int32_t screenBits) {
  ScreenColorBits = screenBits <= 4 ? 4 : screenBits <= 8 ? 8 : 24;
  PaletteColorFlag = ScreenColorBits <= 8 ? 0x2000000 : 0;
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = nullptr;
  if (ScreenColorBits == 8) BuildDisplayPalette();
}

void BuildDisplayPalette() {
  // The static colours of a palette screen are those of the default palette.
  std::vector<TPaletteColor> statics = DefaultPaletteColors();
  statics.resize(20, TPaletteColor{0, 0, 0});
  std::vector<TPaletteColor> colors(statics.begin(), statics.begin() + 10);
  const uint8_t levels[6] = {55, 115, 165, 205, 235, 255};
  for (uint8_t blue : levels)
    for (uint8_t green : levels)
      for (uint8_t red : levels)
        if (red != 255 || green != 255 || blue != 255) colors.push_back({red, green, blue});
  for (int i = 1; i <= 23; ++i)
    if (i != 7 && i != 15 && i != 21) {
      const auto grey = static_cast<uint8_t>(5 * i + 130);
      colors.push_back({grey, grey, grey});
    }
  colors.push_back({255, 255, 254});
  colors.insert(colors.end(), statics.begin() + 10, statics.end());
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = CreatePaletteOf(colors);
}

HPALETTE ClonePalette(HPALETTE palette) {
  if (ScreenColorBits > 8) return nullptr;
  std::vector<TPaletteColor> colors = PaletteColors(palette);
  return colors.empty() ? nullptr : CreatePaletteOf(colors);
}
