// Lines, shapes, pixels, frames and region painting with the platform's pixel rules:
// - LineTo draws from the current position up to, but not including, the end point; a line
//   steps along its longer axis and its other coordinate is rounded to the nearest pixel,
//   ties going to the start point's side.
// - Rectangle(l, t, r, b) with a one-pixel pen outlines columns l and r - 1 and rows t and
//   b - 1 and fills the inside with the brush; with the null pen the fill covers l .. r - 2
//   and t .. b - 2. A pen w pixels wide is centred on that outline (the extra pixel of an even
//   width outward on the left and top, inward on the right and bottom); PS_INSIDEFRAME keeps
//   it inside the box.
// - Ellipse and RoundRect follow the same box rules; the ellipse touches its box at columns l
//   and r - 1 and rows t and b - 1 (see Scan.h).
// - Polygon fills by the fill mode (ALTERNATE or WINDING) the pixels whose centre lies inside,
//   then outlines the closed figure with the pen.
// - FillRect, FrameRect and InvertRect ignore the pen and the raster operation; the pen-drawn
//   shapes use the DC's binary raster operation (SetROP2).
#pragma once

#include "platform/gdi/GdiTypes.h"

BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// The part of the ellipse outline from the radial through (xs, ys) to the radial through
// (xe, ye), counter-clockwise unless SetArcDirection says otherwise.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);

// The brush may also be a system colour index + 1, as the platform allows.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);

// The colour actually set (the nearest one a palette surface holds), -1 outside the clip.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip.
COLORREF GetPixel(HDC dc, int x, int y);

// A classic 3D frame: outer and inner rings of one pixel each, the shadow colours drawn last
// so that they own the top-right and bottom-left corners.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// A one-pixel dotted frame drawn by XOR, so a second call removes it: pixels with an even
// x + y (device units) are XORed with the background colour, the others with the text colour.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// Paths: between BeginPath and EndPath the line calls (MoveToEx, LineTo, Polyline,
// PolylineTo) record figures instead of drawing; StrokePath then draws them with the pen,
// a closed figure joined all round, and forgets the path.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL AbortPath(HDC dc);
BOOL StrokePath(HDC dc);

// Regions here are in logical units.
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);
