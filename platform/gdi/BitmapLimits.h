// The largest bitmap the layer makes: sides up to 2^20 pixels, far beyond any picture or page
// and small enough that no row or image size computed from them overflows, and at most 1 GB of
// rows. Picture readers ask before they take memory for a picture, so that one no bitmap could
// hold is refused at once.
#pragma once

#include <cstdint>

namespace gdi {
constexpr int64_t kMaxBitmapSide = int64_t{1} << 20;
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 30;
}  // namespace gdi

// Whether the layer makes a bitmap of this size and depth.
bool BitmapSizeAccepted(int64_t width, int64_t height, int bitCount);
