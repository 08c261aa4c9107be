// The picture formulas evaluated the plain way: one pixel after another on one thread, straight
// from the formulas. Tests compare the program's pictures with these, and the benchmark times
// both side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A 24-bit picture, top-down, three bytes a pixel (blue, green, red), rows not padded.
struct PlainPicture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Bytes;
  PlainPicture(int32_t w, int32_t h) : Width(w), Height(h), Bytes(static_cast<size_t>(w) * h * 3, 0) {}
  uint8_t* At(int32_t x, int32_t y) { return &Bytes[(static_cast<size_t>(y) * Width + x) * 3]; }
};

// The simulation window's 2D field for a client of the picture's size (margins left untouched).
void PlainField2D(PlainPicture& p, double wavelength, double separation, double phase1, double phase2,
                  bool displacement, bool oneSide);
// The simulation window's 3D surface (background left untouched).
void PlainSurface3D(PlainPicture& p, double separation, double phase1, double phase2);
// An animation's 3D frame of w x h palette indexes, top-down (background left untouched).
void PlainAnimationSurface(std::vector<uint8_t>& frame, int32_t w, int32_t h, double wavelength, double separation,
                           double phase1, double phase2);
