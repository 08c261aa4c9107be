/*
 * Predicts each byte from its left, upper and upper-left neighbours and stores or restores the
 * difference modulo 256. Filtering reads the left neighbours from the raw row, while unfiltering
 * reads them from the row it is restoring and so must run from left to right.
 */
#include "platform/classlib/PngFilters.h"

#include <cstdlib>

namespace {

int Predict(uint8_t type, int left, int up, int upLeft) {
  switch (type) {
    case 1:
      return left;
    case 2:
      return up;
    case 3:
      return (left + up) / 2;
    case 4:
      return PngPaeth(left, up, upLeft);
    default:
      return 0;
  }
}

}  // namespace

uint8_t PngPaeth(int left, int up, int upLeft) {
  // With left 10, up 20 and upLeft 15, p is 15 and the distances are 5, 5 and 0, so upLeft wins.
  int p = left + up - upLeft, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
  if (pb <= pc) return static_cast<uint8_t>(up);
  return static_cast<uint8_t>(upLeft);
}

bool PngUnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, size_t distance) {
  if (type > 4) return false;
  if (type == 0) return true;
  for (size_t i = 0; i < length; ++i) {
    int left = i >= distance ? row[i - distance] : 0, upLeft = i >= distance ? prior[i - distance] : 0;
    // The cast wraps the sum: 200 + 100 gives 44.
    row[i] = static_cast<uint8_t>(row[i] + Predict(type, left, prior[i], upLeft));
  }
  return true;
}

void PngFilterRow(uint8_t type, const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t length,
                  size_t distance) {
  for (size_t i = 0; i < length; ++i) {
    int left = i >= distance ? raw[i - distance] : 0, upLeft = i >= distance ? prior[i - distance] : 0;
    out[i] = static_cast<uint8_t>(raw[i] - Predict(type, left, prior[i], upLeft));
  }
}
