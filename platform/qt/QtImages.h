// Picture files read through the backend's image readers: BMP, GIF, JPEG and PNG, decoded to
// plain 32-bit pixels with their alpha. No Qt type shows here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qtimage {

// Pixels 0xAARRGGBB with straight (not premultiplied) alpha, rows from the top, Width per row.
struct TPixels {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Argb;
};

// The file's first picture; false when the file cannot be read, is none of the four formats, or
// makes more than maxPixels pixels. A picture whose data cannot stand for the size its headers
// declare is refused from the headers, before the readers make anything of that size, so that
// the cost follows the file:
//   - BMP: every row must be there; run-length data may stand for 2048 times its bytes (and
//     1 MB always), as with the class library's reader, and the pixels it never reaches are
//     colour 0;
//   - GIF: the screen may be no larger than the file's LZW codes could fill (a million pixels
//     always);
//   - JPEG: Huffman-coded only, each block of every component at least one bit of the file;
//   - PNG: no more rows than deflate can give of the image data.
bool ReadImageFile(const std::string& fileName, int64_t maxPixels, TPixels& picture);

}  // namespace qtimage
