/*
 * Reads, writes, draws and edits PNG pictures held as a list of chunk objects, with the pixels in
 * a GDI DIB section that the IHDR chunk owns. LoadFromStream adds one object per chunk and lets it
 * read itself: IHDR allocates the storage, gAMA fills the gamma tables, PLTE applies them and IDAT
 * decodes the rows, so the order in the stream matters. SaveToStream sends the same list through
 * WriteChunk. DIB rows run bottom up in B, G, R order, while alpha lies in a separate top-down
 * plane; RowPointer, AlphaPlaneRow and LowByteRow do that arithmetic. The header has to be item 0,
 * because Header looks nowhere else.
 */
#include "skin/skpngimage.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>

#include "platform/classlib/Filer.h"
#include "platform/classlib/PngFilters.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/Compression.h"

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Pictures whose pixels would need more memory than this are refused at their header.
constexpr uint64_t MaxStorageBytes = uint64_t(1) << 28;

uint32_t GetBE32(const uint8_t* p) {
  // The casts come before the shifts: a byte promotes to signed int, and shifting a high first
  // byte by 24 would overflow it.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBE32(uint8_t* p, uint32_t v) {
  // The shifts run 24, 16, 8, 0, so the highest byte goes first.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void WriteBE32(TStream& stream, uint32_t v) {
  uint8_t b[4];
  PutBE32(b, v);
  stream.WriteBuffer(b, 4);
}

// Continues a running CRC that starts from 0, so type and data can be fed by separate calls, and
// IDAT data piece by piece.
uint32_t Crc(uint32_t crc, const void* data, size_t count) {
  return static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(count)));
}

// Reads up to count bytes; a short read is no error here.
uint32_t ReadBE32(TStream& stream, bool& ok) {
  // Zeroed so that a short read still gives a defined number; callers go by ok.
  uint8_t b[4] = {};
  ok = stream.Read(b, 4) == 4;
  return GetBE32(b);
}

int64_t Remaining(TStream& stream) { return stream.Size() - stream.Position(); }

// Writes one whole chunk: length, type, data, CRC.
void WriteWholeChunk(TStream& stream, const char* type, const uint8_t* data, uint32_t size) {
  WriteBE32(stream, size);
  stream.WriteBuffer(type, 4);
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  WriteBE32(stream, Crc(Crc(0, type, 4), data, size));
}

// ---- the chunk class registry ----

struct TChunkClass {
  std::string Code;
  std::function<std::unique_ptr<TskPngLayer>(TskPngImage*)> Make;
};

// The list is created at the first call, whatever the order in which static objects start up.
std::vector<TChunkClass>& ChunkClasses() {
  static std::vector<TChunkClass> classes;
  return classes;
}

template <typename T>
void RegisterChunkClass() {
  // Name + 11 skips the prefix "TskPngLayer", so TskPngLayerIHDR registers as "IHDR". A chunk
  // class has to follow this naming to be found by its type.
  ChunkClasses().push_back({T::ClassInfoData.Name + 11, [](TskPngImage* owner) { return std::make_unique<T>(owner); }});
}

template <typename T>
std::unique_ptr<T> NewChunk(TskPngImage* owner) {
  auto chunk = std::make_unique<T>(owner);
  chunk->SetType(T::ClassInfoData.Name + 11);
  return chunk;
}

// Colour types are 0 grey, 2 RGB, 3 indexed, 4 grey with alpha and 6 RGB with alpha. The size
// helpers below have a default for unknown types and do not check, so IHDR tests the pair here
// before using them for storage.
bool ValidColorDepth(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// Bits per pixel of the DIB that holds such a picture. A 2-bit sample is kept in 4 bits, and
// 16-bit grey keeps its high byte here and its low byte in FLowBytes. RGB takes 24 bits with or
// without alpha, which has its own plane.
int32_t DibBitsFor(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0:
      return depth == 2 ? 4 : depth == 16 ? 8 : depth;
    case 3:
      return depth == 2 ? 4 : depth;
    case 4:
      return 8;
    default:
      return 24;
  }
}

// Rounds a row up to whole 32-bit words, as DIB rows require: 5 pixels of 24 bits are 120 bits,
// (120 + 31) / 32 = 4 words, 16 bytes. The product is 64-bit so that a wide row cannot overflow
// it.
int32_t StrideFor(int32_t bits, uint32_t width) { return static_cast<int32_t>((uint64_t(bits) * width + 31) / 32 * 4); }

// A sample of `bits` bits at pixel x of a packed row (most significant bits first).
uint32_t PackedSample(const uint8_t* row, uint32_t x, int32_t bits) {
  // From 8 bits on this answers the sample's first byte, which for 16 bits is the high one.
  if (bits >= 8) return row[x * (bits / 8)];
  uint32_t bit = x * bits;
  // Pixel 1 of a 4-bit row has bit = 4, so the shift is 8 - 4 - 4 = 0 and the low half of the byte
  // is answered.
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void SetPackedSample(uint8_t* row, uint32_t x, int32_t bits, uint32_t value) {
  if (bits >= 8) {
    row[x * (bits / 8)] = static_cast<uint8_t>(value);
    return;
  }
  // Only the pixel's own bits change, and a value too large is cut to them. Pixel 0 at 4 bits has
  // shift 4 and mask 0xF0, which leaves its neighbour in the low half alone.
  uint32_t bit = x * bits, shift = 8 - bits - bit % 8, mask = ((1u << bits) - 1) << shift;
  row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

HPALETTE MakePalette(const PALETTEENTRY* entries, uint32_t count) {
  // The entries follow the LOGPALETTE header in memory, so one buffer has to hold both. The
  // palette made from it belongs to the caller, who usually passes it on to InstallPalette.
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::max<uint32_t>(count, 1));
  auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(count);
  std::copy_n(entries, count, log->palPalEntry);
  return CreatePalette(log);
}

// A grey ramp of n entries through the gamma table.
HPALETTE GreyRamp(uint32_t n, const uint8_t* gamma) {
  // Needs n of at least 2, as it divides by n - 1. With n = 16, entry 5 has level 5 * 255 / 15 =
  // 85 before gamma.
  std::vector<PALETTEENTRY> entries(n);
  for (uint32_t k = 0; k < n; ++k) {
    // Halves away from zero: k * 255 / (n - 1) is never negative.
    auto level = gamma[static_cast<int>(std::floor(k * 255.0 / (n - 1) + 0.5))];
    entries[k] = {level, level, level, 0};
  }
  return MakePalette(entries.data(), n);
}

// Adam7 passes: first row, first column, row step, column step.
struct TPass {
  uint32_t Row, Col, RowStep, ColStep;
};
constexpr TPass Adam7[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                            {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
// Lets a picture without interlacing run through the same pass loops: one pass from pixel 0 in
// steps of 1.
constexpr TPass WholePicture = {0, 0, 1, 1};

uint32_t PassPixels(uint32_t width, const TPass& pass) {
  // Rounds the remaining columns up to whole steps: width 5 in the pass {0, 4, 8, 8} gives (5 + 8
  // - 4 - 1) / 8 = 1. A picture no wider than Col has no pixel in the pass, and the test also
  // keeps the unsigned subtraction from wrapping.
  return width > pass.Col ? (width + pass.ColStep - pass.Col - 1) / pass.ColStep : 0;
}

// Bytes of one packed row without its filter byte, rounded up: 5 pixels of 1 bit give (5 + 7) / 8
// = 1.
uint32_t RowBytesFor(uint8_t colorType, uint8_t depth, uint32_t pixels) {
  uint32_t samples = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
  return static_cast<uint32_t>((uint64_t(pixels) * samples * depth + 7) / 8);
}

// The distance at which the row filters look back. Samples below 8 bits count as one byte; RGB
// with alpha at 16 bits gives 16 / 2 = 8.
uint32_t BytesPerPixelFor(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0:
      return depth == 16 ? 2 : 1;
    case 2:
      return depth * 3 / 8;
    case 4:
      return depth / 4;
    case 6:
      return depth / 2;
    default:
      return 1;
  }
}

}  // namespace

// =============================================================================================
// The base chunk

std::string TskPngLayer::ChunkType() const { return ClassName().substr(11); }

// Copies exactly four bytes and needs no terminator, so type may point straight into a chunk head
// just read.
void TskPngLayer::SetType(const char* type) { std::memcpy(FType, type, 4); }

// The old contents are lost and the new bytes are zero, which the writers below use for separators
// and high bytes. The spare byte keeps data() from being null for an empty chunk; zlib's crc32
// would restart its sum at a null pointer.
void TskPngLayer::ResizeData(uint32_t size) {
  FData.assign(size_t(size) + 1, 0);
  FDataSize = size;
}

void TskPngLayer::CopyChunk(const TskPngLayer& source) {
  SetType(source.FType);
  FData = source.FData;
  FDataSize = source.FDataSize;
}

bool TskPngLayer::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  // A length beyond what the stream still holds cannot be right; nothing is allocated for it.
  if (int64_t(size) > Remaining(stream)) return false;
  ResizeData(size);
  if (size > 0) stream.Read(FData.data(), static_cast<int32_t>(size));
  bool complete = false;
  uint32_t stored = ReadBE32(stream, complete);
  // The CRC covers type and data but not the length. A mismatch leaves the bytes in FData, and the
  // caller goes by the result.
  return complete && Crc(Crc(0, type, 4), FData.data(), size) == stored;
}

// Chunk classes with fields of their own first rebuild FData from them and then end here.
bool TskPngLayer::WriteChunk(TStream& stream) {
  WriteWholeChunk(stream, FType, FData.data(), FDataSize);
  return true;
}

