/*
 * Reduces 24-bit pictures to 8-bit ones with a palette that is fixed, shared or computed from the
 * picture. ReduceDib picks the palette, a lookup that maps a colour to a palette index, and an
 * engine that walks the rows. The engine keeps the current column, so pixels must be handed over
 * where it stands, with NextLine after each row. An octree computes the palette where one is made
 * from the picture. The bitmap functions at the end turn a bitmap into raw rows and back by way of
 * a BMP in memory.
 */
#include "html/Dither.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "html/HtmlShared/HtmlDisplay.h"
#include "platform/classlib/Bitmap.h"
#include "platform/gdi/Gdi.h"
#include "platform/runtime/Streams.h"

// ---- lookups ----

TFastColorLookup::TFastColorLookup(const std::vector<TPaletteColor>& palette)
    : FPalette(palette.begin(), palette.begin() + std::min<size_t>(palette.size(), 256)), FInverse(32768, -1) {
  // Indexes go out as bytes, so at most 256 colours are kept. FInverse has one cell for each
  // colour cut to 5 bits a channel, and -1 marks a cell not yet resolved.
  FColorCount = static_cast<int32_t>(FPalette.size());
  for (size_t i = 0; i < FPalette.size(); ++i) {
    const TPaletteColor& c = FPalette[i];
    int16_t& cell = FInverse[(c.Red >> 3) | ((c.Green >> 3) << 5) | ((c.Blue >> 3) << 10)];
    // Of palette colours that share a cell, the first keeps it.
    if (cell < 0) cell = static_cast<int16_t>(i);
  }
}

// Resolves a cell on first use and remembers the answer, so later colours with the same upper 5
// bits get the same index without a search. The palette must not be empty, which ReduceDib checks
// through ColorCount.
uint8_t TFastColorLookup::Lookup(uint8_t red, uint8_t green, uint8_t blue, TPaletteColor& chosen) {
  int16_t& cell = FInverse[(red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10)];
  if (cell < 0) {
    // Larger than the greatest possible distance, 3 * 255 = 765, so the first colour is accepted.
    int32_t best = 196608;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const TPaletteColor& c = FPalette[i];
      int32_t d = std::abs(c.Red - red) + std::abs(c.Green - green) + std::abs(c.Blue - blue);
      if (d < best) {
        best = d;
        cell = static_cast<int16_t>(i);
      }
    }
  }
  chosen = FPalette[cell];
  return static_cast<uint8_t>(cell);
}

// Computes the index into the colour cube instead of searching. (100, 200, 50) gives steps 2, 3
// and 1, hence the colour (102, 153, 51) and index 72 + 18 + 1 = 91. The largest step is 258 / 51
// = 5, so the index stays within 0 .. 215.
uint8_t TNetscapeColorLookup::Lookup(uint8_t red, uint8_t green, uint8_t blue, TPaletteColor& chosen) {
  int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
  chosen = {static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g), static_cast<uint8_t>(51 * b)};
  return static_cast<uint8_t>(36 * r + 6 * g + b);
}

// ---- engines ----

uint8_t TDitherEngine::Dither(uint8_t red, uint8_t green, uint8_t blue) {
  TPaletteColor chosen;
  uint8_t index = FLookup.Lookup(red, green, blue, chosen);
  FColumn += FDirection;
  return index;
}

