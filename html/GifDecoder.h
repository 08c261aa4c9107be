// Decoder of GIF87a and GIF89a files: reads every image with its own LZW decoder and composes
// the frames of an animation, with transparency and disposal, into one horizontal strip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/GraphicsErrors.h"
#include "platform/runtime/Streams.h"

// Strips larger than these (bytes of the 24-bit strip) are refused.
constexpr int64_t GifStripLimit = 200000000;
constexpr int64_t GifTransparentStripLimit = 100000000;

struct TGifGraphicControl {
  uint8_t Disposal = 0;
  bool UserInput = false;
  bool Transparent = false;
  uint16_t Delay = 0;
  uint8_t TransparentIndex = 0;
};

struct TGifImageDescriptor {
  int32_t Index = 0;
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool LocalTable = false, Interlaced = false, Sorted = false;
  int32_t LocalTableSize = 0;
  int32_t ColorTable = -1;
  uint8_t CodeSize = 0;
  bool HasGraphicControl = false;
  TGifGraphicControl GraphicControl;  // the first one that preceded the image
  std::vector<uint8_t> Pixels;        // one colour index per pixel, row by row
};

struct TGifColorTable {
  int32_t Count = 0;
  uint32_t Colors[256] = {};  // red | green << 8 | blue << 16
};

class TGif {
 public:
  TGif() = default;
  void LoadFromStream(TStream& stream);

  int32_t ImageCount() const { return static_cast<int32_t>(FImages.size()); }
  int32_t ScreenWidth() const { return FScreenWidth; }
  int32_t ScreenHeight() const { return FScreenHeight; }
  int32_t LoopCount() const { return FLoopCount; }
  bool IsTransparent() const;
  int32_t ImageLeft(int32_t index) const { return Image(index).Left; }
  int32_t ImageTop(int32_t index) const { return Image(index).Top; }
  int32_t ImageWidth(int32_t index) const { return Image(index).Width; }
  int32_t ImageHeight(int32_t index) const { return Image(index).Height; }
  // Hundredths of a second, at least 1.
  int32_t ImageDelay(int32_t index) const;
  int32_t ImageDisposal(int32_t index) const;
  // -1 when the image has no transparent colour.
  int32_t ImageTransparentIndex(int32_t index) const;
  const TGifImageDescriptor& Image(int32_t index) const;
  const TGifColorTable& ColorTable(int32_t index) const { return FColorTables.at(index); }

  // Writes the composed strip, and the mask strip when the GIF is transparent, as 24-bit BMP
  // file images (frame k at columns k * ScreenWidth ...). Returns whether a mask was written.
  bool BuildStripImages(TMemoryStream& strip, TMemoryStream& mask) const;

 private:
  uint8_t ReadByte();
  uint16_t ReadWord();
  void ReadBytes(uint8_t* dest, size_t count);
  void SkipSubBlocks();
  int32_t ReadColorTable(int32_t count);
  void ReadImage();
  void ReadExtension();
  void Decode(TGifImageDescriptor& image, const std::vector<uint8_t>& data);
  void CheckStripSize(int32_t frames) const;

  std::vector<uint8_t> FInput;
  size_t FPos = 0;
  int32_t FScreenWidth = 0, FScreenHeight = 0;
  int32_t FGlobalTable = -1;
  std::vector<TGifColorTable> FColorTables;
  std::vector<TGifImageDescriptor> FImages;
  bool FPendingControl = false;
  TGifGraphicControl FPending;
  int32_t FLoopCount = -1;
  // The most pixels the images' LZW data could fill, all images together.
  int64_t FDataPixels = 0;
};

// Raises the decoder's error of the given index ("TGif: %s").
[[noreturn]] void GifError(int32_t index);