// =============================================================================================
// IHDR and the storage

TskPngLayerIHDR::~TskPngLayerIHDR() { FreeStorage(); }

void TskPngLayerIHDR::FreeStorage() {
  // The canvas draws through this context without owning it, so it has to let go before the
  // context is deleted.
  if (FOwner && FImageDC && FOwner->FCanvas.HandleAllocated()) FOwner->FCanvas.SetHandle(nullptr);
  if (FImageDC) {
    // The section cannot be deleted while it is selected, so the context gets its first bitmap
    // back beforehand.
    SelectObject(FImageDC, FOldBitmap);
    DeleteDC(FImageDC);
  }
  if (FImageHandle) DeleteObject(FImageHandle);
  if (FImagePalette) DeleteObject(FImagePalette);
  FImageDC = nullptr;
  FImageHandle = nullptr;
  FImagePalette = nullptr;
  FOldBitmap = nullptr;
  // The pixels were part of the DIB section and are gone with it.
  FImageData = nullptr;
  FAlpha.clear();
  FLowBytes.clear();
}

// Allocates from Width, Height, BitDepth and ColorType, which must be set before. This chunk must
// already be item 0 of the owner's list: InstallPalette finds it through Header and otherwise does
// nothing.
void TskPngLayerIHDR::PrepareStorage() {
  FreeStorage();
  FBitmapInfo = TskPngBitmapInfo{};
  BITMAPINFOHEADER& h = FBitmapInfo.bmiHeader;
  h.biSize = 40;
  h.biWidth = static_cast<LONG>(Width);
  // A positive height makes the DIB bottom up, which is why RowPointer counts rows from the end.
  h.biHeight = static_cast<LONG>(Height);
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(DibBitsFor(ColorType, BitDepth));
  h.biCompression = BI_RGB;
  FHasPalette = ColorType == 0 || ColorType == 3 || ColorType == 4;
  FBytesPerRow = StrideFor(h.biBitCount, Width);
  if (ColorType == 4 || ColorType == 6) FAlpha.assign(size_t(Width) * Height, 0);
  // The low bytes have the same layout and stride as the DIB, so one column index serves both.
  if (BitDepth == 16) FLowBytes.assign(size_t(FBytesPerRow) * Height, 0);
  FImageDC = CreateCompatibleDC(nullptr);
  // Comes before CreateDIBSection, which takes the section's colours from FBitmapInfo;
  // InstallPalette puts them there.
  if (FHasPalette) {
    uint32_t entries = 1u << h.biBitCount;
    // An indexed picture starts black; its PLTE chunk gives the colours.
    HPALETTE palette = ColorType == 3 ? MakePalette(std::vector<PALETTEENTRY>(entries).data(), entries)
                                      : GreyRamp(BitDepth == 16 ? 256 : 1u << BitDepth, FOwner->GammaMap);
    FOwner->InstallPalette(palette, true);
  }
  void* bits = nullptr;
  FImageHandle = CreateDIBSection(FImageDC, FBitmapInfo.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  FImageData = static_cast<uint8_t*>(bits);
  FOldBitmap = SelectObject(FImageDC, FImageHandle);
  if (FImageData) std::memset(FImageData, 0, size_t(FBytesPerRow) * Height);
  // Drawing on the picture's canvas changes these pixels directly.
  FOwner->FCanvas.SetHandle(FImageDC);
}

bool TskPngLayerIHDR::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  if (!TskPngLayer::ReadChunk(stream, type, size) || size < 13) return false;
  Width = GetBE32(FData.data());
  Height = GetBE32(FData.data() + 4);
  BitDepth = FData[8];
  ColorType = FData[9];
  CompressionMethod = FData[10];
  FilterMethod = FData[11];
  InterlaceMethod = FData[12];
  if (Width > 65535 || Height > 65535 || CompressionMethod != 0 || InterlaceMethod > 1) return false;
  // No representation exists for other combinations, nor for an empty or oversized picture.
  if (!ValidColorDepth(ColorType, BitDepth) || Width == 0 || Height == 0) return false;
  // Counts the DIB, its low-byte twin at 16 bits and one alpha byte per pixel whatever the colour
  // type. The sum is made in 64 bits before anything is allocated: 65535 x 65535 pixels at 24 bits
  // would already be about 12.9 billion bytes.
  uint64_t dibBytes = uint64_t(StrideFor(DibBitsFor(ColorType, BitDepth), Width)) * Height;
  if (dibBytes * (BitDepth == 16 ? 2 : 1) + uint64_t(Width) * Height > MaxStorageBytes) return false;
  FOwner->InterlaceMode = InterlaceMethod;
  PrepareStorage();
  return HasStorage();
}

bool TskPngLayerIHDR::WriteChunk(TStream& stream) {
  // A 2-bit picture is held in 4-bit samples and is written as such. The header comes first in the
  // list, so the IDAT chunk after it already encodes with the new depth. The change stays in the
  // picture in memory.
  if (BitDepth == 2) BitDepth = 4;
  ResizeData(13);
  PutBE32(FData.data(), Width);
  PutBE32(FData.data() + 4, Height);
  FData[8] = BitDepth;
  FData[9] = ColorType;
  FData[10] = CompressionMethod;
  FData[11] = FilterMethod;
  // The picture's current mode is written, not the one read, because IDAT goes by InterlaceMode
  // too.
  FData[12] = FOwner->InterlaceMode;
  return TskPngLayer::WriteChunk(stream);
}

void TskPngLayerIHDR::CopyChunk(const TskPngLayer& source) {
  // Relies on CopyFrom, which calls a class's own CopyChunk only when both chunks have the same
  // class.
  const auto& from = static_cast<const TskPngLayerIHDR&>(source);
  SetType("IHDR");
  Width = from.Width;
  Height = from.Height;
  BitDepth = from.BitDepth;
  ColorType = from.ColorType;
  CompressionMethod = from.CompressionMethod;
  FilterMethod = from.FilterMethod;
  InterlaceMethod = from.InterlaceMethod;
  if (!from.HasStorage()) return;
  PrepareStorage();
  if (!HasStorage()) return;
  std::memcpy(FImageData, from.FImageData, size_t(FBytesPerRow) * Height);
  FAlpha = from.FAlpha;
  // PrepareStorage installed default colours. The source's colours replace them in all three
  // places that hold them: bmiColors, the GDI palette and the section's own colour table.
  std::memcpy(FBitmapInfo.bmiColors, from.FBitmapInfo.bmiColors, sizeof FBitmapInfo.bmiColors);
  FBitmapInfo.bmiHeader.biClrUsed = from.FBitmapInfo.bmiHeader.biClrUsed;
  if (from.FImagePalette && FImagePalette) {
    PALETTEENTRY entries[256];
    UINT n = GetPaletteEntries(from.FImagePalette, 0, 256, entries);
    SetPaletteEntries(FImagePalette, 0, n, entries);
  }
  SetDIBColorTable(FImageDC, 0, 256, FBitmapInfo.bmiColors);
}

// =============================================================================================
// PLTE, tRNS, gAMA

bool TskPngLayerPLTE::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  // An entry is three bytes, and an index reaches at most 256 of them.
  if (!TskPngLayer::ReadChunk(stream, type, size) || size % 3 != 0 || size / 3 > 256) return false;
  Count = size / 3;
  TskPngLayerIHDR* header = FOwner->Header();
  // A suggested palette of a colour picture is kept but not applied.
  if (!header || !header->HasPalette() || !header->HasStorage()) return true;
  std::vector<PALETTEENTRY> entries(Count);
  // The colours pass through GammaMap as it stands now, so a gAMA chunk affects them only when
  // read earlier. From here on bmiColors holds corrected colours, and WriteChunk takes the
  // correction back through InverseGammaMap.
  for (uint32_t k = 0; k < Count; ++k)
    entries[k] = {FOwner->GammaMap[FData[3 * k]], FOwner->GammaMap[FData[3 * k + 1]],
                  FOwner->GammaMap[FData[3 * k + 2]], 0};
  FOwner->InstallPalette(MakePalette(entries.data(), Count), true);
  return true;
}

bool TskPngLayerPLTE::WriteChunk(TStream& stream) {
  TskPngLayerIHDR* header = FOwner->Header();
  // A palette that was only suggested for a colour picture goes back out with the bytes it was
  // read with.
  if (!header || !header->ImagePalette()) return TskPngLayer::WriteChunk(stream);
  // A Count of 0 falls back on the number of colours in use; the next lines limit either to what
  // the GDI palette really has.
  uint32_t count = Count != 0 ? Count : header->BitmapInfo().bmiHeader.biClrUsed;
  PALETTEENTRY entries[256];
  count = std::min<uint32_t>(count, GetPaletteEntries(header->ImagePalette(), 0, 256, entries));
  ResizeData(count * 3);
  for (uint32_t k = 0; k < count; ++k) {
    FData[3 * k] = FOwner->InverseGammaMap[entries[k].peRed];
    FData[3 * k + 1] = FOwner->InverseGammaMap[entries[k].peGreen];
    FData[3 * k + 2] = FOwner->InverseGammaMap[entries[k].peBlue];
  }
  return TskPngLayer::WriteChunk(stream);
}

void TskPngLayerPLTE::CopyChunk(const TskPngLayer& source) {
  TskPngLayer::CopyChunk(source);
  Count = static_cast<const TskPngLayerPLTE&>(source).Count;
}

