// How a pen or brush paints onto one DC's surface: its colours turned into the surface's
// pixel values once per call, then rows painted under the DC's clipping. Internal to the
// drawing layer.
#pragma once

#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace gdi {

struct TPaint {
  enum TKind { None, Solid, Pattern };
  TKind Kind = None;
  uint32_t Value = 0;  // Solid
  // Pattern: W x H pixel values tiled from (OrgX, OrgY) in surface pixels; where Opaque is 0
  // (the background of a hatch on a transparent DC) the destination stays.
  int W = 0;
  int H = 0;
  std::vector<uint32_t> Pixels;
  std::vector<uint8_t> Opaque;
  int OrgX = 0;
  int OrgY = 0;
  uint32_t At(int sx, int sy) const;
  bool OpaqueAt(int sx, int sy) const;
};

TPaint SolidPaint(uint32_t value);
TPaint BrushPaint(TDeviceContext& dc, const TBrush* brush);
// A brush handle as FillRect takes it: a real brush or a system colour index + 1.
std::shared_ptr<TBrush> BrushFromHandle(HBRUSH brush);

// Calls f(y, x0, x1) for the parts of surface row y, [x0, x1), inside the DC's clip, which f
// draws on.
template <class F>
void ForEachClipped(TDeviceContext& dc, int y, int x0, int x1, F&& f) {
  TBitmapObject* surface = dc.SurfaceBitmap();
  for (const auto& band : dc.Clip().Bands()) {
    if (band.Bottom <= y) continue;
    if (band.Top > y) break;
    for (auto [c0, c1] : band.Spans) {
      const int a = std::max(x0, c0), b = std::min(x1, c1);
      if (a >= b) continue;
      f(y, a, b);
      if (surface) surface->Damage.Add(a, y, b, y + 1);
    }
  }
}

// Paints device spans (disjoint) with the paint through the binary raster operation.
void FillSpans(TDeviceContext& dc, const std::vector<TSpan>& spans, const TPaint& paint, int rop2);
// Paints a device rectangle.
void FillDeviceRect(TDeviceContext& dc, const RECT& rect, const TPaint& paint, int rop2);
// Paints surface row y, [x0, x1), already clipped.
void PaintRow(const TSurface& s, int y, int x0, int x1, const TPaint& paint, int rop2);

}  // namespace gdi