// Turns round at the end of a line, so neighbouring lines run in opposite directions, and puts the
// column at the end where the new line starts.
void TDitherEngine::NextLine() {
  FDirection = -FDirection;
  FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

// One spare slot at each end lets the pointer run one step behind or beyond the line; column x has
// its errors in slot x + 1.
TFloydSteinbergEngine::TFloydSteinbergEngine(TColorLookup& lookup, int32_t width) : TDitherEngine(lookup, width) {
  for (auto& row : FErrors) row.assign(static_cast<size_t>(width) + 2, 0);
}

// Spreads the rounding error of a pixel over its neighbours: 7/16 to the next pixel, and 3/16,
// 5/16 and 1/16 to the three below. The errors are kept in sixteenths and divided when they are
// used; the 8 is for rounding.
uint8_t TFloydSteinbergEngine::Dither(uint8_t red, uint8_t green, uint8_t blue) {
  const uint8_t in[3] = {red, green, blue};
  int32_t value[3];
  for (int c = 0; c < 3; ++c)
    value[c] = std::clamp(in[c] + (FErrors[c][FPointer + FDirection] + FCurrent[c] + 8) / 16, 0, 255);
  TPaletteColor chosen;
  uint8_t index = FLookup.Lookup(static_cast<uint8_t>(value[0]), static_cast<uint8_t>(value[1]),
                                 static_cast<uint8_t>(value[2]), chosen);
  const uint8_t out[3] = {chosen.Red, chosen.Green, chosen.Blue};
  for (int c = 0; c < 3; ++c) {
    int32_t e = value[c] - out[c];
    // One row of errors serves both lines: the slot written lies one step behind the slot just
    // read. The sums for the slots ahead wait in FBelowPrevious and FBelow until the old values
    // there have been used.
    FErrors[c][FPointer] = FBelowPrevious[c] + 3 * e;
    FBelowPrevious[c] = FBelow[c] + 5 * e;
    FBelow[c] = e;
    FCurrent[c] = 7 * e;
  }
  FPointer += FDirection;
  FColumn += FDirection;
  return index;
}

void TFloydSteinbergEngine::NextLine() {
  for (int c = 0; c < 3; ++c) {
    // The slot of the last pixel is still pending and must be stored before the sums are cleared.
    FErrors[c][FPointer] = FBelowPrevious[c];
    FCurrent[c] = FBelow[c] = FBelowPrevious[c] = 0;
  }
  TDitherEngine::NextLine();
  // Depends on the new direction, so the base method has to run first.
  FPointer = FDirection > 0 ? 0 : FWidth + 1;
}

// ---- palettes ----

std::vector<TPaletteColor> DefaultPaletteColors() {
  return PaletteColors(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
}

// Red varies slowest and blue fastest, which must match the 36, 6, 1 weights in
// TNetscapeColorLookup.
std::vector<TPaletteColor> CubePaletteColors() {
  std::vector<TPaletteColor> colors;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k)
        colors.push_back({static_cast<uint8_t>(51 * i), static_cast<uint8_t>(51 * j), static_cast<uint8_t>(51 * k)});
  return colors;
}

namespace {

// An octree of colours: leaves at the depth of the colour bits, merged from the deepest
// reducible level up while there are too many.
class TColorQuantizer {
 public:
  // Asked for fewer than one colour, it keeps one.
  TColorQuantizer(int32_t maxColors, int32_t colorBits) : FMaxColors(std::max(maxColors, 1)), FColorBits(colorBits) {}
  // Reduces after each colour, so the tree stays small while the picture is read. Merging a node
  // with a single child doesn't lower the leaf count, hence the loop.
  void AddColor(uint8_t r, uint8_t g, uint8_t b) {
    AddColor(FRoot, r, g, b, 0);
    while (FLeafCount > FMaxColors && Reduce()) {
    }
  }
  void Colors(std::vector<TPaletteColor>& out) const { Collect(FRoot.get(), out); }

 private:
  // A leaf holds the sums and the number of its pixels. Children owns the nodes below;
  // NextReducible is a plain link in the list of inner nodes of one level.
  struct TNode {
    bool Leaf = false;
    uint32_t Pixels = 0, Red = 0, Green = 0, Blue = 0;
    TNode* NextReducible = nullptr;
    std::unique_ptr<TNode> Children[8];
  };

  void AddColor(std::unique_ptr<TNode>& node, uint8_t r, uint8_t g, uint8_t b, int32_t level) {
    if (!node) {
      node = std::make_unique<TNode>();
      node->Leaf = level == FColorBits;
      if (node->Leaf) {
        ++FLeafCount;
      } else {
        node->NextReducible = FReducible[level];
        FReducible[level] = node.get();
      }
    }
    if (node->Leaf) {
      ++node->Pixels;
      node->Red += r;
      node->Green += g;
      node->Blue += b;
      return;
    }
    int shift = 7 - level, mask = 0x80 >> level;
    // Takes one bit of each channel, from the highest down. (200, 100, 50) has the top bits 1, 0,
    // 0 and goes to child 4, then the bits 1, 1, 0 and goes to child 6.
    int child = (((r & mask) >> shift) << 2) | (((g & mask) >> shift) << 1) | ((b & mask) >> shift);
    AddColor(node->Children[child], r, g, b, level + 1);
  }

  // Merges the children of the deepest reducible node into it; false when nothing is left to merge.
  bool Reduce() {
    // Taking the deepest level first means that the children are leaves, which stand in no list,
    // so freeing them leaves no dangling link in FReducible.
    int32_t level = FColorBits - 1;
    while (level > 0 && !FReducible[level]) --level;
    TNode* node = FReducible[level];
    if (!node) return false;
    FReducible[level] = node->NextReducible;
    int32_t merged = 0;
    for (auto& child : node->Children) {
      if (!child) continue;
      node->Red += child->Red;
      node->Green += child->Green;
      node->Blue += child->Blue;
      node->Pixels += child->Pixels;
      child.reset();
      ++merged;
    }
    node->Leaf = true;
    FLeafCount += 1 - merged;
    return true;
  }

  static void Collect(const TNode* node, std::vector<TPaletteColor>& out) {
    if (!node) return;
    if (node->Leaf) {
      uint32_t n = node->Pixels;
      out.push_back({static_cast<uint8_t>(n ? node->Red / n : 0), static_cast<uint8_t>(n ? node->Green / n : 0),
                     static_cast<uint8_t>(n ? node->Blue / n : 0)});
      return;
    }
    for (const auto& child : node->Children) Collect(child.get(), out);
  }

  std::unique_ptr<TNode> FRoot;
  TNode* FReducible[9] = {};
  int32_t FLeafCount = 0;
  int32_t FMaxColors;
  int32_t FColorBits;
};

}  // namespace

std::vector<TPaletteColor> OptimizedPaletteColors(const TDibData& picture, int32_t colors, int32_t colorBits,
                                                  bool withWindowsColors) {
  // Keeps the levels within the 8 bits of a channel and within the FReducible array.
  colorBits = std::clamp(colorBits, 1, 8);
  // With the Windows colours, 256 - 20 = 236 places are left and the colors argument is not used.
  TColorQuantizer quantizer(withWindowsColors ? 236 : colors, colorBits);
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint8_t* row = picture.Row(y);
    // The rows must be 24-bit, with blue first.
    for (int32_t x = 0; x < picture.Width; ++x) quantizer.AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  std::vector<TPaletteColor> own;
  quantizer.Colors(own);
  if (!withWindowsColors) {
    // Gives exactly the number asked for, filled up with black.
    own.resize(static_cast<size_t>(std::max(colors, 0)), TPaletteColor{0, 0, 0});
    return own;
  }
  std::vector<TPaletteColor> windows = DefaultPaletteColors();
  windows.resize(20, TPaletteColor{0, 0, 0});
  std::vector<TPaletteColor> result(256, TPaletteColor{0, 0, 0});
  // Half of the Windows colours go to each end: 0 .. 9 and 246 .. 255, with the picture's own
  // colours at 10 .. 245.
  std::copy_n(windows.begin(), 10, result.begin());
  std::copy_n(windows.begin() + 10, 10, result.begin() + 246);
  std::copy_n(own.begin(), std::min<size_t>(own.size(), 236), result.begin() + 10);
  return result;
}

// rmNone gives back a copy. An unknown reduction or dither mode gives an 8-bit picture of zeros
// without colours; a picture that is not 24-bit gives zeros with the palette filled in.
TDibData ReduceDib(const TDibData& picture, int32_t reduction, int32_t dither,
                   const std::vector<TPaletteColor>& shared) {
  if (reduction == rmNone) return picture;
  TDibData result;
  result.Width = picture.Width;
  result.Height = picture.Height;
  result.BitCount = 8;
  result.Bits.assign(static_cast<size_t>(result.Stride()) * result.Height, 0);
  std::vector<TPaletteColor> palette;
  switch (reduction) {
    case rmWindows20:
      palette = DefaultPaletteColors();
      break;
    case rmNetscape:
      palette = CubePaletteColors();
      break;
    case rmPalette:
      palette = shared;
      break;
    case rmQuantizeWindows:
      palette = OptimizedPaletteColors(picture, 256, 8, true);
      break;
    default:
      return result;
  }
  if (dither != dmNearest && dither != dmFloydSteinberg) return result;
  for (const TPaletteColor& c : palette) result.Colors.push_back(c.Blue | (c.Green << 8) | (c.Red << 16));
  std::unique_ptr<TColorLookup> lookup;
  if (reduction == rmNetscape)
    lookup = std::make_unique<TNetscapeColorLookup>();
  else
    lookup = std::make_unique<TFastColorLookup>(palette);
  if (lookup->ColorCount() == 0 || picture.BitCount != 24) return result;
  std::unique_ptr<TDitherEngine> engine = dither == dmNearest
                                              ? std::make_unique<TDitherEngine>(*lookup, picture.Width)
                                              : std::make_unique<TFloydSteinbergEngine>(*lookup, picture.Width);
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint8_t* src = picture.Row(y);
    uint8_t* dst = result.Row(y);
    // The engine moves the column, in either direction, and the line ends when it leaves 0 ..
    // Width - 1.
    for (int32_t x = engine->Column(); x >= 0 && x < picture.Width; x = engine->Column())
      dst[x] = engine->Dither(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    engine->NextLine();
  }
  return result;
}

// ---- bitmaps ----

TDibData BitmapToDib(TBitmap& bitmap) {
  if (bitmap.Empty()) throw GIFException("Bitmap image is not valid");
  TMemoryStream s;
  bitmap.TBitmap::SaveToStream(s);  // the BMP form, also of bitmaps that save as other files
  s.SetPosition(0);
  return ReadBmp(s);
}

// The caller owns the bitmap; until release, the smart pointer frees it if loading throws.
TBitmap* DibToBitmap(const TDibData& dib) {
  TMemoryStream s;
  WriteBmp(s, dib);
  s.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(s);
  return bitmap.release();
}

// A null palette gives an empty list.
std::vector<TPaletteColor> PaletteColors(HPALETTE palette) {
  PALETTEENTRY entries[256];
  UINT n = palette ? GetPaletteEntries(palette, 0, 256, entries) : 0;
  std::vector<TPaletteColor> colors;
  for (UINT i = 0; i < n; ++i) colors.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue});
  return colors;
}

