// TJPEGImage: a JPEG picture. It keeps the compressed data and a decoded 24-bit bitmap and
// makes whichever is missing when asked: DIBNeeded decodes, JPEGNeeded compresses.
#pragma once

#include <memory>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/JpegCodec.h"

enum TJPEGPixelFormat { jf24Bit, jf8Bit };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

class TJPEGImage : public TGraphic {
 public:
  CLASS_INFO(TJPEGImage, TGraphic)
  TJPEGImage();
  ~TJPEGImage() override;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  // From another JPEG image (its data and settings) or a bitmap (compressed on the next save).
  void Assign(TPersistent* source) override;

  // 1 .. 100; used when the picture is compressed.
  int32_t CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int32_t quality);
  bool ProgressiveEncoding() const { return FProgressive; }
  void SetProgressiveEncoding(bool progressive);
  // Grey pictures: decoding shows the picture in grey, compressing writes one channel.
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool grayscale);
  TJPEGPixelFormat PixelFormat() const { return jf24Bit; }
  TJPEGPerformance Performance = jpBestQuality;

  int32_t Width() const override;
  int32_t Height() const override;
  // A JPEG picture has the size of its data: EInvalidGraphicOperation.
  void SetWidth(int32_t) override;
  void SetHeight(int32_t) override;
  bool Empty() const override { return FData.empty() && !FBitmap; }

  // Reads the rest of the stream as one JPEG file; a damaged file raises EJPEG (an
  // EInvalidGraphic) and leaves the picture as it was.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  void Compress();
  void DIBNeeded();
  void JPEGNeeded();

 protected:
  void AssignTo(TPersistent* dest) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;

 private:
  void SetBitmapFrom(const TJpegPixels& pixels);
  TJpegPixels PixelsOfBitmap() const;

  std::vector<uint8_t> FData;
  std::unique_ptr<TBitmap> FBitmap;
  int32_t FQuality = 90;
  bool FProgressive = false;
  bool FGrayscale = false;
};
