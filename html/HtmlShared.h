// Shared building blocks of the HTML control: the text buffers through which the parser hands
// text to the document model, code-page conversions, UTF-16 helpers and the display facts that
// every drawing part reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Colors.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/SysUtils.h"

// Code pages the control names by number.
constexpr int32_t CP_ACP = 0;
constexpr int32_t CP_UTF8 = 65001;
// The system's 8-bit code page, used wherever the control speaks of "ANSI" text.
constexpr int32_t SystemCodePage = 1252;

// Display facts, fixed when the picture unit starts (see InitDisplayGlobals).
extern uint8_t ScreenColorBits;
extern uint32_t PaletteColorFlag;
extern bool RunningWindows9x;
extern bool RunningWindows95;
// Sets the depth class and palette flag for a screen of the given bits per pixel times planes, and
// makes the shared palette for an 8-bit screen.
void InitDisplayGlobals(int32_t screenBits);
// The palette every picture is shown with on an 8-bit screen; nullptr on other screens.
extern HPALETTE SharedPalette;
// Makes SharedPalette: the 20 static colours of the default palette around a 215-colour cube,
// 20 greys and one near-white.
void BuildDisplayPalette();
// A copy of a palette for a palette screen; nullptr on deeper screens or for no palette.
HPALETTE ClonePalette(HPALETTE palette);

// Bytes of source text, each with the source position it came from.
class TCharCollection : public TObject {
 public:
  CLASS_INFO(TCharCollection, TObject)
  TCharCollection();
  void Add(uint8_t ch, int32_t position);
  // The bytes, at the positions from firstPosition on.
  void AddRun(std::string_view bytes, int32_t firstPosition);
  void Concat(const TCharCollection& other);
  void Clear();
  std::string GetAsString() const { return FChars.substr(0, FCount); }
  int32_t GetSize() const { return FCount; }
  int32_t Capacity() const { return static_cast<int32_t>(FChars.size()); }
  const std::string& Chars() const { return FChars; }
  const std::vector<int32_t>& Positions() const { return FPositions; }

 private:
  std::string FChars;  // its length is the capacity
  std::vector<int32_t> FPositions;
  int32_t FCount = 0;
};

// UTF-16 text with one source position per character.
class TokenObj : public TObject {
 public:
  CLASS_INFO(TokenObj, TObject)
  TokenObj();
  void AddUnicodeChar(char16_t ch, int32_t position);
  void AddString(const TCharCollection& chars, int32_t codePage);
  void Clear();
  const std::u16string& GetString();
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  const char16_t* Chars() const { return FChars.data(); }
  const int32_t* Positions() const { return FPositions.data(); }

 private:
  std::u16string FCache;
  bool FCacheValid = true;
  std::vector<char16_t> FChars;
  std::vector<int32_t> FPositions;
  int32_t FCapacity = 300;
  int32_t FCount = 0;
};

// Code-page conversions. Unknown code pages and failed conversions fall back to the system's
// 8-bit code page.
std::u16string AnsiToWide(int32_t codePage, std::string_view text);
std::string WideToAnsi(int32_t codePage, std::u16string_view text);
// Bytes of the character that starts text; 0 at the end or at a zero byte.
int32_t CharByteLength(int32_t codePage, std::string_view text);

// UTF-16 helpers over zero-terminated strings.
const char16_t* WideStrPos(const char16_t* str, const char16_t* sub);
const char16_t* WideStrScan(const char16_t* str, char16_t ch);
const char16_t* WideStrRScan(const char16_t* str, char16_t ch);
// 1-based position of sub in s, 0 when absent.
int32_t WidePos(std::u16string_view sub, std::u16string_view s);
inline bool WideStrEqual(std::u16string_view a, std::u16string_view b) { return a == b; }
std::u16string UpperCaseW(std::u16string_view s);
std::u16string LowerCaseW(std::u16string_view s);
std::u16string WideTrim(std::u16string_view s);
// 1-based position of sub in s at or after start, 0 when absent.
int32_t PosFrom(std::string_view sub, std::string_view s, int32_t start);
inline int32_t SmallerInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t LargerInt(int32_t a, int32_t b) { return a > b ? a : b; }
// Nearest integer, halves to even, for values known to fit.
inline int32_t RoundInt(double v) { return static_cast<int32_t>(Round(v)); }

