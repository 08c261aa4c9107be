#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "app/Rutiner/RutinerField.h"
#include "app/Rutiner/RutinerKernels.h"
#include "app/Rutiner/RutinerLimits.h"
#include "app/Rutiner/RutinerRows.h"
#include "app/Rutiner/RutinerSurface.h"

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

// ---- The worker pool

// Threads started once, on the first picture, and kept for every later one: starting and
// joining threads for each drawing costs more than a small picture.
class TWorkerPool {
 public:
  TWorkerPool() {
    const int32_t cores = std::max<int32_t>(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
    for (int32_t t = 1; t < cores; ++t) FThreads.emplace_back([this] { Serve(); });
  }
  int32_t Size() const { return static_cast<int32_t>(FThreads.size()) + 1; }

  void Run(int32_t first, int32_t last, const std::function<void(int32_t, int32_t)>& body) {
    // A picture drawn from inside a picture's work, or while another thread's picture is
    // being drawn, goes on this thread alone.
    std::unique_lock job(FJobMutex, std::try_to_lock);
    if (InWorker() || !job.owns_lock() || FThreads.empty()) {
      body(first, last);
      return;
    }
    const int32_t count = last - first + 1;
    // Small blocks handed out as threads become free keep every core busy to the end, even when
    // one thread is slowed down by the rest of the machine.
    {
      std::lock_guard lock(FMutex);
      FBody = &body;
      FLast = last;
      FBlock = std::max<int32_t>(1, count / (Size() * 8));
      FNext.store(first);
      FBusy = static_cast<int32_t>(FThreads.size());
      ++FGeneration;
    }
    FStart.notify_all();
    Work();
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [this] { return FBusy == 0; });
    FBody = nullptr;
  }

  // Ends the threads; later pictures are drawn on the calling thread alone.
  void Stop() {
    {
      std::lock_guard job(FJobMutex);
      std::lock_guard lock(FMutex);
      FStopping = true;
      ++FGeneration;
    }
    FStart.notify_all();
    for (std::thread& thread : FThreads) thread.join();
    std::lock_guard job(FJobMutex);
    FThreads.clear();
  }

 private:
  static bool& InWorker() {
    static thread_local bool inWorker = false;
    return inWorker;
  }
  void Work() {
    for (int32_t from; (from = FNext.fetch_add(FBlock)) <= FLast;) (*FBody)(from, std::min(from + FBlock - 1, FLast));
  }
  void Serve() {
    InWorker() = true;
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(FMutex);
        FStart.wait(lock, [&] { return FGeneration != seen; });
        seen = FGeneration;
        if (FStopping) return;
      }
      Work();
      std::lock_guard lock(FMutex);
      if (--FBusy == 0) FDone.notify_one();
    }
  }

  std::vector<std::thread> FThreads;
  std::mutex FJobMutex;
  std::mutex FMutex;
  std::condition_variable FStart, FDone;
  const std::function<void(int32_t, int32_t)>* FBody = nullptr;
  int32_t FLast = 0, FBlock = 1, FBusy = 0;
  std::atomic<int32_t> FNext{0};
  uint64_t FGeneration = 0;
  bool FStopping = false;
};

// Never destroyed (windows of other threads may still draw); its threads end at shut-down.
std::atomic<TWorkerPool*> gPool{nullptr};
TWorkerPool& Pool() {
  static TWorkerPool* pool = [] {
    auto* made = new TWorkerPool;
    gPool = made;
    return made;
  }();
  return *pool;
}

std::atomic<bool> gVectorAllowed{true};

bool UseVector() { return gVectorAllowed.load(std::memory_order_relaxed) && kernels::VectorMaths(); }

// A buffer of each thread, kept between pictures so that its memory is not fresh every time.
template <typename T>
T* Scratch(std::vector<T>& buffer, size_t count) {
  if (buffer.size() < count) buffer.resize(count);
  return buffer.data();
}

}  // namespace

void StartRoutineWorkers() { Pool(); }

void StopRoutineWorkers() {
  if (TWorkerPool* pool = gPool.load()) pool->Stop();
}

void ParallelRows(int32_t first, int32_t last, const std::function<void(int32_t, int32_t)>& body) {
  if (last < first) return;
  Pool().Run(first, last, body);
}

