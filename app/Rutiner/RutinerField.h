// The 2D wave field of two point sources: the displacement and intensity pictures.
#pragma once

#include <cstdint>

#include "app/Rutiner/RutinerRows.h"

// Two point sources on one row, phases in degrees.
struct TWaveSources {
  double Wavelength = 40;  // pixels
  double Phase1 = 0, Phase2 = 0;
  int32_t Source1X = 0, Source2X = 0, SourceY = 0;
};

// Fills the rectangle [left, right] x [top, bottom] (inclusive) of a 24-bit picture with the
// displacement picture (v = 115 .. 255) or the intensity picture (v = 47 .. 254) of the sources:
// blue v, green and red v - 40.
void DrawWaveField24(const TPixelRows& picture, const TWaveSources& sources, bool displacement, int32_t left,
                     int32_t top, int32_t right, int32_t bottom);
// Fills the whole of an 8-bit picture with the displacement values v as palette indexes.
void DrawWaveField8(const TPixelRows& picture, const TWaveSources& sources);
