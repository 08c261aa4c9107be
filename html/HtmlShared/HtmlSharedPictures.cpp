// Pictures of the HTML control: the display palette, the image cache and its kinds, image maps,
// regions from pictures, loading, sizing, preparing for the display, drawing and printing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "html/Dither.h"
#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlImageCache.h"
#include "html/HtmlShared/HtmlImageMap.h"
#include "html/HtmlShared/HtmlPictures.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/PngCodec.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Jpeg.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Streams.h"
#include "platform/user/User.h"

// Builds 256 entries: 10 static colours, 215 from the 6x6x6 cube without white, 20 greys, one
// near-white and the other 10 static colours. The two static halves stay at the ends of the
// palette.
void BuildDisplayPalette() {
  // The static colours of a palette screen are those of the default palette.
  std::vector<TPaletteColor> statics = DefaultPaletteColors();
  // Exactly 20 entries are needed: the halves are cut at begin() + 10, and another number would
  // change the total of 256.
  statics.resize(20, TPaletteColor{0, 0, 0});
  std::vector<TPaletteColor> colors(statics.begin(), statics.begin() + 10);
  const uint8_t levels[6] = {55, 115, 165, 205, 235, 255};
  for (uint8_t blue : levels)
    for (uint8_t green : levels)
      for (uint8_t red : levels)
        if (red != 255 || green != 255 || blue != 255) colors.push_back({red, green, blue});
  // Greys run from 135 to 245 in steps of 5. The skipped values 7, 15 and 21 would give 165, 205
  // and 235, which the cube already holds as greys.
  for (int i = 1; i <= 23; ++i)
    if (i != 7 && i != 15 && i != 21) {
      const auto grey = static_cast<uint8_t>(5 * i + 130);
      colors.push_back({grey, grey, grey});
    }
  colors.push_back({255, 255, 254});
  colors.insert(colors.end(), statics.begin() + 10, statics.end());
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = CreatePaletteOf(colors);
}

// The caller owns the copy. Null is returned on screens deeper than 8 bits, which need no palette,
// and for a palette without colours.
HPALETTE ClonePalette(HPALETTE palette) {
  if (ScreenColorBits > 8) return nullptr;
  std::vector<TPaletteColor> colors = PaletteColors(palette);
  return colors.empty() ? nullptr : CreatePaletteOf(colors);
}

// ---- pictures ----

TMemoryStream* PendingImageStream = nullptr;

// Looks at the first five bytes and puts the position back, so a caller can test a stream and go
// on reading. The checks on n keep a short stream from matching a longer signature; "GIF8"
// followed by anything but '9' counts as itGIF87.
ImageKind ImageStreamType(TStream& stream) {
  uint8_t b[5] = {};
  int64_t at = stream.Position();
  stream.SetPosition(0);
  int32_t n = stream.Read(b, 5);
  stream.SetPosition(at);
  if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0) return n >= 5 && b[4] == '9' ? itGIF89 : itGIF87;
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return itBMP;
  if (n >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return itPNG;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8) return itJPEG;
  return itUnknown;
}

ImageKind ImageFileType(const std::string& fileName) {
  try {
    // A file that cannot be opened or read ends in the handler below and is reported as unknown,
    // not as an error.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    if (file.Size() < 10) return itUnknown;
    return ImageStreamType(file);
  } catch (const EStreamError&) {
    return itUnknown;
  }
}

namespace {
// Most significant byte first, as PNG stores its numbers: 00 00 01 2C gives 300.
uint32_t ReadBigEndian(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}
}  // namespace

// Walks the PNG chunks ahead of the image data, remembers the palette, and reports the first
// palette entry whose alpha is 0. The colour is written only when true is returned, with red in
// the low byte.
bool PngTransparentColor(TStream& stream, uint32_t& color) {
  int64_t at = stream.Position();
  bool found = false;
  try {
    stream.SetPosition(0);
    uint8_t sig[8];
    if (stream.Read(sig, 8) == 8 && sig[0] == 0x89 && std::memcmp(sig + 1, "PNG", 3) == 0) {
      uint8_t colorType = 0;
      std::vector<uint8_t> palette;
      while (stream.Position() < stream.Size()) {
        uint32_t length = ReadBigEndian(stream);
        char type[4];
        stream.ReadBuffer(type, 4);
        std::string t(type, 4);
        // PNG requires tRNS to stand before the image data, so nothing of use follows here.
        if (t == "IDAT") break;
        // Chunks longer than their kind can be end the scan: the file is not what it claims.
        if ((t == "IHDR" && length != 13) || (t == "PLTE" && length > 768) || (t == "tRNS" && length > 256)) break;
        if (t == "IHDR" || t == "PLTE" || t == "tRNS") {
          std::vector<uint8_t> data(length);
          if (length > 0) stream.ReadBuffer(data.data(), static_cast<int32_t>(length));
          // Reading past the checksum leaves the stream at the next chunk's length.
          ReadBigEndian(stream);  // CRC
          if (t == "IHDR") {
            // Byte 9 follows four bytes of width, four of height and one of bit depth. The exact
            // length of 13 was checked above, so the index is in range.
            colorType = data[9];
            if (colorType != 2 && colorType != 3) break;
          } else if (t == "PLTE") {
            palette = std::move(data);
          } else {
            // Alpha byte i belongs to palette triple i; the last condition stops at the end of a
            // short palette. With alphas 255, 0 and a second triple 10 20 30 in hex, the colour is
            // 0x302010.
            for (size_t i = 0; colorType == 3 && i < data.size() && 3 * i + 2 < palette.size(); ++i) {
              if (data[i] == 0) {
                color = palette[3 * i] | (palette[3 * i + 1] << 8) | (palette[3 * i + 2] << 16);
                found = true;
                break;
              }
            }
            break;
          }
        } else {
          // Skips the data and the four checksum bytes: a chunk of 9 bytes moves the stream on by
          // 13.
          stream.Seek(static_cast<int64_t>(length) + 4, soCurrent);
        }
      }
    }
  } catch (const EStreamError&) {
  }
  // Reached after read errors too, so the caller's position is restored either way.
  stream.SetPosition(at);
  return found;
}

