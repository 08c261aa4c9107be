/*
 * Makes bitmap objects, hands them out as handles, and moves pixels between them and DIB memory
 * that a caller describes. ViewDib turns a checked BITMAPINFO into a surface, so that GetDIBits
 * and SetDIBits can treat caller memory and bitmaps alike: they pair up scan lines and ConvertRow
 * copies or converts each pair. One TPixelConverter serves a whole transfer, so a repeated colour
 * is worked out once. ViewDib and CreateDIBSection check the header before they negate its height
 * or read its table, and the later steps lean on that.
 */
#include "platform/gdi/Bitmaps.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/DeviceContext.h"

namespace gdi {
namespace {

bool SupportedDepth(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// A biClrUsed of 0 stands for the full table, and a count above what the depth can index is cut
// back: 4 bits with biClrUsed 300 gives 16 entries.
int TableEntries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  const int full = 1 << h.biBitCount;
  return h.biClrUsed == 0 ? full : std::min<int>(full, static_cast<int>(h.biClrUsed));
}

constexpr LONG Largest = static_cast<LONG>(kMaxBitmapSide);
// A negative height is accepted because it marks a top-down DIB. Bounding it here lets callers
// negate it without overflow.
bool SaneSize(LONG width, LONG height) {
  return width > 0 && width <= Largest && height != 0 && height >= -Largest && height <= Largest;
}

bool ValidHeader(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || !SaneSize(h.biWidth, h.biHeight) || h.biPlanes != 1) return false;
  if (!SupportedDepth(h.biBitCount)) return false;
  if (h.biCompression == BI_BITFIELDS) return h.biBitCount == 16 || h.biBitCount == 32;
  return h.biCompression == BI_RGB;
}

// Reads the colours that follow a header which has passed ValidHeader. The offset is biSize, since
// longer headers push the table further out. With DIB_PAL_COLORS the entries are 16-bit palette
// indexes, and they become black when the handle finds no DC.
std::vector<RGBQUAD> TableOf(HDC handle, const BITMAPINFO* info, UINT usage) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int n = TableEntries(h);
  const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  std::vector<RGBQUAD> colors(static_cast<size_t>(n));
  if (usage == DIB_PAL_COLORS) {
    auto dc = FindDC(handle);
    const auto* indexes = reinterpret_cast<const WORD*>(table);
    for (int i = 0; i < n; ++i) {
      const COLORREF c = dc ? dc->ResolveColor(PALETTEINDEX(indexes[i])) : 0;
      colors[static_cast<size_t>(i)] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
  } else if (n > 0) {
    std::memcpy(colors.data(), table, static_cast<size_t>(n) * sizeof(RGBQUAD));
  }
  return colors;
}

// The colour table of a depth when nothing else gives one: black and white, the sixteen
// standard colours, or a colour cube with greys.
std::vector<RGBQUAD> DefaultTable(int bitCount) {
  std::vector<RGBQUAD> colors;
  if (bitCount == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (bitCount == 4) {
    const COLORREF vga[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                              RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                              RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                              RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (COLORREF c : vga) colors.push_back(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0});
    return colors;
  }
  // 8 bits: a 6 x 6 x 6 colour cube followed by greys.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colors.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  // The cube fills entries 0 to 215, with the steps r, g and b at index 36r + 6g + b; the last 40
  // entries are greys from 8 to 242.
  for (int i = 0; colors.size() < 256; ++i) {
    const auto v = static_cast<BYTE>(8 + i * 6);
    colors.push_back(RGBQUAD{v, v, v, 0});
  }
  return colors;
}

}  // namespace

// An 8-bit header with biClrUsed 0 takes 512 bytes as palette indexes and 1024 as RGBQUADs;
// BI_BITFIELDS counts as three DWORD masks.
size_t ColorTableBytes(const BITMAPINFOHEADER& header, UINT usage) {
  if (header.biCompression == BI_BITFIELDS) return 3 * sizeof(DWORD);
  return static_cast<size_t>(TableEntries(header)) * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
}

// The view borrows the caller's pixels, so `bits` has to outlive it. Surface.Colors points into
// the view's own vector, so a surface copied out must not be used once the view is gone. A null or
// bad record leaves Valid false.
TDibView ViewDib(HDC dc, const BITMAPINFO* info, const void* bits, UINT usage) {
  TDibView view;
  if (!info || !ValidHeader(info->bmiHeader)) return view;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  view.Colors = TableOf(dc, info, usage);
  TSurface& s = view.Surface;
  s.Width = h.biWidth;
  s.Height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  s.BitCount = h.biBitCount;
  const ptrdiff_t stride = DibStride(s.Width, s.BitCount);
  auto* base = static_cast<uint8_t*>(const_cast<void*>(bits));
  // Surface rows count from the picture's top, so a bottom-up DIB starts at its last stored row
  // and steps backwards. With 10 rows of 8 bytes, Top is base + 72 and Pitch is -8.
  s.Pitch = h.biHeight < 0 ? stride : -stride;
  s.Top = base ? (h.biHeight < 0 ? base : base + stride * (s.Height - 1)) : nullptr;
  s.Colors = view.Colors.empty() ? nullptr : view.Colors.data();
  s.ColorCount = static_cast<int>(view.Colors.size());
  if (h.biCompression == BI_BITFIELDS && h.biBitCount == 16) {
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    s.Rgb565 = masks[1] == 0x07E0;
  }
  view.Valid = true;
  return view;
}

TPixelConverter::TPixelConverter(const TSurface& src, const TSurface& dst)
    : FSrc(src),
      FDst(dst),
      FTrueColour((src.BitCount == 24 || src.BitCount == 32) && (dst.BitCount == 24 || dst.BitCount == 32)) {}

// Values below 256 use the flat arrays and larger ones the hash map. FKnown is needed because 0 is
// a valid result and cannot mark an empty slot. Results stay cached, so neither surface's colour
// table may change while the converter is in use.
uint32_t TPixelConverter::operator()(uint32_t v) {
  if (FTrueColour) return v & 0xFFFFFFu;
  if (v < FSmall.size()) {
    if (!FKnown[v]) {
      FSmall[v] = ColorToPixel(FDst, PixelToColor(FSrc, v));
      FKnown[v] = true;
    }
    return FSmall[v];
  }
  auto it = FCache.find(v);
  if (it == FCache.end()) it = FCache.emplace(v, ColorToPixel(FDst, PixelToColor(FSrc, v))).first;
  return it->second;
}

void CopyTrueColourPixels(const uint8_t* from, int fromBytes, uint8_t* to, int toBytes, int count) {
  for (int i = 0; i < count; ++i, from += fromBytes, to += toBytes) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    if (toBytes == 4) to[3] = 0;
  }
}

