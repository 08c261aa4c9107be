// Times the program's pictures at full size for a 1920x1080 screen beside the plain
// single-thread evaluation of the same formulas, in nanoseconds per pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "PlainEvaluation.h"
#include "app/MakeMovie.h"
#include "app/Rutiner.h"

namespace {
constexpr int32_t kWidth = 1920, kHeight = 1080 - 22;  // the client below the menu bar

TPixelRows Rows(PlainPicture& p) { return {p.Bytes.data(), p.Width * 3, p.Width, p.Height}; }

TWaveSources Sources() {
  TWaveSources s;
  s.Wavelength = 40;
  const int32_t d = 120, left = 10, right = kWidth - 10;
  s.Source1X = left + (right - left - d) / 2;
  s.Source2X = s.Source1X + d;
  s.SourceY = (20 + kHeight - 20) / 2;
  return s;
}

// The processor time of all threads per iteration, beside the real time: what a picture costs
// whatever else the machine runs, where the real time also shows how many cores were free.
class CpuTime {
 public:
  explicit CpuTime(benchmark::State& state) : FState(state), FStart(std::clock()) {}
  ~CpuTime() {
    const double ms = 1000.0 * static_cast<double>(std::clock() - FStart) / CLOCKS_PER_SEC;
    FState.counters["all-threads cpu ms"] =
        ms / static_cast<double>(std::max<benchmark::IterationCount>(1, FState.iterations()));
  }

 private:
  benchmark::State& FState;
  std::clock_t FStart;
};

void SetPixels(benchmark::State& state) {
  state.counters["ns/pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Program2D(benchmark::State& state, bool displacement) {
  PlainPicture p(kWidth, kHeight);
  CpuTime cpu(state);
  for (auto _ : state) DrawWaveField24(Rows(p), Sources(), displacement, 10, 20, kWidth - 10, kHeight - 20);
  SetPixels(state);
}
void Plain2D(benchmark::State& state, bool displacement) {
  PlainPicture p(kWidth, kHeight);
  CpuTime cpu(state);
  for (auto _ : state) PlainField2D(p, 40, 3, 0, 0, displacement, false);
  SetPixels(state);
}
void Program3D(benchmark::State& state) {
  PlainPicture p(kWidth, kHeight);
  const uint8_t front[3] = {170, 140, 140};
  CpuTime cpu(state);
  for (auto _ : state) DrawSurface24(Rows(p), SimulationSurface(kWidth, kHeight, 3, 0, 0), kHeight - 5, front);
  SetPixels(state);
}
void Plain3D(benchmark::State& state) {
  PlainPicture p(kWidth, kHeight);
  CpuTime cpu(state);
  for (auto _ : state) PlainSurface3D(p, 3, 0, 0);
  SetPixels(state);
}
// A whole animation at the largest frame a 1024 x 768 screen allows: the strip made, 20 frames
// drawn and copied into their slots.
void Animation(benchmark::State& state, bool is2D) {
  TAnimationParameters p;
  p.Is2D = is2D ? 1 : 0;
  p.OneSide = 0;
  p.Wavelength = is2D ? 40 : 60;
  p.Separation = 3;
  p.FrameWidth = MaxAnimationWidth(1024);
  p.FrameHeight = MaxAnimationHeight(768 - 22);
  TBitmap strip;
  CpuTime cpu(state);
  for (auto _ : state) {
    PrepareFrameStrip(strip, p.FrameWidth, p.FrameHeight);
    MakeAnimationFrames(strip, p);
  }
}
// The same 20 frames the plain way: each frame's pixels straight from the formulas, one after
// another on one thread (a 2D frame as the field of a client 20 wider and 40 higher).
void PlainAnimation(benchmark::State& state, bool is2D) {
  const int32_t w = MaxAnimationWidth(1024), h = MaxAnimationHeight(768 - 22);
  PlainPicture field(w + 20, h + 40);
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
  CpuTime cpu(state);
  for (auto _ : state)
    for (int32_t f = 0; f < kAnimationFrames; ++f) {
      const double phase = kPhaseStep * f;
      if (is2D)
        PlainField2D(field, 40, 3, phase, phase, true, false);
      else
        PlainAnimationSurface(frame, w, h, 60, 3, phase, phase);
    }
}
}  // namespace

BENCHMARK_CAPTURE(Animation, 2D, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PlainAnimation, 2D, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Animation, 3D, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PlainAnimation, 3D, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Program2D, displacement, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Plain2D, displacement, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Program2D, intensity, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Plain2D, intensity, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Program3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Plain3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
