// The lit 3D surface of the wave field: its view, its grid points and their light, and the
// drawing of the whole surface.
#pragma once

#include <cstdint>

#include "app/Rutiner/RutinerRows.h"

// The lit 3D surface: which grid rows and columns are computed and where the picture's centre is.
struct TSurfaceView {
  double K = 0;           // wave number
  double H = 0;           // the sources stand at (H, 0) and (-H, 0)
  double P1 = 0, P2 = 0;  // phases in radians, already negated
  int32_t RowFirst = 0, RowLast = 0;
  int32_t ColumnFirst = 0, ColumnLast = 0;
  int32_t CenterX = 0, CenterY = 0;
};

// The simulation window's surface (wavelength 57) for a client of cw x ch pixels.
TSurfaceView SimulationSurface(int32_t cw, int32_t ch, double separation, double phase1, double phase2);
// An animation frame's surface for a w x h slot.
TSurfaceView AnimationSurface(int32_t w, int32_t h, double wavelength, double separation, double phase1, double phase2);

// One grid point of the surface: where it lands and how it is lit.
struct TSurfacePoint {
  int32_t Column = 0, Row = 0;
  double Diffuse = 0;   // N.L
  double Specular = 0;  // |N.H|^15 (only when Diffuse > 0)
};
TSurfacePoint SurfacePoint(const TSurfaceView& view, int32_t i, int32_t x);

// The simulation's 24-bit surface colour of a lit point as blue, green, red.
void SurfaceColor24(const TSurfacePoint& p, uint8_t bgr[3]);
// The animation's palette index of a point.
uint8_t SurfaceIndex8(const TSurfacePoint& p);

// Draws the surface into a picture in the order of its grid (far rows first, so nearer points
// hide farther ones); points outside the picture are dropped. On the last grid row a front line
// runs from (c, r + 1) down to (c, frontEnd), end point excluded, in frontColor.
void DrawSurface24(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, const uint8_t frontBgr[3]);
void DrawSurface8(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, uint8_t frontIndex);
