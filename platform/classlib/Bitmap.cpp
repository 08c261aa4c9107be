/*
 * A bitmap keeps its picture in one GDI handle, and whatever changes size, depth or content builds
 * a new handle and installs it through ReplaceHandle. MakeDib creates the pixels, CopyPixels
 * carries the old picture over, and ReplaceHandle frees what was there before. The canvas has the
 * handle selected in its own DC, so FreeContext must run before the handle is deleted or given
 * away. The palette is built from the colour table on demand and dropped with the handle. Loading
 * and saving go through TDibData, with resources and form data wrapped around the same BMP path.
 */
#include "platform/classlib/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Filer.h"
#include "platform/runtime/Resources.h"

namespace {
int BitCountOf(TPixelFormat format) {
  switch (format) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    case pf15bit:
    case pf16bit:
      return 16;
    case pf24bit:
      return 24;
    // pfDevice and pfCustom count as 32 bits, like pf32bit.
    default:
      return 32;
  }
}

TPixelFormat FormatOf(int bitCount, DWORD redMask) {
  switch (bitCount) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 16:
      // Two layouts share 16 bits; a red mask of 0xF800 marks 5-6-5, anything else is taken as
      // 5-5-5.
      return redMask == 0xF800 ? pf16bit : pf15bit;
    case 24:
      return pf24bit;
    default:
      return pf32bit;
  }
}

