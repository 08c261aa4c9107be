/*
 * Maps handles to live drawing objects for the whole process, and implements the GDI calls that
 * make, describe and delete pens, brushes and palettes, along with the pixel memory behind
 * bitmaps. The create calls check their arguments, fill an object and put it in the table; later
 * calls look the handle up and work on a shared reference, so the object outlives a deletion on
 * another thread. Stock objects and system brushes are made on first request, marked permanent and
 * cached in a second table, whose lock is taken before the object table's. Pixel memory comes from
 * a different source by size and shareability, and freeing has to repeat that choice.
 */
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Fonts.h"
#include "platform/runtime/Memory.h"

namespace gdi {
namespace {

// Lock guards Objects and Made. ContextsRemoved is atomic because it is read without the lock.
struct TObjectTable {
  std::mutex Lock;
  std::unordered_map<const void*, std::shared_ptr<TGdiObject>> Objects;
  uint64_t Made = 0;
  std::atomic<uint64_t> ContextsRemoved = 0;
};

TObjectTable& Table() {
  static TObjectTable table;
  return table;
}

// Shared ending of the Describe methods. The copy is cut to the smaller of the caller's size and
// the record: a palette's 2-byte count asked for with size 4 writes 2 bytes and returns 2, with
// size 1 it writes 1 byte. A null `out` returns the full size whatever `size` says.
template <class T>
int CopyRecord(const T& record, int size, void* out) {
  if (!out) return static_cast<int>(sizeof(T));
  const int n = std::min(size, static_cast<int>(sizeof(T)));
  if (n <= 0) return 0;
  std::memcpy(out, &record, static_cast<size_t>(n));
  return n;
}

// The twenty colours every palette device reserves; the default palette holds them.
constexpr std::array<COLORREF, 20> StaticColors = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

std::shared_ptr<TGdiObject> MakeStockBrush(UINT style, COLORREF color) {
  auto brush = std::make_shared<TBrush>();
  brush->Style = style;
  brush->Color = color;
  return brush;
}

std::shared_ptr<TGdiObject> MakeStockPen(int style, COLORREF color) {
  auto pen = std::make_shared<TPen>();
  pen->Style = static_cast<DWORD>(style);
  pen->Color = color;
  return pen;
}

std::shared_ptr<TGdiObject> MakeDefaultPalette() {
  auto palette = std::make_shared<TPalette>();
  for (COLORREF c : StaticColors) palette->Entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
  return palette;
}

// Makes the stock objects that are not fonts. An index with no object gives null, which
// AddPermanent passes on, so the slot in the stock table stays empty.
std::shared_ptr<TGdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH:
      return MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH:
      return MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH:
      return MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH:
      return MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH:
      return MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH:
      return MakeStockBrush(BS_NULL, 0);
    case WHITE_PEN:
      return MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN:
      return MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN:
      return MakeStockPen(PS_NULL, 0);
    case DEFAULT_PALETTE:
      return MakeDefaultPalette();
    case DC_BRUSH:
      return MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case DC_PEN:
      return MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    default:
      return nullptr;
  }
}

// The font indices are not one run: the default palette sits between DEVICE_DEFAULT_FONT and
// SYSTEM_FIXED_FONT, so the last two are tested on their own.
bool IsFontStock(int index) {
  return (index >= OEM_FIXED_FONT && index <= DEVICE_DEFAULT_FONT) || index == SYSTEM_FIXED_FONT ||
         index == DEFAULT_GUI_FONT;
}

TStockFontFactory& FontFactory() {
  static TStockFontFactory factory = nullptr;
  return factory;
}

// Sizes the handle array by the highest stock index, DC_PEN; a stock object numbered above it
// needs this raised.
constexpr int StockCount = DC_PEN + 1;

// A null slot means not made yet. Once filled, a slot is not cleared here, so a stock handle stays
// the same for the life of the process.
struct TStockTable {
  std::recursive_mutex Lock;  // a font factory may ask for another stock object
  std::array<HGDIOBJ, StockCount> Handles{};
  std::array<HBRUSH, SystemColorCount> SystemBrushes{};
};

