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

// What the pictures of a viewer's image cache (or of a document without one) may take together.
// Each picture has its own limits, but a page of many large ones would add up past any memory: a
// picture that does not fit shows as missing.
constexpr int64_t PictureBudget = int64_t{512} << 20;
// The bytes a decoded picture (bitmap, GIF with all its frames, GDI+ image) takes; 0 for nothing.
int64_t PictureBytes(TObject* image);
// The bytes the picture that a file's or stream's first bytes describe will take once decoded,
// read from its header (GIF, PNG, BMP); 0 when the header does not tell.
int64_t DecodedPictureBytes(const uint8_t* head, size_t size);

// One entry of the image cache; owns its picture and mask.
class TBitmapItem : public TObject {
 public:
  CLASS_INFO(TBitmapItem, TObject)
  TBitmapItem(TObject* image, TObject* mask, ImageTransparency transparency)
      : Transparency(transparency), Image(image), Mask(mask), Bytes(PictureBytes(image) + PictureBytes(mask)) {}
  ~TBitmapItem() override;
  TBitmapItem(const TBitmapItem&) = delete;
  TBitmapItem& operator=(const TBitmapItem&) = delete;
  int32_t Age = 0;
  int32_t UsageCount = 0;
  ImageTransparency Transparency;
  TObject* Image;
  TObject* Mask;
  int64_t Bytes;  // of the picture and mask as made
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
  // The bytes of the cached pictures.
  int64_t HeldBytes() const { return FBytes; }
  // Whether a picture of the bytes fits the budget beside the cached ones, after the entries no
  // page uses have been freed, the last first, as far as needed.
  bool MakeRoom(int64_t bytes);

 private:
  void FreeEntry(int32_t index);
  int32_t FSweepLimit = 4;
  int64_t FBytes = 0;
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