class TProperties;
class TSectionList;
class TFontObj;

// A list that owns its items: every item is an object, freed by Clear and on destruction.
class TFreeList : public TList {
 public:
  CLASS_INFO(TFreeList, TList)
  TFreeList() = default;
  TFreeList(const TFreeList&) = delete;
  TFreeList& operator=(const TFreeList&) = delete;
  ~TFreeList() override;
  // Frees every item, from index 0 upward, then empties the list.
  void Clear();
};

// One attribute of the tag being parsed.
class TAttribute : public TObject {
 public:
  CLASS_INFO(TAttribute, TObject)
  TAttribute(uint8_t symbol, std::string name, int32_t value, std::string text, int32_t codePage)
      : Symbol(symbol), Name(std::move(name)), Value(value), Text(std::move(text)), CodePage(codePage) {}
  uint8_t Symbol;
  std::string Name;  // as the parser read it
  int32_t Value;     // the value as a number
  std::string Text;  // the value text
  int32_t CodePage;
};

class TAttributeList : public TFreeList {
 public:
  CLASS_INFO(TAttributeList, TFreeList)
  ~TAttributeList() override;
  void Clear();
  TAttribute* Attr(int32_t index) const { return static_cast<TAttribute*>(Items(index)); }
  bool Find(uint8_t sy, TAttribute*& attribute) const;
  // One "NAME=value" line per attribute; the caller owns the list.
  TStringList* CreateStringList() const;
  std::string GetClass() const;
  std::string GetID();
  std::string GetTitle() const;
  // The set parsed from STYLE, owned by the list and valid until the next call; nullptr without STYLE.
  TProperties* GetStyle();

 private:
  TProperties* FStyleProperties = nullptr;
  std::string FSavedID;
};

// ---- links, selections, floats and IDs ----

class TutText : public TObject {
 public:
  CLASS_INFO(TutText, TObject)
  int32_t Start = -1;
  int32_t Last = -1;
};

class TUrlTarget : public TObject {
 public:
  CLASS_INFO(TUrlTarget, TObject)
  TUrlTarget();
  ~TUrlTarget() override;
  TUrlTarget(const TUrlTarget&) = delete;
  TUrlTarget& operator=(const TUrlTarget&) = delete;
  void Assign(const std::string& url, const std::string& target, const TAttributeList& attributes, int32_t start);
  void Copy(const TUrlTarget& other);
  void Clear();
  int32_t GetStart() const { return Positions->Start; }
  int32_t GetLast() const { return Positions->Last; }
  // Sets the last position here and in the trailing runs of the list that belong to this link.
  void SetLast(const TList& fontList, int32_t position);

  std::string Url;
  std::string Target;
  int32_t Serial = 0;  // shared by every run of one link
  std::string AttributeText;
  TutText* Positions;
  int32_t TabIndex = 0;
};

// Text units that stand for objects inside the document's character stream.
constexpr char16_t FmCtl = 2, ImgPan = 4, BrkCh = 8;

// Counts the selected text; SelTextBuf copies it.
class SelTextCount : public TObject {
 public:
  CLASS_INFO(SelTextCount, TObject)
  virtual void AddText(const char16_t* p, int32_t size);
  virtual int32_t Terminate();
  void AddTextCR(const char16_t* p, int32_t size);

 protected:
  int32_t FCount = 0;
};

class SelTextBuf : public SelTextCount {
 public:
  CLASS_INFO(SelTextBuf, SelTextCount)
  SelTextBuf(char16_t* buffer, int32_t size) : FBuffer(buffer), FSize(size) {}
  void AddText(const char16_t* p, int32_t size) override;
  int32_t Terminate() override;

 private:
  char16_t* FBuffer;
  int32_t FSize;
};