// Tries the cheap routes first and falls back to the converter pixel by pixel. Nothing is clipped
// here: callers must pass rows and columns that lie inside both surfaces, as GetDIBits and
// SetDIBits do by taking the smaller width.
void ConvertRow(const TSurface& src, int sy, int sx, const TSurface& dst, int dy, int dx, int count,
                TPixelConverter& convert) {
  if (count <= 0) return;
  // A palette index can be copied unconverted when both tables agree entry by entry; deeper pixels
  // carry their colour themselves.
  const bool sameTable = src.BitCount > 8 || (src.ColorCount == dst.ColorCount && src.Colors && dst.Colors &&
                                              std::equal(src.Colors, src.Colors + src.ColorCount, dst.Colors));
  if (src.BitCount == dst.BitCount && src.Rgb565 == dst.Rgb565 && sameTable && src.BitCount >= 8) {
    const int bytes = src.BitCount / 8;
    std::memmove(dst.Row(dy) + dx * bytes, src.Row(sy) + sx * bytes, static_cast<size_t>(count * bytes));
    return;
  }
  // Sixteen-bit pixels of the two layouts are the same size but not the same colours.
  if (src.BitCount == dst.BitCount && src.Rgb565 == dst.Rgb565 && sameTable) {
    for (int i = 0; i < count; ++i) WritePixel(dst, dx + i, dy, ReadPixel(src, sx + i, sy));
    return;
  }
  if (convert.TrueColour()) {
    const int sb = src.BitCount / 8, db = dst.BitCount / 8;
    CopyTrueColourPixels(src.Row(sy) + sx * sb, sb, dst.Row(dy) + dx * db, db, count);
    return;
  }
  for (int i = 0; i < count; ++i) WritePixel(dst, dx + i, dy, convert(ReadPixel(src, sx + i, sy)));
}

namespace {

// Returns null when the allocation fails. A DIB of 8 bits or fewer gets no default table, so its
// caller has to supply the colours.
std::shared_ptr<TBitmapObject> NewBitmap(int width, int height, int bitCount, bool topDown, bool dib,
                                         bool shareable = false) {
  auto bitmap = std::make_shared<TBitmapObject>();
  if (!bitmap->Allocate(width, height, bitCount, topDown, shareable)) return nullptr;
  bitmap->IsDib = dib;
  if (bitCount <= 8 && !dib) bitmap->Colors = DefaultTable(bitCount);  // device bitmaps use fixed colours
  return bitmap;
}

}  // namespace

