// Picture files read through the backend's image readers (PNG, BMP, JPEG, GIF and whatever else
// they know), decoded to plain 32-bit pixels with their alpha. No Qt type shows here.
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

// The file's first picture; false when the file cannot be read or holds no picture the readers
// know. A PNG that declares more rows than its compressed data could ever hold is refused
// before anything is made of its declared size, so that the cost follows the file.
bool ReadImageFile(const std::string& fileName, TPixels& picture);

}  // namespace qtimage
