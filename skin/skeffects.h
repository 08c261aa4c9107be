// The skin engine's off-screen pictures and effects: TskBitmap, a 32-bit top-down bitmap with an
// alpha channel and its own device context, drawn by whole rows through a table of pixel
// routines; TskEffectBmp, a 24-bit working copy on which state transitions and the inactive
// window effects are computed; and the blur under glowing and mirrored caption texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/Gdi.h"
#include "skin/skSkinData.h"

// A pixel: bytes B, G, R, A in memory, A << 24 | R << 16 | G << 8 | B as a number.
using TskColor = uint32_t;
// Pixels of exactly this colour (R 127, G 0, B 127) are skipped by transparent drawing.
constexpr TskColor skTransparentKey = 0x7F007F;

class TskBitmap : public TPersistent {
 public:
  CLASS_INFO(TskBitmap, TPersistent)
  TskBitmap() = default;
  ~TskBitmap() override;
  TskBitmap(const TskBitmap&) = delete;
  TskBitmap& operator=(const TskBitmap&) = delete;

  // Takes the absolute values; nothing for a zero side or the current size. The new picture is
  // zero-filled.
  void SetSize(int32_t width, int32_t height);
  bool Empty() const { return FBits == nullptr; }
  TCanvas* GetCanvas();
  HDC DC() const { return FDC; }
  TskColor* ScanLine(int32_t row) const { return FBits + size_t(row) * Width; }
  TskColor* PixelAt(int32_t x, int32_t y) const { return ScanLine(y) + x; }
  void SetPixel(int32_t x, int32_t y, TskColor pixel);
  void SetAlpha(uint8_t alpha);
  // AlphaBlend := some alpha is neither 0 nor 255.
  void CheckAlphaBlend();

  void Draw(TCanvas* canvas, int32_t x, int32_t y);
  void DrawToDC(HDC dc, int32_t x, int32_t y);
  void DrawRectToDC(HDC dc, int32_t x, int32_t y, const TRect& source);
  void StretchDrawToDC(HDC dc, const TRect& dest, const TRect& source);
  void DrawTo(TskBitmap& dest, int32_t x, int32_t y);
  void DrawRectTo(TskBitmap& dest, int32_t x, int32_t y, const TRect& source);
  void StretchDrawTo(TskBitmap& dest, const TRect& destRect, const TRect& source);
  // Draws a picture: what it leaves of a magenta background keeps this bitmap's pixels.
  void DrawGraphic(TGraphic* graphic, const TRect& rect);
  void Assign(TPersistent* source) override;

  int32_t Width = 0, Height = 0;
  std::string Name;
  bool AlphaBlend = false;
  bool Transparent = false;

 protected:
  void AssignTo(TPersistent* dest) override;

 private:
  void FreePicture();
  TskColor* FBits = nullptr;
  HBITMAP FHandle = nullptr;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  TCanvas* FCanvas = nullptr;
  bool FRegistered = false;
};

// The bitmap whose device context this is; none for any other context.
TskBitmap* FindBitmapByDC(HDC dc);
// The opaque pixel of a colour value.
TskColor ColorToPixel(TColor color);
// Alpha of each pixel := the grey level (R + G + B) div 3 of the mask at the same place (0 where
// the mask is smaller than the bitmap).
void SetAlphaFromMask(TskBitmap& bitmap, TskBitmap& mask);

// The row routines: n pixels from source row s onto destination row d.
using TskRowRoutine = void (*)(const TskColor* s, TskColor* d, int32_t n);
struct TskPixelRoutines {
  TskRowRoutine BlendRow = nullptr;
  TskRowRoutine TransparentRow = nullptr;
  TskRowRoutine CopyRow = nullptr;
  void (*SetAlphaRow)(TskColor* d, int32_t n, uint8_t alpha) = nullptr;
  bool UseTransparentBlt = false;
};
const TskPixelRoutines& PixelRoutines();
// The two blends the table chooses from: (F x a + B x (255 - a)) div 256 with an opaque result,
// and the lane form (B x (256 - a) + F x a) div 256 on all four bytes.
void BlendRowPlain(const TskColor* s, TskColor* d, int32_t n);
void BlendRowLanes(const TskColor* s, TskColor* d, int32_t n);

// ---- the effect bitmap ----

class TskEffectBmp : public TObject {
 public:
  CLASS_INFO(TskEffectBmp, TObject)
  // A 24-bit copy of the bitmap.
  explicit TskEffectBmp(HBITMAP bitmap);
  ~TskEffectBmp() override;
  TskEffectBmp(const TskEffectBmp&) = delete;
  TskEffectBmp& operator=(const TskEffectBmp&) = delete;

  void Draw(HDC dc, int32_t x, int32_t y);
  // Each changes this picture toward the target by kf (0..1); nothing for a target of another size.
  void Morph(TskEffectBmp& target, double kf);
  void MorphGrad(TskEffectBmp& target, double kf);
  void MorphHGrad(TskEffectBmp& target, double kf);
  void MorphVGrad(TskEffectBmp& target, double kf);
  void MorphLeftGrad(TskEffectBmp& target, double kf);
  void MorphRightGrad(TskEffectBmp& target, double kf);
  void MorphPush(TskEffectBmp& target, double kf);
  void MorphLeftSlide(TskEffectBmp& target, double kf);
  void MorphRightSlide(TskEffectBmp& target, double kf);
  void ChangeBrightness(double kf);
  void ChangeDarkness(double kf);
  void GrayScale();
  void Invert();
  void SplitBlur(int32_t amount);
  void AddColorNoise(int32_t range);

  uint8_t* Pixel(int32_t x, int32_t y) const { return FBits + size_t(FStride) * y + 3 * size_t(x); }
  int32_t Width = 0, Height = 0;

 private:
  bool SameSize(const TskEffectBmp& other) const { return other.Width == Width && other.Height == Height; }
  HBITMAP FHandle = nullptr;
  uint8_t* FBits = nullptr;
  int32_t FStride = 0;
};

// The transition a morph kind selects.
void ApplyMorph(TskEffectBmp& picture, TskEffectBmp& target, double kf, TskSkinMorphKind kind);
// The morph factor one step (a fifth) toward 1 (on) or 0, kept on whole fifths so that five steps
// always reach the end: sums of 0.2 in floating point fall short of 0 by a hair.
double MorphFactorStep(double factor, bool on);
// The inactive-window effect with its amount.
void ApplyInactiveEffect(TskEffectBmp& picture, TskSkinInactiveEffect effect);

// ---- blur and glowing text ----

// A triangular (stack) blur of the colour channels; every alpha becomes 255. Nothing for radius <= 0.
void BlurBitmap(TskBitmap& bitmap, int32_t radius);
int32_t DrawGlowText(TCanvas* canvas, TRect& rect, const std::u16string& text, UINT format, int32_t offset,
                     TColor glowColor, int32_t glowSize);
int32_t DrawVistaGlowText(TCanvas* canvas, TRect& rect, const std::u16string& text, UINT format, TColor glowColor);
void DrawReflectionText(TCanvas* canvas, TRect& rect, const std::string& text, UINT format, int32_t offset,
                        TColor reflectionColor);

// Fills the row routine table once the platform facts are known; frees the bitmap registry.
void skeffectsInitialization();
void skeffectsFinalization();