// RGBQUAD stores blue first, so the arguments are turned round here.
RGBQUAD Quad(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

// The colour tables a new bitmap of a palette depth starts with: black and white; the sixteen
// classic colours; those sixteen, a 6 x 6 x 6 colour cube and a grey ramp.
std::vector<RGBQUAD> DefaultColors(int bitCount) {
  if (bitCount == 1) return {Quad(0, 0, 0), Quad(255, 255, 255)};
  if (bitCount > 8) return {};
  static constexpr BYTE classic[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                          {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                          {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                          {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  std::vector<RGBQUAD> colors;
  for (const auto& c : classic) colors.push_back(Quad(c[0], c[1], c[2]));
  if (bitCount == 4) return colors;
  // Six levels 51 apart run from 0 to 255. With the 16 classic colours, the 216 of the cube and
  // the 24 greys below, the table has exactly 256 entries.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) colors.push_back(Quad(BYTE(r * 51), BYTE(g * 51), BYTE(b * 51)));
  // The greys run from 8 to 238; black and white are already in the table.
  for (int i = 0; i < 24; ++i) colors.push_back(Quad(BYTE(8 + i * 10), BYTE(8 + i * 10), BYTE(8 + i * 10)));
  return colors;
}

std::shared_ptr<gdi::TBitmapObject> ObjectOf(HBITMAP handle) { return gdi::Find<gdi::TBitmapObject>(handle); }

// A bottom-up DIB section, zero-filled.
HBITMAP MakeDib(int32_t width, int32_t height, int bitCount, bool rgb565, const std::vector<RGBQUAD>& colors) {
  // Room for the largest table, 256 colours, whatever the depth; the three masks fit in the same
  // space.
  std::vector<uint8_t> buffer(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
  info->bmiHeader = BITMAPINFOHEADER{};
  info->bmiHeader.biWidth = width;
  // A positive height makes the rows bottom-up.
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biBitCount = static_cast<WORD>(bitCount);
  // Only 5-6-5 needs masks, which take the place of the colour table. Without them a 16-bit DIB is
  // 5-5-5.
  if (rgb565) {
    const DWORD masks[3] = {0xF800, 0x7E0, 0x1F};
    info->bmiHeader.biCompression = BI_BITFIELDS;
    std::memcpy(info->bmiColors, masks, sizeof masks);
  } else if (bitCount <= 8) {
    // A table longer than the depth can index is cut, for example to 16 entries at 4 bits.
    const size_t count = std::min<size_t>(colors.size(), size_t(1) << bitCount);
    info->bmiHeader.biClrUsed = static_cast<DWORD>(count);
    std::memcpy(info->bmiColors, colors.data(), count * sizeof(RGBQUAD));
  }
  void* bits = nullptr;
  HBITMAP handle = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Callers use the object behind the handle without a null check, so failure has to end here.
  if (!handle) throw EOutOfResources("Out of system resources");
  return handle;
}

// The pixels both pictures cover, converted to the destination's format.
void CopyPixels(const gdi::TBitmapObject& from, const gdi::TBitmapObject& to) {
  const gdi::TSurface src = gdi::SurfaceOf(from), dst = gdi::SurfaceOf(to);
  // Only the overlap is copied, aligned at the top left: 100 x 50 into 80 x 60 copies 80 x 50.
  const int w = std::min(from.Width, to.Width), h = std::min(from.Height, to.Height);
  gdi::TPixelConverter convert(src, dst);
  for (int y = 0; y < h; ++y) gdi::ConvertRow(src, y, 0, dst, y, 0, w, convert);
}

// Returns a new handle that the caller owns, with the same depth, 16-bit layout and colour table.
HBITMAP CopyOf(const gdi::TBitmapObject& source) {
  const bool rgb565 = source.BitCount == 16 && source.Masks[0] == 0xF800;
  HBITMAP copy = MakeDib(source.Width, source.Height, source.BitCount, rgb565, source.Colors);
  CopyPixels(source, *ObjectOf(copy));
  return copy;
}

// A bitmap resource may lack the file header: one is put in front, pointing past the header
// and colour table.
void AddFileHeader(const uint8_t* data, size_t size, TMemoryStream& out) {
  if (size < sizeof(BITMAPINFOHEADER)) throw EInvalidGraphic("Bitmap image is not valid");
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  // A colour count of 0 means a full table. An 8-bit DIB with a 40-byte header then has 256 * 4 =
  // 1024 bytes of colours, and its pixels start at 14 + 40 + 1024 = 1078.
  size_t table = header.biBitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount) * 4 : 0;
  // With the plain header the three 4-byte masks follow it; longer headers hold them inside
  // biSize.
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof header) table += 12;
  BITMAPFILEHEADER file;
  file.bfType = 0x4D42;
  file.bfSize = static_cast<DWORD>(sizeof file + size);
  file.bfOffBits = static_cast<DWORD>(sizeof file + std::min<size_t>(header.biSize, 1024) + table);
  out.WriteBuffer(&file, sizeof file);
  out.WriteBuffer(data, static_cast<int32_t>(size));
  // Rewinds, so that the reader starts at the new file header.
  out.SetPosition(0);
}
}  // namespace

// --- TBitmapCanvas

void TBitmapCanvas::CreateHandle() {
  FDc = CreateCompatibleDC(nullptr);
  // The objects the DC came with are kept, because they must be selected again before the DC is
  // deleted.
  if (FBitmap->FHandle) FOldBitmap = SelectObject(FDc, FBitmap->FHandle);
  if (HPALETTE palette = FBitmap->Palette()) FOldPalette = SelectPalette(FDc, palette, TRUE);
  SetHandle(FDc);
}

void TBitmapCanvas::FreeContext() {
  // Without a DC there is nothing to do, so the callers need not check first.
  if (!FDc) return;
  // The base canvas gives up the DC before it is taken apart.
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(FDc, std::exchange(FOldBitmap, nullptr));
  if (FOldPalette) SelectPalette(FDc, std::exchange(FOldPalette, nullptr), TRUE);
  DeleteDC(std::exchange(FDc, nullptr));
}

// --- TBitmap

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first: GDI does not delete a bitmap that is still selected into a DC.
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

void TBitmap::Changed() { TGraphic::Changed(); }

// Takes ownership of the handle and frees the old one together with the palette made for it. With
// a null handle the width and height stay as they were, so the caller sets them.
void TBitmap::ReplaceHandle(HBITMAP handle, TPixelFormat format, TBitmapHandleType type) {
  if (FCanvas) FCanvas->FreeContext();
  // The comparison keeps the bitmap alive when its own handle is set again.
  if (HBITMAP old = std::exchange(FHandle, handle); old && old != handle) DeleteObject(old);
  if (FPalette) DeleteObject(std::exchange(FPalette, nullptr));
  FPixelFormat = format;
  FHandleType = type;
  if (auto object = ObjectOf(handle)) {
    FWidth = object->Width;
    FHeight = object->Height;
  }
}

HBITMAP TBitmap::Handle() {
  if (FCanvas) FCanvas->FreeContext();
  return FHandle;
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas is reported as a change of the bitmap.
    FCanvas->OnChange = TNotifyEvent::Bind<&TBitmap::CanvasChanged>(this);
  }
  return FCanvas.get();
}

void TBitmap::SetHandle(HBITMAP handle) {
  auto object = ObjectOf(handle);
  // A null or unknown handle empties the bitmap but keeps its pixel format.
  if (!object) {
    ReplaceHandle(nullptr, FPixelFormat, bmDIB);
    FWidth = FHeight = 0;
  } else {
    const TPixelFormat format = object->IsDib           ? FormatOf(object->BitCount, object->Masks[0])
                                : object->BitCount == 1 ? pf1bit
                                                        : pfDevice;
    ReplaceHandle(handle, format, object->IsDib ? bmDIB : bmDDB);
  }
  Changed();
}

HBITMAP TBitmap::ReleaseHandle() {
  if (!FHandle) return nullptr;
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP released = FHandle;
  // The caller gets the original and the bitmap keeps the copy. FHandle changes only once the copy
  // exists, so a failed copy leaves the bitmap intact.
  FHandle = CopyOf(*ObjectOf(released));
  return released;
}

HPALETTE TBitmap::Palette() {
  auto object = ObjectOf(FHandle);
  // Made on the first call and kept until the handle or the palette is replaced. Depths above 8
  // bits give null unless a palette was set.
  if (!FPalette && object && object->BitCount <= 8 && !object->Colors.empty()) {
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + object->Colors.size() * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(object->Colors.size());
    for (size_t i = 0; i < object->Colors.size(); ++i) {
      const RGBQUAD& c = object->Colors[i];
      palette->palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
    }
    FPalette = CreatePalette(palette);
  }
  return FPalette;
}

void TBitmap::SetPalette(HPALETTE palette) {
  if (FPalette != palette) {
    if (FCanvas) FCanvas->FreeContext();
    if (FPalette) DeleteObject(FPalette);
    FPalette = palette;
  }
  auto object = ObjectOf(FHandle);
  if (palette && object && object->BitCount <= 8) {
    // The depth limits the entries taken, 16 for a 4-bit bitmap. The pixels keep their indices, so
    // the picture takes on the new colours.
    std::vector<PALETTEENTRY> entries(size_t(1) << object->BitCount);
    const UINT count = GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    object->Colors.resize(count);
    for (UINT i = 0; i < count; ++i) object->Colors[i] = Quad(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
  }
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FPixelFormat) return;
  auto object = ObjectOf(FHandle);
  // With no pixels to convert, the format is only noted; SetSize uses it when it makes them.
  if (!object) {
    FPixelFormat = format;
    return;
  }
  const int bits = BitCountOf(format);
  HBITMAP converted = MakeDib(FWidth, FHeight, bits, format == pf16bit, DefaultColors(bits));
  // The old pixels are read here, so this has to come before ReplaceHandle deletes them.
  CopyPixels(*object, *ObjectOf(converted));
  ReplaceHandle(converted, format, bmDIB);
  Changed();
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  auto object = ObjectOf(FHandle);
  // A bitmap with one side 0 has no handle, yet the other side is remembered below. On a new
  // bitmap SetWidth(100) gives 100 x 0 without pixels, and SetHeight(50) then creates 100 x 50.
  if (width == 0 || height == 0) {
    ReplaceHandle(nullptr, FPixelFormat, FHandleType);
  } else {
    const int bits = BitCountOf(FPixelFormat);
    HBITMAP resized =
        MakeDib(width, height, bits, FPixelFormat == pf16bit, object ? object->Colors : DefaultColors(bits));
    // The old colour table was passed on above, so palette pixels keep their colours.
    if (object) CopyPixels(*object, *ObjectOf(resized));
    ReplaceHandle(resized, FPixelFormat, FHandleType);
  }
  FWidth = width;
  FHeight = height;
  Changed();
}

// Writing through the returned pointer does not call Changed, and the pointer is good only until
// the handle is replaced.
void* TBitmap::ScanLine(int32_t row) {
  auto object = ObjectOf(FHandle);
  if (!object || row < 0 || row >= object->Height) throw EInvalidGraphicOperation("Scan line index out of range");
  return object->Row(row);
}

TColor TBitmap::TransparentColor() {
  if (FTransparentMode == tmFixed) return static_cast<TColor>(ColorToRGB(FTransparentColor));
  if (Empty()) return clDefault;
  // Row 0 is the top, so FHeight - 1 is the bottom row.
  return Canvas()->Pixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  FTransparentColor = color;
  // Setting clDefault returns to the automatic choice.
  FTransparentMode = color == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
  if (mode == FTransparentMode) return;
  if (mode == tmAuto)
    FTransparentColor = clDefault;
  else
    FTransparentColor = TransparentColor();
  FTransparentMode = mode;
  Changed();
}

void TBitmap::Assign(TPersistent* source) {
  if (source == this) return;
  if (!source) {
    ReplaceHandle(nullptr, FPixelFormat, bmDIB);
    FWidth = FHeight = 0;
    Changed();
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    auto object = ObjectOf(bitmap->FHandle);
    ReplaceHandle(object ? CopyOf(*object) : nullptr, bitmap->FPixelFormat, bitmap->FHandleType);
    // The size is copied separately, since an empty source can still have one side that is not 0.
    FWidth = bitmap->FWidth;
    FHeight = bitmap->FHeight;
    FTransparentColor = bitmap->FTransparentColor;
    FTransparentMode = bitmap->FTransparentMode;
    TGraphic::SetTransparent(bitmap->Transparent());
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  if (Empty()) return;
  HDC target = canvas->Handle();
  HDC source = Canvas()->Handle();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (Transparent()) {
    // The transparent path does not use the canvas's CopyMode; only the plain one below does.
    TransparentBlt(target, rect.left, rect.top, w, h, source, 0, 0, FWidth, FHeight, ColorToRGB(TransparentColor()));
    return;
  }
  // COLORONCOLOR drops surplus lines when shrinking instead of merging their colours. The old mode
  // is put back because the DC belongs to the target canvas.
  const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
  StretchBlt(target, rect.left, rect.top, w, h, source, 0, 0, FWidth, FHeight, canvas->CopyMode());
  SetStretchBltMode(target, oldMode);
}

void TBitmap::LoadFromStream(TStream& stream) {
  // Reading and creating come before ReplaceHandle, so an exception from either leaves the old
  // picture in place.
  const TDibData dib = ReadBmp(stream);
  std::vector<RGBQUAD> colors;
  // A colour is 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0.
  for (uint32_t c : dib.Colors) colors.push_back(Quad(BYTE(c >> 16), BYTE(c >> 8), BYTE(c)));
  const bool rgb565 = dib.Masks[0] == 0xF800;
  HBITMAP loaded = MakeDib(dib.Width, dib.Height, dib.BitCount, rgb565, colors);
  auto object = ObjectOf(loaded);
  for (int32_t y = 0; y < dib.Height; ++y) std::memcpy(object->Row(y), dib.Row(y), static_cast<size_t>(dib.Stride()));
  ReplaceHandle(loaded, FormatOf(dib.BitCount, rgb565 ? 0xF800 : 0), bmDIB);
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
  auto object = ObjectOf(FHandle);
  if (!object) return;
  TDibData dib;
  dib.Width = object->Width;
  dib.Height = object->Height;
  dib.BitCount = static_cast<uint16_t>(object->BitCount);
  if (object->BitCount == 16 && object->Masks[0] == 0xF800) dib.Masks = {0xF800, 0x7E0, 0x1F};
  // The reverse of the packing read in LoadFromStream.
  for (const RGBQUAD& c : object->Colors) dib.Colors.push_back(c.rgbBlue | c.rgbGreen << 8 | c.rgbRed << 16);
  dib.Bits.resize(static_cast<size_t>(dib.Stride()) * dib.Height);
  for (int32_t y = 0; y < dib.Height; ++y) std::memcpy(dib.Row(y), object->Row(y), static_cast<size_t>(dib.Stride()));
  WriteBmp(stream, dib);
}

void TBitmap::DefineProperties(TFiler* filer) {
  const auto read = [this](TStream& stream) {
    if (stream.Size() < 4) throw EReadError("Bitmap data too short");
    const auto size = stream.ReadValue<uint32_t>();
    // The size must match the rest of the stream exactly; a 70-byte file is stored as 74 bytes.
    if (size != stream.Size() - 4)
      throw EReadError("Bitmap data of " + std::to_string(stream.Size() - 4) + " bytes gives its size as " +
                       std::to_string(size));
    if (size == 0)
      Assign(nullptr);
    else
      LoadFromStream(stream);
  };
  const auto write = [this](TStream& stream) {
    // The file goes to memory first because its size has to be written ahead of it.
    TMemoryStream file;
    SaveToStream(file);
    stream.WriteValue(static_cast<uint32_t>(file.Size()));
    stream.CopyFrom(file, 0);
  };
  filer->DefineBinaryProperty("Data", read, write, !Empty());
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  TResourceStream resource(instance, name, RT_BITMAP);
  const auto* data = static_cast<const uint8_t*>(resource.Memory());
  const size_t size = static_cast<size_t>(resource.Size());
  // Data starting with "BM" already has its file header and is read directly.
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return LoadFromStream(resource);
  TMemoryStream file;
  AddFileHeader(data, size, file);
  LoadFromStream(file);
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id) { LoadFromResourceName(instance, MAKEINTRESOURCE(id)); }

void TBitmap::Dormant() {
  if (FCanvas) FCanvas->FreeContext();
}