TBitmapItem::~TBitmapItem() {
  delete Image;
  delete Mask;
}

TStringBitmapList::TStringBitmapList() { StartGdiPlus(); }

TStringBitmapList::~TStringBitmapList() {
  // Cached pictures may be GDI+ images and have to be released while GDI+ is still running.
  Clear();
  StopGdiPlus();
}

// A picture entry starts with one use, held by whoever adds it, so the sweeps leave it alone until
// DecUsage is called. Its bytes count towards the budget at once.
int32_t TStringBitmapList::AddObject(const std::string& key, TObject* item) {
  int32_t index = TStringList::AddObject(key, item);
  if (auto* entry = dynamic_cast<TBitmapItem*>(item)) {
    ++entry->UsageCount;
    FBytes += entry->Bytes;
  }
  return index;
}

// Frees entries whatever their usage count, so pictures obtained from GetImage are invalid
// afterwards.
void TStringBitmapList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete Objects(i);
  TStringList::Clear();
  FBytes = 0;
}

void TStringBitmapList::FreeEntry(int32_t index) {
  // The size has to be read before the entry is deleted.
  FBytes -= Item(index)->Bytes;
  delete Item(index);
  Delete(index);
}

// Drops unused entries from the end until the new bytes fit, and returns false if those in use
// still fill the budget. With a budget of 100, 90 held and 20 wanted, freeing an unused 30 leaves
// 60 + 20, which fits. Going backwards keeps the indexes still to be visited valid.
bool TStringBitmapList::MakeRoom(int64_t bytes) {
  for (int32_t i = Count() - 1; i >= 0 && FBytes + bytes > PictureBudget; --i)
    if (Item(i)->UsageCount < 1) FreeEntry(i);
  return FBytes + bytes <= PictureBudget;
}

// Counts one use and restarts the entry's age; the matching release is DecUsage with the entry's
// key. The picture still belongs to the cache.
TObject* TStringBitmapList::GetImage(int32_t index) {
  TBitmapItem* entry = Item(index);
  entry->Age = 0;
  ++entry->UsageCount;
  return entry->Image;
}

void TStringBitmapList::DecUsage(const std::string& key) {
  int32_t i = IndexOf(key);
  if (i >= 0) --Item(i)->UsageCount;
}

// Applies the new limit to present ages without advancing them, then keeps it for later PurgeCache
// calls.
void TStringBitmapList::SetCacheCount(int32_t count) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (Item(i)->Age > count && Item(i)->UsageCount <= 0) FreeEntry(i);
  }
  FSweepLimit = count;
}

// One call is one step of age, for used entries as well. With a limit of 2, an unused entry goes
// on the third sweep after its last GetImage, when its age reaches 3.
void TStringBitmapList::PurgeCache() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TBitmapItem* entry = Item(i);
    if (++entry->Age > FSweepLimit && entry->UsageCount < 1) FreeEntry(i);
  }
}

TBitmap* PendingImageBitmap = nullptr;
TBitmap* MissingImageBitmap = nullptr;
TBitmap* MissingImageMask = nullptr;

namespace {
// The holder frees the bitmap if loading raises; on success the caller owns it.
TBitmap* BitmapResource(int id) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromResourceID(HInstance, id);
  return bitmap.release();
}
}  // namespace

