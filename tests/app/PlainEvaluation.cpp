/*
 * Computes the interference of two point sources one pixel or grid point at a time, as a flat
 * field or as a shaded surface in perspective. The three functions share only the constant and
 * rounding helper above them, keep no state between calls, and write into the caller's buffer.
 * Both surface functions walk their grid from the far rows to the near ones, so a near point
 * overwrites a far one on the same pixel, and the row order decides what is visible. RutinerTest
 * compares the resulting bytes for equality, so a changed rounding or constant can show up as a
 * failed test.
 */
#include "PlainEvaluation.h"

#include <algorithm>
#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
}  // namespace

void PlainField2D(PlainPicture& p, double wavelength, double separation, double phase1, double phase2,
                  bool displacement, bool oneSide) {
  // Both ends are drawn: a 400 x 300 picture gets columns 10 to 390 and rows 20 to 280.
  const int32_t left = 10, right = p.Width - 10, top = 20, bottom = p.Height - 20;
  // The extra 90 degrees turn the cosines below into sines of k * r minus the phase.
  const double p1 = -(phase1 + 90) * kPi / 180, p2 = -(phase2 + 90) * kPi / 180, k = 2 * kPi / wavelength;
  const int32_t d = Round(wavelength * separation);
  // Sources may lie outside the field: width 220, wavelength 40 and separation 10 give d = 400, x1
  // = -90 and x2 = 310.
  const int32_t x1 = left + (right - left - d) / 2, x2 = x1 + d;
  const int32_t ys = oneSide ? bottom : (top + bottom) / 2;
  for (int32_t y = bottom; y >= top; --y)
    for (int32_t x = left; x <= right; ++x) {
      double r1 = std::sqrt(double(x - x1) * (x - x1) + double(y - ys) * (y - ys));
      double r2 = std::sqrt(double(x - x2) * (x - x2) + double(y - ys) * (y - ys));
      int32_t v;
      if (displacement) {
        // The two cosines sum to -2 to 2, so v runs from 115 to 255 and fits a byte.
        v = Round(35 * (std::cos(k * r1 + p1) + std::cos(k * r2 + p2))) + 185;
      } else {
        double c = std::cos(k * (r2 - r1) + p2 - p1) + 1;
        // Both branches give 127 at c = 1, so the scale has no jump. The lowest value is 47, which
        // keeps v - 40 from going negative.
        v = c >= 1 ? Round(127 * c) : Round(80 * c + 47);
      }
      if (x < 0 || y < 0 || x >= p.Width || y >= p.Height) continue;
      uint8_t* px = p.At(x, y);
      px[0] = static_cast<uint8_t>(v);
      px[1] = px[2] = static_cast<uint8_t>(v - 40);
    }
}

void PlainSurface3D(PlainPicture& p, double separation, double phase1, double phase2) {
  // k equals 2 pi / 57, matching the 57 in h below, so separation counts wavelengths here too.
  const double k = 0.11023132117858923, alpha = 90.0, beta = 0.9599310885968813;
  const double gamma = 1.5707963267948966, delta = 2.007128639793479;
  const double V[3] = {std::cos(alpha) * std::cos(beta), std::sin(alpha) * std::cos(beta), std::sin(beta)};
  const double L[3] = {std::cos(gamma) * std::cos(delta), std::sin(gamma) * std::cos(delta), std::sin(delta)};
  double H[3] = {V[0] + L[0], V[1] + L[1], V[2] + L[2]};
  const double hl = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
  for (double& h : H) h /= hl;
  const double p1 = -phase1 * kPi / 180, p2 = -phase2 * kPi / 180, h = separation * 57 / 2;
  const int32_t cw = p.Width, ch = p.Height;
  // A 600 x 400 picture gives rows -444 to 533 and columns from -316.
  const int32_t i0 = Round(-ch / 0.9), i1 = Round(-i0 * 1.2), j0 = Round(-cw / 1.9);
  for (int32_t i = i0; i <= i1; ++i) {
    // Beyond row 100 the grid advances half a unit a row: row 101 is y = 100.5.
    double y = i <= 100 ? i : (i + 100) / 2.0;
    // Keeps r1 and r2 at 1 or more, since the normal divides by them and a grid point can coincide
    // with a source.
    if (y == 0) y = 1;
    for (int32_t xi = j0; xi <= -j0; ++xi) {
      const double x = xi;
      double r1 = std::sqrt((x - h) * (x - h) + y * y), r2 = std::sqrt((x + h) * (x + h) + y * y);
      double z = 3 * (std::sin(k * r1 + p1) + std::sin(k * r2 + p2));
      // P is the height in the view and Q the depth. With z = y = 0, Q is 3200, so x = 100 lands
      // 75 pixels left of the centre.
      double P = z * std::sin(beta) - y * std::cos(beta), Q = 3200 - z * std::cos(beta) - y * std::sin(beta);
      int32_t c = cw / 2 + Round(-x * 2400 / Q), r = ch / 2 - Round(2400 * P / Q);
      // nx and ny are the negated slopes of z along x and y, so (nx, ny, 1) is perpendicular to
      // the surface; change them together with z.
      double nx = -3 * k * (std::cos(k * r1 + p1) * (x - h) / r1 + std::cos(k * r2 + p2) * (x + h) / r2);
      double ny = -3 * k * y * (std::cos(k * r1 + p1) / r1 + std::cos(k * r2 + p2) / r2);
      double n = std::sqrt(nx * nx + ny * ny + 1);
      double N[3] = {nx / n, ny / n, 1 / n};
      double d = N[0] * L[0] + N[1] * L[1] + N[2] * L[2];
      uint8_t b = 64, g = 0;
      if (d > 0) {
        // The 15th power of the highlight cosine; fabs keeps the logarithm defined when that
        // cosine is negative.
        double s = std::exp(15 * std::log(std::fabs(N[0] * H[0] + N[1] * H[1] + N[2] * H[2])));
        b = static_cast<uint8_t>(std::min(255, Round((0.36 * d + 0.25 + 0.35 * s) * 255)));
        g = static_cast<uint8_t>(std::min(255, Round((0.36 * d + 0.125 + 0.35 * s) * 255)));
      }
      if (c >= 0 && c < cw && r >= 0 && r < ch) {
        uint8_t* px = p.At(c, r);
        px[0] = b;
        px[1] = px[2] = g;
      }
      // The front line, (c, r + 1) to (c, ch - 5) without its end point, in either direction.
      if (i == i1 && c >= 0 && c < cw) {
        // With ch = 100 the end point is row 95: r = 80 draws rows 81 to 94, and r = 97 draws 96
        // to 98.
        const int32_t from = std::min(r + 1, ch - 4), to = std::max(r + 1, ch - 6);
        for (int32_t yy = from; yy <= to; ++yy)
          if (yy >= 0 && yy < ch && (r + 1 <= ch - 5 ? yy < ch - 5 : yy > ch - 5)) {
            uint8_t* px = p.At(c, yy);
            px[0] = 170;
            px[1] = px[2] = 140;
          }
      }
    }
  }
}

