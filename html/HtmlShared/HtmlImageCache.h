// The image cache of a viewer and what it holds: kinds and transparency of pictures, cache
// entries, the placeholders and cursors the control loads at start, and blocks of picture bits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"

class TBitmap;
class TMemoryStream;
class TStream;

enum ImageKind : uint8_t { itUnknown, itBMP, itGIF87, itGIF89, itPNG, itJPEG };
ImageKind ImageStreamType(TStream& stream);
ImageKind ImageFileType(const std::string& fileName);

// Transparency of a cached picture.
enum ImageTransparency : uint8_t { NoTransparency, CornerTransparency, GifTransparency, PngTransparency };

// The colour (0x00BBGGRR) of the first fully transparent palette entry of a palette PNG; the
// stream's position is kept.
bool PngTransparentColor(TStream& stream, uint32_t& color);

// An empty stream that an image request answers with to say the picture comes later.
extern TMemoryStream* PendingImageStream;

// One entry of the image cache; owns its picture and mask.
class TBitmapItem : public TObject {
 public:
  CLASS_INFO(TBitmapItem, TObject)
  TBitmapItem(TObject* image, TObject* mask, ImageTransparency transparency)
      : Transparency(transparency), Image(image), Mask(mask) {}
  ~TBitmapItem() override;
  TBitmapItem(const TBitmapItem&) = delete;
  TBitmapItem& operator=(const TBitmapItem&) = delete;
  int32_t Age = 0;
  int32_t UsageCount = 0;
  ImageTransparency Transparency;
  TObject* Image;
  TObject* Mask;
};

// The image cache of a viewer: keys are the pictures' sources, upper-cased and trimmed.
class TStringBitmapList : public TStringList {
 public:
  CLASS_INFO(TStringBitmapList, TStringList)
  TStringBitmapList();
  ~TStringBitmapList() override;
  int32_t AddObject(const std::string& key, TObject* item) override;
  void Clear() override;
  TObject* GetImage(int32_t index);
  void DecUsage(const std::string& key);
  void SetCacheCount(int32_t count);
  void PurgeCache();
  TBitmapItem* Item(int32_t index) const { return static_cast<TBitmapItem*>(Objects(index)); }
  int32_t SweepLimit() const { return FSweepLimit; }

 private:
  int32_t FSweepLimit = 4;
};

// Four bytes in one integer, the first in the lowest byte.
inline int32_t PackSideBytes(uint8_t first, uint8_t second, uint8_t third, uint8_t fourth) {
  return static_cast<int32_t>(first | (second << 8) | (third << 16) | (static_cast<uint32_t>(fourth) << 24));
}
inline int32_t DibRowSize(int32_t bits) { return (bits + 31) / 32 * 4; }

// Placeholders, loaded from the application's bitmap resources 1002, 1001 and 1005: a picture
// that comes later, a picture that cannot be had, and the mask of the latter.
class TBitmap;
extern TBitmap* PendingImageBitmap;
extern TBitmap* MissingImageBitmap;
extern TBitmap* MissingImageMask;
// The screen cursors of the viewer: over a link, and panning both ways, up only, down only.
constexpr int16_t LinkCursor = 10101, UpDownCursor = 10103, UpOnlyCursor = 10104, DownOnlyCursor = 10105;

// Takes the screen's depth, loads the placeholders and registers the cursors with the screen.
void HtmlSharedInitialization();
void FreeSharedImages();

// A block of memory for picture bits.
class AllocRec : public TObject {
 public:
  CLASS_INFO(AllocRec, TObject)
  void* Ptr = nullptr;
  int32_t ASize = 0;
};
// Zero-filled; EAbort when the memory cannot be had.
AllocRec* NewAllocRec(int32_t size);
void FreeAllocRec(AllocRec* block);
