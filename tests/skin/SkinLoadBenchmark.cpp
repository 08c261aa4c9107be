// Loading the packaged skin: inflating, the pictures and every description.
#include <benchmark/benchmark.h>

#include "skin/skSkinData.h"

namespace {

void BM_LoadCalmSkin(benchmark::State& state) {
  TskCompressedStoredSkin stored(nullptr);
  stored.LoadFromCompressedFile(TARVOLIN_SKIN_PACKAGES "/calm.skn");
  TskSkinData data(nullptr);
  for (auto _ : state) {
    data.LoadCompressedSkin(stored);
    benchmark::DoNotOptimize(data.SkinControls.size());
  }
}
BENCHMARK(BM_LoadCalmSkin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
