// JPEG through libjpeg, over the class library's streams: the codec beneath TJPEGImage.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/GraphicsErrors.h"
#include "platform/runtime/Streams.h"

// The JPEG library's failures, with its message number.
DECLARE_EXCEPTION(EJPEG, EInvalidGraphic)

// Decoded or to-be-encoded pixels: rows top-down without padding, three bytes per pixel in
// red-green-blue order, or one byte per pixel when Grayscale.
struct TJpegPixels {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Grayscale = false;
  std::vector<uint8_t> Pixels;
};

struct TJpegOptions {
  int32_t Quality = 90;
  bool Progressive = false;
};

// Reads one JPEG image from the stream's position. A damaged or cut-short file raises EJPEG;
// libjpeg's own error exit never leaves the library by other means.
TJpegPixels JpegDecode(TStream& stream);

// Writes the pixels as a JPEG file (baseline unless options.Progressive).
void JpegEncode(TStream& stream, const TJpegPixels& pixels, const TJpegOptions& options);
