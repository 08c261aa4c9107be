/*
 * Fits skin pictures to controls of any size. A description's corner points and rectangles are
 * copied into a frame, the resize mode is derived from which corner points are set, and the size
 * difference between control and skin then shifts the points and rectangles that belong to the
 * right and bottom edges. Building a picture in mode 1 relies on the fitted points, so the fitting
 * must be done first for the same width and height. Pictures stay owned by the skin data and are
 * handed out here as plain pointers. The remaining helpers cut out single pieces, measure fonts
 * and build button faces.
 */
#include "skin/skSkinCtrls/skSkinFrame.h"

#include "platform/gdi/GdiGuards.h"
#include "platform/user/DCGuards.h"
#include "skin/skUtils.h"

// =============================================================================================
// The eight-point frame

TskSkinFrame SkinFrameOf(const TskDataSkinCustomControl& d) {
  TskSkinFrame f;
  f.LeftTopPoint = d.LeftTopPoint;
  f.RightTopPoint = d.RightTopPoint;
  f.LeftBottomPoint = d.LeftBottomPoint;
  f.RightBottomPoint = d.RightBottomPoint;
  f.SkinRect = d.SkinRect;
  f.ClientRect = d.ClientRect;
  f.StretchEffect = d.StretchEffect;
  f.StretchType = d.StretchType;
  f.LeftStretch = d.LeftStretch;
  f.TopStretch = d.TopStretch;
  f.RightStretch = d.RightStretch;
  f.BottomStretch = d.BottomStretch;
  return f;
}

// Derives how a look may grow from the corner points that are set: -1 nothing to draw, 0 fixed
// size, 1 both ways, 2 in width only, 3 in height only.
int32_t SkinResizeMode(const TskSkinFrame& f) {
  if (RectIsEmpty(f.SkinRect)) return -1;
  // Tested first: a frame with all four corners also has its right top point set and would
  // otherwise be taken for mode 2.
  if (f.RightBottomPoint.x != 0 && f.RightBottomPoint.y != 0) return 1;
  if (f.RightTopPoint.x != 0 || f.RightTopPoint.y != 0) return 2;
  if (f.LeftBottomPoint.x != 0 || f.LeftBottomPoint.y != 0) return 3;
  return 0;
}

// Keeps the client area's distance to the right and bottom edges: with a skin 100 wide and a
// client right of 90, a W of 150 gives 140, still 10 from the edge.
TRect StretchedClientRect(const TskSkinFrame& f, int32_t W, int32_t H) {
  return {f.ClientRect.left, f.ClientRect.top, f.ClientRect.right + W - WidthOfRect(f.SkinRect),
          f.ClientRect.bottom + H - HeightOfRect(f.SkinRect)};
}

// Frames count from 1. A strip wider than one look is cut into columns, otherwise into rows: {0,
// 0, 300, 20} with a look width of 100 and 3 frames gives {100, 0, 200, 20} for frame 2. The
// division drops any remainder.
TRect AnimationFrameRect(const TRect& a, int32_t lookWidth, int32_t frameCount, int32_t frame) {
  if (frameCount <= 0) return a;
  if (WidthOfRect(a) > lookWidth) {
    const int32_t w = WidthOfRect(a) / frameCount;
    return {a.left + (frame - 1) * w, a.top, a.left + frame * w, a.bottom};
  }
  const int32_t h = HeightOfRect(a) / frameCount;
  return {a.left, a.top + (frame - 1) * h, a.right, a.top + frame * h};
}

// W and H go both ways: a direction in which the mode can't stretch is set back to the skin's own
// size, so the caller must go on with the returned values. A negative mode changes nothing, and
// modes 0, 2 and 3 leave the fitted points they don't use as they were.
void FitSkinFrame(const TskSkinFrame& f, int32_t mode, int32_t& W, int32_t& H, TskFittedFrame& fitted) {
  if (mode < 0) return;
  if (mode == 0) {
    W = WidthOfRect(f.SkinRect);
    H = HeightOfRect(f.SkinRect);
    fitted.ClientRect = f.ClientRect;
    return;
  }
  // Negative when the control is smaller than the skin; the right and bottom points then move
  // inwards.
  const int32_t dw = W - WidthOfRect(f.SkinRect), dh = H - HeightOfRect(f.SkinRect);
  const TRect& CR = f.ClientRect;
  fitted.LeftTopPoint = f.LeftTopPoint;
  switch (mode) {
    case 1:
      fitted.RightTopPoint = {f.RightTopPoint.x + dw, f.RightTopPoint.y};
      fitted.LeftBottomPoint = {f.LeftBottomPoint.x, f.LeftBottomPoint.y + dh};
      fitted.RightBottomPoint = {f.RightBottomPoint.x + dw, f.RightBottomPoint.y + dh};
      fitted.ClientRect = {CR.left, CR.top, CR.right + dw, CR.bottom + dh};
      break;
    case 2:
      H = HeightOfRect(f.SkinRect);
      fitted.RightTopPoint = {f.RightTopPoint.x + dw, f.RightTopPoint.y};
      fitted.ClientRect = {CR.left, CR.top, CR.right + dw, CR.bottom};
      break;
    case 3:
      W = WidthOfRect(f.SkinRect);
      fitted.LeftBottomPoint = {f.LeftBottomPoint.x, f.LeftBottomPoint.y + dh};
      fitted.ClientRect = {CR.left, CR.top, CR.right, CR.bottom + dh};
      break;
    default:
      break;
  }
}

