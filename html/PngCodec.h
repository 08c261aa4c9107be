// PNG pictures, read and written through a list of chunk objects. Decoding gives a DIB of 1, 4
// or 8 bits with a palette (grey and palette pictures) or of 24 bits (colour pictures); alpha
// channels are dropped and a gAMA chunk is applied to the colours. Rows are written straight into
// the bitmap as they are decoded, and the picture raises OnProgress after each row, or after each
// pass of an interlaced picture, so a handler that draws it then finds the rows so far.
//
// Promises: pixel data that ends before the last row gives the rows it holds, the rest of the
// picture blank; data that holds not one row is refused as corrupted. The bitmap never has more
// rows than its data could inflate to, so a few bytes that declare a huge picture cost what the
// bytes hold, not what they declare.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/BmpFile.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

DECLARE_EXCEPTION(EPNGImageException, Exception)

class TChunkList;
class TPNGImage;

class TChunk {
 public:
  explicit TChunk(TChunkList* list) : FOwner(list) {}
  virtual ~TChunk() = default;
  virtual void AfterLoad() {}
  virtual void AssignChunk(const TChunk& source);
  virtual void WriteToStream(TStream& stream);

  std::string Type() const { return std::string(FType, 4); }
  void SetType(const char* type);
  std::vector<uint8_t>& Data() { return FData; }
  const std::vector<uint8_t>& Data() const { return FData; }
  TChunkList* Owner() const { return FOwner; }

 protected:
  TPNGImage& Image() const;
  TChunkList* FOwner;
  std::vector<uint8_t> FData;
  char FType[4] = {};
};

class TChunkIHDR : public TChunk {
 public:
  explicit TChunkIHDR(TChunkList* list);
  void WriteToStream(TStream& stream) override;
  uint32_t Width() const;
  uint32_t Height() const;
  uint8_t BitDepth() const { return FData[8]; }
  uint8_t ColorType() const { return FData[9]; }
  uint8_t Interlace() const { return FData[12]; }
};

class TChunkPLTE : public TChunk {
 public:
  using TChunk::TChunk;
  void WriteToStream(TStream& stream) override;
};

class TChunkIDAT : public TChunk {
 public:
  using TChunk::TChunk;
  void AfterLoad() override;
  void WriteToStream(TStream& stream) override;
};

class TChunkGAMA : public TChunk {
 public:
  explicit TChunkGAMA(TChunkList* list);
  void AfterLoad() override;
  void AssignChunk(const TChunk& source) override;
  uint32_t Gamma() const;
  uint8_t Decode[256];
  uint8_t Encode[256];
};

class TChunkTRNS : public TChunk {
 public:
  using TChunk::TChunk;
  void WriteToStream(TStream& stream) override;
};

class TChunkTEXT : public TChunk {
 public:
  explicit TChunkTEXT(TChunkList* list) : TChunk(list) { FData.assign(2, 0); }
};

class TChunkIEND : public TChunk {
 public:
  using TChunk::TChunk;
};

class TChunkList {
 public:
  explicit TChunkList(TPNGImage* owner) : FOwner(owner) {}
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TChunk* Item(int32_t index) const;
  void Move(int32_t from, int32_t to);
  TChunk* Add(std::unique_ptr<TChunk> chunk);
  TChunk* Insert(int32_t index, std::unique_ptr<TChunk> chunk);
  // Index of the first chunk of the given type, -1 when none.
  int32_t IndexOfType(const char* type) const;
  template <typename T>
  T* First() const {
    for (auto& c : FItems)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  void Remove(TChunk* chunk);
  void Clear() { FItems.clear(); }
  TPNGImage* Owner() const { return FOwner; }

 private:
  TPNGImage* FOwner;
  std::vector<std::unique_ptr<TChunk>> FItems;
};

// A bitmap read from and written as a PNG file. An RGB picture's transparent colour becomes the
// bitmap's transparent colour.
class TPNGImage : public TBitmap {
 public:
  CLASS_INFO(TPNGImage, TBitmap)
  TPNGImage();
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // From another PNG picture its chunks and filters too; from any picture its pixels.
  void Assign(TPersistent* source) override;

  // The picture as PNG writes it: 1, 4, 8 bits with the colour table, else 24 bits.
  TDibData Dib();
  void SetDib(const TDibData& dib);
  // The codec's rows while a file is written.
  TDibData& WorkingDib() { return FDib; }
  uint8_t FilterSet() const { return FFilterSet; }
  void SetFilterSet(uint8_t filters) { FFilterSet = filters | 1; }
  TChunkList& Chunks() { return FChunks; }

 private:
  friend class TChunkIDAT;  // reports the decoding's progress
  void Reset();
  void ReadChunk(TStream& stream);
  TChunkList FChunks{this};
  uint8_t FFilterSet = 27;
  TDibData FDib;
};

// Lets the class library's pictures read and write ".png" files.
void PngCodecInitialization();

// The PNG CRC-32 of the bytes.
uint32_t PngCrc(uint32_t crc, const uint8_t* data, size_t count);
