// The skinned form's window region and the mask strips its hit test reads. The region is cut from
// the skin's mask for the frame's size and kept while nothing it was built from changes: building
// it is the dearest part of a layout. Every region set goes to the window, which owns it from then
// on and frees it when another takes its place.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/classlib/Graphics.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm/skSkinFormGeometry.h"

class TskFormRegion {
 public:
  // The region the window was last given; nullptr for none.
  HRGN Handle() const { return FRegion; }

  // The window loses its region.
  void Remove(HWND window);
  // The whole window, a rectangle of W x H. Without a skin the mask strips go too.
  void SetRectangle(HWND window, int32_t width, int32_t height, bool dropStrips);
  // The region of the mask picture as it is, not fitted to the frame.
  void SetFromMask(HWND window, TBitmap& mask);
  // The skin's mask fitted to the frame laid out as `frame` for W x H: the mask rectangle and
  // the four strips around it. Built again only when the window, the skin or the geometry changed;
  // otherwise the window keeps its region and is only redrawn, as setting it would have done.
  void Build(HWND window, TskSkinData& skin, const TskFrameGeometry& frame, int32_t width, int32_t height);

  // The point (window coordinates) lies in the frame's mask: in the mask rectangle or on a black
  // pixel of a strip.
  bool Contains(const TPoint& p, const TRect& maskRect);

 private:
  // What the region and the strips were last built from.
  struct TskRegionInputs {
    HWND Window = nullptr;
    const TskSkinData* Skin = nullptr;
    uint64_t SkinGeneration = 0;
    TPoint SkinLT{}, SkinRT{}, SkinLB{}, SkinRB{};
    TRect SkinMaskArea{};
    int32_t Width = 0, Height = 0;
    TPoint LT{}, RT{}, LB{}, RB{};
    TRect MaskRect{};
    friend bool operator==(const TskRegionInputs&, const TskRegionInputs&) = default;
  };

  void Set(HWND window, HRGN region);
  void DropStrips();

  TBitmap FMaskTop, FMaskBottom, FMaskLeft, FMaskRight;
  HRGN FRegion = nullptr;
  std::optional<TskRegionInputs> FInputs;
};
