// Borders and bevels of boxes, form controls and the document, each side in its own style and
// colour.
#pragma once

#include <cstdint>

#include "platform/gdi/GdiTypes.h"

class TSectionList;

// Side colours in the order left, top, right, bottom.
struct htColorArray {
  uint32_t Colors[4] = {};
};
htColorArray SideValues(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
// Each component at three quarters; a system colour is resolved first.
uint32_t DarkerColor(uint32_t color);
// Paints the ring between the outer and the inner rectangle, each side in its own style
// (BorderStyleCode bytes packed left, top, right, bottom) and colour; dashed, dotted and double
// sides show the gap colour between their strokes unless it is clNone.
void DrawBorder(HDC dc, RECT outer, RECT inner, const htColorArray& colors, int32_t styles, uint32_t gapColor,
                bool printing);
void DrawBorderSide(HDC dc, const POINT points[4], uint32_t color, bool printing, int32_t side);
void DrawThinBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised, uint32_t dark,
                   uint32_t light);
void DrawBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, bool raised,
               uint32_t dark, uint32_t light);
// A bevel in the document's colours: silver and button shadow when printing or on a white
// background, button highlight and shadow otherwise, black on a monochrome printer asked for black.
void DrawDocumentBevel(TSectionList* document, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t width, bool raised);
// The printed look of a form control: the face filled and a two-pixel frame (one pixel, black, on a
// monochrome device).
void DrawFormControlFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color,
                          bool buttonFace, bool monochrome, bool raised);