void HtmlSharedInitialization() {
  // Releasing earlier images first allows initialization to be run again.
  FreeSharedImages();
  HDC screen = GetDC(nullptr);
  // Colour depth is bits per pixel times planes; InitDisplayGlobals reduces it to 4, 8 or 24 and
  // builds the palette for 8.
  InitDisplayGlobals(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  ReleaseDC(nullptr, screen);
  PendingImageBitmap = BitmapResource(1002);
  MissingImageBitmap = BitmapResource(1001);
  MissingImageMask = BitmapResource(1005);
  // Cursors are registered only if the application's Screen object exists.
  if (Screen) {
    Screen->SetCursors(LinkCursor, LoadCursor(HInstance, MAKEINTRESOURCE(1003).c_str()));
    Screen->SetCursors(UpDownCursor, LoadCursor(HInstance, "UPDOWNCURSOR"));
    Screen->SetCursors(UpOnlyCursor, LoadCursor(HInstance, "UPONLYCURSOR"));
    Screen->SetCursors(DownOnlyCursor, LoadCursor(HInstance, "DOWNONLYCURSOR"));
  }
  PendingImageStream = new TMemoryStream;
}

// The pointers are reset after deletion, so a second call, or one before initialization, finds
// nothing to free.
void FreeSharedImages() {
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = nullptr;
  delete PendingImageBitmap;
  delete MissingImageBitmap;
  delete MissingImageMask;
  PendingImageBitmap = MissingImageBitmap = MissingImageMask = nullptr;
  delete PendingImageStream;
  PendingImageStream = nullptr;
}

// Returns zeroed memory to be released with FreeAllocRec. A size of 0 or less still takes one
// byte, so a null from calloc means failure, while ASize keeps the size asked for.
AllocRec* NewAllocRec(int32_t size) {
  void* memory = std::calloc(static_cast<size_t>(std::max(size, 1)), 1);
  if (!memory) throw EAbort("");
  auto* block = new AllocRec;
  block->Ptr = memory;
  block->ASize = size;
  return block;
}

void FreeAllocRec(AllocRec* block) {
  if (!block) return;
  std::free(block->Ptr);
  delete block;
}

// ---- image maps ----

TMapItem::TMapItem() : Areas(new TStringList), AreaTargets(new TStringList), AreaTitles(new TStringList) {}

TMapItem::~TMapItem() {
  // The object slots of Areas hold region handles, not objects, so they go back to GDI here before
  // the list that carries them is deleted.
  for (int32_t i = 0; i < Areas->Count(); ++i) DeleteObject(reinterpret_cast<HRGN>(Areas->Objects(i)));
  delete Areas;
  delete AreaTargets;
  delete AreaTitles;
}

namespace {

// The numbers of a COORDS value: tokens end at a comma or a blank, commas and blanks between
// them are passed over, and a token that is not a number counts as 0.
std::vector<int32_t> CoordNumbers(const std::string& value) {
  // For "10, 20 30" the first token ends at the comma, the next at the blank and the last at the
  // end of the string, giving 10, 20, 30. At most 301 numbers are taken.
  std::vector<int32_t> numbers;
  std::string rest = Trim(value);
  while (!rest.empty() && numbers.size() < 301) {
    size_t comma = rest.find(','), blank = rest.find(' ');
    // The nearer separator ends the token. With neither left, end is npos and the rest of the
    // string is the last token.
    size_t end = comma != std::string::npos && (blank == std::string::npos || comma < blank) ? comma : blank;
    std::string token = Trim(rest.substr(0, end)).substr(0, 20);
    rest = end == std::string::npos ? "" : rest.substr(end);
    size_t skip = rest.find_first_not_of(", ");
    rest = skip == std::string::npos ? "" : rest.substr(skip);
    numbers.push_back(StrToIntDef(token, 0));
  }
  return numbers;
}

}  // namespace

// Gathers the attributes first, as they may come in any order, then builds the region. Areas,
// AreaTargets and AreaTitles grow together, so one index describes one area.
void TMapItem::AddArea(const TAttributeList& attributes) {
  // Areas beyond the first thousand are ignored.
  if (Areas->Count() >= 1000) return;
  enum { Rect, Circle, Poly } shape = Rect;
  std::string href, target, title;
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    TAttribute* a = attributes.Attr(i);
    switch (a->Symbol) {
      case TitleSy:
        title = a->Text;
        break;
      case HrefSy:
        href = a->Text;
        break;
      case TargetSy:
        target = a->Text;
        break;
      case NoHrefSy:
        href.clear();
        break;
      case ShapeSy: {
        // Four letters suffice, so "circ" and "circle" are alike, as are "poly" and "polygon".
        // Other values leave the shape as it is, a rectangle by default.
        std::string s = LowerCase(a->Text.substr(0, 4));
        if (s == "circ")
          shape = Circle;
        else if (s == "poly")
          shape = Poly;
        break;
      }
      case CoordsSy:
        numbers = CoordNumbers(a->Text);
        break;
      default:
        break;
    }
  }
  HRGN region = nullptr;
  if (shape == Rect && numbers.size() >= 4) {
    // GDI leaves out the right and bottom edges; adding 1 makes 0,0,10,10 include the point 10,10.
    region = CreateRectRgn(numbers[0], numbers[1], numbers[2] + 1, numbers[3] + 1);
  } else if (shape == Circle && numbers.size() >= 3) {
    int32_t x = numbers[0], y = numbers[1], r = numbers[2];
    // The same extra pixel applies to the bounding box: centre 50,50 with radius 10 gives 40,40 to
    // 61,61.
    region = CreateEllipticRgn(x - r, y - r, x + r + 1, y + r + 1);
  } else if (shape == Poly && numbers.size() >= 6) {
    std::vector<POINT> points;
    // Numbers are taken in pairs and an odd last one is dropped, so seven numbers make three
    // points.
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) points.push_back({numbers[k], numbers[k + 1]});
    region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
  }
  // Too few numbers or a failed GDI call adds nothing to the three lists, which keeps them in
  // step.
  if (!region) return;
  Areas->AddObject(href, reinterpret_cast<TObject*>(region));
  AreaTargets->Add(target);
  AreaTitles->Add(title);
}

// The first area containing the point decides, so earlier areas cover later ones. On success the
// caller owns the new target; on false, target and title are left unchanged.
bool TMapItem::GetURL(int32_t x, int32_t y, TUrlTarget*& target, std::string& title) const {
  for (int32_t i = 0; i < Areas->Count(); ++i) {
    if (!PtInRegion(reinterpret_cast<HRGN>(Areas->Objects(i)), x, y)) continue;
    // An area without a link ends the search, which lets it cut a hole in a linked area listed
    // after it.
    if (Areas->Strings(i).empty()) return false;
    target = new TUrlTarget;
    target->Url = Areas->Strings(i);
    target->Target = AreaTargets->Strings(i);
    title = AreaTitles->Strings(i);
    return true;
  }
  return false;
}

// ---- regions from pictures ----