uint32_t TskPngLayerPLTE::PaletteColor(uint32_t index) const {
  TskPngLayerIHDR* header = FOwner->Header();
  if (!header || index >= Count || index >= 256) return 0;
  const RGBQUAD& q = header->BitmapInfo().bmiColors[index];
  // Packed with blue in the lowest byte, the order of DIB pixels, where a TColor has red lowest.
  // DrawAlphaBlended takes it apart in that order.
  return q.rgbBlue | (q.rgbGreen << 8) | (uint32_t(q.rgbRed) << 16);
}

bool TskPngLayertRNS::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  if (!TskPngLayer::ReadChunk(stream, type, size)) return false;
  // Entries the chunk does not reach are opaque, so the table is filled with 255 before the data
  // goes over it.
  std::memset(AlphaTable, 255, sizeof AlphaTable);
  std::memcpy(AlphaTable, FData.data(), std::min<uint32_t>(size, 256));
  TskPngLayerIHDR* header = FOwner->Header();
  uint8_t colorType = header ? header->ColorType : 0;
  if (colorType == 0 || colorType == 2) {
    ColorKey = true;
  } else if (colorType == 3) {
    uint32_t n = std::min<uint32_t>(size, 256);
    // Exactly one entry below 255 makes the picture colour-keyed. Any other number of them, none
    // included, makes TransparencyKind answer ptAlpha.
    ColorKey = std::count_if(AlphaTable, AlphaTable + n, [](uint8_t a) { return a != 255; }) == 1;
  }
  return true;
}

bool TskPngLayertRNS::WriteChunk(TStream& stream) {
  // FDataSize gives just the number of entries; their values come from AlphaTable, since
  // ResizeData clears the data.
  uint32_t size = std::min<uint32_t>(FDataSize, 256);
  ResizeData(size);
  std::memcpy(FData.data(), AlphaTable, size);
  return TskPngLayer::WriteChunk(stream);
}

void TskPngLayertRNS::CopyChunk(const TskPngLayer& source) {
  TskPngLayer::CopyChunk(source);
  const auto& from = static_cast<const TskPngLayertRNS&>(source);
  std::memcpy(AlphaTable, from.AlphaTable, sizeof AlphaTable);
  ColorKey = from.ColorKey;
}

TColor TskPngLayertRNS::KeyColor() const {
  TskPngLayerIHDR* header = FOwner->Header();
  if (!header) return 0;
  switch (header->ColorType) {
    case 0: {
      if (FDataSize < 2) return 0;
      // The key is a 16-bit sample with the high byte first, so FData[1] is its low byte. It
      // serves as an index into the colour table, where the gamma is already applied.
      uint8_t red = header->BitmapInfo().bmiColors[FData[1]].rgbRed;
      return red | (red << 8) | (red << 16);
    }
    case 2:
      if (FDataSize < 6) return 0;
      // Bytes 1, 3 and 5 are the low bytes of the three 16-bit samples. GammaMap brings them to
      // the colours the DIB holds.
      return FOwner->GammaMap[FData[1]] | (FOwner->GammaMap[FData[3]] << 8) | (FOwner->GammaMap[FData[5]] << 16);
    case 3:
      // The first fully transparent entry gives the key.
      for (uint32_t k = 0; k < std::min<uint32_t>(FDataSize, 256); ++k)
        if (AlphaTable[k] == 0) {
          const RGBQUAD& q = header->BitmapInfo().bmiColors[k];
          return q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16);
        }
      return 0;
    default:
      return 0;
  }
}

// Works backwards from a colour to the chunk's data, whose form depends on the colour type;
// KeyColor reads the same places.
void TskPngLayertRNS::SetKeyColor(TColor color) {
  std::memset(AlphaTable, 0, sizeof AlphaTable);
  ColorKey = true;
  TskPngLayerIHDR* header = FOwner->Header();
  if (!header) return;
  auto red = static_cast<uint8_t>(color), green = static_cast<uint8_t>(color >> 8),
       blue = static_cast<uint8_t>(color >> 16);
  switch (header->ColorType) {
    case 0:
      ResizeData(2);
      FData[1] = red;
      break;
    case 2:
      ResizeData(6);
      FData[1] = red;
      FData[3] = green;
      FData[5] = blue;
      break;
    case 3: {
      const TskPngBitmapInfo& info = header->BitmapInfo();
      uint32_t used = std::min<uint32_t>(info.bmiHeader.biClrUsed, 256), k = 0;
      // Without a match k stops at used, so the transparent index becomes the first one behind the
      // colours in use: 16 when 16 are used.
      while (k < used && !(info.bmiColors[k].rgbRed == red && info.bmiColors[k].rgbGreen == green &&
                           info.bmiColors[k].rgbBlue == blue))
        ++k;
      // A colour outside a full palette cannot get an entry of its own.
      if (k >= 256) k = 255;
      // Entries before k are opaque and k is transparent. The data ends with k, because entries
      // missing from the chunk count as opaque when it is read again.
      std::memset(AlphaTable, 255, k);
      AlphaTable[k] = 0;
      ResizeData(k + 1);
      std::memcpy(FData.data(), AlphaTable, k + 1);
      break;
    }
    default:
      break;
  }
  // Grey and RGB keep the samples in the data; the table reads them as written.
  if (header->ColorType == 0 || header->ColorType == 2) std::memcpy(AlphaTable, FData.data(), FDataSize);
}

TskPngLayergAMA::TskPngLayergAMA(TskPngImage* owner) : TskPngLayer(owner) { SetGamma(1); }

uint32_t TskPngLayergAMA::Gamma() {
  // Data of any other length is replaced by a gamma of 1, so the four bytes read below are there.
  if (FDataSize != 4) {
    ResizeData(4);
    SetGamma(1);
  }
  return GetBE32(FData.data());
}

void TskPngLayergAMA::SetGamma(uint32_t value) {
  if (FDataSize != 4) ResizeData(4);
  PutBE32(FData.data(), value);
}

void TskPngLayergAMA::CopyChunk(const TskPngLayer& source) {
  SetType("gAMA");
  // Gamma may repair the source's data and is therefore not const, hence the cast.
  SetGamma(const_cast<TskPngLayergAMA&>(static_cast<const TskPngLayergAMA&>(source)).Gamma());
}

bool TskPngLayergAMA::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  if (!TskPngLayer::ReadChunk(stream, type, size)) return false;
  uint32_t g = Gamma();
  // A gamma of 0 would divide by zero below; the tables stay as they were.
  if (g == 0) return true;
  // The chunk holds gamma times 100000: 45455 gives 1 / (0.45455 * 2.2), about 1, and leaves the
  // tables close to the identity.
  double exponent = 1.0 / (g / 100000.0 * 2.2);
  for (int i = 0; i < 256; ++i) {
    double v = std::nearbyint(std::pow(i / 255.0, exponent) * 255.0);
    FOwner->GammaMap[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
  }
  // Where several inputs share an output the highest one wins. Outputs that no input reaches keep
  // their earlier entry, which after ResetGamma is the value itself.
  for (int i = 0; i < 256; ++i) FOwner->InverseGammaMap[FOwner->GammaMap[i]] = static_cast<uint8_t>(i);
  return true;
}

// =============================================================================================
// pHYs, tIME, tEXt, zTXt

bool TskPngLayerpHYs::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  if (!TskPngLayer::ReadChunk(stream, type, size)) return false;
  // Data of another length stays in FData but sets no field. WriteChunk builds its nine bytes from
  // the fields.
  if (size == 9) {
    PPUnitX = GetBE32(FData.data());
    PPUnitY = GetBE32(FData.data() + 4);
    UnitType = FData[8];
  }
  return true;
}

bool TskPngLayerpHYs::WriteChunk(TStream& stream) {
  ResizeData(9);
  PutBE32(FData.data(), PPUnitX);
  PutBE32(FData.data() + 4, PPUnitY);
  FData[8] = UnitType;
  return TskPngLayer::WriteChunk(stream);
}

void TskPngLayerpHYs::CopyChunk(const TskPngLayer& source) {
  TskPngLayer::CopyChunk(source);
  const auto& from = static_cast<const TskPngLayerpHYs&>(source);
  PPUnitX = from.PPUnitX;
  PPUnitY = from.PPUnitY;
  UnitType = from.UnitType;
}

bool TskPngLayertIME::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  if (!TskPngLayer::ReadChunk(stream, type, size)) return false;
  // As with pHYs, another length is accepted and leaves the fields alone.
  if (size == 7) {
    Year = static_cast<uint16_t>(FData[0] << 8 | FData[1]);
    Month = FData[2];
    Day = FData[3];
    Hour = FData[4];
    Minute = FData[5];
    Second = FData[6];
  }
  return true;
}

bool TskPngLayertIME::WriteChunk(TStream& stream) {
  ResizeData(7);
  const uint8_t bytes[7] = {uint8_t(Year >> 8), uint8_t(Year), Month, Day, Hour, Minute, Second};
  std::memcpy(FData.data(), bytes, 7);
  return TskPngLayer::WriteChunk(stream);
}

void TskPngLayertIME::CopyChunk(const TskPngLayer& source) {
  TskPngLayer::CopyChunk(source);
  const auto& from = static_cast<const TskPngLayertIME&>(source);
  Year = from.Year;
  Month = from.Month;
  Day = from.Day;
  Hour = from.Hour;
  Minute = from.Minute;
  Second = from.Second;
}