TStockTable& Stock() {
  static TStockTable stock;
  return stock;
}

// The flag is set before the object enters the table, so no thread can find the handle and delete
// the object while it still looks ordinary.
HGDIOBJ AddPermanent(std::shared_ptr<TGdiObject> object) {
  if (!object) return nullptr;
  object->Permanent = true;
  return AddObject(std::move(object));
}

}  // namespace

HGDIOBJ AddObject(std::shared_ptr<TGdiObject> object) {
  if (!object) return nullptr;
  auto& table = Table();
  std::lock_guard lock(table.Lock);
  // Read before the move below, which leaves `object` empty.
  HGDIOBJ handle = object.get();
  table.Objects.emplace(handle, std::move(object));
  ++table.Made;
  return handle;
}

// The reference is copied under the lock, so the caller's object stays alive even if its handle is
// removed right after.
std::shared_ptr<TGdiObject> FindObject(HGDIOBJ handle) {
  if (!handle) return nullptr;
  auto& table = Table();
  std::lock_guard lock(table.Lock);
  auto it = table.Objects.find(handle);
  return it == table.Objects.end() ? nullptr : it->second;
}

bool RemoveObject(HGDIOBJ handle) {
  auto& table = Table();
  // Declared before the guard and therefore destroyed after it. The mutex is not recursive, so a
  // destructor that reaches the table again would deadlock if it ran while the lock was held.
  std::shared_ptr<TGdiObject> released;  // destroyed outside the lock
  std::lock_guard lock(table.Lock);
  auto it = table.Objects.find(handle);
  if (it == table.Objects.end()) return false;
  // Only device contexts are counted. DeleteObject refuses them, so these removals come from
  // direct callers of this function.
  if (it->second->Type() == OBJ_DC || it->second->Type() == OBJ_MEMDC)
    table.ContextsRemoved.fetch_add(1, std::memory_order_release);
  released = std::move(it->second);
  table.Objects.erase(it);
  return true;
}

// Stock objects join the table when first asked for, so the count can rise between two readings
// without a leak.
size_t LiveObjectCount() {
  auto& table = Table();
  std::lock_guard lock(table.Lock);
  return table.Objects.size();
}

uint64_t ContextsRemoved() { return Table().ContextsRemoved.load(std::memory_order_acquire); }

uint64_t ObjectsMade() {
  auto& table = Table();
  std::lock_guard lock(table.Lock);
  return table.Made;
}

// Affects only font slots that are still empty; a stock font already made stays as it is.
void SetStockFontFactory(TStockFontFactory factory) { FontFactory() = factory; }

// The colour counts only on the first call for an index; later calls return the cached brush
// whatever colour they pass. The index must be below SystemColorCount.
HBRUSH SystemBrush(int index, COLORREF color) {
  auto& stock = Stock();
  std::lock_guard lock(stock.Lock);
  HBRUSH& slot = stock.SystemBrushes[static_cast<size_t>(index)];
  if (!slot) slot = static_cast<HBRUSH>(AddPermanent(MakeStockBrush(BS_SOLID, color)));
  return slot;
}

int TPen::Describe(int size, void* out) const {
  if (Extended) {
    EXTLOGPEN record;
    record.elpPenStyle = Style;
    record.elpWidth = static_cast<DWORD>(Width);
    record.elpColor = Color;
    return CopyRecord(record, size, out);
  }
  LOGPEN record;
  record.lopnStyle = Style;
  // The width goes into x alone, the field CreatePenIndirect reads back, so a described pen can be
  // made again from its record.
  record.lopnWidth = POINT{Width, 0};
  record.lopnColor = Color;
  return CopyRecord(record, size, out);
}

int TBrush::Describe(int size, void* out) const {
  LOGBRUSH record;
  record.lbStyle = Style;
  record.lbColor = Color;
  record.lbHatch = static_cast<uintptr_t>(Hatch);
  return CopyRecord(record, size, out);
}

int TPalette::Describe(int size, void* out) const { return CopyRecord(static_cast<WORD>(Entries.size()), size, out); }

