// The eight-point frame of a skin description: its corners and client area fitted to any size,
// the pieces of a skin picture placed on a control of that size, and the small drawing helpers
// every framed control shares. Pure geometry apart from the two drawing helpers.
#pragma once

#include <cstdint>

#include "platform/classlib/Controls.h"
#include "platform/classlib/Graphics.h"
#include "skin/skSkinData.h"

// ---- the eight-point frame ------------------------------------------------------------------

// A description's frame: the control's picture (SkinRect), four corner points and the client
// area inside it (skin-rectangle coordinates), and how edges and centre follow a new size.
struct TskSkinFrame {
  TPoint LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
  TRect SkinRect{}, ClientRect{};
  bool StretchEffect = false;
  TskSkinStretchType StretchType = stFull;
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
};
TskSkinFrame SkinFrameOf(const TskDataSkinCustomControl& description);

// The frame moved for the control's current size.
struct TskFittedFrame {
  TPoint LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
  TRect ClientRect{};
};

// What a framed control copies from its description at each look-up, and that frame fitted to
// the control's current size.
struct TskFrameState {
  TskSkinFrame Frame;
  TskFittedFrame Fitted;
  TBitmap* Picture = nullptr;  // the skin source's, never the control's to free
  TBitmap* Mask = nullptr;
  int32_t Mode = 0;
  // Copies the frame and pictures of a TskDataSkinCustomControl. A description of another kind
  // has no frame: nothing is drawn or sized from it (mode -1), where its stale or zero copies
  // would make a fixed size of nothing.
  void Load(const TskSkinData& data, const TskDataSkinControl* description);
  // The picture for a control of W x H from `sourceRect` (SkinRect or a state rectangle of its
  // size) of `source`; `separateEdges` leaves mode 1 to the edge painter.
  void Build(TBitmap& bitmap, TBitmap* source, const TRect& sourceRect, int32_t W, int32_t H, bool separateEdges) const;
};

// How a frame follows a size: -1 nothing from the picture (empty SkinRect), 1 both ways (nine
// pieces), 2 horizontally (height fixed), 3 vertically (width fixed), 0 fixed size.
int32_t SkinResizeMode(const TskSkinFrame& frame);
// Fits the frame to the size asked for. W and H come back as the size the skin permits: the
// SkinRect's in mode 0, its height in mode 2, its width in mode 3; nothing changes in mode -1.
// A size below the skin's gives negative differences: there is no lower bound. Modes 2 and 3
// leave the fitted points of the fixed direction as they were.
void FitSkinFrame(const TskSkinFrame& frame, int32_t mode, int32_t& W, int32_t& H, TskFittedFrame& fitted);
// Places a part of the skin (a caption area, a button) on a control of W x H: parts in a corner
// move with it, parts that span the stretched middle grow with it.
TRect SkinRectToControlRect(const TskSkinFrame& frame, int32_t mode, int32_t W, int32_t H, const TRect& R);
// The client area of a button face stretched to W x H: its right and bottom edges move by what
// the control gains over the skin picture.
TRect StretchedClientRect(const TskSkinFrame& frame, int32_t W, int32_t H);
// Frame `frame` (1 to frameCount) of a hover animation's strip of pictures: side by side when the
// strip is wider than one look of `lookWidth`, else one above the other. No frames: the strip.
TRect AnimationFrameRect(const TRect& strip, int32_t lookWidth, int32_t frameCount, int32_t frame);

// Draws the piece `source` of a skin picture at (x, y); transparent: without the pixels of the
// piece's bottom-left colour.
void DrawPiece(TCanvas* canvas, int32_t x, int32_t y, TBitmap* picture, const TRect& source, bool transparent);

// Where a parent centres its controls vertically (a tool bar with AdjustControls on): the top a
// control of `height` gets, or `top` unchanged under any other parent.
int32_t CentredTopInParent(const TControl* control, int32_t top, int32_t height);

// The height of the font's text on the screen (its text metrics).
int32_t FontTextHeight(TFont* font);

// The picture of a description in the skin's active pictures, or nullptr.
TBitmap* SkinPictureOf(const TskSkinData* data, const TskDataSkinControl* d);
// The skin's description of that name when it is a button description, else nullptr.
TskDataSkinButtonControl* SkinButtonDescription(const TskSkinData* data, const char* name);
// A button description's `look` (one of its state rectangles) widened to w x h: the corners
// keep their size, the edges and the middle follow the description's stretch flags.
void BuildButtonFace(const TskDataSkinButtonControl& d, TBitmap& picture, const TRect& look, int32_t w, int32_t h,
                     TBitmap& face);
