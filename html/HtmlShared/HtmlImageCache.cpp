// The image cache and what the pictures share: the kind of a picture file, the transparent colour
// of a PNG, the cache's entries within the picture budget, the placeholder pictures and cursors,
// and blocks of memory for device-independent bits.
#include "html/HtmlShared/HtmlImageCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlPictures.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/Resources.h"

// Recognises picture files by their first bytes, keeps decoded pictures in a cache with a byte
// budget, and holds the placeholders and cursors that viewers share. An entry counts its users:
// AddObject and GetImage add one, DecUsage takes one away, and MakeRoom, SetCacheCount and
// PurgeCache free only entries without users. FBytes follows the entries through AddObject,
// FreeEntry and Clear. HtmlSharedInitialization has to run before the shared pictures are used, as
// their pointers are null until then.
TMemoryStream* PendingImageStream = nullptr;

ImageKind ImageStreamType(TStream& stream) {
  uint8_t b[5] = {};
  int64_t at = stream.Position();
  stream.SetPosition(0);
  int32_t n = stream.Read(b, 5);
  stream.SetPosition(at);
  // The count n is tested before the bytes, so a short stream is not matched on bytes it never
  // had. A GIF8 header without a '9' after it counts as itGIF87.
  if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0) return n >= 5 && b[4] == '9' ? itGIF89 : itGIF87;
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return itBMP;
  if (n >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return itPNG;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8) return itJPEG;
  return itUnknown;
}

ImageKind ImageFileType(const std::string& fileName) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    if (file.Size() < 10) return itUnknown;
    return ImageStreamType(file);
  } catch (const EStreamError&) {
    return itUnknown;
  }
}

namespace {
uint32_t ReadBigEndian(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}
}  // namespace

// Walks the chunks up to the first IDAT, collecting the palette on the way to tRNS. A truncated
// stream ends the walk through EStreamError, and color is written only when the result is true.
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
        if (t == "IDAT") break;
        // Chunks longer than their kind can be end the scan: the file is not what it claims.
        if ((t == "IHDR" && length != 13) || (t == "PLTE" && length > 768) || (t == "tRNS" && length > 256)) break;
        if (t == "IHDR" || t == "PLTE" || t == "tRNS") {
          std::vector<uint8_t> data(length);
          if (length > 0) stream.ReadBuffer(data.data(), static_cast<int32_t>(length));
          ReadBigEndian(stream);  // CRC
          if (t == "IHDR") {
            // Byte 9 follows width, height and bit depth; the length test above guarantees that it
            // exists.
            colorType = data[9];
            if (colorType != 2 && colorType != 3) break;
          } else if (t == "PLTE") {
            palette = std::move(data);
          } else {
            // Entry i of tRNS is the alpha of palette entry i, so PLTE must have come first. Red
            // FF, green 80, blue 00 give 0x0080FF.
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
          // The four extra bytes are the CRC: a chunk of 9 bytes is passed by moving 13.
          stream.Seek(static_cast<int64_t>(length) + 4, soCurrent);
        }
      }
    }
  } catch (const EStreamError&) {
  }
  stream.SetPosition(at);
  return found;
}

TBitmapItem::~TBitmapItem() {
  delete Image;
  delete Mask;
}

TStringBitmapList::TStringBitmapList() { StartGdiPlus(); }

TStringBitmapList::~TStringBitmapList() {
  // Cached GDI+ pictures must be freed while GDI+ is still running.
  Clear();
  StopGdiPlus();
}

// The caller that adds an entry counts as its first user and owes one DecUsage, just as after
// GetImage.
int32_t TStringBitmapList::AddObject(const std::string& key, TObject* item) {
  int32_t index = TStringList::AddObject(key, item);
  if (auto* entry = dynamic_cast<TBitmapItem*>(item)) {
    ++entry->UsageCount;
    FBytes += entry->Bytes;
  }
  return index;
}

void TStringBitmapList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete Objects(i);
  TStringList::Clear();
  FBytes = 0;
}

// Bytes is read before the entry goes. Later entries move down one index, which is why the
// sweeping loops run from the end.
void TStringBitmapList::FreeEntry(int32_t index) {
  FBytes -= Item(index)->Bytes;
  delete Item(index);
  Delete(index);
}