void PlainAnimationSurface(std::vector<uint8_t>& frame, int32_t w, int32_t h, double wavelength, double separation,
                           double phase1, double phase2) {
  const double k = 2 * kPi / wavelength, alpha = 90.0, beta = 0.9599310885968813;
  const double gamma = 1.5707963267948966, delta = 2.007128639793479;
  const double V[3] = {std::cos(alpha) * std::cos(beta), std::sin(alpha) * std::cos(beta), std::sin(beta)};
  const double L[3] = {std::cos(gamma) * std::cos(delta), std::sin(gamma) * std::cos(delta), std::sin(delta)};
  double H[3] = {V[0] + L[0], V[1] + L[1], V[2] + L[2]};
  const double hl = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
  for (double& e : H) e /= hl;
  // Sources sit at x = half and -half, unrounded, unlike the whole-pixel distance in PlainField2D.
  const double p1 = -phase1 * kPi / 180, p2 = -phase2 * kPi / 180, half = wavelength * separation / 2;
  const int32_t i0 = Round(-h / 0.9), i1 = Round(-i0 * 1.2), j0 = Round(-w / 1.8);
  for (int32_t i = i0; i <= i1; ++i) {
    double y = i <= 100 ? i : (i + 100) / 2.0;
    if (y == 0) y = 1;
    for (int32_t xi = j0; xi <= -j0; ++xi) {
      const double x = xi;
      double r1 = std::sqrt((x - half) * (x - half) + y * y), r2 = std::sqrt((x + half) * (x + half) + y * y);
      double z = 3 * (std::sin(k * r1 + p1) + std::sin(k * r2 + p2));
      double P = z * std::sin(beta) - y * std::cos(beta), Q = 3200 - z * std::cos(beta) - y * std::sin(beta);
      int32_t c = w / 2 + Round(-x * 2400 / Q), r = h / 2 - Round(2400 * P / Q);
      double nx = -3 * k * (std::cos(k * r1 + p1) * (x - half) / r1 + std::cos(k * r2 + p2) * (x + half) / r2);
      double ny = -3 * k * y * (std::cos(k * r1 + p1) / r1 + std::cos(k * r2 + p2) / r2);
      double n = std::sqrt(nx * nx + ny * ny + 1);
      double N[3] = {nx / n, ny / n, 1 / n};
      double d = N[0] * L[0] + N[1] * L[1] + N[2] * L[2];
      int32_t v = 0;
      if (d > 0) {
        double s = std::exp(15 * std::log(std::fabs(N[0] * H[0] + N[1] * H[1] + N[2] * H[2])));
        v = std::min(255, Round((0.36 * d + 0.125 + 0.35 * s) * 255));
      }
      // Spreads the shade around 127 before storing it: v = 189 becomes 62 * 1.6 + 110 = 209.2,
      // stored as 209.
      if (c >= 0 && c < w && r >= 0 && r < h)
        frame[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(Round((v - 127) * 1.6 + 110));
      // The front line, (c, r + 1) to (c, h) without its end point, in either direction.
      if (i == i1 && c >= 0 && c < w)
        for (int32_t yy = 0; yy < h; ++yy)
          if (r + 1 <= h ? (yy >= r + 1 && yy < h) : (yy <= r + 1 && yy > h))
            frame[static_cast<size_t>(yy) * w + c] = 140;
    }
  }
}
