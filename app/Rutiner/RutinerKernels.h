// The inner loops of the routines' pictures (Rutiner.cpp arranges rows, bands and threads).
// The routines' own: callers outside the routines are their tests.
//
// Each loop comes twice: with the library's sine and cosine (exact by construction), and with the
// library's 4-wide vector functions on processors that have them. A vector result is kept only
// where a guard proves that the rounded value it leads to cannot differ from the one the library
// functions give: the vector functions stay within a few units in the last place of the exact
// value, which moves the numbers that are rounded by less than 1e-12, so any of them farther than
// kGuard from a rounding boundary (a half-integer, or 0 for the lit side of the surface) rounds
// as the library's would. Values nearer than that are marked unsure and worked out again with the
// library functions by the caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernels {

constexpr double kGuard = 1e-7;

// A 2D value (the blue byte, 47 .. 255) that the caller must work out with the library's cosine.
constexpr uint8_t kUnsureValue = 0;
// A landing that the caller must work out with the library's sine.
constexpr int32_t kUnsureLanding = INT32_MIN;
// A lit colour (blue 64 or more when known) that the caller must work out again.
constexpr uint8_t kUnsureBlue = 0;

// Whether the processor runs the vector loops.
bool VectorMaths();

// out[a] ≈ cos(k·√(a² + dy2) + p) for a in [0, count); `out` holds count rounded up to 4 plus 4.
void CosineTable(double k, double p, double dy2, int32_t count, double* out, bool vector);
// v[j] = round(35·(t1[|d1 + j|] + t2[|d2 + j|])) + 185 for j in [0, count), or kUnsureValue.
void DisplacementRow(const double* t1, const double* t2, int32_t d1, int32_t d2, int32_t count, uint8_t* v,
                     bool vector);
// The intensity values of a row: sources at horizontal distances d1 + j and d2 + j, squared
// vertical distance dy2; c = cos(k·(r2 − r1) + p2 − p1) + 1, v = round(127c) when c ≥ 1, else
// round(80c + 47); or kUnsureValue.
void IntensityRow(double k, double p1, double p2, double dy2, int32_t d1, int32_t d2, int32_t count, uint8_t* v,
                  bool vector);

// The surface's constants for the loops.
struct TSurfaceConsts {
  double K, H, P1, P2;
  double SinBeta, CosBeta;
  double L[3], Hv[3];
  int32_t CenterX, CenterY;
};
// Where the grid points (x0 + j, y) for j in [0, count) land: picture column and row, or
// kUnsureLanding in col. `col` and `row` hold count rounded up to 4: the vector loop fills whole
// blocks of four.
void LandRow(const TSurfaceConsts& s, double y, int32_t x0, int32_t count, int32_t* col, int32_t* row, bool vector);
// The colours of `count` points (depth y[j], column x[j]): blue and green-red bytes, or
// kUnsureBlue in blue. All four arrays hold count rounded up to 4, the points past count being
// copies of real ones: the vector loop works on whole blocks of four.
void LightPoints(const TSurfaceConsts& s, int32_t count, const double* y, const double* x, uint8_t* blue,
                 uint8_t* green, bool vector);

// The vector forms (RutinerVector.cpp): only called when VectorMaths() is true.
void CosineTable4(double k, double p, double dy2, int32_t count, double* out);
void DisplacementRow4(const double* t1, const double* t2, int32_t d1, int32_t d2, int32_t count, uint8_t* v);
void IntensityRow4(double k, double p1, double p2, double dy2, int32_t d1, int32_t d2, int32_t count, uint8_t* v);
void LandRow4(const TSurfaceConsts& s, double y, int32_t x0, int32_t count, int32_t* col, int32_t* row);
void LightPoints4(const TSurfaceConsts& s, int32_t count, const double* y, const double* x, uint8_t* blue,
                  uint8_t* green);

}  // namespace kernels
