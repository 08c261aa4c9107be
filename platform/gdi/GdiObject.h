// The drawing objects behind GDI handles: pens, brushes, palettes, bitmaps, and the slot
// that fonts (made by the text code) fill. A handle is the address of its object; a table
// of live objects validates every handle a caller passes in, so a stale or foreign handle
// fails instead of crashing.
//
// Ownership: the table holds each object until DeleteObject; a device context that has an
// object selected (or saved by SaveDC) holds it too, so deleting a selected object only
// invalidates its handle and the memory goes when the last DC lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/Damage.h"
#include "platform/gdi/GdiTypes.h"

namespace gdi {

class TDeviceContext;

// Index of the entry nearest to `rgb` by squared distance, the first one on a tie.
template <class T, class F>
uint32_t NearestEntry(const T* entries, size_t count, COLORREF rgb, F&& rgbOf) {
  uint32_t best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < count && bestDistance > 0; ++i) {
    const COLORREF c = rgbOf(entries[i]);
    const int dr = GetRValue(c) - GetRValue(rgb), dg = GetGValue(c) - GetGValue(rgb),
              db = GetBValue(c) - GetBValue(rgb);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint32_t>(i);
    }
  }
  return best;
}

// Base of every drawing object. Other parts of the layer derive their own kinds from it:
// the text code derives its font object with the type OBJ_FONT.
class TGdiObject {
 public:
  explicit TGdiObject(DWORD type) : FType(type) {}
  virtual ~TGdiObject() = default;
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

  DWORD Type() const { return FType; }
  // GetObject: copies at most `size` bytes of the object's record into `out` and returns the
  // bytes written; with a null `out` returns the size of the record. 0 when there is none.
  virtual int Describe(int size, void* out) const = 0;

  // Stock and system objects: DeleteObject succeeds and leaves them in place.
  bool Permanent = false;

 private:
  DWORD FType;
};

// Puts an object into the table and returns its handle.
HGDIOBJ AddObject(std::shared_ptr<TGdiObject> object);
template <class H>
H AddObjectAs(std::shared_ptr<TGdiObject> object) {
  return static_cast<H>(AddObject(std::move(object)));
}
// The live object behind a handle, null when the handle names none.
std::shared_ptr<TGdiObject> FindObject(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(FindObject(handle));
}
// Takes an object out of the table: its handle is dead from then on. False when it was not there.
bool RemoveObject(HGDIOBJ handle);
// Number of live objects in the table (stock objects included); tests use it to find leaks.
size_t LiveObjectCount();
// Number of device contexts taken out of the table so far: a DC found earlier is still live
// while this has not moved.
uint64_t ContextsRemoved();
// Number of objects put into the table so far; tests use it to count what an operation makes.
uint64_t ObjectsMade();

class TPen : public TGdiObject {
 public:
  TPen() : TGdiObject(OBJ_PEN) {}
  int Describe(int size, void* out) const override;
  DWORD Style = PS_SOLID;  // the whole style word: kind, end cap, join, geometric
  int Width = 1;
  COLORREF Color = 0;
  bool Extended = false;         // made by ExtCreatePen: reported as EXTLOGPEN
  std::vector<DWORD> UserStyle;  // PS_USERSTYLE dash lengths
  int Kind() const { return static_cast<int>(Style & PS_STYLE_MASK); }
};

class TBitmapObject;

class TBrush : public TGdiObject {
 public:
  TBrush() : TGdiObject(OBJ_BRUSH) {}
  int Describe(int size, void* out) const override;
  UINT Style = BS_SOLID;
  COLORREF Color = 0;
  int Hatch = 0;
  // Pattern brushes keep their own copy of the bitmap, as the caller may delete it.
  std::shared_ptr<TBitmapObject> Pattern;
};

class TPalette : public TGdiObject {
 public:
  TPalette() : TGdiObject(OBJ_PAL) {}
  int Describe(int size, void* out) const override;
  std::vector<PALETTEENTRY> Entries;
  UINT Nearest(COLORREF color) const;
};

// A bitmap: a device-dependent one (CreateBitmap, CreateCompatibleBitmap) or a DIB section.
// Pixels are stored as a DIB: rows padded to 4 bytes, blue-green-red order, colour table for
// 8 bits or fewer. Row(y) is picture row y counted from the top, whatever the memory order.
class TBitmapObject : public TGdiObject {
 public:
  TBitmapObject() : TGdiObject(OBJ_BITMAP) {}
  ~TBitmapObject() override;
  int Describe(int size, void* out) const override;

  // Allocates zero-filled pixels; false when the size is unreasonable or memory is short.
  // `shareable` asks for memory the display server can show straight from (ShareId), where it
  // can be had; the pixels are the same either way.
  bool Allocate(int width, int height, int bitCount, bool topDown, bool shareable = false);
  uint8_t* Row(int y) const { return FTopRow + FPitch * y; }
  ptrdiff_t Pitch() const { return FPitch; }
  uint8_t* Bits() const { return FBits; }
  int Stride() const { return FStride; }
  size_t ImageSize() const { return static_cast<size_t>(FStride) * static_cast<size_t>(Height); }
  // The id under which the display server can map the pixels, -1 when they are private.
  int ShareId() const { return FShareId; }

  int Width = 0;
  int Height = 0;
  int BitCount = 1;
  bool TopDown = true;
  bool IsDib = false;                      // a DIB section (GetObject reports DIBSECTION)
  std::vector<RGBQUAD> Colors;             // colour table of 1, 4 and 8 bits per pixel
  DWORD Masks[3] = {0, 0, 0};              // BI_BITFIELDS masks of 16 and 32 bits, 0 when BI_RGB
  TDeviceContext* SelectedInto = nullptr;  // the one memory DC that has it selected
  TDamage Damage;                          // what was drawn on it, for window surfaces

 private:
  uint8_t* FBits = nullptr;
  size_t FBytes = 0;  // what FBits was allocated with
  int FShareId = -1;
  uint8_t* FTopRow = nullptr;
  ptrdiff_t FPitch = 0;
  int FStride = 0;
};

// The stock objects. Fonts come from the text code through the factory it installs; until
// then (or in a program without text) the font stock objects are null.
using TStockFontFactory = std::shared_ptr<TGdiObject> (*)(int stockIndex);
void SetStockFontFactory(TStockFontFactory factory);
// The brush GetSysColorBrush hands out for a system colour index.
HBRUSH SystemBrush(int index, COLORREF color);
// Bytes per row of a DIB: bits rounded up to a multiple of 32.
constexpr int DibStride(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }
// Bytes of a whole DIB, in 64 bits so that sizes past the limit are seen rather than wrapped.
constexpr int64_t DibBytes(int64_t width, int64_t height, int bitCount) {
  return (width * bitCount + 31) / 32 * 4 * height;
}

}  // namespace gdi

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
// Work is done at once; kept for callers that wait for drawing to reach the surface.
BOOL GdiFlush();
