// Bitmaps and device-independent bitmaps: creation, the colour table and pixel transfer to
// and from DIB memory in any supported depth (1, 4, 8, 16, 24, 32 bits per pixel; rows
// padded to 4 bytes; bottom-up when biHeight is positive, top-down when negative).
#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Raster.h"

namespace gdi {

// A view of caller memory described by a BITMAPINFO, as a surface. The colour table comes from
// the record (DIB_RGB_COLORS) or through the DC's palette (DIB_PAL_COLORS).
struct TDibView {
  TSurface Surface;
  std::vector<RGBQUAD> Colors;
  bool Valid = false;
};
// `bits` may be null: then only the layout is filled in and Surface.Top stays null.
TDibView ViewDib(HDC dc, const BITMAPINFO* info, const void* bits, UINT usage);
// Bytes of the colour table that follows a header (masks included).
size_t ColorTableBytes(const BITMAPINFOHEADER& header, UINT usage);

// Pixel values of one surface's format as the nearest values of another's, through RGB. Each
// value is worked out once per converter: keep one for all the rows of a transfer.
class TPixelConverter {
 public:
  TPixelConverter(const TSurface& src, const TSurface& dst);
  // 24- and 32-bit pixels hold the same colour bits: only the fourth byte goes.
  bool TrueColour() const { return FTrueColour; }
  uint32_t operator()(uint32_t v);

 private:
  const TSurface& FSrc;
  const TSurface& FDst;
  bool FTrueColour = false;
  std::array<uint32_t, 256> FSmall{};  // palette values, looked up without hashing
  std::array<bool, 256> FKnown{};
  std::unordered_map<uint32_t, uint32_t> FCache;
};

// `count` true-colour pixels of `fromBytes` (3 or 4) bytes each as pixels of `toBytes` bytes; a
// fourth byte written is 0, as converting through RGB gives it.
void CopyTrueColourPixels(const uint8_t* from, int fromBytes, uint8_t* to, int toBytes, int count);

// Copies `count` pixels from row sy (from column sx) of one surface to row dy (from column dx)
// of another, converting colours through RGB where the formats differ. `convert` must have
// been made for these two surfaces.
void ConvertRow(const TSurface& src, int sy, int sx, const TSurface& dst, int dy, int dx, int count,
                TPixelConverter& convert);

// A top-level window's surface: a top-down 32-bit DIB section whose pixels the display server
// can show straight from (TBitmapObject::ShareId) where such memory can be had.
HBITMAP CreateWindowSurface(int width, int height);

}  // namespace gdi

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Makes memory for count bitmaps of this size and depth ready before they are made, its pages
// present, for a caller that knows the pictures it is about to draw and waits for the user
// meanwhile; that much of the memory of bitmaps freed later is kept for the next ones too. Small
// bitmaps need none of it. A count of 0 ends the reserve.
void ReserveBitmapMemory(int width, int height, int bitCount, int count);
// A device bitmap; `bits` (may be null) holds rows padded to 2 bytes, top row first.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A bitmap in the format of the DC's surface: a DIB section like the one selected into a
// memory DC, else a device bitmap of the DC's depth. A zero size gives a 1 x 1 monochrome one.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// The colour table of the DIB section selected into a memory DC.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
