// The display facts every drawing part of the HTML control reads: the screen's depth class, the
// palette flag and the shared palette of an 8-bit screen.
#pragma once

#include <cstdint>

#include "platform/gdi/GdiTypes.h"

// Display facts, fixed when the picture unit starts (see InitDisplayGlobals).
extern uint8_t ScreenColorBits;
extern uint32_t PaletteColorFlag;
extern bool RunningWindows9x;
extern bool RunningWindows95;
// Sets the depth class and palette flag for a screen of the given bits per pixel times planes, and
// makes the shared palette for an 8-bit screen.
void InitDisplayGlobals(int32_t screenBits);
// The palette every picture is shown with on an 8-bit screen; nullptr on other screens.
extern HPALETTE SharedPalette;
// Makes SharedPalette: the 20 static colours of the default palette around a 215-colour cube,
// 20 greys and one near-white.
void BuildDisplayPalette();
// A copy of a palette for a palette screen; nullptr on deeper screens or for no palette.
HPALETTE ClonePalette(HPALETTE palette);