UINT TPalette::Nearest(COLORREF color) const {
  return NearestEntry(Entries.data(), Entries.size(), color,
                      [](const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); });
}

namespace {

// Window surfaces and pictures of a megabyte or more take memory of their own in large pages,
// so that drawing them the first time does not fault page by page.
constexpr size_t kLargeBitsBytes = size_t(1) << 20;

// Picture memory given back, kept for the next pictures: a fresh block faults page by page as it
// is first drawn into, here some 25 microseconds a page and milliseconds for a window or a skin's
// picture, where a kept one costs a clear. Window surfaces (memory the display maps) and plain
// pictures from 128 KB, where the heap would take fresh pages for them, are kept apart; a block
// serves a picture down to half its size.
class TBlockStore {
 public:
  // Best fit: of the kept blocks of the right kind, the smallest that holds the picture without
  // being over twice its size. For 128 KB a 256 KB block will do, a 300 KB one will not. On null,
  // `id` is left untouched.
  uint8_t* Take(size_t bytes, bool shared, int& id) {
    std::lock_guard lock(FMutex);
    auto best = FKept.end();
    for (auto it = FKept.begin(); it != FKept.end(); ++it)
      if (it->Shared == shared && it->Bytes >= bytes && it->Bytes / 2 <= bytes &&
          (best == FKept.end() || it->Bytes < best->Bytes))
        best = it;
    if (best == FKept.end()) return nullptr;
    // Copied out because erasing invalidates the iterator.
    const TBlock block = *best;
    FKept.erase(best);
    FKeptBytes -= block.Bytes;
    // Clears only what the picture will use; the rest of a larger block keeps old data that no row
    // reaches.
    std::memset(block.Bits, 0, bytes);
    id = block.Id;
    FSizes[block.Bits] = block.Bytes;
    return block.Bits;
  }
  // A block made for `bytes`, handed out.
  void Made(uint8_t* bits, size_t bytes) {
    std::lock_guard lock(FMutex);
    FSizes[bits] = bytes;
  }
  // Keeps a block handed out while there is room; false when the caller gives it back.
  bool Keep(uint8_t* bits, bool shared, int id) {
    std::lock_guard lock(FMutex);
    const auto made = FSizes.find(bits);
    if (made == FSizes.end()) return false;
    const size_t bytes = made->second;
    // Forgotten even when the block is then refused: the caller frees it, and the same address may
    // come back later with another size.
    FSizes.erase(made);
    if (FKeptBytes + bytes > kKeptBytes) return false;
    FKept.push_back({bits, bytes, shared, id});
    FKeptBytes += bytes;
    return true;
  }

