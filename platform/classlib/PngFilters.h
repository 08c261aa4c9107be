// The five scanline filters of the PNG format, shared by the program's PNG codecs. A row's bytes
// left of its first pixel, and the bytes of the row above the first row, count as 0.
#pragma once

#include <cstddef>
#include <cstdint>

// The Paeth predictor; ties go to left, then up, then upper left.
uint8_t PngPaeth(int left, int up, int upLeft);
// Reverses filter `type` on `row` in place, `prior` being the row above it, already unfiltered.
// An unknown filter leaves the row unchanged and answers false.
bool PngUnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, size_t distance);
// Writes `raw` filtered with `type` (0 None .. 4 Paeth) into `out`.
void PngFilterRow(uint8_t type, const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t length, size_t distance);
