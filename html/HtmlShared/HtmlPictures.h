// Pictures of the HTML control: loading, masks, preparing for the display, regions from pictures,
// drawing and printing them, and their sizes.
#pragma once

#include <cstdint>
#include <string>

#include "html/HtmlShared/HtmlImageCache.h"
#include "platform/gdi/GdiTypes.h"

class TBitmap;
class TCanvas;
class TGpImage;
class TObject;
class TStream;

struct TDibData;
struct XFORM;

// The region of every pixel whose colour (0xRRGGBB) differs from the key colour, optionally
// transformed; nullptr when there is none. Rows of 1 to 32 bits per pixel are read.
HRGN RegionFromDib(const TDibData& picture, const XFORM* transform, uint32_t keyColor);

// A display-ready bitmap of BMP, JPEG or PNG data (nullptr for anything else or on any error).
// transparency is in and out: a PNG with a transparent palette entry gives PngTransparency,
// a JPEG NoTransparency; mask is the monochrome mask (white transparent) when there is one.
TBitmap* DecodeImageStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask);
// With GDI+ started a PNG becomes a GDI+ picture (a TGpImage over a temporary copy of the stream,
// a TGpBitmap of the file itself) without a mask; every other picture a bitmap as above. A PNG
// file GDI+ cannot read raises EGDIPlus; every failure of the stream's road gives nullptr.
TObject* LoadImageFromStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask);
TObject* LoadImageFromFile(const std::string& fileName, ImageTransparency& transparency, TBitmap*& mask);
// The mask of the pixels of one colour (0x00BBGGRR), or of the lower-left pixel's colour.
TBitmap* GetImageMask(TBitmap& bitmap, bool useColor, uint32_t color);

// The bitmap as the screen draws it fastest: reduced to the palette on palette screens, a device
// copy for pictures of fewer than 15 bits, unchanged otherwise. Frees the argument when replaced.
TBitmap* PrepareBitmapForDisplay(TBitmap* bitmap);
// A device-format copy of the bitmap (with the shared palette on palette screens); frees the argument.
TBitmap* ConvertToDisplayBitmap(TBitmap* bitmap);

// ---- drawing and printing pictures ----

// Every rectangle is X, Y, width, height in the target's logical units. Masks are white where the
// picture is transparent.
// The picture stretched through its mask; a monochrome target gets nothing.
void DrawTransparentStretched(HDC dc, TBitmap* image, TBitmap* mask, int32_t x, int32_t y, int32_t w, int32_t h);
// The part src of the picture stretched into the destination through the same part of the mask.
void StretchMasked(HDC dc, const RECT& dest, TBitmap& image, TBitmap& mask, const RECT& src);
// The region of the pixels whose colour (0x00BBGGRR) differs from keyColor; nullptr for none.
HRGN RegionFromBitmap(TBitmap& bitmap, const XFORM* transform, uint32_t keyColor);
// The bitmap's device-independent bits stretched onto a printer canvas; nothing for no handle.
void PrintBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap);
// Rows firstRow .. firstRow + rowCount - 1 of a masked picture printed, clipped to its opaque
// pixels. Works on the picture itself when all its rows are printed: its transparent pixels turn white.
void PrintTransparentBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, TBitmap* bitmap, TBitmap* mask,
                            int32_t firstRow, int32_t rowCount);
// A bitmap copy of a bitmap or a GDI+ picture (drawn over white) for tiling; a side of one pixel
// is widened to min(100, the side asked). nullptr for any other object.
TBitmap* GpImageToBitmap(TObject* image, int32_t w, int32_t h);
// GDI+ pictures drawn blended over what the context holds, through a GDI+ surface on it: at
// their own size, stretched, a part of them at its own size, and through a scale of the surface
// (the print scales of a document). PrintGpImage draws the picture over backColor into a bitmap
// and stretches that onto the canvas. Errors are swallowed: nothing is drawn.
void DrawGpImage(HDC dc, TGpImage* image, int32_t x, int32_t y);
void DrawGpImageStretched(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawGpImagePart(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW,
                     int32_t srcH);
void DrawGpImageScaled(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h, float scaleX, float scaleY);
void DrawGpImageScaledNatural(HDC dc, TGpImage* image, int32_t x, int32_t y, float scaleX, float scaleY);
void PrintGpImage(TCanvas* canvas, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t backColor);

// The size of a bitmap, a GDI+ image or an animated GIF (one frame); any other object raises
// EGDIPlus "Not a TBitmap, TGifImage, TMetafile, or TGpImage".
int32_t ImageWidth(TObject* image);
int32_t ImageHeight(TObject* image);