// With 500 MB held and 20 MB asked, freeing an unused 30 MB entry leaves 470 MB and stops the
// loop. A picture above the whole budget costs every unused entry and still gives false.
bool TStringBitmapList::MakeRoom(int64_t bytes) {
  for (int32_t i = Count() - 1; i >= 0 && FBytes + bytes > PictureBudget; --i)
    if (Item(i)->UsageCount < 1) FreeEntry(i);
  return FBytes + bytes <= PictureBudget;
}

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

void TStringBitmapList::SetCacheCount(int32_t count) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (Item(i)->Age > count && Item(i)->UsageCount <= 0) FreeEntry(i);
  }
  FSweepLimit = count;
}

void TStringBitmapList::PurgeCache() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TBitmapItem* entry = Item(i);
    // Age grows for entries in use too. At a limit of 4, an unused entry of age 0 goes at the
    // fifth sweep; one that aged past the limit while in use goes at the first sweep after its
    // release.
    if (++entry->Age > FSweepLimit && entry->UsageCount < 1) FreeEntry(i);
  }
}

TBitmap* PendingImageBitmap = nullptr;
TBitmap* MissingImageBitmap = nullptr;
TBitmap* MissingImageMask = nullptr;

namespace {
TBitmap* BitmapResource(int id) {
  // The unique_ptr frees the bitmap if loading the resource throws.
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromResourceID(HInstance, id);
  return bitmap.release();
}
}  // namespace

void HtmlSharedInitialization() {
  // Lets the initialization run again without leaking the earlier pictures, palette and stream.
  FreeSharedImages();
  HDC screen = GetDC(nullptr);
  InitDisplayGlobals(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  ReleaseDC(nullptr, screen);
  PendingImageBitmap = BitmapResource(1002);
  MissingImageBitmap = BitmapResource(1001);
  MissingImageMask = BitmapResource(1005);
  if (Screen) {
    Screen->SetCursors(LinkCursor, LoadCursor(HInstance, MAKEINTRESOURCE(1003).c_str()));
    Screen->SetCursors(UpDownCursor, LoadCursor(HInstance, "UPDOWNCURSOR"));
    Screen->SetCursors(UpOnlyCursor, LoadCursor(HInstance, "UPONLYCURSOR"));
    Screen->SetCursors(DownOnlyCursor, LoadCursor(HInstance, "DOWNONLYCURSOR"));
  }
  PendingImageStream = new TMemoryStream;
}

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

AllocRec* NewAllocRec(int32_t size) {
  // calloc may return null for a size of 0, which would look like a failure, so at least one byte
  // is asked for; ASize keeps the size requested.
  void* memory = std::calloc(static_cast<size_t>(std::max(size, 1)), 1);
  if (!memory) throw EAbort("");
  auto* block = new AllocRec;
  block->Ptr = memory;
  block->ASize = size;
  return block;
}

// Blocks must be released here, since AllocRec has no destructor that frees Ptr.
void FreeAllocRec(AllocRec* block) {
  if (!block) return;
  std::free(block->Ptr);
  delete block;
}

int64_t PictureBytes(TObject* image) {
  if (!image) return 0;
  int32_t width = 0, height = 0;
  try {
    width = ImageWidth(image);
    height = ImageHeight(image);
  } catch (const EGDIPlus&) {
    return 0;
  }
  int64_t frames = 1;
  if (auto* gif = dynamic_cast<TGIFImage*>(image)) frames = std::max<int64_t>(1, gif->FrameCount);
  // Four bytes are counted per pixel whatever the real depth: a 100 by 50 GIF of 10 frames gives
  // 200000.
  return int64_t{std::max(width, 0)} * std::max(height, 0) * 4 * frames;
}

int64_t DecodedPictureBytes(const uint8_t* head, size_t size) {
  auto little = [head](size_t at, int bytes) {
    uint32_t v = 0;
    // Starts at the highest byte: 40 01 gives 0x0140, which is 320.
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
    width = big(16);
    height = big(20);
  } else if (size >= 26 && head[0] == 'B' && head[1] == 'M') {
    width = static_cast<int32_t>(little(18, 4));
    height = static_cast<int32_t>(little(22, 4));
  }
  width = std::clamp<int64_t>(width, 0, INT32_MAX);
  // A BMP stored top-down has a negative height, so -480 counts as 480. A negative width becomes 0
  // and makes the result 0.
  height = std::clamp<int64_t>(height < 0 ? -height : height, 0, INT32_MAX);
  return width * height * 4;
}