HBITMAP CreateWindowSurface(int width, int height) {
  if (!SaneSize(width, height)) return nullptr;
  auto bitmap = NewBitmap(width, height, 32, true, true, true);
  return bitmap ? AddObjectAs<HBITMAP>(std::move(bitmap)) : nullptr;
}

}  // namespace gdi

using namespace gdi;

bool BitmapSizeAccepted(int64_t width, int64_t height, int bitCount) {
  if (width <= 0 || width > Largest || height <= 0 || height > Largest || bitCount <= 0 || bitCount > 32) return false;
  return DibBytes(width, height, bitCount) <= kMaxBitmapBytes;
}

// Makes its own pixel memory, so a file-mapping `section` is refused. *bits is cleared first and
// therefore stays null when the call fails.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (section || !info || !ValidHeader(info->bmiHeader)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  auto bitmap = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight < 0, true);
  if (!bitmap) return nullptr;
  bitmap->Colors = TableOf(dc, info, usage);
  // A table shortened by biClrUsed is filled up with zeroed, black entries so that each pixel
  // value has one: 16 given colours at 8 bits become 256.
  if (h.biBitCount <= 8 && bitmap->Colors.size() < (1u << h.biBitCount)) bitmap->Colors.resize(1u << h.biBitCount);
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(bitmap->Masks, reinterpret_cast<const uint8_t*>(info) + h.biSize, sizeof(bitmap->Masks));
  }
  if (bits) *bits = bitmap->Bits();
  return AddObjectAs<HBITMAP>(std::move(bitmap));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (planes != 1 || !SupportedDepth(static_cast<int>(bitCount))) return nullptr;
  auto bitmap = NewBitmap(width, height, static_cast<int>(bitCount), true, false);
  if (!bitmap) return nullptr;
  if (bits) {
    // Source rows are rounded up to 2 bytes, not to the 4 of a DIB: 10 pixels at 1 bit take 2
    // bytes, and 5 pixels at 24 bits take 16.
    const size_t rowBytes = static_cast<size_t>((width * static_cast<int>(bitCount) + 15) / 16 * 2);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) std::memcpy(bitmap->Row(y), src + rowBytes * static_cast<size_t>(y), rowBytes);
  }
  return AddObjectAs<HBITMAP>(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  auto dc = FindDC(handle);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A window or screen DC's pixels are not needed here (the screen's would be composed).
  const TBitmapObject* current = dc->Memory ? dc->SurfaceBitmap() : nullptr;
  std::shared_ptr<TBitmapObject> bitmap;
  // The new DIB section gets its own copy of the table, so a later SetDIBColorTable on one bitmap
  // does not reach the other.
  if (dc->Memory && current && current->IsDib) {
    bitmap = NewBitmap(width, height, current->BitCount, true, true);
    if (bitmap) {
      bitmap->Colors = current->Colors;
      std::copy(std::begin(current->Masks), std::end(current->Masks), bitmap->Masks);
    }
  } else {
    const int depth = dc->Memory && current ? current->BitCount : dc->Caps.BitsPixel * dc->Caps.Planes;
    bitmap = NewBitmap(width, height, SupportedDepth(depth) ? depth : 32, true, false);
  }
  return bitmap ? AddObjectAs<HBITMAP>(std::move(bitmap)) : nullptr;
}

// The size comes from `header`, the pixel format from the DC, and the layout of `bits` from
// `info`. The handle is returned whatever number of lines SetDIBits copied.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) return nullptr;
  const HBITMAP bitmap =
      CreateCompatibleBitmap(dc, header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight);
  if (bitmap && (init & CBM_INIT) && bits && info) {
    SetDIBits(dc, bitmap, 0, static_cast<UINT>(std::abs(info->bmiHeader.biHeight)), bits, info, usage);
  }
  return bitmap;
}

namespace {

// DIB scan line `line` (counted in the DIB's own order: from the bottom when bottom-up) as a
// picture row of a surface that is `height` rows high.
int PictureRow(const BITMAPINFOHEADER& h, int line, int height) { return h.biHeight < 0 ? line : height - 1 - line; }

}  // namespace

