#include "app/Rutiner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Halves go to the even neighbour, as everywhere in the program.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Fixed view and light of the surface.
struct SurfaceLight {
  double SinBeta, CosBeta;
  double L[3];
  double H[3];
};

const SurfaceLight& Light() {
  static const SurfaceLight light = [] {
    const double alpha = 90.0;  // used as radians, as the surface has always been drawn
    const double beta = 0.9599310885968813;
    const double gamma = 1.5707963267948966;
    const double delta = 2.007128639793479;
    SurfaceLight l{};
    l.SinBeta = std::sin(beta);
    l.CosBeta = std::cos(beta);
    const double v[3] = {std::cos(alpha) * std::cos(beta), std::sin(alpha) * std::cos(beta), std::sin(beta)};
    l.L[0] = std::cos(gamma) * std::cos(delta);
    l.L[1] = std::sin(gamma) * std::cos(delta);
    l.L[2] = std::sin(delta);
    double h[3] = {v[0] + l.L[0], v[1] + l.L[1], v[2] + l.L[2]};
    double len = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (int i = 0; i < 3; ++i) l.H[i] = h[i] / len;
    return l;
  }();
  return light;
}

// The depth of grid row i: rows beyond 100 are packed at half spacing, and 0 is taken as 1.
double GridDepth(int32_t i) {
  const double y = i <= 100 ? i : (i + 100) / 2.0;
  return y == 0 ? 1 : y;
}

// The grid columns x of row i whose points can land in picture columns [c0, c1]. The column is
// CenterX + round(-x * 2400 / Q), and the height z (|z| <= 6) moves Q only within a narrow
// interval, so the range is found from that interval's ends with a margin for rounding.
void GridColumnsOfBand(const TSurfaceView& view, double y, int32_t c0, int32_t c1, int32_t& first, int32_t& last) {
  const SurfaceLight& light = Light();
  const double qMin = 3200 - 6 * light.CosBeta - y * light.SinBeta, qMax = 3200 + 6 * light.CosBeta - y * light.SinBeta;
  first = view.ColumnFirst;
  last = view.ColumnLast;
  if (qMin <= 1) return;  // a projection this steep is never narrowed
  const double tLow = c0 - view.CenterX - 0.5, tHigh = c1 - view.CenterX + 0.5;
  double low = 0, high = 0;
  bool any = false;
  for (double t : {tLow, tHigh})
    for (double q : {qMin, qMax}) {
      const double x = -t * q / 2400;
      low = any ? std::min(low, x) : x;
      high = any ? std::max(high, x) : x;
      any = true;
    }
  first = std::max(first, static_cast<int32_t>(std::floor(low)) - 1);
  last = std::min(last, static_cast<int32_t>(std::ceil(high)) + 1);
}

// Draws the points that land in picture columns [c0, c1], in grid order (far rows first, so
// nearer points hide farther ones). Points never move between columns after projection, and
// the front line is vertical, so bands of columns can be drawn side by side with the same result.
template <typename Put>
void DrawSurfaceBand(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, const Put& put,
                     const Put& front, int32_t c0, int32_t c1) {
  for (int32_t i = view.RowFirst; i <= view.RowLast; ++i) {
    int32_t first, last;
    GridColumnsOfBand(view, GridDepth(i), c0, c1, first, last);
    for (int32_t x = first; x <= last; ++x) {
      const TSurfacePoint p = SurfacePoint(view, i, x);
      if (p.Column < c0 || p.Column > c1) continue;
      if (p.Row >= 0 && p.Row < picture.Height) put(picture.Row(p.Row), p.Column, p);
      if (i != view.RowLast) continue;
      // A vertical line from r + 1 towards frontEnd, its end point left out.
      const int32_t start = p.Row + 1, step = frontEnd >= start ? 1 : -1;
      for (int32_t y = start; y != frontEnd; y += step)
        if (y >= 0 && y < picture.Height) front(picture.Row(y), p.Column, p);
    }
  }
}

template <typename Put>
void DrawSurface(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, Put put, Put front) {
  if (view.ColumnLast < view.ColumnFirst || view.RowLast < view.RowFirst || picture.Width <= 0) return;
  // Four bands a core share the work out evenly; at least 32 columns a band keep the few grid
  // columns computed twice at the band edges cheap.
  const int32_t cores = std::max<int32_t>(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
  const int32_t bandWidth = std::max<int32_t>(32, (picture.Width + 4 * cores - 1) / (4 * cores));
  const int32_t bands = (picture.Width + bandWidth - 1) / bandWidth;
  ParallelRows(0, bands - 1, [&](int32_t from, int32_t to) {
    for (int32_t b = from; b <= to; ++b)
      DrawSurfaceBand(picture, view, frontEnd, put, front, b * bandWidth,
                      std::min(picture.Width, (b + 1) * bandWidth) - 1);
  });
}

}  // namespace