bool TskPngLayertEXt::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  if (!TskPngLayer::ReadChunk(stream, type, size)) return false;
  if (size <= 2) return true;
  const auto* begin = reinterpret_cast<const char*>(FData.data());
  const char* zero = static_cast<const char*>(std::memchr(begin, 0, size));
  // Without the zero byte between keyword and text the chunk is refused, and LoadFromStream stops
  // there.
  if (!zero) return false;
  Keyword.assign(begin, zero);
  Text.assign(zero + 1, begin + size);
  return true;
}

bool TskPngLayertEXt::WriteChunk(TStream& stream) {
  // The extra byte is the separator, already zero from ResizeData; the text is copied in behind
  // it.
  ResizeData(static_cast<uint32_t>(Keyword.size() + Text.size() + 1));
  std::memcpy(FData.data(), Keyword.data(), Keyword.size());
  std::memcpy(FData.data() + Keyword.size() + 1, Text.data(), Text.size());
  return TskPngLayer::WriteChunk(stream);
}

void TskPngLayertEXt::CopyChunk(const TskPngLayer& source) {
  TskPngLayer::CopyChunk(source);
  const auto& from = static_cast<const TskPngLayertEXt&>(source);
  Keyword = from.Keyword;
  Text = from.Text;
}

namespace {
// A picture's texts are captions and credits of a few lines, and a few kilobytes of compressed
// text can ask for gigabytes. 1 MiB is far beyond any real text and well under what the pixels of
// one ordinary picture take, so a hostile text costs no more than a picture does; and however
// many texts a picture holds, together they cost no more than four such texts.
constexpr size_t kMaxZtxtText = size_t(1) << 20;
constexpr size_t kMaxZtxtTexts = 4 * kMaxZtxtText;
}  // namespace

bool TskPngLayerzTXt::ReadChunk(TStream& stream, const char* type, uint32_t size) {
  // The base class checks the chunk and takes out the keyword. What it puts into Text is still
  // compressed, so it is cleared below and inflated from FData instead.
  if (!TskPngLayertEXt::ReadChunk(stream, type, size)) return false;
  if (size < 4) return true;
  Text.clear();
  // Keyword, its zero byte and the byte for the compression method come before the compressed
  // data.
  size_t start = Keyword.size() + 2;
  if (start > size) return true;
  // A text whose compressed stream is damaged, cut short, longer than kMaxZtxtText or than what
  // the picture's earlier texts left of kMaxZtxtTexts stays empty.
  const size_t spent = FOwner ? FOwner->FInflatedText : 0;
  // The inner min keeps the subtraction from wrapping below zero. With 3.5 MiB already spent, 0.5
  // MiB is left for this text.
  const size_t most = std::min(kMaxZtxtText, kMaxZtxtTexts - std::min(spent, kMaxZtxtTexts));
  try {
    // Allows one byte more than may be kept, so that a text that is too long shows by its size and
    // cannot pass for one that just fits.
    const TInflated inflated = InflateBlock(FData.data() + start, size - start, most + 1);
    if (inflated.Complete && inflated.Bytes.size() <= most) Text.assign(inflated.Bytes.begin(), inflated.Bytes.end());
  } catch (const EDecompressionError&) {
  }
  // Adds up the texts kept since ResetPicture, for the limit of the next one.
  if (FOwner) FOwner->FInflatedText += Text.size();
  return true;
}

bool TskPngLayerzTXt::WriteChunk(TStream& stream) {
  // An empty text is stored as a single blank.
  const std::string text = Text.empty() ? " " : Text;
  const std::vector<uint8_t> packed = DeflateBlock(text.data(), text.size(), {FOwner->DeflateLevel});
  // The two extra bytes are the separator and the compression method, both 0 from ResizeData;
  // method 0 is deflate.
  ResizeData(static_cast<uint32_t>(Keyword.size() + 2 + packed.size()));
  std::memcpy(FData.data(), Keyword.data(), Keyword.size());
  std::memcpy(FData.data() + Keyword.size() + 2, packed.data(), packed.size());
  return TskPngLayer::WriteChunk(stream);
}

// =============================================================================================
// Image data

namespace {

// The joined data of the picture's IDAT chunks, read straight from the stream chunk after chunk
// with each chunk's CRC checked. It ends where the chunks do, or where one is damaged or no IDAT.
class TIdatChunks : public TStream {
 public:
  // The stream stands at the first chunk's data, its length and type already read by
  // LoadFromStream, so the CRC starts with the type.
  TIdatChunks(TStream& stream, uint32_t size)
      : FStream(stream), FCrc(Crc(0, "IDAT", 4)), FEnd(stream.Position() + size) {}

  int32_t Read(void* buffer, int32_t count) override {
    // A loop rather than a single test, because an IDAT chunk may be empty.
    while (FStream.Position() >= FEnd)
      if (!NextChunk()) return 0;
    // Never reads past the current chunk, so the CRC covers exactly its data and the stream then
    // stands at the stored CRC.
    const auto want = static_cast<int32_t>(std::min<int64_t>(count, FEnd - FStream.Position()));
    const int32_t got = want > 0 ? FStream.Read(buffer, want) : 0;
    if (got <= 0) return 0;
    FCrc = Crc(FCrc, buffer, static_cast<size_t>(got));
    FRead += got;
    return got;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  // Only the count of bytes handed out so far: the chunks are read once, forward.
  int64_t Seek(int64_t, TSeekOrigin) override { return FRead; }
  bool Failed() const { return FFailed; }

  // Reads what is left of the current chunk and its CRC; true when the CRC matches.
  bool Finish() {
    // The inflater may stop before the chunk's end. The rest still has to pass through the CRC,
    // and the stream has to end behind the chunk for the next one to be read.
    uint8_t rest[4096];
    while (FStream.Position() < FEnd) {
      const auto want = static_cast<int32_t>(std::min<int64_t>(sizeof rest, FEnd - FStream.Position()));
      const int32_t got = FStream.Read(rest, want);
      if (got <= 0) break;
      FCrc = Crc(FCrc, rest, static_cast<size_t>(got));
    }
    bool complete = false;
    const uint32_t stored = ReadBE32(FStream, complete);
    return !FFailed && complete && stored == FCrc;
  }

 private:
  // Runs when more data is wanted at a chunk's end: checks the CRC there, then takes the next
  // head. Any other type is a failure, since the compressed data should have ended before it. The
  // head has been consumed by then, so loading cannot go on after that.
  bool NextChunk() {
    if (FFailed) return false;
    bool complete = false;
    const uint32_t stored = ReadBE32(FStream, complete);
    if (!complete || stored != FCrc) return Fail();
    const uint32_t size = ReadBE32(FStream, complete);
    char type[4] = {};
    if (!complete || FStream.Read(type, 4) != 4 || std::memcmp(type, "IDAT", 4) != 0) return Fail();
    FCrc = Crc(0, type, 4);
    FEnd = FStream.Position() + size;
    return true;
  }
  bool Fail() {
    FFailed = true;
    return false;
  }

  TStream& FStream;
  uint32_t FCrc;
  // Stream position just behind the current chunk's data, where its CRC stands.
  int64_t FEnd;
  int64_t FRead = 0;
  bool FFailed = false;
};

// Inflates the image data straight from the stream; damaged data or chunks end it as failed.
class TIdatReader {
 public:
  TIdatReader(TStream& stream, uint32_t size) : FChunks(stream, size), FInflating(FChunks) {}

  // Fills up to count bytes; answers how many were produced.
  size_t Read(uint8_t* out, size_t count) {
    // Once damaged, the inflater is not asked again.
    if (FDamaged) return 0;
    try {
      return static_cast<size_t>(FInflating.Read(out, static_cast<int32_t>(count)));
    } catch (const EDecompressionError&) {
      FDamaged = true;
      return 0;
    }
  }
  bool Failed() const { return FDamaged || FChunks.Failed(); }
  bool Finish() { return FChunks.Finish(); }

