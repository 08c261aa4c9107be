// The routines' inner loops on four lanes, with the library's vector sine, cosine, logarithm and
// exponential. This file is built for processors with AVX2 and FMA (and without contracting
// multiplications and additions, so that every step rounds as the plain formulas' steps do); its
// functions run only after VectorMaths() said yes. It uses no inline library code of its own, so
// that nothing built for AVX2 here can stand in for another file's copy.
#include <immintrin.h>

#include "app/Rutiner/RutinerKernels.h"

extern "C" {
// The names are those of the GNU vector maths library: d stands for AVX2, N for no mask, 4 for the
// lanes and v for an argument passed as a vector. C linkage keeps the names as they are written
// here.
__m256d _ZGVdN4v_cos(__m256d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_exp(__m256d);
}

namespace kernels {
namespace {

__m256d Set(double v) { return _mm256_set1_pd(v); }
// _mm256_set_pd takes the highest lane first, so Lanes(8) holds 8, 9, 10, 11 from lane 0 up, the
// order in which the stores and the mask bits count.
__m256d Lanes(int32_t first) { return _mm256_add_pd(Set(first), _mm256_set_pd(3, 2, 1, 0)); }
__m256d Abs(__m256d v) { return _mm256_andnot_pd(Set(-0.0), v); }
__m256d RoundEven(__m256d v) { return _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }

// All lanes where t lies farther than the guard from a half-integer (false for NaN).
__m256d Clear(__m256d t, __m256d rounded) {
  // A t of 12.3 lies 0.3 from 12 and passes; 12.49999995 lies 0.49999995 away, more than
  // 0.4999999, and fails, because a tiny error in t could have turned 13 into 12.
  return _mm256_cmp_pd(Abs(_mm256_sub_pd(t, rounded)), Set(0.5 - kGuard), _CMP_LT_OQ);
}

// Gathers with every lane on (the plain gather's undefined start value trips GCC 12's checks).
__m256d Gather(const double* table, __m128i index) {
  // The indexes count doubles, so the scale is 8 bytes.
  return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, index, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
}

// The conversion rounds by the processor's current mode, so callers pass numbers that RoundEven
// has already made integral.
void Store4(int32_t* out, __m256d integral) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvtpd_epi32(integral));
}

}  // namespace

// The table is indexed by the horizontal distance from a source, with dy2 fixed for the row. The
// entries carry the vector cosine's small error unmarked; DisplacementRow4 applies the guard after
// it has added two of them.
void CosineTable4(double k, double p, double dy2, int32_t count, double* out) {
  for (int32_t a = 0; a < count; a += 4) {
    const __m256d d = Lanes(a);
    const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(d, d), Set(dy2)));
    _mm256_storeu_pd(out + a, _ZGVdN4v_cos(_mm256_add_pd(_mm256_mul_pd(Set(k), r), Set(p))));
  }
}

// A source's two sides share one table through the absolute value: with d1 = -2 the first block
// reads entries 2, 1, 0, 1. Both tables must therefore reach the largest distance in the row on
// either side.
void DisplacementRow4(const double* t1, const double* t2, int32_t d1, int32_t d2, int32_t count, uint8_t* v) {
  const __m128i step = _mm_set_epi32(3, 2, 1, 0);
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128i i1 = _mm_abs_epi32(_mm_add_epi32(_mm_set1_epi32(d1 + j), step));
    const __m128i i2 = _mm_abs_epi32(_mm_add_epi32(_mm_set1_epi32(d2 + j), step));
    const __m256d c1 = Gather(t1, i1), c2 = Gather(t2, i2);
    const __m256d t = _mm256_mul_pd(Set(35), _mm256_add_pd(c1, c2));
    const __m256d rounded = RoundEven(t);
    const int clear = _mm256_movemask_pd(Clear(t, rounded));
    int32_t values[4];
    Store4(values, rounded);
    // The sum of two cosines lies in -2 .. 2, so the rounded value lies in -70 .. 70 and the byte
    // in 115 .. 255. A known value thus cannot be mistaken for kUnsureValue.
    for (int l = 0; l < 4; ++l) v[j + l] = (clear >> l) & 1 ? static_cast<uint8_t>(values[l] + 185) : kUnsureValue;
  }
  for (; j < count; ++j) v[j] = kUnsureValue;  // the few last ones go the library's way
}