void SetVectorMaths(bool allowed) { gVectorAllowed = allowed; }

// ---- The inner loops with the library's functions

namespace kernels {

bool VectorMaths() {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return supported;
}

void CosineTable(double k, double p, double dy2, int32_t count, double* out, bool vector) {
  if (vector) return CosineTable4(k, p, dy2, count, out);
  for (int32_t a = 0; a < count; ++a) out[a] = std::cos(k * std::sqrt(static_cast<double>(a) * a + dy2) + p);
}

void DisplacementRow(const double* t1, const double* t2, int32_t d1, int32_t d2, int32_t count, uint8_t* v,
                     bool vector) {
  if (vector) return DisplacementRow4(t1, t2, d1, d2, count, v);
  for (int32_t j = 0; j < count; ++j)
    v[j] = static_cast<uint8_t>(RoundEven(35 * (t1[std::abs(d1 + j)] + t2[std::abs(d2 + j)])) + 185);
}

void IntensityRow(double k, double p1, double p2, double dy2, int32_t d1, int32_t d2, int32_t count, uint8_t* v,
                  bool vector) {
  if (vector) return IntensityRow4(k, p1, p2, dy2, d1, d2, count, v);
  for (int32_t j = 0; j < count; ++j) {
    const double x1 = d1 + j, x2 = d2 + j;
    const double r1 = std::sqrt(x1 * x1 + dy2), r2 = std::sqrt(x2 * x2 + dy2);
    const double c = std::cos(k * (r2 - r1) + p2 - p1) + 1;
    v[j] = static_cast<uint8_t>(c >= 1 ? RoundEven(127 * c) : RoundEven(80 * c + 47));
  }
}

}  // namespace kernels

