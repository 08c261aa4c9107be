// The skinned frame's geometry as pure values: the skin's frame laid out for a window size,
// where a piece of the frame picture stands on it, and the plain frame's hit test.
#pragma once

#include <cstdint>

#include "skin/skSkinData.h"

// The skin's frame laid out for a window of W x H: the four corners keep their place, everything
// right of `righttoppoint` moves by the width change, everything below `leftbottompoint` by the
// height change. Points and rectangles in window coordinates.
struct TskFrameGeometry {
  TPoint LT{}, RT{}, LB{}, RB{};
  TRect ClientRect{}, CaptionRect{}, ButtonsRect{}, MaskRect{};
  int32_t ButtonsOffset = 0;
  bool ButtonsInLeft = false;
  TPoint HitLT{}, HitRT{}, HitLB{}, HitRB{};
};
TskFrameGeometry CalcFrameGeometry(const TskSkinData& skin, int32_t width, int32_t height);

// Where a piece of the frame picture stands on a frame laid out as `frame`: by the corner zone
// (right and bottom edges outside) that holds it, or stretched across the zones it spans.
TRect CalcObjectRect(const TskSkinData& skin, const TskFrameGeometry& frame, const TRect& skinRect);

// The plain frame's hit test for a W x H window: `sizeable` allows the 3-pixel sizing border.
// `captionRect` is the caption text area; `hotObject` says a frame object is under the point.
int32_t DefaultHitTest(const TPoint& p, int32_t width, int32_t height, int32_t captionHeight, const TRect& captionRect,
                       bool sizeable, bool hotObject);