namespace {

// Returns the pixel as 0xRRGGBB for each supported depth. DIB pixels store blue first, so the low
// byte is blue.
uint32_t DibPixel(const TDibData& d, int32_t x, int32_t y) {
  const uint8_t* row = d.Row(y);
  // An index beyond the colour table reads as black.
  auto fromTable = [&d](uint32_t index) { return index < d.Colors.size() ? d.Colors[index] & 0xFFFFFF : 0u; };
  switch (d.BitCount) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
      return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
      // An even x is in the high half of the byte, an odd x in the low half.
      return fromTable((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8:
      return fromTable(row[x]);
    case 16: {
      uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
      // Stretches 5 bits to 8 by repeating the top bits, so 0 stays 0, 16 becomes 132 and 31
      // becomes 255.
      auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
      return (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
    }
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default:
      return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
  }
}

// Rectangles gathered for one ExtCreateRegion call, ORed into the result when full.
class TRegionBuilder {
 public:
  // The transform is kept as a pointer and must outlive the builder; null means no transform.
  explicit TRegionBuilder(const XFORM* transform) : FTransform(transform) {}
  void Add(const RECT& r) {
    FRects.push_back(r);
    if (FRects.size() == 2000) Flush();
  }
  // Sends the last partial batch. The caller owns the region, which is null if no rectangle
  // produced one.
  HRGN Finish() {
    Flush();
    return FResult;
  }

 private:
  void Flush() {
    if (FRects.empty()) return;
    std::vector<char> data(sizeof(RGNDATAHEADER) + FRects.size() * sizeof(RECT));
    RGNDATAHEADER header;
    header.nCount = static_cast<DWORD>(FRects.size());
    header.nRgnSize = static_cast<DWORD>(FRects.size() * sizeof(RECT));
    // The bounds start inside out, so the first rectangle replaces left and top; right and bottom
    // can start at 0 because picture coordinates are not negative.
    header.rcBound = {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(), 0, 0};
    for (const RECT& r : FRects) {
      header.rcBound.left = std::min(header.rcBound.left, r.left);
      header.rcBound.top = std::min(header.rcBound.top, r.top);
      header.rcBound.right = std::max(header.rcBound.right, r.right);
      header.rcBound.bottom = std::max(header.rcBound.bottom, r.bottom);
    }
    // ExtCreateRegion expects the rectangles directly behind the header in one block.
    std::memcpy(data.data(), &header, sizeof header);
    std::memcpy(data.data() + sizeof header, FRects.data(), FRects.size() * sizeof(RECT));
    HRGN part =
        ExtCreateRegion(FTransform, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    FRects.clear();
    if (!part) return;
    if (!FResult) {
      FResult = part;
    } else {
      // The batch is merged into the result, after which its own handle is no longer needed.
      CombineRgn(FResult, FResult, part, RGN_OR);
      DeleteObject(part);
    }
  }

  const XFORM* FTransform;
  std::vector<RECT> FRects;
  HRGN FResult = nullptr;
};

}  // namespace

// Covers the pixels that differ from keyColor, given as 0xRRGGBB like DibPixel's result.
// Neighbouring pixels of a row become one rectangle: in a row of five where x = 0 and x = 3 have
// the key colour, the rectangles span 1 to 3 and 4 to 5, right edge excluded.
HRGN RegionFromDib(const TDibData& picture, const XFORM* transform, uint32_t keyColor) {
  keyColor &= 0xFFFFFF;
  TRegionBuilder builder(transform);
  for (int32_t y = 0; y < picture.Height; ++y) {
    for (int32_t x = 0; x < picture.Width;) {
      if (DibPixel(picture, x, y) == keyColor) {
        ++x;
        continue;
      }
      int32_t start = x;
      while (x < picture.Width && DibPixel(picture, x, y) != keyColor) ++x;
      builder.Add(RECT{start, y, x, y + 1});
    }
  }
  return builder.Finish();
}

// ---- loading pictures ----

namespace {
// Swaps red and blue between the TColor order and DibPixel's: 0x0000FF, red as a TColor, becomes
// 0xFF0000. The top byte is dropped.
uint32_t Rgb(uint32_t color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }
}  // namespace

// Makes a one-bit mask that is white where the picture is transparent. The caller owns it; an
// empty picture or a failure gives null.
TBitmap* GetImageMask(TBitmap& bitmap, bool useColor, uint32_t color) {
  try {
    TDibData dib = BitmapToDib(bitmap);
    if (dib.Width <= 0 || dib.Height <= 0) return nullptr;
    // Without a given colour, the first pixel of the last row sets the transparent one.
    uint32_t key = useColor ? Rgb(color) : DibPixel(dib, 0, dib.Height - 1);
    TDibData mask;
    mask.Width = dib.Width;
    mask.Height = dib.Height;
    mask.BitCount = 1;
    mask.Colors = {0x000000, 0xFFFFFF};
    // Zero bits are black, the opaque state, so the loop has to set just the transparent pixels.
    mask.Bits.assign(static_cast<size_t>(mask.Stride()) * mask.Height, 0);
    for (int32_t y = 0; y < dib.Height; ++y)
      for (int32_t x = 0; x < dib.Width; ++x)
        if (DibPixel(dib, x, y) == key) mask.Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return DibToBitmap(mask);
  } catch (const Exception&) {
    return nullptr;
  }
}

// Decodes JPEG, PNG or BMP into a display-ready bitmap, with a mask where transparency calls for
// one. The transparency argument goes both ways: JPEG clears it, a PNG with a transparent colour
// sets it, and otherwise the caller's value stands. The caller owns bitmap and mask, and both are
// null on failure.
TBitmap* DecodeImageStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask) {
  mask = nullptr;
  if (!stream || stream->Size() < 20) return nullptr;
  std::unique_ptr<TBitmap> bitmap;
  std::unique_ptr<TBitmap> ownMask;
  try {
    stream->SetPosition(0);
    ImageKind kind = ImageStreamType(*stream);
    uint32_t pngColor = 0;
    switch (kind) {
      case itJPEG: {
        transparency = NoTransparency;
        TJPEGImage jpeg;
        jpeg.LoadFromStream(*stream);
        bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&jpeg);
        break;
      }
      case itPNG: {
        // Must precede loading the PNG, which moves the stream; the check itself restores the
        // position.
        if (PngTransparentColor(*stream, pngColor)) transparency = PngTransparency;
        TPNGImage png;
        png.LoadFromStream(*stream);
        bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&png);
        break;
      }
      case itBMP:
        bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromStream(*stream);
        break;
      default:
        return nullptr;
    }
    // The mask is taken before display preparation, because dithering or conversion could change
    // the colours it compares.
    if (transparency == CornerTransparency) ownMask.reset(GetImageMask(*bitmap, false, 0));
    if (transparency == PngTransparency) {
      ownMask.reset(GetImageMask(*bitmap, true, pngColor));
      // Transparent pixels are kept black, so that the picture ORs in over its masked place.
      TDibData dib = BitmapToDib(*bitmap);
      uint32_t key = Rgb(pngColor);
      // With a colour table, blackening the matching entries changes their pixels at once, without
      // touching the bits.
      if (dib.BitCount <= 8) {
        for (uint32_t& c : dib.Colors)
          if ((c & 0xFFFFFF) == key) c = 0;
      } else {
        for (int32_t y = 0; y < dib.Height; ++y)
          for (int32_t x = 0; x < dib.Width; ++x)
            if (DibPixel(dib, x, y) == key) std::fill_n(dib.Row(y) + x * (dib.BitCount / 8), 3, 0);
      }
      bitmap.reset(DibToBitmap(dib));
    }
    // Ownership passes through the call: PrepareBitmapForDisplay returns either the same bitmap or
    // a replacement after freeing it.
    bitmap.reset(PrepareBitmapForDisplay(bitmap.release()));
    if (!bitmap) return nullptr;
  } catch (const Exception&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The mask is handed over only after the last step that can fail, so a failed decode leaves the
  // caller's pointer null.
  mask = ownMask.release();
  return bitmap.release();
}

namespace {

// The stream's bytes in a new temporary file that a GDI+ picture is read from and that goes with
// the picture. The file is made unique where it is made, so that nothing planted under its name
// in the shared temporary folder is written through.
TGpImage* GdiPlusImageOfStream(TStream& stream) {
  const std::string name = CreateTempFile("png");
  try {
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    stream.SetPosition(0);
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    {
      // The inner block closes the file before GDI+ opens it by name.
      TFileStream file(name, fmOpenWrite);
      if (!bytes.empty()) file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    return new TGpImage(name, true);
  } catch (...) {
    // No picture has taken charge of the file at this point, so it is removed here before the
    // error goes on.
    DeleteFile(name);
    throw;
  }
}

}  // namespace

// Returns a TGpImage for a PNG while GDI+ is active and otherwise what DecodeImageStream makes, so
// callers must test the type. The caller owns the result.
TObject* LoadImageFromStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask) {
  mask = nullptr;
  if (!stream || stream->Size() < 20) return nullptr;
  stream->SetPosition(0);
  if (GdiPlusActive && ImageStreamType(*stream) == itPNG) {
    // GDI+ applies the PNG's own alpha when drawing, so no mask is made.
    transparency = NoTransparency;
    try {
      return GdiPlusImageOfStream(*stream);
    } catch (const Exception&) {
      return nullptr;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return DecodeImageStream(stream, transparency, mask);
}

TObject* LoadImageFromFile(const std::string& fileName, ImageTransparency& transparency, TBitmap*& mask) {
  mask = nullptr;
  if (FileGetAttr(fileName) == -1) return nullptr;
  // GDI+ reads the file itself; a PNG it cannot read raises EGDIPlus to the caller.
  if (GdiPlusActive && ImageFileType(fileName) == itPNG) return new TGpBitmap(fileName, false);
  TMemoryStream stream;
  stream.LoadFromFile(fileName);
  return LoadImageFromStream(&stream, transparency, mask);
}

// ---- sizes of pictures ----

namespace {
// Raises EGDIPlus for other kinds of object and for null, which fails each of the casts.
void ImageSize(TObject* image, int32_t& width, int32_t& height) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(image)) {
    width = bitmap->Width();
    height = bitmap->Height();
  } else if (auto* gif = dynamic_cast<TGIFImage*>(image)) {
    width = gif->Width;
    height = gif->Height;
  } else if (auto* gp = dynamic_cast<TGpImage*>(image)) {
    width = gp->GetWidth();
    height = gp->GetHeight();
  } else {
    throw EGDIPlus("Not a TBitmap, TGifImage, TMetafile, or TGpImage");
  }
}
}  // namespace

// Estimates memory at four bytes a pixel for each frame: a 100x50 GIF of 10 frames counts as
// 200,000. Null and unknown objects count as 0.
int64_t PictureBytes(TObject* image) {
  if (!image) return 0;
  int32_t width = 0, height = 0;
  try {
    ImageSize(image, width, height);
  } catch (const EGDIPlus&) {
    return 0;
  }
  int64_t frames = 1;
  if (auto* gif = dynamic_cast<TGIFImage*>(image)) frames = std::max<int64_t>(1, gif->FrameCount);
  return int64_t{std::max(width, 0)} * std::max(height, 0) * 4 * frames;
}

// Works out the decoded size from the file's first bytes, before decoding. Formats other than GIF,
// PNG and BMP, and heads too short for their fields, give 0.
int64_t DecodedPictureBytes(const uint8_t* head, size_t size) {
  auto little = [head](size_t at, int bytes) {
    uint32_t v = 0;
    // Starts at the highest byte, so 2C 01 is read as 0x012C, or 300.
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | head[at + static_cast<size_t>(k)];
    return v;
  };
  auto big = [head](size_t at) {
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 | head[at + 3];
  };
  int64_t width = 0, height = 0;
  if (size >= 10 && std::memcmp(head, "GIF8", 4) == 0) {
    width = little(6, 2);
    height = little(8, 2);
  } else if (size >= 24 && std::memcmp(head, "\x89PNG", 4) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
    // The width follows the 8-byte signature, the chunk length and the name IHDR, which makes 16
    // bytes.
    width = big(16);
    height = big(20);
  } else if (size >= 26 && head[0] == 'B' && head[1] == 'M') {
    width = static_cast<int32_t>(little(18, 4));
    // Read as signed, because a BMP stored from the top row down has a negative height; the sign
    // is removed below.
    height = static_cast<int32_t>(little(22, 4));
  }
  width = std::clamp<int64_t>(width, 0, INT32_MAX);
  height = std::clamp<int64_t>(height < 0 ? -height : height, 0, INT32_MAX);
  return width * height * 4;
}

int32_t ImageWidth(TObject* image) {
  int32_t w, h;
  ImageSize(image, w, h);
  return w;
}

int32_t ImageHeight(TObject* image) {
  int32_t w, h;
  ImageSize(image, w, h);
  return h;
}

// ---- display preparation ----

namespace {

// The shared palette selected into a DC for the scope, when there is one.
class TSharedPaletteSelected {
 public:
  // Without a shared palette nothing is selected, and FOld stays null so the destructor has
  // nothing to restore.
  explicit TSharedPaletteSelected(HDC dc) : FDc(dc) {
    if (!SharedPalette) return;
    FOld = SelectPalette(dc, SharedPalette, true);
    RealizePalette(dc);
  }
  ~TSharedPaletteSelected() {
    if (FOld) SelectPalette(FDc, FOld, true);
  }
  // A copy would restore the old palette a second time.
  TSharedPaletteSelected(const TSharedPaletteSelected&) = delete;
  TSharedPaletteSelected& operator=(const TSharedPaletteSelected&) = delete;