 private:
  // One limit for shared and plain blocks together.
  static constexpr size_t kKeptBytes = size_t(24) << 20;
  struct TBlock {
    uint8_t* Bits;
    size_t Bytes;
    bool Shared;
    int Id;
  };
  std::mutex FMutex;
  std::vector<TBlock> FKept;
  // Sum of Bytes over FKept; Take and Keep change both under the same lock.
  size_t FKeptBytes = 0;
  // True size of each block handed out. The bitmap knows only the size it asked for: a 300 KB
  // block serving a 150 KB picture has to return as 300 KB, or it would shrink with each reuse.
  std::unordered_map<uint8_t*, size_t> FSizes;
};

// Never destroyed: pictures of static objects give their memory back after every destructor ran.
TBlockStore& KeptBlocks() {
  static auto* store = new TBlockStore;
  return *store;
}

// Below this the heap keeps what it frees; from it up to large blocks, the store above does.
constexpr size_t kKeptBitsBytes = size_t(128) << 10;

// Picks the source of pixel memory. Shareable requests try a kept shared block, then a new one, at
// any size, and fall through to private memory if neither can be had. Private memory goes by size:
// 100 KB comes from the heap, 200 KB from the kept blocks or else the heap, 2 MB from the
// large-block allocator.
uint8_t* AllocateBits(size_t bytes, bool shareable, int& shareId) {
  shareId = -1;
  if (shareable) {
    if (uint8_t* kept = KeptBlocks().Take(bytes, true, shareId)) return kept;
    if (void* shared = AllocateShareableBlock(bytes, shareId)) {
      KeptBlocks().Made(static_cast<uint8_t*>(shared), bytes);
      return static_cast<uint8_t*>(shared);
    }
  }
  if (bytes >= kLargeBitsBytes) return static_cast<uint8_t*>(AllocateLargeBlock(bytes));
  if (bytes < kKeptBitsBytes) return static_cast<uint8_t*>(std::calloc(bytes, 1));
  int none = -1;
  if (uint8_t* kept = KeptBlocks().Take(bytes, false, none)) return kept;
  auto* bits = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (bits) KeptBlocks().Made(bits, bytes);
  return bits;
}

// Mirror of AllocateBits: the share id is tested first because shared blocks come in all sizes,
// then the same two thresholds apply. `bytes` must be the size originally asked for, or memory
// would go back to the wrong allocator.
void FreeBits(uint8_t* bits, size_t bytes, int shareId) {
  if (!bits) return;
  if (shareId >= 0) {
    if (!KeptBlocks().Keep(bits, true, shareId)) FreeShareableBlock(bits);
  } else if (bytes >= kLargeBitsBytes) {
    FreeLargeBlock(bits, bytes);
  } else if (bytes < kKeptBitsBytes || !KeptBlocks().Keep(bits, false, -1)) {
    std::free(bits);
  }
}

}  // namespace

TBitmapObject::~TBitmapObject() { FreeBits(FBits, FBytes, FShareId); }

// Replaces the pixels and the geometry together; the colour table and masks are left to the
// caller. A refusal changes nothing, since the old pixels are freed only once the new ones exist.
bool TBitmapObject::Allocate(int width, int height, int bitCount, bool topDown, bool shareable) {
  if (width <= 0 || height <= 0) return false;
  const int64_t size = DibBytes(width, height, bitCount);
  if (size > kMaxBitmapBytes) return false;
  const auto bytes = static_cast<size_t>(size);
  int shareId = -1;
  auto* bits = AllocateBits(bytes, shareable, shareId);
  if (!bits) return false;
  FreeBits(FBits, FBytes, FShareId);
  FBits = bits;
  FBytes = bytes;
  FShareId = shareId;
  Width = width;
  Height = height;
  BitCount = bitCount;
  TopDown = topDown;
  FStride = static_cast<int>(size / height);  // whole rows: the size is a multiple of the height
  FPitch = topDown ? FStride : -FStride;
  // Bottom-up memory starts with the last picture row, so row 0 is at the end and the pitch is
  // negative. For 10 x 3 at 24 bits the stride is 32 and the size 96: row 0 is at byte 64, row 2
  // at byte 0.
  FTopRow = topDown ? FBits : FBits + static_cast<ptrdiff_t>(FStride) * (height - 1);
  return true;
}

int TBitmapObject::Describe(int size, void* out) const {
  BITMAP bm;
  bm.bmWidth = Width;
  bm.bmHeight = Height;
  bm.bmWidthBytes = FStride;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(BitCount);
  bm.bmBits = IsDib ? FBits : nullptr;
  // A DIB section answers with the plain BITMAP when the buffer is too small for a DIBSECTION, so
  // callers passing a BITMAP get a complete one. A size query with null `out` reports the larger
  // record.
  if (!IsDib || (out && size < static_cast<int>(sizeof(DIBSECTION)))) return CopyRecord(bm, size, out);
  DIBSECTION ds;
  ds.dsBm = bm;
  ds.dsBmih.biWidth = Width;
  // A negative height marks top-down rows in a DIB header.
  ds.dsBmih.biHeight = TopDown ? -Height : Height;
  ds.dsBmih.biBitCount = static_cast<WORD>(BitCount);
  ds.dsBmih.biCompression = Masks[0] ? BI_BITFIELDS : BI_RGB;
  ds.dsBmih.biSizeImage = static_cast<DWORD>(ImageSize());
  ds.dsBmih.biClrUsed = static_cast<DWORD>(Colors.size());
  std::copy(std::begin(Masks), std::end(Masks), ds.dsBitfields);
  return CopyRecord(ds, size, out);
}

}  // namespace gdi

