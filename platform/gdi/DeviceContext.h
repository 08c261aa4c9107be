// Device contexts: the drawing state (selected objects, colours, modes, mapping, clipping)
// and the surface it draws on.
//
// Every DC draws onto a bitmap, its surface:
// - a memory DC (CreateCompatibleDC) onto the bitmap selected into it (at first a stock
//   1 x 1 monochrome bitmap, as the platform does);
// - a target DC (CreateTargetDC below) onto a bitmap owned by someone else: the windowing
//   code makes one per window paint over the top-level window's 32-bit surface, with the
//   client area's offset as origin and the visible region as clip; the printing code makes
//   one per page over the page's bitmap, with the printer's capabilities.
// Device point (x, y) is surface pixel (x + Origin.x, y + Origin.y). Drawing is clipped to
// the surface, to the target's visible region and to the clip region the caller selects;
// both regions are in device units.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Region.h"

namespace gdi {

// What GetDeviceCaps reports.
struct TDeviceCaps {
  int Technology = DT_RASDISPLAY;
  int HorzRes = 1920;  // pixels
  int VertRes = 1080;
  int HorzSize = 508;  // millimetres
  int VertSize = 286;
  int BitsPixel = 32;
  int Planes = 1;
  int NumColors = -1;
  int LogPixelsX = 96;
  int LogPixelsY = 96;
  int PhysicalWidth = 0;  // printers only: the whole sheet and the unprintable margin
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;
  int RasterCaps =
      RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | RC_GDI20_OUTPUT;
  int SizePalette = 0;
  int ColorRes = 24;
};
// The screen's capabilities; the windowing code fills them in from the real screen.
TDeviceCaps& ScreenCaps();

// The state SaveDC saves. The text code keeps its settings here as well.
struct TDcState {
  std::shared_ptr<TPen> Pen;
  std::shared_ptr<TBrush> Brush;
  std::shared_ptr<TGdiObject> Font;  // the text code's font object, OBJ_FONT
  std::shared_ptr<TPalette> Palette;
  std::shared_ptr<TBitmapObject> Bitmap;  // memory DCs only
  COLORREF TextColor = RGB(0, 0, 0);
  COLORREF BkColor = RGB(255, 255, 255);
  int BkMode = OPAQUE;
  int Rop2 = R2_COPYPEN;
  int StretchMode = BLACKONWHITE;
  int PolyFillMode = ALTERNATE;
  int ArcDirection = AD_COUNTERCLOCKWISE;
  UINT TextAlign = 0;
  int CharExtra = 0;
  int BreakExtra = 0;
  int BreakCount = 0;
  POINT CurrentPos;
  POINT BrushOrg;
  int MapMode = MM_TEXT;
  POINT WindowOrg;
  POINT ViewportOrg;
  SIZE WindowExt{1, 1};
  SIZE ViewportExt{1, 1};
  std::optional<TRegionShape> ClipRgn;  // device units
  int StylePos = 0;                     // where a dashed line goes on from
};

struct TPrinterDevice;  // Printing.cpp: the printer and document behind a printer DC

class TDeviceContext : public TGdiObject {
 public:
  explicit TDeviceContext(bool memory);
  int Describe(int, void*) const override { return 0; }

  bool Memory;
  TDcState State;
  std::vector<TDcState> Saved;
  TDeviceCaps Caps;
  mutable std::shared_ptr<TBitmapObject> Target;  // target DCs: the surface
  mutable HBITMAP (*Compose)() = nullptr;         // target DCs: makes the surface on first use
  POINT Origin;
  std::optional<TRegionShape> Visible;      // target DCs: device units
  std::shared_ptr<TPrinterDevice> Printer;  // printer DCs only

  // A path being recorded (BeginPath .. EndPath) or ready to stroke: figures of device points.
  struct TFigure {
    std::vector<POINT> Points;
    bool Closed = false;
  };
  bool PathOpen = false;
  bool PathReady = false;  // ended and not yet stroked
  std::vector<TFigure> Path;

  TBitmapObject* SurfaceBitmap() const {
    return Memory ? State.Bitmap.get() : Target || !Compose ? Target.get() : Composed();
  }
  TSurface Surface() const;

  // Logical to device coordinates and back, by the mapping mode.
  POINT ToDevice(POINT p) const;
  POINT ToLogical(POINT p) const;
  RECT ToDevice(const RECT& r) const;
  // A logical length along x (pen widths), at least 1.
  int DeviceWidth(int logical) const;
  bool Scaled() const { return State.MapMode == MM_ANISOTROPIC; }

  // The effective clip in surface pixels: surface ∩ visible region ∩ clip region.
  const TRegionShape& Clip();
  void ClipChanged() { FClipValid = false; }

  // An RGB value for a colour that may name a palette entry (PALETTEINDEX, PALETTERGB).
  COLORREF ResolveColor(COLORREF color) const;
  uint32_t PixelOf(COLORREF color) const { return ColorToPixel(Surface(), ResolveColor(color)); }

 private:
  TBitmapObject* Composed() const;
  TRegionShape FClip;
  bool FClipValid = false;
};

std::shared_ptr<TDeviceContext> FindDC(HDC dc);

// The surface and setting of a target DC.
struct TDcTarget {
  HBITMAP Surface = nullptr;  // the bitmap drawn on; the DC keeps it alive
  POINT Origin;               // surface pixel of device point (0, 0)
  HRGN Visible = nullptr;     // device units, copied; null: the whole surface
  TDeviceCaps Caps = ScreenCaps();
  // Instead of Surface: makes the bitmap when the DC is first drawn on or read, so that a DC
  // asked only for its capabilities (the screen's depth) never makes it.
  HBITMAP (*Compose)() = nullptr;
};
HDC CreateTargetDC(const TDcTarget& target);
// Points an existing target DC at a new surface or region (a resized window); the drawing
// state stays.
BOOL SetDCTarget(HDC dc, const TDcTarget& target);

// For the text code. Blends `color` into the device rectangle (x, y, w, h) by 8-bit coverage
// values (0 keeps the pixel, 255 replaces it): colour bytes only, the alpha byte of 32-bit
// pixels stays; surfaces of 8 bits or fewer take the colour where coverage is 128 or more.
// Clipped like all drawing; the raster operation does not apply (text ignores it).
void DrawCoverage(HDC dc, int x, int y, int w, int h, const uint8_t* coverage, int stride, COLORREF color);
// Fills a device rectangle with a solid colour, clipped (opaque text backgrounds).
void FillDeviceRect(HDC dc, const RECT& rect, COLORREF color);

}  // namespace gdi

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A positive level restores that SaveDC; a negative one counts back from the last.
BOOL RestoreDC(HDC dc, int level);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetArcDirection(HDC dc, int direction);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC dc, POINT* org);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);

int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC dc, SIZE* ext);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC dc, SIZE* ext);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Clipping; regions in device units.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounds of what can be drawn, in logical units.
int GetClipBox(HDC dc, RECT* box);
// 1 and a copy of the selected clip region, 0 when none is selected, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);