void IntensityRow4(double k, double p1, double p2, double dy2, int32_t d1, int32_t d2, int32_t count, uint8_t* v) {
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m256d x1 = Lanes(d1 + j), x2 = Lanes(d2 + j);
    const __m256d r1 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x1, x1), Set(dy2)));
    const __m256d r2 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x2, x2), Set(dy2)));
    const __m256d arg = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(Set(k), _mm256_sub_pd(r2, r1)), Set(p2)), Set(p1));
    const __m256d c = _mm256_add_pd(_ZGVdN4v_cos(arg), Set(1));
    const __m256d upper = _mm256_cmp_pd(c, Set(1), _CMP_GE_OQ);
    // Both formulas are worked out for every lane and the mask picks one: c = 0.5 gives 80 * 0.5 +
    // 47 = 87, and c = 1.6 gives 127 * 1.6 = 203.2, rounded to 203.
    const __m256d t =
        _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(Set(80), c), Set(47)), _mm256_mul_pd(Set(127), c), upper);
    const __m256d rounded = RoundEven(t);
    // Beside the half-integers, c = 1 chooses between the two formulas.
    const __m256d apart = _mm256_cmp_pd(Abs(_mm256_sub_pd(c, Set(1))), Set(kGuard), _CMP_GT_OQ);
    const int clear = _mm256_movemask_pd(_mm256_and_pd(Clear(t, rounded), apart));
    int32_t values[4];
    Store4(values, rounded);
    for (int l = 0; l < 4; ++l) v[j + l] = (clear >> l) & 1 ? static_cast<uint8_t>(values[l]) : kUnsureValue;
  }
  // With count 10 the blocks cover 0 .. 7, and 8 and 9 are left to the caller. A further whole
  // block would write past count, which this row, unlike those of LandRow4, is not said to have
  // room for.
  for (; j < count; ++j) v[j] = kUnsureValue;
}

// The height z = 3 * (sin + sin) is tilted by the angle beta into P (up the picture) and Q (the
// divisor of the perspective). The products with y are taken once, as y is the same for the whole
// row.
void LandRow4(const TSurfaceConsts& s, double y, int32_t x0, int32_t count, int32_t* col, int32_t* row) {
  const __m256d vy = Set(y), yy = _mm256_mul_pd(vy, vy);
  const __m256d ycos = _mm256_mul_pd(vy, Set(s.CosBeta)), ysin = _mm256_mul_pd(vy, Set(s.SinBeta));
  for (int32_t j = 0; j < count; j += 4) {
    const __m256d x = Lanes(x0 + j);
    const __m256d e1 = _mm256_sub_pd(x, Set(s.H)), e2 = _mm256_add_pd(x, Set(s.H));
    const __m256d r1 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(e1, e1), yy));
    const __m256d r2 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(e2, e2), yy));
    const __m256d a1 = _mm256_add_pd(_mm256_mul_pd(Set(s.K), r1), Set(s.P1));
    const __m256d a2 = _mm256_add_pd(_mm256_mul_pd(Set(s.K), r2), Set(s.P2));
    const __m256d z = _mm256_mul_pd(Set(3), _mm256_add_pd(_ZGVdN4v_sin(a1), _ZGVdN4v_sin(a2)));
    const __m256d P = _mm256_sub_pd(_mm256_mul_pd(z, Set(s.SinBeta)), ycos);
    const __m256d Q = _mm256_sub_pd(_mm256_sub_pd(Set(3200), _mm256_mul_pd(z, Set(s.CosBeta))), ysin);
    // The xor flips the sign of x, so larger x lands further left: with y = 0 and z = 0, Q is 3200
    // and x = 40 gives u = -30, thirty columns left of CenterX.
    const __m256d u = _mm256_div_pd(_mm256_mul_pd(_mm256_xor_pd(x, Set(-0.0)), Set(2400)), Q);
    const __m256d w = _mm256_div_pd(_mm256_mul_pd(Set(2400), P), Q);
    const __m256d ur = RoundEven(u), wr = RoundEven(w);
    // A steep projection (Q near 0) is left to the library's way.
    const __m256d sure = _mm256_and_pd(_mm256_and_pd(Clear(u, ur), Clear(w, wr)), _mm256_cmp_pd(Q, Set(1), _CMP_GT_OQ));
    const int clear = _mm256_movemask_pd(sure);
    int32_t cu[4], rw[4];
    Store4(cu, ur);
    Store4(rw, wr);
    for (int l = 0; l < 4; ++l) {
      // The row is written even for an unsure point, so col has to be tested before row is used.
      // Rows count downwards, hence the minus.
      col[j + l] = (clear >> l) & 1 ? s.CenterX + cu[l] : kUnsureLanding;
      row[j + l] = s.CenterY - rw[l];
    }
  }
}