namespace {

// ---- The 2D field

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

// Computes the values of the rows [top, bottom], columns [left, right], and hands each row to
// emit(y, values), or emit(y, nullptr) for a row that equals the one handed just before it.
// A row depends only on its distance from the sources' row, so of two rows mirrored about it only
// one is computed; and along a row each source's cosine depends only on the horizontal distance,
// so it comes from a table over that distance.
template <typename Emit>
void FieldRows(const TWaveSources& sources, bool displacement, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const Emit& emit) {
  if (left > right || top > bottom) return;
  const WaveField field(sources);
  const int32_t ys = sources.SourceY, width = right - left + 1;
  std::vector<int32_t> rows;  // the rows computed; their mirror rows are copies
  for (int32_t y = top; y <= bottom; ++y) {
    const int32_t mirror = 2 * ys - y;
    if (mirror >= top && mirror <= bottom && mirror < y) continue;
    rows.push_back(y);
  }
  const bool vector = UseVector();
  const int32_t d1 = left - sources.Source1X, d2 = left - sources.Source2X;
  const int32_t n1 = std::max(std::abs(d1), std::abs(d1 + width - 1)) + 1;
  const int32_t n2 = std::max(std::abs(d2), std::abs(d2 + width - 1)) + 1;
  // Equal phases make the two tables one.
  const bool oneTable = field.P1 == field.P2;
  const int32_t sized1 = oneTable ? std::max(n1, n2) : n1;
  ParallelRows(0, static_cast<int32_t>(rows.size()) - 1, [&](int32_t from, int32_t to) {
    static thread_local std::vector<double> tables;
    static thread_local std::vector<uint8_t> values;
    double* t1 = Scratch(tables, static_cast<size_t>(sized1 + n2 + 16));
    double* t2 = oneTable ? t1 : t1 + sized1 + 8;
    uint8_t* v = Scratch(values, static_cast<size_t>(width));
    for (int32_t k = from; k <= to; ++k) {
      const int32_t y = rows[static_cast<size_t>(k)];
      const double dy = y - ys, dy2 = dy * dy;
      if (displacement) {
        kernels::CosineTable(field.K, field.P1, dy2, sized1, t1, vector);
        if (!oneTable) kernels::CosineTable(field.K, field.P2, dy2, n2, t2, vector);
        kernels::DisplacementRow(t1, t2, d1, d2, width, v, vector);
        for (int32_t j = 0; j < width; ++j)
          if (v[j] == kernels::kUnsureValue) v[j] = static_cast<uint8_t>(field.Displacement(left + j, y));
      } else {
        kernels::IntensityRow(field.K, field.P1, field.P2, dy2, d1, d2, width, v, vector);
        for (int32_t j = 0; j < width; ++j)
          if (v[j] == kernels::kUnsureValue) v[j] = static_cast<uint8_t>(field.Intensity(left + j, y));
      }
      emit(y, v);
      const int32_t mirror = 2 * ys - y;
      if (mirror != y && mirror >= top && mirror <= bottom) emit(mirror, nullptr);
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
  const size_t bytes = static_cast<size_t>(std::max(0, right - left + 1)) * 3;
  FieldRows(sources, displacement, left, top, right, bottom, [&](int32_t y, const uint8_t* v) {
    static thread_local int32_t last = 0;
    uint8_t* p = picture.Row(y) + 3 * left;
    if (!v) {
      std::memcpy(p, picture.Row(last) + 3 * left, bytes);
      return;
    }
    last = y;
    for (int32_t x = left; x <= right; ++x, p += 3) {
      const uint8_t b = *v++;
      p[0] = b;
      p[1] = p[2] = static_cast<uint8_t>(b - 40);
    }
  });
}

void DrawWaveField8(const TPixelRows& picture, const TWaveSources& sources) {
  const size_t bytes = static_cast<size_t>(std::max(0, picture.Width));
  FieldRows(sources, true, 0, 0, picture.Width - 1, picture.Height - 1, [&](int32_t y, const uint8_t* v) {
    static thread_local int32_t last = 0;
    if (!v) {
      std::memcpy(picture.Row(y), picture.Row(last), bytes);
      return;
    }
    last = y;
    std::memcpy(picture.Row(y), v, bytes);
  });
}

// ---- The 3D surface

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

// Where a point of depth y and column x lands, and (when `lit`) how it is lit.
TSurfacePoint PointAt(const TSurfaceView& view, double y, double x, bool lit) {
  const SurfaceLight& light = Light();
  const double r1 = std::sqrt((x - view.H) * (x - view.H) + y * y);
  const double r2 = std::sqrt((x + view.H) * (x + view.H) + y * y);
  const double a1 = view.K * r1 + view.P1, a2 = view.K * r2 + view.P2;
  TSurfacePoint p;
  const double z = 3 * (std::sin(a1) + std::sin(a2));
  const double P = z * light.SinBeta - y * light.CosBeta;
  const double Q = 3200 - z * light.CosBeta - y * light.SinBeta;
  p.Column = view.CenterX + RoundEven(-x * 2400 / Q);
  p.Row = view.CenterY - RoundEven(2400 * P / Q);
  if (!lit) return p;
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

int32_t LitValue(const TSurfacePoint& p, double ambient) {
  return std::min(255, RoundEven((0.36 * p.Diffuse + ambient + 0.35 * p.Specular) * 255));
}

kernels::TSurfaceConsts ConstsOf(const TSurfaceView& view) {
  const SurfaceLight& light = Light();
  kernels::TSurfaceConsts c{};
  c.K = view.K;
  c.H = view.H;
  c.P1 = view.P1;
  c.P2 = view.P2;
  c.SinBeta = light.SinBeta;
  c.CosBeta = light.CosBeta;
  for (int k = 0; k < 3; ++k) {
    c.L[k] = light.L[k];
    c.Hv[k] = light.H[k];
  }
  c.CenterX = view.CenterX;
  c.CenterY = view.CenterY;
  return c;
}

}  // namespace

namespace kernels {

void LandRow(const TSurfaceConsts& s, double y, int32_t x0, int32_t count, int32_t* col, int32_t* row, bool vector) {
  if (vector) return LandRow4(s, y, x0, count, col, row);
  for (int32_t j = 0; j < count; ++j) col[j] = kUnsureLanding;
}

void LightPoints(const TSurfaceConsts& s, int32_t count, const double* y, const double* x, uint8_t* blue,
                 uint8_t* green, bool vector) {
  if (vector) return LightPoints4(s, count, y, x, blue, green);
  for (int32_t j = 0; j < count; ++j) blue[j] = kUnsureBlue;
}

}  // namespace kernels

namespace {

// Where the points with x >= 0 land, row by row, on a surface symmetric about x = 0 (equal
// phases). A point and its mirror image have the same height, as the two waves' sines only swap
// places in the sum, so they land on the same row and on columns mirrored about the centre: half
// the square roots and sines give every landing. Columns are kept as offsets from the centre;
// rows outside the picture as just outside it, where a front line drawn from them starts alike.
struct TLanding {
  int16_t Offset, Row;
};
struct TMirroredLandings {
  int32_t Width = 0;         // ColumnLast + 1
  std::vector<TLanding> At;  // row by row, x = 0 .. Width - 1
};

// False when an offset does not fit (projections of pictures far larger than a screen).
bool LandMirrored(const TSurfaceView& view, int32_t height, bool vector, TMirroredLandings& out) {
  const int32_t rows = view.RowLast - view.RowFirst + 1, width = view.ColumnLast + 1;
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(width);
  out.Width = width;
  if (out.At.size() < count) out.At.resize(count);
  const kernels::TSurfaceConsts consts = ConstsOf(view);
  std::atomic<bool> fits{true};
  ParallelRows(0, rows - 1, [&](int32_t from, int32_t to) {
    static thread_local std::vector<int32_t> cols, rws;
    int32_t* col = Scratch(cols, static_cast<size_t>(width) + 4);
    int32_t* row = Scratch(rws, static_cast<size_t>(width) + 4);
    for (int32_t k = from; k <= to; ++k) {
      const double y = GridDepth(view.RowFirst + k);
      kernels::LandRow(consts, y, 0, width, col, row, vector);
      TLanding* landing = out.At.data() + static_cast<size_t>(k) * width;
      for (int32_t x = 0; x < width; ++x) {
        int32_t c = col[x], r = row[x];
        if (c == kernels::kUnsureLanding) {
          const TSurfacePoint p = PointAt(view, y, x, false);
          c = p.Column;
          r = p.Row;
        }
        const int32_t d = c - view.CenterX;
        if (d < -32767 || d > 32767) fits = false;
        landing[x] = {static_cast<int16_t>(d), static_cast<int16_t>(std::clamp(r, -2, height))};
      }
    }
  });
  return fits;
}

// Draws the points that land in picture columns [c0, c1]. Points are drawn in grid order (far
// rows first), so the last point that lands on a pixel is the one that shows there: that point is
// found first, from where every point lands, and only it is lit. Points never move between
// columns after projection, and the front line is vertical, so bands of columns can be drawn side
// by side with the same result.
template <typename Put>
void DrawSurfaceBand(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, const Put& put, int32_t c0,
                     int32_t c1, bool vector, const TMirroredLandings* mirrored) {
  const kernels::TSurfaceConsts consts = ConstsOf(view);
  const int32_t bandWidth = c1 - c0 + 1, columns = view.ColumnLast - view.ColumnFirst + 1;
  constexpr int32_t kFront = -1;  // owner of a front-line pixel; 0 is no owner
  static thread_local std::vector<int32_t> owners, cols, rows;
  int32_t* owner = Scratch(owners, static_cast<size_t>(bandWidth) * static_cast<size_t>(picture.Height));
  std::fill_n(owner, static_cast<size_t>(bandWidth) * static_cast<size_t>(picture.Height), 0);
  int32_t* col = Scratch(cols, static_cast<size_t>(columns) + 4);
  int32_t* row = Scratch(rows, static_cast<size_t>(columns) + 4);
  // Point (i, x) lands on (c, r): it owns the pixel there, and on the last grid row the front
  // line below it as well. Owners are numbered in grid order from 1.
  // Points of every row but the last own only their pixel; this runs for every point, with the
  // band and the picture's rows checked at once as unsigned ranges.
  const auto own = [owner, c0, bandWidth, span = static_cast<uint32_t>(c1 - c0),
                    height = static_cast<uint32_t>(picture.Height)](int32_t c, int32_t r, int32_t id) {
    const uint32_t k = static_cast<uint32_t>(c - c0);
    if (k <= span && static_cast<uint32_t>(r) < height) owner[static_cast<size_t>(r) * bandWidth + k] = id;
  };
  auto place = [&](int32_t i, int32_t c, int32_t r, int32_t id) {
    if (i != view.RowLast) return own(c, r, id);
    if (c < c0 || c > c1) return;
    int32_t* at = owner + (c - c0);
    if (r >= 0 && r < picture.Height) at[static_cast<size_t>(r) * bandWidth] = id;
    // A vertical line from r + 1 towards frontEnd, its end point left out.
    const int64_t start = static_cast<int64_t>(r) + 1;
    const int64_t from = frontEnd >= start ? start : static_cast<int64_t>(frontEnd) + 1;
    const int64_t to = frontEnd >= start ? frontEnd : start + 1;  // exclusive
    for (int64_t yy = std::max<int64_t>(from, 0); yy < std::min<int64_t>(to, picture.Height); ++yy)
      at[static_cast<size_t>(yy) * bandWidth] = kFront;
  };
  for (int32_t i = view.RowFirst; i <= view.RowLast; ++i) {
    const double y = GridDepth(i);
    int32_t first, last;
    GridColumnsOfBand(view, y, c0, c1, first, last);
    if (last < first) continue;
    const int32_t idBase = (i - view.RowFirst) * columns - view.ColumnFirst + 1;  // + x
    if (mirrored) {
      // Straight from the table: x < 0 is the mirror image of -x.
      const size_t width = static_cast<size_t>(mirrored->Width);
      const TLanding* land = mirrored->At.data() + static_cast<size_t>(i - view.RowFirst) * width;
      // A band reads a few cache lines of each row, far apart: ask for those of a row ahead
      // while this one is worked on, as the processor does not guess them.
      constexpr int32_t kAhead = 4;
      if (i + kAhead <= view.RowLast) {
        const int32_t lo = first <= 0 && last >= 0 ? 0 : std::min(std::abs(first), std::abs(last));
        const int32_t hi = std::max(std::abs(first), std::abs(last));
        const char* ahead = reinterpret_cast<const char*>(land + kAhead * width);
        for (int32_t b = lo * 4; b <= hi * 4 + 3; b += 64) __builtin_prefetch(ahead + b);
      }
      const int32_t centerX = view.CenterX;
      if (i == view.RowLast) {
        for (int32_t x = first; x <= last; ++x) {
          const TLanding l = land[std::abs(x)];
          place(i, x < 0 ? centerX - l.Offset : centerX + l.Offset, l.Row, idBase + x);
        }
        continue;
      }
      for (int32_t x = first; x <= std::min(last, -1); ++x) {
        const TLanding l = land[-x];
        own(centerX - l.Offset, l.Row, idBase + x);
      }
      for (int32_t x = std::max(first, 0); x <= last; ++x) {
        const TLanding l = land[x];
        own(centerX + l.Offset, l.Row, idBase + x);
      }
      continue;
    }
    kernels::LandRow(consts, y, first, last - first + 1, col, row, vector);
    for (int32_t x = first; x <= last; ++x) {
      int32_t c = col[x - first], r = row[x - first];
      if (c == kernels::kUnsureLanding) {
        const TSurfacePoint p = PointAt(view, y, x, false);
        c = p.Column;
        r = p.Row;
      }
      place(i, c, r, idBase + x);
    }
  }
  // Light the owners, a batch at a time.
  constexpr int32_t kBatch = 64;
  double ys[kBatch + 3], xs[kBatch + 3];
  uint8_t blue[kBatch + 3], green[kBatch + 3];
  int32_t where[kBatch];
  for (int32_t r = 0; r < picture.Height; ++r) {
    uint8_t* line = picture.Row(r);
    const int32_t* owned = owner + static_cast<size_t>(r) * bandWidth;
    int32_t n = 0;
    auto flush = [&] {
      for (int32_t k = n; k % 4; ++k) {  // the vector loop's last block
        ys[k] = ys[n - 1];
        xs[k] = xs[n - 1];
      }
      kernels::LightPoints(consts, n, ys, xs, blue, green, vector);
      for (int32_t j = 0; j < n; ++j) {
        if (blue[j] == kernels::kUnsureBlue) {
          const TSurfacePoint p = PointAt(view, ys[j], xs[j], true);
          blue[j] = p.Diffuse > 0 ? static_cast<uint8_t>(LitValue(p, 0.25)) : 64;
          green[j] = p.Diffuse > 0 ? static_cast<uint8_t>(LitValue(p, 0.125)) : 0;
        }
        put(line, where[j], blue[j], green[j]);
      }
      n = 0;
    };
    for (int32_t k = 0; k < bandWidth; ++k) {
      const int32_t id = owned[k];
      if (id == 0) continue;
      if (id == kFront) {
        put.Front(line, c0 + k);
        continue;
      }
      ys[n] = GridDepth(view.RowFirst + (id - 1) / columns);
      xs[n] = view.ColumnFirst + (id - 1) % columns;
      where[n++] = c0 + k;
      if (n == kBatch) flush();
    }
    if (n) flush();
  }
}

template <typename Put>
void DrawSurface(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, const Put& put) {
  if (view.ColumnLast < view.ColumnFirst || view.RowLast < view.RowFirst || picture.Width <= 0 || picture.Height <= 0)
    return;
  // Four bands a core share the work out evenly; at least 32 columns a band keep the few grid
  // columns computed twice at the band edges cheap.
  const int32_t cores = Pool().Size();
  const int32_t bandWidth = std::max<int32_t>(32, (picture.Width + 4 * cores - 1) / (4 * cores));
  const int32_t bands = (picture.Width + bandWidth - 1) / bandWidth;
  const bool vector = UseVector();
  // Kept by the drawing thread from one picture to the next (an animation's frames).
  static thread_local TMirroredLandings landings;
  // The workers reach this thread's table through the pointer (their own would be empty).
  const TMirroredLandings* mirrored =
      view.P1 == view.P2 && view.ColumnFirst == -view.ColumnLast && LandMirrored(view, picture.Height, vector, landings)
          ? &landings
          : nullptr;
  ParallelRows(0, bands - 1, [&](int32_t from, int32_t to) {
    for (int32_t b = from; b <= to; ++b)
      DrawSurfaceBand(picture, view, frontEnd, put, b * bandWidth, std::min(picture.Width, (b + 1) * bandWidth) - 1,
                      vector, mirrored);
  });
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
  return PointAt(view, GridDepth(i), xi, true);
}

void SurfaceColor24(const TSurfacePoint& p, uint8_t bgr[3]) {
  if (p.Diffuse <= 0) {
    bgr[0] = 64;
    bgr[1] = bgr[2] = 0;
    return;
  }
  bgr[0] = static_cast<uint8_t>(LitValue(p, 0.25));
  bgr[1] = bgr[2] = static_cast<uint8_t>(LitValue(p, 0.125));
}

namespace {
// The palette index of each green value, made when the program loads: a frame looks it up for
// every pixel.
const std::array<uint8_t, 256> kIndexOfGreen = [] {
  std::array<uint8_t, 256> t{};
  for (int32_t g = 0; g < 256; ++g) t[static_cast<size_t>(g)] = static_cast<uint8_t>(RoundEven((g - 127) * 1.6 + 110));
  return t;
}();
uint8_t IndexOfGreen(int32_t v) { return kIndexOfGreen[static_cast<uint8_t>(v)]; }
}  // namespace

uint8_t SurfaceIndex8(const TSurfacePoint& p) { return IndexOfGreen(p.Diffuse > 0 ? LitValue(p, 0.125) : 0); }

void DrawSurface24(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, const uint8_t frontBgr[3]) {
  struct Writer {
    const uint8_t* FrontBgr;
    void operator()(uint8_t* row, int32_t c, uint8_t blue, uint8_t green) const {
      row[3 * c] = blue;
      row[3 * c + 1] = row[3 * c + 2] = green;
    }
    void Front(uint8_t* row, int32_t c) const { std::copy(FrontBgr, FrontBgr + 3, row + 3 * c); }
  };
  DrawSurface(picture, view, frontEnd, Writer{frontBgr});
}

void DrawSurface8(const TPixelRows& picture, const TSurfaceView& view, int32_t frontEnd, uint8_t frontIndex) {
  struct Writer {
    uint8_t FrontIndex;
    void operator()(uint8_t* row, int32_t c, uint8_t, uint8_t green) const { row[c] = IndexOfGreen(green); }
    void Front(uint8_t* row, int32_t c) const { row[c] = FrontIndex; }
  };
  DrawSurface(picture, view, frontEnd, Writer{frontIndex});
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