// Maps a rectangle given in the skin look's coordinates to the control's. What lies at a far edge
// moves with it, what spans the stretched part grows, and anything else comes back unchanged.
TRect SkinRectToControlRect(const TskSkinFrame& f, int32_t mode, int32_t W, int32_t H, const TRect& R) {
  const int32_t sw = WidthOfRect(f.SkinRect), sh = HeightOfRect(f.SkinRect);
  const int32_t dw = W - sw, dh = H - sh;
  TRect r = R;
  // Changes r in place; the returns below use the comma operator to move first and then hand back
  // the moved r.
  auto move = [&r](int32_t x, int32_t y) { OffsetRect(&r, x, y); };
  const TPoint &LT = f.LeftTopPoint, &RT = f.RightTopPoint, &LB = f.LeftBottomPoint, &RB = f.RightBottomPoint;
  switch (mode) {
    case 1: {
      // The four corners in skin coordinates, which keep their size; only the space between them
      // stretches.
      const TRect aLT{0, 0, LT.x, LT.y}, aLB{0, LB.y, LB.x, sh}, aRT{RT.x, 0, sw, RT.y}, aRB{RB.x, RB.y, sw, sh};
      if (RectInsideRect(R, aLT)) return r;
      if (RectInsideRect(R, aRT)) return move(dw, 0), r;
      if (RectInsideRect(R, aLB)) return move(0, dh), r;
      if (RectInsideRect(R, aRB)) return move(dw, dh), r;
      const TPoint tl{R.left, R.top}, br{R.right, R.bottom};
      auto in = [](const TRect& a, const TPoint& p) { return RectContainsPoint(a, p); };
      // Not within one corner: the corners holding the top left and bottom right points tell which
      // edges the rectangle is tied to, and so whether it grows, moves or does both.
      if (in(aLT, tl) && in(aRB, br)) {
        r.right += dw;
        r.bottom += dh;
      } else if (in(aLT, tl) && in(aRT, br)) {
        r.right += dw;
      } else if (in(aLB, tl) && in(aRB, br)) {
        r.right += dw;
        move(0, dh);
      } else if (in(aLT, tl) && in(aLB, br)) {
        r.bottom += dh;
      } else if (in(aRT, tl) && in(aRB, br)) {
        move(dw, 0);
        r.bottom += dh;
      }
      return r;
    }
    case 2:
      // With a skin 100 wide, corner points at 10 and 90 and W 150, a span of 5 to 95 becomes 5 to
      // 145, while 92 to 98 moves to 142 to 148.
      if (LT.x >= R.left && R.right >= RT.x)
        r.right += dw;
      else if (R.left >= RT.x && R.right > RT.x)
        move(dw, 0);
      return r;
    case 3:
      if (LT.y >= R.top && R.bottom >= LB.y)
        r.bottom += dh;
      else if (R.top >= LB.y && R.bottom > LB.y)
        move(0, dh);
      return r;
    default:
      return r;
  }
}

namespace {

TBitmap* ActivePicture(const TskSkinData& data, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(data.ActivePictures.size())) return nullptr;
  return data.ActivePictures[static_cast<size_t>(index)].get();
}

}  // namespace

// A null description or one of another kind gives mode -1 and no pictures, so Build draws nothing.
// The pictures are borrowed from the skin data, so Load must run again when those are replaced.
void TskFrameState::Load(const TskSkinData& data, const TskDataSkinControl* description) {
  auto* d = dynamic_cast<const TskDataSkinCustomControl*>(description);
  if (!d) {
    Mode = -1;
    Picture = Mask = nullptr;
    return;
  }
  Frame = SkinFrameOf(*d);
  Picture = ActivePicture(data, d->PictureIndex);
  Mask = ActivePicture(data, d->MaskPictureIndex);
  Mode = SkinResizeMode(Frame);
}

