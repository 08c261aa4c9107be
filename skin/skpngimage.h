// The skin engine's PNG picture: a list of chunk objects, one class per chunk type, whose pixels
// are decoded straight into a DIB (bottom-up) with separate planes for alpha and for the low bytes
// of 16-bit samples. Gamma is applied at decoding and undone at encoding; chunks of unknown types
// are kept byte for byte and written back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/Gdi.h"
#include "platform/runtime/Streams.h"

class TskPngImage;

// The row filters; a filter set holds one bit per filter.
enum TskPngFilter : uint8_t { pfNone, pfSub, pfUp, pfAverage, pfPaeth };
using TskPngFilterSet = uint8_t;
constexpr TskPngFilterSet PngFilterBit(TskPngFilter filter) { return static_cast<TskPngFilterSet>(1 << filter); }

// One chunk. The data buffer is always one byte longer than the data, so text can be read safely.
class TskPngLayer : public TObject {
 public:
  CLASS_INFO(TskPngLayer, TObject)
  explicit TskPngLayer(TskPngImage* owner) : FOwner(owner) {}

  // The type code of the chunk's class: its class name after "TskPngLayer" (empty for the base).
  std::string ChunkType() const;
  virtual void CopyChunk(const TskPngLayer& source);
  // Reads the data and the CRC that follow the chunk header; true when the chunk is accepted.
  virtual bool ReadChunk(TStream& stream, const char* type, uint32_t size);
  virtual bool WriteChunk(TStream& stream);

  std::string Type() const { return std::string(FType, 4); }
  void SetType(const char* type);
  uint32_t DataSize() const { return FDataSize; }
  uint8_t* Data() { return FData.data(); }
  const uint8_t* Data() const { return FData.data(); }
  void ResizeData(uint32_t size);
  TskPngImage* Owner() const { return FOwner; }

 protected:
  TskPngImage* FOwner;
  std::vector<uint8_t> FData = std::vector<uint8_t>(1, 0);
  uint32_t FDataSize = 0;
  char FType[4] = {};
};

class TskPngLayerIEND : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayerIEND, TskPngLayer)
  using TskPngLayer::TskPngLayer;
};

// A bitmap header with room for a full colour table.
struct TskPngBitmapInfo {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// The header; it also holds the picture's storage.
class TskPngLayerIHDR : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayerIHDR, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  ~TskPngLayerIHDR() override;
  void CopyChunk(const TskPngLayer& source) override;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
  // (Re)creates the storage for the header's size, colour type and depth.
  void PrepareStorage();
  bool HasStorage() const { return FImageData != nullptr; }

  uint32_t Width = 0, Height = 0;
  uint8_t BitDepth = 0, ColorType = 0, CompressionMethod = 0, FilterMethod = 0, InterlaceMethod = 0;

  HBITMAP ImageHandle() const { return FImageHandle; }
  HDC ImageDC() const { return FImageDC; }
  HPALETTE ImagePalette() const { return FImagePalette; }
  bool HasPalette() const { return FHasPalette; }
  TskPngBitmapInfo& BitmapInfo() { return FBitmapInfo; }
  uint8_t* ImageData() const { return FImageData; }
  uint8_t* ImageAlpha() { return FAlpha.empty() ? nullptr : FAlpha.data(); }
  uint8_t* ExtraImageData() { return FLowBytes.empty() ? nullptr : FLowBytes.data(); }
  int32_t BytesPerRow() const { return FBytesPerRow; }
  int32_t DibBitCount() const { return FBitmapInfo.bmiHeader.biBitCount; }

 private:
  friend class TskPngImage;
  void FreeStorage();
  HBITMAP FImageHandle = nullptr;
  HDC FImageDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  HPALETTE FImagePalette = nullptr;
  bool FHasPalette = false;
  TskPngBitmapInfo FBitmapInfo{};
  std::vector<uint8_t> FLowBytes;
  uint8_t* FImageData = nullptr;
  std::vector<uint8_t> FAlpha;
  int32_t FBytesPerRow = 0;
};

class TskPngLayerPLTE : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayerPLTE, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  void CopyChunk(const TskPngLayer& source) override;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
  // The DIB colour of the index (blue in the low byte); 0 past the entries.
  uint32_t PaletteColor(uint32_t index) const;
  uint32_t Count = 0;
};

class TskPngLayertRNS : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayertRNS, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  void CopyChunk(const TskPngLayer& source) override;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
  // The colour key as a colour value (red in the low byte).
  TColor KeyColor() const;
  void SetKeyColor(TColor color);
  bool ColorKey = false;
  uint8_t AlphaTable[256] = {};
};

class TskPngLayergAMA : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayergAMA, TskPngLayer)
  explicit TskPngLayergAMA(TskPngImage* owner);
  void CopyChunk(const TskPngLayer& source) override;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  uint32_t Gamma();
  void SetGamma(uint32_t value);
};

class TskPngLayerIDAT : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayerIDAT, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  // Decodes the whole image, consuming the IDAT chunks that follow directly.
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  // Encodes the whole picture as one or more IDAT chunks.
  bool WriteChunk(TStream& stream) override;
};

class TskPngLayerpHYs : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayerpHYs, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  void CopyChunk(const TskPngLayer& source) override;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
  uint32_t PPUnitX = 0, PPUnitY = 0;
  uint8_t UnitType = 0;
};

class TskPngLayertIME : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayertIME, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  void CopyChunk(const TskPngLayer& source) override;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
  uint16_t Year = 0;
  uint8_t Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