void ParallelRows(int32_t first, int32_t last, const std::function<void(int32_t, int32_t)>& body) {
  const int32_t count = last - first + 1;
  if (count <= 0) return;
  const int32_t threads = std::clamp<int32_t>(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, count);
  if (threads == 1) {
    body(first, last);
    return;
  }
  // Small blocks handed out as threads become free keep every core busy to the end, even when
  // one thread is slowed down by the rest of the machine.
  const int32_t block = std::max<int32_t>(1, count / (threads * 8));
  std::atomic<int32_t> next{first};
  auto work = [&] {
    for (int32_t from; (from = next.fetch_add(block)) <= last;) body(from, std::min(from + block - 1, last));
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threads - 1));
  for (int32_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& w : workers) w.join();
}

namespace {
// The per-drawing constants of the 2D field, worked out once.
struct WaveField {
  explicit WaveField(const TWaveSources& s)
      : S(s), P1(-(s.Phase1 + 90) * kPi / 180), P2(-(s.Phase2 + 90) * kPi / 180), K(2 * kPi / s.Wavelength) {}
  void Distances(int32_t x, int32_t y, double& r1, double& r2) const {
    const double dx1 = x - S.Source1X, dx2 = x - S.Source2X, dy = y - S.SourceY;
    r1 = std::sqrt(dx1 * dx1 + dy * dy);
    r2 = std::sqrt(dx2 * dx2 + dy * dy);
  }
  int32_t Displacement(int32_t x, int32_t y) const {
    double r1, r2;
    Distances(x, y, r1, r2);
    return RoundEven(35 * (std::cos(K * r1 + P1) + std::cos(K * r2 + P2))) + 185;
  }
  int32_t Intensity(int32_t x, int32_t y) const {
    double r1, r2;
    Distances(x, y, r1, r2);
    const double c = std::cos(K * (r2 - r1) + P2 - P1) + 1;
    return c >= 1 ? RoundEven(127 * c) : RoundEven(80 * c + 47);
  }
  const TWaveSources& S;
  double P1, P2, K;
};

template <typename Value>
void FillField24(const TPixelRows& picture, int32_t left, int32_t top, int32_t right, int32_t bottom, Value value) {
  ParallelRows(top, bottom, [&](int32_t from, int32_t to) {
    for (int32_t y = from; y <= to; ++y) {
      uint8_t* p = picture.Row(y) + 3 * left;
      for (int32_t x = left; x <= right; ++x, p += 3) {
        const int32_t v = value(x, y);
        p[0] = static_cast<uint8_t>(v);
        p[1] = p[2] = static_cast<uint8_t>(v - 40);
      }
    }
  });
}
}  // namespace

void DrawWaveField24(const TPixelRows& picture, const TWaveSources& sources, bool displacement, int32_t left,
                     int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, picture.Width - 1);
  bottom = std::min(bottom, picture.Height - 1);
  const WaveField field(sources);
  if (displacement)
    FillField24(picture, left, top, right, bottom, [&](int32_t x, int32_t y) { return field.Displacement(x, y); });
  else
    FillField24(picture, left, top, right, bottom, [&](int32_t x, int32_t y) { return field.Intensity(x, y); });
}

void DrawWaveField8(const TPixelRows& picture, const TWaveSources& sources) {
  const WaveField field(sources);
  ParallelRows(0, picture.Height - 1, [&](int32_t from, int32_t to) {
    for (int32_t y = from; y <= to; ++y) {
      uint8_t* p = picture.Row(y);
      for (int32_t x = 0; x < picture.Width; ++x) p[x] = static_cast<uint8_t>(field.Displacement(x, y));
    }
  });
}
namespace {
TSurfaceView Surface(int32_t w, int32_t h, double wavelength, double halfSpan, double columnDivisor, double phase1,
                     double phase2) {
  TSurfaceView v;
  v.K = 2 * kPi / wavelength;
  v.H = halfSpan;
  v.P1 = -phase1 * kPi / 180;
  v.P2 = -phase2 * kPi / 180;
  v.RowFirst = RoundEven(-h / 0.9);
  v.RowLast = RoundEven(-v.RowFirst * 1.2);
  v.ColumnFirst = RoundEven(-w / columnDivisor);
  v.ColumnLast = -v.ColumnFirst;
  v.CenterX = w / 2;
  v.CenterY = h / 2;
  return v;
}
}  // namespace

