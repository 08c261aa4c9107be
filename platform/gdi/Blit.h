// Block transfers: BitBlt and StretchBlt with every ternary raster operation, PatBlt,
// DIB-to-device transfers, TransparentBlt and AlphaBlend.
//
// Colour conversions follow the platform: from a colour surface into a monochrome device
// bitmap, pixels equal to the source DC's background colour become 1 (white) and all others
// 0; from a monochrome device bitmap into a colour surface, 0 becomes the destination DC's
// text colour and 1 its background colour. 1-bit DIB sections convert through their colour
// table like any other DIB. Shrinking follows the stretch mode: COLORONCOLOR drops pixels,
// BLACKONWHITE ANDs and WHITEONBLACK ORs the pixels that fall together, HALFTONE averages
// them. Sampling is by nearest pixel: destination pixel i takes source pixel i * sw / dw.
// Raster operations combine pixel values bit by bit (the alpha byte of 32-bit pixels
// included; pens and brushes have alpha 0), except BLACKNESS and WHITENESS, which write the
// surface's black and white.
#pragma once

#include "platform/gdi/GdiTypes.h"

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
// (sx, sy) and the scan lines count in the DIB's own order: from the bottom for a bottom-up DIB.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
// Copies the source pixels whose colour differs from `transparent`.
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT transparent);
// Blends the source over the destination: with a constant alpha a,
// D = (S * a + D * (255 - a)) / 255; with AC_SRC_ALPHA (premultiplied 32-bit source) each
// source byte is first scaled by a / 255 and D = S' + D * (255 - S'.alpha) / 255. Every
// division rounds to the nearest integer; the alpha byte is blended like the colours.
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend);