void TskFrameState::Build(TBitmap& bitmap, TBitmap* source, const TRect& sourceRect, int32_t W, int32_t H,
                          bool separateEdges) const {
  if (!source || source->Empty()) return;
  const TskSkinFrame& f = Frame;
  const TskFittedFrame& n = Fitted;
  switch (Mode) {
    case 0:
      // A fixed look takes its size from the source rectangle; W and H are ignored.
      bitmap.SetSize(WidthOfRect(sourceRect), HeightOfRect(sourceRect));
      bitmap.Canvas()->CopyRect({0, 0, bitmap.Width(), bitmap.Height()}, source->Canvas(), sourceRect);
      return;
    case 1:
      // Leaves the bitmap untouched, so with separate edges a caller can't expect a whole picture
      // in this mode.
      if (separateEdges) return;
      CreateSkinImage(f.LeftTopPoint, f.RightTopPoint, f.LeftBottomPoint, f.RightBottomPoint, f.ClientRect,
                      n.LeftTopPoint, n.RightTopPoint, n.LeftBottomPoint, n.RightBottomPoint, n.ClientRect, bitmap,
                      *source, sourceRect, W, H, true, f.LeftStretch, f.TopStretch, f.RightStretch, f.BottomStretch,
                      f.StretchEffect, f.StretchType);
      return;
    case 2:
      // The helper wants the widths of the two kept ends, not positions: a skin 100 wide with its
      // right point at 90 keeps 10 on the right.
      CreateHSkinImage(f.LeftTopPoint.x, WidthOfRect(f.SkinRect) - f.RightTopPoint.x, bitmap, *source, sourceRect, W, H,
                       f.StretchEffect);
      return;
    case 3:
      CreateVSkinImage(f.LeftTopPoint.y, HeightOfRect(f.SkinRect) - f.LeftBottomPoint.y, bitmap, *source, sourceRect, W,
                       H, f.StretchEffect);
      return;
    default:
      return;
  }
}

// Goes through a temporary bitmap because transparency is a property of the whole bitmap drawn,
// and so the shared skin picture's own setting stays as it is.
void DrawPiece(TCanvas* canvas, int32_t x, int32_t y, TBitmap* picture, const TRect& source, bool transparent) {
  if (!picture || picture->Empty() || RectIsEmpty(source)) return;
  TBitmap piece;
  piece.SetSize(WidthOfRect(source), HeightOfRect(source));
  piece.Canvas()->CopyRect({0, 0, piece.Width(), piece.Height()}, picture->Canvas(), source);
  piece.SetTransparent(transparent);
  canvas->Draw(x, y, &piece);
}

int32_t FontTextHeight(TFont* font) {
  TWindowDC screen(nullptr);
  // Declared after the device context, so it is destroyed before it.
  TSelectedObject selected(screen, font->Handle());
  TEXTMETRIC metrics{};
  GetTextMetrics(screen, &metrics);
  return metrics.tmHeight;
}

TBitmap* SkinPictureOf(const TskSkinData* data, const TskDataSkinControl* d) {
  if (!data || !d || d->PictureIndex < 0 || d->PictureIndex >= static_cast<int32_t>(data->ActivePictures.size()))
    return nullptr;
  return data->ActivePictures[static_cast<size_t>(d->PictureIndex)].get();
}

// The cast also yields nullptr when the name belongs to a description that is not a button's.
TskDataSkinButtonControl* SkinButtonDescription(const TskSkinData* data, const char* name) {
  if (!data) return nullptr;
  const int32_t index = data->IndexOfControl(name);
  if (index < 0 || index >= static_cast<int32_t>(data->SkinControls.size())) return nullptr;
  return dynamic_cast<TskDataSkinButtonControl*>(data->SkinControls[static_cast<size_t>(index)].get());
}

// Stretches both ways without asking for a resize mode. The differences come from SkinRect, not
// from `look`, which only selects the part of the picture for the wanted state.
void BuildButtonFace(const TskDataSkinButtonControl& d, TBitmap& picture, const TRect& look, int32_t w, int32_t h,
                     TBitmap& face) {
  const int32_t dw = w - WidthOfRect(d.SkinRect), dh = h - HeightOfRect(d.SkinRect);
  // The flags say whether a point follows the right edge, the bottom edge or both: with a skin 20
  // wide and w 50, a right point at 15 goes to 45.
  auto moved = [dw, dh](TPoint p, bool x, bool y) { return TPoint{p.x + (x ? dw : 0), p.y + (y ? dh : 0)}; };
  CreateSkinImage(
      d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ClientRect, d.LeftTopPoint,
      moved(d.RightTopPoint, true, false), moved(d.LeftBottomPoint, false, true), moved(d.RightBottomPoint, true, true),
      {d.ClientRect.left, d.ClientRect.top, d.ClientRect.right + dw, d.ClientRect.bottom + dh}, face, picture, look, w,
      h, true, d.LeftStretch, d.TopStretch, d.RightStretch, d.BottomStretch, d.StretchEffect, d.StretchType);
}