// At most 256 colours are used. The caller owns the handle and has to delete it.
HPALETTE CreatePaletteOf(const std::vector<TPaletteColor>& colors) {
  std::vector<uint8_t> memory(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(memory.data());
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(std::min<size_t>(colors.size(), 256));
  for (WORD i = 0; i < log->palNumEntries; ++i)
    log->palPalEntry[i] = {colors[i].Red, colors[i].Green, colors[i].Blue, 0};
  return CreatePalette(log);
}

namespace {
// The picture in 24 bits; the bitmap itself is converted, as the reader of its rows requires.
TDibData Dib24(TBitmap& bitmap) {
  if (bitmap.Empty()) throw GIFException("Bitmap image is not valid");
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
  return BitmapToDib(bitmap);
}
}  // namespace

// Leaves the bitmap passed in at 24 bits and returns a new one that the caller owns. The shared
// palette is handed over in any case, but ReduceDib uses it for rmPalette alone.
TBitmap* ReduceBitmap(TBitmap& bitmap, int32_t reduction, int32_t dither) {
  return DibToBitmap(ReduceDib(Dib24(bitmap), reduction, dither, PaletteColors(SharedPalette)));
}

// Returns a new bitmap that the caller owns, or null if the object is no bitmap or is empty. A
// device-format bitmap is copied without being reduced.
TBitmap* DitherBitmap(TObject* object) {
  auto* bitmap = dynamic_cast<TBitmap*>(object);
  if (!bitmap || bitmap->Empty()) return nullptr;
  if (bitmap->PixelFormat() == pfDevice) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    return copy.release();
  }
  return ReduceBitmap(*bitmap, ScreenColorBits < 8 ? rmWindows20 : rmPalette, dmFloydSteinberg);
}

// Converts the bitmap passed in to 24 bits, as ReduceBitmap does; the caller owns the palette.
HPALETTE CreateOptimizedPalette(TBitmap& bitmap, int32_t colors, int32_t colorBits, bool withWindowsColors) {
  return CreatePaletteOf(OptimizedPaletteColors(Dib24(bitmap), colors, colorBits, withWindowsColors));
}