 private:
  HDC FDc;
  HPALETTE FOld = nullptr;
};

// A memory context with a bitmap of the caller's selected, and the shared palette.
class TMemoryContext {
 public:
  TMemoryContext(HDC like, HBITMAP bitmap) : FDc(like), FBitmap(FDc, bitmap), FPalette(FDc) {}
  HDC Dc() const { return FDc; }

 private:
  // The order of these members matters: they are destroyed in reverse, so the palette and bitmap
  // are deselected before the context goes.
  TMemoryDC FDc;
  TSelectedObject FBitmap;
  TSharedPaletteSelected FPalette;
};

// A bitmap compatible with a context, in a memory context of its own with the shared palette.
class TWorkBitmap {
 public:
  TWorkBitmap(HDC like, int32_t w, int32_t h) : FContext(like, w, h), FPalette(FContext) {}
  HDC Dc() const { return FContext; }

 private:
  TMemoryBitmapDC FContext;
  TSharedPaletteSelected FPalette;
};

}  // namespace

// Takes ownership of the bitmap and frees it on each path, including the one for an empty picture.
// The result is a new device bitmap that the caller owns.
TBitmap* ConvertToDisplayBitmap(TBitmap* bitmap) {
  std::unique_ptr<TBitmap> source(bitmap);
  if (!bitmap || bitmap->Empty()) return nullptr;
  const int32_t w = bitmap->Width(), h = bitmap->Height();
  HDC screen = GetDC(nullptr);
  HBITMAP device = CreateCompatibleBitmap(screen, w, h);
  {
    // Both contexts end with this block, so the device bitmap is deselected before the result
    // takes it over.
    TMemoryContext from(screen, bitmap->Handle()), to(screen, device);
    BitBlt(to.Dc(), 0, 0, w, h, from.Dc(), 0, 0, SRCCOPY);
  }
  ReleaseDC(nullptr, screen);
  auto result = std::make_unique<TBitmap>();
  result->SetHandle(device);
  // The result gets a copy of the palette because the shared one can be deleted and rebuilt
  // independently.
  if (ScreenColorBits == 8 && !result->Palette()) result->SetPalette(ClonePalette(SharedPalette));
  return result.release();
}

// Takes over the bitmap and returns either it or a replacement, so the caller must go on with the
// result alone. Palette screens dither device-independent bitmaps; deeper screens keep pictures of
// 15 bits or more and convert the rest.
TBitmap* PrepareBitmapForDisplay(TBitmap* bitmap) {
  if (!bitmap) return nullptr;
  if (ScreenColorBits <= 8 && bitmap->HandleType() == bmDIB) {
    std::unique_ptr<TBitmap> source(bitmap);
    return DitherBitmap(bitmap);
  }
  const TPixelFormat format = bitmap->PixelFormat();
  if (ScreenColorBits > 8 && format >= pf15bit) return bitmap;
  return ConvertToDisplayBitmap(bitmap);
}

// ---- drawing and printing pictures ----

namespace {

bool MonochromeDevice(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 1; }

// D AND NOT S: the picture's pixels under white mask pixels become black.
constexpr DWORD MaskOutRop = 0x00220326;

}  // namespace

// Draws in two passes. ANDing the mask keeps the background where it is white and blackens it
// where it is black; ORing the picture then fills the black places. A background pixel 123456
// under white mask stays 123456 in both passes, as the picture is black there.
void StretchMasked(HDC dc, const RECT& dest, TBitmap& image, TBitmap& mask, const RECT& src) {
  if (MonochromeDevice(dc)) return;
  const int32_t sw = src.right - src.left, sh = src.bottom - src.top;
  TMemoryContext picture(dc, image.Handle()), maskPicture(dc, mask.Handle());
  // Working copies take the raster operations, so the caller's image and mask stay unchanged.
  TWorkBitmap maskCopy(dc, sw, sh), pictureCopy(dc, sw, sh);
  SetMapMode(pictureCopy.Dc(), GetMapMode(dc));
  BitBlt(maskCopy.Dc(), 0, 0, sw, sh, maskPicture.Dc(), src.left, src.top, SRCCOPY);
  BitBlt(pictureCopy.Dc(), 0, 0, sw, sh, picture.Dc(), src.left, src.top, SRCCOPY);
  BitBlt(pictureCopy.Dc(), 0, 0, sw, sh, maskCopy.Dc(), 0, 0, MaskOutRop);
  // When shrinking, this mode favours white, so thin transparent parts of the mask are not lost to
  // black neighbours.
  const int oldMode = SetStretchBltMode(dc, WHITEONBLACK);
  const int32_t w = dest.right - dest.left, h = dest.bottom - dest.top;
  StretchBlt(dc, dest.left, dest.top, w, h, maskCopy.Dc(), 0, 0, sw, sh, SRCAND);
  // The picture's colours must not be blended by OR while shrinking, so surplus rows and columns
  // are simply dropped.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, dest.left, dest.top, w, h, pictureCopy.Dc(), 0, 0, sw, sh, SRCPAINT);
  SetStretchBltMode(dc, oldMode);
}

void DrawTransparentStretched(HDC dc, TBitmap* image, TBitmap* mask, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!image || !mask || image->Empty()) return;
  StretchMasked(dc, RECT{x, y, x + w, y + h}, *image, *mask, RECT{0, 0, image->Width(), image->Height()});
}