class TskPngLayertEXt : public TskPngLayer {
 public:
  CLASS_INFO(TskPngLayertEXt, TskPngLayer)
  using TskPngLayer::TskPngLayer;
  void CopyChunk(const TskPngLayer& source) override;
  // A text without the zero byte after its keyword is refused.
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
  std::string Keyword, Text;
};

class TskPngLayerzTXt : public TskPngLayertEXt {
 public:
  CLASS_INFO(TskPngLayerzTXt, TskPngLayertEXt)
  using TskPngLayertEXt::TskPngLayertEXt;
  bool ReadChunk(TStream& stream, const char* type, uint32_t size) override;
  bool WriteChunk(TStream& stream) override;
};

// The chunk of a registered class for the four type bytes, or a plain TskPngLayer.
std::unique_ptr<TskPngLayer> CreatePngChunk(TskPngImage* owner, const char* type);
void RegisterPngChunkClasses();

class TskPngPointerList {
 public:
  explicit TskPngPointerList(TskPngImage* owner) : FOwner(owner) {}
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // None past the end.
  TskPngLayer* Item(int32_t index) const;
  TskPngLayer* Add(std::unique_ptr<TskPngLayer> chunk);
  TskPngLayer* Insert(int32_t index, std::unique_ptr<TskPngLayer> chunk);
  int32_t IndexOf(const TskPngLayer* chunk) const;
  void Clear() { FItems.clear(); }
  TskPngImage* Owner() const { return FOwner; }

 protected:
  TskPngImage* FOwner;
  std::vector<std::unique_ptr<TskPngLayer>> FItems;
};

class TskPngList : public TskPngPointerList {
 public:
  using TskPngPointerList::TskPngPointerList;
  // The first chunk of class T or of a class derived from it.
  template <typename T>
  T* FindChunk() const {
    for (const auto& chunk : FItems)
      if (auto* found = dynamic_cast<T*>(chunk.get())) return found;
    return nullptr;
  }
};

// 0 opaque, 1 colour key, 2 per-pixel alpha.
enum TskPngTransparency : uint8_t { ptOpaque, ptColorKey, ptAlpha };

class TskPngImage : public TGraphic {
 public:
  CLASS_INFO(TskPngImage, TGraphic)
  TskPngImage();
  ~TskPngImage() override;
  TskPngImage(const TskPngImage&) = delete;
  TskPngImage& operator=(const TskPngImage&) = delete;

  void Assign(TPersistent* source) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  bool Empty() const override { return FChunks.Count() == 0; }
  int32_t Width() const override;
  int32_t Height() const override;
  void SetWidth(int32_t width) override { Resize(width, Height()); }
  void SetHeight(int32_t height) override { Resize(Width(), height); }
  HPALETTE Palette() override;
  void SetPalette(HPALETTE palette);
  void Draw(TCanvas* canvas, const TRect& rect) override;
  // Colour value (red in the low byte); 0 outside the picture.
  virtual TColor GetPixel(int32_t x, int32_t y);
  virtual void SetPixel(int32_t x, int32_t y, TColor color);

  void ResetPicture();
  TskPngLayerIHDR* Header() const;
  TskPngTransparency TransparencyKind() const;
  bool GetTransparent() const { return TransparencyKind() != ptOpaque; }
  TColor TransparentKeyColor() const;
  void AddAlphaChannel();
  // Adds an ancillary chunk in its place; none when the list cannot take it.
  template <typename T>
  T* AddChunk() {
    return static_cast<T*>(AddChunkOfType(T::ClassInfoData.Name + 11));
  }
  uint8_t* RowPointer(int32_t y) const;
  uint8_t* AlphaPlaneRow(int32_t y) const;
  uint8_t* LowByteRow(int32_t y) const;
  void Resize(int32_t width, int32_t height);

  TskPngList& Chunks() { return FChunks; }
  const TskPngList& Chunks() const { return FChunks; }
  TCanvas* Canvas() { return &FCanvas; }
  uint32_t IdatChunkLimit() const { return FIdatChunkLimit; }
  void SetIdatChunkLimit(uint32_t value);
  uint8_t InterlaceMode = 0;
  TskPngFilterSet FilterSet = PngFilterBit(pfSub);
  uint8_t DeflateLevel = 7;
  uint8_t GammaMap[256];
  uint8_t InverseGammaMap[256];

 protected:
  void AssignTo(TPersistent* dest) override;
  // The picture in form data: a complete PNG stream under "Data".
  void DefineProperties(TFiler* filer) override;

 private:
  friend class TskPngLayerIHDR;
  friend class TskPngLayerPLTE;
  friend class TskPngLayerIDAT;
  friend class TskPngLayerzTXt;
  // Takes the palette's entries into the colour table (when `copyEntries`) and holds it.
  void InstallPalette(HPALETTE palette, bool copyEntries);
  TskPngLayer* AddChunkOfType(const char* type);
  void CopyFrom(const TskPngImage& source);
  void BuildFromBitmap(TBitmap& bitmap);
  void FillBitmap(TBitmap& bitmap);
  void DrawColorKeyed(HDC dc, const TRect& rect);
  void DrawAlphaBlended(HDC dc, TRect rect);
  void ResetGamma();

  uint32_t FIdatChunkLimit = 65535;
  size_t FInflatedText = 0;  // what the compressed texts read since the last reset inflated to
  TskPngList FChunks{this};
  TCanvas FCanvas;
};

// Row bytes and bytes per pixel (the filter distance) of the whole picture width; 0, 0 without
// a header.
void GetRowGeometry(const TskPngImage& picture, uint32_t& rowBytes, uint32_t& bytesPerPixel);

void skpngimageInitialization();
void skpngimageFinalization();