// One floating object's edge and extent.
class IndentRec : public TObject {
 public:
  CLASS_INFO(IndentRec, TObject)
  int32_t X = 0;
  int32_t Top = 0;
  int32_t Bottom = 9999999;
  TObject* Owner = nullptr;  // the owning cell, or nullptr for every cell
  uint8_t Flags = 0;
};

// The floats that narrow the lines of a cell.
class IndentManagerBasic : public TObject {
 public:
  CLASS_INFO(IndentManagerBasic, TObject)
  IndentManagerBasic();
  ~IndentManagerBasic() override;
  IndentManagerBasic(const IndentManagerBasic&) = delete;
  IndentManagerBasic& operator=(const IndentManagerBasic&) = delete;
  void Clear();
  void Init(int32_t leftEdge, int32_t rightEdge);
  int32_t AddLeft(int32_t x, int32_t top);
  int32_t AddRight(int32_t x, int32_t top);
  void DeleteLeft(int32_t index);
  void DeleteRight(int32_t index);
  int32_t LeftIndent(int32_t y) const;
  int32_t RightSide(int32_t y) const;
  int32_t ImageBottom() const;
  void GetClearY(int32_t& leftClear, int32_t& rightClear) const;
  int32_t GetNextWiderY(int32_t y) const;

  int32_t Width = 0;
  int32_t YOffset = 0;
  TFreeList* Lefts;
  TFreeList* Rights;
  TObject* CurrentOwner = nullptr;
  int32_t LeftEdge = 0;
  int32_t RightEdge = 0;
};

class IndentManager : public IndentManagerBasic {
 public:
  CLASS_INFO(IndentManager, IndentManagerBasic)
};

// Anything with a document Y position.
class TIDObject : public TObject {
 public:
  CLASS_INFO(TIDObject, TObject)
  virtual int32_t GetYPosition() = 0;
};

// A name that points at a source position.
class TChPosObj : public TIDObject {
 public:
  CLASS_INFO(TChPosObj, TIDObject)
  TChPosObj(TSectionList* document, int32_t sourcePosition) : SourcePosition(sourcePosition), Document(document) {}
  int32_t GetYPosition() override;
  int32_t SourcePosition;
  TSectionList* Document;
};

// The IDs and names of a document with what each one points at.
class TIDNameList : public TStringList {
 public:
  CLASS_INFO(TIDNameList, TStringList)
  explicit TIDNameList(TSectionList* owner);
  ~TIDNameList() override;
  int32_t AddObject(const std::string& s, TObject* object) override;
  void Clear() override;
  void AddChPosObject(const std::string& s, int32_t position);

 private:
  TSectionList* FOwner;
};

// ---- pictures ----

class TStream;
class TMemoryStream;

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

// ---- image maps ----

// A client-side image map: one GDI region per area with its link, target and title.
class TMapItem : public TObject {
 public:
  CLASS_INFO(TMapItem, TObject)
  TMapItem();
  ~TMapItem() override;
  TMapItem(const TMapItem&) = delete;
  TMapItem& operator=(const TMapItem&) = delete;
  void AddArea(const TAttributeList& attributes);
  // The link of the first area with a link that holds the point; the caller owns the target.
  bool GetURL(int32_t x, int32_t y, TUrlTarget*& target, std::string& title) const;
  int32_t AreaCount() const { return Areas->Count(); }

  std::string MapName;
  TStringList* Areas;
  TStringList* AreaTargets;
  TStringList* AreaTitles;
};

// ---- regions from pictures ----

struct TDibData;
struct XFORM;
// The region of every pixel whose colour (0xRRGGBB) differs from the key colour, optionally
// transformed; nullptr when there is none. Rows of 1 to 32 bits per pixel are read.
HRGN RegionFromDib(const TDibData& picture, const XFORM* transform, uint32_t keyColor);

// ---- measuring and drawing text, clipping ----