TSurfaceView SimulationSurface(int32_t cw, int32_t ch, double separation, double phase1, double phase2) {
  TSurfaceView v = Surface(cw, ch, 57, separation * 57 / 2, 1.9, phase1, phase2);
  v.K = 0.11023132117858923;  // 2 pi / 57, as a fixed constant
  return v;
}

TSurfaceView AnimationSurface(int32_t w, int32_t h, double wavelength, double separation, double phase1,
                              double phase2) {
  return Surface(w, h, wavelength, wavelength * separation / 2, 1.8, phase1, phase2);
}

TSurfacePoint SurfacePoint(const TSurfaceView& view, int32_t i, int32_t xi) {
  const SurfaceLight& light = Light();
  const double y = GridDepth(i);
  const double x = xi;
  const double r1 = std::sqrt((x - view.H) * (x - view.H) + y * y);
  const double r2 = std::sqrt((x + view.H) * (x + view.H) + y * y);
  const double a1 = view.K * r1 + view.P1, a2 = view.K * r2 + view.P2;
  const double z = 3 * (std::sin(a1) + std::sin(a2));
  const double P = z * light.SinBeta - y * light.CosBeta;
  const double Q = 3200 - z * light.CosBeta - y * light.SinBeta;
  TSurfacePoint p;
  p.Column = view.CenterX + RoundEven(-x * 2400 / Q);
  p.Row = view.CenterY - RoundEven(2400 * P / Q);
  const double c1 = std::cos(a1), c2 = std::cos(a2);
  const double nx = -3 * view.K * (c1 * (x - view.H) / r1 + c2 * (x + view.H) / r2);
  const double ny = -3 * view.K * y * (c1 / r1 + c2 / r2);
  const double len = std::sqrt(nx * nx + ny * ny + 1);
  const double n[3] = {nx / len, ny / len, 1 / len};
  p.Diffuse = n[0] * light.L[0] + n[1] * light.L[1] + n[2] * light.L[2];
  if (p.Diffuse > 0)
    p.Specular = std::exp(15 * std::log(std::fabs(n[0] * light.H[0] + n[1] * light.H[1] + n[2] * light.H[2])));
  return p;
}

void SurfaceColor24(const TSurfacePoint& p, uint8_t bgr[3]) {
  if (p.Diffuse <= 0) {
    bgr[0] = 64;
    bgr[1] = bgr[2] = 0;
    return;
  }
  bgr[0] = static_cast<uint8_t>(std::min(255, RoundEven((0.36 * p.Diffuse + 0.25 + 0.35 * p.Specular) * 255)));
  bgr[1] = bgr[2] =
      static_cast<uint8_t>(std::min(255, RoundEven((0.36 * p.Diffuse + 0.125 + 0.35 * p.Specular) * 255)));
}

uint8_t SurfaceIndex8(const TSurfacePoint& p) {
  const int32_t v = p.Diffuse > 0 ? std::min(255, RoundEven((0.36 * p.Diffuse + 0.125 + 0.35 * p.Specular) * 255)) : 0;
  return static_cast<uint8_t>(RoundEven((v - 127) * 1.6 + 110));
}

namespace {
struct Writer24 {
  bool IsFront;
  const uint8_t* Front;
  void operator()(uint8_t* row, int32_t c, const TSurfacePoint& p) const {
    if (IsFront)
      std::copy(Front, Front + 3, row + 3 * c);
    else
      SurfaceColor24(p, row + 3 * c);
  }
};
}  // namespace

void DrawSurface24(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, const uint8_t frontBgr[3]) {
  DrawSurface(picture, view, frontEnd, Writer24{false, frontBgr}, Writer24{true, frontBgr});
}

void DrawSurface8(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, uint8_t frontIndex) {
  struct Writer {
    bool IsFront;
    uint8_t Front;
    void operator()(uint8_t* row, int32_t c, const TSurfacePoint& p) const {
      row[c] = IsFront ? Front : SurfaceIndex8(p);
    }
  };
  DrawSurface(picture, view, frontEnd, Writer{false, frontIndex}, Writer{true, frontIndex});
}

int32_t MaxAnimationWidth(int32_t cw) {
  if (cw > 800) return 750;
  if (cw > 640 && cw < 800) return 600;
  return 400;
}

int32_t MaxAnimationHeight(int32_t ch) {
  if (ch > 600) return 560;
  if (ch > 480 && ch < 600) return 440;
  return 350;
}
