// The skinned form's window region and mask strips: set on the window, built from the skin's mask
// for the frame's size, and read by the hit test.
#include "skin/skSkinForm/skSkinFormRegion.h"

#include <vector>

#include "skin/skUtils.h"

namespace {

// A pixel of a strip; outside it counts as not black.
bool StripPixelBlack(TBitmap& strip, int32_t x, int32_t y) {
  if (strip.Empty() || x < 0 || y < 0 || x >= strip.Width() || y >= strip.Height()) return false;
  return (strip.Canvas()->Pixels(x, y) & 0xFFFFFF) == 0;
}

// The right and bottom edges lie outside, as in a GDI rectangle region: with left 0 and right 10,
// x = 9 is in and x = 10 is not.
bool PointInRect(const TRect& r, const TPoint& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

void TskFormRegion::Set(HWND window, HRGN region) {
  // The window owns it now and frees the one it replaces: never deleted here.
  SetWindowRgn(window, region, TRUE);
  FRegion = region;
}

void TskFormRegion::DropStrips() {
  for (TBitmap* strip : {&FMaskTop, &FMaskBottom, &FMaskLeft, &FMaskRight}) strip->SetSize(0, 0);
}

void TskFormRegion::Remove(HWND window) {
  // Forgetting the inputs makes the next Build cut a new region even for the same skin and size,
  // since the window no longer has the one they describe.
  FInputs.reset();
  if (FRegion) Set(window, nullptr);
}

void TskFormRegion::SetRectangle(HWND window, int32_t width, int32_t height, bool dropStrips) {
  FInputs.reset();
  if (dropStrips) DropStrips();
  Set(window, CreateRectRgn(0, 0, width, height));
}

void TskFormRegion::SetFromMask(HWND window, TBitmap& mask) {
  FInputs.reset();
  // When no region comes out of the mask, the window keeps the one it has.
  if (HRGN region = CreateRegionFromMask(mask)) Set(window, region);
}

void TskFormRegion::Build(HWND window, TskSkinData& s, const TskFrameGeometry& frame, int32_t width, int32_t height) {
  const TskRegionInputs inputs{
      window,         &s,    s.Generation(), s.LeftTopPoint, s.RightTopPoint, s.LeftBottomPoint, s.RightBottomPoint,
      s.MaskRectArea, width, height,         frame.LT,       frame.RT,        frame.LB,          frame.RB,
      frame.MaskRect};
  if (FRegion && FInputs == inputs) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return;
  }
  FInputs = inputs;
  // Emptied first, so that a strip not filled for this frame is skipped by add and can't answer
  // the hit test with old pixels.
  DropStrips();
  CreateSkinMaskImages(s.LeftTopPoint, s.RightTopPoint, s.LeftBottomPoint, s.RightBottomPoint, s.MaskRectArea, frame.LT,
                       frame.RT, frame.LB, frame.RB, frame.MaskRect, s.Mask, FMaskTop, FMaskLeft, FMaskRight,
                       FMaskBottom, width, height);
  const TRect& m = frame.MaskRect;
  HRGN region = CreateRectRgn(m.left, m.top, m.right, m.bottom);
  auto add = [&](TBitmap& strip, int32_t x, int32_t y) {
    if (strip.Empty() || strip.Width() == 0 || strip.Height() == 0) return;
    std::vector<uint8_t> data = CreateRegionDataFromMask(strip, x, y);
    if (data.empty()) return;
    HRGN part = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    if (!part) return;
    CombineRgn(region, region, part, RGN_OR);
    // CombineRgn has copied the part's area into region, so the part is freed here; only region
    // goes on to the window.
    DeleteObject(part);
  };
  // Contains takes these same offsets off again. With a mask rectangle of {8, 30, 192, 140}, the
  // point (195, 50) reads the right strip at (3, 20).
  add(FMaskTop, 0, 0);
  add(FMaskBottom, 0, m.bottom);
  add(FMaskLeft, 0, m.top);
  add(FMaskRight, m.right, m.top);
  Set(window, region);
}

// Pass the mask rectangle of the last Build, or the strips are read at the wrong place.
bool TskFormRegion::Contains(const TPoint& p, const TRect& m) {
  if (PointInRect(m, p)) return true;
  if (p.y <= m.top) return StripPixelBlack(FMaskTop, p.x, p.y);
  if (p.y < m.bottom) {
    // Points inside the rectangle have already returned, so x beyond m.left here means x at or
    // beyond m.right.
    if (p.x > m.left) return StripPixelBlack(FMaskRight, p.x - m.right, p.y - m.top);
    return StripPixelBlack(FMaskLeft, p.x, p.y - m.top);
  }
  return StripPixelBlack(FMaskBottom, p.x, p.y - m.bottom);
}