 private:
  // Declared before FInflating, which reads from it, so it is built first and destroyed last.
  TIdatChunks FChunks;
  TDecompressionStream FInflating;
  bool FDamaged = false;
};

// Stores pixel i of an unfiltered row at picture column x of PNG row y.
void DecodePixel(TskPngImage& picture, TskPngLayerIHDR& h, const uint8_t* raw, uint32_t i, uint32_t x, uint32_t y) {
  uint8_t* dib = picture.RowPointer(static_cast<int32_t>(y));
  uint8_t* low = picture.LowByteRow(static_cast<int32_t>(y));
  uint8_t* alpha = picture.AlphaPlaneRow(static_cast<int32_t>(y));
  const uint8_t* gamma = picture.GammaMap;
  const uint32_t wide = h.BitDepth == 16 ? 2 : 1;
  switch (h.ColorType) {
    case 0:
    case 3:
      if (h.BitDepth == 16) {
        // The high byte is the pixel shown; the low byte goes into its own plane at the same
        // column.
        dib[x] = raw[2 * i];
        low[x] = raw[2 * i + 1];
      } else {
        uint32_t s = PackedSample(raw, i, h.BitDepth);
        // Spreads a 2-bit grey over the 4-bit range: 0, 1, 2, 3 become 0, 5, 10, 15 and meet the
        // right steps of a 16-step ramp. Palette indices must not be scaled.
        SetPackedSample(dib, x, h.DibBitCount(), h.BitDepth == 2 && h.ColorType == 0 ? 5 * s : s);
      }
      break;
    case 4: {
      const uint8_t* p = raw + 2 * wide * i;
      dib[x] = p[0];
      if (wide == 2) low[x] = p[1];
      // Grey and alpha take wide bytes each, so p[wide] is the alpha sample's first byte.
      alpha[x] = p[wide];
      break;
    }
    default: {
      const uint32_t channels = h.ColorType == 2 ? 3 : 4;
      const uint8_t* p = raw + channels * wide * i;
      for (int c = 0; c < 3; ++c) {
        // PNG stores R, G, B and the DIB B, G, R, hence 2 - c. Colour samples get their gamma
        // here, while grey and indexed pixels get it through the palette.
        dib[3 * x + 2 - c] = gamma[p[c * wide]];
        if (wide == 2) low[3 * x + 2 - c] = gamma[p[c * wide + 1]];
      }
      if (channels == 4) alpha[x] = p[3 * wide];
    }
  }
}

// Writes pixel x of PNG row y as pixel i of a raw row.
void EncodePixel(TskPngImage& picture, TskPngLayerIHDR& h, uint8_t* raw, uint32_t i, uint32_t x, uint32_t y) {
  const uint8_t* dib = picture.RowPointer(static_cast<int32_t>(y));
  const uint8_t* alpha = picture.AlphaPlaneRow(static_cast<int32_t>(y));
  const uint8_t* inverse = picture.InverseGammaMap;
  const uint32_t wide = h.BitDepth == 16 ? 2 : 1;
  // Puts 8-bit values into samples of either width; a 16-bit sample gets its value as high byte
  // and 0 as low byte.
  auto put = [&](uint32_t at, uint8_t value) {
    raw[at * wide] = value;
    if (wide == 2) raw[at * wide + 1] = 0;
  };
  switch (h.ColorType) {
    case 0:
    case 3:
      if (h.BitDepth == 16)
        put(i, dib[x]);
      else
        SetPackedSample(raw, i, h.BitDepth, PackedSample(dib, x, h.DibBitCount()));
      break;
    case 4:
      put(2 * i, dib[x]);
      put(2 * i + 1, alpha[x]);
      break;
    default: {
      const uint32_t channels = h.ColorType == 2 ? 3 : 4;
      // Takes back the gamma that DecodePixel applied and turns B, G, R into R, G, B again.
      for (uint32_t c = 0; c < 3; ++c) put(channels * i + c, inverse[dib[3 * x + 2 - c]]);
      if (channels == 4) put(channels * i + 3, alpha[x]);
    }
  }
}

// Counts the bytes from the third on that repeat one of the two before them.
int32_t FilterScore(const uint8_t* row, size_t length) {
  // A high score stands for a row that should deflate well. The row 7 7 7 7 3 scores 2: the third
  // and fourth bytes repeat, the fifth does not.
  int32_t score = 0;
  for (size_t j = 2; j < length; ++j)
    if (row[j] == row[j - 1] || row[j] == row[j - 2]) ++score;
  return score;
}

// The picture's deflated data as IDAT chunks: each piece the compression stream hands on is one.
class TIdatChunkWriter : public TStream {
 public:
  explicit TIdatChunkWriter(TStream& stream) : FStream(stream) {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    WriteWholeChunk(FStream, "IDAT", static_cast<const uint8_t*>(buffer), static_cast<uint32_t>(count));
    FWritten += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }

 private:
  TStream& FStream;
  int64_t FWritten = 0;
};

// Deflates rows into IDAT chunks of the picture's chunk limit.
class TIdatWriter {
 public:
  TIdatWriter(TStream& stream, const TskPngImage& picture)
      : FChunks(stream),
        FPacking(FChunks, {picture.DeflateLevel, TZlibFraming::Zlib,
                           static_cast<int32_t>(std::min<uint32_t>(picture.IdatChunkLimit(), INT32_MAX))}),
        FFilters(picture.FilterSet) {}

  // Has to run before the rows of each pass: the buffers take the pass's row length, and the row
  // above the first one counts as zeros.
  void StartPass(size_t rowBytes, size_t distance) {
    FRowBytes = rowBytes;
    FDistance = distance;
    FPrevious.assign(rowBytes, 0);
    for (auto& c : FCandidates) c.assign(rowBytes, 0);
  }
  void WriteRow(const uint8_t* raw) {
    uint8_t filter = ChooseFilter(raw);
    // ChooseFilter has just copied the raw row into FPrevious, so the unfiltered form is read from
    // there.
    const uint8_t* row = filter == pfNone ? FPrevious.data() : FCandidates[filter].data();
    FPacking.WriteBuffer(&filter, 1);
    FPacking.WriteBuffer(row, static_cast<int32_t>(FRowBytes));
  }
  void Finish() { FPacking.Finish(); }

 private:
  uint8_t ChooseFilter(const uint8_t* raw) {
    for (uint8_t f = pfSub; f <= pfPaeth; ++f)
      if (FFilters & (1 << f)) PngFilterRow(f, raw, FPrevious.data(), FCandidates[f].data(), FRowBytes, FDistance);
    // Comes after the candidates, which were computed against the row above; from now on this row
    // is the one above.
    std::copy_n(raw, FRowBytes, FPrevious.begin());
    if ((FFilters & ~PngFilterBit(pfNone)) == 0) return pfNone;
    uint8_t chosen = pfNone;
    int32_t best = 0;
    for (uint8_t f = pfNone; f <= pfPaeth; ++f) {
      if (!(FFilters & (1 << f))) continue;
      // The only filter allowed is taken without scoring.
      if (FFilters == (1 << f)) return f;
      const uint8_t* row = f == pfNone ? FPrevious.data() : FCandidates[f].data();
      // Strictly greater, so of two filters with equal scores the lower-numbered one stays.
      if (int32_t score = FilterScore(row, FRowBytes); score > best) {
        best = score;
        chosen = f;
      }
    }
    return chosen;
  }

  // Declared before FPacking, which writes its output into it.
  TIdatChunkWriter FChunks;
  TCompressionStream FPacking;
  TskPngFilterSet FFilters;
  size_t FRowBytes = 0, FDistance = 1;
  std::vector<uint8_t> FPrevious;
  // Indexed by filter number; the slot of pfNone stays unused because FPrevious holds that row.
  std::vector<uint8_t> FCandidates[5];
};

}  // namespace

// Takes in the whole run of IDAT chunks from the first one's data on, undoing compression, row
// filters and interlacing, and stores the pixels in the header's storage. A size of more than the
// stream still holds is refused at once.
bool TskPngLayerIDAT::ReadChunk(TStream& stream, const char*, uint32_t size) {
  TskPngLayerIHDR* header = FOwner->Header();
  if (!header || !header->HasStorage() || int64_t(size) > Remaining(stream)) return false;
  // PrepareStorage made its ramp before any gAMA chunk was read and by the PNG depth. Now the
  // gamma is known, and the ramp needs one step per DIB value: 16 for a 2-bit picture held in 4
  // bits.
  if (header->ColorType == 0 || header->ColorType == 4)
    FOwner->InstallPalette(GreyRamp(1u << header->DibBitCount(), FOwner->GammaMap), true);
  uint32_t rowBytes = 0, distance = 0;
  GetRowGeometry(*FOwner, rowBytes, distance);
  TIdatReader reader(stream, size);
  const bool interlaced = FOwner->InterlaceMode == 1;
  // Two buffers take turns as the row being read and the row above it. Each starts with the filter
  // byte and is long enough for a full-width row, so the shorter rows of a pass fit too.
  std::vector<uint8_t> rows[2] = {std::vector<uint8_t>(rowBytes + 1, 0), std::vector<uint8_t>(rowBytes + 1, 0)};
  int current = 1;
  for (const TPass& pass : interlaced ? std::span<const TPass>(Adam7) : std::span<const TPass>(&WholePicture, 1)) {
    uint32_t pixels = PassPixels(header->Width, pass);
    size_t passBytes = RowBytesFor(header->ColorType, header->BitDepth, pixels);
    // A pass without pixels has no rows in the data, not even filter bytes.
    if (passBytes == 0) continue;
    // The first row of a pass is filtered against zeros, not against the last row of the pass
    // before.
    std::fill(rows[1 - current].begin(), rows[1 - current].end(), 0);
    bool ended = false;
    for (uint32_t y = pass.Row; y < header->Height; y += pass.RowStep) {
      uint8_t* row = rows[current].data();
      size_t got = reader.Read(row, passBytes + 1);
      if (got == 0 || reader.Failed()) {
        ended = true;
        break;
      }
      // A row cut short is completed with zeros and still decoded, which also clears what an
      // earlier row left in the buffer.
      std::fill(row + got, row + passBytes + 1, 0);
      PngUnfilterRow(row[0], row + 1, rows[1 - current].data() + 1, passBytes, distance);
      for (uint32_t i = 0; i < pixels; ++i) DecodePixel(*FOwner, *header, row + 1, i, pass.Col + i * pass.ColStep, y);
      current = 1 - current;
    }
    if (reader.Failed() || (ended && !interlaced)) break;
  }
  // The pixels are in the storage now, and WriteChunk encodes from there, so no compressed copy is
  // kept.
  ResizeData(0);
  // Moves the stream behind the last chunk's CRC, where LoadFromStream expects the next chunk.
  return reader.Finish();
}

bool TskPngLayerIDAT::WriteChunk(TStream& stream) {
  TskPngLayerIHDR* header = FOwner->Header();
  if (!header || !header->HasStorage()) return false;
  uint32_t rowBytes = 0, distance = 0;
  GetRowGeometry(*FOwner, rowBytes, distance);
  std::vector<uint8_t> raw(rowBytes, 0);
  TIdatWriter writer(stream, *FOwner);
  const bool interlaced = FOwner->InterlaceMode == 1;
  for (const TPass& pass : interlaced ? std::span<const TPass>(Adam7) : std::span<const TPass>(&WholePicture, 1)) {
    uint32_t pixels = PassPixels(header->Width, pass);
    size_t passBytes = RowBytesFor(header->ColorType, header->BitDepth, pixels);
    // Pass 3 starts at row 4, so a picture of four rows has none there. StartPass is skipped along
    // with the pass.
    if (passBytes == 0 || pass.Row >= header->Height) continue;
    writer.StartPass(passBytes, distance);
    for (uint32_t y = pass.Row; y < header->Height; y += pass.RowStep) {
      // EncodePixel sets just the bits of the pass's pixels; clearing keeps the padding bits at
      // the row's end zero.
      std::fill(raw.begin(), raw.end(), 0);
      for (uint32_t i = 0; i < pixels; ++i)
        EncodePixel(*FOwner, *header, raw.data(), i, pass.Col + i * pass.ColStep, y);
      writer.WriteRow(raw.data());
    }
  }
  // Sends out what the compressor still holds; without it the last part of the data would be
  // missing.
  writer.Finish();
  return true;
}

// Measures a full-width row, which no interlace pass exceeds. Both results are 0 without a header,
// and otherwise the distance is at least 1.
void GetRowGeometry(const TskPngImage& picture, uint32_t& rowBytes, uint32_t& bytesPerPixel) {
  rowBytes = bytesPerPixel = 0;
  TskPngLayerIHDR* header = picture.Header();
  if (!header) return;
  rowBytes = RowBytesFor(header->ColorType, header->BitDepth, header->Width);
  bytesPerPixel = std::max<uint32_t>(1, BytesPerPixelFor(header->ColorType, header->BitDepth));
}

// =============================================================================================
// Chunk registry and list

void RegisterPngChunkClasses() {
  // Start-up and CreatePngChunk both come here; a filled registry means the work is done and keeps
  // the classes from being entered twice.
  if (!ChunkClasses().empty()) return;
  RegisterChunkClass<TskPngLayerIEND>();
  RegisterChunkClass<TskPngLayerIHDR>();
  RegisterChunkClass<TskPngLayerIDAT>();
  RegisterChunkClass<TskPngLayerPLTE>();
  RegisterChunkClass<TskPngLayergAMA>();
  RegisterChunkClass<TskPngLayertRNS>();
  RegisterChunkClass<TskPngLayerpHYs>();
  RegisterChunkClass<TskPngLayertIME>();
  RegisterChunkClass<TskPngLayertEXt>();
  RegisterChunkClass<TskPngLayerzTXt>();
}

std::unique_ptr<TskPngLayer> CreatePngChunk(TskPngImage* owner, const char* type) {
  // A picture read before the unit's start-up still finds its chunk classes.
  RegisterPngChunkClasses();
  std::unique_ptr<TskPngLayer> chunk;
  for (const TChunkClass& c : ChunkClasses())
    if (std::memcmp(c.Code.data(), type, 4) == 0) {
      chunk = c.Make(owner);
      break;
    }
  // A type without a class of its own gets the base chunk, which keeps the bytes and writes them
  // back unchanged.
  if (!chunk) chunk = std::make_unique<TskPngLayer>(owner);
  chunk->SetType(type);
  return chunk;
}

void skpngimageInitialization() { RegisterPngChunkClasses(); }

void skpngimageFinalization() { ChunkClasses().clear(); }

TskPngLayer* TskPngPointerList::Item(int32_t index) const {
  // Null outside the list, so Header finds nothing in an empty picture instead of reading past the
  // end.
  return index >= 0 && index < Count() ? FItems[index].get() : nullptr;
}

TskPngLayer* TskPngPointerList::Add(std::unique_ptr<TskPngLayer> chunk) {
  FItems.push_back(std::move(chunk));
  return FItems.back().get();
}

TskPngLayer* TskPngPointerList::Insert(int32_t index, std::unique_ptr<TskPngLayer> chunk) {
  index = std::clamp(index, 0, Count());
  return FItems.insert(FItems.begin() + index, std::move(chunk))->get();
}

int32_t TskPngPointerList::IndexOf(const TskPngLayer* chunk) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[i].get() == chunk) return i;
  return -1;
}