// The key comes as a TColor and is swapped to the order RegionFromDib compares.
HRGN RegionFromBitmap(TBitmap& bitmap, const XFORM* transform, uint32_t keyColor) {
  return RegionFromDib(BitmapToDib(bitmap), transform, Rgb(keyColor));
}

namespace {

// Stretches device-independent bits of a bitmap onto a canvas, read as 24 bits.
void StretchBitsOf(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap) {
  BITMAPINFO info{};
  // With no buffer this call just fills in the header, which gives the size; the height may be
  // negative, hence the abs.
  if (!GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) return;
  const int32_t width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
  // The header starts afresh so that the bitmap's own format does not carry over. GetDIBits then
  // converts to 24 bits, which need no colour table.
  info.bmiHeader = BITMAPINFOHEADER{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = 24;
  // DIB rows are padded to four bytes, so 5 pixels, 15 bytes, take 16. The deleter frees the block
  // on each way out.
  std::unique_ptr<AllocRec, void (*)(AllocRec*)> bits(NewAllocRec(DibRowSize(24 * width) * height), FreeAllocRec);
  if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits->Ptr, &info, DIB_RGB_COLORS)) return;
  const TSharedPaletteSelected palette(dc);
  StretchDIBits(dc, x, y, w, h, 0, 0, width, height, bits->Ptr, &info, DIB_RGB_COLORS, SRCCOPY);
}

