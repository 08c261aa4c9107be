// Shared routines of the program: the wave-field kernels behind the 2D picture, the 3D surface
// and the animation frames, and the animation size limits.
//
// The kernels give every pixel exactly the value a plain per-pixel evaluation gives (std::sqrt,
// std::cos, rounding halves to even). They share work between pixels (mirrored rows, cosine
// tables, lighting only the surface points that stay visible), use vector maths where a guard
// proves the rounded result cannot differ, and spread the work over the processor's cores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The rows of a picture: Row(y) is the first byte of row y, counted from the top.
struct TPixelRows {
  uint8_t* Top = nullptr;
  ptrdiff_t Stride = 0;  // bytes from one row to the next one down (negative for bottom-up DIBs)
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t* Row(int32_t y) const { return Top + Stride * y; }
};

// Runs body(first, last) over [first, last] split into contiguous blocks on the threads of one
// worker pool, started on first use and kept for every later picture.
void ParallelRows(int32_t first, int32_t last, const std::function<void(int32_t, int32_t)>& body);
// Starts the worker pool's threads ahead of the first picture (while a dialog waits for the
// user), so that the picture does not wait for them; harmless when they run already.
void StartRoutineWorkers();
// Ends the worker pool's threads at shut-down, so that nothing of theirs outlives the program's
// end (the leak report runs then); later pictures are drawn on the calling thread alone.
void StopRoutineWorkers();
// Whether the pictures may use the processor's vector maths (on by default where the processor
// has it); off, every value comes from the library's scalar functions. Tests compare both.
void SetVectorMaths(bool allowed);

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

// Animation frame size limits for a main window client of cw x ch pixels.
int32_t MaxAnimationWidth(int32_t cw);
int32_t MaxAnimationHeight(int32_t ch);