void LightPoints4(const TSurfaceConsts& s, int32_t count, const double* y, const double* x, uint8_t* blue,
                  uint8_t* green) {
  const __m256d k3 = Set(-3 * s.K);
  for (int32_t j = 0; j < count; j += 4) {
    const __m256d vy = _mm256_loadu_pd(y + j), vx = _mm256_loadu_pd(x + j), yy = _mm256_mul_pd(vy, vy);
    const __m256d e1 = _mm256_sub_pd(vx, Set(s.H)), e2 = _mm256_add_pd(vx, Set(s.H));
    const __m256d r1 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(e1, e1), yy));
    const __m256d r2 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(e2, e2), yy));
    const __m256d c1 = _ZGVdN4v_cos(_mm256_add_pd(_mm256_mul_pd(Set(s.K), r1), Set(s.P1)));
    const __m256d c2 = _ZGVdN4v_cos(_mm256_add_pd(_mm256_mul_pd(Set(s.K), r2), Set(s.P2)));
    // (nx, ny, 1) is the surface's normal: minus the slopes of z in x and y, which gives the
    // factor -3K. On a source r1 or r2 is 0 and the division yields NaN; that fails both the lit
    // and the dark test below, so the point is marked unsure.
    const __m256d nx = _mm256_mul_pd(
        k3, _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(c1, e1), r1), _mm256_div_pd(_mm256_mul_pd(c2, e2), r2)));
    const __m256d ny =
        _mm256_mul_pd(_mm256_mul_pd(k3, vy), _mm256_add_pd(_mm256_div_pd(c1, r1), _mm256_div_pd(c2, r2)));
    // The 1 under the root keeps the length at 1 or more for finite slopes.
    const __m256d len =
        _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), Set(1)));
    const __m256d n0 = _mm256_div_pd(nx, len), n1 = _mm256_div_pd(ny, len), n2 = _mm256_div_pd(Set(1), len);
    const __m256d d = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(n0, Set(s.L[0])), _mm256_mul_pd(n1, Set(s.L[1]))),
                                    _mm256_mul_pd(n2, Set(s.L[2])));
    const __m256d m = Abs(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(n0, Set(s.Hv[0])), _mm256_mul_pd(n1, Set(s.Hv[1]))),
                                        _mm256_mul_pd(n2, Set(s.Hv[2]))));
    // This is m to the 15th power; m = 0 gives exp of minus infinity, which is 0.
    const __m256d specular = _ZGVdN4v_exp(_mm256_mul_pd(Set(15), _ZGVdN4v_log(m)));
    const __m256d base = _mm256_add_pd(_mm256_mul_pd(Set(0.36), d), Set(0.25));
    const __m256d baseG = _mm256_add_pd(_mm256_mul_pd(Set(0.36), d), Set(0.125));
    const __m256d shine = _mm256_mul_pd(Set(0.35), specular);
    // With d = 0.5 and no shine, blue is 0.43 * 255 = 109.65, rounded to 110, and green 0.305 *
    // 255 = 77.775, rounded to 78.
    const __m256d tb = _mm256_mul_pd(_mm256_add_pd(base, shine), Set(255));
    const __m256d tg = _mm256_mul_pd(_mm256_add_pd(baseG, shine), Set(255));
    const __m256d rb = RoundEven(tb), rg = RoundEven(tg);
    const __m256d lit = _mm256_cmp_pd(d, Set(kGuard), _CMP_GT_OQ);
    const __m256d dark = _mm256_cmp_pd(d, Set(-kGuard), _CMP_LT_OQ);
    // A lit point needs both colours clear of a rounding boundary; a dark one has fixed colours
    // and needs only its side. A d within the guard of 0 is neither, hence unsure.
    const __m256d litSure = _mm256_and_pd(lit, _mm256_and_pd(Clear(tb, rb), Clear(tg, rg)));
    const int sure = _mm256_movemask_pd(_mm256_or_pd(litSure, dark)), isLit = _mm256_movemask_pd(lit);
    int32_t b[4], g[4];
    Store4(b, rb);
    Store4(g, rg);
    for (int l = 0; l < 4; ++l) {
      if (!((sure >> l) & 1)) {
        // Green is not written here, so it means nothing until the caller has worked the point
        // out.
        blue[j + l] = kUnsureBlue;
      } else if ((isLit >> l) & 1) {
        blue[j + l] = static_cast<uint8_t>(b[l] > 255 ? 255 : b[l]);
        green[j + l] = static_cast<uint8_t>(g[l] > 255 ? 255 : g[l]);
      } else {
        blue[j + l] = 64;
        green[j + l] = 0;
      }
    }
  }
}

}  // namespace kernels