// A biBitCount of 0 asks for a description and nothing else. Otherwise the header names the wanted
// size, depth and row order, and the table or masks are filled in before pixels are converted.
// Without `bits` the result is the bitmap's height, with them the number of lines copied.
int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto bitmap = Find<TBitmapObject>(handle);
  if (!bitmap || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {  // describe the bitmap, nothing more
    h.biWidth = bitmap->Width;
    h.biHeight = bitmap->Height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitmap->BitCount);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibStride(bitmap->Width, bitmap->BitCount) * bitmap->Height);
    h.biClrUsed = 0;
    return bitmap->Height;
  }
  if (!SupportedDepth(h.biBitCount) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
      !SaneSize(h.biWidth, h.biHeight))
    return 0;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  h.biPlanes = 1;
  h.biSizeImage = static_cast<DWORD>(DibStride(h.biWidth, h.biBitCount) * height);
  if (h.biBitCount <= 8) {
    const TSurface source = SurfaceOf(*bitmap);
    // With equal depths the bitmap's own colours are handed out, so indexes can pass through
    // unchanged. The full table is written, so the record needs room for 256 entries at 8 bits,
    // and biClrUsed is reset to agree.
    std::vector<RGBQUAD> table =
        source.BitCount == h.biBitCount && !bitmap->Colors.empty() ? bitmap->Colors : DefaultTable(h.biBitCount);
    table.resize(1u << h.biBitCount);
    h.biClrUsed = 0;
    std::memcpy(reinterpret_cast<uint8_t*>(info) + h.biSize, table.data(), table.size() * sizeof(RGBQUAD));
  } else if (h.biCompression == BI_BITFIELDS) {
    const DWORD masks[3] = {h.biBitCount == 16 ? 0x7C00u : 0xFF0000u, h.biBitCount == 16 ? 0x03E0u : 0xFF00u,
                            h.biBitCount == 16 ? 0x001Fu : 0xFFu};
    std::memcpy(reinterpret_cast<uint8_t*>(info) + h.biSize, masks, sizeof(masks));
  }
  if (!bits) return bitmap->Height;
  // The table was written above as RGBQUADs, so it is read back that way even when the caller
  // asked for palette indexes.
  const TDibView view = ViewDib(dc, info, bits, usage == DIB_PAL_COLORS ? DIB_RGB_COLORS : usage);
  if (!view.Valid) return 0;
  const TSurface source = SurfaceOf(*bitmap);
  const int width = std::min(h.biWidth, bitmap->Width);
  TPixelConverter convert(source, view.Surface);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    const int line = static_cast<int>(start + i);
    if (line >= height) break;
    const int row = PictureRow(h, line, height);
    const int sourceRow = PictureRow(h, line, bitmap->Height);
    if (sourceRow < 0 || sourceRow >= bitmap->Height) continue;
    ConvertRow(source, sourceRow, 0, view.Surface, row, 0, width, convert);
    ++copied;
  }
  return copied;
}

// ViewDib catches a null or invalid `info` before its header is used here. Bitmap pixels beyond
// the DIB's width or lines keep their values.
int SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto bitmap = Find<TBitmapObject>(handle);
  if (!bitmap || !bits) return 0;
  const TDibView view = ViewDib(dc, info, bits, usage);
  if (!view.Valid) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const TSurface target = SurfaceOf(*bitmap);
  const int width = std::min(view.Surface.Width, bitmap->Width);
  TPixelConverter convert(view.Surface, target);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    const int line = static_cast<int>(start + i);
    if (line >= view.Surface.Height) break;
    const int targetRow = PictureRow(h, line, bitmap->Height);
    if (targetRow < 0 || targetRow >= bitmap->Height) continue;
    ConvertRow(view.Surface, PictureRow(h, line, view.Surface.Height), 0, target, targetRow, 0, width, convert);
    ++copied;
  }
  return copied;
}

namespace {

TBitmapObject* SelectedDib(HDC handle) {
  auto dc = FindDC(handle);
  TBitmapObject* bitmap = dc && dc->Memory ? dc->SurfaceBitmap() : nullptr;
  return bitmap && bitmap->IsDib && bitmap->BitCount <= 8 ? bitmap : nullptr;
}

}  // namespace

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  TBitmapObject* bitmap = SelectedDib(dc);
  if (!bitmap || !colors || start >= bitmap->Colors.size()) return 0;
  // `start` is known to lie inside the table, so the subtraction cannot wrap. With 256 entries,
  // start 250 and count 10 copy 6.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(bitmap->Colors.size()) - start);
  std::copy_n(bitmap->Colors.begin() + start, n, colors);
  return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  TBitmapObject* bitmap = SelectedDib(dc);
  if (!bitmap || !colors || start >= bitmap->Colors.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(bitmap->Colors.size()) - start);
  // The table keeps its size and the pixels keep their indexes, so what is already drawn with
  // these entries takes on the new colours.
  std::copy_n(colors, n, bitmap->Colors.begin() + start);
  return n;
}
