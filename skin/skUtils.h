// Drawing helpers of the skin engine: the builders that redraw a skin look at any size (corners
// copied, edges and centre tiled or stretched) and the window regions made from mask pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/Region.h"
#include "platform/user/User.h"
#include "skin/skSkinData.h"

// ---- rectangles and points ----
bool RectsEqual(const TRect& a, const TRect& b);
void ClearRect(TRect& r);
bool RectIsEmpty(const TRect& r);
// Either coordinate zero counts as empty.
bool PointIsEmpty(const TPoint& p);
// Right and bottom edges count as inside.
bool RectContainsPoint(const TRect& r, const TPoint& p);
// Both the top-left and the bottom-right corner of the inner rectangle lie in the outer one
// (whose right and bottom edges are outside).
bool RectInsideRect(const TRect& inner, const TRect& outer);
int32_t WidthOfRect(const TRect& r);
int32_t HeightOfRect(const TRect& r);
int32_t IntMax(int32_t a, int32_t b);
int32_t IntMin(int32_t a, int32_t b);

// ---- skin picture builders ----

// Horizontal strip of the new width and the look's height: left and right parts copied, the
// middle tiled or stretched between them. The new height is not used.
void CreateHSkinImage(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t newWidth, int32_t newHeight, bool stretch);
// The left part and a middle that runs to the right edge.
void CreateHSkinImageLeft(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                          int32_t newWidth, int32_t newHeight, bool stretch);
// The middle alone over the whole width.
void CreateHSkinImageMiddle(int32_t leftPart, int32_t rightPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                            int32_t newWidth, int32_t newHeight, bool stretch);
// Vertical strip of the look's width and the new height. The new width is not used.
void CreateVSkinImage(int32_t topPart, int32_t bottomPart, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t newWidth, int32_t newHeight, bool stretch);

// Nine-piece picture of the new size.
void CreateSkinImage(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom, const TPoint& rightBottom,
                     const TRect& clientRect, const TPoint& newLeftTop, const TPoint& newRightTop,
                     const TPoint& newLeftBottom, const TPoint& newRightBottom, const TRect& newClientRect,
                     TBitmap& dest, TBitmap& source, const TRect& skinRect, int32_t newWidth, int32_t newHeight,
                     bool drawCenter, bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch,
                     bool stretchEffect, TskSkinStretchType stretchType);
// The same under the name popup menus and hint windows call.
void CreateSkinImage2(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                      const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                      const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                      const TRect& newClientRect, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                      int32_t newWidth, int32_t newHeight, bool drawCenter, bool leftStretch, bool topStretch,
                      bool rightStretch, bool bottomStretch, bool stretchEffect, TskSkinStretchType stretchType);
// Nine-piece picture without a right side.
void CreateSkinImageOpenRight(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                              const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                              const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                              const TRect& newClientRect, TBitmap& dest, TBitmap& source, const TRect& skinRect,
                              int32_t newWidth, int32_t newHeight, bool drawCenter, bool leftStretch, bool topStretch,
                              bool rightStretch, bool bottomStretch, bool stretchEffect,
                              TskSkinStretchType stretchType);
// Fills the destination at its current size, everything stretched.
void CreateStretchImage(TBitmap& dest, TBitmap& source, const TRect& skinRect, const TRect& clientRect,
                        bool drawCenter);

// The four frame strips of a skinned form.
void CreateFormSkinImage(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                         const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                         const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                         const TRect& newClientRect, TBitmap& leftStrip, TBitmap& topStrip, TBitmap& rightStrip,
                         TBitmap& bottomStrip, TBitmap& source, const TRect& skinRect, int32_t newWidth,
                         int32_t newHeight, bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch);
// The four mask strips for the new size, always tiled.
void CreateSkinMaskImages(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                          const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                          const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                          const TRect& newClientRect, TBitmap& mask, TBitmap& topStrip, TBitmap& leftStrip,
                          TBitmap& rightStrip, TBitmap& bottomStrip, int32_t newWidth, int32_t newHeight);

// Region data (header and rectangles) of the mask's black pixels, one rectangle per run in a row,
// offset by x and y; empty for an empty mask.
std::vector<uint8_t> CreateRegionDataFromMask(TBitmap& mask, int32_t x, int32_t y);
// Region of the mask's black pixels at 0,0; none (nullptr) for an empty mask.
HRGN CreateRegionFromMask(TBitmap& mask);
// Window region for the new size; none when the size is smaller than the skin's corners.
HRGN CreateSkinRegion(const TPoint& leftTop, const TPoint& rightTop, const TPoint& leftBottom,
                      const TPoint& rightBottom, const TRect& clientRect, const TPoint& newLeftTop,
                      const TPoint& newRightTop, const TPoint& newLeftBottom, const TPoint& newRightBottom,
                      const TRect& newClientRect, TBitmap& mask, int32_t newWidth, int32_t newHeight);

// ---- system facts ----
// The platform layer answers as Windows NT 6.0, so every modern branch of the engine runs.
void GetWindowsVersion(int32_t& major, int32_t& minor);
bool IsWindowsVistaOrLater();
bool IsWindowsXPOrLater();
bool LayeredWindowsAvailable();
void SetWindowAlpha(HWND window, BYTE alpha);
bool CpuidAvailable();
uint32_t CpuSignature();
uint32_t CpuFeatures();
// A processor of family 5 or later with the MMX feature bit (23).
bool MMXAvailable();
void EmptyMMXState();
bool TransparentBltAvailable();
bool MultiMonitorAvailable();
// The work area with the flag, else the whole primary screen.
void GetDesktopArea(bool workArea, TRect& rect);
// The area of the monitor nearest the window; the rectangle stays as it was when that fails.
void GetMonitorArea(HWND window, bool workArea, TRect& rect);