class TCanvas;
// Width in pixels of count UTF-16 units in the context's font.
int32_t TextWidthW(HDC dc, const char16_t* text, int32_t count);
// How many of the units fit in maxExtent pixels, and their width.
int32_t FitText(HDC dc, const char16_t* text, int32_t count, int32_t maxExtent, int32_t& width);
// Draws the text broken at word boundaries into the rectangle.
void DrawWrappedTextW(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      std::u16string_view text);
// The canvas's rectangle (in logical units; scaled to the device when printing) as a clip region
// in device pixels, the caller's to delete.
HRGN ClipRegionOf(TCanvas* canvas, const RECT& rect, bool printing);
// Fills the rectangle with the colour; the canvas keeps its brush.
void FillRectColor(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color);

// ---- loading pictures ----

// A display-ready bitmap of BMP, JPEG or PNG data (nullptr for anything else or on any error).
// transparency is in and out: a PNG with a transparent palette entry gives PngTransparency,
// a JPEG NoTransparency; mask is the monochrome mask (white transparent) when there is one.
TBitmap* DecodeImageStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask);
TBitmap* LoadImageFromStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask);
TBitmap* LoadImageFromFile(const std::string& fileName, ImageTransparency& transparency, TBitmap*& mask);
// The mask of the pixels of one colour (0x00BBGGRR), or of the lower-left pixel's colour.
TBitmap* GetImageMask(TBitmap& bitmap, bool useColor, uint32_t color);

// The bitmap as the screen draws it fastest: reduced to the palette on palette screens, a device
// copy for pictures of fewer than 15 bits, unchanged otherwise. Frees the argument when replaced.
TBitmap* PrepareBitmapForDisplay(TBitmap* bitmap);
// A device-format copy of the bitmap (with the shared palette on palette screens); frees the argument.
TBitmap* ConvertToDisplayBitmap(TBitmap* bitmap);

// ---- drawing and printing pictures ----

// Every rectangle is X, Y, width, height in the target's logical units. Masks are white where the
// picture is transparent.
class TGpImage;
// The picture stretched through its mask; a monochrome target gets nothing.
void DrawTransparentStretched(HDC dc, TBitmap* image, TBitmap* mask, int32_t x, int32_t y, int32_t w, int32_t h);
// The part src of the picture stretched into the destination through the same part of the mask.
void StretchMasked(HDC dc, const RECT& dest, TBitmap& image, TBitmap& mask, const RECT& src);
// The region of the pixels whose colour (0x00BBGGRR) differs from keyColor; nullptr for none.
HRGN RegionFromBitmap(TBitmap& bitmap, const XFORM* transform, uint32_t keyColor);
// The bitmap's device-independent bits stretched onto a printer canvas; nothing for no handle.
void PrintBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap);
// Rows firstRow .. firstRow + rowCount - 1 of a masked picture printed, clipped to its opaque
// pixels. Works on the picture itself when all its rows are printed: its transparent pixels turn white.
void PrintTransparentBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, TBitmap* bitmap, TBitmap* mask,
                            int32_t firstRow, int32_t rowCount);
// A bitmap copy of a picture for tiling; a side of one pixel is widened to min(100, the side asked).
TBitmap* GpImageToBitmap(TObject* image, int32_t w, int32_t h);
// GDI+ pictures. Without GDI+ no surface can be made, so nothing is drawn.
void DrawGpImage(HDC dc, TGpImage* image, int32_t x, int32_t y);
void DrawGpImageStretched(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawGpImagePart(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW,
                     int32_t srcH);
void DrawGpImageScaled(HDC dc, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h, float scaleX, float scaleY);
void DrawGpImageScaledNatural(HDC dc, TGpImage* image, int32_t x, int32_t y, float scaleX, float scaleY);
void PrintGpImage(TCanvas* canvas, TGpImage* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t backColor);

// The size of a bitmap, a GDI+ image or an animated GIF (one frame); any other object raises
// EGDIPlus "Not a TBitmap, TGifImage, TMetafile, or TGpImage".
int32_t ImageWidth(TObject* image);
int32_t ImageHeight(TObject* image);
