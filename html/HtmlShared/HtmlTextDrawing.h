// Measuring and drawing UTF-16 text, clipping to a rectangle and filling one, on a canvas or a
// device context.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gdi/GdiTypes.h"

class TCanvas;

// Width in pixels of count UTF-16 units in the context's font.
int32_t TextWidthW(HDC dc, const char16_t* text, int32_t count);
// Draws the units as ExtTextOutW does with the context's text aligned left (options and clip as
// there). Long text goes a stretch at a time, and a stretch wholly outside the context's clip is
// left out: a line of one long word is drawn for what shows of it.
void TextOutLeftW(HDC dc, int32_t x, int32_t y, UINT options, const RECT* clip, const char16_t* text, int32_t count);
// How many of the units fit in maxExtent pixels, and their width.
int32_t FitText(HDC dc, const char16_t* text, int32_t count, int32_t maxExtent, int32_t& width);
// Draws the text broken at word boundaries into the rectangle.
void DrawWrappedTextW(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      std::u16string_view text);
// The canvas's rectangle (in logical units; scaled to the device when printing) as a clip region
// in device pixels, the caller's to delete.
HRGN ClipRegionOf(TCanvas* canvas, const RECT& rect, bool printing);
// Fills the rectangle with the colour; the canvas keeps its brush.
void FillRectColor(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color);
