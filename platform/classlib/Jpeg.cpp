/*
 * Holds one picture in two forms, compressed bytes in FData and a decoded bitmap in FBitmap,
 * either of which may be missing. Loading fills both, assigning a bitmap drops the bytes, and
 * Compress or DIBNeeded makes one form from the other. The codec does the coding; SetBitmapFrom
 * and PixelsOfBitmap convert between its red-green-blue rows and the bitmap's blue-green-red ones.
 * A form that is present is taken as current, so code that replaces one must drop or refresh the
 * other.
 */
#include "platform/classlib/Jpeg.h"

#include <algorithm>

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Bytes already in FData keep their old quality: saving compresses only when FData is empty, so a
// new value counts from the next Compress.
void TJPEGImage::SetCompressionQuality(int32_t quality) { FQuality = std::clamp(quality, 1, 100); }
void TJPEGImage::SetProgressiveEncoding(bool progressive) { FProgressive = progressive; }

// Without compressed data the bitmap is the only copy, so it stays in colour and turns grey only
// in PixelsOfBitmap.
void TJPEGImage::SetGrayscale(bool grayscale) {
  if (grayscale == FGrayscale) return;
  FGrayscale = grayscale;
  // The decoded picture changes look; it is decoded again when next needed.
  if (!FData.empty()) FBitmap.reset();
  Changed();
}

int32_t TJPEGImage::Width() const { return FBitmap ? FBitmap->Width() : 0; }
int32_t TJPEGImage::Height() const { return FBitmap ? FBitmap->Height() : 0; }

void TJPEGImage::SetWidth(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

void TJPEGImage::SetBitmapFrom(const TJpegPixels& pixels) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(pixels.Width, pixels.Height);
  const int channels = pixels.Grayscale ? 1 : 3;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
    // The size_t cast comes first so that the row offset is multiplied in the wider type.
    const uint8_t* in = pixels.Pixels.data() + size_t(y) * pixels.Width * channels;
    for (int32_t x = 0; x < pixels.Width; ++x, in += channels) {
      const uint8_t r = in[0], g = in[channels > 1 ? 1 : 0], b = in[channels > 1 ? 2 : 0];
      // The weights add up to 1000 and the 500 rounds to nearest: white gives (255000 + 500) /
      // 1000 = 255, pure red (76245 + 500) / 1000 = 76.
      const uint8_t grey = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
      row[3 * x] = FGrayscale ? grey : b;
      row[3 * x + 1] = FGrayscale ? grey : g;
      row[3 * x + 2] = FGrayscale ? grey : r;
    }
  }
  FBitmap = std::move(bitmap);
}

TJpegPixels TJPEGImage::PixelsOfBitmap() const {
  TBitmap copy;
  copy.Assign(FBitmap.get());
  copy.SetPixelFormat(pf24bit);
  TJpegPixels pixels{copy.Width(), copy.Height(), FGrayscale, {}};
  pixels.Pixels.reserve(size_t(pixels.Width) * pixels.Height * (FGrayscale ? 1 : 3));
  for (int32_t y = 0; y < pixels.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(copy.ScanLine(y));
    for (int32_t x = 0; x < pixels.Width; ++x) {
      const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      if (FGrayscale) {
        pixels.Pixels.push_back(static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000));
      } else {
        pixels.Pixels.insert(pixels.Pixels.end(), {r, g, b});
      }
    }
  }
  return pixels;
}

// FData is replaced only after JpegEncode returns, so a failed encoding keeps the old bytes. With
// no bitmap, or an empty one, nothing changes.
void TJPEGImage::Compress() {
  if (!FBitmap || FBitmap->Empty()) return;
  TStringStream out;
  JpegEncode(out, PixelsOfBitmap(), {FQuality, FProgressive});
  FData.assign(out.DataString().begin(), out.DataString().end());
}

void TJPEGImage::DIBNeeded() {
  if (FBitmap || FData.empty()) return;
  TStringStream in(std::string(FData.begin(), FData.end()));
  SetBitmapFrom(JpegDecode(in));
}

void TJPEGImage::JPEGNeeded() {
  if (FData.empty()) Compress();
}

void TJPEGImage::Assign(TPersistent* source) {
  if (source == this) return;
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
    FData = jpeg->FData;
    FBitmap.reset();
    if (jpeg->FBitmap) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(jpeg->FBitmap.get());
    }
    FQuality = jpeg->FQuality;
    FProgressive = jpeg->FProgressive;
    FGrayscale = jpeg->FGrayscale;
    Changed();
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    copy->SetPixelFormat(pf24bit);
    FBitmap = std::move(copy);
    FData.clear();
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    DIBNeeded();
    bitmap->Assign(FBitmap.get());
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  const int64_t size = stream.Size() - stream.Position();
  std::string data(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  stream.ReadBuffer(data.data(), static_cast<int32_t>(data.size()));
  TStringStream in(data);
  // Decoding comes before any member changes, so a damaged file throws here with the old picture
  // still whole.
  const TJpegPixels pixels = JpegDecode(in);
  FData.assign(data.begin(), data.end());
  SetBitmapFrom(pixels);
  Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) {
  JPEGNeeded();
  if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int32_t>(FData.size()));
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
  DIBNeeded();
  if (FBitmap) canvas->StretchDraw(rect, FBitmap.get());
}