using namespace gdi;

// Finds or makes the object under the stock lock, so two threads asking at once get the same
// handle. A slot left null is tried again on the next call.
HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= StockCount) return nullptr;
  auto& stock = Stock();
  std::lock_guard lock(stock.Lock);
  HGDIOBJ& slot = stock.Handles[static_cast<size_t>(index)];
  if (!slot) {
    if (IsFontStock(index)) {
      // Runs before the factory is looked at, so one installed by this call is used at once. The
      // factory may come back here for another index; `slot` stays valid because the array never
      // moves.
      InstallStockFonts();
      if (FontFactory()) slot = AddPermanent(FontFactory()(index));
    } else {
      slot = AddPermanent(MakeStock(index));
    }
  }
  return slot;
}

// `found` keeps the object alive until this returns, so its destructor cannot run inside
// RemoveObject. When two threads delete the same handle, only one gets TRUE.
BOOL DeleteObject(HGDIOBJ object) {
  auto found = FindObject(object);
  if (!found || found->Type() == OBJ_DC || found->Type() == OBJ_MEMDC) return FALSE;
  if (found->Permanent) return TRUE;
  return RemoveObject(object);
}

int GetObject(HGDIOBJ object, int size, void* out) {
  auto found = FindObject(object);
  if (!found || (out && size <= 0)) return 0;
  return found->Describe(size, out);
}

DWORD GetObjectType(HGDIOBJ object) {
  auto found = FindObject(object);
  return found ? found->Type() : 0;
}

namespace {

bool ValidPenKind(int kind) { return kind >= PS_SOLID && kind <= PS_ALTERNATE; }

HPEN MakePen(DWORD style, int width, COLORREF color, bool extended, std::vector<DWORD> userStyle = {}) {
  auto pen = std::make_shared<TPen>();
  pen->Style = style;
  pen->Width = width;
  pen->Color = color;
  pen->Extended = extended;
  pen->UserStyle = std::move(userStyle);
  return AddObjectAs<HPEN>(std::move(pen));
}

}  // namespace

// Keeps only the kind bits of the style. User-defined and alternate dashes are refused here and
// need ExtCreatePen. A width of 0 or less becomes 1; PS_DASH with width 3 gives a solid pen 3
// wide.
HPEN CreatePen(int style, int width, COLORREF color) {
  int kind = style & PS_STYLE_MASK;
  if (!ValidPenKind(kind) || kind == PS_USERSTYLE || kind == PS_ALTERNATE) return nullptr;
  if (width < 1) width = 1;
  // Broken styles exist only for one-pixel pens; wider ones draw solid.
  if (width > 1 && kind >= PS_DASH && kind <= PS_DASHDOTDOT) kind = PS_SOLID;
  return MakePen(static_cast<DWORD>(kind), width, color, false);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// Cosmetic pens must have width 1; a geometric width of 0 is raised to 1. A user style needs 1 to
// 16 dash lengths, which are copied, so the caller's array may go afterwards.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush || !ValidPenKind(static_cast<int>(style & PS_STYLE_MASK))) return nullptr;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && width != 1) return nullptr;
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) return nullptr;
  std::vector<DWORD> userStyle;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
    if (!styles || styleCount == 0 || styleCount > 16) return nullptr;
    userStyle.assign(styles, styles + styleCount);
  }
  // A null brush makes an invisible pen: only the kind is replaced, while the type, cap and join
  // bits stay. The dash list was checked before this, so a bad one fails even here.
  if (brush->lbStyle == BS_NULL) style = (style & ~static_cast<DWORD>(PS_STYLE_MASK)) | PS_NULL;
  return MakePen(style, std::max<int>(1, static_cast<int>(width)), brush->lbColor, true, std::move(userStyle));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH lb{BS_HATCHED, color, static_cast<uintptr_t>(hatch)};
  return CreateBrushIndirect(&lb);
}

