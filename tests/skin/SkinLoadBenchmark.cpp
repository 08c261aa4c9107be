// Loading each packaged skin of the main window's list: inflating, the pictures and every
// description.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/runtime/Memory.h"
#include "skin/skSkinData.h"

namespace {

void BM_LoadSkin(benchmark::State& state, const std::string& folder) {
  TskCompressedStoredSkin stored(nullptr);
  stored.LoadFromCompressedFile(std::string(TARVOLIN_SKIN_PACKAGES) + "/" + folder + ".skn");
  TskSkinData data(nullptr);
  for (auto _ : state) {
    data.LoadCompressedSkin(stored);
    benchmark::DoNotOptimize(data.SkinControls.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as the program keeps it.
  KeepFreedHeapMemory();
  std::ifstream list(TARVOLIN_SKIN_SOURCES "/skins.list");
  for (std::string folder; std::getline(list, folder);)
    if (!folder.empty())
      benchmark::RegisterBenchmark(("BM_LoadSkin/" + folder).c_str(), BM_LoadSkin, folder)
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
