// Drawing helpers of the skin engine: the builders that redraw a skin look at any size (corners
// copied, edges and centre tiled or stretched) and the window regions made from mask pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/ImgList.h"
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

// ---- text ----
// The canvas's font is used throughout.

// DrawText of 16-bit text; with DT_CALCRECT it measures into the rectangle. Answers the height.
int32_t DrawWideText(TCanvas* canvas, const std::u16string& text, TRect& rect, UINT format);
int32_t WideTextWidth(TCanvas* canvas, const std::u16string& text);
int32_t WideTextHeight(TCanvas* canvas, const std::u16string& text);
// Shortens the text to the width, ending it in "..." ("..." alone when nothing else fits).
void FitWideTextToWidth(TCanvas* canvas, std::u16string& text, int32_t maxWidth);
void FitTextToWidth(TCanvas* canvas, std::string& text, int32_t maxWidth);
// One line, left aligned and vertically centred.
void DrawTextLine(TCanvas* canvas, const std::string& text, const TRect& rect);
void DrawTextLeft(TCanvas* canvas, const std::string& text, const TRect& rect);
void DrawTextLeftOffset(TCanvas* canvas, const std::string& text, const TRect& rect, int32_t offset);

// ---- glyphs beside captions ----

enum TskButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using TskNumGlyphs = int32_t;

// Places a glyph and a caption in the rectangle: centred as a pair with margin -1, else the glyph
// `margin` pixels from its edge. A layout outside the four leaves the outputs untouched.
void LayoutGlyphAndText(TskButtonLayout layout, const TRect& rect, int32_t glyphWidth, int32_t glyphHeight,
                        int32_t textWidth, int32_t textHeight, int32_t spacing, int32_t margin, int32_t& textLeft,
                        int32_t& textTop, int32_t& glyphLeft, int32_t& glyphTop);
// The caption, then one image of the list; pressed moves both one pixel right and down.
void DrawImageAndText(TCanvas* canvas, const TRect& rect, int32_t margin, int32_t spacing, TskButtonLayout layout,
                      const std::string& caption, int32_t imageIndex, TCustomImageList* images, bool pressed,
                      bool enabled);
// The caption, then cell `glyphNumber` of a glyph strip.
void DrawStripGlyphAndText(TCanvas* canvas, const TRect& rect, int32_t margin, int32_t spacing, TskButtonLayout layout,
                           const std::string& caption, TBitmap* strip, TskNumGlyphs numGlyphs, int32_t glyphNumber,
                           bool pressed);
// Cell `glyphNumber` (from 1) of a strip of equal cells, its bottom-left colour transparent.
void DrawGlyphFromStrip(TCanvas* canvas, int32_t x, int32_t y, TBitmap* strip, TskNumGlyphs numGlyphs,
                        int32_t glyphNumber);

// ---- arrows, marks and frames (the pen, and for the square the brush, keep the colour) ----

void DrawSmallArrow(TCanvas* canvas, const TRect& rect, TColor color);
// Direction 1 left, 2 right, 3 up, 4 down; any other draws nothing.
void DrawArrowGlyph(TCanvas* canvas, const TRect& rect, TColor color, int32_t direction);
void DrawSquareMark(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawCheckGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
// The default window-command glyphs drawn with lines (end points left out) and outlines from
// (x, y) in the colour, with the canvas's pen and brush given back; the maximize glyph is 11
// wide, the others fit 10 x 10.
void DrawCloseGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawSysMenuGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawMinimizeGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawMaximizeGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawRestoreGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawRollDownGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawRollUpGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
void DrawTrayGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color);
// Every other pixel around the rectangle, in the font colour: the focus frame.
void DrawDottedFrame(TCanvas* canvas, const TRect& rect);
// Paints into the canvas what lies under the control in its parent.
void DrawParentBackground(TControl* control, TCanvas* canvas);

// ---- skin picture builders ----

// Tiles the source's piece over the area of dest from the area's top-left corner, the last tiles
// cut; a piece without area leaves dest as it is.
void TileSkinPiece(TBitmap& dest, TBitmap& source, const TRect& piece, const TRect& area);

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

// A 24-bit top-down copy of a bitmap for reading pixels (B, G, R): a row table into a DIB section
// selected into a memory device context of its own. Rows are padded to a multiple of 4 bytes.
class TskFBitmap {
 public:
  explicit TskFBitmap(HBITMAP bitmap);
  ~TskFBitmap();
  TskFBitmap(const TskFBitmap&) = delete;
  TskFBitmap& operator=(const TskFBitmap&) = delete;

  uint8_t* Pixels = nullptr;
  std::vector<uint8_t*> Rows;
  int32_t RowGap = 0, RowStride = 0, DataSize = 0;
  int32_t Width = 0, Height = 0;
  HBITMAP Section = nullptr;
  HDC DC = nullptr;
  BITMAPINFO Info{};

 private:
  HGDIOBJ FOldBitmap = nullptr;
};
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

// ---- layered glow windows ----

class TskBitmap;

// The window that carries a glow: a tool popup that takes no activation and lets the mouse through.
class TskLayerWindow : public TCustomControl {
 public:
  CLASS_INFO(TskLayerWindow, TCustomControl)
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
};

// Shows a glow picture in a layered window while the mouse is over a button and fades it in.
class TskLayerManager : public TComponent {
 public:
  CLASS_INFO(TskLayerManager, TComponent)
  explicit TskLayerManager(TComponent* owner);
  ~TskLayerManager() override;
  // At the screen position; the mask's grey levels give the alpha; fades in to `alpha`.
  void ShowLayer(int32_t x, int32_t y, TBitmap* picture, TBitmap* mask, int32_t alpha);
  void HideLayer();
  void StartFade();
  void StopFade();
  void FadeTimerTick(TObject* sender);

  TskLayerWindow* LayerWindow() const { return FLayerWindow; }
  TTimer* FadeTimer() const { return FFadeTimer; }
  int32_t CurrentAlpha() const { return FCurrentAlpha; }
  bool LayerVisible = false;
  bool TopMost = true;

 private:
  TskLayerWindow* FLayerWindow = nullptr;
  TskBitmap* FGlowPicture = nullptr;
  TTimer* FFadeTimer = nullptr;
  int32_t FTargetAlpha = 0, FCurrentAlpha = 0, FAlphaStep = 0;
};

// The picture with its alpha from the mask's grey levels.
void MakeAlphaBitmap(TBitmap* picture, TBitmap* mask, TskBitmap& result);
// Shows the bitmap as the control's layered content with a constant alpha on top of its own.
void UpdateLayerWindow(TskBitmap& bitmap, uint8_t alpha, TWinControl* control);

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