// =============================================================================================
// The picture

TskPngImage::TskPngImage() { ResetGamma(); }

TskPngImage::~TskPngImage() {
  // The canvas gives up the context before the chunk that owns it is destroyed.
  FCanvas.SetHandle(nullptr);
  ResetPicture();
}

void TskPngImage::ResetGamma() {
  // The identity in both directions. Each picture has to start from it, because a gAMA chunk
  // overwrites only the inverse entries it reaches.
  for (int i = 0; i < 256; ++i) GammaMap[i] = InverseGammaMap[i] = static_cast<uint8_t>(i);
}

void TskPngImage::ResetPicture() {
  ResetGamma();
  // Destroys the header chunk too, and with it the bitmap, its context and the palette.
  FChunks.Clear();
  FInflatedText = 0;
}

void TskPngImage::SetIdatChunkLimit(uint32_t value) { FIdatChunkLimit = std::max<uint32_t>(value, 65535); }

// Null both for an empty list and when item 0 is some other chunk; callers test for it before
// touching the storage.
TskPngLayerIHDR* TskPngImage::Header() const { return dynamic_cast<TskPngLayerIHDR*>(FChunks.Item(0)); }

int32_t TskPngImage::Width() const {
  TskPngLayerIHDR* h = Header();
  return h ? static_cast<int32_t>(h->Width) : 0;
}

int32_t TskPngImage::Height() const {
  TskPngLayerIHDR* h = Header();
  return h ? static_cast<int32_t>(h->Height) : 0;
}

TskPngTransparency TskPngImage::TransparencyKind() const {
  TskPngLayerIHDR* h = Header();
  if (!h) return ptOpaque;
  TskPngLayertRNS* trns = FChunks.FindChunk<TskPngLayertRNS>();
  switch (h->ColorType) {
    case 0:
    case 2:
      return trns ? ptColorKey : ptOpaque;
    case 3:
      // A tRNS chunk gives an indexed picture either a single key colour or an alpha per palette
      // entry; the chunk's ColorKey decides.
      return !trns ? ptOpaque : trns->ColorKey ? ptColorKey : ptAlpha;
    case 4:
    case 6:
      return ptAlpha;
    default:
      return ptOpaque;
  }
}

TColor TskPngImage::TransparentKeyColor() const {
  TskPngLayertRNS* trns = FChunks.FindChunk<TskPngLayertRNS>();
  return trns ? trns->KeyColor() : 0;
}

HPALETTE TskPngImage::Palette() {
  TskPngLayerIHDR* h = Header();
  return h ? h->FImagePalette : nullptr;
}

void TskPngImage::SetPalette(HPALETTE palette) {
  TskPngLayerIHDR* h = Header();
  if (h && h->FHasPalette) InstallPalette(palette, true);
}

// Takes over the palette: the picture deletes it when another replaces it or the storage goes.
// copyEntries is false for a caller that has already filled bmiColors and biClrUsed, as
// BuildFromBitmap has.
void TskPngImage::InstallPalette(HPALETTE palette, bool copyEntries) {
  TskPngLayerIHDR* h = Header();
  if (!h || !palette) return;
  if (copyEntries) {
    PALETTEENTRY entries[256];
    UINT n = GetPaletteEntries(palette, 0, 256, entries);
    // PALETTEENTRY starts with red and RGBQUAD with blue, so the fields are set one by one.
    for (UINT k = 0; k < n; ++k)
      h->FBitmapInfo.bmiColors[k] = {entries[k].peBlue, entries[k].peGreen, entries[k].peRed, 0};
    h->FBitmapInfo.bmiHeader.biClrUsed = n;
  }
  if (h->FImageDC) {
    SelectPalette(h->FImageDC, palette, FALSE);
    RealizePalette(h->FImageDC);
    SetDIBColorTable(h->FImageDC, 0, h->FBitmapInfo.bmiHeader.biClrUsed, h->FBitmapInfo.bmiColors);
  }
  // The old palette goes only after the new one has taken its place in the context. Installing the
  // same handle again must not delete it.
  if (h->FImagePalette && h->FImagePalette != palette) DeleteObject(h->FImagePalette);
  h->FImagePalette = palette;
}

uint8_t* TskPngImage::RowPointer(int32_t y) const {
  TskPngLayerIHDR* h = Header();
  if (!h || !h->HasStorage()) return nullptr;
  // Row 0 is the last in memory: with a height of 3 it starts at 2 * FBytesPerRow.
  return h->FImageData + size_t(h->FBytesPerRow) * (h->Height - 1 - y);
}

uint8_t* TskPngImage::AlphaPlaneRow(int32_t y) const {
  TskPngLayerIHDR* h = Header();
  if (!h || h->FAlpha.empty()) return nullptr;
  // Runs top down, unlike the DIB, with one byte per pixel and no padding.
  return h->FAlpha.data() + size_t(h->Width) * y;
}

uint8_t* TskPngImage::LowByteRow(int32_t y) const {
  TskPngLayerIHDR* h = Header();
  if (!h || h->FLowBytes.empty()) return nullptr;
  return h->FLowBytes.data() + size_t(h->FBytesPerRow) * (h->Height - 1 - y);
}

