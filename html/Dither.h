// Colour reduction of true-colour pictures to 8 bits: onto a fixed palette (the 20 colours of
// the system's default palette, a 216-colour cube, the shared display palette) or onto an
// octree-optimised one, by nearest colour or with Floyd-Steinberg error diffusion.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/BmpFile.h"
#include "platform/classlib/GraphicsErrors.h"
#include "platform/gdi/GdiTypes.h"

class TBitmap;
class TObject;

DECLARE_EXCEPTION(GIFException, EInvalidGraphic)

struct TPaletteColor {
  uint8_t Red, Green, Blue;
};

// Maps a colour to a palette index and the colour there.
class TColorLookup {
 public:
  virtual ~TColorLookup() = default;
  virtual uint8_t Lookup(uint8_t red, uint8_t green, uint8_t blue, TPaletteColor& chosen) = 0;
  int32_t ColorCount() const { return FColorCount; }

 protected:
  int32_t FColorCount = 0;
};

// Nearest palette colour with a 15-bit inverse table that remembers each cell's first answer.
class TFastColorLookup : public TColorLookup {
 public:
  explicit TFastColorLookup(const std::vector<TPaletteColor>& palette);
  uint8_t Lookup(uint8_t red, uint8_t green, uint8_t blue, TPaletteColor& chosen) override;

 private:
  std::vector<TPaletteColor> FPalette;
  std::vector<int16_t> FInverse;
};

// The 216-colour cube, computed.
class TNetscapeColorLookup : public TColorLookup {
 public:
  TNetscapeColorLookup() { FColorCount = 216; }
  uint8_t Lookup(uint8_t red, uint8_t green, uint8_t blue, TPaletteColor& chosen) override;
};

class TDitherEngine {
 public:
  TDitherEngine(TColorLookup& lookup, int32_t width) : FLookup(lookup), FWidth(width) {}
  virtual ~TDitherEngine() = default;
  virtual uint8_t Dither(uint8_t red, uint8_t green, uint8_t blue);
  virtual void NextLine();
  int32_t Column() const { return FColumn; }
  int32_t Direction() const { return FDirection; }

 protected:
  TColorLookup& FLookup;
  int32_t FWidth;
  int32_t FDirection = 1;
  int32_t FColumn = 0;
};

class TFloydSteinbergEngine : public TDitherEngine {
 public:
  TFloydSteinbergEngine(TColorLookup& lookup, int32_t width);
  uint8_t Dither(uint8_t red, uint8_t green, uint8_t blue) override;
  void NextLine() override;

 private:
  std::vector<int32_t> FErrors[3];
  int32_t FPointer = 0;
  int32_t FCurrent[3] = {}, FBelow[3] = {}, FBelowPrevious[3] = {};
};

enum TColorReduction : int32_t { rmNone = 0, rmWindows20 = 1, rmNetscape = 3, rmPalette = 4, rmQuantizeWindows = 5 };
enum TDitherMode : int32_t { dmNearest = 0, dmFloydSteinberg = 1 };

// The colours of the system's default palette, of the cube, of an octree quantizer.
std::vector<TPaletteColor> DefaultPaletteColors();
std::vector<TPaletteColor> CubePaletteColors();
// An optimised palette of a 24-bit picture; with the Windows colours it has 256 entries, the
// first and last ten of the default palette around 236 of the picture's own.
std::vector<TPaletteColor> OptimizedPaletteColors(const TDibData& picture, int32_t colors, int32_t colorBits,
                                                  bool withWindowsColors);
// A new 8-bit picture with its palette from a 24-bit one (rows walked top to bottom, serpentine).
// Unknown reductions or dither modes give an empty 8-bit picture of the same size; reduction 0
// gives a 24-bit copy. shared is the palette of reduction 4.
TDibData ReduceDib(const TDibData& picture, int32_t reduction, int32_t dither,
                   const std::vector<TPaletteColor>& shared = {});

// ---- bitmaps ----

// The rows and colour table of a bitmap; GIFException "Bitmap image is not valid" for an empty one.
TDibData BitmapToDib(TBitmap& bitmap);
// A new bitmap holding the rows and colour table.
TBitmap* DibToBitmap(const TDibData& dib);
// The entries of a palette (at most 256), and a new palette of colours.
std::vector<TPaletteColor> PaletteColors(HPALETTE palette);
HPALETTE CreatePaletteOf(const std::vector<TPaletteColor>& colors);

// A new 8-bit bitmap with its palette, of the bitmap's picture reduced as ReduceDib does (reduction
// 4 takes the colours of the shared display palette). The bitmap itself is turned into 24 bits.
TBitmap* ReduceBitmap(TBitmap& bitmap, int32_t reduction, int32_t dither);
// The picture of a bitmap reduced for the palette screen: onto the 20 colours of the default
// palette on screens of 4 bits, onto the shared palette on 8-bit screens, with error diffusion.
// nullptr when the object is not a bitmap or is empty; a device-format bitmap gives a plain copy.
TBitmap* DitherBitmap(TObject* bitmap);
// The octree palette of a bitmap's picture read as 24 bits.
HPALETTE CreateOptimizedPalette(TBitmap& bitmap, int32_t colors, int32_t colorBits, bool withWindowsColors);