namespace {

std::shared_ptr<TBitmapObject> CopyBitmap(const TBitmapObject& source) {
  auto copy = std::make_shared<TBitmapObject>();
  if (!copy->Allocate(source.Width, source.Height, source.BitCount, true)) return nullptr;
  // Copied row by row through Row() because the copy is top-down while the source may be
  // bottom-up; one block copy would turn such a picture upside down. Equal width and depth give
  // equal strides.
  for (int y = 0; y < source.Height; ++y)
    std::memcpy(copy->Row(y), source.Row(y), static_cast<size_t>(source.Stride()));
  copy->Colors = source.Colors;
  copy->IsDib = source.IsDib;
  std::copy(std::begin(source.Masks), std::end(source.Masks), copy->Masks);
  return copy;
}

}  // namespace

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  LOGBRUSH lb{BS_PATTERN, 0, reinterpret_cast<uintptr_t>(bitmap)};
  return CreateBrushIndirect(&lb);
}

// What lbHatch means depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN, unused for solid and null brushes. Any other style is refused.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  auto brush = std::make_shared<TBrush>();
  brush->Style = lb->lbStyle;
  brush->Color = lb->lbColor;
  switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      // The value is unsigned, so a negative hatch passed to CreateHatchBrush arrives as a huge
      // number and fails this one test.
      if (lb->lbHatch > HS_DIAGCROSS) return nullptr;
      brush->Hatch = static_cast<int>(lb->lbHatch);
      break;
    case BS_PATTERN: {
      auto source = Find<TBitmapObject>(reinterpret_cast<HGDIOBJ>(lb->lbHatch));
      if (!source) return nullptr;
      brush->Pattern = CopyBitmap(*source);
      if (!brush->Pattern) return nullptr;
      // The bitmap handle is not kept, as it may die before the brush; GetObject therefore reports
      // 0 in lbHatch for a pattern brush.
      brush->Hatch = 0;
      break;
    }
    default:
      return nullptr;
  }
  return AddObjectAs<HBRUSH>(std::move(brush));
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto object = std::make_shared<TPalette>();
  object->Entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return AddObjectAs<HPALETTE>(std::move(object));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto object = Find<TPalette>(palette);
  if (!object) return 0;
  const UINT size = static_cast<UINT>(object->Entries.size());
  if (!entries) return size;
  if (start >= size) return 0;
  // Cannot wrap, since start is below size here. With 20 entries, start 18 and count 5 this gives
  // 2.
  const UINT n = std::min(count, size - start);
  std::copy_n(object->Entries.begin() + start, n, entries);
  return n;
}

// Overwrites existing entries in place and never grows the palette. Whoever holds the same object
// sees the new colours.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto object = Find<TPalette>(palette);
  if (!object || !entries) return 0;
  const UINT size = static_cast<UINT>(object->Entries.size());
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  std::copy_n(entries, n, object->Entries.begin() + start);
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto object = Find<TPalette>(palette);
  // The nearest-entry search returns index 0 for an empty list, which would pass for a match, so
  // this case is answered first.
  if (!object || object->Entries.empty()) return static_cast<UINT>(CLR_INVALID);
  return object->Nearest(color);
}

BOOL GdiFlush() { return TRUE; }

// Asks for blocks only where Allocate would use the large-block allocator. At 32 bits, 1920 x 1080
// takes 8,294,400 bytes and is reserved; 500 x 500 takes 1,000,000, just under the 1,048,576
// limit, and becomes a request for zero blocks of zero bytes. Negative dimensions count as 0.
void ReserveBitmapMemory(int width, int height, int bitCount, int count) {
  const int64_t bytes = DibBytes(std::max(width, 0), std::max(height, 0), bitCount);
  if (count <= 0 || bytes < static_cast<int64_t>(gdi::kLargeBitsBytes) || bytes > gdi::kMaxBitmapBytes) count = 0;
  ReserveLargeBlocks(count ? static_cast<size_t>(bytes) : 0, static_cast<size_t>(count));
}