// Reports no errors. At a wrong signature, a short read or a refused chunk it stops and leaves the
// chunks added so far, the refused one included.
void TskPngImage::LoadFromStream(TStream& stream) {
  ResetPicture();
  uint8_t signature[8] = {};
  if (stream.Read(signature, 8) != 8 || std::memcmp(signature, Signature, 8) != 0) return;
  bool seenIdat = false;
  for (;;) {
    uint8_t head[8];
    if (stream.Read(head, 8) != 8) return;
    uint32_t size = GetBE32(head);
    const char* type = reinterpret_cast<const char*>(head + 4);
    // A picture must begin with IHDR, as the other chunks and Header count on it being item 0.
    if (FChunks.Count() == 0 && std::memcmp(type, "IHDR", 4) != 0) return;
    bool idat = std::memcmp(type, "IDAT", 4) == 0;
    // The first IDAT object has read the chunks that follow it directly, so a later one is passed
    // over, as cHRM is. The 4 added to the size is the CRC.
    if (std::memcmp(type, "cHRM", 4) == 0 || (idat && seenIdat)) {
      if (int64_t(size) + 4 > Remaining(stream)) return;
      stream.Seek(int64_t(size) + 4, soCurrent);
      continue;
    }
    seenIdat = seenIdat || idat;
    // Added before it reads: IHDR's ReadChunk needs to be found by Header while it sets up the
    // palette.
    TskPngLayer* chunk = FChunks.Add(CreatePngChunk(this, type));
    if (!chunk->ReadChunk(stream, type, size)) return;
    if (std::memcmp(type, "IEND", 4) == 0) return;
  }
}

void TskPngImage::SaveToStream(TStream& stream) {
  stream.WriteBuffer(Signature, 8);
  for (int32_t i = 0; i < FChunks.Count(); ++i) FChunks.Item(i)->WriteChunk(stream);
}

void TskPngImage::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty(
      "Data", [this](TStream& s) { LoadFromStream(s); }, [this](TStream& s) { SaveToStream(s); }, !Empty());
}

void TskPngImage::Assign(TPersistent* source) {
  if (!source) {
    ResetPicture();
    Changed();
  } else if (auto* png = dynamic_cast<TskPngImage*>(source)) {
    // CopyFrom empties this picture first, so copying a picture onto itself would lose it.
    if (png != this) CopyFrom(*png);
    Changed();
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    BuildFromBitmap(*bitmap);
    Changed();
  } else {
    TGraphic::Assign(source);
  }
}

void TskPngImage::AssignTo(TPersistent* dest) {
  if (auto* png = dynamic_cast<TskPngImage*>(dest)) {
    png->Assign(this);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(dest); bitmap && Header()) {
    FillBitmap(*bitmap);
  } else {
    TGraphic::AssignTo(dest);
  }
}

void TskPngImage::CopyFrom(const TskPngImage& source) {
  InterlaceMode = source.InterlaceMode;
  SetIdatChunkLimit(source.FIdatChunkLimit);
  DeflateLevel = source.DeflateLevel;
  FilterSet = source.FilterSet;
  ResetPicture();
  for (int32_t i = 0; i < source.FChunks.Count(); ++i) {
    const TskPngLayer* from = source.FChunks.Item(i);
    std::unique_ptr<TskPngLayer> chunk = CreatePngChunk(this, from->Type().c_str());
    // A class-level copy needs the same class on both sides; anything else keeps its bytes.
    if (chunk->ClassInfo() != from->ClassInfo()) chunk = std::make_unique<TskPngLayer>(this);
    // Added before the copy, since IHDR prepares its storage during CopyChunk and is looked up in
    // this list.
    TskPngLayer* added = FChunks.Add(std::move(chunk));
    added->CopyChunk(*from);
  }
}

void TskPngImage::BuildFromBitmap(TBitmap& bitmap) {
  HBITMAP handle = bitmap.Handle();
  BITMAP info{};
  if (handle) GetObject(handle, sizeof info, &info);
  bool transparent = bitmap.Transparent();
  TColor key = ColorToRGB(bitmap.TransparentColor());
  ResetPicture();
  if (!handle) return;
  auto header = NewChunk<TskPngLayerIHDR>(this);
  header->Width = static_cast<uint32_t>(info.bmWidth);
  header->Height = static_cast<uint32_t>(std::abs(info.bmHeight));
  // Below 16 bits per pixel the picture becomes indexed with the bitmap's own depth; otherwise it
  // becomes RGB with 8 bits per sample.
  const bool indexed = info.bmBitsPixel < 16;
  header->ColorType = indexed ? 3 : 2;
  header->BitDepth = indexed ? static_cast<uint8_t>(info.bmBitsPixel) : 8;
  TskPngLayerIHDR* h = static_cast<TskPngLayerIHDR*>(FChunks.Add(std::move(header)));
  h->PrepareStorage();
  HDC dc = CreateCompatibleDC(nullptr);
  // GetDIBits converts the pixels to the format in FBitmapInfo and, for an indexed format, fills
  // bmiColors as well; the PLTE entries below are made from those.
  GetDIBits(dc, handle, 0, h->Height, h->FImageData, h->FBitmapInfo.Info(), DIB_RGB_COLORS);
  DeleteDC(dc);
  if (indexed) {
    auto* plte = static_cast<TskPngLayerPLTE*>(FChunks.Add(NewChunk<TskPngLayerPLTE>(this)));
    plte->Count = 1u << info.bmBitsPixel;
    std::vector<PALETTEENTRY> entries(plte->Count);
    for (uint32_t k = 0; k < plte->Count; ++k) {
      const RGBQUAD& q = h->FBitmapInfo.bmiColors[k];
      entries[k] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    h->FBitmapInfo.bmiHeader.biClrUsed = plte->Count;
    InstallPalette(MakePalette(entries.data(), plte->Count), false);
  }
  TskPngLayertRNS* trns =
      transparent ? static_cast<TskPngLayertRNS*>(FChunks.Add(NewChunk<TskPngLayertRNS>(this))) : nullptr;
  // The chunk holds no data of its own; saving encodes the pixels from the storage.
  FChunks.Add(NewChunk<TskPngLayerIDAT>(this));
  FChunks.Add(NewChunk<TskPngLayerIEND>(this));
  // Needs the colour table filled above, where it looks up the key of an indexed picture.
  if (trns) trns->SetKeyColor(key);
}

// Needs a header, which AssignTo has tested. Alpha is not carried over: such a picture is drawn
// blended onto a 24-bit bitmap, while a key colour is handed on as the bitmap's transparent
// colour.
void TskPngImage::FillBitmap(TBitmap& bitmap) {
  TskPngLayerIHDR* h = Header();
  TskPngTransparency mode = TransparencyKind();
  TPixelFormat format;
  if (mode == ptAlpha)
    format = pf24bit;
  else if (h->BitDepth == 1)
    format = pf1bit;
  else if (h->BitDepth == 2 || h->BitDepth == 4)
    format = pf4bit;
  else if ((h->BitDepth == 8 || h->BitDepth == 16) && h->ColorType != 3)
    format = pf24bit;
  else if (h->BitDepth == 8)
    format = pf8bit;
  else
    throw Exception("");
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(Width(), Height());
  Draw(bitmap.Canvas(), TRect{0, 0, Width(), Height()});
  if (mode == ptColorKey) {
    bitmap.SetTransparentColor(TransparentKeyColor());
    bitmap.SetTransparent(true);
  }
}

void TskPngImage::Draw(TCanvas* canvas, const TRect& rect) {
  TskPngLayerIHDR* h = Header();
  if (!h || !h->HasStorage() || !canvas) return;
  HDC dc = canvas->Handle();
  switch (TransparencyKind()) {
    case ptOpaque:
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, Width(), Height(),
                    h->FImageData, h->FBitmapInfo.Info(), DIB_RGB_COLORS, SRCCOPY);
      break;
    case ptColorKey:
      DrawColorKeyed(dc, rect);
      break;
    case ptAlpha:
      DrawAlphaBlended(dc, rect);
      break;
  }
}

void TskPngImage::DrawColorKeyed(HDC dc, const TRect& rect) {
  // The platform's transparent blit leaves the target where the stretched picture shows the key.
  TskPngLayerIHDR* h = Header();
  TransparentBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, h->FImageDC, 0, 0, Width(),
                 Height(), ColorToRGB(TransparentKeyColor()));
}

// Copies the target area into a 32-bit bitmap, blends the picture over it there and copies the
// whole area back. Each target pixel takes one source pixel, without smoothing.
void TskPngImage::DrawAlphaBlended(HDC dc, TRect rect) {
  if (rect.right == rect.left || rect.bottom == rect.top) return;
  // A mirrored rectangle is turned the right way round, so the width and height below are
  // positive.
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  TskPngLayerIHDR* h = Header();
  const int32_t w = rect.right - rect.left, hgt = rect.bottom - rect.top;
  const bool scaling = w != Width() || hgt != Height();
  // With a picture 100 wide drawn 200 wide fx is 2, and target column 150 takes source column 75.
  const double fx = double(w) / Width(), fy = double(hgt) / Height();

  TskPngBitmapInfo info{};
  info.bmiHeader.biWidth = w;
  // A negative height makes this bitmap top down, so y * w + x finds a pixel directly.
  info.bmiHeader.biHeight = -hgt;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const TMemoryBitmapDC memory(dc, info.Info(), &bits);
  if (!memory || !bits) return;
  BitBlt(memory, 0, 0, w, hgt, dc, rect.left, rect.top, SRCCOPY);
  TskPngLayertRNS* trns = FChunks.FindChunk<TskPngLayertRNS>();
  TskPngLayerPLTE* plte = FChunks.FindChunk<TskPngLayerPLTE>();
  auto* target = static_cast<uint8_t*>(bits);
  for (int32_t y = 0; y < hgt; ++y) {
    auto sy = static_cast<int32_t>(scaling ? std::trunc(y / fy) : y);
    const uint8_t* dib = RowPointer(sy);
    const uint8_t* alpha = AlphaPlaneRow(sy);
    for (int32_t x = 0; x < w; ++x) {
      auto sx = static_cast<uint32_t>(scaling ? std::trunc(x / fx) : x);
      uint8_t source[3], a;
      if (h->ColorType == 6) {
        std::copy_n(dib + 3 * sx, 3, source);
        a = alpha[sx];
        // Saves work only: with a = 0 the blend below gives the target's value back too.
        if (a == 0) continue;
      } else if (h->ColorType == 4) {
        std::fill_n(source, 3, dib[sx]);
        a = alpha[sx];
      } else {
        uint32_t index = PackedSample(dib, sx, h->DibBitCount());
        uint32_t c = plte ? plte->PaletteColor(index) : 0;
        source[0] = static_cast<uint8_t>(c);
        source[1] = static_cast<uint8_t>(c >> 8);
        source[2] = static_cast<uint8_t>(c >> 16);
        // Without a tRNS chunk an indexed pixel is opaque.
        a = trns ? trns->AlphaTable[index] : 255;
      }
      uint8_t* t = target + (size_t(y) * w + x) * 4;
      // Adding 255 before dividing by 256 makes both ends exact: a = 255 gives the source and a =
      // 0 the target. With source 200, target 100 and a = 128 it is (25600 + 12700 + 255) / 256 =
      // 150.
      for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>((source[c] * a + (255 - a) * t[c] + 255) / 256);
    }
  }
  BitBlt(dc, rect.left, rect.top, w, hgt, memory, 0, 0, SRCCOPY);
}

