// Decodes any bytes as a JPEG file; small pictures are encoded again.
#include <cstddef>
#include <cstdint>

#include "platform/classlib/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  stream.SetPosition(0);
  try {
    const TJpegPixels pixels = JpegDecode(stream);
    if (int64_t(pixels.Width) * pixels.Height <= 65536) {
      TMemoryStream out;
      JpegEncode(out, pixels, TJpegOptions{});
    }
  } catch (const Exception&) {
  }
  return 0;
}
