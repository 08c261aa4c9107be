// Blit and fill speed on a full-HD 32-bit picture, next to a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "GdiTestSupport.h"

namespace {

constexpr int Width = 1920, Height = 1080;
// 1920 * 1080 * 4 = 8,294,400 bytes a picture, the amount each benchmark counts per iteration, so
// that their rates compare directly.
constexpr size_t Bytes = static_cast<size_t>(Width) * Height * 4;

void Memcpy(benchmark::State& state) {
  // Filling both buffers here writes to their memory before the timing starts, so the loop
  // measures copying alone.
  std::vector<uint8_t> a(Bytes, 1), b(Bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), Bytes);
    // Makes the copied data count as used; otherwise the compiler could drop the copy.
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}

void BitBltCopy(benchmark::State& state) {
  TTestDib src(Width, Height), dst(Width, Height);
  for (auto _ : state) BitBlt(dst.Dc(), 0, 0, Width, Height, src.Dc(), 0, 0, SRCCOPY);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}

void StretchBltSameSize(benchmark::State& state) {
  TTestDib src(Width, Height), dst(Width, Height);
  // This mode drops or repeats pixels instead of combining them, so no averaging enters the time.
  SetStretchBltMode(dst.Dc(), COLORONCOLOR);
  for (auto _ : state) StretchBlt(dst.Dc(), 0, 0, Width, Height, src.Dc(), 0, 0, Width, Height, SRCCOPY);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}

void StretchBltScaled(benchmark::State& state) {
  TTestDib src(1280, 720), dst(Width, Height);
  SetStretchBltMode(dst.Dc(), COLORONCOLOR);
  for (auto _ : state) StretchBlt(dst.Dc(), 0, 0, Width, Height, src.Dc(), 0, 0, 1280, 720, SRCCOPY);
  // The rate counts target bytes: the picture grows 1.5 times each way, from 3,686,400 bytes to
  // 8,294,400.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}

void FillRectFull(benchmark::State& state) {
  TTestDib dst(Width, Height);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // FillRect leaves out the right and bottom edges, so these bounds cover exactly the whole
  // picture.
  const RECT r{0, 0, Width, Height};
  for (auto _ : state) FillRect(dst.Dc(), &r, brush);
  DeleteObject(brush);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}

}  // namespace

BENCHMARK(Memcpy);
BENCHMARK(BitBltCopy);
BENCHMARK(StretchBltSameSize);
BENCHMARK(StretchBltScaled);
BENCHMARK(FillRectFull);