// Rows of a picture as a new bitmap of the same format.
std::unique_ptr<TBitmap> RowsOf(TBitmap& bitmap, int32_t firstRow, int32_t rowCount) {
  auto part = std::make_unique<TBitmap>();
  // Assign brings the format along; the size is then cut to rowCount and the rows are overwritten
  // with those asked for.
  part->Assign(&bitmap);
  part->SetSize(bitmap.Width(), rowCount);
  BitBlt(part->Canvas()->Handle(), 0, 0, bitmap.Width(), rowCount, bitmap.Canvas()->Handle(), 0, firstRow, SRCCOPY);
  return part;
}

}  // namespace

// Printing goes through device-independent bits, and a failure leaves this picture out without
// stopping the page.
void PrintBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap) {
  if (!bitmap) return;
  try {
    StretchBitsOf(canvas->Handle(), x, y, w, h, bitmap);
  } catch (const Exception&) {
  }
}

// Transparency comes from a clip region of the opaque pixels instead of raster operations on the
// target. The picture, or the stripe of rowCount rows from firstRow, is then stretched through
// that region.
void PrintTransparentBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, TBitmap* bitmap, TBitmap* mask,
                            int32_t firstRow, int32_t rowCount) {
  if (!bitmap || !mask || bitmap->Empty() || rowCount <= 0) return;
  try {
    std::unique_ptr<TBitmap> pictureRows, maskRows;
    TBitmap* picture = bitmap;
    TBitmap* opaque = mask;
    if (rowCount != bitmap->Height()) {
      pictureRows = RowsOf(*bitmap, firstRow, rowCount);
      maskRows = RowsOf(*mask, firstRow, rowCount);
      picture = pictureRows.get();
      opaque = maskRows.get();
    }
    // ORing in the mask turns transparent pixels white.
    BitBlt(picture->Canvas()->Handle(), 0, 0, picture->Width(), rowCount, opaque->Canvas()->Handle(), 0, 0, SRCPAINT);
    HDC dc = canvas->Handle();
    SIZE viewport{}, window{};
    GetViewportExtEx(dc, &viewport);
    GetWindowExtEx(dc, &window);
    // Clip regions are in device units while x, y, w and h are logical, so the region needs this
    // extra scale. With a window of 1000 and a viewport of 2000, sx is 2; a picture 100 wide
    // printed at 300 then gets eM11 = 6.
    const double sx = double(viewport.cx) / window.cx, sy = double(viewport.cy) / window.cy;
    XFORM transform;
    transform.eM11 = static_cast<FLOAT>(double(w) / picture->Width() * sx);
    transform.eM22 = static_cast<FLOAT>(double(h) / rowCount * sy);
    transform.eDx = static_cast<FLOAT>(x * sx);
    transform.eDy = static_cast<FLOAT>(y * sy);
    // White in the mask is transparent, so the region consists of the opaque pixels.
    const TOwnedObject<HRGN> region(RegionFromBitmap(*opaque, &transform, clWhite));
    // No opaque pixel means there is nothing to print.
    if (!region) return;
    TClipScope clip(dc);
    clip.Intersect(region);
    StretchBitsOf(dc, x, y, w, h, picture->Handle());
  } catch (const Exception&) {
  }
}

