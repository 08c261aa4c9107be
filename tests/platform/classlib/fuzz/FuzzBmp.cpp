// Reads any bytes as a BMP file (animation strips are BMP files too): the declared size, the
// pixels, and for small pictures a bitmap made from them and written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/BmpFile.h"
#include "platform/classlib/GraphicsErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int32_t>(size));
  stream.SetPosition(0);
  try {
    const TBmpSize declared = ReadBmpSize(stream);
    const TDibData dib = ReadBmp(stream);
    if (dib.Width != declared.Width || dib.Height != declared.Height) std::abort();
    if (int64_t(dib.Stride()) * dib.Height > 1 << 20) return 0;
    TMemoryStream out;
    WriteBmp(out, dib);
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    bitmap.SaveToStream(out);
  } catch (const Exception&) {
  }
  return 0;
}
