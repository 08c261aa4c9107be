// A list of objects by a place number (the style sets of the parser's stack by their place on
// it), each place once, in runs of at most 64 entries: elements open in the order of the page, so
// an object is nearly always listed after every other one, which only appends to the last run,
// and an entry costs its 16 bytes rather than a tree node of its own. An entry put in or taken
// out elsewhere (an end tag out of order) moves at most one run; finding a place takes a binary
// search of the runs and of one run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/runtime/NodePool.h"

template <typename T>
class TOrderIndex {
 public:
  struct TEntry {
    uint64_t Order;
    T* Set;
  };
  bool Empty() const { return FRuns.empty(); }
  // The entry furthest up; the index is not empty.
  const TEntry& Last() const { return FRuns.back().back(); }
  // Lists the set at its place, unless its place is listed already.
  void Insert(uint64_t order, T* set) {
    if (FRuns.empty() || order > Last().Order) {
      if (FRuns.empty() || FRuns.back().size() >= kRun) {
        // A run after a full one: the index is long, so the run will fill too.
        const bool full = !FRuns.empty();
        FRuns.emplace_back();
        if (full) FRuns.back().reserve(kRun);
      }
      FRuns.back().push_back({order, set});
      return;
    }
    const size_t r = RunUpTo(order);
    TRun& run = FRuns[r];
    auto at = LowerBound(run, order);
    if (at != run.end() && at->Order == order) return;
    run.insert(at, {order, set});
    if (run.size() <= kRun) return;
    // The upper half becomes a run of its own.
    TRun upper(run.begin() + kRun / 2, run.end());
    run.erase(run.begin() + kRun / 2, run.end());
    FRuns.insert(FRuns.begin() + static_cast<ptrdiff_t>(r) + 1, std::move(upper));
  }
  void Erase(uint64_t order) {
    const size_t r = RunUpTo(order);
    if (r == FRuns.size()) return;
    TRun& run = FRuns[r];
    auto at = LowerBound(run, order);
    if (at == run.end() || at->Order != order) return;
    run.erase(at);
    if (run.empty()) FRuns.erase(FRuns.begin() + static_cast<ptrdiff_t>(r));
  }
  // The set listed nearest below the place, or nullptr.
  T* Below(uint64_t order) const {
    const size_t r = RunUpTo(order);
    if (r < FRuns.size()) {
      const TRun& run = FRuns[r];
      auto at = LowerBound(run, order);
      if (at != run.begin()) return std::prev(at)->Set;
    }
    return r == 0 ? nullptr : FRuns[r - 1].back().Set;
  }
  // The entry listed nearest above the place, or nullptr.
  const TEntry* Above(uint64_t order) const {
    const size_t r = RunPast(order);
    if (r == FRuns.size()) return nullptr;
    const TRun& run = FRuns[r];
    return &*std::upper_bound(run.begin(), run.end(), order, [](uint64_t o, const TEntry& e) { return o < e.Order; });
  }
  // Visits the sets listed at the place and below it, nearest first, until the visit says stop.
  template <typename TVisit>
  void WalkDown(uint64_t order, TVisit visit) const {
    size_t r = RunPast(order);
    size_t i = 0;
    if (r < FRuns.size()) {
      const TRun& run = FRuns[r];
      i = static_cast<size_t>(
          std::upper_bound(run.begin(), run.end(), order, [](uint64_t o, const TEntry& e) { return o < e.Order; }) -
          run.begin());
    } else if (r > 0) {
      --r;
      i = FRuns[r].size();
    }
    for (;;) {
      while (i > 0)
        if (visit(FRuns[r][--i].Set)) return;
      if (r == 0) return;
      --r;
      i = FRuns[r].size();
    }
  }

 private:
  static constexpr size_t kRun = 64;
  // Runs come from the node pool, as the sets do.
  using TRun = std::vector<TEntry, TPoolAllocator<TEntry>>;
  static typename TRun::const_iterator LowerBound(const TRun& run, uint64_t order) {
    return std::lower_bound(run.begin(), run.end(), order, [](const TEntry& e, uint64_t o) { return e.Order < o; });
  }
  static typename TRun::iterator LowerBound(TRun& run, uint64_t order) {
    return std::lower_bound(run.begin(), run.end(), order, [](const TEntry& e, uint64_t o) { return e.Order < o; });
  }
  // The first run that reaches up to the place, or the count of runs.
  size_t RunUpTo(uint64_t order) const {
    return static_cast<size_t>(
        std::partition_point(FRuns.begin(), FRuns.end(), [&](const TRun& run) { return run.back().Order < order; }) -
        FRuns.begin());
  }
  // The first run that reaches above the place, or the count of runs.
  size_t RunPast(uint64_t order) const {
    return static_cast<size_t>(
        std::partition_point(FRuns.begin(), FRuns.end(), [&](const TRun& run) { return run.back().Order <= order; }) -
        FRuns.begin());
  }
  std::vector<TRun> FRuns;  // none empty; each wholly below the next
};