// Returns a new bitmap that the caller owns, from a TBitmap or a rendered GDI+ image; other
// objects give null. A side of one pixel is stretched to the size asked for, within 1 to 100: a
// 1x20 picture with w = 300 becomes 100x20.
TBitmap* GpImageToBitmap(TObject* image, int32_t w, int32_t h) {
  std::unique_ptr<TBitmap> rendered;
  auto* source = dynamic_cast<TBitmap*>(image);
  try {
    if (auto* gp = dynamic_cast<TGpImage*>(image)) {
      rendered.reset(gp->GetTBitmap());
      // The rendered copy is freed on return, while a TBitmap passed in remains the caller's.
      source = rendered.get();
    }
  } catch (const Exception&) {
    return nullptr;
  }
  if (!source) return nullptr;
  auto result = std::make_unique<TBitmap>();
  result->Assign(source);
  // A stripe asked for no width at all stays one pixel wide rather than becoming an empty picture.
  const int32_t width = source->Width() == 1 ? std::clamp(w, 1, 100) : source->Width();
  const int32_t height = source->Height() == 1 ? std::clamp(h, 1, 100) : source->Height();
  result->SetSize(width, height);
  result->Canvas()->StretchDraw(Rect(0, 0, width, height), source);
  return result.release();
}

namespace {

// A GDI+ surface on the context for one drawing; where it cannot be made or the drawing fails,
// nothing is drawn and no error goes further.
template <typename F>
void OnGdiPlusSurface(HDC dc, TGpImage* image, F&& draw) {
  if (!image) return;
  try {
    TGpGraphics graphics(dc);
    draw(graphics);
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void DrawGpImage(HDC dc, TGpImage* image, int32_t x, int32_t y) {
  // The pixel size is passed explicitly, so the image is drawn at its width and height in units of
  // the context.
  OnGdiPlusSurface(dc, image, [&](TGpGraphics& g) { g.DrawImage(image, x, y, image->GetWidth(), image->GetHeight()); });
}

void DrawGpImageStretched(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h) {
  OnGdiPlusSurface(dc, image, [&](TGpGraphics& g) { g.DrawImage(image, x, y, w, h); });
}

void DrawGpImagePart(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW,
                     int32_t srcH) {
  OnGdiPlusSurface(dc, image, [&](TGpGraphics& g) { g.DrawImagePart(image, x, y, srcX, srcY, srcW, srcH); });
}

void DrawGpImageScaled(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h, float scaleX,
                       float scaleY) {
  OnGdiPlusSurface(dc, image, [&](TGpGraphics& g) {
    // The scale applies to the position as well as the size: with scaleX 2, x = 10 lands at 20.
    g.ScaleTransform(scaleX, scaleY);
    g.DrawImage(image, x, y, w, h);
  });
}

void DrawGpImageScaledNatural(HDC dc, TGpImage* image, int32_t x, int32_t y, float scaleX, float scaleY) {
  OnGdiPlusSurface(dc, image, [&](TGpGraphics& g) {
    g.ScaleTransform(scaleX, scaleY);
    g.DrawImage(image, x, y, image->GetWidth(), image->GetHeight());
  });
}

// Draws the image over backColor in a memory bitmap first, so that transparent parts are already
// blended and the target receives an opaque picture.
void PrintGpImage(TCanvas* canvas, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t backColor) {
  if (!image) return;
  try {
    const int32_t iw = image->GetWidth(), ih = image->GetHeight();
    TBitmap picture;
    picture.SetSize(iw, ih);
    TCanvas* on = picture.Canvas();
    on->Brush()->SetStyle(bsSolid);
    on->Brush()->SetColor(static_cast<TColor>(backColor));
    on->FillRect(Rect(0, 0, iw, ih));
    {
      // The surface ends with this block, so its drawing is complete before the bitmap is copied
      // to the target.
      TGpGraphics graphics(on->Handle());
      graphics.DrawImage(image, 0, 0, iw, ih);
    }
    canvas->StretchDraw(Rect(x, y, x + w, y + h), &picture);
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  }
}