TColor TskPngImage::GetPixel(int32_t x, int32_t y) {
  TskPngLayerIHDR* h = Header();
  if (!h || !h->HasStorage() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  const uint8_t* dib = RowPointer(y);
  switch (h->ColorType) {
    case 0: {
      int32_t bits = h->DibBitCount();
      // Scales the sample to 0..255: value 5 of a 4-bit row is 5 * 255 / 15 = 85.
      uint8_t level = GammaMap[PackedSample(dib, x, bits) * 255 / ((1u << bits) - 1)];
      return level | (level << 8) | (level << 16);
    }
    case 3: {
      // The palette already holds the gamma-corrected colours.
      const RGBQUAD& q = h->FBitmapInfo.bmiColors[PackedSample(dib, x, h->DibBitCount())];
      return q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16);
    }
    case 4:
      return dib[x] | (dib[x] << 8) | (dib[x] << 16);
    default:
      return dib[3 * x + 2] | (dib[3 * x + 1] << 8) | (dib[3 * x] << 16);
  }
}

void TskPngImage::SetPixel(int32_t x, int32_t y, TColor color) {
  TskPngLayerIHDR* h = Header();
  if (!h || !h->HasStorage() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  uint8_t* dib = RowPointer(y);
  switch (h->ColorType) {
    case 0:
    case 3:
      // An indexed or grey picture takes the palette entry nearest to the colour; the palette
      // itself does not change.
      if (h->FImagePalette)
        SetPackedSample(dib, x, h->DibBitCount(), GetNearestPaletteIndex(h->FImagePalette, ColorToRGB(color)));
      break;
    case 4:
      // Takes the red byte as the grey level and leaves the pixel's alpha alone.
      dib[x] = static_cast<uint8_t>(color);
      break;
    default:
      dib[3 * x] = static_cast<uint8_t>(color >> 16);
      dib[3 * x + 1] = static_cast<uint8_t>(color >> 8);
      dib[3 * x + 2] = static_cast<uint8_t>(color);
  }
}

void TskPngImage::AddAlphaChannel() {
  TskPngLayerIHDR* h = Header();
  if (!h || !h->HasStorage()) return;
  switch (h->ColorType) {
    case 0:
    case 2:
      // A grey picture below 8 bits has no grey + alpha form; only the 8- and 16-bit ones get one.
      if (h->ColorType == 0 && h->BitDepth < 8) return;
      // The DIB keeps its form, 8 bits for types 0 and 4 at these depths and 24 for types 2 and 6,
      // so a change of type and a new alpha plane are enough.
      h->ColorType = h->ColorType == 0 ? 4 : 6;
      h->FAlpha.assign(size_t(h->Width) * h->Height, 255);
      break;
    case 3: {
      TskPngLayertRNS* trns = FChunks.FindChunk<TskPngLayertRNS>();
      if (!trns) trns = AddChunk<TskPngLayertRNS>();
      if (!trns) return;
      std::memset(trns->AlphaTable, 255, sizeof trns->AlphaTable);
      // One entry for each index the depth allows; WriteChunk takes the number of entries from
      // this size.
      trns->ResizeData(1u << h->BitDepth);
      // Makes TransparencyKind answer ptAlpha, so the table is used entry by entry.
      trns->ColorKey = false;
      break;
    }
    default:
      break;
  }
}

// Answers null when the type may not be added: the four structural chunks, a second gAMA, tRNS or
// pHYs, or a picture without IHDR or IEND.
TskPngLayer* TskPngImage::AddChunkOfType(const char* type) {
  auto is = [type](const char* other) { return std::memcmp(type, other, 4) == 0; };
  if (is("IHDR") || is("IDAT") || is("PLTE") || is("IEND")) return nullptr;
  auto indexOfType = [this](const char* t) {
    for (int32_t i = 0; i < FChunks.Count(); ++i)
      if (FChunks.Item(i)->Type() == std::string(t, 4)) return i;
    return -1;
  };
  if ((is("gAMA") || is("tRNS") || is("pHYs")) && indexOfType(type) >= 0) return nullptr;
  if (!Header() || indexOfType("IEND") < 0) return nullptr;
  int32_t at;
  if (is("gAMA") || is("pHYs")) {
    // Directly behind IHDR and so before PLTE, whose colours pass through the gamma tables while
    // being read.
    at = 1;
  } else if (is("tRNS")) {
    int32_t plte = indexOfType("PLTE"), idat = indexOfType("IDAT");
    // Behind the palette it refers to and ahead of the image data, the place PNG gives it.
    at = plte >= 0 ? plte + 1 : idat >= 0 ? idat : 1;
  } else {
    // Takes IEND's place and pushes it back, so IEND stays last.
    at = indexOfType("IEND");
  }
  return FChunks.Insert(at, CreatePngChunk(this, type));
}

// Crops or extends at the right and bottom without scaling. Added pixels are zero, and opaque
// where there is an alpha plane. The new section is made first, so a failure there leaves the
// picture unchanged.
void TskPngImage::Resize(int32_t width, int32_t height) {
  TskPngLayerIHDR* h = Header();
  if (width <= 0 || height <= 0 || !h || !h->HasStorage()) return;
  const int32_t oldWidth = Width(), oldHeight = Height(), oldStride = h->FBytesPerRow;
  const int32_t bits = h->DibBitCount(), stride = StrideFor(bits, static_cast<uint32_t>(width));
  // The copy brings the colour table along, so an indexed picture keeps its colours in the new
  // section.
  TskPngBitmapInfo info = h->FBitmapInfo;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  HDC dc = CreateCompatibleDC(h->FImageDC);
  void* bits32 = nullptr;
  HBITMAP section = CreateDIBSection(dc, info.Info(), DIB_RGB_COLORS, &bits32, nullptr, 0);
  if (!section || !bits32) {
    if (section) DeleteObject(section);
    DeleteDC(dc);
    return;
  }
  auto* data = static_cast<uint8_t*>(bits32);
  std::memset(data, 0, size_t(stride) * height);
  const int32_t rows = std::min(height, oldHeight);
  const size_t rowCopy = static_cast<size_t>(std::min(stride, oldStride));
  // Both bitmaps run bottom up with different heights and strides, so the rows are matched by
  // their number from the top.
  for (int32_t y = 0; y < rows; ++y) std::memcpy(data + size_t(stride) * (height - 1 - y), RowPointer(y), rowCopy);
  if (!h->FAlpha.empty()) {
    std::vector<uint8_t> alpha(size_t(width) * height, 255);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(alpha.data() + size_t(width) * y, AlphaPlaneRow(y), static_cast<size_t>(std::min(width, oldWidth)));
    h->FAlpha = std::move(alpha);
  }
  if (!h->FLowBytes.empty()) {
    std::vector<uint8_t> low(size_t(stride) * height, 0);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(low.data() + size_t(stride) * (height - 1 - y), LowByteRow(y), rowCopy);
    h->FLowBytes = std::move(low);
  }
  HGDIOBJ old = SelectObject(dc, section);
  if (h->FImagePalette) {
    SelectPalette(dc, h->FImagePalette, FALSE);
    RealizePalette(dc);
  }
  // The canvas lets go, and the old context gets its first bitmap back, before context and bitmap
  // are deleted.
  FCanvas.SetHandle(nullptr);
  SelectObject(h->FImageDC, h->FOldBitmap);
  DeleteDC(h->FImageDC);
  DeleteObject(h->FImageHandle);
  // The fields change only here, because RowPointer, AlphaPlaneRow and LowByteRow used the old
  // stride and size for the copies above.
  h->FImageDC = dc;
  h->FOldBitmap = old;
  h->FImageHandle = section;
  h->FImageData = data;
  h->FBytesPerRow = stride;
  h->Width = static_cast<uint32_t>(width);
  h->Height = static_cast<uint32_t>(height);
  h->FBitmapInfo.bmiHeader.biWidth = width;
  h->FBitmapInfo.bmiHeader.biHeight = height;
  FCanvas.SetHandle(dc);
  Changed();
}
