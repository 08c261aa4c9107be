// Backgrounds of blocks and table cells: the colour, and the background image tiled once per
// fetched image and box size, of which every paint copies only the visible band.
#pragma once

#include <cstdint>

#include "html/HtmlStyles/HtmlProperties.h"

class TBitmap;
class TCanvas;
class TImageObj;
class TObject;
class TSectionList;

// Builds the tiled background of a box of w x h pixels from the image object.
void PaintBackgroundImage(TCanvas* canvas, int32_t w, int32_t h, TImageObj* image, const BackgroundPosition& position,
                          TObject*& tiledImage, TBitmap*& tiledMask, bool& brushTiled);
// The first tile's start and the end of the tiling along one axis, for a box of boxSize and an
// image of imageSize (kinds 2 and 4 measure from the far edge).
void BackgroundTileRange(const TPositionRec& position, int32_t boxSize, int32_t imageSize, int32_t& start,
                         int32_t& end);
// Paints a box's background colour (clNone for none) and tiled image in the visible band: from
// left to right, top `top` and `height` high, the band starting `offset` rows into the box's
// w x h padding box. Cells fill their colour themselves (fillColor false).
void PaintBoxBackground(TCanvas* canvas, TSectionList* document, TImageObj*& image, bool& imageNew,
                        TObject*& tiledImage, TBitmap*& tiledMask, TBitmap*& workBitmap, bool& brushTiled,
                        const BackgroundPosition& position, int32_t w, int32_t h, uint32_t color, int32_t left,
                        int32_t right, int32_t top, int32_t height, int32_t offset, bool fillColor);
